// Workbook calculation: how long entering and compiling formulas takes, how
// long ordering them (the calculation chain) takes, and how long the whole
// calculation takes (ordering included), reported apart.
// - Chain: A1 holds 1, A2 =A1+1 ... A100000 =A99999+1, each formula
//   depending on the one above it.
// - Independent: 200,000 formulas =B(n)*C(n)+D(n) over rows of numbers.
// - Corpus: a full calculation of poi/FormulaEvalTestData_Copy.xlsx from
//   ../shared/corpus, read once (skipped when the file is absent).
// - Whole columns: 1,000 numbers spread down column A of a sheet whose
//   used area is the whole sheet, and 300 formulas over A:A (MEDIAN,
//   SUBTOTAL, COUNTBLANK): the walks cost the cells that exist.
// - Lookup: 10,000 exact-match VLOOKUPs into a 10,000-row table whose keys
//   are in no order (each search walks half the table on average).
// Counters: formulas per second, and the memory a calculation takes beyond
// the workbook it calculates (the peak resident size during Calculate less
// the size before it) per formula; the building benchmarks count the
// resident growth of the whole workbook per formula.
// bench/calc-peers.sh times LibreOffice and HyperFormula on the same
// workbooks.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSCalcChain.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace {

using namespace xls;
namespace fs = std::filesystem;

constexpr int32_t kChainLength = 100000;
constexpr int32_t kIndependent = 200000;
constexpr int32_t kLookups = 10000;
// The key of table row r is r * kKeyStep modulo kLookups: every key once,
// out of order (the step is prime to kLookups).
constexpr int32_t kKeyStep = 7919;

std::u16string Row1(int32_t ARow) { return U16(std::to_string(ARow + 1)); }

// A1 the number 1, below it each cell the one above plus 1.
std::unique_ptr<TXLSSpreadsheet> ChainBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  sheet.SetAsFloat(0, 0, 1);
  for (int32_t row = 1; row < kChainLength; ++row) sheet.SetAsFormula(0, row, u"A" + Row1(row - 1) + u"+1");
  return book;
}

// Column A the formulas, columns B to D their numbers.
std::unique_ptr<TXLSSpreadsheet> IndependentBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t row = 0; row < kIndependent; ++row) {
    sheet.SetAsFloat(1, row, row % 97);
    sheet.SetAsFloat(2, row, 1.5);
    sheet.SetAsFloat(3, row, row);
    const std::u16string n = Row1(row);
    sheet.SetAsFormula(0, row, u"B" + n + u"*C" + n + u"+D" + n);
  }
  return book;
}

constexpr int32_t kSparseNumbers = 1000;
constexpr int32_t kWholeColumnFormulas = 300;

// Column A a number every 1,000 rows, XFD1048576 a number (the used area is
// the whole sheet), column C the formulas.
std::unique_ptr<TXLSSpreadsheet> WholeColumnBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  for (int32_t i = 0; i < kSparseNumbers; ++i) sheet.SetAsFloat(0, i * 1000 + 1, i % 37);
  sheet.SetAsFloat(16383, 1048575, 1);
  const std::u16string formulas[] = {u"MEDIAN(A:A)", u"SUBTOTAL(109,A:A)", u"COUNTBLANK(A:A)"};
  for (int32_t row = 0; row < kWholeColumnFormulas; ++row) sheet.SetAsFormula(2, row, formulas[row % 3]);
  return book;
}

// Columns A and B the table (key, row number), column C the keys looked
// for (0 .. 9,999), column D =VLOOKUP(C(n),$A$1:$B$10000,2,FALSE).
std::unique_ptr<TXLSSpreadsheet> LookupBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& sheet = *book->Items(0);
  const std::u16string table = u"$A$1:$B$" + Row1(kLookups - 1);
  for (int32_t row = 0; row < kLookups; ++row) {
    sheet.SetAsFloat(0, row, static_cast<double>(int64_t{row} * kKeyStep % kLookups));
    sheet.SetAsFloat(1, row, row);
    sheet.SetAsFloat(2, row, row);
    sheet.SetAsFormula(3, row, u"VLOOKUP(C" + Row1(row) + u"," + table + u",2,FALSE)");
  }
  return book;
}

using TMaker = std::unique_ptr<TXLSSpreadsheet> (*)();

void Build(benchmark::State& AState, TMaker AMake, int32_t AFormulas) {
  int64_t growth = 0;
  for (auto _ : AState) {
    const int64_t before = bench::StatusBytes("VmRSS:");
    std::unique_ptr<TXLSSpreadsheet> book = AMake();
    book->CompileFormulas();
    growth = bench::StatusBytes("VmRSS:") - before;
    AState.PauseTiming();
    book.reset();
    AState.ResumeTiming();
  }
  AState.counters["formulas/s"] = benchmark::Counter(AFormulas, benchmark::Counter::kIsIterationInvariantRate);
  AState.counters["book_bytes/formula"] = static_cast<double>(growth) / AFormulas;
}

void Calculate(benchmark::State& AState, TXLSSpreadsheet& ABook, int32_t AFormulas) {
  ABook.CompileFormulas();
  int64_t extra = 0;
  for (auto _ : AState) {
    const int64_t before = bench::StatusBytes("VmRSS:");
    bench::ResetPeak();
    ABook.Calculate();
    extra = std::max<int64_t>(extra, bench::StatusBytes("VmHWM:") - before);
  }
  AState.counters["formulas/s"] = benchmark::Counter(AFormulas, benchmark::Counter::kIsIterationInvariantRate);
  AState.counters["calc_bytes/formula"] = static_cast<double>(extra) / AFormulas;
}

