// Aggregating functions over large ranges, timed as a workbook calculation
// (the formulas are compiled before the timing starts):
// - Sumifs: 1,000,000 rows (A a category 0-9, B a number 0-99, C a value),
//   ten formulas =SUMIFS(C1:C1000000,A1:A1000000,k,B1:B1000000,">50").
// - Countif: 100,000 numbers in A, 10,000 criteria in B, and in C one
//   =COUNTIF(A$1:A$100000,B(n)) for each criterion.
// - Sumproduct: =SUMPRODUCT(A1:A1000000,B1:B1000000), ten times.
// - Median: =MEDIAN(A1:A1000000) of 1,000,000 numbers in no order, ten times.
// bench/calc-peers.py times LibreOffice on the same workbooks.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace {

using namespace xls;

constexpr int32_t kMillion = 1000000;
constexpr int32_t kCountifCells = 100000;
constexpr int32_t kCountifCriteria = 10000;
constexpr int32_t kRepeats = 10;

std::u16string Num(int64_t AValue) { return U16(std::to_string(AValue)); }

std::unique_ptr<TXLSSpreadsheet> SumifsBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t row = 0; row < kMillion; ++row) {
    sheet.SetAsFloat(0, row, row % 10);
    sheet.SetAsFloat(1, row, (row * 7) % 100);
    sheet.SetAsFloat(2, row, row % 1000);
  }
  for (int32_t k = 0; k < kRepeats; ++k)
    sheet.SetAsFormula(4, k, u"SUMIFS(C1:C1000000,A1:A1000000," + Num(k) + u",B1:B1000000,\">50\")");
  return book;
}

std::unique_ptr<TXLSSpreadsheet> CountifBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t row = 0; row < kCountifCells; ++row) sheet.SetAsFloat(0, row, (row * 7919) % kCountifCriteria);
  for (int32_t row = 0; row < kCountifCriteria; ++row) {
    sheet.SetAsFloat(1, row, row);
    sheet.SetAsFormula(2, row, u"COUNTIF(A$1:A$100000,B" + Num(row + 1) + u")");
  }
  return book;
}

std::unique_ptr<TXLSSpreadsheet> SumproductBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t row = 0; row < kMillion; ++row) {
    sheet.SetAsFloat(0, row, row % 100);
    sheet.SetAsFloat(1, row, 0.5);
  }
  for (int32_t k = 0; k < kRepeats; ++k) sheet.SetAsFormula(3, k, u"SUMPRODUCT(A1:A1000000,B1:B1000000)");
  return book;
}

std::unique_ptr<TXLSSpreadsheet> MedianBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  // A permutation of 0 .. 999,999 (7919 is prime to 1,000,000).
  for (int32_t row = 0; row < kMillion; ++row) sheet.SetAsFloat(0, row, (static_cast<int64_t>(row) * 7919) % kMillion);
  for (int32_t k = 0; k < kRepeats; ++k) sheet.SetAsFormula(2, k, u"MEDIAN(A1:A1000000)");
  return book;
}

using TMaker = std::unique_ptr<TXLSSpreadsheet> (*)();

// Calculates the book once per iteration; ACheck is the value of the first
// formula (column ACol, row 1).
void Calculate(benchmark::State& AState, TMaker AMake, int32_t ACol, double ACheck, int32_t AFormulas) {
  const std::unique_ptr<TXLSSpreadsheet> book = AMake();
  book->CompileFormulas();
  for (auto _ : AState) book->Calculate();
  const double got = book->Items(0)->AsFloat(ACol, 0);
  if (std::abs(got - ACheck) > 1e-9 * std::max(1.0, std::abs(ACheck)))
    AState.SkipWithError(("wrong result: " + std::to_string(got)).c_str());
  AState.counters["formulas"] = AFormulas;
}

// What the first SUMIFS adds: rows of category 0 whose number exceeds 50.
double SumifsExpected() {
  double sum = 0;
  for (int32_t row = 0; row < kMillion; ++row)
    if (row % 10 == 0 && (row * 7) % 100 > 50) sum += row % 1000;
  return sum;
}

void BM_AggregateSumifs(benchmark::State& AState) {
  Calculate(AState, SumifsBook, 4, SumifsExpected(), kRepeats);
}
BENCHMARK(BM_AggregateSumifs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AggregateCountif(benchmark::State& AState) {
  // Each value 0 .. 9,999 occurs ten times among the 100,000 cells.
  Calculate(AState, CountifBook, 2, kCountifCells / kCountifCriteria, kCountifCriteria);
}
BENCHMARK(BM_AggregateCountif)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AggregateSumproduct(benchmark::State& AState) {
  // Each of 0 .. 99 occurs 10,000 times: 10,000 * 4,950 * 0.5.
  Calculate(AState, SumproductBook, 3, 10000.0 * 4950 * 0.5, kRepeats);
}
BENCHMARK(BM_AggregateSumproduct)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AggregateMedian(benchmark::State& AState) {
  Calculate(AState, MedianBook, 2, (kMillion / 2 - 1 + kMillion / 2) / 2.0, kRepeats);
}
BENCHMARK(BM_AggregateMedian)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
