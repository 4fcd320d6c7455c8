#pragma once
// The values of cell ranges that one calculation searches again and again,
// kept so that a search does not walk the range each time. Conditional
// counting (COUNTIF of one range against thousands of criteria) keeps them
// sorted and grouped: numbers sorted, texts grouped without regard to case,
// the other values grouped by value. Exact lookups (VLOOKUP, HLOOKUP and
// MATCH in one row or column) keep the first position of each value. The
// order statistics (MEDIAN, LARGE, PERCENTILE...) of one range read its
// sorted numbers, so that each further formula over it is an index.
// Products over whole areas (SUMPRODUCT) read an area's numbers laid out in
// reading order, so that each further formula over it is a pass over
// memory.
//
// Only ranges of constants are kept: the calculation writes formula cells
// only, so a range without formulas keeps its values while the calculation
// runs. The calculation turns the cache on and clears it when it ends; a
// range is indexed the second time it is searched, so that a range searched
// once costs nothing more. An area's numbers in reading order are kept the
// first time for products (laying them out costs no more than the walk that
// reads them) and the second time for conditional sums and counts, which
// can use them only when every cell holds a number.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/LargeBuffer.h"
#include "workbook/formula/XLSFormulaValue.h"

namespace xls {

class TXLSCellMMU;

// The values of one rectangle of cells.
struct TXLSRangeIndex {
  struct TNoCaseLess {
    bool operator()(const std::u16string& A, const std::u16string& B) const { return UnicodeCompareText(A, B) < 0; }
  };
  std::vector<double> Numbers;  // ascending
  std::map<std::u16string, int64_t, TNoCaseLess> Texts;  // the texts that are not empty -> cells
  int64_t TextCount = 0;
  // Booleans, errors and empty texts: one value of each kind and its cells.
  std::vector<std::pair<TXLSFormulaValue, int64_t>> Others;
  int64_t NonEmpty = 0;  // cells holding a value
  // The positions a walk of the range reads: the stored rows and the
  // columns of the rectangle within the used area.
  int64_t Rows = 0;
  int64_t Cols = 0;
};

// The first position of each value of one row or column, for exact
// lookups: as the walk in order finds it, numbers compared as spreadsheets
// compare them, texts without regard to case.
struct TXLSLookupIndex {
  std::vector<std::pair<double, int32_t>> Numbers;  // ascending, each number once with its first position
  std::unordered_map<std::u16string, int32_t> Texts;  // a text in upper case -> its first position
  int32_t True = -1;
  int32_t False = -1;
  int64_t Cells = 0;  // the values held

  // The first position of a value that equals AValue (a number, a text
  // without wildcards or a Boolean); -1 for none.
  int32_t Find(const TXLSFormulaValue& AValue) const;
  // The key of a text in Texts.
  static std::u16string TextKey(std::u16string_view AText);
};

// The numbers of one rectangle in reading order, position 0 its first cell:
// a cell that holds no number (blank, text, Boolean) counts as 0, and so do
// the positions past Values (rows below the stored ones). Fresh zeroed
// memory from the system: only the numbers are written.
struct TXLSAreaNumbers {
  TZeroedArray<double> Values;
  // The positions up to the last number (those past it are 0).
  size_t Filled = 0;
  // Every position below Filled holds a cell with a plain finite number,
  // and none after it holds a cell: no blank, text, Boolean or missing
  // cell among them.
  bool Dense = false;
};

class TXLSRangeIndexes {
public:
  // The most cells all the indexes hold together; ranges beyond are walked.
  static constexpr int64_t kMaxCells = int64_t{1} << 22;
  // The most rectangles it remembers (formulas filled down search a new
  // rectangle each); others are walked.
  static constexpr size_t kMaxRanges = size_t{1} << 16;

  // The index of the rectangle ACol1..ACol2 x ARow1..ARow2 of ACells;
  // nullptr the first time the rectangle is asked for, when it holds a
  // formula, or when the cache is full (of cells or of rectangles).
  // AScratch: room the sort of the numbers may use (see SortNumbers).
  const TXLSRangeIndex* Find(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                             std::vector<double>* AScratch = nullptr);
  // The index of the row or column ACol1..ACol2 x ARow1..ARow2 for exact
  // lookups, position 0 its first cell; nullptr as Find answers it.
  const TXLSLookupIndex* FindLookup(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The numbers of the rectangle ACol1..ACol2 x ARow1..ARow2 in reading
  // order; nullptr when it holds a formula or an error (the walk tells
  // which error comes first) or when the cache is full. Laid out the first
  // time it is asked for, or with AAtOnce false the second time, as the
  // indexes are.
  const TXLSAreaNumbers* FindNumbers(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                     bool AAtOnce = true);
  void Clear();

private:
  using TKey = std::tuple<const TXLSCellMMU*, int32_t, int32_t, int32_t, int32_t>;
  // The index of AKey, built by ABuild(budget, index, cells held) the
  // second time it is asked for (the first time with AAtOnce).
  template <class TIndex, class TBuild>
  const TIndex* Lookup(std::map<TKey, std::unique_ptr<TIndex>>& AIndexes, const TKey& AKey, TBuild&& ABuild,
                       bool AAtOnce = false);

  // Null for a rectangle asked for once.
  std::map<TKey, std::unique_ptr<TXLSRangeIndex>> FRanges;
  std::map<TKey, std::unique_ptr<TXLSLookupIndex>> FLookups;
  std::map<TKey, std::unique_ptr<TXLSAreaNumbers>> FNumbers;
  std::set<TKey> FRefused;  // rectangles that cannot be indexed
  int64_t FCells = 0;
};

}  // namespace xls
