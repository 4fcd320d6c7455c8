// The BIFF state of sheets: the list of sheets with its formula adjustments,
// names and references, view options kept in the stored records, the used
// range, the pane and the selected areas.

#include "workbook/biff/Sheets.h"

#include <gtest/gtest.h>

#include "BiffFormulaTestSupport.h"
#include "SheetStateTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/FormulaHandler.h"

namespace xls {
namespace {

using test::MessageOf;

TEST(Sheets, ListNamesAndFormulaAdjustments) {
  test::TTestBook book;
  TSheets sheets(nullptr, nullptr, &book.Handler);
  TSheet* s1 = sheets.Add();
  TSheet* s2 = sheets.Add();
  EXPECT_EQ(s1->Name(), u"Sheet1");
  EXPECT_EQ(s2->Name(), u"Sheet2");
  EXPECT_EQ(s2->Index(), 1);
  EXPECT_EQ(s2->SheetIndex(), 1);
  EXPECT_EQ(s2->GetDisplayName(), u"Sheet2");
  // Names are found ignoring case; a change of case only is ignored.
  EXPECT_EQ(sheets.SheetByName(u"sheet1"), s1);
  EXPECT_EQ(sheets.SheetByName(u"Sheet9"), nullptr);
  s1->SetName(u"Data");
  s1->SetName(u"DATA");
  EXPECT_EQ(s1->Name(), u"Data");

  // Inserting and deleting move the workbook's references to its sheets.
  TExternalNames& ext = book.Handler.ExternalNames();
  const int32_t e = ext.AddSelf(1, 2);
  TSheet* s0 = sheets.Insert(0);
  EXPECT_EQ(sheets.IndexOf(s0), 0);
  EXPECT_EQ(s1->SheetIndex(), 1);
  EXPECT_EQ(s2->SheetIndex(), 2);
  EXPECT_EQ(ext.ExtSheets(e).FirstSheet, 2);
  sheets.Delete(0, true);
  EXPECT_EQ(ext.ExtSheets(e).FirstSheet, 1);
  EXPECT_EQ(s2->SheetIndex(), 1);
  EXPECT_THROW(sheets.Insert(5), EListError);
  EXPECT_THROW(sheets.Delete(2, true), EListError);

  // Deleting the only sheet with AddSheet leaves one new worksheet and no
  // adjustment of formulas.
  TSheets one(nullptr, nullptr, &book.Handler);
  one.Add();
  const int32_t e0 = ext.AddSelf(0, 1);
  one.Delete(0, true);
  EXPECT_EQ(one.Count(), 1);
  EXPECT_EQ(one[0].WorksheetType(), wtSheet);
  EXPECT_EQ(ext.ExtSheets(e0).FirstSheet, 0);
  // Without AddSheet the sheet is dropped from the references.
  one.Delete(0, false);
  EXPECT_EQ(one.Count(), 0);
  EXPECT_NE(ext.ExtSheets(e0).FirstSheet, 0);

  // Clear leaves one new worksheet named Sheet1.
  sheets.Clear();
  ASSERT_EQ(sheets.Count(), 1);
  EXPECT_EQ(sheets[0].Name(), u"Sheet1");
}

TEST(Sheets, SplitSheetCellRef) {
  TSheets sheets(nullptr, nullptr, nullptr);
  sheets.Add()->SetName(u"First");
  sheets.Add()->SetName(u"It's here");
  struct TCase {
    std::u16string Ref;
    bool Ok;
    int Sheet, C1, R1, C2, R2;
  } cases[] = {
      {u"B3", true, -1, 1, 2, 1, 2},
      {u"first!A1:C10", true, 0, 0, 0, 2, 9},
      {u"'It''s here'!$D$4", true, 1, 3, 3, 3, 3},
      {u"Nope!A1", false, 0, 0, 0, 0, 0},
      {u"First!", false, 0, 0, 0, 0, 0},
      {u"First!:A1", false, 0, 0, 0, 0, 0},
      {u"A1:", false, 0, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(i);
    int32_t sheet = 99, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    const bool ok = sheets.SplitSheetCellRef(c.Ref, sheet, c1, r1, c2, r2);
    EXPECT_EQ(ok, c.Ok);
    if (ok && c.Ok) {
      EXPECT_EQ(sheet, c.Sheet);
      EXPECT_EQ(MakeCellArea(c1, r1, c2, r2), MakeCellArea(c.C1, c.R1, c.C2, c.R2));
    }
  }
}

TEST(Sheets, ViewOptionsLiveInTheStoredRecords) {
  TSheets sheets(nullptr, nullptr, nullptr);
  TSheet& s = *sheets.Add();
  // A new sheet: grid lines, headings, zeros (WINDOW2 0x04B6), automatic
  // breaks, outline symbols, summaries below and right (WSBOOL 0x04C1).
  EXPECT_EQ(s.Options(), (TSheetOptions{soGridlines, soRowColHeadings, soShowZeros}));
  EXPECT_EQ(s.WorkspaceOptions(),
            (TWorkspaceOptions{woShowAutoBreaks, woRowSumsBelow, woColSumsRight, woOutlineSymbols}));
  EXPECT_EQ(s.TabColor(), xcAutomatic);
  EXPECT_EQ(s.SheetProtections(), kAllSheetProtections);
  EXPECT_TRUE(s.RecalcFormulas());
  EXPECT_EQ(s.DefaultColWidth(), 8);

  s.SetRightToLeft(true);
  s.SetOptions({soShowFormulas, soFrozenPanes});
  // The other bits of the record (right to left among them) stay.
  EXPECT_EQ(s.Records().WINDOW2().Options, 0x04A0 | 0x40 | 0x01 | 0x08);
  EXPECT_TRUE(s.RightToLeft());
  s.SetWorkspaceOptions({woFitToPage});
  EXPECT_EQ(s.Records().WSBOOL(), 0x0100);
  s.SetLeftCol(12);
  s.SetTopRow(500);
  s.SetLeftCol(256);    // ignored
  s.SetTopRow(-1);      // ignored
  s.SetZoom(150);
  s.SetZoomPreview(60);
  EXPECT_EQ(s.LeftCol(), 12);
  EXPECT_EQ(s.TopRow(), 500);
  EXPECT_EQ(s.Records().WINDOW2().LeftCol, 12);
  EXPECT_EQ(s.Records().WINDOW2().Zoom, 150);
  EXPECT_EQ(s.ZoomPreview(), 60);

  // The short WINDOW2 of the older versions grows to the full layout when a
  // field beyond it is set.
  TRecordStorageSheet& recs = s.Records();
  const uint8_t short2[10] = {0xB6, 0x06, 0, 0, 0, 0, 0, 0, 0, 0};
  recs.UpdateRec(recs.PWINDOW2, {kRecWINDOW2, 10}, short2);
  EXPECT_EQ(s.Zoom(), 0);
  s.SetZoom(75);
  EXPECT_EQ(recs.PWINDOW2->Length, 18);
  EXPECT_EQ(s.Zoom(), 75);
  EXPECT_EQ(s.Options(), (TSheetOptions{soGridlines, soRowColHeadings, soShowZeros}));

  // Assign copies the view options, protections and merged cells.
  TSheet& t = *sheets.Add();
  s.SetHidden(hsVeryHidden);
  s.MergedCells().Add(1, 1, 2, 2);
  s.SetSheetProtections({spEditObjects});
  t.Assign(s);
  EXPECT_EQ(t.Options(), s.Options());
  EXPECT_EQ(t.WorkspaceOptions(), s.WorkspaceOptions());
  EXPECT_EQ(t.Zoom(), 75);
  EXPECT_EQ(t.Hidden(), hsVeryHidden);
  EXPECT_EQ(t.SheetProtections(), (TSheetProtections{spEditObjects}));
  EXPECT_EQ(t.MergedCells().Count(), 1);
  TBasicSheet other(nullptr);
  EXPECT_EQ(MessageOf<EXLSException>([&] { t.Assign(other); }), "Object is not TSheet");
}

TEST(Sheets, UsedRangeAndDimensions) {
  TSheets sheets(nullptr, nullptr, nullptr);
  TSheet& s = *sheets.Add();
  struct TCase {
    uint32_t FirstCol, FirstRow, LastCol, LastRow;
    uint16_t RecFirstCol;
    int32_t RecFirstRow;
    uint16_t RecLastCol;
    int32_t RecLastRow;
  } cases[] = {
      {0, 0, 3, 9, 0, 0, 4, 10},
      // The last column and row of the grid are stored plus one.
      {2, 5, 255, 65535, 2, 5, 256, 65536},
      // Beyond the grid: capped.
      {300, 70000, 300, 70000, 255, 65535, 256, 65536},
  };
  for (const TCase& c : cases) {
    s.SetFirstCol(c.FirstCol);
    s.SetFirstRow(c.FirstRow);
    s.SetLastCol(c.LastCol);
    s.SetLastRow(c.LastRow);
    const TRecDIMENSIONS8 d = s.Records().DIMENSIONS();
    EXPECT_EQ(s.LastCol(), c.LastCol);
    EXPECT_EQ(d.FirstCol, c.RecFirstCol);
    EXPECT_EQ(d.FirstRow, c.RecFirstRow);
    EXPECT_EQ(d.LastCol, c.RecLastCol);
    EXPECT_EQ(d.LastRow, c.RecLastRow);
  }
  // After a read the used range comes from the stored record.
  s.SetLastCol(255);
  s.SetLastRow(65535);
  s.SetFirstCol(1);
  s.SetFirstRow(2);
  TSheet& fresh = *sheets.Add();
  fresh.Records().UpdateRec(fresh.Records().PDIMENSIONS, {kRecDIMENSIONS, 14},
                            s.Records().PDIMENSIONS->Data.data());
  fresh.AfterFileRead(xvExcel97);
  EXPECT_EQ(fresh.FirstCol(), 1u);
  EXPECT_EQ(fresh.FirstRow(), 2u);
  EXPECT_EQ(fresh.LastCol(), 255u);
  EXPECT_EQ(fresh.LastRow(), 65535u);
  // An empty sheet (last column and row stored as 0) and a later version.
  TSheet& empty = *sheets.Add();
  empty.AfterFileRead(xvExcel50);
  EXPECT_EQ(empty.LastCol(), 0u);
  EXPECT_EQ(empty.LastRow(), 0u);
  TSheet& later = *sheets.Add();
  later.SetLastCol(7);
  later.AfterFileRead(xvExcel2007);
  EXPECT_EQ(later.LastCol(), 7u);
}

TEST(Sheets, ClearDataGoesBackToANewSheet) {
  test::TTestBook book;
  TSheets sheets(nullptr, nullptr, &book.Handler);
  TSheet& s = *sheets.Add();
  s.SetTabColor(xcRed);
  s.SetSheetProtections({});
  s.SetHasDefaultRecords(true);
  s.Records().AddRec({0x1234, 2}, "ab");
  s.CachedMSORecs().AddRec({0x00EC, 0}, nullptr);
  s.MergedCells().Add(0, 0, 1, 1);
  s.Validations().Add()->Areas().Add(0, 0, 0, 0);
  s.ConditionalFormats().Add();
  s.VisibleAreas().Add(0, 0, 5, 5);
  s.Pane().SetPaneType(bptFrozen);
  s.SetLastCol(9);
  s.ClearData();
  EXPECT_EQ(s.TabColor(), xcAutomatic);
  EXPECT_EQ(s.SheetProtections(), kAllSheetProtections);
  EXPECT_FALSE(s.HasDefaultRecords());
  EXPECT_EQ(s.Records().Count(), 0);
  EXPECT_EQ(s.Records().Default().Count(), 27);
  EXPECT_EQ(s.CachedMSORecs().Count(), 0);
  EXPECT_EQ(s.MergedCells().Count(), 0);
  EXPECT_EQ(s.Validations().Count(), 0);
  EXPECT_EQ(s.ConditionalFormats().Count(), 0);
  EXPECT_EQ(s.VisibleAreas().Count(), 0);
  EXPECT_EQ(s.Pane().PaneType(), bptNone);
  EXPECT_EQ(s.LastCol(), 0u);
  EXPECT_EQ(s.Name(), u"Sheet1");
}

TEST(SelectedAreas, CursorAreasAndHits) {
  TSelectedAreas sel;
  // A new list holds A1, active.
  ASSERT_EQ(sel.Count(), 1);
  EXPECT_TRUE(sel.CursorVisible());
  EXPECT_EQ(sel.First()->AsRect(), MakeCellArea(0, 0, 0, 0));
  sel.Init(1, 1, 5, 5, 3, 2);
  sel.Add(7, 0, 9, 3);
  EXPECT_FALSE(sel.CursorVisible());
  EXPECT_EQ(sel.ActiveCol(), 7);
  EXPECT_EQ(sel.ActiveArea(), 1);
  EXPECT_EQ(sel.Last()->AsRect(), MakeCellArea(7, 0, 9, 3));

  struct TCase {
    int Col, Row, Result, AreaHit, EdgeHit;
  } cases[] = {
      {3, 3, 0, 1, 0},    // inside the first area, away from its edges
      {1, 3, 0, 2, 1},    // on its left edge
      {5, 5, 0, 2, 12},   // its bottom-right corner
      {7, 0, 1, 3, 3},    // the active cell, top-left of the second area
      {6, 3, -1, 0, 0},   // in no area
  };
  for (const TCase& c : cases) {
    int32_t areaHit = -1, edgeHit = -1;
    EXPECT_EQ(sel.CellInAreas(c.Col, c.Row, areaHit, edgeHit), c.Result) << c.Col << "," << c.Row;
    EXPECT_EQ(areaHit, c.AreaHit) << c.Col << "," << c.Row;
    EXPECT_EQ(edgeHit, c.EdgeHit) << c.Col << "," << c.Row;
  }
  // Moving the cursor keeps only the first area, as the one cell.
  sel.Move(4, 4);
  ASSERT_EQ(sel.Count(), 1);
  EXPECT_EQ(sel.First()->AsRect(), MakeCellArea(4, 4, 4, 4));
  EXPECT_EQ(sel.ActiveRow(), 4);
  sel.Clear();
  EXPECT_THROW(sel.First(), EListError);

  TSelectedArea a;
  a.SetArea(2, 2, 3, 3);
  a.Intersect(5, 0, 6, 1);
  EXPECT_EQ(a.AsRect(), MakeCellArea(2, 0, 6, 3));
  EXPECT_TRUE(a.Hit(6, 0));

  TPane pane;
  EXPECT_EQ(pane.ActivePane(), 3);
  pane.SetActivePane(0);
  EXPECT_EQ(MessageOf<EXLSException>([&] { pane.SetActivePane(4); }), "Value out of range");
  EXPECT_EQ(pane.ActivePane(), 0);
  pane.Selections().AddRec({0x001D, 0}, nullptr);
  pane.Clear();
  EXPECT_EQ(pane.ActivePane(), 3);
  EXPECT_EQ(pane.Selections().Count(), 0);
}

}  // namespace
}  // namespace xls
