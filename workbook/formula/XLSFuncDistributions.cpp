// The probability distributions and the special functions behind them.

#include "workbook/formula/XLSFuncDistributions.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/hypergeometric.hpp>
#include <boost/math/distributions/negative_binomial.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/binomial.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/expm1.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>

#include "workbook/formula/XLSBoostPolicy.h"
#include "workbook/formula/XLSFuncPaired.h"
#include "workbook/formula/XLSFuncRegression.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

namespace bm = boost::math;
using TPolicy = TXLSBoostPolicy;

// Degrees of freedom of the chi-squared distribution are admitted up to
// 10^11; beyond, #NUM!.
constexpr double kMaxChiDegrees = 1e11;
// Degrees of freedom of the F and t distributions and the counts of the
// discrete distributions must be whole numbers a 32-bit integer holds.
constexpr double kMaxWhole = 2147483647.0;

// Φ(z) = erfc(-z/√2)/2, so this factor converts between a standard normal z and the argument of
// erfc, in both directions.
constexpr double kSqrt2 = 1.4142135623730950488;
// 1/√(2π), the height of the standard normal density at z = 0; the normal and lognormal densities
// below scale by it.
constexpr double kInvSqrt2Pi = 0.39894228040143267794;

// ---- Reading ---------------------------------------------------------------------------

// The next argument as a number; a NaN or an infinity (a text read as one)
// is #NUM!. False when the function is to stop (the error pushed).
bool PopNumber(TValueStack& AStack, double& AValue) {
  // Nothing is pushed here on a failed read: the error is already on the stack, and a second push
  // would leave two results for one call.
  if (!AStack.PopResFloat(AValue)) return false;
  // The range checks and formulas further on rely on finite input. DoNorm_S_Dist, for one, has no
  // check of its own that would stop a NaN.
  if (std::isfinite(AValue)) return true;
  AStack.Push(errNum);
  return false;
}

// The next argument as a number truncated toward zero.
bool PopWholeArg(TValueStack& AStack, double& AValue) {
  if (!PopNumber(AStack, AValue)) return false;
  // 2.9 becomes 2 and -0.5 becomes -0.0, which passes a check for >= 0. A count of -0.5 therefore
  // counts as 0.
  AValue = std::trunc(AValue);
  return true;
}

// The conditions after the reads: pushes #NUM! (or AError) and answers
// false when AOk does not hold.
bool Require(TValueStack& AStack, bool AOk, TXc12CellError AError = errNum) {
  // The condition is handed back unchanged so that the call can end a chain of reads joined by ||.
  // After a failed read the chain stops before it gets here, so no second error is pushed.
  if (!AOk) AStack.Push(AError);
  return AOk;
}

// Both ends count as probabilities. The normal and t inverses test p themselves, because their
// quantile is infinite at an excluded end.
bool IsProbability(double AP) { return AP >= 0.0 && AP <= 1.0; }

}  // namespace

// ---- Shared computations ----------------------------------------------------------------

double FDist(double ADf1, double ADf2, double AX) {
  // The F distribution has no mass below 0, so the whole probability lies above such an x, and the
  // library is not asked about a negative value.
  if (AX <= 0.0) return 1.0;
  // The complement computes the upper tail directly. Taking 1 - cdf would round a tail of 1e-20 to
  // 0.
  return bm::cdf(bm::complement(bm::fisher_f_distribution<double, TPolicy>(ADf1, ADf2), AX));
}

// Using erfc with the sign turned keeps the digits of a small left tail. For z = -1.96 it is half
// of erfc(1.386), about 0.025; for z = 0 it is 0.5.
double NormSDist(double AZ) { return 0.5 * bm::erfc(-AZ / kSqrt2, TPolicy()); }

// Solves p = erfc(-z/√2)/2 for z: p = 0.025 gives erfc_inv(0.05) = 1.386 and so z = -1.96. The
// argument p must lie strictly between 0 and 1, since erfc_inv is infinite at 0 and at 2; the
// callers in this file check that first.
double NormSInv(double AP) { return -kSqrt2 * bm::erfc_inv(2.0 * AP, TPolicy()); }

// The probability at or below t. The distribution is symmetric about 0, so callers get the upper
// tail by passing -t.
double TDistCdf(double AT, double ADf) { return bm::cdf(bm::students_t_distribution<double, TPolicy>(ADf), AT); }

