// The conditional aggregates: COUNTIF(S), SUMIF(S), AVERAGEIF(S).

#include "workbook/formula/XLSFuncConditional.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/NumberText.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The most cells one call reads, counted once per range walked and per
// criterion of an array of criteria: a used area as large as the whole sheet
// walked for a huge array of criteria gives #NUM! rather than hours of
// walking.
constexpr int64_t kMaxReads = int64_t{1} << 28;

// ---- Ranges ------------------------------------------------------------------------------

// A rectangle of values read by offset from its top-left corner: cells of a
// sheet, the elements of an array, or one plain value. Offsets beyond the
// sheet or the array read as empty.
struct TIfRange {
  TXLSCellMMU* Cells = nullptr;
  int32_t Col = 0;
  int32_t Row = 0;
  const TXLSArrayItem* Array = nullptr;
  TXLSFormulaValue Single;
  int64_t Width = 1;
  int64_t Height = 1;

  bool SameShape(const TIfRange& AOther) const { return Width == AOther.Width && Height == AOther.Height; }

  // A plain value; an empty cell or element is xfvtUnknown.
  TXLSFormulaValue At(int64_t ACol, int64_t ARow) const {
    TXLSFormulaValue v;
    if (Cells) {
      const int64_t col = Col + ACol, row = Row + ARow;
      if (col <= XLS_MAXCOL && row <= XLS_MAXROW) ReadCellValue(Cells, int32_t(col), int32_t(row), v);
    } else if (Array) {
      if (ACol < Array->Width() && ARow < Array->Height())
        v = Array->GetAsFormulaValue(int32_t(ACol), int32_t(ARow));
    } else if (ACol == 0 && ARow == 0) {
      v = Single;
    }
    v.RefType = xfrtNone;
    return v;
  }

  // False when the row of the offset holds nothing: a row the sheet does
  // not store.
  bool MayHoldRow(int64_t ARow) const {
    if (!Cells) return true;
    const int64_t row = Row + ARow;
    return row <= XLS_MAXROW && Cells->FindRow(static_cast<int32_t>(row)) != nullptr;
  }

  // The offsets that may hold a value: for cells the part inside the sheet's
  // used area. False when there are none.
  bool Occupied(int64_t& ACol1, int64_t& ARow1, int64_t& ACol2, int64_t& ARow2) const {
    ACol1 = ARow1 = 0;
    ACol2 = Width - 1;
    ARow2 = Height - 1;
    if (Cells) {
      if (Cells->IsEmpty()) return false;
      const TXLSCellArea& used = Cells->Dimension();
      ACol1 = std::max<int64_t>(0, used.Col1 - int64_t{Col});
      ARow1 = std::max<int64_t>(0, used.Row1 - int64_t{Row});
      ACol2 = std::min<int64_t>(ACol2, used.Col2 - int64_t{Col});
      ARow2 = std::min<int64_t>(ARow2, used.Row2 - int64_t{Row});
    } else if (Array) {
      ACol2 = std::min<int64_t>(ACol2, Array->Width() - 1);
      ARow2 = std::min<int64_t>(ARow2, Array->Height() - 1);
    }
    return ACol1 <= ACol2 && ARow1 <= ARow2;
  }
};

// A range argument: a reference, an area or an array; a plain value stands
// for itself, and a plain error (a reference gone bad) is the result.
bool MakeRange(const TXLSFormulaValue& AArg, TIfRange& ARange, TXc12CellError& AError) {
  switch (AArg.RefType) {
    case xfrtRef:
    case xfrtArea:
      if (!AArg.Cells) break;
      ARange.Cells = AArg.Cells;
      ARange.Col = AArg.Col1;
      ARange.Row = AArg.Row1;
      ARange.Width = int64_t{AArg.Col2} - AArg.Col1 + 1;
      ARange.Height = int64_t{AArg.Row2} - AArg.Row1 + 1;
      return true;
    case xfrtArray:
    case xfrtArrayArg:
      if (!AArg.Array() || AArg.Array()->Width() < 1 || AArg.Array()->Height() < 1) break;
      ARange.Array = AArg.Array();
      ARange.Width = AArg.Array()->Width();
      ARange.Height = AArg.Array()->Height();
      return true;
    case xfrtNone:
      if (AArg.ValType == xfvtError) {
        AError = AArg.vErr;
        return false;
      }
      ARange.Single = AArg;
      return true;
    default: break;
  }
  AError = errValue;
  return false;
}

