/*
 * Turns text, cells and arrays into typed values and tests them against criteria. Number text is
 * tried as a plain number, then as an amount, then as a date, and criteria parsing builds on that
 * same chain. A criterion is parsed once into an operator and a value, and the match functions
 * then compare values with it. Arrays store their items column by column and share one index check
 * that can repeat vectors. The cell source gives cells and arrays one numeric reading interface,
 * whose empty and error state describes the latest read. Throughout, errUnknown stands for "no
 * error".
 */
#include "workbook/formula/XLSFormulaValue.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/DateText.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// Counts control characters such as tabs and line breaks as blanks too, but not the no-break space
// (0xA0), which is above the plain space.
bool IsBlank(char16_t c) { return c <= u' '; }

std::u16string_view TrimBlanks(std::u16string_view AText) {
  while (!AText.empty() && IsBlank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && IsBlank(AText.back())) AText.remove_suffix(1);
  return AText;
}

// The value kinds an array element or a criterion can hold.
bool IsScalarKind(TXLSFormulaValueType AKind) {
  return AKind == xfvtFloat || AKind == xfvtBoolean || AKind == xfvtError || AKind == xfvtString;
}

// Copies the kind and the one field that belongs to it. The Empty flag and the fields of other
// kinds stay as they were in the target, so a reader has to look at ValType before it takes a
// payload. It is a template because array items and formula values are different types with the
// same field names.
template <class TTarget, class TSource>
void CopyPayload(TTarget& ATarget, const TSource& ASource) {
  ATarget.ValType = ASource.ValType;
  switch (ASource.ValType) {
    case xfvtFloat: ATarget.vFloat = ASource.vFloat; break;
    case xfvtBoolean: ATarget.vBool = ASource.vBool; break;
    case xfvtError: ATarget.vErr = ASource.vErr; break;
    case xfvtString: ATarget.vStr = ASource.vStr; break;
    default: break;
  }
}

// One token of a wildcard mask.
struct TMaskItem {
  // Char has a meaning for mkChar alone; the two wildcard kinds carry 0 there.
  enum TKind : uint8_t { mkChar, mkOne, mkAny } Kind;
  char16_t Char;
};

// Splits a mask into literals and wildcards, with literals in upper case so that MatchWildcard
// need only raise the text. A tilde makes a following star, question mark or tilde literal: "a~*b"
// becomes three literals, a, * and b. Before any other character, or at the end, the tilde is a
// literal itself.
std::vector<TMaskItem> ParseMask(std::u16string_view AMask) {
  std::vector<TMaskItem> items;
  items.reserve(AMask.size());
  for (size_t i = 0; i < AMask.size(); ++i) {
    const char16_t c = AMask[i];
    if (c == u'~' && i + 1 < AMask.size() && (AMask[i + 1] == u'*' || AMask[i + 1] == u'?' || AMask[i + 1] == u'~'))
      items.push_back({TMaskItem::mkChar, UnicodeUpperChar(AMask[++i])});
    else if (c == u'*') {
      // A run of stars matches what one does.
      if (items.empty() || items.back().Kind != TMaskItem::mkAny) items.push_back({TMaskItem::mkAny, 0});
    } else if (c == u'?')
      items.push_back({TMaskItem::mkOne, 0});
    else
      items.push_back({TMaskItem::mkChar, UnicodeUpperChar(c)});
  }
  return items;
}

// Equal within the last few bits, as spreadsheets compare numbers, so that
// 0.1 + 0.2 equals 0.3.
bool ApproxEqual(double A, double B) {
  if (A == B) return true;
  // The tolerance is relative, so nothing but zero itself can equal zero; tiny differences from it
  // count.
  if (A == 0.0 || B == 0.0) return false;
  const double d = A > B ? A - B : B - A;
  // A part in 2^48, about 3.6e-15. For 0.1 + 0.2 against 0.3 the difference is about 5.6e-17 and
  // the limit about 1.1e-15, so they are equal. The difference must be within the limit of both
  // numbers, which keeps the test symmetric.
  const double e = 1.0 / (int64_t(1) << 48);
  return d < (A < 0 ? -A : A) * e && d < (B < 0 ? -B : B) * e;
}

