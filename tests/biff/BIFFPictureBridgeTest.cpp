// The pictures of a BIFF-backed workbook both ways: what the picture store
// gets of a picture of the drawing group (a WMF with a placeable header the
// store accepts, a DIB as a PNG of the same pixels, PICT and broken
// metafiles left out with a warning), and a picture inserted through the
// API becoming a picture of the group with its picture object, which
// LibreOffice then shows at its cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/BIFFPictureBridge.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::test {
namespace {

std::filesystem::path Fixture(const char* AName) { return SourceDir() / "tests" / "fixtures" / "drawings" / AName; }

std::string BridgeU8(const std::u16string& AText) { return Utf16ToUtf8(AText); }

std::string AsString(const std::vector<uint8_t>& ABytes) { return {ABytes.begin(), ABytes.end()}; }

uint16_t Word(std::string_view AData, size_t AAt) {
  return static_cast<uint16_t>(static_cast<uint8_t>(AData.at(AAt)) | static_cast<uint8_t>(AData.at(AAt + 1)) << 8);
}

// A WMF as a drawing group keeps it: one BSE with its BLIP, the metafile
// header carrying bounds and size, the metafile stored as it is.
std::vector<uint8_t> WMFBlipStoreEntry(const TMSOMetafileHeader& AHeader, std::string_view AMetafile) {
  TRecordBytes blip;
  blip.W16(0x2160).W16(0xF01B).W32(static_cast<uint32_t>(16 + 34 + AMetafile.size()));
  blip.Raw(std::string(16, '\x11'));
  blip.W32(static_cast<uint32_t>(AMetafile.size()));
  blip.W32(AHeader.Left).W32(AHeader.Top).W32(AHeader.Right).W32(AHeader.Bottom);
  blip.W32(AHeader.SizeX).W32(AHeader.SizeY);
  blip.W32(static_cast<uint32_t>(AMetafile.size())).W8(0xFE).W8(0xFE);
  blip.Raw(AMetafile);
  TRecordBytes bse;
  bse.W16(0x0032).W16(0xF007).W32(static_cast<uint32_t>(36 + blip.Bytes.size()));
  bse.W8(msoblipWMF).W8(msoblipWMF).Raw(std::string(16, '\x11')).W16(0x00FF);
  bse.W32(static_cast<uint32_t>(blip.Bytes.size())).W32(1).W32(0).W8(0).W8(0).W8(0).W8(0);
  bse.Raw(blip.Bytes);
  return {bse.Bytes.begin(), bse.Bytes.end()};
}

// The smallest real WMF: its METAHEADER and the end-of-file record.
std::string SmallWMF() {
  TRecordBytes m;
  m.W16(1).W16(9).W16(0x0300).W32(12).W16(0).W32(3).W16(0);
  m.W32(3).W16(0);  // META_EOF
  return m.Bytes;
}

// A bottom-up 24-bit BMP file whose pixel (x, y), y from the top, is
// APixel(x, y) as 0xRRGGBB.
template <class TPixel>
std::string Bmp24(int32_t AWidth, int32_t AHeight, TPixel APixel) {
  const int32_t stride = (AWidth * 3 + 3) / 4 * 4;
  TRecordBytes b;
  b.Raw("BM").W32(54 + stride * AHeight).W32(0).W32(54);
  b.W32(40).W32(AWidth).W32(AHeight).W16(1).W16(24).W32(0).W32(stride * AHeight).W32(2835).W32(2835).W32(0).W32(0);
  for (int32_t y = AHeight - 1; y >= 0; --y) {
    for (int32_t x = 0; x < AWidth; ++x) {
      const uint32_t c = APixel(x, y);
      b.W8(c & 0xFF).W8(c >> 8 & 0xFF).W8(c >> 16 & 0xFF);
    }
    for (int32_t pad = AWidth * 3; pad < stride; ++pad) b.W8(0);
  }
  return b.Bytes;
}

// The pixels of a PNG as python decodes it with zlib alone (8-bit RGB or
// RGBA, not interlaced): one line per row, "rrggbb" (or "rrggbbaa") per
// pixel.
std::vector<std::string> PNGPixels(const std::string& APNG, const std::filesystem::path& ADir) {
  const std::filesystem::path file = ADir / "decode.png";
  WriteFileBytes(file, APNG);
  const TCommandResult r = RunPython(
      "import struct, sys, zlib\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "assert d[:8] == b'\\x89PNG\\r\\n\\x1a\\n'\n"
      "p, idat = 8, b''\n"
      "while p < len(d):\n"
      "    n, t = struct.unpack('>I4s', d[p:p + 8])\n"
      "    if t == b'IHDR': w, h, depth, ctype, _, _, inter = struct.unpack('>IIBBBBB', d[p + 8:p + 21])\n"
      "    if t == b'IDAT': idat += d[p + 8:p + 8 + n]\n"
      "    p += 12 + n\n"
      "assert depth == 8 and ctype in (2, 6) and inter == 0\n"
      "bpp = 3 if ctype == 2 else 4\n"
      "raw, prev, at = zlib.decompress(idat), bytearray(w * bpp), 0\n"
      "for y in range(h):\n"
      "    f, line = raw[at], bytearray(raw[at + 1:at + 1 + w * bpp]); at += 1 + w * bpp\n"
      "    for i in range(len(line)):\n"
      "        a = line[i - bpp] if i >= bpp else 0\n"
      "        b, c = prev[i], prev[i - bpp] if i >= bpp else 0\n"
      "        if f == 1: line[i] = (line[i] + a) & 255\n"
      "        elif f == 2: line[i] = (line[i] + b) & 255\n"
      "        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255\n"
      "        elif f == 4:\n"
      "            q = a + b - c; pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)\n"
      "            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255\n"
      "    print(' '.join(line[i:i + bpp].hex() for i in range(0, len(line), bpp)))\n"
      "    prev = line\n",
      {file.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return SplitLines(r.Output);
}

// The warnings a workbook's error manager collected.
std::vector<std::string> Warnings(TXLSErrorManager& AErrors) {
  std::vector<std::string> lines;
  EXPECT_TRUE(AErrors.SaveToList());
  for (int32_t i = 0; i < AErrors.ErrorList()->Count(); ++i) lines.push_back(BridgeU8(AErrors.ErrorList()->Strings(i)));
  return lines;
}

// ---- WMF: the placeable header ----------------------------------------------------------------

TEST(BIFFPictureWMF, PlaceableHeaderFromTheKeptBoundsAndSize) {
  struct TCase {
    const char* Name;
    TMSOMetafileHeader Header;
    int32_t Inch;  // 0: no header
  };
  const TCase cases[] = {
      // A corpus WMF's own values: 1,885 units wide in 1.885 inches.
      {"corpus-like", {-1821, -2387, 64, -365, 1723644, 1848917}, 1000},
      {"twips", {0, 0, 1440, 720, 914400, 457200}, 1440},
      {"inch rounded", {0, 0, 1000, 1000, 914401, 914401}, 1000},
      {"no width in EMU: the height", {0, 0, 100, 720, 0, 457200}, 1440},
      {"no size", {0, 0, 100, 100, 0, 0}, 0},
      {"negative size", {0, 0, 100, 100, -5, -5}, 0},
      {"empty bounds", {10, 10, 10, 50, 914400, 914400}, 0},
      {"reversed bounds", {100, 0, 0, 100, 914400, 914400}, 0},
      {"bounds beyond 16 bits", {0, 0, 40000, 100, 914400, 914400}, 0},
      {"bounds below 16 bits", {-40000, 0, 100, 100, 914400, 914400}, 0},
      {"more than 65535 units per inch", {0, 0, 30000, 100, 1, 1}, 0},
      {"below one unit per inch", {0, 0, 1, 1, std::numeric_limits<int32_t>::max(), 914400}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string h;
    ASSERT_EQ(WMFPlaceableHeader(c.Header, h), c.Inch > 0);
    if (c.Inch == 0) continue;
    ASSERT_EQ(h.size(), 22u);
    EXPECT_EQ(Word(h, 0) | uint32_t(Word(h, 2)) << 16, 0x9AC6CDD7u);
    EXPECT_EQ(Word(h, 4), 0);
    EXPECT_EQ(int16_t(Word(h, 6)), c.Header.Left);
    EXPECT_EQ(int16_t(Word(h, 8)), c.Header.Top);
    EXPECT_EQ(int16_t(Word(h, 10)), c.Header.Right);
    EXPECT_EQ(int16_t(Word(h, 12)), c.Header.Bottom);
    EXPECT_EQ(Word(h, 14), c.Inch);
    EXPECT_EQ(Word(h, 16) | Word(h, 18), 0);
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum ^= Word(h, i);
    EXPECT_EQ(Word(h, 20), sum);
    // The picture reader of the store takes it and measures the picture
    // from the header: units / inch at 96 pixels per inch, rounded.
    int32_t w = 0, ht = 0;
    ASSERT_TRUE(MeasureWMF(h + SmallWMF(), w, ht));
    const int64_t units = int64_t(c.Header.Right) - c.Header.Left;
    EXPECT_EQ(w, std::max<int64_t>(1, (units * 96 + c.Inch / 2) / c.Inch));
  }
}

TEST(BIFFPictureWMF, StoreFileOfAKeptWMFOrAWarning) {
  const std::string wmf = SmallWMF();
  std::string placeable;
  ASSERT_TRUE(WMFPlaceableHeader({0, 0, 1440, 720, 914400, 457200}, placeable));
  struct TCase {
    const char* Name;
    TMSOMetafileHeader Header;
    std::string Metafile;
    std::string Expected;  // empty: left out with a warning
  };
  const TCase cases[] = {
      {"header put in front", {0, 0, 1440, 720, 914400, 457200}, wmf, placeable + wmf},
      {"a placeable header kept is not doubled", {0, 0, 1, 1, 0, 0}, placeable + wmf, placeable + wmf},
      {"metafile cut short", {0, 0, 1440, 720, 914400, 457200}, wmf.substr(0, 10), ""},
      {"no metafile", {0, 0, 1440, 720, 914400, 457200}, "", ""},
      {"not a metafile header", {0, 0, 1440, 720, 914400, 457200}, std::string("\x07\0\x09\0", 4) + wmf.substr(4), ""},
      {"absurd bounds", {0, 0, 70000, 720, 914400, 457200}, wmf, ""},
      {"no size", {0, 0, 1440, 720, 0, 0}, wmf, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMSOPicture picture(nullptr);
    ASSERT_TRUE(picture.ReadBSE(WMFBlipStoreEntry(c.Header, c.Metafile)));
    TXLSErrorManager errors;
    errors.SetSaveToList(true);
    TBIFFStorePicture file;
    ASSERT_EQ(BIFFPictureForStore(picture, file, &errors, u"Picture 1 of sheet \"S\""), !c.Expected.empty());
    if (c.Expected.empty()) {
      ASSERT_EQ(errors.WarningCount(), 1);
      EXPECT_EQ(Warnings(errors)[0].rfind("W2103: Picture 1 of sheet \"S\" is not given to the picture store: ", 0), 0u)
          << Warnings(errors)[0];
      continue;
    }
    EXPECT_EQ(errors.WarningCount(), 0);
    EXPECT_EQ(BridgeU8(file.Ext), "wmf");
    EXPECT_EQ(file.Bytes, c.Expected);
    // The workbook's picture store takes it under its name.
    TXc12GraphicImages store(&errors);
    TMemoryStream stream(file.Bytes);
    const TXc12GraphicImage* image = store.LoadFromStream(stream, u"Pict1_1.wmf");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->ImageType(), x12itWMF);
    EXPECT_EQ(image->Width(), 96);
    EXPECT_EQ(errors.WarningCount(), 0);
  }
}

// ---- Other picture types ----------------------------------------------------------------------

TEST(BIFFPictureTypes, ADIBBecomesAPNGOfTheSamePixels) {
  const auto pixel = [](int32_t x, int32_t y) { return uint32_t(0x10 * x) << 16 | uint32_t(0x40 * y) << 8 | 0x0F; };
  const std::string bmp = Bmp24(5, 3, pixel);
  TMSOPicture dib(nullptr);
  TMemoryStream stream(bmp);
  dib.LoadFromStream(stream, u"small.bmp", msoblipDIB);
  // The group keeps the bitmap without its file header.
  ASSERT_EQ(dib.PictureSize(), static_cast<int32_t>(bmp.size() - 14));

  TXLSErrorManager errors;
  TBIFFStorePicture file;
  ASSERT_TRUE(BIFFPictureForStore(dib, file, &errors, u"Picture 1"));
  EXPECT_EQ(BridgeU8(file.Ext), "png");
  std::vector<std::string> expected;
  for (int32_t y = 0; y < 3; ++y) {
    std::string row;
    for (int32_t x = 0; x < 5; ++x) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06x", pixel(x, y));
      row += (x ? " " : "") + std::string(hex);
    }
    expected.push_back(row);
  }
  EXPECT_EQ(PNGPixels(file.Bytes, MakeTempDir("biff-picture-dib")), expected);

  // A bitmap whose pixels are cut short converts to nothing, with a warning.
  TMSOPicture cut(nullptr);
  TMemoryStream cutStream(bmp.substr(0, bmp.size() - 20));
  cut.LoadFromStream(cutStream, u"cut.bmp", msoblipDIB);
  EXPECT_FALSE(BIFFPictureForStore(cut, file, &errors, u"Picture 2"));
  EXPECT_EQ(errors.WarningCount(), 1);
}

TEST(BIFFPictureTypes, PICTAndUnknownTypesAreLeftOutWithAWarning) {
  for (const TMSOBlipType type : {msoblipPICT, msoblipUNKNOWN, msoblipERROR}) {
    SCOPED_TRACE(type);
    TMSOPicture picture(nullptr);
    TMemoryStream stream(std::string(600, '\x01'));
    picture.LoadFromStream(stream, u"mac.pct", type);
    TXLSErrorManager errors;
    errors.SetSaveToList(true);
    TBIFFStorePicture file;
    EXPECT_FALSE(BIFFPictureForStore(picture, file, &errors, u"Picture 3"));
    ASSERT_EQ(errors.WarningCount(), 1);
    if (type == msoblipPICT) {
      EXPECT_EQ(Warnings(errors)[0], "W2103: Picture 3 is not given to the picture store: the store takes no PICT pictures");
    }
  }
  // EMF, JPEG and PNG go as they are; without an error manager nothing is
  // reported either way.
  for (const auto& [type, ext] : {std::pair{msoblipEMF, "emf"}, {msoblipJPEG, "jpg"}, {msoblipPNG, "png"}}) {
    TMSOPicture picture(nullptr);
    TMemoryStream stream(std::string("some picture bytes"));
    picture.LoadFromStream(stream, u"p", type);
    TBIFFStorePicture file;
    ASSERT_TRUE(BIFFPictureForStore(picture, file, nullptr, u"Picture"));
    EXPECT_EQ(BridgeU8(file.Ext), ext);
    EXPECT_EQ(file.Bytes, "some picture bytes");
  }
  EXPECT_EQ(BridgeU8(BIFFPictureName(2, 13, u"png")), "Pict2_13.png");
}

// A DIB in a written .xls (LibreOffice itself saves bitmaps as PNG): the
// PNG the store gets has the pixels LibreOffice reads from the bitmap.
TEST(BIFFPictureTypes, ADIBReadsWithThePixelsLibreOfficeSees) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("biff-picture-dib-lo");
  const auto pixel = [](int32_t x, int32_t y) { return 0xF00000u | uint32_t(0x30 * x) << 8 | uint32_t(0x20 * y); };
  {
    TReadWorkbook wb;
    wb.ReadFile(Fixture("notes_pictures.xls"));
    TMSOPicture& dib = wb.XLS->MSOPictures().Pictures().Add();
    TMemoryStream stream(Bmp24(6, 4, pixel));
    dib.LoadFromStream(stream, u"dib.bmp", msoblipDIB);
    TDrwPicture& p = *wb.XLS->Sheets().GetSheet(0).DrawingObjects().Pictures().Add();
    p.SetPictureId(wb.XLS->MSOPictures().Pictures().Count());
    wb.XLS->SetFilename(PathToText(dir / "dib.xls"));
    wb.XLS->Write();
  }
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "dib.xls").string()}, "xlsx", dir, 300));
  // LibreOffice's copy of the bitmap: the 6 x 4 PNG among its pictures.
  const std::vector<std::string> media = ExtractZipMembers(dir / "dib.xlsx", "xl/media/", dir / "media");
  std::vector<std::string> theirs;
  for (const std::string& path : media)
    if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
      std::vector<std::string> pixels = PNGPixels(ReadFileBytes(path), dir);
      if (pixels.size() == 4 && std::count(pixels[0].begin(), pixels[0].end(), ' ') == 5) theirs = pixels;
    }
  ASSERT_EQ(theirs.size(), 4u) << media.size() << " pictures";

  // Ours, from the written file read again.
  TReadWorkbook back;
  back.ReadFile(dir / "dib.xls");
  std::string ours;
  ConvertBIFFPictures(*back.XLS, [&](int32_t, const std::u16string& AName, TStream& AStream, TDrwPicture&) {
    if (AName == u"Pict1_1.png") ours = AStream.ReadRest();
  });
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(PNGPixels(ours, dir), theirs);
  EXPECT_EQ(theirs[3].substr(0, 13), "f00060 f03060");  // the bottom row, as made
  std::filesystem::remove_all(dir);
}

