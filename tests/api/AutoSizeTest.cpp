// Automatic row heights and column widths with the deterministic canvas,
// whose measures are fixed: Calibri 11 is 17 pixels high with an internal
// leading of 2 and an average width of 7, "a" is 8 pixels wide, a space 4;
// Arial 14 is 21 high.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/TextCanvas.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbook.h"

namespace xls {
namespace {

using test::MessageOf;

class TAutoSize : public ::testing::Test {
protected:
  void SetUp() override { SelectTextCanvasBackend(TTextCanvasBackend::Deterministic); }
  TXLSWorksheet& Sheet() { return *Book[0]; }
  // Formats the cell through the workbook's formatting command.
  void Format(int32_t ACol, int32_t ARow, const std::function<void(TXLSCmdFormat&)>& AChange) {
    TXLSCmdFormat& cmd = Sheet().Owner()->CmdFormat();
    cmd.BeginEdit(&Sheet());
    AChange(cmd);
    cmd.Apply(ACol, ARow);
  }
  void Text(int32_t ACol, int32_t ARow, const std::u16string& AText, bool AWrap = false) {
    Sheet().SetAsString(ACol, ARow, AText);
    if (AWrap) Format(ACol, ARow, [](TXLSCmdFormat& c) { c.Alignment().SetWrapText(true); });
  }
  TXLSSpreadsheet Book;
};

TEST_F(TAutoSize, RowHeightCountsTheLinesOfWrappedTextAndTakesTheTallestCell) {
  // pixels: lines * (17 + 2); twips at 96 pixels per inch: pixels * 15.
  const struct {
    std::u16string Text;
    bool Wrap;
    int32_t Twips;
  } cases[] = {
      {u"one\rtwo\rthree", true, 3 * 19 * 15},   // two CRs: three lines
      {u"one\r\ntwo", true, 2 * 19 * 15},        // CR LF is one break
      {u"one\ntwo\nthree\nfour", true, 4 * 19 * 15},
      {u"one\rtwo\rthree", false, 19 * 15},      // not wrapped: one line
      {u"plain", false, 19 * 15},
  };
  int32_t row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row);
    Text(0, row, c.Text, c.Wrap);
    EXPECT_TRUE(Sheet().AutoHeightRow(row, 0, 8190));
    EXPECT_EQ(Sheet().Rows()[row].Height(), c.Twips);
    // Measured again: the stored height is the measured one, nothing changes.
    EXPECT_FALSE(Sheet().AutoHeightRow(row, 0, 8190));
    ++row;
  }
  // The tallest cell of the row wins: Arial 14 (21 + 2 pixels) over Calibri 11.
  Text(0, 10, u"small");
  Text(3, 10, u"big");
  Format(3, 10, [](TXLSCmdFormat& c) {
    c.Font().SetName(u"Arial");
    c.Font().SetSize(14);
  });
  EXPECT_TRUE(Sheet().AutoHeightRow(10, 0, 8190));
  EXPECT_EQ(Sheet().Rows()[10].Height(), 23 * 15);
  // A number counts one line of its font too.
  Sheet().SetAsFloat(0, 11, 12.5);
  EXPECT_TRUE(Sheet().AutoHeightRow(11, 0, 8190));
  EXPECT_EQ(Sheet().Rows()[11].Height(), 19 * 15);
}

TEST_F(TAutoSize, RowHeightOfAFormattedTextCellIsLaidOutRunByRun) {
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  TScreenFont big;
  big.Name = u"Calibri";
  big.Size = 28;
  canvas->SetFont(big);
  const int32_t bigHeight = canvas->Metrics().Height;
  ASSERT_GT(bigHeight, 19);

  // One line in a wide column: the tallest run's font gives the height,
  // not the cell's own Calibri 11.
  Sheet().Columns().Items(0).SetPixelWidth(600);
  Sheet().SetAsSimpleTags(0, 0, u"small <s:28>BIG");
  EXPECT_TRUE(Sheet().AutoHeightRow(0, 0, INT_MAX));
  EXPECT_EQ(Sheet().Rows().Items(0).Height(), bigHeight * 15);

  // In a narrow column the painter wraps the words onto rows of their own.
  Sheet().Columns().Items(1).SetPixelWidth(20);
  Sheet().SetAsSimpleTags(1, 1, u"<s:28>BIG BIG");
  EXPECT_TRUE(Sheet().AutoHeightRow(1, 0, INT_MAX));
  EXPECT_GE(Sheet().Rows().Items(1).Height(), 2 * bigHeight * 15);
}

