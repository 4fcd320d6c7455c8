#include "workbook/model/XLSRelCells.h"

#include <gtest/gtest.h>

#include "StubSheetCells.h"
#include "platform/Exception.h"

namespace xls {
namespace {

using test::TStubSharedItem;
using test::TStubSheet;
using test::TStubSheetCells;

class RelCellsFixture : public ::testing::Test {
protected:
  std::shared_ptr<TStubSheet> Sheet = std::make_shared<TStubSheet>();
  std::unique_ptr<TStubSheetCells> Range(int32_t C1, int32_t R1, int32_t C2, int32_t R2) {
    auto r = std::make_unique<TStubSheetCells>(Sheet);
    r->SetArea(C1, R1, C2, R2);
    return r;
  }
};

TEST_F(RelCellsFixture, ReferenceTexts) {
  auto r = Range(2, 1, 4, 8);  // C2:E9
  EXPECT_EQ(r->Ref(), u"'Data'!C2:E9");
  EXPECT_EQ(r->RefAbs(), u"'Data'!$C$2:$E$9");
  EXPECT_EQ(r->ShortRef(), u"C2:E9");
  EXPECT_EQ(r->RefTopRow(), u"'Data'!$C$2:$E$2");
  r->SetArea(1, 3, 1, 3);  // B4
  EXPECT_EQ(r->Ref(), u"'Data'!B4");
  EXPECT_EQ(r->RefAbs(), u"'Data'!$B$4");
  EXPECT_EQ(r->RefTopRow(), u"'Data'!$B$4");

  // Sheet names given in their quoted form, or with apostrophes inside.
  struct TCase {
    std::u16string Name, Part;
  };
  for (const TCase& c : {TCase{u"Sales", u"'Sales'"}, TCase{u"'Sales'", u"'Sales'"}, TCase{u"O'Brien", u"'O''Brien'"},
                         TCase{u"'O''Brien'", u"'O''Brien'"}, TCase{u"Q1 2024", u"'Q1 2024'"}, TCase{u"", u"''"}}) {
    Sheet->Name = c.Name;
    EXPECT_EQ(r->SheetPart(), c.Part);
  }
}

TEST_F(RelCellsFixture, RefWritersParseAreasAndKeepTheRawText) {
  auto r = Range(0, 0, 0, 0);
  EXPECT_TRUE(r->SetRef(u"Data!$B$2:$D$5"));
  EXPECT_EQ(r->ShortRef(), u"B2:D5");
  EXPECT_TRUE(r->SetShortRef(u"C3"));
  EXPECT_EQ(r->ShortRef(), u"C3");
  EXPECT_FALSE(r->SetRefAbs(u"no reference"));
  EXPECT_EQ(r->ShortRef(), u"C3");  // unchanged
  // The raw text does not move the bounds; a list in parentheses is kept
  // as the absolute reference.
  r->SetRawRef(u"(A1,C3)");
  EXPECT_TRUE(r->IsList());
  EXPECT_EQ(r->RefAbs(), u"(A1,C3)");
  EXPECT_EQ(r->ShortRef(), u"C3");
  r->SetRawRef(u"(A1,C3");
  EXPECT_FALSE(r->IsList());
}

TEST_F(RelCellsFixture, SizeAndValidity) {
  auto r = Range(2, 1, 4, 8);
  EXPECT_EQ(r->Cols(), 3);
  EXPECT_EQ(r->Rows(), 8);
  EXPECT_TRUE(r->IsArea());
  EXPECT_TRUE(r->Valid());
  r->SetColCount(1);
  EXPECT_EQ(r->Col2(), 2);
  r->IncCols(2);
  r->IncRows(-7);
  EXPECT_EQ(r->Col2(), 4);
  EXPECT_EQ(r->Row2(), 1);
  r->IncludeCell(0, 20);
  EXPECT_EQ(r->Col1(), 0);
  EXPECT_EQ(r->Row2(), 20);
  EXPECT_TRUE(r->Hit(0, 20));
  EXPECT_FALSE(r->Hit(5, 20));

  struct TCase {
    int32_t C1, R1, C2, R2;
    bool Valid;
  };
  for (const TCase& c : {TCase{0, 0, 16383, 1048575, true}, TCase{0, 0, 16384, 0, false},
                         TCase{0, 0, 0, 1048576, false}, TCase{-1, 0, 0, 0, false}, TCase{3, 0, 2, 0, false},
                         TCase{0, 5, 0, 4, false}}) {
    r->SetArea(c.C1, c.R1, c.C2, c.R2);
    EXPECT_EQ(r->Valid(), c.Valid) << c.C1 << " " << c.R1 << " " << c.C2 << " " << c.R2;
  }
  // A new range has its bounds at 0 and Expand set.
  TStubSheetCells fresh(Sheet);
  EXPECT_EQ(fresh.Col2(), 0);
  EXPECT_TRUE(fresh.Expand());
  EXPECT_FALSE(fresh.IsArea());
}

TEST_F(RelCellsFixture, OffsetsAndTheCurrentCell) {
  auto r = Range(2, 1, 4, 8);  // C2:E9
  r->SetAsStringRel(-2, -1, u"top right");
  EXPECT_EQ(Sheet->Get(4, 1).Text, u"top right");  // E2
  r->SetAsStringRel(-1, -2, u"bottom left");
  EXPECT_EQ(Sheet->Get(2, 8).Text, u"bottom left");  // C9
  r->SetAsFloatRel(1, 1, 2.5);
  EXPECT_EQ(r->GetAsFloatRel(1, 1), 2.5);
  EXPECT_EQ(r->GetCellTypeRel(1, 1), xctFloat);
  r->SettCurrent(-1, 3);
  EXPECT_EQ(r->CurrCol(), 2);
  EXPECT_EQ(r->CurrRow(), 4);
  r->SetAsBooleanCurr(true);
  EXPECT_TRUE(Sheet->Get(2, 4).Bool);
  EXPECT_TRUE(r->AsBooleanCurr());
}

TEST_F(RelCellsFixture, ArraysFollowTheLongerSide) {
  auto r = Range(2, 1, 4, 8);  // more rows than columns: down column C
  for (int32_t row = 1; row <= 8; ++row) r->SetAsFloat(2, row, row * 10);
  for (int32_t col = 2; col <= 4; ++col) r->SetAsString(col, 1, u"h" + IntToText(col));
  std::vector<float> values;
  EXPECT_EQ(r->GetFloatArray(values, 5), 5);
  EXPECT_EQ(values, (std::vector<float>{0, 20, 30, 40, 50}));  // C2 holds text now: 0
  EXPECT_EQ(r->GetFloatArray(values, 100), 8);
  EXPECT_EQ(r->GetFloatArray(values, -1), 0);
  EXPECT_TRUE(values.empty());

  auto row = Range(2, 1, 4, 1);  // one row: along it
  std::vector<std::u16string> texts;
  EXPECT_EQ(row->GetStrArray(texts, 10), 3);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"h2", u"h3", u"h4"}));
  EXPECT_EQ(row->AsText(), u"h2 h3 h4");
  // Empty cells at the ends leave no blanks.
  auto wide = Range(0, 1, 6, 1);
  EXPECT_EQ(wide->AsText(), u"h2 h3 h4");
}

