/*
 * Makes the workbook's ranges from reference texts, ties them to sheets and keeps them in step
 * with edits. A range starts with its raw text; Bind turns that into a sheet and an area, and from
 * then on line edits, moves and the loss of a sheet act on the bound area. Every following method
 * walks FListed, so a range has to be listed to be updated.
 */
#include "workbook/model/WorkbookRanges.h"

#include "workbook/model/SheetEdit.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

namespace {

// The sheet name and the area text of a reference to an area of a sheet of
// this workbook ("Sheet1!$A$1:$B$2", "'Year''s end'!C3"); false for any
// other text: no sheet, another workbook's ("[1]Sheet1!A1"), several areas
// or a text that goes on after the area.
bool SplitSheetArea(std::u16string_view ARef, std::u16string& ASheet, std::u16string_view& AArea) {
  // The name is looked at only after the split succeeded; a leading bracket marks another
  // workbook, as in "[1]Sheet1!A1".
  if (!SplitSheetReference(ARef, ASheet, AArea) || ASheet.front() == u'[') return false;
  // A comma, space, parenthesis or second "!" means more than one plain area, so "A1,B2" is
  // refused.
  return !AArea.empty() && AArea.find_first_of(u"!,() ") == std::u16string_view::npos;
}

TXLSCellArea AreaOf(const TXLSRelCells& ARange) {
  return MakeCellArea(ARange.Col1(), ARange.Row1(), ARange.Col2(), ARange.Row2());
}

}  // namespace

// ---- Making and listing ------------------------------------------------------------------------

TXLSRelCells* TWorkbookRanges::CreateRelativeCells(const std::u16string& ARef) {
  // Goes through the Require helpers for the factory and the object, where CreateReferenceCells
  // answers null. The list keeps the range and the caller gets a plain pointer.
  std::unique_ptr<TXLSRelCells> range =
      RequireFactoryObject(RequireClassFactory(FFactory, xcftVirtualCells).CreateVirtualCells(), xcftVirtualCells);
  range->SetRawRef(ARef);
  return FListed.Add(std::move(range));
}

std::unique_ptr<TXLSRelCells> TWorkbookRanges::CreateReferenceCells(const std::u16string& ARef) {
  std::unique_ptr<TXLSRelCells> range = FFactory ? FFactory->CreateVirtualCells() : nullptr;
  if (!range) return nullptr;
  range->SetRawRef(ARef);
  // Listed first, then handed over, so the caller becomes the owner.
  return FListed.HandOver(FListed.Add(std::move(range)));
}

std::unique_ptr<TXLSRelCells> TWorkbookRanges::CreateBoundCells(const std::u16string& ARef) {
  std::unique_ptr<TXLSRelCells> range = CreateReferenceCells(ARef);
  // A failed Bind is ignored: the caller still gets the range, with its raw text.
  if (range) Bind(*range);
  return range;
}

std::unique_ptr<TXLSRelCells> TWorkbookRanges::ListReferenceCells(std::unique_ptr<TXLSRelCells> ARange) {
  // Null or an already listed range comes back as it is, so no range is listed twice.
  if (!ARange || FListed.IndexOf(ARange.get()) >= 0) return ARange;
  return FListed.HandOver(FListed.Add(std::move(ARange)));
}

// ---- Binding -----------------------------------------------------------------------------------

bool TWorkbookRanges::Bind(TXLSRelCells& ARange) const {
  std::u16string name;
  std::u16string_view area;
  if (!FSheetByName || !SplitSheetArea(ARange.RawRef(), name, area)) return false;
  TXLSWorksheet* sheet = FSheetByName(name);
  int32_t c1, r1, c2, r2;
  // The order of the tests matters: the four coordinates have no value until A1TextToArea has
  // succeeded.
  if (!sheet || !A1TextToArea(area, c1, r1, c2, r2) || !ARange.BindSheet(sheet, MakeCellArea(c1, r1, c2, r2)))
    return false;
  ARange.KeepReadText();
  return true;
}

