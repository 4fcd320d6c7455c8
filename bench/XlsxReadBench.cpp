// Reading an .xlsx workbook of 200,000 rows x 10 columns (numbers and
// shared strings), compared in the same run with python3-openpyxl reading
// the same file in read-only mode (every value visited). The file is written
// once with python3-xlsxwriter into the build tree. Counters: our time and
// openpyxl's (seconds), their ratio, the file size and the peak memory the
// read added (MB). Times are wall-clock seconds; the _cpu_ counters are the
// processor time of the reading process, which a busy machine disturbs less.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/Stream.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace {

using namespace xls;
using namespace xls::bench;

constexpr int kRows = 200000;
constexpr int kCols = 10;

void BM_XlsxReadVsOpenpyxl(benchmark::State& AState) {
  const std::filesystem::path file = XlsxWorkbook();
  if (file.empty()) {
    AState.SkipWithError("python3-xlsxwriter is needed to write the benchmark file");
    return;
  }
  const double fileMB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  double seconds = 0, cpuSeconds = 0, peakMB = 0;
  int64_t runs = 0, cells = 0;
  for (auto _ : AState) {
    TXLSErrorManager errors;
    test::TPlainClassFactory factory;
    TXc12Manager manager(&factory, &errors);
    manager.CreateMembers();
    TXLSFormulaHandler formulas(manager);
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    TFileStream stream(file, fmOpenRead);
    manager.Clear();
    manager.SetVersion(xvExcel2007);
    manager.BeforeRead();
    TXLSReadXLSX reader(&manager, &formulas);
    reader.LoadFromStream(stream, true);
    manager.AfterRead();
    const auto t1 = std::chrono::steady_clock::now();
    cpuSeconds += CpuSeconds() - cpu0;
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    cells = reader.TotCells();
    ++runs;
    benchmark::DoNotOptimize(manager.Worksheets().Count());
  }
  const double ours = seconds / static_cast<double>(runs);
  const std::string openpyxl = RunScript(kOpenpyxlReadOnlyTimer, file.string());
  double openpyxlSeconds = 0, openpyxlCells = 0, openpyxlCpu = 0;
  std::istringstream(openpyxl) >> openpyxlSeconds >> openpyxlCells >> openpyxlCpu;
  const double oursCpu = cpuSeconds / static_cast<double>(runs);
  AState.counters["ours_s"] = ours;
  AState.counters["ours_cpu_s"] = oursCpu;
  AState.counters["openpyxl_ro_s"] = openpyxlSeconds;
  AState.counters["openpyxl_ro_cpu_s"] = openpyxlCpu;
  AState.counters["openpyxl_over_ours"] = ours > 0 ? openpyxlSeconds / ours : 0;
  AState.counters["openpyxl_over_ours_cpu"] = oursCpu > 0 ? openpyxlCpu / oursCpu : 0;
  AState.counters["file_MB"] = fileMB;
  AState.counters["peak_MB"] = peakMB;
  AState.counters["cells"] = static_cast<double>(cells);
  AState.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(kRows) * kCols * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XlsxReadVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
