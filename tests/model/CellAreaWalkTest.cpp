// The walk over the existing cells of a rectangle, block by block: it must
// give exactly the cells a search cell by cell finds, in row and column
// order, with the same items.

#include "workbook/model/XLSCellAreaWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CellStoreSupport.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {
namespace {

struct CellAreaWalk : test::TCellStoreFixture {
  // Row, column of every cell stored, in walk order.
  std::set<std::pair<int32_t, int32_t>> Stored;

  void Put(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle = 0) {
    Cells.StoreFloat(ACol, ARow, AStyle, AValue);
    Stored.emplace(ARow, ACol);
  }

  CellAreaWalk() {
    // Runs of one code, of mixed codes and sizes (with and without a
    // format), gaps shorter and longer than a gap byte holds, extended
    // items, rows at the edges of blocks and of the sheet, and a row with a
    // header only.
    for (int32_t col = 0; col < 10; ++col) Put(col, 0, col);             // a run of small integers
    Put(10, 0, 1000.5, 2);                                                // cents, formatted
    Put(11, 0, 3.0e9);                                                    // a double
    Put(300, 0, -7);                                                      // after a gap of 288
    Put(XLS_MAXCOL, 0, 1.25);
    for (int32_t row = 250; row < 262; ++row) Put(row % 3, row, row * 0.5);  // across a block edge
    Cells.StoreString(4, 255, 0, u"text");
    Stored.emplace(255, 4);
    Cells.StoreBoolean(5, 255, 0, true);
    Stored.emplace(255, 5);
    Cells.StoreError(6, 255, 0, errNA);
    Stored.emplace(255, 6);
    Cells.StoreBlank(7, 255, 3);
    Stored.emplace(255, 7);
    Cells.AddFormula(8, 255, u"=1+1", 2.0);
    Stored.emplace(255, 8);
    Cells.AddFormula(9, 255, 0, u"=\"x\"", std::u16string(u"x"));
    Stored.emplace(255, 9);
    Put(10, 255, std::numeric_limits<double>::infinity());
    Cells.SetRowStyle(600, 1);  // a row vector without cells
    Put(2, 70000, 42);
    Put(16000, 70000, 43);
    Put(0, XLS_MAXROW, 1);
    Put(XLS_MAXCOL, XLS_MAXROW, 2);
    Cells.CalcDimensions();
  }

  // The cells the walk of a rectangle gives, checked item by item against
  // FindCell.
  std::vector<std::pair<int32_t, int32_t>> Walk(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (TXLSCellAreaWalk walk(Cells, ACol1, ARow1, ACol2, ARow2); walk.Next();) {
      cells.emplace_back(walk.Row(), walk.Col());
      const TXLSCellItem found = Cells.FindCell(walk.Col(), walk.Row());
      EXPECT_EQ(walk.Item().Data, found.Data) << walk.Col() << "," << walk.Row();
      EXPECT_EQ(walk.Item().XLate, found.XLate) << walk.Col() << "," << walk.Row();
      double number = 0.0;
      const bool isNumber = Cells.CellType(found) == xctFloat;
      EXPECT_EQ(walk.Number(number), isNumber) << walk.Col() << "," << walk.Row();
      if (isNumber) {
        const double stored = Cells.GetFloat(found);
        EXPECT_TRUE(number == stored || (std::isnan(number) && std::isnan(stored)));
      }
      EXPECT_EQ(walk.IsBlank(), Cells.GetBlank(found));
    }
    return cells;
  }

