#pragma once
// A small dense matrix of doubles behind MDETERM, MINVERSE and MMULT.
// Elements are indexed column first: Items(col, row).

#include <cstdint>
#include <memory>
#include <vector>

namespace xls {

class TXLSMatrix {
public:
  // ACols x ARows elements, all 0.0; a negative count raises EXLSException.
  TXLSMatrix(int32_t ACols, int32_t ARows);
  TXLSMatrix(const TXLSMatrix& AMatrix) = default;
  TXLSMatrix& operator=(const TXLSMatrix&) = default;

  int32_t Cols() const { return FCols; }
  int32_t Rows() const { return FRows; }
  double Items(int32_t ACol, int32_t ARow) const { return FMatrix[static_cast<size_t>(ACol) * FRows + ARow]; }
  void SetItems(int32_t ACol, int32_t ARow, double AValue) { FMatrix[static_cast<size_t>(ACol) * FRows + ARow] = AValue; }

  void Zero();
  // Zero, then 1.0 on the diagonal.
  void Diag();
  // Exchanges Items(ACol, ARow) and Items(ACol2, ARow2).
  void SwapItems(int32_t ACol, int32_t ARow, int32_t ARow2, int32_t ACol2);
  // Without column ACol and row ARow; null when either lies outside.
  std::unique_ptr<TXLSMatrix> Minor(int32_t ACol, int32_t ARow) const;
  // False when not square or when the determinant is not finite (ARes
  // untouched). Elimination with partial pivoting from size 3 on.
  bool Determ(double& ARes) const;
  // Null when not square, empty, singular (an exactly zero pivot), or when an
  // element of the inverse would not be finite.
  std::unique_ptr<TXLSMatrix> Inverse() const;
  // The product AValue . Self in row-by-column terms (MMULT(x, y) is
  // y.Mult(x)); null when AValue.Cols() != Rows().
  std::unique_ptr<TXLSMatrix> Mult(const TXLSMatrix& AValue) const;
  void Mult(double AValue);

private:
  int32_t FCols;
  int32_t FRows;
  std::vector<double> FMatrix;
};

}  // namespace xls
