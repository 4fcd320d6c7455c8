// The worksheet's layout operations: merged cells, outline groups, panes,
// the autofilter's application and hyperlink cells, in memory and read
// back by openpyxl (.xlsx) and xlrd (.xls).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "api/ApiTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSRange.h"
#include "workbook/api/XLSSelection.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

std::vector<std::string> MergedAreas(TXLSWorksheet& ws) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < ws.MergedCells().Count(); ++i) out.push_back(U8(ws.MergedCells()[i]->AsString()));
  return out;
}

TEST(MergeCells, KeepsTheFirstValueAtTheTopLeft) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // Only B2 holds a value: it moves to A1, B2 stays a blank with its format.
  ws.SetAsFloat(1, 1, 7);
  ws.Range(1, 1, 1, 1).SetNumberFormat(u"0.00%");
  const int32_t percent = ws.CellFormatIndex(1, 1);
  EXPECT_TRUE(ws.MergeCells(1, 1, 0, 0));  // bounds in any order
  EXPECT_EQ(ws.AsFloat(0, 0), 7);
  EXPECT_TRUE(ws.AsBlank(1, 1));
  EXPECT_EQ(ws.CellFormatIndex(1, 1), percent);
  EXPECT_EQ(MergedAreas(ws), (std::vector<std::string>{"A1:B2"}));

  // Several values: the first row by row is kept, the others lose their
  // value; a cell outside the area is untouched.
  ws.SetAsString(4, 3, u"second");
  ws.SetAsString(5, 3, u"third");
  ws.SetAsString(3, 4, u"fourth");
  ws.SetAsString(6, 3, u"outside");
  EXPECT_TRUE(ws.MergeCells(3, 2, 5, 4));
  EXPECT_EQ(U8(ws.AsString(3, 2)), "second");
  EXPECT_TRUE(ws.AsBlank(4, 3));
  EXPECT_TRUE(ws.AsBlank(5, 3));
  EXPECT_TRUE(ws.AsBlank(3, 4));
  EXPECT_EQ(U8(ws.AsString(6, 3)), "outside");

  // An area touching merged areas takes them in.
  EXPECT_TRUE(ws.MergeCells(1, 1, 3, 2));
  EXPECT_EQ(MergedAreas(ws), (std::vector<std::string>{"A1:F5"}));
}

TEST(MergeCells, RefusesOneCellAndAreasOutsideTheSheet) {
  struct TCase {
    int32_t C1, R1, C2, R2;
    bool Biff;
  };
  const TCase cases[] = {{2, 2, 2, 2, false}, {-1, 0, 1, 1, false}, {0, 0, 16384, 1, false},
                         {0, 0, 1, 1048576, false}, {0, 0, 256, 1, true}, {0, 65535, 0, 65536, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.C1 << "," << c.R1 << "," << c.C2 << "," << c.R2);
    TXLSSpreadsheet book;
    if (c.Biff) book.SetVersion(xvExcel97);
    TXLSWorksheet& ws = *book[0];
    ws.SetAsFloat(1, 1, 5);
    EXPECT_FALSE(ws.MergeCells(c.C1, c.R1, c.C2, c.R2));
    EXPECT_EQ(ws.MergedCells().Count(), 0);
    EXPECT_EQ(ws.AsFloat(1, 1), 5);
  }
}

TEST(MergeCells, UnmergeRemovesTheAreasInside) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.MergeCells(0, 0, 1, 1);
  ws.MergeCells(3, 0, 4, 1);
  ws.MergeCells(0, 5, 2, 6);
  ws.UnMergeCells(0, 0, 4, 2);  // A1:B2 and D1:E2 lie inside; A6:C7 does not
  EXPECT_EQ(MergedAreas(ws), (std::vector<std::string>{"A6:C7"}));
  ws.UnMergeCells(0, 5, 1, 6);  // cuts A6:C7: kept whole
  EXPECT_EQ(MergedAreas(ws), (std::vector<std::string>{"A6:C7"}));

  // The forms without area work on the selected areas of more than one cell.
  TXc12SheetView* view = ws.Xc12Sheet()->SheetViews().Count() > 0 ? ws.Xc12Sheet()->SheetViews()[0]
                                                                     : ws.Xc12Sheet()->SheetViews().Add();
  TXc12Selection* selection = view->Selection().Add();
  selection->SQRef().Clear();
  selection->SQRef().Add(5, 5, 5, 5);  // one cell: left alone
  selection->SQRef().Add(7, 0, 8, 3);
  ws.MergeCells();
  EXPECT_EQ(MergedAreas(ws), (std::vector<std::string>{"A6:C7", "H1:I4"}));
  selection->SQRef().Add(0, 4, 3, 8);
  ws.UnMergeCells();
  EXPECT_TRUE(MergedAreas(ws).empty());
}

