#pragma once
// The API's conditional formats of a sheet: the data model's list and
// items, made through the facade's class factory; each item knows its
// sheet.

#include <memory>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataCondFmt.h"

namespace xls {

class TXc12DataWorksheet;
class TXc12Manager;
class TXLSFormulaHandler;

class TXLSConditionalFormat : public TXc12ConditionalFormatting {
public:
  TXLSConditionalFormat(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
      : FManager(AManager), FFormulas(AFormulas) {}
  TXc12Manager* Manager() const { return FManager; }
  TXLSFormulaHandler* Formulas() const { return FFormulas; }
  // The sheet the format belongs to; set by the list that makes it.
  TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
  void SetXc12Sheet(TXc12DataWorksheet* AValue) { FXc12Sheet = AValue; }

private:
  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
  TXc12DataWorksheet* FXc12Sheet = nullptr;
};

class TXLSConditionalFormats : public TXc12ConditionalFormattings {
public:
  using TXc12ConditionalFormattings::TXc12ConditionalFormattings;
  // A new format from the class factory, given the list's sheet; not yet
  // in the list.
  std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override;
};

}  // namespace xls
