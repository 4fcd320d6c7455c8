/*
 * Gives the form controls on a sheet's drawing an interface of cell references, texts and macro
 * names. The accessors cast the shape's interface to the kind they need, raise EXLSException when
 * it is another kind, and read or change the shape itself. A source area on a named sheet goes
 * through the formula handler's external names, which map between a sheet index and the entry
 * number the shape stores. The collections make new shapes on the drawing, and TControlObjects
 * files shapes read from a file by the class of their interface.
 */
#include "workbook/biff/escher/ControlObjects.h"

#include "platform/Exception.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// Kept apart from parsing, as a well-formed reference can still name a cell an .xls sheet lacks,
// such as one in column 256 counted from 0.
bool InBIFFGrid(int32_t ACol, int32_t ARow) {
  return ACol >= 0 && ACol <= XLS_MAXCOL97 && ARow >= 0 && ARow <= XLS_MAXROW97;
}

// Column 1 and row 4 give $B$5.
std::u16string AbsCell(int32_t ACol, int32_t ARow) { return CellToA1TextAbs(ACol, ARow, true, true); }


}  // namespace

// ---- TControlListBox -------------------------------------------------------------------------

TShapeControlListBox& TControlListBox::Control() const {
  // A shape without an interface makes the cast give nullptr too, so it raises the same error as a
  // control of another kind.
  auto* c = dynamic_cast<TShapeControlListBox*>(Shape().ShpInterface());
  if (!c) throw EXLSException(u"The control " + Name() + u" is no list box");
  return *c;
}

std::u16string TControlListBox::DestCell() const {
  const TShapeControlListBox& c = Control();
  if (!c.HasDestCell()) return {};
  int32_t col = 0, row = 0;
  c.GetDestCell(col, row);
  return AbsCell(col, row);
}

void TControlListBox::SetDestCell(std::u16string_view AValue) {
  int32_t col = 0, row = 0;
  // Both tests come before the control is touched, so refused text leaves the linked cell as it
  // was.
  if (!A1TextToCell(AValue, col, row) || !InBIFFGrid(col, row)) throw EXLSException("Invalid cell reference");
  Control().SetDestCell(col, row);
}

std::u16string TControlListBox::SourceArea() const {
  int32_t sheet = -1, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  Control().GetSourceArea(sheet, c1, r1, c2, r2);
  const std::u16string area = AreaToA1TextAbs(c1, r1, c2, r2, true, true, true, true);
  // A negative sheet marks an area stored without one, as SetSourceArea does for text without "!",
  // and is answered with no sheet prefix.
  if (sheet < 0) return area;
  const TSheet* owner = FCollection->GetOwner();
  TSheets* sheets = owner ? owner->Collection() : nullptr;
  TFormulaHandler* handler = FormulaHandler();
  // Turns the stored entry number into a sheet index; a missing handler counts as no sheet. With 3
  // sheets, index 2 gives the third sheet's name and index 3 raises.
  const int32_t index = handler ? handler->ExternalNames().IsSelf(sheet) : -1;
  if (!sheets || index < 0 || index >= sheets->Count())
    throw EXLSException(u"The source area of " + Name() + u" refers to no sheet of this workbook");
  return QuoteSheetName(sheets->GetSheet(index).Name()) + u"!" + area;
}

void TControlListBox::SetSourceArea(std::u16string_view AValue) {
  int32_t sheetIndex = -1, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  const TSheet* owner = FCollection->GetOwner();
  TSheets* sheets = owner ? owner->Collection() : nullptr;
  // Text without "!" leaves sheetIndex at -1. Text with one needs the owner's sheet list and must
  // resolve to a sheet, so a sheetIndex of 0 or more further down also means that sheets is not
  // nullptr.
  const bool parsed = AValue.find(u'!') == std::u16string_view::npos
                          ? A1TextToArea(AValue, c1, r1, c2, r2)
                          : sheets && sheets->SplitSheetCellRef(AValue, sheetIndex, c1, r1, c2, r2) && sheetIndex >= 0;
  if (!parsed || !InBIFFGrid(c1, r1) || !InBIFFGrid(c2, r2)) throw EXLSException("Invalid area reference");
  // Fetched before AddSelf, so a control that is no list box raises before the external names can
  // change.
  TShapeControlListBox& c = Control();
  int32_t xti = -1;
  if (sheetIndex >= 0) {
    TFormulaHandler* handler = FormulaHandler();
    if (!handler) throw EXLSException("Invalid area reference");
    xti = handler->ExternalNames().AddSelf(sheetIndex, sheets->Count());
  }
  c.SetSourceArea(xti, c1, r1, c2, r2);
}

// ---- Text controls ---------------------------------------------------------------------------

