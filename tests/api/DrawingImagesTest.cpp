// The pictures of a sheet drawing through the API: where an inserted
// picture is anchored on cells of known sizes, the offsets read and written
// as fractions of the cells, one stored picture for every use of the same
// file, the pictures the store refuses, the editor's resizing, and .xlsx
// packages with pictures read back by openpyxl and LibreOffice, beside the
// drawings a package kept from its reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "support/BitmapOracle.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::MessageOf;

// A PNG of AWidth x AHeight pixels (made from a 24-bit bitmap), its colour
// from ASeed so that two pictures differ.
std::string MakePNG(int32_t AWidth, int32_t AHeight, uint8_t ASeed) {
  const int32_t stride = (AWidth * 3 + 3) & ~3;
  std::string bmp;
  const auto u16 = [&](uint32_t v) { bmp += static_cast<char>(v & 0xFF), bmp += static_cast<char>(v >> 8 & 0xFF); };
  const auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  bmp += "BM";
  u32(54 + stride * AHeight);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(AWidth));
  u32(static_cast<uint32_t>(AHeight));
  u16(1);
  u16(24);
  u32(0);
  u32(stride * AHeight);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int32_t y = 0; y < AHeight; ++y) {
    std::string row(static_cast<size_t>(stride), '\0');
    for (int32_t x = 0; x < AWidth; ++x) {
      row[x * 3] = static_cast<char>(ASeed + x);
      row[x * 3 + 1] = static_cast<char>(y);
      row[x * 3 + 2] = static_cast<char>(ASeed);
    }
    bmp += row;
  }
  return BMPToPNG(bmp);
}

// "col,colOff,row,rowOff" of a corner.
std::string Corner(const drawingml::TCT_Marker& AMarker) {
  return std::to_string(AMarker.Col()) + "," + std::to_string(AMarker.ColOff()) + "," +
         std::to_string(AMarker.Row()) + "," + std::to_string(AMarker.RowOff());
}

// The numbered reports the error manager recorded, by their number
// ("W3008").
std::vector<std::string> Reports(TXLSSpreadsheet& ABook) {
  std::vector<std::string> codes;
  TStringList* list = ABook.Errors().ErrorList();
  for (int32_t i = 0; i < list->Count(); ++i) codes.push_back(U8(list->Strings(i)).substr(0, 5));
  return codes;
}

std::string Corners(const TXLSDrawingImage& AImage) {
  return Corner(*AImage.Anchor()->From()) + " " + Corner(*AImage.Anchor()->To_());
}

class TDrawingImages : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = test::MakeTempDir("api_drawing_images");
    Png = MakePNG(100, 50, 10);
    test::WriteFileBytes(Dir / "pic.png", Png);
  }

  TXLSDrawing& Drawing(int32_t ASheet = 0) { return Book[ASheet]->Drawing(); }
  TXc12GraphicImages& Store() { return Book.Manager()->GrManager().Images(); }
  std::u16string PicFile() { return PathToText(Dir / "pic.png"); }

  std::filesystem::path Dir;
  std::string Png;
  TXLSSpreadsheet Book;
};

