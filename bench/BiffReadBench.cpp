// Reading a BIFF8 workbook of 2,000,000 cells (four sheets of 50,000 rows
// x 10 columns, numbers and shared strings), compared in the same run with
// python3-xlrd reading the same file. The file is written once with
// python3-xlwt into the build tree. Counters: our time and xlrd's (seconds),
// their ratio, the file size and the peak memory the read added (MB), and
// that peak against the file size.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/FileUtils.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"

namespace {

using namespace xls;

class TBenchFactory : public TXLSClassFactory {
  class TDrawing : public TXLSSheetDrawingIntf {
  public:
    void ClearWsDr() override {}
  };
  class TPivotTables : public TXLSPivotTablesIntf {
  public:
    void Clear() override {}
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition*) const override { return nullptr; }
  };
  class TPivotCaches : public TXLSPivotCachesIntf {
  public:
    void Clear() override {}
  };

public:
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override { return std::make_unique<TDrawing>(); }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override { return nullptr; }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override { return std::make_unique<TPivotTables>(); }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override { return std::make_unique<TPivotCaches>(); }
};

const char* const kGenerator = R"PY(
import sys, xlwt
wb = xlwt.Workbook()
words = ['ISRC%07d' % i for i in range(20000)]
for s in range(4):
    ws = wb.add_sheet('Sheet%d' % (s + 1))
    for r in range(50000):
        row = ws.row(r)
        for c in range(10):
            if c % 2 == 0:
                row.set_cell_number(c, r * 10.25 + c * 0.5 + s)
            else:
                row.set_cell_text(c, words[(r * 7 + c * 13 + s) % len(words)])
    ws.flush_row_data()
wb.save(sys.argv[1])
)PY";

const char* const kXlrdTimer = R"PY(
import sys, time, xlrd
t = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1])
cells = sum(book.sheet_by_index(i).nrows * book.sheet_by_index(i).ncols for i in range(book.nsheets))
print(time.perf_counter() - t, cells)
)PY";

std::filesystem::path ExeDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string RunScript(const char* AScript, const std::string& AArg) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "xls_biff_read_bench.py";
  std::ofstream(script) << AScript;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + AArg + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// The file, written once; empty when python3-xlwt is missing.
std::filesystem::path BenchFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path p = ExeDir().parent_path() / "bench-data" / "BiffReadBench.xls";
    if (!std::filesystem::exists(p)) {
      std::filesystem::create_directories(p.parent_path());
      RunScript(kGenerator, p.string());
    }
    return std::filesystem::exists(p) ? p : std::filesystem::path();
  }();
  return path;
}

// Resident memory and its peak, in bytes (VmRSS, VmHWM); writing 5 to
// clear_refs starts a new peak.
int64_t StatusBytes(const char* AKey) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(AKey, 0) == 0) return std::atoll(line.c_str() + std::strlen(AKey)) * 1024;
  return 0;
}

void BM_BiffReadVsXlrd(benchmark::State& AState) {
  const std::filesystem::path file = BenchFile();
  if (file.empty()) {
    AState.SkipWithError("python3-xlwt is needed to write the benchmark file");
    return;
  }
  const double fileMB = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TXLSErrorManager errors;
    TBenchFactory factory;
    TXc12Manager manager(&factory, &errors);
    manager.CreateMembers();
    TBIFF5 xls(&manager);
    xls.SetFilename(PathToText(file));
    std::ofstream("/proc/self/clear_refs") << "5";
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

}  // namespace
