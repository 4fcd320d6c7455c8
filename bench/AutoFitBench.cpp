// Automatic row heights and column widths over 100,000 rows of wrapped
// text (a few words and a line break a cell) with the deterministic canvas
// and with the FreeType one: AutoHeightRows over every row, then
// AutoWidthCol of the column. The sheet is filled once; each iteration
// measures it again (heights go back to the default outside the timing).

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <string>

#include "platform/TextCanvas.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbook.h"

namespace xls {
namespace {

constexpr int32_t kAutoFitRows = 100'000;

void AutoFitFill(TXLSWorksheet& ws) {
  for (int32_t r = 0; r < kAutoFitRows; ++r) {
    const std::string text = "Item " + std::to_string(r) + " of the list\nshipped in box " + std::to_string(r % 97);
    ws.SetAsString(0, r, std::u16string(text.begin(), text.end()));
  }
  TXLSCmdFormat& cmd = ws.Owner()->CmdFormat();
  cmd.BeginEdit(&ws);
  cmd.Alignment().SetWrapText(true);
  cmd.Apply(0, 0, 0, kAutoFitRows - 1);
}

// Arg 0: deterministic canvas, 1: FreeType.
void BM_AutoFitWrappedRows(benchmark::State& AState) {
  const bool freetype = AState.range(0) == 1;
  if (!SelectTextCanvasBackend(freetype ? TTextCanvasBackend::FreeType : TTextCanvasBackend::Deterministic)) {
    AState.SkipWithError("no FreeType canvas on this machine");
    return;
  }
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  AutoFitFill(ws);
  for (auto _ : AState) {
    AState.PauseTiming();
    for (int32_t r = 0; r < kAutoFitRows; ++r) ws.Rows()[r].SetHeight(300);
    AState.ResumeTiming();
    benchmark::DoNotOptimize(ws.AutoHeightRows(0, kAutoFitRows - 1, 0, 8190));
    benchmark::DoNotOptimize(ws.AutoWidthCol(0, 0, INT_MAX));
  }
  SelectTextCanvasBackend(TTextCanvasBackend::Deterministic);
  AState.SetItemsProcessed(AState.iterations() * kAutoFitRows);
  AState.SetLabel(freetype ? "FreeType" : "deterministic");
}
BENCHMARK(BM_AutoFitWrappedRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace xls
