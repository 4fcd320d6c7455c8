// The math and trigonometry worksheet functions.

#include "workbook/formula/XLSFuncMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueCollection.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

constexpr double kPi = 3.141592653589793;

// ---- Walking lists of numbers --------------------------------------------------------

// A walk over the numbers of arguments, each handed to AEach; the first error
// met stops it. A value written into the formula is converted as a number;
// the elements of anything that holds several values (and the cell of a
// reference) count only when they are numbers: the collection's plain rules.
struct TNumberWalk {
  int64_t Count = 0;
  TXc12CellError Error = errUnknown;

  bool Done() const { return Error != errUnknown; }

  template <class TEach>
  void Add(TValueStack& AStack, const TXLSFormulaValue& AArg, TEach& AEach) {
    Error = WalkArgumentNumbers(AStack, AArg, TCollectRules{}, [&](double AValue) {
      AEach(AValue);
      ++Count;
    });
  }
};

// Every argument of the call, the last first, until an error; then pushes
// the error or AResult().
template <class TEach, class TResult>
void WalkArguments(TXLSFuncCall& ACall, TEach AEach, TResult AResult) {
  TNumberWalk walk;
  for (int32_t i = 0; i < ACall.ArgCount && !walk.Done(); ++i) walk.Add(ACall.Stack, ACall.Stack.PopRes(), AEach);
  if (walk.Done())
    ACall.Stack.Push(walk.Error);
  else
    ACall.Stack.Push(AResult(walk.Count));
}

// ---- Decimal rounding ---------------------------------------------------------------

// Rounding works on the number as it shows with 15 significant digits, so
// that 2.675 (stored a little below) rounds up to 2.68 like the decimal
// number it was typed as, and 8.94 - 8 truncated to two decimals is 0.94.
enum class TRoundMode { HalfAway, TowardZero, AwayFromZero };

constexpr int32_t kShownDigits = 15;

// The 15 significant digits of |AValue| (not 0, finite) and the decimal
// exponent of the first: |AValue| ~ 0.d1d2...d15 x 10^(AExp + 1).
void ShownDigits(double AValue, char (&ADigits)[kShownDigits], int32_t& AExp) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*e", kShownDigits - 1, std::fabs(AValue));
  int32_t n = 0;
  const char* p = text;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9' && n < kShownDigits) ADigits[n++] = *p;
  AExp = *p == 'e' ? std::atoi(p + 1) : 0;
}

// The value of the digits AMantissa times 10^AExp, as the nearest double.
double DecimalValue(long long AMantissa, int32_t AExp) {
  char text[48];
  std::snprintf(text, sizeof text, "%llde%d", AMantissa, AExp);
  return std::strtod(text, nullptr);
}

// The number as shown with 15 significant digits: 2.9999999999999996 is 3.
double ShownValue(double AValue) {
  if (AValue == 0.0 || !std::isfinite(AValue)) return AValue;
  char shown[kShownDigits];
  int32_t exp10 = 0;
  ShownDigits(AValue, shown, exp10);
  long long all = 0;
  for (char d : shown) all = all * 10 + (d - '0');
  return (AValue < 0 ? -1.0 : 1.0) * DecimalValue(all, exp10 + 1 - kShownDigits);
}

// AValue rounded to ADigits decimals (a negative count rounds left of the
// decimal point). A count reaching past the 15 digits shown gives the shown
// value itself.
double RoundDecimal(double AValue, double ADigits, TRoundMode AMode) {
  if (AValue == 0.0 || !std::isfinite(AValue) || std::isnan(ADigits)) return AValue;
  const int32_t digits = static_cast<int32_t>(std::clamp(std::trunc(ADigits), -400.0, 400.0));
  const double sign = AValue < 0 ? -1.0 : 1.0;
  char shown[kShownDigits];
  int32_t exp10 = 0;
  ShownDigits(AValue, shown, exp10);
  // How many of the shown digits stay.
  const int32_t keep = exp10 + 1 + digits;
  if (keep >= kShownDigits) return ShownValue(AValue);
  long long kept = 0;
  for (int32_t i = 0; i < keep; ++i) kept = kept * 10 + (shown[i] - '0');
  const int32_t first = std::max(keep, 0);
  bool up = false;
  switch (AMode) {
    case TRoundMode::HalfAway: up = keep >= 0 && shown[keep] >= '5'; break;
    case TRoundMode::TowardZero: break;
    case TRoundMode::AwayFromZero:
      for (int32_t i = first; i < kShownDigits && !up; ++i) up = shown[i] != '0';
      break;
  }
  if (up) ++kept;
  if (kept == 0) return 0.0;
  return sign * DecimalValue(kept, -digits);
}

