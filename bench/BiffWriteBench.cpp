// Writing a BIFF8 workbook of 2,000,000 cells (four sheets of 50,000 rows
// x 10 columns, numbers and shared strings: the workbook of the reader's
// benchmark), compared in the same run with python3-xlwt writing the same
// cells. The workbook is read once into the model; each iteration writes it
// to a file. xlwt builds its rows and saves in one script; its save alone
// and its whole run are both reported. Counters: our time, xlwt's save and
// total (seconds), the ratios, the file size (MB).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace {

using namespace xls;
using namespace xls::bench;

void BM_BiffWriteVsXlwt(benchmark::State& AState) {
  const std::filesystem::path source = XlwtWorkbook();
  if (source.empty()) {
    AState.SkipWithError("python3-xlwt is needed to make the benchmark workbook");
    return;
  }
  TXLSErrorManager errors;
  test::TPlainClassFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  TBIFF5 xls(&manager);
  xls.SetFilename(PathToText(source));
  xls.Read();
  const std::filesystem::path target = DataDir() / "BiffWriteBench.xls";
  xls.SetFilename(PathToText(target));
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    const auto t0 = std::chrono::steady_clock::now();
    xls.Write();
    const auto t1 = std::chrono::steady_clock::now();
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  const double ours = seconds / static_cast<double>(runs);
  const std::filesystem::path xlwtFile = DataDir() / "BiffWriteBench-xlwt.xls";
  const std::string xlwt = RunScript(kXlwtWorkbook, xlwtFile.string(), "timing");
  double xlwtSave = 0, xlwtTotal = 0;
  if (!xlwt.empty()) std::sscanf(xlwt.c_str(), "%lf %lf", &xlwtSave, &xlwtTotal);
  AState.counters["ours_s"] = ours;
  AState.counters["xlwt_save_s"] = xlwtSave;
  AState.counters["xlwt_total_s"] = xlwtTotal;
  AState.counters["xlwt_save_over_ours"] = ours > 0 ? xlwtSave / ours : 0;
  AState.counters["xlwt_total_over_ours"] = ours > 0 ? xlwtTotal / ours : 0;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(target)) / (1024.0 * 1024.0);
  AState.counters["cells_per_s"] = benchmark::Counter(2e6 * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BiffWriteVsXlwt)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