// ---- The pictures of a workbook read ----------------------------------------------------------

struct TConverted {
  int32_t Sheet;
  std::string Name, Bytes;
  int32_t PictureId;
};

std::vector<TConverted> Converted(TBIFF5& AXLS) {
  std::vector<TConverted> result;
  ConvertBIFFPictures(AXLS, [&](int32_t ASheet, const std::u16string& AName, TStream& AStream, TDrwPicture& APicture) {
    EXPECT_EQ(AStream.Position(), 0);
    result.push_back({ASheet, BridgeU8(AName), AStream.ReadRest(), APicture.PictureId()});
  });
  return result;
}

TEST(BIFFPictureConvert, EveryPictureOfTheSheetsIsNamedBySheetAndPicture) {
  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  wb.ReadFile(Fixture("notes_pictures.xls"));
  const std::vector<TConverted> all = Converted(*wb.XLS);
  ASSERT_EQ(all.size(), 2u);
  const TMSOPictures& group = wb.XLS->MSOPictures().Pictures();
  std::vector<std::string> names;
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].Name);
    EXPECT_EQ(all[i].Sheet, 1);
    names.push_back(all[i].Name);
    EXPECT_EQ(all[i].Bytes, AsString(group.Items(all[i].PictureId - 1).PictureBuf()));
  }
  std::sort(names.begin(), names.end());
  // The fixture's sheet "Pictures" holds a PNG and a JPEG, in that order.
  EXPECT_EQ(names, (std::vector<std::string>{"Pict2_1.png", "Pict2_2.jpg"}));
  EXPECT_EQ(wb.Errors.WarningCount(), 0);

  // A picture object referring beyond the drawing group is passed over with
  // a warning; the others are converted still. One without a picture is
  // passed over silently, and still counts.
  TDrwPictures& pictures = wb.XLS->Sheets().GetSheet(1).DrawingObjects().Pictures();
  pictures[0].Shape().OPT().UpdateValue(kOptPib, 7);
  pictures[1].SetPictureId(0);
  TDrwPicture& third = *pictures.Add();
  third.SetPictureId(1);
  const std::vector<TConverted> rest = Converted(*wb.XLS);
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].Name.substr(0, 8), "Pict2_3.");
  ASSERT_EQ(wb.Errors.WarningCount(), 1);
  EXPECT_EQ(Warnings(wb.Errors).back(),
            "W2103: Picture 1 of sheet \"Pictures\" is not given to the picture store: it refers to picture 7 of a "
            "drawing group of 2");
}

