/*
 * Packs a sheet's cells into blocks of 256 rows and reads, replaces, copies and walks them there.
 * Plain values are stored through PutItem, which places the item, settles the use counts and
 * answers the address where the caller writes the value bytes. Reads go through FindCell, which
 * remembers the last row and cell, and a view then decodes the item. Placing and walking work on
 * the one block selected in FBlockManager, so a row's block is selected before its vector is
 * touched. A store can move memory, so whatever is needed from a found cell is read before it.
 */
#include "workbook/model/XLSCellMMU.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {

namespace {

// Item sizes by XLate code, XF word included.
constexpr std::pair<uint8_t, int32_t> kItemSizes[] = {
    {1, 0},  {2, 1},  {3, 2},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 8},  {9, 2},  {10, 4},
    {11, 1}, {12, 1}, {65, 2}, {66, 3}, {67, 4}, {68, 6}, {69, 6}, {70, 6}, {71, 6}, {72, 10},
    {73, 4}, {74, 6}, {75, 3}, {76, 3}, {84, 10}, {85, 4}, {86, 3}, {87, 3}};

// Bytes of the value of a number code.
constexpr int32_t NumberBytes(uint8_t ACode) {
  // For number codes only: whatever is not named here counts as 4 bytes, which fits the 32-bit
  // integer, the hundredths, the ten-thousandths and the single.
  return ACode == xccInt8 ? 1 : ACode == xccInt16 ? 2 : ACode == xccDouble ? 8 : 4;
}

// Compares bit patterns, not values: 0.0 and -0.0 differ here, although == calls them equal.
inline bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

// Runs in the constructor's initializer list ahead of FXFEditor, whose initializer dereferences
// AStyles, so a null table raises before it is used.
TXc12DataStyleSheet* RequireStyles(TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles) {
  if (!ASST || !AStyles) throw EXLSMMUError("A cell store needs a style sheet and a shared-string table");
  return AStyles;
}

}  // namespace

// ---- Life cycle ----------------------------------------------------------------------------

TXLSCellMMU::TXLSCellMMU(int32_t ASheetIndex, TStringList* ADebugList, TXc12DataSST* ASST,
                         TXc12DataStyleSheet* AStyles)
    : FSST(ASST),
      FStyles(RequireStyles(ASST, AStyles)),
      FXFEditor(&AStyles->XFEditor()),
      FDefaultRowHdr(TXLSMMURowHeader::Make(0, 0, 0, 300)),
      FBlockManager(std::make_unique<TXLSMMUBlockManager>()),
      FFormulaHelper(std::make_unique<TXLSFormulaHelper>()),
      FFoundRow(FBlockManager.get()),
      FSheetIndex(ASheetIndex),
      FDebug(*this, ADebugList) {
  // An item with an XF word has a code of its own, two bytes longer: code 8 takes 8 bytes and code
  // 72 takes 10.
  for (const auto& [code, size] : kItemSizes) FBlockManager->SetXLate(code, size);
  // The manager gets the default header as six raw bytes: options 0, style 0, outline level 0 and
  // height 300.
  uint8_t header[sizeof(TXLSMMURowHeader)];
  std::memcpy(header, &FDefaultRowHdr, sizeof header);
  FBlockManager->SetItemsHeaderSize(sizeof header, header, sizeof header);
  // One slot without a block. A null slot stands for 256 rows that hold nothing, and SelectBlock
  // answers false for it.
  FBlocks.resize(1);
}

// Clear takes the current block away from the manager before the blocks are freed, so the result
// does not hang on the order in which the members are destroyed.
TXLSCellMMU::~TXLSCellMMU() { Clear(); }

void TXLSCellMMU::Clear() {
  // The blocks go without a change of layout being counted.
  FFound = TFoundCell();
  // The manager has only a plain pointer to the current block, which FBlocks owns, so it is
  // detached before the block is freed.
  FBlockManager->SetBlock(nullptr);
  FBlocks.clear();
  FBlocks.resize(1);
  FDimension = TXLSCellArea();
  // The iteration state points into the freed blocks as well (row header and cell), so it starts
  // afresh.
  FIterate = TXLSCellMMUIterate();
}

// ---- Helpers -----------------------------------------------------------------------------

bool TXLSCellMMU::SelectBlock(int32_t ARow) {
  if (ARow < 0) return false;
  // Row 700 lies in block 2 (700 shr 8) as vector 188 (700 and 0xFF). A row behind the last block
  // is answered with false, not with an error.
  const size_t b = static_cast<size_t>(ARow >> kBlockShift);
  if (b >= FBlocks.size() || !FBlocks[b]) return false;
  FBlockManager->SetBlock(FBlocks[b].get());
  return true;
}

// Only ever lengthens the list, with null slots. The blocks themselves stay where they are, so the
// manager's pointer to the current one remains valid.
void TXLSCellMMU::EnsureBlocks(int32_t ACount) {
  if (FBlocks.size() < static_cast<size_t>(ACount)) FBlocks.resize(static_cast<size_t>(ACount));
}