TShapeOutsideMsoBaseTextMacro& TControlText::TextControl() const {
  auto* c = dynamic_cast<TShapeOutsideMsoBaseTextMacro*>(Shape().ShpInterface());
  if (!c) throw EXLSException(u"The control " + Name() + u" has no text");
  return *c;
}

std::u16string TControlText::Text() const { return TextControl().Text(); }
void TControlText::SetText(std::u16string_view AValue) { TextControl().SetText(AValue); }

std::u16string TControlTextMacro::MacroName() const {
  return MacroNameOf(*FCollection, TextControl().MacroFormula());
}

void TControlTextMacro::SetMacroName(std::u16string_view AValue) {
  TShapeOutsideMsoBaseTextMacro& c = TextControl();
  int32_t xti = 0;
  // Fills xti, which SetMacroIndex needs together with the index. The control was fetched above,
  // so one without text raises before the name is looked up.
  const int32_t index = ProcedureNameIndex(*FCollection, AValue, xti);
  c.SetMacroIndex(index, xti);
  Shape().MakeMacro();
}

TShapeControlCheckBase& TControlCheckBox::Check() const {
  auto* c = dynamic_cast<TShapeControlCheckBase*>(Shape().ShpInterface());
  if (!c) throw EXLSException(u"The control " + Name() + u" is no check box");
  return *c;
}

// Only the low two bits are read as the state: a stored 5 answers 1.
TCtrlCheckState TControlCheckBox::State() const { return static_cast<TCtrlCheckState>(Check().State() & 3); }

void TControlCheckBox::SetState(TCtrlCheckState AValue) { Check().SetState(static_cast<uint16_t>(AValue & 0x7F)); }

std::u16string TControlCheckBox::DestCell() const {
  const TShapeControlCheckBase& c = Check();
  if (!c.HasDestCell()) return {};
  int32_t col = 0, row = 0;
  c.GetDestCell(col, row);
  return AbsCell(col, row);
}

// ---- Collections -----------------------------------------------------------------------------

TShapeClientAnchor* TControlListBoxes::NewShape() { return FDrawing->AddListBox(); }

TShapeClientAnchor* TControlComboBoxes::NewShape() { return FDrawing->AddComboBox(); }

std::u16string_view TControlComboBoxes::NamePrefix(const TShapeClientAnchor* AShape) const {
  const auto* c = AShape ? dynamic_cast<const TShapeControlComboBox*>(AShape->ShpInterface()) : nullptr;
  return c && c->IsAutoFilter() ? u"ComboBox Autofilter " : u"ComboBox ";
}

TControlComboBox* TControlComboBoxes::AddAutoFilter() {
  // Brings its own shape maker, as NewShape makes the plain combo box. The prefix repeats the one
  // NamePrefix gives such a shape, so change the two together.
  return AddItem<TControlComboBox>(nullptr, [this] { return FDrawing->AddComboBoxAutoFilter(); },
                                   u"ComboBox Autofilter ");
}

TShapeClientAnchor* TControlButtons::NewShape() { return FDrawing->AddButton(); }

TShapeClientAnchor* TControlCheckBoxes::NewShape() { return FDrawing->AddCheckBox(); }

TShapeClientAnchor* TControlRadioButtons::NewShape() { return FDrawing->AddRadioButton(); }

// ---- TControlObjects -------------------------------------------------------------------------

TControlObjects::TControlObjects(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler)
    : TSheetObjects(AOwner, ADrawing, AFormulaHandler),
      FListBoxes(AOwner, ADrawing, AFormulaHandler),
      FComboBoxes(AOwner, ADrawing, AFormulaHandler),
      FButtons(AOwner, ADrawing, AFormulaHandler),
      FCheckBoxes(AOwner, ADrawing, AFormulaHandler),
      FRadioButtons(AOwner, ADrawing, AFormulaHandler) {}

bool TControlObjects::AddFromFile(TMSOShape& AShape) {
  TShapeClientAnchor* shape = FDrawing ? TopLevelClientShape(*FDrawing, AShape) : nullptr;
  if (!shape || shape->ShapeType() != kSptHostControl) return false;
  TShapeOutsideMso* object = shape->ShpInterface();
  // The first class that matches decides, so the order of the tests matters if one of these
  // classes derives from another. A false answer means the shape was filed nowhere.
  if (dynamic_cast<TShapeControlComboBox*>(object))
    FComboBoxes.AddFromFile(shape);
  else if (dynamic_cast<TShapeControlListBox*>(object))
    FListBoxes.AddFromFile(shape);
  else if (dynamic_cast<TShapeControlButton*>(object))
    FButtons.AddFromFile(shape);
  else if (dynamic_cast<TShapeControlCheckBox*>(object))
    FCheckBoxes.AddFromFile(shape);
  else
    return false;
  return true;
}

}  // namespace xls
