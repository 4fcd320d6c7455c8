/*
 * Checks a worksheet's data model and the list that holds the sheets: default values, clearing,
 * naming, numbering, and the smaller records a sheet is made of. The fixture builds a sheet list
 * over a stub class factory, a style sheet and a shared string table, and its tests reach sheet
 * members through sheets added to that list. The factory logs each request with its kind and
 * owner, so tests can check what was asked of it, in which order, and what was made without it.
 * Later tests use no fixture and build columns, page breaks, protection, merged cells or
 * hyperlinks on their own. Several cases pin fields that survive a clear, which callers reusing an
 * object must reckon with.
 */
#include "workbook/model/Xc12DataWorksheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TStubClassFactory;

// Gives each test its own empty sheet list, so ids, reference counts and the factory's request log
// start afresh and can be compared with exact numbers.
class WorksheetData : public ::testing::Test {
protected:
  // The order of these four members matters. Each later one is built with the addresses of earlier
  // ones, and C++ destroys members in reverse, so the sheets go first, while the style sheet whose
  // fonts their notes may still use is alive.
  TStubClassFactory FFactory;
  TXc12DataStyleSheet FStyles;
  TXc12DataSST FSST{&FStyles};
  TXc12DataWorksheets FSheets{&FFactory, &FSST, &FStyles};

  // Three sheets named as given.
  void AddSheets(std::initializer_list<const char16_t*> ANames) {
    // An id of -1 asks the list to number the sheet itself; a positive id, as in Add(5) further
    // down, is taken as given.
    for (const char16_t* name : ANames) FSheets.Add(-1)->SetName(name);
  }
};

// What a new sheet and a cleared sheet have, checked alike.
void ExpectDefaultSheet(TXc12DataWorksheet& S) {
  // A fatal assertion here leaves only this helper, not the test that called it. It has to come
  // first because the next line reads view 0.
  ASSERT_EQ(S.SheetViews().Count(), 1);
  const TXc12SheetView& view = *S.SheetViews()[0];
  EXPECT_EQ(view.ZoomScale(), 100);
  EXPECT_TRUE(view.ShowGridLines());
  EXPECT_EQ(view.ColorId(), 64);
  EXPECT_EQ(view.Pane().ActivePane(), x12pTopLeft);
  EXPECT_EQ(view.Pane().State(), x12psSplit);
  EXPECT_EQ(view.Selection().Count(), 0);
  EXPECT_EQ(view.PivotSelection().Count(), 0);
  EXPECT_TRUE(view.ShowRowColHeaders() && view.ShowZeros() && view.ShowRuler() && view.ShowOutlineSymbols() &&
              view.DefaultGridColor() && view.ShowWhiteSpace());
  EXPECT_FALSE(view.WindowProtection() || view.ShowFormulas() || view.RightToLeft() || view.TabSelected());
  EXPECT_EQ(view.TopLeftCell(), TXLSCellArea());
  EXPECT_EQ(view.ZoomScaleNormal() + view.ZoomScaleSheetLayoutView() + view.ZoomScalePageLayoutView(), 0);

  const TXc12PageMargins& m = S.PageMargins();
  // Comparing the six margins as one vector prints them together on a failure. Exact comparison of
  // doubles holds because the defaults are expected to be these very literals, with no arithmetic
  // in between.
  EXPECT_EQ(std::vector<double>({m.Left(), m.Right(), m.Top(), m.Bottom(), m.Header(), m.Footer()}),
            std::vector<double>({0.7, 0.7, 0.75, 0.75, 0.3, 0.3}));
  const TXc12PageSetup& p = S.PageSetup();
  EXPECT_EQ(p.PaperSize(), 0);
  EXPECT_EQ(p.Scale(), 100);
  EXPECT_EQ(p.FirstPageNumber(), 1);
  EXPECT_EQ(p.FitToWidth(), 1);
  EXPECT_EQ(p.FitToHeight(), 1);
  EXPECT_EQ(p.PageOrder(), x12poDownThenOver);
  EXPECT_EQ(p.Orientation(), x12oDefault);  // none of its own: printed upright
  EXPECT_TRUE(p.UsePrinterDefaults());
  EXPECT_FALSE(p.BlackAndWhite() || p.Draft() || p.UseFirstPageNumber());
  EXPECT_EQ(p.CellComments(), x12ccNone);
  EXPECT_EQ(p.Errors(), x12peDisplayed);
  EXPECT_EQ(p.HorizontalDpi(), 600);
  EXPECT_EQ(p.VerticalDpi(), 600);
  EXPECT_EQ(p.Copies(), 1);
  EXPECT_EQ(p.PrinterSettings(), nullptr);
  const TXc12PrintOptions& o = S.PrintOptions();
  EXPECT_FALSE(o.HorizontalCentered() || o.VerticalCentered() || o.Headings() || o.GridLines());
  EXPECT_TRUE(o.GridLinesSet());
  const TXc12HeaderFooter& hf = S.HeaderFooter();
  EXPECT_FALSE(hf.DifferentOddEven() || hf.DifferentFirst());
  EXPECT_TRUE(hf.ScaleWithDoc() && hf.AlignWithMargins());
  EXPECT_TRUE(hf.OddHeader().empty() && hf.FirstFooter().empty());

  const TXc12SheetProtection& pr = S.SheetProtection();
  EXPECT_EQ(pr.Password(), 0);
  EXPECT_FALSE(pr.Sheet() || pr.Objects() || pr.Scenarios() || pr.SelectLockedCells() || pr.SelectUnlockedCells());
  // As in SpreadsheetML's sheetProtection element, a true flag means the action is locked once the
  // sheet is protected, not that it is allowed. By default, then, protecting a sheet locks
  // formatting, inserting, deleting and sorting, while the false selection flags above leave cells
  // selectable.
  EXPECT_TRUE(pr.FormatCells() && pr.FormatColumns() && pr.FormatRows() && pr.InsertColumns() && pr.InsertRows() &&
              pr.InsertHyperlinks() && pr.DeleteColumns() && pr.DeleteRows() && pr.Sort() && pr.AutoFilter() &&
              pr.PivotTables());

  const TXc12SheetPr& sp = S.SheetPr();
  EXPECT_TRUE(sp.Published_());
  EXPECT_TRUE(sp.EnableFormatConditionsCalculation());
  EXPECT_FALSE(sp.SyncHorizontal() || sp.SyncVertical() || sp.TransitionEvaluation() || sp.TransitionEntry() ||
               sp.FilterMode());
  EXPECT_EQ(sp.SyncRef(), TXLSCellArea());
  EXPECT_EQ(sp.TabColor().ColorType, exctUnassigned);
  EXPECT_FALSE(sp.OutlinePr().ApplyStyles());
  EXPECT_TRUE(sp.OutlinePr().SummaryBelow() && sp.OutlinePr().SummaryRight() && sp.OutlinePr().ShowOutlineSymbols());
  EXPECT_TRUE(sp.PageSetupPr().AutoPageBreaks());
  EXPECT_FALSE(sp.PageSetupPr().FitToPage());
  EXPECT_EQ(S.SheetFormatPr().BaseColWidth(), 8);
  EXPECT_EQ(S.SheetFormatPr().DefaultRowHeight(), 0);
  EXPECT_FALSE(S.SheetCalcPr().FullCalcOnLoad());
  EXPECT_EQ(S.DataConsolidate().Function(), x12dcfSum);
  EXPECT_EQ(S.PhoneticPr().Type(), x12ptFullwidthKatakana);
  EXPECT_EQ(S.PhoneticPr().Alignment(), x12paLeft);
  EXPECT_FALSE(S.Autofilter().Active());
}