// The t that has the probability AP above it; a two-tailed caller must halve its probability
// first.
double TInvUpper(double AP, double ADf) {
  return bm::quantile(bm::complement(bm::students_t_distribution<double, TPolicy>(ADf), AP));
}

// ---- Beta ------------------------------------------------------------------------------

void DoBetaDist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  // Both the older and the newer id arrive here, and the argument count alone cannot tell them
  // apart: five arguments are two bounds for one and a flag with one bound for the other.
  const bool newer = ACall.FuncId == kFuncBetaDist;
  // The bounds follow the flag of BETA.DIST: one position further.
  const int32_t bounds = ACall.ArgCount - (newer ? 4 : 3);
  double lower = 0.0, upper = 1.0, beta = 0.0, alpha = 0.0, x = 0.0;
  // The older id has no flag, so this default makes it cumulative.
  bool cumulative = true;
  // An optional argument is popped only when the count shows it is there; popping it regardless
  // would take beta for a bound. The older id with 4 arguments has bounds = 1, so lower is read
  // and upper stays 1.
  if (bounds >= 2 && !PopNumber(stack, upper)) return;
  if (bounds >= 1 && !PopNumber(stack, lower)) return;
  if (newer && !stack.PopResBoolean(cumulative)) return;
  if (!PopNumber(stack, beta) || !PopNumber(stack, alpha) || !PopNumber(stack, x)) return;
  // lower < upper has to be strict because the width is a divisor below.
  if (!Require(stack, lower < upper && x >= lower && x <= upper && alpha > 0.0 && beta > 0.0)) return;
  PushBoost(stack, [&] {
    const double width = upper - lower;
    // Keeps y inside 0 to 1, the range the incomplete beta function admits, whatever the
    // arithmetic before it rounds to.
    const double y = std::min(1.0, std::max(0.0, (x - lower) / width));
    if (cumulative) return bm::ibeta(alpha, beta, y, TPolicy());
    // Stretching the unit interval to this width lowers the density by the same factor: with alpha
    // = beta = 1 on 0 to 4 it is 1/4 everywhere.
    return bm::ibeta_derivative(alpha, beta, y, TPolicy()) / width;
  });
}

void DoBeta_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double lower = 0.0, upper = 1.0, beta = 0.0, alpha = 0.0, p = 0.0;
  // The upper bound is the fifth argument and the lower the fourth, so with four arguments only
  // lower is read and upper keeps its default of 1.
  if (ACall.ArgCount >= 5 && !PopNumber(stack, upper)) return;
  if (ACall.ArgCount >= 4 && !PopNumber(stack, lower)) return;
  if (!PopNumber(stack, beta) || !PopNumber(stack, alpha) || !PopNumber(stack, p)) return;
  if (!Require(stack, IsProbability(p) && lower < upper && alpha > 0.0 && beta > 0.0)) return;
  // The quantile on 0 to 1 is mapped onto the bounds: with alpha = beta = 1, p = 0.5 and bounds 2
  // and 6 the result is 2 + 4·0.5 = 4.
  PushBoost(stack, [&] { return lower + (upper - lower) * bm::ibeta_inv(alpha, beta, p, TPolicy()); });
}

// ---- Binomial, negative binomial, hypergeometric, Poisson -------------------------------

void DoBinom_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double p = 0.0, trials = 0.0, successes = 0.0;
  // The reads run from the last argument to the first, and || stops at the first one that fails,
  // leaving its error as the result.
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, p) || !PopWholeArg(stack, trials) ||
      !PopWholeArg(stack, successes))
    return;
  // successes >= 0 together with trials >= successes also rules out negative trials. Zero trials
  // are admitted, with zero successes as the sole outcome.
  if (!Require(stack, successes >= 0.0 && trials >= successes && trials <= kMaxWhole && IsProbability(p))) return;
  PushBoost(stack, [&] {
    const bm::binomial_distribution<double, TPolicy> dist(trials, p);
    return cumulative ? bm::cdf(dist, successes) : bm::pdf(dist, successes);
  });
}

