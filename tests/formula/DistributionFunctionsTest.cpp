// The probability distributions, paired data, statistical tests and
// regression: formula text compiled and evaluated through the formula
// service over a small workbook. Values are checked to the digits
// published for the functions' worked examples; error values exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "platform/Unicode.h"

namespace xls {
namespace {

struct TNumberCase {
  const char16_t* Formula;
  double Expected;
};

// Sheet1: A1:A10 3, 6, 7, 8, 6, 5, 4, 2, 1, 9; B1:B7 2, 3, 9, 1, 8, 7, 5
// and C1:C7 6, 5, 11, 7, 5, 4, 4 (the regression sample); D1:D4 1, "x", 3,
// 4 and E1:E4 2, 4, 6, 8 (a text in a pair); F1 #N/A.
struct TDistributionFunctions : test::TFormulaCaseFixture {
  TDistributionFunctions() {
    const double a[] = {3, 6, 7, 8, 6, 5, 4, 2, 1, 9};
    for (int i = 0; i < 10; ++i) Book.Num(u"A" + Num(i + 1), a[i]);
    const double b[] = {2, 3, 9, 1, 8, 7, 5}, c[] = {6, 5, 11, 7, 5, 4, 4};
    for (int i = 0; i < 7; ++i) {
      Book.Num(u"B" + Num(i + 1), b[i]);
      Book.Num(u"C" + Num(i + 1), c[i]);
    }
    Book.Num(u"D1", 1);
    Book.Str(u"D2", u"x");
    Book.Num(u"D3", 3);
    Book.Num(u"D4", 4);
    for (int i = 0; i < 4; ++i) Book.Num(u"E" + Num(i + 1), 2.0 * (i + 1));
    Book.Err(u"F1", errNA);
  }

  static std::u16string Num(int AValue) { return Utf8ToUtf16(std::to_string(AValue)); }

