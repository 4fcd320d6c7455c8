// The text worksheet functions.

#include "workbook/formula/XLSFuncText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/ExcelMask.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The most decimals FIXED and DOLLAR show.
constexpr double kMaxDecimals = 127;

// ---- Letters ---------------------------------------------------------------------

// A letter for PROPER: one that has another case, and the small letters
// whose capital is not one unit (sharp s, the ordinal indicators, kra, n
// after an apostrophe, iota and upsilon with dialytika and tonos).
bool IsLetter(char16_t c) {
  return UnicodeUpperChar(c) != c || UnicodeLowerChar(c) != c || c == 0xDF || c == 0xAA || c == 0xBA || c == 0x138 ||
         c == 0x149 || c == 0x390 || c == 0x3B0;
}

// CLEAN keeps these: not a control character (C0, DEL or C1) and not one of
// the code points Unicode reserves as noncharacters.
bool IsPrintable(char16_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !(c >= 0xFDD0 && c <= 0xFDEF) && c != 0xFFFE && c != 0xFFFF;
}

// A character beyond the first plane whose code point ends in FFFE or FFFF.
bool IsNonCharacterPair(char16_t AHigh, char16_t ALow) { return (AHigh & 0x3F) == 0x3F && ALow >= 0xDFFE; }

// ---- Arguments and results ----------------------------------------------------

bool PopTextArg(TXLSFuncCall& ACall, std::u16string& AText) { return ACall.Stack.PopResStr(AText, true); }

// A count or a position: a number truncated toward zero; below AMin
// #VALUE!. Counts beyond any text are kept as doubles and clamped by the
// callers.
bool PopCount(TXLSFuncCall& ACall, double AMin, double& AValue) {
  if (!ACall.Stack.PopResFloat(AValue)) return false;
  AValue = std::trunc(AValue);
  if (AValue >= AMin) return true;
  ACall.Stack.Push(errValue);
  return false;
}

// At most ALimit, as a size.
size_t ClampSize(double AValue, size_t ALimit) {
  return AValue >= static_cast<double>(ALimit) ? ALimit : static_cast<size_t>(AValue);
}

// A text result; #VALUE! when no cell could hold it.
void PushText(TXLSFuncCall& ACall, std::u16string AText) {
  if (AText.size() > XLS_MAXTEXTLEN)
    ACall.Stack.Push(errValue);
  else
    ACall.Stack.Push(AText);
}

template <class TMap>
void MapText(TXLSFuncCall& ACall, TMap AMap) {
  std::u16string text;
  if (!PopTextArg(ACall, text)) return;
  PushText(ACall, AMap(text));
}

bool HasWildcards(std::u16string_view AText) {
  return AText.find_first_of(u"*?~") != std::u16string_view::npos;
}

// The wildcard pattern that matches AFind followed by anything: a lone "~"
// at the end stands for itself, so it is doubled before the "*".
std::u16string PrefixPattern(std::u16string_view AFind) {
  std::u16string pattern;
  pattern.reserve(AFind.size() + 2);
  for (size_t i = 0; i < AFind.size(); ++i) {
    pattern += AFind[i];
    if (AFind[i] != u'~') continue;
    if (i + 1 < AFind.size() && (AFind[i + 1] == u'*' || AFind[i + 1] == u'?' || AFind[i + 1] == u'~'))
      pattern += AFind[++i];
    else
      pattern += u'~';
  }
  pattern += u'*';
  return pattern;
}

