// Sorting 1,000,000 rows by one key through the worksheet API: a column of
// numbers in a random order, a column of texts (100,000 distinct) in a
// random order, and numbers already in order (the sort moves nothing). Each
// row also holds a second cell that moves with its key. The sheet is filled
// again outside the timed part of every iteration.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

constexpr int32_t kRows = 1'000'000;

uint32_t NextRandom(uint64_t& ASeed) {
  ASeed = ASeed * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<uint32_t>(ASeed >> 33);
}

// 0: random numbers, 1: random texts, 2: numbers in order.
void Fill(TXLSWorksheet& ws, int64_t AKind) {
  uint64_t seed = 42;
  for (int32_t r = 0; r < kRows; ++r) {
    const uint32_t x = NextRandom(seed);
    if (AKind == 1) {
      const std::string text = "key " + std::to_string(x % 100000);
      ws.SetAsString(0, r, std::u16string(text.begin(), text.end()));
    } else {
      ws.SetAsFloat(0, r, AKind == 2 ? r : static_cast<double>(x % 1000000) / 7);
    }
    ws.SetAsFloat(1, r, r);
  }
}

void BM_SortOneKey(benchmark::State& AState) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  for (auto _ : AState) {
    AState.PauseTiming();
    Fill(ws, AState.range(0));
    AState.ResumeTiming();
    ws.Sort(0, 0, 1, kRows - 1, true, false);
    benchmark::DoNotOptimize(ws.AsFloat(1, 0));
  }
  AState.SetLabel(AState.range(0) == 0 ? "random numbers" : AState.range(0) == 1 ? "random texts" : "sorted numbers");
}
BENCHMARK(BM_SortOneKey)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace xls
