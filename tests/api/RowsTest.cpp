// The row list of a sheet: heights and their units, when a row record is
// made, hiding, outline levels and the toggling of outline groups, and row
// formats with and without their cells.

#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::MessageOf;

class TRows : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSRows& Rows() { return Sheet().Rows(); }
  TXLSCellMMU& Cells() { return Sheet().Xc12Sheet()->Cells(); }
  // "h" for a hidden row, "." for a visible one, rows 0..ALast; "c" marks a
  // collapsed row that is visible, "C" a collapsed hidden one.
  std::string Visibility(int32_t ALast) {
    std::string s;
    for (int32_t r = 0; r <= ALast; ++r) {
      TXLSRow& row = Rows()[r];
      const bool hidden = row.Hidden(), collapsed = row.CollapsedOutline();
      s += collapsed ? (hidden ? 'C' : 'c') : (hidden ? 'h' : '.');
    }
    return s;
  }
  void Levels(std::initializer_list<std::pair<int32_t, int32_t>> ARowLevels) {
    for (const auto& [row, level] : ARowLevels) Rows()[row].SetOutlineLevel(level);
  }
  TXLSSpreadsheet Book;
};

TEST_F(TRows, HeightsMakeARecordOnlyWhenTheyDifferFromTheDefault) {
  TXLSRow& row = Rows()[5];
  row.SetHeight(300);
  EXPECT_FALSE(Rows()[5].Assigned());
  Rows()[5].SetHeight(400);
  EXPECT_TRUE(Rows()[5].Assigned());
  EXPECT_TRUE(Rows()[5].CustomHeight());
  EXPECT_EQ(Rows()[5].Height(), 400);
  Rows()[5].SetHeight(300);
  EXPECT_TRUE(Rows()[5].Assigned());
  EXPECT_FALSE(Rows()[5].CustomHeight());

  Rows()[5].SetHeightPt(12.5);
  EXPECT_EQ(Rows()[5].Height(), 250);
  EXPECT_DOUBLE_EQ(Rows()[5].HeightPt(), 12.5);
  Rows()[5].SetPixelHeight(20);  // 96 pixels per inch: 15 points
  EXPECT_EQ(Rows()[5].Height(), 300);
  EXPECT_EQ(Rows()[5].PixelHeight(), 20);
  EXPECT_EQ(Rows().DefaultPixelHeight(), 20);
  // Absurd heights are limited to what a row can take.
  Rows()[5].SetHeight(100000);
  EXPECT_EQ(Rows()[5].Height(), TXLSRow::MaxHeight);
  EXPECT_EQ(MessageOf<EXLSException>([&] { Rows()[1048576]; }), "Invalid row");
}

TEST_F(TRows, HidingAndLevelsOnRowsWithoutARecord) {
  Rows()[5].SetHidden(false);
  Rows()[5].SetOutlineLevel(-1);
  Rows()[5].SetCollapsedOutline(false);
  EXPECT_FALSE(Rows()[5].Assigned());
  EXPECT_EQ(Rows()[5].Height(), 300);
  EXPECT_EQ(Rows()[5].OutlineLevel(), 0);
  Rows()[5].SetOutlineLevel(0);
  EXPECT_TRUE(Rows()[5].Assigned());
  Rows()[6].SetHidden(true);
  EXPECT_TRUE(Rows()[6].Hidden());
}

TEST_F(TRows, ToggleGroupedCollapsesAndExpandsTheGroupAboveTheSummaryRow) {
  Levels({{1, 1}, {2, 1}, {3, 1}});
  Rows().ToggleGrouped(4);
  EXPECT_EQ(Visibility(4), ".hhhc");
  Rows().ToggleGrouped(4);
  EXPECT_EQ(Visibility(4), ".....");
  // Not a summary row: nothing.
  Rows().ToggleGrouped(1);
  Rows().ToggleGrouped(0);
  EXPECT_EQ(Visibility(4), ".....");
}

TEST_F(TRows, ExpandingAGroupLeavesACollapsedInnerGroupClosed) {
  Levels({{0, 1}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 1}});
  Rows().ToggleGrouped(3);  // the inner group: rows 1-2 hidden, row 3 collapsed
  Rows().ToggleGrouped(6);  // the outer group closed
  EXPECT_EQ(Visibility(6), "hhhChhc");
  Rows().ToggleGrouped(6);
  EXPECT_EQ(Visibility(6), ".hhc...");
}

TEST_F(TRows, ToggleGroupedAllHidesTheDeeperLevels) {
  Levels({{1, 1}, {2, 2}, {3, 2}, {4, 1}});
  Rows().ToggleGroupedAll(2);
  EXPECT_EQ(Visibility(5), "..hhc.");
  Rows().ToggleGroupedAll(1);
  EXPECT_EQ(Visibility(5), ".hhhCc");
}

TEST_F(TRows, ARowFormatReachesItsCellsOnlyWhenAsked) {
  Sheet().SetAsFloat(0, 2, 1);
  Sheet().SetAsFloat(4, 2, 2);
  Sheet().SetAsFloat(0, 3, 3);
  Sheet().SetAsFloat(4, 3, 4);
  Rows()[2].SetFontSize(16);
  const int32_t rowXF = Cells().FindRow(2)->Style();
  EXPECT_NE(rowXF, 0);
  EXPECT_EQ(Cells().GetStyle(0, 2), rowXF);
  EXPECT_EQ(Cells().GetStyle(4, 2), rowXF);

  Rows().SetApplyStyleOnCells(false);
  Rows()[3].SetFontSize(16);
  EXPECT_EQ(Cells().FindRow(3)->Style(), rowXF);
  EXPECT_EQ(Cells().GetStyle(0, 3), 0);
  EXPECT_EQ(Cells().GetStyle(4, 3), 0);
  // The row keeps its height and options.
  Rows()[3].SetHeight(500);
  Rows()[3].SetBorderTopStyle(cbsThin);
  EXPECT_EQ(Rows()[3].Height(), 500);
  EXPECT_EQ(Rows()[3].FontSize(), 16);
}

TEST_F(TRows, RowsBelowTheLastVisibleRowCountAsRowsWithoutARecord) {
  for (int32_t r = 65530; r <= 65535; ++r) Rows()[r].SetHidden(true);
  EXPECT_EQ(Rows().CalcLastVisibleRow(), 65529);
  EXPECT_FALSE(Rows()[65531].Assigned());
  Rows().Clear();
  EXPECT_TRUE(Rows()[65531].Assigned());
  Rows()[65535].SetHidden(false);
  EXPECT_EQ(Rows().CalcLastVisibleRow(), 1048575);
}

}  // namespace
}  // namespace xls
