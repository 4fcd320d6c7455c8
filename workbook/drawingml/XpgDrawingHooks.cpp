// The hand-written operations of the DrawingML model's classes.

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::drawingml {

namespace {

constexpr std::u16string_view kRelationshipsNS = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void SetMarker(TCT_Marker& AMarker, int32_t ACol, int32_t ARow) {
  AMarker.SetCol(ACol);
  AMarker.SetColOff(0);
  AMarker.SetRow(ARow);
  AMarker.SetRowOff(0);
}

// AHolder's use of a stored picture goes back to the store of its
// document, which frees the picture with its last use.
void GiveBack(const TXPGBase& AHolder, TXc12GraphicImage* AImage) {
  TXc12GraphicManager* store = AImage ? XpgGrManager(AHolder) : nullptr;
  if (store) store->Images().Delete(AImage);
}

}  // namespace

TXc12GraphicManager* XpgGrManager(const TXPGBase& AElement) {
  const auto* doc = dynamic_cast<const TXPGDocDrawingBase*>(AElement.Owner());
  return doc ? doc->GrManager() : nullptr;
}

TXc12GraphicImage* AnchorImage(const TCT_TwoCellAnchor& AAnchor) {
  const TCT_Picture* pic = AAnchor.Objects()->Pic();
  const TCT_BlipFillProperties* fill = pic ? pic->BlipFill() : nullptr;
  const TCT_Blip* blip = fill ? fill->Blip() : nullptr;
  return blip ? blip->Image() : nullptr;
}

// ---- a:blip ---------------------------------------------------------------------------------------

int32_t TCT_Blip::CheckAssigned() {
  // The relationship id is made by the save from the bound picture; the
  // one read is not data of its own.
  TXPGBase::CheckAssigned();
  TXpgAssigneds flags = Assigneds();
  flags.Exclude(xaAttributes);
  if (Image()) flags.Include(xaAttributes);
  SetAssigneds(flags);
  return (flags.Contains(xaElements) ? 1 : 0) + (Image() ? 1 : 0);
}

void TCT_Blip::WriteAttributes(TXpgWriteXML& AWriter) {
  WriteForeignAttributes(AWriter);
  if (!Image()) return;
  TXc12GraphicManager* store = XpgGrManager(*this);
  if (!store) throw EXLSException("The drawing has no picture store to write its pictures to");
  const std::u16string id = store->SaveImageToOPC(Image());
  AWriter.AddAttribute(u"xmlns:r", kRelationshipsNS);
  AWriter.AddAttribute(u"r:embed", id);
  if (!R_Link().empty()) AWriter.AddAttribute(u"r:link", R_Link());
  if (Cstate() != stbcNone) {
    const std::u16string_view state = XpgEnumText(kTST_BlipCompression, Cstate());
    if (!state.empty()) AWriter.AddAttribute(u"cstate", state);
  }
}

// While the document is destroyed it is no drawing document any more
// (XpgGrManager finds no store): the document gives its pictures back
// before, by clearing its anchors.
TXPGDrawingBlipBase::~TXPGDrawingBlipBase() { GiveBack(*this, FImage); }

void TXPGDrawingBlipBase::SetImage(TXc12GraphicImage* AValue) {
  if (AValue == FImage) return;
  TXc12GraphicImage* old = FImage;
  FImage = AValue;
  GiveBack(*this, old);
}

void TXPGDrawingBlipBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for an element of another class
  TXc12GraphicImage* image = static_cast<const TXPGDrawingBlipBase&>(ASource).Image();
  if (!image || image == FImage) return;
  image->IncRefCount();
  SetImage(image);
}

void TXPGDrawingBlipBase::Clear() {
  SetImage(nullptr);
  TXPGBase::Clear();
}

// ---- The two-cell anchors -------------------------------------------------------------------------

TCT_TwoCellAnchor* TCT_TwoCellAnchorXpgList::Add() { return Add(0, 0, 0, 0); }

TCT_TwoCellAnchor* TCT_TwoCellAnchorXpgList::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TCT_TwoCellAnchor* anchor = TXpgListOf<TCT_TwoCellAnchor>::Add();
  SetMarker(*anchor->From(), ACol1, ARow1);
  SetMarker(*anchor->To_(), ACol2, ARow2);
  return anchor;
}

}  // namespace xls::drawingml
