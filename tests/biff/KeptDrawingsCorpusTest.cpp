// The drawings of real workbooks through the whole BIFF object: parsed at
// the read (shapes and notes as independent readers see them), written back
// as read when unchanged, and written anew without losing a shape or a note.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "EscherDrawingTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/OracleText.h"
#include "support/TestSupport.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/KeptDrawings.h"

namespace xls::test {
namespace {

// The key of a file's difference of a kind in drawing-known-differences.tsv.
std::string DrawingKey(const std::string& APath, const std::string& AKind) {
  return std::filesystem::path(APath).filename().string() + "\t" + AKind;
}

// Fails for the listed difference of that kind of the file when it was not
// met: each test of a file compares all that such an entry is about.
void ExpectMet(const TKnownDifferences& AKnown, const std::string& APath, const std::string& AKind) {
  const std::string key = DrawingKey(APath, AKind);
  AKnown.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) { return AKnown.Key(AEntry) == key; });
}

// The drawing files of BIFF8 that open without a password: the drawings of
// older versions stay raw.
std::vector<std::string> Biff8DrawingFiles() {
  std::set<std::string> biff8;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8"}))
    if (e.Password.empty()) biff8.insert((CorpusDir() / e.Path).string());
  std::vector<std::string> files;
  for (const std::string& f : DrawingCorpusFiles())
    if (biff8.count(f) || f.find("/tests/fixtures/") != std::string::npos) files.push_back(f);
  return files;
}

std::string CorpusName(const std::string& APath) {
  const std::string corpus = CorpusDir().string() + "/";
  return APath.rfind(corpus, 0) == 0 ? APath.substr(corpus.size()) : std::filesystem::path(APath).filename().string();
}

// A workbook whose error manager keeps its reports.
struct TDrawingWorkbook : TReadWorkbook {
  TDrawingWorkbook() { Errors.SetSaveToList(true); }
};

std::vector<std::string> DrawingWarnings(TReadWorkbook& AWb) {
  std::vector<std::string> warnings;
  const TStringList* list = AWb.Errors.ErrorList();
  for (int32_t i = 0; list && i < list->Count(); ++i)
    if (list->Objects(i) == kWarnDrawingKeptRaw) warnings.push_back(U8(list->Strings(i)));
  return warnings;
}

void ShapeLines(int32_t ASheet, const TMSOShape& AShape, int32_t ADepth, std::vector<std::string>& ALines) {
  const int32_t ot = AShape.ObjType();
  ALines.push_back(std::to_string(ASheet) + "\t" + std::to_string(ADepth) + "\t" + std::to_string(AShape.SpId()) + "\t" +
                   std::to_string(AShape.ShapeType()) + "\t" + (ot >= 0 ? std::to_string(ot) : "-") + "\t" +
                   (AShape.IsGroup() ? "group" : "shape"));
  if (const auto* group = dynamic_cast<const TShapeGroup*>(&AShape))
    for (int32_t i = 0; i < group->Count(); ++i) ShapeLines(ASheet, group->Items(i), ADepth + 1, ALines);
}

int32_t ShapeTotal(const TMSOShape& AShape) {
  int32_t n = 1;
  if (const auto* group = dynamic_cast<const TShapeGroup*>(&AShape))
    for (int32_t i = 0; i < group->Count(); ++i) n += ShapeTotal(group->Items(i));
  return n;
}

// The parsed drawings in escher_walk.py's form.
std::vector<std::string> ParsedShapes(TReadWorkbook& AWb) {
  std::vector<std::string> lines;
  TSheets& sheets = AWb.XLS->Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TSheet& sheet = sheets.GetSheet(i);
    TEscherDrawing& drawing = sheet.EscherDrawing();
    // A drawing read from the file has its drawing id, even without shapes.
    if (drawing.ShapeCount() == 0 && drawing.DgId() == 0) continue;
    std::vector<std::string> shapes;
    for (int32_t k = 0; k < drawing.ShapeCount(); ++k) ShapeLines(sheet.SheetIndex(), drawing.Shapes(k), 0, shapes);
    int32_t total = 0;
    for (int32_t k = 0; k < drawing.ShapeCount(); ++k) total += ShapeTotal(drawing.Shapes(k));
    lines.push_back("sheet\t" + std::to_string(sheet.SheetIndex()) + "\t" + std::to_string(total));
    lines.insert(lines.end(), shapes.begin(), shapes.end());
  }
  return lines;
}

