#include "workbook/chartml/XPGDocXLSXChart.h"

#include <string>
#include <string_view>

namespace xls::chartml {

namespace {

constexpr std::u16string_view kChartNS = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kRelationshipsNS =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

TXPGDocXLSXChart::TXPGDocXLSXChart() : TXPGDocument(T__ROOT__::kDesc) {}

TXPGDocXLSXChart::~TXPGDocXLSXChart() = default;

void TXPGDocXLSXChart::DeclareNamespaces() {
  TStringXpgList& attributes = *Root()->RootAttributes();
  const auto declare = [&](std::u16string_view AName, std::u16string_view ANamespace) {
    const std::u16string name = std::u16string(AName) + u"=";
    for (int32_t i = 0; i < attributes.Count(); ++i)
      if (attributes.Items(i).starts_with(name)) return;
    attributes.AddNameValue(AName, ANamespace);
  };
  declare(u"xmlns:c", kChartNS);
  declare(u"xmlns:a", kDrawingMLNS);
  declare(u"xmlns:r", kRelationshipsNS);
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
