#include "workbook/drawingml/XPGDocXLSXDrawing.h"

#include <algorithm>

#include "workbook/model/XLSCellRef.h"

namespace xls::drawingml {

namespace {

constexpr std::u16string_view kSpreadsheetDrawingNS =
    u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";

}  // namespace

TXPGDocXLSXDrawing::TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager)
    : TXPGDocDrawingBase(T__ROOT__::kDesc, AGrManager) {}

TXPGDocXLSXDrawing::~TXPGDocXLSXDrawing() { WsDr()->Clear(); }

bool TXPGDocXLSXDrawing::HasData() const { return TwoCellAnchors().Count() > 0; }

void TXPGDocXLSXDrawing::ClearWsDr() { WsDr()->Clear(); }

void TXPGDocXLSXDrawing::FollowEdit(const TSheetEdit& AEdit) {
  if (!AEdit.OnEditedSheet()) return;
  TCT_TwoCellAnchorXpgList& anchors = TwoCellAnchors();
  if (AEdit.Kind == sekLines) {
    const TLineEdit& change = AEdit.Lines;
    const auto mapCorner = [&](TCT_Marker& AMarker) {
      int32_t line = change.Rows ? AMarker.Row() : AMarker.Col();
      const bool kept = change.MapCorner(line);
      if (change.Rows) {
        AMarker.SetRow(line);
        if (!kept) AMarker.SetRowOff(0);
      } else {
        AMarker.SetCol(line);
        if (!kept) AMarker.SetColOff(0);
      }
    };
    for (int32_t i = 0; i < anchors.Count(); ++i) {
      mapCorner(*anchors[i]->From());
      mapCorner(*anchors[i]->To_());
    }
    return;
  }
  if (AEdit.Kind != sekBlockCopy || !AEdit.Move || !AEdit.CopyOptions.Contains(ccoCopyShapes)) return;
  // Drawing objects whose top-left cell lies in the area move with it.
  const TXLSCellArea& a = AEdit.Source;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    TCT_Marker& from = *anchors[i]->From();
    TCT_Marker& to = *anchors[i]->To_();
    if (from.Col() < a.Col1 || from.Col() > a.Col2 || from.Row() < a.Row1 || from.Row() > a.Row2) continue;
    from.SetCol(std::clamp(from.Col() + AEdit.DeltaCol, 0, XLS_MAXCOL));
    from.SetRow(std::clamp(from.Row() + AEdit.DeltaRow, 0, XLS_MAXROW));
    to.SetCol(std::clamp(to.Col() + AEdit.DeltaCol, 0, XLS_MAXCOL));
    to.SetRow(std::clamp(to.Row() + AEdit.DeltaRow, 0, XLS_MAXROW));
  }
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
