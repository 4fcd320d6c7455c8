// The hand-written operations of the DrawingML model's classes.

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "workbook/drawingml/XpgDrawingText.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::drawingml {

namespace {

// AHolder's use of a stored picture goes back to the store of its
// document, which frees the picture with its last use.
void GiveBack(const TXPGBase& AHolder, TXc12GraphicImage* AImage) {
  TXc12GraphicManager* store = AImage ? XpgGrManager(AHolder) : nullptr;
  if (store) store->Images().Delete(AImage);
}

}  // namespace

// Cleared while it still is a drawing document: its elements, freed after
// by the document base, would find no store to give their pictures back to.
TXPGDocDrawingBase::~TXPGDocDrawingBase() { RootElement()->Clear(); }

TXc12GraphicManager* XpgGrManager(const TXPGBase& AElement) {
  const auto* doc = dynamic_cast<const TXPGDocDrawingBase*>(AElement.Owner());
  return doc ? doc->GrManager() : nullptr;
}

TXc12GraphicImage* AnchorImage(const TCT_TwoCellAnchor& AAnchor) {
  const TCT_Picture* pic = AAnchor.Objects()->Pic();
  return pic ? pic->GetImage() : nullptr;
}

// ---- a:blip ---------------------------------------------------------------------------------------

namespace {

// A chart's pictures, and those of its user shapes, are not bound to the
// store: they are kept with the chart as read, and its blips name them by
// the ids they were read with.
bool KeptEmbed(const TCT_Blip& ABlip) {
  if (ABlip.Image() || ABlip.R_Embed().empty()) return false;
  const auto* doc = dynamic_cast<const TXPGDocDrawingBase*>(ABlip.Owner());
  return doc && doc->KeepsPictures();
}

}  // namespace

int32_t TCT_Blip::CheckAssigned() {
  // The embedding relationship id is made by the save from the bound
  // picture; the one read is not data of its own (but in a chart). A
  // linked picture's id and the compression state are, bound or not.
  TXPGBase::CheckAssigned();
  TXpgAssigneds flags = Assigneds();
  flags.Exclude(xaAttributes);
  const bool attributes =
      Image() || KeptEmbed(*this) || !R_Link().empty() || Cstate() != stbcNone || ForeignAttributes();
  if (attributes) flags.Include(xaAttributes);
  SetAssigneds(flags);
  return (flags.Contains(xaElements) ? 1 : 0) + (attributes ? 1 : 0);
}

void TCT_Blip::WriteAttributes(TXpgWriteXML& AWriter) {
  WriteForeignAttributes(AWriter);
  const bool kept = KeptEmbed(*this);
  if (Image() || kept || !R_Link().empty()) AWriter.AddAttribute(u"xmlns:r", kRelationshipsNS);
  if (Image()) {
    TXc12GraphicManager* store = XpgGrManager(*this);
    if (!store) throw EXLSException("The drawing has no picture store to write its pictures to");
    AWriter.AddAttribute(u"r:embed", store->SaveImageToOPC(Image()));
  } else if (kept) {
    AWriter.AddAttribute(u"r:embed", R_Embed());
  }
  if (!R_Link().empty()) AWriter.AddAttribute(u"r:link", R_Link());
  if (Cstate() != stbcNone) {
    const std::u16string_view state = XpgEnumText(kTST_BlipCompression, Cstate());
    if (!state.empty()) AWriter.AddAttribute(u"cstate", state);
  }
}

// While the document is destroyed it is no drawing document any more
// (XpgGrManager finds no store): the document gives its pictures back
// before, by clearing its tree.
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

// ---- a:graphicData ----------------------------------------------------------------------------

TXPGGraphicDataBase::~TXPGGraphicDataBase() = default;

void TXPGGraphicDataBase::SetChartDocument(std::unique_ptr<TXPGChartDocBase> AChart) { FChart = std::move(AChart); }

void TXPGGraphicDataBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for an element of another class
  const TXPGChartDocBase* chart = static_cast<const TXPGGraphicDataBase&>(ASource).ChartDocument();
  if (chart == FChart.get()) return;
  FChart = chart ? chart->CopyChart() : nullptr;
}

void TXPGGraphicDataBase::Clear() {
  FChart.reset();
  TXPGBase::Clear();
}

// ---- Drawn objects ---------------------------------------------------------------------------------

TXc12GraphicImage* TXPGPictureBase::GetImage() const {
  const TCT_BlipFillProperties* fill = static_cast<const TCT_Picture&>(*this).BlipFill();
  const TCT_Blip* blip = fill ? fill->Blip() : nullptr;
  return blip ? blip->Image() : nullptr;
}

bool TXPGGraphicFrameBase::IsChart() const {
  const TCT_GraphicalObject* graphic = static_cast<const TCT_GraphicalObjectFrame&>(*this).A_Graphic();
  const TCT_GraphicalObjectData* data = graphic ? graphic->A_GraphicData() : nullptr;
  return data && data->Chart();
}

void TXPGGraphicFrameBase::CreateDefault(uint32_t AId, const std::u16string& AName) {
  auto& self = static_cast<TCT_GraphicalObjectFrame&>(*this);
  TCT_GraphicalObjectFrameNonVisual* nv = self.Create_NvGraphicFramePr();
  nv->Create_CNvGraphicFramePr();
  TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
  props->SetId(AId);
  props->SetName(AName);
  TCT_Transform2D* xfrm = self.Create_Xfrm();
  TCT_Point2D* off = xfrm->Create_Off();
  off->SetX(0);
  off->SetY(0);
  TCT_PositiveSize2D* ext = xfrm->Create_Ext();
  ext->SetCx(0);
  ext->SetCy(0);
}

TCT_TextParagraph* TXPGRelSizeAnchorBase::AddTextBox() {
  TCT_Shape* shape = static_cast<TCT_RelSizeAnchor&>(*this).Objects()->Create_Sp();
  TCT_ShapeNonVisual* nv = shape->Create_NvSpPr();
  TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
  if (props->Id() == 0) props->SetId(1);  // a shape's own id stays
  props->SetName(u"TextBox");
  nv->Create_CNvSpPr()->SetTxBox(true);
  return shape->Create_TxBody()->Create_Paras()->Add();
}

TCT_TextParagraph* TXPGRelSizeAnchorBase::AddTextBox(std::u16string_view AText) {
  TCT_TextParagraph* paragraph = AddTextBox();
  AppendText(*paragraph, AText);
  return paragraph;
}

bool TXPGObjectChoicesBase::IsChart() const {
  const TCT_GraphicalObjectFrame* frame = static_cast<const TEG_ObjectChoices&>(*this).GraphicFrame();
  return frame && frame->IsChart();
}

bool TXPGObjectChoicesBase::IsPicture() const { return static_cast<const TEG_ObjectChoices&>(*this).Pic() != nullptr; }

}  // namespace xls::drawingml
