/*
 * Gives a sheet's merged cells, data validations and autofilter their API behaviour on top of the
 * data model's classes. The merged-cell and validation lists leave storage to their bases and cast
 * items back to the API type, raising EXLSException when an item is of another class. The
 * autofilter keeps its area in step with a built-in defined name of the sheet, and that name is
 * what tells whether a filter is assigned. Column criteria are stored as text and read again at
 * each test: the Apply overloads hand FilterApply their own rules for usable, equal and ordered
 * values.
 */
#include "workbook/api/XLSSheetCollections.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/api/XLSNames.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

// ---- Merged cells ------------------------------------------------------------------------------

namespace {

// Every way into the list makes a TXLSMergedCell; anything else is a fault
// of the class factory, reported rather than cast blindly.
TXLSMergedCell* SheetCollMergedCell(TCellArea* AArea) {
  auto* cell = dynamic_cast<TXLSMergedCell*>(AArea);
  if (!cell) throw EXLSException("The merged cells hold an item of a foreign class");
  return cell;
}

}  // namespace

TXLSMergedCell* TXLSMergedCells::Add() { return Add(MakeCellArea(0, 0, 0, 0)); }

TXLSMergedCell* TXLSMergedCells::Add(const TXLSCellArea& ARef) {
  return SheetCollMergedCell(TXc12MergedCells::Add(ARef));
}

void TXLSMergedCells::ClearPainted() {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetPainted(false);
}

// The casts in Add and Items rest on this override: an item of the plain base class would make
// them throw.
std::unique_ptr<TCellArea> TXLSMergedCells::CreateMember() { return std::make_unique<TXLSMergedCell>(); }

TXLSMergedCell* TXLSMergedCells::Items(int32_t AIndex) const {
  return SheetCollMergedCell(TSolidCellAreas::Items(AIndex));
}

// ---- Data validations --------------------------------------------------------------------------

void TXLSDataValidation::Include(int32_t, int32_t, int32_t, int32_t) {}

void TXLSDataValidation::Assign(const TXLSMoveCopyItem& ASource) {
  // A match goes to the base's overload for validations, chosen by the static type of *source, so
  // the call does not come back here.
  const auto* source = dynamic_cast<const TXc12DataValidation*>(&ASource);
  if (!source) TXc12DataValidation::Assign(ASource);  // raises
  else Assign(*source);
}

TXLSDataValidation* TXLSDataValidations::Add() {
  TXc12DataValidation* added = AddDV();
  auto* validation = dynamic_cast<TXLSDataValidation*>(added);
  if (!validation) {
    // The new item is already the last in the list, so it is taken out before the throw; otherwise
    // each later Items() call on it would fail.
    TXc12DataValidations::Delete(Count() - 1);
    throw EXLSException("The class factory made a validation of a foreign class");
  }
  return validation;
}

TXLSDataValidation* TXLSDataValidations::Items(int32_t AIndex) const {
  auto* validation = dynamic_cast<TXLSDataValidation*>(TXc12DataValidations::Items(AIndex));
  if (!validation) throw EXLSException("The validations hold an item of a foreign class");
  return validation;
}

// ---- Autofilter --------------------------------------------------------------------------------

void TXLSAutofilter::Add(int32_t AC1, int32_t AR1, int32_t AC2, int32_t AR2) {
  // All four bounds are checked before Clear(), so a refused area leaves the existing filter and
  // its name untouched. The corners may come in either order.
  for (const int32_t col : {AC1, AC2})
    if (col < 0 || col > XLS_MAXCOL) throw EXLSException("Invalid autofilter column");
  for (const int32_t row : {AR1, AR2})
    if (row < 0 || row > XLS_MAXROW) throw EXLSException("Invalid autofilter row");
  Clear();
  // Must follow Clear(), which empties the area. Without names or a sheet the filter ends up with
  // an area only, and Assigned() stays false.
  SetRef(MakeCellArea(AC1, AR1, AC2, AR2));
  if (!FNames || !FSheet) return;
  const int32_t sheet = FSheet->Index();
  TXc12DefinedName* name = FNames->FindBuiltIn(bnFilterDatabase, sheet);
  if (!name) name = FNames->Add(bnFilterDatabase, sheet);
  // The definition as text, the sheet name quoted where it needs it, and
  // as the area it stands for, which is what the writers and sheet moves
  // use.
  name->ClearPtgs();
  name->SetContent(QuoteSheetName(FSheet->Name()) + u"!" + AreaToA1TextAbs(AC1, AR1, AC2, AR2, true, true, true, true));
  name->SetSimpleName(xsntArea);
  // Rows come before columns here, unlike in MakeCellArea. This area is sorted, while the
  // reference and the text keep the corners as given: AR1 = 9 and AR2 = 0 are stored as rows 0 to
  // 9.
  name->SimpleArea() = TXLS3dCellArea{sheet, std::min(AR1, AR2), std::max(AR1, AR2), std::min(AC1, AC2),
                                      std::max(AC1, AC2)};
  name->SetHidden(true);
}