// Callers with a three-way result pass it as A and 0 as B, so "less than" becomes result < 0. An
// operator that compares nothing is met by any pair.
template <class T>
bool CompareOrdered(const T& A, const T& B, TXLSDbCondOperator AOp) {
  switch (AOp) {
    case xdcoLT: return A < B;
    case xdcoLE: return A <= B;
    case xdcoEQ: return A == B;
    case xdcoGE: return A >= B;
    case xdcoGT: return A > B;
    case xdcoNE: return A != B;
    default: return true;
  }
}

// A grouping character typed as the settings' one: a plain space stands for
// the no-break spaces that locales group digits with.
bool IsThousands(char16_t c, const TFormatSettings& AFormat) {
  // The character after || matters where the locale groups with a no-break space that a keyboard
  // does not readily give: "1 234" is then read like the same text with the locale's own
  // separator.
  if (c == AFormat.ThousandSeparator) return true;
  return c == u' ' && (AFormat.ThousandSeparator == 0xA0 || AFormat.ThousandSeparator == 0x202F);
}

// An amount (see FormulaTextToFloat): the parts around the digits are taken
// off, the digits read as a plain number. At most one sign, one currency
// sign, one "%" and one pair of parentheses.
bool TextToAmount(std::u16string_view AText, double& AValue, const TFormatSettings& AFormat) {
  // FormulaCurrencySign gives "$" in place of an empty setting. An empty sign would be found at
  // every position and would turn each plain number into an amount.
  const std::u16string_view currency = FormulaCurrencySign(AFormat);
  const size_t n = AText.size();
  size_t i = 0;
  bool parens = false, negative = false, signed_ = false, haveCurrency = false, percent = false;
  auto blanks = [&] {
    while (i < n && AText[i] == u' ') ++i;
  };
  // Tried before the sign, after it and after the digits, so "$-5", "-$5" and "5 $" are all read.
  // Once a currency sign was taken, further calls do nothing, and a second one is left over and
  // fails the end check.
  auto takeCurrency = [&] {
    if (haveCurrency || AText.substr(i, currency.size()) != currency) return;
    haveCurrency = true;
    i += currency.size();
    blanks();
  };
  auto takeSign = [&] {
    if (signed_ || i >= n || (AText[i] != u'-' && AText[i] != u'+')) return;
    signed_ = true;
    negative = AText[i++] == u'-';
  };
  if (i < n && AText[i] == u'(') {
    parens = true;
    ++i;
    blanks();
  }
  takeCurrency();
  takeSign();
  takeCurrency();
  // The digits, with grouping characters each followed by three digits.
  std::u16string number;
  // The index is checked here, so the grouping test can look up to four characters ahead near the
  // end of the text.
  auto digitAt = [&](size_t k) { return k < n && AText[k] >= u'0' && AText[k] <= u'9'; };
  bool grouped = false;
  // A grouping character counts when exactly three digits follow it. With "," as separator,
  // "1,234,567" yields 1234567, while "1,23" stops at the comma and is refused later because text
  // is left over.
  while (i < n) {
    const char16_t c = AText[i];
    if (c >= u'0' && c <= u'9') {
      number += c;
      ++i;
    } else if (IsThousands(c, AFormat) && !number.empty() && digitAt(i + 1) && digitAt(i + 2) && digitAt(i + 3) &&
               !digitAt(i + 4)) {
      grouped = true;
      ++i;
    } else {
      break;
    }
  }
  if (number.empty()) return false;
  // The decimals and an exponent as they stand.
  if (i < n && AText[i] == AFormat.DecimalSeparator) {
    // The digits are collected in the strict form with "." whatever the locale uses, as the
    // conversion below is called without a separator. With "." for groups and "," for decimals,
    // "1.234,5" is passed on as "1234.5".
    number += u'.';
    for (++i; i < n && AText[i] >= u'0' && AText[i] <= u'9'; ++i) number += AText[i];
  }
  // The exponent is looked at through k and i moves on only when a digit follows. With the
  // currency sign "EUR", the E of "5EUR" therefore stays in place for takeCurrency. Grouped digits
  // take no exponent.
  if (i < n && (AText[i] == u'e' || AText[i] == u'E') && !grouped) {
    size_t k = i + 1;
    if (k < n && (AText[k] == u'+' || AText[k] == u'-')) ++k;
    if (k < n && AText[k] >= u'0' && AText[k] <= u'9') {
      number.append(AText.substr(i, k - i));
      for (i = k; i < n && AText[i] >= u'0' && AText[i] <= u'9'; ++i) number += AText[i];
    }
  }
  blanks();
  if (i < n && AText[i] == u'%') {
    percent = true;
    ++i;
    blanks();
  }
  takeCurrency();
  if (parens) {
    // Parentheses already mean a negative amount, so a sign inside them is refused: "(5%)" gives
    // -0.05, but "(-5%)" is no amount. The closing parenthesis must also be the last character, as
    // the end check that follows shows.
    if (i >= n || AText[i] != u')' || signed_) return false;
    ++i;
    negative = true;
  }
  // Only the forms a plain number does not have.
  if (i != n || !(grouped || haveCurrency || percent || parens)) return false;
  double value = 0.0;
  if (!TryTextToFloat(number, value)) return false;
  if (percent) value /= 100;
  AValue = negative ? -value : value;
  return true;
}

}  // namespace

