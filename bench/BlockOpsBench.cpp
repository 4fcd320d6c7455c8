// Block operations on a large sheet: 1,000 rows inserted at the top of a
// sheet of 1,000,000 cells (100,000 rows of 10 columns) holding 10,000
// formulas and 1,000 merged areas (every cell moves, every formula and
// merged area is adjusted), and a copy of a block of 100,000 cells
// (10,000 rows of 10 columns, 1,000 of them formulas) within the sheet.
// bench/blockops-peers.py times LibreOffice doing the same.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

constexpr int32_t kRows = 100'000;
constexpr int32_t kCols = 10;

// Numbers in columns A..I, a formula =A(n)+B(n) in column J of every tenth
// row, and a merged pair K(n):L(n) on every hundredth row.
std::unique_ptr<TXLSSpreadsheet> MakeSheet() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  TXLSWorksheet& ws = *(*book)[0];
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kCols - 1; ++c) ws.SetAsFloat(c, r, r + c);
    if (r % 10 == 0) {
      const std::u16string n = [](int32_t R) {
        std::u16string s;
        for (char ch : std::to_string(R + 1)) s.push_back(static_cast<char16_t>(ch));
        return s;
      }(r);
      ws.SetAsFormula(kCols - 1, r, u"=A" + n + u"+B" + n);
    } else {
      ws.SetAsFloat(kCols - 1, r, r);
    }
    if (r % 100 == 0) ws.Xc12Sheet()->MergedCells().Add(MakeCellArea(kCols, r, kCols + 1, r));
  }
  book->CompileFormulas();
  return book;
}

void BM_InsertRowsAtTheTop(benchmark::State& AState) {
  for (auto _ : AState) {
    AState.PauseTiming();
    auto book = MakeSheet();
    AState.ResumeTiming();
    (*book)[0]->InsertRows(0, 1000);
    benchmark::DoNotOptimize((*book)[0]->AsFloat(0, 1000));
    AState.PauseTiming();
    book.reset();
    AState.ResumeTiming();
  }
  AState.counters["cells"] = double{kRows} * kCols;
}
BENCHMARK(BM_InsertRowsAtTheTop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyBlock(benchmark::State& AState) {
  auto book = MakeSheet();
  TXLSWorksheet& ws = *(*book)[0];
  for (auto _ : AState) {
    // Rows 1..10,000 to rows 200,001..210,000 (an empty place each time).
    ws.CopyCells(0, 0, kCols - 1, 9999, 0, 200'000, CopyAllCells);
    benchmark::DoNotOptimize(ws.AsFloat(0, 200'000));
  }
  AState.counters["cells"] = 10'000.0 * kCols;
}
BENCHMARK(BM_CopyBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace xls
