// The distribution, test and regression functions against Gnumeric over a
// grid of parameters: each formula of the grid has a twin in Gnumeric's
// spelling (its R.* functions where the worksheet function has no name
// there), Gnumeric recalculates the twins (ssconvert --recalc), and the
// values must agree to a relative 1e-9. A disagreement is listed, with its
// reason, in distribution-gnumeric-differences.tsv.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

// One formula in two spellings. Both must denote the same value, because the results are compared
// directly.
struct TTwin {
  std::string Ours;
  std::string Gnumeric;
};

// Seventeen significant digits are enough to read back the same double, so both programs compute
// from identical arguments. The text may look odd for it: 0.05 becomes 0.050000000000000003.
std::string Num(double AValue) {
  std::ostringstream out;
  out.precision(17);
  out << AValue;
  return out.str();
}

// "F(a,b,c)" from a name and arguments.
std::string Call(const std::string& AName, const std::vector<std::string>& AArgs) {
  std::string text = AName + "(";
  // Arguments are joined with commas whatever the locale, and array constants are passed in as
  // finished text.
  for (size_t i = 0; i < AArgs.size(); ++i) text += (i ? "," : "") + AArgs[i];
  return text + ")";
}

// Builds the formulas in a fixed order. The test pairs results with formulas by position alone, so
// each entry must yield exactly one value. No formula may contain a double quote, since each is
// written as a quoted CSV field.
std::vector<TTwin> Grid() {
  std::vector<TTwin> grid;
  // For functions that both programs know under one name and with the same arguments; twin is for
  // those whose spelling differs.
  const auto same = [&](const std::string& AText) { grid.push_back({AText, AText}); };
  const auto twin = [&](const std::string& AOurs, const std::string& AGnumeric) { grid.push_back({AOurs, AGnumeric}); };
  // Reaches far into both tails, where inverse functions lose digits first. The ends 0 and 1 are
  // left to the block near the end, because there many inverses give an error.
  const std::vector<double> probabilities{1e-12, 0.001, 0.05, 0.3, 0.5, 0.77, 0.975, 0.999999};

  // Normal and lognormal.
  for (double x : {-8.0, -3.0, -0.5, 0.0, 1.7, 4.0})
    for (double m : {0.0, 1.5})
      for (double s : {0.5, 2.0}) {
        const std::vector<std::string> a{Num(x), Num(m), Num(s)};
        same(Call("NORMDIST", {Num(x), Num(m), Num(s), "TRUE"}));
        // The R functions follow a naming rule: D is the density, P the cumulative probability and
        // Q the quantile. FALSE as the last argument of NORM.DIST asks for the density, hence
        // R.DNORM.
        twin(Call("NORM.DIST", {Num(x), Num(m), Num(s), "FALSE"}), Call("R.DNORM", a));
      }
  for (double z : {-8.0, -1.5, 0.0, 0.3, 2.5, 6.0}) {
    same(Call("NORMSDIST", {Num(z)}));
    twin(Call("NORM.S.DIST", {Num(z), "FALSE"}), Call("R.DNORM", {Num(z), "0", "1"}));
  }
  for (double p : probabilities) {
    same(Call("NORMSINV", {Num(p)}));
    for (double m : {0.0, -2.0}) {
      same(Call("NORMINV", {Num(p), Num(m), "3"}));
      same(Call("LOGINV", {Num(p), Num(m), "0.7"}));
    }
  }
  // The x values stay above zero, as a lognormal variable has no logarithm at zero or below.
  for (double x : {0.1, 1.0, 2.5, 10.0})
    for (double m : {0.0, 1.0})
      for (double s : {0.5, 1.5}) {
        same(Call("LOGNORMDIST", {Num(x), Num(m), Num(s)}));
        twin(Call("LOGNORM.DIST", {Num(x), Num(m), Num(s), "FALSE"}), Call("R.DLNORM", {Num(x), Num(m), Num(s)}));
      }

  // Student t.
  for (double k : {1.0, 2.0, 5.0, 30.0, 1000.0}) {
    for (double x : {-3.0, -0.5, 0.0, 1.0, 2.5, 10.0}) {
      twin(Call("T.DIST", {Num(x), Num(k), "TRUE"}), Call("R.PT", {Num(x), Num(k)}));
      twin(Call("T.DIST", {Num(x), Num(k), "FALSE"}), Call("R.DT", {Num(x), Num(k)}));
      // The third argument FALSE asks R.PT for the upper tail, which is what T.DIST.RT returns.
      // Without it the twin would give the complement.
      twin(Call("T.DIST.RT", {Num(x), Num(k)}), Call("R.PT", {Num(x), Num(k), "FALSE"}));
      // TDIST rejects a negative x, while the T.DIST forms above accept it.
      if (x >= 0) {
        same(Call("TDIST", {Num(x), Num(k), "1"}));
        same(Call("TDIST", {Num(x), Num(k), "2"}));
      }
    }
    for (double p : probabilities) {
      // T.INV inverts the left tail and so matches R.QT. TINV takes the probability of both tails
      // together and is compared under its own name.
      twin(Call("T.INV", {Num(p), Num(k)}), Call("R.QT", {Num(p), Num(k)}));
      same(Call("TINV", {Num(p), Num(k)}));
    }
  }

  // Chi-squared, F, gamma, beta.
  for (double k : {1.0, 2.0, 3.0, 10.0, 50.0}) {
    for (double x : {0.01, 0.5, 2.0, 7.0, 30.0}) {
      same(Call("CHIDIST", {Num(x), Num(k)}));
      twin(Call("CHISQ.DIST", {Num(x), Num(k), "TRUE"}), Call("R.PCHISQ", {Num(x), Num(k)}));
      twin(Call("CHISQ.DIST", {Num(x), Num(k), "FALSE"}), Call("R.DCHISQ", {Num(x), Num(k)}));
    }
    for (double p : probabilities) {
      // CHIINV reads the probability as a right tail and CHISQ.INV as a left one, so the two need
      // different twins. The F functions below are split in the same way.
      same(Call("CHIINV", {Num(p), Num(k)}));
      twin(Call("CHISQ.INV", {Num(p), Num(k)}), Call("R.QCHISQ", {Num(p), Num(k)}));
    }
  }
  for (double d1 : {1.0, 3.0, 10.0})
    for (double d2 : {2.0, 7.0, 40.0}) {
      for (double x : {0.1, 1.0, 2.5, 10.0}) {
        same(Call("FDIST", {Num(x), Num(d1), Num(d2)}));
        twin(Call("F.DIST", {Num(x), Num(d1), Num(d2), "TRUE"}), Call("R.PF", {Num(x), Num(d1), Num(d2)}));
        twin(Call("F.DIST", {Num(x), Num(d1), Num(d2), "FALSE"}), Call("R.DF", {Num(x), Num(d1), Num(d2)}));
      }
      for (double p : {0.001, 0.05, 0.5, 0.9}) {
        same(Call("FINV", {Num(p), Num(d1), Num(d2)}));
        twin(Call("F.INV", {Num(p), Num(d1), Num(d2)}), Call("R.QF", {Num(p), Num(d1), Num(d2)}));
      }
    }
  for (double a : {0.5, 1.0, 2.5, 10.0})
    for (double b : {0.5, 2.0}) {
      for (double x : {0.1, 1.0, 5.0, 20.0}) {
        same(Call("GAMMADIST", {Num(x), Num(a), Num(b), "TRUE"}));
        same(Call("GAMMADIST", {Num(x), Num(a), Num(b), "FALSE"}));
      }
      for (double p : {0.001, 0.3, 0.5, 0.99}) same(Call("GAMMAINV", {Num(p), Num(a), Num(b)}));
    }
  for (double a : {0.5, 2.0, 5.0})
    for (double b : {0.7, 3.0}) {
      for (double x : {0.05, 0.3, 0.5, 0.9}) {
        same(Call("BETADIST", {Num(x), Num(a), Num(b)}));
        twin(Call("BETA.DIST", {Num(x), Num(a), Num(b), "FALSE"}), Call("R.DBETA", {Num(x), Num(a), Num(b)}));
        // Tests the optional bounds by stretching x from 0..1 to -1..1, which must not change the
        // probability. For x = 0.3 the argument is -0.4, and (-0.4 + 1) / 2 is 0.3 again.
        twin(Call("BETADIST", {Num(2 * x - 1), Num(a), Num(b), "-1", "1"}), Call("BETADIST", {Num(x), Num(a), Num(b)}));
      }
      // The bounds 1 and 3 make the result 1 plus twice the quantile on 0..1, so shift and scale
      // are both exercised.
      for (double p : {0.001, 0.3, 0.5, 0.99}) same(Call("BETAINV", {Num(p), Num(a), Num(b), "1", "3"}));
    }

  // Discrete distributions.
  for (double n : {10.0, 40.0})
    for (double p : {0.05, 0.5, 0.9}) {
      // The largest count equals the smaller number of trials, 10, so every combination stays
      // inside the function's domain and the last one reaches its edge.
      for (double s : {0.0, 3.0, 7.0, 10.0}) {
        same(Call("BINOMDIST", {Num(s), Num(n), Num(p), "TRUE"}));
        same(Call("BINOMDIST", {Num(s), Num(n), Num(p), "FALSE"}));
      }
      for (double alpha : {0.01, 0.3, 0.5, 0.77, 0.999}) same(Call("CRITBINOM", {Num(n), Num(p), Num(alpha)}));
    }
  for (double s : {1.0, 4.0})
    for (double p : {0.2, 0.6})
      for (double f : {0.0, 2.0, 10.0}) {
        same(Call("NEGBINOMDIST", {Num(f), Num(s), Num(p)}));
        // The old function gives the probability of a single outcome only; the cumulative form
        // needs the R twin.
        twin(Call("NEGBINOM.DIST", {Num(f), Num(s), Num(p), "TRUE"}), Call("R.PNBINOM", {Num(f), Num(s), Num(p)}));
      }
  // Each row holds successes drawn, sample size, successes in the population and population size.
  // The last two rows have populations of 1000 and 1200, whose factorials are far beyond the range
  // of a double.
  for (const std::vector<double>& h : std::vector<std::vector<double>>{
           {1, 4, 8, 20}, {3, 10, 30, 100}, {0, 5, 5, 50}, {20, 50, 300, 1000}, {60, 120, 500, 1200}}) {
    const std::vector<std::string> a{Num(h[0]), Num(h[1]), Num(h[2]), Num(h[3])};
    same(Call("HYPGEOMDIST", a));
    twin(Call("HYPGEOM.DIST", {a[0], a[1], a[2], a[3], "TRUE"}), Call("HYPGEOMDIST", {a[0], a[1], a[2], a[3], "TRUE"}));
  }
  for (double m : {0.5, 4.0, 25.0})
    for (double x : {0.0, 1.0, 5.0, 20.0}) {
      same(Call("POISSON", {Num(x), Num(m), "TRUE"}));
      same(Call("POISSON", {Num(x), Num(m), "FALSE"}));
    }

  // Exponential, Weibull and the special functions.
  for (double x : {0.0, 0.2, 1.0, 7.5}) {
    for (double l : {0.5, 3.0}) {
      same(Call("EXPONDIST", {Num(x), Num(l), "TRUE"}));
      same(Call("EXPONDIST", {Num(x), Num(l), "FALSE"}));
    }
    for (double a : {1.0, 2.5})
      for (double b : {0.5, 4.0}) {
        same(Call("WEIBULL", {Num(x), Num(a), Num(b), "TRUE"}));
        same(Call("WEIBULL", {Num(x), Num(a), Num(b), "FALSE"}));
      }
  }
  for (double x : {0.1, 0.5, 1.0, 4.5, 100.0, 200.0, 1e5}) {
    same(Call("GAMMALN", {Num(x)}));
    // Gnumeric is asked for plain GAMMALN here, so both of our spellings are held to the same
    // reference value.
    twin(Call("GAMMALN.PRECISE", {Num(x)}), Call("GAMMALN", {Num(x)}));
  }
  for (double x : {-2.0, -0.3, 0.0, 0.7, 3.0, 6.0}) {
    twin(Call("ERF.PRECISE", {Num(x)}), Call("ERF", {Num(x)}));
    twin(Call("ERFC.PRECISE", {Num(x)}), Call("ERFC", {Num(x)}));
  }
  for (double x : {-0.99, -0.3, 0.0, 0.75}) same(Call("FISHER", {Num(x)}));
  for (double y : {-5.0, -0.3, 0.0, 0.97, 20.0}) same(Call("FISHERINV", {Num(y)}));
  for (double alpha : {0.01, 0.05, 0.3})
    for (double n : {2.0, 10.0, 1000.0}) {
      same(Call("CONFIDENCE", {Num(alpha), "2.5", Num(n)}));
      twin(Call("CONFIDENCE.T", {Num(alpha), "2.5", Num(n)}), Call("CONFIDENCE.T", {Num(alpha), "2.5", Num(n)}));
    }

  // Paired data, tests and regression over fixed samples.
  const std::vector<std::pair<std::string, std::string>> samples{
      {"{3,4,5,8,9,1,2,4,5}", "{6,19,3,2,14,4,5,17,1}"},
      {"{1.5,2.25,3.125,4,5.5,7,8.25,9}", "{2,4.5,5.5,9,10.5,13,17,19}"},
      {"{100,101,99,102,98,103,97,104}", "{1e3,1.1e3,0.9e3,1.3e3,0.8e3,1.2e3,0.95e3,1.05e3}"}};
  // The two samples of each pair have equal length, which the paired functions and the t-test of
  // type 1 require. The y values are all positive, because LOGEST and GROWTH take their
  // logarithms.
  for (const auto& [x, y] : samples) {
    for (const char* f : {"CORREL", "PEARSON", "COVAR", "SLOPE", "INTERCEPT", "RSQ", "STEYX", "FTEST"})
      same(Call(f, {y, x}));
    twin(Call("COVARIANCE.S", {y, x}), Call("COVARIANCE.S", {y, x}));
    same(Call("FORECAST", {"6.5", y, x}));
    // Type 1 is the paired test, 2 assumes equal variances and 3 allows unequal ones.
    for (int tails : {1, 2})
      for (int type : {1, 2, 3}) same(Call("TTEST", {x, y, std::to_string(tails), std::to_string(type)}));
    for (double mu : {2.0, 5.0, 100.0}) {
      same(Call("ZTEST", {x, Num(mu)}));
      same(Call("ZTEST", {x, Num(mu), "1.5"}));
    }
    // With statistics requested and one variable, LINEST returns five rows by two columns. INDEX
    // takes out one cell at a time, so each statistic is a separate comparison.
    for (int row = 1; row <= 5; ++row)
      for (int col = 1; col <= 2; ++col)
        same("INDEX(" + Call("LINEST", {y, x, "TRUE", "TRUE"}) + "," + std::to_string(row) + "," + std::to_string(col) + ")");
    for (int col = 1; col <= 2; ++col) {
      same("INDEX(" + Call("LOGEST", {y, x}) + ",1," + std::to_string(col) + ")");
      same("INDEX(" + Call("LINEST", {y, x, "FALSE"}) + ",1," + std::to_string(col) + ")");
    }
    // The new x values form a row here and a column in the GROWTH call below, so the second
    // prediction, for x = 11, sits at 1,2 and then at 2,1.
    same("INDEX(" + Call("TREND", {y, x, "{2.5,11}"}) + ",1,2)");
    same("INDEX(" + Call("GROWTH", {y, x, "{2.5;11}"}) + ",2,1)");
  }
  // Two variables.
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 3; ++col)
      same("INDEX(LINEST({6;11.5;12;17.25;21;30},{1,1;2,2.5;1,3;2,4;4,4;7,5},TRUE,TRUE)," + std::to_string(row) + "," +
           std::to_string(col) + ")");
  same("CHITEST({58,35;11,25;10,23},{45.35,47.65;17.56,18.44;16.09,16.91})");
  same("CHITEST({1;2;3;7},{2;2;3;5})");
  same("PROB({1,2,3,4},{0.1,0.2,0.3,0.4},2,3)");

  // The ends of the admitted ranges: a value or an error on both sides.
  for (double p : {0.0, 1.0}) {
    // At 0 and 1 some of these inverses have a value and others an error. An error on both sides
    // counts as agreement, so the same list serves both cases.
    same(Call("NORMSINV", {Num(p)}));
    same(Call("NORMINV", {Num(p), "0", "1"}));
    same(Call("LOGINV", {Num(p), "0", "1"}));
    same(Call("CHIINV", {Num(p), "3"}));
    same(Call("FINV", {Num(p), "3", "4"}));
    same(Call("TINV", {Num(p), "3"}));
    same(Call("GAMMAINV", {Num(p), "2", "1"}));
    same(Call("BETAINV", {Num(p), "2", "3"}));
    same(Call("CRITBINOM", {"10", "0.5", Num(p)}));
    twin(Call("T.INV", {Num(p), "3"}), Call("R.QT", {Num(p), "3"}));
  }
  // A density at x = 0 depends on the degrees of freedom: for chi-squared it is infinite at 1, 0.5
  // at 2 and 0 at 3.
  for (double k : {1.0, 2.0, 3.0}) {
    twin(Call("CHISQ.DIST", {"0", Num(k), "FALSE"}), Call("R.DCHISQ", {"0", Num(k)}));
    twin(Call("F.DIST", {"0", Num(k), "4", "FALSE"}), Call("R.DF", {"0", Num(k), "4"}));
    same(Call("GAMMADIST", {"0", Num(k), "2", "FALSE"}));
    same(Call("WEIBULL", {"0", Num(k), "2", "FALSE"}));
  }
  // Degenerate probabilities and points next to an overflow: the gamma function itself exceeds a
  // double just below 171.7, and FISHERINV(400) would need the exponential of 800.
  for (const char* call : {"BINOMDIST(0,10,0,TRUE)", "BINOMDIST(10,10,1,FALSE)", "POISSON(0,0,FALSE)",
                           "POISSON(3,0,TRUE)", "EXPONDIST(0,2,FALSE)", "BETADIST(0,2,3)", "BETADIST(1,2,3)",
                           "NEGBINOMDIST(3,2,1)", "NEGBINOMDIST(3,2,0)", "GAMMALN(171.7)", "GAMMALN(0)",
                           "FISHER(1)", "FISHERINV(400)", "CHIDIST(0,1)", "FDIST(0,1,1)", "TDIST(0,1,2)"})
    same(call);
  return grid;
}

