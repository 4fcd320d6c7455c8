// The engine's bitmap and its JPEG and PNG decoders: every JPEG process and
// colour space and every PNG colour type, depth and interlacing that Pillow
// and ImageMagick write, checked pixel for pixel against Pillow's decoding
// of the same files; and bytes that are cut short, lie about their size or
// are no picture, refused with a reason before any large allocation.

#include "platform/BitmapCodecs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "support/BitmapOracle.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::GreyProgressiveJPEG;
using test::PixelAt;
using test::PNGClaiming;

TEST(RGBABitmap, SizeIsCheckedBeforeThePixelsAreMade) {
  const TRGBABitmap one(3, 2);
  EXPECT_EQ(one.Stride(), 12u);
  EXPECT_EQ(one.Pixels(), std::vector<uint8_t>(24, 0));  // transparent black
  EXPECT_EQ(one.ScanLine(1) - one.ScanLine(0), 12);
  EXPECT_THROW(one.ScanLine(2), EListError);
  EXPECT_THROW(one.ScanLine(-1), EListError);

  const struct {
    int32_t W, H;
  } refused[] = {{0, 1}, {1, 0}, {-5, 10}, {10001, 10000}, {100000, 100000}, {0x7FFFFFFF, 2}};
  for (const auto& c : refused) {
    EXPECT_THROW(TRGBABitmap(c.W, c.H), EBitmapError) << c.W << " x " << c.H;
  }
}

std::unique_ptr<TRGBABitmap> DecodeByName(const std::string& AName, const std::string& ABytes) {
  return AName.ends_with(".png") ? DecodePNGBitmap(ABytes) : DecodeJPEGBitmap(ABytes);
}

TEST(BitmapCodecs, EveryKindDecodesAsPillowDecodesIt) {
  XLS_REQUIRE_PYTHON_MODULE("PIL");
  XLS_REQUIRE_TOOL(test::RunCommand("command -v convert").ExitCode == 0, "ImageMagick (convert) is not installed");
  const std::filesystem::path dir = test::MakeTempDir("bitmap-fixtures");
  const test::TCommandResult made = test::RunOracle("make_bitmap_fixtures.py", {dir.string()});
  ASSERT_EQ(made.ExitCode, 0);
  const std::vector<std::string> names = test::SplitLines(made.Output);
  ASSERT_EQ(names.size(), 16u);
  std::vector<std::filesystem::path> files;
  for (const std::string& n : names) files.push_back(dir / n);
  const std::vector<test::TOraclePixels> pillow = test::PillowPixels(files);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::unique_ptr<TRGBABitmap> bitmap = DecodeByName(names[i], test::ReadFileBytes(files[i]));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 37);
    // Both use libjpeg-turbo's default decoding; CMYK is turned into RGB by
    // each with its own rounding.
    EXPECT_EQ(test::CompareWithOracle(*bitmap, pillow[i], names[i] == "cmyk.jpg" ? 1 : 0), "");
  }
}

// ---- Hand-made pictures and what is wrong with them ---------------------------------------------

TEST(BitmapCodecs, HandMadePicturesDecode) {
  const std::unique_ptr<TRGBABitmap> png = DecodePNGBitmap(test::TwoByTwoPNG());
  ASSERT_EQ(png->Width(), 2);
  ASSERT_EQ(png->Height(), 2);
  EXPECT_EQ(PixelAt(*png, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(*png, 1, 0), 0x00FF0080u);
  EXPECT_EQ(PixelAt(*png, 0, 1), 0x0000FF00u);  // the colour kept under no alpha
  EXPECT_EQ(PixelAt(*png, 1, 1), 0x0A141EFFu);

  const std::unique_ptr<TRGBABitmap> jpeg = DecodeJPEGBitmap(GreyProgressiveJPEG(1));
  ASSERT_EQ(jpeg->Width(), 8);
  ASSERT_EQ(jpeg->Height(), 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(*jpeg, x, y), 0x808080FFu) << x << "," << y;
}

TEST(BitmapCodecs, BadBytesAreRefusedWithTheReason) {
  const std::string jpeg = GreyProgressiveJPEG(1);
  std::string bigJPEG = jpeg;
  bigJPEG.replace(bigJPEG.find("\xFF\xC2") + 5, 4, "\xEA\x60\xEA\x60", 4);  // 60000 x 60000
  const std::string png = test::TwoByTwoPNG();
  std::string badCRC = png;
  badCRC[30] ^= 1;
  const struct {
    const char* Name;
    bool PNG;
    std::string Bytes;
    const char* Reason;
  } cases[] = {
      {"no bytes", false, "", "no data"},
      {"a GIF", false, "GIF89a\x01\x00\x01\x00", "Not a JPEG file"},
      {"the start marker alone", false, std::string("\xFF\xD8", 2), "Premature end"},
      {"cut before its end marker", false, jpeg.substr(0, jpeg.size() - 2), "Premature end"},
      {"cut inside its scan", false, jpeg.substr(0, jpeg.size() - 3), "Premature end"},
      {"3.6 billion pixels claimed", false, bigJPEG, "above the bound"},
      {"more scans than the bound", false, GreyProgressiveJPEG(600), "more than 500 progressive scans"},
      {"no bytes", true, "", "cut short"},
      {"a JPEG", true, jpeg, "Not a PNG file"},
      {"the signature alone", true, png.substr(0, 8), "cut short"},
      {"cut inside its pixels", true, png.substr(0, 50), "cut short"},
      {"a header whose checksum is wrong", true, badCRC, "CRC error"},
      {"4.9 billion pixels claimed", true, PNGClaiming(70000, 70000), "above the bound"},
      {"a width beyond the format's", true, PNGClaiming(0x80000000u, 1), "out of range"},
      {"an empty picture", true, PNGClaiming(0, 5), "Invalid IHDR"},
      // Within the bound, but the pixel data are those of a 2 x 2 picture.
      {"more pixels claimed than the data hold", true, PNGClaiming(300, 300), "Not enough image data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.PNG ? "PNG: " : "JPEG: ") + c.Name);
    const std::string message = test::MessageOf<EBitmapError>([&] {
      if (c.PNG)
        DecodePNGBitmap(c.Bytes);
      else
        DecodeJPEGBitmap(c.Bytes);
    });
    EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace xls
