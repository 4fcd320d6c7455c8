#pragma once
// The API's classes of a sheet's collections: merged cells, data
// validations and the autofilter (hyperlinks and conditional formats have
// files of their own, included here for the users of all of them). The data
// model makes every one of them through the facade's class factory, so a
// workbook read by any reader already holds these classes.

#include <memory>
#include <string>

#include "workbook/api/XLSConditionalFormats.h"
#include "workbook/api/XLSHyperlinks.h"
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

class TXLSDataValidation : public TXc12DataValidation {};

class TXLSDataValidations : public TXc12DataValidations {
public:
  using TXc12DataValidations::TXc12DataValidations;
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
