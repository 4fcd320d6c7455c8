// The descriptive statistical worksheet functions.

#include "workbook/formula/XLSFuncStatistics.h"

#include <algorithm>
#include <cmath>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The outcome of a statistic on a list: a number or an error.
struct TStat {
  // errUnknown stands for "no error" here: Value means something only while Error holds it, and
  // both SquareRoot and ListStatistic test for it before they use the number.
  TXc12CellError Error = errUnknown;
  double Value = 0.0;
  static TStat Of(double AValue) { return TStat{errUnknown, AValue}; }
  static TStat Fail(TXc12CellError AError) { return TStat{AError, 0.0}; }
};

using TListStat = TStat (*)(const TDynDoubleArray& AList);

// Sums in double, in the order the numbers were written: the last bits of a
// sum that should be 0 are those of the files' stored results.
double Mean(const TDynDoubleArray& AList) {
  // An empty list would divide 0 by 0, so callers check the size before they come here.
  double sum = 0.0;
  for (double x : AList) sum += x;
  return sum / static_cast<double>(AList.size());
}

// The sum of the squared deviations from the mean, the mean taken first,
// in extended precision: equal numbers, however large, deviate by 0.
double SquaredDeviations(const TDynDoubleArray& AList) {
  // The mean stays in long double until the deviations are taken; rounding it to double first
  // could leave a small false spread. For 1, 2, 3, 4 the mean is 2.5 and the result 2.25 + 0.25 +
  // 0.25 + 2.25 = 5. The list must not be empty.
  long double mean = 0.0L;
  for (double x : AList) mean += x;
  mean /= static_cast<long double>(AList.size());
  long double sum = 0.0L;
  for (double x : AList) sum += (x - mean) * (x - mean);
  return static_cast<double>(sum);
}

TStat Average(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errDiv0);
  return TStat::Of(Mean(AList));
}

// The empty test also guards the dereference: min_element of an empty list returns its end, which
// points at no number.
TStat Min(const TDynDoubleArray& AList) {
  return TStat::Of(AList.empty() ? 0.0 : *std::min_element(AList.begin(), AList.end()));
}

TStat Max(const TDynDoubleArray& AList) {
  return TStat::Of(AList.empty() ? 0.0 : *std::max_element(AList.begin(), AList.end()));
}

// Below two numbers the divisor size - 1 would be 0, or would wrap round for an empty list, as the
// size is unsigned. For 1, 2, 3, 4 the result is 5 / 3, about 1.667.
TStat VarSample(const TDynDoubleArray& AList) {
  if (AList.size() < 2) return TStat::Fail(errDiv0);
  return TStat::Of(SquaredDeviations(AList) / static_cast<double>(AList.size() - 1));
}

// Dividing by n needs just one number, whose deviation is 0. For 1, 2, 3, 4 the result is 5 / 4 =
// 1.25.
TStat VarPopulation(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errDiv0);
  return TStat::Of(SquaredDeviations(AList) / static_cast<double>(AList.size()));
}

// A failed variance passes through with its error unchanged, so the standard deviations answer the
// same errors as the variances they are built on.
TStat SquareRoot(TStat AStat) {
  if (AStat.Error == errUnknown) AStat.Value = std::sqrt(AStat.Value);
  return AStat;
}

TStat StdevSample(const TDynDoubleArray& AList) { return SquareRoot(VarSample(AList)); }
TStat StdevPopulation(const TDynDoubleArray& AList) { return SquareRoot(VarPopulation(AList)); }

// The mean of the absolute deviations: for 1, 2, 3, 4 it is (1.5 + 0.5 + 0.5 + 1.5) / 4 = 1. An
// empty list gives errNum here, where Average gives errDiv0.
TStat AveDev(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errNum);
  const double mean = Mean(AList);
  double sum = 0.0;
  for (double x : AList) sum += std::fabs(x - mean);
  return TStat::Of(sum / static_cast<double>(AList.size()));
}

TStat DevSq(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errNum);
  return TStat::Of(SquaredDeviations(AList));
}

