// Pivot reports made from a range of cells and laid out in the sheet: the
// cells written (texts, numbers, bold type, fill colours, indents, borders)
// as golden grids for row, column and filter layouts, every summary
// function computed from the rows of each cell (group rows and totals
// included), letter case, empty and error cells, sorting, the ranges and
// layouts refused, and the tables saved as .xlsx read back by openpyxl and
// listed by wbtool pivots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "gen/workbook/pivot/XpgPivotTable.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"
#include "workbook/pivot/XLSPivotTables.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

using TCell = std::variant<std::monostate, double, std::u16string, TXc12CellError>;
using TRows = std::vector<std::vector<TCell>>;

// Region, product, quantity, note and year; "east" is East in another
// case, a note is missing and one is an error.
const TRows kSales = {
    {u"Region", u"Product", u"Qty", u"Note", u"Year"},
    {u"East", u"Pen", 2.0, u"a", 2024.0},
    {u"West", u"Ink", 5.0, u"b", 2025.0},
    {u"east", u"Ink", 0.0, {}, 2024.0},
    {u"North", u"Pen", 6.0, u"c", 2025.0},
    {u"West", u"Pen", 3.0, errNA, 2024.0},
    {u"East", u"Pen", 5.0, u"d", 2025.0},
};
enum : int32_t { kRegion, kProduct, kQty, kNote, kYear };

struct TLayoutCase {
  const char* Name;
  std::vector<int32_t> Rows, Cols, Filters;
  std::vector<std::pair<int32_t, TXLSPivotFunc>> Data;
  std::vector<std::string> Values;
  std::vector<std::string> Styles;  // empty: not checked
  std::u16string Held = u"West";    // what the report filters hold; empty: the blank item
};

class TPivotReport : public ::testing::Test {
protected:
  // Each case of a table starts from a new workbook.
  void Renew() { FBook = std::make_unique<TXLSSpreadsheet>(); }
  TXLSSpreadsheet& Book() { return *FBook; }
  TXLSWorksheet& Sheet() { return *Book()[0]; }
  TXLSPivotTables& Pivots() { return Sheet().PivotTables(); }

  void Put(const TRows& ARows, int32_t ACol = 0, int32_t ARow = 0) {
    for (size_t r = 0; r < ARows.size(); ++r)
      for (size_t c = 0; c < ARows[r].size(); ++c) {
        const int32_t col = ACol + static_cast<int32_t>(c), row = ARow + static_cast<int32_t>(r);
        const TCell& cell = ARows[r][c];
        if (const auto* d = std::get_if<double>(&cell)) Sheet().SetAsFloat(col, row, *d);
        if (const auto* s = std::get_if<std::u16string>(&cell)) Sheet().SetAsString(col, row, *s);
        if (const auto* e = std::get_if<TXc12CellError>(&cell)) Sheet().SetAsError(col, row, *e);
      }
  }

