#include "workbook/model/CellAreas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "platform/Exception.h"
#include "platform/Unicode.h"

namespace xls {
namespace {

constexpr int32_t MC = XLS_MAXCOL;
constexpr int32_t MR = XLS_MAXROW;

struct TBox {
  int64_t C1, R1, C2, R2;
  bool operator==(const TBox&) const = default;
  auto operator<=>(const TBox&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TBox& A) {
  return AOut << "(" << A.C1 << "," << A.R1 << ")-(" << A.C2 << "," << A.R2 << ")";
}

std::vector<TBox> Boxes(const TBaseCellAreas& AList) {
  std::vector<TBox> v;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TCellArea* a = AList[i];
    v.push_back({a->Col1(), a->Row1(), a->Col2(), a->Row2()});
  }
  return v;
}

std::vector<TBox> Sorted(std::vector<TBox> AValue) {
  std::sort(AValue.begin(), AValue.end());
  return AValue;
}

bool Overlap(const TBox& A, const TBox& B) {
  return std::max(A.C1, B.C1) <= std::min(A.C2, B.C2) && std::max(A.R1, B.R1) <= std::min(A.R2, B.R2);
}

bool Disjoint(const std::vector<TBox>& A) {
  for (size_t i = 0; i < A.size(); ++i)
    for (size_t k = i + 1; k < A.size(); ++k)
      if (Overlap(A[i], A[k])) return false;
  return true;
}

// ---- TCellArea ------------------------------------------------------------------------

TEST(CellArea, GeometryAndText) {
  TCellAreaImpl a(2, 3, 5, 7);
  EXPECT_EQ(a.Width(), 4);
  EXPECT_EQ(a.Height(), 5);
  EXPECT_EQ(a.CellCount(), 20);
  EXPECT_TRUE(a.CellInArea(2, 3));
  EXPECT_TRUE(a.CellInArea(5, 7));
  EXPECT_FALSE(a.CellInArea(6, 7));
  EXPECT_TRUE(a.InArea(2, 3, 5, 7));
  EXPECT_TRUE(a.InArea(0, 0, 9, 9));
  EXPECT_FALSE(a.InArea(3, 3, 9, 9));
  EXPECT_TRUE(a.Equal(2, 3, 5, 7));
  EXPECT_FALSE(a.Equal(2, 3, 5, 8));
  EXPECT_EQ(a.AsString(), u"C4:F8");
  EXPECT_EQ(a.AsStringAbs(), u"$C$4:$F$8");
  EXPECT_EQ(a.AsRecArea(), MakeCellArea(2, 3, 5, 7));

  // Each corner, and none.
  EXPECT_TRUE(a.CornerInArea(0, 0, 2, 3));   // top-left
  EXPECT_TRUE(a.CornerInArea(5, 0, 9, 3));   // top-right
  EXPECT_TRUE(a.CornerInArea(0, 7, 2, 9));   // bottom-left
  EXPECT_TRUE(a.CornerInArea(5, 7, 9, 9));   // bottom-right
  EXPECT_FALSE(a.CornerInArea(3, 4, 4, 6));  // inside, touching no corner
  EXPECT_FALSE(a.CornerInArea(0, 4, 9, 5));  // crosses it, touching no corner
  TCellAreaImpl other(4, 6, 9, 9);
  EXPECT_TRUE(a.CornerInArea(other));

  EXPECT_EQ(a.GetEdges(2, 3), TCellEdges({ceLeft, ceTop}));
  EXPECT_EQ(a.GetEdges(5, 7), TCellEdges({ceRight, ceBottom}));
  EXPECT_EQ(a.GetEdges(3, 5), TCellEdges());
  EXPECT_EQ(a.GetEdges(1, 3), TCellEdges());
  TCellAreaImpl one(4, 4, 4, 4);
  EXPECT_EQ(one.GetEdges(4, 4), TCellEdges({ceLeft, ceTop, ceRight, ceBottom}));
  EXPECT_EQ(one.AsString(), u"E5");
  EXPECT_EQ(one.AsStringAbs(), u"$E$5");

  TCellAreaImpl sheet(0, 0, MC, MR);
  EXPECT_EQ(sheet.CellCount(), int64_t(16384) * 1048576);  // more than 32 bits hold
  EXPECT_TRUE(sheet.IsColumn());
  EXPECT_TRUE(sheet.IsRow());
  EXPECT_TRUE(TCellAreaImpl(3, 0, 4, MR).IsColumn());
  EXPECT_FALSE(TCellAreaImpl(3, 0, 4, MR).IsRow());
  EXPECT_TRUE(TCellAreaImpl(0, 5, MC, 5).IsRow());

  TCellAreaImpl rev(5, 9, 1, 2);
  rev.Normalize();
  EXPECT_TRUE(rev.Equal(1, 2, 5, 9));
  rev.SetSize(7, 8);
  EXPECT_TRUE(rev.Equal(7, 8, 7, 8));
  rev.SetAsRecArea(MakeCellArea(1, 1, 2, 2));
  EXPECT_TRUE(rev.Equal(1, 1, 2, 2));

  int owner = 0;
  TCellAreaImpl src(1, 2, 3, 4), dst;
  src.SetObj(&owner);
  src.SetTag(77);
  dst.SetTag(5);
  dst.Assign(src);
  EXPECT_TRUE(dst.Equal(1, 2, 3, 4));
  EXPECT_EQ(dst.Obj(), &owner);
  EXPECT_EQ(dst.Tag(), 5);  // Assign leaves the tag
}

// ---- TBaseCellAreas --------------------------------------------------------------------

TEST(CellAreas, AddFindAndLists) {
  TCellAreas list;
  EXPECT_EQ(list.Delimiter(), u' ');
  EXPECT_EQ(list.TotExtent(), MakeCellArea(0x7FFFFFFF, 0x7FFFFFFF, 0, 0));
  EXPECT_EQ(list.MaxWidth(), 0);
  EXPECT_EQ(list.MaxHeight(), 0);
  EXPECT_THROW(list.Last(), EListError);
  EXPECT_THROW(list.Items(0), EListError);

  EXPECT_TRUE(list.Add()->Equal(0, 0, 0, 0));
  EXPECT_TRUE(list.Add(3, 4)->Equal(3, 4, 3, 4));
  EXPECT_TRUE(list.Add(1, 1, 2, 5)->Equal(1, 1, 2, 5));
  EXPECT_TRUE(list.Add(MakeCellArea(6, 0, 9, 1))->Equal(6, 0, 9, 1));
  EXPECT_TRUE(list.Add(u"$B$3")->Equal(1, 2, 1, 2));
  EXPECT_TRUE(list.Add(u"C:D")->Equal(2, 0, 3, MR));
  EXPECT_TRUE(list.Add(u"2:3")->Equal(0, 1, MC, 2));
  EXPECT_EQ(list.Add(u"XFE1"), nullptr);
  EXPECT_EQ(list.Add(u""), nullptr);
  EXPECT_EQ(list.Add(u":A1"), nullptr);
  EXPECT_EQ(list.Count(), 7);
  EXPECT_EQ(list.Last(), list[6]);
  EXPECT_THROW(list.Items(7), EListError);
  EXPECT_THROW(list.Items(-1), EListError);

  EXPECT_EQ(list.FindArea(3, 4), 1);
  EXPECT_EQ(list.CellInAreas(2, 3), 2);
  EXPECT_EQ(list.FindArea(MC, MR), -1);
  EXPECT_EQ(list.FindArea(1, 1, 2, 5), 2);
  EXPECT_EQ(list.FindArea(1, 1, 2, 4), -1);
  EXPECT_TRUE(list.AreaInAreas(9, 1, 20, 20));
  EXPECT_FALSE(list.AreaInAreas(MC, 100, MC, 200));
  EXPECT_TRUE(list.AreaInAreas(TCellAreaImpl(2, 100, 2, 100)));
  EXPECT_FALSE(list.AreaInAreas(TCellAreaImpl(5, 5, 5, 5)));
  EXPECT_EQ(list.MaxWidth(), MC + 1);
  EXPECT_EQ(list.MaxHeight(), MR + 1);
  EXPECT_EQ(list.TotExtent(), MakeCellArea(0, 0, MC, MR));

  list.Delete(0);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_THROW(list.Delete(6), EListError);

  TCellAreas small;
  small.Add(0, 0, 1, 1);
  small.Add(5, 5);
  EXPECT_EQ(small.CellCount(), 5);
  EXPECT_EQ(small.TotExtent(), MakeCellArea(0, 0, 5, 5));
  small.Add(9, 9, 7, 8);
  small.NormalizeAll();
  EXPECT_TRUE(small[2]->Equal(7, 8, 9, 9));

  int owner = 0;
  small[0]->SetObj(&owner);
  TCellAreas copy;
  copy.Add(1, 1);
  copy.Assign(small);
  EXPECT_EQ(Boxes(copy), Boxes(small));
  EXPECT_EQ(copy[0]->Obj(), &owner);
  copy.Assign(copy);
  EXPECT_EQ(Boxes(copy), Boxes(small));
}

TEST(CellAreas, DelimitedText) {
  TCellAreas list;
  EXPECT_TRUE(list.SetDelimitedText(u"A1 B2:C3"));
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 0, 0, 0}, {1, 1, 2, 2}}));
  EXPECT_EQ(list.DelimitedText(), u"A1 B2:C3");
  // Runs of blanks are empty parts, skipped; unreadable parts are skipped
  // too, and say so.
  EXPECT_TRUE(list.SetDelimitedText(u"  A1   $B$2:C3 "));
  EXPECT_EQ(list.DelimitedText(), u"A1 B2:C3");
  EXPECT_FALSE(list.SetDelimitedText(u"A1 junk XFE2 C4"));
  EXPECT_EQ(list.DelimitedText(), u"A1 C4");
  EXPECT_TRUE(list.SetDelimitedText(u""));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.DelimitedText(), u"");
  // Whole columns come back as full areas.
  EXPECT_TRUE(list.SetDelimitedText(u"A:B 3:3"));
  EXPECT_EQ(list.DelimitedText(), u"A1:B1048576 A3:XFD3");
}

