#pragma once
// Small hand-made pictures for the bitmap tests of every folder: a JPEG, a
// PNG and enhanced metafiles built record by record, with the ways to make
// them lie.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace xls::test {

// A progressive JPEG of 8 x 8 grey pixels (its one DC coefficient 0: level
// 128) with AExtraScans scans of the first AC coefficient after its DC
// scan, each coding only an end of band. One-symbol Huffman tables.
std::string GreyProgressiveJPEG(int AExtraScans = 1);

// A PNG of 2 x 2 RGBA pixels: opaque red, half-transparent green; fully
// transparent blue, opaque (10, 20, 30).
std::string TwoByTwoPNG();
// The same with its header's size replaced and the header's checksum made
// right again: a header that lies, but is well formed.
std::string PNGClaiming(uint32_t AWidth, uint32_t AHeight);

// An enhanced metafile made record by record. The reference device has 4
// pixels to the millimetre, so a frame of 2540 hundredths of a millimetre
// (one inch) is 101.6 device pixels, and 96 pixels at the screen's
// resolution.
struct TMetafileBuilder {
  int32_t Frame[4] = {0, 0, 2540, 2540};
  int32_t Device[2] = {1000, 1000};
  int32_t Millimeters[2] = {250, 250};
  std::string Records;
  uint32_t Count = 0;

  void Add(uint32_t AType, std::initializer_list<uint32_t> AFields);
  void Add(uint32_t AType, const std::string& ABody);
  // A rectangle in device pixels, filled red and drawn without a pen.
  void RedRectangle(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom);
  // Black text (UTF-16 code units as given, or the font's glyph numbers
  // with AGlyphNumbers) at a point in device pixels, in a font of the face
  // AFace, AHeight pixels high.
  void Text(int32_t AX, int32_t AY, const std::u16string& AText, const std::u16string& AFace,
            bool AGlyphNumbers = false, int32_t AHeight = 14);
  // The header, the records and the end record.
  std::string Bytes() const;
};

}  // namespace xls::test
