/*
 * Holds a reference to a cell or area of a sheet, builds its A1 texts, and reads values and
 * applies commands through it. KeepReadText records the area, the sheet name and the dollar signs
 * of the raw text, so it has to run once these are set; WrittenRef later answers the raw text
 * while they still match and builds a new one otherwise. The list stores raw pointers, and each
 * reference keeps a back pointer and its index, which must change together with the list. A listed
 * reference is owned either by the list or, after HandOver, by the caller.
 */
#include "workbook/model/XLSRelCells.h"

#include <algorithm>

#include "platform/Exception.h"
#include "workbook/model/XLSSharedItemsValues.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

TXLSRelCells::TXLSRelCells() = default;

TXLSRelCells::TXLSRelCells(int32_t ACol, int32_t ARow) : FCol1(ACol), FRow1(ARow), FCol2(ACol), FRow2(ARow) {}

TXLSRelCells::TXLSRelCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
    : FCol1(ACol1), FRow1(ARow1), FCol2(ACol2), FRow2(ARow2) {}

// Covers a handed-over reference that dies while still listed. Extract and Clear reset FList
// before an item is freed, so they are not called back from here.
TXLSRelCells::~TXLSRelCells() {
  if (FList) FList->Forget(this);
}

// Takes the corners unchecked; Valid tells whether they are in order and on the sheet. The read
// text needs no reset here, because ReadTextHolds compares the corners.
void TXLSRelCells::SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FCol1 = ACol1;
  FRow1 = ARow1;
  FCol2 = ACol2;
  FRow2 = ARow2;
}

// Grows the area to the box around both: B2:C3 with cell E1 becomes B1:E3.
void TXLSRelCells::IncludeCell(int32_t ACol, int32_t ARow) {
  FCol1 = std::min(FCol1, ACol);
  FRow1 = std::min(FRow1, ARow);
  FCol2 = std::max(FCol2, ACol);
  FRow2 = std::max(FRow2, ARow);
}

bool TXLSRelCells::Hit(int32_t ACol, int32_t ARow) const {
  return ACol >= FCol1 && ACol <= FCol2 && ARow >= FRow1 && ARow <= FRow2;
}

// A raw text in parentheses counts as a list of references, which one area cannot express; RefAbs
// and WrittenRef answer it unaltered.
bool TXLSRelCells::IsList() const {
  return !FRawRef.empty() && FRawRef.front() == u'(' && FRawRef.back() == u')';
}

bool TXLSRelCells::Valid() const {
  // Only the second corner is tested against the sheet's limits, as the first may not lie beyond
  // it.
  return FCol1 >= 0 && FRow1 >= 0 && FCol2 >= FCol1 && FRow2 >= FRow1 && FCol2 <= XLS_MAXCOL && FRow2 <= XLS_MAXROW;
}

// Arguments are offsets from the top-left cell, and a negative one means the first column or row:
// in an area starting at C5, (1, -1) makes D5 current.
void TXLSRelCells::SettCurrent(int32_t ACol, int32_t ARow) {
  FCurrCol = ACol < 0 ? FCol1 : FCol1 + ACol;
  FCurrRow = ARow < 0 ? FRow1 : FRow1 + ARow;
}

// ARow is a row of the sheet, not an offset into the area, and need not lie inside it. A nullptr
// from CreateNew is passed on.
std::unique_ptr<TXLSRelCells> TXLSRelCells::CloneRow(int32_t ARow) const {
  std::unique_ptr<TXLSRelCells> range = CreateNew();
  if (range) range->SetArea(FCol1, ARow, FCol2, ARow);
  return range;
}

std::unique_ptr<TXLSRelCells> TXLSRelCells::CloneCol(int32_t ACol) const {
  std::unique_ptr<TXLSRelCells> range = CreateNew();
  if (range) range->SetArea(ACol, FRow1, ACol, FRow2);
  return range;
}

// ---- Reference texts -------------------------------------------------------------------------

