// A drawing that cannot be parsed never makes a workbook unreadable: the
// read names it in a warning, keeps its records raw, and writes them back
// byte for byte; the cells are read as from the sound file.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "EscherDrawingTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObjectChart.h"

namespace xls::test {
namespace {

// The stream with the body of the first record of id AId changed by APatch
// (its length stays, so every stream position stays valid).
std::string Patched(std::string AStream, uint16_t AId, const std::function<void(char*, size_t)>& APatch) {
  size_t p = 0;
  while (p + 4 <= AStream.size()) {
    const uint16_t id = Word(AStream, p), length = Word(AStream, p + 2);
    if (id == AId) {
      APatch(&AStream[p + 4], length);
      return AStream;
    }
    p += 4 + length;
  }
  ADD_FAILURE() << "no record " << AId;
  return AStream;
}

void PutWord(char* AAt, uint16_t AValue) {
  AAt[0] = static_cast<char>(AValue & 0xFF);
  AAt[1] = static_cast<char>(AValue >> 8);
}

struct TFault {
  const char* What;
  uint16_t RecId;
  std::function<void(char*, size_t)> Patch;
  const char* Warning;  // in the text of the warning
};

TEST(KeptDrawings, ADrawingThatCannotBeParsedStaysRawAndComesBackAsRead) {
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls";
  const std::string sound = WorkbookStreamOf(fixture);
  ASSERT_FALSE(sound.empty());
  TReadWorkbook good;
  good.ReadFile(fixture);
  const std::vector<std::string> cells = DumpValues(good);

  const std::vector<TFault> faults = {
      {"a NOTE whose object no shape has", kRecNOTE, [](char* ABody, size_t) { PutWord(ABody + 6, 0x7777); },
       "Can not find shape for note"},
      {"an OBJ sub-record longer than its record", kRecOBJ, [](char* ABody, size_t) { PutWord(ABody + 2, 0xFFFF); },
       "The drawing of sheet"},
      {"a drawing group longer than its records", kRecMSODRAWINGGROUP,
       [](char* ABody, size_t) { std::memset(ABody + 4, 0x7F, 4); }, "The drawing group"},
      {"a drawing container cut short", kRecMSODRAWING, [](char* ABody, size_t) { std::memset(ABody + 4, 0x7F, 4); },
       "The drawing of sheet"},
  };
  const std::filesystem::path dir = MakeTempDir("kept-drawings-faults");
  for (const TFault& fault : faults) {
    SCOPED_TRACE(fault.What);
    const std::string stream = Patched(sound, fault.RecId, fault.Patch);
    TReadWorkbook wb;
    wb.Errors.SetSaveToList(true);
    ASSERT_NO_THROW(wb.ReadBytes(CompoundOf(stream)));
    std::string warnings;
    const TStringList* list = wb.Errors.ErrorList();
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->Objects(i) == kWarnDrawingKeptRaw) warnings += U8(list->Strings(i)) + "\n";
    EXPECT_NE(warnings.find(fault.Warning), std::string::npos) << warnings;
    EXPECT_EQ(DumpValues(wb), cells);
    // Nothing of the raw drawing is lost when the workbook is saved.
    const std::filesystem::path copy = dir / "copy.xls";
    wb.XLS->SetFilename(PathToText(copy));
    wb.XLS->Write();
    EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(copy)), KeptRawRecords(stream)), "");
  }
}

// Shapes added to a workbook read from a file are written with it: the
// sheet's drawing and the drawing group are written anew, the other sheet's
// drawing as it was read, and everything reads back.
TEST(KeptDrawings, ShapesAddedAfterAReadAreWritten) {
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "drawings" / "notes_pictures.xls";
  const std::filesystem::path dir = MakeTempDir("kept-drawings-added");
  int32_t before = 0;
  {
    TReadWorkbook wb;
    wb.ReadFile(fixture);
    TEscherDrawing& drawing = wb.XLS->Sheets().GetSheet(1).EscherDrawing();
    before = drawing.ShapeCount();
    drawing.AddTextBox();
    drawing.AddBasic();
    wb.XLS->SetFilename(PathToText(dir / "added.xls"));
    wb.XLS->Write();
  }
  TReadWorkbook back;
  back.Errors.SetSaveToList(true);
  back.ReadFile(dir / "added.xls");
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0);
  EXPECT_EQ(back.XLS->Sheets().GetSheet(1).EscherDrawing().ShapeCount(), before + 2);
  EXPECT_EQ(back.XLS->Sheets().GetSheet(0).EscherDrawing().ShapeCount(),
            [&] {
              TReadWorkbook wb;
              wb.ReadFile(fixture);
              return wb.XLS->Sheets().GetSheet(0).EscherDrawing().ShapeCount();
            }());
  // The first sheet's drawing went back as it was read.
  const auto sheetRecords = [](const std::string& AStream) { return KeptRawRecords(AStream).at(1); };
  EXPECT_EQ(sheetRecords(WorkbookStreamOf(dir / "added.xls")), sheetRecords(WorkbookStreamOf(fixture)));
}

}  // namespace
}  // namespace xls::test