// A code beyond the table gets the name of errUnknown instead of an index out of range.
std::u16string_view XLSErrorText(TXc12CellError AError) {
  return AError < CellErrorNames.size() ? CellErrorNames[AError] : CellErrorNames[errUnknown];
}

// Blanks around the text are dropped first, then the forms are tried from the strictest to the
// loosest. A text that reads as a number is thus not taken for a date, and dates are tried only if
// ADates asks for them.
bool FormulaTextToFloat(std::u16string_view AText, double& AValue, const TFormatSettings& AFormat, bool ADates,
                        bool ADate1904) {
  const std::u16string_view text = TrimBlanks(AText);
  if (TryTextToFloat(text, AValue, AFormat.DecimalSeparator)) return true;
  if (TextToAmount(text, AValue, AFormat)) return true;
  return ADates && TextToDateSerial(text, AValue, AFormat, ADate1904);
}

std::u16string_view FormulaCurrencySign(const TFormatSettings& AFormat) {
  if (AFormat.CurrencyString.empty() || AFormat.CurrencyString == u"\u00A4") return u"$";
  return AFormat.CurrencyString;
}

// Converts a calendar day count to the serial of the workbook's date system. Answers false, with
// ASerial untouched, for text that is no date or time and for dates before the system's first day.
bool TextToDateSerial(std::u16string_view AText, double& ASerial, const TFormatSettings& AFormat, bool ADate1904) {
  // Days since 30 December 1899 from 1 March 1900 on.
  constexpr double kFirstTrueSerial1900 = 61;
  constexpr double kDays1904 = 1462;
  double calendar = 0.0;
  bool dated = false;
  if (!TryTextToDateTime(AText, calendar, AFormat, &dated)) return false;
  if (!dated) {
    // A time alone counts from day 0, which is 0 in either system; its
    // hours may run past a day ("25:00" is a day and an hour).
    ASerial = calendar;
    return true;
  }
  const double days = std::floor(calendar);
  double serial = days;
  // The 1900 system counts a 29 February 1900 that did not exist, so earlier days are one lower. 1
  // January 1900 is day 2 and gets serial 1; 28 February is day 60 and gets 59; 1 March is 61 in
  // both counts. In the 1904 system 1 January 1904, day 1462, becomes 0, and 1 January 2024 turns
  // from 45292 into 43830.
  if (days >= 1) serial = ADate1904 ? days - kDays1904 : days < kFirstTrueSerial1900 ? days - 1 : days;
  if (serial < 0) return false;
  // The time of day is put back after the shift, which works on whole days: noon on a day with
  // serial 43830 gives 43830.5.
  ASerial = serial + (calendar - days);
  return true;
}

// Equality within the tolerance is decided first, so numbers that differ only by rounding are
// neither less nor greater, and "<=" and ">=" accept them.
int32_t CompareNumbers(double A, double B) {
  if (ApproxEqual(A, B)) return 0;
  return A < B ? -1 : 1;
}

// ---- TXLSFormulaValue ----------------------------------------------------------

TXLSFormulaValue TXLSFormulaValue::Float(double AValue) {
  TXLSFormulaValue v;
  v.ValType = xfvtFloat;
  v.vFloat = AValue;
  return v;
}

TXLSFormulaValue TXLSFormulaValue::Boolean(bool AValue) {
  TXLSFormulaValue v;
  v.ValType = xfvtBoolean;
  v.vBool = AValue;
  return v;
}