void DoBinom_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double alpha = 0.0, p = 0.0, trials = 0.0;
  if (!PopNumber(stack, alpha) || !PopNumber(stack, p) || !PopWholeArg(stack, trials)) return;
  if (!Require(stack, trials >= 0.0 && trials <= kMaxWhole && IsProbability(p) && IsProbability(alpha))) return;
  PushBoost(stack, [&] {
    const bm::binomial_distribution<double, TPolicy> dist(trials, p);
    // This test must come before the next one: with p = 0 the whole mass lies at 0, so even alpha
    // = 1 has to answer 0 and not trials.
    if (alpha <= bm::cdf(dist, 0.0)) return 0.0;
    // With alpha = 1 only the full count reaches the probability, and with p = 1 every trial
    // succeeds. Neither case needs the search.
    if (alpha >= 1.0 || p >= 1.0) return trials;
    // The library's search lands next to the answer; the answer is the
    // smallest count whose cumulative probability reaches alpha.
    double k = std::min(trials, std::max(0.0, std::floor(bm::quantile(dist, alpha))));
    while (k > 0.0 && bm::cdf(dist, k - 1.0) >= alpha) k -= 1.0;
    while (k < trials && bm::cdf(dist, k) < alpha) k += 1.0;
    // With 2 trials and p = 0.5 the cumulative values are 0.25, 0.75 and 1, so alpha = 0.6 gives
    // 1. The two loops stop at 0 and at trials, so k stays a possible count.
    return k;
  });
}

void DoNegbinom_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double p = 0.0, successes = 0.0, failures = 0.0;
  // With three arguments there is no flag, and the default of false gives the probability of
  // exactly that many failures.
  if (ACall.ArgCount >= 4 && !stack.PopResBoolean(cumulative)) return;
  if (!PopNumber(stack, p) || !PopWholeArg(stack, successes) || !PopWholeArg(stack, failures)) return;
  if (!Require(stack, successes >= 1.0 && failures >= 0.0 && IsProbability(p) && successes <= kMaxWhole &&
                          failures <= kMaxWhole))
    return;
  PushBoost(stack, [&] {
    // The chance of at most f failures before success number s is the regularized incomplete beta
    // function I_p(s, f + 1). For s = 1 and f = 0 it is I_p(1, 1) = p.
    if (cumulative) return bm::ibeta(successes, failures + 1.0, p, TPolicy());
    // Within the table of factorials the product C(f + s - 1, f)·p^s·(1 -
    // p)^f is exact to the last bits (p itself for no failure and one
    // success); beyond, the derivative of the incomplete beta function.
    if (successes + failures - 1.0 <= bm::max_factorial<double>::value)
      return bm::binomial_coefficient<double>(static_cast<unsigned>(successes + failures - 1.0),
                                              static_cast<unsigned>(failures), TPolicy()) *
             std::pow(p, successes) * std::pow(1.0 - p, failures);
    // The derivative is p^(s-1)·(1 - p)^f / B(s, f + 1), and 1/B(s, f + 1) equals (s + f)·C(s + f
    // - 1, f). Multiplying by p/(s + f) therefore leaves the same product as above without forming
    // huge factorials.
    return p / (successes + failures) * bm::ibeta_derivative(successes, failures + 1.0, p, TPolicy());
  });
}

void DoHypgeom_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double population = 0.0, popSuccesses = 0.0, sample = 0.0, sampleSuccesses = 0.0;
  if (ACall.ArgCount >= 5 && !stack.PopResBoolean(cumulative)) return;
  if (!PopWholeArg(stack, population) || !PopWholeArg(stack, popSuccesses) || !PopWholeArg(stack, sample) ||
      !PopWholeArg(stack, sampleSuccesses))
    return;
  // The last condition is the least obvious: a sample larger than the number of non-successes must
  // contain some successes. With population 10, 8 successes in it and a sample of 5, at least 5 -
  // 2 = 3 are drawn. The limits also keep the casts to unsigned below within range.
  if (!Require(stack, sampleSuccesses >= 0.0 && sample > 0.0 && population <= kMaxWhole && sample <= population &&
                          popSuccesses > 0.0 && popSuccesses <= population && sampleSuccesses <= sample &&
                          sampleSuccesses <= popSuccesses &&
                          sampleSuccesses >= sample - (population - popSuccesses)))
    return;
  PushBoost(stack, [&] {
    // The library takes the successes in the population first, then the sample size, then the
    // population; a swapped pair would still compile.
    const bm::hypergeometric_distribution<double, TPolicy> dist(static_cast<unsigned>(popSuccesses),
                                                                static_cast<unsigned>(sample),
                                                                static_cast<unsigned>(population));
    const double p = cumulative ? bm::cdf(dist, sampleSuccesses) : bm::pdf(dist, sampleSuccesses);
    // Rounding in the library's result must not show as a probability outside 0 to 1.
    return std::min(1.0, std::max(0.0, p));
  });
}

