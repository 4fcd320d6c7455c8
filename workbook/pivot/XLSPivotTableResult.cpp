/*
 * Keeps the running numbers of a report's cells and finds a cell's accumulators again. An
 * accumulator folds in one value at a time, and Add and Value must be given the same function,
 * since it decides what A and B mean. Cells lie in one array, FDataCount accumulators to a cell,
 * reached through a full table or through a map of the cells made.
 */
#include "workbook/pivot/XLSPivotTableResult.h"

#include <algorithm>
#include <cmath>

namespace xls {

void TXLSPivotAccumulator::Add(TXLSPivotFunc AFunc, TXLSPivotSourceKind AKind, double AValue) {
  if (AKind == xpskEmpty) return;
  if (AFunc == xpfCount) {
    ++N;
    return;
  }
  if (AKind == xpskError) Error = true;
  if (AKind != xpskNumber) return;
  switch (AFunc) {
    case xpfCountNumbers: break;
    case xpfMax: A = N == 0 ? AValue : std::max(A, AValue); break;
    case xpfMin: A = N == 0 ? AValue : std::min(A, AValue); break;
    case xpfProduct: A = N == 0 ? AValue : A * AValue; break;
    case xpfStdDev:
    case xpfStdDevp:
    case xpfVar:
    case xpfVarp: {
      // Adding 2 and then 4: A goes to 2, then 3, and B to 0, then 2 * (4 - 3) = 2, so Var gives 2
      // / 1 = 2.
      const double delta = AValue - A;
      A += delta / static_cast<double>(N + 1);
      B += delta * (AValue - A);
      break;
    }
    default: A += AValue; break;  // sum and average
  }
  ++N;
}

std::optional<double> TXLSPivotAccumulator::Value(TXLSPivotFunc AFunc) const {
  const double n = static_cast<double>(N);
  switch (AFunc) {
    case xpfCount:
    case xpfCountNumbers: return n;
    case xpfAverage: return N > 0 ? std::optional<double>(A / n) : std::nullopt;
    case xpfStdDev: return N > 1 ? std::optional<double>(std::sqrt(B / (n - 1))) : std::nullopt;
    case xpfStdDevp: return N > 0 ? std::optional<double>(std::sqrt(B / n)) : std::nullopt;
    case xpfVar: return N > 1 ? std::optional<double>(B / (n - 1)) : std::nullopt;
    case xpfVarp: return N > 0 ? std::optional<double>(B / n) : std::nullopt;
    default: return A;  // sum, max, min, product: 0 without numbers
  }
}

// FColItems at 0 selects the map, so ResetTable must set its sizes after this call.
void TXLSPivotTableResult::Reset(int32_t ADataCount) {
  FDataCount = std::max(ADataCount, 1);
  FColItems = 0;
  FRowItems = 0;
  FCellCount = 0;
  FCells.Clear();
  FMade = {};
  FValues = {};
}

void TXLSPivotTableResult::ResetTable(int32_t ADataCount, int32_t ARowItems, int32_t AColItems) {
  Reset(ADataCount);
  if (ARowItems <= 0 || AColItems <= 0) return;
  FRowItems = ARowItems;
  FColItems = AColItems;
  const size_t cells = static_cast<size_t>(ARowItems) * static_cast<size_t>(AColItems);
  FMade.assign(cells, 0);
  FValues.assign(cells * static_cast<size_t>(FDataCount), TXLSPivotAccumulator{});
}

const TXLSPivotAccumulator* TXLSPivotTableResult::Find(int32_t ARowItem, int32_t AColItem) const {
  if (FColItems > 0) {
    if (ARowItem < 0 || ARowItem >= FRowItems || AColItem < 0 || AColItem >= FColItems) return nullptr;
    // In a table 5 columns wide, row item 2 and column item 3 lie at 13; with 2 data values their
    // accumulators start at 26.
    const size_t at = static_cast<size_t>(ARowItem) * static_cast<size_t>(FColItems) + static_cast<size_t>(AColItem);
    return FMade[at] ? &FValues[at * static_cast<size_t>(FDataCount)] : nullptr;
  }
  const int32_t at = FCells.Find(TXLSPivotIdMap::KeyOf(ARowItem, AColItem));
  return at < 0 ? nullptr : &FValues[static_cast<size_t>(at) * static_cast<size_t>(FDataCount)];
}

}  // namespace xls