// Expects a row that was checked already: the row alone decides how long the block list grows, up
// to 4096 slots for row 1048575.
void TXLSCellMMU::SelectBlockForWrite(int32_t ARow) {
  const int32_t b = ARow >> kBlockShift;
  EnsureBlocks(b + 1);
  // Taken after EnsureBlocks, since growing the list may move its slots and leave an earlier
  // reference dangling.
  std::unique_ptr<TXLSMMUBlock>& block = FBlocks[static_cast<size_t>(b)];
  if (!block) {
    // A new block: a reader that fills the sheet row by row has finished the
    // previous one, so its spare buffer space goes back, and the new one is
    // likely to need about as much.
    int32_t hint = 0;
    // This is the block selected last, which need not be the one just before in row order. With
    // none selected the hint stays 0 and nothing is reserved.
    if (TXLSMMUBlock* previous = FBlockManager->Block()) {
      FBlockManager->Trim();
      hint = previous->MemSize;
    }
    block = std::make_unique<TXLSMMUBlock>();
    FBlockManager->SetBlock(block.get());
    if (hint > 0) FBlockManager->ReserveMem(hint);
    return;
  }
  FBlockManager->SetBlock(block.get());
}

// Empty blocks in the middle become null slots but keep their place, because a slot's index is the
// row shr 8; only null slots at the end are removed. Blocks A, empty, B, empty become A, null, B.
// No block is selected afterwards, so a caller has to select one again.
void TXLSCellMMU::DropEmptyTrailingBlocks() {
  FFound = TFoundCell();
  FBlockManager->SetBlock(nullptr);
  for (auto& block : FBlocks)
    if (block && block->MemSize == 0) block.reset();
  while (!FBlocks.empty() && !FBlocks.back()) FBlocks.pop_back();
}

void TXLSCellMMU::CheckCell(int32_t ACol, int32_t ARow) const {
  if (ACol < 0 || ACol > XLS_MAXCOL || ARow < 0 || ARow > XLS_MAXROW)
    throw EXLSMMUError("Cell position outside the sheet");
}

// The upper limit of 0xFFFF comes from the item's XF word, which has 16 bits: a larger index would
// be cut off when written. An index that passes can still name an empty slot, which UseStyle deals
// with.
void TXLSCellMMU::CheckStyle(int32_t AStyle) const {
  if (AStyle < 0 || AStyle > 0xFFFF || AStyle >= FStyles->XFs().Count()) RaiseListIndexError(AStyle);
}

void TXLSCellMMU::UseStyle(int32_t AStyle) {
  CheckStyle(AStyle);
  // Once per cell: the format straight from its slot; an empty slot goes
  // the editor's way, which raises.
  if (TXc12XF* xf = FStyles->XFs().Items(AStyle))
    FXFEditor->UseStyle(xf);
  else
    FXFEditor->UseStyle(AStyle);
}

void TXLSCellMMU::FreeStyle(int32_t AStyle) { FXFEditor->FreeStyle(AStyle); }

// Called from scope guards that may run while an exception is unwinding the stack, where a second
// one getting out would end the program.
void TXLSCellMMU::FreeStyleQuietly(int32_t AStyle) noexcept {
  try {
    FreeStyle(AStyle);
  } catch (...) {
    // Quiet: the error of the failing path goes on.
  }
}

// Only gives back the uses; the item's bytes stay, so this has to run while they can still be
// read. XF 0 is freed like any other, since an item without an XF word was counted too.
void TXLSCellMMU::ReleaseItem(const TXLSCellItem& ACell) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  FreeStyle(v.Style());
  if (!v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32))
    FSST->ReleaseString(static_cast<int32_t>(v.StringIndex()));
}

// A missing cell reads as XF 0 and so takes AStyle. With AStyle 9, a cell with XF 5 keeps 5 and
// one with XF 0 gets 9.
int32_t TXLSCellMMU::KeepStyle(const TXLSCellItem& ACell, int32_t AStyle) const {
  const int32_t style = GetStyle(ACell);
  return style != 0 ? style : AStyle;
}

