#pragma once
// Value lists of 64-bit integers, for the integer vectors and arrays of
// document properties (vt:i1 .. vt:i8, vt:ui1 .. vt:ui8, vt:int, vt:uint),
// whose widest types do not fit the 32-bit list. A text that is not an
// integer of the list's range is refused: Add(text) raises EConvertError,
// TryAdd answers false, and SetDelimitedText skips the piece and calls
// OnError once for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/core/XpgValues.h"

namespace xls {

// Text to a 64-bit integer with XML white space around it: signed (an
// optional sign and decimal digits within int64_t) or unsigned (decimal
// digits within uint64_t, an optional '+').
bool XmlTryStrToInt64(std::u16string_view S, int64_t& AValue);
bool XmlTryStrToUInt64(std::u16string_view S, uint64_t& AValue);

class TInt64XpgList : public TItemXpgListOf<int64_t> {
public:
  using TItemXpgListOf<int64_t>::Add;
  int32_t Add(std::u16string_view AText);
  bool TryAdd(std::u16string_view AText);
  std::u16string GetAsString(int32_t AIndex) const override;
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  void SetDelimitedText(const std::u16string& AValue) override;
};

class TUInt64XpgList : public TItemXpgListOf<uint64_t> {
public:
  using TItemXpgListOf<uint64_t>::Add;
  int32_t Add(std::u16string_view AText);
  bool TryAdd(std::u16string_view AText);
  std::u16string GetAsString(int32_t AIndex) const override;
  void SetAsString(int32_t AIndex, const std::u16string& AValue) override;
  void SetDelimitedText(const std::u16string& AValue) override;
};

}  // namespace xls
