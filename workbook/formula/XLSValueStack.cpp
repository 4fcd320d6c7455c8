/*
 * Holds the operands of a formula while it is computed, turns them into numbers, Booleans, texts,
 * arrays and matrices, and walks the cells or elements a value stands for. Pushes store values at
 * FTop; SetResult then lowers FTop below a call's arguments and sets FArgIndex on the last one, so
 * that PopRes reads them backwards and the result lands in the place of the first. The conversions
 * reduce a value to one scalar through ScalarOf and answer an error code, which the PopRes readers
 * push as the result. Arrays, area lists and cell sources met on the way belong to the garbage
 * lists, and values point at them until Clear. The iterator clips areas to the used cells and can
 * move linked walks in step.
 */
#include "workbook/formula/XLSValueStack.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "workbook/formula/XLSMatrix.h"
#include "workbook/formula/XLSRangeIndexes.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// The stack grows in steps of this many elements, up to a bound that no
// formula reaches (byte code and the nesting of names are both bounded).
constexpr int32_t kStackStep = 127;
// Grow tests the size before it adds a step, so the vector can end slightly above this bound of
// 1,048,576 elements.
constexpr int32_t kStackMax = 1 << 20;

// Both kinds carry Cells and four bounds, a reference with Col1 = Col2 and Row1 = Row2, so callers
// can treat either as one rectangle on one sheet.
bool IsStackRefOrArea(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtRef || AValue.RefType == xfrtArea;
}

// Both kinds keep their elements behind Array(), which may be null; callers test it before they
// read an element.
bool IsArrayValue(const TXLSFormulaValue& AValue) {
  return AValue.RefType == xfrtArray || AValue.RefType == xfrtArrayArg;
}

// A number within the range of a 32-bit integer, truncated toward zero.
bool TruncToInt(double AValue, int32_t& AResult) {
  const double t = std::trunc(AValue);
  // The test is written as a negation so that a NaN, for which each comparison is false, is
  // refused too. The bounds apply after truncation: 2147483647.9 is accepted as 2147483647, and
  // -2.7 gives -2.
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
  AResult = static_cast<int32_t>(t);
  return true;
}

// True when the formula of the cell calls SUBTOTAL or AGGREGATE, in the
// engine's own code or in a wrapped 97 formula. A formula that cannot be
// walked counts as not calling them.
bool CellCallsSubtotal(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  TXLSCellItem cell;
  // A missing cell and a cell without a formula cannot call anything, so the more costly look into
  // the formula is reached by formula cells alone.
  if (!ACells->FindCell(ACol, ARow, cell) || !ACells->IsFormula(cell)) return false;
  try {
    if (!ACells->IsFormulaCompiled(cell)) {
      // A formula kept as its text: the names of the functions it calls.
      const std::u16string text = AsciiUpperCase(ACells->GetFormula(cell));
      // The opening parenthesis belongs to the search, so the bare word without a call does not
      // match. The text was upper-cased before, so the case it was typed in does not matter.
      return text.find(u"SUBTOTAL(") != std::u16string::npos || text.find(u"AGGREGATE(") != std::u16string::npos;
    }
    const TXLSPtgs* ptgs = nullptr;
    const int32_t size = ACells->GetFormulaPtgs(cell, ptgs);
    if (!ptgs || size <= 0) return false;
    TXLSIteratePtgs walk(ptgs, size);
    while (walk.Next()) {
      const uint8_t* t = walk.CurrPtgs();
      int32_t id = -1;
      if (walk.In97()) {
        // Codes from 0x20 on come in variants that differ in the upper bits; folding them gives
        // one code to compare. For example 0x42 and 0x62 both become 0x22.
        const uint8_t code = t[0] >= 0x20 ? static_cast<uint8_t>((t[0] & 0x1F) | 0x20) : t[0];
        if (code == 0x21 && walk.CurrSize() >= 3) id = LoadLE16(t + 1);
        // Here the function number stands one byte further on than in the form above, hence the
        // offset 2 and the minimum size of 4. The top bit of the word is masked off before the
        // comparison.
        if (code == 0x22 && walk.CurrSize() >= 4) id = LoadLE16(t + 2) & 0x7FFF;
      } else if (t[0] == xptgFunc && walk.CurrSize() >= 3) {
        id = LoadLE16(t + 1);
      } else if (t[0] == xptgFuncVar && walk.CurrSize() >= 4) {
        id = LoadLE16(t + 2);
      }
      if (id == kFuncSubtotal || id == kFuncAggregate) return true;
    }
  } catch (const EXLSException&) {
    return false;
  }
  return false;
}

// The four bounds of an area or table value.
void SetAreaBounds(TXLSFormulaValue& AValue, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Stored as given: the PushArea overloads order and check the bounds beforehand, while
  // PushTableSpecial hands them through unchanged.
  AValue.Col1 = ACol1;
  AValue.Row1 = ARow1;
  AValue.Col2 = ACol2;
  AValue.Row2 = ARow2;
}

}  // namespace

// ---- TValStackIterator ---------------------------------------------------------------

TValStackIterator::TValStackIterator(TValueStack& AOwner) : FOwner(AOwner) {}

TValStackIterator::~TValStackIterator() = default;

// A link left from an earlier walk over two values is dropped first; it would otherwise move along
// with this walk and could end it early.
void TValStackIterator::BeginIterate(const TXLSFormulaValue& AValue, bool AHaltOnError) {
  FLinked.reset();
  Start(AValue, AHaltOnError);
}

// This iterator walks the first value and its link the second, and each step moves both by one
// element. With A1:A3 and B1:B3 all filled, the steps give A1 with B1, A2 with B2 and A3 with B3.
void TValStackIterator::BeginIterate(const TXLSFormulaValue& AValue1, const TXLSFormulaValue& AValue2,
                                     bool AHaltOnError) {
  FLinked.reset();
  Start(AValue1, AHaltOnError);
  AddLinked()->Start(AValue2, AHaltOnError);
}

// The link is made on the first request and then reused. This iterator owns it, so the pointer is
// good until the next BeginIterate or Clear.
TValStackIterator* TValStackIterator::AddLinked() {
  if (!FLinked) FLinked = std::make_unique<TValStackIterator>(FOwner);
  return FLinked.get();
}

// Drops the link alone: the last result and the settings of this iterator stay, so an error it
// stopped at can still be read.
void TValStackIterator::Clear() { FLinked.reset(); }

// Puts the iterator before the first element. The settings that leave out hidden rows, errors and
// subtotals are not touched here, but FExistingOnly is, so SetExistingOnly has to be called after
// BeginIterate.
void TValStackIterator::Start(const TXLSFormulaValue& AValue, bool AHaltOnError) {
  FFV = AValue;
  FHaltOnError = AHaltOnError;
  FExistingOnly = false;
  FResult = TXLSFormulaValue();
  FDone = false;
  FStarted = false;
  FHaveRect = false;
  FInRect = false;
  FWalkCells = nullptr;
  // Advance increments the index before it uses it, so -1 makes the first area of a list number 0.
  FIndex = -1;
  FCol = 0;
  FRow = 0;
  if (FFV.RefType == xfrtArea) {
    FHaveRect = SetRect(FFV.Cells, FFV.Col1, FFV.Row1, FFV.Col2, FFV.Row2);
    FDone = !FHaveRect;
  } else if ((FFV.RefType == xfrtAreaList && !FFV.AreaList()) || (IsArrayValue(FFV) && !FFV.Array())) {
    // A list or array value without its object ends at once, because Advance dereferences the
    // pointer without a test of its own.
    FDone = true;
  }
}

