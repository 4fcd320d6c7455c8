#pragma once
// The computed values of a pivot report: one cell for each pair of a row
// item and a column item that some source row matches (group items and the
// grand totals included, the root of a tree standing for its grand total),
// each with one accumulator per data value. A source row is added to every
// cell it belongs to in one pass over the rows, so a cell's value is
// computed from its own rows with its own data value's function: a Max
// total is the largest of its rows, an average of a group the average of
// the group's rows.

#include <cstdint>
#include <optional>
#include <vector>

#include "workbook/pivot/XLSPivotFunc.h"
#include "workbook/pivot/XLSPivotIdMap.h"

namespace xls {

// What a source cell gives a data value.
enum TXLSPivotSourceKind : uint8_t { xpskEmpty, xpskNumber, xpskOther, xpskError };

// The running state of one function over the values added: the values
// counted (N) and two numbers whose meaning the function decides (a sum, a
// product, an extreme; the mean and the sum of squared deviations for the
// statistics, kept by Welford's update so that no value is stored). An
// error cell makes every function but Count an error (Error), as a
// refresh in other programs shows it; Count counts it as a value.
struct TXLSPivotAccumulator {
  int64_t N = 0;
  double A = 0;
  double B = 0;
  bool Error = false;

  // AFunc is never xpfDefault (the caller resolves it).
  void Add(TXLSPivotFunc AFunc, TXLSPivotSourceKind AKind, double AValue);
  // The value a cell shows when not an Error; none when the function has
  // no value for what was added (an average or a statistic of no number).
  std::optional<double> Value(TXLSPivotFunc AFunc) const;
  // A sample statistic (StdDev, Var) of one number divides by zero: the
  // cell shows #DIV/0!, as the sheet functions STDEV and VAR of one number.
  bool DividesByZero(TXLSPivotFunc AFunc) const { return N == 1 && (AFunc == xpfStdDev || AFunc == xpfVar); }
};

class TXLSPivotTableResult {
public:
  // Empties the result; each cell made from now on has ADataCount
  // accumulators (at least 1), found through a map of the cells made.
  void Reset(int32_t ADataCount);
  // The same with every cell of ARowItems row items by AColItems column
  // items (ids below those counts) in one table made now: for reports whose
  // cells are mostly made anyway, each is then found without a search.
  void ResetTable(int32_t ADataCount, int32_t ARowItems, int32_t AColItems);
  // The accumulators of the cell, made when missing.
  TXLSPivotAccumulator* Cell(int32_t ARowItem, int32_t AColItem) {
    if (FColItems > 0) {
      const size_t at = static_cast<size_t>(ARowItem) * static_cast<size_t>(FColItems) + static_cast<size_t>(AColItem);
      if (!FMade[at]) {
        FMade[at] = 1;
        ++FCellCount;
      }
      return &FValues[at * static_cast<size_t>(FDataCount)];
    }
    const int32_t at = FCells.Add(TXLSPivotIdMap::KeyOf(ARowItem, AColItem), static_cast<int32_t>(FCellCount));
    if (at == FCellCount) {
      ++FCellCount;
      FValues.resize(FValues.size() + static_cast<size_t>(FDataCount));
    }
    return &FValues[static_cast<size_t>(at) * static_cast<size_t>(FDataCount)];
  }
  // The accumulators, or nullptr when no source row matched the cell.
  const TXLSPivotAccumulator* Find(int32_t ARowItem, int32_t AColItem) const;
  int64_t CellCount() const { return FCellCount; }
  int32_t DataCount() const { return FDataCount; }

private:
  int32_t FDataCount = 1;
  // The table's width; 0 for a map of the cells.
  int32_t FColItems = 0;
  int32_t FRowItems = 0;
  int64_t FCellCount = 0;
  TXLSPivotIdMap FCells;
  std::vector<uint8_t> FMade;
  std::vector<TXLSPivotAccumulator> FValues;
};

}  // namespace xls
