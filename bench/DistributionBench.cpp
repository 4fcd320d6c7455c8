// Distribution functions and regression, timed as a workbook calculation
// (the formulas are compiled before the timing starts):
// - NormInv: 1,000,000 probabilities in A, B(n) = NORM.INV(A(n),0,1).
// - TDist: 1,000,000 values of t in A, B(n) = T.DIST(A(n),10,TRUE).
// - BinomDist: 1,000,000 counts 0-100 in A, B(n) = BINOM.DIST(A(n),100,0.3,TRUE).
// - Linest: 100,000 rows of five variables (A:E) and y (F), ten formulas
//   =INDEX(LINEST(F1:F100000,A1:E100000,TRUE,TRUE),1,1).
// bench/calc-peers.py --distributions times LibreOffice on the same workbooks.

#include <benchmark/benchmark.h>

#include <boost/math/distributions/binomial.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSFuncDistributions.h"

namespace {

using namespace xls;

constexpr int32_t kMillion = 1000000;
constexpr int32_t kRegressionRows = 100000;
constexpr int32_t kRepeats = 10;

std::u16string Num(int64_t AValue) { return U16(std::to_string(AValue)); }

// A(n) from AValue(n), B(n) the formula AFormula with "#" for the row.
std::unique_ptr<TXLSSpreadsheet> ColumnBook(double (*AValue)(int32_t), const std::u16string& AFormula) {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  const size_t hash = AFormula.find(u'#');
  for (int32_t row = 0; row < kMillion; ++row) {
    sheet.SetAsFloat(0, row, AValue(row));
    sheet.SetAsFormula(1, row, AFormula.substr(0, hash) + Num(row + 1) + AFormula.substr(hash + 1));
  }
  return book;
}

double Probability(int32_t ARow) { return (ARow + 0.5) / kMillion; }
double TValue(int32_t ARow) { return (ARow - kMillion / 2) / 50000.0; }
double Count(int32_t ARow) { return ARow % 101; }

// y = 1 + 2·x1 + 3·x2 - x3 + 0.5·x4 + 4·x5 over variables that do not
// repeat each other.
std::unique_ptr<TXLSSpreadsheet> LinestBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  const double slopes[5] = {2, 3, -1, 0.5, 4};
  for (int32_t row = 0; row < kRegressionRows; ++row) {
    double y = 1;
    for (int32_t col = 0; col < 5; ++col) {
      const double x = static_cast<double>((static_cast<int64_t>(row + 1) * (7919 + 104729 * col)) % 1000) / 10.0 + col;
      sheet.SetAsFloat(col, row, x);
      y += slopes[col] * x;
    }
    sheet.SetAsFloat(5, row, y);
  }
  for (int32_t k = 0; k < kRepeats; ++k)
    sheet.SetAsFormula(7, k, u"INDEX(LINEST(F1:F100000,A1:E100000,TRUE,TRUE),1,1)");
  return book;
}

using TMaker = std::unique_ptr<TXLSSpreadsheet> (*)();

// Calculates the book once per iteration; ACheck is the value of the first
// formula (column ACol, row 1).
void Calculate(benchmark::State& AState, const std::unique_ptr<TXLSSpreadsheet>& ABook, int32_t ACol, double ACheck,
               int32_t AFormulas) {
  ABook->CompileFormulas();
  for (auto _ : AState) ABook->Calculate();
  const double got = ABook->Items(0)->AsFloat(ACol, 0);
  if (std::abs(got - ACheck) > 1e-9 * std::max(1.0, std::abs(ACheck)))
    AState.SkipWithError(("wrong result: " + std::to_string(got)).c_str());
  AState.counters["formulas"] = AFormulas;
}

void BM_DistributionNormInv(benchmark::State& AState) {
  Calculate(AState, ColumnBook(Probability, u"NORM.INV(A#,0,1)"), 1, NormSInv(Probability(0)), kMillion);
}
BENCHMARK(BM_DistributionNormInv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistributionTDist(benchmark::State& AState) {
  Calculate(AState, ColumnBook(TValue, u"T.DIST(A#,10,TRUE)"), 1, TDistCdf(TValue(0), 10), kMillion);
}
BENCHMARK(BM_DistributionTDist)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistributionBinomDist(benchmark::State& AState) {
  Calculate(AState, ColumnBook(Count, u"BINOM.DIST(A#,100,0.3,TRUE)"), 1,
            boost::math::cdf(boost::math::binomial_distribution<double>(100, 0.3), 0.0), kMillion);
}
BENCHMARK(BM_DistributionBinomDist)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DistributionLinest(benchmark::State& AState) {
  // The first cell of LINEST is the slope of the last variable.
  Calculate(AState, LinestBook(), 7, 4.0, kRepeats);
}
BENCHMARK(BM_DistributionLinest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