double ShownFloor(double AValue) { return std::floor(ShownValue(AValue)); }
double ShownCeil(double AValue) { return std::ceil(ShownValue(AValue)); }

// ---- Readers --------------------------------------------------------------------------

// The optional last argument of a call of ACount arguments as a number, or
// ADefault when it is not given. False when the reader pushed an error.
bool PopOptionalFloat(TXLSFuncCall& ACall, int32_t ACount, double ADefault, double& AValue) {
  if (ACall.ArgCount < ACount) {
    AValue = ADefault;
    return true;
  }
  return ACall.Stack.PopResFloat(AValue);
}

// Two numbers, the second read first.
bool PopTwoFloats(TValueStack& AStack, double& AFirst, double& ASecond) {
  return AStack.PopResFloat(ASecond) && AStack.PopResFloat(AFirst);
}

// ---- One-number functions -------------------------------------------------------------

// A function of one number; a result that is not finite (a domain error:
// the square root of a negative number, the logarithm of 0) is #NUM!.
struct TUnaryMath {
  int32_t FuncId;
  double (*Fn)(double);
};

double Sign(double AValue) { return AValue > 0 ? 1.0 : AValue < 0 ? -1.0 : 0.0; }
double Radians(double AValue) { return AValue * (kPi / 180.0); }
double Degrees(double AValue) { return AValue * (180.0 / kPi); }
double Int(double AValue) { return ShownFloor(AValue); }

// EVEN and ODD round away from zero to the next even or odd whole number.
double Even(double AValue) {
  return AValue >= 0 ? 2.0 * ShownCeil(AValue / 2.0) : 2.0 * ShownFloor(AValue / 2.0);
}

double Odd(double AValue) {
  if (AValue >= 0) {
    const double up = ShownCeil(AValue);
    return std::fmod(up, 2.0) == 0.0 ? up + 1.0 : up;
  }
  const double down = ShownFloor(AValue);
  return std::fmod(down, 2.0) == 0.0 ? down - 1.0 : down;
}

// The logarithms answer #NUM! for 0 and below (the library gives -inf or NaN).
double Ln(double AValue) { return std::log(AValue); }
double Log10(double AValue) { return std::log10(AValue); }

// Beyond 2^27 radians the angle has lost its fraction of a turn: #NUM!.
constexpr double kMaxAngle = 134217728.0;

double Sin(double AValue) { return std::fabs(AValue) >= kMaxAngle ? NAN : std::sin(AValue); }
double Cos(double AValue) { return std::fabs(AValue) >= kMaxAngle ? NAN : std::cos(AValue); }
double Tan(double AValue) { return std::fabs(AValue) >= kMaxAngle ? NAN : std::tan(AValue); }

constexpr TUnaryMath kUnaryMath[] = {
    {kFuncSin, Sin},
    {kFuncCos, Cos},
    {kFuncTan, Tan},
    {kFuncAtan, [](double x) { return std::atan(x); }},
    {kFuncSqrt, [](double x) { return std::sqrt(x); }},
    {kFuncExp, [](double x) { return std::exp(x); }},
    {kFuncLn, Ln},
    {kFuncLog10, Log10},
    {kFuncAbs, [](double x) { return std::fabs(x); }},
    {kFuncInt, Int},
    {kFuncSign, Sign},
    {kFuncAsin, [](double x) { return std::asin(x); }},
    {kFuncAcos, [](double x) { return std::acos(x); }},
    {kFuncSinh, [](double x) { return std::sinh(x); }},
    {kFuncCosh, [](double x) { return std::cosh(x); }},
    {kFuncTanh, [](double x) { return std::tanh(x); }},
    {kFuncAsinh, [](double x) { return std::asinh(x); }},
    {kFuncAcosh, [](double x) { return std::acosh(x); }},
    // ATANH(1) is infinite: #NUM!.
    {kFuncAtanh, [](double x) { return std::atanh(x); }},
    {kFuncEven, Even},
    {kFuncOdd, Odd},
    {kFuncRadians, Radians},
    {kFuncDegrees, Degrees},
};

void DoUnaryMath(TXLSFuncCall& ACall) {
  double x = 0.0;
  if (!ACall.Stack.PopResFloat(x)) return;
  for (const TUnaryMath& f : kUnaryMath)
    if (f.FuncId == ACall.FuncId) {
      ACall.Stack.Push(f.Fn(x));
      return;
    }
  ACall.Stack.Push(errNA);
}