// Ordering alone: the calculation chain of the built workbook, as the
// calculation makes it before it evaluates anything.
void Order(benchmark::State& AState, TXLSSpreadsheet& ABook, int32_t AFormulas) {
  ABook.CompileFormulas();
  TXLSCalcChainBuilder builder(*ABook.Manager(), nullptr);
  TXLSCalcChain chain;
  for (auto _ : AState) {
    if (!builder.Build(chain)) AState.SkipWithError("a loop was reported");
    benchmark::DoNotOptimize(chain.Count());
  }
  if (chain.Count() < AFormulas) AState.SkipWithError("formulas missing from the chain");
  AState.counters["formulas/s"] = benchmark::Counter(AFormulas, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CalcChainBuild(benchmark::State& AState) { Build(AState, ChainBook, kChainLength - 1); }
BENCHMARK(BM_CalcChainBuild)->Unit(benchmark::kMillisecond);

void BM_CalcChainOrder(benchmark::State& AState) { Order(AState, *ChainBook(), kChainLength - 1); }
BENCHMARK(BM_CalcChainOrder)->Unit(benchmark::kMillisecond);

void BM_CalcChainCalculate(benchmark::State& AState) {
  const std::unique_ptr<TXLSSpreadsheet> book = ChainBook();
  Calculate(AState, *book, kChainLength - 1);
  if (book->Items(0)->AsFloat(0, kChainLength - 1) != kChainLength) AState.SkipWithError("wrong chain result");
}
BENCHMARK(BM_CalcChainCalculate)->Unit(benchmark::kMillisecond);

void BM_CalcIndependentBuild(benchmark::State& AState) { Build(AState, IndependentBook, kIndependent); }
BENCHMARK(BM_CalcIndependentBuild)->Unit(benchmark::kMillisecond);

void BM_CalcIndependentOrder(benchmark::State& AState) { Order(AState, *IndependentBook(), kIndependent); }
BENCHMARK(BM_CalcIndependentOrder)->Unit(benchmark::kMillisecond);

void BM_CalcIndependentCalculate(benchmark::State& AState) {
  const std::unique_ptr<TXLSSpreadsheet> book = IndependentBook();
  Calculate(AState, *book, kIndependent);
  // Row 1000 (index 999): 999 % 97 * 1.5 + 999.
  if (book->Items(0)->AsFloat(0, 999) != 29 * 1.5 + 999) AState.SkipWithError("wrong result");
}
BENCHMARK(BM_CalcIndependentCalculate)->Unit(benchmark::kMillisecond);

void BM_CalcWholeColumnsCalculate(benchmark::State& AState) {
  const std::unique_ptr<TXLSSpreadsheet> book = WholeColumnBook();
  Calculate(AState, *book, kWholeColumnFormulas);
  if (book->Items(0)->AsFloat(2, 2) != 1048576.0 - kSparseNumbers) AState.SkipWithError("wrong result");
}
BENCHMARK(BM_CalcWholeColumnsCalculate)->Unit(benchmark::kMillisecond);

void BM_CalcLookupBuild(benchmark::State& AState) { Build(AState, LookupBook, kLookups); }
BENCHMARK(BM_CalcLookupBuild)->Unit(benchmark::kMillisecond);

void BM_CalcLookupOrder(benchmark::State& AState) { Order(AState, *LookupBook(), kLookups); }
BENCHMARK(BM_CalcLookupOrder)->Unit(benchmark::kMillisecond);

void BM_CalcLookupCalculate(benchmark::State& AState) {
  const std::unique_ptr<TXLSSpreadsheet> book = LookupBook();
  Calculate(AState, *book, kLookups);
  // Key 1 stands in the row r with r * kKeyStep % kLookups == 1.
  int32_t row = 0;
  while (int64_t{row} * kKeyStep % kLookups != 1) ++row;
  if (book->Items(0)->AsFloat(3, 1) != row) AState.SkipWithError("wrong lookup result");
}
BENCHMARK(BM_CalcLookupCalculate)->Unit(benchmark::kMillisecond);

// ../shared/corpus beside the source tree (the build gives its place:
// the compiler may name this file relative to the build folder).
fs::path CorpusFile(const char* AName) {
  return fs::path(XLS_SOURCE_DIR).parent_path() / "shared" / "corpus" / AName;
}

void BM_CalcCorpusWorkbook(benchmark::State& AState) {
  const fs::path file = CorpusFile("poi/FormulaEvalTestData_Copy.xlsx");
  if (!fs::exists(file)) {
    AState.SkipWithError(("absent: " + file.string()).c_str());
    return;
  }
  TXLSSpreadsheet book;
  book.LoadFromFile(U16(file.string()));
  int32_t formulas = 0;
  for (int32_t s = 0; s < book.Count(); ++s) {
    TXLSCellMMU& cells = book.Items(s)->Xc12Sheet()->Cells();
    cells.BeginIterate(0);
    while (cells.IterateNext()) formulas += cells.IsFormula(cells.IterCell()) ? 1 : 0;
  }
  Calculate(AState, book, std::max(formulas, 1));
  AState.counters["formulas"] = formulas;
}
BENCHMARK(BM_CalcCorpusWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace
