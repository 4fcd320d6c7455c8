// Pivot tables a program builds over a few hundred source rows, saved as
// .xlsx and refreshed by LibreOffice: every value LibreOffice computes for
// a label path (row members, column members, data field) is the value the
// builder wrote in the cell of that path; so too for a table read back,
// taken up, changed and laid out again.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PivotRefreshTestSupport.h"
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

struct TTableCase {
  std::vector<int32_t> Rows, Cols, Filters;
  std::vector<std::pair<int32_t, TXLSPivotFunc>> Data;
};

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
  TXLSWorksheet& data = *book[0];
  PutSales(data);
  int32_t made = 0;
  for (const TTableCase& c : cases) {
    TXLSWorksheet& sheet = *book.Add();
    auto source = data.CreateRelativeCells();
    source->SetArea(0, 0, 4, 300);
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
  const std::filesystem::path file = MakeTempDir("pivot_builder_lo") / "built_pivots.xlsx";
  book.SaveToFile(U16(file.string()));
  EXPECT_EQ(ExpectLibreOfficeRefreshMeetsCells(file, kPivotRefreshKnown), made);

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
  const std::filesystem::path edited = file.parent_path() / "edited_pivots.xlsx";
  again.SaveToFile(U16(edited.string()));
  EXPECT_EQ(ExpectLibreOfficeRefreshMeetsCells(edited, kPivotRefreshKnown), made);
}

}  // namespace
}  // namespace xls::test
