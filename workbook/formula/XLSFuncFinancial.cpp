// The financial worksheet functions.

#include "workbook/formula/XLSFuncFinancial.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "workbook/formula/XLSFuncDate.h"
#include "workbook/formula/XLSValueCollection.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// A step of the solvers counts as converged below this change of the rate.
constexpr double kRateEpsilon = 1e-7;
// The most periods VDB walks: a longer life would cost time, not precision.
constexpr double kMaxVdbPeriods = 1e6;
// XIRR's work: present values of single flows over all its attempts.
constexpr double kMaxXirrTerms = 5e7;

// Reads the call's arguments as numbers, the last first, into AValues
// (which holds the defaults of those not given); false after pushing the
// error of the rightmost argument that is no number.
bool PopNumbers(TXLSFuncCall& ACall, double* AValues, int32_t ACapacity) {
  for (int32_t i = ACall.ArgCount - 1; i >= 0; --i) {
    double value = 0.0;
    if (!ACall.Stack.PopResFloat(value)) return false;
    if (i < ACapacity) AValues[i] = value;
  }
  return true;
}

// ---- The annuity --------------------------------------------------------------------

// The payment of a loan of APv paid down to AFv in ANper periods.
double AnnuityPayment(double ARate, double ANper, double APv, double AFv, bool AInAdvance) {
  if (ARate == 0.0) return -(APv + AFv) / ANper;
  const double growth = std::log1p(ARate);
  const double compound = std::exp(ANper * growth);
  // expm1 keeps the digits of a small rate that (1 + r)^n - 1 would lose.
  const double annuity = AInAdvance ? std::expm1((ANper + 1.0) * growth) - ARate : std::expm1(ANper * growth);
  return -(AFv + APv * compound) * ARate / annuity;
}

double FutureValue(double ARate, double ANper, double APmt, double APv, bool AInAdvance) {
  if (ARate == 0.0) return -(APv + APmt * ANper);
  const double compound = std::pow(1.0 + ARate, ANper);
  // In this order the digits that survive the cancellation of the two
  // terms of a long loan are those other programs keep.
  return -(APv * compound + APmt * (compound - 1.0) / ARate * (AInAdvance ? 1.0 + ARate : 1.0));
}

double PresentValue(double ARate, double ANper, double APmt, double AFv, bool AInAdvance) {
  if (ARate == 0.0) return -(AFv + APmt * ANper);
  const double discount = std::pow(1.0 + ARate, -ANper);
  const double annuity = (1.0 - discount) / ARate * (AInAdvance ? 1.0 + ARate : 1.0);
  return -(AFv * discount + APmt * annuity);
}

double NumberOfPeriods(double ARate, double APmt, double APv, double AFv, bool AInAdvance) {
  if (ARate == 0.0) return -(APv + AFv) / APmt;
  const double pmt = AInAdvance ? APmt * (1.0 + ARate) : APmt;
  return std::log((pmt - ARate * AFv) / (pmt + ARate * APv)) / std::log1p(ARate);
}

// Newton's method on fv + pv·(1+x)^n + pmt·((1+x)^n - 1)/x = 0 from
// AGuess; true with the rate in AGuess when it converged to a rate above -1.
bool RateIteration(double ANper, double APmt, double APv, double AFv, bool AInAdvance, double& AGuess) {
  if (AInAdvance) {
    // Payments at the start: the first joins the loan, the last falls away.
    AFv -= APmt;
    APv += APmt;
  }
  const bool wholeNper = ANper == std::round(ANper);
  double x = wholeNper ? AGuess : std::max(AGuess, -1.0);
  for (int step = 0; step < 150; ++step) {
    const double powNm1 = std::pow(1.0 + x, ANper - 1.0);
    const double powN = powNm1 * (1.0 + x);
    double series = ANper, seriesDerivative = ANper * (ANper - 1.0) / 2.0;
    if (x != 0.0) {
      series = (powN - 1.0) / x;
      seriesDerivative = ANper * powNm1 / x - series / x;
    }
    const double term = AFv + APv * powN + APmt * series;
    const double derivative = APv * ANper * powNm1 + APmt * seriesDerivative;
    if (!std::isfinite(term) || !std::isfinite(derivative)) return false;
    if (std::fabs(term) < 1e-14) {
      AGuess = x;
      return x > -1.0;
    }
    // A flat spot: move off it rather than divide by zero.
    const double next = derivative == 0.0 ? x + 1.1 * kRateEpsilon : x - term / derivative;
    const bool found = std::fabs(next - x) < kRateEpsilon;
    x = next;
    if (!wholeNper && x < -1.0) return false;
    if (found) {
      AGuess = x;
      return x > -1.0;
    }
  }
  return false;
}