bool TXLSAutofilter::Assigned() const {
  return FNames && FSheet && FNames->FindBuiltIn(bnFilterDatabase, FSheet->Index()) != nullptr;
}

// The number of passes is fixed from the name count before the first deletion, so the loop ends
// even if a deletion removes nothing; Assigned() stops it earlier once the sheet has no such name
// left.
void TXLSAutofilter::Clear() {
  TXc12AutoFilter::Clear();
  if (!FNames || !FSheet) return;
  // A damaged file may define the name more than once; each pass deletes one.
  for (int32_t i = FNames->Count(); i > 0 && Assigned(); --i) FNames->Delete(bnFilterDatabase, FSheet->Index());
}

void TXLSAutofilter::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// ---- Autofilter column criteria ----------------------------------------------------------------

namespace {

std::optional<double> FilterNumber(const std::u16string& AText, char16_t ADecimal) {
  double value = 0;
  if (AText.empty() || !TryTextToFloat(AText, value, ADecimal)) return std::nullopt;
  return value;
}

// The decimal separator is a point here, whatever the column's settings: "0" gives false, "2.5"
// true, and "yes" no value at all.
std::optional<bool> FilterBoolean(const std::u16string& AText) {
  const std::u16string upper = AsciiUpperCase(AText);
  if (upper == u"TRUE") return true;
  if (upper == u"FALSE") return false;
  if (const std::optional<double> number = FilterNumber(AText, u'.')) return *number != 0;
  return std::nullopt;
}

// ACompare: <0, 0 or >0 of the value against the criterion; nullopt when
// they are unordered (not-a-number).
bool FilterRelation(std::optional<int> ACompare, TXc12FilterOperator AOperator) {
  // With no order to test, the operator alone decides. The range check depends on the order in
  // which the enumerators are declared.
  if (!ACompare) return AOperator >= x12foLessThan && AOperator <= x12foGreaterThan;
  const int c = *ACompare;
  switch (AOperator) {
    case x12foEqual: return c == 0;
    case x12foLessThan: return c < 0;
    case x12foLessThanOrEqual: return c <= 0;
    case x12foNotEqual: return c != 0;
    case x12foGreaterThanOrEqual: return c >= 0;
    case x12foGreaterThan: return c > 0;
  }
  return false;
}

// The common frame: AUsable says whether a criterion text is usable for
// the value's kind, AInList whether the value equals a list entry, ACompare
// compares the value with a custom filter.
template <class TUsable, class TInList, class TCompare>
bool FilterApply(const TXc12FilterColumn& AColumn, TUsable AUsable, TInList AInList, TCompare ACompare) {
  const TStringList& list = AColumn.Filters().Filter();
  const TXc12CustomFilters& custom = AColumn.CustomFilters();
  // List entries take precedence: as soon as there is one, the custom filters are not looked at.
  if (list.Count() > 0) {
    for (int32_t i = 0; i < list.Count(); ++i)
      if (AInList(list[i])) return true;
    return false;
  }
  // AUsable has to come before ACompare, because the number and Boolean comparisons dereference
  // the parsed criterion unchecked. An unusable Filter1 fails the value even if Filter2 is usable.
  if (!AUsable(custom.Filter1().Val())) return false;
  const bool r1 = FilterRelation(ACompare(custom.Filter1().Val()), custom.Filter1().Operator());
  if (!AUsable(custom.Filter2().Val())) return r1;
  const bool r2 = FilterRelation(ACompare(custom.Filter2().Val()), custom.Filter2().Operator());
  // For 7 against "greater than 5" and "at most 6", r1 is true and r2 false: the value fails with
  // And_ and passes without it.
  return custom.And_() ? r1 && r2 : r1 || r2;
}

}  // namespace

