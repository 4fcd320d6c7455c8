#pragma once
// The decoding of an element's text as the XML tokenizer does it
// (TXpgReadXML::Text), for readers that take text straight from a part's
// bytes and must read it exactly as the events would.

#include <string>
#include <string_view>

namespace xls {

// The character data ARaw of an element (no markup in it) decoded, appended
// to AOut: the five predefined entities, numeric character references, line
// ends as line feeds, then the "_xHHHH_" escapes.
void XmlDecodeText(std::string_view ARaw, std::u16string& AOut);

}  // namespace xls
