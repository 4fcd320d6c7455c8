// The rows of the cell store (row headers, their formats and extents) and
// the edits over the whole sheet: deleting cells, inserting and deleting
// rows and columns, and the used area.

#include <algorithm>

#include "platform/ScopeGuard.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"

namespace xls {

// ---- Rows ----------------------------------------------------------------------------------

TXLSMMURowHeader* TXLSCellMMU::FindRow(int32_t ARow) {
  // Null means that the row has no header. The low eight bits of the row pick its vector within a
  // block of 256 rows: row 300 is vector 44 of block 1.
  if (!SelectBlock(ARow)) return nullptr;
  return reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(ARow & 0xFF));
}

// Works for a new row and for an existing one. An existing header is reset to the defaults and
// gets the new style, while the cells of the row are not touched.
TXLSMMURowHeader* TXLSCellMMU::AddRow(int32_t ARow, int32_t AStyle) {
  CheckCell(0, ARow);
  // Taken before the old style is given back below, so that setting a row to the style it already
  // has does not let go of that style in between.
  UseStyle(AStyle);
  // The use is given back when the row cannot be made (dismissed once it
  // is, as in PutItem).
  auto undoUse = OnScopeExit([&] { FreeStyleQuietly(AStyle); });
  SelectBlockForWrite(ARow);
  uint8_t* p = FBlockManager->GetItemsHeader(ARow & 0xFF);
  // -1 marks a row that had no header, and so no old style to give back.
  int32_t old = -1;
  if (p)
    old = reinterpret_cast<TXLSMMURowHeader*>(p)->Style();
  else
    p = FBlockManager->NewVector(ARow & 0xFF);
  // From here on the row holds the use, so leaving the method must no longer return it.
  undoUse.Dismiss();
  auto* hdr = reinterpret_cast<TXLSMMURowHeader*>(p);
  *hdr = FDefaultRowHdr;
  hdr->SetStyle(static_cast<uint16_t>(AStyle));
  if (old >= 0) FreeStyle(old);
  if (FDebug.DebugSave()) FDebug.Journal("Row", {ARow, AStyle});
  return hdr;
}

int32_t TXLSCellMMU::GetRowStyle(int32_t ARow) {
  const TXLSMMURowHeader* hdr = FindRow(ARow);
  return hdr ? hdr->Style() : 0;
}

// Rows that still hold cells keep their vector and get a default header; rows without cells lose
// the vector as well.
void TXLSCellMMU::ClearRowHeaders(int32_t ARow1, int32_t ARow2) {
  ARow1 = std::max(ARow1, 0);
  // The blocks bound the loop, so a caller may pass the last row of the sheet. With no blocks the
  // bound is -1 and the loop does not run.
  ARow2 = std::min<int64_t>(ARow2, static_cast<int64_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1);
  for (int32_t r = ARow1; r <= ARow2; ++r) {
    TXLSMMURowHeader* hdr = FindRow(r);
    if (!hdr) {
      // Moves to the last row of the block, and the loop's increment then enters the next one: 256
      // becomes 511, then 512.
      if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) r |= 0xFF;  // the whole block is empty
      continue;
    }
    const int32_t old = hdr->Style();
    // GetVector comes first because the item count takes no row: it is asked of the vector just
    // selected.
    if (FBlockManager->GetVector(r & 0xFF) && FBlockManager->_VectorItemsCount() == 0) {
      FBlockManager->FreeVector(r & 0xFF);
    } else {
      UseStyle(0);
      *hdr = FDefaultRowHdr;
    }
    // The style was read into a local above, since by now the header is either gone or
    // overwritten.
    FreeStyle(old);
  }
  DropEmptyTrailingBlocks();
  // The store is left with at least one slot for a block, even when no row remains.
  if (FBlocks.empty()) FBlocks.resize(1);
}

