/*
 * Evaluates the conditional formats of a sheet cell by cell and keeps the list of those formats.
 * BeginExecute must come first: for one area of a format it collects the sorted numbers and the
 * key counts of the stored cells, compiles the rule formulas and works out each rule's thresholds.
 * Execute then tries the rules in list order against that prepared state and stops at the first
 * that gives a result. Colour, bar length, icon or format of that result are left in the FRes
 * fields, which the next call may overwrite. The list class ties new formats to its sheet, without
 * which they find no cells.
 */
#include "workbook/api/XLSConditionalFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

namespace {

// The comparison key of a stored cell for the duplicate and unique rules:
// its class (number, text, Boolean, error) and its value; texts compare
// ignoring case. Empty for a blank cell.
std::u16string CondFmtCellKey(const TXLSCellMMU& ACells, const TXLSCellItem& ACell) {
  // The first letter keeps the classes apart, so the number 1 and the text "1" never count as
  // duplicates. An empty text still gives the key "T" and so is not treated as blank.
  const TXLSCellValue value = ACells.Value(ACell);
  switch (value.Kind()) {
    case xcvNumber: {
      // The key holds the exact bits of the double as four 16-bit units, lowest first, so two
      // numbers match only when they are exactly equal and no rounding for display plays a part.
      double v = value.Number();
      if (v == 0) v = 0;  // -0 equals 0
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      std::u16string key(u"N");
      for (int shift = 0; shift < 64; shift += 16) key += char16_t((bits >> shift) & 0xFFFF);
      return key;
    }
    case xcvText: return u"T" + UnicodeUpperCase(value.Text());
    case xcvBoolean: return value.Boolean() ? u"B1" : u"B0";
    case xcvError: return u"E" + std::u16string(1, char16_t(value.Error()));
    default: return {};
  }
}

// The number of a numeric cell or of a formula with a number result.
bool CondFmtNumber(const TXLSCellMMU& ACells, const TXLSCellItem& ACell, double& AValue) {
  // A NaN is turned down here because FValues is sorted later, and std::sort needs an order that
  // NaN does not have. AValue may have been written even when the result is false.
  const TXLSCellValue value = ACells.Value(ACell);
  if (value.Kind() != xcvNumber) return false;
  AValue = value.Number();
  return !std::isnan(AValue);
}

// These rule types depend on the numbers of the whole area. The answer is used twice, in
// BeginExecute to decide whether numbers are collected and in ExecuteRule to pass over cells
// without a number, so a new type of this kind must be added here.
bool CondFmtUsesValues(TXc12CfType AType) {
  return AType == x12ctColorScale || AType == x12ctDataBar || AType == x12ctIconSet || AType == x12ctTop10 ||
         AType == x12ctAboveAverage;
}

}  // namespace

// ---- The format -----------------------------------------------------------------

TXLSCellMMU* TXLSConditionalFormat::SheetCells() const { return FXc12Sheet ? &FXc12Sheet->Cells() : nullptr; }

int32_t TXLSConditionalFormat::SheetIndex() const { return FXc12Sheet ? FXc12Sheet->Index() : 0; }

// Turns a formula text, with or without one leading "=", into token code. An empty result stands
// for an empty text, a missing formula handler or a text that did not compile.
std::vector<TXLSPtgs> TXLSConditionalFormat::Compile(const std::u16string& AText) const {
  std::vector<TXLSPtgs> code;
  const std::u16string body = !AText.empty() && AText[0] == u'=' ? AText.substr(1) : AText;
  if (body.empty() || !FFormulas) return code;
  // Relative references are encoded against the anchor cell, so FPrepared and the anchor must be
  // set before rule formulas are compiled; otherwise column 0, row 0 is taken.
  const int32_t col = FPrepared ? FAnchorCol : 0, row = FPrepared ? FAnchorRow : 0;
  // A text that cannot be compiled is reported as a warning and leaves no
  // code: the rule keeps its text and evaluates as documented for none.
  if (!FFormulas->EncodeFormulaOnRead(body, code, SheetIndex(), col, row)) code.clear();
  return code;
}

