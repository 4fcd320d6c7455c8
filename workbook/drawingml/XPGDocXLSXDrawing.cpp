#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls::drawingml {

namespace {

constexpr std::u16string_view kSpreadsheetDrawingNS =
    u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";

}  // namespace

TXPGDocXLSXDrawing::TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager)
    : TXPGDocDrawingBase(T__ROOT__::kDesc, AGrManager) {}

TXPGDocXLSXDrawing::~TXPGDocXLSXDrawing() { TwoCellAnchors().Clear(); }

bool TXPGDocXLSXDrawing::HasData() const { return TwoCellAnchors().Count() > 0; }

void TXPGDocXLSXDrawing::ClearWsDr() {
  TwoCellAnchors().Clear();
  WsDr()->Clear();
}

void TXPGDocXLSXDrawing::SaveToStream(TStream& AStream, bool AUserShapes) {
  // Chart user shapes hold relative-size anchors, which this model does
  // not have yet.
  if (AUserShapes) throw EXLSException("The drawing cannot be written as chart user shapes");
  FNS = u"xdr";
  // A drawing made by the API has no root attributes: it gets the two
  // namespaces its elements are written under.
  TStringXpgList& attributes = *Root()->RootAttributes();
  const auto declare = [&](std::u16string_view AName, std::u16string_view ANamespace) {
    const std::u16string name = std::u16string(AName) + u"=";
    for (int32_t i = 0; i < attributes.Count(); ++i)
      if (attributes.Items(i).starts_with(name)) return;
    attributes.AddNameValue(AName, ANamespace);
  };
  declare(u"xmlns:xdr", kSpreadsheetDrawingNS);
  declare(u"xmlns:a", kDrawingMLNS);
  TXPGDocument::SaveToStream(AStream);
}

}  // namespace xls::drawingml