TEST(CellAreas, HitLists) {
  TCellAreas list;
  list.Add(0, 0, 3, 3);
  list.Add(5, 5, 6, 6);
  list.Add(10, 0, 12, 2);

  TCellAreas hits;
  EXPECT_FALSE(list.FillHitList(1, 1, 4, 4, hits));
  EXPECT_TRUE(list.FillHitList(0, 0, 7, 7, hits));
  EXPECT_EQ(Boxes(hits), (std::vector<TBox>{{0, 0, 3, 3}, {5, 5, 6, 6}}));

  int sheet = 0;
  TCellAreas clipped;
  EXPECT_TRUE(list.FillAndClipHitList(2, 2, 11, 5, clipped, &sheet));
  EXPECT_EQ(Boxes(clipped), (std::vector<TBox>{{2, 2, 3, 3}, {5, 5, 6, 5}, {10, 2, 11, 2}}));
  EXPECT_EQ(clipped[0]->Tag(), 0);
  EXPECT_EQ(clipped[1]->Tag(), 1);
  EXPECT_EQ(clipped[2]->Tag(), 2);
  EXPECT_EQ(clipped[2]->Obj(), &sheet);

  TCellAreas plain;
  EXPECT_TRUE(list.FillAndClipHitList(2, 2, 4, 4, plain));
  EXPECT_EQ(plain[0]->Obj(), nullptr);

  // Moved to a destination: what would leave the sheet is cut off.
  TCellAreas moved;
  EXPECT_TRUE(list.FillAndClipHitList(0, 0, 6, 6, MC - 1, MR - 4, moved));
  EXPECT_EQ(Boxes(moved), (std::vector<TBox>{{MC - 1, MR - 4, MC, MR - 1}}));

  // The list may be its own hit list: only the areas it held are looked at.
  EXPECT_TRUE(list.FillHitList(0, 0, 100, 100, list));
  EXPECT_EQ(list.Count(), 6);
}

