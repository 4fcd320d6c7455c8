// Chart parts of great size read and written through the workbook facade,
// packages made in memory (tests/xlsx/ChartPackageSupport.h):
// - one chart of N series (25,000, 50,000, 100,000), each with two
//   references to cells of the workbook: the read (which binds them), rows
//   inserted above them all, the write, and the workbook freed, each timed;
//   the time per series should stay flat as N grows;
// - a series of a million cached points, over the bound of what the chart
//   model reads (kept as read), and the most points a part within the bound
//   holds (read into the model).
// Counters: the seconds of each step, microseconds per series, the part's
// size and the peak memory the read and write added (MB).

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "tests/xlsx/ChartPackageSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/xlsx/XLSReadXLSXDrawing.h"

namespace {

using namespace xls;
using namespace xls::bench;

double SecondsSince(std::chrono::steady_clock::time_point& AStart) {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - AStart).count();
  AStart = now;
  return seconds;
}

double MBytes(int64_t ABytes) { return static_cast<double>(ABytes) / (1024.0 * 1024.0); }

void BM_ChartOfManySeries(benchmark::State& AState) {
  const auto series = static_cast<int32_t>(AState.range(0));
  const std::string chart = test::ManySeriesChart(series);
  const std::string package = test::OneChartPackage(chart);
  double read = 0, insert = 0, write = 0, freed = 0, peak = 0;
  for (auto _ : AState) {
    TMemoryStream in(package), out;
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    auto book = std::make_unique<TXLSSpreadsheet>();
    book->LoadFromStream(in);
    read += SecondsSince(start);
    (*book)[0]->InsertRows(0, 1);
    insert += SecondsSince(start);
    book->SaveToStream(out, xvExcel2007);
    write += SecondsSince(start);
    peak = std::max(peak, MBytes(StatusBytes("VmHWM:") - before));
    book.reset();
    freed += SecondsSince(start);
  }
  const auto runs = static_cast<double>(AState.iterations());
  AState.counters["read_s"] = read / runs;
  AState.counters["insert_rows_s"] = insert / runs;
  AState.counters["write_s"] = write / runs;
  AState.counters["free_s"] = freed / runs;
  AState.counters["us_per_series"] = (read + insert + write + freed) / runs / series * 1e6;
  AState.counters["part_MB"] = MBytes(static_cast<int64_t>(chart.size()));
  AState.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ChartOfManySeries)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Arg 0: a million points as charts write them; 1: the default namespace,
// as many points as the bound lets in.
void BM_ChartOfCachedPoints(benchmark::State& AState) {
  const bool compact = AState.range(0) == 1;
  int64_t points = 1000000;
  const std::string chart =
      test::CachedPointsChart(compact ? "" : "c:", "1000000", 0, points,
                              compact ? TXLSXReadDrawing::kMaxChartBytes : std::numeric_limits<int64_t>::max());
  const std::string package = test::OneChartPackage(chart);
  double read = 0, write = 0, peak = 0;
  for (auto _ : AState) {
    TMemoryStream in(package), out;
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    TXLSSpreadsheet book;
    book.LoadFromStream(in);
    read += SecondsSince(start);
    book.SaveToStream(out, xvExcel2007);
    write += SecondsSince(start);
    peak = std::max(peak, MBytes(StatusBytes("VmHWM:") - before));
  }
  const auto runs = static_cast<double>(AState.iterations());
  AState.counters["points"] = static_cast<double>(points);
  AState.counters["read_s"] = read / runs;
  AState.counters["write_s"] = write / runs;
  AState.counters["part_MB"] = MBytes(static_cast<int64_t>(chart.size()));
  AState.counters["package_MB"] = MBytes(static_cast<int64_t>(package.size()));
  AState.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ChartOfCachedPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
