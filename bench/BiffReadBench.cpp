// Reading a BIFF8 workbook of 2,000,000 cells (four sheets of 50,000 rows
// x 10 columns, numbers and shared strings), compared in the same run with
// python3-xlrd reading the same file. The file is written once with
// python3-xlwt into the build tree. Counters: our time and xlrd's (seconds),
// their ratio, the file size and the peak memory the read added (MB), and
// that peak against the file size. The same file read through the facade,
// from its name and from a stream in memory, with the time and the peak
// memory each read added.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace {

using namespace xls;
using namespace xls::bench;

void BM_BiffReadVsXlrd(benchmark::State& AState) {
  const std::filesystem::path file = XlwtWorkbook();
  if (file.empty()) {
    AState.SkipWithError("python3-xlwt is needed to write the benchmark file");
    return;
  }
  const double fileMB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TXLSErrorManager errors;
    test::TPlainClassFactory factory;
    TXc12Manager manager(&factory, &errors);
    manager.CreateMembers();
    TBIFF5 xls(&manager);
    xls.SetFilename(PathToText(file));
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    xls.Read();
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
    benchmark::DoNotOptimize(manager.Worksheets().Count());
  }
  const double ours = seconds / static_cast<double>(runs);
  const std::string xlrd = RunScript(kXlrdTimer, file.string());
  const double xlrdSeconds = xlrd.empty() ? 0 : std::atof(xlrd.c_str());
  AState.counters["ours_s"] = ours;
  AState.counters["xlrd_s"] = xlrdSeconds;
  AState.counters["xlrd_over_ours"] = ours > 0 ? xlrdSeconds / ours : 0;
  AState.counters["file_MB"] = fileMB;
  AState.counters["peak_MB"] = peakMB;
  AState.counters["peak_over_file"] = peakMB / fileMB;
  AState.counters["cells_per_s"] = benchmark::Counter(2e6 * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BiffReadVsXlrd)->Unit(benchmark::kMillisecond)->Iterations(5);

// The facade reads the file (AFromStream false) or a memory stream holding
// it, made before the clock starts.
void FacadeRead(benchmark::State& AState, bool AFromStream) {
  const std::filesystem::path file = XlwtWorkbook();
  if (file.empty()) {
    AState.SkipWithError("python3-xlwt is needed to write the benchmark file");
    return;
  }
  const double fileMB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TMemoryStream stream;
    if (AFromStream) stream.LoadFromFile(file);
    TXLSSpreadsheet book;
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    if (AFromStream)
      book.LoadFromStream(stream);
    else
      book.LoadFromFile(PathToText(file));
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
    benchmark::DoNotOptimize(book.Count());
  }
  AState.counters["ours_s"] = seconds / static_cast<double>(runs);
  AState.counters["file_MB"] = fileMB;
  AState.counters["peak_MB"] = peakMB;
  AState.counters["peak_over_file"] = peakMB / fileMB;
}

void BM_FacadeReadFile(benchmark::State& AState) { FacadeRead(AState, false); }
void BM_FacadeReadStream(benchmark::State& AState) { FacadeRead(AState, true); }
BENCHMARK(BM_FacadeReadFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FacadeReadStream)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