// RATE: from the guess, and when the default guess fails from its
// multiples and fractions.
bool SolveRate(double ANper, double APmt, double APv, double AFv, bool AInAdvance, double AGuess, bool ADefaultGuess,
               double& ARate) {
  double rate = AGuess;
  if (RateIteration(ANper, APmt, APv, AFv, AInAdvance, rate)) {
    ARate = rate;
    return true;
  }
  if (!ADefaultGuess) return false;
  for (int factor = 2; factor <= 10; ++factor) {
    for (double start : {AGuess * factor, AGuess / factor}) {
      rate = start;
      if (RateIteration(ANper, APmt, APv, AFv, AInAdvance, rate)) {
        ARate = rate;
        return true;
      }
    }
  }
  return false;
}

// The interest part of payment APer; APmt receives the whole payment.
double InterestPayment(double ARate, double APer, double ANper, double APv, double AFv, bool AInAdvance,
                       double& APmt) {
  APmt = AnnuityPayment(ARate, ANper, APv, AFv, AInAdvance);
  double balance = 0.0;
  if (APer == 1.0)
    // The first payment in advance falls before any interest.
    balance = AInAdvance ? 0.0 : -APv;
  else if (AInAdvance)
    balance = FutureValue(ARate, APer - 2.0, APmt, APv, true) - APmt;
  else
    balance = FutureValue(ARate, APer - 1.0, APmt, APv, false);
  return balance * ARate;
}

// ---- Cash flows ------------------------------------------------------------------------

// The sums IRR's step needs at the discount factor x = e^AY: of the flows
// that are not negative (P) and of the negative ones (N), each flow Fi
// times x^i, and the same sums of i·Fi·x^i (APd, ANd). When x > 1 all four
// are scaled by x^-(n-1) (summed from the last flow), which IRR's ratios
// do not see and which keeps x^i from overflowing.
void IrrSums(const std::vector<double>& AFlows, double AY, double& AP, double& AN, double& APd, double& ANd) {
  AP = AN = APd = ANd = 0.0;
  const size_t n = AFlows.size();
  const bool backward = AY > 0.0;
  const double factor = std::exp(backward ? -AY : AY);
  double power = 1.0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = backward ? n - 1 - k : k;
    const double term = AFlows[i] * power;
    if (AFlows[i] >= 0.0) {
      AP += term;
      APd += static_cast<double>(i) * term;
    } else {
      AN += term;
      ANd += static_cast<double>(i) * term;
    }
    power *= factor;
  }
}

bool HasBothSigns(const std::vector<double>& AValues) {
  const bool positive = std::any_of(AValues.begin(), AValues.end(), [](double v) { return v > 0.0; });
  const bool negative = std::any_of(AValues.begin(), AValues.end(), [](double v) { return v < 0.0; });
  return positive && negative;
}

// The present value of flows at dates, discounted by years of 365 days.
double DatedPresentValue(const std::vector<double>& AValues, const std::vector<double>& ADates, double ARate) {
  double result = 0.0;
  for (size_t i = 0; i < AValues.size(); ++i) result += AValues[i] / std::pow(1.0 + ARate, (ADates[i] - ADates[0]) / 365.0);
  return result;
}

double DatedPresentValueDerivative(const std::vector<double>& AValues, const std::vector<double>& ADates,
                                   double ARate) {
  double result = 0.0;
  for (size_t i = 1; i < AValues.size(); ++i) {
    const double years = (ADates[i] - ADates[0]) / 365.0;
    result -= years * AValues[i] / std::pow(1.0 + ARate, years + 1.0);
  }
  return result;
}

