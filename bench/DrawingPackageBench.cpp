// Reading and writing whole packages through the workbook facade, compared
// in the same run with python3-openpyxl loading and saving the same file,
// which python3-xlsxwriter writes once into the build tree:
// - a sheet drawing of 10,000 pictures and 10,000 text boxes (read into the
//   drawing model, written from it): ten small PNG pictures used a thousand
//   times each, text boxes with a bold run. openpyxl keeps pictures only
//   with Pillow and drops text boxes whatever it has;
// - 1,000 charts of a sheet's drawing, column, bar, line, area, pie and
//   scatter charts in turn, each with three series (one for a pie) over
//   cell ranges of a data sheet.
// Counters: our times and openpyxl's (seconds), their ratios, the file size,
// the peak memory our read added (MB), and how many pictures and charts
// openpyxl wrote back ("openpyxl_pictures", "openpyxl_charts").

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace {

using namespace xls;
using namespace xls::bench;

constexpr int kObjects = 10000;
constexpr int kCharts = 1000;

const char* const kGenerator = R"PY(
import io, struct, sys, zlib, xlsxwriter

def png(r, g, b):
    # A 4 x 4 picture of one colour, made without an imaging library.
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\x00' + bytes([r, g, b]) * 4 for _ in range(4))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))

pictures = [png(25 * i, 255 - 25 * i, 128) for i in range(10)]
wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet('Drawing')
for i in range(10000):
    ws.insert_image(i, 0, 'p%d.png' % (i % 10), {'image_data': io.BytesIO(pictures[i % 10]), 'x_offset': i % 7})
    ws.insert_textbox(i, 3, 'Box %d' % i, {'width': 120, 'height': 20, 'font': {'bold': i % 2 == 0},
                                           'fill': {'color': '#DDEEFF'}, 'line': {'dash_type': 'dash'}})
wb.close()
)PY";

const char* const kChartGenerator = R"PY(
import sys, xlsxwriter

wb = xlsxwriter.Workbook(sys.argv[1])
data = wb.add_worksheet('Data')
for r in range(50):
    data.write_row(r, 0, [r, (r * 7) % 31, (r * 13) % 17 + 0.5, (r * r) % 23])
ws = wb.add_worksheet('Charts')
kinds = [('column', None), ('bar', None), ('line', None), ('area', None), ('pie', None),
         ('scatter', 'straight_with_markers')]
for i in range(1000):
    kind, subtype = kinds[i % len(kinds)]
    chart = wb.add_chart({'type': kind, 'subtype': subtype} if subtype else {'type': kind})
    first = i % 30
    for s in range(1 if kind == 'pie' else 3):
        chart.add_series({'name': 'Series %d' % (s + 1),
                          'categories': ['Data', first, 0, first + 19, 0],
                          'values': ['Data', first, s + 1, first + 19, s + 1]})
    chart.set_title({'name': 'Chart %d' % i})
    ws.insert_chart((i // 4) * 16, (i % 4) * 9, chart)
wb.close()
)PY";

const char* const kOpenpyxlTimer = R"PY(
import os, sys, time, openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
loaded = time.perf_counter() - t
pictures = sum(len(ws._images) for ws in wb.worksheets)
charts = sum(len(ws._charts) for ws in wb.worksheets)
out = sys.argv[1] + '.openpyxl.xlsx'
t = time.perf_counter()
wb.save(out)
saved = time.perf_counter() - t
os.remove(out)
print(loaded, saved, pictures, charts)
)PY";

// The file AName of the data folder, written by AGenerator once.
std::filesystem::path BenchFile(const char* AName, const char* AGenerator) {
  const std::filesystem::path p = DataDir() / AName;
  if (!std::filesystem::exists(p)) RunScript(AGenerator, p.string());
  return std::filesystem::exists(p) ? p : std::filesystem::path();
}

// Our read and write of AFile against openpyxl's load and save of it.
void PackageVsOpenpyxl(benchmark::State& AState, const std::filesystem::path& AFile, const char* AWrittenName,
                       double AObjects) {
  if (AFile.empty()) {
    AState.SkipWithError("python3-xlsxwriter is needed to write the benchmark file");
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
  double openpyxlRead = 0, openpyxlWrite = 0, openpyxlPictures = 0, openpyxlCharts = 0;
  std::istringstream(RunScript(kOpenpyxlTimer, AFile.string())) >> openpyxlRead >> openpyxlWrite >> openpyxlPictures >>
      openpyxlCharts;
  AState.counters["ours_read_s"] = read;
  AState.counters["ours_write_s"] = write;
  AState.counters["openpyxl_load_s"] = openpyxlRead;
  AState.counters["openpyxl_save_s"] = openpyxlWrite;
  AState.counters["openpyxl_over_ours_read"] = read > 0 ? openpyxlRead / read : 0;
  AState.counters["openpyxl_over_ours_write"] = write > 0 ? openpyxlWrite / write : 0;
  AState.counters["openpyxl_pictures"] = openpyxlPictures;
  AState.counters["openpyxl_charts"] = openpyxlCharts;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(AFile)) / (1024.0 * 1024.0);
  AState.counters["written_MB"] = static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0);
  AState.counters["peak_MB"] = peakMB;
  AState.counters["objects"] = AObjects;
}

void BM_DrawingPackageVsOpenpyxl(benchmark::State& AState) {
  static const std::filesystem::path file = BenchFile("DrawingPackageBench.xlsx", kGenerator);
  PackageVsOpenpyxl(AState, file, "DrawingPackageBench-written.xlsx", 2.0 * kObjects);
}
BENCHMARK(BM_DrawingPackageVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChartPackageVsOpenpyxl(benchmark::State& AState) {
  static const std::filesystem::path file = BenchFile("ChartPackageBench.xlsx", kChartGenerator);
  PackageVsOpenpyxl(AState, file, "ChartPackageBench-written.xlsx", kCharts);
}
BENCHMARK(BM_ChartPackageVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
