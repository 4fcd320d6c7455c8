// Moving rich text between cells and a rich-text document: a cell's text
// and font runs as a one-paragraph document, a document's first paragraph
// as font runs of the style sheet, and a document laid into cells (typed
// values, formatted strings, tables widening columns, paragraphs appended
// to cells that hold values).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RichTextTestSupport.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/richtext/XLSDocConverter.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"
#include "workbook/richtext/RTDocDocument.h"

namespace xls::test {
namespace {

// A font of the book's style sheet, found or added.
TXc12Font* DocConvFont(TXLSWorksheet& AWs, const std::u16string& AName, double ASize, bool ABold, bool AItalic,
                       TXc12Underline AUnderline, uint32_t ARGB) {
  auto font = test::MakeRichTextFont(AName, ASize, ABold, AItalic, ARGB, AUnderline);
  return FindOrAddPart(AWs.Manager()->StyleSheet().Fonts(), *font);
}

TXc12XF& DocConvXF(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  return *AWs.Manager()->StyleSheet().XFs().Items(AWs.CellFormatIndex(ACol, ARow));
}

// The font runs of a text cell's shared string.
TXc12DynFontRunArray DocConvCellRuns(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  TXLSCellMMU& cells = AWs.Xc12Sheet()->Cells();
  const TXLSCellItem cell = cells.FindCell(ACol, ARow);
  if (cell.Data == nullptr || cells.CellType(cell) != xctString) return {};
  return TXc12DataSST::GetFontRuns(cells.SST()->Items(cells.GetStringSST(cell)));
}

class DocConverter : public ::testing::Test {
protected:
  TXLSWorksheet& Ws() { return *FBook[0]; }
  TXc12Manager* Manager() { return Ws().Manager(); }
  void ToDoc(const std::u16string& AText, const TXc12DynFontRunArray& ARuns) {
    FontRunsToDoc(Manager(), &Ws(), &Ws().Columns(), &FDoc, static_cast<int32_t>(ARuns.size()), ARuns.data(), AText,
                  &Ws().Rows());
  }
  TXc12DynFontRunArray FontRuns() {
    TXc12DynFontRunArray runs;
    DocToFontRuns(Manager(), &FDoc, &Ws(), runs, &Ws().Rows(), &Ws().Columns());
    return runs;
  }
  void ToSheet(int32_t ACol, int32_t ARow, int32_t* AEndRow = nullptr) {
    DocToWorksheet(Manager(), &FDoc, &Ws(), ARow, ACol, &Ws().Rows(), &Ws().Columns());
    if (AEndRow) *AEndRow = ARow;
  }
  // A body paragraph of runs: each text with CHPX when a font name is given.
  TRTDocLogPara* AddPara(const std::vector<std::pair<std::u16string, std::u16string>>& ARuns,
                         TRTDocLogParas* AParas = nullptr) {
    TRTDocLogPara* para = (AParas ? AParas : FDoc.Paras())->AppendPara();
    for (const auto& [text, font] : ARuns) {
      TRTDocCharRun* run = para->Runs()->Add(text);
      if (!font.empty()) run->AddCHPX()->SetFontName(font);
    }
    return para;
  }

