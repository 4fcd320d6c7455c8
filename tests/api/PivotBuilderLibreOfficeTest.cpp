// Pivot tables a program builds over a few hundred source rows, saved as
// .xlsx and refreshed by LibreOffice: every value LibreOffice computes for
// a label path (row members, column members, data field) is the value the
// builder wrote in the cell of that path; so too for a table read back,
// taken up, changed and laid out again, for tables built in a workbook
// read from a package, and for tables over awkward headers, long texts and
// filters no row passes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PivotRefreshTestSupport.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/pivot/PivotTableDefinitions.h"
#include "workbook/pivot/XLSPivotTables.h"

namespace xls::test {
namespace {

enum : int32_t { kRegion, kProduct, kQty, kPrice, kYear };

// Region (two spellings of one region among them), product, quantity (some
// cells empty), price and year of 300 sales rows under a header row.
void PutSales(TXLSWorksheet& ASheet) {
  const char16_t* header[] = {u"Region", u"Product", u"Qty", u"Price", u"Year"};
  for (int32_t c = 0; c < 5; ++c) ASheet.SetAsString(c, 0, header[c]);
  const char16_t* regions[] = {u"North", u"South", u"East", u"west", u"West"};
  const char16_t* products[] = {u"Pen", u"Ink", u"Paper", u"Clip"};
  for (int32_t r = 1; r <= 300; ++r) {
    ASheet.SetAsString(kRegion, r, regions[(r * 7) % 5]);
    ASheet.SetAsString(kProduct, r, products[(r * 3) % 4]);
    if (r % 11 != 0) ASheet.SetAsFloat(kQty, r, double((r * 37) % 50) - 10);
    ASheet.SetAsFloat(kPrice, r, 0.25 * double((r * 13) % 40) + 1);
    ASheet.SetAsFloat(kYear, r, 2022 + r % 3);
  }
}

enum : int32_t { kTeam, kKind, kShift, kBand, kUnits, kHours, kNote };

// Team (texts differing in case, empty cells, #N/A cells), kind (some
// empty), shift (some #DIV/0!), band, units, hours (two #N/A, some texts
// and empty cells) and a note (texts only) of 120 rows under a header row.
void PutShifts(TXLSWorksheet& ASheet) {
  const char16_t* header[] = {u"Team", u"Kind", u"Shift", u"Band", u"Units", u"Hours", u"Note"};
  for (int32_t c = 0; c < 7; ++c) ASheet.SetAsString(c, 0, header[c]);
  const char16_t* teams[] = {u"Red", u"red", u"Blue", u"Green", u"GREEN"};
  const char16_t* kinds[] = {u"A", u"B", u"C"};
  for (int32_t r = 1; r <= 120; ++r) {
    if (r % 13 == 0) ASheet.SetAsError(kTeam, r, errNA);
    else if (r % 9 != 0) ASheet.SetAsString(kTeam, r, teams[(r * 7) % 5]);
    if (r % 11 != 0) ASheet.SetAsString(kKind, r, kinds[(r * 5) % 3]);
    if (r % 17 == 0) ASheet.SetAsError(kShift, r, errDiv0);
    else ASheet.SetAsString(kShift, r, r % 2 ? u"Day" : u"Night");
    ASheet.SetAsFloat(kBand, r, 1 + r % 3);
    ASheet.SetAsFloat(kUnits, r, (r * 31) % 20 + 1);
    if (r == 40 || r == 97) ASheet.SetAsError(kHours, r, errNA);
    else if (r % 23 == 0) ASheet.SetAsString(kHours, r, u"n/a");
    else if (r % 29 != 0) ASheet.SetAsFloat(kHours, r, 0.5 * ((r * 17) % 16));
    ASheet.SetAsString(kNote, r, u"n" + std::u16string(1, static_cast<char16_t>(u'0' + r % 4)));
  }
}

struct TTableCase {
  std::vector<int32_t> Rows, Cols, Filters;
  std::vector<std::pair<int32_t, TXLSPivotFunc>> Data;
};

// A sheet with a table over ASource's first ACols columns and ARows rows
// for each case; answers the number of tables made.
int32_t MakeTables(TXLSSpreadsheet& ABook, TXLSWorksheet& ASource, int32_t ACols, int32_t ARows,
                   const std::vector<TTableCase>& ACases) {
  int32_t made = 0;
  for (const TTableCase& c : ACases) {
    TXLSWorksheet& sheet = *ABook.Add();
    auto source = ASource.CreateRelativeCells();
    source->SetArea(0, 0, ACols - 1, ARows);
    auto dest = sheet.CreateRelativeCells();
    dest->SetArea(1, 2, 1, 2);
    TXLSPivotTable& t = *sheet.PivotTables().CreateTable(std::move(source), std::move(dest));
    for (int32_t f : c.Rows) t.RowLabels().Add(t.Fields()[f]);
    for (int32_t f : c.Cols) t.ColumnLabels().Add(t.Fields()[f]);
    for (int32_t f : c.Filters) t.ReportFilter().Add(t.Fields()[f]);
    for (const auto& [f, func] : c.Data) {
      t.Fields()[f]->SetFunc(func);
      t.DataValues().Add(t.Fields()[f]);
    }
    t.Make();
    ++made;
  }
  return made;
}

// Tables over the shifts: blank and error items in rows, columns and
// filters, error cells among the data under each function, two row and
// two column fields, three column fields.
const std::vector<TTableCase> kShiftCases = {
    {{kTeam}, {}, {}, {{kHours, xpfSum}}},
    {{kTeam, kKind}, {kShift, kBand}, {}, {{kUnits, xpfSum}}},
    {{kKind}, {kTeam, kShift, kBand}, {}, {{kUnits, xpfMax}}},
    {{kBand}, {kKind}, {kTeam}, {{kHours, xpfCountNumbers}, {kUnits, xpfMin}}},
    {{kShift}, {kTeam}, {}, {{kHours, xpfStdDevp}, {kUnits, xpfProduct}}},
    {{kKind}, {kShift}, {}, {{kHours, xpfCount}}},
    {{kBand, kTeam}, {}, {}, {{kHours, xpfAverage}}},
    {{kTeam}, {kBand}, {}, {{kHours, xpfMax}}},
};

// Tables over awkward input, saved to ADir/awkward_pivots.xlsx: headers
// that repeat in another letter case or are longer than field names may
// be, with item texts of 300 characters; and filters on a value no row
// holds (a report filter, a row field's), whose reports are empty.
std::filesystem::path SaveAwkwardTables(const std::filesystem::path& ADir) {
  TXLSSpreadsheet book;
  TXLSWorksheet& data = *book[0];
  const std::u16string longName(300, u'h');
  const char16_t* header[] = {u"Item", u"Qty", u"QTY", longName.c_str(), longName.c_str(), u"Region"};
  for (int32_t c = 0; c < 6; ++c) data.SetAsString(c, 0, header[c]);
  for (int32_t r = 1; r <= 40; ++r) {
    data.SetAsString(0, r, std::u16string(300, static_cast<char16_t>(u'a' + r % 4)) + IntToText(r % 3));
    data.SetAsFloat(1, r, r);
    data.SetAsFloat(2, r, r % 7);
    data.SetAsString(3, r, r % 2 ? u"odd" : u"even");
    data.SetAsFloat(4, r, 0.5 * r);
    data.SetAsString(5, r, r % 5 ? u"North" : u"South");
  }
  auto table = [&](int32_t ARow) -> TXLSPivotTable& {
    auto source = data.CreateRelativeCells();
    source->SetArea(0, 0, 5, 40);
    auto dest = data.CreateRelativeCells();
    dest->SetArea(8, ARow, 8, ARow);
    return *data.PivotTables().CreateTable(std::move(source), std::move(dest));
  };
  TXLSPivotTable& names = table(0);
  names.RowLabels().Add(names.Fields()[0]);
  names.ColumnLabels().Add(names.Fields()[3]);
  names.DataValues().Add(names.Fields()[2]);
  names.DataValues().Add(names.Fields()[4]);
  names.Make();
  TXLSPivotTable& empty = table(30);
  empty.ReportFilter().Add(empty.Fields()[5]);
  empty.Fields()[5]->Filter().AddString(u"West");
  empty.RowLabels().Add(empty.Fields()[3]);
  empty.DataValues().Add(empty.Fields()[1]);
  empty.Make();
  TXLSPivotTable& emptyRows = table(40);
  emptyRows.RowLabels().Add(emptyRows.Fields()[5]);
  emptyRows.Fields()[5]->Filter().AddString(u"West");
  emptyRows.DataValues().Add(emptyRows.Fields()[1]);
  emptyRows.Make();
  const std::filesystem::path file = ADir / "awkward_pivots.xlsx";
  book.SaveToFile(U16(file.string()));
  return file;
}

TEST(PivotBuilderLibreOffice, RefreshedTablesMeetTheBuiltCells) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::vector<TTableCase> cases = {
      {{kRegion}, {}, {}, {{kQty, xpfSum}}},
      {{kRegion, kProduct}, {}, {}, {{kQty, xpfMax}, {kPrice, xpfAverage}}},
      {{kProduct}, {kYear}, {}, {{kPrice, xpfMin}}},
      {{kRegion}, {kProduct, kYear}, {}, {{kQty, xpfCount}}},
      {{kYear}, {kRegion}, {kProduct}, {{kPrice, xpfStdDev}, {kQty, xpfVarp}}},
      {{kProduct, kRegion}, {}, {}, {{kPrice, xpfStdDevp}, {kQty, xpfVar}}},
      {{kYear}, {}, {}, {{kPrice, xpfProduct}}},
  };
  TXLSSpreadsheet book;
  PutSales(*book[0]);
  int32_t made = MakeTables(book, *book[0], 5, 300, cases);
  TXLSWorksheet& shifts = *book.Add();
  PutShifts(shifts);
  made += MakeTables(book, shifts, 7, 120, kShiftCases);
  const std::filesystem::path dir = MakeTempDir("pivot_builder_lo");
  const std::filesystem::path file = dir / "built_pivots.xlsx";
  book.SaveToFile(U16(file.string()));

