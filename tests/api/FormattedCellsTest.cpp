// Formatting one stored cell or one column through the shared accessors:
// a change reaches that object only, shared formats and fonts stay as they
// are, use counts follow, and the read-only view answers the default format
// for a missing cell.

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

class TFormattedCells : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSCellMMU& Cells() { return Sheet().Xc12Sheet()->Cells(); }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  TXc12XF& XFOf(int32_t ACol, int32_t ARow) { return *Styles().XFs().Items(Cells().GetStyle(ACol, ARow)); }
  TXLSSpreadsheet Book;
};

TEST_F(TFormattedCells, AMissingCellHasNoAccessorAndTheDefaultView) {
  EXPECT_EQ(Sheet().Cell(3, 3), nullptr);
  EXPECT_EQ(Sheet().CellFormat(3, 3).XF(), Styles().XFs().DefaultXF());
  EXPECT_EQ(Cells().FindCell(3, 3).Data, nullptr);
}

TEST_F(TFormattedCells, ANumberFormatChangesOnlyThatCellAndIsReused) {
  Sheet().SetAsFloat(3, 3, 1.5);
  Sheet().SetAsFloat(4, 3, 2.5);
  Sheet().SetAsFloat(5, 3, 3.5);
  Sheet().Cell(3, 3)->SetNumberFormat(u"0.00");
  EXPECT_EQ(XFOf(3, 3).NumFmt()->Value(), u"0.00");
  EXPECT_EQ(Cells().GetStyle(4, 3), 0);
  Sheet().Cell(5, 3)->SetNumberFormat(u"0.00");
  EXPECT_EQ(Cells().GetStyle(5, 3), Cells().GetStyle(3, 3));
  EXPECT_EQ(XFOf(3, 3).RefCount(), 2);
  EXPECT_EQ(Sheet().CellFormat(5, 3).NumberFormat(), u"0.00");
  EXPECT_EQ(Sheet().Cell(5, 3)->NumberFormat(), u"0.00");
}

TEST_F(TFormattedCells, DefaultFormatOnASharedFormatLeavesTheOtherCellAlone) {
  Sheet().SetAsFloat(0, 0, 1);
  Sheet().SetAsFloat(1, 0, 2);
  Sheet().Cell(0, 0)->SetFontStyle({xfsBold});
  Sheet().Cell(1, 0)->SetFontStyle({xfsBold});
  TXc12XF& bold = XFOf(0, 0);
  ASSERT_EQ(&XFOf(1, 0), &bold);
  ASSERT_EQ(bold.RefCount(), 2);
  Sheet().Cell(0, 0)->SetDefaultFormat();
  EXPECT_EQ(Cells().GetStyle(0, 0), 0);
  EXPECT_EQ(&XFOf(1, 0), &bold);
  EXPECT_EQ(bold.RefCount(), 1);
  EXPECT_FALSE(Sheet().Cell(0, 0)->IsFormatted());
  EXPECT_TRUE(Sheet().Cell(1, 0)->IsFormatted());
}

TEST_F(TFormattedCells, AThemeFontColourLeavesTheSharedFontAlone) {
  Sheet().SetAsFloat(0, 0, 1);
  Sheet().SetAsFloat(1, 0, 2);
  TXc12Font* shared = Styles().Fonts().DefaultFont();
  const TXc12Color before = shared->Color();
  Sheet().Cell(0, 0)->SetFontColorXc12(ThemeToXc12Color(Styles().Palette(), cscAccent2, 0.4));
  EXPECT_EQ(XFOf(0, 0).Font()->Color().ColorType, exctTheme);
  EXPECT_EQ(XFOf(0, 0).Font()->Color().Theme, cscAccent2);
  EXPECT_TRUE(Xc12ColorsEqual(shared->Color(), before));
  EXPECT_EQ(Cells().GetStyle(1, 0), 0);
  // Everything else of the format is the old one's.
  EXPECT_EQ(XFOf(0, 0).Font()->Size(), shared->Size());
  EXPECT_EQ(XFOf(0, 0).Border(), Styles().XFs().DefaultXF()->Border());
}

TEST_F(TFormattedCells, PropertiesReadBackWhatTheyWrote) {
  Sheet().SetAsString(0, 0, u"x");
  TXLSCell& c = *Sheet().Cell(0, 0);
  c.SetHorizAlignment(chaCenter);
  c.SetWrapText(true);
  c.SetShrinkToFit(true);
  c.SetWrapText(false);
  c.SetFillPatternForeColorRGB(0x336699);
  c.SetBorderLeftStyle(cbsDashed);
  c.SetBorderLeftColorRGB(0xFF0000);
  c.SetBorderBottomColor(xcBlue);
  c.SetFontSize20(240);
  c.SetFontColor(0x00FF00);
  c.SetProtection({cpHidden});
  TXLSCell& d = *Sheet().Cell(0, 0);
  EXPECT_EQ(d.HorizAlignment(), chaCenter);
  EXPECT_FALSE(d.WrapText());
  EXPECT_TRUE(d.ShrinkToFit());
  EXPECT_EQ(d.CellColorRGB(), 0x336699u);
  EXPECT_EQ(d.FillPatternPattern(), efpSolid);
  EXPECT_EQ(d.BorderLeftStyle(), cbsDashed);
  EXPECT_EQ(d.BorderLeftColorRGB(), 0xFF0000u);
  EXPECT_EQ(d.BorderBottomColor(), xcBlue);
  EXPECT_EQ(d.FontSize(), 12.0);
  EXPECT_EQ(d.FontSize20(), 240);
  EXPECT_EQ(d.FontColor(), 0x00FF00u);
  EXPECT_EQ(d.Protection(), TXc12CellProtections{cpHidden});
  EXPECT_EQ(Sheet().CellFormat(0, 0).HorizAlignment(), chaCenter);
}

TEST_F(TFormattedCells, AColumnFormatGivesTheColumnARecordOfItsOwn) {
  TXLSColumns& cols = Sheet().Columns();
  cols[2].SetWidth(4000);
  cols[3].SetWidth(4000);
  cols[3].SetFontStyle({xfsItalic});
  EXPECT_TRUE(cols[3].FontStyle().Contains(xfsItalic));
  EXPECT_FALSE(cols[2].FontStyle().Contains(xfsItalic));
  EXPECT_EQ(cols[3].Width(), 4000);
  const TXc12XF* italic = cols[3].XF();
  EXPECT_EQ(italic->RefCount(), 1);
  cols[3].SetDefaultFormat();
  EXPECT_EQ(italic->RefCount(), 0);
  EXPECT_EQ(Sheet().Xc12Sheet()->Columns().Count(), 1) << "equal again, the records merge";
}

}  // namespace
}  // namespace xls
