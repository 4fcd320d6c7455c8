/*
 * Keeps a chart part's element tree together with its related parts and user shapes, and makes
 * deep copies of all of it. Saving first declares the prefixes the elements are written with, then
 * hands over to the base document. The free functions tie such a document to a drawing: MakeChart
 * puts a new one into an anchor's graphic frame, and GraphicChart finds it there again without
 * taking ownership.
 */
#include "workbook/chartml/XPGDocXLSXChart.h"

#include <string_view>
#include <utility>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls::chartml {

namespace {

constexpr std::u16string_view kChartNS = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kRelationshipsNS =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

TXPGDocXLSXChart::TXPGDocXLSXChart(TXc12GraphicManager* AGrManager)
    : drawingml::TXPGChartDocBase(T__ROOT__::kDesc, AGrManager) {}

TXPGDocXLSXChart::~TXPGDocXLSXChart() = default;

void TXPGDocXLSXChart::DeclareNamespaces() {
  Root()->DeclareNamespace(u"c", kChartNS);
  Root()->DeclareNamespace(u"a", kDrawingMLNS);
  Root()->DeclareNamespace(u"r", kRelationshipsNS);
}

void TXPGDocXLSXChart::SaveToStream(TStream& AStream) {
  DeclareNamespaces();
  TXPGDocument::SaveToStream(AStream);
}

void TXPGDocXLSXChart::SaveToFile(const std::filesystem::path& AFileName) {
  DeclareNamespaces();
  TXPGDocument::SaveToFile(AFileName);
}

namespace {

// Copies the list depth first, each part with the parts below it. The target gets streams of its
// own, so reading or replacing data in one chart leaves the other as it was.
void CopyParts(const TXLSSavedFileDataList& ASource, TXLSSavedFileDataList& ATarget) {
  for (int32_t i = 0; i < ASource.Count(); ++i) {
    const TXLSSavedFileData& part = *ASource[i];
    std::unique_ptr<TStream> data;
    if (part.Data()) {
      // The source stream is read from its start and then put back where it stood: one left at
      // byte 40 is copied whole and stands at 40 again.
      const int64_t position = part.Data()->Position();
      part.Data()->SetPosition(0);
      data = std::make_unique<TMemoryStream>(part.Data()->ReadRest());
      part.Data()->SetPosition(position);
    }
    TXLSSavedFileData* copy = ATarget.Add(part.Type_(), part.Target(), part.Content(), std::move(data), part.Id());
    copy->SetExternal(part.External());
    for (const TXLSSavedRelationship& more : part.MoreRelationships()) copy->AddRelationship(more.Id, more.Type);
    if (part.Childs()) CopyParts(*part.Childs(), *copy->AddChilds());
  }
}

}  // namespace

// The check comes before the move, so a refused drawing leaves the shapes held until then in
// place.
void TXPGDocXLSXChart::AddDrawing(std::unique_ptr<drawingml::TXPGDocXLSXDrawing> ADrawing) {
  if (ADrawing && !ADrawing->IsUserShapes()) throw EXLSException("A sheet drawing cannot be the user shapes of a chart");
  FDrawing = std::move(ADrawing);
}

drawingml::TXPGDocXLSXDrawing& TXPGDocXLSXChart::Create_Drawing() {
  if (!FDrawing) FDrawing = std::make_unique<drawingml::TXPGDocXLSXDrawing>(GrManager(), true);
  return *FDrawing;
}

std::unique_ptr<drawingml::TXPGChartDocBase> TXPGDocXLSXChart::CopyChart() const {
  auto copy = std::make_unique<TXPGDocXLSXChart>(GrManager());
  copy->Root()->Assign(*Root());
  CopyParts(FRelatedParts, copy->FRelatedParts);
  // Tested first because Create_Drawing would give the copy an empty drawing that this chart does
  // not have.
  if (FDrawing) {
    drawingml::TXPGDocXLSXDrawing& shapes = copy->Create_Drawing();
    shapes.Root()->Assign(*FDrawing->Root());
    CopyParts(FDrawing->RelatedParts(), shapes.RelatedParts());
  }
  return copy;
}

// The cast also answers nullptr when the data holds no document or one of another class.
TXPGDocXLSXChart* GraphicChart(const drawingml::TCT_GraphicalObjectData& AData) {
  return dynamic_cast<TXPGDocXLSXChart*>(AData.ChartDocument());
}

TXPGDocXLSXChart* GraphicChart(const drawingml::TCT_GraphicalObjectFrame& AFrame) {
  const drawingml::TCT_GraphicalObject* graphic = AFrame.A_Graphic();
  const drawingml::TCT_GraphicalObjectData* data = graphic ? graphic->A_GraphicData() : nullptr;
  return data ? GraphicChart(*data) : nullptr;
}

TXPGDocXLSXChart& MakeChart(drawingml::TCT_TwoCellAnchor& AAnchor) {
  AAnchor.ClientData()->Clear();
  drawingml::TCT_GraphicalObjectFrame* frame = AAnchor.Objects()->Create_GraphicFrame();
  frame->Create_NvGraphicFramePr();
  frame->Create_Xfrm();
  drawingml::TCT_GraphicalObjectData* data = frame->Create_A_Graphic()->Create_A_GraphicData();
  data->SetUri(std::u16string(kChartNS));
  data->Create_Chart();
  // The reference is written as c:chart with an r:id: the drawing's
  // document element declares both prefixes, as a drawing read has them.
  if (auto* drawing = dynamic_cast<TXPGDocument*>(AAnchor.Owner())) {
    drawing->RootElement()->DeclareNamespace(u"c", kChartNS);
    drawing->RootElement()->DeclareNamespace(u"r", kRelationshipsNS);
  }
  auto chart = std::make_unique<TXPGDocXLSXChart>(drawingml::XpgGrManager(AAnchor));
  // Taken before the pointer is moved away; it stays valid as long as the graphic data keeps the
  // document.
  TXPGDocXLSXChart& result = *chart;
  data->SetChartDocument(std::move(chart));
  return result;
}

}  // namespace xls::chartml