// Limits the walk to the part of the area inside the sheet's used cells, so that a whole column
// costs no more than its used rows: rows 0 to 1048575 on a sheet used in rows 0 to 9 leave ten
// rows. Answers false when nothing is left or the sheet is empty.
bool TValStackIterator::SetRect(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (!ACells || ACells->IsEmpty()) return false;
  const TXLSCellArea& used = ACells->Dimension();
  FWalk = MakeCellArea(std::max(ACol1, used.Col1), std::max(ARow1, used.Row1), std::min(ACol2, used.Col2),
                       std::min(ARow2, used.Row2));
  FWalkCells = ACells;
  FInRect = false;
  return FWalk.Col1 <= FWalk.Col2 && FWalk.Row1 <= FWalk.Row2;
}

// Moves FCol and FRow one position on, left to right and then down. FInRect tells whether a
// position has been taken in the rectangle yet; SetRect resets it, which makes the next call start
// at the corner.
bool TValStackIterator::NextInRect(bool AExistingOnly) {
  if (!AExistingOnly) {
    if (!FInRect) {
      FInRect = true;
      FCol = FWalk.Col1;
      FRow = FWalk.Row1;
      return true;
    }
    // In a rectangle of columns 1 to 3 and rows 5 to 6, the position after (3, 5) is (1, 6), and
    // after (3, 6) the walk is over.
    if (++FCol > FWalk.Col2) {
      FCol = FWalk.Col1;
      if (++FRow > FWalk.Row2) return false;
    }
    return true;
  }
  // From the position after the current one to the next cell that exists,
  // row by row over the rows that have cells.
  int32_t row = FRow;
  // This may lie one past the last column; the search below then skips the rest of the row and
  // goes on with the next one.
  int32_t col = FCol + 1;
  if (!FInRect) {
    FInRect = true;
    row = FWalkCells->NextRowWithVector(FWalk.Row1);
    col = FWalk.Col1;
  }
  while (row >= 0 && row <= FWalk.Row2) {
    // The next existing cell of the row may lie to the right of the rectangle, so what is found is
    // checked against Col2 as well. A negative answer means the row has no further cell.
    const int32_t found = col <= FWalk.Col2 ? FWalkCells->NextCellInRow(row, col) : -1;
    if (found >= 0 && found <= FWalk.Col2) {
      FCol = found;
      FRow = row;
      return true;
    }
    if (row >= FWalk.Row2) break;
    row = FWalkCells->NextRowWithVector(row + 1);
    col = FWalk.Col1;
  }
  // Parks the position on the last corner, so that another call looks just past it, finds nothing
  // and answers false again.
  FCol = FWalk.Col2;
  FRow = FWalk.Row2;
  return false;
}

// Takes the next element of this iterator alone, without regard to links or skipping, and puts it
// in FResult. FCol and FRow are sheet positions for references and areas, but element indexes for
// arrays. AExistingOnly matters for areas and area lists; a missing cell behind a single reference
// is still given once.
bool TValStackIterator::Advance(bool AExistingOnly) {
  switch (FFV.RefType) {
    case xfrtNone:
    case xfrtRef:
      if (FStarted) return false;
      FStarted = true;
      FResult = FFV;
      FCol = FFV.Col1;
      FRow = FFV.Row1;
      return true;
    case xfrtArea:
      if (!FHaveRect || !NextInRect(AExistingOnly)) return false;
      FResult = CellRefValue(FWalkCells, FCol, FRow);
      return true;
    case xfrtAreaList: {
      const TCellAreas& list = *FFV.AreaList();
      for (;;) {
        // The current area is used up before the next is fetched. An area with no used cells
        // leaves FHaveRect false, so the loop passes straight on to the one after it.
        if (FHaveRect && NextInRect(AExistingOnly)) {
          FResult = CellRefValue(FWalkCells, FCol, FRow);
          return true;
        }
        if (++FIndex >= list.Count()) return false;
        const TCellArea* area = list.Items(FIndex);
        // The cast relies on the list builder having stored the sheet's cell store with SetObj, as
        // the PushArea for several sheets does.
        FHaveRect = SetRect(static_cast<TXLSCellMMU*>(area->Obj()), area->Col1(), area->Row1(), area->Col2(),
                            area->Row2());
      }
    }
    case xfrtArray:
    case xfrtArrayArg: {
      const TXLSArrayItem& array = *FFV.Array();
      if (!FStarted) {
        FStarted = true;
        FCol = 0;
        FRow = 0;
      } else if (++FCol >= array.Width()) {
        FCol = 0;
        ++FRow;
      }
      // Tested after the first position is set as well as after a move, so an array without
      // columns or rows gives no element.
      if (FCol >= array.Width() || FRow >= array.Height()) return false;
      FResult = array.GetAsFormulaValue(FCol, FRow);
      return true;
    }
    default: return false;
  }
}

// The store that FRow refers to. For plain values and arrays there is none, so the hidden and
// filtered row tests answer false for them. In an area list it is the sheet of the area being
// walked.
TXLSCellMMU* TValStackIterator::VisitedCells() const {
  if (FFV.RefType == xfrtRef) return FFV.Cells;
  if (FFV.RefType == xfrtArea || FFV.RefType == xfrtAreaList) return FWalkCells;
  return nullptr;
}

bool TValStackIterator::InHiddenRow() const {
  TXLSCellMMU* cells = VisitedCells();
  if (!cells) return false;
  // A row the store has no header for is a visible row of default height.
  const TXLSMMURowHeader* header = cells->FindRow(FRow);
  return header && header->RowOptions().Contains(xroHidden);
}

// A row counts as filtered out when it is hidden and lies below the headings in the active
// filter's range on the same sheet. With a filter on rows 0 to 9, a hidden row 4 counts, while row
// 12, hidden by hand, does not.
bool TValStackIterator::InFilteredRow() const {
  TXLSCellMMU* cells = VisitedCells();
  if (!cells || !InHiddenRow()) return false;
  TXc12DataWorksheets& sheets = FOwner.Manager().Worksheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TXc12DataWorksheet* sheet = sheets.Items(i);
    // The sheet is recognized by the address of its cell store, as the value carries no sheet
    // index.
    if (&sheet->Cells() != cells) continue;
    const TXc12AutoFilter& filter = sheet->Autofilter();
    // The filter's first row holds its headings.
    return filter.Active() && FRow > filter.Ref().Row1 && FRow <= filter.Ref().Row2;
  }
  return false;
}

