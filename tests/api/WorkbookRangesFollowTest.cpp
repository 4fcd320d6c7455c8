// The workbook's ranges follow every edit of the workbook as a formula's
// reference to the same cells does: a chart's series and categories and a
// pivot cache's source, made through the API and read from a saved
// package, checked in the package written after each edit, by the engine
// and by openpyxl. Rows and columns inserted or deleted, cells moved (on
// their sheet and to another; whole or in part), cells and sheets copied,
// and sheets renamed, inserted and deleted. A pivot table's report stays on
// its sheet whatever becomes of its cells.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrawingCharts.h"
#include "workbook/pivot/XLSPivotTables.h"
#include "xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

enum : int32_t { kData, kOther, kReport };

// Sheets "Data" (A1:C6: a header row, keys in A, amounts in B, units in
// C), "Other" and "Report". On Report: a bar chart of Data!B2:B6 whose
// categories the chart editor sets to Data!$A$2:$A$6, and a pivot table at
// H2 over Data!A1:C6, its keys as rows and the sum of its amounts.
void MakeBook(TXLSSpreadsheet& ABook) {
  ABook.Clear(3);
  TXLSWorksheet& data = *ABook[kData];
  data.SetName(u"Data");
  ABook[kOther]->SetName(u"Other");
  TXLSWorksheet& report = *ABook[kReport];
  report.SetName(u"Report");
  data.SetAsString(0, 0, u"Key");
  data.SetAsString(1, 0, u"Amount");
  data.SetAsString(2, 0, u"Units");
  for (int32_t r = 1; r <= 5; ++r) {
    data.SetAsString(0, r, u"k" + std::u16string(1, static_cast<char16_t>(u'0' + r)));
    data.SetAsFloat(1, r, r * 10);
    data.SetAsFloat(2, r, r);
  }
  TXLSDrawing& drawing = report.Drawing();
  drawing.Charts().MakeBarChart(*data.CreateRelativeCells(u"B2:B6"), 0, 0);
  drawing.EditChart(drawing.Charts().Items(0))->SetCategories(u"Data!$A$2:$A$6");
  auto source = data.CreateRelativeCells(u"A1:C6");
  auto dest = report.CreateRelativeCells(u"H2");
  TXLSPivotTable& table = *report.PivotTables().CreateTable(std::move(source), std::move(dest));
  table.RowLabels().Add(table.Fields()[0]);
  table.DataValues().Add(table.Fields()[1]);
  table.Make();
}

std::string Unescaped(std::string AText) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (size_t at = AText.find(from); at != std::string::npos; at = AText.find(from, at + to.size()))
      AText.replace(at, from.size(), to);
  return AText;
}

std::string Attribute(const std::string& AElement, const std::string& AName) {
  std::smatch m;
  return std::regex_search(AElement, m, std::regex(" " + AName + "=\"([^\"]*)\"")) ? Unescaped(m[1].str()) : "-";
}

// "categories|values|sheet!ref" as the package holds them: the chart's
// c:f texts in order (a series' categories come before its values) and
// the pivot cache's worksheetSource.
std::string WrittenRefs(const std::string& APackage) {
  // A book saved again names its chart part anew.
  std::string chart;
  for (const std::string& name : ZipNames(APackage))
    if (name.starts_with("xl/charts/chart")) chart = ZipMember(APackage, name);
  std::string refs;
  const std::regex formula("<c:f>([^<]*)</c:f>");
  for (auto it = std::sregex_iterator(chart.begin(), chart.end(), formula); it != std::sregex_iterator(); ++it)
    refs += Unescaped((*it)[1].str()) + "|";
  const std::string cache = ZipMember(APackage, "xl/pivotCache/pivotCacheDefinition1.xml");
  std::smatch m;
  if (!std::regex_search(cache, m, std::regex("<worksheetSource[^>]*>"))) return refs + "(no source)";
  return refs + Attribute(m[0].str(), "sheet") + "!" + Attribute(m[0].str(), "ref");
}

std::string Saved(TXLSSpreadsheet& ABook) {
  TMemoryStream out;
  ABook.SaveToStream(out, xvExcel2007);
  return std::string(out.Bytes());
}

