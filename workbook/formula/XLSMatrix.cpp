// The dense matrix behind MDETERM, MINVERSE and MMULT.
//
// The determinant and the inverse of matrices of three rows and more come
// from one LU factorisation with partial pivoting (the largest absolute
// element of the column is the pivot): O(n^3), so a 12 x 12 or 50 x 50
// MDETERM answers at once where an expansion by minors would take n!
// steps. Sizes one and two keep their closed forms, which are exact for
// integers ([[1,2],[3,4]] is -2, not -2.0000000000000004).

#include "workbook/formula/XLSMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Exception.h"

namespace xls {

namespace {

// P.A = L.U of a square matrix, kept row by row in one array: the strict
// lower part holds L (its unit diagonal implied), the rest holds U.
struct TLUFactors {
  int32_t N = 0;
  std::vector<double> LU;      // LU[r * N + c]: row r, column c
  std::vector<int32_t> Perm;   // row i of P.A is row Perm[i] of A
  bool Negative = false;       // an odd number of row exchanges
  bool Singular = false;       // a column without a non-zero pivot

  double At(int32_t ARow, int32_t ACol) const { return LU[static_cast<size_t>(ARow) * N + ACol]; }
  double& At(int32_t ARow, int32_t ACol) { return LU[static_cast<size_t>(ARow) * N + ACol]; }
};

// Factorises a square matrix. The elimination stops at the first column
// whose candidates are all 0.0: the matrix is singular and its determinant
// is exactly zero. Two equal rows always end there: the second one is
// reduced by a factor of exactly 1 and becomes exactly zero.
TLUFactors Factorise(const TXLSMatrix& AMatrix) {
  TLUFactors f;
  const int32_t n = AMatrix.Rows();
  f.N = n;
  f.LU.resize(static_cast<size_t>(n) * n);
  f.Perm.resize(n);
  for (int32_t r = 0; r < n; ++r) {
    f.Perm[r] = r;
    for (int32_t c = 0; c < n; ++c) f.At(r, c) = AMatrix.Items(c, r);
  }
  for (int32_t k = 0; k < n; ++k) {
    int32_t pivotRow = k;
    double pivotSize = std::fabs(f.At(k, k));
    for (int32_t r = k + 1; r < n; ++r) {
      const double size = std::fabs(f.At(r, k));
      if (size > pivotSize) {
        pivotSize = size;
        pivotRow = r;
      }
    }
    // Not "== 0.0" alone: a NaN pivot cannot be divided by either.
    if (!(pivotSize > 0.0)) {
      f.Singular = true;
      return f;
    }
    if (pivotRow != k) {
      for (int32_t c = 0; c < n; ++c) std::swap(f.At(k, c), f.At(pivotRow, c));
      std::swap(f.Perm[k], f.Perm[pivotRow]);
      f.Negative = !f.Negative;
    }
    const double pivot = f.At(k, k);
    for (int32_t r = k + 1; r < n; ++r) {
      const double factor = f.At(r, k) / pivot;
      f.At(r, k) = factor;
      if (factor == 0.0) continue;
      for (int32_t c = k + 1; c < n; ++c) f.At(r, c) -= factor * f.At(k, c);
    }
  }
  return f;
}

double Determinant(const TLUFactors& AFactors) {
  if (AFactors.Singular) return 0.0;
  double res = AFactors.Negative ? -1.0 : 1.0;
  for (int32_t k = 0; k < AFactors.N; ++k) res *= AFactors.At(k, k);
  return res;
}

// The closed form of size 2, exact for small integers.
double Determ2(const TXLSMatrix& AMatrix) {
  return AMatrix.Items(0, 0) * AMatrix.Items(1, 1) - AMatrix.Items(1, 0) * AMatrix.Items(0, 1);
}

bool AllFinite(const TXLSMatrix& AMatrix) {
  for (int32_t c = 0; c < AMatrix.Cols(); ++c)
    for (int32_t r = 0; r < AMatrix.Rows(); ++r)
      if (!std::isfinite(AMatrix.Items(c, r))) return false;
  return true;
}

}  // namespace

TXLSMatrix::TXLSMatrix(int32_t ACols, int32_t ARows) : FCols(ACols), FRows(ARows) {
  if (ACols < 0 || ARows < 0) throw EXLSException("A matrix cannot have a negative number of columns or rows");
  FMatrix.assign(static_cast<size_t>(ACols) * static_cast<size_t>(ARows), 0.0);
}

void TXLSMatrix::Zero() { std::fill(FMatrix.begin(), FMatrix.end(), 0.0); }

void TXLSMatrix::Diag() {
  Zero();
  const int32_t n = std::min(FCols, FRows);
  for (int32_t i = 0; i < n; ++i) SetItems(i, i, 1.0);
}

void TXLSMatrix::SwapItems(int32_t ACol, int32_t ARow, int32_t ARow2, int32_t ACol2) {
  std::swap(FMatrix[static_cast<size_t>(ACol) * FRows + ARow], FMatrix[static_cast<size_t>(ACol2) * FRows + ARow2]);
}

std::unique_ptr<TXLSMatrix> TXLSMatrix::Minor(int32_t ACol, int32_t ARow) const {
  if (ACol < 0 || ACol >= FCols || ARow < 0 || ARow >= FRows) return nullptr;
  auto res = std::make_unique<TXLSMatrix>(FCols - 1, FRows - 1);
  for (int32_t c = 0, dc = 0; c < FCols; ++c) {
    if (c == ACol) continue;
    for (int32_t r = 0, dr = 0; r < FRows; ++r) {
      if (r == ARow) continue;
      res->SetItems(dc, dr++, Items(c, r));
    }
    ++dc;
  }
  return res;
}

// A determinant that overflows answers false like a matrix that is not
// square, and so does a matrix holding an infinity or a NaN (the pivot
// search cannot rank a NaN): no infinity or NaN reaches a cell.
bool TXLSMatrix::Determ(double& ARes) const {
  if (FCols != FRows || !AllFinite(*this)) return false;
  double res;
  switch (FCols) {
    case 0: res = 0.0; break;
    case 1: res = Items(0, 0); break;
    case 2: res = Determ2(*this); break;
    default: res = Determinant(Factorise(*this)); break;
  }
  if (!std::isfinite(res)) return false;
  ARes = res;
  return true;
}

// Null when the matrix is not square or singular. An inverse with an element
// that is not finite (overflow near singularity), or a matrix holding one,
// counts as singular too, so no infinity or NaN reaches a cell. A matrix
// whose determinant alone overflows is still inverted: its inverse is finite.
std::unique_ptr<TXLSMatrix> TXLSMatrix::Inverse() const {
  if (FCols != FRows || FCols == 0 || !AllFinite(*this)) return nullptr;
  const int32_t n = FCols;
  auto res = std::make_unique<TXLSMatrix>(n, n);
  const double det2 = n == 2 ? Determ2(*this) : 0.0;
  if (n == 1) {
    if (Items(0, 0) == 0.0) return nullptr;
    res->SetItems(0, 0, 1.0 / Items(0, 0));
  } else if (n == 2 && std::isfinite(det2)) {
    // The adjugate over the determinant: exact for small integers.
    if (det2 == 0.0) return nullptr;
    res->SetItems(0, 0, Items(1, 1) / det2);
    res->SetItems(1, 0, -Items(1, 0) / det2);
    res->SetItems(0, 1, -Items(0, 1) / det2);
    res->SetItems(1, 1, Items(0, 0) / det2);
  } else {
    const TLUFactors f = Factorise(*this);
    if (f.Singular) return nullptr;
    // Column j of the inverse solves A.x = e(j): L.y = P.e(j), then U.x = y.
    std::vector<double> x(n);
    for (int32_t j = 0; j < n; ++j) {
      for (int32_t i = 0; i < n; ++i) {
        double sum = f.Perm[i] == j ? 1.0 : 0.0;
        for (int32_t k = 0; k < i; ++k) sum -= f.At(i, k) * x[k];
        x[i] = sum;
      }
      for (int32_t i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (int32_t k = i + 1; k < n; ++k) sum -= f.At(i, k) * x[k];
        x[i] = sum / f.At(i, i);
      }
      for (int32_t i = 0; i < n; ++i) res->SetItems(j, i, x[i]);
    }
  }
  if (!AllFinite(*res)) return nullptr;
  return res;
}

std::unique_ptr<TXLSMatrix> TXLSMatrix::Mult(const TXLSMatrix& AValue) const {
  if (AValue.Cols() != FRows) return nullptr;
  auto res = std::make_unique<TXLSMatrix>(FCols, AValue.Rows());
  for (int32_t r = 0; r < AValue.Rows(); ++r)
    for (int32_t c = 0; c < FCols; ++c) {
      double sum = 0.0;
      for (int32_t k = 0; k < AValue.Cols(); ++k) sum += AValue.Items(k, r) * Items(c, k);
      res->SetItems(c, r, sum);
    }
  return res;
}

void TXLSMatrix::Mult(double AValue) {
  for (double& item : FMatrix) item *= AValue;
}

}  // namespace xls