std::u16string TXLSRelCells::SheetPart() const {
  std::u16string name = SheetName();
  if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'') {
    // A name given in its quoted form: drop the quotes, undo the doubling.
    std::u16string inner;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
      inner.push_back(name[i]);
      // Skips the second quote of a doubled pair. The bound on i + 2 keeps the closing quote from
      // being taken for that second one.
      if (name[i] == u'\'' && i + 2 < name.size() && name[i + 1] == u'\'') ++i;
    }
    name = std::move(inner);
  }
  // Quoted whether the name needs it or not, with inner quotes doubled: It's becomes 'It''s'.
  std::u16string part = u"'";
  for (char16_t c : name) {
    part.push_back(c);
    if (c == u'\'') part.push_back(u'\'');
  }
  part.push_back(u'\'');
  return part;
}

std::u16string TXLSRelCells::ShortRef() const {
  if (!IsArea()) return CellToA1Text(FCol1, FRow1);
  return AreaToA1Text(FCol1, FRow1, FCol2, FRow2);
}

std::u16string TXLSRelCells::Ref() const { return SheetPart() + u"!" + ShortRef(); }

std::u16string TXLSRelCells::RefAbs() const {
  if (IsList()) return FRawRef;
  std::u16string area = IsArea() ? AreaToA1TextAbs(FCol1, FRow1, FCol2, FRow2, true, true, true, true)
                                 : CellToA1TextAbs(FCol1, FRow1, true, true);
  return SheetPart() + u"!" + area;
}

// The area cut down to its first row, so B2:D9 gives $B$2:$D$2 behind the sheet name.
std::u16string TXLSRelCells::RefTopRow() const {
  std::u16string area = IsArea() ? AreaToA1TextAbs(FCol1, FRow1, FCol2, FRow1, true, true, true, true)
                                 : CellToA1TextAbs(FCol1, FRow1, true, true);
  return SheetPart() + u"!" + area;
}

bool TXLSRelCells::SetRef(std::u16string_view AValue) {
  // Parsed into locals first, so a text that fails to parse leaves the area as it was.
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!A1TextToArea(AValue, c1, r1, c2, r2)) return false;
  SetArea(c1, r1, c2, r2);
  return true;
}

// ---- The text as read ---------------------------------------------------------------------------

namespace {

bool IsAsciiLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

}  // namespace

void TXLSRelCells::KeepReadText() {
  std::u16string sheet;
  std::u16string_view area = FRawRef, rest;
  // A text without a sheet part is taken as the area in full.
  if (SplitSheetReference(FRawRef, sheet, rest)) area = rest;
  auto read = std::make_unique<TReadText>();
  read->Sheet = SheetName();
  read->Col1 = FCol1;
  read->Row1 = FRow1;
  read->Col2 = FCol2;
  read->Row2 = FRow2;
  const size_t colon = area.find(u':');
  read->Area = colon != std::u16string_view::npos;
  // A single cell serves as both corners, so if the reference later grows into an area, its second
  // corner takes the same dollar signs.
  const std::u16string_view corners[2] = {area.substr(0, colon),
                                          read->Area ? area.substr(colon + 1) : area.substr(0, colon)};
  bool letters = false, digits = false;
  for (int i = 0; i < 2; ++i) {
    const std::u16string_view c = corners[i];
    // "$B$2": the first "$" marks the column, one after a letter the row;
    // "$1" alone (a whole row) marks the row.
    size_t at = 0;
    const bool first = !c.empty() && c[0] == u'$';
    if (first) ++at;
    const bool column = at < c.size() && IsAsciiLetter(c[at]);
    while (at < c.size() && IsAsciiLetter(c[at])) ++at;
    letters = letters || column;
    // Whatever follows the letters, a dollar sign or a digit, shows that the corner names a row.
    digits = digits || (at < c.size() && (c[at] == u'$' || (c[at] >= u'0' && c[at] <= u'9')));
    // Abs holds column and row of the first corner, then of the second. "$B2" gives true, false;
    // "$1" has no letters, so its dollar sign goes to the row and gives false, true.
    read->Abs[2 * i] = column && first;
    read->Abs[2 * i + 1] = column ? (at < c.size() && c[at] == u'$') : first;
  }
  // "A:C" has letters only and means whole columns, "2:5" digits only and means whole rows.
  read->WholeColumns = read->Area && letters && !digits;
  read->WholeRows = read->Area && digits && !letters;
  FReadText = std::move(read);
}

