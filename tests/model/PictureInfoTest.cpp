#include "workbook/model/PictureInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls {
namespace {

using test::MakeTempDir;
using test::ReadFileBytes;
using test::RunCommand;
using test::ShellQuote;
using test::WriteFileBytes;

// ---- Hand-made headers ---------------------------------------------------------------------

void PutLE16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutLE32(std::string& s, uint32_t v) {
  PutLE16(s, v & 0xFFFF);
  PutLE16(s, v >> 16);
}
void PutBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

std::string PNGHeader(uint32_t AWidth, uint32_t AHeight) {
  std::string s("\x89PNG\r\n\x1A\n", 8);
  PutBE32(s, 13);
  s += "IHDR";
  PutBE32(s, AWidth);
  PutBE32(s, AHeight);
  s += std::string("\x08\x02\x00\x00\x00", 5);
  PutBE32(s, 0);  // CRC: not read by the measurer
  return s;
}

// An EMF header record of 88 bytes with the given frame (0.01 mm).
std::string EMFHeader(int32_t AL, int32_t AT, int32_t AR, int32_t AB) {
  std::string s;
  PutLE32(s, 1);   // EMR_HEADER
  PutLE32(s, 88);  // record size
  for (int i = 0; i < 4; ++i) PutLE32(s, 0);  // bounds
  PutLE32(s, static_cast<uint32_t>(AL));
  PutLE32(s, static_cast<uint32_t>(AT));
  PutLE32(s, static_cast<uint32_t>(AR));
  PutLE32(s, static_cast<uint32_t>(AB));
  PutLE32(s, 0x464D4520);  // " EMF"
  PutLE32(s, 0x10000);     // version
  while (s.size() < 88) s.push_back('\0');
  return s;
}

// A placeable WMF header followed by the metafile header.
std::string WMFHeader(int16_t AL, int16_t AT, int16_t AR, int16_t AB, uint16_t AInch, bool AGoodSum = true) {
  std::string s;
  PutLE32(s, 0x9AC6CDD7);
  PutLE16(s, 0);  // handle
  PutLE16(s, static_cast<uint16_t>(AL));
  PutLE16(s, static_cast<uint16_t>(AT));
  PutLE16(s, static_cast<uint16_t>(AR));
  PutLE16(s, static_cast<uint16_t>(AB));
  PutLE16(s, AInch);
  PutLE32(s, 0);  // reserved
  uint32_t sum = 0;
  for (size_t i = 0; i < 20; i += 2)
    sum ^= static_cast<uint8_t>(s[i]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[i + 1])) << 8);
  PutLE16(s, AGoodSum ? sum : sum ^ 1);
  PutLE16(s, 1);   // memory metafile
  PutLE16(s, 9);   // header size in words
  PutLE16(s, 0x300);
  PutLE32(s, 100);  // size in words
  PutLE16(s, 0);
  PutLE32(s, 0);
  PutLE16(s, 0);
  return s;
}

// A BMP with an info header; APixels are the bytes after the palette.
std::string BMPFile(int32_t AWidth, int32_t AHeight, uint16_t ABits, uint32_t ACompression,
                    const std::vector<uint32_t>& APalette, const std::string& APixels) {
  std::string dib;
  PutLE32(dib, 40);
  PutLE32(dib, static_cast<uint32_t>(AWidth));
  PutLE32(dib, static_cast<uint32_t>(AHeight));
  PutLE16(dib, 1);
  PutLE16(dib, ABits);
  PutLE32(dib, ACompression);
  PutLE32(dib, static_cast<uint32_t>(APixels.size()));
  PutLE32(dib, 2835);
  PutLE32(dib, 2835);
  PutLE32(dib, static_cast<uint32_t>(APalette.size()));
  PutLE32(dib, 0);
  for (uint32_t c : APalette) PutLE32(dib, c);  // 0x00RRGGBB is stored B, G, R, 0
  std::string s = "BM";
  PutLE32(s, static_cast<uint32_t>(14 + dib.size() + APixels.size()));
  PutLE32(s, 0);
  PutLE32(s, static_cast<uint32_t>(14 + dib.size()));
  return s + dib + APixels;
}