// Reduces every outcome to a finite number: missing code, an empty, text, Boolean or error result,
// infinity and a thrown EXLSException all become 0, so callers can calculate with it unchecked.
double TXLSConditionalFormat::EvaluateNumber(const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ACol,
                                             int32_t ARow) const {
  if (!APtgs || APtgsSize <= 0 || !FFormulas) return 0;
  try {
    const TXLSFormulaValue v = FFormulas->EvaluateFormula(SheetIndex(), ACol, ARow, APtgs, APtgsSize);
    return v.ValType == xfvtFloat && !v.Empty && std::isfinite(v.vFloat) ? v.vFloat : 0;
  } catch (const EXLSException&) {
    return 0;  // malformed code read from a file
  }
}

double TXLSConditionalFormat::CfvoNumber(TXc12Cfvo& ACfvo) {
  // The text is compiled only while the threshold has no code, and the code is then kept in the
  // threshold. Code that came with the file is therefore used as it is.
  if (!ACfvo.Ptgs() && !ACfvo.Val().empty()) {
    const std::vector<TXLSPtgs> code = Compile(ACfvo.Val());
    ACfvo.SetPtgs(code.data(), static_cast<int32_t>(code.size()));
  }
  return EvaluateNumber(ACfvo.Ptgs(), ACfvo.PtgsSz(), 0, 0);
}

// An index outside the list takes the nearest end, and an empty list gives 0. This lets
// PrepareRule ask for index count - 1 without a test for an empty area.
double TXLSConditionalFormat::SortedValue(int64_t AIndex) const {
  if (FValues.empty()) return 0;
  return FValues[size_t(std::clamp<int64_t>(AIndex, 0, int64_t(FValues.size()) - 1))];
}

double TXLSConditionalFormat::Percentile(double AFraction) const {
  const int64_t count = int64_t(FValues.size());
  if (count <= 0) return 0;
  // Inclusive percentile: linear between the two values around the rank.
  const double rank = std::clamp(AFraction, 0.0, 1.0) * double(count - 1);
  // For the values 10, 20, 30, 40 and the fraction 0.5 the rank is 1.5, so lo is 1 and the result
  // is 20 + 0.5 * 10 = 25. With the fraction 1 the rank is 3, there is no value after it, and 40
  // is returned directly.
  const int64_t lo = int64_t(std::floor(rank));
  const double lower = SortedValue(lo);
  if (lo + 1 >= count) return lower;
  return lower + (rank - double(lo)) * (SortedValue(lo + 1) - lower);
}

// Reads the smallest and largest value from the rule, so PrepareRule must have stored them
// already. With values from 20 to 120, a 25 percent threshold is 20 + 0.25 * 100 = 45.
double TXLSConditionalFormat::ThresholdValue(TXc12Cfvo& ACfvo, const TXc12CfRule& ARule) {
  switch (ACfvo.Type_()) {
    case x12ctMin: return ARule.ValMin();
    case x12ctMax: return ARule.ValMax();
    // A percentage of the span between the smallest and the largest value,
    // and a percentile of the values: both as absolute values, so that
    // ranges that do not start at 0 are measured from their start.
    case x12ctPercent: return ARule.ValMin() + CfvoNumber(ACfvo) / 100 * (ARule.ValMax() - ARule.ValMin());
    case x12ctPercentile: return Percentile(CfvoNumber(ACfvo) / 100);
    default: return CfvoNumber(ACfvo);
  }
}