// Any change of the corners or of the sheet's name since reading makes the raw text stale, as does
// a negative sheet index.
bool TXLSRelCells::ReadTextHolds() const {
  return FReadText && FReadText->Col1 == FCol1 && FReadText->Row1 == FRow1 && FReadText->Col2 == FCol2 &&
         FReadText->Row2 == FRow2 && SheetIndex() >= 0 && FReadText->Sheet == SheetName();
}

std::u16string TXLSRelCells::WrittenArea(bool AAbsolute) const {
  // AAbsolute decides only when no read text was kept; otherwise the dollar signs found in it are
  // used again.
  if (!FReadText) return IsArea() ? AreaToA1TextAbs(FCol1, FRow1, FCol2, FRow2, AAbsolute, AAbsolute, AAbsolute, AAbsolute)
                                  : CellToA1TextAbs(FCol1, FRow1, AAbsolute, AAbsolute);
  const bool* abs = FReadText->Abs;
  // The short form is right only while the area still spans every row. "$A:$B" cut to the first
  // ten rows is written with row numbers, as $A1:$B10.
  if (FReadText->WholeColumns && FRow1 == 0 && FRow2 == XLS_MAXROW)
    return ColToA1Text(FCol1, abs[0]) + u":" + ColToA1Text(FCol2, abs[2]);
  if (FReadText->WholeRows && FCol1 == 0 && FCol2 == XLS_MAXCOL)
    return RowToA1Text(FRow1, abs[1]) + u":" + RowToA1Text(FRow2, abs[3]);
  // A text read with a colon stays in the area form even when the area is a single cell.
  if (!IsArea() && !FReadText->Area) return CellToA1TextAbs(FCol1, FRow1, abs[0], abs[1]);
  return AreaToA1TextAbs(FCol1, FRow1, FCol2, FRow2, abs[0], abs[1], abs[2], abs[3]);
}

std::u16string TXLSRelCells::WrittenRef(bool AAbsolute) const {
  // The raw text is also the answer when there is no sheet to name.
  if (IsList() || SheetIndex() < 0 || ReadTextHolds()) return FRawRef;
  return QuoteSheetName(SheetName()) + u"!" + WrittenArea(AAbsolute);
}

// ---- Values ----------------------------------------------------------------------------------

int32_t TXLSRelCells::MapColOffset(int32_t ACol) const {
  // -1 stands for the first column and -2 for the last: in C to F, -2 gives 3, which added to
  // FCol1 is F. Other values pass through unchecked.
  if (ACol == -1) return 0;
  if (ACol == -2) return FCol2 - FCol1;
  return ACol;
}

int32_t TXLSRelCells::MapRowOffset(int32_t ARow) const {
  if (ARow == -1) return 0;
  if (ARow == -2) return FRow2 - FRow1;
  return ARow;
}

void TXLSRelCells::SetAsStringRel(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  SetAsString(FCol1 + MapColOffset(ACol), FRow1 + MapRowOffset(ARow), AValue);
}

// Hands back the value along with its type, so the caller need not read the cell again. Empty and
// blank cells both give xsivtBlank and differ only in AValue.
TXLSSharedItemsValueType TXLSRelCells::GetSharedItemType(int32_t ACol, int32_t ARow, TXLSCellValue& AValue) const {
  AValue = GetValue(ACol, ARow);
  switch (AValue.Kind()) {
    case xcvNumber: return GetIsDateTime(ACol, ARow) ? xsivtDate : xsivtNumeric;
    case xcvBoolean: return xsivtBoolean;
    case xcvError: return xsivtError;
    case xcvText: return xsivtString;
    case xcvEmpty:
    case xcvBlank: break;
  }
  return xsivtBlank;
}