TEST_F(WorksheetData, NewSheetHasTheDefaultValues) {
  TXc12DataWorksheet* sheet = FSheets.Add(-1);
  ExpectDefaultSheet(*sheet);
  EXPECT_EQ(sheet->Dimension(), TXLSCellArea());
  EXPECT_EQ(sheet->State(), x12vVisible);
  // A sheet's own sort state is made without clearing it.
  EXPECT_EQ(sheet->SortState().SortMethod(), x12smStroke);
  // Together with the sort method above, this is where a new sheet and a cleared one are expected
  // to differ, which is why the sort state is checked here and not in the shared helper.
  EXPECT_EQ(sheet->SortState().Ref(), MakeCellArea(0, 0, 0, 0));
}

TEST_F(WorksheetData, ConstructorAsksTheFactoryInOrderWithTheSheetAsAutofilterOwner) {
  // The log is read right after a single Add, so it holds just what making one sheet asks for.
  TXc12DataWorksheet* sheet = FSheets.Add(-1);
  std::vector<TXLSClassFactoryType> kinds;
  for (const auto& request : FFactory.Requests) {
    kinds.push_back(request.Kind);
    // Only the autofilter is requested with the sheet as its owner; the other kinds must arrive
    // with a null owner. The cast gives both branches of the conditional one pointer type to
    // compare with the logged owner.
    EXPECT_EQ(request.Owner, request.Kind == xcftAutofilter ? static_cast<const void*>(sheet) : nullptr)
        << ClassFactoryTypeName(request.Kind);
  }
  // Comparing the whole vector fixes the order and also rules out further requests: a member newly
  // made through the factory fails here until it is added to the list.
  EXPECT_EQ(kinds, std::vector<TXLSClassFactoryType>({xcftDrawing, xcftHyperlinks, xcftMergedCells, xcftAutofilter,
                                                      xcftPivotTables, xcftConditionalFormats, xcftDataValidations}));
  EXPECT_EQ(sheet->ConditionalFormatting().Xc12Sheet(), sheet);
}

