// Least-squares regression worksheet functions.

#include "workbook/formula/XLSFuncRegression.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSFuncPaired.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The most variables a fit takes: the normal equations cost n·k² and their
// solution k³.
constexpr size_t kMaxVariables = 64;
// The F statistic of a perfect fit, whose residual is exactly 0.
constexpr double kPerfectF = 1.7e308;

// A value as a list of numbers with its shape (columns and rows).
struct TShapedList {
  TDynDoubleArray Values;
  int64_t Width = 1;
  int64_t Height = 1;
  bool Given = false;
  // Every position held a number: the list keeps the shape.
  bool Full() const { return static_cast<int64_t>(Values.size()) == Width * Height; }
};

// An argument left out (nothing written between the commas).
bool IsOmitted(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtNone && AValue.ValType == xfvtUnknown;
}

// Reads one list argument; errUnknown, or the error met inside it.
TXc12CellError PopShapedList(TValueStack& AStack, TShapedList& AList) {
  const TXLSFormulaValue value = AStack.PopRes();
  if (IsOmitted(value)) return errUnknown;
  AList.Given = true;
  ValueShape(value, AList.Width, AList.Height);
  return CollectArgument(AStack, value, TCollectRules{}, AList.Values);
}

// A flag argument; ADefault when left out. False (the error pushed) when it
// cannot be read as a Boolean.
bool PopFlag(TValueStack& AStack, bool ADefault, bool& AFlag) {
  const TXLSFormulaValue value = AStack.PopRes();
  AFlag = ADefault;
  if (IsOmitted(value)) return true;
  const TXc12CellError error = AStack.ValueAsBoolean(value, AFlag);
  if (error == errUnknown) return true;
  AStack.Push(error);
  return false;
}

// How the numbers of known_x split into variables: AVariables and, for each
// observation i and variable j, the index of the number.
struct TLayout {
  size_t Variables = 1;
  bool ByRows = false;  // each variable a row of known_x (known_y a row)
  int64_t Width = 1;
  size_t Index(size_t AObservation, size_t AVariable) const {
    if (Variables == 1) return AObservation;
    return ByRows ? AVariable * Width + AObservation : AObservation * Width + AVariable;
  }
};

// Builds the observations from known_y and known_x; errUnknown or the error
// of the function.
TXc12CellError BuildData(const TShapedList& AY, const TShapedList& AX, TRegressionData& AData, TLayout& ALayout) {
  AData.Y = AY.Values;
  const size_t n = AData.Y.size();
  if (!AX.Given) {
    AData.X.assign(1, TDynDoubleArray(n));
    for (size_t i = 0; i < n; ++i) AData.X[0][i] = static_cast<double>(i + 1);
    return errUnknown;
  }
  const bool yBlock = AY.Width > 1 && AY.Height > 1;
  if (yBlock) {
    // A block of y takes a block of x of the same shape.
    if (AX.Width != AY.Width || AX.Height != AY.Height) return errRef;
    ALayout.Variables = 1;
  } else if (AY.Width == 1 && AX.Height == static_cast<int64_t>(n)) {
    ALayout.Variables = static_cast<size_t>(AX.Width);
  } else if (AY.Height == 1 && AX.Width == static_cast<int64_t>(n)) {
    ALayout.Variables = static_cast<size_t>(AX.Height);
    ALayout.ByRows = true;
  } else {
    return errRef;
  }
  ALayout.Width = AX.Width;
  if (ALayout.Variables > kMaxVariables) return errValue;
  AData.X.assign(ALayout.Variables, TDynDoubleArray(n));
  for (size_t j = 0; j < ALayout.Variables; ++j)
    for (size_t i = 0; i < n; ++i) AData.X[j][i] = AX.Values[ALayout.Index(i, j)];
  return errUnknown;
}

