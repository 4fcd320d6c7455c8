#include "workbook/api/XLSNames.h"

#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

std::u16string TXLSName::Content() const {
  if ((SimpleName() == xsntRef || SimpleName() == xsntArea) && FManager) {
    const TXc12DataWorksheets& sheets = FManager->Worksheets();
    if (SheetIndex() >= 0 && SheetIndex() < sheets.Count()) {
      const std::u16string sheet = sheets.Items(SheetIndex())->QuotedName() + u"!";
      if (SimpleName() == xsntRef) return sheet + CellToA1TextAbs(Col1(), Row1(), true, true);
      return sheet + AreaToA1TextAbs(Col1(), Row1(), Col2(), Row2(), true, true, true, true);
    }
  }
  if (Ptgs() && FFormulas) {
    try {
      return FFormulas->DecodeFormula(nullptr, LocalSheetId(), Ptgs(), PtgsSz(), false);
    } catch (const EXLSException&) {
      // The stored text below is all there is to show.
    }
  }
  return TXc12DefinedName::Content();
}

TXLSName* TXLSNames::Find(std::u16string_view AName) const {
  int32_t index = FindId(AName, -1);
  if (index < 0) {
    for (int32_t i = 0; i < Count() && index < 0; ++i) {
      const TXc12DefinedName* name = TXc12DefinedNames::Items(i);
      if (!name->Deleted() && name->LocalSheetId() >= 0 && FindIdInSheet(AName, name->LocalSheetId()) == i) index = i;
    }
  }
  return index >= 0 ? Items(index) : nullptr;
}

void TXLSNames::UpdateSimpleName(TXc12DefinedName& AName) const {
  TXLS3dCellArea area;
  TXc12SimpleNameType kind = xsntNone;
  if (AName.Ptgs() && FFormulas) kind = PtgsToSimpleName(FFormulas->Context(), AName.Ptgs(), AName.PtgsSz(), area);
  AName.SetSimpleName(kind);
  if (kind == xsntRef || kind == xsntArea) AName.SimpleArea() = area;
}

void TXLSNames::AfterRead() {
  for (int32_t i = 0; i < Count(); ++i) {
    TXc12DefinedName* name = TXc12DefinedNames::Items(i);
    if (!name->Deleted()) UpdateSimpleName(*name);
  }
}

}  // namespace xls