void TXLSConditionalFormat::PrepareRule(int32_t AIndex, TXc12CfRule& ARule) {
  // Code once compiled stays with the rule and serves every area of the format, which works
  // because the anchor is the first area's corner whichever area is prepared.
  for (int32_t f = 0; f < ARule.FormulaMaxCount(); ++f)
    if (!ARule.Formulas(f).empty() && !ARule.Ptgs(f)) {
      const std::vector<TXLSPtgs> code = Compile(ARule.Formulas(f));
      ARule.SetPtgs(f, code.data(), static_cast<int32_t>(code.size()));
    }
  if (CondFmtUsesValues(ARule.Type_())) {
    // For an area without numbers the smallest, the largest and the average are all 0; the test of
    // count avoids a division by zero.
    const int64_t count = int64_t(FValues.size());
    ARule.SetValMin(SortedValue(0));
    ARule.SetValMax(SortedValue(count - 1));
    double sum = 0;
    for (double v : FValues) sum += v;
    ARule.SetValAverage(count > 0 ? sum / double(count) : 0);
  }
  // Thresholds are appended, so the entry must be empty on arrival; BeginExecute replaces the
  // whole list just before. Rule types without thresholds leave their entry empty.
  TThresholds& t = FThresholds[size_t(AIndex)];
  switch (ARule.Type_()) {
    case x12ctColorScale:
      for (int32_t i = 0; i < ARule.ColorScale().Cfvos().Count(); ++i)
        t.push_back(ThresholdValue(*ARule.ColorScale().Cfvos()[i], ARule));
      break;
    case x12ctDataBar:
      t.push_back(ThresholdValue(ARule.DataBar().Cfvo1(), ARule));
      t.push_back(ThresholdValue(ARule.DataBar().Cfvo2(), ARule));
      break;
    case x12ctIconSet:
      for (int32_t i = 0; i < ARule.IconSet().Cfvos().Count(); ++i)
        t.push_back(ThresholdValue(*ARule.IconSet().Cfvos()[i], ARule));
      break;
    default: break;
  }
}

void TXLSConditionalFormat::BeginExecute(int32_t ASqRefIndex) {
  const TCellArea& area = *SQRef().Items(ASqRefIndex);
  // Cleared while the state is rebuilt, so that Execute gives nothing should the steps up to the
  // new anchor be left by an exception.
  FPrepared = false;
  FCurrArea = area.AsRecArea();
  // The corners may come in any order; the loops below and the test in HasDuplicate need the
  // smaller column and row first.
  NormalizeArea(FCurrArea.Col1, FCurrArea.Row1, FCurrArea.Col2, FCurrArea.Row2);
  FCurrArea.Col1 = std::clamp(FCurrArea.Col1, 0, XLS_MAXCOL);
  FCurrArea.Col2 = std::clamp(FCurrArea.Col2, 0, XLS_MAXCOL);
  FCurrArea.Row1 = std::clamp(FCurrArea.Row1, 0, XLS_MAXROW);
  FCurrArea.Row2 = std::clamp(FCurrArea.Row2, 0, XLS_MAXROW);
  // Rule formulas are written for the top-left cell of the first area,
  // whichever area is prepared.
  TXLSCellArea first = SQRef().Items(0)->AsRecArea();
  NormalizeArea(first.Col1, first.Row1, first.Col2, first.Row2);
  FAnchorCol = std::clamp(first.Col1, 0, XLS_MAXCOL);
  FAnchorRow = std::clamp(first.Row1, 0, XLS_MAXROW);
  // The statistics belong to the area prepared last; values left from an earlier one would shift
  // its ranks, average and counts.
  FValues.clear();
  FKeyCounts.clear();
  // Set before the rules are prepared, not at the end, because Compile uses the anchor only when
  // this flag is true.
  FPrepared = true;

  // One pass over the cells serves all rules, and it is skipped when no rule needs numbers or
  // keys, as with formats that have only formula or comparison rules.
  bool needValues = false, needKeys = false;
  for (int32_t i = 0; i < CfRules().Count(); ++i) {
    const TXc12CfType type = CfRules()[i]->Type_();
    needValues = needValues || CondFmtUsesValues(type);
    needKeys = needKeys || type == x12ctDuplicateValues || type == x12ctUniqueValues;
  }
  // Only the stored cells are visited.
  if (TXLSCellMMU* cells = SheetCells(); cells && (needValues || needKeys)) {
    // Stepping on from the last row of the sheet would ask for a row past the limit, so -1 ends
    // the loop there.
    for (int32_t row = cells->NextRowWithVector(FCurrArea.Row1); row >= 0 && row <= FCurrArea.Row2;
         row = row < XLS_MAXROW ? cells->NextRowWithVector(row + 1) : -1) {
      int32_t col = FCurrArea.Col1;
      // The loop relies on the call moving col to the column of the cell it found: the area bound
      // is tested against that column, and the next search starts one column after it.
      for (TXLSCellItem cell = cells->NextCellItemInRow(row, col); cell.Data && col <= FCurrArea.Col2;) {
        double v;
        if (needValues && CondFmtNumber(*cells, cell, v)) FValues.push_back(v);
        if (needKeys) {
          std::u16string key = CondFmtCellKey(*cells, cell);
          if (!key.empty()) ++FKeyCounts[key];
        }
        if (col >= XLS_MAXCOL) break;
        ++col;
        cell = cells->NextCellItemInRow(row, col);
      }
    }
  }
  // SortedValue, Percentile and ExecuteTop10 all read FValues by rank, so the sort must come
  // before any rule is prepared.
  std::sort(FValues.begin(), FValues.end());

  FThresholds.assign(size_t(CfRules().Count()), TThresholds());
  for (int32_t i = 0; i < CfRules().Count(); ++i) PrepareRule(i, *CfRules()[i]);
}