// ---- Constants and random numbers -----------------------------------------------------

void DoPi(TXLSFuncCall& ACall) { ACall.Stack.Push(kPi); }

// RAND draws from the workbook's generator: a 32-bit linear congruential
// sequence, never seeded by the engine (it starts at 0).
void DoRand(TXLSFuncCall& ACall) {
  uint32_t& seed = ACall.Evaluator.RandSeed();
  const uint32_t next = seed * 134775813u + 1u;
  seed = next;
  // The high half of next x (2^31 - 1): 0 to 2147483646, both ends possible.
  const uint64_t r = (uint64_t{next} * 2147483647u) >> 32;
  ACall.Stack.Push(static_cast<double>(r) / 2147483646.0);
}

// ---- Two-number functions -------------------------------------------------------------

// ROUND rounds half away from zero; ROUNDDOWN and TRUNC toward zero, ROUNDUP
// away from zero. The digit count is truncated; TRUNC's defaults to 0.
void DoRound(TXLSFuncCall& ACall) {
  double number = 0.0, digits = 0.0;
  if (!PopOptionalFloat(ACall, 2, 0.0, digits) || !ACall.Stack.PopResFloat(number)) return;
  TRoundMode mode = TRoundMode::HalfAway;
  if (ACall.FuncId == kFuncTrunc || ACall.FuncId == kFuncRoundDown)
    mode = TRoundMode::TowardZero;
  else if (ACall.FuncId == kFuncRoundUp)
    mode = TRoundMode::AwayFromZero;
  ACall.Stack.Push(RoundDecimal(number, digits, mode));
}

// MOD takes the sign of the divisor: number - divisor x INT(number / divisor).
// Whole numbers below 2^53 divide exactly; otherwise a remainder lost in
// the last digits of the quotient (MOD(0.3, 0.1), MOD(26^15, 77)) is 0.
void DoMod(TXLSFuncCall& ACall) {
  double number = 0.0, divisor = 0.0;
  if (!PopTwoFloats(ACall.Stack, number, divisor)) return;
  if (divisor == 0.0) {
    ACall.Stack.Push(errDiv0);
    return;
  }
  double res = 0.0;
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  if (number == std::trunc(number) && divisor == std::trunc(divisor) && std::fabs(number) < kExactWhole) {
    res = std::fmod(number, divisor);
  } else {
    const double times = ShownFloor(number / divisor) * divisor;
    res = CompareNumbers(number, times) == 0 ? 0.0 : number - times;
  }
  // A remainder of the number's sign (or of the other sign when the shown
  // quotient was a little above the exact one) needs one divisor more.
  if (res != 0.0 && (res < 0) != (divisor < 0)) res += divisor;
  ACall.Stack.Push(res);
}

void DoQuotient(TXLSFuncCall& ACall) {
  double numerator = 0.0, denominator = 0.0;
  if (!PopTwoFloats(ACall.Stack, numerator, denominator)) return;
  if (denominator == 0.0)
    ACall.Stack.Push(errDiv0);
  else
    ACall.Stack.Push(std::trunc(ShownValue(numerator / denominator)));
}

// The angle of the point (x, y); the origin has none. Unlike most
// functions, an error of x comes before an error of y.
void DoAtan2(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue yArg = stack.PopRes(), xArg = stack.PopRes();
  double x = 0.0, y = 0.0;
  TXc12CellError error = errUnknown;
  stack.ValueAsFloat(xArg, x, error);
  if (error == errUnknown) stack.ValueAsFloat(yArg, y, error);
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  if (x == 0.0 && y == 0.0)
    ACall.Stack.Push(errDiv0);
  else
    ACall.Stack.Push(std::atan2(y, x));
}

void DoLog(TXLSFuncCall& ACall) {
  double number = 0.0, base = 10.0;
  if (!PopOptionalFloat(ACall, 2, 10.0, base) || !ACall.Stack.PopResFloat(number)) return;
  if (number <= 0.0 || base <= 0.0)
    ACall.Stack.Push(errNum);
  else if (base == 1.0)
    ACall.Stack.Push(errDiv0);
  else if (base == 10.0)
    ACall.Stack.Push(std::log10(number));
  else
    ACall.Stack.Push(std::log(number) / std::log(base));
}

