/*
 * Converts shape geometry values between text and a typed form that is a number, a guide name or
 * unset. The parsing and formatting pairs meet in nVal, which tells which member counts. The Xpg
 * functions run them on a fresh value, and the two-argument XpgAdjustText parses and then formats
 * to normalise a text.
 */
#include "workbook/core/XpgAdjustValues.h"

#include <cstdint>

#include "platform/NumberText.h"
#include "workbook/core/XpgInt64Lists.h"

namespace xls {

void StrToAdjCoordinate(std::u16string_view AText, TST_AdjCoordinate& AValue) {
  int64_t number;
  if (XmlTryStrToInt64(AText, number)) {
    // Val2 keeps whatever it held, so a reused value must be read through nVal.
    AValue.Val1 = number;
    AValue.nVal = 0;
  } else if (!AText.empty()) {
    AValue.Val2.assign(AText);
    AValue.nVal = 1;
  }
}

void StrToAdjAngle(std::u16string_view AText, TST_AdjAngle& AValue) {
  int64_t number;
  // An integer beyond 32 bits is not cut down: 2147483648 fails the upper bound and goes into Val2
  // as text.
  if (XmlTryStrToInt64(AText, number) && number >= INT32_MIN && number <= INT32_MAX) {
    AValue.Val1 = static_cast<int32_t>(number);
    AValue.nVal = 0;
  } else if (!AText.empty()) {
    AValue.Val2.assign(AText);
    AValue.nVal = 1;
  }
}

void AdjCoordinateToStr(const TST_AdjCoordinate& AValue, std::u16string& AText) {
  if (AValue.nVal == 0)
    AText = IntToText(AValue.Val1);
  else if (AValue.nVal == 1)
    AText = AValue.Val2;
}

void AdjAngleToStr(const TST_AdjAngle& AValue, std::u16string& AText) {
  if (AValue.nVal == 0)
    AText = IntToText(static_cast<int64_t>(AValue.Val1));
  else if (AValue.nVal == 1)
    AText = AValue.Val2;
}

std::u16string XpgAdjustText(std::u16string_view AText, bool AAngle) {
  std::u16string text;
  if (AAngle) {
    TST_AdjAngle value;
    StrToAdjAngle(AText, value);
    AdjAngleToStr(value, text);
  } else {
    TST_AdjCoordinate value;
    StrToAdjCoordinate(AText, value);
    AdjCoordinateToStr(value, text);
  }
  // For an empty text nVal stays -1, neither branch of the formatter runs, and the result is
  // empty.
  return text;
}

TST_AdjCoordinate XpgAdjCoordinate(std::u16string_view AText) {
  TST_AdjCoordinate value;
  StrToAdjCoordinate(AText, value);
  return value;
}

TST_AdjAngle XpgAdjAngle(std::u16string_view AText) {
  TST_AdjAngle value;
  StrToAdjAngle(AText, value);
  return value;
}

std::u16string XpgAdjustText(const TST_AdjCoordinate& AValue) {
  std::u16string text;
  AdjCoordinateToStr(AValue, text);
  return text;
}

std::u16string XpgAdjustText(const TST_AdjAngle& AValue) {
  std::u16string text;
  AdjAngleToStr(AValue, text);
  return text;
}

}  // namespace xls
