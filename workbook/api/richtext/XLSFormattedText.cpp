/*
 * Cuts a cell text into pieces by its font runs and turns the pieces into HTML, or their fonts
 * into RTF codes. Add walks the runs and hands each stretch to AddPiece, which alone cuts at line
 * breaks, so the splitting flag must be set before Add to affect its pieces. AsHTML reads the
 * finished list and measures the first piece against the font the last Add was given.
 */
#include "workbook/api/richtext/XLSFormattedText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Exception.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

std::u16string EscapeHTMLText(std::u16string_view AText) {
  std::u16string out;
  out.reserve(AText.size());
  for (char16_t c : AText) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// ---- TXLSFormattedTextItem ---------------------------------------------------------------------

std::u16string TXLSFormattedTextItem::AsHTML() const {
  if (!FFont) return EscapeHTMLText(FText);
  return u"<span class=\"" + FFont->CSSSelector() + u"\">" + EscapeHTMLText(FText) + u"</span>";
}

// A size of 10.5 gives \fs21; 10.25 is 20.5 half points and gives \fs20 under the default rounding
// mode.
std::string TXLSFormattedTextItem::FontAsRTF() const {
  if (!FFont) return {};
  // Half points; a size beyond any real font is held so the number stays
  // an integer of the format.
  const double halfPoints = std::clamp(std::nearbyint(FFont->Size() * 2), -1.0e6, 1.0e6);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "\\fs%d\\b%d\\i%d\\ul%d", static_cast<int>(halfPoints),
                FFont->Style().Contains(xfsBold) ? 1 : 0, FFont->Style().Contains(xfsItalic) ? 1 : 0,
                FFont->Underline() != xulNone ? 1 : 0);
  return buffer;
}

// ---- TXLSFormattedText -------------------------------------------------------------------------

TXLSFormattedTextItem& TXLSFormattedText::Items(int32_t AIndex) const {
  // Each piece is held by its own pointer, so the reference stays good while later Adds grow the
  // list; Clear and Assign end it.
  if (AIndex < 0 || AIndex >= Count()) throw EListError("Index out of range");
  return *FItems[static_cast<size_t>(AIndex)];
}

void TXLSFormattedText::AddPiece(std::u16string APiece, TXc12Font* AFont) {
  if (!FSplitAtCR) {
    FItems.push_back(std::make_unique<TXLSFormattedTextItem>(std::move(APiece), AFont));
    return;
  }
  // An empty piece adds nothing here, whereas without splitting it is stored as an empty item.
  while (!APiece.empty()) {
    bool found = false;
    std::u16string line;
    SplitFirstLine(APiece, found, line);
    FItems.push_back(std::make_unique<TXLSFormattedTextItem>(std::move(line), AFont));
    FItems.back()->SetNewLine(found);
  }
}

void TXLSFormattedText::Add(const std::u16string& AText, TXc12Font* AFont) {
  if (AText.empty()) return;
  FFirstFont = AFont;
  AddPiece(AText, AFont);
}

void TXLSFormattedText::Add(const std::u16string& AText, TXc12Font* AFont, int32_t AFontRunsCount,
                            const TXc12FontRun* AFontRuns) {
  if (AText.empty()) return;
  FFirstFont = AFont;
  if (AFontRunsCount <= 0 || !AFontRuns) {
    AddPiece(AText, AFont);
    return;
  }
  const size_t length = AText.size();
  TXc12Font* current;
  int32_t first;
  // With runs at 2 and 4 of "abcdef" and a cell font, the pieces are "ab" in the cell font, "cd"
  // and "ef". Without a cell font the first run reaches back to the start: "abcd" and "ef".
  if (AFontRuns[0].Index > 0 && AFont) {
    current = AFont;
    first = 0;
  } else {
    current = AFontRuns[0].Font;
    first = 1;
  }
  size_t start = 0;  // 0-based: the character after the last run's index
  for (int32_t i = first; i < AFontRunsCount; ++i) {
    // An index behind the start or past the end is held to the text: a
    // piece is never taken twice and never reaches beyond the end.
    const int64_t index = AFontRuns[i].Index;
    // In a text of 6, run indexes 4 and then 2 give 4 twice, so the second piece is empty; an
    // index of 9 becomes 6, where the final substr is still valid.
    const size_t at = static_cast<size_t>(std::clamp<int64_t>(index, static_cast<int64_t>(start),
                                                              static_cast<int64_t>(length)));
    AddPiece(AText.substr(start, at - start), current ? current : AFont);
    current = AFontRuns[i].Font;
    start = at;
  }
  AddPiece(AText.substr(start), current ? current : AFont);
}

void TXLSFormattedText::Assign(const TXLSFormattedText& AText) {
  // Clearing the list would otherwise destroy the source.
  if (&AText == this) return;
  FItems.clear();
  FFirstFont = AText.FFirstFont;
  FSplitAtCR = AText.FSplitAtCR;
  for (const auto& item : AText.FItems)
    FItems.push_back(std::make_unique<TXLSFormattedTextItem>(item->Text(), item->Font()));
}

std::u16string TXLSFormattedText::AsHTML(bool AIncludeFirstFont) const {
  std::u16string result;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TXLSFormattedTextItem& item = *FItems[i];
    const bool span = i > 0 || AIncludeFirstFont ||
                      (FFirstFont && item.Font() && item.Font()->Index() != FFirstFont->Index());
    result += span ? item.AsHTML() : EscapeHTMLText(item.Text());
  }
  return result;
}

}  // namespace xls