TEST_F(TDrawingImages, InsertedPicturesAreAnchoredByTheCellSizes) {
  // A new sheet: 64-pixel columns and 20-pixel rows at 96 dpi.
  ASSERT_EQ(Drawing().ColPixelWidth(2), 64);
  ASSERT_EQ(Drawing().RowPixelHeight(3), 20);
  ASSERT_EQ(Drawing().DpiX(), 96);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    double ColFraction, RowFraction, Scale;
    const char* Expected;  // from and to corners
  } cases[] = {
      // 36 pixels into column 3, 10 pixels into row 5.
      {0, 0, 1, "2,0,3,0 3,342900,5,95250"},
      // A fraction above 1 is 1; the start offset may not exceed the width.
      {1.5, 0, 1, "2,609600,3,0 4,342900,5,95250"},
      {-0.5, nan, 1, "2,0,3,0 3,342900,5,95250"},
      // 10 pixels into row 3; the end falls on a row's edge.
      {0, 0.5, 1, "2,0,3,95250 3,342900,6,0"},
      {0, 0, 0.5, "2,0,3,0 2,476250,4,47625"},
  };
  for (const TCase& c : cases) {
    TXLSDrawingImage* image = Drawing().InsertImage(PicFile(), 2, 3, c.ColFraction, c.RowFraction, c.Scale);
    EXPECT_EQ(Corners(*image), c.Expected) << c.ColFraction << " " << c.RowFraction << " " << c.Scale;
  }
  ASSERT_EQ(Drawing().Images().Count(), 5);
  // The second and fourth rows above: start at 1 and at half a row.
  EXPECT_DOUBLE_EQ(Drawing().Images()[1]->Col1Offs(), 1.0);
  EXPECT_DOUBLE_EQ(Drawing().Images()[3]->Row1Offs(), 0.5);
  EXPECT_DOUBLE_EQ(Drawing().Images()[0]->Col2Offs(), 36.0 / 64);

  // The end column hidden by a width of 0: its offset reads 0.
  const int32_t width = Book[0]->Columns().Items(3).Width();
  Book[0]->Columns().Items(3).SetWidth(0);
  EXPECT_EQ(Drawing().Images()[0]->Col2Offs(), 0.0);
  Book[0]->Columns().Items(3).SetWidth(width);

  TXLSDrawingImage& first = *Drawing().Images()[0];
  first.SetCol1Offs(0.25);
  first.SetRow2Offs(7);  // clamped to the whole row
  EXPECT_EQ(Corners(first), "2,152400,3,0 3,342900,5,190500");
  first.SetArea(u"B2:D8");
  EXPECT_EQ(Corners(first), "1,152400,1,0 3,342900,7,190500");
  EXPECT_THROW(first.SetArea(u"not an area"), EXLSException);
  EXPECT_TRUE(first.Hit(3, 7));
  EXPECT_FALSE(first.Hit(4, 7));

  EXPECT_EQ(MessageOf<EXLSException>([&] { Drawing().InsertImage(PicFile(), 2, 3, 0, 0, 0); }),
            "Invalid picture scale");
  EXPECT_THROW(Drawing().InsertImage(PicFile(), XLS_MAXCOL + 1, 0), EXLSException);
  // A picture larger than the sheet ends in its last column and row.
  TXLSDrawingImage* huge = Drawing().InsertImage(PicFile(), XLS_MAXCOL, XLS_MAXROW, 0, 0, 1000);
  EXPECT_EQ(huge->Col2(), XLS_MAXCOL);
  EXPECT_EQ(huge->Row2(), XLS_MAXROW);
  EXPECT_EQ(huge->Anchor()->To_()->ColOff(), 609600);
}

TEST_F(TDrawingImages, TheSameFileIsStoredOnceAndFreedWithItsLastAnchor) {
  TXLSDrawingImage* a = Drawing().InsertImage(PicFile(), 0, 0);
  TXLSDrawingImage* b = Drawing().InsertImage(PicFile(), 5, 5);
  TMemoryStream stream(Png);
  Book.Add();
  TXLSDrawingImage* c = Drawing(1).InsertImage(u"other.png", stream, 1, 1);
  ASSERT_EQ(Store().Count(), 2);
  EXPECT_EQ(a->Image(), b->Image());
  EXPECT_EQ(a->Image()->RefCount(), 2);
  const auto name = [](TXLSDrawingImage* AImage) {
    return AImage->Anchor()->Objects()->Pic()->NvPicPr()->CNvPr()->Name();
  };
  EXPECT_EQ(name(a), u"Picture 1");
  EXPECT_EQ(name(b), u"Picture 1");
  EXPECT_EQ(name(c), u"Picture 2");
  EXPECT_EQ(a->ImageType(), x12itPNG);
  EXPECT_EQ(a->ImageTypeStr(), u"png");
  EXPECT_EQ(a->UniqueName(), u"Image001.png");

  TXc12GraphicImage* shared = a->Image();
  Drawing().Delete(0, 0, 3, 3);  // a's anchor only
  ASSERT_EQ(Drawing().Images().Count(), 1);
  EXPECT_EQ(Drawing().Images()[0], b);
  EXPECT_EQ(shared->RefCount(), 1);
  Drawing().Delete(0, 0, XLS_MAXCOL, XLS_MAXROW);
  EXPECT_EQ(Drawing().Images().Count(), 0);
  EXPECT_FALSE(Drawing().Document()->HasData());
  EXPECT_EQ(Store().Count(), 1);

  // A sheet deleted with its drawing gives its pictures' uses back.
  Book.Add();
  TXLSDrawingImage* d = Drawing(2).InsertImage(u"other.png", stream, 0, 0);
  EXPECT_EQ(d->Image(), c->Image());
  EXPECT_EQ(c->Image()->RefCount(), 2);
  Book.Delete(2, 1);
  EXPECT_EQ(c->Image()->RefCount(), 1);

  // The list of API objects is made again from the anchors.
  Drawing(1).Clear();
  EXPECT_EQ(Drawing(1).Images().Count(), 0);
  Drawing(1).AfterRead();
  ASSERT_EQ(Drawing(1).Images().Count(), 1);
  EXPECT_EQ(Drawing(1).MaxShapeId(), TXLSDrawing::kFirstShapeId);
}