// The caller has to write the value bytes at the returned address before anything else changes the
// layout; nothing here fills them in. AItem, when given, gets the new item together with the
// current generation.
uint8_t* TXLSCellMMU::PutItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle, int32_t AExSize,
                              TXLSCellItem* AItem) {
  const size_t block = static_cast<size_t>(ARow >> kBlockShift);
  const TXc12XFs& xfs = FStyles->XFs();
  // The casts to unsigned test both ends at once: -1 becomes 4294967295 and fails. The row's block
  // must also be the selected one, because CanAppend and Append work on the manager's current
  // block.
  if (AExSize < 0 && static_cast<uint32_t>(ACol) <= XLS_MAXCOL && static_cast<uint32_t>(ARow) <= XLS_MAXROW &&
      block < FBlocks.size() && FBlocks[block].get() == FBlockManager->Block() &&
      FBlockManager->CanAppend(ARow & 0xFF, ACol) && static_cast<uint32_t>(AStyle) <= 0xFFFF &&
      AStyle < xfs.Count()) {
    // Behind the last cell appended to this row, with nothing changed
    // since (a reader filling a row left to right): the row exists and no
    // cell is replaced. The use of the format is counted once the cell is
    // placed, so a failure has nothing to give back; an empty slot goes
    // the general way, which raises.
    if (TXc12XF* xf = xfs.Items(AStyle)) {
      // XF 0 costs no space: an 8-bit number takes 1 byte with XF 0 and 3 with XF 5. A blank has
      // the word even for XF 0, so its item is never without bytes.
      const bool hasXF = AStyle != 0 || ACode == xccBlank;
      const uint8_t xl = static_cast<uint8_t>(ACode | (hasXF ? XLS_XLATE_XF : 0));
      uint8_t* p = FBlockManager->Append(ACol, xl);
      FXFEditor->UseStyle(xf);
      TXLSCellItemView v(TXLSCellItem{xl, p, 0}, 0);
      if (hasXF) v.SetStyle(static_cast<uint16_t>(AStyle));
      // The generation is asked for after the cell is placed, since placing it may change the
      // layout.
      if (AItem) *AItem = TXLSCellItem{xl, p, Generation()};
      return p + v.ValueOffset();
    }
  }
  return PlaceItem(ACol, ARow, ACode, AStyle, AExSize, AItem);
}

// The order keeps the counts right: the new uses are counted first, then the cell is placed, and
// the old cell's uses go last. Storing over a cell with the same format takes that count from 1 to
// 2 and back to 1, where releasing first would drop it to 0 in between.
[[gnu::noinline]] uint8_t* TXLSCellMMU::PlaceItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle,
                                                  int32_t AExSize, TXLSCellItem* AItem) {
  if (static_cast<uint32_t>(ACol) > XLS_MAXCOL || static_cast<uint32_t>(ARow) > XLS_MAXROW) CheckCell(ACol, ARow);
  const bool hasXF = AStyle != 0 || ACode == xccBlank;
  const uint8_t xl = static_cast<uint8_t>(ACode | (hasXF ? XLS_XLATE_XF : 0));
  const int32_t vec = ARow & 0xFF;
  UseStyle(AStyle);
  uint8_t* p;
  // -1 means nothing to release; 0 would not do, as it is a valid index in both tables.
  int32_t oldStyle = -1;
  int32_t oldString = -1;
  // The uses counted above are given back when the cell cannot be placed.
  // The guard is dismissed once it is, rather than made to run on failure
  // only: a failure guard asks the runtime for the exceptions in flight when
  // it is made, which cost a tenth of reading a file of cells.
  bool rowStyleUsed = false;
  auto undoUses = OnScopeExit([&] {
    if (rowStyleUsed) FreeStyleQuietly(0);
    FreeStyleQuietly(AStyle);
  });
  SelectBlockForWrite(ARow);
  const int32_t count = FBlockManager->VectorItemCount(vec);
  if (count >= 0) {
    uint8_t oxl = 0;
    // A cell after the row's last one replaces nothing: no lookup.
    if (uint8_t* old = ACol < count ? FBlockManager->GetMem(vec, ACol, oxl) : nullptr) {
      const TXLSCellItemView ov(TXLSCellItem{oxl, old, 0}, 0);
      // Read now, because the allocation below replaces the item and may move its bytes.
      oldStyle = ov.Style();
      if (!ov.IsExtended() && (ov.Code() == xccSST16 || ov.Code() == xccSST32))
        oldString = static_cast<int32_t>(ov.StringIndex());
    }
  } else {
    // The row has no vector yet. The allocation below creates one with a header of Style 0, and
    // the header holds a use of that XF besides the cell's own.
    UseStyle(0);
    rowStyleUsed = true;
  }
  p = AExSize >= 0 ? FBlockManager->AllocMemEx(vec, ACol, xl, AExSize) : FBlockManager->AllocMem(vec, ACol, xl);
  undoUses.Dismiss();
  // The allocator got the code without the extended flag; the view needs the flag to find the XF
  // word and the value of such an item.
  TXLSCellItemView v(TXLSCellItem{AExSize >= 0 ? xl | XLS_XLATE_EXTENDED : xl, p, 0}, 0);
  if (hasXF) v.SetStyle(static_cast<uint16_t>(AStyle));
  if (oldStyle >= 0) FreeStyle(oldStyle);
  if (oldString >= 0) FSST->ReleaseString(oldString);
  if (AItem) *AItem = TXLSCellItem{AExSize >= 0 ? xl | XLS_XLATE_EXTENDED : xl, p, Generation()};
  return p + v.ValueOffset();
}

// The use is counted before the cell is placed, so that storing string 7 over its only user takes
// the count from 1 to 2 and back to 1 rather than through 0.
void TXLSCellMMU::PutString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AIndex) {
  FSST->UsesString(AIndex);
  // The use is given back when the cell cannot be placed (dismissed once it
  // is, as in PutItem).
  auto release = OnScopeExit([&] {
    try {
      FSST->ReleaseString(AIndex);
    } catch (...) {
      // The error that failed the cell goes on, not one of giving back.
    }
  });
  // The index decides the width: 65535 still fits in two bytes, 65536 takes four.
  uint8_t* p = PutItem(ACol, ARow, AIndex <= 0xFFFF ? xccSST16 : xccSST32, AStyle);
  release.Dismiss();
  if (AIndex <= 0xFFFF)
    StoreLE16(p, static_cast<uint16_t>(AIndex));
  else
    StoreLE32(p, static_cast<uint32_t>(AIndex));
}

