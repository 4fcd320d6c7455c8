#include "workbook/model/Xc12DataXLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace xls {
namespace {

TEST(Xc12XCellValue, NewAndClearedValueIsTheNumberZero) {
  TXc12XCellValue v;
  EXPECT_EQ(v.Type_(), x12ctFloat);
  EXPECT_EQ(v.AsFloat(), 0);
  EXPECT_FALSE(v.AsNil());
  v.SetAsString(u"abc");
  v.Clear();
  EXPECT_EQ(v.Type_(), x12ctFloat);
  EXPECT_EQ(v.Data().valString, nullptr);
  EXPECT_EQ(v.AsString(), u"0");
}

TEST(Xc12XCellValue, NilReadsAsNothing) {
  TXc12XCellValue v;
  v.SetAsNil(true);
  EXPECT_EQ(v.Type_(), x12ctNil);
  EXPECT_TRUE(v.AsNil());
  EXPECT_EQ(v.AsString(), u"");
  EXPECT_EQ(v.AsFloat(), 0);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_EQ(v.AsError(), errUnknown);
  // False only clears: the number 0, not nil.
  v.SetAsNil(false);
  EXPECT_EQ(v.Type_(), x12ctFloat);
}

TEST(Xc12XCellValue, ConversionsBetweenKinds) {
  const TFormatSettings fr = TFormatSettings::French();
  TXc12XCellValue v;

  v.SetAsString(u"12.5");
  EXPECT_EQ(v.AsFloat(), 12.5);
  EXPECT_EQ(v.AsFloat(fr), 0);  // "." is no decimal separator in French
  v.SetAsString(u"12,5");
  EXPECT_EQ(v.AsFloat(fr), 12.5);
  v.SetAsString(u"abc");
  EXPECT_EQ(v.AsFloat(), 0);
  EXPECT_FALSE(v.AsBoolean());

  v.SetAsString(u"true");
  EXPECT_TRUE(v.AsBoolean());
  TFormatSettings vrai = fr;
  vrai.StrTRUE = u"VRAI";
  EXPECT_FALSE(v.AsBoolean(vrai));
  v.SetAsString(u"vrai");
  EXPECT_TRUE(v.AsBoolean(vrai));

  v.SetAsFloat(0);
  EXPECT_FALSE(v.AsBoolean());
  v.SetAsFloat(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(v.AsBoolean());
  v.SetAsFloat(1.5);
  EXPECT_EQ(v.AsString(), u"1.5");
  EXPECT_EQ(v.AsString(fr), u"1,5");

  v.SetAsBoolean(true);
  EXPECT_EQ(v.AsFloat(), 1);
  EXPECT_EQ(v.AsString(), u"TRUE");
  EXPECT_EQ(v.AsString(vrai), u"VRAI");
  EXPECT_EQ(v.AsError(), errUnknown);

  v.SetAsError(errNA);
  EXPECT_EQ(v.AsError(), errNA);
  EXPECT_EQ(v.AsString(), u"#N/A");
  EXPECT_EQ(v.AsFloat(), 0);
  EXPECT_FALSE(v.AsBoolean());
}

TEST(Xc12XCellValue, StringDataPointsAtTheValuesOwnText) {
  TXc12XCellValue v;
  v.SetAsString(u"Feuil1");
  ASSERT_NE(v.Data().valString, nullptr);
  EXPECT_EQ(std::u16string(v.Data().valString), u"Feuil1");
  // Setting a value from its own text is safe.
  v.SetAsString(v.Data().valString + 1);
  EXPECT_EQ(v.AsString(), u"euil1");
  EXPECT_EQ(std::u16string(v.Data().valString), u"euil1");
}

TEST(Xc12XCell, CellRefReadsAndParsesA1) {
  TXc12XCell c;
  ASSERT_TRUE(c.SetCellRef(u"C5"));
  EXPECT_EQ(c.Col(), 2);
  EXPECT_EQ(c.Row(), 4);
  EXPECT_EQ(c.CellRef(), u"C5");
  EXPECT_FALSE(c.SetCellRef(u"not a cell"));
  EXPECT_EQ(c.CellRef(), u"C5");
  c.SetCol(-1);
  EXPECT_EQ(c.CellRef(), u"");
}

// Three books; the second has two sheet-data blocks with a few cached cells.
class XLinksFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Links.AddXBook(u"C:\\DATA\\Book.XLSX", {u"Sheet1"});
    TXc12ExternalLink* second = Links.AddXBook(u"/home/u/ventes 2024.xls", {u"Jan", u"F\u00E9v"});
    Links.AddXBook(u"other.xlsx", {});
    TXc12XSheetDataSet& set = second->ExternalBook().SheetDataSet();
    TXc12XSheetData* s0 = set.Add();
    s0->SetSheetId(7);
    TXc12XRow* r = s0->Add();
    r->SetRow(3);
    TXc12XCell* c = r->Add();
    c->SetCol(1);
    c->SetAsString(u"cached");
    TXc12XSheetData* s1 = set.Add();
    s1->SetSheetId(2);
    // Two rows with the same number: the first in list order wins.
    TXc12XRow* a = s1->Add();
    a->SetRow(0);
    a->Add()->SetAsFloat(1);  // column 0
    TXc12XRow* b = s1->Add();
    b->SetRow(0);
    b->Add()->SetAsFloat(2);
  }
  TXc12DataXLinks Links;
};