using TBookEdit = std::function<void(TXLSSpreadsheet&)>;

struct TEditCase {
  const char* Name;
  TBookEdit Edit;
  const char* Written;  // WrittenRefs after the edit
};

constexpr const char* kUnmoved = "Data!$A$2:$A$6|Data!$B$2:$B$6|Data!A1:C6";

const TEditCase kEditCases[] = {
    {"nothing", [](TXLSSpreadsheet&) {}, kUnmoved},
    {"rows inserted above", [](TXLSSpreadsheet& b) { b[kData]->InsertRows(0, 2); },
     "Data!$A$4:$A$8|Data!$B$4:$B$8|Data!A3:C8"},
    {"a row deleted inside", [](TXLSSpreadsheet& b) { b[kData]->DeleteRows(3, 3); },
     "Data!$A$2:$A$5|Data!$B$2:$B$5|Data!A1:C5"},
    {"a column inserted between", [](TXLSSpreadsheet& b) { b[kData]->InsertColumns(1, 1); },
     "Data!$A$2:$A$6|Data!$C$2:$C$6|Data!A1:D6"},
    {"rows inserted on another sheet", [](TXLSSpreadsheet& b) { b[kOther]->InsertRows(0, 2); }, kUnmoved},
    {"cells holding them moved on the sheet", [](TXLSSpreadsheet& b) { b[kData]->MoveCells(0, 0, 2, 5, 4, 10, {}); },
     "Data!$E$12:$E$16|Data!$F$12:$F$16|Data!E11:G16"},
    {"cells holding part of them moved on the sheet",
     [](TXLSSpreadsheet& b) { b[kData]->MoveCells(0, 0, 1, 2, 8, 0, {}); }, kUnmoved},
    {"cells holding them copied on the sheet",
     [](TXLSSpreadsheet& b) { b[kData]->CopyCells(0, 0, 2, 5, 4, 10, CopyAllCells); }, kUnmoved},
    {"cells holding them cleared", [](TXLSSpreadsheet& b) { b[kData]->ClearCells(0, 0, 2, 5); }, kUnmoved},
    {"cells holding them moved to another sheet",
     [](TXLSSpreadsheet& b) { b.MoveCells(kData, 0, 0, 2, 5, kOther, 4, 10, CopyAllCells); },
     "Other!$E$12:$E$16|Other!$F$12:$F$16|Other!E11:G16"},
    {"the keys moved to another sheet",
     [](TXLSSpreadsheet& b) { b.MoveCells(kData, 0, 0, 0, 5, kOther, 0, 0, CopyAllCells); },
     "Other!$A$2:$A$6|Data!$B$2:$B$6|Data!A1:C6"},
    {"columns moved to another sheet", [](TXLSSpreadsheet& b) { b.MoveColumns(kData, 0, 2, kOther, 3); },
     "Other!$D$2:$D$6|Other!$E$2:$E$6|Other!D1:F6"},
    {"rows moved to another sheet", [](TXLSSpreadsheet& b) { b.MoveRows(kData, 0, 5, kOther, 10); },
     "Other!$A$12:$A$16|Other!$B$12:$B$16|Other!A11:C16"},
    {"cells holding them copied to another sheet",
     [](TXLSSpreadsheet& b) { b.CopyCells(kData, 0, 0, 2, 5, kOther, 0, 0, CopyAllCells); }, kUnmoved},
    {"the sheet copied onto another", [](TXLSSpreadsheet& b) { b.CopySheet(kData, kOther); }, kUnmoved},
    {"the sheet renamed", [](TXLSSpreadsheet& b) { b[kData]->SetName(u"Year's end"); },
     "'Year''s end'!$A$2:$A$6|'Year''s end'!$B$2:$B$6|Year's end!A1:C6"},
    {"a sheet inserted before", [](TXLSSpreadsheet& b) { b.Insert(0, 1); }, kUnmoved},
};