  std::unique_ptr<TXLSRelCells> Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    std::unique_ptr<TXLSRelCells> range = Sheet().CreateRelativeCells();
    range->SetArea(ACol1, ARow1, ACol2, ARow2);
    return range;
  }

  // A table over the sales (A1:E7) written from H1.
  TXLSPivotTable& SalesTable() {
    Put(kSales);
    TXLSPivotTable* table = Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 0, 7, 0));
    EXPECT_NE(table, nullptr);
    return *table;
  }

  // The destination's cells as text, one line a row, cells joined by "|".
  std::vector<std::string> Values(const TXLSPivotTable& ATable) {
    const TXLSRelCells& d = *ATable.DestRef();
    std::vector<std::string> lines;
    for (int32_t r = d.Row1(); r <= d.Row2(); ++r) {
      std::string line;
      for (int32_t c = d.Col1(); c <= d.Col2(); ++c)
        line += (c > d.Col1() ? "|" : "") + U8(Sheet().AsString(c, r));
      lines.push_back(line);
    }
    return lines;
  }

  // Each cell's format as a code: b bold, h the header colour, s the
  // subtotal colour, _ a bottom border in the header colour, a digit its
  // indent, . none of them.
  std::vector<std::string> Styles(const TXLSPivotTable& ATable) {
    const TXLSRelCells& d = *ATable.DestRef();
    TXc12DataStyleSheet& styles = Book().Manager()->StyleSheet();
    std::vector<std::string> lines;
    for (int32_t r = d.Row1(); r <= d.Row2(); ++r) {
      std::string line;
      for (int32_t c = d.Col1(); c <= d.Col2(); ++c) {
        const TXc12XF& xf = *styles.XFs().Items(Sheet().Xc12Sheet()->Cells().GetStyle(c, r));
        std::string code;
        if (xf.Font()->Style().Contains(xfsBold)) code += "b";
        if (xf.Fill()->PatternType() == efpSolid) {
          const uint32_t rgb = Xc12ColorToRGB(styles.Palette(), xf.Fill()->FgColor(), 0);
          code += rgb == 0xB9E6FD ? "h" : rgb == 0xC0C0C0 ? "s" : "?";
        }
        if (xf.Border()->Bottom().Style() != cbsNone)
          code += xf.Border()->Bottom().ColorRGB(styles.Palette()) == 0xB9E6FDu ? "_" : "?";
        if (xf.Alignment().Indent() > 0) code += std::to_string(xf.Alignment().Indent());
        line += (c > d.Col1() ? " " : "") + (code.empty() ? std::string(".") : code);
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Places the case's fields on the table, lays it out and compares the
  // grids.
  void ExpectLayout(TXLSPivotTable& ATable, const TLayoutCase& ACase) {
    TXLSPivotTable& t = ATable;
    for (int32_t f : ACase.Rows) t.RowLabels().Add(t.Fields()[f]);
    for (int32_t f : ACase.Cols) t.ColumnLabels().Add(t.Fields()[f]);
    for (int32_t f : ACase.Filters) {
      t.ReportFilter().Add(t.Fields()[f]);
      if (ACase.Held.empty()) t.Fields()[f]->Filter().AddBlank();
      else t.Fields()[f]->Filter().AddString(ACase.Held);
    }
    for (const auto& [f, func] : ACase.Data) {
      t.Fields()[f]->SetFunc(func);
      t.DataValues().Add(t.Fields()[f]);
    }
    EXPECT_TRUE(t.Make());
    EXPECT_FALSE(t.Dirty());
    EXPECT_EQ(Values(t), ACase.Values);
    if (!ACase.Styles.empty()) {
      EXPECT_EQ(Styles(t), ACase.Styles);
    }
  }

  std::unique_ptr<TXLSSpreadsheet> FBook = std::make_unique<TXLSSpreadsheet>();
};


TEST_F(TPivotReport, LayoutsAsGoldenGrids) {
  const std::vector<TLayoutCase> cases = {
      {"one row field; east joins East",
       {kRegion}, {}, {}, {{kQty, xpfDefault}},
       {"Row Labels|Sum of Qty", "East|7", "North|6", "West|8", "Grand Total|21"},
       {"bh bh", ". .", ". .", ". .", "bh bh"}},
      {"a column field; a cell of one zero shows 0",
       {kRegion}, {kProduct}, {}, {{kQty, xpfSum}},
       {"Sum of Qty|Column Labels||", "Row Labels|Ink|Pen|Grand Total", "East|0|7|7", "North||6|6", "West|5|3|8",
        "Grand Total|5|16|21"},
       {}},
      {"two row fields: groups bold with a border, items indented; a Max group is the max of its rows",
       {kRegion, kProduct}, {}, {}, {{kQty, xpfMax}},
       {"Row Labels|Max of Qty", "East|5", "Ink|0", "Pen|5", "North|6", "Pen|6", "West|5", "Ink|5",
        "Pen|3", "Grand Total|6"},
       {"bh bh", "b_ b_", "3 .", "3 .", "b_ b_", "3 .", "b_ b_", "3 .", "3 .", "bh bh"}},
      {"two column fields: a subtotal column after each first-level group",
       {kProduct}, {kYear, kRegion}, {}, {{kQty, xpfSum}},
       {"Sum of Qty|Column Labels|||||||", "|2024||2024 Total|2025|||2025 Total|Grand Total",
        "Row Labels|East|West||East|North|West||", "Ink|0||0|||5|5|5", "Pen|2|3|5|5|6||11|16",
        "Grand Total|2|3|5|5|6|5|16|21"},
       {"bh bh bh bs bh bh bh bs bh", "bh bh bh bs bh bh bh bs bh", "bh bh bh bs bh bh bh bs bh",
        ". . . s . . . s .", ". . . s . . . s .", "bh bh bh bh bh bh bh bh bh"}},
      {"a report filter that holds West",
       {kProduct}, {}, {kRegion}, {{kQty, xpfSum}},
       {"Region|West", "|", "Row Labels|Sum of Qty", "Ink|5", "Pen|3", "Grand Total|8"},
       {}},
      {"two data values: their names under each column item",
       {kRegion}, {kProduct}, {}, {{kQty, xpfSum}, {kNote, xpfCount}},
       {"|Column Labels|||||", "|Ink||Pen||Grand Total|",
        "Row Labels|Sum of Qty|Count of Note|Sum of Qty|Count of Note|Total Sum of Qty|Total Count of Note",
        "East|0|0|7|2|7|2", "North|||6|1|6|1", "West|5|1|3|1|8|2", "Grand Total|5|1|16|4|21|5"},
       {}},
      {"no labels: only a coloured block",
       {}, {}, {}, {{kQty, xpfSum}},
       {"Pivot table|", "|"},
       {"h h", "h h"}},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    TXLSPivotTable& t = SalesTable();
    ExpectLayout(t, c);
  }
}

// Label cells that hold nothing make one item, "(blank)", sorted last;
// an error label is its error's item. An error among a data value's cells
// makes #VALUE! of every function but Count, in its groups and totals.
TEST_F(TPivotReport, BlankAndErrorItemsAsGoldenGrids) {
  enum : int32_t { kKey, kGrp, kCol, kV };
  const TRows source = {
      {u"Key", u"Grp", u"Col", u"V"},
      {u"b", u"g", u"c1", 1.0},
      {{}, u"g", u"c1", 2.0},
      {errNA, u"h", {}, 4.0},
      {u"B", u"h", u"c1", 8.0},
      {u"a", u"g", u"c2", errDiv0},
      {{}, u"h", u"c2", 16.0},
      {u"b", {}, u"c2", 32.0},
  };
  const std::vector<TLayoutCase> cases = {
      {"a row field",
       {kKey}, {}, {}, {{kV, xpfSum}},
       {"Row Labels|Sum of V", "a|#VALUE!", "b|41", "#N/A|4", "(blank)|18", "Grand Total|#VALUE!"},
       {}},
      {"blank items at both row levels and in the columns, indented as texts",
       {kGrp, kKey}, {kCol}, {}, {{kV, xpfSum}},
       {"Sum of V|Column Labels|||", "Row Labels|c1|c2|(blank)|Grand Total", "g|3|#VALUE!||#VALUE!",
        "a||#VALUE!||#VALUE!", "b|1|||1", "(blank)|2|||2", "h|8|16|4|28", "b|8|||8", "#N/A|||4|4",
        "(blank)||16||16", "(blank)||32||32", "b||32||32", "Grand Total|11|#VALUE!|4|#VALUE!"},
       {"bh bh bh bh bh", "bh bh bh bh bh", "b_ b_ b_ b_ b_", "3 . . . .", "3 . . . .", "3 . . . .",
        "b_ b_ b_ b_ b_", "3 . . . .", ". . . . .", "3 . . . .", "b_ b_ b_ b_ b_", "3 . . . .",
        "bh bh bh bh bh"}},
      {"a report filter that holds the blank item",
       {kGrp}, {}, {kKey}, {{kV, xpfSum}},
       {"Key|(blank)", "|", "Row Labels|Sum of V", "g|2", "h|16", "Grand Total|18"},
       {},
       u""},
  };
  for (const TLayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    Put(source);
    ExpectLayout(*Pivots().CreateTable(Range(0, 0, 3, 7), Range(6, 0, 6, 0)), c);
  }

  // The cache lists the blank item of a label field as a missing value and
  // the error as an error value, and says that it holds a blank and, with
  // texts and an error, two kinds.
  const fs::path file = MakeTempDir("pivot_report_blank") / "blank.xlsx";
  Book().SaveToFile(U16(file.string()));
  const TCommandResult py = RunPython(
      "import sys, zipfile, xml.etree.ElementTree as ET\n"
      "x = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/pivotCache/pivotCacheDefinition1.xml'))\n"
      "for f in list(x.iter('{http://schemas.openxmlformats.org/spreadsheetml/2006/main}cacheField'))[:2]:\n"
      "    s = f[0]\n"
      "    print(f.get('name'), sorted(s.attrib.items()), [(e.tag.split('}')[1], e.get('v')) for e in s])\n",
      {file.string()});
  ASSERT_EQ(py.ExitCode, 0) << py.Output;
  EXPECT_EQ(py.Output,
            "Key [('containsBlank', '1'), ('containsMixedTypes', '1'), ('count', '4')] "
            "[('s', 'a'), ('s', 'b'), ('e', '#N/A'), ('m', None)]\n"
            "Grp [('containsBlank', '1'), ('count', '3')] [('s', 'g'), ('s', 'h'), ('m', None)]\n");
}

// With three column fields each group of the first two levels has its
// subtotal columns, captioned in its level's header row.
TEST_F(TPivotReport, SubtotalColumnsAtEveryGroupLevel) {
  enum : int32_t { kR, kA, kB, kC, kV };
  Put({{u"R", u"A", u"B", u"C", u"V"},
       {u"x", u"p", u"u", u"k", 1.0},
       {u"x", u"p", u"u", u"m", 2.0},
       {u"y", u"p", u"v", u"k", 4.0},
       {u"x", u"q", u"u", u"k", 8.0}});
  const TLayoutCase c = {
      "three column fields",
      {kR}, {kA, kB, kC}, {}, {{kV, xpfSum}},
      {"Sum of V|Column Labels|||||||||", "|p|||||p Total|q||q Total|Grand Total",
       "|u||u Total|v|v Total||u|u Total||", "Row Labels|k|m||k|||k|||", "x|1|2|3|||3|8|8|8|11",
       "y||||4|4|4||||4", "Grand Total|1|2|3|4|4|7|8|8|8|15"},
      {"bh bh bh bs bh bs bs bh bs bs bh", "bh bh bh bs bh bs bs bh bs bs bh", "bh bh bh bs bh bs bs bh bs bs bh",
       "bh bh bh bs bh bs bs bh bs bs bh", ". . . s . s s . s s .", ". . . s . s s . s s .",
       "bh bh bh bh bh bh bh bh bh bh bh"}};
  ExpectLayout(*Pivots().CreateTable(Range(0, 0, 4, 4), Range(6, 0, 6, 0)), c);
  // The definition names each subtotal column by its group's path.
  std::string items;
  const auto* colItems = Pivots().GetItems(0)->TableDef()->Definition()->ColItems()->IXpgList();
  for (int32_t i = 0; i < colItems->Count(); ++i) {
    const auto* item = colItems->Items(i);
    items += item->T() == pivot::stitDefault ? "t" : item->T() == pivot::stitGrand ? "g" : "";
    items += std::to_string(item->R()) + ":";
    for (int32_t x = 0; x < item->XXpgList()->Count(); ++x) items += std::to_string(item->XXpgList()->Items(x)->V());
    items += " ";
  }
  EXPECT_EQ(items, "0:000 2:1 t0:00 0:010 t0:01 t0:0 0:100 t0:10 t0:1 g0:0 ");
}

// Each function over East (2, 0 and 5, east among them), North (6), West
// (5 and 3) and all six rows; NaN: the cell stays empty; -inf: #DIV/0!, a
// sample statistic of North's one number, as STDEV and VAR of one number
// on a sheet (the population ones are 0 there). Note holds texts,
// a missing value and an error (West's): Count counts the values that are
// there, every other function makes the error #VALUE! where it counts;
// without it, Count numbers counts none of Note's values.
TEST_F(TPivotReport, EveryFunctionFromTheRowsOfEachCell) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const double error = std::numeric_limits<double>::infinity();
  const double divZero = -error;
  struct TCase {
    int32_t Field;
    TXLSPivotFunc Func;
    std::string Caption;
    pivot::TST_DataConsolidateFunction Stored;
    std::vector<double> Expected;  // East, North, West, Grand Total
  };
  const std::vector<TCase> cases = {
      {kQty, xpfSum, "Sum of Qty", pivot::stdcfSum, {7, 6, 8, 21}},
      {kQty, xpfDefault, "Sum of Qty", pivot::stdcfSum, {7, 6, 8, 21}},
      {kNote, xpfDefault, "Count of Note", pivot::stdcfCount, {2, 1, 2, 5}},
      {kNote, xpfCount, "Count of Note", pivot::stdcfCount, {2, 1, 2, 5}},
      {kNote, xpfCountNumbers, "Count numbers of Note", pivot::stdcfCountNums, {0, 0, error, error}},
      {kNote, xpfSum, "Sum of Note", pivot::stdcfSum, {0, 0, error, error}},
      {kNote, xpfAverage, "Average of Note", pivot::stdcfAverage, {none, none, error, error}},
      {kNote, xpfMin, "Min of Note", pivot::stdcfMin, {0, 0, error, error}},
      {kNote, xpfProduct, "Product of Note", pivot::stdcfProduct, {0, 0, error, error}},
      {kNote, xpfVar, "Var of Note", pivot::stdcfVar, {none, none, error, error}},
      {kQty, xpfCountNumbers, "Count numbers of Qty", pivot::stdcfCountNums, {3, 1, 2, 6}},
      {kQty, xpfAverage, "Average of Qty", pivot::stdcfAverage, {7.0 / 3, 6, 4, 3.5}},
      {kQty, xpfMax, "Max of Qty", pivot::stdcfMax, {5, 6, 5, 6}},
      {kQty, xpfMin, "Min of Qty", pivot::stdcfMin, {0, 6, 3, 0}},
      {kQty, xpfProduct, "Product of Qty", pivot::stdcfProduct, {0, 6, 15, 0}},
      {kQty, xpfStdDev, "StdDev of Qty", pivot::stdcfStdDev, {std::sqrt(19.0 / 3), divZero, std::sqrt(2.0), std::sqrt(5.1)}},
      {kQty, xpfStdDevp, "StdDevp of Qty", pivot::stdcfStdDevp, {std::sqrt(38.0 / 9), 0, 1, std::sqrt(4.25)}},
      {kQty, xpfVar, "Var of Qty", pivot::stdcfVar, {19.0 / 3, divZero, 2, 5.1}},
      {kQty, xpfVarp, "Varp of Qty", pivot::stdcfVarp, {38.0 / 9, 0, 1, 4.25}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption + " " + std::to_string(c.Func));
    Renew();
    TXLSPivotTable& t = SalesTable();
    t.RowLabels().Add(t.Fields()[kRegion]);
    t.Fields()[c.Field]->SetFunc(c.Func);
    t.DataValues().Add(t.Fields()[c.Field]);
    t.Make();
    EXPECT_EQ(U8(Sheet().AsString(8, 0)), c.Caption);
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t row = 1 + i;
      if (std::isnan(c.Expected[static_cast<size_t>(i)])) {
        EXPECT_TRUE(Sheet().AsEmpty(8, row)) << "row " << row;
      } else if (std::isinf(c.Expected[static_cast<size_t>(i)])) {
        ASSERT_EQ(Sheet().CellType(8, row), xctError) << "row " << row;
        EXPECT_EQ(Sheet().AsError(8, row), c.Expected[static_cast<size_t>(i)] > 0 ? errValue : errDiv0) << "row " << row;
      } else {
        ASSERT_EQ(Sheet().CellType(8, row), xctFloat) << "row " << row;
        EXPECT_NEAR(Sheet().AsFloat(8, row), c.Expected[static_cast<size_t>(i)], 1e-12) << "row " << row;
      }
    }
    const auto* data = t.TableDef()->Definition()->DataFields()->DataFieldXpgList()->Items(0);
    EXPECT_EQ(data->Subtotal(), c.Stored);
    EXPECT_EQ(U8(data->Name()), c.Caption);
  }
}

