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
// Counters: see PackageVsOpenpyxl.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "PackageBenchSupport.h"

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
