/*
 * Keeps counts by kind and running extremes beside a unique value list, so that a summary can be
 * read without walking the values. While the store is in use, the list's answer decides whether an
 * added value is counted; AddRead instead counts whatever value it is given, repeats included.
 */
#include "workbook/pivot/XLSSharedItemsValuesHash.h"

#include <cmath>
#include <utility>

namespace xls {

namespace {

// The first value sets both extremes; a NaN sets neither.
void Extend(double AValue, double& AMin, double& AMax) {
  if (std::isnan(AValue)) return;
  // NaN marks an extreme not yet set and compares false with every number, hence the isnan tests.
  // After 5 has set both, 3 lowers only the minimum.
  if (std::isnan(AMin) || AValue <= AMin) AMin = AValue;
  if (std::isnan(AMax) || AValue >= AMax) AMax = AValue;
}

bool IsInt32Whole(double AValue) {
  // NaN fails the first comparison; the infinities pass it but fail the range.
  return AValue == std::trunc(AValue) && AValue >= -2147483647.0 && AValue <= 2147483647.0;
}

}  // namespace

TXLSSharedItemsValuesHash::TXLSSharedItemsValuesHash() = default;

void TXLSSharedItemsValuesHash::Clear() {
  const bool used = FUsed;
  FValueList.Clear();
  FBooleanCount = FDateCount = FErrorCount = FBlankCount = FNumericCount = FIntegerCount = FStringCount = 0;
  FMinValue = FMaxValue = FMinDate = FMaxDate = std::numeric_limits<double>::quiet_NaN();
  FLongText = false;
  FUsed = used;
}

void TXLSSharedItemsValuesHash::CountNumber(double AValue) {
  ++FNumericCount;
  if (IsInt32Whole(AValue)) ++FIntegerCount;
}

void TXLSSharedItemsValuesHash::CountValue(const TXLSSharedItemsValueBase& AValue) {
  switch (AValue.Type_()) {
    case xsivtBoolean: ++FBooleanCount; break;
    case xsivtError: ++FErrorCount; break;
    case xsivtBlank: ++FBlankCount; break;
    case xsivtString:
      ++FStringCount;
      if (static_cast<const TXLSSharedItemsValueString&>(AValue).Value().size() > kLongTextLength) FLongText = true;
      break;
    case xsivtNumeric: CountNumber(AValue.AsNumeric()); break;
    case xsivtDate: ++FDateCount; break;
  }
}

void TXLSSharedItemsValuesHash::AddBoolean(bool AValue) {
  if (FUsed && FValueList.AddBoolean(AValue)) ++FBooleanCount;
}

void TXLSSharedItemsValuesHash::Add() {
  if (FUsed && FValueList.AddBlank()) ++FBlankCount;
}

void TXLSSharedItemsValuesHash::AddError(TXc12CellError AValue, std::u16string_view AText) {
  if (FUsed && FValueList.AddError(AValue, AText)) ++FErrorCount;
}

void TXLSSharedItemsValuesHash::AddString(std::u16string_view AValue) {
  if (!FUsed || !FValueList.AddString(AValue)) return;
  ++FStringCount;
  if (AValue.size() > kLongTextLength) FLongText = true;
}

void TXLSSharedItemsValuesHash::AddFloat(double AValue) {
  // While the store is not in use, the test stops before AddFloat, so 7 added twice counts 2 and
  // the list stays as it was. In use, the second 7 is refused and the count stays 1.
  if (!FUsed || FValueList.AddFloat(AValue)) CountNumber(AValue);
  Extend(AValue, FMinValue, FMaxValue);
}

void TXLSSharedItemsValuesHash::AddDateTime(double AValue) {
  if (!FUsed || FValueList.AddDate(AValue)) ++FDateCount;
  Extend(AValue, FMinDate, FMaxDate);
}

bool TXLSSharedItemsValuesHash::AddRead(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  if (!AValue) return false;
  FUsed = true;
  // Counting and extremes come first, because the last line moves the value away.
  CountValue(*AValue);
  if (AValue->Type_() == xsivtNumeric) Extend(AValue->AsNumeric(), FMinValue, FMaxValue);
  if (AValue->Type_() == xsivtDate) Extend(AValue->AsDate(), FMinDate, FMaxDate);
  return FValueList.AddKeepingPlace(std::move(AValue));
}

int32_t TXLSSharedItemsValuesHash::Count() const {
  if (!FUsed) return 0;
  // FIntegerCount is left out: its values are already in FNumericCount.
  return FBooleanCount + FDateCount + FErrorCount + FBlankCount + FNumericCount + FStringCount;
}

bool TXLSSharedItemsValuesHash::CanSort() const {
  const int32_t count = Count();
  // Three texts among four values give 0.75 and pass; two among three give about 0.67 and fail.
  // Without the cast, integer division would turn 3 / 4 into 0.
  return FStringCount >= 2 && count > 0 && static_cast<double>(FStringCount) / count >= 0.75;
}

bool TXLSSharedItemsValuesHash::IsNumeric() const {
  // Ties go to the numbers: two numbers and two texts answer true.
  return FNumericCount >= FBooleanCount && FNumericCount >= FDateCount && FNumericCount >= FErrorCount &&
         FNumericCount >= FBlankCount && FNumericCount >= FIntegerCount && FNumericCount >= FStringCount;
}

}  // namespace xls