  // Read back, the table of two row fields is taken up, its second row
  // field moved to the columns and laid out again.
  TXLSSpreadsheet again;
  again.LoadFromFile(U16(file.string()));
  TXLSWorksheet& sheet = *again[2];
  auto& tables = dynamic_cast<TCT_pivotTableDefinitions&>(sheet.Xc12Sheet()->PivotTables());
  ASSERT_EQ(tables.Count(), 1);
  sheet.ClearCells(0, 0, 20, 200);
  TXLSPivotTable& t = *sheet.PivotTables().EditTable(tables.Items(0));
  ASSERT_EQ(t.RowLabels().Count(), 2);
  ASSERT_TRUE(t.RowLabels().Remove(t.Fields()[kProduct]));
  t.ColumnLabels().Add(t.Fields()[kProduct]);
  t.Make();
  const std::filesystem::path edited = dir / "edited_pivots.xlsx";
  again.SaveToFile(U16(edited.string()));

  // Tables built in a workbook read from a package that holds the shifts;
  // a Count numbers over texts alone among them.
  const std::filesystem::path data = dir / "shifts.xlsx";
  {
    TXLSSpreadsheet source;
    PutShifts(*source[0]);
    source.SaveToFile(U16(data.string()));
  }
  TXLSSpreadsheet read;
  read.LoadFromFile(U16(data.string()));
  int32_t madeRead = MakeTables(read, *read[0], 7, 120, kShiftCases);
  MakeTables(read, *read[0], 7, 120, {{{kKind}, {}, {}, {{kNote, xpfCountNumbers}}}});
  read[read.Count() - 1]->SetName(u"CountText");
  const std::filesystem::path built = dir / "read_pivots.xlsx";
  read.SaveToFile(U16(built.string()));