// ---- Adding a picture through the API ---------------------------------------------------------

// 64-pixel columns and 20-pixel rows at 96 pixels per inch.
TBIFFCellPixels EvenCells() { return {[](int32_t) { return 64; }, [](int32_t) { return 20; }, 96}; }

std::string RedPNG(int32_t AWidth, int32_t AHeight) {
  return BMPToPNG(Bmp24(AWidth, AHeight, [](int32_t, int32_t) { return 0xFF0000u; }));
}

TEST(BIFFPictureAdd, AnchorOffsetsBecomeFractionsOfTheCellsInPixels) {
  TReadWorkbook wb;
  wb.ReadFile(Fixture("controls.xls"));
  // A 100 x 50 picture at C4 on 64 x 20 pixel cells ends 36 pixels into
  // column D and 10 pixels into row 6.
  TBIFFPictureAnchor anchor{2, 3, 3, 5, 0, 0, 342900, 95250};
  TDrwPicture* p = AddBIFFPicture(*wb.XLS, 0, RedPNG(100, 50), x12itPNG, u"Image1.png", anchor, EvenCells());
  ASSERT_NE(p, nullptr);
  const TMSOObjCLIENTANCHOR& a = p->Shape().Anchor();
  EXPECT_EQ(a.Col1(), 2u);
  EXPECT_EQ(a.Row1(), 3u);
  EXPECT_EQ(a.Col2(), 3u);
  EXPECT_EQ(a.Row2(), 5u);
  EXPECT_EQ(a.Col1Offset(), 0u);
  EXPECT_EQ(a.Col2Offset(), 576u);  // 36 / 64 of 1024
  EXPECT_EQ(a.Row2Offset(), 128u);  // 10 / 20 of 256
  EXPECT_EQ(BridgeU8(p->PictureName()), "Image1.png");
  EXPECT_FALSE(p->MoveWithCells());

  struct TCase {
    int64_t Offset;
    int32_t Width, PPI;
    uint32_t Stored;
  };
  const TCase cases[] = {
      {9525, 64, 96, 16},                 // 1 pixel of 64
      {9524, 64, 96, 0},                  // under a pixel: whole pixels only
      {914400, 64, 96, 1024},             // 96 pixels: clamped to the cell
      {457200, 200, 120, 307},            // 60 of 200 at 120 pixels per inch
      {-9525, 64, 96, 0},                 // negative: none
      {std::numeric_limits<int64_t>::max(), 64, 96, 1024},
      {9525, 0, 96, 0},                   // a hidden column
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Offset);
    const TBIFFCellPixels cells{[&](int32_t) { return c.Width; }, [](int32_t) { return 20; }, c.PPI};
    TDrwPicture* q = AddBIFFPicture(*wb.XLS, 0, RedPNG(100, 50), x12itPNG, u"Image1.png",
                                    {1, 1, 2, 2, c.Offset, 0, 0, 0}, cells);
    EXPECT_EQ(q->Shape().Anchor().Col1Offset(), c.Stored);
  }
}

