/*
 * Builds text boxes and word art on the anchors of the drawing part and edits a shape's outline
 * properties, rotation and text. A text box may live in two models at once: the anchored DrawingML
 * shape and a text object of the BIFF drawing, tied together by the object's item id. Corner
 * changes reach the second through AnchorMoved, text changes through SetPlainText, and deletion
 * through DeleteAnchored. A text box without such an id stands for whatever BIFF text is at its
 * stored index.
 */
#include "workbook/api/drawing/XLSDrawingShapes.h"

#include <cmath>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/api/drawing/XLSDrwShapeProps.h"
#include "workbook/api/drawing/XLSDrwText.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls {

using drawingml::TCT_Shape;
using drawingml::TCT_TwoCellAnchor;

TCT_Shape* AnchoredShape(const TCT_TwoCellAnchor* AAnchor) { return AAnchor ? AAnchor->Objects()->Sp() : nullptr; }

drawingml::TCT_NonVisualDrawingShapeProps* NameShape(TCT_Shape& AShape, int32_t AId, const std::u16string& AName) {
  drawingml::TCT_ShapeNonVisual* nv = AShape.Create_NvSpPr();
  drawingml::TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
  props->SetId(static_cast<uint32_t>(AId));
  props->SetName(AName);
  return nv->Create_CNvSpPr();
}

// ---- Lists ---------------------------------------------------------------------------------------

TXLSDrawingWordArt* TXLSDrawingWordArts::Add(drawingml::TCT_OneCellAnchor* AAnchor) {
  auto art = std::make_unique<TXLSDrawingWordArt>(FOwner);
  art->SetOneCellAnchor(AAnchor);
  return static_cast<TXLSDrawingWordArt*>(Append(std::move(art)));
}

const TXPGBase* TXLSDrawingWordArt::HoldingAnchor() const { return FOneCellAnchor; }

std::u16string TXLSDrawingWordArt::PlainText() const {
  const TCT_Shape* shape = FOneCellAnchor ? FOneCellAnchor->Objects()->Sp() : nullptr;
  if (!shape || !shape->TxBody()) return {};
  return TXLSDrwTextBody(shape->TxBody()).PlainText();
}

// ---- Text boxes ----------------------------------------------------------------------------------

namespace {

// The index of the BIFF text object of that item id; -1 without.
int32_t IndexOfText(const TDrwTexts& ATexts, int32_t AId) {
  for (int32_t i = 0; i < ATexts.Count(); ++i)
    if (ATexts[i].ID() == AId) return i;
  return -1;
}

}  // namespace

int32_t TXLSDrawingTextBox::CurrIndex() const {
  // A stored index is answered unchecked, while an own object is searched for on each call: if it
  // was at 3 and an earlier object goes, the answer becomes 2.
  if (FBIFFId < 0) return FCurrIndex;
  // Found by its item id, which stays while the objects before it go.
  TDrawingObjects* biff = FOwner->BIFFDrawing();
  return biff ? IndexOfText(biff->Texts(), FBIFFId) : -1;
}

void TXLSDrawingTextBox::SetCurrIndex(int32_t AValue) {
  FCurrIndex = AValue;
  // Dropping the id also ends the coupling to the anchor, because AnchorMoved acts on an own
  // object alone.
  FBIFFId = -1;
}

TDrwText* TXLSDrawingTextBox::BIFFText() const {
  TDrawingObjects* biff = FOwner->BIFFDrawing();
  if (!biff) return nullptr;
  const int32_t index = CurrIndex();
  // An own object that is gone must not reach GetDrwText as index -1. With nullptr the text
  // methods fall back on the anchored shape.
  if (FBIFFId >= 0 && index < 0) return nullptr;
  return &biff->Texts().GetDrwText(index);
}

void TXLSDrawingTextBox::BindBIFFText(int32_t AId) {
  // The id has to be set first, or AnchorMoved would return without copying the corners.
  FBIFFId = AId;
  AnchorMoved();
}

void TXLSDrawingTextBox::AnchorMoved() {
  // A text box that merely points at an index never moves the BIFF object there.
  TDrwText* text = FBIFFId >= 0 ? BIFFText() : nullptr;
  if (!text) return;
  text->SetCol1(Col1());
  text->SetRow1(Row1());
  text->SetCol2(Col2());
  text->SetRow2(Row2());
  // All offsets are copied even when just a cell changed, as the fraction depends on the cell:
  // 304800 EMU at 96 dpi are 32 pixels, 0.5 of a 64-pixel column but 0.25 of a 128-pixel one.
  text->SetCol1Offset(Col1Offs());
  text->SetRow1Offset(Row1Offs());
  text->SetCol2Offset(Col2Offs());
  text->SetRow2Offset(Row2Offs());
}