// Array elements and plain values are no cells and so cannot be subtotals; the formula of the cell
// is examined, not its cached value.
bool TValStackIterator::InSubtotalCell() const {
  if (FResult.RefType != xfrtRef || !FResult.Cells) return false;
  return CellCallsSubtotal(FResult.Cells, FResult.Col1, FResult.Row1);
}

bool TValStackIterator::Next() { return Step(FExistingOnly); }

// Moves the whole chain by one element, repeating while the element is to be left out. True means
// each FResult is current, an error to halt at included; false means that one of the walks has
// ended.
bool TValStackIterator::Step(bool AExistingOnly) {
  for (;;) {
    for (TValStackIterator* it = this; it; it = it->FLinked.get()) {
      // Clears an old error so that the end of the walk does not report it again. A walk that
      // halts at errors keeps its last type on purpose: after it has ended, HasError still finds
      // the error that stopped it.
      if (!it->FIgnoreError && !it->FHaltOnError) it->FResult.ValType = xfvtUnknown;
      it->FResult.RefType = xfrtNone;
    }
    // Every iterator of the chain moves; the walk ends with the first that
    // has no element left (those after it are not moved).
    for (TValStackIterator* it = this; it; it = it->FLinked.get())
      if (it->FDone || !it->Advance(AExistingOnly)) {
        it->FDone = true;
        return false;
      }
    // Skipping and halting apply to the chain as a whole, so that linked
    // walks stay in step.
    bool skip = false, halt = false;
    for (const TValStackIterator* it = this; it; it = it->FLinked.get()) {
      // Hidden rows include the filtered ones, so the filter test is needed just when hidden rows
      // as such are kept. The settings of the first iterator decide for the whole chain.
      if (FIgnoreHidden ? it->InHiddenRow() : FIgnoreFiltered && it->InFilteredRow()) skip = true;
      if (FIgnoreSubtotals && it->InSubtotalCell()) skip = true;
      if (it->FResult.ValType == xfvtError) {
        // Leaving errors out has precedence over halting at them, so a walk with both settings
        // passes the error by.
        if (FIgnoreError)
          skip = true;
        else if (it->FHaltOnError)
          halt = true;
      }
    }
    if (skip) {
      // A walk that ends after a skipped element must not leave it current:
      // an error left out would still be seen as the walk's error.
      for (TValStackIterator* it = this; it; it = it->FLinked.get()) it->FResult.ValType = xfvtUnknown;
      continue;
    }
    // The error is still delivered as the current element; the walk ends with the following call,
    // which finds FDone set.
    if (halt) FDone = true;
    return true;
  }
}

// Steps until every walk of the chain is at a number. In a pair, one side without a number drops
// the other side's number too: 1, "x", 3 against 4, 5, 6 gives 1 with 4 and 3 with 6.
bool TValStackIterator::NextFloat() {
  // Alone, a walk for numbers need not visit missing cells.
  const bool existingOnly = FExistingOnly || !FLinked;
  // Linked walks have to visit missing cells, or each side would skip its own gaps. With A2
  // missing, A3 would then meet B2 instead of B3.
  while (Step(existingOnly)) {
    bool all = true;
    for (const TValStackIterator* it = this; it && all; it = it->FLinked.get())
      all = it->FResult.ValType == xfvtFloat;
    if (all) return true;
  }
  return false;
}

// The counterpart of NextFloat for the A rules: it also stops at Booleans and texts, which
// AsFloatA turns into numbers. Empty elements and errors are passed over.
bool TValStackIterator::NextFloatA() {
  const bool existingOnly = FExistingOnly || !FLinked;
  while (Step(existingOnly)) {
    bool all = true;
    for (const TValStackIterator* it = this; it && all; it = it->FLinked.get()) {
      const TXLSFormulaValueType k = it->FResult.ValType;
      all = k == xfvtFloat || k == xfvtBoolean || k == xfvtString;
    }
    if (all) return true;
  }
  return false;
}

// Stops at any element of the first value that has content, an error included. When a second value
// is linked, its element has to be a number, else the pair is passed over.
bool TValStackIterator::NextNotEmpty() {
  while (Next())
    if (FResult.ValType != xfvtUnknown && (!FLinked || FLinked->FResult.ValType == xfvtFloat)) return true;
  return false;
}

// A text gives 0 even when it reads as a number, so "12" counts as 0 here, unlike in
// ScalarAsFloat.
double TValStackIterator::AsFloatA() const {
  switch (FResult.ValType) {
    case xfvtFloat: return FResult.vFloat;
    case xfvtBoolean: return FResult.vBool ? 1.0 : 0.0;
    default: return 0.0;
  }
}

// Looks along the chain in order, so when both values of a pair hold an error, that of the first
// value is the answer. AError is left alone when there is none.
bool TValStackIterator::HasError(TXc12CellError& AError) const {
  for (const TValStackIterator* it = this; it; it = it->FLinked.get())
    if (it->FResult.ValType == xfvtError) {
      AError = it->FResult.vErr;
      return true;
    }
  return false;
}

// ---- TValueStack: life cycle and pushes ----------------------------------------------------

TValueStack::TValueStack(TXc12Manager& AManager, const TFormatSettings* AFormat)
    : FManager(AManager), FFormat(AFormat ? AFormat : &AManager.FormatSettings()),
      FIterator(std::make_unique<TValStackIterator>(*this)) {
  // The slots exist ahead of use and FTop marks the last one taken. Slots above it keep their
  // content, and PopRes depends on that to read arguments after SetResult has lowered FTop.
  FStack.resize(kStackStep);
}

TValueStack::~TValueStack() = default;

// Narrows the inclusive bounds in place to the used cells, and answers false when none are left.
// The bounds are then of no further use, as the smaller may have passed the larger.
bool TValueStack::UsedPart(const TXLSCellMMU* ACells, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                          int32_t& ARow2) {
  if (!ACells || ACells->IsEmpty()) return false;
  const TXLSCellArea& used = ACells->Dimension();
  ACol1 = std::max(ACol1, used.Col1);
  ACol2 = std::min(ACol2, used.Col2);
  ARow1 = std::max(ARow1, used.Row1);
  ARow2 = std::min(ARow2, used.Row2);
  return ACol1 <= ACol2 && ARow1 <= ARow2;
}

// Visits the existing cells of the area as references. The answer is false only when AVisit ended
// the walk; an area without used cells counts as completed. The value handed over is overwritten
// for the next cell, so a visitor that needs it later has to copy it.
bool TValueStack::ForEachCellIn(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                const std::function<bool(const TXLSFormulaValue&)>& AVisit) const {
  int32_t col1 = ACol1, row1 = ARow1, col2 = ACol2, row2 = ARow2;
  if (!UsedPart(ACells, col1, row1, col2, row2)) return true;
  // One value serves every cell: only a text's characters are copied.
  TXLSFormulaValue value;
  for (TXLSCellAreaWalk walk(*ACells, col1, row1, col2, row2); walk.Next();) {
    ReadCellItemValue(*ACells, walk.Item(), value);
    value.RefType = xfrtRef;
    value.Cells = ACells;
    value.Col1 = value.Col2 = walk.Col();
    value.Row1 = value.Row2 = walk.Row();
    if (!AVisit(value)) return false;
  }
  return true;
}