TEST_F(TAutoSize, RowHeightOfVerticalTextIsItsWidthAndIsClamped) {
  // Rotated 90: "aaaa" is 32 pixels wide, + twice the internal leading.
  Text(0, 0, u"aaaa");
  Format(0, 0, [](TXLSCmdFormat& c) { c.Alignment().SetRotation(90); });
  EXPECT_TRUE(Sheet().AutoHeightRow(0, 0, 8190));
  EXPECT_EQ(Sheet().Rows()[0].Height(), 36 * 15);
  // Clamped to the bounds given.
  Text(0, 1, u"x");
  EXPECT_TRUE(Sheet().AutoHeightRow(1, 400, 8190));
  EXPECT_EQ(Sheet().Rows()[1].Height(), 400);
  Text(0, 2, u"a\nb\nc", true);
  EXPECT_TRUE(Sheet().AutoHeightRow(2, 0, 500));
  EXPECT_EQ(Sheet().Rows()[2].Height(), 500);
  EXPECT_FALSE(Sheet().AutoHeightRow(2, 0, 500));
}

TEST_F(TAutoSize, RowsWithoutCellsAreLeftAloneAndRangesAnswerAnyChange) {
  EXPECT_FALSE(Sheet().AutoHeightRow(7, 0, 8190));
  EXPECT_FALSE(Sheet().Rows()[7].Assigned());
  Text(0, 3, u"a\nb", true);
  Text(0, 5, u"plain");
  EXPECT_TRUE(Sheet().AutoHeightRows(6, 0, 0, 8190));  // bounds in either order
  EXPECT_EQ(Sheet().Rows()[3].Height(), 2 * 19 * 15);
  EXPECT_EQ(Sheet().Rows()[5].Height(), 19 * 15);
  EXPECT_FALSE(Sheet().Rows()[4].Assigned());
  EXPECT_FALSE(Sheet().AutoHeightRows(0, 6, 0, 8190));
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AutoHeightRow(-1, 0, 8190); }), "Invalid row");
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AutoHeightRows(0, 1048576, 0, 8190); }), "Invalid row");
}

TEST_F(TAutoSize, ColumnWidthIsTheWidestTextWithItsMargins) {
  // "aaaa" 32 + average 7 + 5.
  Text(1, 0, u"aaaa");
  Text(1, 3, u"aa");
  EXPECT_EQ(Sheet().AutoWidthCol(1, 0, INT_MAX), 44);
  EXPECT_EQ(Sheet().Columns()[1].Width(), 6 * 256);  // (44 - 5) / 7 characters, rounded
  // Right alignment adds one average width, an indent of 2 two of them.
  Text(2, 0, u"aaaa");
  Format(2, 0, [](TXLSCmdFormat& c) { c.Alignment().SetHorizontal(chaRight); });
  EXPECT_EQ(Sheet().AutoWidthCol(2, 0, INT_MAX), 51);
  Text(3, 0, u"aaaa");
  Format(3, 0, [](TXLSCmdFormat& c) { c.Alignment().SetIndent(2); });
  EXPECT_EQ(Sheet().AutoWidthCol(3, 0, INT_MAX), 58);
  // Wrapped text is laid out in the column's width: its widest line counts.
  Sheet().Columns()[4].SetPixelWidth(40);
  Text(4, 0, u"aaa aaa aaa", true);
  EXPECT_EQ(Sheet().AutoWidthCol(4, 0, INT_MAX), 24 + 12);
  // The greatest width is answered; the one set is clamped.
  Text(5, 0, u"aaaaaaaaaaaaaaaaaaaa");  // 160
  EXPECT_EQ(Sheet().AutoWidthCol(5, 0, 60), 172);
  EXPECT_EQ(Sheet().Columns()[5].Width(), 8 * 256);
  // Numbers are measured as their number format shows them.
  Sheet().SetAsFloat(6, 0, 1234.5);
  EXPECT_EQ(Sheet().AutoWidthCol(6, 0, INT_MAX), 5 * 7 + 4 + 12);  // "1234.5": five digits, "." 4
}

