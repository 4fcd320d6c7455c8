#pragma once
// A cell's text cut into pieces by its font runs, each piece with its font:
// what the cell's HTML and RTF forms, the worksheet's rich-text operations
// and the rich-text painter work on. Fonts belong to the style sheet; the
// pieces only refer to them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12Font;

class TXLSFormattedTextItem {
public:
  TXLSFormattedTextItem(std::u16string AText, TXc12Font* AFont) : FText(std::move(AText)), FFont(AFont) {}

  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string AValue) { FText = std::move(AValue); }
  // nullptr when neither the cell nor a run gave a font.
  TXc12Font* Font() const { return FFont; }
  void SetFont(TXc12Font* AValue) { FFont = AValue; }
  // A line break followed this piece in the source text (set only when
  // the text was cut at line breaks).
  bool NewLine() const { return FNewLine; }
  void SetNewLine(bool AValue) { FNewLine = AValue; }

  // <span class="FontN">text</span>, the text HTML-escaped; the bare
  // escaped text when the piece has no font.
  std::u16string AsHTML() const;
  // "\fsN\bX\iX\ulX" of the piece's font: the size in half points (halves
  // rounded to even), bold, italic and any underline; empty without a font.
  std::string FontAsRTF() const;
  // Appends the character of code ACode.
  void AddSpecialCR(char16_t ACode) { FText += ACode; }

private:
  std::u16string FText;
  TXc12Font* FFont;
  bool FNewLine = false;
};

class TXLSFormattedText {
public:
  TXLSFormattedText() = default;
  TXLSFormattedText(const TXLSFormattedText&) = delete;
  TXLSFormattedText& operator=(const TXLSFormattedText&) = delete;

  // Cuts a cell string by its runs (each run's font applies from its index
  // to the next run's) and appends the pieces. AFont is the cell's font: it
  // takes the text before the first run and stands in for runs without a
  // font. Run indexes that go backwards or past the end are held to the
  // text, so no character is lost or repeated. An empty text adds nothing.
  void Add(const std::u16string& AText, TXc12Font* AFont, int32_t AFontRunsCount, const TXc12FontRun* AFontRuns);
  void Add(const std::u16string& AText, TXc12Font* AFont, const TXc12DynFontRunArray& AFontRuns) {
    Add(AText, AFont, static_cast<int32_t>(AFontRuns.size()), AFontRuns.data());
  }
  // The whole text with one font (cut into lines with SplitAtCR).
  void Add(const std::u16string& AText, TXc12Font* AFont);
  // Empties the list and copies the first font, the line splitting and each
  // piece's text and font (not its line-break flag).
  void Assign(const TXLSFormattedText& AText);
  void Clear() { FItems.clear(); }

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // "Index out of range" (EListError) outside 0..Count - 1.
  TXLSFormattedTextItem& Items(int32_t AIndex) const;
  TXLSFormattedTextItem& operator[](int32_t AIndex) const { return Items(AIndex); }

  // The cell's font given to the last Add.
  TXc12Font* FirstFont() const { return FFirstFont; }
  // With it, every piece is further cut at CR, LF or CR LF; each line
  // remembers whether a break ended it.
  bool SplitAtCR() const { return FSplitAtCR; }
  void SetSplitAtCR(bool AValue) { FSplitAtCR = AValue; }

  // The pieces as HTML spans. The first piece is a bare text unless
  // AIncludeFirstFont is set or its font differs from the first font.
  // Empty for an empty list.
  std::u16string AsHTML(bool AIncludeFirstFont) const;

private:
  // One piece, cut into lines when SplitAtCR.
  void AddPiece(std::u16string APiece, TXc12Font* AFont);

  std::vector<std::unique_ptr<TXLSFormattedTextItem>> FItems;
  TXc12Font* FFirstFont = nullptr;
  bool FSplitAtCR = false;
};

// Text for an HTML element's content or a quoted attribute: & < > and "
// become their entities.
std::u16string EscapeHTMLText(std::u16string_view AText);

}  // namespace xls
