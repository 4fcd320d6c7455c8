/*
 * Reads a text value's characters or length from the shared-string table when FIndex is a slot,
 * otherwise from the units FSource points to.
 */
#include "workbook/model/XLSCellValue.h"

#include "platform/LittleEndian.h"
#include "workbook/model/Xc12DataSST.h"

namespace xls {

std::u16string TXLSCellValue::Text() const {
  // FIndex shares a union with FNumber and FCode, so the kind must be checked first.
  if (FKind != xcvText) return {};
  if (FIndex >= 0) return static_cast<const TXc12DataSST*>(FSource)->ItemText(FIndex);
  std::u16string text(FLength, u'\0');
  const auto* units = static_cast<const uint8_t*>(FSource);
  // Units may be unaligned, hence byte offsets: unit 3 loads from byte 6.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(LoadLE16(units + 2 * i));
  return text;
}

int32_t TXLSCellValue::TextLength() const {
  if (FKind != xcvText) return 0;
  if (FIndex < 0) return FLength;
  const PXLSString entry = static_cast<const TXc12DataSST*>(FSource)->Items(FIndex);
  // A slot without an entry counts as length 0.
  return entry ? entry->Len : 0;
}

}  // namespace xls