// Numbers before texts, texts as words sort (accents after their letter,
// case aside), then errors, the blank item last.
TEST_F(TPivotReport, ItemOrder) {
  Put({{u"Key", u"V"},
       {u"Zebra", 1.0},
       {u"\u00C9cole", 2.0},
       {10.0, 4.0},
       {u"eau", 8.0},
       {9.0, 16.0},
       {{}, 32.0},
       {errDiv0, 64.0},
       {u"ECOLE", 128.0},
       {u"Ecole", 256.0}});
  TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 1, 9), Range(3, 0, 3, 0));
  t.RowLabels().Add(t.Fields()[0]);
  t.DataValues().Add(t.Fields()[1]);
  t.Make();
  EXPECT_EQ(Values(t), (std::vector<std::string>{"Row Labels|Sum of V", "9|16", "10|4", "eau|8",
                                                 "ECOLE|384", "\xc3\x89" "cole|2", "Zebra|1", "#DIV/0!|64",
                                                 "(blank)|32", "Grand Total|511"}));
  // The cache holds the items in that order, one for ECOLE and Ecole.
  const auto& store = *t.Fields()[0]->CacheField()->SharedItems()->Store();
  EXPECT_TRUE(store.Used());
  EXPECT_EQ(store.ValueList().Count(), 8);
}

