// Paired data, statistical tests and confidence intervals.

#include "workbook/formula/XLSFuncPaired.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>

#include "workbook/formula/XLSBoostPolicy.h"
#include "workbook/formula/XLSFuncDistributions.h"
#include "workbook/formula/XLSValueCollection.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// An argument that is itself an error value (an undefined name, a failed
// function) is the result, the first argument's first; errUnknown for none.
// Arguments that take arrays are computed as arrays, so a scalar expression
// such as 1/0 arrives as an array of one element: its error counts the same.
TXc12CellError PairedPlainError(const TXLSFormulaValue& AFirst, const TXLSFormulaValue& ASecond) {
  // Only an argument that is wholly one value is looked at here. An area, or an array of more than
  // one element, passes this test whatever it contains. The arguments are checked in order, so
  // with 1/0 as the first and an undefined name as the second, the error of 1/0 is returned.
  for (const TXLSFormulaValue* v : {&AFirst, &ASecond}) {
    if (v->RefType == xfrtNone && v->ValType == xfvtError) return v->vErr;
    if (v->RefType == xfrtArray) {
      const TXLSArrayItem* array = v->Array();
      // The size test comes before the element is read, so element (0, 0) is taken only from an
      // array that is exactly 1 x 1.
      if (array && array->Width() == 1 && array->Height() == 1 && array->GetHit(0, 0)) {
        const TXLSFormulaValue element = array->GetAsFormulaValue(0, 0);
        if (element.ValType == xfvtError) return element.vErr;
      }
    }
  }
  return errUnknown;
}

// The sums of a side-by-side walk: the means first, then the squared and
// crossed deviations from them.
struct TPairSums {
  // N counts the pairs where both sides held a number, not the cells walked. X is whichever
  // argument was handed over first, which after a swap is the one written second.
  int64_t N = 0;
  double MeanX = 0.0, MeanY = 0.0;
  double Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
};

// Walks AX (first) and AY (linked) over the positions where both hold a
// number, calling AVisit(x, y).
template <class TVisit>
void WalkPairs(TValueStack& AStack, const TXLSFormulaValue& AX, const TXLSFormulaValue& AY, TVisit&& AVisit) {
  // The iterator comes by reference from the stack rather than being local, so it is cleared once
  // the walk ends. A return inside AVisit leaves only that one visit; the walk itself goes on to
  // the last pair.
  TValStackIterator& iter = AStack.Iterator();
  iter.BeginIterate(AX, AY, false);
  while (iter.NextFloat()) AVisit(iter.Result().vFloat, iter.Linked()->Result().vFloat);
  iter.Clear();
}

// The shared prelude of the paired functions: errUnknown with the sums, or
// the function's error.
TXc12CellError PairSums(TValueStack& AStack, const TXLSFormulaValue& AX, const TXLSFormulaValue& AY,
                        TPairSums& ASums) {
  // The order of the checks decides which error wins: an argument that is an error, then unequal
  // sizes as #N/A, then nothing to walk as #DIV/0!.
  const TXc12CellError error = PairedPlainError(AX, AY);
  if (error != errUnknown) return error;
  if (!EqualCellCounts(AX, AY)) return errNA;
  if (ValueCellCount(AX) == 0) return errDiv0;
  // Two walks are made because the deviations need the finished means. Summing deviations loses
  // fewer digits than subtracting large sums of squares. For x = 1, 2, 3 and y = 2, 4, 6 the means
  // are 2 and 4, and the second walk gives Sxx = 2, Syy = 8 and Sxy = 4.
  double sumX = 0.0, sumY = 0.0;
  WalkPairs(AStack, AX, AY, [&](double x, double y) {
    sumX += x;
    sumY += y;
    ++ASums.N;
  });
  // The ranges may have cells and still no position with a number on both sides. Stopping here
  // keeps the means from being 0 / 0, and callers can rely on N being at least 1 after errUnknown.
  if (ASums.N == 0) return errDiv0;
  ASums.MeanX = sumX / static_cast<double>(ASums.N);
  ASums.MeanY = sumY / static_cast<double>(ASums.N);
  WalkPairs(AStack, AX, AY, [&](double x, double y) {
    const double dx = x - ASums.MeanX, dy = y - ASums.MeanY;
    ASums.Sxx += dx * dx;
    ASums.Syy += dy * dy;
    ASums.Sxy += dx * dy;
  });
  return errUnknown;
}

