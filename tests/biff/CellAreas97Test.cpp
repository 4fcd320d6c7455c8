// The area lists of the BIFF side of a sheet: Ids, record areas, the edits
// on the 97 grid checked against a brute-force model of the cells they
// cover, merged cells, and the move/copy collections.

#include "workbook/biff/CellAreas97.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "SheetStateTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/MergedCells.h"

namespace xls {
namespace {

using test::MessageOf;

std::vector<int32_t> AreaIds(const TBaseCellAreas97& AList) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < AList.Count(); ++i) ids.push_back(AList[i]->Id());
  return ids;
}

std::vector<TRecCellAreaI> Rects(const TBaseCellAreas97& AList) {
  std::vector<TRecCellAreaI> r;
  for (int32_t i = 0; i < AList.Count(); ++i) r.push_back(AList[i]->AsRecArea());
  return r;
}

TEST(CellAreas97, IdsGrowAndAreNeverReused) {
  TCellAreas97 a;
  a.Add(0, 0, 1, 1);
  a.Add(2, 2, 3, 3);
  a.Add(4, 4, 5, 5);
  EXPECT_EQ(AreaIds(a), (std::vector<int32_t>{0, 1, 2}));
  a.Delete(1);
  a.Add(6, 6, 6, 6);
  EXPECT_EQ(AreaIds(a), (std::vector<int32_t>{0, 2, 3}));

  TCellAreas97 b;
  b.Add(9, 9, 9, 9);
  b.Add(8, 8, 8, 8);
  // The copies are numbered on from the target's own counter.
  b.Assign(a);
  EXPECT_EQ(AreaIds(b), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(Rects(b), Rects(a));
  b.Clear();
  EXPECT_EQ(b.Add()->Id(), 5);
  // Splitting gives the pieces new Ids; moving an area keeps its own.
  TCellAreas97 c;
  c.Add(0, 0, 4, 4);
  c.Move(1, 1);
  EXPECT_EQ(AreaIds(c), (std::vector<int32_t>{0}));
  c.Delete(2, 2, 2, 2);
  EXPECT_EQ(AreaIds(c), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(CellAreas97, RecordAreas) {
  const test::TBytes bytes{0x05, 0x00, 0x09, 0x00, 0x02, 0x00, 0x03, 0x00};
  TBIFFByteReader r(bytes);
  TCellAreas97 a;
  const TCellArea97* area = a.Add(ReadRecCellArea(r));
  EXPECT_EQ(area->AsRecArea(), MakeCellArea(2, 5, 3, 9));
  std::vector<uint8_t> out;
  AppendRecCellArea(out, 2, 5, 3, 9);
  EXPECT_EQ(out, bytes);
  // Seven bytes are not an area.
  TBIFFByteReader shortReader(std::span<const uint8_t>(bytes.data(), 7));
  EXPECT_THROW(ReadRecCellArea(shortReader), EBIFFDataError);
}

TEST(CellAreas97, QueriesAndSendAllInArea) {
  TCellAreas97 a;
  a.Add(0, 0, 1, 1);
  a.Add(5, 5, 6, 8);
  a.Add(3, 0, 3, 0);
  EXPECT_EQ(a.FindArea(5, 5, 6, 8), 1);
  EXPECT_EQ(a.FindArea(5, 5, 6, 7), -1);
  EXPECT_EQ(a.CellInAreas(6, 8), 1);
  EXPECT_EQ(a.CellInAreas(2, 2), -1);
  EXPECT_TRUE(a.AreaInAreas(6, 8, 20, 20));
  EXPECT_FALSE(a.AreaInAreas(7, 0, 20, 4));
  EXPECT_EQ(a.TotExtent(), MakeCellArea(0, 0, 6, 8));
  TCellAreas97 empty;
  EXPECT_EQ(empty.TotExtent(), MakeCellArea(0x7FFFFFFF, 0x7FFFFFFF, 0, 0));

  // Without a handler nothing happens.
  a.SendAllInArea(0, 0, 10, 10);
  std::vector<int32_t> found;
  a.SetOnFoundArea([&found](TBaseCellAreas97&, int32_t AIndex) { found.push_back(AIndex); });
  // Touching only the corner cell (6,8) of the second area, and the first.
  a.SendAllInArea(1, 1, 2, 2);
  a.SendAllInArea(6, 8, 9, 9);
  EXPECT_EQ(found, (std::vector<int32_t>{0, 1}));
  found.clear();
  a.SendAllInArea(0, 0, 255, 65535);
  EXPECT_EQ(found, (std::vector<int32_t>{0, 1, 2}));

  TCellArea97 x;
  x.SetSize(5, 9, 2, 3);
  x.Normalize();
  EXPECT_EQ(x.AsRecArea(), MakeCellArea(2, 3, 5, 9));
  EXPECT_EQ(x.GetEdges(2, 9), (TCellEdges{ceLeft, ceBottom}));
  EXPECT_TRUE(x.GetEdges(1, 9).Empty());
}

TEST(CellAreas97, MovesClipToTheGrid) {
  struct TCase {
    int C1, R1, C2, R2, DeltaCol, DeltaRow;
    bool Kept;
    int EC1, ER1, EC2, ER2;
  } cases[] = {
      {250, 0, 252, 0, 10, 0, false, 0, 0, 0, 0},           // Col1 250 moved 10 columns: off the grid
      {240, 0, 250, 0, 10, 0, true, 250, 0, 255, 0},        // Col2 250 moved 10: clamped to 255
      {0, 65530, 0, 65534, 0, 3, true, 0, 65533, 0, 65535},  // rows clamp at 65535
      {0, 10, 3, 20, -2, -15, true, 0, 0, 1, 5},            // clipped at 0
      {0, 0, 3, 3, -4, 0, false, 0, 0, 0, 0},               // wholly left of the grid
      {0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, false, 0, 0, 0, 0},  // no wrap-around
  };
  for (const TCase& c : cases) {
    TCellAreas97 a;
    a.Add(c.C1, c.R1, c.C2, c.R2);
    a.Move(c.DeltaCol, c.DeltaRow);
    SCOPED_TRACE(c.C1);
    ASSERT_EQ(a.Count(), c.Kept ? 1 : 0);
    if (c.Kept) {
      EXPECT_EQ(a[0]->AsRecArea(), MakeCellArea(c.EC1, c.ER1, c.EC2, c.ER2));
    }
  }
}

// The cells covered by a list, and the brute-force model of the edits.
using TCells = std::set<std::pair<int32_t, int32_t>>;

TCells CellsOf(const TBaseCellAreas97& AList) {
  TCells cells;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TCellArea97& a = *AList[i];
    for (int32_t c = a.Col1(); c <= a.Col2(); ++c)
      for (int32_t r = a.Row1(); r <= a.Row2(); ++r) cells.insert({c, r});
  }
  return cells;
}

bool InRect(const std::pair<int32_t, int32_t>& ACell, int32_t C1, int32_t R1, int32_t C2, int32_t R2) {
  return ACell.first >= C1 && ACell.first <= C2 && ACell.second >= R1 && ACell.second <= R2;
}

TCells Shift(const TCells& ACells, int32_t ADc, int32_t ADr) {
  TCells out;
  for (const auto& [c, r] : ACells) {
    const int64_t nc = int64_t(c) + ADc, nr = int64_t(r) + ADr;
    if (nc >= 0 && nc <= XLS_MAXCOL97 && nr >= 0 && nr <= XLS_MAXROW97) out.insert({int32_t(nc), int32_t(nr)});
  }
  return out;
}

TEST(CellAreas97, EditsAgreeWithACellModel) {
  std::mt19937 rng(97);
  // Two windows: one at the top-left corner, one at the bottom-right corner
  // of the grid, so that clipping on every side is exercised.
  for (const auto& [baseCol, baseRow] : {std::pair{0, 0}, std::pair{XLS_MAXCOL97 - 13, XLS_MAXROW97 - 13}}) {
    TCellAreas97 list;
    TCells model;
    const auto coord = [&rng](int32_t ABase) { return ABase + int32_t(rng() % 14); };
    for (int step = 0; step < 3000; ++step) {
      int32_t c1 = coord(baseCol), c2 = coord(baseCol), r1 = coord(baseRow), r2 = coord(baseRow);
      if (c1 > c2) std::swap(c1, c2);
      if (r1 > r2) std::swap(r1, r2);
      const int32_t dc = int32_t(rng() % 11) - 5, dr = int32_t(rng() % 11) - 5;
      TCells inside;
      for (const auto& cell : model)
        if (InRect(cell, c1, r1, c2, r2)) inside.insert(cell);
      switch (rng() % 6) {
        case 0:
        case 1:  // add: what the rectangle covers is replaced by it
          list.Delete(c1, r1, c2, r2);
          list.Add(c1, r1, c2, r2);
          for (int32_t c = c1; c <= c2; ++c)
            for (int32_t r = r1; r <= r2; ++r) model.insert({c, r});
          break;
        case 2:
          list.Delete(c1, r1, c2, r2);
          for (const auto& cell : inside) model.erase(cell);
          break;
        case 3:
          list.Copy(c1, r1, c2, r2, dc, dr);
          for (const auto& cell : Shift(inside, dc, dr)) model.insert(cell);
          break;
        case 4:
          list.Move(c1, r1, c2, r2, dc, dr);
          for (const auto& cell : inside) model.erase(cell);
          for (const auto& cell : Shift(inside, dc, dr)) model.insert(cell);
          break;
        case 5:
          if (rng() % 4 == 0) {
            list.Include(c1, r1, c2, r2);
            model = inside;
          } else {
            list.Move(dc, dr);
            model = Shift(model, dc, dr);
          }
          break;
      }
      ASSERT_EQ(CellsOf(list), model) << "step " << step;
      // Disjoint areas on the grid, with distinct Ids.
      int64_t total = 0;
      std::set<int32_t> ids;
      for (int32_t i = 0; i < list.Count(); ++i) {
        const TCellArea97& a = *list[i];
        ASSERT_TRUE(a.Col1() <= a.Col2() && a.Row1() <= a.Row2());
        ASSERT_TRUE(ValidArea(a.Col1(), a.Row1(), a.Col2(), a.Row2()));
        total += int64_t(a.Col2() - a.Col1() + 1) * (a.Row2() - a.Row1() + 1);
        ids.insert(a.Id());
      }
      ASSERT_EQ(total, int64_t(model.size())) << "overlapping areas at step " << step;
      ASSERT_EQ(ids.size(), size_t(list.Count()));
    }
  }
}

TEST(SolidCellAreas97, NeverSplitsAndMovesWithInsertedCells) {
  TSolidCellAreas97 m;
  m.Add(2, 2, 4, 4);
  m.Add(10, 0, 11, 1);
  // Copy and Include do nothing; a plain move is refused.
  m.Copy(0, 0, 20, 20, 5, 5);
  m.Include(0, 0, 3, 3);
  EXPECT_EQ(m.Count(), 2);
  EXPECT_EQ(MessageOf<EXLSException>([&] { m.Move(1, 1); }), "TSolidCellAreas.Move not implemented");
  // Deleting a part that would leave an L shape is refused and changes nothing.
  EXPECT_EQ(MessageOf<EXLSException>([&] { m.Delete(3, 3, 3, 3); }), "Can not change part of a merged cell");
  EXPECT_EQ(m.Count(), 2);
  // Cutting off whole columns keeps the rest; deleting all of one removes it.
  m.Delete(4, 0, 9, 65535);
  EXPECT_EQ(m[0]->AsRecArea(), MakeCellArea(2, 2, 3, 4));
  m.Delete(10, 0, 11, 1);
  EXPECT_EQ(m.Count(), 1);

  struct TCase {
    int RC1, RR1, RC2, RR2, DeltaCol, DeltaRow;
    int C1, R1, C2, R2;  // the area before
    bool Kept;
    int EC1, ER1, EC2, ER2;
  } cases[] = {
      // Two columns inserted at column C (all rows from column 2 on move right).
      {2, 0, 255, 65535, 2, 0, 3, 3, 5, 4, true, 5, 3, 7, 4},
      // Inserted inside the area (at column D): only its right bound moves.
      {4, 0, 255, 65535, 2, 0, 3, 3, 5, 4, true, 3, 3, 7, 4},
      // Rows inserted above.
      {0, 1, 255, 65535, 0, 3, 3, 3, 5, 4, true, 3, 6, 5, 7},
      // A block moved beside the area on other rows does not take it along.
      {2, 10, 8, 20, 5, 0, 3, 3, 5, 4, true, 3, 3, 5, 4},
      // Its right end pulled left of its start: it ends reversed and is removed.
      {5, 0, 255, 65535, -3, 0, 3, 3, 5, 4, false, 0, 0, 0, 0},
      // The block right of it moved one column left onto its right end: that
      // end is no bound the move takes along, so the area stays as it was.
      {4, 0, 255, 65535, -1, 0, 0, 3, 3, 4, true, 0, 3, 3, 4},
      // Pushed past the last column: clipped.
      {3, 0, 255, 65535, 252, 0, 3, 3, 5, 4, true, 255, 3, 255, 4},
  };
  for (const TCase& c : cases) {
    TSolidCellAreas97 s;
    s.Add(c.C1, c.R1, c.C2, c.R2);
    s.Move(c.RC1, c.RR1, c.RC2, c.RR2, c.DeltaCol, c.DeltaRow);
    SCOPED_TRACE(c.RC1 * 1000 + c.RR1);
    ASSERT_EQ(s.Count(), c.Kept ? 1 : 0);
    if (c.Kept) {
      EXPECT_EQ(s[0]->AsRecArea(), MakeCellArea(c.EC1, c.ER1, c.EC2, c.ER2));
    }
  }
  // A corner of the moved rectangle strictly inside an area is refused.
  TSolidCellAreas97 s;
  s.Add(2, 2, 6, 6);
  EXPECT_EQ(MessageOf<EXLSException>([&] { s.Move(4, 4, 10, 10, 1, 0); }), "Can not change part of a merged cell");
  EXPECT_EQ(s[0]->AsRecArea(), MakeCellArea(2, 2, 6, 6));
}

TEST(MergedCells, CopyTakesWholeAreasWithoutOverlap) {
  TMergedCells m;
  m.Add(1, 1, 2, 2);
  m.Add(4, 1, 6, 1);
  // Only the area wholly inside the source is copied.
  m.Copy(0, 0, 3, 3, 0, 10);
  EXPECT_FALSE(m.CopyFailed());
  ASSERT_EQ(m.Count(), 3);
  EXPECT_EQ(m[2]->AsRecArea(), MakeCellArea(1, 11, 2, 12));
  EXPECT_EQ(m[2]->Id(), 2);
  // A copy onto an existing merged area adds nothing.
  m.Copy(0, 0, 3, 3, 3, 0);
  EXPECT_TRUE(m.CopyFailed());
  EXPECT_EQ(m.Count(), 3);
  // A copy running off the grid is clipped; one wholly off it is dropped.
  m.Copy(4, 1, 6, 1, 250, 0);
  ASSERT_EQ(m.Count(), 4);
  EXPECT_EQ(m[3]->AsRecArea(), MakeCellArea(254, 1, 255, 1));
  m.Copy(4, 1, 6, 1, 0, -5);
  EXPECT_EQ(m.Count(), 4);
}

TEST(CellAreas97, AbstractEditsAndListErrors) {
  TBaseCellAreas97 base;
  EXPECT_THROW(base.Delete(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(base.Include(0, 0, 1, 1), EAbstractError);
  EXPECT_THROW(base.Move(1, 1), EAbstractError);
  EXPECT_THROW(base.Move(0, 0, 1, 1, 1, 1), EAbstractError);
  base.Copy(0, 0, 1, 1, 1, 1);
  EXPECT_THROW(base.Items(0), EListError);
  EXPECT_THROW(base.Delete(-1), EListError);
}

// ---- Move/copy collections (on data validations, which forward to their areas) ----

TEST(CollectionMoveCopy, LocalEditsReachEveryItem) {
  TDataValidations dv(nullptr, nullptr);
  TDataValidation* a = dv.Add();
  TDataValidation* b = dv.Add();
  a->Areas().Add(2, 2, 4, 4);
  b->Areas().Add(0, 0, 9, 9);
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(b->ID(), 1);
  EXPECT_EQ(b->Index(), 1);
  // C3:E5 moved so that its top-left lands on K3: 8 columns, 0 rows.
  dv.MoveLocal(2, 2, 4, 4, 10, 2);
  EXPECT_EQ(Rects(a->Areas()), (std::vector<TRecCellAreaI>{MakeCellArea(10, 2, 12, 4)}));
  // B's part in C3:E5 moved to K3:M5.
  EXPECT_EQ(CellsOf(b->Areas()).size(), 100u);
  EXPECT_TRUE(b->Areas().CellInAreas(10, 2) >= 0);
  EXPECT_EQ(b->Areas().CellInAreas(3, 3), -1);

  dv.CopyLocal(10, 2, 12, 4, 20, 30);
  EXPECT_GE(a->Areas().CellInAreas(22, 32), 0);
  dv.DeleteLocal(0, 0, 255, 10);
  EXPECT_EQ(Rects(a->Areas()), (std::vector<TRecCellAreaI>{MakeCellArea(20, 30, 22, 32)}));
  EXPECT_EQ(Rects(b->Areas()), (std::vector<TRecCellAreaI>{MakeCellArea(20, 30, 22, 32)}));
}

TEST(CollectionMoveCopy, ListsBetweenCollections) {
  TDataValidations one(nullptr, nullptr), other(nullptr, nullptr);
  TDataValidation* src = one.Add();
  src->Areas().Add(0, 0, 5, 5);
  src->SetInputTitle(u"Hello");
  one.Add()->Areas().Add(50, 50, 51, 51);
  std::vector<TCollectionItemMoveCopy*> list;
  one.CopyList(list, 2, 2, 3, 3);
  ASSERT_EQ(list.size(), 1u);
  // The copy keeps only the rectangle, moved to its destination.
  other.InsertList(list, 2, 2, 3, 3, 100, 200);
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other[0].InputTitle(), u"Hello");
  EXPECT_EQ(Rects(other[0].Areas()), (std::vector<TRecCellAreaI>{MakeCellArea(100, 200, 101, 201)}));
  // The other collection's item 0 shares the ID 0 with ours, yet only our
  // own items are deleted.
  std::vector<TCollectionItemMoveCopy*> mixed{&other[0], &one[0]};
  one.DeleteList(mixed, 0, 0, 255, 65535);
  EXPECT_EQ(one[0].Areas().Count(), 0);
  EXPECT_EQ(other[0].Areas().Count(), 1);
  EXPECT_THROW(one.GetItems(5), EListError);
}

}  // namespace
}  // namespace xls
