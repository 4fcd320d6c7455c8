#include "workbook/biff/BIFFValues.h"

#include <bit>
#include <cmath>
#include <utility>

namespace xls {

// ---- Numbers and errors ------------------------------------------------------

double DecodeRK(uint32_t AValue) {
  double d;
  if (AValue & 2)
    d = static_cast<double>(static_cast<int32_t>(AValue) >> 2);
  else
    d = std::bit_cast<double>(static_cast<uint64_t>(AValue & 0xFFFFFFFCu) << 32);
  return AValue & 1 ? d / 100 : d;
}

bool EncodeRK(double AValue, uint32_t& ARK) {
  const uint64_t want = std::bit_cast<uint64_t>(AValue);
  for (uint32_t m = 0; m <= 1; ++m) {
    const double y = m ? AValue * 100 : AValue;
    const uint64_t bits = std::bit_cast<uint64_t>(y);
    const auto high = static_cast<uint32_t>(bits >> 32);
    uint32_t rk = 0;
    bool have = false;
    if (static_cast<uint32_t>(bits) == 0 && (high & 3) == 0) {
      rk = high + m;
      have = true;
    } else if (y == std::floor(y) && y >= -536870912.0 && y <= 536870911.0) {
      rk = (static_cast<uint32_t>(static_cast<int32_t>(y)) << 2) + 2 + m;
      have = true;
    }
    // Only a form that reads back to the very same number is an RK form.
    if (have && std::bit_cast<uint64_t>(DecodeRK(rk)) == want) {
      ARK = rk;
      return true;
    }
  }
  return false;
}

TXc12CellError ErrorCodeToCellError(uint8_t ACode) { return ErrorCode97ToCellError(ACode); }

uint8_t CellErrorToErrorCode(int32_t AError) {
  switch (AError & 0x7F) {
    case errNull: return 0x00;
    case errDiv0: return 0x07;
    case errValue: return 0x0F;
    case errRef: return 0x17;
    case errName: return 0x1D;
    case errNum: return 0x24;
    default: return 0x2A;
  }
}

void ErrorCodeToText(uint8_t ACode, std::u16string& AText) {
  const TXc12CellError e = ErrorCodeToCellError(ACode);
  AText = e == errUnknown ? u"#???" : std::u16string(CellErrorNames[e]);
}

namespace {
// (record bit, model bit) of a data table's options.
constexpr std::pair<uint16_t, uint8_t> kTableBits[] = {{0x04, 0x08}, {0x08, 0x04}, {0x10, 0x01}, {0x20, 0x02}};
}  // namespace

uint8_t TableFlagsToOptions(uint16_t AFlags) {
  uint8_t options = 0;
  for (const auto& [flag, option] : kTableBits)
    if (AFlags & flag) options |= option;
  return options;
}

uint16_t TableOptionsToFlags(uint8_t AOptions) {
  uint16_t flags = 0;
  for (const auto& [flag, option] : kTableBits)
    if (AOptions & option) flags |= flag;
  return flags;
}

// ---- Cells and areas -------------------------------------------------------------

bool ValidCell(int32_t ACol, int32_t ARow) {
  return ACol >= 0 && ACol <= XLS_MAXCOL97 && ARow >= 0 && ARow <= XLS_MAXROW97;
}

bool ValidArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return ValidCell(ACol1, ARow1) && ValidCell(ACol2, ARow2);
}

bool ClipArea97(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  if (ACol1 > XLS_MAXCOL97 || ARow1 > XLS_MAXROW97 || ACol2 < 0 || ARow2 < 0) return false;
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, XLS_MAXCOL97);
  ARow2 = std::min(ARow2, XLS_MAXROW97);
  return true;
}

// ---- TFormulaValue -----------------------------------------------------------------

void TFormulaValue::SetFloat(double AValue) {
  ValType = fvFloat;
  vFloat = AValue;
}

void TFormulaValue::SetBoolean(bool AValue) {
  ValType = fvBoolean;
  vBoolean = AValue ? 1 : 0;
}

void TFormulaValue::SetError(TXc12CellError AValue) {
  ValType = fvError;
  vError = AValue;
}

void TFormulaValue::SetString(std::u16string AValue) {
  ValType = fvString;
  vString = std::move(AValue);
}

}  // namespace xls