TXLSFormulaValue TXLSConditionalFormat::EvaluateAt(const TXc12CfRule& ARule, int32_t AIndex, int32_t ACol,
                                                   int32_t ARow) const {
  TXLSFormulaValue none;
  none.Empty = true;
  if (!ARule.Ptgs(AIndex) || ARule.PtgsSz(AIndex) <= 0 || !FFormulas) return none;
  // The shift below changes the tokens in place, so it is done on a copy; the rule's own code must
  // stay written for the anchor, or the shifts of successive cells would add up.
  std::vector<TXLSPtgs> code(ARule.Ptgs(AIndex), ARule.Ptgs(AIndex) + ARule.PtgsSz(AIndex));
  try {
    // For a rule on A1:A10 with the formula A1>5, the cell A3 gives a shift of 0 columns and 2
    // rows, so A3>5 is evaluated.
    FFormulas->AdjustCell(code.data(), static_cast<int32_t>(code.size()), ACol - FAnchorCol, ARow - FAnchorRow,
                          false);
    return FFormulas->EvaluateFormula(SheetIndex(), ACol, ARow, code.data(), static_cast<int32_t>(code.size()));
  } catch (const EXLSException&) {
    return none;  // malformed code read from a file
  }
}

bool TXLSConditionalFormat::ExecuteFormula(const TXc12CfRule& ARule, int32_t ACol, int32_t ARow) const {
  // True, or a number other than 0, formats the cell.
  const TXLSFormulaValue v = EvaluateAt(ARule, 0, ACol, ARow);
  // No code and a failed evaluation both arrive here as an empty value and leave the cell
  // unformatted, as does a text result.
  if (v.Empty) return false;
  if (v.ValType == xfvtBoolean) return v.vBool;
  return v.ValType == xfvtFloat && std::isfinite(v.vFloat) && v.vFloat != 0;
}

bool TXLSConditionalFormat::ExecuteTop10(const TXc12CfRule& ARule, double AValue) const {
  const int64_t count = int64_t(FValues.size());
  if (count <= 0) return false;
  if (!ARule.Percent() && ARule.Rank() >= count) return false;
  // k is the index of the limit in the sorted values. With 10 values, bottom 3 gives k = 3 and
  // passes what is below the fourth smallest, while top 3 gives k = 7 and passes the third largest
  // and above. For 25 percent, bottom gives floor(2.5) = 2 and top gives ceil(7.5) = 8, two values
  // each when all differ.
  int64_t k;
  if (ARule.Bottom())
    k = ARule.Percent() ? int64_t(std::floor(double(count) * ARule.Rank() / 100)) : ARule.Rank();
  else
    k = ARule.Percent() ? int64_t(std::ceil(double(count) * (1 - ARule.Rank() / 100.0))) : count - ARule.Rank();
  // A rank of 0, 0 % or 100 % and more would point past the values.
  k = std::clamp<int64_t>(k, 0, count - 1);
  const double limit = SortedValue(k);
  return ARule.Bottom() ? AValue < limit : limit <= AValue;
}

