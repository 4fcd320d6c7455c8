#pragma once
// The API's classes of a sheet's collections: merged cells, data
// validations and the autofilter (hyperlinks and conditional formats have
// files of their own, included here for the users of all of them). The data
// model makes every one of them through the facade's class factory, so a
// workbook read by any reader already holds these classes.

#include <memory>
#include <string>

#include "platform/FormatSettings.h"
#include "workbook/api/XLSAreaMoveCopy.h"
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

// A merged area; Painted is for a renderer to mark the areas it has drawn.
class TXLSMergedCell : public TXc12MergedCell {
public:
  bool Painted() const { return FPainted; }
  void SetPainted(bool AValue) { FPainted = AValue; }

private:
  bool FPainted = false;
};

// Every item, also the pieces the area operations make, is a TXLSMergedCell.
class TXLSMergedCells : public TXc12MergedCells {
public:
  using TXc12MergedCells::TXc12MergedCells;

  // A new merged cell (A1, not painted), appended.
  TXLSMergedCell* Add();
  // The same with the area ARef, taken as it is: neither normalised nor
  // checked against the other areas.
  TXLSMergedCell* Add(const TXLSCellArea& ARef);
  void ClearPainted();
  std::unique_ptr<TCellArea> CreateMember() override;
  // EListError outside the list.
  TXLSMergedCell* Items(int32_t AIndex) const;
  TXLSMergedCell* operator[](int32_t AIndex) const { return Items(AIndex); }
};

// A validation follows the cells it covers: the move-and-copy edits work on
// its areas.
class TXLSDataValidation : public TXLSAreaMoveCopy<TXc12DataValidation> {
public:
  using TXc12DataValidation::Assign;

  const TCellAreas& Areas() const { return Sqref(); }

  // Changes nothing: a validation copied elsewhere keeps all its areas.
  void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Every field of another validation; any other item raises EAbstractError.
  void Assign(const TXLSMoveCopyItem& ASource) override;

protected:
  TCellAreas& ItemAreas() override { return Sqref(); }
};

class TXLSDataValidations : public TXc12DataValidations {
public:
  using TXc12DataValidations::TXc12DataValidations;

  // A new validation from the class factory (every field cleared, no
  // areas), appended.
  TXLSDataValidation* Add() override;
  // EListError outside the list.
  TXLSDataValidation* Items(int32_t AIndex) const;
  TXLSDataValidation* operator[](int32_t AIndex) const { return Items(AIndex); }
};

class TXLSAutofilterColumn : public TXc12FilterColumn {
public:
  // AFormatSettings (not owned; nullptr: the invariant settings) give the
  // decimal separator of number criteria.
  explicit TXLSAutofilterColumn(const TFormatSettings* AFormatSettings = nullptr)
      : FFormatSettings(AFormatSettings) {}

  // Set the custom filters: the first, or both. A number is written in the
  // general form with the format settings' decimal separator. And_ stays.
  void Add(double AValue, TXc12FilterOperator AOperator);
  void Add(const std::u16string& AValue, TXc12FilterOperator AOperator);
  void Add(const std::u16string& AValue1, const std::u16string& AValue2, TXc12FilterOperator AOperator1,
           TXc12FilterOperator AOperator2);
  void Add(double AValue1, double AValue2, TXc12FilterOperator AOperator1, TXc12FilterOperator AOperator2);

  // Whether a cell value passes the column's criteria. With entries in the
  // value list: the value equals one of them (texts ignoring ASCII case,
  // numbers within a relative 1e-12, Booleans as converted). Otherwise the
  // custom filters: the value against Filter1, and against Filter2 when it
  // holds a usable value, joined by And_ (else or). False when the column
  // has neither list entries nor a usable Filter1 value. Number criteria
  // are read with ADecimal as the decimal separator; Boolean criteria are
  // true or false in any case, or a number (non-zero is true). Without
  // ADecimal, the column's format settings give the separator.
  bool Apply(const std::u16string& AValue) const;
  bool Apply(double AValue) const;
  bool Apply(double AValue, char16_t ADecimal) const;
  bool Apply(bool AValue) const;
  // Whether the column holds value-list entries or a Filter1 value.
  bool HasValueCriteria() const;

private:
  char16_t Decimal() const { return FFormatSettings ? FFormatSettings->DecimalSeparator : u'.'; }
  std::u16string NumberCriterion(double AValue) const;

  const TFormatSettings* FFormatSettings;
};

class TXLSAutofilter : public TXc12AutoFilter {
public:
  TXLSAutofilter(TXLSClassFactory* AClassFactory, TXLSNames* ANames, TXc12DataWorksheet* ASheet)
      : TXc12AutoFilter(AClassFactory), FNames(ANames), FSheet(ASheet) {}
  TXLSNames* Names() const { return FNames; }
  TXc12DataWorksheet* Sheet() const { return FSheet; }

  // Filters the area (AC1, AR1) to (AC2, AR2), taken as given: clears the
  // filter, sets the area and defines the sheet's hidden filter-database
  // name over it. A bound outside the sheet raises EXLSException and
  // changes nothing.
  void Add(int32_t AC1, int32_t AR1, int32_t AC2, int32_t AR2);
  // Whether the sheet has its filter-database name.
  bool Assigned() const;
  // No columns, no sort state, no area, and no filter-database name.
  void Clear();
  bool IsFiltered() const { return Active(); }
  // Changes nothing: the area follows moved cells through the sheet.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow);
  int32_t Col1() const { return Ref().Col1; }
  int32_t Row1() const { return Ref().Row1; }
  int32_t Col2() const { return Ref().Col2; }
  int32_t Row2() const { return Ref().Row2; }

private:
  TXLSNames* FNames;
  TXc12DataWorksheet* FSheet;
};

}  // namespace xls