  TXLSSpreadsheet FBook;
  TRTDocLogDocEditor FDoc;
};

// ---- Cell to document ----------------------------------------------------------------------------

TEST_F(DocConverter, CellTextBecomesOneParagraphSplitByItsRuns) {
  TXc12Font* bold = DocConvFont(Ws(), u"Calibri", 11, true, false, xulNone, 0xFF0000);
  TXc12Font* italic = DocConvFont(Ws(), u"Courier New", 14.5, false, true, xulDouble, 0x0000FF);
  struct TCase {
    const char* Name;
    std::u16string Text;
    TXc12DynFontRunArray Runs;
    std::vector<std::u16string> Texts;  // the paragraph's runs
    std::vector<bool> WithCHPX;
  } cases[] = {
      {"no runs", u"plain", {}, {u"plain"}, {false}},
      {"empty text", u"", {}, {}, {}},
      {"first run at 3", u"abcdefgh", {{3, bold}}, {u"abc", u"defgh"}, {false, true}},
      {"runs from 0", u"abcdefgh", {{0, bold}, {5, italic}}, {u"abcde", u"fgh"}, {true, true}},
      {"a run past the end is empty", u"abc", {{1, bold}, {9, italic}}, {u"a", u"bc", u""}, {false, true, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FDoc.Clear();
    ToDoc(c.Text, c.Runs);
    ASSERT_EQ(FDoc.Paras()->Count(), 1);
    TRTDocCharRuns* runs = FDoc.Paras()->GetPara(0)->Runs();
    ASSERT_EQ(runs->Count(), static_cast<int32_t>(c.Texts.size()));
    for (int32_t i = 0; i < runs->Count(); ++i) {
      EXPECT_EQ(U8(runs->GetItems(i)->Text()), U8(c.Texts[i])) << i;
      EXPECT_EQ(runs->GetItems(i)->CHPX() != nullptr, c.WithCHPX[i]) << i;
    }
    EXPECT_EQ(U8(FDoc.PlainText()), U8(c.Text));
  }
  // The mapped properties of the two fonts.
  FDoc.Clear();
  ToDoc(u"abcdefgh", {{0, bold}, {5, italic}});
  const TRTDocCHP& b = *FDoc.Paras()->GetPara(0)->Runs()->GetItems(0)->CHPX();
  EXPECT_EQ(U8(b.FontName()), "Calibri");
  EXPECT_EQ(b.Size(), 11);
  EXPECT_TRUE(b.Bold());
  EXPECT_FALSE(b.Italic());
  EXPECT_EQ(b.Underline(), axcuNone);
  EXPECT_EQ(b.Color(), 0xFF0000u);
  const TRTDocCHP& i = *FDoc.Paras()->GetPara(0)->Runs()->GetItems(1)->CHPX();
  EXPECT_EQ(U8(i.FontName()), "Courier New");
  EXPECT_EQ(i.Size(), 14.5);
  EXPECT_FALSE(i.Bold());
  EXPECT_TRUE(i.Italic());
  EXPECT_EQ(i.Underline(), axcuDouble);
  EXPECT_EQ(i.Color(), 0x0000FFu);
}

TEST_F(DocConverter, FontAndCharacterPropertiesMapBothWays) {
  struct TCase {
    TXc12Underline Font;
    TRTDocChpUnderline CHP;
    TXc12Underline Back;
  } cases[] = {
      {xulNone, axcuNone, xulNone},
      {xulSingle, axcuSingle, xulSingle},
      {xulSingleAccount, axcuSingle, xulSingle},
      {xulDouble, axcuDouble, xulDouble},
      {xulDoubleAccount, axcuDouble, xulDouble},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Font));
    TRTDocLogDocEditor doc;
    TRTDocCHP* chp = doc.Paras()->AppendPara()->Runs()->Add(u"x")->AddCHPX();
    TXc12Font font;
    font.SetName(u"Arial");
    font.SetSize(10);
    font.SetUnderline(c.Font);
    TXLSDocConverter::FontToCHP(*Manager(), font, *chp);
    EXPECT_EQ(chp->Underline(), c.CHP);
    TXc12Font back;
    TXLSDocConverter::CHPToFont(*chp, back);
    EXPECT_EQ(back.Underline(), c.Back);
  }
  // Other underline kinds of a document read as single underline; an
  // automatic colour becomes black; a CHP without its own name or size
  // takes the master's, else Arial 10.
  TRTDocLogDocEditor doc;
  TRTDocCHP* chp = doc.Paras()->AppendPara()->Runs()->Add(u"x")->AddCHPX();
  chp->SetUnderline(axcuWave);
  TXc12Font font;
  TXLSDocConverter::CHPToFont(*chp, font);
  EXPECT_EQ(font.Underline(), xulSingle);
  EXPECT_EQ(U8(font.Name()), "Arial");
  EXPECT_EQ(font.Size(), 10);
  doc.MasterCHP()->SetFontName(u"Courier");
  doc.MasterCHP()->SetSize(9);
  TXLSDocConverter::CHPToFont(*chp, font);
  EXPECT_EQ(U8(font.Name()), "Courier");
  EXPECT_EQ(font.Size(), 9);
  TXc12Font automatic;
  automatic.SetName(u"Arial");
  automatic.SetSize(10);
  TXLSDocConverter::FontToCHP(*Manager(), automatic, *chp);
  EXPECT_EQ(chp->Color(), 0u);
}

// ---- Document to font runs -------------------------------------------------------------------------

TEST_F(DocConverter, FirstParagraphGivesFontRunsOfTheStyleSheet) {
  // Leading runs without CHPX give no run; a tab and a line break take one
  // character each (TAB and LF of the cell text).
  TRTDocLogPara* para = AddPara({{u"ab", u""}, {u"cd", u""}, {u"ef", u"Verdana"}});
  para->Runs()->AddTab();
  para->Runs()->AddBreak(acrbtLineBreak);
  para->Runs()->Add(u"gh")->AddCHPX()->SetBold(true);
  para->Runs()->Add(u"ij")->AddCHPX()->SetBold(true);  // the same font: no run of its own
  AddPara({{u"second", u"Tahoma"}});  // not the first paragraph
  const TXc12DynFontRunArray runs = FontRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Index, 4);
  EXPECT_EQ(U8(runs[0].Font->Name()), "Verdana");
  EXPECT_EQ(runs[1].Index, 8);
  EXPECT_EQ(U8(runs[1].Font->Name()), "Arial");
  EXPECT_TRUE(runs[1].Font->Style().Contains(xfsBold));