std::unique_ptr<TXLSSharedItemsValue> TXLSRelCells::GetAsSharedItem(int32_t ACol, int32_t ARow) const {
  TXLSCellValue value;
  const TXLSSharedItemsValueType type = GetSharedItemType(ACol, ARow, value);
  // Tested before the type, which cannot tell an empty cell from a blank one; nullptr stands for
  // the empty cell.
  if (value.IsEmpty()) return nullptr;
  switch (type) {
    case xsivtBoolean: return std::make_unique<TXLSSharedItemsValueBoolean>(value.Boolean());
    case xsivtDate: return std::make_unique<TXLSSharedItemsValueDate>(value.Number());
    case xsivtError: return std::make_unique<TXLSSharedItemsValueError>(value.Error());
    case xsivtBlank: return std::make_unique<TXLSSharedItemsValueBlank>();
    case xsivtNumeric: return std::make_unique<TXLSSharedItemsValueNumeric>(value.Number());
    case xsivtString: return std::make_unique<TXLSSharedItemsValueString>(value.Text());
  }
  return nullptr;
}

bool TXLSRelCells::Equal(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) const {
  const TXLSSharedItemsValueType type = AValue.Type_();
  const TXLSCellValue value = GetValue(ACol, ARow);
  switch (value.Kind()) {
    // An empty cell equals nothing, not even a blank item.
    case xcvEmpty: return false;
    case xcvBlank: return type == xsivtBlank;
    case xcvBoolean: return type == xsivtBoolean && AValue.AsBoolean() == value.Boolean();
    case xcvError: return type == xsivtError && AValue.AsError() == value.Error();
    case xcvText: return type == xsivtString && AValue.AsString() == value.Text();
    case xcvNumber:
      // The item's type picks the comparison; whether the cell is formatted as a date is not
      // asked. Numbers must match exactly.
      if (type == xsivtNumeric) return AValue.AsNumeric() == value.Number();
      if (type == xsivtDate) return AValue.AsDate() == value.Number();
      return false;
  }
  return false;
}

int32_t TXLSRelCells::GetFloatArray(std::vector<float>& AArray, int32_t AMaxSize) const {
  AArray.clear();
  // Only one line of the area is read: the first row when it is wider than high, else the first
  // column. With 3 columns and 2 rows that is the 3 cells on top; a square area is read downwards.
  const bool alongRow = Rows() < Cols();
  // A negative AMaxSize becomes 0 here, before the cast to size_t could turn it into a huge
  // number.
  const int32_t count = std::max(0, std::min(alongRow ? Cols() : Rows(), AMaxSize));
  AArray.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    AArray.push_back(static_cast<float>(alongRow ? GetAsFloat(FCol1 + i, FRow1) : GetAsFloat(FCol1, FRow1 + i)));
  return count;
}

// Picks its cells as GetFloatArray does, but takes their formatted texts.
int32_t TXLSRelCells::GetStrArray(std::vector<std::u16string>& AArray, int32_t AMaxSize) const {
  AArray.clear();
  const bool alongRow = Rows() < Cols();
  const int32_t count = std::max(0, std::min(alongRow ? Cols() : Rows(), AMaxSize));
  AArray.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    AArray.push_back(alongRow ? GetAsFmtString(FCol1 + i, FRow1) : GetAsFmtString(FCol1, FRow1 + i));
  return count;
}