TEST(CellAreas, AbstractOperationsOfTheBase) {
  TBaseCellAreas base;
  base.Add(1, 1, 2, 2);
  base.Copy(0, 0, 5, 5, 1, 1);  // does nothing
  EXPECT_EQ(base.Count(), 1);
  EXPECT_THROW(base.Delete(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(base.DeleteAndAdjust(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(base.Include(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(base.Move(1, 1), EAbstractError);
  EXPECT_THROW(base.Move(0, 0, 1, 1, 1, 1), EAbstractError);
}

// ---- TCellAreas edits ---------------------------------------------------------------------

TEST(CellAreas, DeleteSplitsInOrder) {
  TCellAreas list;
  list.Add(0, 0, 4, 4);
  list.Delete(2, 2, 2, 2);
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 0, 4, 1}, {0, 3, 4, 4}, {0, 2, 1, 2}, {3, 2, 4, 2}}));

  // Rows beyond 16 bits keep their full value in every piece.
  TCellAreas high;
  high.Add(0, 70000, 4, 70010);
  high.Delete(2, 70005, 2, 70005);
  EXPECT_EQ(Boxes(high), (std::vector<TBox>{{0, 70000, 4, 70004},
                                            {0, 70006, 4, 70010},
                                            {0, 70005, 1, 70005},
                                            {3, 70005, 4, 70005}}));

  // Untouched areas keep their places in front of the pieces.
  TCellAreas mixed;
  mixed.Add(0, 0, 2, 0);
  mixed.Add(10, 10);
  mixed.Delete(1, 0, 1, 0);
  EXPECT_EQ(Boxes(mixed), (std::vector<TBox>{{10, 10, 10, 10}, {0, 0, 0, 0}, {2, 0, 2, 0}}));
}

TEST(CellAreas, CopyExtendsNeighbour) {
  TCellAreas list;
  list.Add(2, 0, 4, 3);
  list.Copy(2, 3, 4, 3, 0, 1);  // the last row, one row down
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{2, 0, 4, 4}}));
  list.Copy(2, 0, 2, 4, -1, 0);  // the first column, one column left
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{1, 0, 4, 4}}));
  list.Copy(1, 0, 1, 0, 2, 2);  // lands inside: nothing changes
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{1, 0, 4, 4}}));
}

// A neighbour that grows over a new area must not come to overlap a third one.
TEST(CellAreas, GrowingNeighbourStaysDisjoint) {
  TCellAreas list;
  list.Add(0, 5, 4, 10);
  list.Add(2, 3, 2, 3);    // lies where the block lands
  list.Add(20, 3, 24, 4);  // the block
  list.Copy(20, 3, 24, 4, -20, 0);  // lands on (0,3)-(4,4), just above the first area
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 3, 4, 10}, {20, 3, 24, 4}}));
}

TEST(CellAreas, MoveAtTheSheetEdge) {
  TCellAreas list;
  list.Add(0, MR - 2, 3, MR);
  list.Move(0, 5);
  EXPECT_EQ(list.Count(), 0);

  list.Add(0, MR - 5, 3, MR - 3);
  list.Move(0, 5);
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, MR, 3, MR}}));

  // Deltas that would overflow 32 bits drop the areas instead of wrapping.
  list.Add(MC - 1, 0, MC, 0);
  list.Move(INT32_MAX, INT32_MAX);
  EXPECT_EQ(list.Count(), 0);
  list.Add(0, 0, 5, 5);
  list.Move(INT32_MIN, 0);
  EXPECT_EQ(list.Count(), 0);
  list.Add(0, 0, 5, 5);
  list.Move(0, 0, MC, MR, INT32_MAX, INT32_MIN);
  EXPECT_EQ(list.Count(), 0);
  list.Add(0, 0, 5, 5);
  list.Copy(0, 0, 5, 5, INT32_MIN, INT32_MAX);
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 0, 5, 5}}));
}

TEST(CellAreas, IncludeKeepsTheIntersection) {
  TCellAreas list;
  list.Add(0, 0, 4, 4);
  list.Add(10, 10, 12, 12);
  list.Add(3, 3, 6, 6);
  TCellArea* last = list.Include(2, 2, 5, 5);
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{2, 2, 4, 4}, {3, 3, 5, 5}}));
  EXPECT_EQ(last, list[1]);
  EXPECT_EQ(list.Include(100, 100, 101, 101), nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(CellAreas, DeleteAndAdjust) {
  TCellAreas list;
  list.Add(0, 0, 0, 1);    // before the deleted rows
  list.Add(1, 2, 1, 4);    // rows 2..4: deleted whole
  list.Add(2, 3, 2, 9);    // overlapping: shrinks
  list.Add(3, 10, 3, 12);  // after: moves up by 3
  list.Add(4, 1, 4, 8);    // around: loses three rows
  list.DeleteAndAdjust(5, 2, 4, 4);  // a reversed column span deletes no columns
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 0, 0, 1}, {2, 2, 2, 6}, {3, 7, 3, 9}, {4, 1, 4, 5}}));

  list.DeleteAndAdjust(1, MR + 1, 2, MR + 1);  // columns 1..2, rows beyond the sheet
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{0, 0, 0, 1}, {1, 7, 1, 9}, {2, 1, 2, 5}}));

  // Spans far outside the sheet are cut to it and cannot overflow.
  list.DeleteAndAdjust(INT32_MIN, INT32_MIN, -1, INT32_MAX);
  EXPECT_EQ(list.Count(), 0);
  list.Add(5, 5, 6, 6);
  list.DeleteAndAdjust(INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX);
  EXPECT_EQ(Boxes(list), (std::vector<TBox>{{5, 5, 6, 6}}));
}

// ---- Areas whose bounds live elsewhere ----------------------------------------------------