TEST_F(RelCellsFixture, EqualByKindAndValue) {
  auto r = Range(0, 0, 5, 5);
  r->SetAsFloat(0, 0, 45000);
  r->SetAsString(1, 0, u"Abc");
  r->SetAsBoolean(2, 0, true);
  r->SetAsError(3, 0, errNA);
  r->SetAsBlank(4, 0, true);
  struct TCase {
    int32_t Col;
    TStubSharedItem Value;
    bool Equal;
  };
  const TCase cases[] = {
      {0, TStubSharedItem(xsivtDate, 45000), true},
      {0, TStubSharedItem(xsivtNumeric, 45000), true},
      {0, TStubSharedItem(xsivtNumeric, 45000.5), false},
      {0, TStubSharedItem(xsivtString, 0, u"45000"), false},
      {1, TStubSharedItem(xsivtString, 0, u"Abc"), true},
      {1, TStubSharedItem(xsivtString, 0, u"ABC"), false},  // case counts
      {2, TStubSharedItem(xsivtBoolean, 0, {}, true), true},
      {2, TStubSharedItem(xsivtBoolean, 0, {}, false), false},
      {3, TStubSharedItem(xsivtError, 0, {}, false, errNA), true},
      {3, TStubSharedItem(xsivtError, 0, {}, false, errRef), false},
      {4, TStubSharedItem(xsivtBlank), true},
      {5, TStubSharedItem(xsivtBlank), false},  // an empty cell equals nothing
  };
  for (const TCase& c : cases) EXPECT_EQ(r->Equal(c.Col, 0, c.Value), c.Equal) << "column " << c.Col;
  auto shifted = Range(1, 0, 5, 5);
  EXPECT_TRUE(shifted->EqualRel(0, 0, TStubSharedItem(xsivtString, 0, u"Abc")));
}