TEST_F(TDrawingImages, PicturesTheStoreCannotReadAreRefusedWithItsWarning) {
  Book.Errors().SetSaveToList(true);
  TMemoryStream garbage(std::string(64, 'x'));
  EXPECT_EQ(MessageOf<EXLSException>([&] { Drawing().InsertImage(u"bad.png", garbage, 0, 0); }),
            "Image file is not valid");
  EXPECT_EQ(MessageOf<EXLSException>([&] { Drawing().InsertImage(u"pic.xyz", garbage, 0, 0); }),
            "Image file is not valid");
  TDrwPicture biff(nullptr, 1);
  EXPECT_EQ(Drawing().InsertImage97(u"bad.png", garbage, &biff), nullptr);
  EXPECT_EQ(Reports(Book), (std::vector<std::string>{"W3008", "W3006", "W3008"}));
  EXPECT_THROW(Drawing().InsertImage97(u"pic.png", garbage, nullptr), EXLSException);
  EXPECT_EQ(Store().Count(), 0);
  EXPECT_FALSE(Drawing().Document()->HasData());
}

TEST_F(TDrawingImages, PositionsDimensionsAndSavedPictures) {
  int32_t col = -1, row = -1;
  Drawing().Images().MaxDimension(col, row);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(row, 0);
  TXLSDrawingImage* a = Drawing().InsertImage(PicFile(), 0, 0);
  TXLSDrawingImage* b = Drawing().InsertImage(PicFile(), 1, 1);
  a->SetCol2(5);
  a->SetRow2(2);
  b->SetCol2(3);
  b->SetRow2(9);
  Drawing().Images().MaxDimension(col, row);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(Drawing().Images().Find(2, 5), b);
  EXPECT_EQ(Drawing().Images().Find(1, 1), a);
  EXPECT_EQ(Drawing().Images().FindTopLeft(1, 1), b);
  EXPECT_EQ(Drawing().Images().FindTopLeft(2, 2), nullptr);

  EXPECT_EQ(a->Positioning(), doipMoveAndSize);
  a->SetPositioning(doipMoveButDoNotSize);
  EXPECT_EQ(a->Anchor()->EditAs(), drawingml::steaOneCell);
  a->SetPositioning(doipDoNotMoveOrSize);
  EXPECT_EQ(a->Positioning(), doipDoNotMoveOrSize);

  a->SaveToFile(PathToText(Dir / "saved"));
  EXPECT_EQ(test::ReadFileBytes(Dir / "saved.png"), Png);
  // A dot in a folder's name is no extension.
  std::filesystem::create_directory(Dir / "a.b");
  a->SaveToFile(PathToText(Dir / "a.b" / "pic"));
  EXPECT_EQ(test::ReadFileBytes(Dir / "a.b" / "pic.png"), Png);
  a->SaveToFile(PathToText(Dir / "kept.bin"));
  EXPECT_EQ(test::ReadFileBytes(Dir / "kept.bin"), Png);

  EXPECT_TRUE(a->IsTaggedForWriting());
  a->Image()->SetWritten(true);
  EXPECT_FALSE(a->IsTaggedForWriting());
  a->TagForWriting();
  EXPECT_TRUE(a->IsTaggedForWriting());
}