TEST_F(XLinksFixture, FindBookByNumberAndByFileName) {
  struct TCase {
    std::u16string Name;
    int32_t Expected;
  };
  const TCase cases[] = {
      {u"1", 0},          {u"3", 2},          {u"0", -1},        {u"4", -1},
      {u"-1", -1},        {u"book.xlsx", 0},  {u"BOOK.XLSX", 0}, {u"Ventes 2024.XLS", 1},
      {u"other.xlsx", 2}, {u"missing", -1},   {u"DATA", -1},     {u"", -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(Links.FindBook(c.Name), c.Expected) << std::string(c.Name.begin(), c.Name.end());
}

TEST_F(XLinksFixture, SheetNamesIgnoreAsciiCase) {
  const TXc12XExternalBook& book = Links.Items(1)->ExternalBook();
  EXPECT_EQ(book.FindSheetName(u"JAN"), 0);
  EXPECT_EQ(book.FindSheetName(u"f\u00E9v"), 1);
  EXPECT_EQ(book.FindSheetName(u"Mar"), -1);
  EXPECT_EQ(book.SheetDataSet().FindSheet(2), book.SheetDataSet().SheetData(1));
  EXPECT_EQ(book.SheetDataSet().FindSheet(99), nullptr);
}

TEST_F(XLinksFixture, GetValueByBookAndSheetPosition) {
  TXc12XCellData d;
  ASSERT_TRUE(Links.GetValue(1, 0, 1, 3, d));
  EXPECT_EQ(d.CT, x12ctString);
  EXPECT_EQ(std::u16string(d.valString), u"cached");
  // The text is shared with the cell, not copied.
  EXPECT_EQ(d.valString, Links.Items(1)->ExternalBook().SheetDataSet().SheetData(0)->Rows(0)->Cells(0)->Data().valString);

  ASSERT_TRUE(Links.GetValue(1, 1, 0, 0, d));
  EXPECT_EQ(d.CT, x12ctFloat);
  EXPECT_EQ(d.valFloat, 1);

  EXPECT_FALSE(Links.GetValue(1, 0, 2, 3, d));  // no such cell
  EXPECT_FALSE(Links.GetValue(-1, 0, 0, 0, d));
  EXPECT_FALSE(Links.GetValue(3, 0, 0, 0, d));
  // A sheet position without cached values is a miss, not a read past the list.
  EXPECT_FALSE(Links.GetValue(1, 2, 0, 0, d));
  EXPECT_FALSE(Links.GetValue(1, -1, 0, 0, d));
  EXPECT_FALSE(Links.GetValue(0, 0, 0, 0, d));
}

TEST_F(XLinksFixture, ClearEmptiesEveryLink) {
  Links.Clear();
  EXPECT_EQ(Links.Count(), 0);
  EXPECT_EQ(Links.FindBook(u"1"), -1);
  TXc12ExternalLink* link = Links.Add();
  EXPECT_EQ(link->ExternalBook().SheetNames().Count(), 0);
  EXPECT_EQ(link->DdeLink().Count(), 0);
  EXPECT_EQ(link->OleLink().Count(), 0);
}

TEST(Xc12DdeAndOle, ContainersHoldTheirItems) {
  TXc12ExternalLink link;
  link.DdeLink().SetDdeService(u"Excel");
  TXc12DdeItem* item = link.DdeLink().Add();
  item->SetName(u"R1C1");
  item->Values().SetCols(2);
  item->Values().Add()->SetAsNil(true);
  item->Values().Add()->SetAsString(u"x");
  EXPECT_EQ(link.DdeLink().Items(0)->Values().Count(), 2);
  EXPECT_TRUE(link.DdeLink().Items(0)->Values().Items(0)->AsNil());
  link.OleLink().SetProgId(u"Word.Document");
  link.OleLink().Add()->SetIcon(true);
  EXPECT_TRUE(link.OleLink().Items(0)->Icon());
  EXPECT_THROW(link.OleLink().Items(1), EListError);
}

}  // namespace
}  // namespace xls
