/*
 * Assembles each picture in memory as a byte string, with marker lengths, offsets and sizes
 * written by hand, so a change to one part must be carried into the numbers that describe it. The
 * JPEG and PNG come from fixed bytes, and a second PNG patches the first. The metafile builder
 * instead gathers state: each drawing call appends finished records and raises a count, and the
 * final step wraps them in a header computed from both.
 */
#include "support/PictureFixtures.h"

#include <string_view>

#include "platform/LittleEndian.h"

namespace xls::test {

std::string GreyProgressiveJPEG(int AExtraScans) {
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
  j += std::string("\xFF\xC2\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
  // Sixteen counts by code length, then the symbols: one code of one bit, the bit 0, standing for
  // symbol 0. With the class byte and the two length bytes that makes 20, the 0x14 in both table
  // segments.
  const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
  j += std::string("\xFF\xC4\x00\x14\x00", 5) + oneCode;  // DC: category 0
  j += std::string("\xFF\xC4\x00\x14\x10", 5) + oneCode;  // AC: end of band
  // The scan data 0x7F is the single code bit 0 followed by seven 1 bits that pad the byte.
  j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00", 10) + "\x7F";
  for (int i = 0; i < AExtraScans; ++i) j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x01\x00", 10) + "\x7F";
  return j + "\xFF\xD9";
}

std::string TwoByTwoPNG() {
  return std::string(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06"
      "\x00\x00\x00\x72\xB6\x0D\x24\x00\x00\x00\x16\x49\x44\x41\x54\x78\xDA\x63\xF8\xCF\xC0\xF0\x1F\x08\x1B\x18"
      "\x40\x34\x97\x88\xDC\x7F\x00\x37\x80\x05\xB8\x88\x71\xA6\x15\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60"
      "\x82",
      79);
}

namespace {

uint32_t CRC32(std::string_view AData) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : AData) {
    // Without the cast, a char of 0x80 or more could be sign-extended and disturb the upper 24
    // bits.
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBE32(std::string& AOut, size_t AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AOut[AAt + static_cast<size_t>(i)] = static_cast<char>(AValue >> (24 - 8 * i));
}

}  // namespace

std::string PNGClaiming(uint32_t AWidth, uint32_t AHeight) {
  std::string png = TwoByTwoPNG();
  PutBE32(png, 16, AWidth);
  PutBE32(png, 20, AHeight);
  // Must follow both size changes, since the checksum covers them: 4 bytes of chunk type from
  // offset 12 plus 13 of header data end at 29, where it is stored.
  PutBE32(png, 29, CRC32(std::string_view(png).substr(12, 17)));
  return png;
}

void TMetafileBuilder::Add(uint32_t AType, std::initializer_list<uint32_t> AFields) {
  std::string body;
  for (uint32_t f : AFields) AppendLE32(body, f);
  Add(AType, body);
}

void TMetafileBuilder::Add(uint32_t AType, const std::string& ABody) {
  AppendLE32(Records, AType);
  // The size counts the type and size fields too: four 32-bit fields make a record of 24 bytes.
  AppendLE32(Records, static_cast<uint32_t>(8 + ABody.size()));
  Records += ABody;
  ++Count;
}

void TMetafileBuilder::RedRectangle(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom) {
  Add(39, {1, 0, 0x000000FF, 0});  // a solid brush of red (0x00BBGGRR)
  Add(37, {1});                    // selected
  Add(37, {0x80000008u});          // the stock pen that draws nothing
  Add(43, {static_cast<uint32_t>(ALeft), static_cast<uint32_t>(ATop), static_cast<uint32_t>(ARight),
           static_cast<uint32_t>(ABottom)});
  Add(40, {1});  // the brush deleted
}

void TMetafileBuilder::Text(int32_t AX, int32_t AY, const std::u16string& AText, const std::u16string& AFace,
                            bool AGlyphNumbers, int32_t AHeight) {
  // The font: its handle, then the logical font (height, width, angles,
  // weight, eight flag bytes, a face of 32 code units).
  std::string font;
  // A negative height asks for the height of the characters, not of the line cell.
  for (int32_t v : {2, -AHeight, 0, 0, 0, 400}) AppendLE32(font, static_cast<uint32_t>(v));
  font += std::string(8, '\0');
  // Shorter names are filled with zeros; one of 32 units or more is cut and has no terminator.
  for (size_t i = 0; i < 32; ++i) AppendLE16(font, i < AFace.size() ? AFace[i] : u'\0');
  Add(82, font);
  Add(37, {2});
  Add(24, {0});  // black text
  Add(18, {1});  // on a transparent background
  // The text: bounds, graphics mode, scales; its reference point, length,
  // string offset, options, clip rectangle and offset of the advances.
  const uint32_t stringAt = 76, length = static_cast<uint32_t>(AText.size());
  // Offsets count from the record's start, 8 bytes before this body. The advances need a multiple
  // of 4: three characters take 6 bytes, rounded to 8, so they start at 84, and the resize below
  // pads the body to 76.
  const uint32_t advancesAt = stringAt + ((2 * length + 3) & ~3u);
  std::string text;
  for (int32_t v : {0, 0, -1, -1}) AppendLE32(text, static_cast<uint32_t>(v));
  AppendLE32(text, 1);
  AppendLE32(text, 0x3F800000);  // 1.0f
  AppendLE32(text, 0x3F800000);
  for (int32_t v : {AX, AY}) AppendLE32(text, static_cast<uint32_t>(v));
  for (uint32_t v : {length, stringAt, AGlyphNumbers ? 0x10u : 0u}) AppendLE32(text, v);
  for (int32_t v : {0, 0, -1, -1}) AppendLE32(text, static_cast<uint32_t>(v));
  AppendLE32(text, advancesAt);
  for (char16_t c : AText) AppendLE16(text, c);
  text.resize(advancesAt - 8);
  for (uint32_t i = 0; i < length; ++i) AppendLE32(text, 8);
  Add(84, text);
  Add(40, {2});
}

std::string TMetafileBuilder::Bytes() const {
  std::string eof;
  for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) AppendLE32(eof, v);
  std::string h;
  AppendLE32(h, 1);
  AppendLE32(h, 88);
  for (int32_t v : {0, 0, -1, -1}) AppendLE32(h, static_cast<uint32_t>(v));  // bounds: none
  for (int32_t v : Frame) AppendLE32(h, static_cast<uint32_t>(v));
  AppendLE32(h, 0x464D4520);
  AppendLE32(h, 0x10000);
  // The header itself takes 88 bytes and the end record 20, so a builder without records gives 108
  // bytes and a record count of 2.
  AppendLE32(h, static_cast<uint32_t>(88 + Records.size() + eof.size()));
  AppendLE32(h, Count + 2);
  AppendLE16(h, 2);
  AppendLE16(h, 0);
  for (uint32_t v : {0u, 0u, 0u}) AppendLE32(h, v);
  for (int32_t v : Device) AppendLE32(h, static_cast<uint32_t>(v));
  for (int32_t v : Millimeters) AppendLE32(h, static_cast<uint32_t>(v));
  return h + Records + eof;
}

}  // namespace xls::test