TEST_F(WorksheetData, ClearEmptiesEveryMemberAndKeepsTheIdentity) {
  // An explicit id is used so that its survival can be told from automatic numbering, which would
  // give the first sheet 1.
  TXc12DataWorksheet& s = *FSheets.Add(5);
  s.SetName(u"Data");
  s.SetState(x12vHidden);
  s.SetRId(u"rId7");
  s.SetIsChartSheet(true);

  s.Cells().StoreFloat(2, 3, 0, 1.5);
  s.Columns().Add()->SetWidth(12);
  TXc12Comment* note = s.Comments().Add();
  note->SetText(u"note");
  // The run takes a use of the default font, which the reference count taken below includes.
  // Clearing the sheet has to give back exactly that one use.
  note->AssignFontRuns({{0, FStyles.Fonts().DefaultFont()}});
  s.Comments().Authors().Add(u"me");
  s.Tables().Add()->SetName(u"T1");
  s.VmlDrawing().LoadFromString(u"<xml><a/></xml>");
  s.VmlDrawingRels().Add(u"rel");
  s.Hyperlinks().Add()->SetRawAddress(u"http://x");
  s.MergedCells().Add(MakeCellArea(0, 0, 1, 1));
  s.Autofilter().SetRef(MakeCellArea(0, 0, 3, 9));
  s.CustomSheetViews().Add();
  // This makes a second view beside the one a new sheet has. After the clear the helper expects
  // exactly one view with default values, so emptying the list is not enough, and neither is
  // leaving the first view with its zoom of 50.
  s.SheetViews().Add();
  s.SheetViews()[0]->SetZoomScale(50);
  s.SheetViews()[0]->Selection().Add();
  s.SheetPr().SetCodeName(u"Code");
  s.SheetFormatPr().SetBaseColWidth(3);
  s.SheetCalcPr().SetFullCalcOnLoad(true);
  s.SheetProtection().SetSheet(true);
  s.ProtectedRanges().Add();
  s.Scenarios().Add();
  s.Scenarios().SetCurrent(2);
  s.SortState().SortConditions().Add();
  s.DataConsolidate().DataRefs().Add();
  s.PhoneticPr().SetFontId(3);
  s.ConditionalFormatting().AddCF();
  s.DataValidations().AddDV();
  s.PrintOptions().SetHeadings(true);
  s.PageMargins().SetLeft(2);
  s.PageSetup().SetScale(50);
  s.HeaderFooter().SetOddHeader(u"&P");
  s.RowBreaks().Add();
  s.ColBreaks().Add();
  s.CustomProperties().Add();
  s.CellWatches().Add(u"B2");
  s.IgnoredErrors().Add();
  s.SmartTags().Add();
  s.OleObjects().Add();
  s.Controls().Add();
  s.WebPublishItems().Add();
  // Read after all the setup and just before the clear, so the difference measured afterwards
  // comes from the clear alone.
  const int32_t fontUses = FStyles.Fonts().DefaultFont()->RefCount();

  s.Clear();

  // The shared helper proves that a cleared sheet matches a new one in the values it covers; the
  // checks after it deal with the identity that is kept and with the lists and stores that must be
  // empty.
  ExpectDefaultSheet(s);
  EXPECT_EQ(s.Name(), u"Data");
  EXPECT_EQ(s._SheetId(), 5);
  EXPECT_EQ(s.State(), x12vHidden);
  EXPECT_EQ(s.RId(), u"rId7");
  EXPECT_TRUE(s.IsChartSheet());
  TXLSCellItem item;
  EXPECT_FALSE(s.Cells().FindCell(2, 3, item));
  EXPECT_EQ(s.Columns().Count(), 0);
  EXPECT_EQ(s.Comments().Count(), 0);
  EXPECT_EQ(s.Comments().Authors().Count(), 0);
  EXPECT_EQ(FStyles.Fonts().DefaultFont()->RefCount(), fontUses - 1) << "the note's run released its font";
  EXPECT_EQ(s.Tables().Count(), 0);
  // The stub drawing holds no content to inspect, so the factory counts the clears instead. A
  // total of one also shows that building the sheet did not clear the drawing.
  EXPECT_EQ(FFactory.DrawingClears, 1);
  EXPECT_TRUE(s.VmlDrawing().Empty());
  EXPECT_EQ(s.VmlDrawingRels().Count(), 0);
  EXPECT_EQ(s.Hyperlinks().Count(), 0);
  EXPECT_EQ(s.MergedCells().Count(), 0);
  EXPECT_EQ(s.Autofilter().Ref(), TXLSCellArea());
  EXPECT_EQ(s.CustomSheetViews().Count(), 0);
  EXPECT_EQ(FFactory.PivotTableClears, 1);
  EXPECT_TRUE(s.SheetPr().CodeName().empty());
  EXPECT_EQ(s.SheetFormatPr().BaseColWidth(), 8);
  EXPECT_EQ(s.ProtectedRanges().Count(), 0);
  EXPECT_EQ(s.Scenarios().Count(), 0);
  EXPECT_EQ(s.Scenarios().Current(), 0);
  // A cleared sort state has no method and an unset area.
  EXPECT_EQ(s.SortState().SortMethod(), x12smNone);
  EXPECT_EQ(s.SortState().Ref(), TXLSCellArea());
  EXPECT_EQ(s.SortState().SortConditions().Count(), 0);
  EXPECT_EQ(s.DataConsolidate().DataRefs().Count(), 0);
  EXPECT_EQ(s.PhoneticPr().FontId(), 0);
  EXPECT_EQ(s.ConditionalFormatting().Count(), 0);
  EXPECT_EQ(s.DataValidations().Count(), 0);
  EXPECT_EQ(s.RowBreaks().Count() + s.ColBreaks().Count(), 0);
  EXPECT_EQ(s.CustomProperties().Count() + s.CellWatches().Count() + s.IgnoredErrors().Count(), 0);
  EXPECT_EQ(s.SmartTags().Count() + s.OleObjects().Count() + s.Controls().Count() + s.WebPublishItems().Count(), 0);
}