// List entries match regardless of ASCII case, but custom filters compare code units: "abc"
// matches the list entry "ABC", yet fails an equal filter on it.
bool TXLSAutofilterColumn::Apply(const std::u16string& AValue) const {
  return FilterApply(
      *this, [](const std::u16string& C) { return !C.empty(); },
      [&](const std::u16string& C) { return AsciiUpperCase(C) == AsciiUpperCase(AValue); },
      [&](const std::u16string& C) -> std::optional<int> { return AValue.compare(C); });
}

bool TXLSAutofilterColumn::Apply(double AValue) const { return Apply(AValue, Decimal()); }

bool TXLSAutofilterColumn::Apply(double AValue, char16_t ADecimal) const {
  return FilterApply(
      *this, [&](const std::u16string& C) { return FilterNumber(C, ADecimal).has_value(); },
      [&](const std::u16string& C) {
        const std::optional<double> entry = FilterNumber(C, ADecimal);
        if (!entry) return false;
        // The tolerance grows with the smaller magnitude but never drops below 1e-12: near 1000 it
        // is about 1e-9, near 0.5 it is 1e-12.
        const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(AValue), std::fabs(*entry)));
        return std::fabs(AValue - *entry) <= tolerance;
      },
      [&](const std::u16string& C) -> std::optional<int> {
        const double criterion = *FilterNumber(C, ADecimal);
        if (std::isnan(AValue) || std::isnan(criterion)) return std::nullopt;
        // Custom filters compare exactly, without the list's tolerance: 0.1 + 0.2 matches a list
        // entry "0.3" but is greater than a filter value of "0.3".
        return AValue < criterion ? -1 : AValue > criterion ? 1 : 0;
      });
}

// False orders before true, so FALSE passes "less than TRUE" (0 - 1 = -1).
bool TXLSAutofilterColumn::Apply(bool AValue) const {
  return FilterApply(
      *this, [](const std::u16string& C) { return FilterBoolean(C).has_value(); },
      [&](const std::u16string& C) {
        const std::optional<bool> entry = FilterBoolean(C);
        return entry && *entry == AValue;
      },
      [&](const std::u16string& C) -> std::optional<int> { return int(AValue) - int(*FilterBoolean(C)); });
}

// Uses the same separator that Apply(double) reads with, so the two must change together; with a
// comma, 2.5 is stored as "2,5".
std::u16string TXLSAutofilterColumn::NumberCriterion(double AValue) const {
  return FloatToGeneralText(AValue, 15, Decimal());
}

void TXLSAutofilterColumn::Add(double AValue, TXc12FilterOperator AOperator) {
  Add(NumberCriterion(AValue), AOperator);
}

// Only Filter1 is replaced. A Filter2 value set earlier still takes part in Apply, and list
// entries still override both.
void TXLSAutofilterColumn::Add(const std::u16string& AValue, TXc12FilterOperator AOperator) {
  CustomFilters().Filter1().SetVal(AValue);
  CustomFilters().Filter1().SetOperator(AOperator);
}

void TXLSAutofilterColumn::Add(const std::u16string& AValue1, const std::u16string& AValue2,
                               TXc12FilterOperator AOperator1, TXc12FilterOperator AOperator2) {
  Add(AValue1, AOperator1);
  CustomFilters().Filter2().SetVal(AValue2);
  CustomFilters().Filter2().SetOperator(AOperator2);
}

void TXLSAutofilterColumn::Add(double AValue1, double AValue2, TXc12FilterOperator AOperator1,
                               TXc12FilterOperator AOperator2) {
  Add(NumberCriterion(AValue1), NumberCriterion(AValue2), AOperator1, AOperator2);
}

// Filter2 alone does not count, in line with FilterApply, which rejects every value without a
// usable Filter1. The text is not parsed here, so a Filter1 of "abc" counts even though no number
// can pass it.
bool TXLSAutofilterColumn::HasValueCriteria() const {
  return Filters().Filter().Count() > 0 || !CustomFilters().Filter1().Val().empty();
}

}  // namespace xls