TEST_F(TDrawingImages, ABitmapIsCachedOnceFromTheStoredPicture) {
  Book.Errors().SetSaveToList(true);
  TXLSDrawingImage* a = Drawing().InsertImage(PicFile(), 0, 0);
  TXLSDrawingImage* b = Drawing().InsertImage(PicFile(), 3, 3);  // the same stored picture
  EXPECT_EQ(a->Bitmap(), nullptr);
  a->CacheBitmap();
  const TRGBABitmap* cached = a->Bitmap();
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Width(), 100);
  EXPECT_EQ(cached->Height(), 50);
  // The picture's top row is the bitmap file's last: green 49, blue 10 + x.
  EXPECT_EQ(test::PixelAt(*cached, 5, 0), 0x0A310FFFu);
  a->CacheBitmap();
  EXPECT_EQ(a->Bitmap(), cached);
  const std::unique_ptr<TRGBABitmap> fresh = a->CreateBitmap();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh.get(), cached);
  EXPECT_EQ(fresh->Pixels(), cached->Pixels());
  EXPECT_EQ(b->Bitmap(), nullptr);  // each picture object caches its own

  // A JPEG whose header measures but whose data are cut short is inserted;
  // it gives no bitmap, and says so once however often it is asked.
  std::string cut = test::GreyProgressiveJPEG();
  cut.resize(cut.size() - 3);
  TMemoryStream stream(cut);
  TXLSDrawingImage* broken = Drawing().InsertImage(u"cut.jpg", stream, 5, 5);
  ASSERT_NE(broken, nullptr);
  broken->CacheBitmap();
  broken->CacheBitmap();
  EXPECT_EQ(broken->Bitmap(), nullptr);
  EXPECT_EQ(Reports(Book), (std::vector<std::string>{"W3008"}));

  // An anchor whose blip holds no stored picture.
  TXLSDrawingImage* empty = Drawing().Images().Add(Drawing().Document()->TwoCellAnchors().Add(0, 0, 1, 1));
  EXPECT_EQ(empty->CreateBitmap(), nullptr);
  empty->CacheBitmap();
  EXPECT_EQ(empty->Bitmap(), nullptr);
  EXPECT_EQ(Reports(Book).size(), 1u);
}

TEST_F(TDrawingImages, TheEditorResizesFromTheStartCorner) {
  // 10 pixels into its first column.
  TXLSDrawingImage* image = Drawing().InsertImage(PicFile(), 1, 1, 10.0 / 64, 0);
  EXPECT_EQ(Corners(*image), "1,95250,1,0 2,438150,3,95250");
  std::unique_ptr<TXLSDrawingEditorImage> editor = Drawing().EditImage(image);
  EXPECT_EQ(editor->OriginalWidth(), 100);
  EXPECT_EQ(editor->OriginalHeight(), 50);
  EXPECT_NEAR(editor->CmWidth(), 100 / (96 / 2.54), 1e-9);
  EXPECT_NEAR(editor->InchHeight(), 50 / 96.0, 1e-9);
  editor->Scale(2);
  EXPECT_EQ(Corners(*image), "1,95250,1,0 4,171450,6,0");
  EXPECT_NEAR(editor->CmWidth(), 200 / (96 / 2.54), 1e-9);
  EXPECT_NEAR(editor->CmHeight(), 100 / (96 / 2.54), 1e-9);
  // Without keeping the aspect, only the width changes.
  editor->SetKeepAspect(false);
  editor->SetCmWidth(editor->CmWidth() / 2);
  EXPECT_EQ(Corners(*image), "1,95250,1,0 2,438150,6,0");
  EXPECT_THROW(editor->Scale(-1), EXLSException);
  EXPECT_THROW(Drawing().EditImage(nullptr), EXLSException);
}