// An amount without its sign in one of the negative currency forms of the
// settings (the Windows numbering 0..15).
std::u16string NegativeCurrency(const std::u16string& AAmount, const std::u16string& ASign, uint8_t AForm) {
  switch (AForm) {
    case 1: return u"-" + ASign + AAmount;
    case 2: return ASign + u"-" + AAmount;
    case 3: return ASign + AAmount + u"-";
    case 4: return u"(" + AAmount + ASign + u")";
    case 5: return u"-" + AAmount + ASign;
    case 6: return AAmount + u"-" + ASign;
    case 7: return AAmount + ASign + u"-";
    case 8: return u"-" + AAmount + u" " + ASign;
    case 9: return u"-" + ASign + u" " + AAmount;
    case 10: return AAmount + u" " + ASign + u"-";
    case 11: return ASign + u" " + AAmount + u"-";
    case 12: return ASign + u" -" + AAmount;
    case 13: return AAmount + u"- " + ASign;
    case 14: return u"(" + ASign + u" " + AAmount + u")";
    case 15: return u"(" + AAmount + u" " + ASign + u")";
    default: return u"(" + ASign + AAmount + u")";
  }
}

std::u16string PositiveCurrency(const std::u16string& AAmount, const std::u16string& ASign, uint8_t AForm) {
  switch (AForm) {
    case 1: return AAmount + ASign;
    case 2: return ASign + u" " + AAmount;
    case 3: return AAmount + u" " + ASign;
    default: return ASign + AAmount;
  }
}

// FIXED and DOLLAR: the number and the decimals (the settings' currency
// decimals when absent) after the optional arguments taken first.
bool PopFixedArgs(TXLSFuncCall& ACall, int32_t AArgs, double& AValue, int32_t& ADecimals) {
  ADecimals = ACall.Stack.Format().CurrencyDecimals;
  if (AArgs >= 2) {
    double decimals = 0.0;
    if (!ACall.Stack.PopResFloat(decimals)) return false;
    decimals = std::trunc(decimals);
    if (!(decimals <= kMaxDecimals)) {
      ACall.Stack.Push(errValue);
      return false;
    }
    // Rounding further left than any double reaches gives 0 anyway.
    ADecimals = decimals < -400 ? -400 : static_cast<int32_t>(decimals);
  }
  return ACall.Stack.PopResFloat(AValue);
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------

std::u16string FixedText(double AValue, int32_t ADecimals, char16_t ADecimal, char16_t AThousands) {
  // The 15 significant digits of the number and the exponent of the first.
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.14e", std::fabs(AValue));
  std::string digits;
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int32_t exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  // Digits kept: those left of the point and ADecimals after it.
  const int64_t kept = zero ? 0 : int64_t{exponent} + 1 + ADecimals;
  int32_t first = exponent;  // the power of ten of digits[0]
  if (kept < static_cast<int64_t>(digits.size())) {
    // Below zero digits kept the number is less than half the last place.
    const bool up = kept >= 0 && digits[static_cast<size_t>(kept)] >= '5';
    digits.resize(kept > 0 ? static_cast<size_t>(kept) : 0);
    if (up) {
      // Carry from the last kept digit; a carry out of the first adds one.
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i > 0)
        ++digits[i - 1];
      else {
        digits.insert(digits.begin(), '1');
        ++first;
      }
    }
  }
  if (digits.empty() || digits.find_first_not_of('0') == std::string::npos) {
    digits.clear();
    first = 0;
  }
  // The digit of power k of ten, 0 outside the digits kept.
  auto digitAt = [&](int64_t k) -> char {
    const int64_t index = int64_t{first} - k;
    return index >= 0 && index < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
  };
  std::u16string text;
  const bool negative = AValue < 0 && !digits.empty();
  if (negative) text += u'-';
  const int64_t top = digits.empty() || first < 0 ? 0 : first;
  for (int64_t k = top; k >= 0; --k) {
    text += static_cast<char16_t>(digitAt(k));
    if (AThousands && k > 0 && k % 3 == 0) text += AThousands;
  }
  if (ADecimals > 0) {
    text += ADecimal;
    for (int64_t k = -1; k >= -int64_t{ADecimals}; --k) text += static_cast<char16_t>(digitAt(k));
  }
  return text;
}