// POWER(0, 0) is 1; 0 to a negative power and a negative number to a
// fractional one are #NUM!.
void DoPower(TXLSFuncCall& ACall) {
  double number = 0.0, power = 0.0;
  if (!PopTwoFloats(ACall.Stack, number, power)) return;
  ACall.Stack.Push(std::pow(number, power));
}

// CEILING and FLOOR round to a multiple of the significance, up or down;
// a significance whose sign differs from a positive number is #NUM!. The
// quotient is taken as shown, so CEILING(1.5, 0.1) is 1.5.
void DoCeilingFloor(TXLSFuncCall& ACall) {
  double number = 0.0, significance = 0.0;
  if (!PopTwoFloats(ACall.Stack, number, significance)) return;
  const bool ceiling = ACall.FuncId == kFuncCeiling;
  if (number > 0.0 && significance < 0.0) {
    ACall.Stack.Push(errNum);
    return;
  }
  if (significance == 0.0) {
    // CEILING to 0 is 0, FLOOR of anything but 0 divides by it.
    if (ceiling || number == 0.0)
      ACall.Stack.Push(0.0);
    else
      ACall.Stack.Push(errDiv0);
    return;
  }
  const double q = number / significance;
  ACall.Stack.Push((ceiling ? ShownCeil(q) : ShownFloor(q)) * significance);
}

// The .PRECISE forms and ISO.CEILING use the significance's size alone
// (default 1): up or down whatever the signs; a significance of 0 gives 0.
void DoCeilingFloorPrecise(TXLSFuncCall& ACall) {
  double number = 0.0, significance = 1.0;
  if (!PopOptionalFloat(ACall, 2, 1.0, significance) || !ACall.Stack.PopResFloat(number)) return;
  const double s = std::fabs(significance);
  if (s == 0.0) {
    ACall.Stack.Push(0.0);
    return;
  }
  const double q = number / s;
  ACall.Stack.Push((ACall.FuncId == kFuncFloorPrecise ? ShownFloor(q) : ShownCeil(q)) * s);
}

// ---- Factorials and combinations -------------------------------------------------------

constexpr int32_t kMaxFactorial = 170;  // 171! overflows

// 0! to 170!, each product formed in extended precision and rounded once.
double Factorial(int32_t AValue) {
  static const std::array<double, kMaxFactorial + 1> table = [] {
    std::array<double, kMaxFactorial + 1> t{};
    long double f = 1.0L;
    for (int32_t i = 0; i <= kMaxFactorial; ++i) {
      if (i > 0) f *= i;
      t[static_cast<size_t>(i)] = static_cast<double>(f);
    }
    return t;
  }();
  return table[static_cast<size_t>(AValue)];
}

void DoFact(TXLSFuncCall& ACall) {
  double x = 0.0;
  if (!ACall.Stack.PopResFloat(x)) return;
  if (x < 0.0 || x >= kMaxFactorial + 1)
    ACall.Stack.Push(errNum);
  else
    ACall.Stack.Push(Factorial(static_cast<int32_t>(x)));
}

// n(n-2)(n-4)... down to 1 or 2, n truncated; 0 and -1 give 1 (the empty
// product), a number below -1 #NUM!. The product overflows before n reaches
// kMaxDoubleFactorial, which bounds the loop.
constexpr double kMaxDoubleFactorial = 400.0;

void DoFactDouble(TXLSFuncCall& ACall) {
  double x = 0.0;
  if (!ACall.Stack.PopResFloat(x)) return;
  x = std::trunc(x);
  if (x < -1.0 || x > kMaxDoubleFactorial) {
    ACall.Stack.Push(errNum);
    return;
  }
  long double f = 1.0L;
  for (double i = x; i > 1.0; i -= 2.0) f *= i;
  const double result = static_cast<double>(f);
  std::isfinite(result) ? ACall.Stack.Push(result) : ACall.Stack.Push(errNum);
}

// The number of ways of choosing k of n, both truncated. A negative
// argument or k above n is #NUM!, a count beyond the largest number too.
void DoCombin(TXLSFuncCall& ACall) {
  double n = 0.0, k = 0.0;
  if (!PopTwoFloats(ACall.Stack, n, k)) return;
  n = std::trunc(n);
  k = std::trunc(k);
  if (n < 0.0 || k < 0.0 || k > n) {
    ACall.Stack.Push(errNum);
    return;
  }
  if (n <= kMaxFactorial) {
    const auto fact = [](double v) { return static_cast<long double>(Factorial(static_cast<int32_t>(v))); };
    ACall.Stack.Push(static_cast<double>(std::round(fact(n) / (fact(n - k) * fact(k)))));
    return;
  }
  // n(n-1)...(n-k+1) / k! one factor at a time with the smaller of k and
  // n - k. The product grows at least as C(2k, k): it overflows before
  // some 600 factors, which bounds the loop.
  const double m = std::min(k, n - k);
  long double res = 1.0L;
  for (double i = 1.0; i <= m && std::isfinite(static_cast<double>(res)); i += 1.0)
    res = res * static_cast<long double>(n - m + i) / static_cast<long double>(i);
  ACall.Stack.Push(static_cast<double>(std::round(res)));
}