// The sum or average range of SUMIF and AVERAGEIF: its top-left cell with
// the shape of the criteria range, whatever its own size.
bool MakeStretchedRange(const TXLSFormulaValue& AArg, const TIfRange& AShape, TIfRange& ARange,
                        TXc12CellError& AError) {
  if (AArg.RefType == xfrtNone && AArg.ValType != xfvtError) {
    AError = errValue;
    return false;
  }
  if (!MakeRange(AArg, ARange, AError)) return false;
  ARange.Width = AShape.Width;
  ARange.Height = AShape.Height;
  return true;
}

// ---- Criteria ----------------------------------------------------------------------------

struct TIfCriterion {
  TCriteriaData Data;
  bool Blank = false;      // an empty cell satisfies it
  bool NotBlank = false;   // "<>" alone: every value but an empty cell
  bool EmptyText = true;   // the empty text may satisfy it ("" does, "=" and ">" do not)
};

TIfCriterion MakeCriterion(const TXLSFormulaValue& AValue, const TFormatSettings& AFormat) {
  TIfCriterion crit;
  TXLSVarValue& value = crit.Data.CritVal;
  crit.Data.Op = xdcoEQ;
  if (AValue.ValType == xfvtUnknown) {
    // An empty criterion cell (or a missing argument) looks for 0.
    value.ValType = xfvtFloat;
    value.vFloat = 0.0;
    return crit;
  }
  FormulaValueToVarValue(AValue, value);
  if (value.ValType == xfvtFloat) {
    // A number finds the texts that are its text too, as "1" does.
    value.vStr = FloatToGeneralText(value.vFloat, 15, AFormat.DecimalSeparator);
    return crit;
  }
  if (value.ValType != xfvtString) return crit;
  const std::u16string text = value.vStr;
  if (text.size() == 1 && (text[0] == u'=' || text[0] == u'<' || text[0] == u'>')) {
    // An operator alone compares with nothing: "=" finds the empty cells,
    // ">" every text that is not empty, "<" nothing.
    crit.Data.Op = text[0] == u'=' ? xdcoEQ : text[0] == u'<' ? xdcoLT : xdcoGT;
    value.vStr.clear();
  } else {
    ParseCriterion(text, crit.Data.Op, value, AFormat);
  }
  const bool emptyValue = value.ValType == xfvtString && value.vStr.empty();
  if (crit.Data.Op == xdcoNE) {
    crit.NotBlank = emptyValue;
    crit.Blank = !emptyValue;
  } else if (crit.Data.Op == xdcoEQ) {
    crit.Blank = emptyValue;
    crit.EmptyText = text.empty() || !emptyValue;
  } else {
    // Orderings: neither an empty cell nor the empty text is before or
    // after nothing.
    crit.EmptyText = !emptyValue;
  }
  return crit;
}

bool Matches(const TIfCriterion& ACrit, const TXLSFormulaValue& AValue) {
  if (AValue.ValType == xfvtUnknown) return ACrit.Blank;
  if (ACrit.NotBlank) return true;
  TXLSVarValue value;
  if (!FormulaValueToVarValue(AValue, value)) return false;
  if (!ACrit.EmptyText && value.ValType == xfvtString && value.vStr.empty()) return false;
  return MatchCriterion(value, ACrit.Data.CritVal, ACrit.Data.Op);
}

// Matches for a cell holding the number AValue, without making a value
// of it.
bool NumberMatches(const TIfCriterion& ACrit, double AValue) {
  return ACrit.NotBlank || MatchNumber(AValue, ACrit.Data.CritVal, ACrit.Data.Op);
}

