/*
 * Checks the data classes behind an autofilter and a table: the values they hold when new, after
 * clearing and after copying, and how their lists are searched. Filter columns are obtained
 * through a class factory handed to the autofilter, and a stub that records each request lets a
 * test see who asked for what. The autofilter and the tables keep hold of that factory, so each
 * test that needs one declares it first and it is destroyed last. Settings are usually moved away
 * from their defaults before a clear or a copy, so that an operation doing nothing would show.
 */
#include "workbook/model/Xc12DataAutofilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "StubClassFactory.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataTables.h"

namespace xls {
namespace {

using test::TStubClassFactory;

TEST(AutofilterData, FilterColumnsComeFromTheFactory) {
  TStubClassFactory factory;
  TXc12AutoFilter filter(&factory);
  filter.FilterColumns().Add()->SetColId(3);
  filter.FilterColumns().Add()->SetColId(5);
  // One request for each Add. The check is an ASSERT because the next lines index the second
  // request.
  ASSERT_EQ(factory.Requests.size(), 2u);
  EXPECT_EQ(factory.Requests[1].Kind, xcftAutofilterColumn);
  EXPECT_EQ(factory.Requests[1].Owner, nullptr);
  // Find searches by column id, not by position: id 5 is at index 1, and an id not in the list
  // gives a null pointer.
  EXPECT_EQ(filter.FilterColumns().Find(5), filter.FilterColumns()[1]);
  EXPECT_EQ(filter.FilterColumns().Find(4), nullptr);
  EXPECT_FALSE(filter.FilterColumns().Remove(4));
  EXPECT_EQ(filter.FilterColumns().Count(), 2);
  // Remove goes by column id as well. Taking out id 3 closes the gap, so the column with id 5
  // moves from index 1 to index 0.
  EXPECT_TRUE(filter.FilterColumns().Remove(3));
  ASSERT_EQ(filter.FilterColumns().Count(), 1);
  EXPECT_EQ(filter.FilterColumns()[0]->ColId(), 5);
}

TEST(AutofilterData, ActiveOnceTheAreaStarts) {
  TStubClassFactory factory;
  TXc12AutoFilter filter(&factory);
  EXPECT_FALSE(filter.Active());
  EXPECT_EQ(filter.Ref(), TXLSCellArea());
  filter.SetRef(MakeCellArea(0, 0, 4, 10));
  EXPECT_TRUE(filter.Active());
  // Areas are given as first column, first row, last column, last row. A first row of -1 is enough
  // to make the filter inactive, even though the first column, 2, is valid.
  filter.SetRef(MakeCellArea(2, -1, 4, 10));
  EXPECT_FALSE(filter.Active());
}

TEST(AutofilterData, OperatorAsString) {
  // The order must follow the values of TXc12FilterOperator, since the loop casts the index to the
  // enum: index 2 is both u"<=" and the operator with value 2.
  const char16_t* texts[] = {u"=", u"<", u"<=", u"<>", u">=", u">"};
  TXc12CustomFilter filter;
  for (int i = 0; i < 6; ++i) {
    filter.SetOperator(static_cast<TXc12FilterOperator>(i));
    EXPECT_EQ(filter.OperatorAsString(), texts[i]);
    // Put back to equal so that the operator read afterwards comes from the text and is not left
    // over from the SetOperator call above.
    filter.SetOperator(x12foEqual);
    filter.SetOperatorAsString(texts[i]);
    EXPECT_EQ(filter.Operator(), i);
  }
  // Text that matches none of the six exactly leaves the operator alone. Starting from less-than,
  // and not from the default equal, shows that there is no fallback to the default.
  for (const char16_t* other : {u"=>", u"", u"==", u" <", u"!="}) {
    filter.SetOperator(x12foLessThan);
    filter.SetOperatorAsString(other);
    EXPECT_EQ(filter.Operator(), x12foLessThan);
  }
}

TEST(AutofilterData, NewAndClearedValues) {
  TXc12IconFilter icon;
  EXPECT_EQ(icon.IconSet(), x12ist3Arrows);
  EXPECT_EQ(icon.IconId(), -1);
  TXc12ColorFilter color;
  EXPECT_EQ(color.DXF(), nullptr);
  EXPECT_TRUE(color.CellColor());
  TXc12DynamicFilter dynamic;
  EXPECT_EQ(dynamic.Type_(), 255);
  TXc12CustomFilters custom;
  EXPECT_FALSE(custom.Assigned() || custom.And_());
  EXPECT_EQ(custom.Filter1().Operator(), x12foEqual);
  TXc12Top10 top;
  EXPECT_TRUE(top.Top());
  EXPECT_FALSE(top.Assigned() || top.Percent());
  TXc12DateGroupItem group;
  EXPECT_EQ(group.DateTimeGrouping(), x12dtgYear);
  TXc12FilterColumn column;
  EXPECT_EQ(column.ColId(), 0);
  EXPECT_FALSE(column.HiddenButton());
  EXPECT_TRUE(column.ShowButton());
  EXPECT_EQ(column.Filters().CalendarType(), x12ctNone);

  TXc12SortCondition condition;
  EXPECT_FALSE(condition.Descending());
  EXPECT_EQ(condition.SortBy(), x12sbValue);
  EXPECT_EQ(condition.Ref(), MakeCellArea(0, 0, 0, 0));
  EXPECT_EQ(condition.DxfId(), -1);
  EXPECT_EQ(condition.IconSet(), x12ist3Arrows);
  // A sort condition starts with icon 0, whereas the icon filter above starts with -1.
  EXPECT_EQ(condition.IconId(), 0);

  // A sort state is made with the stroke method over an area of zeros;
  // clearing it gives no method and an unset area.
  TXc12SortState state;
  EXPECT_EQ(state.SortMethod(), x12smStroke);
  EXPECT_EQ(state.Ref(), MakeCellArea(0, 0, 0, 0));
  // Filled in first, so that the empty list and the false flag checked below can only come from
  // Clear.
  state.SortConditions().Add();
  state.SetCaseSensitive(true);
  state.Clear();
  EXPECT_EQ(state.SortMethod(), x12smNone);
  EXPECT_EQ(state.Ref(), TXLSCellArea());
  EXPECT_EQ(state.SortConditions().Count(), 0);
  EXPECT_FALSE(state.CaseSensitive());

  TStubClassFactory factory;
  TXc12AutoFilter filter(&factory);
  EXPECT_EQ(filter.SortState().SortMethod(), x12smNone) << "the autofilter clears its sort state";
}

TEST(AutofilterData, AssignCopiesEverythingDeeply) {
  TStubClassFactory factory;
  auto source = std::make_unique<TXc12AutoFilter>(&factory);
  source->SetRef(MakeCellArea(0, 0, 3, 20));
  TXc12FilterColumn* column = source->FilterColumns().Add();
  column->SetColId(2);
  column->SetShowButton(false);
  column->Filters().Filter().Add(u"apples");
  column->Filters().SetBlank(true);
  TXc12DateGroupItem* group = column->Filters().DateGroupItems().Add();
  group->SetYear(2020);
  group->SetDateTimeGrouping(x12dtgMonth);
  column->Top10().SetVal(5);
  column->CustomFilters().Filter2().SetVal(u"x");
  column->CustomFilters().SetAnd_(true);
  column->DynamicFilter().SetType_(x12dftToday);
  column->IconFilter().SetIconId(2);
  TXc12SortCondition* condition = source->SortState().SortConditions().Add();
  condition->SetDescending(true);
  condition->SetCustomList(u"a,b");
  // Starts one row below the autofilter's own area, so a copy that mixed up the two areas would
  // fail the checks at the end.
  source->SortState().SetRef(MakeCellArea(0, 1, 3, 20));

  TXc12AutoFilter copy(&factory);
  copy.FilterColumns().Add()->SetColId(9);  // replaced by the copy
  copy.Assign(*source);
  // The source is destroyed before anything is checked, so the copy has to own its columns, date
  // groups, strings and sort conditions; none may still point into the source.
  source.reset();

  EXPECT_EQ(copy.Ref(), MakeCellArea(0, 0, 3, 20));
  ASSERT_EQ(copy.FilterColumns().Count(), 1);
  const TXc12FilterColumn& c = *copy.FilterColumns()[0];
  EXPECT_EQ(c.ColId(), 2);
  EXPECT_FALSE(c.ShowButton());
  ASSERT_EQ(c.Filters().Filter().Count(), 1);
  EXPECT_EQ(c.Filters().Filter()[0], u"apples");
  EXPECT_TRUE(c.Filters().Blank());
  ASSERT_EQ(c.Filters().DateGroupItems().Count(), 1);
  EXPECT_EQ(c.Filters().DateGroupItems()[0]->Year(), 2020);
  EXPECT_EQ(c.Filters().DateGroupItems()[0]->DateTimeGrouping(), x12dtgMonth);
  EXPECT_EQ(c.Top10().Val(), 5);
  EXPECT_EQ(c.CustomFilters().Filter2().Val(), u"x");
  EXPECT_TRUE(c.CustomFilters().And_());
  EXPECT_EQ(c.DynamicFilter().Type_(), x12dftToday);
  EXPECT_EQ(c.IconFilter().IconId(), 2);
  ASSERT_EQ(copy.SortState().SortConditions().Count(), 1);
  EXPECT_TRUE(copy.SortState().SortConditions()[0]->Descending());
  EXPECT_EQ(copy.SortState().SortConditions()[0]->CustomList(), u"a,b");
  EXPECT_EQ(copy.SortState().Ref(), MakeCellArea(0, 1, 3, 20));
}

// Assign has three outcomes for the format. A target already holding a format of the same list
// shares the source's pointer, a target without one gets an equal format newly made in the
// source's list, and a source without one leaves the target's format in place.
TEST(AutofilterData, ColorFilterTakesItsFormatAsARuleDoes) {
  TXc12DataStyleSheet styles;
  TXc12DXF* red = styles.DXFs().Add();
  red->AddFill()->SetPatternType(efpSolid);
  TXc12ColorFilter source;
  source.SetDXF(red);
  source.SetCellColor(false);

  TXc12ColorFilter sameList;
  // Gives the target a different format from the same list, so that ending up with red proves the
  // pointer was taken over.
  sameList.SetDXF(styles.DXFs().Add());
  sameList.Assign(source);
  EXPECT_EQ(sameList.DXF(), red);
  EXPECT_FALSE(sameList.CellColor());

  TXc12ColorFilter without;
  without.Assign(source);
  ASSERT_NE(without.DXF(), nullptr);
  EXPECT_NE(without.DXF(), red);
  // The new format belongs to the style sheet's list, not to the filter, so the style sheet must
  // outlive the filter.
  EXPECT_EQ(without.DXF()->Owner(), &styles.DXFs());
  EXPECT_TRUE(without.DXF()->Equal(*red));

  TXc12ColorFilter none;
  none.SetDXF(red);
  none.Assign(TXc12ColorFilter());
  EXPECT_EQ(none.DXF(), red) << "a source without a format leaves the copy's";
}

// ---- Tables ----------------------------------------------------------------------

TEST(TableData, NewTableValues) {
  TStubClassFactory factory;
  TXc12Tables tables(&factory);
  TXc12Table& table = *tables.Add();
  EXPECT_EQ(table.HeaderRowCount(), 1);
  EXPECT_EQ(table.TotalsRowCount(), 0);
  EXPECT_TRUE(table.TotalsRowShown());
  EXPECT_FALSE(table.InsertRow() || table.InsertRowShift() || table.Published());
  EXPECT_EQ(table.TableType(), x12ttWorksheet);
  EXPECT_EQ(table.Ref(), MakeCellArea(0, 0, 0, 0));
  EXPECT_EQ(table.AutoFilter().ClassFactory(), &factory);
  EXPECT_TRUE(factory.Requests.empty()) << "a table's autofilter is made directly";

  TXc12TableColumn& column = *table.TableColumns().Add();
  EXPECT_EQ(column.TotalsRowFunction(), x12trfNone);
  EXPECT_EQ(column.XmlColumnPr().XmlDataType(), x12xdtString);
  EXPECT_FALSE(column.CalculatedColumnFormula().Array());

  table.SetId(4);
  table.SetName(u"Sales");
  table.SetRef(MakeCellArea(1, 1, 3, 9));
  table.SetHeaderRowCount(0);
  table.SetTableType(x12ttXml);
  table.TableStyleInfo().SetName(u"TableStyleMedium2");
  table.QueryTable().LoadFromString(u"<queryTable/>");
  // Clear resets the settings and empties the columns but keeps the id, name and area. The column
  // reference taken above must not be used after this.
  table.Clear();
  EXPECT_EQ(table.Id(), 4);
  EXPECT_EQ(table.Name(), u"Sales");
  EXPECT_EQ(table.Ref(), MakeCellArea(1, 1, 3, 9));
  EXPECT_EQ(table.HeaderRowCount(), 1);
  EXPECT_EQ(table.TableType(), x12ttWorksheet);
  EXPECT_EQ(table.TableColumns().Count(), 0);
  EXPECT_TRUE(table.TableStyleInfo().Name().empty());
  EXPECT_TRUE(table.QueryTable().Empty());
}

TEST(TableData, LookupsByNameCellAndColumn) {
  TStubClassFactory factory;
  TXc12Tables tables(&factory);
  TXc12Table* first = tables.Add();
  first->SetName(u"Sales");
  first->SetRef(MakeCellArea(0, 0, 2, 5));
  first->TableColumns().Add()->SetName(u"Region");
  first->TableColumns().Add()->SetName(u"Amount");
  TXc12Table* second = tables.Add();
  second->SetName(u"Stock");
  second->SetRef(MakeCellArea(2, 5, 6, 9));
  second->TableColumns().Add()->SetName(u"Item");
  second->TableColumns().Add()->SetName(u"Colour");
  second->TableColumns().Add()->SetName(u"QTY'S");

  // Table names are compared without regard to case, and the result is an index into the list, or
  // -1.
  EXPECT_EQ(tables.Find(u"stock"), 1);
  EXPECT_EQ(tables.Find(u"Other"), -1);
  // Column 2, row 5 is the last cell of the first table and the first cell of the second, so both
  // contain it and the lower index wins.
  EXPECT_EQ(tables.Find(2, 5), 0) << "the first table in list order";
  EXPECT_EQ(tables.Find(3, 5), 1);
  EXPECT_EQ(tables.Find(7, 5), -1);
  // The last column and row belong to the table: row 9 is a hit and row 10 is not.
  EXPECT_TRUE(second->Hit(6, 9));
  EXPECT_FALSE(second->Hit(6, 10));

  struct TCase {
    const char16_t* Name;
    int32_t Pos;
  };
  // FindCol looks through the columns of all the tables and gives the position within the table
  // that has the name, so u"AMOUNT" and u"Colo'ur" both give 1 from different tables. Case is
  // ignored, a doubled apostrophe stands for one and a single one is dropped. Thus u"Qty'''s" is
  // read as Qty's and matches, while u"qty's" becomes qtys and does not. The whole name has to
  // match, so u"Qty''" finds nothing.
  const TCase cases[] = {
      {u"Qty''s", 2}, {u"qty's", -1}, {u"AMOUNT", 1}, {u"'Amount", 1}, {u"Item", 0}, {u"Colo'ur", 1},
      {u"Qty'''s", 2}, {u"Qty''", -1}, {u"Nothing", -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(tables.FindCol(c.Name), c.Pos) << U8(c.Name);
}

}  // namespace
}  // namespace xls