TEST_F(TDrawingImages, AShapesPixelSizeGoesThroughTheCellsItSpans) {
  // 64-pixel columns and 20-pixel rows. A picture of 100 x 50 pixels is as
  // large as it was made, wherever in its first cell it starts.
  int32_t width = 0, height = 0;
  for (const double start : {0.0, 10.0 / 64}) {
    Book[0]->GetShapePixelSize(*Drawing().InsertImage(PicFile(), 1, 1, start, start), width, height);
    EXPECT_EQ(width, 100) << start;
    EXPECT_EQ(height, 50) << start;
  }
  // Inside one cell: from 16 to 48 pixels across, 2 to 18 down. (Taking
  // the first cell from its offset on and the last up to its offset as two
  // cells would give 96 x 36.)
  Book[0]->GetShapePixelSize(*Drawing().InsertShape(drawingml::ststRect, 2, 10, 0.25, 0.1, 2, 10, 0.75, 0.9), width,
                             height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 16);

  // From 10 pixels into B2 (5 into its row) to 20 pixels into E6 (10 into
  // its row): 54 + 64 + 64 + 20 wide, 15 + 3 x 20 + 10 high.
  TXLSDrawingShape* shape = Drawing().InsertShape(drawingml::ststRect, 1, 1, 10.0 / 64, 0.25, 4, 5, 20.0 / 64, 0.5);
  const auto size = [&] {
    Book[0]->GetShapePixelSize(*shape, width, height);
    return std::to_string(width) + "x" + std::to_string(height);
  };
  EXPECT_EQ(size(), "202x85");
  // Row 4 of 40 pixels. A hidden row keeps its height, as wherever the
  // drawing measures cells.
  Book[0]->Rows().Items(3).SetPixelHeight(40);
  Book[0]->Rows().Items(4).SetHidden(true);
  EXPECT_EQ(size(), "202x105");
  // Kept for LibreOffice (below) while no column has a width of its own
  // (LibreOffice turns a width in characters into pixels its own way).
  const std::filesystem::path out = Dir / "sizes.xlsx";
  Book.SaveToFile(PathToText(out));
  // A hidden column keeps its width.
  Book[0]->Columns().Items(3).SetHidden(true);
  EXPECT_EQ(size(), "202x105");

  // Column C of 20 characters: 140 pixels.
  Book[0]->Columns().Items(2).SetCharWidth(20);
  EXPECT_EQ(size(), "278x105");
  // The corner cells count from and up to the offsets only.
  Book[0]->Columns().Items(1).SetCharWidth(20);
  Book[0]->Columns().Items(4).SetCharWidth(20);
  EXPECT_EQ(size(), "354x105");

  // An end offset past its cell counts the whole cell; an end before the
  // start gives nothing; a corner off the sheet raises, an object without a
  // two-cell anchor too.
  shape->SetOffsetEMU(true, xdaRows, 100 * 9525);
  EXPECT_EQ(size(), "354x115");
  shape->SetRow2(0);
  EXPECT_EQ(size(), "354x0");
  shape->SetRow2(XLS_MAXROW + 1);
  EXPECT_THROW(size(), EXLSException);
  TXLSDrawingWordArt* art = Drawing().InsertWordArt(u"Art", 0, 0);
  EXPECT_THROW(Book[0]->GetShapePixelSize(*art, width, height), EXLSException);

  // LibreOffice sizes the objects of that file alike, the hidden row counted.
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "ods", Dir / "lo"));
  // Each object's width and height in pixels at 96 dpi, from LibreOffice's
  // inches; its default columns are 64.2 pixels wide, so within a pixel.
  std::vector<std::pair<std::string, std::pair<double, double>>> objects;
  for (const char* kind : {"draw:frame", "draw:custom-shape"}) {
    const test::TCommandResult lo = test::RunOracle(
        "ods_elements.py", {(Dir / "lo" / "sizes.ods").string(), kind, "draw:name", "svg:width", "svg:height"});
    for (const std::string& line : test::SplitLines(lo.Output)) {
      const size_t h = line.rfind(' '), w = line.rfind(' ', h - 1), n = line.find(' ');
      objects.push_back({line.substr(n + 1, w - n - 1),
                         {std::stod(line.substr(w + 1, h - w - 1)) * 96, std::stod(line.substr(h + 1)) * 96}});
    }
  }
  std::sort(objects.begin(), objects.end());
  const std::pair<const char*, std::pair<int32_t, int32_t>> ours[] = {
      {"Picture 1", {100, 50}}, {"Picture 1", {100, 50}}, {"Shape 1", {32, 16}}, {"Shape 2", {202, 105}}};
  ASSERT_EQ(objects.size(), std::size(ours));
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(objects[i].first, ours[i].first);
    EXPECT_NEAR(objects[i].second.first, ours[i].second.first, 1) << ours[i].first;
    EXPECT_NEAR(objects[i].second.second, ours[i].second.second, 1) << ours[i].first;
  }
}

