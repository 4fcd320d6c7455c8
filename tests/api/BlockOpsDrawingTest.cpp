// The drawing objects of a workbook read from .xls (pictures, a group, an
// embedded chart, a note's box) follow rows inserted, a column deleted and
// a block moved: the anchors of the saved file, read by an independent
// walker of its drawing records, are where the lines put them, and the
// other sheets' objects stay as read.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"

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
        {"2052", "0,907,16,19,1,900,18,73"}}},
      {"EmbeddedChart",
       true,
       "poi/50939.xls",
       1,
       0, 10, 8, 40, 2, 50,
       {{"6149", "2,229,50,136,10,832,80,15"}}},
  };
  return cases;
}

// Shape lines of escher_walk.py --anchors: spid -> anchor, per sheet.
std::map<int32_t, std::map<std::string, std::string>> Anchors(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("escher_walk.py", {"--anchors", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<int32_t, std::map<std::string, std::string>> result;
  for (const std::string& line : SplitLines(r.Output)) {
    std::vector<std::string> f;
    size_t at = 0;
    for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    // Top-level shapes only: a group's children are placed within it.
    if (f.size() == 7 && f[1] == "0") result[std::stoi(f[0])][f[2]] = f[6];
  }
  return result;
}

class TBlockOpsDrawing : public ::testing::TestWithParam<TAnchorCase> {};

TEST_P(TBlockOpsDrawing, AnchorsFollowLinesAndMoves) {
  const TAnchorCase& c = GetParam();
  std::filesystem::path source;
  if (c.InCorpus) {
    XLS_REQUIRE_CORPUS();
    source = CorpusDir() / c.File;
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "corpus file missing: " << c.File;
  } else {
    source = SourceDir() / c.File;
  }
  auto expected = Anchors(source);
  ASSERT_FALSE(expected[c.Sheet].empty()) << "the source has no drawing on sheet " << c.Sheet;
  for (const auto& [spid, anchor] : c.Expected) {
    ASSERT_TRUE(expected[c.Sheet].count(spid)) << "no shape " << spid;
    expected[c.Sheet][spid] = anchor;
  }

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  TXLSWorksheet& ws = *book[c.Sheet];
  ws.InsertRows(0, 5);
  ws.DeleteColumns(1, 1);
  ws.MoveCells(c.MoveCol1, c.MoveRow1, c.MoveCol2, c.MoveRow2, c.DestCol, c.DestRow,
               TCopyCellsOptions{ccoCopyValues, ccoCopyShapes});
  const std::filesystem::path out = MakeTempDir("blockops_drawing") / (std::string(c.Name) + ".xls");
  book.SaveToFile(PathToText(out), xvExcel97);

  const auto saved = Anchors(out);
  EXPECT_EQ(saved, expected);
  // Read again, the objects stay where they were saved (a save that
  // changes nothing writes them back as they are).
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  const std::filesystem::path out2 = out.parent_path() / (std::string(c.Name) + "_again.xls");
  again.SaveToFile(PathToText(out2), xvExcel97);
  EXPECT_EQ(Anchors(out2), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TBlockOpsDrawing, ::testing::ValuesIn(AnchorCases()),
                         [](const ::testing::TestParamInfo<TAnchorCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace xls
