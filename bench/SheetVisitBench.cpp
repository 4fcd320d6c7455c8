// Reading a workbook and visiting every cell through the facade, as a
// program that reads a whole sheet does: CellType of each cell by column
// and row, then AsFloat for a number or AsString for a text. The same
// files as the read benchmarks (2,000,000 cells of numbers and shared
// strings in .xls, written by python3-xlwt; 2,000,000 in .xlsx, written by
// python3-xlsxwriter), against the whole process of python3-xlrd and
// python3-openpyxl (read-only) reading the same file and visiting the same
// cells (interpreter start and imports included). Counters: our read, our
// visit and both together (seconds, in this process), the peer's whole
// process and its own read-and-visit time, and the ratios of the peer's
// whole process to ours; the _cpu_ counters are processor seconds (ours in
// this process, the peer's of its whole process), which a busy machine
// disturbs less. The first read and visit of the process (first_s, and
// the peer's ratio to it) and the mean of the later ones (later_s) are
// given apart: the first pays the system for fresh memory.

#include <benchmark/benchmark.h>

#include <chrono>

#include <sys/resource.h>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace {

using namespace xls;
using namespace xls::bench;

// xlrd: open, then every cell of every sheet by row and column, its type and
// value. Prints the seconds inside the script and the cells visited.
const char* const kXlrdVisit = R"PY(
import sys, time
t = time.perf_counter()
import xlrd
book = xlrd.open_workbook(sys.argv[1])
cells = 0
total = 0.0
for sh in book.sheets():
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            t_ = sh.cell_type(r, c)
            v = sh.cell_value(r, c)
            if t_ == xlrd.XL_CELL_NUMBER:
                total += v
            cells += 1
print(time.perf_counter() - t, cells)
)PY";

// openpyxl in read-only mode: every value of every row of every sheet.
const char* const kOpenpyxlVisit = R"PY(
import sys, time
t = time.perf_counter()
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
total = 0.0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        for v in row:
            if isinstance(v, float) or isinstance(v, int):
                total += v
            cells += 1
wb.close()
print(time.perf_counter() - t, cells)
)PY";

// Every cell of every sheet, row by row, as a reading program asks for it.
// Answers the cells visited.
int64_t VisitEveryCell(TXLSSpreadsheet& ABook, double& ASum, size_t& ATextChars) {
  int64_t cells = 0;
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSWorksheet& sheet = *ABook[s];
    const int32_t lastRow = sheet.LastRow(), lastCol = sheet.LastCol();
    for (int32_t r = 0; r <= lastRow; ++r)
      for (int32_t c = 0; c <= lastCol; ++c) {
        switch (sheet.CellType(c, r)) {
          case xctFloat:
          case xctFloatFormula: ASum += sheet.AsFloat(c, r); break;
          case xctString:
          case xctStringFormula: ATextChars += sheet.AsString(c, r).size(); break;
          default: break;
        }
        ++cells;
      }
  }
  return cells;
}

// Processor seconds of the finished child processes.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs the peer's script as a whole process: its wall-clock and processor
// seconds, and the seconds and cells it printed.
void RunPeer(const char* AScript, const std::filesystem::path& AFile, double& AProcess, double& AProcessCpu,
             double& AInside, double& ACells) {
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = ChildrenCpuSeconds();
  const std::string out = RunScript(AScript, AFile.string());
  AProcess = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  AProcessCpu = ChildrenCpuSeconds() - cpu0;
  AInside = ACells = 0;
  std::istringstream(out) >> AInside >> ACells;
  if (out.empty()) AProcess = 0;
}

void ReadAndVisit(benchmark::State& AState, const std::filesystem::path& AFile, const char* APeer,
                  const char* APeerName) {
  if (AFile.empty()) {
    AState.SkipWithError("the benchmark file could not be written (python3-xlwt, python3-xlsxwriter)");
    return;
  }
  double read = 0, visit = 0, readCpu = 0, visitCpu = 0, sum = 0, first = 0;
  size_t chars = 0;
  int64_t runs = 0, cells = 0;
  for (auto _ : AState) {
    TXLSSpreadsheet book;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    book.LoadFromFile(PathToText(AFile));
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu1 = CpuSeconds();
    cells = VisitEveryCell(book, sum, chars);
    const auto t2 = std::chrono::steady_clock::now();
    const double cpu2 = CpuSeconds();
    read += std::chrono::duration<double>(t1 - t0).count();
    visit += std::chrono::duration<double>(t2 - t1).count();
    if (runs == 0) first = std::chrono::duration<double>(t2 - t0).count();
    readCpu += cpu1 - cpu0;
    visitCpu += cpu2 - cpu1;
    ++runs;
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(chars);
  const double ours = (read + visit) / static_cast<double>(runs);
  const double oursCpu = (readCpu + visitCpu) / static_cast<double>(runs);
  double process = 0, processCpu = 0, inside = 0, peerCells = 0;
  RunPeer(APeer, AFile, process, processCpu, inside, peerCells);
  AState.counters["read_s"] = read / static_cast<double>(runs);
  AState.counters["visit_s"] = visit / static_cast<double>(runs);
  AState.counters["ours_s"] = ours;
  // The first read of the process takes its memory fresh from the system;
  // the later ones reuse what the earlier ones gave back.
  AState.counters["first_s"] = first;
  AState.counters["later_s"] = runs > 1 ? (read + visit - first) / static_cast<double>(runs - 1) : 0;
  AState.counters["read_cpu_s"] = readCpu / static_cast<double>(runs);
  AState.counters["visit_cpu_s"] = visitCpu / static_cast<double>(runs);
  AState.counters["ours_cpu_s"] = oursCpu;
  AState.counters["cells"] = static_cast<double>(cells);
  AState.counters[std::string(APeerName) + "_process_s"] = process;
  AState.counters[std::string(APeerName) + "_inside_s"] = inside;
  AState.counters[std::string(APeerName) + "_cells"] = peerCells;
  AState.counters[std::string(APeerName) + "_over_ours"] = ours > 0 ? process / ours : 0;
  AState.counters[std::string(APeerName) + "_over_first"] = first > 0 ? process / first : 0;
  AState.counters[std::string(APeerName) + "_process_cpu_s"] = processCpu;
  AState.counters[std::string(APeerName) + "_over_ours_cpu"] = oursCpu > 0 ? processCpu / oursCpu : 0;
}

void BM_XlsReadAndVisitVsXlrd(benchmark::State& AState) { ReadAndVisit(AState, XlwtWorkbook(), kXlrdVisit, "xlrd"); }
void BM_XlsxReadAndVisitVsOpenpyxl(benchmark::State& AState) {
  ReadAndVisit(AState, XlsxWorkbook(), kOpenpyxlVisit, "openpyxl");
}
BENCHMARK(BM_XlsReadAndVisitVsXlrd)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XlsxReadAndVisitVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
