// The drawing objects of a workbook read from .xls (pictures, a group, an
// embedded chart, a note's box) follow rows inserted, a column deleted and
// a block moved: the anchors of the saved file, read by an independent
// walker of its drawing records, are where the lines put them, and the
// other sheets' objects stay as read. LibreOffice, opening the saved file,
// shows the pictures, groups and chart over the cells of those anchors and
// the chart over its moved series.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using namespace test;

struct TAnchorCase {
  const char* Name;
  bool InCorpus;  // else a committed fixture
  const char* File;
  int32_t Sheet;
  // Block moved after the other edits: source area and destination.
  int32_t MoveCol1, MoveRow1, MoveCol2, MoveRow2, DestCol, DestRow;
  // Shape id -> client anchor after the edits (col1,dx1,row1,dy1,col2,dx2,row2,dy2).
  std::map<std::string, std::string> Expected;
  // The charts LibreOffice shows of the saved file, lo_chart_facts.py's
  // lines: after the edits, the series ranges have followed the lines.
  const char* Charts;
};

// Each case: 5 rows inserted at the top, column B deleted, then a block
// moved. A corner on the deleted column goes to the start of the next one.
const std::vector<TAnchorCase>& AnchorCases() {
  static const std::vector<TAnchorCase> cases = {
      {"PicturesGroupAndNote",
       false,
       "tests/fixtures/drawings/notes_pictures.xls",
       1,
       1, 9, 1, 11, 4, 20,
       {// The note on A1 (now A6): its box was B..C, B deleted.
        {"2049", "1,0,5,0,1,563,7,68"},
        // A picture over A..B: its right corner was on B.
        {"2050", "0,907,9,110,1,0,11,51"},
        // A picture inside C, wholly inside the moved block B10:B12 after the
        // edits, moved three columns right and eleven rows down.
        {"2051", "4,220,20,110,4,763,22,51"},
        // A group over A..C: its children's anchors are relative to it.
        {"2052", "0,907,16,19,1,900,18,73"}},
       ""},
      {"EmbeddedChart",
       true,
       "poi/50939.xls",
       1,
       0, 10, 8, 40, 2, 50,
       {{"6149", "2,229,50,136,10,832,80,15"}},
       // The series were on C..I of rows 83..88, outside the moved block.
       "sheet3\tchart:bar\t4\tsheet3.B89:sheet3.H89\t-\tsheet3.B90:sheet3.H90\t-\t"
       "sheet3.B88:sheet3.H88\t-\tsheet3.B93:sheet3.H93\t-\tnone\n"},
  };
  return cases;
}

struct TShapeAnchor {
  std::string Kind;    // picture, chart, group or shape, as lo_drawing_facts.py names them
  std::string Anchor;  // col1,dx1,row1,dy1,col2,dx2,row2,dy2
  bool operator==(const TShapeAnchor&) const = default;
};
using TSheetShapes = std::map<int32_t, std::map<std::string, TShapeAnchor>>;

std::vector<std::string> Fields(const std::string& ALine, char ASeparator = '\t') {
  std::vector<std::string> f;
  size_t at = 0;
  for (size_t end; (end = ALine.find(ASeparator, at)) != std::string::npos; at = end + 1)
    f.push_back(ALine.substr(at, end - at));
  f.push_back(ALine.substr(at));
  return f;
}

// Top-level shapes of escher_walk.py --anchors (a group's children are
// placed within it): sheet -> spid -> kind and anchor.
TSheetShapes EscherShapes(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("escher_walk.py", {"--anchors", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  TSheetShapes result;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() != 7 || f[1] != "0") continue;
    // The object type of the shape's OBJ record: 8 a picture, 5 a chart.
    const std::string kind = f[5] == "group" ? "group" : f[4] == "8" ? "picture" : f[4] == "5" ? "chart" : "shape";
    result[std::stoi(f[0])][f[2]] = {kind, f[6]};
  }
  return result;
}

std::map<int32_t, std::map<std::string, std::string>> Anchors(const std::filesystem::path& AFile) {
  std::map<int32_t, std::map<std::string, std::string>> result;
  for (const auto& [sheet, shapes] : EscherShapes(AFile))
    for (const auto& [spid, shape] : shapes) result[sheet][spid] = shape.Anchor;
  return result;
}

class TBlockOpsDrawing : public ::testing::TestWithParam<TAnchorCase> {
 protected:
  void SetUp() override {
    const TAnchorCase& c = GetParam();
    if (c.InCorpus) {
      XLS_REQUIRE_CORPUS();
      Source = CorpusDir() / c.File;
      if (!std::filesystem::exists(Source)) GTEST_SKIP() << "corpus file missing: " << c.File;
    } else {
      Source = SourceDir() / c.File;
    }
  }

  // The source's shapes with the case's anchors after the edits.
  TSheetShapes ExpectedShapes() {
    const TAnchorCase& c = GetParam();
    TSheetShapes expected = EscherShapes(Source);
    EXPECT_FALSE(expected[c.Sheet].empty()) << "the source has no drawing on sheet " << c.Sheet;
    for (const auto& [spid, anchor] : c.Expected) {
      EXPECT_TRUE(expected[c.Sheet].count(spid)) << "no shape " << spid;
      expected[c.Sheet][spid].Anchor = anchor;
    }
    return expected;
  }