void DoPoisson_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double mean = 0.0, x = 0.0;
  // x is a count and is truncated; the mean keeps its fraction.
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, mean) || !PopWholeArg(stack, x)) return;
  if (!Require(stack, x >= 0.0 && mean >= 0.0)) return;
  PushBoost(stack, [&] {
    // With a mean of 0 the whole mass lies at 0: the cumulative value is 1 for any admitted x, the
    // single probability 1 at x = 0 and 0 elsewhere.
    if (mean == 0.0) return cumulative || x == 0.0 ? 1.0 : 0.0;
    // At x = 0 the cumulative and the single probability are the same, so the flag does not
    // matter.
    if (x == 0.0) return std::exp(-mean);
    // The sum of the Poisson terms from 0 to x equals the upper incomplete gamma function Q(x + 1,
    // mean), so the time does not depend on adding x terms here.
    if (cumulative) return bm::gamma_q(x + 1.0, mean, TPolicy());
    // This derivative is mean^x·e^-mean / x!; for mean 2 and x = 1 it is 2·e^-2, about 0.271.
    return bm::gamma_p_derivative(x + 1.0, mean, TPolicy());
  });
}

// ---- Chi-squared, exponential, F, gamma ----------------------------------------------

// x and the degrees of freedom of the chi-squared functions, read and checked.
static bool PopChiArgs(TValueStack& AStack, double& AX, double& ADegrees, bool AProbability) {
  if (!PopWholeArg(AStack, ADegrees) || !PopNumber(AStack, AX)) return false;
  // The inverse functions pass a probability through AX, the others a value of the distribution,
  // which has no mass below 0.
  const bool xOk = AProbability ? IsProbability(AX) : AX >= 0.0;
  return Require(AStack, xOk && ADegrees >= 1.0 && ADegrees <= kMaxChiDegrees);
}

void DoChisq_Dist_rt(TXLSFuncCall& ACall) {
  double x = 0.0, k = 0.0;
  if (!PopChiArgs(ACall.Stack, x, k, false)) return;
  // The upper tail is Q(k/2, x/2). For k = 2 and x = 2 that is e^-1, about 0.368.
  PushBoost(ACall.Stack, [&] { return bm::gamma_q(k / 2.0, x / 2.0, TPolicy()); });
}

void DoChisq_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double x = 0.0, k = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopChiArgs(stack, x, k, false)) return;
  PushBoost(stack, [&] {
    if (cumulative) return bm::gamma_p(k / 2.0, x / 2.0, TPolicy());
    return bm::pdf(bm::chi_squared_distribution<double, TPolicy>(k), x);
  });
}

void DoChi_Inv_RT(TXLSFuncCall& ACall) {
  double p = 0.0, k = 0.0;
  if (!PopChiArgs(ACall.Stack, p, k, true)) return;
  // Here p is the upper tail. The inverse yields x/2, hence the factor 2.
  PushBoost(ACall.Stack, [&] { return 2.0 * bm::gamma_q_inv(k / 2.0, p, TPolicy()); });
}

void DoChiSq_Inv(TXLSFuncCall& ACall) {
  double p = 0.0, k = 0.0;
  if (!PopChiArgs(ACall.Stack, p, k, true)) return;
  // The same inversion for the lower tail, so p here matches 1 - p in DoChi_Inv_RT.
  PushBoost(ACall.Stack, [&] { return 2.0 * bm::gamma_p_inv(k / 2.0, p, TPolicy()); });
}

void DoExpon_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double lambda = 0.0, x = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, lambda) || !PopNumber(stack, x)) return;
  if (!Require(stack, x >= 0.0 && lambda > 0.0)) return;
  PushBoost(stack, [&] {
    // expm1 keeps the digits for a small product: at lambda·x = 1e-20, 1 - exp(-lambda·x) would
    // round to 0, while this gives 1e-20.
    return cumulative ? -bm::expm1(-lambda * x, TPolicy()) : lambda * std::exp(-lambda * x);
  });
}

