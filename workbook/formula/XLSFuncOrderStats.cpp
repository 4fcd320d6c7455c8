// Order statistics, ranks and frequency.

#include "workbook/formula/XLSFuncOrderStats.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// Rounding down and up that ignore the last few bits of a product such as
// 0.29 × 1000 (289.99999999999994), which stands for a whole number.
double ApproxFloor(double AValue) {
  const double r = std::round(AValue);
  return std::fabs(AValue - r) <= 1e-12 * std::max(1.0, std::fabs(AValue)) ? r : std::floor(AValue);
}

double ApproxCeil(double AValue) {
  const double r = std::round(AValue);
  return std::fabs(AValue - r) <= 1e-12 * std::max(1.0, std::fabs(AValue)) ? r : std::ceil(AValue);
}

// Every argument (AAll) or the next one; false when an error was met
// (already pushed as the result).
bool Collect(TXLSFuncCall& ACall, bool AAll, TDynDoubleArray& AList) {
  const bool ok = AAll ? DoCollectAllValues(ACall.Stack, ACall.ArgCount, AList) : DoCollectValues(ACall.Stack, AList);
  if (!ok && AAll && ACall.ArgCount <= 0) ACall.Stack.Push(errValue);
  return ok;
}

// The numbers of an area the calculation keeps, ascending: an area of
// constants read again in this calculation, so that the second and later
// reads neither walk it nor sort. Null where the area must be walked: not
// one area, a walk that leaves cells out (SUBTOTAL, AGGREGATE), an
// evaluation nested in another (a data table's runs change constants), the
// first read, an area holding a formula, a full cache, or an area holding
// an error (the walk tells which error comes first). AScratch: an empty
// list the call holds, room for the sort when the area is kept now (left
// empty).
const TDynDoubleArray* KeptNumbers(TXLSFuncCall& ACall, const TXLSFormulaValue& AArg, TDynDoubleArray& AScratch) {
  TXLSRangeIndexes* cache = ACall.KeptRanges();
  if (!cache || AArg.RefType != xfrtArea || !AArg.Cells || !ACall.Stack.Iterator().TakesEveryCell())
    return nullptr;
  const TXLSRangeIndex* index = cache->Find(AArg.Cells, AArg.Col1, AArg.Row1, AArg.Col2, AArg.Row2, &AScratch);
  AScratch.clear();  // what the sort left there
  if (!index) return nullptr;
  for (const auto& other : index->Others)
    if (other.first.ValType == xfvtError) return nullptr;
  return &index->Numbers;
}

// As Collect, with one argument (AAll: the only one) read from the
// calculation's kept numbers where it keeps them: then AKept points at
// them, ascending, and AList is left empty.
bool CollectOrKept(TXLSFuncCall& ACall, bool AAll, TDynDoubleArray& AList, const TDynDoubleArray*& AKept) {
  AKept = nullptr;
  if (AAll && ACall.ArgCount != 1) return Collect(ACall, AAll, AList);
  const TXLSFormulaValue arg = ACall.Stack.PopRes();
  AKept = KeptNumbers(ACall, arg, AList);
  if (AKept) return true;
  const TXc12CellError error = CollectArgument(ACall.Stack, arg, TCollectRules{}, AList);
  if (error == errUnknown) return true;
  ACall.Stack.Push(error);
  return false;
}

// The numbers of the next argument, ascending: the kept ones or AList
// sorted; null when an error was met (already pushed as the result).
const TDynDoubleArray* CollectSorted(TXLSFuncCall& ACall, TDynDoubleArray& AList) {
  const TDynDoubleArray* kept = nullptr;
  if (!CollectOrKept(ACall, false, AList, kept)) return nullptr;
  if (kept) return kept;
  std::sort(AList.begin(), AList.end());
  return &AList;
}

void PushOr(TValueStack& AStack, bool AOk, double AValue, TXc12CellError AError) {
  if (AOk)
    AStack.Push(AValue);
  else
    AStack.Push(AError);
}