  const std::filesystem::path awkward = SaveAwkwardTables(dir);

  // One LibreOffice refreshes them all; the Count numbers over texts is a
  // known difference. Of the awkward tables, the empty ones have no values.
  const std::vector<int32_t> met = ExpectLibreOfficeRefreshesMeetCells({file, edited, built, awkward}, kPivotRefreshKnown);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(met, (std::vector<int32_t>{made, made, madeRead, 1}));
}

// Key, sub-key and a value of seven rows: keys and cells of one number
// among them.
void PutSamples(TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow) {
  const char16_t* keys[] = {u"Key", u"a", u"a", u"b", u"c", u"c", u"d", u"d"};
  const char16_t* subs[] = {u"Sub", u"x", u"y", u"x", u"x", u"x", u"y", u"y"};
  const double values[] = {0, 1, 3, 4, 2, 5, 7, 7};
  ASheet.SetAsString(ACol + 2, ARow, u"V");
  for (int32_t r = 0; r < 8; ++r) {
    ASheet.SetAsString(ACol, ARow + r, keys[r]);
    ASheet.SetAsString(ACol + 1, ARow + r, subs[r]);
    if (r > 0) ASheet.SetAsFloat(ACol + 2, ARow + r, values[r]);
  }
}

// Tables LibreOffice refreshes where the builder wrote them: a report of
// one value without column labels starts at its "Row Labels" row, report
// filters stand one blank row above the table, with one value or two, with
// column labels or none; a sample statistic of one number is #DIV/0! as in
// LibreOffice's refresh. Beside a table made, one whose Make was refused
// (its destination inside its source) and one never made are not saved.
// After the refresh every cell of each report sheet is the one the builder
// wrote: none left behind, none moved.
TEST(PivotBuilderLibreOffice, RefreshedTablesStandWhereTheyWereWritten) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  enum : int32_t { kKey, kSub, kV };
  struct TCase {
    const char16_t* Sheet;
    TTableCase Table;
    bool Samples;
  };
  const std::vector<TCase> cases = {
      {u"OneValue", {{kRegion}, {}, {}, {{kQty, xpfSum}}}, false},
      {u"Filtered", {{kRegion}, {}, {kYear}, {{kQty, xpfSum}}}, false},
      {u"TwoFilters", {{kRegion}, {}, {kYear, kProduct}, {{kQty, xpfSum}, {kPrice, xpfAverage}}}, false},
      {u"Columns", {{kRegion}, {kProduct}, {kYear}, {{kQty, xpfMax}}}, false},
      {u"StdDev", {{kKey}, {kSub}, {}, {{kV, xpfStdDev}}}, true},
      {u"Var", {{kKey}, {}, {}, {{kV, xpfVar}}}, true},
      {u"Varp", {{kKey}, {kSub}, {}, {{kV, xpfVarp}}}, true},
  };
  TXLSSpreadsheet book;
  TXLSWorksheet& sales = *book[0];
  PutSales(sales);
  TXLSWorksheet& samples = *book.Add();
  samples.SetName(u"SampleData");
  PutSamples(samples, 0, 0);
  for (const TCase& c : cases) {
    TXLSWorksheet& sheet = *book.Add();
    sheet.SetName(c.Sheet);
    auto source = (c.Samples ? samples : sales).CreateRelativeCells();
    source->SetArea(0, 0, c.Samples ? 2 : 4, c.Samples ? 7 : 300);
    auto dest = sheet.CreateRelativeCells();
    dest->SetArea(1, 2, 1, 2);
    TXLSPivotTable& t = *sheet.PivotTables().CreateTable(std::move(source), std::move(dest));
    for (int32_t f : c.Table.Rows) t.RowLabels().Add(t.Fields()[f]);
    for (int32_t f : c.Table.Cols) t.ColumnLabels().Add(t.Fields()[f]);
    for (int32_t f : c.Table.Filters) t.ReportFilter().Add(t.Fields()[f]);
    for (const auto& [f, func] : c.Table.Data) {
      t.Fields()[f]->SetFunc(func);
      t.DataValues().Add(t.Fields()[f]);
    }
    t.Make();
  }