TXLSFormulaValue TXLSFormulaValue::Error(TXc12CellError AValue) {
  TXLSFormulaValue v;
  v.ValType = xfvtError;
  v.vErr = AValue;
  return v;
}

TXLSFormulaValue TXLSFormulaValue::String(std::u16string AValue) {
  TXLSFormulaValue v;
  v.ValType = xfvtString;
  v.vStr = std::move(AValue);
  return v;
}

// ---- TXLSArrayItem ----------------------------------------------------------------

bool TXLSArrayItem::SizeAllowed(int64_t AWidth, int64_t AHeight) {
  // Divides instead of multiplying, so the test itself can not overflow for huge sizes; a width of
  // 0 is let through before the division.
  return AWidth >= 0 && AHeight >= 0 && (AWidth == 0 || AHeight <= XLS_ARRAY_MAXITEMS / AWidth);
}

TXLSArrayItem::TXLSArrayItem(int32_t AWidth, int32_t AHeight) { SetSize(AWidth, AHeight); }

// Makes an array of the size of the value but copies no contents into it. An area over columns 0
// to 2 and rows 0 to 1 gives 3 by 2. An area whose end lies before its start, or an array value
// without an array, raises.
std::unique_ptr<TXLSArrayItem> TXLSArrayItem::CreateFV(const TXLSFormulaValue& AValue) {
  switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef: return std::make_unique<TXLSArrayItem>(1, 1);
    case xfrtArea:
    case xfrtXArea: {
      const int64_t w = int64_t(AValue.Col2) - AValue.Col1 + 1;
      const int64_t h = int64_t(AValue.Row2) - AValue.Row1 + 1;
      if (w < 1 || h < 1) throw EXLSException("Invalid value");
      // An area too large for an array is not raised but answered as a single item holding errNum,
      // so the caller gets an error value to work with.
      if (!SizeAllowed(w, h)) {
        auto refused = std::make_unique<TXLSArrayItem>(1, 1);
        refused->SetAsError(0, 0, errNum);
        return refused;
      }
      return std::make_unique<TXLSArrayItem>(static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    case xfrtArray:
    case xfrtArrayArg:
      if (AValue.Array()) return std::make_unique<TXLSArrayItem>(AValue.Array()->Width(), AValue.Array()->Height());
      break;
    default: break;
  }
  throw EXLSException("Invalid value");
}

void TXLSArrayItem::SetSize(int32_t AWidth, int32_t AHeight) {
  // Checked before anything is resized, so a refused size leaves the array as it was. Otherwise
  // items inside both the old and the new size keep their values.
  if (!SizeAllowed(AWidth, AHeight)) throw EXLSException("Array too large");
  // The outer vector holds columns and the inner ones rows, so items are addressed as
  // FValues[column][row].
  FValues.resize(static_cast<size_t>(AWidth));
  for (std::vector<TXLSVarValue>& column : FValues) column.resize(static_cast<size_t>(AHeight));
}

// Changes the indexes in place, and callers must go on with the changed ones. In vector mode an
// array of 1 column and 3 rows turns (5, 2) into (0, 2), but (0, 3) is refused, as the rows do not
// repeat. Negative indexes are not wrapped.
bool TXLSArrayItem::Wrap(int32_t& ACol, int32_t& ARow) const {
  // A vector repeats along the axis on which it has one element only: a
  // column across columns, a row down rows, a single element everywhere.
  if (FVectorMode) {
    if (Width() == 1 && ACol >= 1) ACol = 0;
    if (Height() == 1 && ARow >= 1) ARow = 0;
  }
  return ACol >= 0 && ARow >= 0 && ACol < Width() && ARow < Height();
}

bool TXLSArrayItem::GetHit(int32_t ACol, int32_t ARow) const { return Wrap(ACol, ARow); }

const TXLSVarValue& TXLSArrayItem::Items(int32_t ACol, int32_t ARow) const {
  // Unlike the GetAs readers, which answer a neutral value outside the array, item access raises.
  // Add and the SetAs writers go through here and so raise as well. In vector mode a write to a
  // repeated position lands in the one stored item.
  if (!Wrap(ACol, ARow)) throw EListError("Index out of range");
  return FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
}

TXLSVarValue& TXLSArrayItem::Items(int32_t ACol, int32_t ARow) {
  return const_cast<TXLSVarValue&>(static_cast<const TXLSArrayItem&>(*this).Items(ACol, ARow));
}

// Reads without converting: an item of another kind, such as the text "5", gives 0.0, as does a
// position outside the array.
double TXLSArrayItem::GetAsFloat(int32_t ACol, int32_t ARow) const {
  if (!Wrap(ACol, ARow)) return 0.0;
  const TXLSVarValue& v = FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
  return v.ValType == xfvtFloat ? v.vFloat : 0.0;
}

bool TXLSArrayItem::GetAsBoolean(int32_t ACol, int32_t ARow) const {
  if (!Wrap(ACol, ARow)) return false;
  const TXLSVarValue& v = FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
  return v.ValType == xfvtBoolean && v.vBool;
}

TXc12CellError TXLSArrayItem::GetAsError(int32_t ACol, int32_t ARow) const {
  if (!Wrap(ACol, ARow)) return errUnknown;
  const TXLSVarValue& v = FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
  // errUnknown answers both for an item that is no error and for a position outside the array.
  return v.ValType == xfvtError ? v.vErr : errUnknown;
}

std::u16string TXLSArrayItem::GetAsString(int32_t ACol, int32_t ARow) const {
  if (!Wrap(ACol, ARow)) return {};
  const TXLSVarValue& v = FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)];
  return v.ValType == xfvtString ? v.vStr : std::u16string();
}