// ---- Outline groups -------------------------------------------------------------------------

TEST(Group, RowsAndColumnsGainAndLoseOneLevel) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.GroupRows(4, 2, false);  // rows 3..5, bounds in any order
  ws.GroupRows(3, 3, true);
  EXPECT_EQ(ws.Rows()[1].OutlineLevel(), 0);
  EXPECT_EQ(ws.Rows()[2].OutlineLevel(), 1);
  EXPECT_EQ(ws.Rows()[3].OutlineLevel(), 2);
  EXPECT_TRUE(ws.Rows()[3].Hidden());
  EXPECT_TRUE(ws.Rows()[3].CollapsedOutline());
  EXPECT_FALSE(ws.Rows()[2].Hidden());
  ws.GroupColumns(1, 2, true);
  EXPECT_EQ(ws.Columns()[1].OutlineLevel(), 1);
  EXPECT_TRUE(ws.Columns()[2].Hidden());
  EXPECT_EQ(ws.Columns()[3].OutlineLevel(), 0);

  struct TCase {
    const char* Name;
    int32_t First, Last;
    bool Want;
  };
  // Rows 3..5 hold levels 1, 2, 1; row 2 has no record.
  const TCase rowCases[] = {{"levels differ", 2, 4, false}, {"no record", 1, 2, false},
                            {"one level", 2, 2, true}, {"back to 0", 2, 2, false}, {"the deeper row", 3, 3, true}};
  for (const TCase& c : rowCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ws.UngroupRows(c.First, c.Last), c.Want);
  }
  EXPECT_EQ(ws.Rows()[2].OutlineLevel(), 0);
  EXPECT_EQ(ws.Rows()[3].OutlineLevel(), 1);
  EXPECT_EQ(ws.Rows()[4].OutlineLevel(), 1);
  EXPECT_TRUE(ws.Rows()[3].Hidden());  // ungrouping leaves the flags
  const TCase colCases[] = {{"no record", 0, 1, false}, {"both", 1, 2, true}, {"level 0", 1, 2, false}};
  for (const TCase& c : colCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ws.UngroupColumns(c.First, c.Last), c.Want);
  }
}

TEST(Group, LevelSevenRaisesBeforeAnythingChanges) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  for (int i = 0; i < 7; ++i) {
    ws.GroupRows(5, 5, false);
    ws.GroupColumns(5, 5, false);
  }
  EXPECT_EQ(ws.Rows()[5].OutlineLevel(), 7);
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.GroupRows(3, 6, true); }), "Row grouping level more than 7.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.GroupColumns(3, 6, true); }), "Column grouping level more than 7.");
  for (int32_t i : {3, 4, 6}) {
    EXPECT_EQ(ws.Rows()[i].OutlineLevel(), 0);
    EXPECT_FALSE(ws.Rows()[i].Hidden());
    EXPECT_EQ(ws.Columns()[i].OutlineLevel(), 0);
  }
  EXPECT_EQ(ws.Rows()[5].OutlineLevel(), 7);
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.GroupRows(0, 1048576, false); }), "Invalid row");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.GroupColumns(-1, 2, false); }), "Invalid columns");
}

// ---- Panes ----------------------------------------------------------------------------------

