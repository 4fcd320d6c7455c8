/*
 * Lends an edit a temporary copy of bare BIFF8 tokens with the form byte in front, then copies the
 * tokens back without it.
 */
#include "workbook/model/SheetFormulaCode.h"

#include <cstring>
#include <vector>

#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

void EditBIFF8Tokens(uint8_t* ATokens, int32_t ASize, const TSheetTokenEdit& AEdit) {
  if (!ATokens || ASize <= 0) return;
  std::vector<uint8_t> code(static_cast<size_t>(ASize) + 1);
  code[0] = xptgBIFF8;
  std::memcpy(code.data() + 1, ATokens, static_cast<size_t>(ASize));
  AEdit(code.data(), static_cast<int32_t>(code.size()));
  // Exactly ASize bytes return, so AEdit must keep the code's size.
  std::memcpy(ATokens, code.data() + 1, static_cast<size_t>(ASize));
}

}  // namespace xls