// The degrees of freedom of the F functions (df2 read first), truncated; 1
// to the largest 32-bit integer.
static bool PopFDegrees(TValueStack& AStack, double& ADf1, double& ADf2) {
  return PopWholeArg(AStack, ADf2) && PopWholeArg(AStack, ADf1);
}

// Kept apart from PopFDegrees because x or p is still to be read after the degrees: an error in
// that argument is reported ahead of degrees out of range.
static bool FDegreesOk(double ADf1, double ADf2) {
  return ADf1 >= 1.0 && ADf2 >= 1.0 && ADf1 <= kMaxWhole && ADf2 <= kMaxWhole;
}

void DoF_dist_RT(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double df1 = 0.0, df2 = 0.0, x = 0.0;
  if (!PopFDegrees(stack, df1, df2) || !PopNumber(stack, x)) return;
  if (!Require(stack, x >= 0.0 && FDegreesOk(df1, df2))) return;
  PushBoost(stack, [&] { return FDist(df1, df2, x); });
}

void DoF_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double df1 = 0.0, df2 = 0.0, x = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopFDegrees(stack, df1, df2) || !PopNumber(stack, x)) return;
  if (!Require(stack, x >= 0.0 && FDegreesOk(df1, df2))) return;
  PushBoost(stack, [&] {
    const bm::fisher_f_distribution<double, TPolicy> dist(df1, df2);
    return cumulative ? bm::cdf(dist, x) : bm::pdf(dist, x);
  });
}

void DoF_Inv_RT(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double df1 = 0.0, df2 = 0.0, p = 0.0;
  if (!PopFDegrees(stack, df1, df2) || !PopNumber(stack, p)) return;
  if (!Require(stack, IsProbability(p) && FDegreesOk(df1, df2))) return;
  PushBoost(stack, [&] {
    // The complement makes p the upper tail, so this undoes FDist; DoF_Inv takes p as the lower
    // tail.
    return bm::quantile(bm::complement(bm::fisher_f_distribution<double, TPolicy>(df1, df2), p));
  });
}

void DoF_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double df1 = 0.0, df2 = 0.0, p = 0.0;
  if (!PopFDegrees(stack, df1, df2) || !PopNumber(stack, p)) return;
  if (!Require(stack, IsProbability(p) && FDegreesOk(df1, df2))) return;
  PushBoost(stack, [&] { return bm::quantile(bm::fisher_f_distribution<double, TPolicy>(df1, df2), p); });
}

void DoGamma_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double beta = 0.0, alpha = 0.0, x = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, beta) || !PopNumber(stack, alpha) ||
      !PopNumber(stack, x))
    return;
  if (!Require(stack, x >= 0.0 && alpha > 0.0 && beta > 0.0)) return;
  PushBoost(stack, [&] {
    // beta is a scale, not a rate: x is divided by it.
    if (cumulative) return bm::gamma_p(alpha, x / beta, TPolicy());
    // The change of scale divides the density once more by beta: alpha = 1, beta = 2 and x = 2
    // give e^-1 / 2, about 0.184.
    return bm::gamma_p_derivative(alpha, x / beta, TPolicy()) / beta;
  });
}

void DoGamma_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double beta = 0.0, alpha = 0.0, p = 0.0;
  if (!PopNumber(stack, beta) || !PopNumber(stack, alpha) || !PopNumber(stack, p)) return;
  if (!Require(stack, IsProbability(p) && alpha > 0.0 && beta > 0.0)) return;
  PushBoost(stack, [&] { return beta * bm::gamma_p_inv(alpha, p, TPolicy()); });
}

void DoGammaln_Precise(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0;
  if (!PopNumber(stack, x)) return;
  // The library's lgamma also accepts negative values that are not whole, so this check is what
  // limits the function to positive x.
  if (!Require(stack, x > 0.0)) return;
  // Working with the logarithm avoids the overflow of gamma itself: gamma(200) does not fit a
  // double, its logarithm is about 857.9.
  PushBoost(stack, [&] { return bm::lgamma(x, TPolicy()); });
}

// ---- Normal and lognormal --------------------------------------------------------------

