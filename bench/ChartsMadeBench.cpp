// Charts made through the workbook API and saved, compared in the same run
// with python3-xlsxwriter writing the same charts: a data sheet of 20 rows
// and 11 columns of numbers, and a sheet whose drawing holds 1,000 charts,
// column, line, area, radar and scatter charts in turn, each of 10 series
// over 20 rows of the data sheet (the scatter charts take their x values
// from the first column and a series from each of the 10 columns after it).
// Ours: the Make*Chart of each chart, then SaveToFile of the package;
// xlsxwriter: add_chart, add_series and insert_chart of each chart, then
// close (which writes the file), timed inside its script.
// Counters: our making and saving times and xlsxwriter's (seconds), their
// ratios, the charts and series each file holds, the file sizes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrawingCharts.h"

namespace {

using namespace xls;
using namespace xls::bench;

constexpr int kCharts = 1000;
constexpr int kSeries = 10;
constexpr int kRows = 20;

const char* const kXlsxwriterTimer = R"PY(
import sys, time, xlsxwriter

t = time.perf_counter()
wb = xlsxwriter.Workbook(sys.argv[1])
data = wb.add_worksheet('Data')
for r in range(20):
    data.write_row(r, 0, [(r * 7 + c * 3) % 31 + c for c in range(11)])
ws = wb.add_worksheet('Charts')
kinds = ['column', 'line', 'area', 'radar', 'scatter']
for i in range(1000):
    kind = kinds[i % len(kinds)]
    chart = wb.add_chart({'type': kind})
    for s in range(10):
        col = s + 1 if kind == 'scatter' else s
        series = {'values': ['Data', 0, col, 19, col]}
        if kind == 'scatter':
            series['categories'] = ['Data', 0, 0, 19, 0]
        chart.add_series(series)
    ws.insert_chart((i // 4) * 16, (i % 4) * 9, chart)
made = time.perf_counter() - t
t = time.perf_counter()
wb.close()
print(made, time.perf_counter() - t)
)PY";

const char* const kCounter = R"PY(
import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
parts = [n for n in z.namelist() if re.match(r'xl/charts/chart\d+\.xml$', n)]
print(len(parts), sum(z.read(n).count(b'<c:ser>') for n in parts))
)PY";

// Makes the charts of the benchmark in a new book (its data and chart
// sheets); answers the book.
std::unique_ptr<TXLSSpreadsheet> MakeBook() {
  auto book = std::make_unique<TXLSSpreadsheet>();
  book->Clear(2);
  TXLSWorksheet& data = *(*book)[0];
  data.SetName(u"Data");
  (*book)[1]->SetName(u"Charts");
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c <= kSeries; ++c) data.SetAsFloat(c, r, (r * 7 + c * 3) % 31 + c);
  return book;
}

void MakeCharts(TXLSSpreadsheet& ABook) {
  TXLSWorksheet& data = *ABook[0];
  TXLSDrawingCharts& charts = ABook[1]->Drawing().Charts();
  const std::unique_ptr<TXLSRelCellsImpl> columns = data.CreateRelativeCells(u"A1:J20");
  const std::unique_ptr<TXLSRelCellsImpl> scatter = data.CreateRelativeCells(u"A1:K20");
  for (int32_t i = 0; i < kCharts; ++i) {
    const int32_t col = (i % 4) * 9, row = (i / 4) * 16;
    switch (i % 5) {
      case 0: charts.MakeBarChart(*columns, col, row); break;
      case 1: charts.MakeLineChart(*columns, col, row); break;
      case 2: charts.MakeAreaChart(*columns, col, row); break;
      case 3: charts.MakeRadarChart(*columns, col, row); break;
      default: charts.MakeScatterChart(*scatter, col, row); break;
    }
  }
}

void BM_ChartsMadeVsXlsxwriter(benchmark::State& AState) {
  const std::filesystem::path ours = DataDir() / "ChartsMadeBench.xlsx";
  const std::filesystem::path theirs = DataDir() / "ChartsMadeBench-xlsxwriter.xlsx";
  double makeSeconds = 0, saveSeconds = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<TXLSSpreadsheet> book = MakeBook();
    MakeCharts(*book);
    const auto t1 = std::chrono::steady_clock::now();
    book->SaveToFile(PathToText(ours), xvExcel2007);
    const auto t2 = std::chrono::steady_clock::now();
    makeSeconds += std::chrono::duration<double>(t1 - t0).count();
    saveSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++runs;
  }
  const double make = makeSeconds / static_cast<double>(runs);
  const double save = saveSeconds / static_cast<double>(runs);
  double theirMake = 0, theirSave = 0;
  std::istringstream(RunScript(kXlsxwriterTimer, theirs.string())) >> theirMake >> theirSave;
  if (theirMake <= 0) {
    AState.SkipWithError("python3-xlsxwriter is needed for the comparison");
    return;
  }
  double ourCharts = 0, ourSeries = 0, theirCharts = 0, theirSeries = 0;
  std::istringstream(RunScript(kCounter, ours.string())) >> ourCharts >> ourSeries;
  std::istringstream(RunScript(kCounter, theirs.string())) >> theirCharts >> theirSeries;
  AState.counters["ours_make_s"] = make;
  AState.counters["ours_save_s"] = save;
  AState.counters["xlsxwriter_make_s"] = theirMake;
  AState.counters["xlsxwriter_close_s"] = theirSave;
  AState.counters["xlsxwriter_over_ours"] = make + save > 0 ? (theirMake + theirSave) / (make + save) : 0;
  AState.counters["ours_charts"] = ourCharts;
  AState.counters["ours_series"] = ourSeries;
  AState.counters["xlsxwriter_charts"] = theirCharts;
  AState.counters["xlsxwriter_series"] = theirSeries;
  AState.counters["ours_MB"] = static_cast<double>(std::filesystem::file_size(ours)) / (1024.0 * 1024.0);
  AState.counters["xlsxwriter_MB"] = static_cast<double>(std::filesystem::file_size(theirs)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ChartsMadeVsXlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
