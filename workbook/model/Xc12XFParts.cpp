#include "workbook/model/Xc12XFParts.h"

#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {

namespace {

// A changed part is shared by value with the sheet's equal item and flagged
// as applied; an unchanged one is the base's own item, flag left as it was.
template <typename TList, typename T>
T* Resolve(TList& AList, T* ABase, T* AChanged, TXc12ApplyFormat AFlag, TXc12ApplyFormats& AApply) {
  if (AChanged == nullptr) return ABase;
  AApply.Include(AFlag);
  return FindOrAddPart(AList, *AChanged);
}

}  // namespace

TXc12XFParts::TXc12XFParts(TXc12DataStyleSheet* AStyles, const TXc12XF& ABase) : FStyles(AStyles) {
  FNumFmt.Base = ABase.NumFmt() ? ABase.NumFmt() : FStyles->NumFmts().DefaultNumFmt();
  FFont.Base = ABase.Font() ? ABase.Font() : FStyles->Fonts().DefaultFont();
  FFill.Base = ABase.Fill() ? ABase.Fill() : FStyles->Fills().DefaultFill();
  FBorder.Base = ABase.Border() ? ABase.Border() : FStyles->Borders().DefaultBorder();
}

void TXc12XFParts::SetWanted(TXc12XF& AXF) const {
  AXF.SetNumFmt(FNumFmt.Wanted());
  AXF.SetFont(FFont.Wanted());
  AXF.SetFill(FFill.Wanted());
  AXF.SetBorder(FBorder.Wanted());
}

void TXc12XFParts::Assemble(TXc12XF& AXF, TXc12ApplyFormats& AApply) const {
  // A number format code equal to a built-in one finds that position.
  AXF.SetNumFmt(Resolve(FStyles->NumFmts(), FNumFmt.Base, FNumFmt.Changed, eafNumberFormat, AApply));
  AXF.SetFont(Resolve(FStyles->Fonts(), FFont.Base, FFont.Changed, eafFont, AApply));
  AXF.SetFill(Resolve(FStyles->Fills(), FFill.Base, FFill.Changed, eafFill, AApply));
  AXF.SetBorder(Resolve(FStyles->Borders(), FBorder.Base, FBorder.Changed, eafBorder, AApply));
}

}  // namespace xls