// The values and dates of XNPV and XIRR: as many dates as values, at least
// two, whole days from 0 on; #NUM! otherwise. A date before the first one
// discounts its flow forward.
TXc12CellError CheckDatedFlows(const std::vector<double>& AValues, std::vector<double>& ADates) {
  if (AValues.size() < 2 || AValues.size() != ADates.size()) return errNum;
  for (double& date : ADates) {
    if (date < 0.0) return errNum;
    date = std::trunc(date);
  }
  return errUnknown;
}

// ---- Depreciation -------------------------------------------------------------------

// The declining-balance depreciation of one period, never taking the book
// value below the salvage.
double DecliningBalance(double ACost, double ASalvage, double ALife, double APeriod, double AFactor) {
  double rate = AFactor / ALife;
  double before = 0.0;
  if (rate >= 1.0) {
    rate = 1.0;
    before = APeriod == 1.0 ? ACost : 0.0;
  } else {
    before = ACost * std::pow(1.0 - rate, APeriod - 1.0);
  }
  const double after = ACost * std::pow(1.0 - rate, APeriod);
  const double depreciation = after < ASalvage ? before - ASalvage : before - after;
  return std::max(depreciation, 0.0);
}

// The depreciation of the first APeriod periods (the last one in part) of
// an asset with ALife1 periods left, switching from declining balance to
// straight line in the first period where straight line gives more.
double SwitchingDepreciation(double ACost, double ASalvage, double ALife, double ALife1, double APeriod,
                             double AFactor) {
  const double periods = std::ceil(APeriod);
  double remaining = ACost - ASalvage;
  double total = 0.0, straight = 0.0;
  bool switched = false;
  for (double i = 1.0; i <= periods; i += 1.0) {
    double term = straight;
    if (!switched) {
      const double declining = DecliningBalance(ACost, ASalvage, ALife, i, AFactor);
      straight = remaining / (ALife1 - (i - 1.0));
      if (straight > declining) {
        term = straight;
        switched = true;
      } else {
        term = declining;
        remaining -= declining;
      }
    }
    if (i == periods) term *= APeriod + 1.0 - periods;
    total += term;
  }
  return total;
}

// The series argument of IRR and MIRR; an omitted one is #VALUE!. False
// after pushing the error.
bool CollectSeries(TValueStack& AStack, TDynDoubleArray& AFlows) {
  const TXLSFormulaValue arg = AStack.PopRes();
  TXc12CellError error = errUnknown;
  if (arg.RefType == xfrtNone && arg.ValType == xfvtUnknown)
    error = errValue;
  else
    error = CollectArgument(AStack, arg, TCollectRules{}, AFlows);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

bool IsLeap(int32_t AYear) { return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0; }

}  // namespace

// ---- The annuity family ---------------------------------------------------------------

void DoAnnuity(TXLSFuncCall& ACall) {
  // RATE's guess has a default; every other missing argument is 0.
  double a[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.1};
  if (!PopNumbers(ACall, a, 6)) return;
  TValueStack& stack = ACall.Stack;
  if (ACall.ArgCount < 3) {
    stack.Push(errValue);
    return;
  }
  const bool inAdvance = a[4] != 0.0;
  switch (ACall.FuncId) {
    // A zero result is never the negative zero of a negated sum.
    case kFuncPv: stack.Push(PresentValue(a[0], a[1], a[2], a[3], inAdvance) + 0.0); break;
    case kFuncFv: stack.Push(FutureValue(a[0], a[1], a[2], a[3], inAdvance) + 0.0); break;
    // No periods, or no payment at no interest: an infinity, so #NUM!.
    case kFuncPmt: stack.Push(AnnuityPayment(a[0], a[1], a[2], a[3], inAdvance)); break;
    case kFuncNper: stack.Push(NumberOfPeriods(a[0], a[1], a[2], a[3], inAdvance)); break;
    default: {
      double rate = 0.0;
      if (a[0] <= 0.0 || !SolveRate(a[0], a[1], a[2], a[3], inAdvance, a[5], ACall.ArgCount < 6, rate))
        stack.Push(errNum);
      else
        stack.Push(rate);
      break;
    }
  }
}

