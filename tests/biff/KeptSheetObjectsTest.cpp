// What a .xls read keeps on a sheet's grid (the drawing objects' anchors,
// the validations) follows the edits told to the model sheet's object list
// by itself, as a simple model of the grid says it should; the followers
// leave the lists when the BIFF side, or one of its sheets, goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "support/GridReference.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/biff/escher/ShapeObjectText.h"
#include "workbook/model/SheetEdit.h"

namespace xls {
namespace {

using namespace test;

// Sheet 1 holds pictures, a group and a note's box.
const char* const kDrawingFixture = "tests/fixtures/drawings/notes_pictures.xls";
constexpr int32_t kDrawingSheet = 1;

// A drawing object's anchor: col1, dx1, row1, dy1, col2, dx2, row2, dy2.
struct TAnchorRef {
  bool Note = false;
  std::array<int32_t, 8> Fields{};
  auto operator<=>(const TAnchorRef&) const = default;
};

std::vector<TMSOObjCLIENTANCHOR*> ClientAnchors(TSheet& ASheet) {
  std::vector<TMSOObjCLIENTANCHOR*> list;
  TEscherDrawing& drawing = ASheet.EscherDrawing();
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i)
    if (TMSOObjCLIENTANCHOR* a = drawing.Shapes(i).ClientAnchor(); a && drawing.Shapes(i).HasAnchorRecord())
      list.push_back(a);
  return list;
}

std::vector<TAnchorRef> Anchors(TSheet& ASheet) {
  std::vector<TAnchorRef> list;
  TEscherDrawing& drawing = ASheet.EscherDrawing();
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i) {
    TMSOShape& shape = drawing.Shapes(i);
    const TMSOObjCLIENTANCHOR* a = shape.ClientAnchor();
    if (!a || !shape.HasAnchorRecord()) continue;
    const bool note = dynamic_cast<TShapeOutsideMsoNote*>(shape.ShpInterface()) != nullptr;
    list.push_back({note,
                    {int32_t(a->Col1()), int32_t(a->Col1Offset()), int32_t(a->Row1()), int32_t(a->Row1Offset()),
                     int32_t(a->Col2()), int32_t(a->Col2Offset()), int32_t(a->Row2()), int32_t(a->Row2Offset())}});
  }
  return list;
}

void SetAnchors(TSheet& ASheet, const std::vector<TAnchorRef>& AList) {
  const std::vector<TMSOObjCLIENTANCHOR*> anchors = ClientAnchors(ASheet);
  ASSERT_EQ(anchors.size(), AList.size());
  for (size_t i = 0; i < anchors.size(); ++i) {
    const std::array<int32_t, 8>& f = AList[i].Fields;
    anchors[i]->SetCol1(f[0]);
    anchors[i]->SetCol1Offset(f[1]);
    anchors[i]->SetRow1(f[2]);
    anchors[i]->SetRow1Offset(f[3]);
    anchors[i]->SetCol2(f[4]);
    anchors[i]->SetCol2Offset(f[5]);
    anchors[i]->SetRow2(f[6]);
    anchors[i]->SetRow2Offset(f[7]);
  }
}

// A corner on the edited axis: lines inserted at or before it push it on;
// one on a deleted line goes to the start of the line after the deletion.
void ReferenceCorner(int32_t& ALine, int32_t& AOffset, int32_t AAt, int32_t ADelta) {
  if (ALine < AAt) return;
  if (ADelta < 0 && ALine < AAt - ADelta) {
    ALine = AAt;
    AOffset = 0;
    return;
  }
  ALine += ADelta;
}

using TCells = std::set<std::pair<int32_t, int32_t>>;

TCells CellsOf(const std::vector<TGridBox>& ABoxes) {
  TCells cells;
  for (const TGridBox& b : ABoxes)
    for (int32_t c = b.C1; c <= b.C2; ++c)
      for (int32_t r = b.R1; r <= b.R2; ++r) cells.insert({c, r});
  return cells;
}

// The cells of every validation of the sheet, one set per rule, sorted.
std::vector<TCells> RuleCells(TSheet& ASheet) {
  std::vector<TCells> list;
  TDataValidations& rules = ASheet.Validations();
  for (int32_t i = 0; i < rules.Count(); ++i) {
    std::vector<TGridBox> boxes;
    TCellAreas97& areas = rules[i].Areas();
    for (int32_t k = 0; k < areas.Count(); ++k)
      boxes.push_back({areas[k]->Col1(), areas[k]->Row1(), areas[k]->Col2(), areas[k]->Row2()});
    list.push_back(CellsOf(boxes));
  }
  std::sort(list.begin(), list.end());
  return list;
}