// ABlank tells a cell that is missing or has no key from one whose value simply occurs once; both
// return false, but the unique and duplicate rules need to know the difference.
bool TXLSConditionalFormat::HasDuplicate(int32_t ACol, int32_t ARow, bool& ABlank) const {
  TXLSCellMMU* cells = SheetCells();
  TXLSCellItem cell;
  ABlank = true;
  if (!cells || !cells->FindCell(ACol, ARow, cell)) return false;
  const std::u16string key = CondFmtCellKey(*cells, cell);
  if (key.empty()) return false;
  ABlank = false;
  const auto found = FKeyCounts.find(key);
  // The cell itself is one of the counted cells when it lies in the area.
  const int64_t self = FCurrArea.Col1 <= ACol && ACol <= FCurrArea.Col2 && FCurrArea.Row1 <= ARow &&
                               ARow <= FCurrArea.Row2
                           ? 1
                           : 0;
  // In the area, "Ann" and "ANN" share one key with a count of 2, which exceeds 1, so both are
  // duplicates. For a cell outside the area a single match is enough.
  return found != FKeyCounts.end() && found->second > self;
}

void TXLSConditionalFormat::ExecuteColorScale(const TXc12CfRule& ARule, const TThresholds& AThresholds,
                                              double AValue) {
  const TXc12Colors& colors = ARule.ColorScale().Colors();
  auto blend = [](uint32_t AColor1, uint32_t AColor2, double ALow, double AHigh, double AValue) {
    // Equal thresholds would divide by zero; the position 0 gives the lower colour instead.
    return BlendRGB(AColor1, AColor2, AHigh == ALow ? 0 : (AValue - ALow) / (AHigh - ALow));
  };
  if (colors.Count() == 2 && AThresholds.size() >= 2) {
    const uint32_t c0 = colors[0].ARGB, c1 = colors[1].ARGB;
    const double lo = AThresholds[0], hi = AThresholds[1];
    FResColor = AValue < lo ? c0 : AValue > hi ? c1 : blend(c0, c1, lo, hi, AValue);
  } else if (colors.Count() == 3 && AThresholds.size() >= 3) {
    const uint32_t c0 = colors[0].ARGB, c1 = colors[1].ARGB, c2 = colors[2].ARGB;
    // With thresholds 0, 50 and 100 the value 75 lies halfway between the second and third colour.
    // The middle threshold itself belongs to the lower half, where it gives the second colour in
    // full.
    const double lo = AThresholds[0], mid = AThresholds[1], hi = AThresholds[2];
    if (AValue < lo)
      FResColor = c0;
    else if (AValue > hi)
      FResColor = c2;
    else if (AValue <= mid)
      FResColor = blend(c0, c1, lo, mid, AValue);
    else
      FResColor = blend(c1, c2, mid, hi, AValue);
  }
}

// Needs at least two thresholds, since the second is read without a test; ExecuteRule calls it
// only with three or more.
int32_t TXLSConditionalFormat::IconIndex(const TXc12CfRule& ARule, const TThresholds& AThresholds,
                                         double AValue) const {
  // Icon 0 is the highest band: the values at or above the last threshold;
  // the first threshold is the bottom of the lowest band and never tested.
  const int32_t n = static_cast<int32_t>(AThresholds.size());
  // With thresholds 0, 33 and 67 the value 10 gives icon 2, 50 gives icon 1 and 80 gives icon 0. A
  // reversed set mirrors this, so 10 then gives icon 0.
  int32_t index = 0;
  if (AValue < AThresholds[1])
    index = n - 1;
  else if (AValue >= AThresholds[size_t(n - 1)])
    index = 0;
  else
    for (int32_t i = 2; i < n; ++i)
      if (AValue < AThresholds[size_t(i)]) {
        index = n - i;
        break;
      }
  return ARule.IconSet().Reverse() ? n - 1 - index : index;
}