namespace {

// IPMT and PPMT: rate, per, nper, pv [, fv [, type]].
void PeriodPayment(TXLSFuncCall& ACall, bool APrincipal) {
  double a[6] = {};
  if (!PopNumbers(ACall, a, 6)) return;
  TValueStack& stack = ACall.Stack;
  if (ACall.ArgCount < 4 || ACall.ArgCount > 6) {
    stack.Push(errValue);
    return;
  }
  const double rate = a[0], per = a[1], nper = a[2];
  if (!(per >= 1.0 && per <= nper)) {
    stack.Push(errNum);
    return;
  }
  double payment = 0.0;
  const double interest = InterestPayment(rate, per, nper, a[3], a[4], a[5] != 0.0, payment);
  stack.Push(APrincipal ? payment - interest : interest);
}

}  // namespace

void DoIpmt(TXLSFuncCall& ACall) { PeriodPayment(ACall, false); }
void DoPpmt(TXLSFuncCall& ACall) { PeriodPayment(ACall, true); }

void DoIspmt(TXLSFuncCall& ACall) {
  double a[4] = {};
  if (!PopNumbers(ACall, a, 4)) return;
  // No periods: an infinity, so #NUM!.
  ACall.Stack.Push(a[3] * a[0] * (a[1] / a[2] - 1.0));
}

// ---- Cash flows ------------------------------------------------------------------------

void DoNpv(TXLSFuncCall& ACall) {
  TDynDoubleArray flows;
  if (!DoCollectAllValues(ACall.Stack, ACall.ArgCount - 1, flows)) {
    if (ACall.ArgCount - 1 <= 0) ACall.Stack.Push(errValue);
    return;
  }
  double rate = 0.0;
  if (!ACall.Stack.PopResFloat(rate)) return;
  // Each flow discounted by its own power, summed in order, as other
  // programs do: a sum near 0 (the value at the IRR) keeps their digits.
  double value = 0.0;
  for (size_t i = 0; i < flows.size(); ++i) value += flows[i] / std::pow(1.0 + rate, static_cast<double>(i + 1));
  ACall.Stack.Push(value);
}

bool InternalRate(const std::vector<double>& AFlows, double AGuess, double& ARate) {
  if (AFlows.size() < 2 || !HasBothSigns(AFlows)) return false;
  // Newton's method on y = -ln(1 + rate) for ln(-N / P) = 0: the ratio of
  // the negative to the positive flows' present values falls steadily with
  // the rate, so its logarithm is nearly straight and the steps stay in
  // range where Newton on the present value itself jumps below -100 %. A
  // guess of -100 % or below starts from 0.
  double y = AGuess > -1.0 ? -std::log1p(AGuess) : 0.0;
  for (int step = 0; step < 50; ++step) {
    double p = 0.0, n = 0.0, pd = 0.0, nd = 0.0;
    IrrSums(AFlows, y, p, n, pd, nd);
    if (!(p > 0.0) || !(n < 0.0) || !std::isfinite(p) || !std::isfinite(n)) return false;
    const double slope = nd / n - pd / p;
    if (slope == 0.0 || !std::isfinite(slope)) return false;
    const double change = std::log(-n / p) / slope;
    if (!std::isfinite(change)) return false;
    y -= change;
    if (std::fabs(change) < std::fabs(y) * 1e-12 + 1e-15) {
      const double rate = std::expm1(-y);
      if (!std::isfinite(rate)) return false;
      ARate = rate + 0.0;  // no negative zero
      return true;
    }
  }
  return false;
}

void DoIrr(TXLSFuncCall& ACall) {
  double guess = 0.1;
  if (ACall.ArgCount >= 2 && !ACall.Stack.PopResFloat(guess)) return;
  TDynDoubleArray flows;
  if (!CollectSeries(ACall.Stack, flows)) return;
  double rate = 0.0;
  if (InternalRate(flows, guess, rate))
    ACall.Stack.Push(rate);
  else
    ACall.Stack.Push(errNum);
}