size_t SearchText(std::u16string_view AFind, std::u16string_view AWithin, size_t AStart) {
  if (AStart > AWithin.size()) return std::u16string_view::npos;
  if (!HasWildcards(AFind)) {
    return UnicodeUpperCase(AWithin).find(UnicodeUpperCase(AFind), AStart);
  }
  // The pattern up to its first star is matched unit by unit; the rest
  // starts with a star, so when it does not match after the first place
  // where the head matches, it matches after no later place either: one
  // wildcard match in all, whatever the length of the text.
  const std::u16string pattern = PrefixPattern(AFind);
  std::u16string head;     // folded units
  std::vector<bool> anyUnit;  // where head stands for "?"
  size_t at = 0;
  for (; at < pattern.size() && pattern[at] != u'*'; ++at) {
    const bool escaped = pattern[at] == u'~' && at + 1 < pattern.size();
    if (escaped) ++at;
    head += UnicodeUpperChar(pattern[at]);
    anyUnit.push_back(!escaped && pattern[at] == u'?');
  }
  const std::u16string_view rest = std::u16string_view(pattern).substr(at);
  for (size_t i = AStart; i + head.size() <= AWithin.size(); ++i) {
    size_t k = 0;
    while (k < head.size() && (anyUnit[k] || head[k] == UnicodeUpperChar(AWithin[i + k]))) ++k;
    if (k < head.size()) continue;
    return MatchWildcard(AWithin.substr(i + head.size()), rest) ? i : std::u16string_view::npos;
  }
  return std::u16string_view::npos;
}

// ---- The functions ----------------------------------------------------------------

void DoLen(TXLSFuncCall& ACall) {
  std::u16string text;
  if (PopTextArg(ACall, text)) ACall.Stack.Push(static_cast<double>(text.size()));
}

void DoLeftRight(TXLSFuncCall& ACall) {
  double count = 1.0;
  if (ACall.ArgCount >= 2 && !PopCount(ACall, 0.0, count)) return;
  std::u16string text;
  if (!PopTextArg(ACall, text)) return;
  const size_t n = ClampSize(count, text.size());
  const bool left = ACall.FuncId == kFuncLeft || ACall.FuncId == kFuncLeftB;
  ACall.Stack.Push(left ? text.substr(0, n) : text.substr(text.size() - n));
}

void DoMid(TXLSFuncCall& ACall) {
  double count = 0.0, start = 0.0;
  std::u16string text;
  if (!PopCount(ACall, 0.0, count) || !PopCount(ACall, 1.0, start) || !PopTextArg(ACall, text)) return;
  const size_t from = ClampSize(start - 1, text.size());
  ACall.Stack.Push(text.substr(from, ClampSize(count, text.size())));
}

void DoRept(TXLSFuncCall& ACall) {
  double count = 0.0;
  std::u16string text;
  if (!PopCount(ACall, 0.0, count) || !PopTextArg(ACall, text)) return;
  if (text.empty() || count == 0) {
    ACall.Stack.Push(std::u16string());
    return;
  }
  // The result must fit a cell; the test comes before any copy is made.
  if (count > static_cast<double>(XLS_MAXTEXTLEN / text.size())) {
    ACall.Stack.Push(errValue);
    return;
  }
  std::u16string result;
  const size_t n = static_cast<size_t>(count);
  result.reserve(text.size() * n);
  for (size_t i = 0; i < n; ++i) result += text;
  ACall.Stack.Push(result);
}

void DoChar(TXLSFuncCall& ACall) {
  double code = 0.0;
  if (!ACall.Stack.PopResFloat(code)) return;
  code = std::trunc(code);
  if (!(code >= 1 && code <= 255)) {
    ACall.Stack.Push(errValue);
    return;
  }
  const char byte = static_cast<char>(static_cast<unsigned char>(code));
  ACall.Stack.Push(CodePageToUtf16(kCodePageWindows1252, std::string_view(&byte, 1)));
}