// Covers when a sheet name can stand bare in formula text. A space or an accented letter is enough
// to need quotes, while an empty name stays empty and does not become a pair of quotes.
TEST_F(WorksheetData, QuotedName) {
  struct TCase {
    std::u16string Name, Quoted;
  };
  const TCase cases[] = {
      {u"Sheet1", u"Sheet1"},
      {u"My Sheet", u"'My Sheet'"},
      {u"Donn\u00E9es", u"'Donn\u00E9es'"},
      {u"", u""},
      // A name that formula text would read as a number, a cell or a Boolean
      // must be quoted, and an apostrophe inside is doubled.
      {u"2020", u"'2020'"},
      {u"A1", u"'A1'"},
      {u"TRUE", u"'TRUE'"},
      {u"It's", u"'It''s'"},
  };
  TXc12DataWorksheet& sheet = *FSheets.Add(-1);
  for (const TCase& c : cases) {
    // One sheet is renamed for each case, so the quoted form has to follow the current name; a
    // result remembered from an earlier name would fail from the second case on.
    sheet.SetName(c.Name);
    EXPECT_EQ(sheet.QuotedName(), c.Quoted) << U8(c.Name);
  }
}

TEST_F(WorksheetData, FindIgnoresLetterCase) {
  AddSheets({u"Alpha", u"SHEET1", u"Donn\u00E9es"});
  EXPECT_EQ(FSheets.Find(u"sheet1"), 1);
  // The stored name has a small e-acute and the search a capital one, so the comparison must fold
  // case beyond ASCII.
  EXPECT_EQ(FSheets.Find(u"DONN\u00C9ES"), 2);
  EXPECT_EQ(FSheets.Find(u"Beta"), -1);
  EXPECT_EQ(FSheets.FindSheetFromCells(&FSheets[2]->Cells()), FSheets[2]);
  // This store belongs to no sheet but shares the string table and style sheet of the listed ones,
  // so a match must rest on the store itself and not on what it refers to.
  TXLSCellMMU other(0, nullptr, &FSST, &FStyles);
  EXPECT_EQ(FSheets.FindSheetFromCells(&other), nullptr);
}

TEST_F(WorksheetData, AddAndInsertNumberTheSheets) {
  AddSheets({u"A", u"B", u"C"});
  TXc12DataWorksheet* fourth = FSheets.Add(-1);
  EXPECT_EQ(fourth->_SheetId(), 4);
  EXPECT_EQ(fourth->Index(), 3);
  // The id given is stored as it is, even though it skips 5 and 6.
  EXPECT_EQ(FSheets.Add(7)->_SheetId(), 7);

  TXc12DataWorksheets two(&FFactory, &FSST, &FStyles);
  two.Add(-1)->SetName(u"one");
  two.Add(-1)->SetName(u"two");
  // Inserting in front shows that id and index are separate: the new sheet gets index 0 but id 3,
  // as the third one made, while the sheets behind it move up to indexes 1 and 2.
  TXc12DataWorksheet* first = two.Insert(0);
  EXPECT_EQ(two[0], first);
  EXPECT_EQ(first->_SheetId(), 3);
  EXPECT_EQ(first->Index(), 0);
  EXPECT_EQ(two[1]->Name(), u"one");
  EXPECT_EQ(two[1]->Index(), 1);
  EXPECT_EQ(two[2]->Index(), 2);
  // Every cell store follows its sheet's new position.
  for (int32_t i = 0; i < two.Count(); ++i) EXPECT_EQ(two[i]->Cells().SheetIndex(), i);
  // With three sheets, position 4 lies beyond the end. The insert must throw and leave the list as
  // it was, which the count after it confirms.
  EXPECT_THROW(two.Insert(4), EListError);
  EXPECT_EQ(two.Count(), 3);

  // Deleting also renumbers: "one" returns to position 0 and "two" drops from index 2 to 1.
  two.Delete(0);
  EXPECT_EQ(two[0]->Name(), u"one");
  EXPECT_EQ(two[1]->Index(), 1);
}

