#pragma once
// Helpers of the hand-written parts of the SpreadsheetML model that more than
// one part uses.

#include <string_view>

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

// A font property element (of a font, a dxf font or a run's properties) has
// started: the property object AChild that the parent's generic reading chose
// is cleared first; a Boolean property becomes true and an underline single,
// so that a bare element means that. Answers AChild (which may be the parent
// itself or nullptr for an element that is no property).
TXPGBase* XLSXTakeFontProperty(TXPGBase* AParent, TXPGBase* AChild);

// A text element that is always written: empty as <name/>, otherwise with
// xml:space "preserve" when the text begins or ends with a blank, CR or LF.
void XLSXWriteTextElement(TXpgWriteXML& AWriter, std::u16string_view AName, std::u16string_view AText);

// The text of a t element without xml:space: AText (the decoded text)
// without the blanks and line ends written around it in the file (ARaw,
// the text as written), keeping those that were escaped ("_x000D_",
// "&#10;"): an escape is content.
std::u16string_view XLSXTrimLayoutBlanks(std::u16string_view AText, std::string_view ARaw);

}  // namespace xls::xlsx
