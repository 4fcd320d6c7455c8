#pragma once
// Least-squares regression: LINEST and LOGEST answer the coefficients of a
// line y = m1·x1 + … + mk·xk + b (of ln y for LOGEST, whose coefficients
// are then exponentiated) with, on request, their statistics; TREND and
// GROWTH answer the values the fit predicts for new x. Each reads its
// arguments from the value stack, last argument first, and leaves one
// value, an array or an error (see XLSFunctionDispatch.h).
//
// known_x holds one variable when it has as many numbers as known_y, and
// otherwise one variable per column (known_y a column) or per row (known_y
// a row); a block of y takes a block of x of its shape. Without known_x the
// variable is 1, 2, 3, …. const FALSE fits without intercept (b = 0).
// Shapes that do not match are #REF!; a position without a number #VALUE!.
// A variable that does not vary, or varies with the others, is left out of
// the fit, so that a single point gives a level line through it.

#include <cstdint>
#include <vector>

#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/formula/XLSValueCollection.h"

namespace xls {

// The result of one fit. With one variable B1 and seB1 are its slope and
// that slope's standard error; Slopes and SeSlopes hold every variable's.
struct TLinEstData {
  double B0 = 0.0;    // intercept b
  double B1 = 0.0;    // slope m of the first variable
  double seB0 = 0.0;  // standard error of the intercept
  double seB1 = 0.0;  // standard error of the first slope
  double R2 = 0.0;    // coefficient of determination
  double sigma = 0.0; // standard error of the y estimate
  double SSr = 0.0;   // regression sum of squares
  double SSe = 0.0;   // residual sum of squares
  double F0 = 0.0;    // F statistic
  int32_t df = 0;     // degrees of freedom
  std::vector<double> Slopes;
  std::vector<double> SeSlopes;
};

// The observations of a fit: Y[i] and the variables X[j][i].
struct TRegressionData {
  TDynDoubleArray Y;
  std::vector<TDynDoubleArray> X;
};

// Least squares of AData.Y on the variables AData.X, with an intercept when
// AConst; the statistics when AErrorStats. A variable that does not vary,
// or repeats a combination of the others, is left out of the fit (its
// coefficient and standard error 0). False without observations.
bool LinEst(const TRegressionData& AData, bool AConst, bool AErrorStats, TLinEstData& ALF);

void DoLinest(TXLSFuncCall& ACall);
void DoLogEst(TXLSFuncCall& ACall);
void DoTrend(TXLSFuncCall& ACall);
void DoGrowth(TXLSFuncCall& ACall);

void RegisterRegressionFunctions(TXLSFuncTable& ATable);

}  // namespace xls
