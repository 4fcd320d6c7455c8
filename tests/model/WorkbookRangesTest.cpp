// The workbook's ranges without the API: a stub range class that binds to
// stand-in sheets, made through the class factory, listed with the
// ownership each way of making gives it, bound through the sheet-by-name
// callback, moved by line edits and cells moved (on the sheet and to
// another), let go with its sheet, and freed or let go with the list.

#include "workbook/model/WorkbookRanges.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "StubSheetCells.h"
#include "platform/CaseMap.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::TStubClassFactory;
using test::TStubSheet;
using test::TStubSheetCells;

// The model never looks inside the API's sheets: a stub sheet's address
// stands for one.
TXLSWorksheet* AsSheet(TStubSheet& ASheet) { return reinterpret_cast<TXLSWorksheet*>(&ASheet); }
const TStubSheet& StubOf(const TXLSWorksheet* ASheet) { return *reinterpret_cast<const TStubSheet*>(ASheet); }

// A range that binds to stand-in sheets; its cells lie in APool, which
// counts the ranges alive.
class TBindableCells : public TStubSheetCells {
public:
  explicit TBindableCells(std::shared_ptr<TStubSheet> APool) : TStubSheetCells(std::move(APool)) {}
  TXLSWorksheet* Sheet() const override { return FBound; }
  bool BindSheet(TXLSWorksheet* ASheet, const TXLSCellArea& AArea) override {
    FBound = ASheet;
    SetArea(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
    return true;
  }
  void LoseSheet(std::u16string AText) override {
    FBound = nullptr;
    SetRawRef(std::move(AText));
  }
  std::u16string SheetName() const override { return FBound ? StubOf(FBound).Name : u"???"; }
  int32_t SheetIndex() const override { return FBound ? StubOf(FBound).Index : -1; }

private:
  TXLSWorksheet* FBound = nullptr;
};

class WorkbookRangesFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Data.Name = u"Data";
    Data.Index = 0;
    Other.Name = u"Year's end";
    Other.Index = 1;
    Factory.OnCreateVirtualCells = [this] { return std::make_unique<TBindableCells>(Pool); };
    Ranges.SetSheetByName([this](std::u16string_view AName) -> TXLSWorksheet* {
      for (TStubSheet* sheet : {&Data, &Other})
        if (UnicodeUpperCase(sheet->Name) == UnicodeUpperCase(AName)) return AsSheet(*sheet);
      return nullptr;
    });
  }
  // A range held by the test, bound to AArea of ASheet.
  std::unique_ptr<TXLSRelCells> Bound(TStubSheet& ASheet, const TXLSCellArea& AArea) {
    std::unique_ptr<TXLSRelCells> range = Ranges.CreateReferenceCells(u"");
    range->BindSheet(AsSheet(ASheet), AArea);
    return range;
  }
  static TXLSCellArea AreaOf(const TXLSRelCells& ARange) {
    return MakeCellArea(ARange.Col1(), ARange.Row1(), ARange.Col2(), ARange.Row2());
  }
  // The edit as the workbook's object list is told it: the sheet's index,
  // told to the workbook's own objects.
  static TSheetEdit ToWorkbook(TSheetEdit AEdit, int32_t ASheet) {
    AEdit.Sheet = ASheet;
    AEdit.Here = -1;
    return AEdit;
  }

  std::shared_ptr<TStubSheet> Pool = std::make_shared<TStubSheet>();
  TStubSheet Data, Other;
  TStubClassFactory Factory;
  TWorkbookRanges Ranges{&Factory};
};

// ---- Making and listing ---------------------------------------------------------------------

