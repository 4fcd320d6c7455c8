#pragma once
// The formula tokens of the BIFF file formats, from the one table of them
// (BIFFTokens.def): their codes as xptg97XXX constants, and for each code
// its name, its size in each version and its kind.

#include <cstdint>
#include <string_view>

namespace xls {

// What a token is: a control token (shared formula, data table, attribute,
// extension), an operator, an operand of one class, an operand in three
// classes, or the head of a sub-expression (memory token, in three classes).
enum TBIFFTokenKind : uint8_t { btkControl, btkOperator, btkOperand, btkClassed, btkMemory };

#define BIFF_TOKEN(Const, Code, Name, Size8, Size5, Kind) constexpr uint8_t xptg97##Const = Code;
#include "workbook/model/BIFFTokens.def"
#undef BIFF_TOKEN

// The array class of a classed token (bits 5 and 6 of the code): the
// operand's every value, not one value or a reference.
constexpr uint8_t xptg97ClassArray = 0x60;
// The value class: one value, an array's first element.
constexpr uint8_t xptg97ClassValue = 0x40;

struct TBIFFTokenInfo {
  uint8_t Code;           // the code; a classed token's reference class
  std::string_view Name;  // the name in the format's documentation
  int8_t Size8;           // size in BIFF8, code included; 0: the content says
  int8_t Size5;           // the same before BIFF8; -1: no such token there
  TBIFFTokenKind Kind;
};

inline constexpr TBIFFTokenInfo kBIFFTokens[] = {
#define BIFF_TOKEN(Const, Code, Name, Size8, Size5, Kind) {Code, Name, Size8, Size5, Kind},
#include "workbook/model/BIFFTokens.def"
#undef BIFF_TOKEN
};

// The table is sorted by code, and a classed token's code is that of its
// reference class.
constexpr bool BIFFTokensWellFormed() {
  int32_t previous = -1;
  for (const TBIFFTokenInfo& t : kBIFFTokens) {
    if (t.Code <= previous) return false;
    previous = t.Code;
    const bool classed = t.Kind == btkClassed || t.Kind == btkMemory;
    if (classed != (t.Code >= 0x20 && t.Code < 0x40)) return false;
  }
  return true;
}
static_assert(BIFFTokensWellFormed(), "the token table must be sorted by code, classed tokens at 0x20..0x3F");

// The row of a token code, any class of a classed token; nullptr for a
// code that is no token.
constexpr const TBIFFTokenInfo* FindBIFFToken(uint8_t ACode) {
  const uint8_t base = ACode >= 0x40 && ACode < 0x80 ? static_cast<uint8_t>((ACode & 0x1F) | 0x20) : ACode;
  for (const TBIFFTokenInfo& t : kBIFFTokens)
    if (t.Code == base) return &t;
  return nullptr;
}

// The name of a token code ("ptgRef" for every class of it); empty for a
// code that is no token.
constexpr std::string_view BIFFTokenName(uint8_t ACode) {
  const TBIFFTokenInfo* t = FindBIFFToken(ACode);
  return t ? t->Name : std::string_view();
}

}  // namespace xls