TEST(Panes, FreezeSplitAndClear) {
  for (bool biff : {false, true}) {
    SCOPED_TRACE(biff ? "BIFF-backed" : "new book");
    TXLSSpreadsheet book;
    if (biff) book.SetVersion(xvExcel97);
    TXLSWorksheet& ws = *book[0];
    ws.FreezePanes(2, 3);
    // The pane lives in the data sheet's view, which a writer writes.
    ASSERT_EQ(ws.Xc12Sheet()->SheetViews().Count(), 1);
    const TXc12Pane& data = ws.Xc12Sheet()->SheetViews()[0]->Pane();
    EXPECT_EQ(data.Excel97(), biff);
    EXPECT_EQ(ws.Pane().PaneType(), ptFrozen);
    EXPECT_EQ(ws.Pane().ActivePane(), apBottomLeft);
    EXPECT_EQ(ws.Pane().SplitColX(), 2);
    EXPECT_EQ(ws.Pane().SplitRowY(), 3);
    EXPECT_EQ(ws.Pane().LeftCol(), 2);
    EXPECT_EQ(ws.Pane().TopRow(), 3);

    ws.SplitPanes(30, 15.5);
    EXPECT_EQ(ws.Pane().PaneType(), ptSplit);
    EXPECT_EQ(ws.Pane().ActivePane(), apTopLeft);
    EXPECT_EQ(ws.Pane().SplitColX(), 600);
    EXPECT_EQ(ws.Pane().SplitRowY(), 310);
    EXPECT_EQ(ws.Pane().LeftCol(), 0);
    EXPECT_EQ(data.Excel97(), biff);

    ws.UnsplitPanes();
    EXPECT_EQ(ws.Pane().SplitColX(), 0);
    ws.FreezePanes(0, 1);
    ws.UnfreezePanes();
    EXPECT_EQ(ws.Pane().SplitRowY(), 0);
    EXPECT_EQ(ws.Pane().PaneType(), ptSplit);  // a cleared pane's state
  }
}

TEST(Panes, BadCountsRaiseAndChangeNothing) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.FreezePanes(1, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.FreezePanes(-1, 0); }), "Invalid pane");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.FreezePanes(0, 1048576); }), "Invalid pane");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.SplitPanes(-5, 0); }), "Invalid pane");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.SplitPanes(nan, 10); }), "Invalid pane");
  EXPECT_EQ(ws.Pane().PaneType(), ptFrozen);
  EXPECT_EQ(ws.Pane().SplitColX(), 1);
}

// ---- Autofilter -----------------------------------------------------------------------------

TEST(AutofilterColumn, ApplyByValueListAndCustomFilters) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  TXLSAutofilterColumn& list = AddFilterColumn(ws, 0);
  EXPECT_FALSE(list.Apply(u"a"));  // no criterion at all
  list.Filters().Filter().Add(u"A");
  list.Filters().Filter().Add(u"b");
  list.Filters().Filter().Add(u"1.5");
  list.Filters().Filter().Add(u"true");
  for (const char16_t* passes : {u"a", u"B", u"A"}) EXPECT_TRUE(list.Apply(std::u16string(passes)));
  EXPECT_FALSE(list.Apply(std::u16string(u"c")));
  EXPECT_FALSE(list.Apply(std::u16string()));
  EXPECT_TRUE(list.Apply(1.5 + 1e-13));
  EXPECT_FALSE(list.Apply(1.5001));
  EXPECT_TRUE(list.Apply(true));
  EXPECT_FALSE(list.Apply(false));

  TXLSAutofilterColumn& custom = AddFilterColumn(ws, 1);
  custom.CustomFilters().Filter1().SetVal(u"10");
  custom.CustomFilters().Filter1().SetOperator(x12foGreaterThanOrEqual);
  struct TCase {
    double Value;
    bool Want;
  };
  for (const TCase& c : {TCase{10, true}, TCase{9.5, false}, TCase{1e9, true}}) EXPECT_EQ(custom.Apply(c.Value), c.Want);
  // "2,5" reads as a number with a comma decimal separator only.
  custom.CustomFilters().Filter2().SetVal(u"2,5");
  custom.CustomFilters().Filter2().SetOperator(x12foLessThan);
  EXPECT_FALSE(custom.Apply(1.0));  // Filter2 unusable: Filter1 alone
  EXPECT_TRUE(custom.Apply(1.0, u','));  // >= 10 or < 2.5
  custom.CustomFilters().SetAnd_(true);
  EXPECT_FALSE(custom.Apply(1.0, u','));
  // Not-a-number passes every relation but equality.
  EXPECT_TRUE(custom.Apply(std::numeric_limits<double>::quiet_NaN()));
  // Texts compare by code unit.
  EXPECT_TRUE(custom.Apply(std::u16string(u"2")));
  EXPECT_FALSE(custom.Apply(std::u16string(u"0")));
}