// The cells of an indexed range of APositions positions that satisfy the
// criterion: as many as Matches finds walking them, without the walk.
double CountIndexed(const TIfCriterion& ACrit, const TXLSRangeIndex& AIndex, int64_t APositions) {
  if (ACrit.NotBlank) return static_cast<double>(AIndex.NonEmpty);
  int64_t count = ACrit.Blank ? APositions - AIndex.NonEmpty : 0;
  const TXLSDbCondOperator op = ACrit.Data.Op;
  const TXLSVarValue& value = ACrit.Data.CritVal;
  // Numbers compare with a number criterion only (a range of them, as
  // CompareNumbers orders them); the other criteria find none but with "<>".
  const std::vector<double>& numbers = AIndex.Numbers;
  const int64_t numberCount = static_cast<int64_t>(numbers.size());
  if (value.ValType == xfvtFloat) {
    const double x = value.vFloat;
    const int64_t below = std::partition_point(numbers.begin(), numbers.end(),
                                               [x](double A) { return CompareNumbers(A, x) < 0; }) -
                          numbers.begin();
    const int64_t upTo = std::partition_point(numbers.begin() + below, numbers.end(),
                                              [x](double A) { return CompareNumbers(A, x) <= 0; }) -
                         numbers.begin();
    switch (op) {
      case xdcoLT: count += below; break;
      case xdcoLE: count += upTo; break;
      case xdcoEQ: count += upTo - below; break;
      case xdcoGE: count += numberCount - below; break;
      case xdcoGT: count += numberCount - upTo; break;
      case xdcoNE: count += numberCount - (upTo - below); break;
      default: count += numberCount; break;
    }
  } else if (op == xdcoNE || op == xdcoNone || op == xdcoError) {
    count += numberCount;
  }
  // Texts: an equality without wildcards is one look-up (a number
  // criterion finds its own text too); anything else asks each group.
  const bool plainEquality = (op == xdcoEQ || op == xdcoNE) &&
                             (value.ValType == xfvtFloat ||
                              (value.ValType == xfvtString &&
                               value.vStr.find_first_of(u"*?~") == std::u16string::npos));
  if (plainEquality) {
    int64_t equal = 0;
    if (!value.vStr.empty()) {
      const auto found = AIndex.Texts.find(value.vStr);
      if (found != AIndex.Texts.end()) equal = found->second;
    }
    count += op == xdcoEQ ? equal : AIndex.TextCount - equal;
  } else if (value.ValType == xfvtString || op == xdcoNE || op == xdcoNone || op == xdcoError) {
    for (const auto& [text, cells] : AIndex.Texts)
      if (Matches(ACrit, TXLSFormulaValue::String(text))) count += cells;
  }
  for (const auto& [other, cells] : AIndex.Others)
    if (Matches(ACrit, other)) count += cells;
  return static_cast<double>(count);
}

// A criterion argument: one value, or an array of them giving an array of
// results.
struct TCriterionArg {
  TXLSFormulaValue Scalar;
  const TXLSArrayItem* Array = nullptr;
  TXc12CellError Error = errUnknown;
};

TCriterionArg ReadCriterionArg(TValueStack& AStack, const TXLSFormulaValue& AArg) {
  TCriterionArg arg;
  switch (AArg.RefType) {
    case xfrtNone:
    case xfrtRef: arg.Scalar = AArg; break;
    case xfrtArea: {
      // In an array formula every cell of the area is a criterion; elsewhere
      // the area stands for its cell in the formula's row or column, and
      // without one the criterion is the error #VALUE! (which finds the
      // cells holding it).
      if (AStack.IsArrayRes() && (AArg.Col1 != AArg.Col2 || AArg.Row1 != AArg.Row2)) {
        // An area larger than any array is refused, not allocated.
        if (TXLSArrayItem::SizeAllowed(int64_t{AArg.Col2} - AArg.Col1 + 1, int64_t{AArg.Row2} - AArg.Row1 + 1))
          arg.Array = AStack.AddGarbage(AStack.ValueToArray(AArg, false));
        else
          arg.Error = errNum;
        break;
      }
      TXLSFormulaValue cell = AArg;
      arg.Scalar = AStack.AreaToRef(cell) ? cell : TXLSFormulaValue::Error(errValue);
      break;
    }
    case xfrtArray:
    case xfrtArrayArg: {
      const TXLSArrayItem* array = AArg.Array();
      if (!array || array->Width() < 1 || array->Height() < 1)
        arg.Error = errValue;
      else if (array->Width() == 1 && array->Height() == 1)
        arg.Scalar = array->GetAsFormulaValue(0, 0);
      else
        arg.Array = array;
      break;
    }
    default: arg.Error = errValue; break;
  }
  return arg;
}