// Switching on twice keeps the indexes already there; switching off discards them.
void TValueStack::SetRangeIndexing(bool AValue) {
  if (!AValue)
    FRangeIndexes.reset();
  else if (!FRangeIndexes)
    FRangeIndexes = std::make_unique<TXLSRangeIndexes>();
}

// The settings are kept as a pointer and not copied, so they have to outlive their use by the
// stack. Null goes back to those of the manager.
void TValueStack::SetFormat(const TFormatSettings* AFormat) { FFormat = AFormat ? AFormat : &FManager.FormatSettings(); }

// Null for an index without a sheet; PushRef and PushArea turn that into #REF!.
TXLSCellMMU* TValueStack::SheetCells(int32_t ASheetIndex) const {
  if (ASheetIndex < 0 || ASheetIndex >= FManager.Worksheets().Count()) return nullptr;
  return &FManager.Worksheets().Items(ASheetIndex)->Cells();
}

// Prepares the stack for the formula of one cell. The position given here is the one that
// intersections with areas use later. Values taken from the stack before must not be used
// afterwards if they point at arrays, area lists or cell sources, since those are freed here.
void TValueStack::Clear(bool AIsArrayRes, int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
  FIsArrayRes = AIsArrayRes;
  FClipAreas = false;
  // -2 means that the used extent has not been worked out yet; ClippedArea does so on first need.
  // -1 stands for sheets without any cells.
  FUsedCol2 = FUsedRow2 = -2;
  FSheetIndex = ASheetIndex;
  FCells = SheetCells(ASheetIndex);
  FCol = ACol;
  FRow = ARow;
  FTop = -1;
  FArgIndex = -1;
  // The iterator may still hold values that point at the garbage.
  if (FIteratorUsed) {
    FIterator->BeginIterate(TXLSFormulaValue(), false);
    FIteratorUsed = false;
  }
  FGarbageArrays.clear();
  FGarbageAreas.clear();
  FGarbageSources.clear();
}

// Growing may move all elements, so a reference to a slot taken earlier is not valid after it.
// Reaching the bound raises an exception instead of giving an error value.
void TValueStack::Grow() {
  if (static_cast<int32_t>(FStack.size()) >= kStackMax) throw EXLSException("Stack overflow");
  FStack.resize(FStack.size() + kStackStep);
}

// Hands out the next slot emptied, so that no field of an earlier value shows through. The
// reference is meant to be filled at once: the next push may move the storage.
TXLSFormulaValue& TValueStack::PushSlot() {
  if (FTop + 1 >= static_cast<int32_t>(FStack.size())) Grow();
  TXLSFormulaValue& slot = FStack[static_cast<size_t>(++FTop)];
  slot.Clear();
  return slot;
}

void TValueStack::Push() { PushSlot(); }
// An infinity or a NaN never becomes a value: it is #NUM!.
void TValueStack::Push(double AValue) {
  PushSlot() = std::isfinite(AValue) ? TXLSFormulaValue::Float(AValue) : TXLSFormulaValue::Error(errNum);
}
void TValueStack::Push(bool AValue) { PushSlot() = TXLSFormulaValue::Boolean(AValue); }
void TValueStack::Push(TXc12CellError AValue) { PushSlot() = TXLSFormulaValue::Error(AValue); }
void TValueStack::Push(const std::u16string& AValue) { PushSlot() = TXLSFormulaValue::String(AValue); }

void TValueStack::Push(const TXLSFormulaValue& AValue) {
  // The value may live in the stack itself, which a push can move.
  TXLSFormulaValue copy = AValue;
  PushSlot() = std::move(copy);
}

// An error that is itself the plain value goes first: with errValue and a value of #N/A the push
// is #N/A. An error read from a cell by reference does not count here, and AValue is pushed.
void TValueStack::Push(TXc12CellError AValue, const TXLSFormulaValue& AFVValue) {
  Push(AFVValue.RefType == xfrtNone && AFVValue.ValType == xfvtError ? AFVValue.vErr : AValue);
}

void TValueStack::PushRef(int32_t ACol, int32_t ARow) { PushRef(FCells, ACol, ARow); }

void TValueStack::PushRef(int32_t ASheetIndex, int32_t ACol, int32_t ARow) {
  PushRef(SheetCells(ASheetIndex), ACol, ARow);
}

// The content is read now and travels with the position, so later steps can use the value as a
// scalar without another look at the sheet. A missing sheet or a position off the sheet gives
// #REF!.
void TValueStack::PushRef(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  if (!ACells || !CellInSheetLimits(ACol, ARow)) {
    Push(errRef);
    return;
  }
  // CellRefValue, read straight into the slot.
  TXLSFormulaValue& slot = PushSlot();
  ReadCellValue(ACells, ACol, ARow, slot);
  slot.RefType = xfrtRef;
  slot.Cells = ACells;
  slot.Col1 = slot.Col2 = ACol;
  slot.Row1 = slot.Row2 = ARow;
}

void TValueStack::PushArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  PushArea(FCells, ACol1, ARow1, ACol2, ARow2);
}

void TValueStack::PushArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  PushArea(SheetCells(ASheetIndex), ACol1, ARow1, ACol2, ARow2);
}

// Corners may come in any order, since they are sorted before the limits are checked. No cell is
// read here: an area gets its values when it is walked, intersected or copied to an array.
void TValueStack::PushArea(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (!ACells || !AreaInSheetLimits(ACol1, ARow1, ACol2, ARow2)) {
    Push(errRef);
    return;
  }
  TXLSFormulaValue& v = PushSlot();
  v.RefType = xfrtArea;
  v.Cells = ACells;
  SetAreaBounds(v, ACol1, ARow1, ACol2, ARow2);
}

// One area per sheet, with the same bounds on each. The sheets may be named in either order, and
// as both ends are checked, every index between them has a sheet too.
void TValueStack::PushArea(int32_t ASheetIndex1, int32_t ASheetIndex2, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                           int32_t ARow2) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  const int32_t first = std::min(ASheetIndex1, ASheetIndex2), last = std::max(ASheetIndex1, ASheetIndex2);
  if (!SheetCells(first) || !SheetCells(last) || !AreaInSheetLimits(ACol1, ARow1, ACol2, ARow2)) {
    Push(errRef);
    return;
  }
  auto list = std::make_unique<TCellAreas>();
  for (int32_t sheet = first; sheet <= last; ++sheet)
    list->Add(ACol1, ARow1, ACol2, ARow2)->SetObj(SheetCells(sheet));
  TXLSFormulaValue& v = PushSlot();
  v.RefType = xfrtAreaList;
  v.ValType = xfvtAreaList;
  // The value holds a plain pointer; the garbage list owns the areas until the next Clear.
  v.vSource = AddGarbage(std::move(list));
}