TEST(BIFFPictureAdd, AnIdenticalPictureIsStoredOnceAndAPlaceableWMFHeaderIsLeftOut) {
  TReadWorkbook wb;
  wb.ReadFile(Fixture("notes_pictures.xls"));
  TMSOPictures& group = wb.XLS->MSOPictures().Pictures();
  const int32_t before = group.Count();
  const std::string png = RedPNG(8, 8);
  TDrwPicture* a = AddBIFFPicture(*wb.XLS, 0, png, x12itPNG, u"Image1.png", {}, EvenCells());
  TDrwPicture* b = AddBIFFPicture(*wb.XLS, 1, png, x12itPNG, u"Image1.png", {}, EvenCells());
  ASSERT_EQ(group.Count(), before + 1);
  EXPECT_EQ(a->PictureId(), before + 1);
  EXPECT_EQ(b->PictureId(), before + 1);
  EXPECT_EQ(AsString(group.Items(before).PictureBuf()), png);
  EXPECT_EQ(group.Items(before).PictType(), msoblipPNG);

  std::string placeable;
  ASSERT_TRUE(WMFPlaceableHeader({-10, -20, 1430, 700, 914400, 457200}, placeable));
  TDrwPicture* w = AddBIFFPicture(*wb.XLS, 0, placeable + SmallWMF(), x12itWMF, u"Image2.wmf", {}, EvenCells());
  const TMSOPicture& kept = group.Items(w->PictureId() - 1);
  EXPECT_EQ(kept.PictType(), msoblipWMF);
  EXPECT_EQ(AsString(kept.PictureBuf()), SmallWMF());
  EXPECT_EQ(kept.MetafileHeader().Left, -10);
  EXPECT_EQ(kept.MetafileHeader().Bottom, 700);
  EXPECT_EQ(kept.MetafileHeader().SizeX, 914400);
  // Read back for the store, the WMF gets the same header again.
  TBIFFStorePicture file;
  ASSERT_TRUE(BIFFPictureForStore(kept, file, nullptr, u"Picture"));
  EXPECT_EQ(file.Bytes, placeable + SmallWMF());
}