// ---- Number packing ----------------------------------------------------------------------

uint8_t TXLSCellMMU::PackFloat(double AValue, uint8_t* ABytes) {
  // Tries the forms in turn: a whole number in 1, 2 or 4 bytes, a count of hundredths, a count of
  // ten-thousandths, and at last the full double. The callers of put32 have made sure that the
  // count fits in 32 bits.
  const auto put32 = [ABytes](int64_t AInt) { StoreLE32(ABytes, static_cast<uint32_t>(static_cast<int32_t>(AInt))); };
  // Near zero and negative fractions, NaN, infinities and everything beyond
  // the 32-bit range: a full double. A compact code is used only when
  // reading it back gives exactly the same bits.
  if (!(AValue > -1 && AValue < 1e-8) && AValue >= -2147483646.0 && AValue <= 2147483647.0) {
    // 5 takes one byte, 300 two and 70000 four. Zero does not get here: the test above sends it to
    // the full double, which also keeps the sign of -0.0.
    const int64_t i = static_cast<int64_t>(AValue);  // truncates; in range, so defined
    if (static_cast<double>(i) == AValue) {
      if (i >= -128 && i <= 127) {
        ABytes[0] = static_cast<uint8_t>(static_cast<int8_t>(i));
        return xccInt8;
      }
      if (i >= -32768 && i <= 32767) {
        StoreLE16(ABytes, static_cast<uint16_t>(static_cast<int16_t>(i)));
        return xccInt16;
      }
      put32(i);
      return xccInt32;
    }
    // The half added before the truncating cast rounds to the nearest whole number. 12.34 gives k
    // = 123400, kept as 1234 hundredths; 1.2345 gives 12345, kept as ten-thousandths; a third
    // gives 3333.33, too far from 3333, and stays a double.
    const double m = AValue * 10000.0;
    const int64_t k = static_cast<int64_t>(m + (m >= 0 ? 0.5 : -0.5));
    // The double nearest to k / 10000 times 10000 lies within a few units of
    // the last place of k; anything farther has no compact form, and the
    // divisions below are spared.
    if (std::fabs(m - static_cast<double>(k)) > std::fabs(m) * 1e-15) {
      StoreLEDouble(ABytes, AValue);
      return xccDouble;
    }
    if (k % 100 == 0 && k / 100 >= -2147483646 && k / 100 <= 2147483647 &&
        SameBits(static_cast<double>(k / 100) / 100.0, AValue)) {
      put32(k / 100);
      return xccCent;
    }
    // The range ends near 214748: 300000.1234 gives k = 3000001234, which does not fit in 32 bits,
    // so it is kept as a double.
    if (k >= -2147483647 && k <= 2147483647 && SameBits(static_cast<double>(k) / 10000.0, AValue)) {
      put32(k);
      return xccTenThousandth;
    }
  }
  StoreLEDouble(ABytes, AValue);
  return xccDouble;
}

// ---- Storing -----------------------------------------------------------------------------

void TXLSCellMMU::StoreBlank(int32_t ACol, int32_t ARow, int32_t AStyle, bool /*AAcceptDefStyle*/) {
  PutItem(ACol, ARow, xccBlank, AStyle);
  // Here and in the other stores the journal comes after the store, so a store that raised leaves
  // no entry.
  if (FDebug.DebugSave()) FDebug.Journal("Blank", {ACol, ARow, AStyle});
}

void TXLSCellMMU::StoreBoolean(int32_t ACol, int32_t ARow, int32_t AStyle, bool AValue) {
  *PutItem(ACol, ARow, xccBoolean, AStyle) = AValue ? 1 : 0;
  if (FDebug.DebugSave()) FDebug.Journal("Boolean", {ACol, ARow, AStyle}, {AValue ? "True" : "False"});
}

void TXLSCellMMU::StoreError(int32_t ACol, int32_t ARow, int32_t AStyle, TXc12CellError AValue) {
  *PutItem(ACol, ARow, xccError, AStyle) = static_cast<uint8_t>(AValue);
  if (FDebug.DebugSave()) FDebug.Journal("Error", {ACol, ARow, AStyle, AValue});
}

void TXLSCellMMU::StoreFloat(int32_t ACol, int32_t ARow, int32_t AStyle, double AValue) {
  // Packed into a local buffer first, because the code, and with it the item's size, must be known
  // before PutItem can allocate.
  uint8_t bytes[8];
  const uint8_t code = PackFloat(AValue, bytes);
  if (code < xccInt8 || code > xccDouble) throw EXLSMMUError("Invalid XLate");
  uint8_t* p = PutItem(ACol, ARow, code, AStyle);
  // Copies just the bytes that PackFloat wrote for this code; the rest of the buffer was never
  // set.
  switch (NumberBytes(code)) {
    case 1: *p = bytes[0]; break;
    case 2: std::memcpy(p, bytes, 2); break;
    case 4: std::memcpy(p, bytes, 4); break;
    default: std::memcpy(p, bytes, 8); break;
  }
  if (FDebug.DebugSave()) FDebug.Journal("Float", {ACol, ARow, AStyle}, {U8(FloatToShortestText(AValue))});
}

