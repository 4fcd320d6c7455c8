// A chart substream on arbitrary bytes: read into a record tree against a
// workbook with a few fonts, and when it reads, written, read again and
// written again with the same bytes. The tree read is then the tree of an
// embedded chart: its objects are bound, read, edited (series, points,
// labels, names, values added and set) and the edited tree must write and
// read again. Nothing may crash, hang or read outside the input; bad data
// raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/biff/ChartFuzzSupport.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace {

using namespace xls;

// Every object of the chart read, then edits; each step may raise on bad
// records, none may do worse.
void Exercise(TDrwChart& AChart) {
  const auto attempt = [](auto AStep) {
    try {
      AStep();
    } catch (const EXLSException&) {
    }
  };
  attempt([&] { AChart.Bind(); });
  attempt([&] { (void)AChart.SheetOptions(); });
  attempt([&] { (void)AChart.EmptyCells(); });
  for (int32_t i = 0; i < AChart.Series().Count(); ++i) {
    TXLSChartSerie& s = AChart.Series()[i];
    attempt([&] { (void)s.Values(); });
    attempt([&] { (void)s.Values2(); });
    attempt([&] { (void)s.Category(); });
    attempt([&] { (void)s.SerieName(); });
    attempt([&] { (void)s.GetValuesFmla(); });
    attempt([&] { (void)s.Geomtery(); });
    attempt([&] { s.SetGeomtery(sigCone); });
    attempt([&] { s.SetHasDefDataPoint(true); });
    attempt([&] { s.SetSerieName(u"\"Name\""); });
    attempt([&] { s.SetValues(u"Sheet1!$A$1:$B$3"); });
    attempt([&] { s.DataPoints().Add(); });
    attempt([&] { if (s.DataPoints().Count() > 0) s.DataPoints().Delete(0); });
  }
  for (int32_t i = 0; i < AChart.Labels().Count(); ++i) {
    TChartLabel& l = AChart.Labels()[i];
    attempt([&] { (void)l.Text(); });
    attempt([&] { (void)l.XOffset(); });
    attempt([&] { (void)l.SerieIndex(); });
    attempt([&] { (void)l.Rotation(); });
    attempt([&] { l.SetText(u"Title"); });
    attempt([&] { l.SetText(u""); });
  }
  attempt([&] { AChart.Series().Add(); });
  attempt([&] { AChart.Labels().Add(cllChartTitle).SetText(u"Added"); });
  attempt([&] { AChart.Labels().Add(cllValueAxisTitle); });
  attempt([&] { if (AChart.Series().Count() > 0) AChart.Series().Delete(0); });
  attempt([&] { AChart.SourceSheet(0); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  test::TChartFuzzBook book;
  TBIFF5& xls = *book.XLS;
  const TBIFFFontNumbers& fonts = *book.Fonts;
  std::string first;
  try {
    first = test::WrittenChart(*test::ReadChart(input, fonts), fonts);
  } catch (const EXLSException&) {
    return 0;
  }
  std::string second;
  try {
    second = test::WrittenChart(*test::ReadChart(first, fonts), fonts);
  } catch (const EXLSException&) {
    std::abort();  // what was written must read again
  }
  if (second != first) std::abort();

  // The same bytes as the tree of an embedded chart of Sheet1.
  if (xls.Sheets().Count() == 0) xls.Sheets().Add()->SetName(u"Sheet1");
  TDrwChart* chart = nullptr;
  try {
    chart = xls.Sheets().GetSheet(0).DrawingObjects().Charts().AddClean(0);
    TXLSStream s;
    s.OpenRawMemStreamRead(input);
    chart->Rec()->Read(s, fonts);
  } catch (const EXLSException&) {
    std::abort();  // it read above
  }
  Exercise(*chart);
  const TBIFFFontNumbers after(xls);
  try {
    test::WrittenChart(*test::ReadChart(test::WrittenChart(*chart->Rec(), after), after), after);
  } catch (const EXLSException&) {
    std::abort();  // an edited tree must read again
  }
  return 0;
}