// Pops the two range arguments (the second first) and runs the prelude,
// walking the first argument first unless ASwap; pushes the error and
// answers false when it fails.
bool PopPairSums(TValueStack& AStack, bool ASwap, TPairSums& ASums) {
  const TXLSFormulaValue second = AStack.PopRes();
  const TXLSFormulaValue first = AStack.PopRes();
  // Checked here in the written order because PairSums repeats the check in the order it receives
  // the arguments. With ASwap it would otherwise report the second argument's error ahead of the
  // first's.
  TXc12CellError error = PairedPlainError(first, second);
  if (error == errUnknown)
    error = ASwap ? PairSums(AStack, second, first, ASums) : PairSums(AStack, first, second, ASums);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

// r of CORREL and RSQ, or the error.
TXc12CellError Correlation(const TPairSums& ASums, double& AR) {
  // A side whose numbers are all equal has no spread, and the division below would be by zero.
  // With Sxx = 2, Syy = 8 and Sxy = 4, r is 4 / sqrt(16) = 1.
  if (ASums.Sxx == 0.0 || ASums.Syy == 0.0) return errDiv0;
  AR = ASums.Sxy / std::sqrt(ASums.Sxx * ASums.Syy);
  return errUnknown;
}

// AValue is computed by the caller before the error is looked at. Callers may therefore pass a
// floating-point quotient whose divisor is zero, as long as they pass an error with it; the value
// is then dropped.
void PushOrError(TValueStack& AStack, TXc12CellError AError, double AValue) {
  if (AError == errUnknown)
    AStack.Push(AValue);
  else
    AStack.Push(AError);
}

// Mean and sample variance of a list of at least two numbers.
void MeanVariance(const TDynDoubleArray& AList, double& AMean, double& AVariance) {
  // The divisor is n - 1, so callers must rule out shorter lists first: an empty one would also
  // make size() - 1 wrap around. For 2, 4, 6 the mean is 4, the squares add up to 8 and the
  // variance is 8 / 2 = 4.
  double sum = 0.0;
  for (double v : AList) sum += v;
  AMean = sum / static_cast<double>(AList.size());
  double squares = 0.0;
  for (double v : AList) squares += (v - AMean) * (v - AMean);
  AVariance = squares / static_cast<double>(AList.size() - 1);
}

// The numbers of an argument by the plain rules of the collection; false
// (the error pushed) when it holds an error.
bool PopList(TValueStack& AStack, TDynDoubleArray& AList) { return DoCollectValues(AStack, AList); }

}  // namespace

// Anything that is neither an area nor an array with contents counts as 1 x 1. The bounds are
// inclusive, hence the + 1: columns 2 to 4 give a width of 3. The first operand is widened so that
// the arithmetic is done in 64 bits.
void ValueShape(const TXLSFormulaValue& AValue, int64_t& AWidth, int64_t& AHeight) {
  AWidth = AHeight = 1;
  if (AValue.RefType == xfrtArea || AValue.RefType == xfrtXArea) {
    AWidth = int64_t{AValue.Col2} - AValue.Col1 + 1;
    AHeight = int64_t{AValue.Row2} - AValue.Row1 + 1;
  } else if ((AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg) && AValue.Array()) {
    AWidth = AValue.Array()->Width();
    AHeight = AValue.Array()->Height();
  }
}

// ---- Paired functions -------------------------------------------------------------------

void DoCorrel(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, false, sums)) return;
  double r = 0.0;
  const TXc12CellError error = Correlation(sums, r);
  PushOrError(ACall.Stack, error, r);
}

// The swap makes the second argument X, as in the regression functions. On an error r stays 0 and
// its square is not used.
void DoRsq(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, true, sums)) return;
  double r = 0.0;
  const TXc12CellError error = Correlation(sums, r);
  PushOrError(ACall.Stack, error, r * r);
}