TEST_F(WorksheetData, ClearOfTheListEmptiesSharedStringsAndStyleSheet) {
  AddSheets({u"A"});
  // Storing text puts it in the shared string table as well as in the cell. The assertion before
  // the clear makes sure the table has something to lose, since otherwise the zero expected
  // afterwards would prove nothing.
  FSheets[0]->Cells().StoreString(0, 0, 0, std::u16string(u"text"));
  TXc12Font* font = FStyles.Fonts().Add();
  font->SetName(u"Extra");
  // The note's run holds a use of the font: the sheets must go before the
  // style sheet is emptied (AddressSanitizer sees the other order).
  FSheets[0]->Comments().Add()->AssignFontRuns({{0, font}});
  // The expected count comes from a fresh style sheet, so the test does not depend on how many
  // fonts that is. Matching it after the clear means the extra font is gone and the default ones
  // are present.
  const int32_t defaultFonts = TXc12DataStyleSheet().Fonts().Count();
  ASSERT_GT(FSST.TotalCount(), 0);
  FSheets.Clear();
  EXPECT_EQ(FSheets.Count(), 0);
  EXPECT_EQ(FSST.TotalCount(), 0);
  EXPECT_EQ(FStyles.Fonts().Count(), defaultFonts);
}

TEST_F(WorksheetData, PivotTablesAnswerThroughTheSheet) {
  TXc12DataWorksheet& sheet = *FSheets.Add(-1);
  // Distinct addresses stand for pivot objects, which are only compared.
  int table = 0, cache = 0, other = 0;
  // LastPivotTables refers to the stub made for the sheet just added, so the sheet has to exist
  // before this line. Filling the stub directly and asking through the sheet shows that the sheet
  // hands out the factory's object.
  FFactory.LastPivotTables->Tables.push_back({reinterpret_cast<TCT_pivotTableDefinition*>(&table),
                                              reinterpret_cast<TCT_pivotCacheDefinition*>(&cache)});
  EXPECT_EQ(sheet.PivotTables().FindByCache(reinterpret_cast<TCT_pivotCacheDefinition*>(&cache)),
            reinterpret_cast<TCT_pivotTableDefinition*>(&table));
  EXPECT_EQ(sheet.PivotTables().FindByCache(reinterpret_cast<TCT_pivotCacheDefinition*>(&other)), nullptr);
}

// ---- Columns ------------------------------------------------------------------

TEST(SheetColumns, HitClassifiesRangesAgainstTheSpan) {
  // The column spans 2..5 with both ends included, and the cases place a range Col1..Col2 against
  // it. A range that starts at 2 and ends inside is xchCol1Match, but one that starts at 2 and
  // runs past 5, such as 2..9, is plain xchCol1. A range reaching beyond both ends, such as 0..9,
  // is xchTargetInside.
  TXc12Column column;
  column.SetMin(2);
  column.SetMax(5);
  struct TCase {
    int32_t Col1, Col2;
    TXc12ColumnHit Hit;
  };
  const TCase cases[] = {
      {0, 1, xchLess},   {0, 3, xchCol2},         {0, 2, xchCol2},        {2, 5, xchMatch},
      {2, 3, xchCol1Match}, {0, 9, xchTargetInside}, {3, 5, xchCol2Match}, {3, 4, xchInside},
      {3, 9, xchCol1},   {2, 9, xchCol1},         {6, 9, xchGreater},     {4, 3, xchInside},
  };
  // The last case, 4..3, is reversed yet counts as inside because both ends lie within 2..5, so
  // callers cannot count on reversed input being refused.
  for (const TCase& c : cases) EXPECT_EQ(column.Hit(c.Col1, c.Col2), c.Hit) << c.Col1 << ".." << c.Col2;
  // A reversed range throws when one end falls outside the span: here 9 is past the maximum, and
  // in the next case 1 is below the minimum.
  EXPECT_EQ(MessageOf<EXLSException>([&] { column.Hit(9, 3); }), "Column hit error");
  EXPECT_EQ(MessageOf<EXLSException>([&] { column.Hit(4, 1); }), "Column hit error");
  // The form with one column tells only before, within or after in these cases: the edges 2 and 5
  // give xchInside, not one of the match results.
  EXPECT_EQ(column.Hit(1), xchLess);
  EXPECT_EQ(column.Hit(2), xchInside);
  EXPECT_EQ(column.Hit(5), xchInside);
  EXPECT_EQ(column.Hit(6), xchGreater);
}

TEST(SheetColumns, AssignSharesTheStyleAndEqualComparesProps) {
  TXc12DataStyleSheet styles;
  TXc12Column a;
  a.SetMin(1);
  a.SetMax(3);
  a.SetWidth(9.5);
  a.SetStyle(styles.XFs().DefaultXF());
  a.SetOutlineLevel(2);
  a.SetOptions(TXc12ColumnOptions{xcoHidden, xcoCustomWidth});
  TXc12Column b;
  b.Assign(a);
  EXPECT_TRUE(b.Equal(a));
  // The copy points to the same style object and does not make one of its own, so both columns
  // rely on the style sheet outliving them.
  EXPECT_EQ(b.Style(), a.Style());
  // Only the span changes here, from 1..3 to 1..4. EqualProps ignores that and Equal does not, so
  // two columns may have equal properties without being equal.
  b.SetMax(4);
  EXPECT_TRUE(b.EqualProps(a));
  EXPECT_FALSE(b.Equal(a));
  b.SetOptions(TXc12ColumnOptions{xcoHidden});
  EXPECT_FALSE(b.EqualProps(a));
}