  // The same properties find the same font, one more use each time.
  TXc12Fonts& fonts = Manager()->StyleSheet().Fonts();
  const int32_t count = fonts.Count();
  const int32_t uses = runs[0].Font->RefCount();
  const TXc12DynFontRunArray again = FontRuns();
  EXPECT_EQ(again[0].Font, runs[0].Font);
  EXPECT_EQ(fonts.Count(), count);
  EXPECT_EQ(runs[0].Font->RefCount(), uses + 1);
}

TEST_F(DocConverter, CellTextOfADocument) {
  struct TCase {
    const char* Name;
    std::vector<std::u16string> Paras;  // one run each; "\t" and "\n" alone are a tab and a break run
    std::u16string Text;
  } cases[] = {
      {"empty", {}, u""},
      {"closing paragraph end left out", {u"abc\r"}, u"abc"},
      {"inner paragraph ends become LF", {u"a\rb\r\rc\r"}, u"a\nb\n\nc"},
      {"tab and break runs", {u"a", u"\t", u"b", u"\n", u"c"}, u"a\tb\nc"},
      {"one closing end only", {u"a\r\r"}, u"a\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FDoc.Clear();
    if (!c.Paras.empty()) {
      TRTDocLogPara* para = FDoc.Paras()->AppendPara();
      for (const std::u16string& text : c.Paras) {
        if (text == u"\t") para->Runs()->AddTab();
        else if (text == u"\n") para->Runs()->AddBreak(acrbtLineBreak);
        else para->Runs()->Add(text);
      }
    }
    TXLSDocConverter converter(Manager(), &FDoc, &Ws().Rows(), &Ws().Columns(), &Ws());
    EXPECT_EQ(U8(converter.CellText()), U8(c.Text));
  }
}

TEST_F(DocConverter, ParagraphEndsInsideAParagraphGiveRowsOfTheirOwn) {
  // As RTF reads: the body between tables is one paragraph, its paragraph
  // ends are CR characters.
  TRTDocLogPara* para = AddPara({{u"12.5\rtr", u""}, {u"ue\r", u""}, {u"x ", u""}, {u"bold\r\rlast\r", u"Verdana"}});
  (void)para;
  int32_t end = 0;
  ToSheet(0, 0, &end);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(Ws().AsFloat(0, 0), 12.5);
  EXPECT_EQ(Ws().CellType(0, 1), xctString) << "two runs make a formatted string";
  EXPECT_EQ(U8(Ws().AsString(0, 1)), "true");
  EXPECT_EQ(U8(Ws().AsString(0, 2)), "x bold");
  ASSERT_EQ(DocConvCellRuns(Ws(), 0, 2).size(), 1u);
  EXPECT_EQ(DocConvCellRuns(Ws(), 0, 2)[0].Index, 2);
  EXPECT_TRUE(Ws().AsEmpty(0, 3)) << "an empty paragraph leaves its row empty";
  EXPECT_EQ(U8(Ws().AsString(0, 4)), "last");
  EXPECT_EQ(U8(DocConvXF(Ws(), 0, 4).Font()->Name()), "Verdana");
}

TEST_F(DocConverter, FontRunsOfEmptyDocumentsAndTables) {
  EXPECT_TRUE(FontRuns().empty());
  FDoc.Paras()->AddTable();
  AddPara({{u"x", u"Arial"}});
  try {
    FontRuns();
    FAIL() << "a table first must raise";
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), "Item is not para");
  }
}