// Divides by the number of pairs, which is at least 1 once PopPairSums has succeeded. Sxy = 4 over
// 3 pairs gives 1.333.
void DoCovariance_P(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, false, sums)) return;
  ACall.Stack.Push(sums.Sxy / static_cast<double>(sums.N));
}

// Divides by one less than the number of pairs: Sxy = 4 over 3 pairs gives 4 / 2 = 2.
void DoCovariance_S(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, false, sums)) return;
  // One pair has no sample covariance.
  PushOrError(ACall.Stack, sums.N < 2 ? errDiv0 : errUnknown, sums.Sxy / static_cast<double>(sums.N - 1));
}

// The y values are written first and the x values second, so the swap is needed to make Sxx the
// spread of x. Without it the result would be the slope of x on y. For y = 2, 4, 6 and x = 1, 2, 3
// it is 4 / 2 = 2.
void DoSlope(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, true, sums)) return;
  PushOrError(ACall.Stack, sums.Sxx == 0.0 ? errDiv0 : errUnknown, sums.Sxy / sums.Sxx);
}

// The regression line passes through the point of the means, so the intercept is MeanY less the
// slope times MeanX: with means 2 and 4 and slope 2 it is 0. The swap serves the same purpose as
// in DoSlope.
void DoIntercept(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, true, sums)) return;
  PushOrError(ACall.Stack, sums.Sxx == 0.0 ? errDiv0 : errUnknown, sums.MeanY - sums.MeanX * (sums.Sxy / sums.Sxx));
}

void DoForecast(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  // The two ranges lie above x on the stack and must be popped before it. An x that is no number
  // ends the call before the ranges are checked for errors.
  const TXLSFormulaValue knownX = stack.PopRes();
  const TXLSFormulaValue knownY = stack.PopRes();
  double x = 0.0;
  if (!stack.PopResFloat(x)) return;
  TPairSums sums;
  TXc12CellError error = PairedPlainError(knownY, knownX);
  if (error == errUnknown) error = PairSums(stack, knownX, knownY, sums);
  if (error == errUnknown && sums.Sxx <= 0.0) error = errDiv0;
  // The slope is divided out only when Sxx is known to be positive. With means 2 and 4 and slope
  // 2, x = 4 gives 4 + (4 - 2) * 2 = 8.
  const double slope = error == errUnknown ? sums.Sxy / sums.Sxx : 0.0;
  PushOrError(stack, error, sums.MeanY + (x - sums.MeanX) * slope);
}

void DoSteyx(TXLSFuncCall& ACall) {
  TPairSums sums;
  if (!PopPairSums(ACall.Stack, true, sums)) return;
  // The line itself uses up two degrees of freedom, so the divisor below is N - 2 and at least
  // three pairs are needed.
  if (sums.N < 3 || sums.Sxx == 0.0) {
    ACall.Stack.Push(errDiv0);
    return;
  }
  // The residual spread of y about its regression on x.
  const double residual = std::max(0.0, sums.Syy - sums.Sxy * sums.Sxy / sums.Sxx);
  // For the points (1, 1), (2, 2), (3, 4) Sxx is 2, Sxy 3 and Syy 4.667, so the residual is 4.667
  // - 4.5 = 0.167 and the result is sqrt(0.167 / 1) = 0.408. The floor at 0 above keeps a rounding
  // error on a perfect fit from reaching the square root as a negative number.
  ACall.Stack.Push(std::sqrt(residual / static_cast<double>(sums.N - 2)));
}

void DoProb(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double lower = 0.0, upper = 0.0;
  if (ACall.ArgCount >= 4 && !stack.PopResFloat(upper)) return;
  if (!stack.PopResFloat(lower)) return;
  // Without an upper limit the result is the probability of exactly the lower one.
  if (ACall.ArgCount < 4) upper = lower;
  const TXLSFormulaValue probs = stack.PopRes();
  const TXLSFormulaValue xs = stack.PopRes();
  TXc12CellError error = PairedPlainError(xs, probs);
  if (error == errUnknown && ValueCellCount(xs) != ValueCellCount(probs)) error = errNA;
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  double sum = 0.0, total = 0.0;
  bool inRange = true;
  // Each pair adds to total, even outside the limits, because the check below is on the whole
  // distribution. For x = 0, 1, 2, 3 with 0.2, 0.3, 0.1, 0.4 and limits 1 to 3, total is 1 and sum
  // is 0.8. A lower limit above the upper one matches nothing and gives 0.
  WalkPairs(stack, xs, probs, [&](double x, double p) {
    if (p < 0.0 || p > 1.0) inRange = false;
    total += p;
    if (x >= lower && x <= upper) sum += p;
  });
  // The probabilities describe a whole distribution: they add up to 1.
  if (!inRange || std::fabs(total - 1.0) > 1e-7) {
    stack.Push(errNum);
    return;
  }
  stack.Push(sum);
}

// ---- Tests -------------------------------------------------------------------------------

void DoChisq_Test(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue expected = stack.PopRes();
  const TXLSFormulaValue actual = stack.PopRes();
  TXc12CellError error = PairedPlainError(actual, expected);
  // A single expected cell is refused as well, since it would leave zero degrees of freedom.
  if (error == errUnknown && (!EqualCellCounts(actual, expected) || ValueCellCount(expected) <= 1)) error = errNA;
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  double chi = 0.0;
  int64_t pairs = 0;
  WalkPairs(stack, expected, actual, [&](double e, double a) {
    ++pairs;
    // The walk cannot be stopped from inside, so later pairs are skipped and the first error met
    // is the one kept.
    if (error != errUnknown) return;
    if (e == 0.0) {
      error = errDiv0;
      return;
    }
    // An actual 12 against an expected 10 adds 4 / 10 = 0.4.
    chi += (a - e) * (a - e) / e;
    if (e < 0.0) error = errNum;
  });
  // Ranges without a pair of numbers test nothing.
  if (error == errUnknown && pairs == 0) error = errDiv0;
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  int64_t width = 1, height = 1;
  ValueShape(expected, width, height);
  // A table loses one row and one column: 3 x 2 gives 2 * 1 = 2 degrees. A single row or column
  // loses one cell, so 4 x 1 gives 3; the product formula would give 0 there.
  const int64_t degrees = width > 1 && height > 1 ? (width - 1) * (height - 1) : width * height - 1;
  // The upper tail of the chi-squared distribution is the regularized upper gamma function at half
  // the degrees and half the statistic.
  PushBoost(stack, [&] { return boost::math::gamma_q(degrees / 2.0, chi / 2.0, TXLSBoostPolicy()); });
}

void DoF_Test(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TDynDoubleArray list1, list2;
  if (!PopList(stack, list2) || !PopList(stack, list1)) return;
  if (list1.size() < 2 || list2.size() < 2) {
    stack.Push(errDiv0);
    return;
  }
  double mean1 = 0.0, var1 = 0.0, mean2 = 0.0, var2 = 0.0;
  MeanVariance(list1, mean1, var1);
  MeanVariance(list2, mean2, var2);
  // A zero variance would make the ratio below zero or a division by zero.
  if (var1 == 0.0 || var2 == 0.0) {
    stack.Push(errDiv0);
    return;
  }
  const double df1 = static_cast<double>(list1.size() - 1), df2 = static_cast<double>(list2.size() - 1);
  // Twice the smaller tail of the ratio of the variances, each tail
  // computed on its own so that a tiny one keeps its digits.
  PushBoost(stack, [&] {
    const boost::math::fisher_f_distribution<double, TXLSBoostPolicy> dist(df1, df2);
    const double ratio = var1 / var2;
    return 2.0 * std::min(boost::math::cdf(dist, ratio), boost::math::cdf(boost::math::complement(dist, ratio)));
  });
}