  // What ForEachCell gives for a rectangle, each cell as row, column and
  // its number (NaN for a cell handed over as another cell), next to what
  // the walk cell by cell gives for the same: finite plain numbers as
  // numbers, every other cell but a blank one as another cell.
  using TSeen = std::vector<std::tuple<int32_t, int32_t, double>>;
  std::pair<TSeen, TSeen> WalkBoth(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    const double other = std::numeric_limits<double>::quiet_NaN();
    TSeen expected;
    for (TXLSCellAreaWalk walk(Cells, ACol1, ARow1, ACol2, ARow2); walk.Next();) {
      double number = 0.0;
      if (walk.Number(number) && std::isfinite(number))
        expected.emplace_back(walk.Row(), walk.Col(), number);
      else if (!walk.IsBlank())
        expected.emplace_back(walk.Row(), walk.Col(), other);
    }
    TSeen got;
    TXLSCellAreaWalk walk(Cells, ACol1, ARow1, ACol2, ARow2);
    // A number carries no position: it is the next cell after the last
    // one given that is not blank.
    std::pair<int32_t, int32_t> last{-1, -1};
    const auto nextGiven = [&]() {
      for (TXLSCellAreaWalk probe(Cells, ACol1, ARow1, ACol2, ARow2); probe.Next();)
        if (std::make_pair(probe.Row(), probe.Col()) > last && !probe.IsBlank()) {
          last = {probe.Row(), probe.Col()};
          return;
        }
    };
    const bool completed = walk.ForEachCell(
        [&](double ANumber) {
          nextGiven();
          got.emplace_back(last.first, last.second, ANumber);
        },
        [&]() {
          nextGiven();
          EXPECT_EQ(std::make_pair(walk.Row(), walk.Col()), last);
          EXPECT_EQ(walk.Item().Data, Cells.FindCell(walk.Col(), walk.Row()).Data);
          EXPECT_FALSE(walk.IsBlank());
          got.emplace_back(walk.Row(), walk.Col(), other);
          return true;
        });
    EXPECT_TRUE(completed);
    return {expected, got};
  }
};

// Cells compare with NaN standing for "another cell".
bool SameCells(const CellAreaWalk::TSeen& A, const CellAreaWalk::TSeen& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    const auto& [rowA, colA, numA] = A[i];
    const auto& [rowB, colB, numB] = B[i];
    if (rowA != rowB || colA != colB || !(numA == numB || (std::isnan(numA) && std::isnan(numB)))) return false;
  }
  return true;
}

// The rectangles of the walk tests, each with the cells it should give.
const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>& Rects() {
  static const std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> rects = {
      {0, 0, XLS_MAXCOL, XLS_MAXROW},  // everything
      {0, 0, 0, 0},
      {3, 0, 5, 0},                    // inside a run
      {9, 0, 11, 0},                   // across runs of different codes
      {12, 0, 299, 0},                 // inside the long gap: nothing
      {12, 0, 300, 0},
      {300, 0, XLS_MAXCOL, 0},
      {0, 251, 1, 260},                // one column of two across the block edge
      {2, 250, 2, 261},
      {4, 255, 10, 255},               // texts, Booleans, errors, blanks, formulas
      {0, 256, XLS_MAXCOL, 69999},     // rows with one cell each, a header-only row
      {0, 262, XLS_MAXCOL, 69999},     // only the header-only row: nothing
      {2, 70000, 2, 70000},
      {3, 70000, 15999, 70000},        // between two cells far apart: nothing
      {0, XLS_MAXROW, XLS_MAXCOL, XLS_MAXROW},
      {XLS_MAXCOL, 0, XLS_MAXCOL, XLS_MAXROW},
      {-5, -5, 3, 2},                  // partly outside the sheet
      {5, 3, 4, 3},                    // empty rectangles
      {0, 9, 0, 8},
  };
  return rects;
}

TEST_F(CellAreaWalk, GivesTheCellsASearchFindsInOrder) {
  for (const auto& [col1, row1, col2, row2] : Rects()) {
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const auto& [row, col] : Stored)
      if (row >= row1 && row <= row2 && col >= col1 && col <= col2) expected.emplace_back(row, col);
    EXPECT_EQ(Walk(col1, row1, col2, row2), expected) << col1 << "," << row1 << ":" << col2 << "," << row2;
  }
}

// A run longer than the rectangle's columns stops at its last column, and
// the next row starts again at its first.
TEST_F(CellAreaWalk, RunsAreCutAtTheRectangle) {
  for (int32_t row = 1; row < 4; ++row)
    for (int32_t col = 0; col < 200; ++col) Put(col, row, col + row);
  EXPECT_EQ(Walk(198, 1, 201, 3),
            (std::vector<std::pair<int32_t, int32_t>>{{1, 198}, {1, 199}, {2, 198}, {2, 199}, {3, 198}, {3, 199}}));
  double sum = 0.0;
  for (TXLSCellAreaWalk walk(Cells, 10, 1, 12, 3); walk.Next();) {
    double number = 0.0;
    ASSERT_TRUE(walk.Number(number));
    sum += number;
  }
  EXPECT_EQ(sum, (11 + 12 + 13) + (12 + 13 + 14) + (13 + 14 + 15));
}