TEST_F(WorkbookRangesFixture, OwnedByTheListOrByTheirHolders) {
  TXLSRelCells* owned = Ranges.CreateRelativeCells(u"Data!A1");
  std::unique_ptr<TXLSRelCells> held = Ranges.CreateReferenceCells(u"Data!B2");
  std::unique_ptr<TXLSRelCells> made = std::make_unique<TBindableCells>(Pool);
  TXLSRelCells* madeAt = made.get();
  std::unique_ptr<TXLSRelCells> listed = Ranges.ListReferenceCells(std::move(made));
  EXPECT_EQ(listed.get(), madeAt);
  EXPECT_EQ(owned->RawRef(), u"Data!A1");
  EXPECT_EQ(held->RawRef(), u"Data!B2");
  EXPECT_EQ(Ranges.Listed().Count(), 3);
  EXPECT_EQ(Pool->Alive, 3);
  // Listed twice, or nothing: as it is.
  listed = Ranges.ListReferenceCells(std::move(listed));
  EXPECT_EQ(listed.get(), madeAt);
  EXPECT_EQ(Ranges.ListReferenceCells(nullptr), nullptr);
  EXPECT_EQ(Ranges.Listed().Count(), 3);
  // A holder that frees its range takes it out of the list.
  held.reset();
  EXPECT_EQ(Ranges.Listed().Count(), 2);
  EXPECT_EQ(Pool->Alive, 2);
  // Clearing frees what the list owns and lets go of the rest.
  std::unique_ptr<TXLSRelCells> kept = Ranges.CreateReferenceCells(u"Data!C3");
  Ranges.Clear();
  EXPECT_EQ(Ranges.Listed().Count(), 0);
  EXPECT_EQ(Pool->Alive, 2);  // listed and kept
  EXPECT_EQ(kept->RawRef(), u"Data!C3");
  kept.reset();
  listed.reset();
  EXPECT_EQ(Pool->Alive, 0);
}

TEST_F(WorkbookRangesFixture, WithoutTheAPIsRangesReferencesStayText) {
  TStubClassFactory none;  // makes no ranges
  for (TXLSClassFactory* factory : {static_cast<TXLSClassFactory*>(nullptr), static_cast<TXLSClassFactory*>(&none)}) {
    TWorkbookRanges ranges(factory);
    EXPECT_EQ(ranges.CreateReferenceCells(u"Data!A1"), nullptr);
    EXPECT_EQ(ranges.CreateBoundCells(u"Data!A1"), nullptr);
    EXPECT_THROW(ranges.CreateRelativeCells(u"Data!A1"), EXLSClassFactoryError);
    EXPECT_EQ(ranges.Listed().Count(), 0);
  }
}

// ---- Binding --------------------------------------------------------------------------------

TEST_F(WorkbookRangesFixture, BindsWhatNamesAnAreaOfASheet) {
  struct TCase {
    const char16_t* Text;
    TStubSheet* Sheet;  // nullptr: left unbound
    TXLSCellArea Area;
  };
  const TCase cases[] = {
      {u"Data!$B$2:$C$5", &Data, MakeCellArea(1, 1, 2, 4)},
      {u"data!C3", &Data, MakeCellArea(2, 2, 2, 2)},
      {u"'Year''s end'!A1:A9", &Other, MakeCellArea(0, 0, 0, 8)},
      {u"[1]Data!A1", nullptr, {}},
      {u"Data!A1,Data!B2", nullptr, {}},
      {u"(Data!A1,Data!B2)", nullptr, {}},
      {u"Missing!A1", nullptr, {}},
      {u"Total", nullptr, {}},
      {u"Data!Total", nullptr, {}},
      {u"Data!", nullptr, {}},
      {u"", nullptr, {}},
  };
  std::vector<std::unique_ptr<TXLSRelCells>> held;
  for (const TCase& c : cases) held.push_back(Ranges.CreateReferenceCells(c.Text));
  TXLSRelCells* owned = Ranges.CreateRelativeCells(u"Data!D4");
  // Nothing is bound before the end of the load.
  for (const auto& range : held) EXPECT_EQ(range->Sheet(), nullptr);
  Ranges.BindListed();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    EXPECT_EQ(held[i]->Sheet(), c.Sheet ? AsSheet(*c.Sheet) : nullptr);
    if (c.Sheet) EXPECT_EQ(AreaOf(*held[i]), c.Area);
    EXPECT_EQ(held[i]->RawRef(), c.Text);
  }
  EXPECT_EQ(owned->Sheet(), AsSheet(Data));
  // A bound range stays as it is at a second binding.
  held[0]->SetArea(7, 7, 8, 8);
  Ranges.BindListed();
  EXPECT_EQ(AreaOf(*held[0]), MakeCellArea(7, 7, 8, 8));
  // A reference given after the load is bound at once, alone.
  std::unique_ptr<TXLSRelCells> late = Ranges.CreateBoundCells(u"'Year''s end'!B2");
  EXPECT_EQ(late->Sheet(), AsSheet(Other));
  EXPECT_EQ(Ranges.CreateBoundCells(u"Missing!B2")->Sheet(), nullptr);
}

