// The indexes of ranges searched repeatedly by conditional counting and by
// exact lookups.

#include "workbook/formula/XLSRangeIndexes.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/LargeBuffer.h"
#include "workbook/formula/XLSNumberSort.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Indexes the existing cells of the rectangle (within the store's used
// area); false when one holds a formula or the cells exceed ABudget.
bool BuildIndex(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int64_t ABudget,
                std::vector<double>* AScratch, TXLSRangeIndex& AIndex) {
  int32_t col1 = ACol1, row1 = ARow1, col2 = ACol2, row2 = ARow2;
  if (!TValueStack::UsedPart(&ACells, col1, row1, col2, row2)) return true;
  std::vector<std::pair<TXLSFormulaValue, int64_t>>& others = AIndex.Others;
  TXLSFormulaValue v;
  AIndex.Cols = int64_t{col2} - col1 + 1;
  // Room for every cell of the used part (within the budget), so that a
  // million numbers are not copied as the list grows, in huge pages: the
  // faults of fresh memory cost more than the walk.
  const int64_t cells = AIndex.Cols * (int64_t{row2} - row1 + 1);
  ReserveLarge(AIndex.Numbers, static_cast<size_t>(std::clamp<int64_t>(cells, 0, std::max<int64_t>(ABudget, 0))));
  bool over = false;
  TXLSCellAreaWalk walk(ACells, col1, row1, col2, row2);
  const bool completed = walk.ForEachCell(
      [&](double ANumber) {
        // The walk cannot be ended here: past the budget, the next other
        // cell (or the end) ends it.
        if (++AIndex.NonEmpty > ABudget)
          over = true;
        else
          AIndex.Numbers.push_back(ANumber);
      },
      [&]() {
        if (over) return false;
        const TXLSCellItem item = walk.Item();
        if (ACells.IsFormula(item)) return false;
        ReadCellItemValue(ACells, item, v);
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
          default: return true;  // a blank cell: empty
        }
        over = ++AIndex.NonEmpty > ABudget;
        return !over;
      });
  if (!completed || over) return false;
  // Room reserved for a sparse rectangle (never touched) is not kept
  // through the calculation.
  if (AIndex.Numbers.capacity() / 2 > AIndex.Numbers.size()) AIndex.Numbers.shrink_to_fit();
  // The rows a walk reads: every row the store has within the rectangle.
  for (int32_t row = ACells.NextRowWithVector(row1); row >= 0 && row <= row2;
       row = row < row2 ? ACells.NextRowWithVector(row + 1) : -1)
    ++AIndex.Rows;
  if (AScratch)
    SortNumbers(AIndex.Numbers, *AScratch);
  else
    SortNumbers(AIndex.Numbers);
  return true;
}

// The first position of each value of the row or column of ACells (within
// its used area); false when a cell holds a formula or the values exceed
// ABudget.
bool BuildLookupIndex(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                      int64_t ABudget, TXLSLookupIndex& AIndex) {
  int32_t col1 = ACol1, row1 = ARow1, col2 = ACol2, row2 = ARow2;
  if (!TValueStack::UsedPart(&ACells, col1, row1, col2, row2)) return true;
  std::vector<std::pair<double, int32_t>>& numbers = AIndex.Numbers;
  TXLSFormulaValue v;
  for (TXLSCellAreaWalk walk(ACells, col1, row1, col2, row2); walk.Next();) {
    // One of the two offsets is 0: the range is one row or one column.
    const int32_t at = (walk.Col() - ACol1) + (walk.Row() - ARow1);
    double number = 0.0;
    if (walk.Number(number)) {
      if (std::isfinite(number)) numbers.emplace_back(number, at);  // others are #NUM!: they match nothing
    } else if (!walk.IsBlank()) {
      const TXLSCellItem item = walk.Item();
      if (ACells.IsFormula(item)) return false;
      ReadCellItemValue(ACells, item, v);
      if (v.ValType == xfvtString) {
        AIndex.Texts.emplace(TXLSLookupIndex::TextKey(v.vStr), at);  // the first stays
      } else if (v.ValType == xfvtBoolean) {
        int32_t& first = v.vBool ? AIndex.True : AIndex.False;
        if (first < 0) first = at;
      } else {
        continue;  // an error (a number is no formula result here)
      }
    } else {
      continue;
    }
    if (++AIndex.Cells > ABudget) return false;
  }
  // Each number once, with its first position (the walk went in order).
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  numbers.erase(std::unique(numbers.begin(), numbers.end(),
                            [](const auto& A, const auto& B) { return A.first == B.first; }),
                numbers.end());
  numbers.shrink_to_fit();
  return true;
}