void DoT_Test(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double type = 0.0, tails = 0.0;
  if (!stack.PopResFloat(type) || !stack.PopResFloat(tails)) return;
  // Both are truncated before they are compared, so a type of 2.9 is read as 2.
  type = std::trunc(type);
  tails = std::trunc(tails);
  TDynDoubleArray list1, list2;
  if (!PopList(stack, list2) || !PopList(stack, list1)) return;
  // Tested only after both lists have been read, so an error within the data takes precedence over
  // #NUM! for a bad type or tails.
  if ((type != 1.0 && type != 2.0 && type != 3.0) || (tails != 1.0 && tails != 2.0)) {
    stack.Push(errNum);
    return;
  }
  if (type == 1.0 && list1.size() != list2.size()) {
    stack.Push(errNA);
    return;
  }
  if (list1.size() < 2 || list2.size() < 2) {
    stack.Push(errDiv0);
    return;
  }
  const double n1 = static_cast<double>(list1.size()), n2 = static_cast<double>(list2.size());
  double t = 0.0, degrees = 0.0, denominator = 0.0;
  // The paired test is a one-sample test on the differences: their mean against its standard
  // error, with n - 1 degrees.
  if (type == 1.0) {
    TDynDoubleArray differences(list1.size());
    for (size_t i = 0; i < list1.size(); ++i) differences[i] = list1[i] - list2[i];
    double mean = 0.0, variance = 0.0;
    MeanVariance(differences, mean, variance);
    denominator = std::sqrt(variance / n1);
    t = mean;
    degrees = n1 - 1.0;
  } else {
    double mean1 = 0.0, var1 = 0.0, mean2 = 0.0, var2 = 0.0;
    MeanVariance(list1, mean1, var1);
    MeanVariance(list2, mean2, var2);
    t = mean1 - mean2;
    if (type == 2.0) {
      degrees = n1 + n2 - 2.0;
      // Equal variances are assumed here, so both are pooled, weighted by their degrees of
      // freedom.
      denominator = std::sqrt(((n1 - 1.0) * var1 + (n2 - 1.0) * var2) / degrees * (1.0 / n1 + 1.0 / n2));
    } else {
      const double a = var1 / n1, b = var2 / n2;
      denominator = std::sqrt(a + b);
      // Unequal variances: Welch's approximation, which need not give a whole number. With a = b =
      // 1 and five numbers each it is 4 / (0.25 + 0.25) = 8. If both variances are zero this is 0
      // / 0, but the test on denominator below returns before degrees is used.
      degrees = (a + b) * (a + b) / (a * a / (n1 - 1.0) + b * b / (n2 - 1.0));
    }
  }
  if (denominator == 0.0) {
    stack.Push(errDiv0);
    return;
  }
  // The sign is dropped, so the order of the two lists does not affect the result. The tail is
  // taken below -t, which keeps the digits of a small probability that 1 minus the lower part
  // would lose; tails then doubles it or leaves it.
  t = std::fabs(t / denominator);
  PushBoost(stack, [&] { return tails * TDistCdf(-t, degrees); });
}

void DoZ_Test(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double sigma = 0.0, x = 0.0;
  const bool sigmaGiven = ACall.ArgCount >= 3;
  if (sigmaGiven && !stack.PopResFloat(sigma)) return;
  if (!stack.PopResFloat(x)) return;
  TDynDoubleArray list;
  if (!PopList(stack, list)) return;
  if (list.empty()) {
    stack.Push(errNA);
    return;
  }
  // One number has no spread, given or not.
  if (list.size() < 2) {
    stack.Push(errDiv0);
    return;
  }
  double mean = 0.0, variance = 0.0;
  // Only a missing sigma is estimated from the list, with the n - 1 divisor. A given one is used
  // as it is and just the mean is needed.
  if (!sigmaGiven) {
    MeanVariance(list, mean, variance);
    sigma = std::sqrt(variance);
  } else {
    double sum = 0.0;
    for (double v : list) sum += v;
    mean = sum / static_cast<double>(list.size());
  }
  if (sigma == 0.0) {
    stack.Push(errDiv0);
    return;
  }
  if (sigma < 0.0) {
    stack.Push(errNum);
    return;
  }
  // For a mean of 5, x = 4, sigma = 2 and 16 numbers, z is 1 / (2 / 4) = 2. The result is the
  // upper tail beyond z, taken as the lower tail at -2, about 0.023.
  const double z = (mean - x) / (sigma / std::sqrt(static_cast<double>(list.size())));
  PushBoost(stack, [&] { return NormSDist(-z); });
}