TEST_F(WorkbookRangesFixture, WithoutTheCallbackNothingIsBound) {
  TWorkbookRanges ranges(&Factory);
  std::unique_ptr<TXLSRelCells> range = ranges.CreateReferenceCells(u"Data!A1");
  ranges.BindListed();
  EXPECT_EQ(range->Sheet(), nullptr);
}

// ---- Following ------------------------------------------------------------------------------

// A range over Data!B3:C5 (rows 2..4) and one edit told to the workbook's
// list: where the range ends up, or the text it is left with.
TEST_F(WorkbookRangesFixture, BoundRangesFollowLineEditsAndMovedCells) {
  const TXLSCellArea data = MakeCellArea(1, 2, 2, 4);
  struct TCase {
    const char* Name;
    TSheetEdit Edit;
    TXLSCellArea After;       // on Data
    const char16_t* Lost;     // the text of a range that lost its sheet
  };
  const TCase cases[] = {
      {"rows inserted above", ToWorkbook(TSheetEdit::LinesChanged(true, 0, 2), 0), MakeCellArea(1, 4, 2, 6), nullptr},
      {"rows inserted inside", ToWorkbook(TSheetEdit::LinesChanged(true, 3, 1), 0), MakeCellArea(1, 2, 2, 5), nullptr},
      {"rows inserted below", ToWorkbook(TSheetEdit::LinesChanged(true, 5, 9), 0), data, nullptr},
      {"a column deleted before", ToWorkbook(TSheetEdit::LinesChanged(false, 0, -1), 0), MakeCellArea(0, 2, 1, 4),
       nullptr},
      {"rows deleted across the top", ToWorkbook(TSheetEdit::LinesChanged(true, 1, -2), 0), MakeCellArea(1, 1, 2, 2),
       nullptr},
      {"every row deleted", ToWorkbook(TSheetEdit::LinesChanged(true, 2, -3), 0), {}, u"Data!#REF!"},
      {"rows inserted on another sheet", ToWorkbook(TSheetEdit::LinesChanged(true, 0, 2), 1), data, nullptr},
      {"told to a sheet's objects", [] {
         TSheetEdit e = TSheetEdit::LinesChanged(true, 0, 2);
         e.Sheet = e.Here = 0;
         return e;
       }(),
       data, nullptr},
      {"a block holding it moved",
       ToWorkbook(TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 9), 3, 10, CopyAllCells, true), 0),
       MakeCellArea(4, 12, 5, 14), nullptr},
      {"a block holding it moved past the last row",
       ToWorkbook(TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 9), 0, XLS_MAXROW - 3, CopyAllCells, true), 0),
       MakeCellArea(1, XLS_MAXROW - 1, 2, XLS_MAXROW), nullptr},
      {"a block holding part of it moved",
       ToWorkbook(TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 3), 3, 10, CopyAllCells, true), 0), data, nullptr},
      {"a block holding it copied",
       ToWorkbook(TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 9), 3, 10, CopyAllCells, false), 0), data, nullptr},
      {"a block holding it cleared", ToWorkbook(TSheetEdit::BlockDelete(MakeCellArea(0, 0, 5, 9), DeleteAll), 0), data,
       nullptr},
      {"a block moved on another sheet",
       ToWorkbook(TSheetEdit::BlockCopy(MakeCellArea(0, 0, 5, 9), 3, 10, CopyAllCells, true), 1), data, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TXLSRelCells> range = Bound(Data, data);
    std::unique_ptr<TXLSRelCells> unbound = Ranges.CreateReferenceCells(u"Data!B3:C5");
    unbound->SetArea(1, 2, 2, 4);
    Ranges.FollowEdit(c.Edit);
    if (c.Lost) {
      EXPECT_EQ(range->Sheet(), nullptr);
      EXPECT_EQ(range->RawRef(), c.Lost);
    } else {
      EXPECT_EQ(range->Sheet(), AsSheet(Data));
      EXPECT_EQ(AreaOf(*range), c.After);
    }
    // A range bound to no sheet follows nothing.
    EXPECT_EQ(AreaOf(*unbound), data);
  }
}