// Copies headers only, never cells. A row without a header in the source resets an existing
// destination header to the defaults. Style numbers are taken over unchanged, so both stores must
// number their styles alike.
void TXLSCellMMU::CopyRowHeaders(TXLSCellMMU& ASrcMMU, int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
  if (ARow2 < ARow1) return;
  // 64 bits, so that neither the difference nor the sum below can overflow before the range check.
  const int64_t delta = int64_t{ADestRow} - ARow1;
  const auto copyOne = [&](int32_t r) {
    const int64_t d = r + delta;
    if (r < 0 || r > XLS_MAXROW || d < 0 || d > XLS_MAXROW) return;
    const int32_t dest = static_cast<int32_t>(d);
    // A copy by value, because the lookup and AddRow below work on block memory that may be the
    // same store's.
    TXLSMMURowHeader src{};
    const TXLSMMURowHeader* s = ASrcMMU.FindRow(r);
    if (s) src = *s;
    TXLSMMURowHeader* dst = FindRow(dest);
    if (s) {
      UseStyle(src.Style());
      if (!dst) {
        // The source style was already counted for this store; if the row cannot be added, that
        // use has to go back.
        auto releaseStyle = OnScopeFailure([&] { FreeStyle(src.Style()); });
        // Added with style 0, which counts one use of it. That use is the old style freed below,
        // once the source header is in place.
        dst = AddRow(dest, 0);
      }
      const int32_t old = dst->Style();
      *dst = src;
      FreeStyle(old);
    } else if (dst) {
      UseStyle(0);
      const int32_t old = dst->Style();
      *dst = FDefaultRowHdr;
      FreeStyle(old);
    }
  };
  // Overlapping ranges of one store copy from the far end first.
  if (&ASrcMMU == this && delta > 0)
    for (int32_t r = ARow2; r >= ARow1; --r) copyOne(r);
  else
    for (int32_t r = ARow1; r <= ARow2; ++r) copyOne(r);
}

void TXLSCellMMU::CalcRowDimensions(int32_t ARow, int32_t& ACol1, int32_t& ACol2) {
  ACol1 = ACol2 = -1;
  if (!SelectBlock(ARow)) return;
  int32_t minV, maxV, minI, maxI;
  FBlockManager->CalcDimensions(minV, maxV, minI, maxI);
  // 0x7FFFFFFF is a minimum that met no item; the column then stays -1.
  if (minI != 0x7FFFFFFF) ACol1 = minI;
  if (maxI >= 0) ACol2 = maxI;
}

// ---- Sheet-wide edits --------------------------------------------------------------------

void TXLSCellMMU::DeleteCell(int32_t ACol, int32_t ARow) {
  // Also selects the row's block, on which the calls below rely.
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data) return;
  const int32_t vec = ARow & 0xFF;
  // The header's style, the cell's style and its string are all read before FreeMem, as they lie
  // in the memory it changes.
  const int32_t header = reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(vec))->Style();
  const TXLSCellItemView v = View(cell);
  const int32_t style = v.Style();
  const int32_t string =
      !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32) ? static_cast<int32_t>(v.StringIndex()) : -1;
  FBlockManager->FreeMem(vec, ACol);
  FreeStyle(style);
  if (string >= 0) FSST->ReleaseString(string);
  // The vector can vanish together with its last cell. Its header then no longer holds a style, so
  // that use is returned too.
  if (!FBlockManager->GetItemsHeader(vec)) FreeStyle(header);
  if (FDebug.DebugSave()) FDebug.Journal("Delete", {ACol, ARow});
}

// Works on the block the caller has set in FBlockManager. For each row it first notes what the
// cells in the range use, then frees them in one go, and only then gives back the styles and
// strings.
void TXLSCellMMU::FreeColumnsOfBlock(int32_t ACol1, int32_t ACol2) {
  struct TUses {
    int32_t Style, String;
  };
  std::vector<TUses> uses;
  for (int32_t vec = 0; vec < XLS_MMU_BLOCKROWS; ++vec) {
    if (!FBlockManager->GetVector(vec)) continue;
    uses.clear();
    const int32_t header = reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(vec))->Style();
    int32_t col = ACol1;
    uint8_t xl = 0;
    // GetNextItem moves col on to the next cell that exists, so gaps cost no steps; the increment
    // at the end keeps it from finding the same cell again.
    while (uint8_t* p = FBlockManager->GetNextItem(col, xl)) {
      if (col > ACol2) break;
      const TXLSCellItemView v(TXLSCellItem{xl, p, 0}, 0);
      const bool str = !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32);
      uses.push_back({v.Style(), str ? static_cast<int32_t>(v.StringIndex()) : -1});
      ++col;
    }
    if (uses.empty()) continue;
    // Makes vec the current vector: the call below names only columns, so the row comes from here.
    FBlockManager->GetVector(vec);
    FBlockManager->VectManager().FreeMem(ACol1, ACol2);
    for (const TUses& u : uses) {
      FreeStyle(u.Style);
      if (u.String >= 0) FSST->ReleaseString(u.String);
    }
    if (!FBlockManager->GetItemsHeader(vec)) FreeStyle(header);
  }
}