// The sum of the standardised deviations raised to APower, with the sample
// standard deviation; false when that deviation is 0.
bool StandardisedPowerSum(const TDynDoubleArray& AList, int APower, double& ASum) {
  // The caller must have ruled out lists of fewer than two numbers, because the sample deviation
  // below divides by n - 1.
  const double n = static_cast<double>(AList.size());
  const double mean = Mean(AList);
  const double s = std::sqrt(SquaredDeviations(AList) / (n - 1));
  // Equal numbers end here, before the division by s; ASum is then left as the caller set it.
  if (s == 0.0) return false;
  ASum = 0.0;
  for (double x : AList) {
    const double z = (x - mean) / s;
    // Any power other than 3 is taken as 4; plain products keep the sign of z for the cube.
    ASum += APower == 3 ? z * z * z : z * z * z * z;
  }
  return true;
}

TStat Kurt(const TDynDoubleArray& AList) {
  double sum = 0.0;
  // The size test has to stand first: the short circuit keeps short lists out of
  // StandardisedPowerSum, and four numbers keep n - 3 above 0 in the formula below.
  if (AList.size() < 4 || !StandardisedPowerSum(AList, 4, sum)) return TStat::Fail(errDiv0);
  const double n = static_cast<double>(AList.size());
  // n is a double, so none of these divisions truncates. For 1, 2, 3, 4 the sum of fourth powers
  // is 3.69, and 20 / 6 * 3.69 - 27 / 2 = 12.3 - 13.5 = -1.2.
  return TStat::Of(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * sum - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3)));
}

TStat Skew(const TDynDoubleArray& AList) {
  double sum = 0.0;
  if (AList.size() < 3 || !StandardisedPowerSum(AList, 3, sum)) return TStat::Fail(errDiv0);
  const double n = static_cast<double>(AList.size());
  // Three numbers at least keep n - 2 above 0. For 1, 2, 6 the deviations are -2, -1 and 3, s is
  // the root of 7, the sum is about 0.972 and the result about 1.458.
  return TStat::Of(n * sum / (n - 1) / (n - 2));
}

TStat Geomean(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errNum);
  // Adding logarithms avoids a running product that could overflow or underflow on a long list.
  // For 2 and 8 half of ln 16 is ln 4, which gives 4.
  double logs = 0.0;
  for (double x : AList) {
    if (x <= 0.0) return TStat::Fail(errNum);
    logs += std::log(x);
  }
  return TStat::Of(std::exp(logs / static_cast<double>(AList.size())));
}

TStat Harmean(const TDynDoubleArray& AList) {
  if (AList.empty()) return TStat::Fail(errNum);
  double inverses = 0.0;
  for (double x : AList) {
    // The test comes before the division, so a 0 never becomes an infinite inverse and the sum of
    // inverses stays above 0. For 2 and 6 it is 2/3, and 2 / (2/3) = 3.
    if (x <= 0.0) return TStat::Fail(errNum);
    inverses += 1.0 / x;
  }
  return TStat::Of(static_cast<double>(AList.size()) / inverses);
}

// Gathers every argument (the A rules when AARules) and applies AStat.
void ListStatistic(TXLSFuncCall& ACall, bool AARules, TListStat AStat) {
  TValueStack& stack = ACall.Stack;
  TDynDoubleArray list;
  const bool ok = AARules ? DoCollectAllValuesA(stack, ACall.ArgCount, list)
                          : DoCollectAllValues(stack, ACall.ArgCount, list);
  if (!ok) {
    // A call without arguments: the collection has pushed nothing.
    if (ACall.ArgCount <= 0) stack.Push(errValue);
    // With arguments present the collection has already left its error as the result; another push
    // would leave two.
    return;
  }
  const TStat result = AStat(list);
  if (result.Error != errUnknown)
    stack.Push(result.Error);
  else
    stack.Push(result.Value);
}