// What openpyxl reads of the package's pictures.
std::string OpenpyxlPictures(const std::filesystem::path& AFile, const std::vector<std::filesystem::path>& APictures) {
  std::vector<std::string> args{AFile.string()};
  for (const auto& p : APictures) args.push_back(p.string());
  const test::TCommandResult r = test::RunOracle("openpyxl_pictures.py", args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST_F(TDrawingImages, BIFFPicturesBecomeDrawingPicturesAtTheirCells) {
  // A read converts the pictures of the BIFF drawings into drawing
  // pictures; a picture inserted afterwards gets its BIFF picture too.
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(test::SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls"));
  ASSERT_NE(book.BIFF(), nullptr);
  TDrwPictures& pictures = book.BIFF()->Sheets().GetSheet(1).DrawingObjects().Pictures();
  ASSERT_EQ(pictures.Count(), 2);
  TXLSDrawing& drawing = book[1]->Drawing();
  EXPECT_EQ(drawing.BIFFDrawing(), &book.BIFF()->Sheets().GetSheet(1).DrawingObjects());
  ASSERT_EQ(drawing.Images().Count(), 2);
  std::string expected;
  std::vector<std::filesystem::path> files{Dir / "pic.png"};
  for (int32_t i = 0; i < pictures.Count(); ++i) {
    const TDrwPicture& biff = pictures[i];
    TXLSDrawingImage* image = drawing.Images()[i];
    EXPECT_EQ(image->Col1(), biff.Col1());
    EXPECT_EQ(image->Row1(), biff.Row1());
    EXPECT_EQ(image->Col2(), biff.Col2());
    EXPECT_EQ(image->Row2(), biff.Row2());
    // The fractions come back to within a pixel of the cell.
    EXPECT_NEAR(image->Col1Offs(), biff.Col1Offset(), 1.0 / drawing.ColPixelWidth(biff.Col1()));
    EXPECT_NEAR(image->Row2Offs(), biff.Row2Offset(), 1.0 / drawing.RowPixelHeight(biff.Row2()));
    files.push_back(Dir / ("biff" + std::to_string(i) + "." + U8(image->ImageTypeStr())));
    image->SaveToFile(PathToText(files.back()));
    expected += "Pictures\t" + Corner(*image->Anchor()->From()) + "\t" + Corner(*image->Anchor()->To_()) +
                "\tPicture " + std::to_string(i + 1) + "\tfile:" + std::to_string(i + 2) + "\n";
  }
  // The sheet's own column width: what is left of the 100 pixels after
  // column A. The .xls drawing gets the picture as well.
  TXLSDrawingImage* third = drawing.InsertImage(PicFile(), 0, 20);
  EXPECT_EQ(third->Col2(), 1);
  EXPECT_EQ(third->Anchor()->To_()->ColOff(), TXLSDrawing::PixelsToEMU(100 - drawing.ColPixelWidth(0), 96));
  ASSERT_EQ(pictures.Count(), 3);
  EXPECT_EQ(pictures[2].Col1(), 0);
  EXPECT_EQ(pictures[2].Row1(), 20);
  EXPECT_EQ(pictures[2].Col2(), 1);
  EXPECT_NEAR(pictures[2].Col2Offset(), third->Col2Offs(), 1.0 / drawing.ColPixelWidth(1));
  expected += "Pictures\t" + Corner(*third->Anchor()->From()) + "\t" + Corner(*third->Anchor()->To_()) +
              "\tPicture 3\tfile:1\n";

  // Saved as .xls and read again: three pictures, the new one at its cell.
  const std::filesystem::path xls = Dir / "added.xls";
  book.SaveToFile(PathToText(xls), xvExcel97);
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(xls));
  ASSERT_EQ(again[1]->Drawing().Images().Count(), 3);
  EXPECT_EQ(Corners(*again[1]->Drawing().Images()[2]).substr(0, 4), Corners(*third).substr(0, 4));

  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = Dir / "converted.xlsx";
  book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_EQ(OpenpyxlPictures(out, files), expected);

  // A book no longer BIFF-backed keeps its pictures, and its drawings show
  // no BIFF drawing any more.
  book.SetVersion(xvExcel2007);
  EXPECT_EQ(drawing.BIFFDrawing(), nullptr);
  EXPECT_EQ(drawing.Images().Count(), 3);
  EXPECT_NE(drawing.InsertImage(PicFile(), 0, 30), nullptr);
}

TEST_F(TDrawingImages, APictureAnXLSFileCannotHoldIsNotInserted) {
  // A GIF cannot be saved in an .xls file: the insertion is refused and
  // leaves neither an anchor nor a stored picture.
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(test::SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls"));
  TXLSDrawing& drawing = book[0]->Drawing();
  const int32_t images = drawing.Images().Count();
  const int32_t stored = book.Manager()->GrManager().Images().Count();
  // A 1x1 GIF.
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                        "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                        43);
  TMemoryStream stream(gif);
  EXPECT_THROW(drawing.InsertImage(u"dot.gif", stream, 1, 1), EXLSException);
  EXPECT_EQ(drawing.Images().Count(), images);
  EXPECT_EQ(drawingml::TDrawingTwoCellAnchors(*drawing.Xc12Drw()->Anchors()).Count(), images);
  EXPECT_EQ(book.Manager()->GrManager().Images().Count(), stored);
}

TEST_F(TDrawingImages, APackageCarriesItsPicturesToOpenpyxlAndLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::string other = MakePNG(30, 40, 200);
  test::WriteFileBytes(Dir / "other.png", other);
  Book.Add()->SetName(u"Two");
  Drawing().InsertImage(PicFile(), 2, 3);
  TMemoryStream stream(other);
  Drawing().InsertImage(u"other.png", stream, 0, 10, 0.5, 0.5);
  Drawing(1).InsertImage(PicFile(), 1, 1);  // the same stored picture on another sheet
  const std::filesystem::path out = Dir / "pictures.xlsx";
  Book.SaveToFile(PathToText(out));
  const std::string expected =
      "Sheet1\t2,0,3,0\t3,342900,5,95250\tPicture 1\tfile:1\n"
      "Sheet1\t0,285750,10,95250\t0,571500,12,95250\tPicture 2\tfile:2\n"
      "Two\t1,0,1,0\t2,342900,3,95250\tPicture 1\tfile:1\n";
  EXPECT_EQ(OpenpyxlPictures(out, {Dir / "pic.png", Dir / "other.png"}), expected);

  // LibreOffice shows each picture as a frame with its image.
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "ods", Dir / "lo"));
  // One line per picture of a frame, with its table.
  const test::TCommandResult lo =
      test::RunOracle("ods_elements.py", {(Dir / "lo" / "pictures.ods").string(), "draw:image", "table"});
  EXPECT_EQ(lo.Output, "image Sheet1\nimage Sheet1\nimage Two\n");
}

TEST_F(TDrawingImages, ADrawingReadTakesNewPicturesBesideItsOwn) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  Book.Add()->SetName(u"Two");
  Drawing().InsertImage(PicFile(), 2, 3);
  const std::filesystem::path first = Dir / "first.xlsx";
  Book.SaveToFile(PathToText(first));

  // Read again: the drawing is read into the sheet's model with its
  // picture, and pictures added to it are written beside it.
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(first));
  EXPECT_EQ(again[0]->Drawing().Images().Count(), 1);
  const std::string other = MakePNG(30, 40, 200);
  test::WriteFileBytes(Dir / "other.png", other);
  TMemoryStream stream(other);
  again[0]->Drawing().InsertImage(u"other.png", stream, 6, 6);
  again[1]->Drawing().InsertImage(PicFile(), 0, 0);
  again.Errors().SetSaveToList(true);
  const std::filesystem::path second = Dir / "second.xlsx";
  again.SaveToFile(PathToText(second));
  EXPECT_EQ(Reports(again), std::vector<std::string>{});
  EXPECT_EQ(OpenpyxlPictures(second, {Dir / "pic.png", Dir / "other.png"}),
            "Sheet1\t2,0,3,0\t3,342900,5,95250\tPicture 1\tfile:1\n"
            "Sheet1\t6,0,6,0\t6,285750,8,0\tPicture 2\tfile:2\n"
            "Two\t0,0,0,0\t1,342900,2,95250\tPicture 3\tfile:1\n");
  const test::TCommandResult parts = test::RunPython(
      "import sys, zipfile\n"
      "b = zipfile.ZipFile(sys.argv[1])\n"
      "print(sorted(n for n in b.namelist() if n.startswith('xl/drawings/d')))\n",
      {second.string()});
  EXPECT_EQ(parts.Output, "['xl/drawings/drawing1.xml', 'xl/drawings/drawing2.xml']\n");
}

