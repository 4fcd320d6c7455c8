#pragma once
// The four parts (number format, font, fill, border) of a cell format being
// made from a base format. A part the caller changes is given as a scratch
// value of no list; all others stay the base's. The same choice serves the
// search for an equal format and the building of a new one, so that a
// repeated change finds what it made before instead of adding a duplicate.

#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXc12DataStyleSheet;

class TXc12XFParts {
public:
  // Captures the base's parts now, the style sheet's default part for a
  // missing one: the slot that takes a new format may be the base itself,
  // and it loses its parts when it is reset.
  TXc12XFParts(TXc12DataStyleSheet* AStyles, const TXc12XF& ABase);

  TXc12NumberFormat* BaseNumFmt() const { return FNumFmt.Base; }
  TXc12Font* BaseFont() const { return FFont.Base; }
  TXc12Fill* BaseFill() const { return FFill.Base; }
  TXc12Border* BaseBorder() const { return FBorder.Base; }

  // The part takes AValue (not owned; it must live until Assemble).
  void Change(TXc12NumberFormat* AValue) { FNumFmt.Changed = AValue; }
  void Change(TXc12Font* AValue) { FFont.Changed = AValue; }
  void Change(TXc12Fill* AValue) { FFill.Changed = AValue; }
  void Change(TXc12Border* AValue) { FBorder.Changed = AValue; }

  // Gives AXF the changed values themselves and the base's other parts: a
  // format to search the cell formats with, never one to keep.
  void SetWanted(TXc12XF& AXF) const;
  // Gives AXF, a format of the list, its parts: for a changed one the style
  // sheet's first equal item or a copy appended, with its apply flag
  // included in AApply; for the others the base's.
  void Assemble(TXc12XF& AXF, TXc12ApplyFormats& AApply) const;

private:
  template <typename T>
  struct TPart {
    T* Base = nullptr;
    T* Changed = nullptr;
    T* Wanted() const { return Changed != nullptr ? Changed : Base; }
  };

  TXc12DataStyleSheet* FStyles;
  TPart<TXc12NumberFormat> FNumFmt;
  TPart<TXc12Font> FFont;
  TPart<TXc12Fill> FFill;
  TPart<TXc12Border> FBorder;
};

}  // namespace xls