// Counts over every argument, the last first; ACounts(value, typed) answers
// whether a value counts, typed telling a value written into the formula.
// Nothing stops the count.
template <class TCounts>
void CountValues(TXLSFuncCall& ACall, TCounts&& ACounts) {
  TValueStack& stack = ACall.Stack;
  double count = 0.0;
  for (int32_t i = 0; i < ACall.ArgCount; ++i) {
    const TXLSFormulaValue arg = stack.PopRes();
    // Taken from the argument as a whole before the walk, so every value reached through a
    // reference or an array counts as not typed.
    const bool typed = arg.RefType == xfrtNone;
    WalkArgumentValues(stack, arg, [&](const TXLSFormulaValue& AValue) {
      if (ACounts(AValue, typed)) count += 1.0;
      return true;
    });
  }
  // Pushed only once all arguments are off the stack; with no arguments the count is 0.
  stack.Push(count);
}

}  // namespace

// ---- Counting ------------------------------------------------------------------------

void DoCount(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  CountValues(ACall, [&stack](const TXLSFormulaValue& AValue, bool ATyped) {
    if (AValue.ValType == xfvtFloat) return true;
    // Past this line only typed values other than numbers and errors remain, so a Boolean or text
    // from a cell has already been turned away.
    if (!ATyped || AValue.ValType == xfvtError) return false;
    if (AValue.ValType == xfvtBoolean) return true;
    double number = 0.0;
    // Only whether the text converts matters; the number itself is dropped. An empty value is no
    // string and does not count.
    return AValue.ValType == xfvtString && stack.TextToFloat(AValue.vStr, number, true);
  });
}

void DoCounta(TXLSFuncCall& ACall) {
  CountValues(ACall, [](const TXLSFormulaValue& AValue, bool) { return AValue.ValType != xfvtUnknown; });
}

void DoCountblank(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue arg = stack.PopRes();
  const auto isBlank = [](const TXLSFormulaValue& AValue) {
    return AValue.ValType == xfvtUnknown || (AValue.ValType == xfvtString && AValue.vStr.empty());
  };
  // A single value or an array is counted directly, element by element; the subtraction further
  // down is for references to cells.
  if (arg.RefType == xfrtNone || arg.RefType == xfrtArray || arg.RefType == xfrtArrayArg) {
    double count = 0.0;
    WalkArgumentValues(stack, arg, [&](const TXLSFormulaValue& AValue) {
      if (isBlank(AValue)) count += 1.0;
      return true;
    });
    stack.Push(count);
    return;
  }
  // A range: its positions less the cells that hold something, so that a
  // whole column costs its cells, not its rows.
  int64_t filled = 0;
  // A visited cell that is blank or holds an empty text is not filled, so it stays in the result.
  // With 10 positions and 4 cells visited, one of them holding an empty text, filled is 3 and the
  // answer 7.
  WalkArgumentValues(stack, arg, [&](const TXLSFormulaValue& AValue) {
    if (!isBlank(AValue)) ++filled;
    return true;
  });
  stack.Push(static_cast<double>(ValueCellCount(arg) - filled));
}

// ---- Averages and bounds ---------------------------------------------------------------

void DoAverage(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Average); }
// The flag picks only the collection rules; the A form and the plain form share the same
// calculation.
void DoAveragea(TXLSFuncCall& ACall) { ListStatistic(ACall, true, Average); }
void DoMin(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Min); }
void DoMina(TXLSFuncCall& ACall) { ListStatistic(ACall, true, Min); }
void DoMax(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Max); }
void DoMaxa(TXLSFuncCall& ACall) { ListStatistic(ACall, true, Max); }

// ---- Spread ----------------------------------------------------------------------------

void DoStDev(TXLSFuncCall& ACall) { ListStatistic(ACall, false, StdevSample); }
void DoStdeva(TXLSFuncCall& ACall) { ListStatistic(ACall, true, StdevSample); }
void DoStdevp(TXLSFuncCall& ACall) { ListStatistic(ACall, false, StdevPopulation); }
void DoStdevpa(TXLSFuncCall& ACall) { ListStatistic(ACall, true, StdevPopulation); }
void DoVar(TXLSFuncCall& ACall) { ListStatistic(ACall, false, VarSample); }
void DoVara(TXLSFuncCall& ACall) { ListStatistic(ACall, true, VarSample); }
void DoVarp(TXLSFuncCall& ACall) { ListStatistic(ACall, false, VarPopulation); }
void DoVarpa(TXLSFuncCall& ACall) { ListStatistic(ACall, true, VarPopulation); }
void DoAveDev(TXLSFuncCall& ACall) { ListStatistic(ACall, false, AveDev); }
void DoDevSq(TXLSFuncCall& ACall) { ListStatistic(ACall, false, DevSq); }

