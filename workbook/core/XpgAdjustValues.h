#pragma once
// The values of shape geometry that are either a number or the name of a
// shape guide (a:pt x="w", a:arcTo stAng="0"). A model holds them in a
// string slot, the number as its decimal text and the name as read; these
// types are the typed face of that text. An unset value is the empty text,
// which no guide name and no number has.

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

// nVal: 0 the number Val1, 1 the guide name Val2, -1 unset.
struct TST_AdjCoordinate {
  std::u16string Val2;
  int32_t nVal = -1;
  int64_t Val1 = 0;  // a 64-bit coordinate (EMU)
  bool operator==(const TST_AdjCoordinate&) const = default;
};

struct TST_AdjAngle {
  std::u16string Val2;
  int32_t nVal = -1;
  int32_t Val1 = 0;  // 60,000ths of a degree
  bool operator==(const TST_AdjAngle&) const = default;
};

// An integer text sets the number, another non-empty text the guide name;
// an empty text changes nothing.
void StrToAdjCoordinate(std::u16string_view AText, TST_AdjCoordinate& AValue);
void StrToAdjAngle(std::u16string_view AText, TST_AdjAngle& AValue);
// The number's decimal text or the guide name; AText unchanged when unset.
void AdjCoordinateToStr(const TST_AdjCoordinate& AValue, std::u16string& AText);
void AdjAngleToStr(const TST_AdjAngle& AValue, std::u16string& AText);

// The text a model keeps for a value read from AText: a number (of 64 bits
// for a coordinate, 32 for an angle, surrounding white space allowed) as its
// canonical decimal text, anything else unchanged.
std::u16string XpgAdjustText(std::u16string_view AText, bool AAngle);
// The typed value of a kept text.
TST_AdjCoordinate XpgAdjCoordinate(std::u16string_view AText);
TST_AdjAngle XpgAdjAngle(std::u16string_view AText);
std::u16string XpgAdjustText(const TST_AdjCoordinate& AValue);
std::u16string XpgAdjustText(const TST_AdjAngle& AValue);

}  // namespace xls
