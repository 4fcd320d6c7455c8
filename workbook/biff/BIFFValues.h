#pragma once
// The values of the BIFF records and formula code: RK numbers, error
// codes, the option bits of data tables, cells and areas of the 97 grid, and
// the value record of the formula code.

#include <cstdint>
#include <string>

#include "workbook/model/XLSCellRef.h"

namespace xls {

// ---- Numbers and errors ------------------------------------------------------

// Bit 1 set: the value shifted right by 2 as a signed 30-bit integer; clear:
// the upper 32 bits of a double (the two low bits cleared). Bit 0 set: the
// result divided by 100.
double DecodeRK(uint32_t AValue);
// The RK form of a number, tried with the multipliers 1 and 100, as the IEEE
// high word or as a 30-bit integer. Only a form that DecodeRK turns back
// into exactly the same bits is accepted; false when there is none.
bool EncodeRK(double AValue, uint32_t& ARK);

// BIFF error codes: 0x00 #NULL!, 0x07 #DIV/0!, 0x0F #VALUE!, 0x17 #REF!,
// 0x1D #NAME?, 0x24 #NUM!, 0x2A #N/A. Any other code gives errUnknown.
TXc12CellError ErrorCodeToCellError(uint8_t ACode);
// Backwards, on the error's low 7 bits; anything but errNull..errNum gives 0x2A.
uint8_t CellErrorToErrorCode(int32_t AError);
// The error's text; any other code gives "#???".
void ErrorCodeToText(uint8_t ACode, std::u16string& AText);

// ---- Data tables -------------------------------------------------------------

// The option bits of a TABLE record (0x04 the input cell is the row input,
// 0x08 two input cells, 0x10 and 0x20 the first and second input cell
// deleted) as the cell store keeps them (0x04 two input cells, 0x08 row
// input, 0x01 and 0x02 the input cells deleted), and back. The record's
// other bits have no place in the model.
uint8_t TableFlagsToOptions(uint16_t AFlags);
uint16_t TableOptionsToFlags(uint8_t AOptions);

// ---- Cells and areas of the 97 grid -------------------------------------------------

// Column 0..255 and row 0..65535.
bool ValidCell(int32_t ACol, int32_t ARow);
bool ValidArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
// False when the area lies wholly outside the 97 grid (C1 > 255, R1 > 65535,
// C2 < 0 or R2 < 0); otherwise clamps it to the grid and answers true. (The
// model's ClipArea clamps to the large grid.)
bool ClipArea97(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);

// ---- Formula values --------------------------------------------------------------------

enum TFormulaValType : uint8_t { fvFloat, fvBoolean, fvError, fvString, fvRef, fvArea, fvExtRef, fvExtArea, fvNull };

// A value of the BIFF formula code. Only the fields of ValType mean
// something: vFloat, vBoolean, vError, vString, or for the reference forms
// vArea (a single cell in Col1/Row1) and vExtSheet.
struct TFormulaValue {
  std::u16string vString;
  TFormulaValType ValType = fvNull;
  double vFloat = 0;
  uint8_t vBoolean = 0;
  TXc12CellError vError = errUnknown;
  TXLSCellArea vArea;
  int32_t vExtSheet = -1;

  void SetFloat(double AValue);
  void SetBoolean(bool AValue);
  void SetError(TXc12CellError AValue);
  void SetString(std::u16string AValue);
};

}  // namespace xls
