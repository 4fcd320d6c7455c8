// Writing an .xlsx workbook of 200,000 rows x 10 columns (numbers in the
// even columns, shared strings out of 20,000 words in the odd ones), compared
// in the same run with python3-openpyxl's write-only mode and
// python3-xlsxwriter's constant-memory mode writing the same cells
// (libxlsxwriter is not installed here). The workbook is built in memory
// once; only the save is timed, and the Python writers are timed inside
// their scripts, without the interpreter's start. Counters: the times
// (seconds; ours_fill_s is the building of the workbook in memory, which the
// Python times include), the ratios, the file size and the peak memory each
// save added (MB; for Python the peak of the whole process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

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

constexpr int kRows = 200000;
constexpr int kCols = 10;
constexpr int kWords = 20000;

// The cells of every writer: the same values in the same places.
const char* const kPythonCells = R"PY(
import resource, sys, time
words = ['ISRC%07d' % i for i in range(20000)]
def number(r, c): return r * 10.25 + c * 0.5
def word(r, c): return words[(r * 7 + c * 13) % len(words)]
def report(t):
    print(time.perf_counter() - t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0)
)PY";

const char* const kOpenpyxlWriter = R"PY(
import openpyxl
t = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet('Data')
for r in range(200000):
    ws.append([number(r, c) if c % 2 == 0 else word(r, c) for c in range(10)])
wb.save(sys.argv[1])
report(t)
)PY";

const char* const kXlsxwriterWriter = R"PY(
import xlsxwriter
t = time.perf_counter()
wb = xlsxwriter.Workbook(sys.argv[1], {'constant_memory': True})
ws = wb.add_worksheet('Data')
for r in range(200000):
    for c in range(10):
        if c % 2 == 0:
            ws.write_number(r, c, number(r, c))
        else:
            ws.write_string(r, c, word(r, c))
wb.close()
report(t)
)PY";

std::filesystem::path DataDir() {
  std::filesystem::path dir =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs a Python writer on AFile; its seconds and peak MB, both 0 when it
// could not run.
std::pair<double, double> RunPythonWriter(const char* AWriter, const std::filesystem::path& AFile) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "xls_xlsx_write_bench.py";
  std::ofstream(script) << kPythonCells << AWriter;
  const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + AFile.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    if (pclose(pipe) != 0) out.clear();
  }
  double seconds = 0, peak = 0;
  std::istringstream(out) >> seconds >> peak;
  return {seconds, peak};
}

int64_t StatusBytes(const char* AKey) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(AKey, 0) == 0) return std::atoll(line.c_str() + std::strlen(AKey)) * 1024;
  return 0;
}

void BM_XlsxWriteVsPython(benchmark::State& AState) {
  TXLSErrorManager errors;
  TBenchFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  manager.SetVersion(xvExcel2007);
  TXLSFormulaHandler formulas(manager);
  TXc12DataWorksheet* sheet = manager.Worksheets().Add(-1);
  sheet->SetName(u"Data");
  const auto fill0 = std::chrono::steady_clock::now();
  std::vector<std::u16string> words;
  for (int i = 0; i < kWords; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "ISRC%07d", i);
    words.emplace_back(text, text + std::strlen(text));
  }
  TXLSCellMMU& cells = sheet->Cells();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (c % 2 == 0)
        cells.StoreFloat(c, r, 0, r * 10.25 + c * 0.5);
      else
        cells.StoreString(c, r, 0, words[static_cast<size_t>((r * 7 + c * 13) % kWords)]);
  cells.CalcDimensions();
  manager.BeforeWrite();
  const double fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fill0).count();

  const std::filesystem::path ours = DataDir() / "XlsxWriteBench.xlsx";
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    {
      TFileStream stream(ours, fmCreate);
      TXLSWriteXLSX writer(&manager, &formulas);
      writer.SaveToStream(stream);
    }
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  const double oursSeconds = seconds / static_cast<double>(runs);
  const auto [openpyxl, openpyxlPeak] = RunPythonWriter(kOpenpyxlWriter, DataDir() / "XlsxWriteBench-openpyxl.xlsx");
  const auto [xlsxwriter, xlsxwriterPeak] =
      RunPythonWriter(kXlsxwriterWriter, DataDir() / "XlsxWriteBench-xlsxwriter.xlsx");
  AState.counters["ours_s"] = oursSeconds;
  AState.counters["ours_fill_s"] = fillSeconds;
  AState.counters["ours_peak_MB"] = peakMB;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / (1024.0 * 1024.0);
  AState.counters["openpyxl_wo_s"] = openpyxl;
  AState.counters["openpyxl_peak_MB"] = openpyxlPeak;
  AState.counters["openpyxl_over_ours"] = oursSeconds > 0 ? openpyxl / oursSeconds : 0;
  AState.counters["xlsxwriter_cm_s"] = xlsxwriter;
  AState.counters["xlsxwriter_peak_MB"] = xlsxwriterPeak;
  AState.counters["xlsxwriter_over_ours"] = oursSeconds > 0 ? xlsxwriter / oursSeconds : 0;
  AState.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(kRows) * kCols * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XlsxWriteVsPython)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
