// The selection of a sheet (areas, active cell, where a cell lies in it),
// the pane of a sheet view, and the formatting command applied to the
// selection: whole columns and rows become column and row formats.

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSSelection.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

TEST(Selection, ANewSelectionIsTheCellA1) {
  TXLSSelectedAreas s;
  ASSERT_EQ(s.Count(), 1);
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.ActiveCol(), 0);
  EXPECT_EQ(s.ActiveRow(), 0);
  EXPECT_EQ(s.First()->AsRect(), (TXLSCellArea{0, 0, 0, 0}));
  // Adding C4:F9 makes its first corner the active cell, column 2 and row 3.
  s.Add(2, 3, 5, 8);
  EXPECT_EQ(s.ActiveCol(), 2);
  EXPECT_EQ(s.ActiveRow(), 3);
  EXPECT_FALSE(s.CursorVisible());
  // CursorCell replaces both earlier areas with one single-cell area. The rectangle holds the two
  // bounds of one axis and then those of the other, hence 9, 9, 7, 7.
  s.CursorCell(7, 9);
  EXPECT_EQ(s.Count(), 1);
  EXPECT_EQ(s.Last()->AsRect(), (TXLSCellArea{9, 9, 7, 7}));
}

TEST(Selection, WhereACellLiesInTheSelection) {
  TXLSSelectedAreas s;
  s.Clear();
  s.Init(1, 1, 3, 3, 1, 1);  // B2:D4, active B2
  struct TCase {
    int32_t Col, Row;
    TSelectedAreaHit Area;
    TSelectedEdgeHits Edges;
  };
  // The active cell wins over the edge: B2 lies on the left and top edges but is reported as
  // sahActiveCell. A miss comes back with all four edges set and the same return value 0, so the
  // edges mean something only once the area result is known.
  const TCase cases[] = {
      {2, 2, sahInside, {}},
      {1, 2, sahEdge, {sehLeft}},
      {3, 3, sahEdge, {sehRight, sehBottom}},
      {1, 1, sahActiveCell, {sehLeft, sehTop}},
      {7, 7, sahNo, {sehLeft, sehTop, sehRight, sehBottom}},
  };
  for (const TCase& c : cases) {
    TSelectedEdgeHits edges;
    TSelectedAreaHit area = sahNo;
    EXPECT_EQ(s.CellInAreas(c.Col, c.Row, edges, area), 0) << c.Col << "," << c.Row;
    EXPECT_EQ(area, c.Area) << c.Col << "," << c.Row;
    EXPECT_EQ(edges, c.Edges) << c.Col << "," << c.Row;
  }
}

TEST(Selection, AreasGrowAndKnowWholeColumns) {
  TXLSSelectedArea a(1, 1, 3, 3);
  // Intersect widens the area to the box around both: from 1..3 and 0..1 it takes the smaller
  // start and the larger end, 0..3 on each axis.
  a.Intersect(0, 0, 1, 1);
  EXPECT_EQ(a.AsRect(), (TXLSCellArea{0, 3, 0, 3}));
  EXPECT_TRUE(a.Hit(3, 3));
  EXPECT_FALSE(a.Hit(4, 3));
  // Row 0 through the last row, 1048575, is what makes the area count as whole columns.
  a.SetArea(2, 0, 2, 1048575);
  EXPECT_TRUE(a.IsColumns());
}

TEST(Selection, PaneProperties) {
  TXc12Pane data;
  TXLSPane pane(data);
  pane.SetTopRow(5);
  EXPECT_EQ(data.YSplit(), 5);
  EXPECT_EQ(pane.TopRow(), 5);
  EXPECT_EQ(pane.LeftCol(), 0);  // the unset column of the top-left cell becomes the first
  pane.SetLeftCol(2);
  EXPECT_EQ(data.XSplit(), 2);
  EXPECT_EQ(pane.LeftCol(), 2);
  EXPECT_EQ(pane.TopRow(), 5);
  // Once the pane is frozen, setting ptNone has no effect and the type stays ptFrozen.
  pane.SetPaneType(ptFrozen);
  pane.SetPaneType(ptNone);
  EXPECT_EQ(pane.PaneType(), ptFrozen);
  pane.SetActivePane(apBottomLeft);
  EXPECT_EQ(data.ActivePane(), x12pBottomLeft);
}

TEST(Selection, TheCommandFormatsTheSelectedCellsColumnsAndRows) {
  TXLSSpreadsheet book;
  TXLSWorksheet& sheet = *book[0];
  // E101 exists before the command runs, so the column format must also reach a cell already
  // stored in that column.
  sheet.SetAsFloat(4, 100, 1);
  TXLSSelectedAreas s;
  // A new selection already holds A1, so it is emptied before the three areas are added.
  s.Clear();
  s.Add(0, 0, 1, 1);             // A1:B2
  s.Add(4, 0, 4, 1048575);       // column E
  s.Add(0, 7, 16383, 7);         // row 8
  // The command gets its sheet and its areas first, then the changed properties; the formats are
  // read only after Apply.
  TXLSCmdFormat cmd(book.Manager());
  cmd.BeginEdit(&sheet);
  cmd.SetAreas(&s);
  cmd.Font().SetBold(true);
  cmd.Apply();
  TXc12DataStyleSheet& styles = book.Manager()->StyleSheet();
  const auto bold = [&](int32_t AXF) { return styles.XFs().Items(AXF)->Font()->Style().Contains(xfsBold); };
  EXPECT_TRUE(bold(sheet.Xc12Sheet()->Cells().GetStyle(1, 1)));
  EXPECT_TRUE(bold(sheet.Xc12Sheet()->Cells().GetStyle(4, 100)));
  EXPECT_TRUE(sheet.Columns()[4].FontStyle().Contains(xfsBold));
  ASSERT_NE(sheet.Xc12Sheet()->Cells().FindRow(7), nullptr);
  EXPECT_TRUE(bold(sheet.Xc12Sheet()->Cells().FindRow(7)->Style()));
  EXPECT_EQ(sheet.Xc12Sheet()->Cells().FindCell(2, 7).Data, nullptr) << "a whole row makes no blanks";
}

}  // namespace
}  // namespace xls
