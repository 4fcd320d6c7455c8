#pragma once
// The chart part document (xl/charts/chartN.xml, document element
// c:chartSpace): the chart element model read from a part and written back.
// Over the workbook's picture store its data references (c:f) are bound to
// the workbook's cells and follow its edits (XpgChartRefs.h); without one
// they are held as their text. The chart's user shapes (the shapes drawn
// over it, a part of their own) are a drawing document the chart owns. A
// chart read from a package keeps the other parts the chart part relates to
// (style and colour parts, embedded data, pictures, user shapes the drawing
// model cannot hold) as read, under the ids its elements name them by, for
// the writer to relate them again.

#include <filesystem>
#include <memory>

#include "gen/workbook/chartml/XpgChart.h"
#include "platform/Stream.h"
#include "workbook/chartml/XpgChartCounters.h"
#include "workbook/drawingml/XpgDrawingBase.h"
#include "workbook/model/Xc12FileData.h"

namespace xls::drawingml {
class TCT_GraphicalObjectData;
class TCT_GraphicalObjectFrame;
class TCT_TwoCellAnchor;
class TXPGDocXLSXDrawing;
}  // namespace xls::drawingml

namespace xls::chartml {

class TXPGDocXLSXChart : public drawingml::TXPGChartDocBase {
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

  // The parts the chart part was read with a relationship to, kept as read
  // (each with the parts it relates to in turn); empty for a new chart.
  TXLSSavedFileDataList& RelatedParts() { return FRelatedParts; }
  const TXLSSavedFileDataList& RelatedParts() const { return FRelatedParts; }

  // The chart's user shapes (a drawing document of user shapes, whose
  // c:userShapes part the writer relates from the chart part and names in
  // c:userShapes), or nullptr when it has none, or none the drawing model
  // holds (they are among RelatedParts then).
  drawingml::TXPGDocXLSXDrawing* Drawing() const { return FDrawing.get(); }
  // Takes ADrawing as the chart's user shapes; those held before are
  // freed. A sheet drawing raises EXLSException; nullptr takes them away.
  void AddDrawing(std::unique_ptr<drawingml::TXPGDocXLSXDrawing> ADrawing);
  // The chart's user shapes, new ones without anchors over the chart's
  // picture store when it has none.
  drawingml::TXPGDocXLSXDrawing& Create_Drawing();

  // A new document over the same picture store holding a copy of the
  // chart (which writes the same part), with copies of the related parts
  // and of the user shapes.
  std::unique_ptr<drawingml::TXPGChartDocBase> CopyChart() const override;

  // The axis ids and plot-area read stamps the document's elements draw
  // (XpgChartCounters.h); a new document starts them afresh.
  TXpgChartCounters& Counters() { return FCounters; }

private:
  TXLSSavedFileDataList FRelatedParts;
  TXpgChartCounters FCounters;
  std::unique_ptr<drawingml::TXPGDocXLSXDrawing> FDrawing;

  void DeclareNamespaces();
};

// The chart document that a graphic frame's graphic data holds (the frame
// owns it), or nullptr: no chart, or a chart kept as read with the sheet.
TXPGDocXLSXChart* GraphicChart(const drawingml::TCT_GraphicalObjectData& AData);
// The same for the graphic frame itself (nullptr without graphic data).
TXPGDocXLSXChart* GraphicChart(const drawingml::TCT_GraphicalObjectFrame& AFrame);

// Makes the anchor the holder of a new chart: its client data is emptied,
// its object becomes a graphic frame (with its non-visual part and its
// transform, which the caller fills) whose graphic data, of the chart
// namespace, refers to a new, empty chart document over the picture store
// of the anchor's drawing. The frame owns the document, which is answered.
// The writer puts it into a new chart part and gives the reference its id.
TXPGDocXLSXChart& MakeChart(drawingml::TCT_TwoCellAnchor& AAnchor);

}  // namespace xls::chartml

namespace xls {
using chartml::TXPGDocXLSXChart;
}  // namespace xls