void TValueStack::Push(std::unique_ptr<TXLSArrayItem> AArray) {
  TXLSArrayItem* array = AddGarbage(std::move(AArray));
  TXLSFormulaValue& v = PushSlot();
  v.RefType = xfrtArray;
  v.vSource = array;
}

void TValueStack::Push(const TXLSMatrix& AMatrix) {
  // The size is checked before anything is allocated, and a matrix too large for an array becomes
  // #NUM!.
  if (!TXLSArrayItem::SizeAllowed(AMatrix.Cols(), AMatrix.Rows())) {
    Push(errNum);
    return;
  }
  auto array = std::make_unique<TXLSArrayItem>(AMatrix.Cols(), AMatrix.Rows());
  for (int32_t c = 0; c < AMatrix.Cols(); ++c)
    for (int32_t r = 0; r < AMatrix.Rows(); ++r) array->SetAsFloat(c, r, AMatrix.Items(c, r));
  Push(std::move(array));
}

// Keeps the specifier with its bounds as a value of its own type. It has no cell store and is not
// marked as an area, so it cannot be walked like one.
void TValueStack::PushTableSpecial(TXLSTableSpecialSpecifier ASpec, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                   int32_t ARow2) {
  TXLSFormulaValue& v = PushSlot();
  v.ValType = xfvtTableSpecial;
  v.vSpec = ASpec;
  SetAreaBounds(v, ACol1, ARow1, ACol2, ARow2);
}

// The list holds owning pointers, so its growth moves these and not the arrays: the address
// returned stays good until Clear.
TXLSArrayItem* TValueStack::AddGarbage(std::unique_ptr<TXLSArrayItem> AArray) {
  FGarbageArrays.push_back(std::move(AArray));
  return FGarbageArrays.back().get();
}

TCellAreas* TValueStack::AddGarbage(std::unique_ptr<TCellAreas> AAreas) {
  FGarbageAreas.push_back(std::move(AAreas));
  return FGarbageAreas.back().get();
}

TXLSCellsSource* TValueStack::AddGarbage(std::unique_ptr<TXLSCellsSource> ASource) {
  FGarbageSources.push_back(std::move(ASource));
  return FGarbageSources.back().get();
}

// ---- Pop and peek ----------------------------------------------------------------------------

TXLSFormulaValue TValueStack::Pop() {
  if (FTop < 0) RaiseEmptyStack();
  // Returned as a copy, because the slot is free for the next push from now on.
  return FStack[static_cast<size_t>(FTop--)];
}

void TValueStack::RaiseEmptyStack() { throw EXLSException("Empty stack"); }

// Looks at an argument without taking it: level 0 is the one PopRes would give next, level 1 the
// one written before it.
TXLSFormulaValue& TValueStack::PeekRes(int32_t ALevel) {
  if (ALevel < 0 || ALevel > FArgIndex || FArgIndex >= static_cast<int32_t>(FStack.size())) RaiseEmptyStack();
  return FStack[static_cast<size_t>(FArgIndex - ALevel)];
}

// The value stays on the stack, and a failure pushes the error on top of it. An empty value is
// #VALUE! here, whereas PopResFloat reads it as 0.
bool TValueStack::PeekFloat(int32_t ALevel, double& AValue) {
  const TXLSFormulaValue v = Peek(ALevel);
  TXc12CellError error = errUnknown;
  const bool notEmpty = ValueAsFloat(v, AValue, error);
  if (error != errUnknown) {
    Push(error);
    return false;
  }
  if (!notEmpty) {
    Push(errValue);
    return false;
  }
  return true;
}

TXLSFormulaValue TValueStack::AreaResult(const TXLSFormulaValue& AValue) const {
  // The formula cell inside its own result would read itself.
  if (AValue.Cells == FCells && FCol >= AValue.Col1 && FCol <= AValue.Col2 && FRow >= AValue.Row1 &&
      FRow <= AValue.Row2)
    return TXLSFormulaValue::Error(errRef);
  int32_t col = 0, row = 0;
  // An area that does not meet the row or column of the formula has no single value to show.
  if (!IntersectArea(AValue, col, row)) return TXLSFormulaValue::Error(errValue);
  return CellRefValue(AValue.Cells, col, row);
}

// Takes the final value of the formula. Unless the result is an array, an area is reduced to one
// cell: =A1:A10 in C3 shows A3. False tells the caller that AValue is still a reference, an area
// or an array and not a plain value.
bool TValueStack::PopResult(TXLSFormulaValue& AValue) {
  if (FTop < 0) RaiseEmptyStack();
  const TXLSFormulaValue& v = FStack[static_cast<size_t>(FTop--)];
  if (!FIsArrayRes && v.RefType == xfrtArea)
    AValue = AreaResult(v);
  else if (!FIsArrayRes && (v.RefType == xfrtAreaList || v.RefType == xfrtXArea))
    AValue = TXLSFormulaValue::Error(errValue);
  else
    AValue = v;
  // A formula that comes to nothing shows 0. A reference to an empty cell is left as it is here.
  if (AValue.RefType == xfrtNone && AValue.ValType == xfvtUnknown) AValue.SetFloat(0.0);
  return AValue.RefType == xfrtNone;
}

// Replaces the top value in place, so the depth of the stack stays the same.
void TValueStack::SetTopError(TXc12CellError AError) { Peek(0) = TXLSFormulaValue::Error(AError); }

// ---- The function call protocol -------------------------------------------------------------

void TValueStack::SetResult(int32_t ACount) {
  // The stack has to hold at least ACount values. With five values (FTop 4) and two arguments,
  // FArgIndex becomes 4 and FTop 2: PopRes then gives slots 4 and 3, and the result is pushed to
  // slot 3.
  if (ACount < 0 || FTop - ACount < -1) RaiseEmptyStack();
  FArgIndex = FTop;
  FTop -= ACount;
}

// The arguments have to be taken before the result is pushed, as that push overwrites the first of
// them. Once FArgIndex has come down to FTop, no argument is left and the call raises.
TXLSFormulaValue TValueStack::PopRes() {
  if (FArgIndex <= FTop || FArgIndex < 0) RaiseEmptyStack();
  return FStack[static_cast<size_t>(FArgIndex--)];
}

// An empty argument gives 0 and true. On false the error is already on the stack as the result, so
// the function has to return without pushing another; the readers below keep the same rule.
bool TValueStack::PopResFloat(double& AValue) {
  const TXLSFormulaValue v = PopRes();
  TXc12CellError error = errUnknown;
  ValueAsFloat(v, AValue, error);
  if (error == errUnknown) return true;
  Push(error);
  return false;
}

// Converts by ArgAsNumber and not as PopResFloat does: a cell with a Boolean or text gives 0,
// though the same value written into the formula is converted. The fraction is cut off, and a
// number beyond 32 bits is #NUM!.
bool TValueStack::PopResInt(int32_t& AValue) {
  const TXLSFormulaValue v = PopRes();
  double number = 0.0;
  TXc12CellError error = errUnknown;
  ArgAsNumber(v, number, error);
  if (error == errUnknown && !TruncToInt(number, AValue)) error = errNum;
  if (error == errUnknown) return true;
  Push(error);
  return false;
}