TEST(ApplyAutofilter, HidesARowWhenAnyColumnRejectsIt) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // Headings in row 1, data in rows 2..7 of A:C.
  ws.SetAsString(0, 0, u"name");
  ws.SetAsString(1, 0, u"amount");
  struct TRow {
    const char16_t* Name;
    double Amount;
    bool Shown;
  };
  const TRow rows[] = {
      {u"apple", 20, true},    // passes both
      {u"pear", 20, false},    // rejected by the names only
      {u"APPLE", 5, false},    // rejected by the amounts only
      {u"kiwi", 50, true},
      {u"apple", 9.99, false},
  };
  for (int32_t i = 0; i < 5; ++i) {
    ws.SetAsString(0, i + 1, rows[i].Name);
    ws.SetAsFloat(1, i + 1, rows[i].Amount);
  }
  ws.SetAsBoolean(2, 6, true);  // row 7: no name, no amount, a Boolean in C
  ws.Rows()[4].SetHidden(true);  // shown again when it passes
  ws.Autofilter().SetRef(MakeCellArea(0, 0, 2, 6));
  TXLSAutofilterColumn& names = AddFilterColumn(ws, 0);
  names.Filters().Filter().Add(u"apple");
  names.Filters().Filter().Add(u"kiwi");
  names.Filters().Filter().Add(u"name");  // the heading row is never filtered anyway
  TXLSAutofilterColumn& amounts = AddFilterColumn(ws, 1);
  amounts.CustomFilters().Filter1().SetVal(u"10");
  amounts.CustomFilters().Filter1().SetOperator(x12foGreaterThan);
  AddFilterColumn(ws, 2).Top10().SetAssigned(true);  // a kind not tested: passes
  ws.ApplyAutofilter();
  EXPECT_FALSE(ws.Rows()[0].Hidden());
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(U8(rows[i].Name));
    EXPECT_EQ(ws.Rows()[i + 1].Hidden(), !rows[i].Shown);
  }
  EXPECT_FALSE(ws.Rows()[6].Hidden());
}

// ---- Hyperlink cells ------------------------------------------------------------------------

TEST(MakeHyperlink, AddressTextToolTipAndBlueUnderline) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.MakeHyperlink(1, 1, u"www.example.com", u"Example");
  ws.MakeHyperlink(1, 2, u"http://example.org/", u"Org", u"Tip");
  EXPECT_EQ(U8(ws.AsHyperlink(1, 1)), "http://www.example.com");
  EXPECT_EQ(U8(ws.AsString(1, 1)), "Example");
  EXPECT_EQ(U8(ws.AsString(1, 2)), "Org");
  TXc12Hyperlinks& links = ws.Xc12Sheet()->Hyperlinks();
  ASSERT_EQ(links.Count(), 2);
  EXPECT_EQ(U8(links[1]->Tooltip()), "Tip");
  TXLSFormattedCell& format = ws.CellFormat(1, 2);
  EXPECT_EQ(format.FontUnderline(), xulSingle);
  EXPECT_EQ(Xc12ColorToRGB(book.Manager()->Palette(), format.FontColor(), 0), 0x0000FFu);
}

// ---- Read back by openpyxl and xlrd ---------------------------------------------------------