// ---- The walk ----------------------------------------------------------------------------

enum TIfKind { ikCount, ikSum, ikAverage };

struct TIfTotals {
  double Count = 0.0;
  double Sum = 0.0;
  int64_t Numbers = 0;
  TXc12CellError Error = errUnknown;
};

// The criteria ranges walked in step, position by position, with the range
// whose values are summed or averaged (the first criteria range when there
// is none).
class TIfsWalk {
public:
  std::vector<TIfRange> Ranges;
  TIfRange Values;
  bool HasValues = false;

  // The cells one walk reads.
  int64_t Cost(TIfKind AKind) {
    if (!FLaidOut) LayOut(AKind);
    return FRowCount * (FCol2 - FCol1 + 1) * static_cast<int64_t>(Ranges.size() + 1);
  }

  // The most cells one walk could read, whatever the sheets hold.
  int64_t MostReads() const {
    const TIfRange& first = Ranges.front();
    return first.Width * first.Height * static_cast<int64_t>(Ranges.size() + 1);
  }

  // Reads the ranges from the numbers the calculation keeps (ACache, laid
  // out the second time they are asked for) when every range read is an
  // area of cells inside the sheet holding plain numbers from its first
  // cell to its last; false, nothing kept, otherwise.
  bool Keep(TXLSRangeIndexes& ACache, TIfKind AKind) {
    const std::vector<const TIfRange*> read = ReadRanges(AKind);
    for (const TIfRange* range : read)
      if (!range->Cells || range->Col + range->Width - 1 > XLS_MAXCOL || range->Row + range->Height - 1 > XLS_MAXROW)
        return false;
    // Every range asked for, so that all are laid out by the same call.
    std::vector<const TXLSAreaNumbers*> kept;
    for (const TIfRange* range : read)
      kept.push_back(ACache.FindNumbers(range->Cells, range->Col, range->Row,
                                        static_cast<int32_t>(range->Col + range->Width - 1),
                                        static_cast<int32_t>(range->Row + range->Height - 1), false));
    if (!std::all_of(kept.begin(), kept.end(), [](const TXLSAreaNumbers* A) { return A && A->Dense; })) return false;
    FKept = std::move(kept);
    return true;
  }

  void Run(const std::vector<TIfCriterion>& ACriteria, TIfKind AKind, TIfTotals& ATotals) {
    int64_t visited = 0;
    if (!FKept.empty()) {
      visited = RunKept(ACriteria, AKind, ATotals);
    } else {
      if (!FLaidOut) LayOut(AKind);
      if (FCol1 <= FCol2)
        visited = FAllCells ? RunCells(ACriteria, AKind, ATotals) : RunPositions(ACriteria, AKind, ATotals);
    }
    if (ATotals.Error != errUnknown) return;
    // The empty positions left: they hold nothing to sum or average.
    const TIfRange& first = Ranges.front();
    const int64_t rest = first.Width * first.Height - visited;
    if (rest > 0 && std::all_of(ACriteria.begin(), ACriteria.end(), [](const TIfCriterion& c) { return c.Blank; }))
      ATotals.Count += static_cast<double>(rest);
  }

private:
  // The ranges a walk reads: the criteria ranges, then the values when
  // they are a range of their own.
  std::vector<const TIfRange*> ReadRanges(TIfKind AKind) const {
    std::vector<const TIfRange*> read;
    for (const TIfRange& range : Ranges) read.push_back(&range);
    if (AKind != ikCount && HasValues) read.push_back(&Values);
    return read;
  }

