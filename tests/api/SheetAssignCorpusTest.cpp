// A sheet of a real workbook copied into another workbook keeps its
// formats: cellsdump (xlrd for the saved .xls, openpyxl for the saved .xlsx)
// and openpyxl's full cell styles see the copy as they see the source, and
// the target's other sheet is as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls::test {
namespace {

// The cells of one sheet in a cellsdump: address -> the fields after the
// sheet's number and name (type, value, formats).
std::map<std::string, std::vector<std::string>> DumpedSheet(const std::filesystem::path& AFile, int32_t ASheet) {
  std::map<std::string, std::vector<std::string>> cells;
  for (const std::string& line : CellsDumpLines(AFile, true)) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 4 || fields[0] != std::to_string(ASheet)) continue;
    const std::string cell = fields[2];
    cells[cell] = std::vector<std::string>(fields.begin() + 3, fields.end());
  }
  return cells;
}

// A cell inside a merged area that is not the area's first cell.
bool CoveredByMerge(TXLSWorksheet& ASheet, const std::string& ACell) {
  int32_t col = 0, row = 0;
  if (!A1TextToCell(U16(ACell), col, row)) return false;
  const TXc12MergedCells& merged = ASheet.Xc12Sheet()->MergedCells();
  for (int32_t i = 0; i < merged.Count(); ++i) {
    const TCellArea& m = *merged[i];
    if (col >= m.Col1() && col <= m.Col2() && row >= m.Row1() && row <= m.Row2())
      return col != m.Col1() || row != m.Row1();
  }
  return false;
}

// A target with a sheet of its own that must come through the copy as it was.
void FillOtherSheet(TXLSSpreadsheet& ABook) {
  TXLSWorksheet& ws = *ABook[1];
  TXc12XFEditor& editor = ABook.Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontStyle(TXc12FontStyles{xfsItalic});
  editor.SetNumberFormat(u"0.000");
  const int32_t italic = editor.EndEdit()->Index();
  ws.Xc12Sheet()->Cells().StoreFloat(0, 0, italic, 1.5);
  ws.SetAsString(1, 0, u"mine");
  ws.SetAsFormula(2, 0, u"A1*2");
  ws.SetAsNumFormulaValue(2, 0, 3);
}