TXSSCondFmtResultType TXLSConditionalFormat::ExecuteRule(int32_t AIndex, TXc12CfRule& ARule, int32_t ACol,
                                                         int32_t ARow) {
  TXLSCellMMU* cells = SheetCells();
  TXLSCellItem cell;
  const bool exists = cells && CellInSheetLimits(ACol, ARow) && cells->FindCell(ACol, ARow, cell);
  double number = 0;
  const bool isNumber = exists && CondFmtNumber(*cells, cell, number);
  // A cell that is not stored takes part in comparisons as 0, so "less than 5" holds for it. A NaN
  // also becomes 0, because every ordered comparison with it would be false.
  double v = exists ? cells->GetFloat(cell) : 0;
  if (std::isnan(v)) v = 0;
  const TThresholds& t = FThresholds[size_t(AIndex)];
  const auto dxfIf = [](bool APass) { return APass ? xcfrtDXF : xcfrtNone; };
  // The rules that rank or scale numbers leave every other cell alone.
  if (CondFmtUsesValues(ARule.Type_()) && !isNumber) {
    if (ARule.Type_() == x12ctIconSet) FResIconStyle = ARule.IconSet().IconSet();
    return xcfrtNone;
  }
  switch (ARule.Type_()) {
    case x12ctCellIs: {
      // The values compared are the formulas as they stand for this cell.
      const auto numberAt = [&](int32_t AFormula) {
        const TXLSFormulaValue r = EvaluateAt(ARule, AFormula, ACol, ARow);
        return r.ValType == xfvtFloat && !r.Empty && std::isfinite(r.vFloat) ? r.vFloat : 0.0;
      };
      // The second formula is evaluated only for the two operators that use it. Both bounds belong
      // to "between", so a value equal to either one fails "not between".
      const double f1 = numberAt(0), f2 = ARule.Operator() == x12cfoBetween || ARule.Operator() == x12cfoNotBetween
                                                ? numberAt(1)
                                                : 0.0;
      switch (ARule.Operator()) {
        case x12cfoLessThan: return dxfIf(v < f1);
        case x12cfoLessThanOrEqual: return dxfIf(v <= f1);
        case x12cfoEqual: return dxfIf(v == f1);
        case x12cfoNotEqual: return dxfIf(v != f1);
        case x12cfoGreaterThanOrEqual: return dxfIf(v >= f1);
        case x12cfoGreaterThan: return dxfIf(v > f1);
        case x12cfoBetween: return dxfIf(f1 <= v && v <= f2);
        case x12cfoNotBetween: return dxfIf(v < f1 || v > f2);
        default: return xcfrtNone;
      }
    }
    case x12ctColorScale: ExecuteColorScale(ARule, t, v); return xcfrtColor;
    case x12ctDataBar: {
      if (!exists || t.size() < 2) return xcfrtNone;
      // The bar's length is where the value lies between the two thresholds.
      const double lo = t[0], hi = t[1];
      // The two end tests come first, so equal thresholds never reach the division. With
      // thresholds 10 and 30 the value 15 gives 0.25.
      FResPercent = v <= lo ? 0 : v >= hi ? 1 : std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
      FResColor = ARule.DataBar().Color().ARGB;
      return ARule.DataBar().ShowValue() ? xcfrtDataBar : xcfrtDataBarNoText;
    }
    case x12ctIconSet:
      FResIconStyle = ARule.IconSet().IconSet();
      if (!exists || t.size() < 3) return xcfrtNone;
      FResIconIndex = IconIndex(ARule, t, v);
      return ARule.IconSet().ShowValue() ? xcfrtIcon : xcfrtIconNoText;
    case x12ctTop10: return dxfIf(ExecuteTop10(ARule, v));
    case x12ctUniqueValues:
    case x12ctDuplicateValues: {
      bool blank = true;
      const bool duplicate = HasDuplicate(ACol, ARow, blank);
      // A blank cell passes the unique rule and fails the duplicate rule.
      if (ARule.Type_() == x12ctUniqueValues) return dxfIf(blank || !duplicate);
      return dxfIf(!blank && duplicate);
    }
    case x12ctAboveAverage: {
      const double a = ARule.ValAverage();
      if (ARule.AboveAverage()) return dxfIf(ARule.EqualAverage() ? v >= a : v > a);
      return dxfIf(ARule.EqualAverage() ? v <= a : v < a);
    }
    default: return dxfIf(ExecuteFormula(ARule, ACol, ARow));
  }
}

