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
#include <cstdlib>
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

// The cells of the reader's benchmark; prints the seconds of the save and
// of the whole script when a second argument asks for the timing.
const char* const kGenerator = R"PY(
import sys, time, xlwt
t0 = time.perf_counter()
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
t1 = time.perf_counter()
wb.save(sys.argv[1])
t2 = time.perf_counter()
if len(sys.argv) > 2:
    print(t2 - t1, t2 - t0)
)PY";

std::filesystem::path ExeDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string RunScript(const char* AScript, const std::string& AArgs) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "xls_biff_write_bench.py";
  std::ofstream(script) << AScript;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' " + AArgs + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

std::filesystem::path DataDir() { return ExeDir().parent_path() / "bench-data"; }

// The reader's benchmark file (the same cells), written once.
std::filesystem::path SourceFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path p = DataDir() / "BiffReadBench.xls";
    if (!std::filesystem::exists(p)) {
      std::filesystem::create_directories(p.parent_path());
      RunScript(kGenerator, "'" + p.string() + "'");
    }
    return std::filesystem::exists(p) ? p : std::filesystem::path();
  }();
  return path;
}

void BM_BiffWriteVsXlwt(benchmark::State& AState) {
  const std::filesystem::path source = SourceFile();
  if (source.empty()) {
    AState.SkipWithError("python3-xlwt is needed to make the benchmark workbook");
    return;
  }
  TXLSErrorManager errors;
  TBenchFactory factory;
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
  const std::string xlwt = RunScript(kGenerator, "'" + xlwtFile.string() + "' timing");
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