// Solves the symmetric system A·x = B in place by the factorisation
// A = L·D·Lᵀ (no square roots, so that a system with a whole solution solves
// exactly), and replaces A with its inverse when AInverse. A variable whose
// pivot vanishes (constant, or a combination of the variables before it)
// is left out: its coefficient, and its row and column of the inverse, are
// 0, and ADropped counts it.
void SolveSymmetric(std::vector<long double>& A, std::vector<long double>& B, size_t AK, bool AInverse,
                    size_t& ADropped) {
  std::vector<long double> L(AK * AK, 0.0L), D(AK, 0.0L);
  ADropped = 0;
  for (size_t j = 0; j < AK; ++j) {
    long double d = A[j * AK + j];
    for (size_t m = 0; m < j; ++m) d -= L[j * AK + m] * L[j * AK + m] * D[m];
    // What is left of the variable's spread after the others explain it: a
    // pivot lost to rounding means nothing is left.
    if (!(d > 1e-13L * A[j * AK + j])) {
      ++ADropped;
      continue;
    }
    D[j] = d;
    L[j * AK + j] = 1.0L;
    for (size_t i = j + 1; i < AK; ++i) {
      long double s = A[i * AK + j];
      for (size_t m = 0; m < j; ++m) s -= L[i * AK + m] * L[j * AK + m] * D[m];
      L[i * AK + j] = s / d;
    }
  }
  const auto solve = [&](std::vector<long double>& v) {
    for (size_t i = 0; i < AK; ++i)
      for (size_t m = 0; m < i; ++m) v[i] -= L[i * AK + m] * v[m];
    for (size_t i = 0; i < AK; ++i) v[i] = D[i] == 0.0L ? 0.0L : v[i] / D[i];
    for (size_t i = AK; i-- > 0;)
      for (size_t m = i + 1; m < AK; ++m) v[i] -= L[m * AK + i] * v[m];
  };
  solve(B);
  if (AInverse) {
    std::vector<long double> column(AK);
    for (size_t j = 0; j < AK; ++j) {
      std::fill(column.begin(), column.end(), 0.0L);
      column[j] = 1.0L;
      solve(column);
      for (size_t i = 0; i < AK; ++i) A[i * AK + j] = column[i];
    }
  }
}

// The variables of the normal matrix A (AK × AK) that vary independently,
// in pivot order: at each step the one with the largest spread the chosen
// ones leave unexplained; a variable left with a negligible part of its own
// spread is left out.
std::vector<size_t> IndependentVariables(const std::vector<long double>& A, size_t AK) {
  std::vector<long double> W = A;
  std::vector<bool> done(AK, false);
  std::vector<size_t> order;
  for (;;) {
    size_t pivot = AK;
    for (size_t j = 0; j < AK; ++j) {
      if (done[j]) continue;
      if (!(W[j * AK + j] > 1e-13L * A[j * AK + j])) {
        done[j] = true;
        continue;
      }
      if (pivot == AK || W[j * AK + j] > W[pivot * AK + pivot]) pivot = j;
    }
    if (pivot == AK) break;
    done[pivot] = true;
    order.push_back(pivot);
    const long double d = W[pivot * AK + pivot];
    for (size_t i = 0; i < AK; ++i) {
      if (done[i]) continue;
      const long double f = W[i * AK + pivot] / d;
      for (size_t m = 0; m < AK; ++m)
        if (!done[m]) W[i * AK + m] -= f * W[pivot * AK + m];
    }
  }
  return order;
}

}  // namespace

