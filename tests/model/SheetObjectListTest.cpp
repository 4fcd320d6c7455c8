#include "workbook/model/SheetObjectList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "support/GridReference.h"
#include "platform/NumberText.h"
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

// An object registered for its own sheet hears the edits of that sheet
// only; one for every edit also those of other sheets and the workbook's
// (Here -1). Registering again takes the new scope.
TEST(SheetObjectList, ObjectsOfTheirOwnSheetHearOnlyItsEdits) {
  std::vector<std::string> log;
  TSheetObjectList list;
  TLoggingObject grid(log, "grid"), formulas(log, "formulas");
  list.Register(grid, sooAreas, sosOwnSheet);
  list.Register(formulas, sooFormulas);
  const auto told = [&](int32_t ASheet, int32_t AHere) {
    for (TSheetEdit edit :
         {TSheetEdit::LinesChanged(true, 3, 1), TSheetEdit::BlockDelete(MakeCellArea(0, 0, 1, 1), DeleteAll)}) {
      edit.Sheet = ASheet;
      edit.Here = AHere;
      list.Follow(edit);
    }
    std::vector<std::string> heard;
    heard.swap(log);
    return heard;
  };
  EXPECT_EQ(told(2, 2), (std::vector<std::string>{"grid", "formulas", "grid", "formulas"}));
  EXPECT_EQ(told(1, 2), (std::vector<std::string>{"formulas", "formulas"}));
  EXPECT_EQ(told(1, -1), (std::vector<std::string>{"formulas", "formulas"}));
  list.Register(grid, sooAreas);
  EXPECT_EQ(told(1, 2), (std::vector<std::string>{"grid", "formulas", "grid", "formulas"}));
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

// A workbook's sheets with their shared strings and styles.
struct TTestSheets {
  test::TStubClassFactory Factory;
  TXc12DataStyleSheet Styles;
  TXc12DataSST SST{&Styles};
  TXc12DataWorksheets Sheets{&Factory, &SST, &Styles};
};

// Numbers drawn from a fixed seed, each between two bounds.
class TDraw {
public:
  explicit TDraw(uint32_t ASeed) : FRandom(ASeed) {}
  int32_t operator()(int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(FRandom); }

private:
  std::mt19937 FRandom;
};

// The parameters of one random edit near the sheet's corner, drawn in one
// order: its kind (0 insert, 1 delete, 2 clear, 3 copy or move), the lines
// of an insert or delete, and the block and distance of the others.
struct TRandomEdit {
  int Kind;
  bool Rows;
  int32_t At, Count;
  test::TGridBox Source;
  int32_t DeltaCol, DeltaRow;

  explicit TRandomEdit(TDraw& APick)
      : Kind(APick(0, 3)), Rows(APick(0, 1) == 1), At(APick(0, 18)), Count(APick(1, 5)) {
    const int32_t c = APick(0, 15), r = APick(0, 15);
    Source = test::TGridBox{c, r, c + APick(0, 6), r + APick(0, 6)};
    DeltaCol = APick(0, 16) - c;
    DeltaRow = APick(0, 16) - r;
  }
};

// ---- Merged areas against a grid of cells -------------------------------------------------

using TBox = test::TGridBox;

using test::MapGridBoxLines;
using test::MapGridLine;

// The merged areas as sets of cells: an edit moves each cell on its own,
// and an area is then what its surviving cells span.
class TMergedModel {
public:
  std::vector<TBox> Areas;

  void Lines(bool ARows, int32_t AAt, int32_t ADelta) {
    std::vector<TBox> out;
    for (TBox b : Areas)
      if (MapGridBoxLines(b, ARows, AAt, ADelta) && !(b.C1 == b.C2 && b.R1 == b.R2)) out.push_back(b);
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
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  TXc12MergedCells& merged = sheet.MergedCells();
  ASSERT_EQ(merged.ObjectList(), &sheet.ObjectList());
  TXLSErrorManager errors;
  errors.SetSaveToList(true);
  TDraw pick(20261214);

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
    const auto [kind, rows, at, count, source, dc, dr] = TRandomEdit(pick);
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

// ---- Validations and conditional formats against a grid of cells ---------------------------

// The items covering each cell, by tag (an item's copies carry its tag).
using TCellTags = std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>>;

// Area-bound items as tagged lists of boxes. A line edit maps each box as a
// merged area's, one cell left included; a clear
// takes the cells of the block off every item; a copy or move puts on each
// landing cell the tags of its source cell, and nothing else.
struct TAreaItemModel {
  struct TItem {
    int32_t Tag;
    std::vector<TBox> Boxes;
  };
  std::vector<TItem> Items;

  void Lines(bool ARows, int32_t AAt, int32_t ADelta) {
    for (TItem& item : Items) {
      std::vector<TBox> out;
      for (TBox b : item.Boxes)
        if (MapGridBoxLines(b, ARows, AAt, ADelta)) out.push_back(b);
      item.Boxes = out;
    }
  }
  TCellTags Cells() const {
    TCellTags cells;
    for (const TItem& item : Items)
      for (const TBox& b : item.Boxes)
        for (int32_t r = b.R1; r <= b.R2; ++r)
          for (int32_t c = b.C1; c <= b.C2; ++c) cells[{c, r}].push_back(item.Tag);
    for (auto& [cell, tags] : cells) std::sort(tags.begin(), tags.end());
    return cells;
  }
  static void Clear(TCellTags& ACells, const TBox& ASource) {
    std::erase_if(ACells, [&](const auto& A) { return ASource.Has(A.first.first, A.first.second); });
  }
  static void Copy(TCellTags& ACells, const TBox& ASource, int32_t ADeltaCol, int32_t ADeltaRow, bool AMove) {
    TCellTags landing;
    for (const auto& [cell, tags] : ACells)
      if (ASource.Has(cell.first, cell.second)) landing[{cell.first + ADeltaCol, cell.second + ADeltaRow}] = tags;
    if (AMove) Clear(ACells, ASource);
    Clear(ACells, {ASource.C1 + ADeltaCol, ASource.R1 + ADeltaRow, ASource.C2 + ADeltaCol, ASource.R2 + ADeltaRow});
    for (const auto& [cell, tags] : landing) ACells[cell] = tags;
  }
};

// The cells a list's items cover, by tag; ATag reads an item's tag.
template <class TList, class TTag>
TCellTags CoveredCells(const TList& AList, TTag ATag) {
  TCellTags cells;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TCellAreas& areas = ATag(*AList[i]).second;
    for (int32_t a = 0; a < areas.Count(); ++a)
      for (int32_t r = areas[a]->Row1(); r <= areas[a]->Row2(); ++r)
        for (int32_t c = areas[a]->Col1(); c <= areas[a]->Col2(); ++c) cells[{c, r}].push_back(ATag(*AList[i]).first);
  }
  for (auto& [cell, tags] : cells) std::sort(tags.begin(), tags.end());
  return cells;
}

std::string DescribeCells(const TCellTags& ACells) {
  std::string out;
  for (const auto& [cell, tags] : ACells) {
    out += U8(CellToA1Text(cell.first, cell.second)) + "=";
    for (int32_t t : tags) out += std::to_string(t) + ",";
    out += " ";
  }
  return out;
}

TEST(SheetObjectList, ValidationsAndConditionalFormatsFollowRandomEditsAsTheirCellsDo) {
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  TXc12DataValidations& validations = sheet.DataValidations();
  TXc12ConditionalFormattings& formats = sheet.ConditionalFormatting();
  ASSERT_EQ(validations.ObjectList(), &sheet.ObjectList());
  ASSERT_EQ(formats.ObjectList(), &sheet.ObjectList());
  TDraw pick(20261215);
  // A validation's tag is its prompt; a format's, its first rule's priority.
  const auto validationTag = [](TXc12DataValidation& A) -> std::pair<int32_t, TCellAreas&> {
    return {std::stoi(U8(A.Prompt())), A.Sqref()};
  };
  const auto formatTag = [](TXc12ConditionalFormatting& A) -> std::pair<int32_t, TCellAreas&> {
    return {A.CfRules()[0]->Priority(), A.SQRef()};
  };

  for (int round = 0; round < 2000; ++round) {
    // Up to four items of one to three boxes near the sheet's corner, each
    // kind on its own; boxes of different items may overlap.
    TAreaItemModel model;
    validations.Clear();
    formats.Clear();
    const bool ofValidations = pick(0, 1) == 1;
    for (int32_t tag = 1; tag <= pick(1, 4); ++tag) {
      TAreaItemModel::TItem item{tag, {}};
      // The boxes of one item never overlap: an item's area list holds
      // each cell once.
      for (int b = pick(1, 3); b > 0; --b) {
        const int32_t c = pick(0, 14), r = pick(0, 14);
        const TBox box{c, r, c + pick(0, 3), r + pick(0, 3)};
        if (std::none_of(item.Boxes.begin(), item.Boxes.end(), [&](const TBox& A) { return A.Meets(box); }))
          item.Boxes.push_back(box);
      }
      TCellAreas* areas;
      if (ofValidations) {
        TXc12DataValidation& v = *validations.AddDV();
        v.SetPrompt(Utf8ToUtf16(std::to_string(tag)));
        areas = &v.Sqref();
      } else {
        TXc12ConditionalFormatting& f = *formats.AddCF();
        f.CfRules().Add()->SetPriority(tag);
        areas = &f.SQRef();
      }
      for (const TBox& b : item.Boxes) areas->Add(b.C1, b.R1, b.C2, b.R2);
      model.Items.push_back(item);
    }
    const auto [kind, rows, at, count, source, dc, dr] = TRandomEdit(pick);
    const bool asked = pick(0, 3) > 0;  // otherwise the block edit leaves the items be
    std::string what;
    TSheetEdit edit;
    TCellTags expected = model.Cells();
    switch (kind) {
      case 0:
      case 1: {
        const int32_t delta = kind == 0 ? count : -count;
        edit = TSheetEdit::LinesChanged(rows, at, delta);
        model.Lines(rows, at, delta);
        expected = model.Cells();
        what = kind == 0 ? "insert" : "delete";
        break;
      }
      case 2:
        edit = TSheetEdit::BlockDelete(
            MakeCellArea(source.C1, source.R1, source.C2, source.R2),
            asked ? TXLSDeleteOptions{ofValidations ? xdoDataValidations : xdoConditionalFormats}
                  : TXLSDeleteOptions{xdoCellValues, ofValidations ? xdoConditionalFormats : xdoDataValidations});
        if (asked) TAreaItemModel::Clear(expected, source);
        what = "clear";
        break;
      default: {
        const bool move = pick(0, 1) == 1;
        const TCopyCellsOption option = ofValidations ? ccoCopyValidations : ccoCopyCondFmt;
        const TCopyCellsOption other = ofValidations ? ccoCopyCondFmt : ccoCopyValidations;
        edit = TSheetEdit::BlockCopy(MakeCellArea(source.C1, source.R1, source.C2, source.R2), dc, dr,
                                     asked ? TCopyCellsOptions{option} : TCopyCellsOptions{ccoCopyValues, other}, move);
        if (asked) TAreaItemModel::Copy(expected, source, dc, dr, move);
        what = move ? "move" : "copy";
        break;
      }
    }
    edit.Sheet = edit.Here = 0;
    sheet.ObjectList().Follow(edit);
    const TCellTags got =
        ofValidations ? CoveredCells(validations, validationTag) : CoveredCells(formats, formatTag);
    ASSERT_EQ(got, expected) << "round " << round << ": " << (ofValidations ? "validations " : "formats ") << what
                             << (rows ? " rows" : " columns") << " at " << at << " count " << count << " source "
                             << source << " by " << dc << "," << dr << (asked ? "" : " (not asked)")
                             << "\n got " << DescribeCells(got) << "\n expected " << DescribeCells(expected);
    // An item left with no cell is gone.
    for (int32_t i = 0; i < validations.Count(); ++i) EXPECT_GT(validations[i]->Sqref().Count(), 0);
    for (int32_t i = 0; i < formats.Count(); ++i) EXPECT_GT(formats[i]->SQRef().Count(), 0);
  }
}

// Another sheet's line edit moves nothing of this sheet's items.
TEST(SheetObjectList, AreaItemsOfAnotherSheetStayOnItsLineEdits) {
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  sheet.DataValidations().AddDV()->Sqref().Add(2, 2, 4, 4);
  sheet.ConditionalFormatting().AddCF()->SQRef().Add(2, 2, 4, 4);
  TSheetEdit edit = TSheetEdit::LinesChanged(true, 0, -3);
  edit.Sheet = 1;
  edit.Here = 0;
  sheet.ObjectList().Follow(edit);
  EXPECT_EQ(sheet.DataValidations()[0]->Sqref()[0]->AsRecArea(), MakeCellArea(2, 2, 4, 4));
  EXPECT_EQ(sheet.ConditionalFormatting()[0]->SQRef()[0]->AsRecArea(), MakeCellArea(2, 2, 4, 4));
}

// ---- The autofilter and tables against a grid of cells ---------------------------------------

TBox BoxOf(const TXLSCellArea& A) { return {A.Col1, A.Row1, A.Col2, A.Row2}; }

// A move of cells takes along the filters, tables and sort states whose
// whole area it holds; a copy, a clear and a move of part of one leave it
// where it is.
TEST(SheetObjectList, AutofilterTablesAndSortStatesFollowRandomEditsAsTheirCellsDo) {
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  TXc12AutoFilter& filter = sheet.Autofilter();
  TXc12Tables& tables = sheet.Tables();
  ASSERT_EQ(filter.ObjectList(), &sheet.ObjectList());
  ASSERT_EQ(tables.ObjectList(), &sheet.ObjectList());
  ASSERT_EQ(sheet.SortState().ObjectList(), &sheet.ObjectList());
  TDraw pick(20261216);
  const auto randomBox = [&] {
    const int32_t c = pick(0, 14), r = pick(0, 14);
    return TBox{c, r, c + pick(0, 3), r + pick(0, 3)};
  };
  const auto areaOf = [](const TBox& A) { return MakeCellArea(A.C1, A.R1, A.C2, A.R2); };
  // A filter's area and its sort area (std::nullopt: no filter).
  struct TFilterModel {
    TBox Ref, Sort;
  };
  const auto setFilter = [&](TXc12AutoFilter& AFilter, const TFilterModel& AModel) {
    AFilter.Clear();
    AFilter.SetRef(areaOf(AModel.Ref));
    AFilter.SortState().SetRef(areaOf(AModel.Sort));
  };
  // A sort area as its cells go: one left with nothing keeps its bounds.
  const auto mapSort = [](TBox& ASort, const TRandomEdit& AEdit, int32_t ADelta) {
    if (AEdit.Kind <= 1) MapGridBoxLines(ASort, AEdit.Rows, AEdit.At, ADelta);
  };
  // A box a move of the block takes along; false when it stays.
  const auto carried = [](TBox& ABox, const TRandomEdit& AEdit, bool AMove) {
    if (AEdit.Kind != 3 || !AMove || !ABox.Inside(AEdit.Source)) return false;
    ABox = {ABox.C1 + AEdit.DeltaCol, ABox.R1 + AEdit.DeltaRow, ABox.C2 + AEdit.DeltaCol, ABox.R2 + AEdit.DeltaRow};
    return true;
  };
  // The filter's area as its cells go (a filter left with nothing goes),
  // its sort area with it.
  const auto mapFilter = [&](std::optional<TFilterModel>& AModel, const TRandomEdit& AEdit, int32_t ADelta,
                             bool AMove) {
    if (!AModel) return;
    if (AEdit.Kind <= 1) {
      if (!MapGridBoxLines(AModel->Ref, AEdit.Rows, AEdit.At, ADelta)) {
        AModel.reset();
        return;
      }
      mapSort(AModel->Sort, AEdit, ADelta);
    } else if (carried(AModel->Ref, AEdit, AMove)) {
      carried(AModel->Sort, AEdit, AMove);
    }
  };
  const auto sameFilter = [](const TXc12AutoFilter& AFilter, const std::optional<TFilterModel>& AModel) {
    if (!AModel) return !AFilter.Active();
    return AFilter.Active() && BoxOf(AFilter.Ref()) == AModel->Ref &&
           BoxOf(AFilter.SortState().Ref()) == AModel->Sort;
  };

  int tablesMoved = 0;
  for (int round = 0; round < 2000; ++round) {
    std::optional<TFilterModel> sheetFilter;
    std::vector<std::pair<int32_t, std::optional<TFilterModel>>> tableFilters;  // by table id
    std::map<int32_t, TBox> tableRefs, tableSorts;
    filter.Clear();
    tables.Clear();
    if (pick(0, 3) > 0) {
      sheetFilter = TFilterModel{randomBox(), randomBox()};
      setFilter(filter, *sheetFilter);
    }
    TBox sheetSort = randomBox();
    sheet.SortState().SetRef(areaOf(sheetSort));
    for (int32_t id = 1; id <= pick(0, 3); ++id) {
      TXc12Table& table = *tables.Add();
      table.SetId(id);
      tableRefs[id] = randomBox();
      table.SetRef(areaOf(tableRefs[id]));
      // Its sort keys lie inside it.
      tableSorts[id] = tableRefs[id];
      tableSorts[id].C2 = tableSorts[id].C1;
      table.SortState().SetRef(areaOf(tableSorts[id]));
      std::optional<TFilterModel> own;
      if (pick(0, 1) == 1) {
        own = TFilterModel{randomBox(), randomBox()};
        setFilter(table.AutoFilter(), *own);
      }
      tableFilters.emplace_back(id, own);
      // One table column per cell column, named after it, and filter columns
      // at some of the filter's columns.
      for (int32_t c = tableRefs[id].C1; c <= tableRefs[id].C2; ++c) {
        TXc12TableColumn& column = *table.TableColumns().Add();
        column.SetId(c - tableRefs[id].C1 + 1);
        column.SetName(u"N" + IntToText(c));
      }
      if (own)
        for (int32_t k = 0; k <= own->Ref.C2 - own->Ref.C1; ++k)
          if (pick(0, 1) == 1) table.AutoFilter().FilterColumns().Add()->SetColId(k);
    }
    // The cell column each table column and filter column stood on.
    std::map<int32_t, std::vector<int32_t>> oldColumns, oldFilterColumns;
    for (int32_t i = 0; i < tables.Count(); ++i) {
      const TXc12Table& table = *tables[i];
      for (int32_t c = table.Ref().Col1; c <= table.Ref().Col2; ++c) oldColumns[table.Id()].push_back(c);
      const TXc12AutoFilter& own = table.AutoFilter();
      for (int32_t k = 0; k < own.FilterColumns().Count(); ++k)
        oldFilterColumns[table.Id()].push_back(own.Ref().Col1 + own.FilterColumns()[k]->ColId());
    }
    TRandomEdit e(pick);
    const bool move = pick(0, 1) == 1;
    // Half the blocks hold a table with a margin, so that moves take tables
    // along as often as they miss them.
    if (e.Kind == 3 && !tableRefs.empty() && pick(0, 1) == 1) {
      const TBox& t = tableRefs.begin()->second;
      e.Source = {std::max(t.C1 - pick(0, 2), 0), std::max(t.R1 - pick(0, 2), 0), t.C2 + pick(0, 2), t.R2 + pick(0, 2)};
    }
    const int32_t delta = e.Kind == 0 ? e.Count : -e.Count;
    const TXLSCellArea source = areaOf(e.Source);
    TSheetEdit edit;
    std::string what;
    // The distance each table's columns went (0 when the edit is no move
    // that took it along).
    std::map<int32_t, int32_t> shifted, filterShifted;
    switch (e.Kind) {
      case 0:
      case 1:
        edit = TSheetEdit::LinesChanged(e.Rows, e.At, delta);
        what = e.Kind == 0 ? "insert" : "delete";
        break;
      case 2:
        edit = TSheetEdit::BlockDelete(source, DeleteAll);
        what = "clear";
        break;
      default:
        edit = TSheetEdit::BlockCopy(source, e.DeltaCol, e.DeltaRow, CopyAllCells, move);
        what = move ? "move" : "copy";
        break;
    }
    mapFilter(sheetFilter, e, delta, move);
    mapSort(sheetSort, e, delta);
    carried(sheetSort, e, move);
    for (auto& [id, own] : tableFilters) {
      if (e.Kind <= 1) {
        if (!MapGridBoxLines(tableRefs[id], e.Rows, e.At, delta)) {
          tableRefs.erase(id);
          tableSorts.erase(id);
        }
        mapFilter(own, e, delta, move);
        if (tableSorts.contains(id)) mapSort(tableSorts[id], e, delta);
      } else if (carried(tableRefs[id], e, move)) {
        shifted[id] = e.DeltaCol;
        ++tablesMoved;
        if (own && own->Ref.Inside(e.Source)) filterShifted[id] = e.DeltaCol;
        mapFilter(own, e, delta, move);
        carried(tableSorts[id], e, move);
      }
    }
    edit.Sheet = edit.Here = 0;
    sheet.ObjectList().Follow(edit);
    std::ostringstream context;
    context << "round " << round << ": " << what << (e.Rows ? " rows" : " columns") << " at " << e.At << " count "
            << e.Count << " source " << e.Source << " by " << e.DeltaCol << "," << e.DeltaRow;
    ASSERT_TRUE(sameFilter(filter, sheetFilter)) << context.str() << " sheet filter " << BoxOf(filter.Ref());
    ASSERT_EQ(BoxOf(sheet.SortState().Ref()), sheetSort) << context.str() << " sheet sort state";
    std::map<int32_t, TBox> gotRefs, gotSorts;
    for (int32_t i = 0; i < tables.Count(); ++i) {
      gotRefs[tables[i]->Id()] = BoxOf(tables[i]->Ref());
      gotSorts[tables[i]->Id()] = BoxOf(tables[i]->SortState().Ref());
      for (const auto& [id, own] : tableFilters) {
        if (id != tables[i]->Id()) continue;
        ASSERT_TRUE(sameFilter(tables[i]->AutoFilter(), own)) << context.str() << " table " << id;
      }
    }
    ASSERT_EQ(gotRefs, tableRefs) << context.str();
    ASSERT_EQ(gotSorts, tableSorts) << context.str();
    // The columns follow their cells; columns inserted inside a table get
    // new names and ids. Filter columns follow theirs or go.
    const auto mapColumn = [&](int32_t& ALine, int32_t AShift) {
      if (e.Kind > 1) {
        ALine += AShift;
        return true;
      }
      return e.Rows || MapGridLine(ALine, e.At, delta);
    };
    for (int32_t i = 0; i < tables.Count(); ++i) {
      const TXc12Table& table = *tables[i];
      const int32_t id = table.Id();
      std::map<int32_t, std::u16string> expected;  // by new cell column
      for (int32_t c : oldColumns[id]) {
        int32_t line = c;
        if (mapColumn(line, shifted[id])) expected[line] = u"N" + IntToText(c);
      }
      const TXc12TableColumns& columns = table.TableColumns();
      ASSERT_EQ(columns.Count(), table.Ref().Col2 - table.Ref().Col1 + 1) << context.str() << " table " << id;
      std::set<std::u16string> names;
      std::set<int32_t> ids;
      for (int32_t k = 0; k < columns.Count(); ++k) {
        const auto known = expected.find(table.Ref().Col1 + k);
        if (known != expected.end())
          EXPECT_EQ(U8(columns[k]->Name()), U8(known->second)) << context.str() << " table " << id << " column " << k;
        else
          EXPECT_TRUE(columns[k]->Name().starts_with(u"Column")) << context.str() << " table " << id << " column " << k;
        EXPECT_TRUE(names.insert(columns[k]->Name()).second) << context.str() << " table " << id;
        EXPECT_TRUE(ids.insert(columns[k]->Id()).second) << context.str() << " table " << id;
      }
      const TXc12AutoFilter& own = table.AutoFilter();
      if (!own.Active()) continue;
      std::vector<int32_t> wantFilter;
      for (int32_t c : oldFilterColumns[id]) {
        int32_t line = c;
        if (mapColumn(line, filterShifted[id]))
          if (line >= own.Ref().Col1 && line <= own.Ref().Col2) wantFilter.push_back(line - own.Ref().Col1);
      }
      std::vector<int32_t> gotFilter;
      for (int32_t k = 0; k < own.FilterColumns().Count(); ++k) gotFilter.push_back(own.FilterColumns()[k]->ColId());
      EXPECT_EQ(gotFilter, wantFilter) << context.str() << " table " << id;
    }
  }
  EXPECT_GT(tablesMoved, 100) << "the rounds move tables";
}

// Another sheet's line edit moves neither.
TEST(SheetObjectList, AutofilterAndTablesOfAnotherSheetStayOnItsLineEdits) {
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  sheet.Autofilter().SetRef(MakeCellArea(2, 2, 4, 4));
  sheet.Tables().Add()->SetRef(MakeCellArea(2, 2, 4, 4));
  TSheetEdit edit = TSheetEdit::LinesChanged(true, 0, -3);
  edit.Sheet = 1;
  edit.Here = 0;
  sheet.ObjectList().Follow(edit);
  EXPECT_EQ(sheet.Autofilter().Ref(), MakeCellArea(2, 2, 4, 4));
  EXPECT_EQ(sheet.Tables()[0]->Ref(), MakeCellArea(2, 2, 4, 4));
}

// ---- A sheet copied onto another ---------------------------------------------------------------

// Hyperlinks as cells tagged with their address. A line edit maps each
// link as a merged area's, one cell left included; a clear of the cells
// takes the block's cells off the links; a copy or move puts on each landing
// cell the link of its source cell, replacing the link there, and leaves
// the landing cells whose source had none as they were (a move empties its
// source only when it carried some link).
TEST(SheetObjectList, HyperlinksFollowRandomEditsAsTheirCellsDo) {
  TTestSheets book;
  TXc12DataWorksheet& sheet = *book.Sheets.Add(-1);
  TXc12Hyperlinks& links = sheet.Hyperlinks();
  ASSERT_EQ(links.ObjectList(), &sheet.ObjectList());
  TDraw pick(20261217);
  const auto tagOf = [](const TXc12Hyperlink& A) { return std::stoi(U8(A.RawAddress().substr(11))); };

  for (int round = 0; round < 2000; ++round) {
    // Up to five disjoint links near the sheet's corner.
    TAreaItemModel model;
    links.Clear();
    for (int32_t tag = 1; tag <= 5; ++tag) {
      const int32_t c = pick(0, 14), r = pick(0, 14);
      const TBox box{c, r, c + pick(0, 3), r + pick(0, 3)};
      if (std::any_of(model.Items.begin(), model.Items.end(),
                      [&](const TAreaItemModel::TItem& A) { return A.Boxes[0].Meets(box); }))
        continue;
      TXc12Hyperlink& link = *links.Add();
      link.SetAsRecArea(MakeCellArea(box.C1, box.R1, box.C2, box.R2));
      link.SetRawAddress(u"http://lnk/" + Utf8ToUtf16(std::to_string(tag)));
      model.Items.push_back({tag, {box}});
    }
    const auto [kind, rows, at, count, source, dc, dr] = TRandomEdit(pick);
    std::string what;
    TSheetEdit edit;
    TCellTags expected = model.Cells();
    switch (kind) {
      case 0:
      case 1: {
        const int32_t delta = kind == 0 ? count : -count;
        edit = TSheetEdit::LinesChanged(rows, at, delta);
        model.Lines(rows, at, delta);
        expected = model.Cells();
        what = kind == 0 ? "insert" : "delete";
        break;
      }
      case 2:
        edit = TSheetEdit::BlockDelete(MakeCellArea(source.C1, source.R1, source.C2, source.R2),
                                       TXLSDeleteOptions{xdoCellValues});
        TAreaItemModel::Clear(expected, source);
        what = "clear";
        break;
      default: {
        const bool move = pick(0, 1) == 1;
        edit = TSheetEdit::BlockCopy(MakeCellArea(source.C1, source.R1, source.C2, source.R2), dc, dr,
                                     TCopyCellsOptions{ccoCopyValues}, move);
        TCellTags landing;
        for (const auto& [cell, tags] : expected)
          if (source.Has(cell.first, cell.second) && cell.first + dc >= 0 && cell.second + dr >= 0)
            landing[{cell.first + dc, cell.second + dr}] = tags;
        if (move && !landing.empty()) TAreaItemModel::Clear(expected, source);
        for (const auto& [cell, tags] : landing) expected[cell] = tags;
        what = move ? "move" : "copy";
        break;
      }
    }
    edit.Sheet = edit.Here = 0;
    sheet.ObjectList().Follow(edit);
    TCellTags got;
    for (int32_t i = 0; i < links.Count(); ++i) {
      const TXLSCellArea a = links[i]->AsRecArea();
      for (int32_t r = a.Row1; r <= a.Row2; ++r)
        for (int32_t c = a.Col1; c <= a.Col2; ++c) got[{c, r}].push_back(tagOf(*links[i]));
    }
    ASSERT_EQ(got, expected) << "round " << round << ": " << what << (rows ? " rows" : " columns") << " at " << at
                             << " count " << count << " source " << source << " by " << dc << "," << dr
                             << "\n got " << DescribeCells(got) << "\n expected " << DescribeCells(expected);
  }
}

TEST(SheetObjectList, ACopiedSheetsAreaObjectsReplaceTheTargets) {
  TTestSheets book;
  TXc12DataWorksheets& sheets = book.Sheets;
  TXc12DataWorksheet& source = *sheets.Add(-1);
  TXc12DataWorksheet& target = *sheets.Add(-1);
  source.MergedCells().Add(MakeCellArea(1, 1, 2, 3));
  source.Hyperlinks().Add()->SetAsRecArea(MakeCellArea(4, 4, 4, 4));
  source.Hyperlinks()[0]->SetRawAddress(u"http://example.org/");
  TXc12DataValidation& v = *source.DataValidations().AddDV();
  v.Sqref().Add(0, 0, 3, 3);
  v.SetFormula1(u"A1>0");
  source.ConditionalFormatting().AddCF()->SQRef().Add(5, 5, 6, 6);
  source.Autofilter().SetRef(MakeCellArea(0, 0, 3, 9));
  // The target's own go.
  target.MergedCells().Add(MakeCellArea(7, 7, 8, 8));
  target.Hyperlinks().Add()->SetAsRecArea(MakeCellArea(9, 9, 9, 9));
  target.DataValidations().AddDV()->Sqref().Add(9, 9, 9, 9);
  target.ConditionalFormatting().AddCF()->SQRef().Add(9, 9, 9, 9);

  TSheetEdit edit = TSheetEdit::SheetCopy(target);
  edit.Sheet = edit.Here = 0;
  source.ObjectList().Follow(edit);
  ASSERT_EQ(target.MergedCells().Count(), 1);
  EXPECT_EQ(target.MergedCells()[0]->AsRecArea(), MakeCellArea(1, 1, 2, 3));
  ASSERT_EQ(target.Hyperlinks().Count(), 1);
  EXPECT_EQ(target.Hyperlinks()[0]->AsRecArea(), MakeCellArea(4, 4, 4, 4));
  EXPECT_EQ(target.Hyperlinks()[0]->RawAddress(), u"http://example.org/");
  ASSERT_EQ(target.DataValidations().Count(), 1);
  EXPECT_EQ(target.DataValidations()[0]->Formula1(), u"A1>0");
  EXPECT_EQ(target.DataValidations()[0]->Sqref()[0]->AsRecArea(), MakeCellArea(0, 0, 3, 3));
  ASSERT_EQ(target.ConditionalFormatting().Count(), 1);
  EXPECT_EQ(target.ConditionalFormatting()[0]->SQRef()[0]->AsRecArea(), MakeCellArea(5, 5, 6, 6));
  // The autofilter stays with its own sheet, as it always did on a sheet copy.
  EXPECT_FALSE(target.Autofilter().Active());
  // The source keeps its own.
  EXPECT_EQ(source.MergedCells().Count(), 1);
  EXPECT_EQ(source.DataValidations().Count(), 1);
}

}  // namespace
}  // namespace xls