// ---- Document to cells ---------------------------------------------------------------------------

TEST_F(DocConverter, SingleRunParagraphsBecomeTypedValues) {
  struct TCase {
    std::u16string Text;
    TXLSCellType Type;
    double Number;       // for numbers
    int32_t NumFmt;      // the cell's number format
  } cases[] = {
      {u"12.5", xctFloat, 12.5, 0},
      {u"-3e2", xctFloat, -300, 0},
      {u"true", xctBoolean, 1, 0},
      {u"False", xctBoolean, 0, 0},
      {u"abc", xctString, 0, 0},
      {u"12,5", xctString, 0, 0},
      {u"1/2/2024", xctFloat, 45293, 14},
      {u"13:30", xctFloat, 13.5 / 24, 20},
      {u"2024-01-02 06:00", xctFloat, 45293.25, 22},
      {u"4 PM", xctFloat, 16.0 / 24, 20},
      {u"25:00", xctFloat, 25.0 / 24, 46},
  };
  for (const TCase& c : cases) AddPara({{c.Text, u""}});
  int32_t end = 0;
  ToSheet(2, 5, &end);
  EXPECT_EQ(end, 5 + static_cast<int32_t>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    const int32_t row = 5 + static_cast<int32_t>(i);
    SCOPED_TRACE(U8(c.Text));
    EXPECT_EQ(Ws().CellType(2, row), c.Type);
    if (c.Type == xctFloat) {
      EXPECT_NEAR(Ws().AsFloat(2, row), c.Number, 1e-9);
    }
    if (c.Type == xctBoolean) {
      EXPECT_EQ(Ws().AsBoolean(2, row), c.Number != 0);
    }
    if (c.Type == xctString) {
      EXPECT_EQ(U8(Ws().AsString(2, row)), U8(c.Text));
    }
    EXPECT_EQ(DocConvXF(Ws(), 2, row).NumFmt()->Index(), c.NumFmt);
  }
}

