// The worksheet's rich-text members: formatted text cells stored from runs
// and from simple tags with the inherited format, a cell's formatted text,
// HTML and RTF, the text put into a rich-edit control, and rich-text cells
// of a workbook written by openpyxl whose HTML, parsed by python's
// html.parser, shows the runs openpyxl reads.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/RichEditControl.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "api/richtext/RichTextTestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/richtext/XLSFontRunBuilder.h"
#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

// Records the control's text and, per character, the name of the font it
// was given ("" for none).
class TFakeRichEdit final : public TRichEditControl {
public:
  // Text and Fonts are emptied together, since Fonts holds one entry for each character of Text.
  // The call is also logged, so a test can check when the control was emptied.
  void Clear() override {
    Text.clear();
    Fonts.clear();
    Log += "clear;";
  }
  // Not logged, so a test can fill the control beforehand without disturbing the calls it compares
  // in Log.
  void SetText(std::u16string_view AText) override {
    Text = AText;
    Fonts.assign(AText.size(), "");
  }
  int32_t TextLength() const override { return static_cast<int32_t>(Text.size()); }
  // Puts as many empty font names at the same index as characters go into the text, so the fonts
  // of the characters behind the insertion move along with them.
  void InsertText(int32_t APosition, std::u16string_view AText) override {
    Text.insert(static_cast<size_t>(APosition), AText);
    Fonts.insert(Fonts.begin() + APosition, AText.size(), "");
  }
  // Keeps the range without checking it. SetSelectionFont indexes Fonts with it, so the range has
  // to lie inside the text.
  void Select(int32_t AStart, int32_t ALength) override {
    SelStart = AStart;
    SelLength = ALength;
  }
  // Overwrites the entry of each selected character with name, "b" if bold, "#" and six hex
  // digits: bold Arial with Color 0xFF becomes "Arialb#0000FF". Size, italic and underline leave
  // no trace here, so a test on Fonts can't notice them.
  void SetSelectionFont(const TScreenFont& AFont) override {
    char color[16];
    std::snprintf(color, sizeof color, "%06X", AFont.Color);
    for (int32_t i = SelStart; i < SelStart + SelLength; ++i)
      Fonts[static_cast<size_t>(i)] = U8(AFont.Name) + (AFont.Bold ? "b" : "") + "#" + color;
  }
  void ClearSelection() override {
    SelStart = SelLength = 0;
    Log += "unselect;";
  }
  std::u16string Text;
  std::vector<std::string> Fonts;
  int32_t SelStart = 0, SelLength = 0;
  std::string Log;
};

// GoogleTest builds a new fixture object for each test, so the workbook, its fonts and its string
// table start fresh and no cell carries over between tests.
class TWorksheetRichText : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  // Sets nothing but bold on a format begun from no existing one and returns the index under which
  // the style sheet holds the result. The tests hand that index to rows and cells and compare it
  // with CellFormatIndex.
  int32_t BoldXF() {
    TXc12XFEditor& editor = Styles().XFEditor();
    editor.BeginEdit(nullptr);
    editor.SetFontStyle({xfsBold});
    return editor.EndEdit()->Index();
  }
  // Text and runs from simple tags; the builder's font uses are released
  // once the cell counts its own.
  void TagsCell(int32_t ACol, int32_t ARow, const std::u16string& ATags) { Sheet().SetAsSimpleTags(ACol, ARow, ATags); }
  TXLSSpreadsheet Book;
};