std::u16string TXLSRelCells::AsText() const {
  std::u16string text;
  for (int32_t r = FRow1; r <= FRow2; ++r)
    for (int32_t c = FCol1; c <= FCol2; ++c) {
      text += GetAsFmtString(c, r);
      text.push_back(u' ');
    }
  // Trims control characters as well as spaces from both ends, including the separator after the
  // last cell. Separators inside stay, so a cell with no text between two others leaves two
  // spaces.
  size_t first = 0;
  while (first < text.size() && text[first] <= u' ') ++first;
  size_t last = text.size();
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

// ---- Commands --------------------------------------------------------------------------------

void TXLSRelCells::ApplyCommandRel(int32_t ACol, int32_t ARow) {
  ApplyCommand(FCol1 + MapColOffset(ACol), FRow1 + MapRowOffset(ARow));
}

void TXLSRelCells::ApplyCommandRel(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Both corners are offsets from the area's top-left cell, so (-1, -1, -2, -2) covers the whole
  // area.
  ApplyCommand(FCol1 + MapColOffset(ACol1), FRow1 + MapRowOffset(ARow1), FCol1 + MapColOffset(ACol2),
               FRow1 + MapRowOffset(ARow2));
}

void TXLSRelCells::AutoWidthCols() {
  for (int32_t c = FCol1; c <= FCol2; ++c) AutoWidthCol(c);
}

// ---- The owning list -------------------------------------------------------------------------

TXLSRelCellsList::~TXLSRelCellsList() { Clear(); }

TXLSRelCells* TXLSRelCellsList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

TXLSRelCells* TXLSRelCellsList::Add(std::unique_ptr<TXLSRelCells> AItem) {
  if (!AItem) throw EListError("List item is nil");
  // Leaves the old list first, so that no two lists hold the item. This must come before Count is
  // read, since the old list may be this one.
  if (AItem->FList) AItem->FList->Forget(AItem.get());
  AItem->FListIndex = Count();
  FItems.push_back(AItem.get());
  AItem->FList = this;
  AItem->FHeld = false;
  // Ownership passes only at the end: if push_back throws, AItem still frees the item.
  return AItem.release();
}

// Answered from the item's own fields without a search. The index holds only until the next
// removal, which may move another item into the gap.
int32_t TXLSRelCellsList::IndexOf(const TXLSRelCells* AItem) const {
  return AItem && AItem->FList == this ? AItem->FListIndex : -1;
}

// A handed-over item is only taken off the list, because Extract answers nullptr for it and its
// holder goes on owning it.
void TXLSRelCellsList::Delete(TXLSRelCells* AItem) { Extract(AItem).reset(); }

// The item must be on this list. The last item fills the gap, so order is not kept: removing b
// from a, b, c, d leaves a, d, c. AItem's fields are reset last, since it may itself be the last
// item and get its index written again above.
void TXLSRelCellsList::Remove(TXLSRelCells* AItem) {
  const auto at = static_cast<size_t>(AItem->FListIndex);
  FItems[at] = FItems.back();
  FItems[at]->FListIndex = AItem->FListIndex;
  FItems.pop_back();
  AItem->FList = nullptr;
  AItem->FListIndex = -1;
}

std::unique_ptr<TXLSRelCells> TXLSRelCellsList::Extract(TXLSRelCells* AItem) {
  if (IndexOf(AItem) < 0) return nullptr;
  Remove(AItem);
  if (AItem->FHeld) {
    // The holder's pointer is now the sole owner, so a second one must not be given out.
    AItem->FHeld = false;
    return nullptr;
  }
  return std::unique_ptr<TXLSRelCells>(AItem);
}

// The item stays listed while the caller owns it. A second call answers nullptr, so there are
// never two owners; when the caller's pointer frees the item, its destructor takes it off the
// list.
std::unique_ptr<TXLSRelCells> TXLSRelCellsList::HandOver(TXLSRelCells* AItem) {
  if (!AItem || AItem->FHeld || IndexOf(AItem) < 0) return nullptr;
  AItem->FHeld = true;
  return std::unique_ptr<TXLSRelCells>(AItem);
}

void TXLSRelCellsList::Clear() {
  // Detached before they are freed, so that no destructor calls back into
  // a list that is being emptied.
  std::vector<TXLSRelCells*> items;
  items.swap(FItems);
  for (TXLSRelCells* item : items) {
    item->FList = nullptr;
    item->FListIndex = -1;
    // A held item belongs to the caller of HandOver and is detached without being freed.
    if (item->FHeld)
      item->FHeld = false;
    else
      delete item;
  }
}

// Frees nothing: it serves the destructor, where the item is already going away, and Add, where
// the caller's pointer owns it.
void TXLSRelCellsList::Forget(TXLSRelCells* AItem) {
  if (IndexOf(AItem) >= 0) Remove(AItem);
  AItem->FList = nullptr;
  AItem->FHeld = false;
}

}  // namespace xls