// ---- Roman numerals ------------------------------------------------------------------

// The form (0 classic to 4 most concise) lets a subtraction take a smaller
// letter than the classic pairs: ROMAN(499) is CDXCIX, ROMAN(499, 4) ID.
std::u16string RomanText(int32_t ANumber, int32_t AForm) {
  static const char16_t kLetters[] = {u'M', u'D', u'C', u'L', u'X', u'V', u'I'};
  static const int32_t kValues[] = {1000, 500, 100, 50, 10, 5, 1};
  constexpr int32_t kLast = 6;
  std::u16string text;
  int32_t rest = ANumber;
  for (int32_t i = 0; i <= kLast / 2; ++i) {
    int32_t index = 2 * i;
    const int32_t digit = rest / kValues[index];
    if (digit % 5 == 4) {
      // 4 or 9 of this power: a smaller letter before a larger one.
      const int32_t larger = digit == 4 ? index - 1 : index - 2;
      for (int32_t steps = 0; steps < AForm && index < kLast; ++steps) {
        if (kValues[larger] - kValues[index + 1] > rest) break;
        ++index;
      }
      text += kLetters[index];
      text += kLetters[larger];
      rest += kValues[index] - kValues[larger];
    } else {
      if (digit > 4) text += kLetters[index - 1];
      text.append(static_cast<size_t>(digit % 5), kLetters[index]);
      rest %= kValues[index];
    }
  }
  return text;
}

// A form written as a Boolean is TRUE for the classic text, FALSE for the
// most concise.
void DoRoman(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double form = 0.0, number = 0.0;
  if (ACall.ArgCount > 1 && stack.PeekRes(0).RefType == xfrtNone && stack.PeekRes(0).ValType == xfvtBoolean)
    form = stack.PopRes().vBool ? 0.0 : 4.0;
  else if (!PopOptionalFloat(ACall, 2, 0.0, form))
    return;
  if (!stack.PopResFloat(number)) return;
  form = std::trunc(form);
  number = std::trunc(number);
  if (form < 0.0 || form > 4.0 || number < 0.0 || number >= 4000.0)
    stack.Push(errValue);
  else
    stack.Push(RomanText(static_cast<int32_t>(number), static_cast<int32_t>(form)));
}

// ---- Sums of lists ---------------------------------------------------------------------

// SUMSQ adds the squares of the numbers under SUM's rules.
void DoSumSq(TXLSFuncCall& ACall) {
  double sum = 0.0;
  WalkArguments(ACall, [&sum](double x) { sum += x * x; }, [&sum](int64_t) { return sum; });
}

// ---- Element by element over several arguments -----------------------------------------

// The elements of one argument in reading order (row by row): an area's
// cells, an array's elements, or a single value. Only the part of an area
// inside its sheet's used area is read, so a whole column costs what its
// sheet holds.
class TElementList {
public:
  // False for a value that holds no list (an area list, a 3-D area).
  bool Set(const TXLSFormulaValue& AValue) {
    FValue = AValue;
    switch (AValue.RefType) {
      case xfrtNone:
      case xfrtRef: FWidth = FHeight = 1; break;
      case xfrtArea:
        FWidth = int64_t{AValue.Col2} - AValue.Col1 + 1;
        FHeight = int64_t{AValue.Row2} - AValue.Row1 + 1;
        FHasCells = AValue.Cells && !AValue.Cells->IsEmpty();
        if (FHasCells) FUsed = AValue.Cells->Dimension();
        break;
      case xfrtArray:
      case xfrtArrayArg:
        if (!AValue.Array()) return false;
        FWidth = AValue.Array()->Width();
        FHeight = AValue.Array()->Height();
        break;
      default: return false;
    }
    return true;
  }

  int64_t Width() const { return FWidth; }
  int64_t Height() const { return FHeight; }
  int64_t Count() const { return FWidth * FHeight; }
  // An area of a cell store (anything else is read element by element).
  bool IsArea() const { return FValue.RefType == xfrtArea; }
  // The area's cells, null when its sheet holds none.
  TXLSCellMMU* Cells() const { return FHasCells ? FValue.Cells : nullptr; }
  const TXLSFormulaValue& Value() const { return FValue; }