// The most frequent numbers of a list, each once, in the order in which
// they first occur; nothing when no number occurs twice.
TDynDoubleArray Modes(const TDynDoubleArray& AList) {
  TDynDoubleArray sorted(AList);
  std::sort(sorted.begin(), sorted.end());
  size_t best = 0;
  for (size_t i = 0; i < sorted.size();) {
    size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    best = std::max(best, j - i);
    i = j;
  }
  TDynDoubleArray modes;
  if (best < 2) return modes;
  for (double x : AList) {
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), x);
    if (static_cast<size_t>(last - first) == best && std::find(modes.begin(), modes.end(), x) == modes.end())
      modes.push_back(x);
  }
  return modes;
}

// MODE's arguments: numbers only where one value is given (written in, or
// one cell), the numbers of areas and arrays, in the written order.
bool CollectForMode(TXLSFuncCall& ACall, TDynDoubleArray& AList) {
  if (CollectAllArguments(ACall.Stack, ACall.ArgCount, TCollectRules{false, true}, AList)) return true;
  if (ACall.ArgCount <= 0) ACall.Stack.Push(errValue);
  return false;
}

// The k-th largest or smallest number; k rounded up, from 1 to the count.
void KthOf(const TDynDoubleArray& ASorted, double AK, bool ALarge, TXLSFormulaValue& AResult) {
  const double k = ApproxCeil(AK);
  if (!(k >= 1.0) || k > static_cast<double>(ASorted.size())) {
    AResult = TXLSFormulaValue::Error(errNum);
    return;
  }
  const size_t i = static_cast<size_t>(k) - 1;
  AResult = TXLSFormulaValue::Float(ALarge ? ASorted[ASorted.size() - 1 - i] : ASorted[i]);
}

// An array of k gives an array of the same shape, one answer per element.
void LargeSmall(TXLSFuncCall& ACall, bool ALarge) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue kArg = stack.PeekRes(0);
  std::unique_ptr<TXLSArrayItem> ks;
  double k = 0.0;
  if (kArg.RefType == xfrtArray && kArg.Array()) {
    ks = stack.PopResArray(false);
  } else if (!stack.PopResFloat(k)) {
    return;
  }
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  const TDynDoubleArray* sorted = CollectSorted(ACall, lease.List());
  if (!sorted) return;
  const TDynDoubleArray& list = *sorted;
  TXLSFormulaValue one;
  if (!ks) {
    KthOf(list, k, ALarge, one);
    stack.Push(one);
    return;
  }
  auto result = std::make_unique<TXLSArrayItem>(ks->Width(), ks->Height());
  TXc12CellError error = errUnknown;
  for (int32_t r = 0; r < ks->Height(); ++r)
    for (int32_t c = 0; c < ks->Width(); ++c) {
      const TXLSFormulaValue element = ks->GetAsFormulaValue(c, r);
      if (stack.ValueAsFloat(element, k, error) || error != errUnknown) {
        if (error != errUnknown)
          one = TXLSFormulaValue::Error(error);
        else
          KthOf(list, k, ALarge, one);
      } else {
        one = TXLSFormulaValue::Error(errValue);
      }
      error = errUnknown;
      result->Add(c, r, one);
    }
  stack.Push(std::move(result));
}

// The position of x among the sorted numbers, counted from 0 and
// interpolated between neighbours; false when x lies outside them.
bool RankPosition(const TDynDoubleArray& ASorted, double AX, double& APosition) {
  if (ASorted.empty() || AX < ASorted.front() || AX > ASorted.back()) return false;
  const auto at = std::lower_bound(ASorted.begin(), ASorted.end(), AX);
  const size_t lo = static_cast<size_t>(at - ASorted.begin());
  if (*at == AX) {
    APosition = static_cast<double>(lo);
    return true;
  }
  // ASorted[lo - 1] < x < ASorted[lo]; lo is at least 1 since x is not
  // below the first number.
  APosition = static_cast<double>(lo - 1) + (AX - ASorted[lo - 1]) / (ASorted[lo] - ASorted[lo - 1]);
  return true;
}

