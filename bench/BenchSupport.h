#pragma once
// What the engine benchmarks share: the class factory of the tests, the
// folder their data files go to, running a Python script of the peer
// library they are compared with, and the process's memory.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <ctime>

#include <unistd.h>

#include "tests/support/PlainClassFactory.h"

namespace xls::bench {

// bench-data/ beside the build tree's bin/ (made when missing): files made
// once and kept.
inline std::filesystem::path DataDir() {
  const std::filesystem::path dir =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string ShellQuoted(const std::string& AText) {
  std::string out = "'";
  for (const char c : AText) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs AScript with the system's Python and the arguments (quoted here);
// its standard output, empty when it failed.
inline std::string RunScript(std::string_view AScript, const std::string& AArg1, const std::string& AArg2 = "") {
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("xls_bench_" + std::to_string(::getpid()) + ".py");
  std::ofstream(script) << AScript;
  std::string cmd = "/usr/bin/python3 " + ShellQuoted(script.string()) + " " + ShellQuoted(AArg1);
  if (!AArg2.empty()) cmd += " " + ShellQuoted(AArg2);
  cmd += " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, pipe)) out += buf;
    if (pclose(pipe) != 0) out.clear();
  }
  std::filesystem::remove(script);
  return out;
}

// Resident memory and its peak, in bytes (AKey "VmRSS:" or "VmHWM:");
// ResetPeak starts a new peak.
inline int64_t StatusBytes(const char* AKey) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(AKey, 0) == 0) return std::atoll(line.c_str() + std::strlen(AKey)) * 1024;
  return 0;
}
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time of this process, in seconds (a busy machine disturbs it
// less than wall-clock time).
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Prints the seconds python3-xlrd takes to open the workbook named by the
// first argument, and its cell count.
inline const char* const kXlrdTimer = R"PY(
import sys, time, xlrd
t = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1])
cells = sum(book.sheet_by_index(i).nrows * book.sheet_by_index(i).ncols for i in range(book.nsheets))
print(time.perf_counter() - t, cells)
)PY";

// Prints the seconds python3-openpyxl takes to read the workbook named by
// the first argument in read-only mode, visiting every value, the count of
// values and the processor seconds.
inline const char* const kOpenpyxlReadOnlyTimer = R"PY(
import sys, time, openpyxl
t, cpu = time.perf_counter(), time.process_time()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        cells += len(row)
wb.close()
print(time.perf_counter() - t, cells, time.process_time() - cpu)
)PY";

// The 2,000,000 cells of the .xls benchmarks (four sheets of 50,000 rows x
// 10 columns, numbers and shared strings) written by python3-xlwt into the
// file named by the first argument; with a second argument it prints the
// seconds of the save and of the whole script.
inline const char* const kXlwtWorkbook = R"PY(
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

// The .xls benchmarks' workbook, written once; empty when python3-xlwt is
// missing.
inline std::filesystem::path XlwtWorkbook() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = DataDir() / "BiffReadBench.xls";
    if (!std::filesystem::exists(p)) RunScript(kXlwtWorkbook, p.string());
    return std::filesystem::exists(p) ? p : std::filesystem::path();
  }();
  return path;
}

// The 2,000,000 cells of the .xlsx benchmarks (one sheet of 200,000 rows x
// 10 columns, numbers and shared strings) written by python3-xlsxwriter
// into the file named by the first argument.
inline const char* const kXlsxWriterWorkbook = R"PY(
import sys, xlsxwriter
# Not in constant-memory mode: that one writes inline strings.
wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet('Data')
words = ['ISRC%07d' % i for i in range(20000)]
for r in range(200000):
    for c in range(10):
        if c % 2 == 0:
            ws.write_number(r, c, r * 10.25 + c * 0.5)
        else:
            ws.write_string(r, c, words[(r * 7 + c * 13) % len(words)])
wb.close()
)PY";

// The .xlsx benchmarks' workbook, written once; empty when
// python3-xlsxwriter is missing.
inline std::filesystem::path XlsxWorkbook() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = DataDir() / "XlsxReadBench.xlsx";
    if (!std::filesystem::exists(p)) RunScript(kXlsxWriterWorkbook, p.string());
    return std::filesystem::exists(p) ? p : std::filesystem::path();
  }();
  return path;
}

}  // namespace xls::bench