  // Each formula's value within a relative ATolerance of the expected one.
  void CheckNear(const std::vector<TNumberCase>& ACases, double ATolerance) {
    for (const TNumberCase& c : ACases) {
      const std::string got = Eval(c.Formula, u"Z1");
      char* end = nullptr;
      const double value = std::strtod(got.c_str(), &end);
      const bool number = end && *end == 0 && !got.empty();
      EXPECT_TRUE(number && std::fabs(value - c.Expected) <= ATolerance * std::max(1.0, std::fabs(c.Expected)))
          << U8(c.Formula) << " gives " << got << ", expected " << c.Expected;
    }
  }
};

TEST_F(TDistributionFunctions, PublishedExamples) {
  CheckNear(
      {
          {u"NORM.DIST(42,40,1.5,TRUE)", 0.908788780274132},
          {u"NORMDIST(42,40,1.5,FALSE)", 0.109340049783996},
          {u"NORM.S.DIST(1.333333,TRUE)", 0.908788726},
          // The flag is honoured: FALSE is the density.
          {u"NORM.S.DIST(1.333333,FALSE)", 0.164010148},
          {u"NORMSDIST(0)", 0.5},
          {u"NORM.INV(0.908789,40,1.5)", 42.000002},
          {u"NORM.INV(0.5,10,2)", 10},
          {u"NORMSINV(0.975)", 1.959963984540054},
          {u"BETA.DIST(2,8,10,TRUE,1,3)", 0.685470581},
          {u"BETA.DIST(2,8,10,FALSE,1,3)", 1.483764648},
          {u"BETADIST(2,8,10,1,3)", 0.685470581},
          {u"BETA.INV(0.685470581,8,10,1,3)", 2},
          {u"BETAINV(0.685470581,8,10,1,3)", 2},
          {u"BINOM.DIST(6,10,0.5,FALSE)", 0.205078125},
          {u"BINOMDIST(6,10,0.5,TRUE)", 0.828125},
          // Counts are truncated: 2 successes of 4 trials.
          {u"BINOMDIST(2.9,4.2,0.5,FALSE)", 0.375},
          {u"BINOM.INV(6,0.5,0.75)", 4},
          {u"CRITBINOM(10,0.5,0)", 0},
          {u"CRITBINOM(10,0.5,1)", 10},
          {u"CHISQ.DIST(0.5,1,TRUE)", 0.520499878},
          {u"CHISQ.DIST(2,3,FALSE)", 0.207553749},
          {u"CHIDIST(18.307,10)", 0.0500006},
          {u"CHIDIST(0,5)", 1},
          // Degrees of freedom are truncated: 2.7 counts as 2.
          {u"CHIDIST(3,2.7)", 0.22313016014843},
          {u"CHIINV(0.050001,10)", 18.306973},
          {u"CHISQ.INV(0.93,1)", 3.283020287},
          {u"EXPON.DIST(0.2,10,TRUE)", 0.864664717},
          {u"EXPONDIST(0.2,10,FALSE)", 1.353352832},
          {u"F.DIST(15.2069,6,4,TRUE)", 0.99},
          {u"F.DIST(15.2069,6,4,FALSE)", 0.0012238},
          {u"FDIST(15.2069,6,4)", 0.01},
          {u"FDIST(0,3,4)", 1},
          {u"FINV(0.01,6,4)", 15.20686486},
          {u"F.INV(0.01,6,4)", 0.109309},
          {u"FISHER(0.75)", 0.972955075},
          {u"FISHERINV(0.972955)", 0.75},
          {u"FISHERINV(0)", 0},
          {u"FISHERINV(1000)", 1},
          {u"GAMMA.DIST(10.00001131,9,2,FALSE)", 0.032639},
          {u"GAMMADIST(10.00001131,9,2,TRUE)", 0.068094},
          {u"GAMMAINV(0.068094,9,2)", 10.0000112},
          {u"GAMMALN(4)", 1.791759469228055},
          {u"GAMMALN(1)", 0},
          // Beyond the overflow of the gamma function its logarithm is finite.
          {u"GAMMALN.PRECISE(200)", 857.933669825857},
          {u"HYPGEOM.DIST(1,4,8,20,TRUE)", 0.465428277},
          {u"HYPGEOM.DIST(1,4,8,20,FALSE)", 0.363261094},
          // The four-argument form is the probability of one outcome.
          {u"HYPGEOMDIST(1,4,8,20)", 0.363261094},
          // A population beyond 170 (no table of factorials).
          {u"HYPGEOM.DIST(50,100,500,1000,FALSE)", 0.083892092092813},
          {u"LOGNORM.DIST(4,3.5,1.2,TRUE)", 0.0390836},
          {u"LOGNORM.DIST(4,3.5,1.2,FALSE)", 0.0176176},
          {u"LOGNORMDIST(1,0,1)", 0.5},
          {u"LOGINV(0.039084,3.5,1.2)", 4.0000252},
          {u"NEGBINOM.DIST(10,5,0.25,TRUE)", 0.3135141},
          {u"NEGBINOM.DIST(10,5,0.25,FALSE)", 0.0550487},
          // The three-argument form is the probability of one outcome.
          {u"NEGBINOMDIST(10,5,0.25)", 0.0550487},
          {u"POISSON.DIST(2,5,TRUE)", 0.124652},
          {u"POISSON(2,5,FALSE)", 0.084224},
          {u"POISSON(0,2,FALSE)", 0.135335283236613},
          {u"POISSON(2,0,TRUE)", 1},
          {u"T.DIST(60,1,TRUE)", 0.99469533},
          {u"T.DIST(8,3,FALSE)", 0.00073691},
          // Negative t are admitted by both forms of T.DIST.
          {u"T.DIST(-1,1,TRUE)", 0.25},
          {u"T.DIST.2T(1.959999998,60)", 0.054644930},
          {u"T.DIST.2T(1,1)", 0.5},
          {u"T.DIST.RT(1.959999998,60)", 0.027322465},
          {u"TDIST(1.959999998,60,2)", 0.054644930},
          {u"T.INV(0.75,2)", 0.8164966},
          {u"T.INV.2T(0.546449,60)", 0.606533},
          {u"TINV(0.05,10)", 2.228138852},
          {u"WEIBULL.DIST(105,20,100,TRUE)", 0.92958139},
          {u"WEIBULL(105,20,100,FALSE)", 0.035588},
          {u"WEIBULL(0,2,1,FALSE)", 0},
          {u"GAMMADIST(0,2,3,FALSE)", 0},
          {u"ERF.PRECISE(1)", 0.842700793},
          {u"ERFC(1)", 0.157299207},
          {u"ERFC.PRECISE(-1)", 1.842700793},
      },
      1e-6);
}

// Every validation bound: the first value inside is a number, the first
// outside #NUM! (or the error shown).
TEST_F(TDistributionFunctions, DomainErrors) {
  Check({
      {u"NORMSINV(0)", u"Z1", "#NUM!"},
      {u"NORMSINV(1)", u"Z1", "#NUM!"},
      {u"NORM.INV(0,0,1)", u"Z1", "#NUM!"},
      {u"NORM.INV(1,0,1)", u"Z1", "#NUM!"},
      {u"NORM.DIST(1,0,-1,TRUE)", u"Z1", "#NUM!"},
      {u"NORM.DIST(1,0,0,TRUE)", u"Z1", "#NUM!"},
      {u"CHIDIST(3,0.5)", u"Z1", "#NUM!"},
      {u"CHIDIST(-1,2)", u"Z1", "#NUM!"},
      {u"CHIDIST(1,1E+300)", u"Z1", "#NUM!"},
      {u"CHIINV(0,2)", u"Z1", "#NUM!"},
      {u"CHIINV(1,2)", u"Z1", "0"},
      {u"CHISQ.INV(0,2)", u"Z1", "0"},
      {u"CHISQ.INV(1,2)", u"Z1", "#NUM!"},
      {u"CHISQ.DIST(0,1,FALSE)", u"Z1", "#NUM!"},
      {u"CHISQ.DIST(0,2,FALSE)", u"Z1", "0.5"},
      {u"CHISQ.DIST(0,3,FALSE)", u"Z1", "0"},
      {u"BINOMDIST(3,2,0.5,TRUE)", u"Z1", "#NUM!"},
      {u"BINOMDIST(-1,2,0.5,TRUE)", u"Z1", "#NUM!"},
      {u"BINOMDIST(1,2,1.5,TRUE)", u"Z1", "#NUM!"},
      {u"BINOM.INV(-1,0.5,0.5)", u"Z1", "#NUM!"},
      {u"BINOM.INV(10,0.5,1.1)", u"Z1", "#NUM!"},
      {u"EXPONDIST(1,0,TRUE)", u"Z1", "#NUM!"},
      {u"EXPONDIST(-1,1,TRUE)", u"Z1", "#NUM!"},
      {u"F.DIST(-1,3,4,TRUE)", u"Z1", "#NUM!"},
      {u"F.DIST(0,1,4,FALSE)", u"Z1", "#NUM!"},
      {u"FDIST(2,0,4)", u"Z1", "#NUM!"},
      {u"FDIST(2,3,1E+300)", u"Z1", "#NUM!"},
      {u"FINV(0,3,4)", u"Z1", "#NUM!"},
      {u"FINV(1,3,4)", u"Z1", "0"},
      {u"F.INV(1,3,4)", u"Z1", "#NUM!"},
      {u"FISHER(1)", u"Z1", "#NUM!"},
      {u"FISHER(-1)", u"Z1", "#NUM!"},
      {u"GAMMALN(0)", u"Z1", "#NUM!"},
      {u"GAMMADIST(1,0,1,TRUE)", u"Z1", "#NUM!"},
      {u"GAMMADIST(1,1,0,TRUE)", u"Z1", "#NUM!"},
      {u"GAMMAINV(1,2,3)", u"Z1", "#NUM!"},
      {u"GAMMAINV(0,2,3)", u"Z1", "0"},
      {u"HYPGEOM.DIST(5,4,8,20,TRUE)", u"Z1", "#NUM!"},
      {u"HYPGEOM.DIST(1,4,21,20,TRUE)", u"Z1", "#NUM!"},
      {u"HYPGEOMDIST(0,15,8,20)", u"Z1", "#NUM!"},
      {u"LOGNORM.DIST(0,0,1,TRUE)", u"Z1", "#NUM!"},
      {u"LOGINV(1,0,1)", u"Z1", "#NUM!"},
      {u"NEGBINOM.DIST(1,0,0.5,TRUE)", u"Z1", "#NUM!"},
      {u"NEGBINOMDIST(-1,1,0.5)", u"Z1", "#NUM!"},
      {u"POISSON(-1,2,TRUE)", u"Z1", "#NUM!"},
      {u"POISSON(1,-2,TRUE)", u"Z1", "#NUM!"},
      {u"TDIST(1,1,3)", u"Z1", "#NUM!"},
      {u"TDIST(-1,1,1)", u"Z1", "#NUM!"},
      {u"T.DIST.2T(-1,1)", u"Z1", "#NUM!"},
      {u"T.DIST(0,0,FALSE)", u"Z1", "#NUM!"},
      {u"T.DIST(0,0,TRUE)", u"Z1", "#NUM!"},
      {u"T.INV(0,2)", u"Z1", "#NUM!"},
      {u"T.INV(1,2)", u"Z1", "#NUM!"},
      {u"T.INV.2T(0,2)", u"Z1", "#NUM!"},
      {u"T.INV.2T(1,2)", u"Z1", "0"},
      {u"TINV(0.5,0)", u"Z1", "#NUM!"},
      {u"T.DIST.RT(1,1E+300)", u"Z1", "#NUM!"},
      {u"WEIBULL(0,0.5,1,FALSE)", u"Z1", "#NUM!"},
      {u"WEIBULL(1,0,1,FALSE)", u"Z1", "#NUM!"},
      {u"BETADIST(2,8,10,1,1)", u"Z1", "#NUM!"},
      {u"BETADIST(0.5,0,10)", u"Z1", "#NUM!"},
      {u"BETADIST(4,8,10,1,3)", u"Z1", "#NUM!"},
      {u"BETAINV(0,8,10,5,10)", u"Z1", "5"},
      {u"BETAINV(-0.1,8,10)", u"Z1", "#NUM!"},
      {u"BETAINV(1,8,10,1,3)", u"Z1", "3"},
  });
}

// Arguments that read as no number: the read's error; a text that reads as
// NaN or an infinity, and the errors of the arguments, never a number.
TEST_F(TDistributionFunctions, BadArguments) {
  CheckNear({{u"T.INV(0.3,2147483647)", -0.524400512708041}}, 1e-9);
  Check({
      {u"NORMSDIST(\"x\")", u"Z1", "#VALUE!"},
      {u"NORMSDIST(F1)", u"Z1", "#N/A"},
      {u"NORM.DIST(\"nan\",0,1,TRUE)", u"Z1", "#VALUE!"},
      {u"T.DIST(1,2,\"x\")", u"Z1", "#VALUE!"},
      {u"BINOM.DIST(1,\"inf\",0.5,TRUE)", u"Z1", "#VALUE!"},
      // Huge but finite parameters end in bounded time with a value or #NUM!.
      {u"GAMMA.DIST(1E+300,1E+300,1,TRUE)", u"Z1", "0.5"},
  });
}

TEST_F(TDistributionFunctions, PairedData) {
  CheckNear(
      {
          {u"CORREL({1,2,3},{2,4,6})", 1},
          {u"PEARSON(B1:B7,C1:C7)", 0.240728460242825},
          {u"RSQ({1,2,3},{1,2,4})", 0.964285714285714},
          {u"SLOPE({2,4,6},{1,2,3})", 2},
          {u"INTERCEPT({2,4,6},{1,2,3})", 0},
          {u"FORECAST(4,{2,4,6},{1,2,3})", 8},
          {u"COVAR({1,2,3},{1,2,3})", 0.666666666666667},
          {u"COVARIANCE.S({1,2,3},{1,2,3})", 1},
          {u"STEYX(B1:B7,C1:C7)", 3.305718950210041},
          // Three pairs suffice.
          {u"STEYX({1,2,4},{1,2,3})", 0.408248290463863},
          // The pair whose x is a text is left out with its y (the three
          // left lie on a line).
          {u"CORREL(D1:D4,E1:E4)", 1},
          {u"COVAR(D1:D4,E1:E4)", 3.111111111111111},
          {u"PROB({1,2,3},{0.2,0.3,0.5},2)", 0.3},
          {u"PROB({1,2,3},{0.2,0.3,0.5},2,3)", 0.8},
      },
      1e-7);
  Check({
      {u"CORREL({1,1,1},{1,2,3})", u"Z1", "#DIV/0!"},
      {u"CORREL(A1:A3,B1:B4)", u"Z1", "#N/A"},
      {u"CORREL(A1:A3,5)", u"Z1", "#N/A"},
      // An error value in place of a range is the result.
      {u"SLOPE(NA(),A1:A3)", u"Z1", "#N/A"},
      {u"CORREL(A1:A3,1/0)", u"Z1", "#DIV/0!"},
      {u"RSQ(A1:A3,B1:B4)", u"Z1", "#N/A"},
      {u"STEYX({1,2},{1,2})", u"Z1", "#DIV/0!"},
      {u"SLOPE({1,2,3},{4,4,4})", u"Z1", "#DIV/0!"},
      {u"COVARIANCE.S({1},{1})", u"Z1", "#DIV/0!"},
      {u"PROB({1,2,3},{0.2,0.3,1.2},2)", u"Z1", "#NUM!"},
      // The probabilities must describe a whole distribution.
      {u"PROB({1,2,3},{0.2,0.3,0.4},2)", u"Z1", "#NUM!"},
      {u"PROB({1,2,3},{0.5,0.5},2)", u"Z1", "#N/A"},
  });
}

TEST_F(TDistributionFunctions, Tests) {
  CheckNear(
      {
          {u"T.TEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,1)", 0.196015785},
          {u"TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},2,2)", 0.191995887},
          {u"TTEST({3,4,5,8,9,1,2,4,5},{6,19,3,2,14,4,5,17,1},1,3)", 0.101146961684339},
          {u"F.TEST({6,7,9,15,21},{20,28,31,38,40})", 0.64831785},
          // Samples of different sizes.
          {u"FTEST({6,7,9,15,21,4},{20,28,31,38,40})", 0.629080908936420},
          // A tail far below the rounding of 1.
          {u"FTEST({1,2,3,4,5,6,7,8,9,10},{1,1000,1,1000,1,1000,1,1000,1,1000})/1E-19", 9.102634236606392},
          {u"Z.TEST(A1:A10,4)", 0.090574197},
          {u"ZTEST(A1:A10,6)", 0.863043},
          // A given sigma is used, whatever its value.
          {u"ZTEST(A1:A10,4,1000)", 0.498612279911458},
          {u"CHISQ.TEST({58,35;11,25;10,23},{45.35,47.65;17.56,18.44;16.09,16.91})", 0.000308192},
          // A one-column expected range of three cells: 2 degrees of freedom.
          {u"CHITEST({1;2;3},{2;2;2})", 0.60653066},
          {u"CONFIDENCE(0.05,2.5,50)", 0.692951912},
          {u"CONFIDENCE.NORM(0.05,1,100)", 0.195996398},
          {u"CONFIDENCE.T(0.05,1,50)", 0.284196855},
      },
      1e-5);
  Check({
      {u"TTEST({1,2,3},{2,3,4},2,4)", u"Z1", "#NUM!"},
      {u"TTEST({1,2,3},{2,3,4},3,2)", u"Z1", "#NUM!"},
      {u"TTEST({1,2,3},{2,3},2,1)", u"Z1", "#N/A"},
      {u"TTEST(A1:A3,F1,2,2)", u"Z1", "#N/A"},
      {u"FTEST({1,1,1},{1,2,3})", u"Z1", "#DIV/0!"},
      // Paired samples whose differences do not vary.
      {u"TTEST({1,2,3},{2,3,4},2,1)", u"Z1", "#DIV/0!"},
      {u"CHITEST({1;2;3},{2;0;2})", u"Z1", "#DIV/0!"},
      {u"CHITEST({1;2},{2;2;2})", u"Z1", "#N/A"},
      {u"CHITEST(Z1:Z3,Y1:Y3)", u"Z5", "#DIV/0!"},
      {u"ZTEST({1},1)", u"Z1", "#DIV/0!"},
      {u"ZTEST({1},1,2)", u"Z1", "#DIV/0!"},
      {u"ZTEST(F1,1)", u"Z1", "#N/A"},
      {u"CONFIDENCE(0,1,10)", u"Z1", "#NUM!"},
      {u"CONFIDENCE(0.05,0,10)", u"Z1", "#NUM!"},
      {u"CONFIDENCE(0.05,1,0.5)", u"Z1", "#NUM!"},
      {u"CONFIDENCE.T(0.05,1,1)", u"Z1", "#DIV/0!"},
  });
}

TEST_F(TDistributionFunctions, Regression) {
  // Known y alone: x is 1, 2, 3; a perfect fit has no residual.
  EXPECT_EQ(EvalArray(u"INDEX(LINEST({2,4,6},,TRUE,TRUE),0,1)", 25, 0, 4),
            (std::vector<std::string>{"2", "0", "1", "1.7e+308", "8"}));
  EXPECT_EQ(EvalArray(u"INDEX(LINEST({2,4,6},,TRUE,TRUE),0,2)", 25, 0, 4),
            (std::vector<std::string>{"0", "0", "0", "1", "0"}));
  CheckNear(
      {
          // Several variables: y = 2·x1 + 3·x2 + 1 exactly.
          {u"INDEX(LINEST({6;11;12;17;21},{1,1;2,2;1,3;2,4;4,4}),1,1)", 3},
          {u"INDEX(LINEST({6;11;12;17;21},{1,1;2,2;1,3;2,4;4,4}),1,2)", 2},
          {u"INDEX(LINEST({6;11;12;17;21},{1,1;2,2;1,3;2,4;4,4}),1,3)", 1},
          // Without intercept.
          {u"INDEX(LINEST({2,4,7},{1,2,3},FALSE),1,1)", 2.214285714285714},
          {u"INDEX(LINEST({2,4,7},{1,2,3},FALSE),1,2)", 0},
          {u"INDEX(LINEST(B1:B7,C1:C7,TRUE,TRUE),3,2)", 3.305718950210041},
          {u"INDEX(LOGEST({2,4,8},{1,2,3}),1,1)", 2},
          {u"INDEX(LOGEST({2,4,8},{1,2,3}),1,2)", 1},
          {u"INDEX(TREND({2,4,6},{1,2,3},{4,5}),1,2)", 10},
          {u"TREND({5,5,5})", 5},
          {u"GROWTH({2,4,8},{1,2,3},{4})", 16},
          // A variable that does not vary is left out: a level line through
          // the mean, for a single point too.
          {u"INDEX(LINEST({5,5,5}),1,1)", 0},
          {u"INDEX(LINEST({5,5,5}),1,2)", 5},
          {u"INDEX(LINEST({1,2,3},{4,4,4}),1,2)", 2},
          {u"TREND({1,2,3},{4,4,4})", 2},
          {u"TREND({7},{2},{9})", 7},
          // x2 = 2·x1 repeats x1: the larger, x2, is kept and x1 left out.
          {u"INDEX(LINEST({3;5;7;9},{1,2;2,4;3,6;4,8}),1,1)", 1},
          {u"INDEX(LINEST({3;5;7;9},{1,2;2,4;3,6;4,8}),1,2)", 0},
          {u"INDEX(LINEST({3;5;7;9},{1,2;2,4;3,6;4,8},TRUE,TRUE),4,2)", 2},
          // One point and nine variables without intercept: the largest
          // variable alone explains it (12 / 654 × 1).
          {u"TREND({12},{24;24;654;234;567;57;324;234;234},{5;45;1;45;4;23;3;4;5},FALSE)", 0.018348623853211},
      },
      1e-9);
  Check({
      {u"ROWS(LINEST({2,4,6}))", u"Z1", "1"},
      {u"ROWS(LINEST({2,4,6},,TRUE,TRUE))", u"Z1", "5"},
      {u"ROWS(LINEST({2,4,6},{1,2,3},FALSE,FALSE))", u"Z1", "1"},
      {u"COLUMNS(LINEST({6;11;12;17;21},{1,1;2,2;1,3;2,4;4,4},TRUE,TRUE))", u"Z1", "3"},
      {u"INDEX(LINEST({6;11;12;17;21},{1,1;2,2;1,3;2,4;4,4},TRUE,TRUE),3,3)", u"Z1", "#N/A"},
      {u"LINEST({1,2},{1,2,3})", u"Z1", "#REF!"},
      {u"LINEST({1,2;3,4},{1,2,3,4})", u"Z1", "#REF!"},
      {u"LINEST({1,2,3},{1,\"x\",3})", u"Z1", "#VALUE!"},
      {u"LINEST(,{1,2,3})", u"Z1", "#VALUE!"},
      {u"LINEST(F1:F3)", u"Z1", "#N/A"},
      {u"TREND(F1:F3)", u"Z1", "#N/A"},
      {u"LOGEST(F1:F3)", u"Z1", "#N/A"},
      {u"GROWTH(F1:F3)", u"Z1", "#N/A"},
      {u"LOGEST({1,-2,3})", u"Z1", "#NUM!"},
      {u"TREND({1,2,3},{4,4},{1})", u"Z1", "#REF!"},
  });
}

}  // namespace
}  // namespace xls
