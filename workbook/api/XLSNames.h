#pragma once
// The API's defined names: the data model's name list and entries, made
// through the facade's class factory. A name answers its definition as
// formula text from what it holds, and the list works out after a read
// which names stand for one cell or one area of a sheet, so that cells can
// be reached through them.

#include <string>
#include <string_view>

#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TXc12Manager;
class TXLSFormulaHandler;

class TXLSName : public TXc12DefinedName {
public:
  TXLSName(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas) : FManager(AManager), FFormulas(AFormulas) {}

  // The definition as formula text (no leading "="): the sheet and the
  // absolute area for a name that is one cell or area of a sheet, else its
  // compiled formula decoded; the stored text when it has neither. A
  // formula that does not decode gives the stored text.
  std::u16string Content() const override;

private:
  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
};

class TXLSNames : public TXc12DefinedNames {
public:
  TXLSNames(TXLSClassFactory* AClassFactory, TXLSFormulaHandler* AFormulas, TXc12Manager* AManager)
      : TXc12DefinedNames(AClassFactory), FFormulas(AFormulas), FManager(AManager) {}

  TXLSName* Items(int32_t AIndex) const { return static_cast<TXLSName*>(TXc12DefinedNames::Items(AIndex)); }
  TXLSName* operator[](int32_t AIndex) const { return Items(AIndex); }
  // The workbook-level name of that text (letter case ignored), else the
  // first name of a sheet with it; nullptr when none.
  TXLSName* Find(std::u16string_view AName) const;
  // Sets each name's simple kind and area from its compiled formula: one
  // 3-D cell or area reference gives xsntRef or xsntArea.
  void AfterRead();
  // The simple kind of one name, worked out again.
  void UpdateSimpleName(TXc12DefinedName& AName) const;

private:
  TXLSFormulaHandler* FFormulas;
  TXc12Manager* FManager;
};

}  // namespace xls
