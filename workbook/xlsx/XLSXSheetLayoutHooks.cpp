// The hand-written writing of the sheet layout classes: the texts of a
// header or footer keep the blanks at their ends.

#include "gen/workbook/xlsx/XpgXLSXSheetLayout.h"
#include "workbook/xlsx/XLSXSharedHooks.h"

namespace xls::xlsx {

// Blanks at the ends of a header text are content (a left-aligned section
// indented with spaces), which a reader may trim without xml:space.
void TCT_HeaderFooter::Write(TXpgWriteXML& AWriter) {
  const std::u16string* const texts[] = {&OddHeader(),   &OddFooter(),   &EvenHeader(),
                                         &EvenFooter(),  &FirstHeader(), &FirstFooter()};
  static constexpr std::u16string_view kNames[] = {u"oddHeader",  u"oddFooter",   u"evenHeader",
                                                   u"evenFooter", u"firstHeader", u"firstFooter"};
  WriteKeptAfter(AWriter, -1);
  for (int32_t i = 0; i < 6; ++i) {
    // An empty text is no data and is not written, as the generic writing does.
    if (!texts[i]->empty()) XLSXWriteTextElement(AWriter, kNames[i], *texts[i]);
    WriteKeptAfter(AWriter, i);
  }
}

}  // namespace xls::xlsx