TEST(SheetColumns, NilAndDeleteLeavesASlotUntilPacked) {
  TXc12DataStyleSheet styles;
  TXc12Columns columns;
  TXc12XF* style = styles.XFs().DefaultXF();
  // Columns are added in three ways: made by the list with a style, handed over ready-made with a
  // style, and made with no style. The Min values 0, 7 and 9 serve as labels to recognise them
  // after packing.
  columns.Add(style)->SetMin(0);
  auto own = std::make_unique<TXc12Column>();
  own->SetMin(7);
  EXPECT_EQ(columns.Add(std::move(own), style)->Style(), style);
  columns.Add()->SetMin(9);
  EXPECT_EQ(columns[0]->Style(), style);
  EXPECT_EQ(columns[2]->Style(), nullptr);
  // The column is freed but its slot stays as null, so the indexes of the others hold until Pack.
  // Code that walks the list between the two calls has to expect null entries.
  columns.NilAndDelete(1);
  EXPECT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns[1], nullptr);
  EXPECT_THROW(columns.NilAndDelete(3), EListError);
  // Packing closes the gap, so the column with Min 9 moves from index 2 to index 1, and indexes
  // taken earlier are no longer valid.
  columns.Pack();
  ASSERT_EQ(columns.Count(), 2);
  EXPECT_EQ(columns[1]->Min(), 9);
}

// ---- Print settings -------------------------------------------------------------

TEST(SheetPrint, PageBreakLookups) {
  TXc12PageBreaks breaks;
  // No minimum is set, and the break must still cover 0, as the third lookup checks. Its span up
  // to 255 holds the other break's 10..20, so 15 hits both, 0 hits only this one and 300 hits
  // neither.
  TXc12Break* all = breaks.Add();
  all->SetId(4);
  all->SetMax(255);
  TXc12Break* part = breaks.Add();
  part->SetId(12);
  part->SetMin(10);
  part->SetMax(20);
  EXPECT_EQ(breaks.Hits(15), 2);
  EXPECT_EQ(breaks.Hits(300), 0);
  EXPECT_EQ(breaks.Hits(0), 1);
  // Find goes by the break's id and returns its index, or -1. The value 13 lies within both spans
  // yet is not found, because spans play no part here.
  EXPECT_EQ(breaks.Find(12), 1);
  EXPECT_EQ(breaks.Find(13), -1);
}

TEST(SheetPrint, PrinterSettingsAreCopiedWhole) {
  TXc12PageSetup setup;
  auto given = std::make_unique<TMemoryStream>(std::string_view("\x01\x02\x03\x04", 4));
  // The stream is left one byte before its end, so settings taken from the current position onward
  // would hold only the last byte. All four are expected.
  given->SetPosition(3);
  setup.SetPrinterSettings(std::move(given));
  ASSERT_NE(setup.PrinterSettings(), nullptr);
  EXPECT_EQ(setup.PrinterSettings()->Bytes(), std::string_view("\x01\x02\x03\x04", 4));
  // Null is valid input and removes the settings; it is not ignored.
  setup.SetPrinterSettings(nullptr);
  EXPECT_EQ(setup.PrinterSettings(), nullptr);
  setup.SetPrinterSettings(std::make_unique<TMemoryStream>(std::string_view("ab")));
  setup.Clear();
  EXPECT_EQ(setup.PrinterSettings(), nullptr);
}

// ---- Other sheet members ----------------------------------------------------------

TEST(SheetMembers, ProtectionPasswordIsTheVerifierOfTheText) {
  TXc12SheetProtection protection;
  protection.SetPasswordAsString(u"abc");
  // The expected value is computed with the same hash function, so this checks that the text is
  // passed through it unchanged, not that the hash itself is right.
  EXPECT_EQ(protection.Password(), PasswordHash16(std::u16string_view(u"abc")));
  // Zero is what a cleared protection holds. Without this check, a text hashing to zero would make
  // the check after Clear pass for nothing.
  EXPECT_NE(protection.Password(), 0);
  protection.Clear();
  EXPECT_EQ(protection.Password(), 0);
}