TXLSFormulaValue TXLSArrayItem::GetAsFormulaValue(int32_t ACol, int32_t ARow) const {
  TXLSFormulaValue result;
  if (Wrap(ACol, ARow)) CopyPayload(result, FValues[static_cast<size_t>(ACol)][static_cast<size_t>(ARow)]);
  return result;
}

// Takes scalar kinds alone; for others it answers false and the kind and payload of the item stay
// as they were.
bool TXLSArrayItem::Add(int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
  TXLSVarValue& item = Items(ACol, ARow);
  item.Empty = false;
  if (!IsScalarKind(AValue.ValType)) return false;
  CopyPayload(item, AValue);
  return true;
}

void TXLSArrayItem::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
  TXLSVarValue& item = Items(ACol, ARow);
  item.Empty = false;
  item.ValType = xfvtFloat;
  item.vFloat = AValue;
}

void TXLSArrayItem::SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  TXLSVarValue& item = Items(ACol, ARow);
  item.Empty = false;
  item.ValType = xfvtString;
  item.vStr = AValue;
}

void TXLSArrayItem::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
  TXLSVarValue& item = Items(ACol, ARow);
  item.Empty = false;
  item.ValType = xfvtBoolean;
  item.vBool = AValue;
}

void TXLSArrayItem::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  TXLSVarValue& item = Items(ACol, ARow);
  item.Empty = false;
  item.ValType = xfvtError;
  item.vErr = AValue;
}

void TXLSArrayItem::Clear() {
  for (std::vector<TXLSVarValue>& column : FValues)
    for (TXLSVarValue& item : column) item.Empty = true;
}

// Copies whole items, Empty flag included, over the part the two arrays share. The size does not
// change, and items beyond that part are kept: from a 3 by 1 array, a 2 by 2 one takes the first
// two items of its top row.
void TXLSArrayItem::Assign(const TXLSArrayItem& AValue) {
  const int32_t w = std::min(Width(), AValue.Width());
  const int32_t h = std::min(Height(), AValue.Height());
  for (int32_t c = 0; c < w; ++c)
    for (int32_t r = 0; r < h; ++r)
      FValues[static_cast<size_t>(c)][static_cast<size_t>(r)] = AValue.FValues[static_cast<size_t>(c)][static_cast<size_t>(r)];
}

// Both arrays grow to the larger width and the larger height: 1 by 3 and 2 by 2 both become 2 by
// 3. The common size can exceed the limit although each array was within it, and SetSize then
// raises.
void TXLSArrayItem::MakeEqualSize(TXLSArrayItem& AValue) {
  const int32_t w = std::max(Width(), AValue.Width());
  const int32_t h = std::max(Height(), AValue.Height());
  SetSize(w, h);
  AValue.SetSize(w, h);
}

void TXLSArrayItem::FillError() {
  for (int32_t c = 0; c < Width(); ++c)
    for (int32_t r = 0; r < Height(); ++r) SetAsError(c, r, errNA);
}

