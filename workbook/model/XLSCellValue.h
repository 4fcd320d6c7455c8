#pragma once
// The value of one cell as a reader sees it, whatever the store made of it:
// no cell, a blank, a number, a Boolean, an error or a text, and whether it
// is a formula's cached result. The cell store answers it in one lookup
// (TXLSCellMMU::Value), so that code which only wants a cell's value asks
// once and switches over six kinds instead of the store's ten cell types.
//
// Nothing is copied: a constant's text stays in the shared-string table
// (its slot), a formula's cached text in the store's item (its address).
// The value is therefore read like a found cell item: it is valid until the
// store's layout changes (and the shared string's last use goes). Text()
// makes a copy when one is needed.

#include <cstdint>
#include <string>

#include "workbook/model/XLSCellRef.h"

namespace xls {

class TXc12DataSST;

enum TXLSCellValueKind : uint8_t {
  xcvEmpty,    // no cell
  xcvBlank,    // a cell without a value (a format only)
  xcvNumber,   // a number; a date is a number the cell's format shows as one
  xcvBoolean,
  xcvError,
  xcvText,     // a text, an empty one among them
};

class TXLSCellValue {
public:
  // No cell.
  constexpr TXLSCellValue() = default;
  static constexpr TXLSCellValue OfBlank() { return TXLSCellValue(xcvBlank, false); }
  static constexpr TXLSCellValue OfNumber(double AValue, bool AFormula = false) {
    TXLSCellValue v(xcvNumber, AFormula);
    v.FNumber = AValue;
    return v;
  }
  static constexpr TXLSCellValue OfBoolean(bool AValue, bool AFormula = false) {
    TXLSCellValue v(xcvBoolean, AFormula);
    v.FCode = AValue ? 1 : 0;
    return v;
  }
  static constexpr TXLSCellValue OfError(TXc12CellError AValue, bool AFormula = false) {
    TXLSCellValue v(xcvError, AFormula);
    v.FCode = AValue;
    return v;
  }
  // A constant's text: slot AIndex of ASST.
  static TXLSCellValue OfSharedText(const TXc12DataSST& ASST, int32_t AIndex) {
    TXLSCellValue v(xcvText, false);
    v.FIndex = AIndex;
    v.FSource = &ASST;
    return v;
  }
  // ALength UTF-16 units, little-endian and of any alignment, at AUnits
  // (a formula's cached text as the store holds it).
  static TXLSCellValue OfUnits(const void* AUnits, uint16_t ALength, bool AFormula) {
    TXLSCellValue v(xcvText, AFormula);
    v.FIndex = -1;
    v.FLength = ALength;
    v.FSource = AUnits;
    return v;
  }

  TXLSCellValueKind Kind() const { return FKind; }
  // The value is a formula's cached result (never for empty and blank).
  bool FromFormula() const { return FFormula; }
  bool IsEmpty() const { return FKind == xcvEmpty; }

  // Each answers its own kind's value: 0, false, errUnknown and an empty
  // text for the other kinds.
  double Number() const { return FKind == xcvNumber ? FNumber : 0; }
  bool Boolean() const { return FKind == xcvBoolean && FCode != 0; }
  TXc12CellError Error() const { return FKind == xcvError ? static_cast<TXc12CellError>(FCode) : errUnknown; }
  std::u16string Text() const;
  // The text's length in UTF-16 units, without copying it.
  int32_t TextLength() const;
  bool IsEmptyText() const { return FKind == xcvText && TextLength() == 0; }
  // The shared-string slot of a constant's text; -1 otherwise.
  int32_t SSTIndex() const { return FKind == xcvText && FIndex >= 0 ? FIndex : -1; }

private:
  constexpr TXLSCellValue(TXLSCellValueKind AKind, bool AFormula) : FKind(AKind), FFormula(AFormula) {}

  union {
    double FNumber = 0;
    uint8_t FCode;   // a Boolean, an error
    int32_t FIndex;  // a text's slot; -1 for units
  };
  const void* FSource = nullptr;  // the table of a slot, the units of a text
  uint16_t FLength = 0;           // the units' count
  TXLSCellValueKind FKind = xcvEmpty;
  bool FFormula = false;
};

}  // namespace xls
