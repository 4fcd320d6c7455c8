// The compressed container of VBA streams: the compressor's exact output on
// small texts, chunking, raw chunks for data that does not shrink, round
// trips, and a decompressor that refuses damaged input.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/biff/vba/VBACompression.h"

namespace xls {
namespace {

std::vector<uint8_t> VBABytes(std::string_view AText) { return {AText.begin(), AText.end()}; }

std::vector<uint8_t> Compressed(std::string_view AText, bool AHigh = true) {
  std::vector<uint8_t> out;
  CompressToBuffer(VBABytes(AText), out, AHigh);
  return out;
}

std::string VBAText(const std::vector<uint8_t>& ABytes) { return {ABytes.begin(), ABytes.end()}; }

TEST(VBACompression, SmallTextsCompressToTheirExactBytes) {
  struct TCase {
    const char* Text;
    std::vector<uint8_t> Expected;
  };
  const TCase cases[] = {
      // Three literals, then two copies of 3 bytes at distance 3: a match
      // is never longer than the bytes before it.
      {"abcabcabc", {0x01, 0x07, 0xB0, 0x18, 'a', 'b', 'c', 0x00, 0x20, 0x00, 0x20}},
      // Three literals, one copy of 3 bytes at distance 1, two literals.
      {"aaaaaaaa", {0x01, 0x07, 0xB0, 0x08, 'a', 'a', 'a', 0x00, 0x00, 'a', 'a'}},
      {"ab", {0x01, 0x02, 0xB0, 0x00, 'a', 'b'}},
      {"", {0x01}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Compressed(c.Text), c.Expected);
    EXPECT_EQ(VBAText(DecompressBuffer(c.Expected, 0)), c.Text);
  }
}

TEST(VBACompression, ChunksHold4096BytesAndDataThatDoesNotShrinkGoesRaw) {
  // 4096 bytes: one chunk; 4097: a second one holding one literal.
  const std::string block(4096, 'x');
  std::vector<uint8_t> one = Compressed(block);
  std::vector<uint8_t> two = Compressed(block + "y");
  EXPECT_EQ(VBAText(DecompressBuffer(one, 0)), block);
  ASSERT_EQ(two.size(), one.size() + 4);
  EXPECT_EQ(std::vector<uint8_t>(two.end() - 4, two.end()), (std::vector<uint8_t>{0x01, 0xB0, 0x00, 'y'}));
  EXPECT_EQ(VBAText(DecompressBuffer(two, 0)), block + "y");

  // Bytes with no repeats would take more than 4096 bytes compressed: a raw
  // chunk, which reads back as it was (the last one padded with zeros).
  std::mt19937 random(7);
  std::vector<uint8_t> noise(5000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> packed;
  CompressToBuffer(noise, packed);
  EXPECT_EQ(packed[1] | (packed[2] << 8), 0x3FFF);
  std::vector<uint8_t> back = DecompressBuffer(packed, 0);
  ASSERT_GE(back.size(), noise.size());
  EXPECT_TRUE(std::equal(noise.begin(), noise.end(), back.begin()));
}

TEST(VBACompression, TextComesBackWithEitherMatchSearchAndFromAnOffset) {
  std::mt19937 random(11);
  const char* words[] = {"Sub ", "End Sub\r\n", "Dim x As Long\r\n", "' note\r\n", "MsgBox \"Bonjour\"\r\n", "x = x + 1\r\n"};
  std::string text;
  while (text.size() < 20000) text += words[random() % 6];
  for (bool high : {true, false}) {
    std::vector<uint8_t> packed(16, 0);  // a module stream's prefix
    CompressToBuffer(VBABytes(text), packed, high);
    EXPECT_EQ(VBAText(DecompressBuffer(packed, 16)), text) << high;
    EXPECT_LT(packed.size(), text.size() / 2) << high;
  }
  TMemoryStream stream;
  CompressToStream(VBABytes(text), stream);
  EXPECT_EQ(VBAText(DecompressBuffer(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end()), 0)), text);
}

TEST(VBACompression, DamagedContainersAreRefused) {
  struct TCase {
    const char* Why;
    std::vector<uint8_t> Bytes;
    const char* Message;
  };
  const TCase cases[] = {
      {"no container", {}, "VBA compressed container missing"},
      {"wrong signature", {0x02, 0x00, 0xB0, 0x00, 'a'}, "VBA compressed container has a wrong signature"},
      {"chunk header cut", {0x01, 0x00}, "VBA compressed chunk cut short"},
      {"chunk signature", {0x01, 0x00, 0xA0, 0x00, 'a'}, "VBA compressed chunk has a wrong signature"},
      {"chunk past the stream", {0x01, 0x10, 0xB0, 0x00, 'a'}, "VBA compressed chunk runs past its stream"},
      {"copy before the chunk", {0x01, 0x03, 0xB0, 0x02, 'a', 0x00, 0x10}, "VBA copy token reaches before its chunk"},
      {"copy token cut", {0x01, 0x02, 0xB0, 0x02, 'a', 0x00}, "VBA copy token cut short"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(test::MessageOf<EVBAError>([&] { DecompressBuffer(c.Bytes, 0); }), c.Message);
  }
  // A small stream that expands without end stops at the bound.
  std::vector<uint8_t> bomb{0x01};
  for (int32_t i = 0; i < 300; ++i) {
    const std::vector<uint8_t> chunk = Compressed(std::string(4096, 'z'));
    bomb.insert(bomb.end(), chunk.begin() + 1, chunk.end());
  }
  EXPECT_EQ(test::MessageOf<EVBAError>([&] { DecompressBuffer(bomb, 0, 1 << 20); }),
            "VBA compressed container expands too far");
}

}  // namespace
}  // namespace xls