std::u16string TXLSDrawingTextBox::PlainText() const {
  if (const TDrwText* text = BIFFText()) return text->Text();
  const TCT_Shape* shape = AnchoredShape(Anchor());
  if (!shape || !shape->TxBody()) return {};
  return TXLSDrwTextBody(shape->TxBody()).PlainText();
}

void TXLSDrawingTextBox::SetPlainText(const std::u16string& AValue) {
  // No return here, unlike in PlainText: the shape's text body must follow too, or the two models
  // would differ.
  if (TDrwText* text = BIFFText()) text->SetText(AValue);
  const TCT_Shape* shape = AnchoredShape(Anchor());
  if (!shape || !shape->TxBody()) return;
  TXLSDrwTextBody(shape->TxBody()).SetPlainText(AValue);
}

void TXLSDrawingTextBox::SetCorners(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Each of these calls reports to AnchorMoved, so a BIFF object passes through mixed corners
  // before it ends at the final ones.
  SetCol1(ACol1);
  SetRow1(ARow1);
  SetCol2(ACol2);
  SetRow2(ARow2);
  for (const bool end : {false, true})
    for (const TXLSDrawingAxis axis : {xdaColumns, xdaRows}) SetOffsetEMU(end, axis, 0);
}

TXLSDrawingTextBox* TXLSDrawingTextBoxes::Items(int32_t AIndex) {
  if (!FOwner->BIFFDrawing()) return static_cast<TXLSDrawingTextBox*>(GetItem(AIndex));
  // A BIFF text object the API added with a text box is that text box,
  // which moves the object with its anchor.
  for (const std::unique_ptr<TXLSDrawingObject>& item : FItems) {
    auto* box = static_cast<TXLSDrawingTextBox*>(item.get());
    if (box->FBIFFId >= 0 && box->CurrIndex() == AIndex) return box;
  }
  if (!FBIFFTextBox) FBIFFTextBox = std::make_unique<TXLSDrawingTextBox>(FOwner);
  // A later call retargets the same object: after Items(2) and then Items(5), both pointers show
  // text 5 if neither belongs to an added text box. The index is not checked until the text is
  // fetched.
  FBIFFTextBox->SetCurrIndex(AIndex);
  return FBIFFTextBox.get();
}

void TXLSDrawingTextBoxes::DeleteAnchored(const std::unordered_set<const TXPGBase*>& AAnchors) {
  if (TDrawingObjects* biff = FOwner->BIFFDrawing())
    for (const std::unique_ptr<TXLSDrawingObject>& item : FItems) {
      const auto& box = static_cast<const TXLSDrawingTextBox&>(*item);
      // Done before the base class frees the text boxes, which hold the ids. Deleting by id is
      // unaffected by the indexes that shift with each deletion.
      if (box.FBIFFId >= 0 && AAnchors.contains(box.HoldingAnchor())) biff->Texts().DeleteById(box.FBIFFId);
    }
  TXLSDrawingObjects::DeleteAnchored(AAnchors);
}

TXLSDrawingTextBox* TXLSDrawingTextBoxes::AddRead(TCT_TwoCellAnchor* AAnchor) {
  return AddAnchored<TXLSDrawingTextBox>(AAnchor);
}