void TXLSCellMMU::InsertColumns(int32_t ACol, int32_t ACount) {
  if (ACol < 0 || ACol > XLS_MAXCOL || ACount < 1) return;
  // The first column that would be pushed off the sheet. Inserting 2 columns loses the last two,
  // unless ACol lies beyond that point; then everything from ACol on is lost.
  const int32_t firstLost = static_cast<int32_t>(std::max<int64_t>(ACol, int64_t{XLS_MAXCOL} + 1 - ACount));
  for (auto& block : FBlocks) {
    if (!block || block->MemSize == 0) continue;
    FBlockManager->SetBlock(block.get());
    FreeColumnsOfBlock(firstLost, XLS_MAXCOL);
    // When firstLost equals ACol, nothing is left to the right of the gap, so there is nothing to
    // shift.
    if (firstLost > ACol) FBlockManager->InsertEmptyAll(ACol, ACount);
  }
}

void TXLSCellMMU::DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2) {
  if (ACol1 < 0 || ACol1 > XLS_MAXCOL || ACol2 < 0 || ACol2 > XLS_MAXCOL || ACol2 < ACol1) return;
  for (auto& block : FBlocks) {
    if (!block || block->MemSize == 0) continue;
    FBlockManager->SetBlock(block.get());
    // The range must be emptied first, since the shift gives no styles or strings back. Deleting
    // columns 2 to 4 then moves column 5 to 2.
    FreeColumnsOfBlock(ACol1, ACol2);
    if (ACol2 < XLS_MAXCOL) FBlockManager->MoveMemAll(ACol2 + 1, ACol1);
  }
}

// Frees a row with its header and cells and returns all their styles and strings. Empty blocks
// stay in place, so the callers tidy up after their loops.
void TXLSCellMMU::DeleteRowVector(int32_t ARow) {
  if (!SelectBlock(ARow)) return;
  const int32_t vec = ARow & 0xFF;
  uint8_t* hdr = FBlockManager->GetItemsHeader(vec);
  if (!hdr) return;
  std::vector<std::pair<int32_t, int32_t>> uses;
  // The header uses a style but no string, hence the -1.
  uses.emplace_back(reinterpret_cast<TXLSMMURowHeader*>(hdr)->Style(), -1);
  FBlockManager->GetVector(vec);
  int32_t col = 0;
  uint8_t xl = 0;
  while (uint8_t* p = FBlockManager->GetNextItem(col, xl)) {
    const TXLSCellItemView v(TXLSCellItem{xl, p, 0}, 0);
    const bool str = !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32);
    uses.emplace_back(v.Style(), str ? static_cast<int32_t>(v.StringIndex()) : -1);
    ++col;
  }
  FBlockManager->FreeVector(vec);
  for (const auto& [style, string] : uses) {
    FreeStyle(style);
    if (string >= 0) FSST->ReleaseString(string);
  }
}