// The whole text must be consumed for it to count as a number, so #NUM! and an empty text both
// fail. AValue is overwritten even then and means something only when the result is true.
bool AsNumber(const std::string& AText, double& AValue) {
  char* end = nullptr;
  AValue = std::strtod(AText.c_str(), &end);
  return !AText.empty() && end && *end == 0;
}

struct TDistributionOracle : test::TFormulaCaseFixture {};

// Gnumeric computes the entire grid in one run through a pair of CSV files; our own values are
// then evaluated one by one and matched to it by index.
TEST_F(TDistributionOracle, GridAgreesWithGnumeric) {
  XLS_REQUIRE_GNUMERIC();
  const std::vector<TTwin> grid = Grid();
  const std::filesystem::path dir = test::MakeTempDir("distribution-oracle");
  {
    // The enclosing block closes the stream, so the file is complete on disk before Gnumeric reads
    // it.
    std::ofstream csv(dir / "grid.csv");
    // The quotes keep a formula in one field despite the commas between its arguments, and the
    // equals sign makes it a formula instead of text.
    for (const TTwin& t : grid) csv << "\"=" << t.Gnumeric << "\"\n";
  }
  XLS_ASSERT_CONVERTED(test::RecalcWithGnumeric(dir / "grid.csv", dir / "values.csv"));
  std::vector<std::string> values;
  {
    std::ifstream in(dir / "values.csv");
    std::string line;
    while (std::getline(in, line)) {
      // Removes the quotes around a field, if there are any. Left in place, they would keep a
      // number from being recognised and hide the # of an error.
      if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
      values.push_back(line);
    }
  }
  // Must hold before the loop: one line too few or too many would compare every later formula with
  // the wrong value or read past the end.
  ASSERT_EQ(values.size(), grid.size());
  // The listed disagreements: formula, reason.
  test::TKnownDifferences known("tests/formula/distribution-gnumeric-differences.tsv", 1);
  // Counts the listed disagreements too, whereas report collects only those not in the list.
  int32_t differing = 0;
  std::string report;
  for (size_t i = 0; i < grid.size(); ++i) {
    const std::string ours = Eval(Utf8ToUtf16(grid[i].Ours).c_str(), u"Z1");
    const std::string& theirs = values[i];
    double a = 0.0, b = 0.0;
    const bool numbers = AsNumber(ours, a) && AsNumber(theirs, b);
    // The tolerance scales with Gnumeric's value: for 0.05 it is 5e-11. The floor of 1e-300 keeps
    // it above nothing when that value is 0, where ours must then be practically 0 as well. When
    // either side is no number, any two error texts agree, even different ones, but a number never
    // agrees with an error.
    const bool agree = numbers ? std::fabs(a - b) <= 1e-9 * std::max(std::fabs(b), 1e-300)
                               : (ours[0] == '#' && theirs[0] == '#');
    if (agree) continue;
    ++differing;
    // The formula in our spelling is the key into the list. The line starts with it and a tab, so
    // it has the layout of an entry there.
    if (!known.Has(grid[i].Ours)) report += grid[i].Ours + "\tours " + ours + ", Gnumeric " + theirs + "\n";
  }
  EXPECT_TRUE(report.empty()) << "disagreements not in distribution-gnumeric-differences.tsv:\n" << report;
  // Comes after the loop because the entries are looked up in it one formula at a time.
  known.ExpectAllMet();
  std::cout << grid.size() << " formulas compared with Gnumeric, " << differing << " differences\n";
}

}  // namespace
}  // namespace xls
