// A pivot report over 1,000,000 source rows of as many distinct row items
// (a text key a row, a product of 50 and two data values, Sum and StdDev),
// and over the same rows with the key and the product as two row fields:
// the time of Make and the peak memory it adds to the filled sheet.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchSupport.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/pivot/XLSPivotTables.h"

namespace xls {
namespace {

constexpr int32_t kPivotRows = 1'000'000;

void PivotFill(TXLSWorksheet& ws) {
  ws.SetAsString(0, 0, u"Key");
  ws.SetAsString(1, 0, u"Product");
  ws.SetAsString(2, 0, u"Qty");
  ws.SetAsString(3, 0, u"Price");
  for (int32_t r = 1; r <= kPivotRows; ++r) {
    const std::string key = "K" + std::to_string(r * 7919LL % 1'000'003);
    ws.SetAsString(0, r, std::u16string(key.begin(), key.end()));
    const std::string product = "P" + std::to_string(r % 50);
    ws.SetAsString(1, r, std::u16string(product.begin(), product.end()));
    ws.SetAsFloat(2, r, r % 13);
    ws.SetAsFloat(3, r, (r % 101) * 0.25);
  }
}

// Arg: the number of row fields (1: the key; 2: the product, then the key).
void BM_PivotMakeMillionItems(benchmark::State& AState) {
  const bool nested = AState.range(0) == 2;
  for (auto _ : AState) {
    AState.PauseTiming();
    TXLSSpreadsheet book;
    TXLSWorksheet& ws = *book[0];
    PivotFill(ws);
    auto source = ws.CreateRelativeCells();
    source->SetArea(0, 0, 3, kPivotRows);
    auto dest = ws.CreateRelativeCells();
    dest->SetArea(6, 0, 6, 0);
    TXLSPivotTable& t = *ws.PivotTables().CreateTable(std::move(source), std::move(dest));
    if (nested) t.RowLabels().Add(t.Fields()[1]);
    t.RowLabels().Add(t.Fields()[0]);
    t.Fields()[2]->SetFunc(xpfSum);
    t.DataValues().Add(t.Fields()[2]);
    t.Fields()[3]->SetFunc(xpfStdDev);
    t.DataValues().Add(t.Fields()[3]);
    const int64_t before = bench::StatusBytes("VmRSS:");
    bench::ResetPeak();
    AState.ResumeTiming();
    t.Make();
    AState.PauseTiming();
    AState.counters["added_peak_MB"] = static_cast<double>(bench::StatusBytes("VmHWM:") - before) / (1 << 20);
    AState.counters["report_rows"] = t.DestRef()->Rows();
    AState.ResumeTiming();
  }
  AState.SetItemsProcessed(AState.iterations() * kPivotRows);
}
BENCHMARK(BM_PivotMakeMillionItems)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace xls