bool TValueStack::PopResPosInt(int32_t& AValue, int32_t AOkNum) {
  const TXLSFormulaValue v = PopRes();
  double number = 0.0;
  TXc12CellError error = errUnknown;
  ArgAsNumber(v, number, error);
  // AOkNum is the smallest number allowed, compared before the fraction is cut off: with 1, an
  // argument of 0.9 is #VALUE! and 1.9 gives 1. With 0, an argument of -0.5 is refused although it
  // would truncate to 0.
  if (error == errUnknown && number < AOkNum) error = errValue;
  if (error == errUnknown && !TruncToInt(number, AValue)) error = errNum;
  if (error == errUnknown) return true;
  Push(error);
  return false;
}

bool TValueStack::PopResBoolean(bool& AValue) {
  const TXc12CellError error = ValueAsBoolean(PopRes(), AValue);
  if (error == errUnknown) return true;
  Push(error);
  return false;
}

bool TValueStack::PopResStr(std::u16string& AValue, bool AEmptyOk) {
  TXc12CellError error = ValueAsString(PopRes(), AValue);
  // An error met in the conversion is kept; #VALUE! is set here just for an empty text where the
  // function does not accept one.
  if (error == errUnknown && !AEmptyOk && AValue.empty()) error = errValue;
  if (error == errUnknown) return true;
  Push(error);
  return false;
}

bool TValueStack::PopResDateTime(double& AValue) {
  // The error has been pushed already; a second push would leave two results on the stack.
  if (!PopResFloat(AValue)) return false;
  // 31 December 1899 to 31 December 9999.
  if (AValue >= 1.0 && AValue <= 2958465.0) return true;
  Push(errValue);
  return false;
}

// The source belongs to the stack and lives until Clear, so the caller must not free it. A plain
// value or an area list is #VALUE!, while an area of the xfrtXArea kind raises an exception.
bool TValueStack::PopResCellsSource(TXLSCellsSource*& ASource) {
  const TXLSFormulaValue v = PopRes();
  if (IsStackRefOrArea(v))
    ASource = AddGarbage(std::make_unique<TXLSCellsSource>(v.Cells, v.Col1, v.Row1, v.Col2, v.Row2));
  else if (IsArrayValue(v) && v.Array())
    ASource = AddGarbage(std::make_unique<TXLSCellsSource>(v.Array()));
  else if (v.RefType == xfrtXArea)
    throw EXLSException("A reference to an area on several sheets can not be used here");
  else {
    Push(errValue);
    return false;
  }
  return true;
}

// Shortens an area to the used extent when FClipAreas is set. The extent is taken over all sheets,
// so areas of equal bounds on different sheets keep equal sizes. With 99 as the last used row,
// rows 0 to 1048575 become 0 to 99, and rows 500 to 600 become row 500 alone.
TXLSFormulaValue TValueStack::ClippedArea(const TXLSFormulaValue& AValue) const {
  if (!FClipAreas || AValue.RefType != xfrtArea) return AValue;
  if (FUsedRow2 == -2) {
    FUsedCol2 = FUsedRow2 = -1;
    for (int32_t i = 0; i < FManager.Worksheets().Count(); ++i) {
      const TXLSCellMMU* cells = SheetCells(i);
      if (!cells || cells->IsEmpty()) continue;
      FUsedCol2 = std::max(FUsedCol2, cells->Dimension().Col2);
      FUsedRow2 = std::max(FUsedRow2, cells->Dimension().Row2);
    }
  }
  // At least one row and column stays; a smaller area keeps its size.
  TXLSFormulaValue clipped = AValue;
  clipped.Col2 = std::min(AValue.Col2, std::max(AValue.Col1, FUsedCol2));
  clipped.Row2 = std::min(AValue.Row2, std::max(AValue.Row1, FUsedRow2));
  return clipped;
}

std::unique_ptr<TXLSArrayItem> TValueStack::ValueToArray(const TXLSFormulaValue& AValue, bool AFloat) const {
  // The same clipped value has to serve for the size of the array and for filling it. The caller
  // owns the array, which does not go to the garbage lists.
  const TXLSFormulaValue value = ClippedArea(AValue);
  std::unique_ptr<TXLSArrayItem> array = TXLSArrayItem::CreateFV(value);
  array->SetVectorMode(true);
  if (AFloat)
    FillArrayFloat(*array, value);
  else
    FillArray(*array, value);
  return array;
}

std::unique_ptr<TXLSArrayItem> TValueStack::PopResArray(bool AFloat) { return ValueToArray(PopRes(), AFloat); }

// The last argument comes off first, so A2 is filled before A1 to keep the written order.
void TValueStack::PopResArrays(std::unique_ptr<TXLSArrayItem>& A1, std::unique_ptr<TXLSArrayItem>& A2, bool AFloat) {
  A2 = PopResArray(AFloat);
  A1 = PopResArray(AFloat);
}

// Takes the top of the stack itself, for use without SetResult; PopResArray reads a function's
// arguments.
std::unique_ptr<TXLSArrayItem> TValueStack::PopArray(bool AFloat) { return ValueToArray(Pop(), AFloat); }

void TValueStack::PopArrays(std::unique_ptr<TXLSArrayItem>& AArr1, std::unique_ptr<TXLSArrayItem>& AArr2,
                            bool AFloat) {
  // The right operand was pushed last and lies on top.
  AArr2 = PopArray(AFloat);
  AArr1 = PopArray(AFloat);
}

// ---- Conversions -----------------------------------------------------------------------------

bool TValueStack::IntersectArea(const TXLSFormulaValue& AValue, int32_t& ACol, int32_t& ARow) const {
  // Finds the one cell of an area that a formula in a single cell sees. In C5, the area A1:A10
  // gives A5 and A1:F1 gives C1, while A1:A3 gives none. On false ACol and ARow are not set.
  if (AValue.Col1 == AValue.Col2 && AValue.Row1 == AValue.Row2) {
    // One cell stands for itself wherever the formula is.
    ACol = AValue.Col1;
    ARow = AValue.Row1;
    return true;
  }
  if (AValue.Col1 == AValue.Col2) {
    if (FRow < AValue.Row1 || FRow > AValue.Row2) return false;
    ACol = AValue.Col1;
    ARow = FRow;
    return true;
  }
  if (AValue.Row1 == AValue.Row2) {
    if (FCol < AValue.Col1 || FCol > AValue.Col2) return false;
    ACol = FCol;
    ARow = AValue.Row1;
    return true;
  }
  // An area of several rows and columns meets the formula's row and column
  // at the cell in the formula's place, when that lies inside it (an area
  // of another sheet, or a cell outside the formula's own area).
  if (FCol < AValue.Col1 || FCol > AValue.Col2 || FRow < AValue.Row1 || FRow > AValue.Row2) return false;
  ACol = FCol;
  ARow = FRow;
  return true;
}

