#include "workbook/chartml/XPGDocXLSXChart.h"

#include <string_view>

namespace xls::chartml {

namespace {

constexpr std::u16string_view kChartNS = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kRelationshipsNS =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

TXPGDocXLSXChart::TXPGDocXLSXChart(TXc12GraphicManager* AGrManager)
    : drawingml::TXPGDocDrawingBase(T__ROOT__::kDesc, AGrManager) {}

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

}  // namespace xls::chartml