void DoMirr(TXLSFuncCall& ACall) {
  double reinvest = 0.0, finance = 0.0;
  if (!ACall.Stack.PopResFloat(reinvest) || !ACall.Stack.PopResFloat(finance)) return;
  TDynDoubleArray flows;
  if (!CollectSeries(ACall.Stack, flows)) return;
  if (!HasBothSigns(flows)) {
    ACall.Stack.Push(errDiv0);
    return;
  }
  // The positive flows carried forward at the reinvestment rate, the
  // negative ones discounted at the finance rate.
  double positive = 0.0, negative = 0.0, powReinvest = 1.0, powFinance = 1.0;
  for (double flow : flows) {
    if (flow > 0.0)
      positive += flow * powReinvest;
    else
      negative += flow * powFinance;
    powReinvest /= 1.0 + reinvest;
    powFinance /= 1.0 + finance;
  }
  const double n = static_cast<double>(flows.size());
  const double ratio = -positive * std::pow(1.0 + reinvest, n - 1.0) / negative;
  ACall.Stack.Push(std::pow(ratio, 1.0 / (n - 1.0)) - 1.0);
}

// Dated flows are two lists of the same length: a union of areas has no
// such order, and the reference refuses it (#VALUE!) before any step.
bool DatedFlowsAreUnions(TXLSFuncCall& ACall, int32_t AValuesLevel, int32_t ADatesLevel) {
  if (ACall.Stack.PeekRes(AValuesLevel).RefType != xfrtAreaList && ACall.Stack.PeekRes(ADatesLevel).RefType != xfrtAreaList)
    return false;
  ACall.Stack.Push(errValue);
  return true;
}

void DoXnpv(TXLSFuncCall& ACall) {
  if (DatedFlowsAreUnions(ACall, 1, 0)) return;
  TDynDoubleArray values, dates;
  if (!DoCollectValues(ACall.Stack, dates) || !DoCollectValues(ACall.Stack, values)) return;
  double rate = 0.0;
  if (!ACall.Stack.PopResFloat(rate)) return;
  const TXc12CellError error = CheckDatedFlows(values, dates);
  if (error != errUnknown)
    ACall.Stack.Push(error);
  else if (rate <= -1.0)
    ACall.Stack.Push(errNum);
  else
    ACall.Stack.Push(DatedPresentValue(values, dates, rate));
}

void DoXirr(TXLSFuncCall& ACall) {
  const int32_t guesses = ACall.ArgCount >= 3 ? 1 : 0;
  if (DatedFlowsAreUnions(ACall, guesses + 1, guesses)) return;
  double guess = 0.1;
  if (ACall.ArgCount >= 3 && !ACall.Stack.PopResFloat(guess)) return;
  TDynDoubleArray values, dates;
  if (!DoCollectValues(ACall.Stack, dates) || !DoCollectValues(ACall.Stack, values)) return;
  TXc12CellError error = CheckDatedFlows(values, dates);
  if (error == errUnknown && (!HasBothSigns(values) || guess <= -1.0)) error = errNum;
  if (error != errUnknown) {
    ACall.Stack.Push(error);
    return;
  }
  // Newton's method from the guess; when it fails, from the rates -0.99,
  // -0.98, … in turn, within a bounded amount of work.
  constexpr double kEpsilon = 1e-10;
  const double termsPerStep = 2.0 * static_cast<double>(values.size());
  double work = 0.0;
  for (int attempt = 0; attempt < 200 && work < kMaxXirrTerms; ++attempt) {
    double rate = attempt == 0 ? guess : -0.99 + (attempt - 1) * 0.01;
    double value = 0.0;
    bool more = true;
    for (int step = 0; step < 50 && more && work < kMaxXirrTerms; ++step) {
      value = DatedPresentValue(values, dates, rate);
      const double next = rate - value / DatedPresentValueDerivative(values, dates, rate);
      work += termsPerStep;
      more = std::fabs(next - rate) > kEpsilon && std::fabs(value) > kEpsilon;
      rate = next;
    }
    if (!more && std::isfinite(rate) && std::isfinite(value) && rate > -1.0) {
      ACall.Stack.Push(rate);
      return;
    }
  }
  ACall.Stack.Push(errNum);
}