// Replaces the area by a reference to its cell in the formula's row or column; on false AValue is
// unchanged.
bool TValueStack::AreaToRef(TXLSFormulaValue& AValue) const {
  int32_t col = 0, row = 0;
  if (AValue.RefType != xfrtArea || !IntersectArea(AValue, col, row)) return false;
  AValue = CellRefValue(AValue.Cells, col, row);
  return true;
}

// The common first step of the conversions. Values and references stand for themselves, an area
// for the cell it meets, an array for its first element, or an empty value if it has none. Other
// kinds, and an area that is not met, answer false with #VALUE!.
bool TValueStack::ScalarOf(const TXLSFormulaValue& AValue, TXLSFormulaValue& AScalar, TXc12CellError& AError) const {
  switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef: AScalar = AValue; return true;
    case xfrtArea:
      AScalar = AValue;
      if (AreaToRef(AScalar)) return true;
      break;
    case xfrtArray:
    case xfrtArrayArg:
      AScalar = AValue.Array() && AValue.Array()->Width() > 0 && AValue.Array()->Height() > 0
                    ? AValue.Array()->GetAsFormulaValue(0, 0)
                    : TXLSFormulaValue();
      return true;
    default: break;
  }
  AError = errValue;
  return false;
}

// False means an empty value and not a failure: a failed conversion answers true with AError set,
// so callers have to check AError. ADates lets a text that reads as a date count as well.
bool TValueStack::ScalarAsFloat(const TXLSFormulaValue& AValue, bool ADates, double& ANumber,
                                TXc12CellError& AError) const {
  switch (AValue.ValType) {
    case xfvtFloat: ANumber = AValue.vFloat; return true;
    case xfvtBoolean: ANumber = AValue.vBool ? 1.0 : 0.0; return true;
    case xfvtString:
      if (!TextToFloat(AValue.vStr, ANumber, ADates)) {
        ANumber = 0.0;
        AError = errValue;
      }
      return true;
    case xfvtError: AError = AValue.vErr; return true;
    case xfvtUnknown: return false;
    default: AError = errValue; return true;
  }
}

// The number and the error are reset first, so an empty value leaves 0 and errUnknown behind.
bool TValueStack::AnyValueAsFloat(const TXLSFormulaValue& AValue, double& ANumber, TXc12CellError& AError) const {
  ANumber = 0.0;
  AError = errUnknown;
  // A plain value or a cell is its own scalar: no copy is needed.
  if (AValue.RefType == xfrtNone || AValue.RefType == xfrtRef) return ScalarAsFloat(AValue, true, ANumber, AError);
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, AError)) return true;
  return ScalarAsFloat(v, true, ANumber, AError);
}

// An empty value is false and a number is true unless it is 0. A text is tried as a number first
// ("2" is true, "0" false), then against the format's words for TRUE and FALSE; anything else is
// #VALUE!.
TXc12CellError TValueStack::ValueAsBoolean(const TXLSFormulaValue& AValue, bool& ABool) const {
  ABool = false;
  TXc12CellError error = errUnknown;
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, error)) return error;
  switch (v.ValType) {
    case xfvtFloat: ABool = v.vFloat != 0.0; return errUnknown;
    case xfvtBoolean: ABool = v.vBool; return errUnknown;
    case xfvtError: return v.vErr;
    case xfvtUnknown: return errUnknown;
    case xfvtString: {
      double number = 0.0;
      if (TextToFloat(v.vStr, number, false)) {
        ABool = number != 0.0;
        return errUnknown;
      }
      if (UnicodeCompareText(v.vStr, FFormat->StrTRUE) == 0) {
        ABool = true;
        return errUnknown;
      }
      // ABool is false from the start, so the word for FALSE needs no assignment.
      if (UnicodeCompareText(v.vStr, FFormat->StrFALSE) == 0) return errUnknown;
      return errValue;
    }
    default: return errValue;
  }
}

// On an error AText holds the error's text as well, so a caller may show it or pass the code on.
// An empty value gives an empty text without an error.
TXc12CellError TValueStack::ValueAsString(const TXLSFormulaValue& AValue, std::u16string& AText) const {
  AText.clear();
  TXc12CellError error = errUnknown;
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, error)) {
    AText = XLSErrorText(error);
    return error;
  }
  switch (v.ValType) {
    case xfvtFloat: AText = FloatToText(v.vFloat); return errUnknown;
    case xfvtBoolean: AText = v.vBool ? FFormat->StrTRUE : FFormat->StrFALSE; return errUnknown;
    case xfvtError: AText = XLSErrorText(v.vErr); return v.vErr;
    case xfvtString: AText = std::move(v.vStr); return errUnknown;
    case xfvtUnknown: return errUnknown;
    default: AText = XLSErrorText(errValue); return errValue;
  }
}

// Looks for an error without converting, so a text that is no number does not count as one.
TXc12CellError TValueStack::ValueError(const TXLSFormulaValue& AValue) const {
  TXc12CellError error = errUnknown;
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, error)) return error;
  return v.ValType == xfvtError ? v.vErr : errUnknown;
}

TXc12CellError TValueStack::ValueKind(const TXLSFormulaValue& AValue, TXLSFormulaValueType& AKind) const {
  TXc12CellError error = errUnknown;
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, error)) {
    AKind = xfvtError;
    return error;
  }
  AKind = v.ValType;
  // Only an area answers the error its cell holds; a value or reference
  // that is an error answers its kind alone.
  return AValue.RefType == xfrtArea && v.ValType == xfvtError ? v.vErr : errUnknown;
}

// False means the argument is to be ignored, with ANumber at 0: a cell holding the text "12" gives
// 0, while "12" written into the formula gives 12.
bool TValueStack::ArgAsNumber(const TXLSFormulaValue& AValue, double& ANumber, TXc12CellError& AError) const {
  ANumber = 0.0;
  AError = errUnknown;
  TXLSFormulaValue v;
  if (!ScalarOf(AValue, v, AError)) return true;
  // Of a cell only a number or an error counts; Booleans and texts typed
  // into the formula convert, without dates.
  if (v.RefType == xfrtRef && v.ValType != xfvtFloat && v.ValType != xfvtError) return false;
  return ScalarAsFloat(v, false, ANumber, AError);
}

// The lenient rule for matrix elements: empty values and texts that are no numbers give 0, and an
// error is the one case that fails. AValue has to be a single value, as no area or array is
// reduced here.
TXc12CellError TValueStack::MatrixNumber(const TXLSFormulaValue& AValue, double& ANumber) const {
  ANumber = 0.0;
  switch (AValue.ValType) {
    case xfvtFloat: ANumber = AValue.vFloat; break;
    case xfvtBoolean: ANumber = AValue.vBool ? 1.0 : 0.0; break;
    case xfvtString:
      if (!TextToFloat(AValue.vStr, ANumber, false)) ANumber = 0.0;
      break;
    case xfvtError: return AValue.vErr;
    default: break;
  }
  return errUnknown;
}

