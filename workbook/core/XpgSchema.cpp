#include "workbook/core/XpgSchema.h"

namespace xls {

namespace {

char16_t FoldChar(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool SameTextIgnoringCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (FoldChar(A[i]) != FoldChar(B[i])) return false;
  return true;
}

}  // namespace

int32_t XpgFindEnumOrdinalDef(const TXpgModelDesc& AModel, std::u16string_view AIdentifier, int32_t ADefault) {
  for (const TXpgEnumDesc* e : AModel.Enums)
    for (size_t i = 0; i < e->Identifiers.size(); ++i)
      if (SameTextIgnoringCase(e->Identifiers[i], AIdentifier)) return static_cast<int32_t>(i);
  return ADefault;
}

int32_t XpgFindEnumText(const TXpgEnumDesc& AEnum, std::u16string_view AText, bool AIgnoreCase) {
  for (size_t i = 0; i < AEnum.Texts.size(); ++i)
    if (AEnum.Texts[i] == AText) return static_cast<int32_t>(i);
  if (AIgnoreCase)
    for (size_t i = 0; i < AEnum.Texts.size(); ++i)
      if (SameTextIgnoringCase(AEnum.Texts[i], AText)) return static_cast<int32_t>(i);
  return -1;
}

std::u16string_view XpgEnumText(const TXpgEnumDesc& AEnum, int64_t AOrdinal) {
  if (AOrdinal < 0 || static_cast<uint64_t>(AOrdinal) >= AEnum.Texts.size()) return {};
  return AEnum.Texts[static_cast<size_t>(AOrdinal)];
}

}  // namespace xls