void DoNorm_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double sigma = 0.0, mu = 0.0, x = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, sigma) || !PopNumber(stack, mu) ||
      !PopNumber(stack, x))
    return;
  if (!Require(stack, sigma > 0.0)) return;
  PushBoost(stack, [&] {
    const double z = (x - mu) / sigma;
    // The density is taken per unit of x, hence the division by sigma: x = 12, mu = 10 and sigma =
    // 2 give z = 1 and 0.3989·0.6065 / 2, about 0.121.
    return cumulative ? NormSDist(z) : kInvSqrt2Pi * std::exp(-0.5 * z * z) / sigma;
  });
}

void DoNorm_S_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = true;
  double z = 0.0;
  // A call with z alone is cumulative, by the default above.
  if (ACall.ArgCount >= 2 && !stack.PopResBoolean(cumulative)) return;
  if (!PopNumber(stack, z)) return;
  PushBoost(stack, [&] { return cumulative ? NormSDist(z) : kInvSqrt2Pi * std::exp(-0.5 * z * z); });
}

void DoNorm_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double sigma = 0.0, mu = 0.0, p = 0.0;
  if (!PopNumber(stack, sigma) || !PopNumber(stack, mu) || !PopNumber(stack, p)) return;
  // The ends 0 and 1 are excluded because the normal quantile is infinite there.
  if (!Require(stack, p > 0.0 && p < 1.0 && sigma > 0.0)) return;
  PushBoost(stack, [&] { return mu + sigma * NormSInv(p); });
}

void DoNorm_S_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double p = 0.0;
  if (!PopNumber(stack, p)) return;
  if (!Require(stack, p > 0.0 && p < 1.0)) return;
  PushBoost(stack, [&] { return NormSInv(p); });
}

void DoLognorm_dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = true;
  double sigma = 0.0, mu = 0.0, x = 0.0;
  if (ACall.ArgCount >= 4 && !stack.PopResBoolean(cumulative)) return;
  if (!PopNumber(stack, sigma) || !PopNumber(stack, mu) || !PopNumber(stack, x)) return;
  // x must be positive for its logarithm, and the density also divides by x.
  if (!Require(stack, sigma > 0.0 && x > 0.0)) return;
  PushBoost(stack, [&] {
    const double z = (std::log(x) - mu) / sigma;
    // The extra division by x is the derivative of log(x), since z is formed from the logarithm.
    return cumulative ? NormSDist(z) : kInvSqrt2Pi * std::exp(-0.5 * z * z) / sigma / x;
  });
}

// One body can serve both ids because it goes by the argument count: three arguments leave the
// result cumulative.
void DoLognormdist(TXLSFuncCall& ACall) { DoLognorm_dist(ACall); }

void DoLognorm_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double sigma = 0.0, mu = 0.0, p = 0.0;
  if (!PopNumber(stack, sigma) || !PopNumber(stack, mu) || !PopNumber(stack, p)) return;
  if (!Require(stack, p > 0.0 && p < 1.0 && sigma > 0.0)) return;
  // The logarithm of the variable is normal, so its quantile is found first and then raised; p =
  // 0.5 gives e^mu.
  PushBoost(stack, [&] { return std::exp(mu + sigma * NormSInv(p)); });
}

// ---- Student t ---------------------------------------------------------------------------

static bool PopTArgs(TValueStack& AStack, double& AX, double& ADegrees) {
  // AX carries a value of t for the distributions and a probability for the inverses, so its range
  // is left to the caller.
  return PopWholeArg(AStack, ADegrees) && PopNumber(AStack, AX);
}

static bool TDegreesOk(double ADegrees) { return ADegrees >= 1.0 && ADegrees <= kMaxWhole; }

void DoT_Dist_RT(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0, k = 0.0;
  if (!PopTArgs(stack, x, k) || !Require(stack, TDegreesOk(k))) return;
  // By symmetry the tail above x equals the probability below -x, which keeps the digits that 1 -
  // cdf would lose. A negative x is admitted and gives more than 0.5.
  PushBoost(stack, [&] { return TDistCdf(-x, k); });
}

void DoT_Dist_2T(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0, k = 0.0;
  // A negative x is refused: doubling its tail would give more than 1. At x = 0 the result is
  // 2·0.5 = 1.
  if (!PopTArgs(stack, x, k) || !Require(stack, x >= 0.0 && TDegreesOk(k))) return;
  PushBoost(stack, [&] { return 2.0 * TDistCdf(-x, k); });
}