  // The elements from Begin() to End() (excluded) are all that can hold
  // anything.
  int64_t Begin() const {
    if (FValue.RefType != xfrtArea || !FHasCells) return 0;
    return std::max<int64_t>(0, int64_t{FUsed.Row1} - FValue.Row1) * FWidth;
  }
  int64_t End() const {
    if (FValue.RefType != xfrtArea) return Count();
    if (!FHasCells || FUsed.Col1 > FValue.Col2 || FUsed.Col2 < FValue.Col1) return 0;
    const int64_t lastRow = std::min<int64_t>(FValue.Row2, FUsed.Row2) - FValue.Row1;
    return lastRow < 0 ? 0 : (lastRow + 1) * FWidth;
  }

  // The element at AIndex in reading order; a cell as its content.
  TXLSFormulaValue At(int64_t AIndex) const {
    const int32_t col = static_cast<int32_t>(AIndex % FWidth), row = static_cast<int32_t>(AIndex / FWidth);
    switch (FValue.RefType) {
      case xfrtArea: {
        TXLSFormulaValue v;
        const int32_t c = FValue.Col1 + col, r = FValue.Row1 + row;
        if (FHasCells && c >= FUsed.Col1 && c <= FUsed.Col2 && r >= FUsed.Row1 && r <= FUsed.Row2)
          ReadCellValue(FValue.Cells, c, r, v);
        return v;
      }
      case xfrtArray:
      case xfrtArrayArg: return FValue.Array()->GetAsFormulaValue(col, row);
      default: return FValue;
    }
  }

private:
  TXLSFormulaValue FValue;
  int64_t FWidth = 0;
  int64_t FHeight = 0;
  bool FHasCells = false;
  TXLSCellArea FUsed{};
};

// The positions of ALists worth reading: from the first that can hold
// anything in one of them to the last.
template <class TLists>
void ElementRange(const TLists& ALists, int64_t& ABegin, int64_t& AEnd) {
  ABegin = INT64_MAX;
  AEnd = 0;
  for (const TElementList& list : ALists) {
    ABegin = std::min(ABegin, list.Begin());
    AEnd = std::max(AEnd, list.End());
  }
}

// The sum in order of the products of AFrom's lists at positions ABegin to
// AEnd (excluded), each product taken in the order of the lists; two lists
// have their own loop. Kept out of line: inlined into the large caller,
// the running sum was kept in memory, a store and a load per position.
[[gnu::noinline]] double SumOfProducts(const double* A, const double* B, size_t ABegin, size_t AEnd) {
  double sum = 0.0;
  for (size_t i = ABegin; i < AEnd; ++i) sum += A[i] * B[i];
  return sum;
}
[[gnu::noinline]] double SumOfProducts(const std::vector<const double*>& AFrom, size_t ABegin, size_t AEnd) {
  double sum = 0.0;
  for (size_t i = ABegin; i < AEnd; ++i) {
    double product = AFrom[0][i];
    for (size_t k = 1; k < AFrom.size(); ++k) product *= AFrom[k][i];
    sum += product;
  }
  return sum;
}

