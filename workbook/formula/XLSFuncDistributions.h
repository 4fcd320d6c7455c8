#pragma once
// The probability distributions, their inverses and the special functions
// behind them (error function, logarithm of the gamma function, Fisher's
// transformation). Each reads its arguments from the value stack, last
// argument first, and leaves exactly one result (see
// XLSFunctionDispatch.h). The numerical work is Boost.Math's, through the
// policy of XLSBoostPolicy.h: a value the library cannot give is #NUM!.
//
// Degrees of freedom, counts of trials, successes and failures are
// truncated toward zero. A parameter outside the distribution's domain is
// #NUM!, and so is a quantile that is infinite (a probability of 0 or 1
// where the inverse has no finite value).

#include <cstdint>

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// BETADIST(x, alpha, beta, [A], [B]) and BETA.DIST(x, alpha, beta,
// cumulative, [A], [B]): x is mapped from A … B (0 … 1 by default) onto
// 0 … 1; the density is divided by B - A.
void DoBetaDist(TXLSFuncCall& ACall);
// BETAINV and BETA.INV (p, alpha, beta, [A], [B]): the quantile mapped back
// onto A … B; 0 <= p <= 1.
void DoBeta_Inv(TXLSFuncCall& ACall);
void DoBinom_Dist(TXLSFuncCall& ACall);
// CRITBINOM and BINOM.INV: the smallest number of successes whose
// cumulative probability reaches alpha.
void DoBinom_Inv(TXLSFuncCall& ACall);
void DoChisq_Dist_rt(TXLSFuncCall& ACall);
// CHISQ.DIST: the distribution function or the density.
void DoChisq_Dist(TXLSFuncCall& ACall);
void DoChi_Inv_RT(TXLSFuncCall& ACall);
void DoChiSq_Inv(TXLSFuncCall& ACall);
void DoExpon_Dist(TXLSFuncCall& ACall);
void DoF_dist_RT(TXLSFuncCall& ACall);
void DoF_Dist(TXLSFuncCall& ACall);
void DoF_Inv_RT(TXLSFuncCall& ACall);
void DoF_Inv(TXLSFuncCall& ACall);
void DoFisher(TXLSFuncCall& ACall);
void DoFisherInv(TXLSFuncCall& ACall);
void DoGamma_Dist(TXLSFuncCall& ACall);
void DoGamma_Inv(TXLSFuncCall& ACall);
// GAMMALN and GAMMALN.PRECISE: the logarithm of the gamma function, finite
// far beyond the range where the gamma function itself overflows.
void DoGammaln_Precise(TXLSFuncCall& ACall);
// HYPGEOMDIST (four arguments) answers the probability of exactly sample_s;
// HYPGEOM.DIST follows its cumulative flag.
void DoHypgeom_Dist(TXLSFuncCall& ACall);
void DoLognorm_dist(TXLSFuncCall& ACall);
// LOGNORMDIST: LOGNORM.DIST with cumulative TRUE.
void DoLognormdist(TXLSFuncCall& ACall);
void DoLognorm_Inv(TXLSFuncCall& ACall);
// NEGBINOMDIST (three arguments) answers the probability of exactly
// number_f failures; NEGBINOM.DIST follows its cumulative flag.
void DoNegbinom_Dist(TXLSFuncCall& ACall);
void DoNorm_Dist(TXLSFuncCall& ACall);
// NORMSDIST(z) and NORM.S.DIST(z, cumulative).
void DoNorm_S_Dist(TXLSFuncCall& ACall);
void DoNorm_Inv(TXLSFuncCall& ACall);
void DoNorm_S_Inv(TXLSFuncCall& ACall);
void DoPoisson_Dist(TXLSFuncCall& ACall);
void DoTDist(TXLSFuncCall& ACall);
void DoT_Dist_RT(TXLSFuncCall& ACall);
void DoT_Dist_2T(TXLSFuncCall& ACall);
void DoT_Dist(TXLSFuncCall& ACall);
void DoT_Inv_2T(TXLSFuncCall& ACall);
void DoT_Inv(TXLSFuncCall& ACall);
void DoWeibull_Dist(TXLSFuncCall& ACall);
void DoErfc(TXLSFuncCall& ACall);
void DoErfc_Precise(TXLSFuncCall& ACall);
void DoErf_Precise(TXLSFuncCall& ACall);

// The probability that an F(df1, df2) variable exceeds x: 1 at x <= 0.
// Raises the library's errors (callers run it under BoostCompute).
double FDist(double ADf1, double ADf2, double AX);
// The standard normal distribution function and its quantile.
double NormSDist(double AZ);
double NormSInv(double AP);
// The Student t distribution function with ADf degrees of freedom and its
// upper quantile (the t exceeded with probability AP).
double TDistCdf(double AT, double ADf);
double TInvUpper(double AP, double ADf);

}  // namespace xls
