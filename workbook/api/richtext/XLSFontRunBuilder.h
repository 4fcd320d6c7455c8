#pragma once
// Font runs built from a text marked up with simple tags: <b>, <i>, <u>
// switch bold, italic and underline on and </b>, </i>, </u> off; <c:RRGGBB>
// or <c:auto> sets the colour, <f:Name> the font name and <s:N> the size in
// points. "<>" stands for a literal "<". Tags are case sensitive; only
// their first letter counts, and the character after the letter of a
// valued tag is a separator. Tags with an unknown first letter are dropped;
// a malformed tag is error 6005 through the workbook's error manager and
// leaves the state as it was. Tags still open at the end of a text close
// there: every call starts from the plain state.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12DataStyleSheet;
class TXc12Font;
class TXc12Manager;

class TXLSFontRunBuilder {
public:
  explicit TXLSFontRunBuilder(TXc12Manager* AManager);

  // Empties the runs and resets the tag state (automatic colour).
  void Clear();
  // Fills Text with the text without its tags and FontRuns with one run
  // for each stretch of text between tags. Every run's font is a font of
  // the style sheet (found or added) whose use count the builder raised
  // by one.
  void FromSimpleTags(std::u16string_view AText);

  const std::u16string& Text() const { return FText; }
  const TXc12DynFontRunArray& FontRuns() const { return FRuns; }

private:
  // Applies one tag (the text between its brackets) to the state.
  void ApplyTag(const std::u16string& ATag);
  // The font of the current state, found or added in the style sheet, its
  // use count raised by one.
  TXc12Font* StateFont();
  void Invalid(const std::u16string& ATag);
  // Plain: not bold, italic or underlined, no size or name, automatic colour.
  void ResetState();

  TXc12Manager* FManager;
  TXc12DataStyleSheet* FStyles;
  std::u16string FText;
  TXc12DynFontRunArray FRuns;
  bool FBold = false;
  bool FItalic = false;
  bool FUnderline = false;
  int32_t FSize = 0;
  std::u16string FFontName;
  uint32_t FColor = 0xF0000000;
};

}  // namespace xls
