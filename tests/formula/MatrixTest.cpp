#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/Exception.h"
#include "workbook/formula/XLSMatrix.h"

namespace xls {
namespace {

using TRows = std::vector<std::vector<double>>;

// A matrix written as a worksheet shows it, row by row.
TXLSMatrix FromRows(const TRows& ARows) {
  const int32_t rows = static_cast<int32_t>(ARows.size());
  const int32_t cols = rows == 0 ? 0 : static_cast<int32_t>(ARows[0].size());
  TXLSMatrix m(cols, rows);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) m.SetItems(c, r, ARows[r][c]);
  return m;
}

TRows ToRows(const TXLSMatrix& AMatrix) {
  TRows rows(AMatrix.Rows(), std::vector<double>(AMatrix.Cols()));
  for (int32_t r = 0; r < AMatrix.Rows(); ++r)
    for (int32_t c = 0; c < AMatrix.Cols(); ++c) rows[r][c] = AMatrix.Items(c, r);
  return rows;
}

// The determinant by expansion along the first row, through Minor: slow but
// free of elimination, so it checks the pivoting independently.
double ExpandedDeterm(const TXLSMatrix& AMatrix) {
  const int32_t n = AMatrix.Cols();
  if (n == 1) return AMatrix.Items(0, 0);
  double res = 0.0;
  for (int32_t c = 0; c < n; ++c) {
    const double sign = c % 2 == 0 ? 1.0 : -1.0;
    res += sign * AMatrix.Items(c, 0) * ExpandedDeterm(*AMatrix.Minor(c, 0));
  }
  return res;
}

// The largest distance of AMatrix from the identity.
double DistanceFromIdentity(const TXLSMatrix& AMatrix) {
  double worst = 0.0;
  for (int32_t c = 0; c < AMatrix.Cols(); ++c)
    for (int32_t r = 0; r < AMatrix.Rows(); ++r)
      worst = std::max(worst, std::fabs(AMatrix.Items(c, r) - (c == r ? 1.0 : 0.0)));
  return worst;
}

TEST(MatrixTest, CreationFillingsAndCopies) {
  TXLSMatrix m(3, 2);
  EXPECT_EQ(m.Cols(), 3);
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(ToRows(m), (TRows{{0, 0, 0}, {0, 0, 0}}));

  // The diagonal of a matrix that is not square stops at the smaller side.
  m.SetItems(2, 1, 7.0);
  m.Diag();
  EXPECT_EQ(ToRows(m), (TRows{{1, 0, 0}, {0, 1, 0}}));

  TXLSMatrix copy(m);
  m.Zero();
  EXPECT_EQ(ToRows(m), (TRows{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(ToRows(copy), (TRows{{1, 0, 0}, {0, 1, 0}}));

  // SwapItems takes column, row, then row, column.
  TXLSMatrix s = FromRows({{1, 2, 3}, {4, 5, 6}});
  s.SwapItems(0, 1, 0, 2);  // (col 0, row 1) with (col 2, row 0)
  EXPECT_EQ(ToRows(s), (TRows{{1, 2, 4}, {3, 5, 6}}));
  s.Mult(-0.5);
  EXPECT_EQ(ToRows(s), (TRows{{-0.5, -1, -2}, {-1.5, -2.5, -3}}));

  EXPECT_THROW(TXLSMatrix(-1, 2), EXLSException);
  EXPECT_THROW(TXLSMatrix(2, -1), EXLSException);
  EXPECT_EQ(TXLSMatrix(0, 0).Cols(), 0);
}

TEST(MatrixTest, MinorDropsOneColumnAndOneRow) {
  const TXLSMatrix m = FromRows({{1, 2, 3}, {4, 5, 6}});
  auto minor = m.Minor(1, 0);
  ASSERT_NE(minor, nullptr);
  EXPECT_EQ(ToRows(*minor), (TRows{{4, 6}}));
  EXPECT_EQ(ToRows(*m.Minor(2, 1)), (TRows{{1, 2}}));

  auto empty = FromRows({{5}}).Minor(0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Cols(), 0);
  EXPECT_EQ(empty->Rows(), 0);

  for (auto [col, row] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
    SCOPED_TRACE(testing::Message() << col << "," << row);
    EXPECT_EQ(m.Minor(col, row), nullptr);
  }
  EXPECT_EQ(TXLSMatrix(0, 0).Minor(0, 0), nullptr);
}

TEST(MatrixTest, DeterminantOfKnownMatrices) {
  struct TCase {
    TRows Rows;
    double Expected;
  };
  // The last five are worksheet cases whose values another spreadsheet
  // program computed.
  const TCase cases[] = {
      {{{-3.5}}, -3.5},
      {{{1, 2}, {3, 4}}, -2},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
      // Permutations: the sign of the row exchanges must come through.
      {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, -1},
      {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 1},
      {{{0, 0, 0, 2}, {0, 0, 3, 0}, {0, 5, 0, 0}, {7, 0, 0, 0}}, 210},
      // A zero on the diagonal that elimination without exchanges would trip on.
      {{{0, 2, 1}, {1, 1, 1}, {2, 1, 0}}, 3},
      {{{2, -1, 0, 0}, {-1, 2, -1, 0}, {0, -1, 2, -1}, {0, 0, -1, 2}}, 5},
      {{{1, 3, 8, 5}, {1, 3, 6, 1}, {1, 1, 1, 0}, {7, 3, 10, 2}}, 88},
      {{{3, 6, 1}, {1, 1, 0}, {3, 10, 2}}, 1},
      {{{0.2, 1}, {0.35, 10.8}}, 1.81},
      {{{1, 2, 1}, {3, 4, 2}, {1, 1, 2}}, -3},
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0},
  };
  for (const TCase& c : cases) {
    const TXLSMatrix m = FromRows(c.Rows);
    SCOPED_TRACE(testing::Message() << "size " << m.Cols() << ", expected " << c.Expected);
    double det = 99.0;
    ASSERT_TRUE(m.Determ(det));
    EXPECT_NEAR(det, c.Expected, 1e-12 * std::max(1.0, std::fabs(c.Expected)));
  }

  // Exact where integers allow it: the closed form of size 2 and the
  // identity are not approximations.
  double det = 0.0;
  ASSERT_TRUE(FromRows({{1, 2}, {3, 4}}).Determ(det));
  EXPECT_EQ(det, -2.0);
  TXLSMatrix identity(5, 5);
  identity.Diag();
  ASSERT_TRUE(identity.Determ(det));
  EXPECT_EQ(det, 1.0);

  // Empty is square with determinant 0; not square answers false and leaves
  // the result alone.
  ASSERT_TRUE(TXLSMatrix(0, 0).Determ(det));
  EXPECT_EQ(det, 0.0);
  det = 42.0;
  EXPECT_FALSE(FromRows({{1, 3, 8, 5}, {1, 3, 6, 1}}).Determ(det));
  EXPECT_FALSE(TXLSMatrix(3, 2).Determ(det));
  EXPECT_FALSE(TXLSMatrix(1, 0).Determ(det));
  EXPECT_EQ(det, 42.0);
}

TEST(MatrixTest, EqualRowsGiveExactlyZeroAndNoInverse) {
  const TRows singular[] = {
      {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}},
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
      {{0.1, 0.7, 3.3}, {2.9, 0.3, 1.7}, {0.1, 0.7, 3.3}},
      // The equal rows are not the pivots: they are reduced alike until one
      // of them is chosen.
      {{1, 2, 3, 4}, {9, 8, 7, 6}, {2, 3, 1, 7}, {2, 3, 1, 7}},
      {{1, 2}, {1, 2}},
      {{0, 0}, {0, 0}},
      {{0}},
      // A zero column.
      {{1, 0, 3}, {4, 0, 6}, {7, 0, 10}},
  };
  for (const TRows& rows : singular) {
    const TXLSMatrix m = FromRows(rows);
    SCOPED_TRACE(testing::Message() << "size " << m.Cols() << ", first " << rows[0][0]);
    double det = 99.0;
    ASSERT_TRUE(m.Determ(det));
    EXPECT_EQ(det, 0.0);
    EXPECT_FALSE(std::signbit(det));
    EXPECT_EQ(m.Inverse(), nullptr);
  }

  // The same at size 9, with random rows around a copied one.
  std::mt19937 gen(7);
  TXLSMatrix m(9, 9);
  for (int32_t c = 0; c < 9; ++c)
    for (int32_t r = 0; r < 9; ++r) m.SetItems(c, r, static_cast<double>(gen() % 19) - 9.0 + 0.25 * (gen() % 4));
  for (int32_t c = 0; c < 9; ++c) m.SetItems(c, 6, m.Items(c, 2));
  double det = 99.0;
  ASSERT_TRUE(m.Determ(det));
  EXPECT_EQ(det, 0.0);
  EXPECT_EQ(m.Inverse(), nullptr);
}

// Random integer matrices: the pivoted elimination and the plain expansion
// by minors agree.
TEST(MatrixTest, DeterminantAgreesWithExpansionByMinors) {
  std::mt19937 gen(2024);
  for (int32_t n = 3; n <= 7; ++n)
    for (int trial = 0; trial < 4; ++trial) {
      TXLSMatrix m(n, n);
      for (int32_t c = 0; c < n; ++c)
        for (int32_t r = 0; r < n; ++r) m.SetItems(c, r, static_cast<double>(gen() % 21) - 10.0);
      const double expected = ExpandedDeterm(m);
      double det = 0.0;
      ASSERT_TRUE(m.Determ(det));
      SCOPED_TRACE(testing::Message() << "n " << n << ", trial " << trial);
      EXPECT_NEAR(det, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
    }
}

// A = P.L.U from factors in eighths: its determinant is the sign of P times
// the diagonal of U, the matrix stays exact in doubles, and the small
// off-diagonal elements keep it well conditioned at size 50.
TXLSMatrix KnownFactors(int32_t AN, uint32_t ASeed, double& ADeterm) {
  std::mt19937 gen(ASeed);
  std::vector<std::vector<double>> l(AN, std::vector<double>(AN, 0.0)), u = l;
  ADeterm = 1.0;
  for (int32_t i = 0; i < AN; ++i) {
    l[i][i] = 1.0;
    for (int32_t j = 0; j < i; ++j) l[i][j] = (static_cast<double>(gen() % 5) - 2.0) / 8.0;
    u[i][i] = (i % 3 == 1 ? -1.0 : 1.0) * static_cast<double>(1 + i % 4);
    for (int32_t j = i + 1; j < AN; ++j) u[i][j] = (static_cast<double>(gen() % 5) - 2.0) / 8.0;
    ADeterm *= u[i][i];
  }
  // The rows in reverse: floor(n / 2) exchanges.
  if ((AN / 2) % 2 == 1) ADeterm = -ADeterm;
  TXLSMatrix a(AN, AN);
  for (int32_t i = 0; i < AN; ++i)
    for (int32_t j = 0; j < AN; ++j) {
      double sum = 0.0;
      for (int32_t k = 0; k < AN; ++k) sum += l[i][k] * u[k][j];
      a.SetItems(j, AN - 1 - i, sum);
    }
  return a;
}

TEST(MatrixTest, LargeMatricesFromKnownFactors) {
  for (int32_t n : {12, 50}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    double expected = 0.0;
    const TXLSMatrix a = KnownFactors(n, 11u + n, expected);
    double det = 0.0;
    ASSERT_TRUE(a.Determ(det));
    EXPECT_NEAR(det, expected, 1e-8 * std::fabs(expected));

    auto inv = a.Inverse();
    ASSERT_NE(inv, nullptr);
    EXPECT_LT(DistanceFromIdentity(*a.Mult(*inv)), 1e-8);
    EXPECT_LT(DistanceFromIdentity(*inv->Mult(a)), 1e-8);
  }
}

TEST(MatrixTest, InverseOfSmallMatrices) {
  EXPECT_EQ(ToRows(*FromRows({{4}}).Inverse()), (TRows{{0.25}}));
  // Size 2 is the adjugate over the determinant: exact here.
  EXPECT_EQ(ToRows(*FromRows({{1, 2}, {3, 4}}).Inverse()), (TRows{{-2, 1}, {1.5, -0.5}}));

  // Determinant 1: the inverse has integer elements.
  const TXLSMatrix m = FromRows({{3, 6, 1}, {1, 1, 0}, {3, 10, 2}});
  const TRows expected = {{2, -2, -1}, {-2, 3, 1}, {7, -12, -3}};
  auto inv = m.Inverse();
  ASSERT_NE(inv, nullptr);
  const TRows got = ToRows(*inv);
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[r][c], expected[r][c], 1e-12) << r << "," << c;

  // A zero first pivot needs a row exchange.
  const TXLSMatrix p = FromRows({{0, 0, 2}, {0, 4, 0}, {8, 0, 0}});
  EXPECT_EQ(ToRows(*p.Inverse()), (TRows{{0, 0, 0.125}, {0, 0.25, 0}, {0.5, 0, 0}}));

  EXPECT_EQ(TXLSMatrix(0, 0).Inverse(), nullptr);
  EXPECT_EQ(TXLSMatrix(2, 3).Inverse(), nullptr);
  EXPECT_EQ(FromRows({{1, 2, 3}}).Inverse(), nullptr);
}

// Overflow and non-finite elements answer like a singular matrix, so that
// neither an infinity nor a NaN reaches a cell.
TEST(MatrixTest, NonFiniteResultsCountAsSingular) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = 1e-310;  // its reciprocal overflows
  struct TCase {
    const char* Name;
    TRows Rows;
    bool HasDeterm;
    bool HasInverse;
  };
  const TCase cases[] = {
      {"huge 2x2", {{1e200, 0}, {0, 1e200}}, false, true},
      {"huge 3x3", {{1e200, 0, 0}, {0, 1e200, 0}, {0, 0, 1}}, false, true},
      {"tiny 1x1", {{tiny}}, true, false},
      {"tiny 2x2", {{tiny, 0}, {0, 1}}, true, false},
      {"tiny 3x3", {{tiny, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, false},
      {"infinite", {{1, 2, 3}, {4, inf, 6}, {7, 8, 10}}, false, false},
      {"NaN", {{1, 2, 3}, {4, 5, 6}, {7, 8, nan}}, false, false},
      {"NaN 2x2", {{nan, 1}, {2, 3}}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TXLSMatrix m = FromRows(c.Rows);
    double det = 42.0;
    EXPECT_EQ(m.Determ(det), c.HasDeterm);
    if (c.HasDeterm)
      EXPECT_TRUE(std::isfinite(det));
    else
      EXPECT_EQ(det, 42.0);
    auto inv = m.Inverse();
    EXPECT_EQ(inv != nullptr, c.HasInverse);
    if (inv) {
      for (const auto& row : ToRows(*inv))
        for (double v : row) EXPECT_TRUE(std::isfinite(v));
    }
  }
  // The huge diagonal inverts to finite elements.
  EXPECT_EQ(ToRows(*FromRows({{1e200, 0}, {0, 1e200}}).Inverse()), (TRows{{1e-200, 0}, {0, 1e-200}}));
}

// MMULT(x, y) is y.Mult(x): x has as many columns as y has rows, and the
// result has x's rows and y's columns.
TEST(MatrixTest, ProductInRowByColumnTerms) {
  const TXLSMatrix x = FromRows({{1, 2, 3}, {4, 5, 6}});
  const TXLSMatrix y = FromRows({{7, 8}, {9, 10}, {11, 12}});
  auto xy = y.Mult(x);
  ASSERT_NE(xy, nullptr);
  EXPECT_EQ(ToRows(*xy), (TRows{{58, 64}, {139, 154}}));
  auto yx = x.Mult(y);
  ASSERT_NE(yx, nullptr);
  EXPECT_EQ(ToRows(*yx), (TRows{{39, 54, 69}, {49, 68, 87}, {59, 82, 105}}));

  EXPECT_EQ(ToRows(*FromRows({{2}, {3}}).Mult(FromRows({{4, 5}}))), (TRows{{23}}));
  EXPECT_EQ(x.Mult(x), nullptr);
  EXPECT_EQ(y.Mult(y), nullptr);
  EXPECT_EQ(x.Mult(FromRows({{1, 2, 3}})), nullptr);
}

}  // namespace
}  // namespace xls
