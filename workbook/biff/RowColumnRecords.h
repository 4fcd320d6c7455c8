#pragma once
// The fixed layouts of a sheet's row and column records (ROW, COLINFO,
// DEFAULTROWHEIGHT, DIMENSIONS): read through the bounded byte reader,
// written to a record buffer.

#include <cstddef>
#include <cstdint>

namespace xls {

class TBIFFByteReader;
class TBIFFRecordBuffer;

// ROW of BIFF3 to BIFF8, 16 bytes; all of it must be there.
struct TRecROW {
  uint16_t Row = 0;
  uint16_t FirstCol = 0;
  uint16_t LastCol = 0;    // one past the last cell
  uint16_t Height = 0;     // twips; bit 15 a flag before BIFF8
  uint16_t Reserved1 = 0;
  uint16_t Reserved2 = 0;
  uint16_t Flags = 0;      // outline level, collapsed, hidden, custom height, has format
  uint16_t XF = 0;         // format index, thick borders, phonetic

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Row); AField(ARec.FirstCol); AField(ARec.LastCol); AField(ARec.Height);
    AField(ARec.Reserved1); AField(ARec.Reserved2); AField(ARec.Flags); AField(ARec.XF);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// COLINFO, 12 bytes; the options and the reserved word may be missing.
struct TRecCOLINFO {
  uint16_t First = 0;
  uint16_t Last = 0;
  uint16_t Width = 0;  // 1/256 of a character
  uint16_t XF = 0;
  uint16_t Options = 0;
  uint16_t Reserved = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.First); AField(ARec.Last); AField(ARec.Width); AField(ARec.XF); AField(ARec.Options);
    AField(ARec.Reserved);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// DEFAULTROWHEIGHT of BIFF3 and later, 4 bytes; either word may be missing.
struct TRecDEFAULTROWHEIGHT {
  static constexpr size_t kSize = 4;
  uint16_t Options = 0;
  uint16_t Height = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Options); AField(ARec.Height);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// DIMENSIONS: the used range, rows and columns one past the last. BIFF8
// has 32-bit rows (14 bytes), the versions before it 16-bit ones.
struct TRecDIMENSIONS8 {
  static constexpr size_t kSize = 14;
  int32_t FirstRow = 0;
  int32_t LastRow = 0;
  uint16_t FirstCol = 0;
  uint16_t LastCol = 0;
  uint16_t Reserved = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.FirstRow); AField(ARec.LastRow); AField(ARec.FirstCol); AField(ARec.LastCol);
    AField(ARec.Reserved);
  }

  // The BIFF8 layout; all but the reserved word must be there.
  void Read(TBIFFByteReader& AReader);
  // The layout before BIFF8: four words.
  void ReadWords(TBIFFByteReader& AReader);
  // The BIFF8 body, to a record begun by the caller.
  void Put(TBIFFRecordBuffer& AOut) const;
};

}  // namespace xls