TEST(SheetAssignCorpus, ASheetCopiedFromAnotherWorkbookKeepsItsFormats) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path source = CorpusDir() / "poi" / "29982.xls";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not in the corpus";
  const std::filesystem::path dir = MakeTempDir("sheet_assign_corpus");
  TXLSSpreadsheet src;
  src.LoadFromFile(PathToText(source));
  src.SaveToFile(PathToText(dir / "source.xlsx"), xvExcel2007);
  const auto expected = DumpedSheet(source, 0);
  ASSERT_GT(expected.size(), 1000u);

  std::map<std::string, int32_t> known;
  // Assign and the workbook's sheet copy, each into a fresh target.
  for (const bool assign : {true, false}) {
    SCOPED_TRACE(assign ? "Assign" : "CopySheet");
    TXLSSpreadsheet target;
    target.SetVersion(xvExcel97);
    target.Add();
    FillOtherSheet(target);
    target[0]->SetAsString(26, 4999, u"outside the source");
    target.SaveToFile(PathToText(dir / "before.xls"), xvExcel97);
    target.SaveToFile(PathToText(dir / "before.xlsx"), xvExcel2007);
    if (assign)
      target[0]->Assign(*src[0]);
    else
      target.CopySheet(src, 0, 0);
    // Refused: a sheet onto itself changes nothing.
    target[0]->Assign(*target[0]);
    target.CopySheet(0, 0);
    target.SaveToFile(PathToText(dir / "after.xls"), xvExcel97);
    target.SaveToFile(PathToText(dir / "after.xlsx"), xvExcel2007);

    // The saved .xls: every cell of the source with its value and formats.
    auto copied = DumpedSheet(dir / "after.xls", 0);
    // Assign empties the target first; a sheet copy writes over it.
    EXPECT_EQ(copied.count("AA5000"), assign ? 0u : 1u);
    copied.erase("AA5000");
    EXPECT_EQ(copied.size(), expected.size());
    int32_t differences = 0;
    for (const auto& [cell, fields] : expected) {
      const auto it = copied.find(cell);
      if (it != copied.end() && it->second == fields) continue;
      if (++differences <= 5)
        ADD_FAILURE() << cell << ": " << (it == copied.end() ? std::string("missing") : it->second[1] + " " +
                                          (it->second.size() > 2 ? it->second[2] : "")) << " vs " << fields[1];
    }
    EXPECT_EQ(differences, 0);

    // The saved .xlsx: formats of each listed cell as the source has them,
    // values too where the cell is no formula; the differences that lie with
    // the oracles are counted by kind. Against the source saved as .xlsx by
    // this engine, every listed cell is the same.
    differences = 0;
    const auto copiedXlsx = DumpedSheet(dir / "after.xlsx", 0), sourceXlsx = DumpedSheet(dir / "source.xlsx", 0);
    EXPECT_EQ(copiedXlsx.size(), sourceXlsx.size() + (assign ? 0 : 1));
    for (const auto& [cell, fields] : copiedXlsx) {
      if (cell == "AA5000") continue;
      const auto same = sourceXlsx.find(cell);
      if (same == sourceXlsx.end() || same->second != fields) {
        if (++differences <= 5) ADD_FAILURE() << cell << " differs from the source saved as .xlsx";
        continue;
      }
      const auto it = expected.find(cell);
      if (it == expected.end()) {
        if (++differences <= 5) ADD_FAILURE() << cell << " is not in the source";
        continue;
      }
      const std::vector<std::string>& want = it->second;
      if (fields[0] != "f" && (fields[0] != want[0] || fields[1] != want[1])) {
        if (++differences <= 5) ADD_FAILURE() << cell << ": " << fields[1] << " vs " << want[1];
        continue;
      }
      if (fields.size() != want.size() || fields.size() < 4) {
        if (++differences <= 5) ADD_FAILURE() << cell << " has other fields";
        continue;
      }
      if (fields[2] == want[2] && fields[3] == want[3]) continue;
      if (fields[0] == "-" && CoveredByMerge(*src[0], cell)) {
        ++known["merged-covered"];
        continue;
      }
      bool explained = true;
      if (fields[3] != want[3]) {
        explained = fields[3] == "numfmt=mm-dd-yy" && want[3] == "numfmt=m/d/yy";
        if (explained) ++known["builtin-format-14"];
      }
      if (explained && fields[2] != want[2]) {
        // The same font but for a colour the .xlsx dump can not print.
        const size_t comma = fields[2].rfind(',');
        explained = fields[2].substr(comma) == ",auto" && want[2].compare(0, comma, fields[2], 0, comma) == 0;
        if (explained) ++known["indexed-font-colour"];
      }
      if (!explained && ++differences <= 5)
        ADD_FAILURE() << cell << ": " << fields[2] << " " << fields[3] << " vs " << want[2] << " " << want[3];
    }
    EXPECT_EQ(differences, 0);

    // openpyxl's full styles (fills, borders, alignment, protection) of the
    // copy are those of the source saved as .xlsx.
    std::vector<std::string> refs = {(dir / "source.xlsx").string()};
    int32_t taken = 0;
    for (const auto& [cell, fields] : expected)
      if (taken++ % 7 == 0) refs.push_back(cell);
    const TCommandResult want = RunOracle("openpyxl_cell_styles.py", refs);
    refs[0] = (dir / "after.xlsx").string();
    const TCommandResult got = RunOracle("openpyxl_cell_styles.py", refs);
    ASSERT_EQ(want.ExitCode, 0) << want.Output;
    ASSERT_EQ(got.ExitCode, 0) << got.Output;
    EXPECT_EQ(Differences(SplitLines(got.Output), SplitLines(want.Output), "copy", "source"), "");

    // The other sheet of the target, in both formats, is as it was.
    for (const char* ext : {".xls", ".xlsx"}) {
      SCOPED_TRACE(ext);
      EXPECT_EQ(DumpedSheet(dir / (std::string("after") + ext), 1),
                DumpedSheet(dir / (std::string("before") + ext), 1));
    }
    // And the copy reads back in this engine.
    TXLSSpreadsheet back;
    back.LoadFromFile(PathToText(dir / "after.xls"));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(U8(back[0]->AsString(0, 9)), U8(src[0]->AsString(0, 9)));
  }
  // The kinds of differences of sheet-copy-known-differences.tsv.
  TKnownDifferences listed("tests/api/sheet-copy-known-differences.tsv", 1);
  for (const auto& [kind, count] : known) EXPECT_TRUE(listed.Has(kind)) << kind << " (" << count << " cells)";
  listed.ExpectAllMet();
}

}  // namespace
}  // namespace xls::test