// PERCENTRANK and PERCENTRANK.EXC: AExclusive places the ranks within
// 1 / (n + 1) … n / (n + 1) instead of 0 … 1.
void PercentRank(TXLSFuncCall& ACall, bool AExclusive) {
  TValueStack& stack = ACall.Stack;
  double significance = 3.0, x = 0.0;
  if (ACall.ArgCount >= 3 && !stack.PopResFloat(significance)) return;
  if (!stack.PopResFloat(x)) return;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  const TDynDoubleArray* sorted = CollectSorted(ACall, lease.List());
  if (!sorted) return;
  const TDynDoubleArray& list = *sorted;
  significance = std::trunc(significance);
  if (list.empty() || significance < 1.0) {
    stack.Push(errNum);
    return;
  }
  double position = 0.0;
  if (!RankPosition(list, x, position)) {
    stack.Push(errNA);
    return;
  }
  const double n = static_cast<double>(list.size());
  double rank = 1.0;
  if (AExclusive)
    rank = (position + 1.0) / (n + 1.0);
  else if (list.size() > 1)
    rank = position / (n - 1.0);
  // Beyond 15 digits a double has nothing left to cut.
  if (significance > 15.0) {
    stack.Push(rank);
    return;
  }
  const double scale = std::pow(10.0, significance);
  stack.Push(ApproxFloor(rank * scale) / scale);
}

// PERCENTILE.INC and .EXC on the argument below the fraction.
void PercentileOf(TXLSFuncCall& ACall, double APercent, bool AExclusive) {
  TValueStack& stack = ACall.Stack;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  const TDynDoubleArray* sorted = CollectSorted(ACall, lease.List());
  if (!sorted) return;
  const TDynDoubleArray& list = *sorted;
  double result = 0.0;
  bool ok = !list.empty();
  if (ok && AExclusive)
    ok = PercentileExc(list, APercent, result);
  else if (ok)
    result = Percentile(list, APercent);
  PushOr(stack, ok, result, errNum);
}

}  // namespace

double Percentile(const TDynDoubleArray& ASorted, double APercent) {
  const double h = static_cast<double>(ASorted.size() - 1) * APercent;
  const double i = std::floor(h);
  const double f = h - i;
  const size_t at = static_cast<size_t>(i);
  if (f == 0.0 || at + 1 >= ASorted.size()) return ASorted[std::min(at, ASorted.size() - 1)];
  return ASorted[at] + f * (ASorted[at + 1] - ASorted[at]);
}

bool PercentileExc(const TDynDoubleArray& ASorted, double APercent, double& AResult) {
  const double n = static_cast<double>(ASorted.size());
  const double rank = APercent * (n + 1.0);
  if (!(APercent > 0.0 && APercent < 1.0) || rank < 1.0 || rank > n) return false;
  const double i = std::floor(rank);
  const double f = rank - i;
  const size_t at = static_cast<size_t>(i) - 1;
  AResult = (f == 0.0 || at + 1 >= ASorted.size()) ? ASorted[at] : ASorted[at] + f * (ASorted[at + 1] - ASorted[at]);
  return true;
}

void DoMedian(TXLSFuncCall& ACall) {
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  TDynDoubleArray& list = lease.List();
  const TDynDoubleArray* kept = nullptr;
  if (!CollectOrKept(ACall, true, list, kept)) return;
  if (kept) {
    const size_t n = kept->size();
    const double median = n == 0 ? 0.0 : n % 2 ? (*kept)[n / 2] : ((*kept)[n / 2 - 1] + (*kept)[n / 2]) / 2.0;
    PushOr(ACall.Stack, n > 0, median, errNum);
    return;
  }
  const size_t n = list.size();
  double median = 0.0;
  if (n > 0) {
    // Only the middle matters: a partial ordering instead of a sort.
    const auto middle = list.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(list.begin(), middle, list.end());
    median = n % 2 ? *middle : (*std::max_element(list.begin(), middle) + *middle) / 2.0;
  }
  PushOr(ACall.Stack, n > 0, median, errNum);
}