TEST(SheetMembers, SelectionsPivotAreasAndCustomViewsStartCleared) {
  TXc12Selection selection;
  EXPECT_EQ(selection.Pane(), x12pTopLeft);
  EXPECT_EQ(selection.ActiveCell(), MakeCellArea(0, 0, 0, 0));
  // A new selection already holds one area, A1, so code that fills it with areas of its own has to
  // deal with that first entry.
  ASSERT_EQ(selection.SQRef().Count(), 1);
  EXPECT_EQ(selection.SQRef()[0]->AsString(), u"A1");

  TXc12PivotSelection pivot;
  // Both fields are set to values other than zero, so the clear shows which one it resets: Click
  // returns to 0 while Count keeps its 4.
  pivot.SetCount(4);
  pivot.SetClick(3);
  pivot.Clear();
  EXPECT_EQ(pivot.Count(), 4) << "Count is kept";
  EXPECT_EQ(pivot.Click(), 0);
  EXPECT_EQ(pivot.Axis(), x12aUnknown);
  const TXc12PivotArea& area = pivot.PivotArea();
  EXPECT_EQ(area.Type_(), x12patNormal);
  EXPECT_TRUE(area.DataOnly() && area.Outline());
  EXPECT_FALSE(area.LabelOnly() || area.GrandRow() || area.GrandCol() || area.CacheIndex());
  EXPECT_EQ(area.Axis(), x12aUnknown);
  TXc12PivotAreaReference reference;
  EXPECT_TRUE(reference.Selected());
  EXPECT_FALSE(reference.ByPosition() || reference.SumSubtotal() || reference.VarPSubtotal());

  TXc12SheetView view;
  view.SetZoomToFit(true);
  view.Clear();
  EXPECT_TRUE(view.ZoomToFit()) << "ZoomToFit is kept";

  TStubClassFactory factory;
  TXc12CustomSheetViews views(&factory);
  TXc12CustomSheetView& custom = *views.Add();
  EXPECT_EQ(custom.ClassFactory(), &factory);
  EXPECT_EQ(custom.Scale(), 100);
  EXPECT_EQ(custom.ColorId(), 64);
  EXPECT_TRUE(custom.ShowGridLines() && custom.ShowRowCol() && custom.OutlineSymbols() && custom.ZeroValues() &&
              custom.ShowRuler());
  EXPECT_FALSE(custom.ShowPageBreaks() || custom.ShowFormulas() || custom.FitToPage() || custom.HiddenColumns() ||
               custom.FilterUnique());
  EXPECT_EQ(custom.State(), x12ssVisible);
  EXPECT_EQ(custom.PageMargins().Top(), 0.75);
  EXPECT_EQ(custom.Selection().SQRef().Count(), 1);
  // The view's autofilter is made directly, not asked of the factory.
  EXPECT_TRUE(factory.Requests.empty());
  EXPECT_EQ(custom.AutoFilter().ClassFactory(), &factory);
}

TEST(SheetMembers, ScenariosInputCellsAndSmartTags) {
  TXc12Scenarios scenarios;
  TXc12Scenario& scenario = *scenarios.Add();
  // This count is a stored value, separate from the number of input cells in the list. It is set
  // to 2 before any cell is added, and after the clear it still says 2 while the list is empty.
  scenario.SetCount(2);
  TXc12InputCell& cell = *scenario.InputCells().Add(std::u16string_view(u"C5"));
  // The reference is turned into zero-based numbers: column C is 2 and row 5 is 4.
  EXPECT_EQ(cell.Col(), 2);
  EXPECT_EQ(cell.Row(), 4);
  // Text that is no cell reference neither throws nor is refused. The entry is added with column
  // and row 0, so by position alone it cannot be told from A1.
  TXc12InputCell& bad = *scenario.InputCells().Add(std::u16string_view(u"not a cell"));
  EXPECT_EQ(bad.Col() + bad.Row(), 0);
  scenario.Clear();
  EXPECT_EQ(scenario.Count(), 2) << "Count is kept";
  EXPECT_EQ(scenario.InputCells().Count(), 0);
  scenarios.Sqref().Add(0, 0);
  scenarios.SetShow(1);
  scenarios.Clear();
  EXPECT_EQ(scenarios.Count(), 0);
  EXPECT_EQ(scenarios.Show(), 0);
  EXPECT_EQ(scenarios.Sqref().Count(), 1) << "the areas are not emptied";

  TXc12CellSmartTags tags;
  // The column is set so that clearing the list has something to reset: it must empty the tags and
  // also return its own cell reference to 0.
  tags.Ref().SetCol(3);
  TXc12CellSmartTag& tag = *tags.Add();
  tag.Add()->SetKey(u"k");
  tag.SetType_(2);
  tag.Clear();
  EXPECT_EQ(tag.Count(), 0);
  EXPECT_EQ(tag.Type_(), 0);
  tags.Clear();
  EXPECT_EQ(tags.Count(), 0);
  EXPECT_EQ(tags.Ref().Col(), 0);

  TXc12OleObject ole;
  EXPECT_EQ(ole.DvAspect(), x12daDVASPECT_CONTENT);
  EXPECT_EQ(ole.OleUpdate(), x12ouOLEUPDATE_ALWAYS);
  TXc12WebPublishItem item;
  EXPECT_EQ(item.SourceType(), x12wstSheet);
}

// ---- Merged cells and hyperlinks ----------------------------------------------------