TEST_F(WorkbookRangesFixture, CellsMovedToAnotherSheetTakeTheRangesWhollyInside) {
  std::unique_ptr<TXLSRelCells> inside = Bound(Data, MakeCellArea(1, 1, 2, 3));
  std::unique_ptr<TXLSRelCells> across = Bound(Data, MakeCellArea(1, 1, 9, 3));
  std::unique_ptr<TXLSRelCells> place = Bound(Data, MakeCellArea(1, 1, 2, 2));
  place->SetStaysOnSheet(true);
  std::unique_ptr<TXLSRelCells> elsewhere = Bound(Other, MakeCellArea(1, 1, 2, 3));
  Ranges.MoveToSheet(AsSheet(Data), MakeCellArea(0, 0, 4, 9), AsSheet(Other), 5, 10);
  EXPECT_EQ(inside->Sheet(), AsSheet(Other));
  EXPECT_EQ(AreaOf(*inside), MakeCellArea(6, 11, 7, 13));
  EXPECT_EQ(inside->Ref(), u"'Year''s end'!G12:H14");
  // Part of it in the block, the place of what stays on its sheet, and a
  // range of the sheet the cells went to: as they were.
  EXPECT_EQ(across->Sheet(), AsSheet(Data));
  EXPECT_EQ(place->Sheet(), AsSheet(Data));
  EXPECT_EQ(AreaOf(*across), MakeCellArea(1, 1, 9, 3));
  EXPECT_EQ(AreaOf(*place), MakeCellArea(1, 1, 2, 2));
  EXPECT_EQ(AreaOf(*elsewhere), MakeCellArea(1, 1, 2, 3));
  // Moved from the sheet onto itself: nothing (a move within a sheet comes
  // as an edit told on the workbook's object list).
  Ranges.MoveToSheet(AsSheet(Data), MakeCellArea(0, 0, 9, 9), AsSheet(Data), 1, 1);
  EXPECT_EQ(AreaOf(*across), MakeCellArea(1, 1, 9, 3));
}

// ---- Texts written ----------------------------------------------------------------------------