// ---- TXLSCellsSource ----------------------------------------------------------------

TXLSCellsSource::TXLSCellsSource(int32_t AWidth, int32_t AHeight)
    : FCol2(AWidth - 1), FRow2(AHeight - 1), FOwnedArray(std::make_unique<TXLSArrayItem>(AWidth, AHeight)) {
  // Reads and writes go through FArray whether the array is owned or lent. A lent one is not kept
  // alive here and must outlive the source.
  FArray = FOwnedArray.get();
}

TXLSCellsSource::TXLSCellsSource(TXLSArrayItem* AArray)
    : FCol2(AArray ? AArray->Width() - 1 : -1), FRow2(AArray ? AArray->Height() - 1 : -1), FArray(AArray) {}

TXLSCellsSource::TXLSCellsSource(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
    : FCol1(ACol1), FCol2(ACol2), FRow1(ARow1), FRow2(ARow2), FCells(ACells) {}

TXLSCellsSource::~TXLSCellsSource() = default;

void TXLSCellsSource::BeginIterate() {
  // Starts one column before the first, since IterateNext steps before it answers; it has to be
  // called once before each pass.
  FIterCol = FCol1 - 1;
  FIterRow = FRow1;
}

// Walks row by row. Over two columns and two rows from (0, 0) it gives (0, 0), (1, 0), (0, 1) and
// (1, 1), then false. A range without columns gives false as well.
bool TXLSCellsSource::IterateNext() {
  if (FIterRow > FRow2) return false;
  if (++FIterCol > FCol2) {
    FIterCol = FCol1;
    ++FIterRow;
  }
  return FIterRow <= FRow2 && FCol1 <= FCol2;
}

// The number alone does not tell an empty cell or an error from a real 0, so callers look at the
// empty and error state too. Both are reset at the start and hold until the next read.
double TXLSCellsSource::GetAsFloat(int32_t ACol, int32_t ARow) {
  FEmpty = false;
  FError = errUnknown;
  double value = 0.0;
  if (FCells) {
    if (!CellInSheetLimits(ACol, ARow)) {
      FEmpty = true;
      return 0.0;
    }
    FError = FCells->AsFloat(ACol, ARow, value, FEmpty);
    if (FError == errUnknown && !std::isfinite(value)) FError = errNum;
    return FError != errUnknown ? 0.0 : value;
  }
  // The bounds are tested here, so a position outside counts as empty; Items would raise, or
  // repeat a vector's item.
  if (!FArray || ACol < 0 || ARow < 0 || ACol >= FArray->Width() || ARow >= FArray->Height()) {
    FEmpty = true;
    return 0.0;
  }
  const TXLSVarValue& item = FArray->Items(ACol, ARow);
  switch (item.ValType) {
    case xfvtFloat: value = item.vFloat; break;
    case xfvtError: FError = item.vErr; break;
    // Texts and truth values in an array count as empty for numeric reading.
    default: FEmpty = true; break;
  }
  if (item.Empty) FEmpty = true;
  return value;
}

void TXLSCellsSource::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
  if (FCells)
    FCells->UpdateFloat(ACol, ARow, AValue, 0);
  else if (FArray)
    FArray->SetAsFloat(ACol, ARow, AValue);
}

// ---- Cells -------------------------------------------------------------------------------

void ReadCellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, TXLSFormulaValue& AValue) {
  TXLSCellItem cell;
  // The order matters: the pointer and the sheet limits are checked before FindCell is called with
  // them. A cell that is not found gives an empty value of unknown kind.
  if (!ACells || !CellInSheetLimits(ACol, ARow) || !(cell = ACells->FindCell(ACol, ARow)).Data) {
    AValue.Empty = true;
    AValue.ValType = xfvtUnknown;
    return;
  }
  ReadCellItemValue(*ACells, cell, AValue);
}