// Moves the bytes of a row without touching any use count, as the uses travel with them. The
// destination must therefore own nothing any more: whatever is still there goes without its styles
// and strings being returned.
void TXLSCellMMU::MoveRowVector(int32_t ASrcRow, int32_t ADestRow) {
  const size_t sb = static_cast<size_t>(ASrcRow >> kBlockShift);
  const size_t db = static_cast<size_t>(ADestRow >> kBlockShift);
  TXLSMMUBlock* src = sb < FBlocks.size() ? FBlocks[sb].get() : nullptr;
  TXLSMMUBlock* dst = db < FBlocks.size() ? FBlocks[db].get() : nullptr;
  // A negative offset marks a row without a vector.
  const bool srcHas = src && src->VectorsOffs[static_cast<size_t>(ASrcRow & 0xFF)] >= 0;
  const bool dstHas = dst && dst->VectorsOffs[static_cast<size_t>(ADestRow & 0xFF)] >= 0;
  if (!srcHas && !dstHas) return;
  if (sb == db) {
    FBlockManager->SetBlock(src);
    FBlockManager->MoveVector(ASrcRow & 0xFF, ADestRow & 0xFF);
    return;
  }
  // An empty source must leave an empty destination, so what is there is freed.
  if (!srcHas) {
    FBlockManager->SetBlock(dst);
    FBlockManager->FreeVector(ADestRow & 0xFF);
    return;
  }
  FBlockManager->SetBlock(src);
  // Only one block can be set at a time, so a row that changes blocks goes through a buffer. Row
  // 256 moved to 255, for instance, leaves block 1 for block 0.
  const std::vector<uint8_t> copy = FBlockManager->CopyVector(ASrcRow & 0xFF);
  SelectBlockForWrite(ADestRow);
  FBlockManager->InsertVector(ADestRow & 0xFF, copy.data());
  FBlockManager->SetBlock(src);
  FBlockManager->FreeVector(ASrcRow & 0xFF);
}

int32_t TXLSCellMMU::NextRowWithVector(int32_t ARow) {
  for (int64_t r = std::max(ARow, 0); r <= XLS_MAXROW;) {
    const size_t b = static_cast<size_t>(r >> kBlockShift);
    if (b >= FBlocks.size()) break;
    const TXLSMMUBlock* block = FBlocks[b].get();
    if (block && block->MemSize > 0)
      for (int32_t v = static_cast<int32_t>(r & 0xFF); v < XLS_MMU_BLOCKROWS; ++v)
        if (block->VectorsOffs[static_cast<size_t>(v)] >= 0) return static_cast<int32_t>(b) * XLS_MMU_BLOCKROWS + v;
    // On to the first row of the next block, so that the search starts at vector 0 there; only the
    // first block is entered in the middle.
    r = static_cast<int64_t>(b + 1) * XLS_MMU_BLOCKROWS;
  }
  return -1;
}

// The search includes ACol itself, so a walk over the row goes on from the found column plus one.
int32_t TXLSCellMMU::NextCellInRow(int32_t ARow, int32_t ACol) {
  if (ACol < 0 || ACol > XLS_MAXCOL || !SelectBlock(ARow) || !FBlockManager->GetVector(ARow & 0xFF)) return -1;
  int32_t col = ACol;
  uint8_t xl = 0;
  if (!FBlockManager->GetNextItem(col, xl)) return -1;
  return col;
}

// As NextCellInRow, but hands out the cell too and moves ACol to its column. A null Data means
// that no cell follows.
TXLSCellItem TXLSCellMMU::NextCellItemInRow(int32_t ARow, int32_t& ACol) {
  TXLSCellItem cell;
  if (ACol < 0 || ACol > XLS_MAXCOL || !SelectBlock(ARow) || !FBlockManager->GetVector(ARow & 0xFF)) return cell;
  uint8_t xl = 0;
  cell.Data = FBlockManager->GetNextItem(ACol, xl);
  if (cell.Data) {
    cell.XLate = xl;
    cell.Generation = Generation();
  }
  return cell;
}

int32_t TXLSCellMMU::LastRowWithVector() {
  for (size_t b = FBlocks.size(); b-- > 0;) {
    const TXLSMMUBlock* block = FBlocks[b].get();
    if (!block || block->MemSize == 0) continue;
    for (int32_t v = XLS_MMU_BLOCKROWS - 1; v >= 0; --v)
      if (block->VectorsOffs[static_cast<size_t>(v)] >= 0) return static_cast<int32_t>(b) * XLS_MMU_BLOCKROWS + v;
  }
  return -1;
}