// The value met first stands for its item: a text in the case it was met
// in, a zero with the sign it was met with.
TEST_F(TPivotReport, FirstValueMetStandsForItsItem) {
  struct TCase {
    const char* Name;
    TCell First, Second;
  };
  const std::vector<TCase> cases = {
      {"text", u"nORTH", u"North"},
      {"negative zero", -0.0, 0.0},
      {"zero", 0.0, -0.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    Put({{u"Key", u"V"}, {c.First, 1.0}, {c.Second, 2.0}});
    TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 1, 2), Range(3, 0, 3, 0));
    t.RowLabels().Add(t.Fields()[0]);
    t.DataValues().Add(t.Fields()[1]);
    t.Make();
    ASSERT_EQ(t.DestRef()->Rows(), 3);
    EXPECT_EQ(Sheet().AsFloat(4, 1), 3);
    if (const auto* text = std::get_if<std::u16string>(&c.First)) {
      EXPECT_EQ(Sheet().AsString(3, 1), *text);
    } else {
      ASSERT_EQ(Sheet().CellType(3, 1), xctFloat);
      EXPECT_EQ(std::signbit(Sheet().AsFloat(3, 1)), std::signbit(std::get<double>(c.First)));
    }
  }
}

// The row items of a report over French words and two numbers, in order.
std::vector<std::string> ItemOrder(TXLSSpreadsheet& ABook, const std::vector<std::u16string>& AWords) {
  TXLSWorksheet& sheet = *ABook[0];
  sheet.SetAsString(0, 0, u"Word");
  sheet.SetAsString(1, 0, u"N");
  int32_t row = 1;
  for (const std::u16string& w : AWords) sheet.SetAsString(0, row++, w);
  sheet.SetAsFloat(0, row++, 10);
  sheet.SetAsFloat(0, row, 7);
  for (int32_t r = 1; r <= row; ++r) sheet.SetAsFloat(1, r, r);
  auto source = sheet.CreateRelativeCells();
  source->SetArea(0, 0, 1, row);
  auto dest = sheet.CreateRelativeCells();
  dest->SetArea(3, 0, 3, 0);
  TXLSPivotTable& t = *sheet.PivotTables().CreateTable(std::move(source), std::move(dest));
  t.RowLabels().Add(t.Fields()[0]);
  t.DataValues().Add(t.Fields()[1]);
  t.Make();
  std::vector<std::string> order;
  for (int32_t r = 1; r < row + 1; ++r) order.push_back(U8(sheet.AsString(3, r)));
  return order;
}

const std::vector<std::u16string> kFrenchWords = {u"z\u00E8bre", u"c\u00F4t\u00E9", u"\u0153uvre", u"\u00C9clair", u"cote",
                                                  u"cot\u00E9",  u"oeuvre",          u"eclair",    u"c\u00F4te"};

// Row items follow the collation of the workbook's settings, numbers
// first: the linguistic one by letters, then accents, then case, the
// ligatures as their two letters; the C one by code units, case aside.
TEST_F(TPivotReport, ItemsFollowTheWorkbooksCollation) {
  TFormatSettings codeUnits = TFormatSettings::Invariant();
  codeUnits.Collation = xtcCodeUnits;
  const std::vector<std::string> linguistic = {"7",      "10",     "cote",   "cot\u00E9", "c\u00F4te", "c\u00F4t\u00E9",
                                               "eclair", "\u00C9clair", "oeuvre", "\u0153uvre",   "z\u00E8bre"};
  struct TCase {
    const char* Name;
    TFormatSettings Settings;
    std::vector<std::string> Order;
  };
  const std::vector<TCase> cases = {
      {"French", TFormatSettings::French(), linguistic},
      {"invariant", TFormatSettings::Invariant(), linguistic},
      {"C", codeUnits,
       {"7", "10", "cote", "cot\u00E9", "c\u00F4te", "c\u00F4t\u00E9", "eclair", "oeuvre", "z\u00E8bre", "\u00C9clair",
        "\u0153uvre"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book(c.Settings);
    EXPECT_EQ(ItemOrder(book, kFrenchWords), c.Order);
  }
}

// The linguistic order is the order of ICU's fr-FR collator, for words
// that differ by accents, ligatures and case.
TEST_F(TPivotReport, FrenchOrderMeetsIcu) {
  XLS_REQUIRE_PYTHON_MODULE("icu");
  std::vector<std::u16string> words = kFrenchWords;
  for (const char16_t* w : {u"ae", u"\u00E6", u"af", u"ss", u"stra\u00DFe", u"strasse", u"st", u"\u0152il", u"oeil", u"of",
                            u"p\u00E8che", u"p\u00E9ch\u00E9", u"p\u00EAche", u"p\u00EAch\u00E9", u"peche", u"PECHE2",
                            u"\u00E0 la", u"a la", u"\u00C2ge", u"age", u"\u00E2g\u00E9", u"No\u00EBl", u"noel", u"na\u00EFf", u"naif"})
    words.emplace_back(w);
  TXLSSpreadsheet book(TFormatSettings::French());
  std::vector<std::string> order = ItemOrder(book, words);
  ASSERT_EQ(order.size(), words.size() + 2);
  order.erase(order.begin(), order.begin() + 2);  // the numbers
  std::string input;
  for (const std::u16string& w : words) input += U8(w) + "\n";
  const TCommandResult icu = RunPython(
      "import sys, icu\n"
      "c = icu.Collator.createInstance(icu.Locale('fr_FR'))\n"
      "words = sys.argv[1].split('\\n')[:-1]\n"
      "print('\\n'.join(sorted(words, key=c.getSortKey)))\n",
      {input});
  ASSERT_EQ(icu.ExitCode, 0) << icu.Output;
  std::string engine;
  for (const std::string& w : order) engine += w + "\n";
  EXPECT_EQ(engine, icu.Output);
}

// A filter on a row field leaves the other items out of the rows and the
// totals; their pivot items are written hidden.
TEST_F(TPivotReport, FilterOnARowField) {
  TXLSPivotTable& t = SalesTable();
  t.RowLabels().Add(t.Fields()[kRegion]);
  t.DataValues().Add(t.Fields()[kQty]);
  t.Fields()[kRegion]->Filter().AddString(u"EAST");
  t.Make();
  EXPECT_EQ(Values(t), (std::vector<std::string>{"Row Labels|Sum of Qty", "East|7", "Grand Total|7"}));
  const auto* items = t.TableDef()->Definition()->PivotFields()->PivotFieldXpgList()->Items(kRegion)->Items();
  ASSERT_NE(items, nullptr);
  std::string hidden;
  for (int32_t i = 0; i < items->ItemXpgList()->Count(); ++i) hidden += items->ItemXpgList()->Items(i)->H() ? "h" : ".";
  EXPECT_EQ(hidden, ".hh.");  // East, North, West, the default item
}

// A second Make over changed labels clears the first report's cells.
TEST_F(TPivotReport, MakeAgainReplacesTheReport) {
  TXLSPivotTable& t = SalesTable();
  t.RowLabels().Add(t.Fields()[kRegion]);
  t.RowLabels().Add(t.Fields()[kProduct]);
  t.DataValues().Add(t.Fields()[kQty]);
  t.Make();
  t.RowLabels().Remove(t.Fields()[kProduct]);
  t.Make();
  EXPECT_EQ(Values(t).size(), 5u);
  EXPECT_TRUE(Sheet().AsEmpty(7, 8)) << "the longer first report is gone";
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(7, 8), 0);
}

// Each value cell is the sum of the rows that match it, empty when none
// does and 0 when those rows hold no number: for a report whose cells are
// few among its row and column items (the diagonal) as for one whose cells
// are nearly all made (the grid), group totals and grand totals included.
TEST_F(TPivotReport, CellsOfSparseAndFullReports) {
  struct TCase {
    const char* Name;
    int32_t RowKeys, ColKeys;  // a row's keys are its index modulo these
  };
  const int32_t n = 300;
  const std::vector<TCase> cases = {{"diagonal", n, n}, {"grid", 20, 15}, {"one column", 40, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    Put({{u"A", u"B", u"C"}});
    for (int32_t i = 0; i < n; ++i) {
      Sheet().SetAsFloat(0, i + 1, i % c.RowKeys);
      Sheet().SetAsFloat(1, i + 1, i % c.ColKeys);
      if (i % 7 != 0) Sheet().SetAsFloat(2, i + 1, i + 1);
    }
    TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 2, n), Range(4, 0, 4, 0));
    t.RowLabels().Add(t.Fields()[0]);
    t.ColumnLabels().Add(t.Fields()[1]);
    t.Fields()[2]->SetFunc(xpfSum);
    t.DataValues().Add(t.Fields()[2]);
    t.Make();
    const TXLSRelCells& d = *t.DestRef();
    ASSERT_EQ(d.Rows(), 2 + c.RowKeys + 1);
    ASSERT_EQ(d.Cols(), 1 + c.ColKeys + 1);
    int32_t mismatches = 0;
    for (int32_t r = 2; r < d.Rows(); ++r)
      for (int32_t k = 1; k < d.Cols(); ++k) {
        // The row's and the column's key; -1 for a grand total.
        const int32_t rowKey = r + 1 == d.Rows() ? -1 : static_cast<int32_t>(Sheet().AsFloat(4, r));
        const int32_t colKey = k + 1 == d.Cols() ? -1 : static_cast<int32_t>(Sheet().AsFloat(4 + k, 1));
        bool matched = false;
        double sum = 0;
        for (int32_t i = 0; i < n; ++i)
          if ((rowKey < 0 || i % c.RowKeys == rowKey) && (colKey < 0 || i % c.ColKeys == colKey)) {
            matched = true;
            if (i % 7 != 0) sum += i + 1;
          }
        const bool shown = Sheet().CellType(4 + k, r) == xctFloat;
        if (shown != matched || (shown && Sheet().AsFloat(4 + k, r) != sum)) {
          if (++mismatches <= 5)
            ADD_FAILURE() << "row key " << rowKey << ", column key " << colKey << ": "
                          << (shown ? std::to_string(Sheet().AsFloat(4 + k, r)) : std::string("empty")) << ", expected "
                          << (matched ? std::to_string(sum) : std::string("empty"));
        }
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// The location covers every cell written but the report filters and the
// blank row under them: from the "Row Labels" row when there is no column
// field, from the caption row when there is one, the data values counting
// as one when there are two or more.
TEST_F(TPivotReport, LocationsByColumnFields) {
  struct TCase {
    std::vector<int32_t> Cols;
    std::vector<int32_t> Data;
    std::string Ref;
    uint32_t FirstDataRow;
  };
  const std::vector<TCase> cases = {
      {{}, {kQty}, "H3:I7", 1},
      {{}, {kQty, kNote}, "H3:J8", 2},
      {{kProduct}, {kQty}, "H3:K8", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Ref);
    Renew();
    TXLSPivotTable& t = SalesTable();
    t.ReportFilter().Add(t.Fields()[kYear]);
    t.RowLabels().Add(t.Fields()[kRegion]);
    for (int32_t f : c.Cols) t.ColumnLabels().Add(t.Fields()[f]);
    for (int32_t f : c.Data) t.DataValues().Add(t.Fields()[f]);
    t.Make();
    const auto& location = *t.TableDef()->Definition()->Location();
    EXPECT_EQ(U8(location.Ref()), c.Ref);
    EXPECT_EQ(location.FirstHeaderRow(), 1u);
    EXPECT_EQ(location.FirstDataRow(), c.FirstDataRow);
    EXPECT_EQ(location.RowPageCount(), 1u);
  }
}

TEST_F(TPivotReport, NamesCountTheSheetsTables) {
  Put(kSales);
  EXPECT_EQ(U8(Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 0, 7, 0))->Name()), "PivotTable1");
  EXPECT_EQ(U8(Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 20, 7, 20))->Name()), "PivotTable2");
  EXPECT_EQ(Pivots().Hit(7, 20), Pivots().GetItems(1));
}

