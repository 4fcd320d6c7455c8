// A cell's value read once from the cell store: the table of cases as
// constants and as cached formula results, each kind answering its own
// value and nothing of the others, texts in place (a constant's by its
// shared-string slot); and the store's own readers that answer from it.

#include <gtest/gtest.h>

#include "CellStoreSupport.h"
#include "support/CellValueCases.h"

namespace xls {
namespace {

using test::CellValueCases;
using test::TCellValueCase;

class CellValue : public test::TCellStoreFixture {};

TEST_F(CellValue, EveryCaseReadsAsItsKindAndValue) {
  const std::vector<TCellValueCase>& cases = CellValueCases();
  for (size_t i = 0; i < cases.size(); ++i) PutCellValueCase(Cells, cases[i], 0, static_cast<int32_t>(i), 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCellValueCase& c = cases[i];
    SCOPED_TRACE(c.Name);
    const int32_t row = static_cast<int32_t>(i);
    const TXLSCellValue v = Cells.Value(0, row);
    EXPECT_EQ(v.Kind(), c.Kind);
    EXPECT_EQ(v.IsEmpty(), c.Kind == xcvEmpty);
    EXPECT_EQ(v.FromFormula(), c.Formula);
    EXPECT_EQ(v.Number(), c.Kind == xcvNumber ? c.Number : 0);
    EXPECT_EQ(v.Text(), c.Text);
    EXPECT_EQ(v.TextLength(), static_cast<int32_t>(c.Text.size()));
    EXPECT_EQ(v.IsEmptyText(), c.Kind == xcvText && c.Text.empty());
    EXPECT_EQ(v.Error(), c.Error);
    EXPECT_EQ(v.Boolean(), c.Boolean);
    if (c.Kind == xcvText && !c.Formula) {
      ASSERT_GE(v.SSTIndex(), 0);
      EXPECT_EQ(SST.ItemText(v.SSTIndex()), c.Text);
    } else {
      EXPECT_EQ(v.SSTIndex(), -1) << "only a constant's text has a slot";
    }

    // The store's readers of numbers and texts answer from the same value.
    double number = -1;
    bool empty = false;
    EXPECT_EQ(Cells.AsFloat(0, row, number, empty), c.Error);
    EXPECT_EQ(number, c.Kind == xcvNumber ? c.Number : 0);
    EXPECT_EQ(empty, c.Kind != xcvNumber && c.Kind != xcvError);
    std::u16string text = u"?";
    const bool shown = Cells.AsString(0, row, text, TFormatSettings());
    EXPECT_EQ(shown, c.Kind != xcvEmpty && c.Kind != xcvBlank);
    if (c.Kind == xcvText) EXPECT_EQ(text, c.Text);
    if (c.Kind == xcvError) EXPECT_EQ(text, CellErrorToErrorText(c.Error));
  }
  Check();
}

TEST_F(CellValue, OnlyTheKindsOwnValueIsAnswered) {
  const TXLSCellValue none;
  EXPECT_EQ(none.Kind(), xcvEmpty);
  EXPECT_EQ(none.Text(), u"");
  EXPECT_FALSE(none.IsEmptyText()) << "no cell is no empty text";
  const TXLSCellValue error = TXLSCellValue::OfError(errRef);
  EXPECT_EQ(error.Number(), 0);
  EXPECT_FALSE(error.Boolean());
  EXPECT_EQ(error.TextLength(), 0);
  const TXLSCellValue number = TXLSCellValue::OfNumber(1, true);
  EXPECT_EQ(number.Error(), errUnknown);
  EXPECT_FALSE(number.Boolean()) << "a 1 is no TRUE";
  EXPECT_TRUE(number.FromFormula());
}

// Every compact form of a number the store chooses reads back as the number
// stored; a text of 8-bit characters in the table as its units.
TEST_F(CellValue, NumbersOfEveryStoredFormAndTextsOfEitherWidth) {
  const double numbers[] = {0, -7, 300, 70000, 12.34, 1.2345, 1e300, -0.0};
  for (int32_t i = 0; i < 8; ++i) Cells.StoreFloat(1, i, 0, numbers[i]);
  for (int32_t i = 0; i < 8; ++i) {
    const TXLSCellValue v = Cells.Value(1, i);
    ASSERT_EQ(v.Kind(), xcvNumber);
    EXPECT_EQ(v.Number(), numbers[i]);
  }
  const std::u16string wide = u"\u00e9t\u00e9 \u4e2d";
  Cells.StoreString(2, 0, 0, u"plain");
  Cells.StoreString(2, 1, 0, wide);
  Cells.AddFormula(2, 2, 0, u"A1", wide);
  EXPECT_EQ(Cells.Value(2, 0).Text(), u"plain");
  EXPECT_EQ(Cells.Value(2, 1).Text(), wide);
  EXPECT_EQ(Cells.Value(2, 2).Text(), wide);
  EXPECT_EQ(Cells.Value(2, 2).TextLength(), static_cast<int32_t>(wide.size()));
}

}  // namespace
}  // namespace xls
