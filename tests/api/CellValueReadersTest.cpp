// The one table of cell values (support/CellValueCases.h) read through
// every reader that used to tell the store's cell types apart by itself:
// the worksheet's typed getters, a range's values and shared items, and a
// pivot table's cache and row labels. Each answers from the cell's one
// value, and the cache and the labels make the same items of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/CellValueCases.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSSharedItemsValues.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/pivot/XLSPivotTables.h"

namespace xls {
namespace {

using test::CellValueCases;
using test::TCellValueCase;

// The item a case makes in a pivot cache: a number a date when shown as
// one, each error and each text (the empty one too) an item of its own,
// a blank cell and no cell the blank item.
TXLSSharedItemsValueType ItemOf(const TCellValueCase& ACase) {
  switch (ACase.Kind) {
    case xcvNumber: return ACase.Date ? xsivtDate : xsivtNumeric;
    case xcvText: return xsivtString;
    case xcvError: return xsivtError;
    case xcvBoolean: return xsivtBoolean;
    default: return xsivtBlank;
  }
}

std::string ItemKey(const TXLSSharedItemsValueBase& AValue) {
  return std::to_string(AValue.Type_()) + ":" + U8(AValue.AsIdString());
}

class CellValueReaders : public ::testing::Test {
protected:
  // Column ACol holds every case from row 1 down, under a header.
  void PutCases(int32_t ACol) {
    TXLSWorksheet& sheet = *Book[0];
    sheet.SetAsString(ACol, 0, u"Field" + std::u16string(1, char16_t(u'A' + ACol)));
    const std::vector<TCellValueCase>& cases = CellValueCases();
    TXLSCmdFormat& cmd = Book.CmdFormat();
    for (size_t i = 0; i < cases.size(); ++i) {
      const int32_t row = static_cast<int32_t>(i) + 1;
      test::PutCellValueCase(sheet.Xc12Sheet()->Cells(), cases[i], ACol, row, 0);
      if (!cases[i].Date) continue;
      cmd.BeginEdit(&sheet);
      cmd.Number().SetFormat(u"yyyy-mm-dd");
      cmd.Apply(ACol, row);
    }
  }
  TXLSSpreadsheet Book;
};

TEST_F(CellValueReaders, TypedGettersAndRangesAnswerEachCasesValue) {
  PutCases(0);
  TXLSWorksheet& sheet = *Book[0];
  auto range = sheet.CreateRelativeCells(u"A1:A20");
  const std::vector<TCellValueCase>& cases = CellValueCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCellValueCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    const int32_t row = static_cast<int32_t>(i) + 1;
    EXPECT_EQ(sheet.Value(0, row).Kind(), c.Kind);
    EXPECT_EQ(range->GetValue(0, row).Kind(), c.Kind);
    EXPECT_EQ(sheet.GetIsDateTime(0, row), c.Date);

    std::u16string shown;
    switch (c.Kind) {
      case xcvNumber: shown = c.Date ? u"45000" : u"2.5"; break;
      case xcvText: shown = c.Text; break;
      case xcvError: shown = CellErrorToErrorText(c.Error); break;
      case xcvBoolean: shown = u"TRUE"; break;
      default: break;
    }
    EXPECT_EQ(sheet.AsString(0, row), shown);
    EXPECT_EQ(range->GetAsString(0, row), shown);
    EXPECT_EQ(sheet.AsFloat(0, row), c.Kind == xcvNumber ? c.Number : 0);
    EXPECT_EQ(range->GetAsFloat(0, row), c.Kind == xcvNumber ? c.Number : 0);
    EXPECT_EQ(range->GetAsError(0, row), c.Error);
    EXPECT_EQ(range->GetAsBoolean(0, row), c.Boolean);
    if (c.Kind == xcvError)
      EXPECT_EQ(sheet.AsError(0, row), c.Error);
    else
      EXPECT_THROW(sheet.AsError(0, row), EXLSException);
    if (c.Kind == xcvBoolean)
      EXPECT_TRUE(sheet.AsBoolean(0, row));
    else
      EXPECT_THROW(sheet.AsBoolean(0, row), EXLSException);

    const std::unique_ptr<TXLSSharedItemsValue> item = range->GetAsSharedItem(0, row);
    if (c.Kind == xcvEmpty) {
      EXPECT_EQ(item, nullptr) << "no cell, no value";
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Type_(), ItemOf(c));
    EXPECT_TRUE(range->Equal(0, row, *item)) << "a cell equals the item it gives";
  }
}

// A plain number and a constant text are read without making the cell's
// value: every stored form of a number, and texts of several lengths and
// forms, answer exactly what the value does. A constant text shows as
// itself when formulas are shown; a formula's text result does not.
TEST_F(CellValueReaders, NumbersOfEveryFormAndSharedTextsReadAsTheirValue) {
  TXLSWorksheet& sheet = *Book[0];
  TXLSCellMMU& cells = sheet.Xc12Sheet()->Cells();
  const double inf = std::numeric_limits<double>::infinity();
  const double numbers[] = {0,    7,     -128,  127,    -129, 32767, -32768,   40000, 2147483647.0, -2147483646.0,
                            12.34, -12.34, 1.2345, 0.15625, 0.1, -0.5, 1e300, -0.0, 1e-9, inf, -inf,
                            std::numeric_limits<double>::quiet_NaN()};
  const std::u16string texts[] = {u"", u"a", u"ISRC000", u"ISRC0000", u"ISRC0000123", u"caf\u00E9\u00FF",
                                  u"\u20AC and more than eight", std::u16string(100, u'x')};
  int32_t row = 0;
  for (const double number : numbers) {
    SCOPED_TRACE(number);
    cells.StoreFloat(0, row, 0, number);
    ASSERT_EQ(sheet.CellType(0, row), xctFloat);
    EXPECT_EQ(std::bit_cast<uint64_t>(sheet.AsFloat(0, row)), std::bit_cast<uint64_t>(number));
    EXPECT_EQ(std::bit_cast<uint64_t>(sheet.AsFloat(0, row)), std::bit_cast<uint64_t>(sheet.Value(0, row).Number()));
    ++row;
  }
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(U8(text));
    cells.StoreString(0, row, 0, text);
    ASSERT_EQ(sheet.CellType(0, row), xctString);
    EXPECT_EQ(sheet.AsString(0, row), text);
    EXPECT_EQ(sheet.AsString(0, row), sheet.Value(0, row).Text());
    Book.SetShowFormulas(true);
    EXPECT_EQ(sheet.AsString(0, row), text);
    Book.SetShowFormulas(false);
    ++row;
  }
  // A text that reads as a number: AsFloat converts it, as before.
  cells.StoreString(0, row, 0, u" 2.5 ");
  EXPECT_EQ(sheet.AsFloat(0, row), 2.5);
  ++row;
  cells.AddFormula(0, row, 0, u"A1&\"\"", std::u16string(u"pear"));
  EXPECT_EQ(sheet.AsString(0, row), u"pear");
  Book.SetShowFormulas(true);
  EXPECT_EQ(sheet.AsString(0, row), sheet.AsFormula(0, row));
  EXPECT_NE(sheet.AsString(0, row), u"pear");
  Book.SetShowFormulas(false);
}

