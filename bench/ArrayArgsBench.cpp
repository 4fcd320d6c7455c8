// Operations on areas inside arguments that take arrays, in ordinary
// formulas, timed as a workbook calculation (formulas compiled before the
// timing starts), with the peak resident memory:
// - Product: 100,000 rows (A a number 0-99, B 0.5), ten formulas
//   =SUMPRODUCT((A1:A100000>49)*B1:B100000).
// - WholeColumn: the same 100,000 rows, ten formulas
//   =SUMPRODUCT((A:A>49)*B:B): whole columns cost the rows the workbook
//   uses, not 1,048,576 elements each.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace {

using namespace xls;

constexpr int32_t kRows = 100000;
constexpr int32_t kRepeats = 10;

std::unique_ptr<TXLSSpreadsheet> ProductBook(const std::u16string& AFormula) {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t row = 0; row < kRows; ++row) {
    sheet.SetAsFloat(0, row, row % 100);
    sheet.SetAsFloat(1, row, 0.5);
  }
  for (int32_t k = 0; k < kRepeats; ++k) sheet.SetAsFormula(3, k, AFormula);
  return book;
}

void Calculate(benchmark::State& AState, const std::u16string& AFormula) {
  const std::unique_ptr<TXLSSpreadsheet> book = ProductBook(AFormula);
  book->CompileFormulas();
  const int64_t before = bench::StatusBytes("VmRSS:");
  bench::ResetPeak();
  for (auto _ : AState) book->Calculate();
  // Half the rows hold 50 to 99, each counting 0.5.
  const double expected = kRows / 2 * 0.5;
  const double got = book->Items(0)->AsFloat(3, 0);
  if (std::abs(got - expected) > 1e-9 * expected)
    AState.SkipWithError(("wrong result: " + std::to_string(got)).c_str());
  AState.counters["formulas"] = kRepeats;
  AState.counters["peak_MiB_over_start"] =
      static_cast<double>(bench::StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
}

void BM_ArrayArgsProduct(benchmark::State& AState) {
  Calculate(AState, u"SUMPRODUCT((A1:A100000>49)*B1:B100000)");
}
BENCHMARK(BM_ArrayArgsProduct)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArrayArgsWholeColumn(benchmark::State& AState) { Calculate(AState, u"SUMPRODUCT((A:A>49)*B:B)"); }
BENCHMARK(BM_ArrayArgsWholeColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