TEST_F(TWorksheetRichText, FormattedCellsTakeTheInheritedFormatOrKeepTheirOwn) {
  const int32_t bold = BoldXF();
  Sheet().Xc12Sheet()->Cells().AddRow(4, bold);          // row 5 formatted
  // The cell holds the number 1 first, so the tagged text stored below has to replace a value of
  // another type while the format stays.
  Sheet().Xc12Sheet()->Cells().StoreFloat(2, 0, bold, 1);  // C1 has a format of its own
  // The three cells take their format from different places: A1 has neither a row nor a cell
  // format and ends with 0, A5 doesn't exist yet and takes its row's, C1 keeps the one it had.
  TagsCell(0, 0, u"a<b>b");
  TagsCell(0, 4, u"a<i>b");
  TagsCell(2, 0, u"x<u>y");
  EXPECT_EQ(Sheet().CellFormatIndex(0, 0), 0);
  EXPECT_EQ(Sheet().CellFormatIndex(0, 4), bold);
  EXPECT_EQ(Sheet().CellFormatIndex(2, 0), bold);
  EXPECT_EQ(U8(Sheet().AsString(2, 0)), "xy");
  EXPECT_TRUE(Book.Manager()->SST().IsFormatted(Sheet().Xc12Sheet()->Cells().GetStringSST(Sheet().Xc12Sheet()->Cells().FindCell(2, 0))));
  EXPECT_EQ(U8(Sheet().AsSimpleTags(2, 0)), "");

  // Runs given directly; no runs store a plain string.
  TXc12Font* font = Styles().Fonts().DefaultFont();
  // Column comes before row in these calls, so (1, 1) is B2 and (1, 2) is B3.
  Sheet().RichTextCell(1, 1, u"plain", {});
  // A single run in the default font looks just like plain text, yet it is enough to make the
  // string a formatted one; only an empty run list gives a plain string.
  Sheet().RichTextCell(1, 2, u"runs", {{0, font}});
  const TXLSCellMMU& cells = Sheet().Xc12Sheet()->Cells();
  EXPECT_FALSE(Book.Manager()->SST().IsFormatted(cells.GetStringSST(Sheet().Xc12Sheet()->Cells().FindCell(1, 1))));
  EXPECT_TRUE(Book.Manager()->SST().IsFormatted(cells.GetStringSST(Sheet().Xc12Sheet()->Cells().FindCell(1, 2))));

  // Outside the sheet: an exception, and the string table keeps no entry.
  const int32_t slots = Book.Manager()->SST().TotalCount();
  EXPECT_THROW(Sheet().RichTextCell(XLS_MAXCOL + 1, 0, u"lost", {{0, font}}), EXLSException);
  // The count was taken right before the failing call, so a string added for the cell and not
  // released again would show up as a higher total.
  EXPECT_EQ(Book.Manager()->SST().TotalCount(), slots);
  // A malformed tag raises and leaves the cell as it was.
  EXPECT_THROW(TagsCell(0, 0, u"<s:x>new"), EXLSException);
  // Still the text of the first "a<b>b" with its tag removed: the tags have to be parsed in full
  // before the cell is touched.
  EXPECT_EQ(U8(Sheet().AsString(0, 0)), "ab");
  // By reference; a reference that does not parse is warning 3004.
  Book.Errors().SetSaveToList(true);
  Sheet().SetAsSimpleTagsRef(u"D7", u"<b>r");
  EXPECT_EQ(U8(Sheet().AsStringRef(u"D7")), "r");
  Sheet().SetAsSimpleTagsRef(u"not a cell", u"<b>r");
  // Errors were already being collected when D7 was written, so a count of one also shows that the
  // valid reference raised no warning.
  EXPECT_EQ(Book.Errors().ErrorList()->Count(), 1);
}

TEST_F(TWorksheetRichText, FormattedTextHTMLAndRTFOfCells) {
  // The first <b> is never closed, yet the RTF expected below has World with \b0: bold does not
  // carry over into the part that begins with the Calibri tag.
  TagsCell(0, 0, u"<f:Arial><s:10><b><c:FF0000>Hello </b><f:Calibri><s:11><i><c:0000FF>World");
  Sheet().SetAsFloat(0, 1, 1.5);
  Sheet().SetAsString(0, 2, u"a<b & c>");
  Sheet().SetAsBlank(0, 3);

  std::unique_ptr<TXLSFormattedText> text;
  ASSERT_TRUE(Sheet().MakeFormattedText(0, 0, text));
  // Runs of tags with no characters between them make no pieces of their own, which leaves just
  // the two texts.
  ASSERT_EQ(text->Count(), 2);
  EXPECT_EQ(U8(text->Items(0).Text()), "Hello ");
  EXPECT_EQ(U8(text->Items(1).Font()->Name()), "Calibri");
  // FirstFont is the font of the cell, here the workbook's default, and not the Arial of the first
  // piece.
  EXPECT_EQ(text->FirstFont(), Styles().Fonts().DefaultFont());
  // A blank cell that exists gives true and an object without pieces, while a cell that was never
  // stored gives false and resets the pointer, even though it still held the object made for A4.
  EXPECT_TRUE(Sheet().MakeFormattedText(0, 3, text));
  EXPECT_EQ(text->Count(), 0);
  EXPECT_FALSE(Sheet().MakeFormattedText(5, 5, text));
  EXPECT_EQ(text, nullptr);

  // RTF counts font sizes in half points, so 10 becomes \fs20 and 11 becomes \fs22. Black takes
  // entry 0 of the colour table, which makes the red of the first run \cf1 and the blue of the
  // second \cf2.
  EXPECT_EQ(Sheet().AsRichText(0, 0),
            "{\\rtf1\\ansi \\ansicpg1252{\\fonttbl{\\f0\\fnil Arial}{\\f1\\fnil Calibri}}{\\colortbl\\red0\\green0"
            "\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}{\\info}\\plain \\f0\\fs20\\b1\\i0\\ul0\\cf1 Hello "
            "\\f1\\fs22\\b0\\i1\\ul0\\cf2 World}");
  EXPECT_EQ(Sheet().AsRichTextRef(u"A1"), Sheet().AsRichText(0, 0));
  EXPECT_EQ(Sheet().AsRichText(5, 5), "");
  EXPECT_EQ(Sheet().AsRichTextRef(u"??"), "");

  // Plain cells: their formatted text whole, bare (in the cell's own font).
  EXPECT_EQ(U8(Sheet().AsHTML(0, 1)), "1.5");
  EXPECT_EQ(U8(Sheet().GetAsHTML(0, 2)), "a&lt;b &amp; c&gt;");
  EXPECT_EQ(U8(Sheet().AsHTMLRef(u"A4")), "");
  EXPECT_EQ(U8(Sheet().AsHTML(5, 5)), "");
  // The pointer was left null by the call for the missing cell above, so the text has to be made
  // again before its fonts are read.
  ASSERT_TRUE(Sheet().MakeFormattedText(0, 0, text));
  // The class names are taken from the fonts themselves, so this checks the order and nesting of
  // the spans without fixing how a selector is spelled.
  EXPECT_EQ(U8(Sheet().AsHTMLRef(u"A1")), "<span class=\"" + U8(text->Items(0).Font()->CSSSelector()) +
                                              "\">Hello </span><span class=\"" +
                                              U8(text->Items(1).Font()->CSSSelector()) + "\">World</span>");
}