// Ranges off the sheet, a source without data rows or with a header cell
// that names no field (empty or blank, one or the whole row), a report
// that would reach off the sheet or over its source are refused with the
// engine's exception, and the sheet, its tables and the workbook's caches
// stay as they were: a table whose first Make is refused leaves the lists.
TEST_F(TPivotReport, RefusalsChangeNothing) {
  Put(kSales);
  auto& tables = dynamic_cast<TCT_pivotTableDefinitions&>(Sheet().Xc12Sheet()->PivotTables());
  auto& caches = dynamic_cast<TCT_PivotCacheDefinitions&>(Book().Manager()->Workbook().PivotCaches());
  struct TCase {
    const char* Name;
    std::unique_ptr<TXLSRelCells> Source, Dest;
  };
  std::vector<TCase> cases;
  cases.push_back({"source off the sheet", Range(0, 0, 16384, 6), Range(7, 0, 7, 0)});
  cases.push_back({"destination off the sheet", Range(0, 0, 4, 6), Range(7, 1048576, 7, 1048576)});
  cases.push_back({"no data row", Range(0, 0, 4, 0), Range(7, 0, 7, 0)});
  Sheet().SetAsString(5, 0, u"  ");
  cases.push_back({"a blank header", Range(0, 0, 5, 6), Range(7, 0, 7, 0)});
  Put({{u"A", {}, u"C"}, {1.0, 2.0, 3.0}}, 0, 20);
  cases.push_back({"an empty header", Range(0, 20, 2, 21), Range(7, 0, 7, 0)});
  Put({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}, 0, 31);
  cases.push_back({"an empty header row", Range(0, 30, 2, 32), Range(7, 0, 7, 0)});
  cases.push_back({"no source", nullptr, Range(7, 0, 7, 0)});
  // The table would be listed by this sheet and written on the other.
  std::unique_ptr<TXLSRelCells> elsewhere = Book().Add()->CreateRelativeCells();
  elsewhere->SetArea(7, 0, 7, 0);
  cases.push_back({"destination on another sheet", Range(0, 0, 4, 6), std::move(elsewhere)});
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(Pivots().CreateTable(std::move(c.Source), std::move(c.Dest)), EXLSException);
    EXPECT_EQ(Pivots().Count(), 0);
    EXPECT_EQ(tables.Count(), 0);
    EXPECT_EQ(caches.Count(), 0);
  }

  // A report that would run past the last row: the cell at its start and
  // the definition stay as they were.
  Sheet().SetAsString(7, 1048574, u"keep");
  TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 1048574, 7, 1048574));
  t.RowLabels().Add(t.Fields()[kRegion]);
  t.DataValues().Add(t.Fields()[kQty]);
  EXPECT_THROW(t.Make(), EXLSException);
  EXPECT_EQ(U8(Sheet().AsString(7, 1048574)), "keep");
  EXPECT_TRUE(Sheet().AsEmpty(8, 1048575));
  EXPECT_TRUE(t.Dirty());
  EXPECT_EQ(t.TableDef()->Definition()->RowFields(), nullptr);

  // A report that would be written over its own source (from inside it, or
  // from its last cell): the source's cells stay as they were.
  const auto sourceTexts = [this] {
    std::vector<std::string> texts;
    for (int32_t r = 0; r < 7; ++r)
      for (int32_t c = 0; c < 5; ++c) texts.push_back(U8(Sheet().AsString(c, r)));
    return texts;
  };
  const std::vector<std::string> before = sourceTexts();
  for (const auto& [col, row] : {std::pair{2, 2}, std::pair{4, 6}}) {
    SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
    TXLSPivotTable& over = *Pivots().CreateTable(Range(0, 0, 4, 6), Range(col, row, col, row));
    over.RowLabels().Add(over.Fields()[kRegion]);
    over.DataValues().Add(over.Fields()[kQty]);
    EXPECT_THROW(over.Make(), EXLSException);
    EXPECT_TRUE(over.Dirty());
  }
  EXPECT_EQ(sourceTexts(), before);
  EXPECT_EQ(Pivots().Count(), 0);
  EXPECT_EQ(tables.Count(), 0);
  EXPECT_EQ(caches.Count(), 0);
  // The report refused stays alive, and a Make again is refused too.
  EXPECT_EQ(U8(t.Name()), "PivotTable1");
  EXPECT_THROW(t.Make(), EXLSException);
  EXPECT_EQ(U8(Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 0, 7, 0))->Name()), "PivotTable1");
}