// AEmpty tells a cell without a number from one that holds 0. A position off the sheet, or a null
// store, counts as empty without an error.
TXc12CellError TValueStack::CellAsFloat(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, bool AIncludeText,
                                        bool& AEmpty, double& ANumber) const {
  ANumber = 0.0;
  AEmpty = true;
  if (!ACells || !CellInSheetLimits(ACol, ARow)) return errUnknown;
  if (!AIncludeText) {
    const TXc12CellError error = ACells->AsFloat(ACol, ARow, ANumber, AEmpty);
    // An infinity or NaN from a cell is reported as #NUM!, like one that is pushed.
    if (error != errUnknown || std::isfinite(ANumber)) return error;
    ANumber = 0.0;
    return errNum;
  }
  TXLSFormulaValue v;
  ReadCellValue(ACells, ACol, ARow, v);
  // With texts included, a text that is no number counts as empty. The conversion here serves as a
  // test; MatrixNumber sets ANumber afterwards.
  AEmpty = v.ValType == xfvtUnknown ||
           (v.ValType == xfvtString && !TextToFloat(v.vStr, ANumber, false));
  return MatrixNumber(v, ANumber);
}

// A cell that exists for its format alone is blank like a missing one. The type of the cell
// decides, not the value it shows.
bool TValueStack::CellIsBlank(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const {
  TXLSCellItem cell;
  if (!ACells || !CellInSheetLimits(ACol, ARow) || !ACells->FindCell(ACol, ARow, cell)) return true;
  return ACells->CellType(cell) == xctBlank;
}

// Copies the values unconverted into an array that already has its size. A single value goes to
// the first element; an area list raises an exception.
void TValueStack::FillArray(TXLSArrayItem& AArray, const TXLSFormulaValue& AValue) const {
  switch (AValue.RefType) {
    case xfrtNone:
    case xfrtRef:
      if (AArray.Width() > 0 && AArray.Height() > 0) AArray.Add(0, 0, AValue);
      break;
    case xfrtArea: {
      const int64_t w = int64_t(AValue.Col2) - AValue.Col1 + 1, h = int64_t(AValue.Row2) - AValue.Row1 + 1;
      if (!TXLSArrayItem::SizeAllowed(w, h)) {
        // Refused rather than allocated: every element is #NUM!.
        for (int32_t c = 0; c < AArray.Width(); ++c)
          for (int32_t r = 0; r < AArray.Height(); ++r) AArray.SetAsError(c, r, errNum);
        break;
      }
      // Cells outside the used area are missing: their elements stay empty.
      if (!AValue.Cells || AValue.Cells->IsEmpty()) break;
      const TXLSCellArea& used = AValue.Cells->Dimension();
      const int32_t c1 = std::max(AValue.Col1, used.Col1);
      const int32_t r1 = std::max(AValue.Row1, used.Row1);
      // Three limits apply: the area itself, the used cells, and the size of the array, so that
      // Add stays within its elements.
      const int32_t c2 = std::min({AValue.Col2, used.Col2, AValue.Col1 + AArray.Width() - 1});
      const int32_t r2 = std::min({AValue.Row2, used.Row2, AValue.Row1 + AArray.Height() - 1});
      for (int32_t r = r1; r <= r2; ++r)
        for (int32_t c = c1; c <= c2; ++c) {
          TXLSFormulaValue cell;
          ReadCellValue(AValue.Cells, c, r, cell);
          // Positions count from the corner of the area and not of its used part: for an area from
          // column 2 on a sheet used from column 4, the first value goes to element column 2 and
          // the two before it stay empty.
          AArray.Add(c - AValue.Col1, r - AValue.Row1, cell);
        }
      break;
    }
    case xfrtArray:
    case xfrtArrayArg:
      if (AValue.Array()) AArray.Assign(*AValue.Array());
      break;
    case xfrtAreaList: throw EXLSException("Invalid value");
    default: break;
  }
}

// Fills first and converts afterwards. Numbers and errors stay as they are, a missing cell becomes
// 0, a Boolean 1 or 0, and a text its number or the error of its conversion.
void TValueStack::FillArrayFloat(TXLSArrayItem& AArray, const TXLSFormulaValue& AValue) const {
  FillArray(AArray, AValue);
  for (int32_t c = 0; c < AArray.Width(); ++c)
    for (int32_t r = 0; r < AArray.Height(); ++r) {
      TXLSVarValue& item = AArray.Items(c, r);
      if (item.ValType == xfvtFloat || item.ValType == xfvtError) continue;
      double number = 0.0;
      TXc12CellError error = errUnknown;
      ValueAsFloat(AArray.GetAsFormulaValue(c, r), number, error);
      if (error != errUnknown)
        AArray.SetAsError(c, r, error);
      else
        AArray.SetAsFloat(c, r, number);
    }
}

// The caller fixes the size of the matrix beforehand. On false #VALUE! has been pushed, whatever
// error the element held, and the matrix may be partly filled.
bool TValueStack::PopulateMatrix(TXLSMatrix& AMatrix, const TXLSFormulaValue& AValue) {
  const bool fromCells = IsStackRefOrArea(AValue) && AValue.Cells;
  const bool fromArray = IsArrayValue(AValue) && AValue.Array();
  if (!fromCells && !fromArray && AValue.RefType != xfrtNone) {
    Push(errValue);
    return false;
  }
  for (int32_t c = 0; c < AMatrix.Cols(); ++c)
    for (int32_t r = 0; r < AMatrix.Rows(); ++r) {
      double number = 0.0;
      TXc12CellError error;
      if (fromCells) {
        bool empty = false;
        // Positions beyond the area give 0: a 3 by 3 matrix read from a 2 by 2 area has zeros in
        // its third row and column.
        error = c <= AValue.Col2 - AValue.Col1 && r <= AValue.Row2 - AValue.Row1
                    ? CellAsFloat(AValue.Cells, AValue.Col1 + c, AValue.Row1 + r, true, empty, number)
                    : errUnknown;
      } else if (fromArray) {
        error = MatrixNumber(AValue.Array()->GetAsFormulaValue(c, r), number);
      } else {
        // A plain value fills the top left element, and the others are 0.
        error = c == 0 && r == 0 ? MatrixNumber(AValue, number) : errUnknown;
      }
      if (error != errUnknown) {
        Push(errValue);
        return false;
      }
      AMatrix.SetItems(c, r, number);
    }
  return true;
}

bool TValueStack::TextToFloat(std::u16string_view AText, double& AValue, bool ADates) const {
  // The date base of the workbook matters just for texts read as dates, as the serial number of a
  // day differs between the 1900 and 1904 systems.
  return FormulaTextToFloat(AText, AValue, *FFormat, ADates, ADates && FManager.Workbook().WorkbookPr().Date1904());
}

std::u16string TValueStack::FloatToText(double AValue) const {
  // Writes with the separator of the same settings TextToFloat reads with, so SetFormat changes
  // both directions together.
  return FloatToGeneralText(AValue, 15, FFormat->DecimalSeparator);
}

}  // namespace xls
