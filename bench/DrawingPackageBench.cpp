// Reading and writing a package whose sheet drawing holds 10,000 pictures
// and 10,000 text boxes, through the workbook facade (the drawing read into
// the drawing model, written from it), compared in the same run with
// python3-openpyxl loading and saving the same file. The file is written
// once with python3-xlsxwriter into the build tree (ten small PNG pictures
// used a thousand times each, text boxes with a bold run). Counters: our
// times and openpyxl's (seconds), their ratios, the file size and the peak
// memory our read added (MB). openpyxl keeps pictures only with Pillow and
// drops text boxes whatever it has: its counter "openpyxl_pictures" says how
// many pictures it wrote back.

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

const char* const kOpenpyxlTimer = R"PY(
import os, sys, time, openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1])
loaded = time.perf_counter() - t
pictures = sum(len(ws._images) for ws in wb.worksheets)
out = sys.argv[1] + '.openpyxl.xlsx'
t = time.perf_counter()
wb.save(out)
saved = time.perf_counter() - t
os.remove(out)
print(loaded, saved, pictures)
)PY";

std::filesystem::path BenchFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = DataDir() / "DrawingPackageBench.xlsx";
    if (!std::filesystem::exists(p)) RunScript(kGenerator, p.string());
    return std::filesystem::exists(p) ? p : std::filesystem::path();
  }();
  return path;
}

void BM_DrawingPackageVsOpenpyxl(benchmark::State& AState) {
  const std::filesystem::path file = BenchFile();
  if (file.empty()) {
    AState.SkipWithError("python3-xlsxwriter is needed to write the benchmark file");
    return;
  }
  const std::filesystem::path out = DataDir() / "DrawingPackageBench-written.xlsx";
  double readSeconds = 0, writeSeconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    TXLSSpreadsheet book;
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    book.LoadFromFile(PathToText(file));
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
  double openpyxlRead = 0, openpyxlWrite = 0, openpyxlPictures = 0;
  std::istringstream(RunScript(kOpenpyxlTimer, file.string())) >> openpyxlRead >> openpyxlWrite >> openpyxlPictures;
  AState.counters["ours_read_s"] = read;
  AState.counters["ours_write_s"] = write;
  AState.counters["openpyxl_load_s"] = openpyxlRead;
  AState.counters["openpyxl_save_s"] = openpyxlWrite;
  AState.counters["openpyxl_over_ours_read"] = read > 0 ? openpyxlRead / read : 0;
  AState.counters["openpyxl_over_ours_write"] = write > 0 ? openpyxlWrite / write : 0;
  AState.counters["openpyxl_pictures"] = openpyxlPictures;
  AState.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
  AState.counters["written_MB"] = static_cast<double>(std::filesystem::file_size(out)) / (1024.0 * 1024.0);
  AState.counters["peak_MB"] = peakMB;
  AState.counters["objects"] = 2.0 * kObjects;
}
BENCHMARK(BM_DrawingPackageVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
