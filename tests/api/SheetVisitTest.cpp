// The cell a getter found last is answered again without a lookup: every
// change of the sheet between two getters must show, never the cell as it
// was found.

#include <gtest/gtest.h>

#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {
namespace {

TEST(SheetVisit, AChangeBetweenTwoGettersShowsAtOnce) {
  TXLSSpreadsheet book;
  TXLSWorksheet& sheet = *book[0];
  sheet.SetAsFloat(1, 1, 2.5);
  sheet.SetAsString(2, 1, u"texte");
  ASSERT_EQ(sheet.CellType(1, 1), xctFloat);

  // Another kind of value at the same cell.
  sheet.SetAsString(1, 1, u"autre");
  EXPECT_EQ(sheet.CellType(1, 1), xctString);
  EXPECT_EQ(sheet.AsString(1, 1), u"autre");
  // The cell cleared.
  sheet.ClearCell(1, 1);
  EXPECT_EQ(sheet.CellType(1, 1), xctNone);
  // Rows inserted above: the cell moved down, its place is empty.
  ASSERT_EQ(sheet.AsString(2, 1), u"texte");
  sheet.InsertRows(0, 2);
  EXPECT_EQ(sheet.CellType(2, 1), xctNone);
  EXPECT_EQ(sheet.AsString(2, 3), u"texte");
  // Columns deleted: the cell moved left.
  ASSERT_EQ(sheet.CellType(2, 3), xctString);
  sheet.DeleteColumns(0, 1);
  EXPECT_EQ(sheet.CellType(2, 3), xctNone);
  EXPECT_EQ(sheet.AsString(0, 3), u"texte");
  // The whole workbook cleared, then a new cell elsewhere.
  ASSERT_EQ(sheet.CellType(0, 3), xctString);
  book.Clear(1);
  book[0]->SetAsFloat(5, 5, 1);
  EXPECT_EQ(book[0]->CellType(0, 3), xctNone);
  EXPECT_EQ(book[0]->AsFloat(5, 5), 1);
}

}  // namespace
}  // namespace xls