TEST(KeptSheetObjects, AnchorsAndRulesFollowRandomEditsAsTheGridSays) {
  TReadWorkbook wb;
  wb.ReadFile(SourceDir() / kDrawingFixture);
  TSheet& sheet = wb.XLS->Sheets()[kDrawingSheet];
  TXc12DataWorksheet& model = wb.Sheet(kDrawingSheet);
  ASSERT_TRUE(model.ObjectList().Contains(sheet.KeptObjects()));
  const std::vector<TAnchorRef> read = Anchors(sheet);
  ASSERT_GE(read.size(), 4u);
  ASSERT_TRUE(std::any_of(read.begin(), read.end(), [](const TAnchorRef& A) { return A.Note; }));
  std::mt19937 random(20261214);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };

  for (int round = 0; round < 1500; ++round) {
    SetAnchors(sheet, read);
    // Up to five rules of one or two areas near the sheet's corner; now
    // and then one with no area, as files hold them, which no edit takes.
    TDataValidations& rules = sheet.Validations();
    rules.Clear();
    std::vector<std::vector<TGridBox>> boxes;
    for (int i = pick(1, 5); i > 0; --i) {
      std::vector<TGridBox> rule;
      for (int k = pick(0, 5) == 0 ? 0 : pick(1, 2); k > 0; --k) {
        const int32_t c = pick(0, 12), r = pick(0, 24);
        const TGridBox b{c, r, c + pick(0, 3), r + pick(0, 4)};
        if (!rule.empty() && rule[0].Meets(b)) continue;
        rule.push_back(b);
      }
      TCellAreas97& areas = rules.Add()->Areas();
      for (const TGridBox& b : rule) areas.Add(b.C1, b.R1, b.C2, b.R2);
      boxes.push_back(rule);
    }
    std::vector<TAnchorRef> anchors = read;
    std::vector<TCells> cells;
    const int kind = pick(0, 2);
    const bool rows = pick(0, 1) == 1;
    const int32_t at = pick(0, 26), count = pick(1, 5);
    const int32_t sc = pick(0, 10), sr = pick(0, 20);
    const TGridBox s{sc, sr, sc + pick(0, 6), sr + pick(0, 8)};
    const int32_t dc = pick(0, 12) - sc, dr = pick(0, 22) - sr;
    const bool move = pick(0, 1) == 1;
    TSheetEdit edit;
    if (kind < 2) {
      const int32_t delta = kind == 0 ? count : -count;
      edit = TSheetEdit::LinesChanged(rows, at, delta);
      for (TAnchorRef& a : anchors) {
        const int line = rows ? 2 : 0;
        ReferenceCorner(a.Fields[line], a.Fields[line + 1], at, delta);
        ReferenceCorner(a.Fields[line + 4], a.Fields[line + 5], at, delta);
      }
      for (const std::vector<TGridBox>& rule : boxes) {
        std::vector<TGridBox> mapped;
        for (TGridBox b : rule)
          if (MapGridBoxLines(b, rows, at, delta)) mapped.push_back(b);
        if (!mapped.empty() || rule.empty()) cells.push_back(CellsOf(mapped));
      }
    } else {
      edit = TSheetEdit::BlockCopy(MakeCellArea(s.C1, s.R1, s.C2, s.R2), dc, dr,
                                   TCopyCellsOptions{ccoCopyValues, ccoCopyShapes, ccoCopyValidations}, move);
      // A move takes the objects lying wholly in the block, notes aside.
      if (move)
        for (TAnchorRef& a : anchors) {
          std::array<int32_t, 8>& f = a.Fields;
          if (a.Note || f[0] < s.C1 || f[4] > s.C2 || f[2] < s.R1 || f[6] > s.R2) continue;
          f[0] += dc, f[4] += dc, f[2] += dr, f[6] += dr;
        }
      // The cells landed on take the source's rules, in place of their
      // own. A moved part stays with its rule (these hold no formulas); a
      // copied one is a rule of its own.
      const TCells source = CellsOf({s});
      TCells landed;
      for (const auto& [c, r] : source) landed.insert({c + dc, r + dr});
      for (const std::vector<TGridBox>& rule : boxes) {
        const TCells was = CellsOf(rule);
        if (was.empty()) {
          cells.push_back(was);
          continue;
        }
        TCells now, part;
        for (const auto& cell : was)
          if (!(move && source.count(cell)) && !landed.count(cell)) now.insert(cell);
        for (const auto& [c, r] : was)
          if (source.count({c, r})) part.insert({c + dc, r + dr});
        if (move) now.insert(part.begin(), part.end());
        for (const TCells* kept : {&now, &part})
          if (!kept->empty() && (kept == &now || !move)) cells.push_back(*kept);
      }
    }
    // Now and then the edit is of another sheet: nothing here moves.
    const bool elsewhere = round % 5 == 0;
    if (elsewhere) {
      anchors = read;
      cells.clear();
      for (const std::vector<TGridBox>& rule : boxes) cells.push_back(CellsOf(rule));
    }
    std::sort(cells.begin(), cells.end());
    edit.Sheet = elsewhere ? 0 : kDrawingSheet;
    edit.Here = kDrawingSheet;
    model.ObjectList().Follow(edit);
    const std::string what = std::string(kind == 0 ? "insert" : kind == 1 ? "delete" : move ? "move" : "copy") +
                             (rows ? " rows" : " columns") + " at " + std::to_string(at) + " count " +
                             std::to_string(count) + (elsewhere ? " of another sheet" : "");
    ASSERT_EQ(Anchors(sheet), anchors) << "round " << round << ": " << what << " block " << s << " by " << dc << ","
                                       << dr;
    ASSERT_EQ(RuleCells(sheet), cells) << "round " << round << ": " << what << " block " << s << " by " << dc << ","
                                       << dr;
  }
}

