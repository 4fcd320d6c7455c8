// A pivot report over 1,000,000 source rows of as many distinct row items
// (a text key a row, a product of 50 and two data values, Sum and StdDev),
// and over the same rows with the key and the product as two row fields:
// the time of Make and the peak memory it adds to the filled sheet. And a
// sales report of two row fields, a column field and two data values over
// 1,000,000 rows, made and saved, beside LibreOffice (bench/pivot-peers.py).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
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
    // Memory freed by an earlier case goes back first, so that the peak
    // counts this one's.
    malloc_trim(0);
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

// The report of bench/pivot-peers.py: 1,000,000 sales rows (a region of
// 20, a customer of 50,000 within its region, a month of 12, an amount
// and a count of units, from one seeded generator) with the region and
// the customer as row fields, the month as column field, and the sum of
// Amount and the average of Units; Make, then the workbook saved as a
// package (the source sheet with it), timed apart.
constexpr int32_t kSalesCustomers = 50'000;
const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

void SalesFill(TXLSWorksheet& ws) {
  ws.SetAsString(0, 0, u"Region");
  ws.SetAsString(1, 0, u"Customer");
  ws.SetAsString(2, 0, u"Month");
  ws.SetAsString(3, 0, u"Amount");
  ws.SetAsString(4, 0, u"Units");
  uint64_t seed = 42;
  char text[16];
  for (int32_t r = 1; r <= kPivotRows; ++r) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const uint64_t x = seed >> 33;
    const int32_t customer = static_cast<int32_t>(x % kSalesCustomers);
    std::snprintf(text, sizeof text, "Region %02d", customer % 20);
    ws.SetAsString(0, r, std::u16string(text, text + std::strlen(text)));
    std::snprintf(text, sizeof text, "C%05d", customer);
    ws.SetAsString(1, r, std::u16string(text, text + std::strlen(text)));
    ws.SetAsString(2, r, kMonths[(x >> 16) % 12]);
    ws.SetAsFloat(3, r, static_cast<double>((x >> 4) % 100'000) / 100);
    ws.SetAsFloat(4, r, static_cast<double>(x % 97));
  }
}

void BM_PivotSalesMakeSave(benchmark::State& AState) {
  const std::filesystem::path out = bench::DataDir() / "pivot-sales-ours.xlsx";
  for (auto _ : AState) {
    AState.PauseTiming();
    TXLSSpreadsheet book;
    TXLSWorksheet& ws = *book[0];
    SalesFill(ws);
    auto source = ws.CreateRelativeCells();
    source->SetArea(0, 0, 4, kPivotRows);
    auto dest = ws.CreateRelativeCells();
    dest->SetArea(7, 0, 7, 0);
    TXLSPivotTable& t = *ws.PivotTables().CreateTable(std::move(source), std::move(dest));
    t.RowLabels().Add(t.Fields()[0]);
    t.RowLabels().Add(t.Fields()[1]);
    t.ColumnLabels().Add(t.Fields()[2]);
    t.Fields()[3]->SetFunc(xpfSum);
    t.DataValues().Add(t.Fields()[3]);
    t.Fields()[4]->SetFunc(xpfAverage);
    t.DataValues().Add(t.Fields()[4]);
    // Memory freed by an earlier case goes back first, so that the peak
    // counts this one's.
    malloc_trim(0);
    const int64_t before = bench::StatusBytes("VmRSS:");
    bench::ResetPeak();
    AState.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    t.Make();
    const auto t1 = std::chrono::steady_clock::now();
    book.SaveToFile(out.u16string());
    const auto t2 = std::chrono::steady_clock::now();
    AState.PauseTiming();
    AState.counters["make_s"] = std::chrono::duration<double>(t1 - t0).count();
    AState.counters["save_s"] = std::chrono::duration<double>(t2 - t1).count();
    AState.counters["added_peak_MB"] = static_cast<double>(bench::StatusBytes("VmHWM:") - before) / (1 << 20);
    AState.counters["report_rows"] = t.DestRef()->Rows();
    AState.counters["report_cols"] = t.DestRef()->Cols();
    AState.ResumeTiming();
  }
  AState.SetItemsProcessed(AState.iterations() * kPivotRows);
}
BENCHMARK(BM_PivotSalesMakeSave)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace xls