// ---- Shape and means -------------------------------------------------------------------

void DoKurt(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Kurt); }
void DoSkew(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Skew); }
void DoGeomean(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Geomean); }
void DoHarmean(TXLSFuncCall& ACall) { ListStatistic(ACall, false, Harmean); }

// ---- Scalar functions ------------------------------------------------------------------

void DoStandardize(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double deviation = 0.0, mean = 0.0, x = 0.0;
  // The arguments come off in reverse of the written order, so the deviation is first. A failed
  // pop ends the function at once, without a push here.
  if (!stack.PopResFloat(deviation) || !stack.PopResFloat(mean) || !stack.PopResFloat(x)) return;
  if (deviation <= 0.0) {
    stack.Push(errNum);
    return;
  }
  stack.Push((x - mean) / deviation);
}

void DoPermut(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double chosen = 0.0, number = 0.0;
  if (!stack.PopResFloat(chosen) || !stack.PopResFloat(number)) return;
  // Truncation precedes the range tests, so 5.9 works as 5 and -0.5 becomes a zero that is
  // accepted.
  chosen = std::trunc(chosen);
  number = std::trunc(number);
  if (chosen < 0.0 || number < 0.0 || number < chosen) {
    stack.Push(errNum);
    return;
  }
  // number × (number − 1) × … over number_chosen factors; every factor but
  // the last is at least 2, so the product passes the largest number (and
  // the loop ends) after a few hundred steps at most.
  double result = 1.0;
  // The test above keeps the last factor, number - chosen + 1, at 1 or more. PERMUT(5, 2) is 5 * 4
  // = 20; with chosen 0 the loop does not run and the result is 1.
  for (double i = 0.0; i < chosen && std::isfinite(result); i += 1.0) result *= number - i;
  stack.Push(result);  // an infinity is #NUM!
}

void RegisterStatisticsFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncCount, DoCount);
  ATable.Add(kFuncAverage, DoAverage);
  ATable.Add(kFuncMin, DoMin);
  ATable.Add(kFuncMax, DoMax);
  ATable.Add(kFuncStdev, DoStDev);
  ATable.Add(kFuncVar, DoVar);
  ATable.Add(kFuncCounta, DoCounta);
  ATable.Add(kFuncStdevp, DoStdevp);
  ATable.Add(kFuncVarp, DoVarp);
  ATable.Add(kFuncAvedev, DoAveDev);
  ATable.Add(kFuncStandardize, DoStandardize);
  ATable.Add(kFuncPermut, DoPermut);
  ATable.Add(kFuncDevsq, DoDevSq);
  ATable.Add(kFuncGeomean, DoGeomean);
  ATable.Add(kFuncHarmean, DoHarmean);
  ATable.Add(kFuncKurt, DoKurt);
  ATable.Add(kFuncSkew, DoSkew);
  ATable.Add(kFuncCountblank, DoCountblank);
  ATable.Add(kFuncAveragea, DoAveragea);
  ATable.Add(kFuncMaxa, DoMaxa);
  ATable.Add(kFuncMina, DoMina);
  ATable.Add(kFuncStdevpa, DoStdevpa);
  ATable.Add(kFuncVarpa, DoVarpa);
  ATable.Add(kFuncStdeva, DoStdeva);
  ATable.Add(kFuncVara, DoVara);
  // The newer ids share the handlers of the older ones, so a change to DoStDev, DoStdevp, DoVar or
  // DoVarp affects both names.
  ATable.Add(kFuncStdevS, DoStDev);
  ATable.Add(kFuncStdevP, DoStdevp);
  ATable.Add(kFuncVarS, DoVar);
  ATable.Add(kFuncVarP, DoVarp);
}

}  // namespace xls
