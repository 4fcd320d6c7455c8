// Writing an .xlsx workbook of 200,000 rows x 10 columns (numbers in the
// even columns, shared strings out of 20,000 words in the odd ones), compared
// in the same run with libxlsxwriter (when pkg-config found it at configure
// time: its default settings, and its constant-memory mode), python3-openpyxl's
// write-only mode and python3-xlsxwriter's constant-memory mode writing the
// same cells. The workbook is built in memory once; only the save is timed
// (ours_fill_s is the building, which the other writers' times include, since
// they build and write in one go). The Python writers are timed inside their
// scripts, without the interpreter's start. Counters: the times (seconds),
// the ratios (their time over our fill and save), the file size and the peak
// memory each write added (MB; for Python the peak of the whole process).
// The _cpu_ counters are processor time, which a busy machine disturbs less
// than wall-clock time. Our saves deflate at the default level (6, as
// libxlsxwriter's zlib does); one more save at level 1 gives ours_level1_s
// and file_level1_MB.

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
#include <vector>

#include "BenchSupport.h"
#include "platform/Stream.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

#ifdef XLS_HAVE_LIBXLSXWRITER
#include <malloc.h>
#include <xlsxwriter.h>
#endif

namespace {

using namespace xls;
using namespace xls::bench;

constexpr int kRows = 200000;
constexpr int kCols = 10;
constexpr int kWords = 20000;

// The cells of every writer: the same values in the same places.
const char* const kPythonCells = R"PY(
import resource, sys, time
words = ['ISRC%07d' % i for i in range(20000)]
def number(r, c): return r * 10.25 + c * 0.5
def word(r, c): return words[(r * 7 + c * 13) % len(words)]
cpu = time.process_time()
def report(t):
    print(time.perf_counter() - t, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0,
          time.process_time() - cpu)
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

// What one writer took: seconds, processor seconds, peak MB; all 0 when it
// could not run.
struct TWriterRun {
  double Seconds = 0;
  double CpuSeconds = 0;
  double PeakMB = 0;
};

// Runs a Python writer on AFile.
TWriterRun RunPythonWriter(const char* AWriter, const std::filesystem::path& AFile) {
  const std::string out = RunScript(std::string(kPythonCells) + AWriter, AFile.string());
  TWriterRun run;
  std::istringstream(out) >> run.Seconds >> run.PeakMB >> run.CpuSeconds;
  return run;
}

#ifdef XLS_HAVE_LIBXLSXWRITER
// libxlsxwriter writing the same cells, building and saving in one go; the
// peak is the memory it added.
TWriterRun RunLibxlsxwriter(const std::filesystem::path& AFile, bool AConstantMemory) {
  std::vector<std::string> words;
  for (int i = 0; i < kWords; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "ISRC%07d", i);
    words.emplace_back(text);
  }
  malloc_trim(0);  // what an earlier writer freed is not counted as ours
  ResetPeak();
  const int64_t before = StatusBytes("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  lxw_workbook_options options{};
  options.constant_memory = AConstantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* workbook = workbook_new_opt(AFile.c_str(), &options);
  if (!workbook) return {};
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Data");
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (c % 2 == 0)
        worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), r * 10.25 + c * 0.5,
                               nullptr);
      else
        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                               words[static_cast<size_t>((r * 7 + c * 13) % kWords)].c_str(), nullptr);
  if (workbook_close(workbook) != LXW_NO_ERROR) return {};
  TWriterRun run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  run.CpuSeconds = CpuSeconds() - cpu0;
  run.PeakMB = static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
  return run;
}
#endif