TXSSCondFmtResultType TXLSConditionalFormat::Execute(int32_t ACol, int32_t ARow) {
  // Thresholds are found by rule index, so when the number of rules has changed since BeginExecute
  // nothing is formatted until the area is prepared again.
  if (!FPrepared || FThresholds.size() != size_t(CfRules().Count())) return xcfrtNone;
  for (int32_t i = 0; i < CfRules().Count(); ++i) {
    TXc12CfRule& rule = *CfRules()[i];
    const TXSSCondFmtResultType result = ExecuteRule(i, rule, ACol, ARow);
    // A rule without a result hands the cell to the next one; the first result ends the search, so
    // the order of the rules is their priority.
    if (result == xcfrtNone) continue;
    if (result == xcfrtDXF) FResDXF = rule.DXF();
    return result;
  }
  return xcfrtNone;
}

// Both checks come before the new format is added, so a failed call leaves no unused entry in the
// workbook's list. Each call adds another entry, and the rule then points to the newest.
void TXLSConditionalFormat::SetStyle(TXc12CfRule* ARule, TXc12FontStyles AFontStyle, const TXc12Color& AFill) {
  if (!ARule) throw EXLSException("No rule to give a format");
  if (!FManager) throw EXLSException("The conditional format has no workbook");
  TXc12DXF* dxf = FManager->StyleSheet().DXFs().Add();
  if (!AFontStyle.Empty()) dxf->AddFont()->SetStyle(AFontStyle);
  // In a differential format the colour of a solid fill is held as the background colour, unlike
  // in an ordinary cell format.
  if (AFill.ColorType != exctUnassigned) dxf->AddFill()->SetBgColor(AFill);
  ARule->SetDXF(dxf);
}

// The cast picks the overload for conditional formats, which does the copying; any other kind of
// item, or a null cast, throws before anything is changed.
void TXLSConditionalFormat::Assign(const TXLSMoveCopyItem& ASource) {
  const auto* source = dynamic_cast<const TXc12ConditionalFormatting*>(&ASource);
  if (!source) throw EXLSException("A conditional format can only take over a conditional format");
  Assign(*source);
}

// ---- The list -----------------------------------------------------------------

std::unique_ptr<TXc12ConditionalFormatting> TXLSConditionalFormats::CreateMember() {
  std::unique_ptr<TXc12ConditionalFormatting> item = TXc12ConditionalFormattings::CreateMember();
  // The sheet gives the format its cells and its index for formulas. A member of another class is
  // passed on unchanged here and refused later by AddCF or Items.
  if (auto* format = dynamic_cast<TXLSConditionalFormat*>(item.get())) format->SetXc12Sheet(Xc12Sheet());
  return item;
}

TXLSConditionalFormat* TXLSConditionalFormats::AddCF() {
  TXc12ConditionalFormatting* item = TXc12ConditionalFormattings::AddCF();
  auto* format = dynamic_cast<TXLSConditionalFormat*>(item);
  if (!format) {
    // The base call has already appended the item, so it is taken off the end again before the
    // exception, leaving the list as it was.
    Delete(Count() - 1);
    throw EXLSException("The class factory made no API conditional format");
  }
  return format;
}

// Callers get a format or an exception, never a null pointer, which is why the loops below use the
// result untested.
TXLSConditionalFormat* TXLSConditionalFormats::Items(int32_t AIndex) const {
  auto* format = dynamic_cast<TXLSConditionalFormat*>(TXc12ConditionalFormattings::Items(AIndex));
  if (!format) throw EXLSException("Conditional format " + std::to_string(AIndex) + " is no API format");
  return format;
}

// Where formats overlap, the first in list order is returned and the others are not reported.
TXLSConditionalFormat* TXLSConditionalFormats::Find(int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Items(i)->SQRef().CellInAreas(ACol, ARow) >= 0) return Items(i);
  return nullptr;
}

void TXLSConditionalFormats::FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                         TBaseCellAreas& AList) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TXLSConditionalFormat* format = Items(i);
    // Each format passes itself along with its clipped areas, and formats that overlap each add
    // their own, so one cell can be covered by several entries.
    format->SQRef().FillAndClipHitList(ACol1, ARow1, ACol2, ARow2, AList, format);
  }
}

}  // namespace xls
