#include "workbook/model/SheetObjectList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "support/GridReference.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

// An object that writes down each edit it follows.
class TLoggingObject : public TSheetObject {
public:
  TLoggingObject(std::vector<std::string>& ALog, std::string AName) : FLog(ALog), FName(std::move(AName)) {}
  void FollowEdit(const TSheetEdit&) override {
    FLog.push_back(FName);
    if (OnFollow) OnFollow();
  }
  std::function<void()> OnFollow;

private:
  std::vector<std::string>& FLog;
  std::string FName;
};

const TSheetEdit kEdit = TSheetEdit::LinesChanged(true, 3, 1);

TEST(SheetObjectList, ObjectsFollowInOrderAndLeaveWithTheirLifetime) {
  std::vector<std::string> log;
  TSheetObjectList list;
  auto formulas = std::make_unique<TLoggingObject>(log, "formulas");
  auto merged = std::make_unique<TLoggingObject>(log, "merged");
  auto anchors = std::make_unique<TLoggingObject>(log, "anchors");
  auto links = std::make_unique<TLoggingObject>(log, "links");
  list.Register(*formulas, sooFormulas);
  list.Register(*merged, sooAreas);
  list.Register(*anchors, sooAnchors);
  list.Register(*links, sooAreas);
  list.Follow(kEdit);
  EXPECT_EQ(log, (std::vector<std::string>{"merged", "links", "anchors", "formulas"}));

  // A destroyed object is gone from the list: the next edit never reaches it.
  merged.reset();
  EXPECT_EQ(list.Count(), 3);
  log.clear();
  list.Follow(kEdit);
  EXPECT_EQ(log, (std::vector<std::string>{"links", "anchors", "formulas"}));

  // One that an earlier one destroys on the way is skipped.
  links->OnFollow = [&] { anchors.reset(); };
  log.clear();
  list.Follow(kEdit);
  EXPECT_EQ(log, (std::vector<std::string>{"links", "formulas"}));

  // Registering again moves an object; unregistering lets it go.
  TSheetObjectList other;
  other.Register(*formulas, sooFormulas);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(formulas->ObjectList(), &other);
  other.Unregister(*formulas);
  EXPECT_EQ(formulas->ObjectList(), nullptr);
  EXPECT_EQ(other.Count(), 0);
}

TEST(SheetObjectList, AListDestroyedFirstLetsItsObjectsGo) {
  std::vector<std::string> log;
  TLoggingObject object(log, "object");
  {
    TSheetObjectList list;
    list.Register(object, sooAreas);
  }
  EXPECT_EQ(object.ObjectList(), nullptr);  // and its destructor touches no list
}

// ---- Merged areas against a grid of cells -------------------------------------------------

using TBox = test::TGridBox;

// The merged areas as sets of cells: an edit moves each cell on its own,
// and an area is then what its surviving cells span.
class TMergedModel {
public:
  std::vector<TBox> Areas;

  void Lines(bool ARows, int32_t AAt, int32_t ADelta) {
    std::vector<TBox> out;
    for (TBox b : Areas)
      if (test::MapGridBoxLines(b, ARows, AAt, ADelta) && !(b.C1 == b.C2 && b.R1 == b.R2)) out.push_back(b);
    Areas = out;
  }
  void Clear(const TBox& ASource) {
    std::erase_if(Areas, [&](const TBox& A) { return A.Inside(ASource); });
  }
  // Answers whether some area was cut by the source.
  bool Copy(const TBox& ASource, int32_t ADeltaCol, int32_t ADeltaRow, bool AMove) {
    std::vector<TBox> placed;
    bool cut = false;
    for (const TBox& a : Areas) {
      if (a.Inside(ASource))
        placed.push_back({a.C1 + ADeltaCol, a.R1 + ADeltaRow, a.C2 + ADeltaCol, a.R2 + ADeltaRow});
      else if (a.Meets(ASource))
        cut = true;
    }
    if (AMove) Clear(ASource);
    std::erase_if(Areas, [&](const TBox& A) {
      return std::any_of(placed.begin(), placed.end(), [&](const TBox& P) { return A.Meets(P); });
    });
    Areas.insert(Areas.end(), placed.begin(), placed.end());
    return cut;
  }
};