TEST(KeptSheetObjects, FollowersLeaveWhenTheBIFFSideOrItsSheetsGo) {
  TReadWorkbook wb;
  wb.ReadFile(SourceDir() / kDrawingFixture);
  const int32_t sheets = wb.Manager.Worksheets().Count();
  ASSERT_EQ(wb.XLS->Sheets().Count(), sheets);
  std::vector<int32_t> counts;
  for (int32_t i = 0; i < sheets; ++i) {
    EXPECT_TRUE(wb.Sheet(i).ObjectList().Contains(wb.XLS->Sheets()[i].KeptObjects())) << "sheet " << i;
    counts.push_back(wb.Sheet(i).ObjectList().Count());
  }
  const int32_t workbookCount = wb.Manager.ObjectList().Count();
  ASSERT_GE(workbookCount, 1);

  // A new read replaces everything: one follower per list, as before.
  wb.ReadFile(SourceDir() / kDrawingFixture);
  for (int32_t i = 0; i < sheets; ++i) EXPECT_EQ(wb.Sheet(i).ObjectList().Count(), counts[size_t(i)]) << "sheet " << i;
  EXPECT_EQ(wb.Manager.ObjectList().Count(), workbookCount);

  // A sheet deleted from both sides (the model's first): the followers of
  // the sheets after it follow the model sheets now at their positions.
  wb.Manager.Worksheets().Delete(0);
  wb.XLS->Sheets().Delete(0, false);
  for (int32_t i = 0; i + 1 < sheets; ++i)
    EXPECT_TRUE(wb.Sheet(i).ObjectList().Contains(wb.XLS->Sheets()[i].KeptObjects())) << "sheet " << i;

  // The BIFF side gone: no list tells anything of it any more, and edits
  // of every kind reach no freed follower.
  wb.XLS.reset();
  EXPECT_EQ(wb.Manager.ObjectList().Count(), workbookCount - 1);
  for (int32_t i = 0; i + 1 < sheets; ++i) {
    EXPECT_EQ(wb.Sheet(i).ObjectList().Count(), counts[size_t(i) + 1] - 1) << "sheet " << i;
    for (TSheetEdit edit : {TSheetEdit::LinesChanged(true, 0, 3),
                            TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 5), 2, 2, CopyLineCells, true)}) {
      edit.Sheet = edit.Here = i;
      wb.Sheet(i).ObjectList().Follow(edit);
    }
  }
  TSheetEdit edit = TSheetEdit::LinesChanged(false, 0, -1);
  edit.Sheet = 0;
  wb.Manager.ObjectList().Follow(edit);
}

}  // namespace
}  // namespace xls