// The case's file name.
std::string FileName(const TEditCase& ACase, const char* APath) {
  std::string name = std::string(APath) + "-" + ACase.Name + ".xlsx";
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

class WorkbookRangesFollow : public testing::TestWithParam<TEditCase> {};

// The edit on the book as the API made it, and on the book read back from
// its package (the ranges then made from the texts read and bound at the
// end of the load): the same texts written.
TEST_P(WorkbookRangesFollow, AsMadeAndAsRead) {
  const TEditCase& c = GetParam();
  TXLSSpreadsheet made;
  MakeBook(made);
  const std::string package = Saved(made);
  ASSERT_EQ(WrittenRefs(package), kUnmoved);
  c.Edit(made);
  EXPECT_EQ(WrittenRefs(Saved(made)), c.Written) << "as made";
  TXLSSpreadsheet read;
  TMemoryStream in(package);
  read.LoadFromStream(in);
  c.Edit(read);
  EXPECT_EQ(WrittenRefs(Saved(read)), c.Written) << "as read";
}

INSTANTIATE_TEST_SUITE_P(Edits, WorkbookRangesFollow, testing::ValuesIn(kEditCases),
                         [](const testing::TestParamInfo<TEditCase>& AInfo) {
                           std::string name;
                           for (const char* p = AInfo.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// openpyxl reads the references each edit leaves as the engine wrote them.
TEST(WorkbookRangesFollowOracle, OpenpyxlReadsTheMovedReferences) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("workbook-ranges-follow");
  std::vector<std::string> files;
  std::string expected;
  for (const TEditCase& c : kEditCases) {
    TXLSSpreadsheet book;
    MakeBook(book);
    TMemoryStream in(Saved(book));
    TXLSSpreadsheet read;
    read.LoadFromStream(in);
    c.Edit(read);
    files.push_back((dir / FileName(c, "read")).string());
    read.SaveToFile(PathToText(files.back()), xvExcel2007);
    expected += std::string(c.Name) + "|" + c.Written + "\n";
  }
  // Per file: its case, then the chart's categories and values and the
  // pivot cache's source on sheet "Report".
  const std::string script = R"(
import sys, openpyxl
for path in sys.argv[1:]:
    ws = openpyxl.load_workbook(path)['Report']
    s = ws._charts[0].series[0]
    cat = s.cat.numRef or s.cat.strRef
    src = ws._pivots[0].cache.cacheSource.worksheetSource
    name = path.rsplit('/', 1)[-1][len('read-'):-len('.xlsx')].replace('_', ' ')
    print('%s|%s|%s|%s!%s' % (name, cat.f, s.val.numRef.f, src.sheet, src.ref))
)";
  const TCommandResult read = RunPython(script, files);
  ASSERT_EQ(read.ExitCode, 0) << read.Output;
  EXPECT_EQ(read.Output, expected);
}

// The chart's ranges lose a sheet that is deleted; the pivot cache keeps
// the texts of its source it was read with.
TEST(WorkbookRangesFollowSheets, ASheetDeletedLeavesReferenceErrors) {
  TXLSSpreadsheet made;
  MakeBook(made);
  TMemoryStream in(Saved(made));
  TXLSSpreadsheet book;
  book.LoadFromStream(in);
  book.Delete(kData, 1);
  EXPECT_EQ(WrittenRefs(Saved(book)), "#REF!|#REF!|Data!A1:C6");
}

// The location of the pivot table stays on its sheet when the cells of its
// report are moved to another sheet: the table does not go along, and its
// place written is where it stood.
TEST(WorkbookRangesFollowSheets, APivotTablesPlaceStaysOnItsSheet) {
  TXLSSpreadsheet book;
  MakeBook(book);
  const auto location = [](const std::string& APackage) {
    std::smatch m;
    const std::string table = ZipMember(APackage, "xl/pivotTables/pivotTable1.xml");
    return std::regex_search(table, m, std::regex("<location ref=\"([^\"]*)\"")) ? m[1].str() : "(none)";
  };
  const std::string before = location(Saved(book));
  EXPECT_EQ(before.substr(0, 3), "H2:");
  book.MoveCells(kReport, 6, 0, 12, 20, kOther, 0, 0, CopyAllCells);
  const std::string package = Saved(book);
  EXPECT_EQ(location(package), before);
  // The table is still the report sheet's.
  EXPECT_NE(ZipMember(package, "xl/worksheets/_rels/sheet3.xml.rels").find("pivotTable"), std::string::npos);
}

}  // namespace
}  // namespace xls::test
