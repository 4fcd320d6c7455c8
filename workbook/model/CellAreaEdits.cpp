#include "workbook/model/CellAreaEdits.h"

namespace xls::areas {

bool Intersect(const TRect& A, const TRect& B, TRect& AResult) {
  AResult = {std::max(A.C1, B.C1), std::max(A.R1, B.R1), std::min(A.C2, B.C2), std::min(A.R2, B.R2)};
  return AResult.C2 >= AResult.C1 && AResult.R2 >= AResult.R1;
}

bool Intersects(const TRect& A, const TRect& B) {
  TRect r;
  return Intersect(A, B, r);
}

bool Inside(const TRect& A, const TRect& AOuter) {
  return A.C1 >= AOuter.C1 && A.C2 <= AOuter.C2 && A.R1 >= AOuter.R1 && A.R2 <= AOuter.R2;
}

TRect Shifted(const TRect& A, int64_t ADeltaCol, int64_t ADeltaRow) {
  return {A.C1 + ADeltaCol, A.R1 + ADeltaRow, A.C2 + ADeltaCol, A.R2 + ADeltaRow};
}

bool ClipToGrid(TRect& A, const TGridLimits& AGrid) {
  if (A.C1 > AGrid.MaxCol || A.R1 > AGrid.MaxRow || A.C2 < 0 || A.R2 < 0) return false;
  A.C1 = std::max<int64_t>(A.C1, 0);
  A.R1 = std::max<int64_t>(A.R1, 0);
  A.C2 = std::min<int64_t>(A.C2, AGrid.MaxCol);
  A.R2 = std::min<int64_t>(A.R2, AGrid.MaxRow);
  return true;
}

int Split(const TRect& A, const TRect& R, TRect AParts[4]) {
  int n = 0;
  const bool top = A.R1 < R.R1, bottom = R.R2 < A.R2;
  const int64_t t = top ? R.R1 : A.R1, b = bottom ? R.R2 : A.R2;
  if (top) AParts[n++] = {A.C1, A.R1, A.C2, R.R1 - 1};
  if (bottom) AParts[n++] = {A.C1, R.R2 + 1, A.C2, A.R2};
  if (A.C1 < R.C1) AParts[n++] = {A.C1, t, R.C1 - 1, b};
  if (R.C2 < A.C2) AParts[n++] = {R.C2 + 1, t, A.C2, b};
  return n;
}

}  // namespace xls::areas