// Saved, a workbook holds the tables made: not one whose Make was refused,
// nor one never made (whose cache goes unsaved with it), whichever way it
// is read.
TEST_F(TPivotReport, TablesNotMadeAreNotSaved) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXLSPivotTable& made = SalesTable();
  made.RowLabels().Add(made.Fields()[kRegion]);
  made.DataValues().Add(made.Fields()[kQty]);
  made.Make();
  TXLSPivotTable& refused = *Pivots().CreateTable(Range(0, 0, 4, 6), Range(1, 1, 1, 1));
  refused.RowLabels().Add(refused.Fields()[kProduct]);
  refused.DataValues().Add(refused.Fields()[kQty]);
  EXPECT_THROW(refused.Make(), EXLSException);
  Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 20, 7, 20));
  EXPECT_EQ(Pivots().Count(), 2);
  const fs::path file = MakeTempDir("pivot_not_made") / "made.xlsx";
  Book().SaveToFile(U16(file.string()));
  const TCommandResult py = RunPython(
      "import sys, zipfile, openpyxl\n"
      "print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'pivot' in n))\n"
      "print([(p.name, p.location.ref) for p in openpyxl.load_workbook(sys.argv[1]).worksheets[0]._pivots])\n",
      {file.string()});
  ASSERT_EQ(py.ExitCode, 0) << py.Output;
  EXPECT_EQ(py.Output,
            "['xl/pivotCache/pivotCacheDefinition1.xml', 'xl/pivotTables/_rels/pivotTable1.xml.rels', "
            "'xl/pivotTables/pivotTable1.xml']\n"
            "[('PivotTable1', 'H1:I5')]\n");
}

// FuncName of a value left at the default function reads the function Make
// computes, before Make as after it, from the source cells as they are
// then; asking leaves the cache as it was.
TEST_F(TPivotReport, DefaultFunctionReadsAsMakeComputesIt) {
  TXLSPivotTable& t = SalesTable();
  t.RowLabels().Add(t.Fields()[kRegion]);
  const auto names = [&t] {
    std::vector<std::string> out;
    for (int32_t f : {kQty, kNote, kRegion}) out.push_back(U8(t.Fields()[f]->FuncName()));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Sum", "Count", "Count"}));
  EXPECT_FALSE(t.Fields()[kNote]->CacheField()->SharedItems()->FilledFromCells());
  t.DataValues().Add(t.Fields()[kQty]);
  t.DataValues().Add(t.Fields()[kNote]);
  t.Make();
  EXPECT_EQ(names(), (std::vector<std::string>{"Sum", "Count", "Count"}));
  EXPECT_EQ(U8(Sheet().AsString(8, 1)), "Sum of Qty");
  EXPECT_EQ(U8(Sheet().AsString(9, 1)), "Count of Note");
  // Notes made mostly numbers: Sum, read before the next Make as after it.
  for (int32_t r = 1; r <= 4; ++r) Sheet().SetAsFloat(kNote, r, r);
  EXPECT_EQ(U8(t.Fields()[kNote]->FuncName()), "Sum");
  t.Make();
  EXPECT_EQ(U8(t.Fields()[kNote]->FuncName()), "Sum");
  EXPECT_EQ(U8(Sheet().AsString(9, 1)), "Sum of Note");
}

// Headers that repeat (in any letter case) and ones longer than 255
// characters name distinct fields of at most 255 characters, the
// long ones reported; captions are cut alike. Item texts keep their length.
// Saved, the cache reads back in openpyxl with one field a column under
// those names, and its long item whole.
TEST_F(TPivotReport, HeadersNameDistinctFields) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::u16string longName(300, u'h'), longItem(300, u'i');
  Put({{u"Qty", u"QTY", u"N", u"n", longName, longName, u"qty"}, {1.0, 2.0, 3.0, 4.0, 5.0, longItem, u"x"}});
  Book().Errors().SetSaveToList(true);
  TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 6, 1), Range(8, 0, 8, 0));
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < t.Fields().Count(); ++i) names.push_back(t.Fields()[i]->Name());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Qty", u"QTY2", u"N", u"n2", longName.substr(0, 255),
                                                longName.substr(0, 254) + u"2", u"qty3"}));
  const TStringList& reports = *Book().Errors().ErrorList();
  ASSERT_EQ(reports.Count(), 1);
  EXPECT_EQ(static_cast<int32_t>(reports.Objects(0)), 3201);
  EXPECT_NE(U8(reports.Strings(0)).find("A1:G2"), std::string::npos) << U8(reports.Strings(0));

  t.RowLabels().Add(t.Fields()[5]);
  t.DataValues().Add(t.Fields()[4]);
  t.Make();
  EXPECT_EQ(Sheet().AsString(8, 1), longItem);
  const std::u16string caption = Sheet().AsString(9, 0);
  EXPECT_EQ(caption, (u"Sum of " + longName).substr(0, 255));
  EXPECT_EQ(t.TableDef()->Definition()->DataFields()->DataFieldXpgList()->Items(0)->Name(), caption);

  const fs::path file = MakeTempDir("pivot_headers") / "headers.xlsx";
  Book().SaveToFile(U16(file.string()));
  const TCommandResult py = RunPython(
      "import sys, openpyxl\n"
      "p = openpyxl.load_workbook(sys.argv[1]).worksheets[0]._pivots[0]\n"
      "names = [f.name for f in p.cache.cacheFields]\n"
      "print(len(names), len(set(n.upper() for n in names)), max(len(n) for n in names))\n"
      "items = p.cache.cacheFields[5].sharedItems\n"
      "print(items.longText, [len(x.v) for x in items._fields], [len(d.name) for d in p.dataFields])\n",
      {file.string()});
  ASSERT_EQ(py.ExitCode, 0) << py.Output;
  EXPECT_EQ(py.Output, "7 7 255\nTrue [300] [255]\n");
}

