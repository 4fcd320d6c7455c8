// A cell string cut into pieces by its font runs (with and without cutting
// at line breaks), copying a formatted text, its HTML spans, and the
// simple-tag builder's state between calls.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/richtext/XLSFontRunBuilder.h"
#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

// Fonts told apart by their names A, B, C, D and X (the cell's font).
class TFormattedText : public ::testing::Test {
protected:
  TFormattedText() {
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"X"}) {
      auto font = std::make_unique<TXc12Font>();
      font->SetName(name);
      Fonts.push_back(std::move(font));
    }
  }
  TXc12Font* F(char AName) {
    if (AName == '-') return nullptr;
    for (auto& f : Fonts)
      if (f->Name()[0] == static_cast<char16_t>(AName)) return f.get();
    return nullptr;
  }
  // "text@font" per piece, "+" when a line break followed it.
  static std::string Pieces(const TXLSFormattedText& AText) {
    std::string s;
    for (int32_t i = 0; i < AText.Count(); ++i) {
      const TXLSFormattedTextItem& item = AText[i];
      if (i) s += " | ";
      s += U8(item.Text()) + "@" + (item.Font() ? U8(item.Font()->Name()) : std::string("-"));
      if (item.NewLine()) s += "+";
    }
    return s;
  }
  std::vector<std::unique_ptr<TXc12Font>> Fonts;
};

TEST_F(TFormattedText, RunsCutTheTextIntoPieces) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    std::vector<std::pair<int32_t, char>> Runs;
    char CellFont;
    bool Split;
    std::string Expected;
  };
  const TCase cases[] = {
      {"first run at 0: no piece in the cell's font", u"Hello World", {{0, 'A'}, {6, 'B'}}, 'X', false,
       "Hello @A | World@B"},
      {"first run later: a first piece in the cell's font", u"Hello World", {{6, 'B'}}, 'X', false,
       "Hello @X | World@B"},
      {"no cell font: the first run's font from the start", u"Hello World", {{6, 'B'}}, '-', false, "Hello World@B"},
      {"no runs", u"abc", {}, 'X', false, "abc@X"},
      {"a run without a font takes the cell's", u"abcdef", {{0, '-'}, {3, 'A'}}, 'X', false, "abc@X | def@A"},
      {"indexes behind or past the end are held to the text", u"abcdef", {{0, 'A'}, {4, 'B'}, {2, 'C'}, {99, 'D'}},
       'X', false, "abcd@A | @B | ef@C | @D"},
      {"line splitting under one run", u"ab\ncd", {{0, 'A'}}, 'X', true, "ab@A+ | cd@A"},
      {"CR LF is one break; the font changes after the piece", u"ab\r\ncd", {{0, 'A'}, {4, 'B'}}, 'X', true,
       "ab@A+ | cd@B"},
      {"an empty line is a piece, an empty run piece is none", u"a\n\nb", {{0, 'A'}, {4, 'B'}}, 'X', true,
       "a@A+ | @A+ | b@A"},
      {"a break at the end of a piece", u"ab\ncd", {{0, 'A'}, {3, 'B'}}, 'X', true, "ab@A+ | cd@B"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXc12DynFontRunArray runs;
    for (const auto& [index, font] : c.Runs) runs.push_back({index, F(font)});
    TXLSFormattedText text;
    text.SetSplitAtCR(c.Split);
    text.Add(c.Text, F(c.CellFont), runs);
    EXPECT_EQ(Pieces(text), c.Expected);
    EXPECT_EQ(text.FirstFont(), F(c.CellFont));
  }
}

TEST_F(TFormattedText, WholeTextsEmptyTextsAndAssign) {
  TXLSFormattedText text;
  text.SetSplitAtCR(true);
  text.Add(u"", F('A'), {{0, F('B')}});
  text.Add(u"", F('A'));
  EXPECT_EQ(text.Count(), 0);
  EXPECT_EQ(text.FirstFont(), nullptr);
  text.Add(u"l1\nl2", F('A'));
  text.Add(u"x", F('B'), {{0, F('C')}});
  EXPECT_EQ(Pieces(text), "l1@A+ | l2@A | x@C");
  EXPECT_EQ(text.FirstFont(), F('B'));

  TXLSFormattedText copy;
  copy.Add(u"old", F('D'));
  copy.Assign(text);
  EXPECT_EQ(Pieces(copy), "l1@A | l2@A | x@C");  // the line-break flags are not copied
  EXPECT_TRUE(copy.SplitAtCR());
  EXPECT_EQ(copy.FirstFont(), F('B'));
  EXPECT_THROW(copy.Items(3), EXLSException);
}