// The numbers of the rectangle in reading order (see TXLSAreaNumbers);
// false when a cell holds a formula or an error, or the positions up to
// the last stored row exceed ABudget.
bool BuildAreaNumbers(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                      int64_t ABudget, TXLSAreaNumbers& ANumbers) {
  int32_t col1 = ACol1, row1 = ARow1, col2 = ACol2, row2 = ARow2;
  if (!TValueStack::UsedPart(&ACells, col1, row1, col2, row2)) return true;
  const int64_t width = int64_t{ACol2} - ACol1 + 1;
  const int64_t count = (int64_t{row2} - ARow1 + 1) * width;
  if (count > ABudget) return false;
  ANumbers.Values.Reset(static_cast<size_t>(count));
  double* values = ANumbers.Values.Data();
  size_t& filled = ANumbers.Filled;
  const auto put = [&](int32_t ACol, int32_t ARow, double AValue) {
    const size_t at = static_cast<size_t>((int64_t{ARow} - ARow1) * width + (ACol - ACol1));
    values[at] = AValue;
    filled = std::max(filled, at + 1);
  };
  size_t plain = 0;  // positions holding a plain finite number
  bool others = false;
  TXLSFormulaValue v;
  TXLSCellAreaWalk walk(ACells, col1, row1, col2, row2);
  const bool completed = walk.ForEachCell(
      [&](int32_t ACol, int32_t ARow, double AValue) {
        put(ACol, ARow, AValue);
        ++plain;
      },
      [&] {
        others = true;
        const TXLSCellItem item = walk.Item();
        if (ACells.IsFormula(item)) return false;
        ReadCellItemValue(ACells, item, v);
        if (v.ValType == xfvtError) return false;
        if (v.ValType == xfvtFloat) put(walk.Col(), walk.Row(), v.vFloat);
        return true;
      });
  ANumbers.Dense = completed && !others && plain == filled;
  return completed;
}

}  // namespace

std::u16string TXLSLookupIndex::TextKey(std::u16string_view AText) {
  std::u16string key(AText);
  for (char16_t& c : key) c = UnicodeUpperChar(c);
  return key;
}

int32_t TXLSLookupIndex::Find(const TXLSFormulaValue& AValue) const {
  switch (AValue.ValType) {
    case xfvtFloat: {
      // The numbers equal to it as CompareNumbers sees them: those within
      // its last bits, the first position among them.
      const double x = AValue.vFloat;
      auto it = std::partition_point(Numbers.begin(), Numbers.end(),
                                     [x](const auto& A) { return CompareNumbers(A.first, x) < 0; });
      int32_t first = -1;
      for (; it != Numbers.end() && CompareNumbers(it->first, x) == 0; ++it)
        if (first < 0 || it->second < first) first = it->second;
      return first;
    }
    case xfvtString: {
      const auto found = Texts.find(TextKey(AValue.vStr));
      return found == Texts.end() ? -1 : found->second;
    }
    case xfvtBoolean: return AValue.vBool ? True : False;
    default: return -1;
  }
}

template <class TIndex, class TBuild>
const TIndex* TXLSRangeIndexes::Lookup(std::map<TKey, std::unique_ptr<TIndex>>& AIndexes, const TKey& AKey,
                                        TBuild&& ABuild, bool AAtOnce) {
  if (FRefused.count(AKey)) return nullptr;
  auto found = AIndexes.find(AKey);
  if (found == AIndexes.end()) {
    if (FRanges.size() + FLookups.size() + FNumbers.size() + FRefused.size() >= kMaxRanges) return nullptr;
    found = AIndexes.emplace(AKey, nullptr).first;
    if (!AAtOnce) return nullptr;  // indexed when asked for again
  }
  if (found->second) return found->second.get();
  auto index = std::make_unique<TIndex>();
  int64_t cells = 0;
  if (!ABuild(kMaxCells - FCells, *index, cells)) {
    AIndexes.erase(found);
    FRefused.insert(AKey);
    return nullptr;
  }
  FCells += cells;
  found->second = std::move(index);
  return found->second.get();
}

const TXLSRangeIndex* TXLSRangeIndexes::Find(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                              int32_t ARow2, std::vector<double>* AScratch) {
  if (!ACells) return nullptr;
  return Lookup(FRanges, TKey{ACells, ACol1, ARow1, ACol2, ARow2},
                [&](int64_t ABudget, TXLSRangeIndex& AIndex, int64_t& AHeld) {
                  if (!BuildIndex(*ACells, ACol1, ARow1, ACol2, ARow2, ABudget, AScratch, AIndex)) return false;
                  AHeld = AIndex.NonEmpty;
                  return true;
                });
}

const TXLSLookupIndex* TXLSRangeIndexes::FindLookup(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1,
                                                     int32_t ACol2, int32_t ARow2) {
  if (!ACells || (ACol1 != ACol2 && ARow1 != ARow2)) return nullptr;
  return Lookup(FLookups, TKey{ACells, ACol1, ARow1, ACol2, ARow2},
                [&](int64_t ABudget, TXLSLookupIndex& AIndex, int64_t& AHeld) {
                  if (!BuildLookupIndex(*ACells, ACol1, ARow1, ACol2, ARow2, ABudget, AIndex)) return false;
                  AHeld = AIndex.Cells;
                  return true;
                });
}

const TXLSAreaNumbers* TXLSRangeIndexes::FindNumbers(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1,
                                                      int32_t ACol2, int32_t ARow2, bool AAtOnce) {
  if (!ACells) return nullptr;
  return Lookup(
      FNumbers, TKey{ACells, ACol1, ARow1, ACol2, ARow2},
      [&](int64_t ABudget, TXLSAreaNumbers& ANumbers, int64_t& AHeld) {
        if (!BuildAreaNumbers(*ACells, ACol1, ARow1, ACol2, ARow2, ABudget, ANumbers)) return false;
        AHeld = static_cast<int64_t>(ANumbers.Values.Size());
        return true;
      },
      AAtOnce);
}

void TXLSRangeIndexes::Clear() {
  FRanges.clear();
  FLookups.clear();
  FNumbers.clear();
  FRefused.clear();
  FCells = 0;
}

}  // namespace xls