// A picture reference copied over another gives the use of the picture it
// showed back: the package written holds the pictures still shown and no
// other, and a picture shown twice stays until its last reference goes.
TEST_F(TDrawingImages, APictureNoLongerShownLeavesThePackage) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  test::WriteFileBytes(Dir / "second.png", MakePNG(30, 40, 200));
  test::WriteFileBytes(Dir / "third.png", MakePNG(20, 20, 90));
  const auto blip = [](TXLSDrawingImage* AImage) {
    return AImage->Anchor()->Objects()->Pic()->BlipFill()->Blip();
  };
  TXLSDrawingImage* first = Drawing().InsertImage(PicFile(), 0, 0);
  TXLSDrawingImage* again = Drawing().InsertImage(PicFile(), 0, 10);  // the same file: one picture, two uses
  TXLSDrawingImage* second = Drawing().InsertImage(PathToText(Dir / "second.png"), 5, 0);
  TXLSDrawingImage* third = Drawing().InsertImage(PathToText(Dir / "third.png"), 5, 10);
  ASSERT_EQ(Store().Count(), 3);
  blip(second)->Assign(*blip(first));  // second.png is shown no more
  blip(first)->Assign(*blip(third));   // pic.png is still shown by two
  blip(again)->Assign(*blip(third));   // and by one
  EXPECT_EQ(Store().Count(), 2);

  const std::filesystem::path file = Dir / "copied.xlsx";
  Book.SaveToFile(PathToText(file));
  // Each picture of the package by the file it came from.
  const test::TCommandResult media = test::RunPython(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "files = {open(p, 'rb').read(): p.rsplit('/', 1)[-1] for p in sys.argv[2:]}\n"
      "print(sorted(files.get(z.read(n), n) for n in z.namelist() if n.startswith('xl/media/')))\n",
      {file.string(), (Dir / "pic.png").string(), (Dir / "second.png").string(), (Dir / "third.png").string()});
  EXPECT_EQ(media.Output, "['pic.png', 'third.png']\n");
  EXPECT_EQ(OpenpyxlPictures(file, {Dir / "pic.png", Dir / "third.png"}),
            "Sheet1\t0,0,0,0\t1,342900,2,95250\tPicture 1\tfile:2\n"
            "Sheet1\t0,0,10,0\t1,342900,12,95250\tPicture 1\tfile:2\n"
            "Sheet1\t5,0,0,0\t5,285750,2,0\tPicture 2\tfile:1\n"
            "Sheet1\t5,0,10,0\t5,190500,11,0\tPicture 3\tfile:2\n");
}

}  // namespace
}  // namespace xls
