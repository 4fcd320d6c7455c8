// The cell store filled the way readers fill it, row by row, 100,000 rows of
// 10 columns (1,000,000 cells), then read back. Reported per cell: the time
// (ns_per_cell) and the memory the store took, as heap bytes in use
// (heap_bytes_per_cell, from mallinfo2) and as resident memory growth
// (rss_bytes_per_cell, from /proc/self/statm, on fresh memory).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

constexpr int32_t kRows = 100'000;
constexpr int32_t kCols = 10;
constexpr double kCells = double{kRows} * kCols;

struct TWorkbook {
  TXc12DataStyleSheet Styles;
  TXc12DataSST SST{&Styles};
};

const std::vector<std::u16string>& Texts();

// A workbook whose string table holds the texts of the string kinds (their
// memory is not the store's).
std::unique_ptr<TWorkbook> MakeBook(int32_t AKind) {
  auto book = std::make_unique<TWorkbook>();
  if (AKind >= 3)
    for (const std::u16string& t : Texts()) book->SST.AddString(t);
  return book;
}

double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

double Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

using TClock = std::chrono::steady_clock;
double NsSince(TClock::time_point AStart) {
  return std::chrono::duration<double, std::nano>(TClock::now() - AStart).count();
}

// Kinds of numbers: 0 small integers (1 byte), 1 values with two decimals
// (4 bytes), 2 arbitrary doubles (8 bytes).
double Number(int32_t AKind, int32_t ARow, int32_t ACol) {
  switch (AKind) {
    case 0: return (ARow + ACol) % 100;
    case 1: return (ARow * 10 + ACol) / 100.0 + 1000;
    default: return (ARow * 10 + ACol) / 7.0 + 0.1;
  }
}

const std::vector<std::u16string>& Texts() {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> t;
    for (int32_t i = 0; i < 10'000; ++i) {
      const std::string s = "FR-Z03-" + std::to_string(1'000'000 + i * 7);
      t.emplace_back(s.begin(), s.end());
    }
    return t;
  }();
  return texts;
}

void Fill(TXLSCellMMU& ACells, int32_t AKind) {
  const std::vector<std::u16string>& texts = Texts();
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) {
      const size_t text = static_cast<size_t>(r * kCols + c) % texts.size();
      if (AKind < 3)
        ACells.StoreFloat(c, r, 0, Number(AKind, r, c));
      else if (AKind == 3)
        ACells.StoreString(c, r, 0, texts[text]);
      else
        ACells.StoreString(c, r, 0, static_cast<int32_t>(text));  // as the .xls reader: by index
    }
}

// Kinds 0..2 numbers as above, 3 strings from a pool of 10,000 texts (each
// looked up in the shared-string table), 4 the same strings by their index. The
// second argument: 0 every fill touches fresh memory (freed memory goes back
// to the system before it, as for a process that loads one workbook); 1 the
// memory of an earlier fill is reused (no page faults).
void BM_CellStoreFill(benchmark::State& AState) {
  const int32_t kind = static_cast<int32_t>(AState.range(0));
  const bool warm = AState.range(1) != 0;
  Texts();
  if (warm) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);  // keep freed memory in the process
    auto book = MakeBook(kind);
    TXLSCellMMU cells(0, nullptr, &book->SST, &book->Styles);
    Fill(cells, kind);
  }
  double ns = 0, heap = 0, rss = 0;
  for (auto _ : AState) {
    auto book = MakeBook(kind);
    if (!warm) malloc_trim(0);
    const double heap0 = HeapInUse(), rss0 = Resident();
    const auto start = TClock::now();
    auto cells = std::make_unique<TXLSCellMMU>(0, nullptr, &book->SST, &book->Styles);
    Fill(*cells, kind);
    ns += NsSince(start);
    heap = HeapInUse() - heap0;
    rss = std::max(rss, Resident() - rss0);
    benchmark::DoNotOptimize(cells.get());
  }
  const double n = static_cast<double>(AState.iterations());
  AState.counters["ns_per_cell"] = ns / n / kCells;
  AState.counters["heap_bytes_per_cell"] = heap / kCells;
  if (!warm) AState.counters["rss_bytes_per_cell"] = rss / kCells;
}
BENCHMARK(BM_CellStoreFill)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Reading back cell by cell (FindCell per cell) or by the iterator (arg 1).
void BM_CellStoreRead(benchmark::State& AState) {
  const int32_t kind = static_cast<int32_t>(AState.range(0));
  const bool iterate = AState.range(1) != 0;
  auto book = MakeBook(kind);
  TXLSCellMMU cells(0, nullptr, &book->SST, &book->Styles);
  Fill(cells, kind);
  double ns = 0;
  for (auto _ : AState) {
    double sum = 0;
    size_t chars = 0;
    const auto start = TClock::now();
    if (iterate) {
      cells.BeginIterate(0);
      while (cells.IterateNext())
        if (kind < 3)
          sum += cells.IterGetFloat();
        else
          chars += static_cast<size_t>(cells.IterGetStringIndex());
    } else {
      std::u16string text;
      for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kCols; ++c)
          if (kind < 3) {
            sum += cells.GetFloat(c, r);
          } else {
            cells.GetString(c, r, text);
            chars += text.size();
          }
    }
    ns += NsSince(start);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  AState.counters["ns_per_cell"] = ns / static_cast<double>(AState.iterations()) / kCells;
}
BENCHMARK(BM_CellStoreRead)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace xls
