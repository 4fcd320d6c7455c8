// The sorted values of ranges searched repeatedly by conditional counting.

#include "workbook/formula/XLSCriteriaCache.h"

#include <algorithm>

#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Indexes the existing cells of the rectangle (within the store's used
// area); false when one holds a formula or the cells exceed ABudget.
bool BuildIndex(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int64_t ABudget,
                TXLSRangeIndex& AIndex) {
  if (ACells.IsEmpty()) return true;
  const TXLSCellArea& used = ACells.Dimension();
  const int32_t col1 = std::max(ACol1, used.Col1), col2 = std::min(ACol2, used.Col2);
  const int32_t row1 = std::max(ARow1, used.Row1), row2 = std::min(ARow2, used.Row2);
  if (col1 > col2 || row1 > row2) return true;
  std::vector<std::pair<TXLSFormulaValue, int64_t>>& others = AIndex.Others;
  TXLSFormulaValue v;
  AIndex.Cols = int64_t{col2} - col1 + 1;
  for (int32_t row = ACells.NextRowWithVector(row1); row >= 0 && row <= row2; row = ACells.NextRowWithVector(row + 1)) {
    ++AIndex.Rows;
    for (int32_t col = ACells.NextCellInRow(row, col1); col >= 0 && col <= col2;
         col = col < col2 ? ACells.NextCellInRow(row, col + 1) : -1) {
      if (ACells.IsFormula(col, row)) return false;
      ReadCellValue(&ACells, col, row, v);
      switch (v.ValType) {
        case xfvtFloat: AIndex.Numbers.push_back(v.vFloat); break;
        case xfvtString:
          if (!v.vStr.empty()) {
            ++AIndex.Texts[v.vStr];
            ++AIndex.TextCount;
            break;
          }
          [[fallthrough]];
        case xfvtBoolean:
        case xfvtError: {
          auto same = std::find_if(others.begin(), others.end(), [&](const auto& AOther) {
            const TXLSFormulaValue& o = AOther.first;
            return o.ValType == v.ValType && (o.ValType != xfvtBoolean || o.vBool == v.vBool) &&
                   (o.ValType != xfvtError || o.vErr == v.vErr);
          });
          if (same == others.end())
            others.emplace_back(v, 1);
          else
            ++same->second;
          break;
        }
        default: continue;  // a blank cell: empty
      }
      if (++AIndex.NonEmpty > ABudget) return false;
    }
    if (row >= row2) break;
  }
  std::sort(AIndex.Numbers.begin(), AIndex.Numbers.end());
  return true;
}

}  // namespace

const TXLSRangeIndex* TXLSCriteriaCache::Find(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                              int32_t ARow2) {
  if (!ACells) return nullptr;
  const TKey key{ACells, ACol1, ARow1, ACol2, ARow2};
  if (FRefused.count(key)) return nullptr;
  const auto found = FRanges.find(key);
  if (found == FRanges.end()) {
    if (FRanges.size() + FRefused.size() < kMaxRanges) FRanges.emplace(key, nullptr);  // indexed when asked for again
    return nullptr;
  }
  if (found->second) return found->second.get();
  auto index = std::make_unique<TXLSRangeIndex>();
  if (!BuildIndex(*ACells, ACol1, ARow1, ACol2, ARow2, kMaxCells - FCells, *index)) {
    FRanges.erase(found);
    FRefused.insert(key);
    return nullptr;
  }
  FCells += index->NonEmpty;
  found->second = std::move(index);
  return found->second.get();
}

void TXLSCriteriaCache::Clear() {
  FRanges.clear();
  FRefused.clear();
  FCells = 0;
}

}  // namespace xls