void ReadCellItemValue(TXLSCellMMU& ACells, const TXLSCellItem& ACell, TXLSFormulaValue& AValue) {
  AValue.Empty = false;
  AValue.RefType = xfrtNone;
  const TXLSCellValue value = ACells.Value(ACell);
  switch (value.Kind()) {
    case xcvBoolean:
      AValue.ValType = xfvtBoolean;
      AValue.vBool = value.Boolean();
      break;
    case xcvError:
      AValue.ValType = xfvtError;
      AValue.vErr = value.Error();
      break;
    case xcvText:
      AValue.ValType = xfvtString;
      AValue.vStr = value.Text();
      break;
    case xcvNumber:
      AValue.ValType = xfvtFloat;
      AValue.vFloat = value.Number();
      break;
    default: AValue.ValType = xfvtUnknown; break;
  }
  // A file may store an infinity or a NaN; formulas see #NUM! instead.
  if (AValue.ValType == xfvtFloat && !std::isfinite(AValue.vFloat)) {
    AValue.ValType = xfvtError;
    AValue.vErr = errNum;
  }
}

TXLSFormulaValue CellRefValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  TXLSFormulaValue v;
  ReadCellValue(ACells, ACol, ARow, v);
  // Set after the read, because ReadCellItemValue resets RefType to xfrtNone. The result carries
  // both the cell's value and its position.
  v.RefType = xfrtRef;
  v.Cells = ACells;
  v.Col1 = v.Col2 = ACol;
  v.Row1 = v.Row2 = ARow;
  return v;
}

// ---- Criteria ---------------------------------------------------------------------------

bool FormulaValueToVarValue(const TXLSFormulaValue& AValue, TXLSVarValue& AVar) {
  AVar.Empty = AValue.Empty;
  if ((AValue.RefType == xfrtNone || AValue.RefType == xfrtRef) && IsScalarKind(AValue.ValType)) {
    CopyPayload(AVar, AValue);
    return true;
  }
  AVar.ValType = xfvtError;
  AVar.vErr = errValue;
  return false;
}

bool ParseCriterion(std::u16string_view AText, TXLSDbCondOperator& AOp, TXLSVarValue& AValue,
                    const TFormatSettings& AFormat) {
  // A text without a comparison is a value as any other: "10" matches the
  // number 10 as "5" matches 5 and ">=10" the numbers from 10 on.
  if (AText.size() < 2) return ParseCriterionValue(AText, AValue, AFormat);
  size_t length = 1;
  TXLSDbCondOperator op;
  switch (AText[0]) {
    case u'<':
      // The two-character operators are tested first, else "<>5" would be read as "<" with the
      // operand ">5". Here it gives xdcoNE and leaves "5".
      op = AText[1] == u'=' ? xdcoLE : AText[1] == u'>' ? xdcoNE : xdcoLT;
      length = op == xdcoLT ? 1 : 2;
      break;
    case u'=': op = xdcoEQ; break;
    case u'>':
      op = AText[1] == u'=' ? xdcoGE : xdcoGT;
      length = op == xdcoGE ? 2 : 1;
      break;
    default: return ParseCriterionValue(AText, AValue, AFormat);
  }
  // Written only when the text starts with an operator; otherwise AOp keeps what the caller put
  // there, so it must be set beforehand.
  AOp = op;
  return ParseCriterionValue(AText.substr(length), AValue, AFormat);
}

// Tries number, truth value and error name in that order and falls back to text, so every input
// gives a criterion and the answer is true in all cases.
bool ParseCriterionValue(std::u16string_view AText, TXLSVarValue& AValue, const TFormatSettings& AFormat) {
  AValue.Empty = false;
  double number = 0.0;
  if (FormulaTextToFloat(AText, number, AFormat, true)) {
    AValue.ValType = xfvtFloat;
    AValue.vFloat = number;
    // The text itself too: "10" and "1/2/2024" also find the cells that
    // hold that text (MatchCriterion).
    AValue.vStr = std::u16string(AText);
    return true;
  }
  if (AText == AFormat.StrTRUE || AText == AFormat.StrFALSE) {
    AValue.ValType = xfvtBoolean;
    AValue.vBool = AText == AFormat.StrTRUE;
    return true;
  }
  if (!AText.empty() && AText[0] == u'#') {
    for (int e = errNull; e <= errGettingData; ++e)
      if (UnicodeCompareText(AText, CellErrorNames[static_cast<size_t>(e)]) == 0) {
        AValue.ValType = xfvtError;
        AValue.vErr = static_cast<TXc12CellError>(e);
        return true;
      }
    // A text that names no error is looked for as text, as any other.
  }
  AValue.ValType = xfvtString;
  AValue.vStr = std::u16string(AText);
  return true;
}