  // A table made, one refused over its own source and one never made.
  TXLSWorksheet& beside = *book.Add();
  beside.SetName(u"Beside");
  PutSamples(beside, 0, 0);
  auto table = [&beside](int32_t ACol, int32_t ARow) -> TXLSPivotTable& {
    auto source = beside.CreateRelativeCells();
    source->SetArea(0, 0, 2, 7);
    auto dest = beside.CreateRelativeCells();
    dest->SetArea(ACol, ARow, ACol, ARow);
    return *beside.PivotTables().CreateTable(std::move(source), std::move(dest));
  };
  TXLSPivotTable& made = table(5, 0);
  made.RowLabels().Add(made.Fields()[kKey]);
  made.DataValues().Add(made.Fields()[kV]);
  made.Make();
  TXLSPivotTable& refused = table(1, 1);
  refused.RowLabels().Add(refused.Fields()[kSub]);
  refused.DataValues().Add(refused.Fields()[kV]);
  EXPECT_THROW(refused.Make(), EXLSException);
  table(5, 20);
  EXPECT_EQ(beside.PivotTables().Count(), 2) << "the table made and the one not made yet";

  const std::filesystem::path dir = MakeTempDir("pivot_builder_lo_places");
  const std::filesystem::path file = dir / "placed_pivots.xlsx";
  book.SaveToFile(U16(file.string()));

