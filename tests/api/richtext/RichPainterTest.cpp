// Word-wrapping a formatted text into rows, its height and width, and
// drawing it aligned in a rectangle, on a canvas of fixed metrics that
// records what is drawn.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TextCanvas.h"
#include "platform/Unicode.h"
#include "workbook/api/richtext/XBookRichPainter.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

// Every character is 10 pixels wide (line breaks none); a font of S points
// is 2 S high with an ascent of 1.6 S: 10 points give 20 = 16 + 4.
class TFakeCanvas final : public TTextCanvas {
public:
  // One TextOut call with the font set at that moment. The defaulted comparison lets a test
  // compare the whole list of calls at once, including their order.
  struct TOut {
    int32_t X, Y;
    std::string Text, Font;
    bool operator==(const TOut&) const = default;
  };
  int32_t PixelsPerInch() const override { return 96; }
  void SetFont(const TScreenFont& AFont) override { FFont = AFont; }
  // Worked out from the font set last. The 20 point font of the tests is 40 high with an ascent of
  // 32 and a descent of 8, which gives the larger heights and baselines in the tables below.
  TTextMetrics Metrics() const override {
    TTextMetrics m;
    m.Height = FFont.Size * 2;
    m.Ascent = FFont.Size * 16 / 10;
    m.Descent = m.Height - m.Ascent;
    return m;
  }
  int32_t TextWidth(std::u16string_view AText) const override {
    int32_t n = 0;
    // Line breaks count as nothing, so a piece measures the same whether or not its text holds the
    // break.
    for (char16_t c : AText) n += c == u'\r' || c == u'\n' ? 0 : 10;
    return n;
  }
  TTextExtent TextExtent(std::u16string_view, int32_t) const override { return {}; }
  // Kept so that a test can check that baseline alignment was switched on: the recorded Y values
  // are baselines, not tops.
  void SetBaselineAlign(bool AValue) override { Baseline = AValue; }
  void TextOut(int32_t AX, int32_t AY, std::u16string_view AText) override {
    Outs.push_back({AX, AY, U8(AText), U8(FFont.Name)});
  }
  std::vector<TOut> Outs;
  bool Baseline = false;

private:
  // The name "none" would show up in the records if text were drawn before a font was set.
  TScreenFont FFont{u"none", 0, 10};
};

class TRichPainter : public ::testing::Test {
protected:
  // The fixture owns the font and hands out a plain pointer. It stays valid when more fonts are
  // added, because the vector moves only the owning pointers and not the fonts.
  TXc12Font* Font(const std::u16string& AName, double ASize) {
    auto font = std::make_unique<TXc12Font>();
    font->SetName(AName);
    font->SetSize(ASize);
    Fonts.push_back(std::move(font));
    return Fonts.back().get();
  }
  // The cell format: its font and alignment.
  TXc12XF* XF(TXc12Font* AFont, TXc12HorizAlignment AHoriz = chaGeneral, TXc12VertAlignment AVert = cvaTop) {
    auto xf = std::make_unique<TXc12XF>();
    xf->SetFont(AFont);
    xf->Alignment().SetHorizAlignment(AHoriz);
    xf->Alignment().SetVertAlignment(AVert);
    XFs.push_back(std::move(xf));
    return XFs.back().get();
  }
  // "CR1.CP1-CR2.CP2 w h" per row.
  static std::string Rows(const TXBookRichPainter& APainter) {
    std::string s;
    for (int32_t i = 0; i < APainter.RowCount(); ++i) {
      // CR1 and CR2 are indexes of pieces, from 0; CP1 and CP2 are the first and last character
      // within them, from 1 and inclusive. "0.1-1.2" runs from the first character of piece 0 to
      // the second of piece 1. A row whose end lies before its start, such as "1.1-1.0", is empty.
      const TXBookRichRow& r = APainter.Rows(i);
      if (i) s += " | ";
      s += std::to_string(r.CR1) + "." + std::to_string(r.CP1) + "-" + std::to_string(r.CR2) + "." +
           std::to_string(r.CP2) + " w" + std::to_string(r.Width) + " h" + std::to_string(r.Height);
    }
    return s;
  }
  std::vector<std::unique_ptr<TXc12Font>> Fonts;
  std::vector<std::unique_ptr<TXc12XF>> XFs;
  TFakeCanvas Canvas;
};

// Widths follow from 10 pixels a character. "ab cd" needs 50: asked for 39 it is wrapped at 40 and
// breaks, asked for 49 it has 50 and fits. The height is the sum of the row heights, so an empty
// row of height 0 adds nothing.
TEST_F(TRichPainter, TextIsWrappedIntoRows) {
  TXc12Font* a = Font(u"A", 10);
  TXc12Font* b = Font(u"B", 20);
  struct TCase {
    const char* Name;
    std::u16string Text;
    TXc12DynFontRunArray Runs;
    int32_t Width;
    std::string Rows;
    int32_t Height;
  };
  const TCase cases[] = {
      {"a word wider than the width leaves an empty first row", u"abcdefgh", {}, 50, "0.1-0.0 w0 h0 | 0.1-0.8 w80 h20",
       20},
      {"a line break starts the next piece's row at 1", u"ab\ncd", {}, 100, "0.1-0.2 w20 h20 | 1.1-1.2 w20 h20", 40},
      {"wrapped after the first word", u"ab cd", {}, 39, "0.1-0.3 w30 h20 | 0.4-0.5 w20 h20", 40},
      {"the paint width is one more than asked", u"ab cd", {}, 49, "0.1-0.5 w50 h20", 20},
      {"a trailing space is no word", u"ab ", {}, 100, "0.1-0.2 w20 h20", 20},
      // The space that ends a piece is drawn but not measured as a word.
      {"a row over two pieces takes the taller font", u"ab cd", {{3, b}}, 100, "0.1-1.2 w40 h40", 40},
      {"the second font's word wraps", u"ab cd ef", {{3, b}}, 59, "0.1-1.3 w50 h40 | 1.4-1.5 w20 h40", 80},
      {"an empty line keeps its font's height", u"a\n\nb", {}, 100, "0.1-0.1 w10 h20 | 1.1-1.0 w0 h20 | 2.1-2.1 w10 h20",
       60},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXBookRichPainter painter(&Canvas);
    // A new painter for each case, since assigning text adds to what the painter already holds.
    painter.AssignText(c.Text, XF(a), c.Runs);
    // This call has to come before the rows are read, as it is what wraps the text into them.
    EXPECT_EQ(painter.CalcHeight(c.Width), c.Height);
    EXPECT_EQ(Rows(painter), c.Rows);
  }
  // Without text there are no rows and no height. A painter without a canvas is refused on
  // construction.
  TXBookRichPainter empty(&Canvas);
  EXPECT_EQ(empty.CalcHeight(100), 0);
  EXPECT_EQ(empty.RowCount(), 0);
  EXPECT_THROW(TXBookRichPainter(nullptr), EXLSException);
}