bool LinEst(const TRegressionData& AData, bool AConst, bool AErrorStats, TLinEstData& ALF) {
  ALF = TLinEstData{};
  const size_t n = AData.Y.size(), k = AData.X.size();
  if (n == 0 || k == 0) return false;
  // With an intercept the variables are centred on their means, which keeps
  // the normal equations well conditioned for data far from 0.
  std::vector<long double> means(k, 0.0L);
  long double meanY = 0.0L;
  if (AConst) {
    for (size_t j = 0; j < k; ++j) {
      for (double x : AData.X[j]) means[j] += x;
      means[j] /= static_cast<long double>(n);
    }
    for (double y : AData.Y) meanY += y;
    meanY /= static_cast<long double>(n);
  }
  std::vector<long double> A(k * k, 0.0L), B(k, 0.0L);
  long double total = 0.0L;
  for (size_t i = 0; i < n; ++i) {
    const long double y = AData.Y[i] - meanY;
    total += y * y;
    for (size_t j = 0; j < k; ++j) {
      const long double xj = AData.X[j][i] - means[j];
      B[j] += xj * y;
      for (size_t m = 0; m <= j; ++m) A[j * k + m] += xj * (AData.X[m][i] - means[m]);
    }
  }
  for (size_t j = 0; j < k; ++j)
    for (size_t m = 0; m < j; ++m) A[m * k + j] = A[j * k + m];
  // The variables that take part, in the order of a pivoted elimination:
  // the one with the most spread left first, so that of variables that
  // repeat each other the largest is kept.
  const std::vector<size_t> kept = IndependentVariables(A, k);
  const size_t used = kept.size();
  std::vector<long double> subA(used * used), subB(used);
  for (size_t a = 0; a < used; ++a) {
    subB[a] = B[kept[a]];
    for (size_t b = 0; b < used; ++b) subA[a * used + b] = A[kept[a] * k + kept[b]];
  }
  size_t lost = 0;
  SolveSymmetric(subA, subB, used, AErrorStats, lost);
  const size_t dropped = k - used + lost;
  std::fill(B.begin(), B.end(), 0.0L);
  std::fill(A.begin(), A.end(), 0.0L);
  for (size_t a = 0; a < used; ++a) {
    B[kept[a]] = subB[a];
    for (size_t b = 0; b < used; ++b) A[kept[a] * k + kept[b]] = subA[a * used + b];
  }
  long double intercept = meanY;
  for (size_t j = 0; j < k; ++j) intercept -= B[j] * means[j];
  ALF.Slopes.assign(B.begin(), B.end());
  ALF.B1 = ALF.Slopes[0];
  ALF.B0 = AConst ? static_cast<double>(intercept) : 0.0;
  if (!AErrorStats) return true;

  long double residual = 0.0L;
  for (size_t i = 0; i < n; ++i) {
    long double fitted = intercept;
    for (size_t j = 0; j < k; ++j) fitted += B[j] * AData.X[j][i];
    const long double e = AData.Y[i] - fitted;
    residual += e * e;
  }
  ALF.df = static_cast<int32_t>(n) - static_cast<int32_t>(k - dropped) - (AConst ? 1 : 0);
  ALF.SSe = static_cast<double>(residual);
  ALF.SSr = static_cast<double>(total - residual);
  ALF.R2 = total > 0.0L ? static_cast<double>((total - residual) / total) : NAN;
  ALF.sigma = ALF.df > 0 ? std::sqrt(ALF.SSe / ALF.df) : NAN;
  ALF.F0 = ALF.SSe == 0.0 ? kPerfectF : ALF.SSr / static_cast<double>(k - dropped) / (ALF.SSe / ALF.df);
  ALF.SeSlopes.resize(k);
  for (size_t j = 0; j < k; ++j) ALF.SeSlopes[j] = ALF.sigma * std::sqrt(static_cast<double>(A[j * k + j]));
  ALF.seB1 = ALF.SeSlopes[0];
  if (AConst) {
    long double q = 0.0L;
    for (size_t j = 0; j < k; ++j)
      for (size_t m = 0; m < k; ++m) q += means[j] * A[j * k + m] * means[m];
    ALF.seB0 = ALF.sigma * std::sqrt(static_cast<double>(1.0L / n + q));
  }
  return true;
}