// An area kept in a record with a payload, as a hyperlink keeps its target.
class TLinkArea : public TCellArea {
public:
  int32_t GetCol1() const override { return FRef.Col1; }
  int32_t GetRow1() const override { return FRef.Row1; }
  int32_t GetCol2() const override { return FRef.Col2; }
  int32_t GetRow2() const override { return FRef.Row2; }
  void SetCol1(int32_t v) override { FRef.Col1 = v; }
  void SetRow1(int32_t v) override { FRef.Row1 = v; }
  void SetCol2(int32_t v) override { FRef.Col2 = v; }
  void SetRow2(int32_t v) override { FRef.Row2 = v; }
  void Assign(const TCellArea& ASource) override {
    TCellArea::Assign(ASource);
    if (auto* link = dynamic_cast<const TLinkArea*>(&ASource)) Target = link->Target;
  }
  TXLSCellArea FRef;
  std::string Target;
};

class TLinks : public TCellAreas {
public:
  std::unique_ptr<TCellArea> CreateMember() override { return std::make_unique<TLinkArea>(); }
};

TEST(CellAreas, PiecesAreMadeByTheList) {
  TLinks links;
  auto* link = static_cast<TLinkArea*>(links.Add(0, 0, 4, 4));
  link->Target = "https://example.org/";
  links.Delete(2, 2, 2, 2);
  links.Copy(0, 0, 4, 1, 10, 0);
  ASSERT_EQ(links.Count(), 5);
  for (int32_t i = 0; i < links.Count(); ++i) {
    auto* piece = dynamic_cast<TLinkArea*>(links[i]);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->Target, "https://example.org/") << i;
  }
  EXPECT_EQ(links.DelimitedText(), u"A1:E2 A4:E5 A3:B3 D3:E3 K1:O2");
}

// ---- TSolidCellAreas -----------------------------------------------------------------------

TEST(SolidCellAreas, IncludeMergesEverythingItTouches) {
  TSolidCellAreas merged;
  merged.Add(0, 0, 1, 1);
  merged.Add(4, 4, 6, 6);
  TCellArea* a = merged.Include(1, 1, 5, 5);
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{0, 0, 6, 6}}));
  EXPECT_EQ(a, merged[0]);

  // The grown area takes in what it comes to overlap as well.
  TSolidCellAreas chain;
  chain.Add(0, 0, 1, 1);
  chain.Add(4, 4, 6, 6);
  chain.Add(0, 5, 0, 6);  // clear of the rectangle, not of the merged area
  chain.Add(8, 8, 9, 9);  // clear of both
  chain.Include(1, 1, 5, 5);
  EXPECT_EQ(Boxes(chain), (std::vector<TBox>{{8, 8, 9, 9}, {0, 0, 6, 6}}));

  // No area touched: the rectangle itself; outside the sheet it is clipped.
  TSolidCellAreas plain;
  EXPECT_TRUE(plain.Include(MC - 1, 3, MC + 5, 4)->Equal(MC - 1, 3, MC, 4));
  EXPECT_EQ(plain.Include(MC + 1, 0, MC + 5, 4), nullptr);
  EXPECT_EQ(plain.Include(5, 5, 4, 4), nullptr);
  EXPECT_EQ(plain.Count(), 1);
}

TEST(SolidCellAreas, DeleteNeverSplits) {
  TSolidCellAreas merged;
  merged.Add(0, 0, 3, 3);
  merged.Delete(0, 2, 3, 3);
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{0, 0, 3, 1}}));

  merged.Clear();
  merged.Add(0, 0, 3, 3);
  merged.Add(10, 10, 11, 11);
  merged.Add(20, 20, 21, 21);
  try {
    merged.Delete(2, 2, 20, 20);
    FAIL() << "no exception";
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), "Can not change part of a merged cell");
  }
  // Refused as a whole: the area inside the rectangle is still there.
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{0, 0, 3, 3}, {10, 10, 11, 11}, {20, 20, 21, 21}}));

  merged.Delete(9, 9, 12, 12);
  merged.Delete(0, 0, 1, 3);
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{2, 0, 3, 3}, {20, 20, 21, 21}}));
}

TEST(SolidCellAreas, CopyRefusesOverlaps) {
  TSolidCellAreas merged;
  merged.Add(0, 0, 1, 1);
  merged.Add(5, 0, 6, 1);
  merged.Copy(0, 0, 1, 1, 0, 3);
  EXPECT_FALSE(merged.CopyFailed());
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{0, 0, 1, 1}, {5, 0, 6, 1}, {0, 3, 1, 4}}));

  merged.Copy(0, 0, 1, 1, 4, 0);  // onto (4,0)-(5,1): overlaps (5,0)-(6,1)
  EXPECT_TRUE(merged.CopyFailed());
  EXPECT_EQ(merged.Count(), 3);
  merged.Copy(0, 0, 1, 1, 0, 0);  // no move: nothing, and the flag stays
  EXPECT_TRUE(merged.CopyFailed());

  // An area only partly in the rectangle is not copied; one that would leave
  // the sheet is left out.
  merged.Copy(0, 0, 5, 4, MC - 1, 0);
  EXPECT_FALSE(merged.CopyFailed());
  EXPECT_EQ(Boxes(merged), (std::vector<TBox>{{0, 0, 1, 1}, {5, 0, 6, 1}, {0, 3, 1, 4}, {MC - 1, 0, MC, 1},
                                              {MC - 1, 3, MC, 4}}));
  merged.Copy(0, 0, MC, 4, INT32_MAX, 0);
  EXPECT_FALSE(merged.CopyFailed());
  EXPECT_EQ(merged.Count(), 5);
}