// A sheet with every layout feature, and a refused operation after them.
void LayoutSheet(TXLSWorksheet& ws) {
  ws.SetAsFloat(1, 1, 7);  // B2, moved to A1 by the merge
  ws.MergeCells(0, 0, 1, 1);
  ws.MergeCells(3, 3, 4, 5);
  ws.GroupRows(2, 4, false);
  ws.GroupRows(3, 3, true);
  ws.GroupColumns(5, 6, true);
  ws.FreezePanes(1, 2);
  ws.MakeHyperlink(1, 7, u"http://example.com/", u"Example", u"Tip");
  ws.SetAsString(0, 10, u"head");
  for (int32_t r = 11; r <= 13; ++r) ws.SetAsFloat(0, r, r);
  ws.Autofilter().SetRef(MakeCellArea(0, 10, 0, 13));
  TXLSAutofilterColumn& filter = AddFilterColumn(ws, 0);
  filter.CustomFilters().Filter1().SetVal(u"12");
  filter.CustomFilters().Filter1().SetOperator(x12foNotEqual);
  ws.ApplyAutofilter();
  // Refused: nothing of it reaches the file.
  for (int i = 0; i < 7; ++i) ws.GroupRows(20, 20, false);
  EXPECT_THROW(ws.GroupRows(19, 21, true), EXLSException);
  EXPECT_THROW(ws.FreezePanes(-1, 3), EXLSException);
  EXPECT_FALSE(ws.MergeCells(8, 8, 8, 8));
}

std::set<std::string> LayoutFacts(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("sheet_layout.py", {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::set<std::string> facts;
  for (const std::string& l : SplitLines(r.Output))
    if (!l.empty()) facts.insert(l);
  return facts;
}

// The merges, outline levels, hidden rows (the autofilter hides row 13) and
// the pane of LayoutSheet; the refused operations left nothing.
std::set<std::string> LayoutFactsBothReadersSee() {
  return {
      "merged A1:B2", "merged D4:E6",
      "row 3 level=1 hidden=False", "row 4 level=2 hidden=True", "row 5 level=1 hidden=False",
      "row 13 level=0 hidden=True", "row 21 level=7 hidden=False",
      "col F level=1 hidden=True", "col G level=1 hidden=True",
      "pane frozen x=1 y=2 topleft=B3 active=bottomLeft",
      "hidden-rows 4,13",
  };
}

TEST(Layout, ReadBackByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = MakeTempDir("layout_openpyxl") / "layout.xlsx";
  TXLSSpreadsheet book;
  LayoutSheet(*book[0]);
  book.SaveToFile(PathToText(out), xvExcel2007);
  std::set<std::string> want = LayoutFactsBothReadersSee();
  want.insert({"link B8 http://example.com/ tip=Tip", "value B8 'Example'", "font B8 color=FF0000FF underline=single"});
  EXPECT_EQ(LayoutFacts(out), want);
}

TEST(Layout, ReadBackByXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("layout_xlrd") / "layout.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  LayoutSheet(*book[0]);
  book.SaveToFile(PathToText(out), xvExcel97);
  std::set<std::string> want = LayoutFactsBothReadersSee();
  want.insert({"link B8 http://example.com/ tip=Tip", "value B8 'Example'", "font B8 color=0000FF underline=1"});
  EXPECT_EQ(LayoutFacts(out), want);
}

TEST(Layout, SplitPanesReadBackInTwips) {
  const std::filesystem::path dir = MakeTempDir("layout_split");
  for (bool biff : {false, true}) {
    SCOPED_TRACE(biff ? "xls" : "xlsx");
    XLS_REQUIRE_PYTHON_MODULE(biff ? "xlrd" : "openpyxl");
    TXLSSpreadsheet book;
    if (biff) book.SetVersion(xvExcel97);
    book[0]->SetAsFloat(0, 0, 1);
    book[0]->SplitPanes(60, 30);
    const std::filesystem::path out = dir / (biff ? "split.xls" : "split.xlsx");
    book.SaveToFile(PathToText(out), biff ? xvExcel97 : xvExcel2007);
    EXPECT_TRUE(LayoutFacts(out).count("pane split x=1200 y=600 topleft=A1 active=topLeft"));
    // Our own reader gives the same twips back.
    TXLSSpreadsheet back;
    back.LoadFromFile(PathToText(out));
    EXPECT_EQ(back[0]->Pane().SplitColX(), 1200);
    EXPECT_EQ(back[0]->Pane().SplitRowY(), 600);
  }
}

}  // namespace
}  // namespace xls::test