// Fonts of a real style sheet, so that the spans name them by position.
class TFormattedTextHTML : public ::testing::Test {
protected:
  TXc12Font* DefaultFont() { return Book.Manager()->StyleSheet().Fonts().DefaultFont(); }
  static std::string Span(const TXc12Font* AFont, const std::string& AText) {
    return "<span class=\"Font" + std::to_string(AFont->Index() + 1) + "\">" + AText + "</span>";
  }
  TXLSSpreadsheet Book;
};

TEST_F(TFormattedTextHTML, SpansNameTheFontsAndTheTextIsEscaped) {
  TXLSFontRunBuilder builder(Book.Manager());
  builder.FromSimpleTags(u"<f:Arial><s:10><b><c:FF0000>Hello </b><f:Calibri><s:11><i><c:0000FF>World");
  const TXc12DynFontRunArray& runs = builder.FontRuns();
  ASSERT_EQ(runs.size(), 2u);
  TXc12Font* arial = runs[0].Font;
  TXc12Font* calibri = runs[1].Font;
  ASSERT_NE(arial->Index(), DefaultFont()->Index());

  TXLSFormattedText text;
  text.Add(builder.Text(), DefaultFont(), runs);
  // The first piece's font differs from the cell's: it is a span too.
  EXPECT_EQ(U8(text.AsHTML(false)), Span(arial, "Hello ") + Span(calibri, "World"));

  struct TCase {
    std::u16string Text;
    bool IncludeFirst;
    std::string Expected;
  };
  const TCase cases[] = {
      {u"a<b & \"c\">", false, "a&lt;b &amp; &quot;c&quot;&gt;"},
      {u"a<b & \"c\">", true, Span(DefaultFont(), "a&lt;b &amp; &quot;c&quot;&gt;")},
      {u"", true, ""},
  };
  for (const TCase& c : cases) {
    TXLSFormattedText plain;
    plain.Add(c.Text, DefaultFont());
    EXPECT_EQ(U8(plain.AsHTML(c.IncludeFirst)), c.Expected) << U8(c.Text);
  }
  // A first piece in the cell's own font is bare text; later ones are spans.
  TXLSFormattedText mixed;
  mixed.Add(u"plain bold", DefaultFont(), {{6, calibri}});
  EXPECT_EQ(U8(mixed.AsHTML(false)), "plain " + Span(calibri, "bold"));
}

TEST_F(TFormattedTextHTML, OpenTagsCloseAtTheEndOfTheirText) {
  TXLSFontRunBuilder builder(Book.Manager());
  builder.FromSimpleTags(u"<b><i><u><s:20><f:Arial><c:00FF00>x");
  ASSERT_EQ(builder.FontRuns().size(), 1u);
  const TXc12Font* first = builder.FontRuns()[0].Font;
  EXPECT_TRUE(first->Style().Contains(xfsBold));
  // The next text starts plain: the default font's look, no leftovers.
  builder.FromSimpleTags(u"y");
  ASSERT_EQ(builder.FontRuns().size(), 1u);
  const TXc12Font* second = builder.FontRuns()[0].Font;
  EXPECT_FALSE(second->Style().Contains(xfsBold));
  EXPECT_FALSE(second->Style().Contains(xfsItalic));
  EXPECT_EQ(second->Underline(), xulNone);
  EXPECT_EQ(second->Name(), DefaultFont()->Name());
  EXPECT_EQ(second->Size(), DefaultFont()->Size());
  // Also after a rejected tag raised in the middle of a text.
  EXPECT_THROW(builder.FromSimpleTags(u"<b>a<s:x>b"), EXLSException);
  builder.FromSimpleTags(u"z");
  EXPECT_FALSE(builder.FontRuns()[0].Font->Style().Contains(xfsBold));
}

}  // namespace
}  // namespace xls