TEST(SolidCellAreas, Move) {
  TSolidCellAreas merged;
  merged.Add(0, 0, 1, 1);
  try {
    merged.Move(1, 1);
    FAIL() << "no exception";
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), "TSolidCellAreas.Move not implemented");
  }

  // Inserting two columns at column 3: a rectangle from there to the end.
  TSolidCellAreas ins;
  ins.Add(0, 0, 4, 1);  // spans the insertion: grows
  ins.Add(5, 5, 6, 6);  // right of it: moves
  ins.Add(0, 3, 1, 3);  // left of it: stays
  ins.Add(MC - 2, 8, MC, 8);  // pushed partly off the sheet: cut
  ins.Add(MC, 9, MC, 9);      // pushed off the sheet: gone
  ins.Move(3, 0, MC, MR, 2, 0);
  EXPECT_EQ(Boxes(ins), (std::vector<TBox>{{0, 0, 6, 1}, {7, 5, 8, 6}, {0, 3, 1, 3}, {MC, 8, MC, 8}}));

  // A corner of the rectangle strictly inside an area: refused, nothing changes.
  TSolidCellAreas cut;
  cut.Add(0, 0, 4, 4);
  cut.Add(10, 10, 11, 11);
  EXPECT_THROW(cut.Move(2, 2, 8, 8, 1, 0), EXLSException);
  EXPECT_EQ(Boxes(cut), (std::vector<TBox>{{0, 0, 4, 4}, {10, 10, 11, 11}}));

  // A block moved sideways takes the areas inside it along; an area below
  // the block, in its columns, stays with its cells.
  TSolidCellAreas block;
  block.Add(2, 2, 3, 3);
  block.Add(3, 10, 3, 12);
  block.Add(0, 2, 1, 4);
  block.Move(2, 2, 4, 4, 8, 0);
  EXPECT_EQ(Boxes(block), (std::vector<TBox>{{10, 2, 11, 3}, {3, 10, 3, 12}, {0, 2, 1, 4}}));

  // Deleting a column by moving what is right of it one column left: an area
  // ending on the deleted column loses it, one starting there ends reversed
  // and is removed.
  TSolidCellAreas del;
  del.Add(0, 0, 3, 0);
  del.Add(3, 2, 3, 2);
  del.Add(6, 4, 7, 4);
  del.Move(4, 0, MC, MR, -1, 0);
  EXPECT_EQ(Boxes(del), (std::vector<TBox>{{0, 0, 2, 0}, {5, 4, 6, 4}}));
}

// ---- TCellRef ---------------------------------------------------------------------------

TEST(CellRefs, TextAndList) {
  TCellRef ref;
  EXPECT_EQ(ref.AsString(), u"A1");
  EXPECT_TRUE(ref.SetAsString(u"$C$7"));
  EXPECT_EQ(ref.Col(), 2);
  EXPECT_EQ(ref.Row(), 6);
  EXPECT_EQ(ref.AsString(), u"C7");
  EXPECT_FALSE(ref.SetAsString(u"C0"));
  EXPECT_EQ(ref.AsString(), u"C7");
  ref.Clear();
  EXPECT_EQ(ref.AsString(), u"A1");

  TCellRefs refs;
  EXPECT_NE(refs.Add(u"B2"), nullptr);
  EXPECT_EQ(refs.Add(u"B2:C3"), nullptr);
  EXPECT_NE(refs.Add(u"XFD1048576"), nullptr);
  ASSERT_EQ(refs.Count(), 2);
  EXPECT_EQ(refs[1]->Col(), MC);
  EXPECT_THROW(refs.Items(2), EListError);
  refs.Delete(0);
  EXPECT_EQ(refs[0]->AsString(), u"XFD1048576");
}

// Area-list text and cell references from garbage: never more than what
// parses, never an area off the sheet, and the text reads back the same.
TEST(CellAreas, TextParsersSurviveGarbage) {
  std::mt19937 rng(99);
  std::u16string alphabet = u"ABCXFDab0123456789$:! '\uFFFF";
  alphabet += char16_t(0);
  alphabet += char16_t(0xDC00);
  for (int trial = 0; trial < 20000; ++trial) {
    const size_t len = rng() % 24;
    std::unique_ptr<char16_t[]> buf(new char16_t[len ? len : 1]);
    for (size_t i = 0; i < len; ++i) buf[i] = alphabet[rng() % alphabet.size()];
    const std::u16string_view text(buf.get(), len);

    TCellAreas list;
    const bool all = list.SetDelimitedText(text);
    for (const auto& b : Boxes(list))
      ASSERT_TRUE(b.C1 >= 0 && b.R1 >= 0 && b.C2 <= MC && b.R2 <= MR) << U8(text);
    if (all) {
      // Every part was read: the text names exactly these areas.
      TCellAreas again;
      ASSERT_TRUE(again.SetDelimitedText(list.DelimitedText()));
      ASSERT_EQ(Boxes(again), Boxes(list)) << U8(text);
    }
    TCellRef ref;
    if (ref.SetAsString(text)) {
      ASSERT_TRUE(CellInSheetLimits(ref.Col(), ref.Row()));
    }
    TCellRefs refs;
    if (refs.Add(text)) {
      ASSERT_EQ(refs.Count(), 1);
    } else {
      ASSERT_EQ(refs.Count(), 0);
    }
  }
}

// ---- TXLSMoveCopyList ------------------------------------------------------------------------