TEST_F(RelCellsFixture, ClonesCommandsAndWidths) {
  auto r = Range(2, 1, 4, 8);
  std::unique_ptr<TXLSRelCells> row = r->CloneRow(5);
  EXPECT_EQ(row->ShortRef(), u"C6:E6");
  std::unique_ptr<TXLSRelCells> col = r->CloneCol(3);
  EXPECT_EQ(col->ShortRef(), u"D2:D9");
  EXPECT_EQ(r->ShortRef(), u"C2:E9");
  EXPECT_EQ(Sheet->Alive, 3);

  r->ApplyCommandRel(-2, -2);
  r->ApplyCommandRel(-1, 1, -2, -1);
  r->ClearAll();
  r->AutoWidthCols();
  EXPECT_EQ(Sheet->Log, (std::vector<std::u16string>{u"apply 4 8", u"apply 2 2 4 1", u"clear 2 1 4 8", u"width 2",
                                                     u"width 3", u"width 4"}));
  // Writing outside a range that grows with its cells.
  r->SetAutoExtend(true);
  r->SetAsFloat(7, 0, 1);
  EXPECT_EQ(r->ShortRef(), u"C1:H9");
}

TEST_F(RelCellsFixture, ListOwnsItsRangesAndForgetsFreedOnes) {
  TXLSRelCellsList list;
  TXLSRelCells* a = list.Add(Range(0, 0, 1, 1));
  TXLSRelCells* b = list.Add(Range(0, 0, 2, 2));
  list.Add(Range(0, 0, 3, 3));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Sheet->Alive, 3);
  // A range freed by its holder leaves the list.
  delete a;
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(list.IndexOf(b)), b);
  std::unique_ptr<TXLSRelCells> taken = list.Extract(b);
  EXPECT_EQ(list.Count(), 1);
  taken.reset();
  EXPECT_EQ(Sheet->Alive, 1);
  // Moving a range to another list takes it out of the first.
  TXLSRelCellsList other;
  std::unique_ptr<TXLSRelCells> moved = list.Extract(list.Items(0));
  other.Add(std::move(moved));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(other.Count(), 1);
  other.Clear();
  EXPECT_EQ(Sheet->Alive, 0);
  EXPECT_THROW(other.Add(nullptr), EListError);
  list.Add(Range(0, 0, 0, 0));
  // The list frees what it still holds when it goes.
}

TEST_F(RelCellsFixture, RangesHandedOverStayListedButBelongToTheirHolder) {
  std::unique_ptr<TXLSRelCells> held;
  std::unique_ptr<TXLSRelCells> cleared;
  {
    TXLSRelCellsList list;
    TXLSRelCells* a = list.Add(Range(0, 0, 1, 1));
    held = list.HandOver(a);
    ASSERT_EQ(held.get(), a);
    // Once only, and only for a listed range.
    EXPECT_EQ(list.HandOver(a), nullptr);
    EXPECT_EQ(list.HandOver(nullptr), nullptr);
    TXLSRelCells* b = list.Add(Range(0, 0, 2, 2));
    cleared = list.HandOver(b);
    list.Add(Range(0, 0, 3, 3));
    std::unique_ptr<TXLSRelCells> d = list.HandOver(list.Add(Range(0, 0, 4, 4)));
    EXPECT_EQ(list.Count(), 4);
    // Neither Delete nor Extract frees a range its holder owns: it only
    // leaves the list.
    TXLSRelCells* dp = d.get();
    list.Delete(dp);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Extract(dp), nullptr);
    d.reset();
    EXPECT_EQ(Sheet->Alive, 3);
    // A holder that frees its range takes it off the list.
    cleared.reset();
    EXPECT_EQ(list.IndexOf(b), -1);
    cleared = list.HandOver(list.Add(Range(0, 0, 5, 5)));
    EXPECT_EQ(list.Count(), 3);
    // Clear frees what the list owns and lets go of the others.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Sheet->Alive, 2);
    // A range let go of may join a list again, which then owns it.
    list.Add(std::move(cleared));
    EXPECT_EQ(list.Count(), 1);
  }
  // The list went with what it owned; the holder's range went on living.
  EXPECT_EQ(Sheet->Alive, 1);
  EXPECT_EQ(held->Col2(), 1);
  held.reset();
  EXPECT_EQ(Sheet->Alive, 0);
}

}  // namespace
}  // namespace xls
