#pragma once
// The fixed layouts of a sheet's view records (WINDOW2, SCL, PANE,
// SELECTION): read
// through the bounded byte reader, written to a record buffer. A record
// shorter than its layout reads the fields that are there; the others keep
// their defaults.

#include <cstddef>
#include <cstdint>

namespace xls {

class TBIFFByteReader;
class TBIFFRecordBuffer;

// WINDOW2: 18 bytes in BIFF8; the BIFF5 form ends after the 4-byte header
// colour (an RGB value there, a palette index in the low word in BIFF8).
struct TRecWINDOW2_8 {
  static constexpr size_t kSize = 18;
  static constexpr size_t kSize5 = 10;
  uint16_t Options = 0;
  uint16_t TopRow = 0;
  uint16_t LeftCol = 0;
  int32_t HeaderColorIndex = 64;
  uint16_t ZoomPreview = 0;
  uint16_t Zoom = 0;
  int32_t Reserved = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Options); AField(ARec.TopRow); AField(ARec.LeftCol); AField(ARec.HeaderColorIndex);
    AField(ARec.ZoomPreview); AField(ARec.Zoom); AField(ARec.Reserved);
  }

  // The options and the top-left cell must be there.
  void Read(TBIFFByteReader& AReader);
  // The whole BIFF8 body, to a record begun by the caller.
  void Put(TBIFFRecordBuffer& AOut) const;
};

// SCL: the zoom as a fraction.
struct TRecSCL {
  uint16_t Numerator = 100;
  uint16_t Denominator = 100;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Numerator); AField(ARec.Denominator);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// PANE: the split (columns and rows when frozen, twips when split), the
// top-left cell of the lower right pane and the active pane.
struct TRecPANE {
  uint16_t X = 0;
  uint16_t Y = 0;
  uint16_t TopRow = 0;
  uint16_t LeftCol = 0;
  uint8_t ActivePane = 3;
  uint8_t Reserved = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.X); AField(ARec.Y); AField(ARec.TopRow); AField(ARec.LeftCol); AField(ARec.ActivePane);
    AField(ARec.Reserved);
  }

  // The split and the top-left cell must be there.
  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// SELECTION: the fixed head, 9 bytes; Count areas follow, each a
// TRecSELECTIONArea.
struct TRecSELECTION {
  uint8_t Pane = 0;
  uint16_t ActiveRow = 0;
  uint16_t ActiveCol = 0;
  uint16_t ActiveRef = 0;  // the area that holds the active cell
  uint16_t Count = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Pane); AField(ARec.ActiveRow); AField(ARec.ActiveCol); AField(ARec.ActiveRef);
    AField(ARec.Count);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

// One area of a SELECTION: rows as words, columns as bytes.
struct TRecSELECTIONArea {
  uint16_t Row1 = 0;
  uint16_t Row2 = 0;
  uint8_t Col1 = 0;
  uint8_t Col2 = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Row1); AField(ARec.Row2); AField(ARec.Col1); AField(ARec.Col2);
  }

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

}  // namespace xls
