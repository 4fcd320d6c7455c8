#include "workbook/biff/MergedCells.h"

#include <algorithm>

#include "workbook/biff/BIFFValues.h"

namespace xls {

namespace {

bool Overlap(const TRecCellAreaI& A, const TRecCellAreaI& B) {
  return std::max(A.Col1, B.Col1) <= std::min(A.Col2, B.Col2) && std::max(A.Row1, B.Row1) <= std::min(A.Row2, B.Row2);
}

}  // namespace

void TMergedCells::Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                        int32_t ADeltaRow) {
  FCopyFailed = false;
  if (ADeltaCol == 0 && ADeltaRow == 0) return;
  // Only areas wholly inside the source are copied: a copy of part of a
  // merged area would merge cells that were not copied.
  std::vector<TRecCellAreaI> copies;
  for (const auto& a : FItems) {
    if (a->Col1() < ACol1 || a->Col2() > ACol2 || a->Row1() < ARow1 || a->Row2() > ARow2) continue;
    const auto shift = [](int32_t AValue, int32_t ADelta) {
      return int32_t(std::clamp<int64_t>(int64_t(AValue) + ADelta, -1, XLS_MAXROW97 + 1));
    };
    int32_t c1 = shift(a->Col1(), ADeltaCol), r1 = shift(a->Row1(), ADeltaRow);
    int32_t c2 = shift(a->Col2(), ADeltaCol), r2 = shift(a->Row2(), ADeltaRow);
    if (ClipArea97(c1, r1, c2, r2)) copies.push_back(MakeCellArea(c1, r1, c2, r2));
  }
  // Merged areas may never overlap: one clash refuses the whole copy.
  for (size_t i = 0; i < copies.size(); ++i) {
    for (const auto& a : FItems)
      if (Overlap(copies[i], a->AsRecArea())) FCopyFailed = true;
    for (size_t k = 0; k < i; ++k)
      if (Overlap(copies[i], copies[k])) FCopyFailed = true;
  }
  if (FCopyFailed) return;
  for (const auto& c : copies) Add(c.Col1, c.Row1, c.Col2, c.Row2);
}

}  // namespace xls