TXLSDrawingTextBox* TXLSDrawingTextBoxes::Add() {
  TCT_TwoCellAnchor* anchor = FOwner->Document()->TwoCellAnchors().Add();
  TCT_Shape* shape = anchor->Objects()->Create_Sp();
  // Count is read before the text box joins the list, so the first one is "TextBox 1".
  NameShape(*shape, FOwner->NextShapeId(), u"TextBox " + IntToText(Count() + 1))->SetTxBox(true);

  drawingml::TCT_ShapeProperties* spPr = shape->Create_SpPr();
  spPr->Geometry()->Create_PrstGeom()->SetPrst(drawingml::ststRect);
  spPr->FillProperties()->Create_SolidFill()->ColorChoice()->Create_SchemeClr()->SetVal(drawingml::stscvLt1);
  drawingml::TCT_LineProperties* line = spPr->Create_Ln();
  // In EMU: 0.75 point, one pixel at 96 dpi.
  line->SetW(9525);
  line->SetCmpd(drawingml::stclSng);
  drawingml::TCT_SchemeColor* lineColor =
      line->LineFillProperties()->Create_SolidFill()->ColorChoice()->Create_SchemeClr();
  lineColor->SetVal(drawingml::stscvLt1);
  // In thousandths of a percent: a 50% shade darkens the line, which otherwise has the same scheme
  // colour as the fill.
  lineColor->ColorTransform()->SetAsInteger(u"shade", 50000);

  drawingml::TCT_TextBody* body = shape->Create_TxBody();
  body->Create_BodyPr();
  body->Create_Paras();
  // The text box needs its anchor before BindBIFFText, which reads the corners from it.
  TXLSDrawingTextBox* box = AddRead(anchor);
  // An .xls file is written from the BIFF drawing, which knows nothing of
  // the drawing part: the text box needs a text object of its own there,
  // or its text would go to another one.
  if (TDrawingObjects* biff = FOwner->BIFFDrawing()) box->BindBIFFText(biff->Texts().Add()->ID());
  return box;
}

// ---- Editors -------------------------------------------------------------------------------------

namespace {

// Preset outlines that are open: their ends can carry arrows.
bool IsOpenPreset(drawingml::TST_ShapeType AType) {
  using namespace drawingml;
  switch (AType) {
    case ststLine:
    case ststLineInv:
    case ststStraightConnector1:
    case ststBentConnector2:
    case ststBentConnector3:
    case ststBentConnector4:
    case ststBentConnector5:
    case ststCurvedConnector2:
    case ststCurvedConnector3:
    case ststCurvedConnector4:
    case ststCurvedConnector5:
    case ststArc: return true;
    // A preset not listed counts as closed.
    default: return false;
  }
}

}  // namespace

TXLSDrawingEditorShape::TXLSDrawingEditorShape(TXLSDrawing* AOwner, TCT_TwoCellAnchor* AAnchor)
    : FAnchor(AAnchor), FShape(AnchoredShape(AAnchor)) {
  if (!AOwner || !FShape) throw EXLSException("No shape to edit");
  // Creating spPr here is what lets Rotation and SetRotation use SpPr() without a test.
  drawingml::TCT_ShapeProperties* spPr = FShape->Create_SpPr();
  // Null for a shape without preset geometry, which then counts as closed. The choice is made
  // once, for the editor's lifetime.
  const drawingml::TCT_PresetGeometry2D* preset = spPr->Geometry()->PrstGeom();
  FShapeProperies =
      std::make_unique<TXLSDrwShapeProperies>(spPr, AOwner->Manager(), false, preset && IsOpenPreset(preset->Prst()));
}

// Defined here because the header just declares TXLSDrwShapeProperies, and unique_ptr needs the
// full type to delete it.
TXLSDrawingEditorShape::~TXLSDrawingEditorShape() = default;

double TXLSDrawingEditorShape::Rotation() const {
  const drawingml::TCT_Transform2D* xfrm = FShape->SpPr()->Xfrm();
  // The angle is stored in 60000ths of a degree: 5400000 is 90. No transform means no rotation.
  return xfrm ? xfrm->Rot() / 60000.0 : 0;
}

void TXLSDrawingEditorShape::SetRotation(double AValue) {
  // The remainder of an infinity is NaN, which has no defined conversion to an integer.
  if (!std::isfinite(AValue)) throw EXLSException("Invalid rotation");
  // One turn either way is enough: the angle is kept within 0..360.
  double degrees = std::fmod(AValue, 360.0);
  // fmod keeps the sign: -90 becomes 270, stored as 16200000.
  if (degrees < 0) degrees += 360;
  // The final remainder catches rounding up to a full turn: 359.999999 degrees rounds to 21600000
  // and is stored as 0.
  FShape->SpPr()->Create_Xfrm()->SetRot(static_cast<int32_t>(std::nearbyint(degrees * 60000)) % 21600000);
}

TXLSDrawingEditorTextBox::TXLSDrawingEditorTextBox(drawingml::TCT_TextBody* ABody)
    : FEx12Body(ABody), FBody(std::make_unique<TXLSDrwTextBody>(ABody)) {}

TXLSDrawingEditorTextBox::~TXLSDrawingEditorTextBox() = default;

}  // namespace xls