// A table whose row field is column A and whose column B, no field of the
// report, holds the same cells: the labels of A and the cache of B are the
// items each case gives, and no other.
TEST_F(CellValueReaders, PivotCacheAndLabelsMakeTheSameItems) {
  PutCases(0);
  PutCases(1);
  TXLSWorksheet& sheet = *Book[0];
  const int32_t rows = static_cast<int32_t>(CellValueCases().size());
  sheet.SetAsString(2, 0, u"N");
  for (int32_t r = 1; r <= rows; ++r) sheet.SetAsFloat(2, r, 1);
  auto source = sheet.CreateRelativeCells();
  source->SetArea(0, 0, 2, rows);
  auto dest = sheet.CreateRelativeCells();
  dest->SetArea(5, 1, 5, 1);
  TXLSPivotTable& t = *sheet.PivotTables().CreateTable(std::move(source), std::move(dest));
  t.RowLabels().Add(t.Fields()[0]);
  t.Fields()[2]->SetFunc(xpfSum);
  t.DataValues().Add(t.Fields()[2]);
  t.Make();

  std::vector<std::string> want;
  for (const TCellValueCase& c : CellValueCases()) {
    const std::string key = std::to_string(ItemOf(c)) + ":" +
                            (c.Kind == xcvNumber   ? (c.Date ? "45000" : "2.5")
                             : c.Kind == xcvText    ? U8(c.Text)
                             : c.Kind == xcvError   ? U8(CellErrorToErrorText(c.Error))
                             : c.Kind == xcvBoolean ? "TRUE"
                                                    : "BLANK");
    if (std::find(want.begin(), want.end(), key) == want.end()) want.push_back(key);
  }
  std::sort(want.begin(), want.end());
  for (int32_t field : {0, 1}) {
    SCOPED_TRACE(field == 0 ? "labels" : "cache");
    const TXLSSharedItemsValuesHash& store = *t.Fields()[field]->CacheField()->SharedItems()->Store();
    std::vector<std::string> got;
    for (int32_t i = 0; i < store.ValueList().Count(); ++i) got.push_back(ItemKey(*store.ValueList()[i]));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(store.ErrorCount(), 2);
    EXPECT_EQ(store.StringCount(), 2) << "\"pear\" and the empty text";
    EXPECT_EQ(store.BlankCount(), 1) << "the blank cell and the missing one";
  }
}

}  // namespace
}  // namespace xls
