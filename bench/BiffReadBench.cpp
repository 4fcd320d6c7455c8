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

// Reads AFile once per iteration with a new TReader(AFile, AArgs...), made
// before the clock starts; its Read is timed, with the peak memory it
// adds. Sets the counters ours_s, file_MB, peak_MB and peak_over_file and
// answers the runs (0 when the file could not be written).
template <typename TReader, typename... TArgs>
int64_t TimeReads(benchmark::State& AState, const std::filesystem::path& AFile, const TArgs&... AArgs) {
  if (AFile.empty()) {
    AState.SkipWithError("python3-xlwt is needed to write the benchmark file");
    return 0;
  }
  const double fileMB = static_cast<double>(std::filesystem::file_size(AFile)) / (1024.0 * 1024.0);
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TReader reader(AFile, AArgs...);
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    reader.Read();
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  AState.counters["ours_s"] = seconds / static_cast<double>(runs);
  AState.counters["file_MB"] = fileMB;
  AState.counters["peak_MB"] = peakMB;
  AState.counters["peak_over_file"] = peakMB / fileMB;
  return runs;
}

// The BIFF object over a data manager of its own, reading the file by name.
struct TBIFFRead {
  explicit TBIFFRead(const std::filesystem::path& AFile) : Manager(&Factory, &Errors) {
    Manager.CreateMembers();
    XLS = std::make_unique<TBIFF5>(&Manager);
    XLS->SetFilename(PathToText(AFile));
  }
  void Read() {
    XLS->Read();
    benchmark::DoNotOptimize(Manager.Worksheets().Count());
  }
  TXLSErrorManager Errors;
  test::TPlainClassFactory Factory;
  TXc12Manager Manager;
  std::unique_ptr<TBIFF5> XLS;
};

void BM_BiffReadVsXlrd(benchmark::State& AState) {
  const std::filesystem::path file = XlwtWorkbook();
  const int64_t runs = TimeReads<TBIFFRead>(AState, file);
  if (runs == 0) return;
  const double ours = AState.counters["ours_s"];
  const std::string xlrd = RunScript(kXlrdTimer, file.string());
  const double xlrdSeconds = xlrd.empty() ? 0 : std::atof(xlrd.c_str());
  AState.counters["xlrd_s"] = xlrdSeconds;
  AState.counters["xlrd_over_ours"] = ours > 0 ? xlrdSeconds / ours : 0;
  AState.counters["cells_per_s"] = benchmark::Counter(2e6 * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BiffReadVsXlrd)->Unit(benchmark::kMillisecond)->Iterations(5);

// The facade reading the file by name, or from a memory stream holding it
// (AFromStream), made before the clock starts.
struct TFacadeRead {
  TFacadeRead(const std::filesystem::path& AFile, bool AFromStream) : File(AFile), FromStream(AFromStream) {
    if (FromStream) Stream.LoadFromFile(File);
  }
  void Read() {
    if (FromStream)
      Book.LoadFromStream(Stream);
    else
      Book.LoadFromFile(PathToText(File));
    benchmark::DoNotOptimize(Book.Count());
  }
  std::filesystem::path File;
  bool FromStream;
  TMemoryStream Stream;
  TXLSSpreadsheet Book;
};

void BM_FacadeReadFile(benchmark::State& AState) { TimeReads<TFacadeRead>(AState, XlwtWorkbook(), false); }
void BM_FacadeReadStream(benchmark::State& AState) { TimeReads<TFacadeRead>(AState, XlwtWorkbook(), true); }
BENCHMARK(BM_FacadeReadFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FacadeReadStream)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