  // Adds the position's value to the totals when every criterion matched;
  // false when an error ends the walk.
  static bool Take(bool AAll, TIfKind AKind, const TXLSFormulaValue& AValue, TIfTotals& ATotals) {
    if (!AAll) return true;
    ATotals.Count += 1.0;
    if (AKind == ikCount) return true;
    if (AValue.ValType == xfvtError) {
      ATotals.Error = AValue.vErr;
      return false;
    }
    if (AValue.ValType == xfvtFloat) {
      ATotals.Sum += AValue.vFloat;
      ++ATotals.Numbers;
    }
    return true;
  }

  // Every position of the rows laid out, read by offset; answers the
  // positions read.
  int64_t RunPositions(const std::vector<TIfCriterion>& ACriteria, TIfKind AKind, TIfTotals& ATotals) {
    const TIfRange& values = HasValues ? Values : Ranges.front();
    int64_t visited = 0;
    for (int64_t r = FRow1; r <= FRow2; ++r) {
      visited += FCol2 - FCol1 + 1;
      for (int64_t c = FCol1; c <= FCol2; ++c) {
        bool all = true;
        for (size_t i = 0; i < Ranges.size() && all; ++i) all = Matches(ACriteria[i], Ranges[i].At(c, r));
        if (!Take(all, AKind, all && AKind != ikCount ? values.At(c, r) : TXLSFormulaValue(), ATotals))
          return visited;
      }
    }
    return visited;
  }

  // Ranges of cells only: each walked over its existing cells through the
  // store's blocks, all in step by their offsets. A position no range holds
  // a cell at is empty in all of them and is left to the caller's count of
  // the rest. Answers the positions read.
  int64_t RunCells(const std::vector<TIfCriterion>& ACriteria, TIfKind AKind, TIfTotals& ATotals) {
    const std::vector<const TIfRange*> read = ReadRanges(AKind);
    const size_t n = read.size();
    const size_t valuesAt = AKind != ikCount && HasValues ? n - 1 : 0;
    std::vector<TXLSCellAreaWalk> walks;
    walks.reserve(n);
    std::vector<int64_t> keys(n, INT64_MAX);
    // A position as one number: its row offset, then its column offset.
    const auto keyOf = [&](size_t i) {
      return ((int64_t{walks[i].Row()} - read[i]->Row) << 20) + (int64_t{walks[i].Col()} - read[i]->Col);
    };
    for (size_t i = 0; i < n; ++i) {
      const TIfRange& range = *read[i];
      const auto clamp = [](int64_t A) { return static_cast<int32_t>(std::min<int64_t>(A, int64_t{1} << 30)); };
      walks.emplace_back(*range.Cells, clamp(range.Col + FCol1), clamp(range.Row + FRow1), clamp(range.Col + FCol2),
                         clamp(range.Row + FRow2));
      if (walks[i].Next()) keys[i] = keyOf(i);
    }
    int64_t visited = 0;
    TXLSFormulaValue value;
    for (;;) {
      const int64_t at = *std::min_element(keys.begin(), keys.end());
      if (at == INT64_MAX) break;
      ++visited;
      bool all = true;
      for (size_t i = 0; i < ACriteria.size() && all; ++i)
        all = keys[i] == at ? CellMatches(ACriteria[i], *read[i], walks[i], value) : ACriteria[i].Blank;
      if (all && AKind != ikCount) {
        if (keys[valuesAt] == at)
          CellValue(*read[valuesAt], walks[valuesAt], value);
        else
          value = TXLSFormulaValue();
      }
      if (!Take(all, AKind, value, ATotals)) return visited;
      for (size_t i = 0; i < n; ++i)
        if (keys[i] == at) keys[i] = walks[i].Next() ? keyOf(i) : INT64_MAX;
    }
    return visited;
  }

