// The internal rate of return of a long series, timed as a workbook
// calculation (the formulas are compiled before the timing starts):
// - Irr: 10,000 cash flows in A (an outlay of 1,000,000, then returns of
//   100,000 to 100,999), and ten formulas =IRR(A1:A10000) in C.
// - IrrSolver: the solver alone on the same series, without the workbook.
// bench/calc-peers.py --financial times LibreOffice on the same workbook.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSFuncFinancial.h"

namespace {

using namespace xls;

constexpr int32_t kFlows = 10000;
constexpr int32_t kRepeats = 10;

double Flow(int32_t ARow) { return ARow == 0 ? -1000000.0 : 100000.0 + (ARow * 37) % 1000; }

std::vector<double> Flows() {
  std::vector<double> flows(kFlows);
  for (int32_t row = 0; row < kFlows; ++row) flows[static_cast<size_t>(row)] = Flow(row);
  return flows;
}

// The present value of the flows at the rate: 0 at the IRR.
double PresentValue(const std::vector<double>& AFlows, double ARate) {
  double value = 0.0, discount = 1.0;
  for (double flow : AFlows) {
    value += flow * discount;
    discount /= 1.0 + ARate;
  }
  return value;
}

void BM_FinancialIrr(benchmark::State& AState) {
  TXLSSpreadsheet book;
  TXLSWorksheet& sheet = *book.Items(0);
  for (int32_t row = 0; row < kFlows; ++row) sheet.SetAsFloat(0, row, Flow(row));
  for (int32_t k = 0; k < kRepeats; ++k) sheet.SetAsFormula(2, k, u"IRR(A1:A10000)");
  book.CompileFormulas();
  for (auto _ : AState) book.Calculate();
  const double rate = sheet.AsFloat(2, 0);
  if (!(std::fabs(PresentValue(Flows(), rate)) < 1e-3))
    AState.SkipWithError(("wrong result: " + std::to_string(rate)).c_str());
  AState.counters["formulas"] = kRepeats;
}
BENCHMARK(BM_FinancialIrr)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FinancialIrrSolver(benchmark::State& AState) {
  const std::vector<double> flows = Flows();
  double rate = 0.0;
  for (auto _ : AState) {
    InternalRate(flows, 0.1, rate);
    benchmark::DoNotOptimize(rate);
  }
}
BENCHMARK(BM_FinancialIrrSolver)->Unit(benchmark::kMicrosecond);

}  // namespace