void DoCode(TXLSFuncCall& ACall) {
  std::u16string text;
  if (!ACall.Stack.PopResStr(text, false)) return;
  const char16_t c = text[0];
  if (c < 0x80) {
    ACall.Stack.Push(static_cast<double>(c));
    return;
  }
  bool lossy = false;
  const std::string bytes = Utf16ToCodePage(kCodePageWindows1252, std::u16string_view(&c, 1), &lossy);
  ACall.Stack.Push(lossy || bytes.size() != 1 ? 63.0 : static_cast<double>(static_cast<unsigned char>(bytes[0])));
}

void DoUpper(TXLSFuncCall& ACall) { MapText(ACall, UnicodeUpperCase); }

void DoLower(TXLSFuncCall& ACall) { MapText(ACall, UnicodeLowerCase); }

void DoProper(TXLSFuncCall& ACall) {
  std::u16string text;
  if (!PopTextArg(ACall, text)) return;
  std::u16string result(text);
  bool afterLetter = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool letter = IsLetter(text[i]);
    if (letter) result[i] = afterLetter ? UnicodeLowerCharIn(text, i) : UnicodeUpperChar(text[i]);
    afterLetter = letter;
  }
  ACall.Stack.Push(result);
}

void DoExact(TXLSFuncCall& ACall) {
  std::u16string a, b;
  if (PopTextArg(ACall, b) && PopTextArg(ACall, a)) ACall.Stack.Push(a == b);
}

void DoTrim(TXLSFuncCall& ACall) {
  std::u16string text;
  if (!PopTextArg(ACall, text)) return;
  std::u16string result;
  result.reserve(text.size());
  bool pendingSpace = false;
  for (const char16_t c : text) {
    if (c == u' ') {
      pendingSpace = !result.empty();
      continue;
    }
    if (pendingSpace) result += u' ';
    pendingSpace = false;
    result += c;
  }
  ACall.Stack.Push(result);
}

void DoClean(TXLSFuncCall& ACall) {
  std::u16string text;
  if (!PopTextArg(ACall, text)) return;
  std::u16string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A pair of surrogates is one character, kept or dropped whole.
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    const bool keep = pair ? !IsNonCharacterPair(c, text[i + 1]) : IsPrintable(c);
    if (keep) result.append(text, i, pair ? 2 : 1);
    if (pair) ++i;
  }
  ACall.Stack.Push(result);
}

void DoT(TXLSFuncCall& ACall) {
  TXLSFormulaValue arg = ACall.Stack.PopRes();
  // Of an area T reads the first cell, wherever the formula stands.
  if (arg.RefType == xfrtArea) {
    arg.Col2 = arg.Col1;
    arg.Row2 = arg.Row1;
  }
  TXLSFormulaValueType kind = xfvtUnknown;
  TXc12CellError error = ACall.Stack.ValueKind(arg, kind);
  if (error == errUnknown && kind == xfvtError) error = ACall.Stack.ValueError(arg);
  std::u16string text;
  if (error == errUnknown && kind == xfvtString) error = ACall.Stack.ValueAsString(arg, text);
  if (error != errUnknown)
    ACall.Stack.Push(error);
  else
    ACall.Stack.Push(text);
}

void DoConcatenate(TXLSFuncCall& ACall) {
  // Taken from the last argument to the first; joined from the first.
  std::vector<std::u16string> parts(static_cast<size_t>(ACall.ArgCount));
  TXc12CellError error = errUnknown;
  for (size_t i = parts.size(); i-- > 0;) {
    const TXc12CellError e = ACall.Stack.ValueAsString(ACall.Stack.PopRes(), parts[i]);
    if (e != errUnknown) error = e;
  }
  if (error != errUnknown) {
    ACall.Stack.Push(error);
    return;
  }
  std::u16string result;
  for (const std::u16string& part : parts) {
    if (result.size() + part.size() > XLS_MAXTEXTLEN) {
      ACall.Stack.Push(errValue);
      return;
    }
    result += part;
  }
  ACall.Stack.Push(result);
}