void DoTDist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double tails = 0.0, x = 0.0, k = 0.0;
  if (!PopWholeArg(stack, tails) || !PopTArgs(stack, x, k)) return;
  if (!Require(stack, (tails == 1.0 || tails == 2.0) && x >= 0.0 && TDegreesOk(k))) return;
  // The number of tails, 1 or 2 after truncation, serves directly as the factor.
  PushBoost(stack, [&] { return tails * TDistCdf(-x, k); });
}

void DoT_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double x = 0.0, k = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopTArgs(stack, x, k)) return;
  if (!Require(stack, TDegreesOk(k))) return;
  PushBoost(stack, [&] {
    const bm::students_t_distribution<double, TPolicy> dist(k);
    return cumulative ? bm::cdf(dist, x) : bm::pdf(dist, x);
  });
}

void DoT_Inv_2T(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double p = 0.0, k = 0.0;
  if (!PopTArgs(stack, p, k) || !Require(stack, p > 0.0 && p <= 1.0 && TDegreesOk(k))) return;
  // Half of p lies in each tail: p = 0.05 with 10 degrees leaves 0.025 above, at about 2.228. For
  // p = 1 the two tails meet at the centre, and 0 is returned exactly.
  PushBoost(stack, [&] { return p == 1.0 ? 0.0 : TInvUpper(p / 2.0, k); });
}

void DoT_Inv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double p = 0.0, k = 0.0;
  if (!PopTArgs(stack, p, k) || !Require(stack, p > 0.0 && p < 1.0 && TDegreesOk(k))) return;
  // p is the lower tail here, so a p below 0.5 gives a negative t, unlike DoT_Inv_2T.
  PushBoost(stack, [&] { return bm::quantile(bm::students_t_distribution<double, TPolicy>(k), p); });
}

// ---- Weibull, Fisher, error function -----------------------------------------------------

void DoWeibull_Dist(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  bool cumulative = false;
  double beta = 0.0, alpha = 0.0, x = 0.0;
  if (!stack.PopResBoolean(cumulative) || !PopNumber(stack, beta) || !PopNumber(stack, alpha) ||
      !PopNumber(stack, x))
    return;
  if (!Require(stack, x >= 0.0 && alpha > 0.0 && beta > 0.0)) return;
  PushBoost(stack, [&] {
    const double power = std::pow(x / beta, alpha);
    // As for the exponential distribution, expm1 keeps the digits of 1 - e^-power when power is
    // tiny.
    if (cumulative) return -bm::expm1(-power, TPolicy());
    // At x = 0 the density is 0 for a shape above 1, 1/beta at 1 and
    // infinite (#NUM!) below.
    return alpha / beta * std::pow(x / beta, alpha - 1.0) * std::exp(-power);
  });
}

void DoFisher(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0;
  // At -1 and 1 the logarithm below would be infinite, so both ends are excluded.
  if (!PopNumber(stack, x) || !Require(stack, x > -1.0 && x < 1.0)) return;
  // This is the inverse of tanh: x = 0.5 gives half of ln 3, about 0.549.
  stack.Push(0.5 * std::log((1.0 + x) / (1.0 - x)));
}

void DoFisherInv(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double y = 0.0;
  if (!PopNumber(stack, y)) return;
  // tanh(y) = (e^2y - 1) / (e^2y + 1), without the overflow of e^2y.
  stack.Push(std::tanh(y));
}

void DoErfc(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0;
  if (!PopNumber(stack, x)) return;
  // Computed directly and not as 1 - erf(x): at x = 10 erf rounds to 1, while the true value is
  // about 2e-45.
  PushBoost(stack, [&] { return bm::erfc(x, TPolicy()); });
}

void DoErfc_Precise(TXLSFuncCall& ACall) { DoErfc(ACall); }

void DoErf_Precise(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  double x = 0.0;
  if (!PopNumber(stack, x)) return;
  PushBoost(stack, [&] { return bm::erf(x, TPolicy()); });
}

