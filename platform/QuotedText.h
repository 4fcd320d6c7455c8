#pragma once
// Texts between quotes, as formulas, references and RTF field arguments
// write them.

#include <cstddef>
#include <string>
#include <string_view>

namespace xls {

// Removes a pair of matching quotes (" or ') around the text.
void UnquoteText(std::u16string& AText);
// Reads a text in AQuote quotes, APos just after the opening one; a doubled
// quote stands for one. The text is appended to AValue and APos is left
// after the closing quote. False, with APos at the end of AText, when no
// quote closes it.
bool ReadQuotedText(std::u16string_view AText, char16_t AQuote, size_t& APos, std::u16string& AValue);

}  // namespace xls
