// A pivot cache and report over cells of every kind, against LibreOffice:
// the shared items LibreOffice fills its cache with when it makes a table
// (every error an item of its own, an empty text a text item beside the
// blank one) are the items the engine's cache and row labels make of the
// same cells. (LibreOffice names the blank and the empty text's members
// alike, so a comparison of reports by their labels can not tell the two
// apart: the items are compared.)

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/pivot/PivotTableDefinitions.h"
#include "workbook/pivot/XLSPivotTables.h"

namespace xls::test {
namespace {

// A field's items, sorted, as kind and value. LibreOffice keeps neither
// Boolean nor date items (a date is its number, TRUE the number 1), so
// those count as the numbers they are.
std::vector<std::string> ItemsOf(TXLSPivotTable& ATable, int32_t AField) {
  const TXLSSharedItemsValuesHash& store = *ATable.Fields()[AField]->CacheField()->SharedItems()->Store();
  std::vector<std::string> items;
  for (int32_t i = 0; i < store.ValueList().Count(); ++i) {
    const TXLSSharedItemsValueBase& v = *store.ValueList()[i];
    switch (v.Type_()) {
      case xsivtBoolean: items.push_back(v.AsBoolean() ? "n:1" : "n:0"); break;
      case xsivtNumeric:
      case xsivtDate: items.push_back("n:" + U8(v.AsIdString())); break;
      case xsivtString: items.push_back("s:" + U8(v.AsString())); break;
      case xsivtError: items.push_back("e:" + U8(v.AsIdString())); break;
      case xsivtBlank: items.push_back("m"); break;
    }
  }
  std::sort(items.begin(), items.end());
  return items;
}

TEST(PivotCellKindsLibreOffice, CacheAndLabelsMakeTheItemsLibreOfficeMakes) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::filesystem::path dir = MakeTempDir("pivot_cell_kinds_lo");
  const std::filesystem::path made = dir / "cell_kinds.xlsx";
  const TCommandResult r =
      RunOracle("make_pivot_cell_kinds_libreoffice.py", {made.string(), LibreOfficeProfile(dir).string()}, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(r);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;

  TXLSSpreadsheet book;
  book.LoadFromFile(U16(made.string()));
  TXLSWorksheet& sheet = *book[0];
  auto& tables = dynamic_cast<TCT_pivotTableDefinitions&>(sheet.Xc12Sheet()->PivotTables());
  ASSERT_EQ(tables.Count(), 1);
  TXLSPivotTable& t = *sheet.PivotTables().EditTable(tables.Items(0));
  ASSERT_EQ(t.Fields().Count(), 3);
  // What LibreOffice filled its cache with: Key is the row field, Same
  // holds the same cells and is no field of the report.
  const std::vector<std::string> shown = ItemsOf(t, 0);
  ASSERT_EQ(shown, (std::vector<std::string>{"e:#DIV/0!", "e:#N/A", "m", "n:2.5", "n:45000", "s:", "s:pear"}));
  ASSERT_EQ(ItemsOf(t, 1), shown);

  // The engine lays the report out again, every item shown (LibreOffice
  // writes some items of its own tables hidden): the labels make Key's
  // items, the cache fill Same's.
  sheet.ClearCells(5, 0, 10, 30);
  t.Fields()[0]->Filter().Clear();
  t.Make();
  EXPECT_EQ(ItemsOf(t, 0), shown) << "the row labels";
  EXPECT_EQ(ItemsOf(t, 1), shown) << "the cache";
}

}  // namespace
}  // namespace xls::test