TEST(PictureInfo, PNGReadsTheFull32BitSize) {
  int32_t w = 0, h = 0;
  ASSERT_TRUE(MeasurePNG(PNGHeader(70000, 3), w, h));
  EXPECT_EQ(w, 70000);  // not its low 16 bits (4464)
  EXPECT_EQ(h, 3);
  ASSERT_TRUE(MeasurePNG(PNGHeader(1, 0x7FFFFFFF), w, h));
  EXPECT_EQ(h, 0x7FFFFFFF);
  // Sizes PNG does not allow.
  EXPECT_FALSE(MeasurePNG(PNGHeader(0, 5), w, h));
  EXPECT_FALSE(MeasurePNG(PNGHeader(0x80000000u, 5), w, h));
  std::string wrongChunk = PNGHeader(5, 5);
  wrongChunk[12] = 'X';
  EXPECT_FALSE(MeasurePNG(wrongChunk, w, h));
}

TEST(PictureInfo, MetafileSizesAtScreenResolution) {
  int32_t w = 0, h = 0;
  // 50.8 x 25.4 mm at 96 dpi.
  ASSERT_TRUE(MeasureEMF(EMFHeader(0, 0, 5080, 2540), w, h));
  EXPECT_EQ(w, 192);
  EXPECT_EQ(h, 96);
  ASSERT_TRUE(MeasureEMF(EMFHeader(-100, -100, 2440, 1170), w, h, 72));
  EXPECT_EQ(w, 72);
  EXPECT_EQ(h, 36);
  EXPECT_FALSE(MeasureEMF(EMFHeader(10, 10, 10, 20), w, h));  // empty frame
  std::string badSig = EMFHeader(0, 0, 100, 100);
  badSig[40] = 'X';
  EXPECT_FALSE(MeasureEMF(badSig, w, h));

  // One inch by half an inch in twips.
  ASSERT_TRUE(MeasureWMF(WMFHeader(0, 0, 1440, 720, 1440), w, h));
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 48);
  ASSERT_TRUE(MeasureWMF(WMFHeader(-500, 100, 500, 600, 1000), w, h));
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 48);
  EXPECT_FALSE(MeasureWMF(WMFHeader(0, 0, 1440, 720, 1440, false), w, h));  // checksum
  EXPECT_FALSE(MeasureWMF(WMFHeader(0, 0, 1440, 720, 0), w, h));            // no unit
  // A plain metafile (no placeable header) tells no size.
  EXPECT_FALSE(MeasureWMF(WMFHeader(0, 0, 1440, 720, 1440).substr(22) + std::string(40, '\0'), w, h));
}