void TXLSCellMMU::StoreCents(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t ACents) {
  // What PackFloat finds for ACents / 100.0 when it has a fraction: the
  // hundredths themselves, except for the negative fractions above -1,
  // which it keeps as full doubles. A whole number or a count beyond what
  // the hundredths code holds takes the general way.
  constexpr int32_t kLeastCents = -2147483646;
  // 1250 goes on as hundredths. 1200 is 12 and fits in one byte, -50 is -0.5 and becomes a full
  // double, and 0 goes the general way too. These tests mirror the limits in PackFloat and have to
  // change with them.
  if (ACents % 100 == 0 || (ACents > -100 && ACents < 0) || ACents < kLeastCents) {
    StoreFloat(ACol, ARow, AStyle, ACents / 100.0);
    return;
  }
  uint8_t* p = PutItem(ACol, ARow, xccCent, AStyle);
  StoreLE32(p, static_cast<uint32_t>(ACents));
  if (FDebug.DebugSave())
    FDebug.Journal("Float", {ACol, ARow, AStyle}, {U8(FloatToShortestText(ACents / 100.0))});
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AValue) {
  PutString(ACol, ARow, AStyle, AValue);
  if (FDebug.DebugSave()) FDebug.Journal("String", {ACol, ARow, AStyle, AValue});
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AValue) {
  // Checked before AddString, so that a position outside the sheet does not add a text to the
  // shared table.
  CheckCell(ACol, ARow);
  StoreString(ACol, ARow, AStyle, FSST->AddString(AValue));
}

// ---- Replacing ---------------------------------------------------------------------------

