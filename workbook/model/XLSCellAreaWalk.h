#pragma once
// A walk over the cells that exist in a rectangle of a cell store, row by
// row and column by column, that takes each block of rows once and reads
// each row's runs once, stepping from item to item inside a run. A range
// costs the cells it holds, not a search of its block, row and column per
// cell (FindCell), which is what functions over large ranges pay otherwise.
//
// The walk reads the store's memory directly: the store must not change
// while it runs (no store, delete or formula result written).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/LittleEndian.h"
#include "workbook/model/XLSCellItem.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TXLSCellAreaWalk {
public:
  // The rectangle ACol1..ACol2 x ARow1..ARow2 of ACells (parts outside the
  // sheet are left out). Next moves to its first cell.
  TXLSCellAreaWalk(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  // Moves to the next cell that exists (blank cells included); false at
  // the end.
  bool Next() {
    if (FLeft > 0 && FCol < FCol2) {
      --FLeft;
      ++FCol;
      FData += FSize;
      return true;
    }
    return Advance();
  }

  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  // The cell as a lookup answers it.
  TXLSCellItem Item() const { return TXLSCellItem{FXLate, FData, FGeneration}; }
  // The number of a plain number cell (not a formula); false for any other
  // cell. A stored infinity or NaN is answered as it is.
  bool Number(double& AValue) const {
    if (FXLate & XLS_XLATE_EXTENDED) return false;
    return XLSStoredNumber(FXLate & XLS_XLATE_CODE, FData + ((FXLate & XLS_XLATE_XF) ? 2 : 0), AValue);
  }
  // A blank cell: it exists (for its format) and holds nothing.
  bool IsBlank() const { return !(FXLate & XLS_XLATE_EXTENDED) && (FXLate & XLS_XLATE_CODE) == xccBlank; }

private:
  // The next cell after the current run's items: the runs left in the
  // row, then the rows left.
  bool Advance();
  // Moves to the next row that has a vector; false after the last row.
  bool NextRow();
  // Finds the first item of the current row at or after the run position
  // within the columns; false when the row has none left.
  bool ScanRow();

  TXLSCellMMU& FCells;
  int32_t FCol1, FCol2, FRow2;
  int32_t FRow;
  int32_t FCol = -1;
  // The current row's vector: the next run to read, its first position and
  // the positions the vector covers.
  uint8_t* FRun = nullptr;
  int32_t FRunPos = 0;
  int32_t FRowEnd = 0;
  // The current item, its code and size, and the items of its run after it.
  uint8_t* FData = nullptr;
  int32_t FXLate = 0;
  int32_t FSize = 0;
  int32_t FLeft = 0;
  uint32_t FGeneration = 0;
  int32_t FItemsHeader = 0;
};

// The steps from one run or row to the next, inline: a walk over a column
// takes them at every cell.

inline bool TXLSCellAreaWalk::Advance() {
  if (FRun && ScanRow()) return true;
  while (NextRow())
    if (ScanRow()) return true;
  FRun = nullptr;
  return false;
}

inline bool TXLSCellAreaWalk::NextRow() {
  FRun = nullptr;
  const std::vector<std::unique_ptr<TXLSMMUBlock>>& blocks = FCells.FBlocks;
  for (int32_t r = FRow + 1; r <= FRow2;) {
    const size_t b = static_cast<size_t>(r) >> TXLSCellMMU::kBlockShift;
    if (b >= blocks.size()) break;
    TXLSMMUBlock* block = blocks[b].get();
    const int32_t blockEnd = static_cast<int32_t>((b + 1) << TXLSCellMMU::kBlockShift) - 1;
    if (block && block->MemSize > 0) {
      const int32_t last = std::min(blockEnd, FRow2);
      for (; r <= last; ++r) {
        const int32_t offs = block->VectorsOffs[static_cast<size_t>(r & (XLS_MMU_BLOCKROWS - 1))];
        if (offs < 0) continue;
        uint8_t* vector = block->Memory + offs;
        FRow = r;
        FRowEnd = LoadLE16(vector);
        FRun = vector + XLS_MMU_VECTHDR + FItemsHeader;
        FRunPos = 0;
        FLeft = 0;
        return true;
      }
    }
    r = blockEnd + 1;
  }
  FRow = FRow2;
  return false;
}

inline bool TXLSCellAreaWalk::ScanRow() {
  const TXLSMMUBlockManager& manager = *FCells.FBlockManager;
  const int32_t end = std::min(FRowEnd - 1, FCol2);
  while (FRunPos <= end) {
    const uint8_t count = FRun[0];
    if (count & 0x80) {  // a gap
      FRunPos += count & 0x7F;
      ++FRun;
      continue;
    }
    if (count == 0) break;  // no run covers nothing: the row ends here
    const uint8_t xlate = FRun[1];
    const int32_t first = FRunPos;
    if (xlate & XLS_XLATE_EXTENDED) {  // one item with its own size
      // The item's address is its size field, behind the run's two bytes.
      uint8_t* item = FRun + 2;
      FRun += 4 + LoadLE16(item);
      ++FRunPos;
      if (first < FCol1) continue;
      FData = item;
      FXLate = xlate;
      FSize = 0;
      FCol = first;
      FLeft = 0;
      return true;
    }
    const int32_t size = manager.XLateSize(xlate);
    uint8_t* items = FRun + 2;
    FRun = items + static_cast<size_t>(count) * static_cast<size_t>(size);
    FRunPos += count;
    const int32_t lastPos = FRunPos - 1;
    if (lastPos < FCol1) continue;
    const int32_t at = std::max(first, FCol1);
    FData = items + static_cast<size_t>(at - first) * static_cast<size_t>(size);
    FXLate = xlate;
    FSize = size;
    FCol = at;
    FLeft = lastPos - at;
    return true;
  }
  FLeft = 0;
  return false;
}

}  // namespace xls