  // The kept numbers position by position in reading order, as RunCells
  // visits the cells: up to the end of the longest list, a position past a
  // shorter list's end holding no cell in its range. Answers the positions
  // read.
  int64_t RunKept(const std::vector<TIfCriterion>& ACriteria, TIfKind AKind, TIfTotals& ATotals) const {
    const size_t valuesAt = AKind != ikCount && HasValues ? FKept.size() - 1 : 0;
    size_t end = 0;
    for (const TXLSAreaNumbers* numbers : FKept) end = std::max(end, numbers->Filled);
    const TXLSAreaNumbers& values = *FKept[valuesAt];
    for (size_t at = 0; at < end; ++at) {
      bool all = true;
      for (size_t i = 0; i < ACriteria.size() && all; ++i) {
        const TXLSAreaNumbers& list = *FKept[i];
        all = at < list.Filled ? NumberMatches(ACriteria[i], list.Values[at]) : ACriteria[i].Blank;
      }
      if (!all) continue;
      // Take's work for a number or an empty position (no error is kept),
      // without making a value of each: that cost more than the test.
      ATotals.Count += 1.0;
      if (AKind != ikCount && at < values.Filled) {
        ATotals.Sum += values.Values[at];
        ++ATotals.Numbers;
      }
    }
    return static_cast<int64_t>(end);
  }

  // The value of the walk's cell (a number read from its item).
  static void CellValue(const TIfRange& ARange, const TXLSCellAreaWalk& AWalk, TXLSFormulaValue& AValue) {
    double number = 0.0;
    if (AWalk.Number(number) && std::isfinite(number)) {
      AValue = TXLSFormulaValue::Float(number);
      return;
    }
    ReadCellItemValue(*ARange.Cells, AWalk.Item(), AValue);
    AValue.RefType = xfrtNone;
  }

  static bool CellMatches(const TIfCriterion& ACrit, const TIfRange& ARange, const TXLSCellAreaWalk& AWalk,
                          TXLSFormulaValue& AScratch) {
    double number = 0.0;
    if (AWalk.Number(number) && std::isfinite(number)) return NumberMatches(ACrit, number);
    if (AWalk.IsBlank()) return ACrit.Blank;
    CellValue(ARange, AWalk, AScratch);
    return Matches(ACrit, AScratch);
  }

  // The positions read, the same for every criterion: the columns and the
  // rows where some range may hold a value. Rows that no range's sheet
  // stores are left out, so that a whole column costs the rows that exist;
  // every position left out is empty in all the ranges.
  void LayOut(TIfKind AKind) {
    FLaidOut = true;
    const TIfRange& first = Ranges.front();
    const std::vector<const TIfRange*> read = ReadRanges(AKind);
    int64_t c1 = first.Width, r1 = first.Height, c2 = -1, r2 = -1;
    FAllCells = true;
    for (const TIfRange* range : read) {
      FAllCells = FAllCells && range->Cells;
      int64_t a = 0, b = 0, c = 0, d = 0;
      if (!range->Occupied(a, b, c, d)) continue;
      c1 = std::min(c1, a);
      r1 = std::min(r1, b);
      c2 = std::max(c2, c);
      r2 = std::max(r2, d);
    }
    FCol1 = c1;
    FCol2 = std::min(c2, first.Width - 1);
    FRow1 = r1;
    FRow2 = std::min(r2, first.Height - 1);
    if (FCol1 > FCol2 || FRow1 > FRow2) {
      FCol2 = FCol1 - 1;
      return;
    }
    if (!FAllCells) {
      // An array or a value may hold something in every row.
      FRowCount = FRow2 - FRow1 + 1;
      return;
    }
    // The rows some range's sheet stores, found row by row through the
    // stores' blocks.
    for (int64_t r = FRow1; r <= FRow2;) {
      int64_t next = INT64_MAX;
      for (const TIfRange* range : read) {
        const int64_t row = range->Row + r;
        if (row > XLS_MAXROW) continue;
        const int32_t found = range->Cells->NextRowWithVector(static_cast<int32_t>(row));
        if (found >= 0) next = std::min(next, found - int64_t{range->Row});
      }
      if (next > FRow2) break;
      ++FRowCount;
      r = next + 1;
    }
  }

  std::vector<const TXLSAreaNumbers*> FKept;  // the ranges read, when kept
  bool FLaidOut = false;
  bool FAllCells = false;
  int64_t FCol1 = 0;
  int64_t FCol2 = -1;
  int64_t FRow1 = 0;
  int64_t FRow2 = -1;
  int64_t FRowCount = 0;
};