  // The values by label path, as the other tests compare them.
  // (A sample statistic of one number is a known difference: LibreOffice
  // shows #VALUE! where the builder writes #DIV/0!.)
  const std::vector<int32_t> met = ExpectLibreOfficeRefreshesMeetCells({file}, kPivotRefreshKnown);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(met, (std::vector<int32_t>{static_cast<int32_t>(cases.size()) + 1 - 2}));
  // Cell by cell, every sheet with a table: each cell LibreOffice leaves
  // or writes is one the builder wrote, at the same place, with the same
  // number; LibreOffice's captions are its own ("Total Result" for "Grand
  // Total", ...), an item its first member in another letter case, and its
  // error for a sample statistic of one number #VALUE!, an error still.
  const TCommandResult sheets = RunOracle(
      "lo_pivot_facts.py", {"--refresh-sheets", LibreOfficeProfile(dir / "sheets").string(), file.string()}, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(sheets);
  ASSERT_EQ(sheets.ExitCode, 0) << sheets.Output;
  const auto number = [](const std::string& AText) {
    char* end = nullptr;
    std::strtod(AText.c_str(), &end);
    return !AText.empty() && *end == '\0';
  };
  std::vector<std::string> counts, faults;
  int32_t captions = 0;
  for (const std::string& line : SplitLines(sheets.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() == 4 && f[2] == "cells") {
      counts.push_back(f[1]);
      continue;
    }
    const std::string held = f.size() > 2 ? f[2] : "", shown = f.size() > 3 ? f[3] : "";
    const bool fault = held.empty() || shown.empty() || number(held) || number(shown) ||
                       held.starts_with("#") != shown.starts_with("#");
    if (fault) faults.push_back(line);
    else ++captions;
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"OneValue", "Filtered", "TwoFilters", "Columns", "StdDev", "Var", "Varp",
                                              "Beside"}));
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_GT(captions, 0) << "LibreOffice's captions are its own";
}

}  // namespace
}  // namespace xls::test