void DoReplace(TXLSFuncCall& ACall) {
  std::u16string newText, oldText;
  double count = 0.0, start = 0.0;
  if (!PopTextArg(ACall, newText) || !PopCount(ACall, 0.0, count) || !PopCount(ACall, 1.0, start) ||
      !PopTextArg(ACall, oldText))
    return;
  const size_t from = ClampSize(start - 1, oldText.size());
  const size_t n = ClampSize(count, oldText.size() - from);
  PushText(ACall, oldText.substr(0, from) + newText + oldText.substr(from + n));
}

void DoSubstitute(TXLSFuncCall& ACall) {
  double instance = 0.0;
  if (ACall.ArgCount >= 4 && !PopCount(ACall, 1.0, instance)) return;
  std::u16string newText, oldText, text;
  if (!PopTextArg(ACall, newText) || !PopTextArg(ACall, oldText) || !PopTextArg(ACall, text)) return;
  if (oldText.empty()) {
    ACall.Stack.Push(text);
    return;
  }
  std::u16string result;
  size_t from = 0, seen = 0;
  for (size_t at = text.find(oldText); at != std::u16string::npos; at = text.find(oldText, from)) {
    ++seen;
    result.append(text, from, at - from);
    if (instance == 0 || static_cast<double>(seen) == instance)
      result += newText;
    else
      result += oldText;
    from = at + oldText.size();
    // Past the instance asked for, the rest is copied as it stands.
    if (instance != 0 && static_cast<double>(seen) >= instance) break;
    if (result.size() > XLS_MAXTEXTLEN) break;
  }
  result.append(text, from, std::u16string::npos);
  PushText(ACall, std::move(result));
}

void DoFind(TXLSFuncCall& ACall) {
  double start = 1.0;
  if (ACall.ArgCount >= 3 && !PopCount(ACall, 1.0, start)) return;
  std::u16string within, find;
  if (!PopTextArg(ACall, within) || !PopTextArg(ACall, find)) return;
  const size_t from = ClampSize(start - 1, within.size());
  size_t at = std::u16string::npos;
  // A start beyond the text is refused even for an empty find text.
  if (from >= within.size())
    at = std::u16string::npos;
  else if (find.empty())
    at = from;
  else if (ACall.FuncId == kFuncSearch || ACall.FuncId == kFuncSearchB)
    at = SearchText(find, within, from);
  else
    at = within.find(find, from);
  if (at == std::u16string::npos)
    ACall.Stack.Push(errValue);
  else
    ACall.Stack.Push(static_cast<double>(at + 1));
}

void DoValue(TXLSFuncCall& ACall) {
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  TXLSFormulaValueType kind = xfvtUnknown;
  TXc12CellError error = ACall.Stack.ValueKind(arg, kind);
  if (error == errUnknown && kind == xfvtError) error = ACall.Stack.ValueError(arg);
  double number = 0.0;
  if (error == errUnknown) {
    switch (kind) {
      case xfvtFloat: ACall.Stack.ValueAsFloat(arg, number, error); break;
      case xfvtUnknown: break;  // an empty cell is 0
      case xfvtString: {
        std::u16string text;
        error = ACall.Stack.ValueAsString(arg, text);
        if (error == errUnknown && !ACall.Stack.TextToFloat(text, number, true)) error = errValue;
        break;
      }
      default: error = errValue; break;  // a Boolean names no number
    }
  }
  if (error != errUnknown)
    ACall.Stack.Push(error);
  else
    ACall.Stack.Push(number);
}

