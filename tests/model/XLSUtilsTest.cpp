#include "workbook/model/XLSUtils.h"

#include <gtest/gtest.h>

namespace xls {
namespace {

TEST(AdjustSpanForDelete, SpanFiveToTen) {
  struct Case {
    int32_t A, B;
    bool Survives;
    int32_t First, Last;
  };
  const Case cases[] = {
      {1, 2, true, 3, 8},    // before the span
      {3, 6, true, 3, 6},    // covers the start
      {5, 6, true, 5, 8},    // covers the start exactly
      {7, 8, true, 5, 8},    // inside
      {9, 12, true, 5, 8},   // covers the end
      {5, 10, false, 5, 10}, // the whole span
      {4, 11, false, 5, 10},
      {11, 12, true, 5, 10}, // after the span
  };
  for (const auto& c : cases) {
    int32_t first = 5, last = 10;
    EXPECT_EQ(AdjustSpanForDelete(first, last, c.A, c.B), c.Survives) << c.A << ".." << c.B;
    EXPECT_EQ(first, c.First) << c.A << ".." << c.B;
    EXPECT_EQ(last, c.Last) << c.A << ".." << c.B;
  }
}

}  // namespace
}  // namespace xls