bool MatchCriterion(const TXLSVarValue& AValue, const TXLSVarValue& ACriterion, TXLSDbCondOperator AOp) {
  if (AOp == xdcoNone || AOp == xdcoError) return true;
  if (AOp == xdcoNE) {
    // "<>" alone: every value that is not empty.
    if (ACriterion.ValType == xfvtString && ACriterion.vStr.empty())
      return AValue.ValType != xfvtUnknown && !(AValue.ValType == xfvtString && AValue.vStr.empty());
    // As the negation of equality, this also accepts values of another kind: a text or an empty
    // cell meets "<>5", though neither meets "<5".
    return !MatchCriterion(AValue, ACriterion, xdcoEQ);
  }
  if (AValue.ValType != ACriterion.ValType) {
    // A number criterion written as text equals the texts that are that
    // text, as spreadsheets count "10" both as the number and as the text.
    return AOp == xdcoEQ && AValue.ValType == xfvtString && ACriterion.ValType == xfvtFloat &&
           !ACriterion.vStr.empty() && UnicodeCompareText(AValue.vStr, ACriterion.vStr) == 0;
  }
  switch (AValue.ValType) {
    case xfvtFloat: return CompareOrdered(CompareNumbers(AValue.vFloat, ACriterion.vFloat), 0, AOp);
    case xfvtBoolean: return CompareOrdered(int(AValue.vBool), int(ACriterion.vBool), AOp);
    case xfvtError: return CompareOrdered(int(AValue.vErr), int(ACriterion.vErr), AOp);
    case xfvtString:
      // Wildcards work for equality, and through it for "<>"; with the ordering operators a star
      // or question mark is an ordinary character.
      if (AOp == xdcoEQ) return MatchWildcard(AValue.vStr, ACriterion.vStr);
      return CompareOrdered(UnicodeCompareText(AValue.vStr, ACriterion.vStr), 0, AOp);
    default: return true;
  }
}

// The same rules as MatchCriterion for a bare number, without building a value for it. A criterion
// that is no number fails for every comparison but "<>", which a number then meets.
bool MatchNumber(double AValue, const TXLSVarValue& ACriterion, TXLSDbCondOperator AOp) {
  if (AOp == xdcoNone || AOp == xdcoError) return true;
  if (AOp == xdcoNE) {
    // "<>" alone finds every number.
    if (ACriterion.ValType == xfvtString && ACriterion.vStr.empty()) return true;
    return !MatchNumber(AValue, ACriterion, xdcoEQ);
  }
  // A number matches a number criterion only.
  if (ACriterion.ValType != xfvtFloat) return false;
  return CompareOrdered(CompareNumbers(AValue, ACriterion.vFloat), 0, AOp);
}

bool CompareFormulaValues(const TXLSFormulaValue& A, const TXLSFormulaValue& B, TXLSDbCondOperator AOp) {
  TXLSVarValue a, b;
  // If either side is not a single scalar the answer is false for every operator, "<>" included.
  if (!FormulaValueToVarValue(A, a) || !FormulaValueToVarValue(B, b)) return false;
  return MatchCriterion(a, b, AOp);
}

bool MatchWildcard(std::u16string_view AText, std::u16string_view AMask) {
  // Greedy matching that, on a mismatch, lets the last star swallow one more
  // character: at most text length x mask length steps, never exponential.
  const std::vector<TMaskItem> mask = ParseMask(AMask);
  size_t t = 0, m = 0;
  size_t starMask = SIZE_MAX, starText = 0;
  while (t < AText.size()) {
    if (m < mask.size() && mask[m].Kind == TMaskItem::mkAny) {
      starMask = m++;
      starText = t;
    } else if (m < mask.size() &&
               (mask[m].Kind == TMaskItem::mkOne || mask[m].Char == UnicodeUpperChar(AText[t]))) {
      ++m;
      ++t;
    } else if (starMask != SIZE_MAX) {
      // For "abcc" and "a*c" the star first takes nothing, then "b". The c that follows matches,
      // but text is left over, so the star takes "bc" and the last c completes the mask.
      m = starMask + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m].Kind == TMaskItem::mkAny) ++m;
  // The text is used up here; stars left at the end match nothing and are skipped, while any other
  // item left means the text was too short.
  return m == mask.size();
}

}  // namespace xls