// An item bound to a list of areas, as a conditional format is.
class TRangeItem : public TXLSMoveCopyItem {
public:
  bool Intersect(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override {
    return Areas.AreaInAreas(c1, r1, c2, r2);
  }
  void Copy(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
    Areas.Copy(c1, r1, c2, r2, dc, dr);
  }
  void Delete(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override { Areas.Delete(c1, r1, c2, r2); }
  void Include(int32_t c1, int32_t r1, int32_t c2, int32_t r2) override { Areas.Include(c1, r1, c2, r2); }
  void Move(int32_t dc, int32_t dr) override { Areas.Move(dc, dr); }
  void Move(int32_t c1, int32_t r1, int32_t c2, int32_t r2, int32_t dc, int32_t dr) override {
    Areas.Move(c1, r1, c2, r2, dc, dr);
  }
  void Assign(const TXLSMoveCopyItem& ASource) override {
    Areas.Assign(dynamic_cast<const TRangeItem&>(ASource).Areas);
  }
  TCellAreas Areas;
};

// An item that cannot take over another (Assign stays abstract).
class TFixedItem : public TRangeItem {
public:
  void Assign(const TXLSMoveCopyItem& ASource) override { TXLSMoveCopyItem::Assign(ASource); }
};

template <typename TItem>
class TRangeList : public TXLSMoveCopyList {
public:
  TXLSMoveCopyItem* Add() override { return AddItem(std::make_unique<TItem>()); }
  TRangeItem& Range(int32_t i) { return *static_cast<TRangeItem*>(Items(i)); }
};

TEST(MoveCopyList, ForwardsToEveryItem) {
  TRangeList<TRangeItem> list;
  static_cast<TRangeItem*>(list.Add())->Areas.SetDelimitedText(u"C3:E5 A1");
  static_cast<TRangeItem*>(list.Add())->Areas.SetDelimitedText(u"D4");
  EXPECT_THROW(list.Items(2), EListError);

  list.MoveLocal(2, 2, 4, 4, 8, 0);
  EXPECT_EQ(list.Range(0).Areas.DelimitedText(), u"A1 K3:M5");
  EXPECT_EQ(list.Range(1).Areas.DelimitedText(), u"L4");

  list.CopyLocal(10, 2, 12, 4, 20, 2);
  EXPECT_EQ(list.Range(0).Areas.DelimitedText(), u"A1 K3:M5 U3:W5");
  EXPECT_EQ(list.Range(1).Areas.DelimitedText(), u"L4 V4");

  list.DeleteLocal(0, 0, 12, 4);
  EXPECT_EQ(list.Range(0).Areas.DelimitedText(), u"U3:W5");
  EXPECT_EQ(list.Range(1).Areas.DelimitedText(), u"V4");

  // Copying to another sheet.
  std::vector<TXLSMoveCopyItem*> picked;
  list.CopyList(picked, 21, 3, 21, 3);
  ASSERT_EQ(picked.size(), 2u);
  list.CopyList(picked, 22, 2, 22, 2);
  EXPECT_EQ(picked.size(), 3u);
  picked.pop_back();

  TRangeList<TRangeItem> other;
  other.InsertList(picked, 21, 3, 21, 3, 0, 0);
  ASSERT_EQ(other.Count(), 2);
  EXPECT_EQ(other.Range(0).Areas.DelimitedText(), u"A1");
  EXPECT_EQ(other.Range(1).Areas.DelimitedText(), u"A1");

  // Only the items that belong to the list are touched.
  std::vector<TXLSMoveCopyItem*> mixed{other.Items(1), list.Items(0)};
  other.DeleteList(mixed, 0, 0, 0, 0);
  EXPECT_EQ(other.Range(0).Areas.DelimitedText(), u"A1");
  EXPECT_EQ(other.Range(1).Areas.DelimitedText(), u"");
  EXPECT_EQ(list.Range(0).Areas.DelimitedText(), u"U3:W5");

  // An item that cannot take over another is not left behind half made.
  TRangeList<TFixedItem> fixed;
  EXPECT_THROW(fixed.InsertList(picked, 21, 3, 21, 3, 0, 0), EAbstractError);
  EXPECT_EQ(fixed.Count(), 0);
}

TEST(MoveCopyList, AbstractOperations) {
  TXLSMoveCopyList list;
  EXPECT_THROW(list.Add(), EAbstractError);
  TXLSMoveCopyItem item;
  EXPECT_THROW(item.Intersect(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(item.Copy(0, 0, 1, 1, 1, 1), EAbstractError);
  EXPECT_THROW(item.Delete(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(item.Include(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(item.Move(1, 1), EAbstractError);
  EXPECT_THROW(item.Move(0, 0, 1, 1, 1, 1), EAbstractError);
  EXPECT_THROW(item.Assign(item), EAbstractError);
  // Deltas between far positions are held to 32 bits.
  TRangeList<TRangeItem> ranges;
  static_cast<TRangeItem*>(ranges.Add())->Areas.Add(0, 0, 1, 1);
  ranges.CopyLocal(INT32_MIN, 0, INT32_MAX, 1, INT32_MAX, 0);
  EXPECT_EQ(ranges.Range(0).Areas.DelimitedText(), u"A1:B2");
}

// ---- Brute force against a model of cells ---------------------------------------------------

using TCells = std::set<std::pair<int64_t, int64_t>>;  // (column, row)

// Coordinates stay inside small windows at both ends of the sheet, so that
// rectangles touch and cross its edges while the sets of cells stay small.
class TRandomAreas {
public:
  explicit TRandomAreas(uint32_t ASeed) : FRng(ASeed) {}

  int64_t Pick(int64_t ALo, int64_t AHi) { return std::uniform_int_distribution<int64_t>(ALo, AHi)(FRng); }
  bool Chance(int APercent) { return Pick(0, 99) < APercent; }

  // A rectangle on the sheet, inside one window per axis.
  TBox Area() {
    const int64_t c0 = Chance(50) ? 0 : MC - 7, r0 = Chance(50) ? 0 : MR - 7;
    const int64_t c1 = c0 + Pick(0, 7), r1 = r0 + Pick(0, 7);
    return {c1, r1, std::min(c1 + Pick(0, 3), c0 + 7), std::min(r1 + Pick(0, 3), r0 + 7)};
  }

  // A rectangle for an edit: mostly like an area, sometimes reaching past
  // the sheet's edges, reversed, or huge.
  TBox Rect() {
    const int k = int(Pick(0, 99));
    if (k < 4) return {0, 0, MC, MR};
    if (k < 7) return {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    if (k < 10) return {Pick(0, 7), 0, Pick(0, 7) + MC - 7, MR};  // whole columns
    if (k < 13) {
      TBox a = Area();
      return {a.C2, a.R2, a.C1 - 1, a.R1 - 1};  // reversed
    }
    TBox a = Area();
    if (Chance(30)) a.C1 -= Pick(0, 4);
    if (Chance(30)) a.R1 -= Pick(0, 4);
    if (Chance(30)) a.C2 += Pick(0, 4);
    if (Chance(30)) a.R2 += Pick(0, 4);
    return a;
  }

  int64_t Delta(int64_t AMax) {
    const int k = int(Pick(0, 99));
    if (k < 60) return Pick(-4, 4);
    if (k < 90) return (Chance(50) ? 1 : -1) * (AMax - 7) + Pick(-4, 4);  // to the other window
    const int64_t far[] = {INT32_MAX, INT32_MIN, AMax + 1, -(AMax + 1), AMax, -AMax};
    return far[Pick(0, 5)];
  }

private:
  std::mt19937 FRng;
};

TCells CellsOf(const TBox& A) {
  TCells s;
  for (int64_t c = A.C1; c <= A.C2; ++c)
    for (int64_t r = A.R1; r <= A.R2; ++r) s.insert({c, r});
  return s;
}

bool InBox(const std::pair<int64_t, int64_t>& ACell, const TBox& A) {
  return ACell.first >= A.C1 && ACell.first <= A.C2 && ACell.second >= A.R1 && ACell.second <= A.R2;
}

bool OnSheet(int64_t c, int64_t r) { return c >= 0 && c <= MC && r >= 0 && r <= MR; }

// The set covered by the areas; fails (rather than enumerating) when an area
// is larger than the model, which no correct list can have.
::testing::AssertionResult Covers(const TCellAreas& AList, const TCells& AModel, bool AMustBeDisjoint) {
  const auto boxes = Boxes(AList);
  for (const auto& b : boxes) {
    if (b.C1 > b.C2 || b.R1 > b.R2 || !OnSheet(b.C1, b.R1) || !OnSheet(b.C2, b.R2))
      return ::testing::AssertionFailure() << "bad area " << b;
    if ((b.C2 - b.C1 + 1) * (b.R2 - b.R1 + 1) > int64_t(AModel.size()))
      return ::testing::AssertionFailure() << "area " << b << " larger than the model";
  }
  if (AMustBeDisjoint && !Disjoint(boxes)) return ::testing::AssertionFailure() << "areas overlap";
  TCells covered;
  for (const auto& b : boxes) {
    const TCells s = CellsOf(b);
    covered.insert(s.begin(), s.end());
  }
  if (covered != AModel)
    return ::testing::AssertionFailure() << "covers " << covered.size() << " cells, model " << AModel.size();
  return ::testing::AssertionSuccess();
}

TCells Shift(const TCells& ACells, int64_t ADeltaCol, int64_t ADeltaRow) {
  TCells out;
  for (const auto& [c, r] : ACells)
    if (OnSheet(c + ADeltaCol, r + ADeltaRow)) out.insert({c + ADeltaCol, r + ADeltaRow});
  return out;
}

// The deleted span of one axis cut to the sheet; false when nothing is deleted.
bool DeletedSpan(int64_t& A, int64_t& B, int64_t AMax) {
  if (A > B || B < 0 || A > AMax) return false;
  A = std::max<int64_t>(A, 0);
  B = std::min(B, AMax);
  return true;
}

TEST(CellAreasModel, RandomEditsMatchSetsOfCells) {
  TRandomAreas rnd(20240611);
  int checks = 0;
  for (int trial = 0; trial < 400; ++trial) {
    TCellAreas list;
    TCells model;
    const bool disjointStart = trial % 2 == 0;
    for (int n = int(rnd.Pick(0, 6)); n > 0; --n) {
      const TBox a = rnd.Area();
      if (disjointStart && list.AreaInAreas(int32_t(a.C1), int32_t(a.R1), int32_t(a.C2), int32_t(a.R2))) continue;
      list.Add(int32_t(a.C1), int32_t(a.R1), int32_t(a.C2), int32_t(a.R2));
      const TCells s = CellsOf(a);
      model.insert(s.begin(), s.end());
    }
    bool disjoint = Disjoint(Boxes(list));
    for (int step = 0; step < 40 && model.size() < 3000; ++step) {
      const TBox r = rnd.Rect();
      const int32_t c1 = int32_t(r.C1), r1 = int32_t(r.R1), c2 = int32_t(r.C2), r2 = int32_t(r.R2);
      const int32_t dc = int32_t(rnd.Delta(MC)), dr = int32_t(rnd.Delta(MR));
      TCells inside;
      for (const auto& cell : model)
        if (InBox(cell, r)) inside.insert(cell);
      std::ostringstream op;
      switch (rnd.Pick(0, 5)) {
        case 0: {
          op << "Include " << r;
          list.Include(c1, r1, c2, r2);
          model = inside;
          break;
        }
        case 1: {
          op << "Delete " << r;
          list.Delete(c1, r1, c2, r2);
          for (const auto& cell : inside) model.erase(cell);
          break;
        }
        case 2: {
          op << "Copy " << r << " by " << dc << "," << dr;
          list.Copy(c1, r1, c2, r2, dc, dr);
          const TCells s = Shift(inside, dc, dr);
          model.insert(s.begin(), s.end());
          break;
        }
        case 3: {
          op << "Move " << r << " by " << dc << "," << dr;
          list.Move(c1, r1, c2, r2, dc, dr);
          for (const auto& cell : inside) model.erase(cell);
          const TCells s = Shift(inside, dc, dr);
          model.insert(s.begin(), s.end());
          break;
        }
        case 4: {
          op << "Move all by " << dc << "," << dr;
          list.Move(dc, dr);
          model = Shift(model, dc, dr);
          break;
        }
        case 5: {
          // Rows of one window; columns too, or (reversed) none.
          TBox d = rnd.Area();
          if (rnd.Chance(40)) d.C2 = d.C1 - 1;
          if (rnd.Chance(10)) d = {d.C1, INT32_MIN, d.C2, INT32_MAX};
          op << "DeleteAndAdjust " << d;
          list.DeleteAndAdjust(int32_t(d.C1), int32_t(d.R1), int32_t(d.C2), int32_t(d.R2));
          int64_t a1 = d.C1, b1 = d.C2, a2 = d.R1, b2 = d.R2;
          const bool cols = DeletedSpan(a1, b1, MC), rows = DeletedSpan(a2, b2, MR);
          TCells next;
          for (auto [c, rr] : model) {
            if ((cols && c >= a1 && c <= b1) || (rows && rr >= a2 && rr <= b2)) continue;
            if (cols && c > b1) c -= b1 - a1 + 1;
            if (rows && rr > b2) rr -= b2 - a2 + 1;
            next.insert({c, rr});
          }
          model = next;
          break;
        }
      }
      ASSERT_TRUE(Covers(list, model, disjoint)) << "trial " << trial << " step " << step << ": " << op.str();
      disjoint = disjoint || Disjoint(Boxes(list));
      ++checks;

      // The list's text reads back as the same areas.
      TCellAreas again;
      ASSERT_TRUE(again.SetDelimitedText(list.DelimitedText()));
      ASSERT_EQ(Boxes(again), Boxes(list));
    }
  }
  EXPECT_GT(checks, 10000);
}

// ---- Brute force for merged cells ------------------------------------------------------------

// What is left of A outside R when that is one rectangle.
std::optional<TBox> SingleRest(const TBox& A, const TBox& R) {
  const TBox i{std::max(A.C1, R.C1), std::max(A.R1, R.R1), std::min(A.C2, R.C2), std::min(A.R2, R.R2)};
  if (i.C1 == A.C1 && i.C2 == A.C2) {  // R spans A's columns: a top or bottom slice goes
    if (i.R1 == A.R1) return TBox{A.C1, i.R2 + 1, A.C2, A.R2};
    if (i.R2 == A.R2) return TBox{A.C1, A.R1, A.C2, i.R1 - 1};
  }
  if (i.R1 == A.R1 && i.R2 == A.R2) {  // R spans A's rows: a left or right slice goes
    if (i.C1 == A.C1) return TBox{i.C2 + 1, A.R1, A.C2, A.R2};
    if (i.C2 == A.C2) return TBox{A.C1, A.R1, i.C1 - 1, A.R2};
  }
  return std::nullopt;
}

TEST(CellAreasModel, RandomMergedCellEdits) {
  TRandomAreas rnd(777);
  int checks = 0;
  for (int trial = 0; trial < 400; ++trial) {
    TSolidCellAreas list;
    std::vector<TBox> model;
    for (int n = int(rnd.Pick(0, 6)); n > 0; --n) {
      const TBox a = rnd.Area();
      if (list.AreaInAreas(int32_t(a.C1), int32_t(a.R1), int32_t(a.C2), int32_t(a.R2))) continue;
      list.Add(int32_t(a.C1), int32_t(a.R1), int32_t(a.C2), int32_t(a.R2));
      model.push_back(a);
    }
    for (int step = 0; step < 30; ++step) {
      // Mostly small rectangles: a huge Include would merge both windows.
      TBox r = rnd.Rect();
      if (r.C2 - r.C1 > 20 || r.R2 - r.R1 > 20) r = rnd.Area();
      const int32_t c1 = int32_t(r.C1), r1 = int32_t(r.R1), c2 = int32_t(r.C2), r2 = int32_t(r.R2);
      std::ostringstream op;
      switch (rnd.Pick(0, 2)) {
        case 0: {
          op << "Delete " << r;
          std::vector<TBox> next;
          bool refused = false;
          for (const auto& a : model) {
            if (!Overlap(a, r)) {
              next.push_back(a);
            } else if (!(a.C1 >= r.C1 && a.C2 <= r.C2 && a.R1 >= r.R1 && a.R2 <= r.R2)) {
              const auto rest = SingleRest(a, r);
              if (rest)
                next.push_back(*rest);
              else
                refused = true;
            }
          }
          if (refused) {
            EXPECT_THROW(list.Delete(c1, r1, c2, r2), EXLSException) << op.str();
          } else {
            list.Delete(c1, r1, c2, r2);
            model = next;
          }
          break;
        }
        case 1: {
          op << "Include " << r;
          TCellArea* got = list.Include(c1, r1, c2, r2);
          TBox box = r;
          if (box.C1 > box.C2 || box.R1 > box.R2 || box.C1 > MC || box.R1 > MR || box.C2 < 0 || box.R2 < 0) {
            EXPECT_EQ(got, nullptr) << op.str();
            break;
          }
          box = {std::max<int64_t>(box.C1, 0), std::max<int64_t>(box.R1, 0), std::min<int64_t>(box.C2, MC),
                 std::min<int64_t>(box.R2, MR)};
          std::vector<TBox> rest = model;
          for (bool again = true; again;) {
            again = false;
            for (size_t i = 0; i < rest.size(); ++i)
              if (Overlap(rest[i], box)) {
                box = {std::min(box.C1, rest[i].C1), std::min(box.R1, rest[i].R1), std::max(box.C2, rest[i].C2),
                       std::max(box.R2, rest[i].R2)};
                rest.erase(rest.begin() + std::ptrdiff_t(i));
                again = true;
                break;
              }
          }
          rest.push_back(box);
          model = rest;
          ASSERT_NE(got, nullptr) << op.str();
          EXPECT_EQ(got, list.Items(list.Count() - 1)) << op.str();
          EXPECT_EQ(Boxes(list).back(), box) << op.str();
          break;
        }
        case 2: {
          const int32_t dc = int32_t(rnd.Delta(MC)), dr = int32_t(rnd.Delta(MR));
          op << "Copy " << r << " by " << dc << "," << dr;
          const bool before = list.CopyFailed();
          list.Copy(c1, r1, c2, r2, dc, dr);
          if (dc == 0 && dr == 0) {
            EXPECT_EQ(list.CopyFailed(), before) << op.str();
            break;
          }
          std::vector<TBox> copies;
          for (const auto& a : model) {
            const TBox m{a.C1 + dc, a.R1 + dr, a.C2 + dc, a.R2 + dr};
            if (a.C1 >= r.C1 && a.C2 <= r.C2 && a.R1 >= r.R1 && a.R2 <= r.R2 && OnSheet(m.C1, m.R1) &&
                OnSheet(m.C2, m.R2))
              copies.push_back(m);
          }
          bool clash = false;
          for (const auto& m : copies)
            for (const auto& a : model) clash = clash || Overlap(m, a);
          EXPECT_EQ(list.CopyFailed(), clash) << op.str();
          if (!clash) model.insert(model.end(), copies.begin(), copies.end());
          break;
        }
      }
      const auto boxes = Boxes(list);
      ASSERT_EQ(Sorted(boxes), Sorted(model)) << "trial " << trial << " step " << step << ": " << op.str();
      ASSERT_TRUE(Disjoint(boxes)) << op.str();
      ++checks;
    }
  }
  EXPECT_GT(checks, 10000);
}

}  // namespace
}  // namespace xls