namespace {

// The arguments of all four functions: known_y, known_x, new_x and the
// flags.
struct TRegressionArgs {
  TShapedList KnownY, KnownX, NewX;
  bool Const = true;
  bool Stats = false;
};

// Reads the arguments; false when the function is to stop (its result
// pushed). AForecast: TREND and GROWTH (new_x third, const fourth). An error
// inside known_y decides first, then one inside known_x, then new_x; a
// position that holds no number (empty, a text, a Boolean) is #VALUE!, as
// is a known_y left out.
bool PopRegressionArgs(TXLSFuncCall& ACall, bool AForecast, TRegressionArgs& AArgs) {
  TValueStack& stack = ACall.Stack;
  const int32_t count = ACall.ArgCount;
  TXc12CellError newError = errUnknown, xError = errUnknown;
  if (AForecast) {
    if (count >= 4 && !PopFlag(stack, true, AArgs.Const)) return false;
    if (count >= 3) newError = PopShapedList(stack, AArgs.NewX);
  } else {
    if (count >= 4 && !PopFlag(stack, false, AArgs.Stats)) return false;
    if (count >= 3 && !PopFlag(stack, true, AArgs.Const)) return false;
  }
  if (count >= 2) xError = PopShapedList(stack, AArgs.KnownX);
  TXc12CellError error = PopShapedList(stack, AArgs.KnownY);
  const auto check = [&](TXc12CellError AListError, const TShapedList& AList) {
    if (error != errUnknown) return;
    if (AListError != errUnknown)
      error = AListError;
    else if (AList.Given && !AList.Full())
      error = errValue;
  };
  if (error == errUnknown && (!AArgs.KnownY.Given || !AArgs.KnownY.Full())) error = errValue;
  check(xError, AArgs.KnownX);
  check(newError, AArgs.NewX);
  if (error != errUnknown) {
    stack.Push(error);
    return false;
  }
  return true;
}

// ln y for the exponential fits; false for a y at or below 0.
bool TakeLogs(TDynDoubleArray& AY) {
  for (double& y : AY) {
    if (y <= 0.0) return false;
    y = std::log(y);
  }
  return true;
}

void SetNumber(TXLSArrayItem& AArray, int32_t ACol, int32_t ARow, double AValue) {
  if (std::isfinite(AValue))
    AArray.SetAsFloat(ACol, ARow, AValue);
  else
    AArray.SetAsError(ACol, ARow, errNum);
}

// One call's arguments, observations and fit.
struct TRegressionCall {
  TRegressionArgs Args;
  TRegressionData Data;
  TLayout Layout;
  TLinEstData Fit;
};

// Reads the arguments and fits the line (of ln y when AExponential); false
// when the function is to stop (its error pushed).
bool FitArguments(TXLSFuncCall& ACall, bool AForecast, bool AExponential, TRegressionCall& AFit) {
  if (!PopRegressionArgs(ACall, AForecast, AFit.Args)) return false;
  TXc12CellError error = BuildData(AFit.Args.KnownY, AFit.Args.KnownX, AFit.Data, AFit.Layout);
  if (error == errUnknown && AExponential && !TakeLogs(AFit.Data.Y)) error = errNum;
  if (error == errUnknown && !LinEst(AFit.Data, AFit.Args.Const, AFit.Args.Stats, AFit.Fit)) error = errNum;
  if (error == errUnknown) return true;
  ACall.Stack.Push(error);
  return false;
}

// LINEST and LOGEST.
void Estimate(TXLSFuncCall& ACall, bool AExponential) {
  TValueStack& stack = ACall.Stack;
  TRegressionCall call;
  if (!FitArguments(ACall, false, AExponential, call)) return;
  const TRegressionArgs& args = call.Args;
  const TLinEstData& fit = call.Fit;
  const size_t k = fit.Slopes.size();
  const auto coefficient = [&](double AValue) { return AExponential ? std::exp(AValue) : AValue; };
  auto result = std::make_unique<TXLSArrayItem>(static_cast<int32_t>(k + 1), args.Stats ? 5 : 1);
  // The variables right to left, then the intercept.
  for (size_t j = 0; j < k; ++j) SetNumber(*result, static_cast<int32_t>(k - 1 - j), 0, coefficient(fit.Slopes[j]));
  SetNumber(*result, static_cast<int32_t>(k), 0, coefficient(fit.B0));
  if (args.Stats) {
    for (int32_t col = 2; col <= static_cast<int32_t>(k); ++col)
      for (int32_t row = 2; row < 5; ++row) result->SetAsError(col, row, errNA);
    for (size_t j = 0; j < k; ++j) SetNumber(*result, static_cast<int32_t>(k - 1 - j), 1, fit.SeSlopes[j]);
    if (args.Const)
      SetNumber(*result, static_cast<int32_t>(k), 1, fit.seB0);
    else
      result->SetAsError(static_cast<int32_t>(k), 1, errNA);
    SetNumber(*result, 0, 2, fit.R2);
    SetNumber(*result, 1, 2, fit.sigma);
    SetNumber(*result, 0, 3, fit.F0);
    SetNumber(*result, 1, 3, fit.df);
    SetNumber(*result, 0, 4, fit.SSr);
    SetNumber(*result, 1, 4, fit.SSe);
  }
  stack.Push(std::move(result));
}

// TREND and GROWTH.
void Forecast(TXLSFuncCall& ACall, bool AExponential) {
  TValueStack& stack = ACall.Stack;
  TRegressionCall call;
  if (!FitArguments(ACall, true, AExponential, call)) return;
  const TRegressionArgs& args = call.Args;
  const TLayout& layout = call.Layout;
  const TLinEstData& fit = call.Fit;
  TXc12CellError error = errUnknown;
  // Without new_x the fit is evaluated at known_x (or at 1, 2, 3, …).
  const TShapedList& newX = args.NewX.Given ? args.NewX : args.KnownX.Given ? args.KnownX : args.KnownY;
  const size_t k = fit.Slopes.size();
  size_t points = 0;
  if (error == errUnknown) {
    if (k == 1)
      points = newX.Values.size();
    else if (!newX.Full() || static_cast<int64_t>(k) != (layout.ByRows ? newX.Height : newX.Width))
      error = errRef;
    else
      points = static_cast<size_t>(layout.ByRows ? newX.Width : newX.Height);
  }
  if (error == errUnknown && points == 0) error = errValue;
  if (error != errUnknown) {
    stack.Push(error);
    return;
  }
  // One variable keeps the shape of new_x; several give one value per
  // observation, along the direction of known_y.
  int32_t width = 1, height = static_cast<int32_t>(points);
  if (k == 1 && newX.Full()) {
    width = static_cast<int32_t>(newX.Width);
    height = static_cast<int32_t>(newX.Height);
  } else if (k > 1 && layout.ByRows) {
    width = static_cast<int32_t>(points);
    height = 1;
  }
  if (!TXLSArrayItem::SizeAllowed(width, height)) {
    stack.Push(errNum);
    return;
  }
  TLayout at;
  at.Variables = k;
  at.ByRows = layout.ByRows;
  at.Width = newX.Width;
  auto result = std::make_unique<TXLSArrayItem>(width, height);
  for (size_t i = 0; i < points; ++i) {
    double y = fit.B0;
    if (!args.NewX.Given && !args.KnownX.Given)
      y += fit.Slopes[0] * static_cast<double>(i + 1);
    else
      for (size_t j = 0; j < k; ++j) y += fit.Slopes[j] * newX.Values[at.Index(i, j)];
    if (AExponential) y = std::exp(y);
    const int32_t col = static_cast<int32_t>(i % static_cast<size_t>(width));
    const int32_t row = static_cast<int32_t>(i / static_cast<size_t>(width));
    SetNumber(*result, col, row, y);
  }
  stack.Push(std::move(result));
}

}  // namespace

void DoLinest(TXLSFuncCall& ACall) { Estimate(ACall, false); }
void DoLogEst(TXLSFuncCall& ACall) { Estimate(ACall, true); }
void DoTrend(TXLSFuncCall& ACall) { Forecast(ACall, false); }
void DoGrowth(TXLSFuncCall& ACall) { Forecast(ACall, true); }

void RegisterRegressionFunctions(TXLSFuncTable& ATable) {
  ATable.Add(kFuncLinest, DoLinest);
  ATable.Add(kFuncTrend, DoTrend);
  ATable.Add(kFuncLogest, DoLogEst);
  ATable.Add(kFuncGrowth, DoGrowth);
}

}  // namespace xls
