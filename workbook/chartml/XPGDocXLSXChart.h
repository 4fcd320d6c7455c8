#pragma once
// The chart part document (xl/charts/chartN.xml, document element
// c:chartSpace): the chart element model read from a part and written back.
// Over the workbook's picture store its data references (c:f) are bound to
// the workbook's cells and follow its edits (XpgChartRefs.h); without one
// they are held as their text.

#include <filesystem>

#include "gen/workbook/chartml/XpgChart.h"
#include "platform/Stream.h"
#include "workbook/drawingml/XpgDrawingBase.h"

namespace xls::chartml {

class TXPGDocXLSXChart : public drawingml::TXPGDocDrawingBase {
public:
  // AGrManager: the workbook's picture store (not owned); nullptr for a
  // chart read or made outside a workbook.
  explicit TXPGDocXLSXChart(TXc12GraphicManager* AGrManager = nullptr);
  ~TXPGDocXLSXChart() override;

  T__ROOT__* Root() const { return static_cast<T__ROOT__*>(RootElement()); }
  // The chart space; never nullptr.
  TCT_ChartSpace* ChartSpace() const { return Root()->ChartSpace(); }

  // The declaration and c:chartSpace. A part read keeps the namespace
  // declarations it was read with; one made new gets those of the chart,
  // DrawingML and relationship namespaces its elements are written under.
  void SaveToStream(TStream& AStream);
  void SaveToFile(const std::filesystem::path& AFileName);

private:
  void DeclareNamespaces();
};

}  // namespace xls::chartml

namespace xls {
using chartml::TXPGDocXLSXChart;
}  // namespace xls