void DoText(TXLSFuncCall& ACall) {
  std::u16string format;
  if (!PopTextArg(ACall, format)) return;
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  TXLSFormulaValueType kind = xfvtUnknown;
  TXc12CellError error = ACall.Stack.ValueKind(arg, kind);
  if (error == errUnknown && kind == xfvtError) error = ACall.Stack.ValueError(arg);
  double number = 0.0;
  std::u16string text;
  bool isText = false;
  if (error == errUnknown) {
    if (kind == xfvtString || kind == xfvtBoolean) {
      // A text that reads as a number is formatted as that number; any other
      // text, and a Boolean's text, goes through the text section.
      error = ACall.Stack.ValueAsString(arg, text);
      isText = kind == xfvtBoolean || !ACall.Stack.TextToFloat(text, number, true);
    } else {
      ACall.Stack.ValueAsFloat(arg, number, error);
    }
  }
  if (error != errUnknown) {
    ACall.Stack.Push(error);
    return;
  }
  TExcelMask mask(ACall.Stack.Format());
  try {
    mask.SetMask(format);
  } catch (const EXLSException&) {
    // A format no cell could have.
    ACall.Stack.Push(errValue);
    return;
  }
  PushText(ACall, isText ? mask.FormatText(text) : mask.FormatNumber(number));
}

void DoFixed(TXLSFuncCall& ACall) {
  bool noCommas = false;
  if (ACall.ArgCount >= 3 && !ACall.Stack.PopResBoolean(noCommas)) return;
  double value = 0.0;
  int32_t decimals = 0;
  if (!PopFixedArgs(ACall, ACall.ArgCount, value, decimals)) return;
  const TFormatSettings& format = ACall.Stack.Format();
  ACall.Stack.Push(FixedText(value, decimals, format.DecimalSeparator, noCommas ? 0 : format.ThousandSeparator));
}

void DoDollar(TXLSFuncCall& ACall) {
  double value = 0.0;
  int32_t decimals = 0;
  if (!PopFixedArgs(ACall, ACall.ArgCount, value, decimals)) return;
  const TFormatSettings& format = ACall.Stack.Format();
  std::u16string amount = FixedText(value, decimals, format.DecimalSeparator, format.ThousandSeparator);
  const bool negative = !amount.empty() && amount[0] == u'-';
  if (negative) amount.erase(0, 1);
  const std::u16string sign(FormulaCurrencySign(format));
  ACall.Stack.Push(negative ? NegativeCurrency(amount, sign, format.NegCurrFormat)
                            : PositiveCurrency(amount, sign, format.CurrencyFormat));
}

void DoPhonetic(TXLSFuncCall& ACall) {
  // Cells hold no phonetic readings here, so there is none to give.
  ACall.Stack.PopRes();
  ACall.Stack.Push(errNA);
}

void RegisterTextFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncDollar, DoDollar);
  ATable.Add(kFuncFixed, DoFixed);
  ATable.Add(kFuncRept, DoRept);
  ATable.Add(kFuncLen, DoLen);
  ATable.Add(kFuncLenB, DoLen);
  ATable.Add(kFuncMid, DoMid);
  ATable.Add(kFuncMidB, DoMid);
  ATable.Add(kFuncValue, DoValue);
  ATable.Add(kFuncText, DoText);
  ATable.Add(kFuncSearch, DoFind);
  ATable.Add(kFuncSearchB, DoFind);
  ATable.Add(kFuncFind, DoFind);
  ATable.Add(kFuncFindB, DoFind);
  ATable.Add(kFuncChar, DoChar);
  ATable.Add(kFuncCode, DoCode);
  ATable.Add(kFuncLower, DoLower);
  ATable.Add(kFuncUpper, DoUpper);
  ATable.Add(kFuncProper, DoProper);
  for (const int32_t id : {kFuncLeft, kFuncRight, kFuncLeftB, kFuncRightB}) ATable.Add(id, DoLeftRight);
  ATable.Add(kFuncExact, DoExact);
  ATable.Add(kFuncTrim, DoTrim);
  ATable.Add(kFuncClean, DoClean);
  ATable.Add(kFuncReplace, DoReplace);
  ATable.Add(kFuncReplaceB, DoReplace);
  ATable.Add(kFuncSubstitute, DoSubstitute);
  ATable.Add(kFuncT, DoT);
  ATable.Add(kFuncConcatenate, DoConcatenate);
  ATable.Add(kFuncPhonetic, DoPhonetic);
}

}  // namespace xls
