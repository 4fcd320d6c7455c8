#include "workbook/api/XLSSheetCollections.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/NumberText.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

// ---- Autofilter column criteria ----------------------------------------------------------------

namespace {

std::optional<double> FilterNumber(const std::u16string& AText, char16_t ADecimal) {
  double value = 0;
  if (AText.empty() || !TryTextToFloat(AText, value, ADecimal)) return std::nullopt;
  return value;
}

std::optional<bool> FilterBoolean(const std::u16string& AText) {
  const std::u16string upper = AsciiUpperText(AText);
  if (upper == u"TRUE") return true;
  if (upper == u"FALSE") return false;
  if (const std::optional<double> number = FilterNumber(AText, u'.')) return *number != 0;
  return std::nullopt;
}

// ACompare: <0, 0 or >0 of the value against the criterion; nullopt when
// they are unordered (not-a-number).
bool FilterRelation(std::optional<int> ACompare, TXc12FilterOperator AOperator) {
  if (!ACompare) return AOperator != x12foEqual;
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
  if (list.Count() > 0) {
    for (int32_t i = 0; i < list.Count(); ++i)
      if (AInList(list[i])) return true;
    return false;
  }
  if (!AUsable(custom.Filter1().Val())) return false;
  const bool r1 = FilterRelation(ACompare(custom.Filter1().Val()), custom.Filter1().Operator());
  if (!AUsable(custom.Filter2().Val())) return r1;
  const bool r2 = FilterRelation(ACompare(custom.Filter2().Val()), custom.Filter2().Operator());
  return custom.And_() ? r1 && r2 : r1 || r2;
}

}  // namespace

bool TXLSAutofilterColumn::Apply(const std::u16string& AValue) const {
  return FilterApply(
      *this, [](const std::u16string& C) { return !C.empty(); },
      [&](const std::u16string& C) { return AsciiUpperText(C) == AsciiUpperText(AValue); },
      [&](const std::u16string& C) -> std::optional<int> { return AValue.compare(C); });
}

bool TXLSAutofilterColumn::Apply(double AValue, char16_t ADecimal) const {
  return FilterApply(
      *this, [&](const std::u16string& C) { return FilterNumber(C, ADecimal).has_value(); },
      [&](const std::u16string& C) {
        const std::optional<double> entry = FilterNumber(C, ADecimal);
        if (!entry) return false;
        const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(AValue), std::fabs(*entry)));
        return std::fabs(AValue - *entry) <= tolerance;
      },
      [&](const std::u16string& C) -> std::optional<int> {
        const double criterion = *FilterNumber(C, ADecimal);
        if (std::isnan(AValue) || std::isnan(criterion)) return std::nullopt;
        return AValue < criterion ? -1 : AValue > criterion ? 1 : 0;
      });
}

bool TXLSAutofilterColumn::Apply(bool AValue) const {
  return FilterApply(
      *this, [](const std::u16string& C) { return FilterBoolean(C).has_value(); },
      [&](const std::u16string& C) {
        const std::optional<bool> entry = FilterBoolean(C);
        return entry && *entry == AValue;
      },
      [&](const std::u16string& C) -> std::optional<int> { return int(AValue) - int(*FilterBoolean(C)); });
}

bool TXLSAutofilterColumn::HasValueCriteria() const {
  return Filters().Filter().Count() > 0 || !CustomFilters().Filter1().Val().empty();
}

}  // namespace xls