TEST_F(TAutoSize, ColumnWidthIgnoresMergedCellsAndLeavesEmptyColumnsAlone) {
  Sheet().Columns()[0].SetWidth(3000);
  EXPECT_EQ(Sheet().AutoWidthCol(0, 0, INT_MAX), 0);
  EXPECT_EQ(Sheet().Columns()[0].Width(), 3000);
  // A blank cell has nothing to measure either.
  Sheet().SetAsBlank(0, 4);
  EXPECT_EQ(Sheet().AutoWidthCol(0, 0, INT_MAX), 0);
  EXPECT_EQ(Sheet().Columns()[0].Width(), 3000);
  // The long text lies in a merged area and is not measured.
  Text(0, 0, u"a very long text that spans the merged cells");
  ASSERT_TRUE(Sheet().MergeCells(0, 0, 2, 0));
  Text(0, 1, u"aaaa");
  EXPECT_EQ(Sheet().AutoWidthCol(0, 0, INT_MAX), 44);
  // The range form and the range object of the pivot layout size the same way.
  Text(7, 0, u"aaaa");
  Text(8, 0, u"aa");
  Sheet().AutoWidthCols(8, 7, 0, INT_MAX);
  EXPECT_EQ(Sheet().Columns()[7].Width(), 6 * 256);
  EXPECT_EQ(Sheet().Columns()[8].Width(), 3 * 256);  // 28 pixels
  Text(9, 0, u"aaaa");
  Sheet().CreateRelativeCells()->AutoWidthCol(9);
  EXPECT_EQ(Sheet().Columns()[9].Width(), 6 * 256);
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AutoWidthCol(16384, 0, INT_MAX); }), "Invalid columns");
}

TEST_F(TAutoSize, SizingOneCell) {
  // Absent and blank cells change nothing.
  Sheet().AutoSizeCell(0, 0, true, true);
  Sheet().SetAsBlank(0, 1);
  Sheet().AutoSizeCell(0, 1, true, true);
  EXPECT_FALSE(Sheet().Columns().Find(0));
  EXPECT_FALSE(Sheet().Rows()[0].Assigned());
  EXPECT_EQ(Sheet().Rows()[1].Height(), 300);
  // "aaaa" 32 + twice the leading 2 = 36 pixels = 36 / 7 widths of "0";
  // the row the font's height + 1.
  Text(2, 2, u"aaaa");
  Sheet().AutoSizeCell(2, 2, true, false);
  EXPECT_EQ(Sheet().Columns()[2].Width(), 1317);
  EXPECT_EQ(Sheet().Rows()[2].Height(), 300);
  Sheet().AutoSizeCell(2, 2, false, true);
  EXPECT_EQ(Sheet().Rows()[2].Height(), 18 * 15);
  // Right-aligned: one more leading.
  Text(3, 3, u"aaaa");
  Format(3, 3, [](TXLSCmdFormat& c) { c.Alignment().SetHorizontal(chaRight); });
  Sheet().AutoSizeCell(3, 3, true, false);
  EXPECT_EQ(Sheet().Columns()[3].Width(), 1390);  // 38 / 7 * 256, rounded
  // A text too wide for any column gets the widest.
  Text(4, 4, std::u16string(5000, u'm'));
  Sheet().AutoSizeCell(4, 4, true, true);
  EXPECT_EQ(Sheet().Columns()[4].Width(), TXLSColumns::MaxWidth);
}

}  // namespace
}  // namespace xls