TEST_F(TWorksheetRichText, CopyToRichEditGivesEachPieceItsFont) {
  // Gives three pieces: "ab" before any tag in the cell's font, "cd" in bold red Arial, and "e",
  // where <c:auto> resets the colour alone and leaves Arial and bold in force.
  TagsCell(0, 0, u"ab<f:Arial><b><c:FF0000>cd<c:auto>e");
  TFakeRichEdit edit;
  edit.SetText(u"old");
  Sheet().CopyToRichEdit(0, 0, edit);
  EXPECT_EQ(U8(edit.Text), "abcde");
  const std::string cell = U8(Styles().Fonts().DefaultFont()->Name()) + "#000000";
  // The colour in the control's byte order (blue, green, red).
  const std::vector<std::string> expected{cell, cell, "Arialb#0000FF", "Arialb#0000FF", "Arialb#000000"};
  EXPECT_EQ(edit.Fonts, expected);
  // One clear before one unselect: the old text goes first, and the user is not left with the last
  // formatted piece selected.
  EXPECT_EQ(edit.Log, "clear;unselect;");
  // A missing cell only empties the control.
  edit.Log.clear();
  Sheet().CopyToRichEdit(9, 9, edit);
  EXPECT_EQ(U8(edit.Text), "");
  EXPECT_EQ(edit.Log, "clear;");
}

// The rows of column A of a book's first sheet next to their reader's runs.
void CompareColumnAWithReader(const std::filesystem::path& ABook, int32_t ARows) {
  TXLSSpreadsheet loaded;
  loaded.LoadFromFile(PathToText(ABook));
  std::vector<test::TRichTextCellKey> cells;
  for (int32_t row = 0; row < ARows; ++row) cells.push_back({0, row, 0});
  // Exit code 0 means that the HTML of each listed cell agrees with the reader's runs; otherwise
  // the output names the difference and becomes the failure message.
  const test::TCommandResult r = test::CompareHTMLWithReader(ABook, loaded, cells, ABook.parent_path() / "html.tsv");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
}

TEST(WorksheetRichTextFiles, HTMLOfAnXlwtBookShowsTheRunsXlrdReads) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const auto book = test::MakeTempDir("richtext-html-xls") / "rich.xls";
  // xlwt gives font heights in twentieths of a point, so 200 is 10 points. The rows cover runs
  // only, a plain start with characters HTML must escape, a line break with a plain tail in the
  // cell's own font, and a string without runs. The doubled backslashes leave the escapes for
  // Python to decode.
  const test::TCommandResult written = test::RunPython(
      "import sys, xlwt\n"
      "def font(name, height, bold=False, italic=False, colour=0x7FFF):\n"
      "    f = xlwt.Font(); f.name = name; f.height = height; f.bold = bold; f.italic = italic\n"
      "    f.colour_index = colour; return f\n"
      "red = font('Arial', 200, bold=True, colour=2)\n"
      "blue = font('Times New Roman', 280, italic=True, colour=4)\n"
      "green = font('Courier New', 180, True, True, 17)\n"
      "wb = xlwt.Workbook(); ws = wb.add_sheet('S')\n"
      "ws.write_rich_text(0, 0, [('Hello ', red), ('World', blue)])\n"
      "ws.write_rich_text(1, 0, ['plain start ', ('a<b & \"c\">', green), (' caf\\u00e9 \\u20ac', red)])\n"
      "style = xlwt.XFStyle(); style.font = font('Verdana', 220, bold=True, colour=3)\n"
      "ws.write_rich_text(2, 0, [('two\\nlines', blue), ' tail'], style)\n"
      "ws.write(3, 0, 'just text')\n"
      "wb.save(sys.argv[1])\n",
      {book.string()});
  ASSERT_EQ(written.ExitCode, 0) << written.Output;
  CompareColumnAWithReader(book, 4);
}