void DoMode(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  TDynDoubleArray& list = lease.List();
  if (!CollectForMode(ACall, list)) return;
  const TDynDoubleArray modes = Modes(list);
  PushOr(stack, !modes.empty(), modes.empty() ? 0.0 : modes.front(), errNA);
}

void DoModeMult(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  TDynDoubleArray& list = lease.List();
  if (!CollectForMode(ACall, list)) return;
  const TDynDoubleArray modes = Modes(list);
  const int64_t rows = static_cast<int64_t>(list.size() / 2);
  if (modes.empty() || !TXLSArrayItem::SizeAllowed(1, rows)) {
    stack.Push(modes.empty() ? errNA : errNum);
    return;
  }
  auto result = std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(rows));
  result->FillError();
  for (size_t i = 0; i < modes.size(); ++i) result->SetAsFloat(0, static_cast<int32_t>(i), modes[i]);
  stack.Push(std::move(result));
}

void DoLarge(TXLSFuncCall& ACall) { LargeSmall(ACall, true); }
void DoSmall(TXLSFuncCall& ACall) { LargeSmall(ACall, false); }

void DoRankEq(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  int32_t order = 0;
  if (ACall.ArgCount >= 3 && !stack.PopResInt(order)) return;
  const TXLSFormulaValue ref = stack.PopRes();
  double number = 0.0;
  if (!stack.PopResFloat(number)) return;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  TDynDoubleArray& list = lease.List();
  if (const TDynDoubleArray* kept = KeptNumbers(ACall, ref, list)) {
    // The numbers before it and its own, found in the sorted numbers.
    const auto [first, last] = std::equal_range(kept->begin(), kept->end(), number);
    const auto before = order != 0 ? first - kept->begin() : kept->end() - last;
    PushOr(stack, first != last, static_cast<double>(before) + 1.0, errNA);
    return;
  }
  const TXc12CellError error = CollectArgument(stack, ref, TCollectRules{}, list);
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  double before = 0.0;
  bool found = false;
  for (double x : list) {
    if (x == number) found = true;
    if (order != 0 ? x < number : x > number) before += 1.0;
  }
  PushOr(stack, found, before + 1.0, errNA);
}

void DoPercentileInc(TXLSFuncCall& ACall) {
  double k = 0.0;
  if (!ACall.Stack.PopResFloat(k)) return;
  if (k < 0.0 || k > 1.0) {
    ACall.Stack.Push(errNum);
    return;
  }
  PercentileOf(ACall, k, false);
}

void DoPercentileExc(TXLSFuncCall& ACall) {
  double k = 0.0;
  if (!ACall.Stack.PopResFloat(k)) return;
  PercentileOf(ACall, k, true);
}

void DoQuartileInc(TXLSFuncCall& ACall) {
  double quart = 0.0;
  if (!ACall.Stack.PopResFloat(quart)) return;
  quart = std::trunc(quart);
  if (quart < 0.0 || quart > 4.0) {
    ACall.Stack.Push(errNum);
    return;
  }
  PercentileOf(ACall, quart / 4.0, false);
}

void DoQuartileExc(TXLSFuncCall& ACall) {
  double quart = 0.0;
  if (!ACall.Stack.PopResFloat(quart)) return;
  quart = std::trunc(quart);
  if (quart < 1.0 || quart > 3.0) {
    ACall.Stack.Push(errNum);
    return;
  }
  PercentileOf(ACall, quart / 4.0, true);
}