TXLSFormulaValue ResultOf(const TIfTotals& ATotals, TIfKind AKind) {
  if (AKind == ikCount) return TXLSFormulaValue::Float(ATotals.Count);
  if (ATotals.Error != errUnknown) return TXLSFormulaValue::Error(ATotals.Error);
  if (AKind == ikSum)
    return std::isfinite(ATotals.Sum) ? TXLSFormulaValue::Float(ATotals.Sum) : TXLSFormulaValue::Error(errNum);
  if (ATotals.Numbers == 0) return TXLSFormulaValue::Error(errDiv0);
  const double average = ATotals.Sum / static_cast<double>(ATotals.Numbers);
  return std::isfinite(average) ? TXLSFormulaValue::Float(average) : TXLSFormulaValue::Error(errNum);
}

// Walks once per criterion, or once per element when criteria are arrays
// (a one-row or one-column array repeats over the others; positions beyond
// a larger one's size are #N/A), and pushes the result.
// ACache: the ranges the calculation keeps (TXLSFuncCall::KeptRanges),
// null where none may be used.
void WalkAndPush(TValueStack& AStack, TIfsWalk& AWalk, const std::vector<TCriterionArg>& AArgs, TIfKind AKind,
                 TXLSRangeIndexes* ACache) {
  // The last criterion that cannot be read decides the error.
  for (auto it = AArgs.rbegin(); it != AArgs.rend(); ++it)
    if (it->Error != errUnknown) {
      AStack.Push(it->Error);
      return;
    }
  int32_t width = 1, height = 1;
  bool anyArray = false;
  for (const TCriterionArg& arg : AArgs)
    if (arg.Array) {
      anyArray = true;
      width = std::max(width, arg.Array->Width());
      height = std::max(height, arg.Array->Height());
    }
  std::vector<TIfCriterion> criteria(AArgs.size());
  // Counting in one range of cells that the calculation searches again
  // and again: its index answers.
  const TXLSRangeIndex* index = nullptr;
  const TIfRange& range = AWalk.Ranges.front();
  if (AKind == ikCount && AWalk.Ranges.size() == 1 && range.Cells && ACache)
    index = ACache->Find(range.Cells, range.Col, range.Row,
                                         static_cast<int32_t>(std::min<int64_t>(range.Col + range.Width - 1, XLS_MAXCOL)),
                                         static_cast<int32_t>(std::min<int64_t>(range.Row + range.Height - 1, XLS_MAXROW)));
  // Otherwise, ranges of numbers that the calculation reads again are read
  // from their kept numbers.
  const bool kept = !index && ACache && AWalk.Keep(*ACache, AKind);
  // Bounded work: more than any sheet needs (a used area as large as the
  // whole sheet walked for many criteria) is #NUM!, whether or not an
  // index answers (it knows what the walk would read). Kept ranges need
  // not be laid out for it when even their whole rectangles are within
  // the bound.
  const int64_t cost = index ? index->Rows * index->Cols * 2
                       : kept && AWalk.MostReads() <= kMaxReads / (int64_t{width} * height) ? 0
                                                                                             : AWalk.Cost(AKind);
  if (cost > 0 && int64_t{width} * height > kMaxReads / cost) {
    AStack.Push(errNum);
    return;
  }
  auto one = [&](int32_t ACol, int32_t ARow) {
    for (size_t i = 0; i < AArgs.size(); ++i) {
      const TXLSArrayItem* array = AArgs[i].Array;
      if (!array) {
        criteria[i] = MakeCriterion(AArgs[i].Scalar, AStack.Format());
        continue;
      }
      const int32_t col = array->Width() == 1 ? 0 : ACol, row = array->Height() == 1 ? 0 : ARow;
      if (col >= array->Width() || row >= array->Height()) return TXLSFormulaValue::Error(errNA);
      criteria[i] = MakeCriterion(array->GetAsFormulaValue(col, row), AStack.Format());
    }
    if (index) return TXLSFormulaValue::Float(CountIndexed(criteria[0], *index, range.Width * range.Height));
    TIfTotals totals;
    AWalk.Run(criteria, AKind, totals);
    return ResultOf(totals, AKind);
  };
  if (!anyArray) {
    AStack.Push(one(0, 0));
    return;
  }
  auto result = std::make_unique<TXLSArrayItem>(width, height);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width; ++c) result->Add(c, r, one(c, r));
  AStack.Push(std::move(result));
}