TEST(SheetObjectList, MergedAreasFollowRandomEditsAsTheirCellsDo) {
  test::TStubClassFactory factory;
  TXc12DataStyleSheet styles;
  TXc12DataSST sst{&styles};
  TXc12DataWorksheets sheets{&factory, &sst, &styles};
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  TXc12MergedCells& merged = sheet.MergedCells();
  ASSERT_EQ(merged.ObjectList(), &sheet.ObjectList());
  TXLSErrorManager errors;
  errors.SetSaveToList(true);
  std::mt19937 random(20261214);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };

  for (int round = 0; round < 3000; ++round) {
    // Up to six disjoint areas of several cells near the sheet's corner.
    TMergedModel model;
    merged.Clear();
    for (int i = 0; i < 6; ++i) {
      const int32_t c = pick(0, 14), r = pick(0, 14);
      const TBox b{c, r, c + pick(0, 3), r + pick(0, 3)};
      if (b.C1 == b.C2 && b.R1 == b.R2) continue;
      if (std::any_of(model.Areas.begin(), model.Areas.end(), [&](const TBox& A) { return A.Meets(b); })) continue;
      model.Areas.push_back(b);
      merged.Add(MakeCellArea(b.C1, b.R1, b.C2, b.R2));
    }
    const int kind = pick(0, 3);
    const bool rows = pick(0, 1) == 1;
    const int32_t at = pick(0, 18), count = pick(1, 5);
    const int32_t sc = pick(0, 15), sr = pick(0, 15);
    const TBox source{sc, sr, sc + pick(0, 6), sr + pick(0, 6)};
    const int32_t dc = pick(0, 16) - sc, dr = pick(0, 16) - sr;
    std::string what;
    TSheetEdit edit;
    bool cut = false;
    switch (kind) {
      case 0:
        edit = TSheetEdit::LinesChanged(rows, at, count);
        model.Lines(rows, at, count);
        what = "insert";
        break;
      case 1:
        edit = TSheetEdit::LinesChanged(rows, at, -count);
        model.Lines(rows, at, -count);
        what = "delete";
        break;
      case 2:
        edit = TSheetEdit::BlockDelete(MakeCellArea(source.C1, source.R1, source.C2, source.R2), TXLSDeleteOptions{xdoCellValues});
        model.Clear(source);
        what = "clear";
        break;
      default: {
        const bool move = pick(0, 1) == 1;
        edit = TSheetEdit::BlockCopy(MakeCellArea(source.C1, source.R1, source.C2, source.R2), dc, dr,
                                     TCopyCellsOptions{ccoCopyMerged}, move);
        cut = model.Copy(source, dc, dr, move);
        what = move ? "move" : "copy";
        break;
      }
    }
    edit.Errors = &errors;
    errors.ErrorList()->Clear();
    sheet.ObjectList().Follow(edit);
    std::vector<TBox> got;
    for (int32_t i = 0; i < merged.Count(); ++i) {
      const TXLSCellArea a = merged[i]->AsRecArea();
      got.push_back({a.Col1, a.Row1, a.Col2, a.Row2});
    }
    std::sort(got.begin(), got.end());
    std::sort(model.Areas.begin(), model.Areas.end());
    ASSERT_EQ(got, model.Areas) << "round " << round << ": " << what << (rows ? " rows" : " columns") << " at " << at
                                << " count " << count << " source " << source << " by " << dc << "," << dr;
    EXPECT_EQ(errors.ErrorList()->Count() > 0, cut) << "round " << round;
  }
}

}  // namespace
}  // namespace xls