TEST(BIFFPictureAdd, WhatAnXlsCannotHoldIsRefusedWithNothingChanged) {
  TReadWorkbook wb;
  wb.ReadFile(Fixture("notes_pictures.xls"));
  const int32_t pictures = wb.XLS->MSOPictures().Pictures().Count();
  const int32_t objects = wb.XLS->Sheets().GetSheet(0).DrawingObjects().Pictures().Count();
  const std::string png = RedPNG(4, 4);
  struct TCase {
    const char* Name;
    std::string Image;
    TXc12ImageType Type;
    int32_t Sheet;
    TBIFFPictureAnchor Anchor;
    const char* Message;  // nullptr: only that it raises
  };
  const TCase cases[] = {
      {"GIF", "GIF89a....", x12itGIF, 0, {}, "GIF pictures can not be saved in .xls files (Image1.png)"},
      {"unknown type", png, x12itUnknown, 0, {}, "Unknown image type of picture Image1.png"},
      {"no bytes", "", x12itPNG, 0, {}, "The picture Image1.png has no bytes"},
      {"sheet beyond", png, x12itPNG, 5, {}, nullptr},
      {"column 256", png, x12itPNG, 0, {0, 0, 256, 2},
       "The picture's anchor cell (column 256, row 2) is outside the cells of an .xls sheet"},
      {"row 65536", png, x12itPNG, 0, {0, 65536, 1, 65537}, nullptr},
      {"negative row", png, x12itPNG, 0, {0, -1, 1, 1}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      AddBIFFPicture(*wb.XLS, c.Sheet, c.Image, c.Type, u"Image1.png", c.Anchor, EvenCells());
      ADD_FAILURE() << "no exception";
    } catch (const EXLSException& e) {
      if (c.Message) {
        EXPECT_STREQ(e.what(), c.Message);
      }
    }
    EXPECT_EQ(wb.XLS->MSOPictures().Pictures().Count(), pictures);
    EXPECT_EQ(wb.XLS->Sheets().GetSheet(0).DrawingObjects().Pictures().Count(), objects);
  }
  // The last cell of a sheet is fine.
  EXPECT_NE(AddBIFFPicture(*wb.XLS, 0, png, x12itPNG, u"Image1.png", {255, 65535, 255, 65535}, EvenCells()), nullptr);
}