// Every argument of the call, in written order.
std::vector<TXLSFormulaValue> PopArguments(TXLSFuncCall& ACall) {
  std::vector<TXLSFormulaValue> args(static_cast<size_t>(std::max(ACall.ArgCount, 0)));
  for (auto it = args.rbegin(); it != args.rend(); ++it) *it = ACall.Stack.PopRes();
  return args;
}

// COUNTIF, SUMIF and AVERAGEIF: range, criteria [, sum or average range].
void SingleCriterion(TXLSFuncCall& ACall, TIfKind AKind) {
  TValueStack& stack = ACall.Stack;
  const std::vector<TXLSFormulaValue> args = PopArguments(ACall);
  if (args.size() < 2) {
    stack.Push(errValue);
    return;
  }
  TIfsWalk walk;
  walk.Ranges.resize(1);
  TXc12CellError error = errUnknown;
  if (!MakeRange(args[0], walk.Ranges[0], error) ||
      (args.size() > 2 && !MakeStretchedRange(args[2], walk.Ranges[0], walk.Values, error))) {
    stack.Push(error);
    return;
  }
  walk.HasValues = args.size() > 2;
  WalkAndPush(stack, walk, {ReadCriterionArg(stack, args[1])}, AKind, ACall.KeptRanges());
}

// COUNTIFS: pairs of criteria range and criterion. SUMIFS and AVERAGEIFS:
// the sum or average range, then the pairs. Every range has one shape.
void MultiCriteria(TXLSFuncCall& ACall, TIfKind AKind) {
  TValueStack& stack = ACall.Stack;
  const std::vector<TXLSFormulaValue> args = PopArguments(ACall);
  const size_t first = AKind == ikCount ? 0 : 1;
  if (args.size() < first + 2 || (args.size() - first) % 2 != 0) {
    stack.Push(errValue);
    return;
  }
  TIfsWalk walk;
  TXc12CellError error = errUnknown;
  std::vector<TCriterionArg> criteria;
  for (size_t i = first; i < args.size(); i += 2) {
    TIfRange range;
    if (!MakeRange(args[i], range, error)) {
      stack.Push(error);
      return;
    }
    if (!walk.Ranges.empty() && !range.SameShape(walk.Ranges.front())) {
      stack.Push(errValue);
      return;
    }
    walk.Ranges.push_back(range);
    criteria.push_back(ReadCriterionArg(stack, args[i + 1]));
  }
  if (first == 1) {
    if (!MakeRange(args[0], walk.Values, error)) {
      stack.Push(error);
      return;
    }
    if (!walk.Values.SameShape(walk.Ranges.front())) {
      stack.Push(errValue);
      return;
    }
    walk.HasValues = true;
  }
  WalkAndPush(stack, walk, criteria, AKind, ACall.KeptRanges());
}

}  // namespace

// ---- The functions -----------------------------------------------------------------------

void DoCountif(TXLSFuncCall& ACall) { SingleCriterion(ACall, ikCount); }
void DoSumif(TXLSFuncCall& ACall) { SingleCriterion(ACall, ikSum); }
void DoAverageIf(TXLSFuncCall& ACall) { SingleCriterion(ACall, ikAverage); }
void DoCountIfs(TXLSFuncCall& ACall) { MultiCriteria(ACall, ikCount); }
void DoSumifs(TXLSFuncCall& ACall) { MultiCriteria(ACall, ikSum); }
void DoAverageIfs(TXLSFuncCall& ACall) { MultiCriteria(ACall, ikAverage); }

void RegisterConditionalFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncCountif, DoCountif);
  ATable.Add(kFuncSumif, DoSumif);
  ATable.Add(kFuncAverageIf, DoAverageIf);
  ATable.Add(kFuncCountIfs, DoCountIfs);
  ATable.Add(kFuncSumifs, DoSumifs);
  ATable.Add(kFuncAverageIfs, DoAverageIfs);
}

}  // namespace xls