// ---- Depreciation -------------------------------------------------------------------

void DoSln(TXLSFuncCall& ACall) {
  double a[3] = {};
  if (!PopNumbers(ACall, a, 3)) return;
  if (a[2] == 0.0)
    ACall.Stack.Push(errDiv0);
  else
    ACall.Stack.Push((a[0] - a[1]) / a[2]);
}

void DoSyd(TXLSFuncCall& ACall) {
  double a[4] = {};
  if (!PopNumbers(ACall, a, 4)) return;
  const double cost = a[0], salvage = a[1], life = a[2], per = a[3];
  if (!(life > 0.0 && per > 0.0 && per <= life && salvage >= 0.0))
    ACall.Stack.Push(errNum);
  else
    ACall.Stack.Push((cost - salvage) * (life - per + 1.0) * 2.0 / (life * (life + 1.0)));
}

void DoDb(TXLSFuncCall& ACall) {
  double a[5] = {0.0, 0.0, 0.0, 0.0, 12.0};
  if (!PopNumbers(ACall, a, 5)) return;
  TValueStack& stack = ACall.Stack;
  if (ACall.ArgCount < 4 || ACall.ArgCount > 5) {
    stack.Push(errValue);
    return;
  }
  const double cost = a[0], salvage = a[1], life = a[2], period = a[3], months = std::floor(a[4]);
  // The life bounds the loop below (a hundred years of months).
  if (months < 1.0 || months > 12.0 || life > 1200.0 || salvage < 0.0 || period > life + 1.0 || salvage > cost ||
      cost <= 0.0 || life <= 0.0 || period <= 0.0) {
    stack.Push(errNum);
    return;
  }
  // The rate is shown with three decimals and used as shown.
  const double rate = std::floor((1.0 - std::pow(salvage / cost, 1.0 / life)) * 1000.0 + 0.5) / 1000.0;
  const double first = cost * rate * months / 12.0;
  if (std::floor(period) == 1.0) {
    stack.Push(first);
    return;
  }
  double total = first, depreciation = 0.0;
  const int32_t last = static_cast<int32_t>(std::floor(std::min(life, period)));
  for (int32_t i = 2; i <= last; ++i) {
    depreciation = (cost - total) * rate;
    total += depreciation;
  }
  // The period after the life takes the months the first one lacked.
  if (period > life) depreciation = (cost - total) * rate * (12.0 - months) / 12.0;
  stack.Push(depreciation);
}

void DoDdb(TXLSFuncCall& ACall) {
  double a[5] = {0.0, 0.0, 0.0, 0.0, 2.0};
  if (!PopNumbers(ACall, a, 5)) return;
  const double cost = a[0], salvage = a[1], life = a[2], period = a[3], factor = a[4];
  if (cost < 0.0 || salvage < 0.0 || factor <= 0.0 || salvage > cost || period < 1.0 || period > life)
    ACall.Stack.Push(errNum);
  else
    ACall.Stack.Push(DecliningBalance(cost, salvage, life, period, factor));
}

