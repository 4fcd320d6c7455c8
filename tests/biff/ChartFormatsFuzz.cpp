// The formatting objects of a chart on arbitrary bytes: a chart substream
// that reads as a record tree has every plot area, frame, legend, axis,
// text and data point bound and read, its chart type, legend, 3-D view
// and fill effects changed, and is written and read again. Nothing may
// crash, hang or touch bytes outside a record's body; bad data raises
// EXLSException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/biff/ChartFuzzSupport.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/ChartGelFrame.h"
#include "workbook/biff/chart/ChartPlotArea.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace {

using namespace xls;

// Runs ACall; EXLSException is an answer, anything else escapes.
void Try(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const EXLSException&) {
  }
}

void ReadFrame(TPaintFrame& AFrame) {
  Try([&] { (void)AFrame.LineFormat().LineColor(); });
  Try([&] { (void)AFrame.AreaFormat().Pattern(); });
  Try([&] { (void)AFrame.FillEffects().PictureType(); });
}

void Exercise(TChartRecord& ARecord) {
  switch (ARecord.RecId()) {
    case kRecAXISPARENT: {
      TChartPlotArea plot;
      Try([&] { plot.AssignRecord(&ARecord); });
      if (!plot.Valid()) break;
      Try([&] { (void)plot.ValueAxis().ValueAxisScaling().MinValue(); });
      Try([&] { (void)plot.CategoryAxis().Tick().LabelColor(); });
      ReadFrame(plot.Frame());
      Try([&] { (void)plot.ChartStyle().Legend().LegendType(); });
      Try([&] { plot.SetIs3D(!plot.Is3D()); });
      Try([&] { plot.SetHasLegend(!plot.HasLegend()); });
      Try([&] { plot.ValueAxis().ValueAxisScaling().SetMinValue(0); });
      Try([&] { plot.Frame().SetHasFillEffects(true); });
      Try([&] { plot.Frame().FillEffects().FillEffectGradient(xcRed, xcBlue, gfsFromCorner); });
      Try([&] { plot.SetChartType(plot.ChartType() == TXLSChartType::xctLine ? TXLSChartType::xctPie : TXLSChartType::xctLine); });
      return;  // its children were bound, and may be replaced
    }
    case kRecFRAME: {
      TPaintFrame frame;
      Try([&] { frame.AssignRecord(&ARecord); });
      ReadFrame(frame);
      break;
    }
    case kRecLEGEND: {
      TChartLegend legend;
      Try([&] { legend.AssignRecord(&ARecord); });
      Try([&] { legend.SetHasFrame(!legend.HasFrame()); });
      break;
    }
    case kRecDATAFORMAT: {
      TDataPoint point;
      Try([&] { point.AssignRecord(&ARecord); });
      Try([&] { (void)point.PieSliceDist(); });
      Try([&] { (void)point.MarkerFormat().Size(); });
      break;
    }
    case kRecTEXT: {
      TChartText text;
      text.AssignRecord(&ARecord);
      Try([&] { text.SetColor(xcBlue); });
      Try([&] { (void)text.Font(); });
      break;
    }
    default: break;
  }
  for (int32_t i = 0; i < ARecord.Count(); ++i) Exercise(ARecord.GetItems(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  test::TChartFuzzBook book;
  const TBIFFFontNumbers& fonts = *book.Fonts;
  auto root = TChartRecord::CreateRoot(nullptr);
  try {
    TXLSStream s;
    s.OpenRawMemStreamRead(input);
    root->Read(s, fonts);
  } catch (const EXLSException&) {
    return 0;
  }
  Exercise(*root);
  // What the objects changed is written as a substream that reads again.
  const std::string written = test::WrittenChart(*root, fonts);
  try {
    TXLSStream s;
    s.OpenRawMemStreamRead(written);
    TChartRecord::CreateRoot(nullptr)->Read(s, fonts);
  } catch (const EXLSException&) {
    std::abort();
  }
  return 0;
}