void TXLSCellMMU::UpdateBoolean(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
  // The found item is good only until the store: KeepStyle reads the format from it while the
  // arguments are built, and nothing uses it afterwards.
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreBoolean(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateError(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreError(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateFloat(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreFloat(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateString(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreString(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateBlankOF(int32_t ACol, int32_t ARow, int32_t AStyle) {
  // Unlike the Update methods above, the OF ones never ask whether the cell is a formula: one with
  // XF 3 is replaced here by a blank with XF 3.
  StoreBlank(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle));
}

void TXLSCellMMU::UpdateBooleanOF(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
  StoreBoolean(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateErrorOF(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
  StoreError(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateFloatOF(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
  StoreFloat(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateStringOF(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle) {
  StoreString(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::ClearCell(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data || GetBlank(cell)) return;
  if (const int32_t style = GetStyle(cell); style != 0)
    StoreBlank(ACol, ARow, style);
  else
    DeleteCell(ACol, ARow);
}

// A missing cell already reads as XF 0, so setting 0 on it creates nothing; any other format needs
// a blank to hold it.
void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (cell.Data)
    SetStyle(ACol, ARow, cell, AStyle);
  else if (AStyle != 0)
    StoreBlank(ACol, ARow, AStyle);
}

void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, int32_t AStyle) {
  TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  const int32_t old = v.Style();
  if (old == AStyle) return;
  // The item has an XF word and goes on needing one, so its size stays and the word is overwritten
  // in place; found items remain valid. UseStyle comes first, as it refuses an index that the
  // 16-bit cast would cut.
  if (v.HasXF() && (AStyle != 0 || v.Code() == xccBlank)) {
    UseStyle(AStyle);
    v.SetStyle(static_cast<uint16_t>(AStyle));
    FreeStyle(old);
    return;
  }
  // From here on the XF word has to be added or dropped, which changes the item's size, so the
  // cell is stored anew. A formula goes through the helper record, which takes the new format
  // before storing.
  if (v.IsFormula()) {
    RestoreFormula(ACell, ACol, ARow);
    FFormulaHelper->SetStyle(AStyle);
    StoreFormula();
    return;
  }
  const uint8_t code = v.Code();
  // A text takes PutString, which counts the string again before the replaced cell releases its
  // use.
  if (code == xccSST16 || code == xccSST32) {
    PutString(ACol, ARow, AStyle, static_cast<int32_t>(v.StringIndex()));
    return;
  }
  uint8_t value[8];
  // The value without the XF word: an item of 10 bytes holds 8 of value. They are copied out
  // first, since PutItem replaces the item they are read from.
  const int32_t size = FBlockManager->XLateSize(v.XLate()) - (v.HasXF() ? 2 : 0);
  if (size < 0 || size > 8) throw EXLSMMUError("Invalid XLate code");
  std::memcpy(value, v.Data() + v.ValueOffset(), static_cast<size_t>(size));
  std::memcpy(PutItem(ACol, ARow, code, AStyle), value, static_cast<size_t>(size));
}

// ---- Reading -----------------------------------------------------------------------------

bool TXLSCellMMU::FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) {
  ACell = FindCell(ACol, ARow);
  return ACell.Data != nullptr;
}

// Only the first lookup in a row gets here. FindCell answers later ones from the remembered row
// without selecting a block, so after FindCell the selected block need not be that row's.
TXLSCellItem TXLSCellMMU::FindCellInRow(int32_t ACol, int32_t ARow) {
  if (ARow < 0 || ARow > XLS_MAXROW) return {};
  // A row without a block or a vector is remembered too: its cells are
  // answered as missing without a lookup.
  FFoundRow.Clear(SelectBlock(ARow) ? FBlockManager->GetVector(ARow & 0xFF) : nullptr);
  // Row and generation are set before the search, because FindInFoundRow stamps the item it finds
  // with FFound's generation.
  FFound.Row = ARow;
  FFound.Generation = Generation();
  return FindInFoundRow(ACol);
}

bool TXLSCellMMU::EmptyCell(int32_t ACol, int32_t ARow) { return FindCell(ACol, ARow).Data == nullptr; }

bool TXLSCellMMU::GetBlank(int32_t ACol, int32_t ARow) { return GetBlank(FindCell(ACol, ARow)); }

bool TXLSCellMMU::GetBlank(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  return v.Exists() && !v.IsExtended() && v.Code() == xccBlank;
}

// A stored blank counts as empty here, while EmptyCell is true only when there is no item at all.
bool TXLSCellMMU::GetEmpty(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  return !cell.Data || GetBlank(cell);
}

void TXLSCellMMU::RaiseInvalidXLate() { throw EXLSMMUError("Invalid XLate code"); }

// A formula's cached result comes back in the same kinds as a constant, marked by the extra true.
// A code that neither switch knows falls through to the error at the end.
TXLSCellValue TXLSCellMMU::Value(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return {};
  double number = 0;
  if (v.IsExtended()) {
    switch (v.Code()) {
      case xccFloatFormula: return TXLSCellValue::OfNumber(v.FormulaFloat(), true);
      case xccStringFormula: {
        uint16_t length = 0;
        const uint8_t* units = v.FormulaTextUnits(length);
        return TXLSCellValue::OfUnits(units, length, true);
      }
      case xccBooleanFormula: return TXLSCellValue::OfBoolean(v.FormulaByte() == 1, true);
      case xccErrorFormula: return TXLSCellValue::OfError(static_cast<TXc12CellError>(v.FormulaByte()), true);
      default: break;
    }
  } else {
    switch (v.Code()) {
      case xccBlank: return TXLSCellValue::OfBlank();
      case xccSST16:
      case xccSST32: return TXLSCellValue::OfSharedText(*FSST, static_cast<int32_t>(v.StringIndex()));
      case xccBoolean: return TXLSCellValue::OfBoolean(v.ByteValue() == 1);
      case xccError: return TXLSCellValue::OfError(static_cast<TXc12CellError>(v.ByteValue()));
      default:
        if (XLSStoredNumber(v.Code(), v.Data() + v.ValueOffset(), number)) return TXLSCellValue::OfNumber(number);
        break;
    }
  }
  throw EXLSMMUError("Invalid XLate code");
}

int32_t TXLSCellMMU::GetStyle(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  // A missing cell and one with XF 0 give the same answer; a caller that must tell them apart
  // looks at Data.
  return v.Exists() ? v.Style() : 0;
}

int32_t TXLSCellMMU::GetStyle(int32_t ACol, int32_t ARow) { return GetStyle(FindCell(ACol, ARow)); }

// True only for a constant: a formula with a boolean result has a cell type of its own and gives
// false, with AValue set to false as well.
bool TXLSCellMMU::GetBoolean(int32_t ACol, int32_t ARow, bool& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = false;
  if (CellType(cell) != xctBoolean) return false;
  AValue = GetBoolean(cell);
  return true;
}

bool TXLSCellMMU::GetBoolean(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctBoolean && View(ACell).ByteValue() == 1;
}

bool TXLSCellMMU::GetError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = errUnknown;
  if (CellType(cell) != xctError) return false;
  AValue = GetError(cell);
  return true;
}

TXc12CellError TXLSCellMMU::GetError(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctError ? static_cast<TXc12CellError>(View(ACell).ByteValue()) : errUnknown;
}

double TXLSCellMMU::GetFloat(int32_t ACol, int32_t ARow) { return GetFloat(FindCell(ACol, ARow)); }

// Takes constants and formula results alike. Everything else gives 0, so a text or a missing cell
// cannot be told from a stored 0.
double TXLSCellMMU::GetFloat(const TXLSCellItem& ACell) const {
  switch (CellType(ACell)) {
    case xctFloat: return View(ACell).Number();
    case xctFloatFormula: return View(ACell).FormulaFloat();
    default: return 0;
  }
}

bool TXLSCellMMU::GetString(int32_t ACol, int32_t ARow, std::u16string& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetString(cell);
  // Says that the cell exists, not that it is a text: a number cell gives true with an empty
  // string.
  return cell.Data != nullptr;
}

std::u16string TXLSCellMMU::GetString(const TXLSCellItem& ACell) const {
  const int32_t index = GetStringSST(ACell);
  return index < 0 ? std::u16string() : FSST->ItemText(index);
}

std::u16string TXLSCellMMU::GetString(const TXLSCellItem& ACell, TXc12DynFontRunArray& AFontRuns,
                                      int32_t& AFontRunsCount) const {
  // Emptied first, so that a cell without a shared text does not leave the runs of an earlier
  // call.
  AFontRuns.clear();
  AFontRunsCount = 0;
  const int32_t index = GetStringSST(ACell);
  if (index < 0) return std::u16string();
  if (const TXLSString* entry = FSST->Items(index)) {
    AFontRuns = TXc12DataSST::GetFontRuns(entry);
    AFontRunsCount = static_cast<int32_t>(AFontRuns.size());
  }
  return FSST->ItemText(index);
}

// -1 for a formula's text result too, since that is kept in the item and not in the shared table.
int32_t TXLSCellMMU::GetStringSST(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctString ? static_cast<int32_t>(View(ACell).StringIndex()) : -1;
}

TXc12CellError TXLSCellMMU::AsFloat(int32_t ACol, int32_t ARow, double& AResult, bool& AEmptyCell) {
  const TXLSCellValue value = Value(ACol, ARow);
  AResult = value.Number();
  // Means that there is no number: texts and booleans set it too, not just blank and missing
  // cells.
  AEmptyCell = value.Kind() != xcvNumber && value.Kind() != xcvError;
  return value.Error();
}

// For a missing or blank cell AResult is left as the caller passed it.
bool TXLSCellMMU::AsString(int32_t ACol, int32_t ARow, std::u16string& AResult, const TFormatSettings& AFormat) {
  const TXLSCellValue value = Value(ACol, ARow);
  switch (value.Kind()) {
    case xcvEmpty:
    case xcvBlank: return false;
    case xcvBoolean: AResult = value.Boolean() ? AFormat.StrTRUE : AFormat.StrFALSE; break;
    case xcvError: AResult = CellErrorToErrorText(value.Error()); break;
    case xcvNumber: AResult = FloatToGeneralText(value.Number(), 15, AFormat.DecimalSeparator); break;
    case xcvText: AResult = value.Text(); break;
  }
  return true;
}

// ---- Copying and moving ------------------------------------------------------------------

TXLSCellItem TXLSCellMMU::CopyCell(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data) return {};
  const TXLSCellItemView v = View(cell);
  int32_t size;
  if (v.IsExtended()) {
    // An extended item carries its own length, which leaves out the 2 bytes in front; the other
    // items get theirs from the size table.
    size = 2 + v.ExSize();
  } else {
    size = FBlockManager->XLateSize(v.XLate());
    // No stored item is without bytes, as even a blank has its XF word, so a size of 0 means an
    // unknown code.
    if (size == 0) throw EXLSMMUError("Invalid XLate value \"" + std::to_string(v.XLate()) + "\"");
  }
  // The caller owns the copy's bytes until FreeCell.
  auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
  std::memcpy(bytes.get(), cell.Data, static_cast<size_t>(size));
  TXLSCellItem copy{cell.XLate, bytes.get(), 0};
  // The smart pointer still owns the bytes here and frees them if counting raises. The copy takes
  // no use of its XF, so something else must keep that format in use until the copy is inserted.
  if (const int32_t index = GetStringSST(copy); index >= 0) FSST->UsesString(index);
  bytes.release();
  return copy;
}

// Expects a detached copy: ACell's bytes are read after PutItem, which may move the memory of
// items inside the store.
void TXLSCellMMU::InsertCell(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  if (v.IsExtended()) {
    RestoreFormula(ACell, ACol, ARow);
    StoreFormula();
    return;
  }
  const int32_t index = GetStringSST(ACell);
  if (index >= 0) {
    PutString(ACol, ARow, v.Style(), index);
    return;
  }
  CellType(ACell);  // refuses unknown codes
  const int32_t size = FBlockManager->XLateSize(v.XLate()) - (v.HasXF() ? 2 : 0);
  if (size < 0) throw EXLSMMUError("Invalid XLate value \"" + std::to_string(v.XLate()) + "\"");
  uint8_t* p = PutItem(ACol, ARow, v.Code(), v.Style());
  if (size > 0) std::memcpy(p, ACell.Data + v.ValueOffset(), static_cast<size_t>(size));
}

// Only for copies made by CopyCell, since it deletes the bytes; those of a found item belong to a
// block. The string index is read before they go, and with Data null a second call does nothing.
void TXLSCellMMU::FreeCell(TXLSCellItem& ACell) {
  if (!ACell.Data) return;
  if (const int32_t index = GetStringSST(ACell); index >= 0) FSST->ReleaseString(index);
  delete[] ACell.Data;
  ACell.Data = nullptr;
}

void TXLSCellMMU::MoveCell(int32_t ASrcCol, int32_t ASrcRow, int32_t ADestCol, int32_t ADestRow) {
  // Moving a cell onto itself would end with the cell deleted by the last step.
  if (ASrcCol == ADestCol && ASrcRow == ADestRow) return;
  TXLSCellItem copy = CopyCell(ASrcCol, ASrcRow);
  if (!copy.Data) return;
  auto release = OnScopeFailure([&] { FreeCell(copy); });
  InsertCell(ADestCol, ADestRow, copy);
  release.Dismiss();
  FreeCell(copy);
  // The source goes last, so its uses keep the format and the string alive until the destination
  // holds its own. When the insertion raises, the source is still there.
  DeleteCell(ASrcCol, ASrcRow);
}

// ---- Iteration -----------------------------------------------------------------------------

void TXLSCellMMU::BeginIterate(int32_t ARow) {
  // IterateNextRow looks behind the current row, so starting at row 5 means standing on row 4.
  BeginIterateRow(ARow - 1);
  if (IterateNextRow()) BeginIterateCol();
}

void TXLSCellMMU::BeginIterateRow(int32_t ARow) {
  FIterate = TXLSCellMMUIterate();
  FIterate.Row = ARow;
  // Taken once at the start, so rows added behind it during the walk are not visited.
  FIterate.LastRow = LastRowWithVector();
}

bool TXLSCellMMU::IterateNextRow() {
  // Counted in 64 bits, so stepping on from the largest 32-bit row cannot overflow.
  int64_t r = std::max(FIterate.Row, -1) + int64_t{1};
  while (r <= FIterate.LastRow) {
    const size_t b = static_cast<size_t>(r >> kBlockShift);
    if (b >= FBlocks.size()) break;
    if (FBlocks[b] && FBlocks[b]->MemSize > 0) {
      FBlockManager->SetBlock(FBlocks[b].get());
      int32_t vec = static_cast<int32_t>(r & 0xFF);
      // GetNextVector moves vec on to the vector it finds. From row 300 the search starts at 301,
      // block 1, vec 45; a vector at 60 gives row 316. With none left in the block, r jumps to
      // 512, the start of the next one.
      if (uint8_t* v = FBlockManager->GetNextVector(vec)) {
        const int64_t row = static_cast<int64_t>(b) * XLS_MMU_BLOCKROWS + vec;
        if (row > FIterate.LastRow) break;
        FIterate.Row = static_cast<int32_t>(row);
        FIterate.RowHeader = reinterpret_cast<TXLSMMURowHeader*>(v + XLS_MMU_VECTHDR);
        FIterate.Col = -1;
        FIterate.Cell = TXLSCellItem();
        return true;
      }
    }
    r = static_cast<int64_t>(b + 1) * XLS_MMU_BLOCKROWS;
  }
  // The end leaves Row at -1, the same as before the first row, so another call would begin again
  // from the top; a loop has to stop at the first false.
  FIterate.Row = -1;
  FIterate.RowHeader = nullptr;
  FIterate.Cell = TXLSCellItem();
  return false;
}

bool TXLSCellMMU::IterateNextCol() {
  // Block and vector are selected again at each step, from the row and column numbers alone, so
  // lookups between two steps may select other blocks without disturbing the walk.
  if (FIterate.Row < 0 || !SelectBlock(FIterate.Row)) return false;
  uint8_t* v = FBlockManager->GetVector(FIterate.Row & 0xFF);
  if (!v) return false;
  FIterate.RowHeader = reinterpret_cast<TXLSMMURowHeader*>(v + XLS_MMU_VECTHDR);
  int32_t col = FIterate.Col + 1;
  uint8_t xl = 0;
  uint8_t* p = FBlockManager->GetNextItem(col, xl);
  if (!p) return false;
  FIterate.Col = col;
  FIterate.Cell = TXLSCellItem{xl, p, Generation()};
  return true;
}

// Goes through the cells row by row with rising columns; a row that has a header but no cells is
// passed over.
bool TXLSCellMMU::IterateNext() {
  for (;;) {
    if (IterateNextCol()) return true;
    if (!IterateNextRow()) return false;
  }
}

// Reads the byte without looking at the cell's kind, so the caller asks IterCellType first.
// IterGetFloat and IterGetStringIndex do check, and raise for another kind.
bool TXLSCellMMU::IterGetBoolean() const { return View(FIterate.Cell).ByteValue() != 0; }

TXc12CellError TXLSCellMMU::IterGetError() const {
  return static_cast<TXc12CellError>(View(FIterate.Cell).ByteValue());
}

double TXLSCellMMU::IterGetFloat() const {
  const TXLSCellItemView v = View(FIterate.Cell);
  // Relies on the number codes being consecutive from xccInt8 to xccDouble, as the test in
  // StoreFloat does. A formula with a number result is refused as well.
  if (!v.Exists() || v.IsExtended() || v.Code() < xccInt8 || v.Code() > xccDouble)
    throw EXLSMMUError("Invalid float XLate");
  return v.Number();
}

int32_t TXLSCellMMU::IterGetStringIndex() const {
  const TXLSCellItemView v = View(FIterate.Cell);
  if (!v.Exists() || v.IsExtended() || (v.Code() != xccSST16 && v.Code() != xccSST32))
    throw EXLSMMUError("Invalid string XLate");
  return static_cast<int32_t>(v.StringIndex());
}

}  // namespace xls