void BM_XlsxWriteVsOthers(benchmark::State& AState) {
  TXLSErrorManager errors;
  test::TPlainClassFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  manager.SetVersion(xvExcel2007);
  TXLSFormulaHandler formulas(manager);
  TXc12DataWorksheet* sheet = manager.Worksheets().Add(-1);
  sheet->SetName(u"Data");
  const auto fill0 = std::chrono::steady_clock::now();
  const double fillCpu0 = CpuSeconds();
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
  const double fillCpu = CpuSeconds() - fillCpu0;

  const std::filesystem::path ours = DataDir() / "XlsxWriteBench.xlsx";
  double seconds = 0, cpuSeconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    {
      TFileStream stream(ours, fmCreate);
      TXLSWriteXLSX writer(&manager, &formulas);
      writer.SaveToStream(stream);
    }
    const auto t1 = std::chrono::steady_clock::now();
    cpuSeconds += CpuSeconds() - cpu0;
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  // One save more at level 1, the fastest: what the default level costs.
  {
    const std::filesystem::path fastest = DataDir() / "XlsxWriteBench-level1.xlsx";
    const int32_t level = manager.DeflateLevel();
    manager.SetDeflateLevel(1);
    const auto t0 = std::chrono::steady_clock::now();
    {
      TFileStream stream(fastest, fmCreate);
      TXLSWriteXLSX writer(&manager, &formulas);
      writer.SaveToStream(stream);
    }
    AState.counters["ours_level1_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    AState.counters["file_level1_MB"] =
        static_cast<double>(std::filesystem::file_size(fastest)) / (1024.0 * 1024.0);
    manager.SetDeflateLevel(level);
  }
  const double oursSeconds = seconds / static_cast<double>(runs);
  const double oursCpu = cpuSeconds / static_cast<double>(runs);
  AState.counters["ours_s"] = oursSeconds;
  AState.counters["ours_cpu_s"] = oursCpu;
  AState.counters["ours_fill_s"] = fillSeconds;
  AState.counters["ours_fill_cpu_s"] = fillCpu;
  AState.counters["ours_peak_MB"] = peakMB;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / (1024.0 * 1024.0);
  // The others build and write in one go: their times over our fill and save.
  const auto megabytes = [](const std::filesystem::path& AFile) {
    std::error_code error;
    const auto size = std::filesystem::file_size(AFile, error);
    return error ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
  };
  const auto report = [&](const std::string& AName, const std::filesystem::path& AFile, const TWriterRun& ARun) {
    AState.counters[AName + "_s"] = ARun.Seconds;
    AState.counters[AName + "_cpu_s"] = ARun.CpuSeconds;
    AState.counters[AName + "_peak_MB"] = ARun.PeakMB;
    AState.counters[AName + "_file_MB"] = megabytes(AFile);
    AState.counters[AName + "_over_ours"] = ARun.Seconds / (oursSeconds + fillSeconds);
    AState.counters[AName + "_over_ours_cpu"] = ARun.CpuSeconds / (oursCpu + fillCpu);
  };
  const auto run = [&](const std::string& AName, const std::filesystem::path& AFile, auto&& AWriter) {
    report(AName, AFile, AWriter(AFile));
  };
#ifdef XLS_HAVE_LIBXLSXWRITER
  run("libxlsxwriter_cm", DataDir() / "XlsxWriteBench-libxlsxwriter-cm.xlsx",
      [](const std::filesystem::path& AFile) { return RunLibxlsxwriter(AFile, true); });
  run("libxlsxwriter", DataDir() / "XlsxWriteBench-libxlsxwriter.xlsx",
      [](const std::filesystem::path& AFile) { return RunLibxlsxwriter(AFile, false); });
#endif
  run("openpyxl_wo", DataDir() / "XlsxWriteBench-openpyxl.xlsx",
      [](const std::filesystem::path& AFile) { return RunPythonWriter(kOpenpyxlWriter, AFile); });
  run("xlsxwriter_cm", DataDir() / "XlsxWriteBench-xlsxwriter.xlsx",
      [](const std::filesystem::path& AFile) { return RunPythonWriter(kXlsxwriterWriter, AFile); });
  AState.counters["cells_per_s"] =
      benchmark::Counter(static_cast<double>(kRows) * kCols * static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XlsxWriteVsOthers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