void TXLSCellMMU::InsertRows(int32_t ARow, int32_t ACount) {
  if (ARow < 0 || ARow > XLS_MAXROW || ACount < 1) return;
  const int32_t last = LastRowWithVector();
  // Below the last used row there is nothing to move.
  if (ARow > last) return;
  // Rows pushed past the last row are deleted with what they hold.
  const int32_t firstLost = static_cast<int32_t>(std::max<int64_t>(ARow, int64_t{XLS_MAXROW} + 1 - ACount));
  for (int32_t r = firstLost; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    DeleteRowVector(r);
  }
  const int32_t lastKept = std::min(last, firstLost - 1);
  // All rows from ARow on were pushed off the sheet, so only the blocks need tidying.
  if (lastKept < ARow) {
    DropEmptyTrailingBlocks();
    if (FBlocks.empty()) FBlocks.resize(1);
    return;
  }
  // Makes room for the highest target row. It stays on the sheet, as lastKept is at most
  // XLS_MAXROW - ACount.
  EnsureBlocks(((lastKept + ACount) >> kBlockShift) + 1);
  // From the bottom up, so that each target is already free: inserting 3 rows at 10 with 12 as the
  // last moves 12 to 15, 11 to 14, then 10 to 13.
  for (int32_t r = lastKept; r >= ARow; --r) {
    const TXLSMMUBlock* block = FBlocks[static_cast<size_t>(r >> kBlockShift)].get();
    if (!block)
      r &= ~0xFF;  // on to the last row of the block before
    else if (block->VectorsOffs[static_cast<size_t>(r & 0xFF)] >= 0)
      MoveRowVector(r, r + ACount);
  }
  // The manager must let go of its block before the loop below may delete it.
  FBlockManager->SetBlock(nullptr);
  for (auto& block : FBlocks)
    if (block && block->MemSize == 0) block.reset();
}

void TXLSCellMMU::DeleteRows(int32_t ARow1, int32_t ARow2) {
  if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1 || FBlocks.empty()) return;
  const int32_t last = std::min<int32_t>(ARow2, static_cast<int32_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1);
  for (int32_t r = ARow1; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    DeleteRowVector(r);
  }
  DropEmptyTrailingBlocks();
}

void TXLSCellMMU::DeleteAndShiftRows(int32_t ARow1, int32_t ARow2) {
  if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1 || FBlocks.empty()) return;
  // Gives back the styles and strings of the range, which MoveRowVector would not do.
  DeleteRows(ARow1, ARow2);
  const int32_t count = ARow2 - ARow1 + 1;
  // Read after DeleteRows, which may have dropped blocks at the end.
  const int32_t last = static_cast<int32_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1;
  // From the top down, so that each target was deleted or moved away before: deleting rows 3 and 4
  // moves 5 to 3, 6 to 4, then 7 to 5.
  for (int32_t r = ARow2 + 1; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    MoveRowVector(r, r - count);
  }
  DropEmptyTrailingBlocks();
}

// Sets FDimension and returns true when the sheet has no cells. Rows with only a header widen the
// row range, but cannot make a sheet without cells count as used.
bool TXLSCellMMU::CalcDimensions() {
  FDimension = TXLSCellArea();
  if (FBlocks.empty()) return true;
  int64_t col1 = 0x7FFFFFFF, row1 = 0x7FFFFFFF;
  // A very low start value, so that any real column or row replaces it; a col2 still negative at
  // the end means that no cell was found.
  int64_t col2 = static_cast<int32_t>(0x80000002u), row2 = static_cast<int32_t>(0x80000002u);
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (!FBlocks[b] || FBlocks[b]->MemSize == 0) continue;
    FBlockManager->SetBlock(FBlocks[b].get());
    int32_t minV, maxV, minI, maxI;
    FBlockManager->CalcDimensions(minV, maxV, minI, maxI);
    const int64_t base = static_cast<int64_t>(b) * XLS_MMU_BLOCKROWS;
    row1 = std::min(row1, base + minV);
    row2 = std::max(row2, base + maxV);
    if (minI >= 0) col1 = std::min<int64_t>(col1, minI);
    col2 = std::max<int64_t>(col2, maxI);
  }
  if (col1 > XLS_MAXCOL + 1 || col2 > XLS_MAXCOL + 1 || row1 > XLS_MAXROW + 1 || row2 > XLS_MAXROW + 1 || col2 < 0) {
    FDimension = {0, 0, 0, 0};
    return true;
  }
  FDimension.Col1 = static_cast<int32_t>(col1);
  FDimension.Row1 = static_cast<int32_t>(row1);
  FDimension.Col2 = static_cast<int32_t>(col2);
  FDimension.Row2 = static_cast<int32_t>(row2);
  return false;
}

}  // namespace xls