// SUMPRODUCT of areas alone, all of one shape: the elements from ABegin to
// AEnd (whole rows) are taken a block of rows at a time, each area's cells
// read run by run into a block of values (a cell that is no number counts
// as 0), multiplied position by position in the order of the arguments and
// added in reading order: the sum the element-by-element loop makes, without
// a search per cell. An area the calculation keeps (ACache) is read from its
// numbers laid out in reading order, so that further formulas over the same
// areas cost a pass over memory. False, with ASum not to be used, when a
// cell holds an error: the element-by-element loop then finds which error
// comes first.
bool SumProductOfAreas(const std::vector<TElementList>& ALists, int64_t ABegin, int64_t AEnd,
                       TXLSRangeIndexes* ACache, double& ASum) {
  const int64_t width = ALists[0].Width();
  constexpr int64_t kBlockElements = 4096;
  std::vector<const TXLSAreaNumbers*> kept(ALists.size(), nullptr);
  // Areas of less than a block are read as they stand: keeping them costs
  // more than reading them again.
  if (ACache && AEnd - ABegin >= kBlockElements)
    for (size_t k = 0; k < ALists.size(); ++k) {
      const TXLSFormulaValue& area = ALists[k].Value();
      kept[k] = ACache->FindNumbers(ALists[k].Cells(), area.Col1, area.Row1, area.Col2, area.Row2);
    }
  if (std::all_of(kept.begin(), kept.end(), [](const TXLSAreaNumbers* A) { return A != nullptr; })) {
    // Every area kept: one pass over the positions all of them hold, then
    // the rest with 0 for the numbers past a list's end (an infinity times
    // 0 is still NaN there).
    std::vector<const double*> from(kept.size());
    size_t held = static_cast<size_t>(AEnd);
    for (size_t k = 0; k < kept.size(); ++k) {
      from[k] = kept[k]->Values.Data();
      held = std::min(held, kept[k]->Values.Size());
    }
    const size_t lists = from.size();
    size_t i = static_cast<size_t>(ABegin);
    double sum = lists == 2 ? SumOfProducts(from[0], from[1], i, held) : SumOfProducts(from, i, held);
    for (i = std::max(i, held); i < static_cast<size_t>(AEnd); ++i) {
      double product = 1.0;
      for (size_t k = 0; k < lists; ++k) product *= i < kept[k]->Values.Size() ? from[k][i] : 0.0;
      sum += product;
    }
    ASum = sum;
    return true;
  }
  const int64_t blockRows = std::max<int64_t>(1, kBlockElements / width);
  std::vector<double> products, values;
  ASum = 0.0;
  for (int64_t row = ABegin / width, endRow = AEnd / width; row < endRow; row += blockRows) {
    const int64_t rows = std::min(blockRows, endRow - row);
    const size_t count = static_cast<size_t>(rows * width);
    products.assign(count, 1.0);
    for (size_t k = 0; k < ALists.size(); ++k) {
      const TElementList& list = ALists[k];
      if (const TXLSAreaNumbers* numbers = kept[k]) {
        // Its positions past the numbers held are 0.
        const size_t first = static_cast<size_t>(row * width);
        const size_t held = numbers->Values.Size() > first ? std::min(count, numbers->Values.Size() - first) : 0;
        const double* from = numbers->Values.Data() + first;
        for (size_t i = 0; i < held; ++i) products[i] *= from[i];
        for (size_t i = held; i < count; ++i) products[i] *= 0.0;
        continue;
      }
      values.assign(count, 0.0);
      if (TXLSCellMMU* cells = list.Cells()) {
        const TXLSFormulaValue& area = list.Value();
        const int64_t top = int64_t{area.Row1} + row;
        const auto at = [&](int32_t ACol, int32_t ARow) {
          return static_cast<size_t>((ARow - top) * width + (ACol - area.Col1));
        };
        TXLSCellAreaWalk walk(*cells, area.Col1, static_cast<int32_t>(top), area.Col2,
                              static_cast<int32_t>(top + rows - 1));
        bool error = false;
        walk.ForEachCell([&](int32_t ACol, int32_t ARow, double AValue) { values[at(ACol, ARow)] = AValue; },
                         [&] {
                           TXLSFormulaValue v;
                           ReadCellItemValue(*cells, walk.Item(), v);
                           if (v.ValType == xfvtError) {
                             error = true;
                             return false;
                           }
                           if (v.ValType == xfvtFloat) values[at(walk.Col(), walk.Row())] = v.vFloat;
                           return true;
                         });
        if (error) return false;
      }
      for (size_t i = 0; i < count; ++i) products[i] *= values[i];
    }
    for (size_t i = 0; i < count; ++i) ASum += products[i];
  }
  return true;
}

// SUMPRODUCT: the sum of the products of the elements at each position of
// arguments of equal size. An element that is not a number counts as 0; an
// error is the result. When every argument is a single value, a text among
// them is #VALUE! (SUMPRODUCT(A1, B1) with A1 holding "4").
void DoSumProduct(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  std::vector<TElementList> lists(static_cast<size_t>(ACall.ArgCount));
  bool valid = true;
  for (int32_t i = ACall.ArgCount - 1; i >= 0; --i) valid = lists[static_cast<size_t>(i)].Set(stack.PopRes()) && valid;
  if (!valid || lists.empty()) {
    stack.Push(errValue);
    return;
  }
  for (const TElementList& list : lists)
    if (list.Width() != lists[0].Width() || list.Height() != lists[0].Height()) {
      stack.Push(errValue);
      return;
    }
  const bool single = lists[0].Count() == 1;
  int64_t begin = 0, end = 0;
  ElementRange(lists, begin, end);
  double sum = 0.0;
  if (!single && std::all_of(lists.begin(), lists.end(), [](const TElementList& A) { return A.IsArea(); }) &&
      SumProductOfAreas(lists, begin, end, ACall.KeptRanges(), sum)) {
    stack.Push(sum);
    return;
  }
  sum = 0.0;
  for (int64_t i = begin; i < end; ++i) {
    double product = 1.0;
    for (const TElementList& list : lists) {
      const TXLSFormulaValue v = list.At(i);
      if (v.ValType == xfvtError || (single && v.ValType == xfvtString)) {
        stack.Push(v.ValType == xfvtError ? v.vErr : errValue);
        return;
      }
      product *= v.ValType == xfvtFloat ? v.vFloat : 0.0;
    }
    sum += product;
  }
  stack.Push(sum);
}