namespace xls::test {
namespace {

// The chart object of the first chart shape of sheet 0.
TShapeOutsideMsoChart& FirstChart(TBIFF5& AXLS) {
  TEscherDrawing& drawing = AXLS.Sheets().GetSheet(0).EscherDrawing();
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i)
    if (auto* chart = dynamic_cast<TShapeOutsideMsoChart*>(drawing.Shapes(i).ShpInterface())) return *chart;
  throw EXLSException("no chart");
}

// A picture store whose first entry holds no picture (a count of 0 uses)
// is read without that entry, so the picture references of the drawings
// move down by one, and a store written anew leaves the entry out. A
// picture drawn on a chart (its own drawing, inside the chart's records)
// must move with them, or it names another picture or none.
TEST(KeptDrawings, PicturesDrawnOnAChartFollowTheRenumberedPictureStore) {
  const std::filesystem::path dir = MakeTempDir("kept-drawings-chart-blips");
  const std::filesystem::path first = dir / "unused-entry.xls", second = dir / "saved-again.xls";
  {
    // The store: an unused picture, then the one the chart's shape fills
    // with (reference 2, 1-based).
    TReadWorkbook wb;
    wb.ReadFile(SourceDir() / "tests" / "fixtures" / "charts" / "embedded_charts.xls");
    TMSOPictures& pictures = wb.XLS->MSOPictures().Pictures();
    for (const char* bytes : {"unused picture", "picture on the chart"}) {
      TMemoryStream stream{std::string(bytes)};
      TMSOPicture& picture = pictures.Add();
      picture.LoadFromStream(stream, u"p.png", msoblipPNG);
      picture.SetRefCount(bytes[0] == 'u' ? 0 : 1);
    }
    TEscherDrawing onChart(&wb.XLS->MSOPictures(), &wb.XLS->Fonts(), nullptr);
    TShapeClientAnchor* shape = onChart.AddAutoShape();
    shape->OPT().AddValue(0x0186, pictures.Count(), true);
    shape->OPT().SetItemCount();
    TChartRecord& root = *FirstChart(*wb.XLS).Record();
    const std::vector<TEscherRecord> records = SplitRecords(Written([&](TXLSStream& s) { onChart.SaveToStream(s); }));
    // Before the substream's EOF.
    int32_t at = root.Count() - 1;
    for (const TEscherRecord& r : records) {
      TChartRecord& added = root.InsertRecord(at++, r.Id, static_cast<uint16_t>(r.Body.size()), false);
      std::copy(r.Body.begin(), r.Body.end(), added.Data().begin());
    }
    wb.XLS->SetFilename(PathToText(first));
    wb.XLS->Write();
  }
  {
    TReadWorkbook wb;
    wb.Errors.SetSaveToList(true);
    wb.ReadFile(first);
    ASSERT_TRUE(wb.XLS->DrawingGroupState().BlipsRenumbered);
    TEscherDrawing* onChart = FirstChart(*wb.XLS).ChartDrawing();
    ASSERT_NE(onChart, nullptr);
    ASSERT_EQ(onChart->ShapeCount(), 1);
    EXPECT_EQ(onChart->Shapes(0).OPT().FindValue(0x0186), wb.XLS->MSOPictures().Pictures().Count());
    // A picture added makes the store written anew, without the unused
    // entry the file still holds.
    TMemoryStream stream{std::string("a picture added")};
    TMSOPicture& added = wb.XLS->MSOPictures().Pictures().Add();
    added.LoadFromStream(stream, u"q.png", msoblipPNG);
    added.SetRefCount(1);
    wb.XLS->SetFilename(PathToText(second));
    wb.XLS->Write();
    EXPECT_EQ(wb.Errors.WarningCount(), 0);
  }
  TReadWorkbook back;
  back.Errors.SetSaveToList(true);
  back.ReadFile(second);
  EXPECT_EQ(back.Errors.WarningCount(), 0);
  const TMSOPictures& pictures = back.XLS->MSOPictures().Pictures();
  TEscherDrawing* onChart = FirstChart(*back.XLS).ChartDrawing();
  ASSERT_NE(onChart, nullptr);
  ASSERT_EQ(onChart->ShapeCount(), 1);
  const int32_t reference = onChart->Shapes(0).OPT().FindValue(0x0186);
  ASSERT_GE(reference, 1);
  ASSERT_LE(reference, pictures.Count());
  EXPECT_EQ(pictures.Items(reference - 1).PictureSize(), static_cast<int32_t>(std::string("picture on the chart").size()));
}

}  // namespace
}  // namespace xls::test
