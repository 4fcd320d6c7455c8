#pragma once
// The fixed layouts of the cell format records (XF of BIFF8 and BIFF5, the
// fixed heads of FONT and FORMAT):
// read through the bounded byte reader, written to a record buffer. What
// the fields mean is the reader's and the writer's business; these structs
// only say where each field stands.

#include <cstddef>
#include <cstdint>

namespace xls {

class TBIFFByteReader;
class TBIFFRecordBuffer;

// A BIFF8 XF body, 20 bytes.
struct TRecXF8 {
  static constexpr size_t kSize = 20;
  uint16_t Font = 0;
  uint16_t Format = 0;
  uint16_t TypeProt = 0;       // locked, hidden, style flag, parent style
  uint16_t Align = 0;          // horizontal, wrap, vertical, justify last line, rotation
  uint16_t Indent = 0;         // indent, shrink to fit, reading order, attributes that differ from the style
  uint16_t BorderStyles = 0;   // left, right, top and bottom line styles
  uint16_t BorderColors = 0;   // left and right colours, diagonal down and up
  uint32_t BorderColors2 = 0;  // top, bottom and diagonal colours, diagonal style, fill pattern
  uint16_t FillColors = 0;     // pattern and background colours

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Font); AField(ARec.Format); AField(ARec.TypeProt); AField(ARec.Align);
    AField(ARec.Indent); AField(ARec.BorderStyles); AField(ARec.BorderColors);
    AField(ARec.BorderColors2); AField(ARec.FillColors);
  }

  void Read(TBIFFByteReader& AReader);
  // The body, to a record begun by the caller.
  void Put(TBIFFRecordBuffer& AOut) const;
};

// A BIFF5 XF body, 16 bytes.
struct TRecXF5 {
  uint16_t Font = 0;
  uint16_t Format = 0;
  uint16_t TypeProt = 0;  // locked, hidden, style flag, parent style
  uint16_t Align = 0;     // horizontal, wrap, vertical, orientation, attributes that differ
  uint32_t Fill = 0;      // pattern colours, pattern, bottom line style and colour
  uint32_t Borders = 0;   // top, left and right line styles and colours

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Font); AField(ARec.Format); AField(ARec.TypeProt); AField(ARec.Align);
    AField(ARec.Fill); AField(ARec.Borders);
  }

  void Read(TBIFFByteReader& AReader);
};

// The fixed head of a BIFF5 and BIFF8 FONT, 14 bytes; the name follows.
struct TRecFONT {
  uint16_t Height = 0;  // twips
  uint16_t Options = 0;  // italic, strike out, outline, shadow, condense, extend
  uint16_t Color = 0;
  uint16_t Weight = 0;
  uint16_t Escapement = 0;  // none, superscript, subscript
  uint8_t Underline = 0;
  uint8_t Family = 0;
  uint8_t Charset = 0;
  uint8_t Reserved = 0;

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.Height); AField(ARec.Options); AField(ARec.Color); AField(ARec.Weight);
    AField(ARec.Escapement); AField(ARec.Underline); AField(ARec.Family); AField(ARec.Charset);
    AField(ARec.Reserved);
  }

  void Read(TBIFFByteReader& AReader);
  // The head, to a record begun by the caller.
  void Put(TBIFFRecordBuffer& AOut) const;
};

// The fixed head of a FORMAT from BIFF4 on: the format's index; the code
// follows.
struct TRecFORMAT {
  uint16_t Index = 0;

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

}  // namespace xls