TEST_F(TRichPainter, WidthIsTheWidestLine) {
  TXc12Font* a = Font(u"A", 10);
  TXBookRichPainter painter(&Canvas);
  painter.AssignText(u"abc\na", XF(a), {});
  // The lines are "abc" with 30 and "a" with 10; the widest counts, not their sum.
  EXPECT_EQ(painter.CalcWidth(), 30);
  // Text assigned again adds to the pieces: "abc", "a" + "xxxx".
  painter.AssignText(u"xxxx", XF(a), {});
  // No break follows "a", so the new piece continues its line: 10 + 40 = 50, now wider than the 30
  // of "abc".
  EXPECT_EQ(painter.CalcWidth(), 50);
}

// All pieces of a row share one baseline, set by the tallest ascent in it. With the 20 point font
// in the row and its top at 5, both pieces are drawn at 5 + 32 = 37. For the bottom case the row
// of 40 starts at 100 - 40 = 60, which gives 92.
TEST_F(TRichPainter, RowsAreDrawnOnTheirBaselinesWithTheCellsAlignment) {
  TXc12Font* a = Font(u"A", 10);
  TXc12Font* b = Font(u"B", 20);
  using TOut = TFakeCanvas::TOut;
  struct TCase {
    const char* Name;
    std::u16string Text;
    TXc12DynFontRunArray Runs;
    TXc12HorizAlignment Horiz;
    TXc12VertAlignment Vert;
    // The rectangle to draw in. Its width also sets where the text wraps: in one of 58 pixels "ef"
    // moves to a second row, 40 lower.
    int32_t X1, Y1, X2, Y2;
    std::vector<TOut> Outs;
  };
  const TCase cases[] = {
      {"one centred row of 20 (16 + 4) in 0..40: baseline 26", u"ab", {}, chaLeft, cvaCenter, 0, 0, 40, 40,
       {{0, 26, "ab", "A"}}},
      {"two centred rows start half their height above the middle", u"ab\ncd", {}, chaGeneral, cvaCenter, 0, 0, 40, 40,
       {{0, 16, "ab", "A"}, {0, 36, "cd", "A"}}},
      {"top and left; pieces advance by their widths", u"ab cd", {{3, b}}, chaLeft, cvaTop, 10, 5, 200, 100,
       {{10, 37, "ab ", "A"}, {40, 37, "cd", "B"}}},
      {"right and bottom", u"ab cd", {{3, b}}, chaRight, cvaBottom, 0, 0, 100, 100,
       {{60, 92, "ab ", "A"}, {90, 92, "cd", "B"}}},
      {"centred across", u"ab", {}, chaCenter, cvaTop, 0, 0, 100, 100, {{40, 16, "ab", "A"}}},
      {"a wrapped row of several pieces", u"ab cd ef", {{3, b}}, chaLeft, cvaTop, 0, 0, 58, 100,
       {{0, 32, "ab ", "A"}, {30, 32, "cd ", "B"}, {0, 72, "ef", "B"}}},
      {"an over-wide word draws after its empty row", u"abcdefgh", {}, chaLeft, cvaTop, 0, 0, 49, 100,
       {{0, 16, "abcdefgh", "A"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Canvas.Outs.clear();
    // The canvas belongs to the fixture and is shared by the cases, so the calls and the flag of
    // the case before have to be cleared.
    Canvas.Baseline = false;
    TXBookRichPainter painter(&Canvas);
    painter.AssignText(c.Text, XF(a, c.Horiz, c.Vert), c.Runs);
    // Drawing wraps the text itself; no height has to be calculated first.
    painter.DrawText(c.X1, c.Y1, c.X2, c.Y2);
    EXPECT_TRUE(Canvas.Baseline);
    EXPECT_EQ(Canvas.Outs, c.Outs);
  }
}

TEST_F(TRichPainter, AlignmentComesFromTheFormat) {
  TXBookRichPainter painter(&Canvas);
  painter.AssignText(u"x", XF(Font(u"A", 10), chaRight, cvaCenter), {});
  EXPECT_EQ(painter.HorizAlign(), chaRight);
  EXPECT_EQ(painter.VertAlign(), cvaCenter);
  // Without a format the alignment goes back to general and top; the values of the text assigned
  // before do not linger.
  painter.AssignText(u"y", nullptr, {});
  EXPECT_EQ(painter.HorizAlign(), chaGeneral);
  EXPECT_EQ(painter.VertAlign(), cvaTop);
}

}  // namespace
}  // namespace xls