TEST_F(DocConverter, DecimalSeparatorComesFromTheWorkbook) {
  TXLSSpreadsheet french(TFormatSettings::French());
  TRTDocLogDocEditor doc;
  doc.Paras()->AppendPara()->Runs()->Add(u"12,5");
  doc.Paras()->AppendPara()->Runs()->Add(u"12.5");
  int32_t col = 0, row = 0;
  DocToWorksheet(french[0]->Manager(), &doc, french[0], row, col, &french[0]->Rows(), &french[0]->Columns());
  EXPECT_EQ(french[0]->CellType(0, 0), xctFloat);
  EXPECT_EQ(french[0]->AsFloat(0, 0), 12.5);
  EXPECT_EQ(french[0]->CellType(0, 1), xctString);
}

TEST_F(DocConverter, RunPropertiesReachTheCell) {
  // One run with properties: its font becomes the cell's font.
  TRTDocCHP* chp = FDoc.Paras()->AppendPara()->Runs()->Add(u"bold text")->AddCHPX();
  chp->SetFontName(u"Georgia");
  chp->SetBold(true);
  chp->SetSize(16);
  chp->SetColor(0x00FF00);
  // Several runs: a formatted string, whose text without properties after
  // a run is in the cell's own font.
  AddPara({{u"plain ", u""}, {u"Verdana", u"Verdana"}, {u" tail", u""}});
  // No runs: nothing is stored, the row is left empty.
  FDoc.Paras()->AppendPara();
  AddPara({{u"last", u""}});
  int32_t end = 0;
  ToSheet(0, 0, &end);
  EXPECT_EQ(end, 4);

  const TXc12Font* font = DocConvXF(Ws(), 0, 0).Font();
  EXPECT_EQ(U8(font->Name()), "Georgia");
  EXPECT_TRUE(font->Style().Contains(xfsBold));
  EXPECT_EQ(font->Size(), 16);
  EXPECT_TRUE(Xc12ColorIsRGBValue(font->Color(), 0x00FF00));
  EXPECT_GT(Ws().Rows()[0].Height(), 300) << "the row grows to the applied font";

  EXPECT_EQ(U8(Ws().AsString(0, 1)), "plain Verdana tail");
  const TXc12DynFontRunArray runs = DocConvCellRuns(Ws(), 0, 1);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Index, 6);
  EXPECT_EQ(U8(runs[0].Font->Name()), "Verdana");
  EXPECT_EQ(runs[1].Index, 13);
  EXPECT_EQ(runs[1].Font, DocConvXF(Ws(), 0, 1).Font());
  EXPECT_EQ(Ws().CellFormatIndex(0, 1), 0);
  EXPECT_TRUE(Ws().AsEmpty(0, 2));
  EXPECT_EQ(U8(Ws().AsString(0, 3)), "last");
}

TEST_F(DocConverter, TableFillsABlockAndWidensNarrowColumns) {
  Ws().Columns()[3].SetWidthPt(200);  // wider than the table asks
  const double narrow = Ws().Columns()[2].WidthPt();
  AddPara({{u"title", u""}});
  TRTDocTable* table = FDoc.Paras()->AddTable();
  const std::u16string texts[2][2] = {{u"a1", u"b1"}, {u"7", u"b2"}};
  for (int r = 0; r < 2; ++r) {
    TRTDocTableRow* row = table->Add();
    for (int c = 0; c < 2; ++c) {
      TRTDocTableCell* cell = row->Add();
      cell->SetWidth(c == 0 ? 120 : 60);
      AddPara({{texts[r][c], u""}}, cell->Paras());
    }
  }
  // A second paragraph in a cell is another line of that cell; a nested
  // table is left out.
  TRTDocTableCell* last = table->LastCell();
  AddPara({{u"more", u""}}, last->Paras());
  last->Paras()->AddTable()->Add()->Add();
  AddPara({{u"after", u""}});
  int32_t end = 0;
  ToSheet(2, 0, &end);
  EXPECT_EQ(end, 4);
  EXPECT_EQ(U8(Ws().AsString(2, 0)), "title");
  EXPECT_EQ(U8(Ws().AsString(2, 1)), "a1");
  EXPECT_EQ(U8(Ws().AsString(3, 1)), "b1");
  EXPECT_EQ(Ws().CellType(2, 2), xctFloat);
  EXPECT_EQ(U8(Ws().AsString(3, 2)), "b2\r\nmore");
  EXPECT_TRUE(DocConvXF(Ws(), 3, 2).Alignment().Options().Contains(foWrapText));
  EXPECT_EQ(U8(Ws().AsString(2, 3)), "after");
  EXPECT_GT(narrow, 0);
  EXPECT_NEAR(Ws().Columns()[2].WidthPt(), 120, 8) << "widened to the cell width";
  EXPECT_NEAR(Ws().Columns()[3].WidthPt(), 200, 8) << "a wider column stays";
}