TEST(PictureInfo, JPEGSegmentsFillBytesAndMarkersWithoutLength) {
  // SOI, fill bytes, a restart marker, an APP1 segment, then a progressive
  // frame header of 300 x 200.
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xFF\xFF\xD0", 4);
  j += std::string("\xFF\xE1\x00\x06" "abcd", 8);
  j += std::string("\xFF\xC2\x00\x11\x08\x00\xC8\x01\x2C\x03", 10);
  j += std::string(20, '\0');
  int32_t w = 0, h = 0;
  ASSERT_TRUE(MeasureJPEG(j, w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  // The Huffman-table marker C4 is no frame: its segment is skipped.
  std::string dht("\xFF\xD8\xFF\xC4\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x02\x00\x03\x03", 18);
  dht += std::string(16, '\0');
  ASSERT_TRUE(MeasureJPEG(dht, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // A segment length below 2 and a segment start without FF are refused.
  EXPECT_FALSE(MeasureJPEG(std::string("\xFF\xD8\xFF\xE0\x00\x01", 6) + std::string(20, '\0'), w, h));
  EXPECT_FALSE(MeasureJPEG(std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\x12\x34", 10) + std::string(20, '\0'), w, h));
}

TEST(PictureInfo, GIFAndBMPHeaders) {
  int32_t w = 0, h = 0;
  std::string gif = "GIF89a";
  PutLE16(gif, 640);
  PutLE16(gif, 480);
  gif += std::string(4, '\0');
  ASSERT_TRUE(MeasureGIF(gif, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  gif[4] = '8';
  EXPECT_FALSE(MeasureGIF(gif, w, h));

  // A top-down bitmap stores a negative height.
  const std::string topDown = BMPFile(3, -2, 24, 0, {}, std::string(24, '\0'));
  ASSERT_TRUE(MeasureBMP(topDown, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(DetectPictureFormat(topDown), pfBMP);
}

TEST(PictureInfo, DetectFormat) {
  EXPECT_EQ(DetectPictureFormat(PNGHeader(1, 1)), pfPNG);
  EXPECT_EQ(DetectPictureFormat(std::string("\xFF\xD8\xFF\xE0", 4)), pfJPEG);
  EXPECT_EQ(DetectPictureFormat("GIF87a...."), pfGIF);
  EXPECT_EQ(DetectPictureFormat(EMFHeader(0, 0, 1, 1)), pfEMF);
  EXPECT_EQ(DetectPictureFormat(WMFHeader(0, 0, 1, 1, 1)), pfWMF);
  // A plain metafile has no signature: its type (memory or disk) and its
  // header size in words tell it.
  EXPECT_EQ(DetectPictureFormat(std::string("\x01\x00\x09\x00\x00\x03", 6)), pfWMF);
  EXPECT_EQ(DetectPictureFormat(std::string("\x02\x00\x09\x00", 4)), pfWMF);
  EXPECT_EQ(DetectPictureFormat(std::string("\x03\x00\x09\x00", 4)), pfUnknown);
  EXPECT_EQ(DetectPictureFormat(std::string("\x01\x00\x09", 3)), pfUnknown);
  EXPECT_EQ(DetectPictureFormat("plain text"), pfUnknown);
  EXPECT_EQ(DetectPictureFormat(""), pfUnknown);
}

// Every prefix of a header and random bytes behind a valid signature: the
// readers answer without reading past the data (AddressSanitizer checks the
// reads, the copies keep each prefix in a buffer of its own size).
TEST(PictureInfo, CutAndGarbageBytesNeverReadPastTheData) {
  const std::string samples[] = {
      PNGHeader(100, 50),
      EMFHeader(0, 0, 2540, 2540),
      WMFHeader(0, 0, 1440, 1440, 1440),
      std::string("\xFF\xD8\xFF\xE1\x00\x06" "abcd\xFF\xC0\x00\x11\x08\x00\x02\x00\x03\x03", 20) + std::string(16, '\0'),
      BMPFile(2, 2, 24, 0, {}, std::string(16, '\x7F')),
      std::string("GIF87a\x05\x00\x06\x00", 10),
  };
  for (const std::string& sample : samples) {
    const TPictureFormat format = DetectPictureFormat(sample);
    ASSERT_NE(format, pfUnknown);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasurePicture(format, sample, w, h)) << static_cast<int>(format) << " size " << sample.size();
    for (size_t n = 0; n < sample.size(); ++n) {
      const std::vector<char> cut(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(n));
      int32_t cw = -1, ch = -1;
      const bool ok = MeasurePicture(format, std::string_view(cut.data(), cut.size()), cw, ch);
      if (!ok) {
        EXPECT_EQ(cw, -1);  // unchanged on failure
        EXPECT_EQ(ch, -1);
      }
    }
  }
  std::mt19937 rng(12345);
  for (int round = 0; round < 4000; ++round) {
    const std::string& head = samples[static_cast<size_t>(round) % std::size(samples)];
    std::vector<char> bytes(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(head.size(), 8)));
    const size_t extra = rng() % 200;
    for (size_t i = 0; i < extra; ++i) bytes.push_back(static_cast<char>(rng() & 0xFF));
    const std::string_view view(bytes.data(), bytes.size());
    int32_t w = 0, h = 0;
    for (TPictureFormat f : {pfJPEG, pfPNG, pfGIF, pfBMP, pfEMF, pfWMF}) {
      if (MeasurePicture(f, view, w, h)) {
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
      }
    }
    try {
      const std::string png = BMPToPNG(view);
      EXPECT_EQ(DetectPictureFormat(png), pfPNG);
    } catch (const EPictureError&) {
    }
  }
}

TEST(PictureInfo, BMPToPNGDecodesHandMadeForms) {
  // 2 x 2, 24 bits, bottom-up: the first stored row is the bottom row.
  const std::string b24 = BMPFile(2, 2, 24, 0, {},
                                  std::string("\x00\x00\xFF" "\x00\xFF\x00" "\x00\x00"      // red, green, pad
                                              "\xFF\x00\x00" "\xFF\xFF\xFF" "\x00\x00", 16));  // blue, white, pad
  const std::string png = BMPToPNG(b24);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(MeasurePNG(png, w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(static_cast<uint8_t>(png[25]), 2);  // RGB, no alpha

  // RLE4: a run of 3 alternating indexes 1/2, end of line, a literal of 3,
  // end of picture.
  const std::string rle4 = BMPFile(3, 2, 4, 2, {0x000000, 0xFF0000, 0x00FF00},
                                   std::string("\x03\x12\x00\x00\x00\x03\x21\x20\x00\x01", 10));
  EXPECT_NO_THROW(BMPToPNG(rle4));
  // The same data without its tail has lost pixels: refused.
  EXPECT_THROW(BMPToPNG(rle4.substr(0, rle4.size() - 6)), EPictureError);
  // Forms that are not decoded.
  EXPECT_THROW(BMPToPNG(BMPFile(2, 2, 24, 4, {}, "\xFF\xD8\xFF")), EPictureError);  // embedded JPEG
  EXPECT_THROW(BMPToPNG(BMPFile(2, -2, 8, 1, {0}, "\x02\x00\x00\x01")), EPictureError);  // top-down RLE
  EXPECT_THROW(BMPToPNG(BMPFile(2, 2, 24, 0, {}, std::string(15, '\0'))), EPictureError);  // one byte short
  EXPECT_THROW(BMPToPNG(BMPFile(100000, 100000, 24, 0, {}, "x")), EPictureError);          // absurd size
  EXPECT_THROW(BMPToPNG("not a bitmap at all, just text"), EPictureError);
}

// ---- Samples made by ImageMagick -------------------------------------------------------------

bool HaveImageMagick() {
  static const bool have = std::filesystem::exists("/usr/bin/convert") &&
                           RunCommand("/usr/bin/convert -version 2>/dev/null").Output.find("ImageMagick") !=
                               std::string::npos;
  return have;
}

#define REQUIRE_IMAGEMAGICK() XLS_REQUIRE_TOOL(HaveImageMagick(), "/usr/bin/convert (ImageMagick) is not installed")

// Runs ImageMagick with AArgs writing ADir/AName; AArgs may end with a
// format prefix such as "BMP3:", which then stands right before the name.
std::string MakeSample(const std::filesystem::path& ADir, const std::string& AArgs, const std::string& AName) {
  const std::filesystem::path out = ADir / AName;
  const std::string sep = !AArgs.empty() && AArgs.back() == ':' ? "" : " ";
  const auto r = RunCommand("/usr/bin/convert " + AArgs + sep + ShellQuote(out.string()) + " 2>&1");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return ReadFileBytes(out);
}

// The RGBA pixels of a picture file as ImageMagick reads them.
std::string OracleRGBA(const std::filesystem::path& AFile) {
  const std::filesystem::path raw = AFile.string() + ".rgba";
  const auto r = RunCommand("/usr/bin/convert " + ShellQuote(AFile.string()) + " -depth 8 rgba:" +
                            ShellQuote(raw.string()) + " 2>&1");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return ReadFileBytes(raw);
}

TEST(PictureInfoImageMagick, MeasuresEverySample) {
  REQUIRE_IMAGEMAGICK();
  const auto dir = MakeTempDir("picture_measure");
  struct TCase {
    std::string Args;
    std::string Name;
    TPictureFormat Format;
    int32_t Width, Height;
  };
  const TCase cases[] = {
      {"-size 123x45 gradient:red-blue -interlace none", "baseline.jpg", pfJPEG, 123, 45},
      {"-size 123x45 gradient:red-blue -interlace JPEG", "progressive.jpg", pfJPEG, 123, 45},
      {"-size 640x1 xc:white -interlace JPEG -quality 20", "wide.jpg", pfJPEG, 640, 1},
      {"-size 77x301 gradient:red-blue", "tall.png", pfPNG, 77, 301},
      {"-size 31x17 gradient:red-blue", "anim.gif", pfGIF, 31, 17},
      {"-size 40x30 gradient:red-blue -type truecolor", "v5.bmp", pfBMP, 40, 30},
      {"-size 41x31 gradient:red-blue BMP2:", "core.bmp", pfBMP, 41, 31},
  };
  for (const TCase& c : cases) {
    const std::string bytes = MakeSample(dir, c.Args, c.Name);
    ASSERT_FALSE(bytes.empty()) << c.Name;
    EXPECT_EQ(DetectPictureFormat(bytes), c.Format) << c.Name;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasurePicture(c.Format, bytes, w, h)) << c.Name;
    EXPECT_EQ(w, c.Width) << c.Name;
    EXPECT_EQ(h, c.Height) << c.Name;
  }
}

// A picture wider than 65,535 pixels: a bitmap made here, converted, and
// the PNG read back by Python's zlib (ImageMagick refuses such widths).
TEST(PictureInfo, WidePictureThroughBMPToPNG) {
  XLS_REQUIRE_PYTHON_MODULE("zlib");
  constexpr int32_t kWidth = 70000;
  std::string row;
  for (int32_t x = 0; x < kWidth; ++x) row += std::string{static_cast<char>(x & 0xFF), static_cast<char>((x >> 8) & 0xFF), '\x11'};
  while (row.size() % 4) row.push_back('\0');
  const std::string png = BMPToPNG(BMPFile(kWidth, 1, 24, 0, {}, row));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(MeasurePNG(png, w, h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, 1);
  const auto dir = MakeTempDir("picture_wide");
  WriteFileBytes(dir / "wide.png", png);
  const auto r = test::RunPython(R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    assert zlib.crc32(kind + body) == struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
print(ihdr[0], ihdr[1], ihdr[3], len(raw), raw[1], raw[2], raw[3], raw[3 * 300 + 1], raw[3 * 300 + 2])
)", {(dir / "wide.png").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // Pixel x is (R, G, B) = (0x11, x >> 8, x & 0xFF) after the BGR order of the bitmap.
  EXPECT_EQ(r.Output, "70000 1 2 210001 17 0 0 17 1\n");
}

TEST(PictureInfoImageMagick, BMPToPNGKeepsEveryPixel) {
  REQUIRE_IMAGEMAGICK();
  const auto dir = MakeTempDir("picture_bmp");
  struct TCase {
    std::string Args;  // ends with the output format prefix
    std::string Name;
    bool Alpha;
    int Tolerance;  // channel difference allowed (ImageMagick rounds 5- and 6-bit channels its own way)
  };
  const TCase cases[] = {
      {"-size 40x30 gradient:red-blue -type truecolor BMP3:", "b24.bmp", false, 0},
      {"-size 40x30 gradient:red-blue -type truecolor BMP:", "v5_24.bmp", false, 0},
      {"-size 40x30 gradient:red-blue -alpha set -channel A -evaluate set 50% +channel BMP:", "a32.bmp", true, 1},
      {"-size 40x30 gradient:red-blue -colors 200 -type palette -compress RLE BMP3:", "rle8.bmp", false, 0},
      {"-size 40x30 gradient:red-blue -colors 200 -type palette -compress none BMP3:", "p8.bmp", false, 0},
      {"-size 40x30 gradient:red-blue -colors 16 -type palette BMP3:", "p4.bmp", false, 0},
      {"-size 41x31 pattern:checkerboard -monochrome BMP3:", "m1.bmp", false, 0},
      {"-size 40x30 gradient:red-blue -define bmp:subtype=RGB565 BMP:", "c565.bmp", false, 4},
      {"-size 40x30 gradient:red-blue -define bmp:subtype=RGB555 BMP:", "c555.bmp", false, 4},
      {"-size 43x7 gradient:green-yellow BMP2:", "core.bmp", false, 0},
  };
  for (const TCase& c : cases) {
    const std::filesystem::path bmpFile = dir / c.Name;
    const std::string bmp = MakeSample(dir, c.Args, c.Name);
    ASSERT_FALSE(bmp.empty()) << c.Name;
    std::string png;
    ASSERT_NO_THROW(png = BMPToPNG(bmp)) << c.Name;
    const std::filesystem::path pngFile = dir / (c.Name + ".png");
    WriteFileBytes(pngFile, png);
    EXPECT_EQ(static_cast<uint8_t>(png[25]), c.Alpha ? 6 : 2) << c.Name;

    const std::string want = OracleRGBA(bmpFile);
    const std::string got = OracleRGBA(pngFile);
    ASSERT_EQ(got.size(), want.size()) << c.Name;
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(static_cast<uint8_t>(got[i]) - static_cast<uint8_t>(want[i])));
    EXPECT_LE(worst, c.Tolerance) << c.Name;
  }
}

}  // namespace
}  // namespace xls