// ---- Confidence intervals ----------------------------------------------------------------

namespace {

// alpha, standard_dev and size (truncated), read and checked.
bool PopConfidenceArgs(TValueStack& AStack, double& AAlpha, double& ADeviation, double& ASize) {
  if (!AStack.PopResFloat(ASize) || !AStack.PopResFloat(ADeviation) || !AStack.PopResFloat(AAlpha)) return false;
  ASize = std::trunc(ASize);
  // The conditions are written as what must hold, so a NaN fails them too. A size of 0.9 has been
  // truncated to 0 and is refused.
  const bool ok = AAlpha > 0.0 && AAlpha < 1.0 && ADeviation > 0.0 && ASize >= 1.0;
  if (!ok) AStack.Push(errNum);
  return ok;
}

}  // namespace

void DoConfidence_Norm(TXLSFuncCall& ACall) {
  double alpha = 0.0, deviation = 0.0, size = 0.0;
  if (!PopConfidenceArgs(ACall.Stack, alpha, deviation, size)) return;
  // Half of alpha goes to each tail. The quantile of the lower half is negative, hence the minus
  // sign. For alpha 0.05, deviation 2.5 and size 50 it is 1.96 * 2.5 / 7.07, about 0.693.
  PushBoost(ACall.Stack, [&] { return -NormSInv(alpha / 2.0) * deviation / std::sqrt(size); });
}

void DoConfidence_T(TXLSFuncCall& ACall) {
  double alpha = 0.0, deviation = 0.0, size = 0.0;
  if (!PopConfidenceArgs(ACall.Stack, alpha, deviation, size)) return;
  // One observation leaves no degree of freedom.
  if (size < 2.0) {
    ACall.Stack.Push(errDiv0);
    return;
  }
  // Here the quantile is taken from the upper tail, so no sign change is needed. A size of 50
  // gives 49 degrees of freedom.
  PushBoost(ACall.Stack, [&] { return TInvUpper(alpha / 2.0, size - 1.0) * deviation / std::sqrt(size); });
}

// Where two ids share a handler, both must be registered for both to be found. Some pairs, such as
// kFuncFtest and kFuncFTest, differ only in the case of one letter and are easily mistaken for a
// duplicate.
void RegisterPairedFunctions(TXLSFuncTable& ATable) {
  for (int32_t id : {kFuncCorrel, kFuncPearson}) ATable.Add(id, DoCorrel);
  ATable.Add(kFuncRsq, DoRsq);
  for (int32_t id : {kFuncCovar, kFuncCovarianceP}) ATable.Add(id, DoCovariance_P);
  ATable.Add(kFuncCovarianceS, DoCovariance_S);
  ATable.Add(kFuncSlope, DoSlope);
  ATable.Add(kFuncIntercept, DoIntercept);
  ATable.Add(kFuncForecast, DoForecast);
  ATable.Add(kFuncSteyx, DoSteyx);
  ATable.Add(kFuncProb, DoProb);
  for (int32_t id : {kFuncChitest, kFuncChisqTest}) ATable.Add(id, DoChisq_Test);
  for (int32_t id : {kFuncFtest, kFuncFTest}) ATable.Add(id, DoF_Test);
  for (int32_t id : {kFuncTtest, kFuncTTest}) ATable.Add(id, DoT_Test);
  for (int32_t id : {kFuncZtest, kFuncZTest}) ATable.Add(id, DoZ_Test);
  for (int32_t id : {kFuncConfidence, kFuncConfidenceNorm}) ATable.Add(id, DoConfidence_Norm);
  ATable.Add(kFuncConfidenceT, DoConfidence_T);
}

}  // namespace xls