void DoVdb(TXLSFuncCall& ACall) {
  double a[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 2.0};
  bool noSwitch = false;
  TValueStack& stack = ACall.Stack;
  if (ACall.ArgCount >= 7 && !stack.PopResBoolean(noSwitch)) return;
  for (int32_t i = std::min(ACall.ArgCount, 6) - 1; i >= 0; --i)
    if (!stack.PopResFloat(a[i])) return;
  double cost = a[0];
  const double salvage = a[1], life = a[2], start = a[3], end = a[4], factor = a[5];
  if (start < 0.0 || end < start || end > life || cost < 0.0 || salvage > cost || factor <= 0.0 ||
      std::ceil(end) > kMaxVdbPeriods) {
    stack.Push(errNum);
    return;
  }
  const double intStart = std::floor(start), intEnd = std::ceil(end);
  double result = 0.0;
  if (noSwitch) {
    for (double i = intStart + 1.0; i <= intEnd; i += 1.0) {
      double term = DecliningBalance(cost, salvage, life, i, factor);
      // The parts of the first and the last period inside the span.
      if (i == intStart + 1.0)
        term *= std::min(end, intStart + 1.0) - start;
      else if (i == intEnd)
        term *= end + 1.0 - intEnd;
      result += term;
    }
  } else {
    double part = 0.0;
    if (start != intStart) {
      const double value = cost - SwitchingDepreciation(cost, salvage, life, life, intStart, factor);
      part += (start - intStart) * SwitchingDepreciation(value, salvage, life, life - intStart, 1.0, factor);
    }
    if (end != intEnd) {
      const double value = cost - SwitchingDepreciation(cost, salvage, life, life, intEnd - 1.0, factor);
      part += (intEnd - end) * SwitchingDepreciation(value, salvage, life, life - (intEnd - 1.0), 1.0, factor);
    }
    cost -= SwitchingDepreciation(cost, salvage, life, life, intStart, factor);
    result = SwitchingDepreciation(cost, salvage, life, life - intStart, intEnd - intStart, factor) - part;
  }
  stack.Push(result);
}

// ---- Accrued interest ------------------------------------------------------------------

void DoAccrint(TXLSFuncCall& ACall) {
  double a[7] = {0.0, 0.0, 0.0, 0.0, 1000.0, 1.0, 0.0};
  if (!PopNumbers(ACall, a, 7)) return;
  const double issue = std::trunc(a[0]), settlement = std::trunc(a[2]), rate = a[3], par = a[4];
  const double frequency = std::trunc(a[5]), basis = std::trunc(a[6]);
  const double maxSerial = static_cast<double>(MaxDateSerial(false));
  if (!(rate > 0.0 && par > 0.0) || (frequency != 1.0 && frequency != 2.0 && frequency != 4.0) || basis < 0.0 ||
      basis > 4.0 || !(settlement > issue) || issue < 0.0 || settlement > maxSerial) {
    ACall.Stack.Push(errNum);
    return;
  }
  int32_t y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
  SerialToDate(static_cast<int64_t>(issue), false, y1, m1, d1);
  SerialToDate(static_cast<int64_t>(settlement), false, y2, m2, d2);
  double days = settlement - issue, year = 360.0;
  switch (static_cast<int32_t>(basis)) {
    case 0:
    case 4:
      days = (double(m2 - m1) + 12.0 * (y2 - y1)) * 30.0 + d2 - d1;
      // The 30/360 month of February counts its real days.
      if (basis == 0.0 && m1 == 2 && m2 != 2 && y1 == y2) days -= IsLeap(y1) ? 1.0 : 2.0;
      break;
    case 1: year = IsLeap(y2) ? 366.0 : 365.0; break;
    case 3: year = 365.0; break;
    default: break;
  }
  ACall.Stack.Push(par * rate * days / year);
}

void RegisterFinancialFunctions(TXLSFuncTable& ATable) {
  for (int32_t id : {kFuncPv, kFuncFv, kFuncNper, kFuncPmt, kFuncRate}) ATable.Add(id, DoAnnuity);
  ATable.Add(kFuncNpv, DoNpv);
  ATable.Add(kFuncMirr, DoMirr);
  ATable.Add(kFuncIrr, DoIrr);
  ATable.Add(kFuncSln, DoSln);
  ATable.Add(kFuncSyd, DoSyd);
  ATable.Add(kFuncDdb, DoDdb);
  ATable.Add(kFuncIpmt, DoIpmt);
  ATable.Add(kFuncPpmt, DoPpmt);
  ATable.Add(kFuncVdb, DoVdb);
  ATable.Add(kFuncDb, DoDb);
  ATable.Add(kFuncIspmt, DoIspmt);
  ATable.Add(kFuncAccrint, DoAccrint);
  ATable.Add(kFuncXirr, DoXirr);
  ATable.Add(kFuncXnpv, DoXnpv);
}

}  // namespace xls