TEST_F(DocConverter, ParagraphsOntoCellsWithValuesAreAppendedWithWrap) {
  Ws().SetAsString(0, 1, u"existing");
  Ws().SetAsFloat(0, 2, 5);
  AddPara({{u"first", u""}});
  AddPara({{u"second", u""}, {u" half", u"Verdana"}});
  AddPara({{u"third", u""}});
  int32_t end = 0;
  ToSheet(0, 1, &end);
  // The row does not move on from a cell that holds a value.
  EXPECT_EQ(end, 1);
  EXPECT_EQ(U8(Ws().AsString(0, 1)), "existing\r\nfirst\r\nsecond half\r\nthird");
  EXPECT_TRUE(DocConvXF(Ws(), 0, 1).Alignment().Options().Contains(foWrapText));
  EXPECT_EQ(Ws().AsFloat(0, 2), 5) << "the next row is not reached";
  // A number stays in front as its text; a formatted string keeps its runs.
  FDoc.Clear();
  AddPara({{u"x", u""}});
  ToSheet(0, 2);
  EXPECT_EQ(U8(Ws().AsString(0, 2)), "5\r\nx");
  FDoc.Clear();
  AddPara({{u"ab", u""}, {u"cd", u"Verdana"}});
  ToSheet(0, 4);
  const TXc12DynFontRunArray before = DocConvCellRuns(Ws(), 0, 4);
  ASSERT_EQ(before.size(), 1u);
  FDoc.Clear();
  AddPara({{u"ef", u""}});
  ToSheet(0, 4);
  EXPECT_EQ(U8(Ws().AsString(0, 4)), "abcd\r\nef");
  // The appended line is in the cell's own font, not in the last run's.
  const TXc12DynFontRunArray after = DocConvCellRuns(Ws(), 0, 4);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].Index, 2);
  EXPECT_EQ(after[0].Font, before[0].Font);
  EXPECT_EQ(after[1].Index, 6);
  EXPECT_EQ(after[1].Font, DocConvXF(Ws(), 0, 4).Font());
}

TEST_F(DocConverter, BlankFormattedCellKeepsItsFormat) {
  // The cell's own format stays under a typed value and outside the runs.
  TXc12XFEditor& editor = Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetNumberFormat(u"0.000");
  TXc12XF* xf = editor.EndEdit();
  Ws().Xc12Sheet()->Cells().StoreBlank(0, 0, xf->Index());
  Ws().Xc12Sheet()->Cells().StoreBlank(1, 0, xf->Index());
  AddPara({{u"1.5", u""}});
  int32_t end = 0;
  ToSheet(0, 0, &end);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(Ws().AsFloat(0, 0), 1.5);
  EXPECT_EQ(Ws().CellFormatIndex(0, 0), xf->Index());
  FDoc.Clear();
  AddPara({{u"ab", u""}, {u"cd", u"Verdana"}});
  ToSheet(1, 0);
  EXPECT_EQ(U8(Ws().AsString(1, 0)), "abcd");
  EXPECT_EQ(Ws().CellFormatIndex(1, 0), xf->Index());
  EXPECT_EQ(DocConvCellRuns(Ws(), 1, 0).size(), 1u);
}

}  // namespace
}  // namespace xls::test