// SUMX2MY2, SUMX2PY2 and SUMXMY2: over the positions where both elements
// are numbers (the two read in reading order, whatever their shapes), the
// sum of x² - y², x² + y² or (x - y)². Lists of different lengths are #N/A,
// no position with two numbers #DIV/0!.
void DoSumPairs(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TElementList x, y;
  const bool valid = y.Set(stack.PopRes());
  if (!x.Set(stack.PopRes()) || !valid) {
    stack.Push(errValue);
    return;
  }
  if (x.Count() != y.Count()) {
    stack.Push(errNA);
    return;
  }
  int64_t begin = 0, end = 0;
  ElementRange(std::initializer_list<TElementList>{x, y}, begin, end);
  double sum = 0.0;
  int64_t pairs = 0;
  for (int64_t i = begin; i < end; ++i) {
    const TXLSFormulaValue vx = x.At(i), vy = y.At(i);
    if (vx.ValType == xfvtError || vy.ValType == xfvtError) {
      stack.Push(vx.ValType == xfvtError ? vx.vErr : vy.vErr);
      return;
    }
    if (vx.ValType != xfvtFloat || vy.ValType != xfvtFloat) continue;
    const double a = vx.vFloat, b = vy.vFloat;
    switch (ACall.FuncId) {
      case kFuncSumX2mY2: sum += a * a - b * b; break;
      case kFuncSumX2pY2: sum += a * a + b * b; break;
      default: sum += (a - b) * (a - b); break;
    }
    ++pairs;
  }
  if (pairs == 0)
    stack.Push(errDiv0);
  else
    stack.Push(sum);
}

}  // namespace

// ---- The functions -----------------------------------------------------------------

void DoSum(TXLSFuncCall& ACall) {
  double sum = 0.0;
  WalkArguments(ACall, [&sum](double x) { sum += x; }, [&sum](int64_t) { return sum; });
}

void DoProduct(TXLSFuncCall& ACall) {
  double product = 1.0;
  WalkArguments(ACall, [&product](double x) { product *= x; },
                [&product](int64_t ACount) { return ACount ? product : 0.0; });
}

void RegisterMathFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncSum, DoSum);
  for (const TUnaryMath& f : kUnaryMath) ATable.Add(f.FuncId, DoUnaryMath);
  ATable.Add(kFuncPi, DoPi);
  ATable.Add(kFuncRand, DoRand);
  for (int32_t id : {kFuncRound, kFuncTrunc, kFuncRoundDown, kFuncRoundUp}) ATable.Add(id, DoRound);
  ATable.Add(kFuncMod, DoMod);
  ATable.Add(kFuncQuotient, DoQuotient);
  ATable.Add(kFuncAtan2, DoAtan2);
  ATable.Add(kFuncLog, DoLog);
  ATable.Add(kFuncPower, DoPower);
  ATable.Add(kFuncCeiling, DoCeilingFloor);
  ATable.Add(kFuncFloor, DoCeilingFloor);
  for (int32_t id : {kFuncCeilingPrecise, kFuncFloorPrecise, kFuncIsoCeiling}) ATable.Add(id, DoCeilingFloorPrecise);
  ATable.Add(kFuncFact, DoFact);
  ATable.Add(kFuncFactDouble, DoFactDouble);
  ATable.Add(kFuncCombin, DoCombin);
  ATable.Add(kFuncRoman, DoRoman);
  ATable.Add(kFuncProduct, DoProduct);
  ATable.Add(kFuncSumSq, DoSumSq);
  ATable.Add(kFuncSumProduct, DoSumProduct);
  for (int32_t id : {kFuncSumXmY2, kFuncSumX2mY2, kFuncSumX2pY2}) ATable.Add(id, DoSumPairs);
}

}  // namespace xls
