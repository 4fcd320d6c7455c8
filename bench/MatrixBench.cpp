/*
 * Times the determinant and the inverse of square matrices of 12 and 50 rows, each built once
 * before its timed loop.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "workbook/formula/XLSMatrix.h"

namespace {

// A random matrix with a heavy diagonal: regular, so every run does the
// whole elimination.
xls::TXLSMatrix Sample(int32_t AN) {
  // Seeded by the size, so each run gets the same matrix.
  std::mt19937 gen(static_cast<uint32_t>(AN));
  xls::TXLSMatrix m(AN, AN);
  // Entries lie within -10 to 10, plus 20 * AN on the diagonal: for 12, at least 230 against at
  // most 110 for the row's others.
  for (int32_t c = 0; c < AN; ++c)
    for (int32_t r = 0; r < AN; ++r)
      m.SetItems(c, r, static_cast<double>(gen() % 2001) / 100.0 - 10.0 + (c == r ? 20.0 * AN : 0.0));
  return m;
}

void BM_MatrixDeterm(benchmark::State& state) {
  const xls::TXLSMatrix m = Sample(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    double det = 0.0;
    benchmark::DoNotOptimize(m.Determ(det));
    benchmark::DoNotOptimize(det);
  }
}
BENCHMARK(BM_MatrixDeterm)->Arg(12)->Arg(50);

void BM_MatrixInverse(benchmark::State& state) {
  const xls::TXLSMatrix m = Sample(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(m.Inverse());
}
BENCHMARK(BM_MatrixInverse)->Arg(12)->Arg(50);

}  // namespace