// The fixture with a 48 x 24 red picture added on its first sheet from B12
// to the middle of D15 (64 x 20 pixel cells assumed; away from the note
// shown on the sheet), written into ADir.
std::filesystem::path WrittenWithRedPicture(const std::filesystem::path& ADir) {
  TReadWorkbook wb;
  wb.ReadFile(Fixture("notes_pictures.xls"));
  AddBIFFPicture(*wb.XLS, 0, RedPNG(48, 24), x12itPNG, u"Image1.png", {1, 11, 3, 14, 0, 0, 304800, 95250},
                 EvenCells());
  wb.XLS->SetFilename(PathToText(ADir / "red.xls"));
  wb.XLS->Write();
  return ADir / "red.xls";
}

TEST(BIFFPictureAdd, APictureAddedIsWrittenAndReadBack) {
  const std::filesystem::path file = WrittenWithRedPicture(MakeTempDir("biff-picture-add"));
  TReadWorkbook back;
  back.Errors.SetSaveToList(true);
  back.ReadFile(file);
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0) << Warnings(back.Errors).front();
  std::vector<TConverted> all = Converted(*back.XLS);
  ASSERT_EQ(all.size(), 3u);
  // The new picture is the first sheet's one.
  EXPECT_EQ(all[0].Sheet, 0);
  EXPECT_EQ(all[0].Name, "Pict1_1.png");
  EXPECT_EQ(all[0].Bytes, RedPNG(48, 24));
  const TDrwPicture& p = back.XLS->Sheets().GetSheet(0).DrawingObjects().Pictures()[0];
  EXPECT_EQ(p.Col1(), 1);
  EXPECT_EQ(p.Row1(), 11);
  EXPECT_EQ(p.Col2(), 3);
  EXPECT_EQ(p.Row2(), 14);
  EXPECT_EQ(p.Col2Offset(), 0.5);
  EXPECT_EQ(p.Row2Offset(), 0.5);
}