void TWorkbookRanges::BindListed() {
  // Ranges that already have a sheet are skipped, so this can be called again once more sheets can
  // be found by name.
  for (int32_t i = 0; i < FListed.Count(); ++i)
    if (!FListed[i]->Sheet()) Bind(*FListed[i]);
}

// ---- Following ---------------------------------------------------------------------------------

void TWorkbookRanges::FollowEdit(const TSheetEdit& AEdit) {
  // Acts only on the telling meant for the workbook (Here below 0), so an edit also told to each
  // sheet shifts the ranges once.
  if (!AEdit.ToWorkbook()) return;
  // Plain copies, block deletions and sheet copies leave the ranges as they are.
  if (const TLineEdit* lines = AEdit.As<TLineEdit>())
    FollowLines(AEdit.Sheet, *lines);
  else if (const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>(); copy && copy->Move)
    FollowMove(AEdit.Sheet, *copy);
}

void TWorkbookRanges::FollowLines(int32_t ASheet, const TLineEdit& ALines) {
  for (int32_t i = 0; i < FListed.Count(); ++i) {
    TXLSRelCells& range = *FListed[i];
    if (!range.Sheet() || range.SheetIndex() != ASheet) continue;
    TXLSCellArea area = AreaOf(range);
    // A range whose lines are all deleted loses its sheet but keeps the name in its text, as in
    // "Sheet1!#REF!".
    if (ALines.MapArea(area))
      range.SetArea(area.Col1, area.Row1, area.Col2, area.Row2);
    else
      range.LoseSheet(QuoteSheetName(range.SheetName()) + u"!#REF!");
  }
}

void TWorkbookRanges::FollowMove(int32_t ASheet, const TBlockCopyEdit& AMove) {
  for (int32_t i = 0; i < FListed.Count(); ++i) {
    TXLSRelCells& range = *FListed[i];
    if (!range.Sheet() || range.SheetIndex() != ASheet) continue;
    TXLSCellArea area = AreaOf(range);
    // With A1:C3 moved two columns right, A1:B2 becomes C1:D2, while A1:D1 stays because it is
    // only partly inside. A range that would land wholly off the grid also stays; one partly off
    // is clipped.
    if (CellAreaInside(area, AMove.Source) && ShiftAreaOnGrid(area, AMove.DeltaCol, AMove.DeltaRow, kSheetGrid))
      range.SetArea(area.Col1, area.Row1, area.Col2, area.Row2);
  }
}

void TWorkbookRanges::MoveToSheet(const TXLSWorksheet* AFrom, const TXLSCellArea& ABlock, TXLSWorksheet* ATo,
                                  int32_t ADeltaCol, int32_t ADeltaRow) {
  // Moves within one sheet are handled by FollowMove.
  if (!AFrom || !ATo || AFrom == ATo) return;
  for (int32_t i = 0; i < FListed.Count(); ++i) {
    TXLSRelCells& range = *FListed[i];
    // Sheets are compared by pointer here, not by index as in the edits above.
    if (range.Sheet() != AFrom || range.StaysOnSheet()) continue;
    TXLSCellArea area = AreaOf(range);
    // The same rule as in FollowMove, but the shifted area is bound to the target sheet.
    if (CellAreaInside(area, ABlock) && ShiftAreaOnGrid(area, ADeltaCol, ADeltaRow, kSheetGrid))
      range.BindSheet(ATo, area);
  }
}

void TWorkbookRanges::SheetGone(const TXLSWorksheet* ASheet) {
  if (!ASheet) return;
  // Unlike a range lost to deleted lines, the text keeps no sheet name.
  for (int32_t i = 0; i < FListed.Count(); ++i)
    if (FListed[i]->Sheet() == ASheet) FListed[i]->LoseSheet(u"#REF!");
}

}  // namespace xls
