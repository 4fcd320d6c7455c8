#pragma once
// The API's classes of a sheet's collections: merged cells, hyperlinks,
// data validations, conditional formats and the autofilter. The data model
// makes every one of them through the facade's class factory, so a workbook
// read by any reader already holds these classes. For now they add only
// what the facade needs to hand out working objects (the conditional
// formats give each new item its sheet); the editing operations of each
// collection come with the API's sheet objects.

#include <memory>
#include <string>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataSheetAreas.h"

namespace xls {

class TXc12Manager;
class TXLSFormulaHandler;
class TXLSNames;

class TXLSMergedCell : public TXc12MergedCell {};

class TXLSMergedCells : public TXc12MergedCells {
public:
  using TXc12MergedCells::TXc12MergedCells;
};

class TXLSHyperlinks;

class TXLSHyperlink : public TXc12Hyperlink {
public:
  explicit TXLSHyperlink(TXc12Hyperlinks* AOwner) : FOwner(AOwner) {}
  // The list the hyperlink was made for.
  TXc12Hyperlinks* Owner() const { return FOwner; }

private:
  TXc12Hyperlinks* FOwner;
};

class TXLSHyperlinks : public TXc12Hyperlinks {
public:
  TXLSHyperlinks(TXLSClassFactory* AClassFactory, TXc12Manager* AManager)
      : TXc12Hyperlinks(AClassFactory), FManager(AManager) {}
  TXc12Manager* Manager() const { return FManager; }

private:
  TXc12Manager* FManager;
};

class TXLSDataValidation : public TXc12DataValidation {};

class TXLSDataValidations : public TXc12DataValidations {
public:
  using TXc12DataValidations::TXc12DataValidations;
};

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

class TXLSAutofilterColumn : public TXc12FilterColumn {
public:
  // Whether a cell value passes the column's criteria. With entries in the
  // value list: the value equals one of them (texts ignoring ASCII case,
  // numbers within a relative 1e-12, Booleans as converted). Otherwise the
  // custom filters: the value against Filter1, and against Filter2 when it
  // holds a usable value, joined by And_ (else or). False when the column
  // has neither list entries nor a usable Filter1 value. Number criteria
  // are read with ADecimal as the decimal separator; Boolean criteria are
  // true or false in any case, or a number (non-zero is true).
  bool Apply(const std::u16string& AValue) const;
  bool Apply(double AValue, char16_t ADecimal = u'.') const;
  bool Apply(bool AValue) const;
  // Whether the column holds value-list entries or a Filter1 value.
  bool HasValueCriteria() const;
};

class TXLSAutofilter : public TXc12AutoFilter {
public:
  TXLSAutofilter(TXLSClassFactory* AClassFactory, TXLSNames* ANames, TXc12DataWorksheet* ASheet)
      : TXc12AutoFilter(AClassFactory), FNames(ANames), FSheet(ASheet) {}
  TXLSNames* Names() const { return FNames; }
  TXc12DataWorksheet* Sheet() const { return FSheet; }

private:
  TXLSNames* FNames;
  TXc12DataWorksheet* FSheet;
};

}  // namespace xls