TEST(WorksheetRichTextFiles, HTMLOfAnXlsxWriterBookShowsTheRunsOfItsPackage) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const auto book = test::MakeTempDir("richtext-html-xlsx") / "rich.xlsx";
  // Here a format stands before the string it applies to, and sizes are in points. The last
  // argument of the third row follows a string, so it is the format of the cell, which the
  // unformatted ' tail' falls back on.
  const test::TCommandResult written = test::RunPython(
      "import sys, xlsxwriter\n"
      "wb = xlsxwriter.Workbook(sys.argv[1]); ws = wb.add_worksheet()\n"
      "red = wb.add_format({'font_name': 'Arial', 'font_size': 10, 'bold': True, 'font_color': '#FF0000'})\n"
      "blue = wb.add_format({'font_name': 'Times New Roman', 'font_size': 14, 'italic': True, 'font_color': '#0000FF'})\n"
      "green = wb.add_format({'font_name': 'Courier New', 'font_size': 9, 'bold': True, 'italic': True,"
      " 'font_color': '#00AA00'})\n"
      "cell = wb.add_format({'font_name': 'Verdana', 'bold': True, 'font_color': '#123456'})\n"
      "ws.write_rich_string(0, 0, red, 'Hello ', blue, 'World')\n"
      "ws.write_rich_string(1, 0, 'plain start ', green, 'a<b & \"c\">', red, ' caf\\u00e9')\n"
      "ws.write_rich_string(2, 0, blue, 'two\\nlines', ' tail', cell)\n"
      "ws.write(3, 0, 'just text')\n"
      "wb.close()\n",
      {book.string()});
  ASSERT_EQ(written.ExitCode, 0) << written.Output;
  CompareColumnAWithReader(book, 4);
}

TEST(WorksheetRichTextFiles, CellRTFOpensInLibreOfficeWithEachRunsFormatting) {
  XLS_REQUIRE_LIBREOFFICE();
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // The text holds what RTF can't carry as it stands: braces, which are its own syntax, letters
  // beyond ASCII, one of them in a font name, and a Chinese character that code page 1252 lacks.
  ws.SetAsSimpleTags(0, 0,
                     u"<f:Arial><s:10><b><c:FF0000>Hello </b><f:Caf\u00e9 Sans><s:11><i><c:0000FF>W\u00e9rld \u20ac {x}"
                     u"</i><f:Courier New><s:9><u><c:auto>end</u><f:Arial><c:00AA00>\u4e2d");
  const auto dir = test::MakeTempDir("richtext-cell-rtf");
  const auto rtf = dir / "cell.rtf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // LibreOffice opens the file.
  std::ofstream(rtf, std::ios::binary) << ws.AsRichText(0, 0);
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({rtf.string()}, "html", dir));
  const test::TCommandResult r = test::RunOracle("html_text_runs.py", {(dir / "cell.html").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // text|face|bold|italic|underline|colour per run.
  std::vector<std::string> runs;
  for (const std::string& line : test::SplitLines(r.Output)) {
    const std::vector<std::string> f = test::SplitTabs(line);
    // Stops the test before the fields are picked by position; the highest one used below is f[7].
    ASSERT_EQ(f.size(), 10u) << line;
    runs.push_back(f[2] + "|" + f[7] + "|" + f[3] + "|" + f[4] + "|" + f[5] + "|" + f[6]);
  }
  ASSERT_EQ(runs.size(), 4u) << r.Output;
  EXPECT_EQ(runs[0], "Hello |Arial|1|0|0|ff0000");
  EXPECT_EQ(runs[1], "W\xC3\xA9rld \xE2\x82\xAC {x}|Caf\xC3\xA9 Sans|0|1|0|0000ff");
  EXPECT_EQ(runs[2], "end|Courier New|0|0|1|000000");
  // LibreOffice shows a CJK character in a font of its own choice.
  EXPECT_EQ(runs[3].substr(0, 4), "\xE4\xB8\xAD|");
  // The face is left out of the comparison, but the flags and the colour still have to be those of
  // the run.
  EXPECT_TRUE(runs[3].ends_with("|0|0|0|00aa00")) << runs[3];
}

}  // namespace
}  // namespace xls
