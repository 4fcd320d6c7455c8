/*
 * Strips or scans quoted text: one function edits a whole string in place, the other walks a
 * larger text from a position the caller holds.
 */
#include "platform/QuotedText.h"

namespace xls {

void UnquoteText(std::u16string& AText) {
  // The size test keeps a lone quote from matching itself.
  if (AText.size() >= 2 && (AText.front() == u'"' || AText.front() == u'\'') && AText.back() == AText.front())
    AText = AText.substr(1, AText.size() - 2);
}

bool ReadQuotedText(std::u16string_view AText, char16_t AQuote, size_t& APos, std::u16string& AValue) {
  size_t p = APos;
  while (p < AText.size()) {
    if (AText[p] == AQuote) {
      if (p + 1 < AText.size() && AText[p + 1] == AQuote) {
        AValue += AQuote;
        p += 2;
        continue;
      }
      APos = p + 1;
      return true;
    }
    AValue += AText[p++];
  }
  APos = p;
  return false;
}

}  // namespace xls