// Two ids that share a handler differ only where the handler looks at FuncId or ArgCount. Some
// constants differ by a single capital letter and yet need different handlers, so compare them
// letter by letter when changing a line.
void RegisterDistributionFunctions(TXLSFuncTable& ATable) {
  for (int32_t id : {kFuncBetadist, kFuncBetaDist}) ATable.Add(id, DoBetaDist);
  for (int32_t id : {kFuncBetainv, kFuncBetaInv}) ATable.Add(id, DoBeta_Inv);
  for (int32_t id : {kFuncBinomdist, kFuncBinomDist}) ATable.Add(id, DoBinom_Dist);
  for (int32_t id : {kFuncCritbinom, kFuncBinomInv}) ATable.Add(id, DoBinom_Inv);
  for (int32_t id : {kFuncChidist, kFuncChisqDistRT}) ATable.Add(id, DoChisq_Dist_rt);
  ATable.Add(kFuncChisqDist, DoChisq_Dist);
  for (int32_t id : {kFuncChiinv, kFuncChiInvRT}) ATable.Add(id, DoChi_Inv_RT);
  ATable.Add(kFuncChisqInv, DoChiSq_Inv);
  for (int32_t id : {kFuncExpondist, kFuncExponDist}) ATable.Add(id, DoExpon_Dist);
  // kFuncFdist is the upper tail, while kFuncFDist just below takes a flag and works from the
  // lower side. kFuncFinv and kFuncFInv are divided in the same way.
  for (int32_t id : {kFuncFdist, kFuncFDistRT}) ATable.Add(id, DoF_dist_RT);
  ATable.Add(kFuncFDist, DoF_Dist);
  for (int32_t id : {kFuncFinv, kFuncFInvRT}) ATable.Add(id, DoF_Inv_RT);
  ATable.Add(kFuncFInv, DoF_Inv);
  ATable.Add(kFuncFisher, DoFisher);
  ATable.Add(kFuncFisherinv, DoFisherInv);
  for (int32_t id : {kFuncGammadist, kFuncGammaDist}) ATable.Add(id, DoGamma_Dist);
  for (int32_t id : {kFuncGammainv, kFuncGammaInv}) ATable.Add(id, DoGamma_Inv);
  for (int32_t id : {kFuncGammaln, kFuncGammalnPrecise}) ATable.Add(id, DoGammaln_Precise);
  for (int32_t id : {kFuncHypgeomdist, kFuncHypgeomDist}) ATable.Add(id, DoHypgeom_Dist);
  ATable.Add(kFuncLognormdist, DoLognormdist);
  ATable.Add(kFuncLognormDist, DoLognorm_dist);
  for (int32_t id : {kFuncLoginv, kFuncLognormInv}) ATable.Add(id, DoLognorm_Inv);
  for (int32_t id : {kFuncNegbinomdist, kFuncNegbinomDist}) ATable.Add(id, DoNegbinom_Dist);
  for (int32_t id : {kFuncNormdist, kFuncNormDist}) ATable.Add(id, DoNorm_Dist);
  for (int32_t id : {kFuncNormsdist, kFuncNormSDist}) ATable.Add(id, DoNorm_S_Dist);
  for (int32_t id : {kFuncNorminv, kFuncNormInv}) ATable.Add(id, DoNorm_Inv);
  for (int32_t id : {kFuncNormsinv, kFuncNormSInv}) ATable.Add(id, DoNorm_S_Inv);
  for (int32_t id : {kFuncPoisson, kFuncPoissonDist}) ATable.Add(id, DoPoisson_Dist);
  // kFuncTdist takes the number of tails as its last argument, kFuncTDist a cumulative flag, so
  // exchanging their handlers would misread that argument.
  ATable.Add(kFuncTdist, DoTDist);
  ATable.Add(kFuncTDistRT, DoT_Dist_RT);
  ATable.Add(kFuncTDist2T, DoT_Dist_2T);
  ATable.Add(kFuncTDist, DoT_Dist);
  // kFuncTinv is two-tailed although its name has no sign of it; kFuncTInv is the lower-tail
  // inverse.
  for (int32_t id : {kFuncTinv, kFuncTInv2T}) ATable.Add(id, DoT_Inv_2T);
  ATable.Add(kFuncTInv, DoT_Inv);
  for (int32_t id : {kFuncWeibull, kFuncWeibullDist}) ATable.Add(id, DoWeibull_Dist);
  ATable.Add(kFuncErfc, DoErfc);
  ATable.Add(kFuncErfcPrecise, DoErfc_Precise);
  ATable.Add(kFuncErfPrecise, DoErf_Precise);
  // The paired and regression functions are added to the same table from here, so a caller of this
  // function must not register them again on its own.
  RegisterPairedFunctions(ATable);
  RegisterRegressionFunctions(ATable);
}

}  // namespace xls
