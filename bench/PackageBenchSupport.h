#pragma once
// Reading and writing a whole package through the workbook facade against
// python3-openpyxl's load and save of the same file, in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls::bench {

inline const char* const kOpenpyxlTimer = R"PY(
import os, sys, time, openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
loaded = time.perf_counter() - t
pictures = sum(len(ws._images) for ws in wb.worksheets)
charts = sum(len(ws._charts) for ws in wb.worksheets)
pivots = sum(len(ws._pivots) for ws in wb.worksheets)
out = sys.argv[1] + '.openpyxl.xlsx'
t = time.perf_counter()
wb.save(out)
saved = time.perf_counter() - t
os.remove(out)
print(loaded, saved, pictures, charts, pivots)
)PY";

// The file AName of the data folder, written by AGenerator once (given the
// file's path and AArgument).
inline std::filesystem::path BenchFile(const char* AName, const char* AGenerator, const std::string& AArgument = "") {
  const std::filesystem::path p = DataDir() / AName;
  if (!std::filesystem::exists(p)) RunScript(AGenerator, p.string(), AArgument);
  return std::filesystem::exists(p) ? p : std::filesystem::path();
}

// Our read and write of AFile against openpyxl's load and save of it.
// Counters: our times and openpyxl's (seconds), their ratios, the file
// sizes, the peak memory our read added (MB), AObjects, and how many
// pictures, charts and pivot tables openpyxl kept ("openpyxl_pictures",
// "openpyxl_charts", "openpyxl_pivots").
inline void PackageVsOpenpyxl(benchmark::State& AState, const std::filesystem::path& AFile, const char* AWrittenName,
                              double AObjects) {
  if (AFile.empty()) {
    AState.SkipWithError("the benchmark file could not be written (python3-xlsxwriter missing?)");
    return;
  }
  const std::filesystem::path out = DataDir() / AWrittenName;
  double readSeconds = 0, writeSeconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TXLSSpreadsheet book;
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    book.LoadFromFile(PathToText(AFile));
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    book.SaveToFile(PathToText(out), xvExcel2007);
    const auto t2 = std::chrono::steady_clock::now();
    readSeconds += std::chrono::duration<double>(t1 - t0).count();
    writeSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++runs;
  }
  const double read = readSeconds / static_cast<double>(runs);
  const double write = writeSeconds / static_cast<double>(runs);
  double openpyxlRead = 0, openpyxlWrite = 0, openpyxlPictures = 0, openpyxlCharts = 0, openpyxlPivots = 0;
  std::istringstream(RunScript(kOpenpyxlTimer, AFile.string())) >> openpyxlRead >> openpyxlWrite >> openpyxlPictures >>
      openpyxlCharts >> openpyxlPivots;
  AState.counters["ours_read_s"] = read;
  AState.counters["ours_write_s"] = write;
  AState.counters["openpyxl_load_s"] = openpyxlRead;
  AState.counters["openpyxl_save_s"] = openpyxlWrite;
  AState.counters["openpyxl_over_ours_read"] = read > 0 ? openpyxlRead / read : 0;
  AState.counters["openpyxl_over_ours_write"] = write > 0 ? openpyxlWrite / write : 0;
  AState.counters["openpyxl_pictures"] = openpyxlPictures;
  AState.counters["openpyxl_charts"] = openpyxlCharts;
  AState.counters["openpyxl_pivots"] = openpyxlPivots;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(AFile)) / (1024.0 * 1024.0);
  AState.counters["written_MB"] = static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0);
  AState.counters["peak_MB"] = peakMB;
  AState.counters["objects"] = AObjects;
}

}  // namespace xls::bench