TEST(BIFFPictureAdd, LibreOfficeShowsThePictureAddedAtItsCells) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_TOOL(RunCommand("command -v pdftoppm >/dev/null 2>&1").ExitCode == 0,
                   "pdftoppm (poppler-utils) is not installed");
  const std::filesystem::path dir = MakeTempDir("biff-picture-lo");
  const std::string file = WrittenWithRedPicture(dir).string();
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file}, "ods", dir, 300));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file}, "pdf", dir, 300));
  constexpr int kDPI = 96;
  ASSERT_EQ(RunCommand("pdftoppm -r " + std::to_string(kDPI) + " -f 1 -l 1 " + ShellQuote((dir / "red.pdf").string()) +
                       " " + ShellQuote((dir / "page").string()))
                .ExitCode,
            0);
  std::filesystem::path page;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".ppm") page = e.path();
  ASSERT_FALSE(page.empty());
  const TCommandResult r =
      RunOracle("lo_picture_frame.py", {(dir / "red.ods").string(), page.string(), std::to_string(kDPI)});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::vector<int>> facts;
  for (const std::string& line : SplitLines(r.Output)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    for (int v; in >> v;) facts[key].push_back(v);
  }
  // The frame stands in B12, the picture's first cell.
  ASSERT_EQ(facts["frame"], (std::vector<int>{1, 11})) << r.Output;
  // The render is red exactly where the frame is: a solid rectangle of the
  // frame's size at the frame's place on the page (a pixel or two of
  // rounding either way).
  const std::vector<int>& expected = facts["expected"];
  const std::vector<int>& red = facts["red"];
  ASSERT_EQ(expected.size(), 4u) << r.Output;
  ASSERT_EQ(red.size(), 5u) << r.Output;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(red[i], expected[i], i < 2 ? 2 : 3) << r.Output;
  EXPECT_EQ(red[4], red[2] * red[3]) << "the red area is not solid: " << r.Output;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