TEST(SheetAreas, MergedCellsComeFromTheFactoryAndSplitIntoPlainItems) {
  TStubClassFactory factory;
  TXc12MergedCells merged(&factory);
  // The list hands back an owning pointer to a base type. Releasing it for the cast makes the test
  // the owner, hence the delete below, which is reached even on a failure because the check
  // between them is not fatal.
  TXc12MergedCell* plain = static_cast<TXc12MergedCell*>(merged.CreateMember().release());
  EXPECT_EQ(plain->Ref(), MakeCellArea(0, 0, 0, 0)) << "a new merged cell is zero";
  delete plain;
  EXPECT_TRUE(factory.Requests.empty()) << "the list's own pieces do not come from the factory";

  // The arguments run column, row, column, row, all from zero, so 1, 1, 2, 3 reads as B2:C4.
  // Unlike CreateMember above, Add does go to the factory.
  merged.Add(MakeCellArea(1, 1, 2, 3));
  ASSERT_EQ(factory.Requests.size(), 1u);
  EXPECT_EQ(factory.Requests[0].Kind, xcftMergedCellsMember);
  EXPECT_EQ(merged[0]->AsString(), u"B2:C4");
  // An area that overlaps the merged one is merged with it into a new item.
  merged.Include(2, 1, 3, 1);
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_EQ(merged[0]->AsString(), u"B2:D4");
}

// Counts calls of the protected AddressChanged hook. The list owns the link, so the count is kept
// outside it through a pointer, and whatever holds the counter must outlive the calls.
class CountingHyperlink : public TXc12Hyperlink {
public:
  explicit CountingHyperlink(int* ACalls) : FCalls(ACalls) {}

protected:
  void AddressChanged() override { ++*FCalls; }

private:
  int* FCalls;
};

class HyperlinkFactory : public TStubClassFactory {
public:
  std::unique_ptr<TXc12Hyperlink> CreateHyperlinksMember(TXc12Hyperlinks* AOwner) override {
    // The link the stub returns is dropped at once; the call is made only for its log entry,
    // without which the test's checks on kind and owner would have nothing to read.
    TStubClassFactory::CreateHyperlinksMember(AOwner);  // logs the request
    return std::make_unique<CountingHyperlink>(&Calls);
  }
  int Calls = 0;
};

TEST(SheetAreas, HyperlinksComeFromTheFactoryWithTheListAsOwner) {
  // Declared before the list, so it is destroyed after it: the list keeps using the factory, and
  // its links write to the factory's counter.
  HyperlinkFactory factory;
  TXc12Hyperlinks links(&factory);
  TXc12Hyperlink* link = links.Add();
  ASSERT_EQ(factory.Requests.size(), 1u);
  EXPECT_EQ(factory.Requests[0].Kind, xcftHyperlinksMember);
  EXPECT_EQ(factory.Requests[0].Owner, &links);
  EXPECT_NE(dynamic_cast<CountingHyperlink*>(link), nullptr);
  EXPECT_EQ(link->Ref(), TXLSCellArea()) << "a new hyperlink's area is unset";

  link->SetRawAddress(u"http://example.com");
  // One assignment must raise the hook exactly once.
  EXPECT_EQ(factory.Calls, 1);
  EXPECT_EQ(link->RawAddress(), u"http://example.com");

  link->SetHyperlinkType(xhltURL);
  link->SetDisplay(u"d");
  link->SetLocation(u"l");
  link->SetTooltip(u"t");
  link->SetTargetFrame(u"_blank");
  link->SetScreenTip(u"tip");
  link->SetHyperlinkEnc(xhltFile);
  link->SetRef(MakeCellArea(0, 0, 4, 0));
  // The clear is partial. Type, display, address, location, tooltip and area are reset, but target
  // frame, screen tip and the HyperlinkEnc value stay, so a link that is reused carries those
  // three along unless they are set again.
  link->Clear();
  EXPECT_EQ(link->HyperlinkType(), xhltUnknown);
  EXPECT_TRUE(link->Display().empty() && link->RawAddress().empty() && link->Location().empty() &&
              link->Tooltip().empty());
  EXPECT_EQ(link->Ref(), TXLSCellArea());
  EXPECT_EQ(link->TargetFrame(), u"_blank");
  EXPECT_EQ(link->ScreenTip(), u"tip");
  EXPECT_EQ(link->HyperlinkEnc(), xhltFile);
}

TEST(SheetAreas, HyperlinkPiecesAndCopiesCarryEveryField) {
  TStubClassFactory factory;
  TXc12Hyperlinks links(&factory);
  TXc12Hyperlink* link = links.Add();
  link->SetRef(MakeCellArea(0, 0, 4, 0));
  link->SetRawAddress(u"http://example.com");
  link->SetDisplay(u"site");
  link->SetScreenTip(u"tip");
  // Deleting the middle cell splits the link into two pieces.
  links.Delete(2, 0, 2, 0);
  ASSERT_EQ(links.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(links[i]->RawAddress(), u"http://example.com");
    EXPECT_EQ(links[i]->Display(), u"site");
    EXPECT_EQ(links[i]->ScreenTip(), u"tip");
  }

  auto copy = std::make_unique<TXc12Hyperlinks>(&factory);
  // The target starts with a link of its own, so a count of 2 after the assignment shows that its
  // content was replaced; appending would give 3.
  copy->Add()->SetDisplay(u"old");
  copy->Assign(links);
  // The source is emptied before the copy is read, so the copy must own its links and not share
  // those of the source.
  links.Clear();
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ((*copy)[0]->Display(), u"site");
  EXPECT_EQ((*copy)[1]->Ref(), (*copy)[1]->AsRecArea());
}

}  // namespace
}  // namespace xls
