// The lists the gathering functions share: one per level of nesting, the
// room of large ones kept only while a calculation holds them.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSNumberScratch.h"
#include "workbook/formula/XLSValueStack.h"

namespace xls {
namespace number_scratch_test {

TEST(NumberScratch, NestedLeasesNeverShareAList) {
  TXLSNumberScratch scratch;
  std::vector<std::unique_ptr<TXLSNumberScratch::TLease>> leases;
  // Two levels past those the scratch keeps lists for.
  for (size_t i = 0; i < TXLSNumberScratch::kLevels + 2; ++i) {
    leases.push_back(std::make_unique<TXLSNumberScratch::TLease>(scratch));
    EXPECT_TRUE(leases.back()->List().empty());
    leases.back()->List().assign(i + 1, static_cast<double>(i));
  }
  EXPECT_EQ(scratch.Depth(), TXLSNumberScratch::kLevels + 2);
  for (size_t i = 0; i < leases.size(); ++i)
    EXPECT_EQ(leases[i]->List(), std::vector<double>(i + 1, static_cast<double>(i))) << "level " << i;
  // A lease ended by an exception gives its level back.
  try {
    TXLSNumberScratch::TLease inner(scratch);
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(scratch.Depth(), TXLSNumberScratch::kLevels + 2);
  leases.clear();
  EXPECT_EQ(scratch.Depth(), 0u);
  // The next lease of a level starts empty.
  TXLSNumberScratch::TLease again(scratch);
  EXPECT_TRUE(again.List().empty());
}

TEST(NumberScratch, LargeListsKeepTheirRoomOnlyWhileHeld) {
  constexpr size_t kLarge = TXLSNumberScratch::kKeptNumbers + 1;
  TXLSNumberScratch scratch;
  // Not held: a large list goes back when its lease ends, a small one stays.
  {
    TXLSNumberScratch::TLease large(scratch);
    large.List().resize(kLarge);
    TXLSNumberScratch::TLease small(scratch);
    small.List().resize(10);
  }
  EXPECT_GE(scratch.Capacity(), 10u);
  EXPECT_LT(scratch.Capacity(), kLarge);
  // Held: kept from one lease to the next, given back when holding ends,
  // except by a list a lease still stands on.
  scratch.SetHolding(true);
  { TXLSNumberScratch::TLease(scratch).List().resize(kLarge); }
  EXPECT_GE(scratch.Capacity(), kLarge);
  {
    TXLSNumberScratch::TLease outer(scratch);
    outer.List().resize(kLarge);
    scratch.SetHolding(false);
    EXPECT_EQ(outer.List().size(), kLarge);
    EXPECT_GE(scratch.Capacity(), kLarge);
  }
  EXPECT_LT(scratch.Capacity(), kLarge);
}

// A calculation: the gathering formulas give their own answers whatever
// ran before them, and the workbook keeps no large list afterwards.
TEST(NumberScratch, CalculationKeepsNoLargeListAfterwards) {
  constexpr int32_t kRows = 300000;
  test::TEvalTestWorkbook book;
  TXLSFormulaHandler handler(book.Manager);
  for (int32_t row = 0; row < kRows; ++row) book.Cells().StoreFloat(0, row, 0, row + 1);
  const auto formula = [&](const char16_t* ACell, const char16_t* AText) {
    test::PutFormula(book, handler, ACell, AText);
  };
  formula(u"B1", u"MEDIAN(A1:A300000)");
  formula(u"B2", u"MEDIAN(A1:A3)");
  formula(u"B3", u"LARGE(A1:A300000,B2)");
  formula(u"B4", u"MEDIAN(B1:B3,A1:A2)");
  handler.Calculate();
  const auto value = [&](int32_t ARow) {
    TXLSFormulaValue v;
    ReadCellValue(&book.Cells(), 1, ARow, v);
    return v.ValType == xfvtFloat ? v.vFloat : -1.0;
  };
  EXPECT_EQ(value(0), 150000.5);
  EXPECT_EQ(value(1), 2.0);
  EXPECT_EQ(value(2), 299999.0);
  // 1, 2, 2, 150000.5, 299999.
  EXPECT_EQ(value(3), 2.0);
  EXPECT_LT(handler.Evaluator().Stack().NumberScratch().Capacity(), static_cast<size_t>(kRows));
}

}  // namespace number_scratch_test
}  // namespace xls
