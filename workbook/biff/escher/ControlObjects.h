#pragma once
// The form controls of a sheet with a typed face: list boxes, drop-downs
// (the autofilter's arrows among them), buttons, check boxes and option
// buttons. Each item is a handle on one host-control shape of the sheet's
// drawing whose object holds the control's OBJ data: linked cell and
// source range as A1 text, caption, macro, check state.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/ShapeObjectControls.h"

namespace xls {

enum TCtrlCheckState : uint8_t { ccsUnchecked = 0, ccsChecked = 1, cchTristate = 2 };

// What list boxes and drop-downs share.
class TControlListBox : public TDrwAnchor {
public:
  using TDrwAnchor::TDrwAnchor;

  // The linked cell as "$B$2"; empty when the control links to none.
  std::u16string DestCell() const;
  // A1 text with or without "$": "Invalid cell reference" for text that is
  // no cell of the BIFF grid.
  void SetDestCell(std::u16string_view AValue);
  // "$A$1:$A$10", with the sheet ("Sheet2!$A$1:$A$4") when the range names
  // one; raises "No source area assigned" without a range.
  std::u16string SourceArea() const;
  // An area of the BIFF grid, with or without a sheet, which it keeps;
  // "Invalid area reference" for anything else.
  void SetSourceArea(std::u16string_view AValue);

protected:
  TShapeControlListBox& Control() const;
};

class TControlComboBox : public TControlListBox {
public:
  using TControlListBox::TControlListBox;
};

class TControlText : public TDrwAnchor {
public:
  using TDrwAnchor::TDrwAnchor;

  std::u16string Text() const;
  void SetText(std::u16string_view AValue);

protected:
  TShapeOutsideMsoBaseTextMacro& TextControl() const;
};

class TControlTextMacro : public TControlText {
public:
  using TControlText::TControlText;

  std::u16string MacroName() const;
  // An existing procedure of that name is used, else one is defined; a
  // defined name of that text that is no procedure raises EXLSException.
  void SetMacroName(std::u16string_view AValue);
};

class TControlButton : public TControlTextMacro {
public:
  using TControlTextMacro::TControlTextMacro;
};

class TControlCheckBox : public TControlTextMacro {
public:
  using TControlTextMacro::TControlTextMacro;

  TCtrlCheckState State() const;
  void SetState(TCtrlCheckState AValue);
  // The linked cell as "$C$4", empty without one (read only).
  std::u16string DestCell() const;

protected:
  TShapeControlCheckBase& Check() const;
};

class TControlRadioButton : public TControlCheckBox {
public:
  using TControlCheckBox::TControlCheckBox;
};

// The form controls of one kind.
template <class T>
using TControlObjList = TDrwItems<T>;

class TControlListBoxes : public TControlObjList<TControlListBox> {
public:
  using TDrwItems::TDrwItems;
  TControlListBox& GetControlListBox(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"ListBox "; }
};

class TControlComboBoxes : public TControlObjList<TControlComboBox> {
public:
  using TDrwItems::TDrwItems;
  // The drop-down arrow of an autofilter, named "ComboBox Autofilter "
  // and its item id.
  TControlComboBox* AddAutoFilter();
  TControlComboBox& GetControlComboBox(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor* AShape) const override;
};

class TControlButtons : public TControlObjList<TControlButton> {
public:
  using TDrwItems::TDrwItems;
  TControlButton& GetControlButton(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Button "; }
};

class TControlCheckBoxes : public TControlObjList<TControlCheckBox> {
public:
  using TDrwItems::TDrwItems;
  TControlCheckBox& GetControlCheckBox(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"CheckBox "; }
};

class TControlRadioButtons : public TControlObjList<TControlRadioButton> {
public:
  using TDrwItems::TDrwItems;
  TControlRadioButton& GetControlRadioButton(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"RadioButton "; }
};

// The form controls of one sheet.
class TControlObjects : public TSheetObjects {
public:
  TControlObjects(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler);

  // Files a top-level host-control shape read from a file by its object:
  // drop-downs, list boxes, buttons, check boxes. Option buttons and scroll
  // bars stay in the drawing only. True when it was filed.
  bool AddFromFile(TMSOShape& AShape);

  TControlListBoxes& ListBoxes() { return FListBoxes; }
  TControlComboBoxes& ComboBoxes() { return FComboBoxes; }
  TControlButtons& Buttons() { return FButtons; }
  TControlCheckBoxes& CheckBoxes() { return FCheckBoxes; }
  TControlRadioButtons& RadioButtons() { return FRadioButtons; }

protected:
  std::vector<TDrwCollection*> Collections() override {
    return {&FListBoxes, &FComboBoxes, &FButtons, &FCheckBoxes, &FRadioButtons};
  }

private:
  TControlListBoxes FListBoxes;
  TControlComboBoxes FComboBoxes;
  TControlButtons FButtons;
  TControlCheckBoxes FCheckBoxes;
  TControlRadioButtons FRadioButtons;
};

}  // namespace xls