// The walk in one call gives the same cells as the walk cell by cell: the
// finite plain numbers as numbers, blanks left out, the rest (texts,
// Booleans, errors, formulas, a stored infinity) with the walk on the cell.
TEST_F(CellAreaWalk, ForEachCellGivesWhatNextGives) {
  for (int32_t col = 20; col < 220; ++col) Put(col, 1, col);  // a run longer than a run byte's count
  Cells.StoreBlank(2, 256, 0);
  Cells.StoreBlank(3, 256, 0);
  Put(4, 256, 9, 2);
  Cells.CalcDimensions();
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> rects = Rects();
  rects.emplace_back(0, 1, XLS_MAXCOL, 1);
  rects.emplace_back(100, 1, 150, 1);
  rects.emplace_back(0, 256, 4, 256);
  // Whole columns, read a row at a time: inside and at the ends of runs,
  // in and after gaps, on texts, errors, blanks, formulas and an infinity.
  for (int32_t col : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 20, 219, 220, 299, 300, 16000, XLS_MAXCOL})
    rects.emplace_back(col, 0, col, XLS_MAXROW);
  for (const auto& [col1, row1, col2, row2] : rects) {
    const auto [expected, got] = WalkBoth(col1, row1, col2, row2);
    EXPECT_TRUE(SameCells(expected, got)) << col1 << "," << row1 << ":" << col2 << "," << row2 << ": "
                                          << expected.size() << " cells expected, " << got.size() << " given";
  }
}

// AOther answering false ends the walk at once.
TEST_F(CellAreaWalk, ForEachCellEndsWhenAsked) {
  int32_t numbers = 0, others = 0;
  TXLSCellAreaWalk walk(Cells, 0, 0, XLS_MAXCOL, XLS_MAXROW);
  EXPECT_FALSE(walk.ForEachCell([&](double) { ++numbers; },
                                [&]() {
                                  ++others;
                                  return !(walk.Row() == 255 && walk.Col() == 5);  // the Boolean
                                }));
  EXPECT_EQ(others, 2);  // the text and the Boolean
  EXPECT_EQ(numbers, 14 + 6);  // row 0; rows 250..255 before the text
}

// The walk over extended items gives the formulas (and any other extended
// item) the walk cell by cell meets, in its order, and nothing else: a run
// of constants is passed over whole, not skipped past a formula in it.
TEST_F(CellAreaWalk, ForEachExtendedGivesTheFormulasNextMeets) {
  Cells.AddFormula(0, 0, u"=1", 1.0);                    // replaces the first constant of a run
  Cells.AddFormula(5, 0, u"=5", 5.0);                    // splits the run
  Cells.AddFormula(XLS_MAXCOL, XLS_MAXROW, u"=2", 2.0);  // the sheet's last cell
  Cells.AddFormula(3, 70000, u"=3", 3.0);                // between two cells far apart
  Cells.CalcDimensions();
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> rects = Rects();
  rects.emplace_back(5, 0, 5, 0);
  rects.emplace_back(6, 0, XLS_MAXCOL, 0);
  for (const auto& [col1, row1, col2, row2] : rects) {
    std::vector<std::pair<int32_t, int32_t>> expected, got;
    for (TXLSCellAreaWalk walk(Cells, col1, row1, col2, row2); walk.Next();)
      if (walk.Item().XLate & XLS_XLATE_EXTENDED) expected.emplace_back(walk.Row(), walk.Col());
    TXLSCellAreaWalk walk(Cells, col1, row1, col2, row2);
    EXPECT_TRUE(walk.ForEachExtended([&] {
      const TXLSCellItem found = Cells.FindCell(walk.Col(), walk.Row());
      EXPECT_EQ(walk.Item().Data, found.Data) << walk.Col() << "," << walk.Row();
      EXPECT_TRUE(Cells.IsFormula(walk.Item())) << walk.Col() << "," << walk.Row();
      got.emplace_back(walk.Row(), walk.Col());
      return true;
    }));
    EXPECT_EQ(got, expected) << col1 << "," << row1 << ":" << col2 << "," << row2;
  }
  // Everything: the five formulas, in rows then columns.
  std::vector<std::pair<int32_t, int32_t>> all;
  TXLSCellAreaWalk walk(Cells, 0, 0, XLS_MAXCOL, XLS_MAXROW);
  EXPECT_FALSE(walk.ForEachExtended([&] {
    all.emplace_back(walk.Row(), walk.Col());
    return all.size() < 5;
  }));
  EXPECT_EQ(all, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 5}, {255, 8}, {255, 9}, {70000, 3}}));
}

}  // namespace
}  // namespace xls