std::vector<std::string> OracleLines(const std::string& AScript, const std::string& AFile) {
  const TCommandResult r = RunOracleOnFile(AScript, AFile);
  EXPECT_EQ(r.ExitCode, 0) << AScript << " " << AFile << "\n" << r.Output;
  return SplitLines(r.Output);
}

// The walker's lines of worksheets: the drawing of a chart sheet is its
// chart's (the chart tests see to it).
std::vector<std::string> WorksheetLines(TReadWorkbook& AWb, std::vector<std::string> ALines) {
  std::set<std::string> charts;
  const TSheetCharts& sheetCharts = AWb.XLS->SheetCharts();
  for (int32_t i = 0; i < sheetCharts.Count(); ++i) charts.insert(std::to_string(sheetCharts.Items(i).SheetIndex()));
  ALines.erase(std::remove_if(ALines.begin(), ALines.end(),
                              [&](const std::string& ALine) {
                                const std::vector<std::string> f = SplitTabs(ALine);
                                return f.size() >= 2 && charts.count(f[0] == "sheet" ? f[1] : f[0]) != 0;
                              }),
               ALines.end());
  return ALines;
}

class KeptDrawingsCorpus : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    XLS_REQUIRE_CORPUS();
    XLS_REQUIRE_PYTHON_MODULE("olefile");
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
  }
  TKnownDifferences FKnown = DrawingKnownDifferences();
};

TEST_P(KeptDrawingsCorpus, ShapesAndNotesAgreeWithIndependentReaders) {
  TDrawingWorkbook wb;
  wb.ReadFile(GetParam());
  const std::vector<std::string> warnings = DrawingWarnings(wb);
  // A drawing listed as kept raw must still be: the entry goes otherwise.
  if (!warnings.empty() && FKnown.Has(DrawingKey(GetParam(), "read"))) return;
  ExpectMet(FKnown, GetParam(), "read");
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // The notes against xlrd: the drawing tests compare them for the same
  // files, read from the stream and filed in the sheet's collections.
  ExpectSameLines(WorksheetLines(wb, OracleLines("escher_walk.py", GetParam())), ParsedShapes(wb), "shapes");
}

TEST_P(KeptDrawingsCorpus, UnchangedDrawingsGoBackAsRead) {
  const std::filesystem::path dir = MakeTempDir("kept-drawings-same");
  const std::filesystem::path copy = dir / "copy.xls";
  ReadAndWrite(GetParam(), copy);
  // The drawing records are among those kept raw: each comes back with its
  // id, length and bytes, in file order, with its CONTINUE records.
  EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(copy)), KeptRawRecords(WorkbookStreamOf(GetParam()))), "");
}