// A filter on a value no row holds, on a report filter or on the row
// field: the report is empty (its headers and a grand total with no value)
// and a report filter shows the value; saved, openpyxl reads the table
// back with every item of the field hidden.
TEST_F(TPivotReport, AFilterNoRowPassesGivesAnEmptyReport) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  struct TCase {
    const char* Name;
    bool ReportFilter;
    std::vector<std::string> Values;
    std::string Read;  // location, page fields, row items; the filtered field's items
  };
  const std::vector<TCase> cases = {
      {"report filter", true, {"Region|South", "|", "Row Labels|Sum of Qty", "Grand Total|"},
       "H3:I4 [(0, None)] ['grand']\nhhh.\n"},
      {"row field", false, {"Row Labels|Sum of Qty", "Grand Total|"}, "H1:I2 [] ['grand']\nhhh.\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Renew();
    TXLSPivotTable& t = SalesTable();
    (c.ReportFilter ? t.ReportFilter() : t.RowLabels()).Add(t.Fields()[kRegion]);
    t.Fields()[kRegion]->Filter().AddString(u"South");
    if (c.ReportFilter) t.RowLabels().Add(t.Fields()[kProduct]);
    t.DataValues().Add(t.Fields()[kQty]);
    EXPECT_TRUE(t.Make());
    EXPECT_EQ(Values(t), c.Values);

    const fs::path file = MakeTempDir("pivot_empty") / "empty.xlsx";
    Book().SaveToFile(U16(file.string()));
    const TCommandResult py = RunPython(
        "import sys, openpyxl\n"
        "p = openpyxl.load_workbook(sys.argv[1]).worksheets[0]._pivots[0]\n"
        "print(p.location.ref, [(f.fld, f.item) for f in p.pageFields], [i.t for i in p.rowItems])\n"
        "print(''.join('h' if i.h else '.' for i in p.pivotFields[0].items))\n",
        {file.string()});
    ASSERT_EQ(py.ExitCode, 0) << py.Output;
    EXPECT_EQ(py.Output, c.Read);
  }
}

// A source as wide as the sheet makes one field a column, each small until
// its values are filled. A report whose column items would run past the
// last column is refused with its cells as they were; one that fits is
// laid out.
TEST_F(TPivotReport, ASourceAsWideAsTheSheet) {
  constexpr int32_t kCols = XLS_MAXCOL + 1;
  for (int32_t c = 0; c < kCols; ++c) {
    Sheet().SetAsString(c, 0, u"C" + IntToText(c));
    Sheet().SetAsFloat(c, 1, c);
    Sheet().SetAsFloat(c, 2, c + 1);
  }
  TXLSPivotTable& wide = *Pivots().CreateTable(Range(0, 0, XLS_MAXCOL, 2), Range(XLS_MAXCOL - 2, 4, XLS_MAXCOL - 2, 4));
  ASSERT_EQ(wide.Fields().Count(), kCols);
  EXPECT_EQ(U8(wide.Fields()[XLS_MAXCOL]->Name()), "C16383");
  // A field costs little until its values are filled: its value list and
  // filter start with two hash buckets, not hundreds.
  int32_t mostBuckets = 0;
  for (int32_t i = 0; i < kCols; ++i) {
    const TXLSPivotField& f = *wide.Fields()[i];
    mostBuckets = std::max({mostBuckets, f.Filter().BucketCount(),
                            f.CacheField()->SharedItems()->Store()->ValueList().BucketCount()});
  }
  EXPECT_EQ(mostBuckets, 2);
  Sheet().SetAsString(XLS_MAXCOL - 2, 4, u"keep");
  wide.ColumnLabels().Add(wide.Fields()[XLS_MAXCOL]);
  wide.DataValues().Add(wide.Fields()[0]);
  EXPECT_THROW(wide.Make(), EXLSException);  // a label column, two items and the grand total
  EXPECT_EQ(U8(Sheet().AsString(XLS_MAXCOL - 2, 4)), "keep");
  EXPECT_TRUE(Sheet().AsEmpty(XLS_MAXCOL, 5));
  EXPECT_TRUE(wide.Dirty());

  TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, XLS_MAXCOL, 2), Range(0, 10, 0, 10));
  t.RowLabels().Add(t.Fields()[XLS_MAXCOL]);
  t.DataValues().Add(t.Fields()[1]);
  t.Make();
  EXPECT_EQ(Values(t), (std::vector<std::string>{"Row Labels|Sum of C1", "16383|1", "16384|2",
                                                 "Grand Total|3"}));
  EXPECT_EQ(t.TableDef()->Definition()->PivotFields()->Count_(), uint32_t{kCols});
}

// A report that would be written over another table of the sheet (inside
// its report, filter rows included, or on the first cell of one not laid
// out yet) is refused, and the other table's cells stay as they were.
TEST_F(TPivotReport, ReportsDoNotOverlap) {
  TXLSPivotTable& first = SalesTable();
  first.ReportFilter().Add(first.Fields()[kYear]);
  first.RowLabels().Add(first.Fields()[kRegion]);
  first.DataValues().Add(first.Fields()[kQty]);
  first.Make();
  const std::vector<std::string> made = Values(first);
  Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 30, 7, 30));  // H31, not laid out
  struct TCase {
    const char* Name;
    int32_t Col, Row;
  };
  const TCase cases[] = {{"from inside the other's report", 8, 3},
                         {"over the other's filter row", 6, 0},
                         {"over the first cell of one not laid out", 6, 28}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSPivotTable& t = *Pivots().CreateTable(Range(0, 0, 4, 6), Range(c.Col, c.Row, c.Col, c.Row));
    t.RowLabels().Add(t.Fields()[kProduct]);
    t.DataValues().Add(t.Fields()[kQty]);
    EXPECT_THROW(t.Make(), EXLSException);
    EXPECT_TRUE(t.Dirty());
    EXPECT_EQ(Values(first), made);
    EXPECT_TRUE(Sheet().AsEmpty(7, 30));
  }
}