void DoPercentrankInc(TXLSFuncCall& ACall) { PercentRank(ACall, false); }
void DoPercentrankExc(TXLSFuncCall& ACall) { PercentRank(ACall, true); }

void DoTrimMean(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double percent = 0.0;
  if (!stack.PopResFloat(percent)) return;
  TXLSNumberScratch::TLease lease(ACall.Stack.NumberScratch());
  const TDynDoubleArray* sorted = CollectSorted(ACall, lease.List());
  if (!sorted) return;
  const TDynDoubleArray& list = *sorted;
  if (percent < 0.0 || percent >= 1.0 || list.empty()) {
    stack.Push(errNum);
    return;
  }
  size_t drop = static_cast<size_t>(ApproxFloor(static_cast<double>(list.size()) * percent));
  drop = (drop - drop % 2) / 2;
  long double sum = 0.0L;
  for (size_t i = drop; i < list.size() - drop; ++i) sum += list[i];
  stack.Push(static_cast<double>(sum / static_cast<long double>(list.size() - 2 * drop)));
}

void DoFrequency(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  TXLSNumberScratch::TLease binsLease(stack.NumberScratch());
  TDynDoubleArray& bins = binsLease.List();
  if (CollectArgument(stack, stack.PopRes(), TCollectRules{}, bins) != errUnknown) {
    stack.Push(errNA);
    return;
  }
  TXLSNumberScratch::TLease dataLease(stack.NumberScratch());
  TDynDoubleArray& data = dataLease.List();
  if (!DoCollectValues(stack, data)) return;
  if (!TXLSArrayItem::SizeAllowed(1, static_cast<int64_t>(bins.size()) + 1)) {
    stack.Push(errNum);
    return;
  }
  // A number counts for the smallest bin at or above it, wherever that bin
  // stands; of equal bins the first written. The bins in ascending order
  // (their written positions kept) make it a binary search.
  std::vector<size_t> order(bins.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&bins](size_t A, size_t B) { return bins[A] < bins[B]; });
  TDynDoubleArray sorted(bins.size());
  for (size_t i = 0; i < order.size(); ++i) sorted[i] = bins[order[i]];
  std::vector<double> counts(bins.size() + 1, 0.0);
  for (double d : data) {
    const size_t at = static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), d) - sorted.begin());
    counts[at < order.size() ? order[at] : bins.size()] += 1.0;
  }
  auto result = std::make_unique<TXLSArrayItem>(1, static_cast<int32_t>(counts.size()));
  for (size_t i = 0; i < counts.size(); ++i) result->SetAsFloat(0, static_cast<int32_t>(i), counts[i]);
  stack.Push(std::move(result));
}

void RegisterOrderStatsFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncRank, DoRankEq);
  ATable.Add(kFuncRankEq, DoRankEq);
  ATable.Add(kFuncMedian, DoMedian);
  ATable.Add(kFuncFrequency, DoFrequency);
  ATable.Add(kFuncLarge, DoLarge);
  ATable.Add(kFuncSmall, DoSmall);
  ATable.Add(kFuncQuartile, DoQuartileInc);
  ATable.Add(kFuncQuartileInc, DoQuartileInc);
  ATable.Add(kFuncQuartileExc, DoQuartileExc);
  ATable.Add(kFuncPercentile, DoPercentileInc);
  ATable.Add(kFuncPercentileInc, DoPercentileInc);
  ATable.Add(kFuncPercentileExc, DoPercentileExc);
  ATable.Add(kFuncPercentrank, DoPercentrankInc);
  ATable.Add(kFuncPercentrankInc, DoPercentrankInc);
  ATable.Add(kFuncPercentrankExc, DoPercentrankExc);
  ATable.Add(kFuncMode, DoMode);
  ATable.Add(kFuncModeSngl, DoMode);
  ATable.Add(kFuncModeMult, DoModeMult);
  ATable.Add(kFuncTrimmean, DoTrimMean);
}

}  // namespace xls