  // Rows inserted, column B deleted and the case's block moved, saved as
  // .xls into ADir.
  std::filesystem::path SaveEdited(const std::filesystem::path& ADir) {
    const TAnchorCase& c = GetParam();
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Source));
    TXLSWorksheet& ws = *book[c.Sheet];
    ws.InsertRows(0, 5);
    ws.DeleteColumns(1, 1);
    ws.MoveCells(c.MoveCol1, c.MoveRow1, c.MoveCol2, c.MoveRow2, c.DestCol, c.DestRow,
                 TCopyCellsOptions{ccoCopyValues, ccoCopyShapes});
    const std::filesystem::path out = ADir / (std::string(c.Name) + ".xls");
    book.SaveToFile(PathToText(out), xvExcel97);
    return out;
  }

  std::filesystem::path Source;
};

TEST_P(TBlockOpsDrawing, AnchorsFollowLinesAndMoves) {
  const TAnchorCase& c = GetParam();
  const TSheetShapes shapes = ExpectedShapes();
  std::map<int32_t, std::map<std::string, std::string>> expected;
  for (const auto& [sheet, sheetShapes] : shapes)
    for (const auto& [spid, shape] : sheetShapes) expected[sheet][spid] = shape.Anchor;

  const std::filesystem::path out = SaveEdited(MakeTempDir("blockops_drawing"));
  EXPECT_EQ(Anchors(out), expected);
  // Read again, the objects stay where they were saved (a save that
  // changes nothing writes them back as they are).
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  const std::filesystem::path out2 = out.parent_path() / (std::string(c.Name) + "_again.xls");
  again.SaveToFile(PathToText(out2), xvExcel97);
  EXPECT_EQ(Anchors(out2), expected);
}

// LibreOffice places a shape by its anchor's top-left cell: the pictures,
// groups and charts of the edited sheet, "kind col row" each, sorted, are
// those of the expected anchors; its chart reads the moved series.
TEST_P(TBlockOpsDrawing, LibreOfficeShowsThemOverTheExpectedCells) {
  XLS_REQUIRE_LIBREOFFICE();
  const TAnchorCase& c = GetParam();
  const TSheetShapes shapes = ExpectedShapes();
  std::vector<std::string> expected;
  for (const auto& [spid, shape] : shapes.at(c.Sheet)) {
    if (shape.Kind == "shape") continue;
    const std::vector<std::string> a = Fields(shape.Anchor, ',');
    ASSERT_EQ(a.size(), 8u) << spid << " has no client anchor";
    expected.push_back(shape.Kind + " " + a[0] + " " + a[2]);
  }
  std::sort(expected.begin(), expected.end());

  const std::filesystem::path dir = MakeTempDir("blockops_drawing_lo");
  const std::filesystem::path out = SaveEdited(dir);
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "ods", dir, 300));
  const std::filesystem::path ods = dir / (std::string(c.Name) + ".ods");
  ASSERT_TRUE(std::filesystem::exists(ods)) << "LibreOffice did not convert " << out;

  const TCommandResult cells = RunOracle("lo_drawing_facts.py", {"--cells", ods.string()});
  ASSERT_EQ(cells.ExitCode, 0) << cells.Output;
  std::vector<std::string> shown;
  for (const std::string& line : SplitLines(cells.Output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 5 && f[1] == std::to_string(c.Sheet) && f[2] != "shape")
      shown.push_back(f[2] + " " + f[3] + " " + f[4]);
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, expected);

  const TCommandResult charts = RunOracle("lo_chart_facts.py", {ods.string()});
  ASSERT_EQ(charts.ExitCode, 0) << charts.Output;
  EXPECT_EQ(charts.Output, c.Charts);
}

INSTANTIATE_TEST_SUITE_P(Cases, TBlockOpsDrawing, ::testing::ValuesIn(AnchorCases()),
                         [](const ::testing::TestParamInfo<TAnchorCase>& AInfo) { return AInfo.param.Name; });

// The top rows of the top-level anchors of a kept sheet's drawing.
std::vector<uint32_t> KeptAnchorRows(TSheet& ASheet) {
  std::vector<uint32_t> rows;
  TEscherDrawing& drawing = ASheet.EscherDrawing();
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i)
    if (const TMSOObjCLIENTANCHOR* a = drawing.Shapes(i).ClientAnchor()) rows.push_back(a->Row1());
  return rows;
}

// What a .xls read keeps follows the sheet at its position after another
// sheet is deleted, and nothing of it is told once a read of .xlsx has
// replaced the BIFF side.
TEST(BlockOpsDrawingLife, KeptObjectsFollowTheirSheetAndLeaveWithTheBIFFSide) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(SourceDir() / "tests/fixtures/drawings/notes_pictures.xls"));
  ASSERT_NE(book.BIFF(), nullptr);
  std::vector<uint32_t> rows = KeptAnchorRows(book.BIFF()->Sheets()[1]);
  ASSERT_FALSE(rows.empty());
  book.Delete(0, 1);
  TSheet& kept = book.BIFF()->Sheets()[0];
  EXPECT_TRUE(book[0]->Xc12Sheet()->ObjectList().Contains(kept.KeptObjects()));
  book[0]->InsertRows(0, 2);
  for (uint32_t& row : rows) row += 2;
  EXPECT_EQ(KeptAnchorRows(kept), rows);

  const int32_t before = book[0]->Xc12Sheet()->ObjectList().Count();
  book.LoadFromFile(PathToText(SourceDir() / "tests/fixtures/drawings/shared_picture.xlsx"));
  EXPECT_EQ(book.BIFF(), nullptr);
  EXPECT_LT(book[0]->Xc12Sheet()->ObjectList().Count(), before);
  book[0]->InsertRows(0, 3);
  book[0]->DeleteColumns(0, 0);
  book[0]->MoveCells(0, 0, 3, 3, 5, 5, CopyLineCells);
}

}  // namespace
}  // namespace xls
