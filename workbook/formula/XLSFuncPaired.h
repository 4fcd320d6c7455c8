#pragma once
// The worksheet functions over two lists of numbers taken position by
// position (CORREL, PEARSON, COVAR, COVARIANCE.P, COVARIANCE.S, SLOPE,
// INTERCEPT, RSQ, STEYX, FORECAST, PROB), the tests CHITEST, CHISQ.TEST,
// FTEST, F.TEST, TTEST, T.TEST, ZTEST, Z.TEST and the confidence intervals
// CONFIDENCE, CONFIDENCE.NORM and CONFIDENCE.T. Each reads its arguments
// from the value stack, last argument first, and leaves exactly one result
// (see XLSFunctionDispatch.h).
//
// Paired ranges are walked side by side in reading order, whatever their
// shapes; a position where either value is not a number (a text, a
// Boolean, an error, an empty cell) is left out with its partner. Ranges of
// different cell counts, or a typed value in place of a range, are #N/A.

#include <cstdint>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

void DoCorrel(TXLSFuncCall& ACall);  // CORREL, PEARSON
void DoRsq(TXLSFuncCall& ACall);
void DoCovariance_P(TXLSFuncCall& ACall);  // COVAR, COVARIANCE.P
void DoCovariance_S(TXLSFuncCall& ACall);
void DoSlope(TXLSFuncCall& ACall);
void DoIntercept(TXLSFuncCall& ACall);
void DoForecast(TXLSFuncCall& ACall);
// STEYX needs three pairs.
void DoSteyx(TXLSFuncCall& ACall);
// PROB(x_range, prob_range, lower, [upper]): the probabilities, which must
// add up to 1, of the x between the limits.
void DoProb(TXLSFuncCall& ACall);
// CHITEST and CHISQ.TEST: the degrees of freedom follow the shape of the
// expected range (an area's or an array's rows and columns).
void DoChisq_Test(TXLSFuncCall& ACall);
// FTEST and F.TEST: the two-tailed test of the variances of two samples,
// each taken on its own (the sizes may differ).
void DoF_Test(TXLSFuncCall& ACall);
// TTEST and T.TEST(array1, array2, tails, type): type 1 paired, 2 equal
// variances, 3 unequal variances (Welch); one or two tails.
void DoT_Test(TXLSFuncCall& ACall);
// ZTEST and Z.TEST(array, x, [sigma]): the upper-tail probability of the
// sample mean; without sigma, the sample's standard deviation.
void DoZ_Test(TXLSFuncCall& ACall);
// CONFIDENCE and CONFIDENCE.NORM use the normal quantile, CONFIDENCE.T the
// Student t quantile with size - 1 degrees of freedom.
void DoConfidence_Norm(TXLSFuncCall& ACall);
void DoConfidence_T(TXLSFuncCall& ACall);

void RegisterPairedFunctions(TXLSFuncTable& ATable);

// The columns and rows of a range or an array (1 by 1 for anything else),
// which tell the degrees of freedom of CHITEST and the layout of the
// variables of the regression functions.
void ValueShape(const TXLSFormulaValue& AValue, int64_t& AWidth, int64_t& AHeight);

}  // namespace xls