TEST_P(KeptDrawingsCorpus, DrawingsWrittenAnewKeepShapesAndNotes) {
  if (FKnown.Has(DrawingKey(GetParam(), "read")))
    GTEST_SKIP() << "listed in drawing-known-differences.tsv: the drawing stays raw";
  const std::filesystem::path dir = MakeTempDir("kept-drawings-anew");
  const std::filesystem::path first = dir / "first.xls", second = dir / "second.xls";
  const auto rewrite = [](const std::filesystem::path& AFrom, const std::filesystem::path& ATo) {
    TDrawingWorkbook wb;
    wb.ReadFile(AFrom);
    EXPECT_TRUE(DrawingWarnings(wb).empty()) << AFrom;
    wb.XLS->SetRewriteDrawings(true);
    wb.XLS->SetFilename(PathToText(ATo));
    wb.XLS->Write();
  };
  rewrite(GetParam(), first);
  // A drawing without shapes is not written anew (there is nothing to show).
  const auto withShapes = [](std::vector<std::string> ALines) {
    ALines.erase(std::remove_if(ALines.begin(), ALines.end(),
                                [](const std::string& ALine) {
                                  return ALine.rfind("sheet\t", 0) == 0 && ALine.size() >= 2 &&
                                         ALine.compare(ALine.size() - 2, 2, "\t0") == 0;
                                }),
                 ALines.end());
    return ALines;
  };
  ExpectSameLines(withShapes(OracleLines("escher_walk.py", GetParam())),
                  withShapes(OracleLines("escher_walk.py", first.string())), "shapes");
  // Where xlrd cannot list the original's notes (as listed), there is
  // nothing to compare the copy's with.
  const TCommandResult notes = RunOracleOnFile("xlrd_notes.py", GetParam());
  if (notes.ExitCode == 0 || !FKnown.Has(DrawingKey(GetParam(), "notes-oracle"))) {
    EXPECT_EQ(notes.ExitCode, 0) << notes.Output;
    ExpectSameLines(SplitLines(notes.Output), OracleLines("xlrd_notes.py", first.string()), "notes");
  }
  ExpectMet(FKnown, GetParam(), "notes-oracle");
  // Written anew from what was written anew: the same bytes.
  rewrite(first, second);
  EXPECT_TRUE(WorkbookStreamOf(first) == WorkbookStreamOf(second)) << "a second rewrite differs";
}

// LibreOffice sees the same pictures (byte for byte), the same anchors and
// the same groups in a workbook whose drawings were written anew.
TEST(KeptDrawingsLibreOffice, DrawingsWrittenAnewLookTheSame) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_CORPUS();
  const std::filesystem::path fixtures = SourceDir() / "tests" / "fixtures" / "drawings";
  const std::vector<std::filesystem::path> files = {CorpusDir() / "poi" / "SimpleWithImages.xls",
                                                    CorpusDir() / "exceldatareader" / "Test_LotsOfSheets.xls",
                                                    fixtures / "notes_pictures.xls"};
  const std::filesystem::path dir = MakeTempDir("kept-drawings-lo");
  std::vector<std::string> all;
  for (const std::filesystem::path& file : files) {
    const std::string stem = file.stem().string();
    std::filesystem::copy_file(file, dir / (stem + "_in.xls"));
    TDrawingWorkbook wb;
    wb.ReadFile(file);
    EXPECT_TRUE(DrawingWarnings(wb).empty()) << file;
    wb.XLS->SetRewriteDrawings(true);
    wb.XLS->SetFilename(PathToText(dir / (stem + "_out.xls")));
    wb.XLS->Write();
    all.push_back((dir / (stem + "_in.xls")).string());
    all.push_back((dir / (stem + "_out.xls")).string());
  }
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(all, "xlsx", dir));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(all, "ods", dir));
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto facts = [&](const std::string& AName) {
      const TCommandResult r = RunOracle("lo_drawing_facts.py", {(dir / (AName + ".xlsx")).string(), (dir / (AName + ".ods")).string()});
      EXPECT_EQ(r.ExitCode, 0) << r.Output;
      return SplitLines(r.Output);
    };
    const std::vector<std::string> before = facts(file.stem().string() + "_in");
    EXPECT_FALSE(before.empty());
    ExpectSameLines(before, facts(file.stem().string() + "_out"), "LibreOffice's view of the drawings");
  }
}

std::string KeptTestName(const ::testing::TestParamInfo<std::string>& AInfo) {
  std::string name = CorpusName(AInfo.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(AInfo.index);
}

INSTANTIATE_TEST_SUITE_P(Files, KeptDrawingsCorpus, ::testing::ValuesIn(Biff8DrawingFiles()), KeptTestName);

}  // namespace
}  // namespace xls::test