// A range bound from its text writes that text, character for character,
// while no edit touched it; after an edit moved it, moved it to another
// sheet or renamed its sheet, the range as it stands: the sheet's name
// quoted only where it needs quotes, the marks and the form of the text
// read kept. A range the program bound (no text read) is written absolute.
TEST_F(WorkbookRangesFixture, ReadTextsAreWrittenUntilAnEditChangesTheRange) {
  const TSheetEdit rowsAbove = ToWorkbook(TSheetEdit::LinesChanged(true, 0, 2), 0);
  const TSheetEdit columnBefore = ToWorkbook(TSheetEdit::LinesChanged(false, 0, 1), 0);
  const TSheetEdit rowsBelow = ToWorkbook(TSheetEdit::LinesChanged(true, 100, 2), 0);
  const TSheetEdit rowsElsewhere = ToWorkbook(TSheetEdit::LinesChanged(true, 0, 2), 1);
  enum TEdit { kNone, kRowsAbove, kColumnBefore, kRowsBelow, kRowsElsewhere, kToOther, kRenamed };
  struct TCase {
    const char16_t* Read;
    TEdit Edit;
    const char16_t* Written;
  };
  const TCase cases[] = {
      {u"Data!$B$2:$B$5", kNone, u"Data!$B$2:$B$5"},
      {u"'Data'!$B$2:$B$5", kNone, u"'Data'!$B$2:$B$5"},
      {u"data!B2:B2", kNone, u"data!B2:B2"},
      {u"'Year''s end'!C3", kNone, u"'Year''s end'!C3"},
      {u"Data!$B$2:$B$5", kRowsBelow, u"Data!$B$2:$B$5"},
      {u"'Data'!$B$2:$B$5", kRowsElsewhere, u"'Data'!$B$2:$B$5"},
      {u"'Data'!$B$2:$B$5", kRowsAbove, u"Data!$B$4:$B$7"},
      {u"data!B2:B2", kRowsAbove, u"Data!B4:B4"},
      {u"Data!B$2", kRowsAbove, u"Data!B$4"},
      {u"Data!$B2:C$5", kColumnBefore, u"Data!$C2:D$5"},
      {u"Data!$A:$B", kColumnBefore, u"Data!$B:$C"},
      {u"Data!A:A", kRowsAbove, u"Data!A:A"},
      {u"Data!$2:$3", kRowsAbove, u"Data!$4:$5"},
      {u"Data!$B$2:$B$5", kToOther, u"'Year''s end'!$B$12:$B$15"},
      {u"'Year''s end'!C3", kRenamed, u"Totals!C3"},
      {u"Data!A1,Data!B2", kRowsAbove, u"Data!A1,Data!B2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Read) + " edit " + std::to_string(c.Edit));
    Other.Name = u"Year's end";
    std::unique_ptr<TXLSRelCells> range = Ranges.CreateReferenceCells(c.Read);
    Ranges.BindListed();
    switch (c.Edit) {
      case kNone: break;
      case kRowsAbove: Ranges.FollowEdit(rowsAbove); break;
      case kColumnBefore: Ranges.FollowEdit(columnBefore); break;
      case kRowsBelow: Ranges.FollowEdit(rowsBelow); break;
      case kRowsElsewhere: Ranges.FollowEdit(rowsElsewhere); break;
      case kToOther: Ranges.MoveToSheet(AsSheet(Data), MakeCellArea(0, 0, 9, 9), AsSheet(Other), 0, 10); break;
      case kRenamed: Other.Name = u"Totals"; break;
    }
    EXPECT_EQ(Utf16ToUtf8(range->WrittenRef(true)), Utf16ToUtf8(c.Written));
  }
  Other.Name = u"Year's end";
  // Bound by the program: no text read, absolute or relative as asked.
  std::unique_ptr<TXLSRelCells> made = Bound(Data, MakeCellArea(1, 2, 2, 4));
  EXPECT_EQ(made->WrittenRef(true), u"Data!$B$3:$C$5");
  EXPECT_EQ(made->WrittenArea(false), u"B3:C5");
  made->SetArea(1, 2, 1, 2);
  EXPECT_EQ(made->WrittenRef(true), u"Data!$B$3");
  std::unique_ptr<TXLSRelCells> other = Bound(Other, MakeCellArea(0, 0, 0, 0));
  EXPECT_EQ(other->WrittenRef(false), u"'Year''s end'!A1");
}

TEST_F(WorkbookRangesFixture, RangesLoseTheirSheetWhenItGoes) {
  std::unique_ptr<TXLSRelCells> onData = Bound(Data, MakeCellArea(1, 1, 2, 3));
  TXLSRelCells* owned = Ranges.CreateRelativeCells(u"Data!A1");
  Ranges.BindListed();
  std::unique_ptr<TXLSRelCells> onOther = Bound(Other, MakeCellArea(1, 1, 2, 3));
  Ranges.SheetGone(AsSheet(Data));
  for (const TXLSRelCells* range : {onData.get(), owned}) {
    EXPECT_EQ(range->Sheet(), nullptr);
    EXPECT_EQ(range->RawRef(), u"#REF!");
  }
  EXPECT_EQ(onOther->Sheet(), AsSheet(Other));
  // Lost for good: a sheet of that name again binds nothing.
  Ranges.BindListed();
  EXPECT_EQ(owned->Sheet(), nullptr);
  // Later edits of the sheet's index leave them.
  Ranges.FollowEdit(ToWorkbook(TSheetEdit::LinesChanged(true, 0, 2), 0));
  EXPECT_EQ(owned->RawRef(), u"#REF!");
}

// The workbook's object list tells the manager's ranges the edits, and the
// picture store leads a chart's references to them.
TEST_F(WorkbookRangesFixture, TheManagersRangesFollowItsObjectList) {
  TXLSErrorManager errors;
  TXc12Manager manager(&Factory, &errors);
  manager.CreateMembers();
  EXPECT_EQ(manager.GrManager().Ranges(), &manager.Ranges());
  std::unique_ptr<TXLSRelCells> range = manager.Ranges().CreateReferenceCells(u"");
  range->BindSheet(AsSheet(Data), MakeCellArea(1, 1, 1, 1));
  manager.ObjectList().Follow(ToWorkbook(TSheetEdit::LinesChanged(false, 0, 3), 0));
  EXPECT_EQ(AreaOf(*range), MakeCellArea(4, 1, 4, 1));
}

}  // namespace
}  // namespace xls