// Saved as .xlsx: openpyxl reads the tables back with their fields and
// functions, and wbtool pivots lists them.
TEST_F(TPivotReport, SavedTablesReadBack) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXLSPivotTable& a = SalesTable();
  a.RowLabels().Add(a.Fields()[kRegion]);
  a.ColumnLabels().Add(a.Fields()[kProduct]);
  a.Fields()[kQty]->SetFunc(xpfMax);
  a.DataValues().Add(a.Fields()[kQty]);
  a.Fields()[kNote]->SetFunc(xpfCountNumbers);
  a.DataValues().Add(a.Fields()[kNote]);
  a.Make();
  TXLSPivotTable& b = *Pivots().CreateTable(Range(0, 0, 4, 6), Range(7, 20, 7, 20));
  b.ReportFilter().Add(b.Fields()[kYear]);
  b.RowLabels().Add(b.Fields()[kProduct]);
  b.Fields()[kQty]->SetFunc(xpfVarp);
  b.DataValues().Add(b.Fields()[kQty]);
  b.Make();
  const fs::path dir = MakeTempDir("pivot_report");
  const fs::path file = dir / "report.xlsx";
  Book().SaveToFile(U16(file.string()));

  const TCommandResult py = RunPython(
      "import sys, zipfile, openpyxl\n"
      "print([n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'pivotCache' in n])\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for p in wb.worksheets[0]._pivots:\n"
      "    c = p.cache\n"
      "    print(p.name, p.location.ref, [f.x for f in p.rowFields], [f.x for f in p.colFields],\n"
      "          [f.fld for f in p.pageFields], [(d.name, d.fld, d.subtotal) for d in p.dataFields],\n"
      "          c.cacheSource.worksheetSource.ref, [f.name for f in c.cacheFields], c.saveData, c.recordCount)\n"
      "    for items in (p.rowItems, p.colItems):\n"
      "        print(' '.join('%s/%d/%d:%s' % (i.t, i.r, i.i, ','.join(str(x.v) for x in i.x)) for i in items))\n",
      {file.string()});
  ASSERT_EQ(py.ExitCode, 0) << py.Output;
  // The caches are saved without records, as their recordCount says.
  EXPECT_EQ(py.Output,
            "['xl/pivotCache/pivotCacheDefinition1.xml', 'xl/pivotCache/pivotCacheDefinition2.xml']\n"
            "PivotTable1 H1:N7 [0] [1, -2] [] [('Max of Qty', 2, 'max'), ('Count numbers of Note', 3, 'countNums')] "
            "A1:E7 ['Region', 'Product', 'Qty', 'Note', 'Year'] False 0\n"
            // Rows East, North, West and the grand total; columns Ink and
            // Pen by data value, then the grand totals of each.
            "data/0/0:0 data/0/0:1 data/0/0:2 grand/0/0:0\n"
            "data/0/0:0,0 data/1/1:1 data/0/0:1,0 data/1/1:1 grand/0/0:0 grand/0/1:1\n"
            "PivotTable2 H23:I26 [1] [] [4] [('Varp of Qty', 2, 'varp')] "
            "A1:E7 ['Region', 'Product', 'Qty', 'Note', 'Year'] False 0\n"
            "data/0/0:0 data/0/0:1 grand/0/0:0\n"
            "data/0/0:\n");

  const TCommandResult listed = RunCommand(ShellQuote(XLS_WBTOOL) + " pivots " + ShellQuote(file.string()));
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(listed.Output,
            "0\tH1:N7\tSheet1!A1:E7\tRegion\tProduct,\xce\xa3\t\tMax of Qty:max,Count numbers of Note:countNums\t-\n"
            "0\tH23:I26\tSheet1!A1:E7\tProduct\t\tYear\tVarp of Qty:varp\t-\n");
}

// A built table is one use of its cache, and its location and source follow
// the lines inserted before them, as a table read from a file does; a table
// whose every cell goes is deleted with its lines, and gives its cache back.
TEST_F(TPivotReport, BuiltTablesFollowTheSheetsEdits) {
  TXLSPivotTable& t = SalesTable();
  t.RowLabels().Add(t.Fields()[kRegion]);
  t.DataValues().Add(t.Fields()[kQty]);
  t.Make();
  EXPECT_EQ(t.TableDef()->Cache()->UsageCount(), 1);
  EXPECT_EQ(U8(t.TableDef()->Definition()->Location()->Ref()), "H1:I5");
  Sheet().InsertRows(0, 2);
  const fs::path file = MakeTempDir("pivot_report_follows") / "report.xlsx";
  Book().SaveToFile(U16(file.string()));
  const TCommandResult listed = RunCommand(ShellQuote(XLS_WBTOOL) + " pivots " + ShellQuote(file.string()));
  EXPECT_EQ(listed.ExitCode, 0);
  EXPECT_EQ(listed.Output, "0\tH3:I7\tSheet1!A3:E9\tRegion\t\t\tSum of Qty:sum\t-\n");
  EXPECT_EQ(U8(Sheet().AsString(7, 2)), "Row Labels");

  TCT_pivotCacheDefinition* cache = t.TableDef()->Cache();
  Sheet().DeleteRows(2, 12);
  EXPECT_EQ(dynamic_cast<TCT_pivotTableDefinitions&>(Sheet().Xc12Sheet()->PivotTables()).Count(), 0);
  EXPECT_EQ(cache->UsageCount(), 0);
  // The report object outlives its table: it still answers, and refuses to
  // lay out a table that is gone.
  EXPECT_EQ(U8(t.Name()), "PivotTable1");
  EXPECT_THROW(t.Make(), EXLSException);
}

// A table read back from its file and taken up for editing keeps its
// fields, functions and hidden items: laid out again, it writes the same
// cells; then changed, it lays out the change.
TEST_F(TPivotReport, TablesReadBackAreEdited) {
  TXLSPivotTable& a = SalesTable();
  a.ReportFilter().Add(a.Fields()[kYear]);
  a.Fields()[kYear]->Filter().AddFloat(2024);
  a.RowLabels().Add(a.Fields()[kRegion]);
  a.ColumnLabels().Add(a.Fields()[kProduct]);
  a.Fields()[kRegion]->Filter().AddString(u"East");
  a.Fields()[kRegion]->Filter().AddString(u"West");
  a.Fields()[kQty]->SetFunc(xpfMin);
  a.DataValues().Add(a.Fields()[kQty]);
  a.Make();
  const std::vector<std::string> made = Values(a);
  EXPECT_EQ(made, (std::vector<std::string>{"Year|2024||", "|||", "Min of Qty|Column Labels||", "Row Labels|Ink|Pen|Grand Total",
                                            "East|0|2|0", "West||3|3", "Grand Total|0|2|0"}));
  const fs::path file = MakeTempDir("pivot_report_edit") / "edit.xlsx";
  Book().SaveToFile(U16(file.string()));

  Renew();
  Book().LoadFromFile(U16(file.string()));
  for (int32_t r = 0; r < 7; ++r) Sheet().ClearCells(7, r, 10, r);
  auto& tables = dynamic_cast<TCT_pivotTableDefinitions&>(Sheet().Xc12Sheet()->PivotTables());
  ASSERT_EQ(tables.Count(), 1);
  TXLSPivotTable& t = *Pivots().EditTable(tables.Items(0));
  EXPECT_EQ(t.RowLabels().Count(), 1);
  EXPECT_EQ(t.ColumnLabels().Count(), 1);
  ASSERT_EQ(t.DataValues().Count(), 1);
  EXPECT_EQ(t.DataValues()[0]->Func(), xpfMin);
  t.Make();
  EXPECT_EQ(Values(t), made);

  t.ColumnLabels().Remove(t.Fields()[kProduct]);
  t.Fields()[kRegion]->Filter().Clear();
  t.Make();
  EXPECT_EQ(Values(t), (std::vector<std::string>{"Year|2024", "|", "Row Labels|Min of Qty", "East|0",
                                                 "West|3", "Grand Total|0"}));
}

// A cache two tables use cannot be taken up by one of them: its layout
// sorts the cache's items again.
TEST_F(TPivotReport, SharedCachesAreNotEdited) {
  TXLSPivotTable& a = SalesTable();
  auto& tables = dynamic_cast<TCT_pivotTableDefinitions&>(Sheet().Xc12Sheet()->PivotTables());
  xls::TCT_pivotTableDefinition* second = tables.Add();
  second->SetCache(a.TableDef()->Cache());
  a.TableDef()->Cache()->Use();
  EXPECT_THROW(Pivots().EditTable(second), EXLSException);
  EXPECT_EQ(Pivots().Count(), 1);
}

}  // namespace
}  // namespace xls::test
