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
#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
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

  // The whole rectangle in one call, in place of Next: each plain number
  // cell with a finite number goes to ANumber(double); each other cell but
  // a blank one to AOther(), with the walk standing on it (Col, Row, Item),
  // which answers false to end the walk. A run of items of one kind is read
  // in one loop, so a column of numbers costs a row's vector and a load
  // per cell. False when AOther ended the walk.
  template <class TNumber, class TOther>
  bool ForEachCell(TNumber&& ANumber, TOther&& AOther);
  // The whole rectangle in one call, in place of Next: AEach() for each
  // extended item (a formula, or a cell holding more than its value), with
  // the walk standing on it (Col, Row, Item); it answers false to end the
  // walk. Runs of plain items are passed over whole, so finding the
  // formulas among a sheet of constants costs a load per run. False when
  // AEach ended the walk.
  template <class TEach>
  bool ForEachExtended(TEach&& AEach);

private:
  // One run of a row: its first position, its items (an extended item: its
  // size field), their count, size (0 for an extended item) and XLate.
  struct TRun {
    int32_t First = 0;
    int32_t Count = 0;
    int32_t Size = 0;
    uint8_t XLate = 0;
    uint8_t* Items = nullptr;
  };
  // Reads the run at ARun (position APos) of a row, gaps skipped, and moves
  // both past it; false when the row ends before position AEnd.
  static bool ReadRun(const TXLSMMUBlockManager& AManager, uint8_t*& ARun, int32_t& APos, int32_t AEnd,
                      TRun& ARunRead);
  // The item of a row at position ACol, which must lie below the positions
  // the row covers (ARun: the row's first run): its address (an extended
  // item: its size field), XLate and size (0 for an extended item); null
  // when no item stands there.
  static uint8_t* ItemAt(const TXLSMMUBlockManager& AManager, uint8_t* ARun, int32_t ACol, uint8_t& AXLate,
                         int32_t& ASize);
  // Calls AVisit(row, first run, positions covered) for each row vector
  // from row ARow to the last row, in order, until it answers false; false
  // then.
  template <class TVisit>
  bool ForEachRowFrom(int32_t ARow, TVisit&& AVisit) const;
  // The next cell after the current run's items: the runs left in the
  // row, then the rows left.
  bool Advance();
  // Moves to the next row that has a vector; false after the last row.
  bool NextRow();
  // Stands a walk in one call on an item it hands over (Col, Row, Item).
  void StandOn(int32_t ARow, int32_t ACol, uint8_t* AData, uint8_t AXLate, int32_t ASize) {
    FRow = ARow;
    FCol = ACol;
    FData = AData;
    FXLate = AXLate;
    FSize = ASize;
    FLeft = 0;
  }
  // Ends a walk in one call: at the end of the rectangle when it went
  // through, on the last item handed over otherwise; answers ACompleted.
  bool EndWalk(bool ACompleted) {
    if (ACompleted) FRow = FRow2;
    FRun = nullptr;
    return ACompleted;
  }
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

template <class TVisit>
inline bool TXLSCellAreaWalk::ForEachRowFrom(int32_t ARow, TVisit&& AVisit) const {
  const std::vector<std::unique_ptr<TXLSMMUBlock>>& blocks = FCells.FBlocks;
  for (int32_t r = ARow; r <= FRow2;) {
    const size_t b = static_cast<size_t>(r) >> TXLSCellMMU::kBlockShift;
    if (b >= blocks.size()) break;
    const TXLSMMUBlock* block = blocks[b].get();
    const int32_t last = std::min(static_cast<int32_t>((b + 1) << TXLSCellMMU::kBlockShift) - 1, FRow2);
    if (block && block->MemSize > 0)
      for (; r <= last; ++r) {
        const int32_t offs = block->VectorsOffs[static_cast<size_t>(r & (XLS_MMU_BLOCKROWS - 1))];
        if (offs < 0) continue;
        uint8_t* vector = block->Memory + offs;
        if (!AVisit(r, vector + XLS_MMU_VECTHDR + FItemsHeader, static_cast<int32_t>(LoadLE16(vector)))) return false;
      }
    r = last + 1;
  }
  return true;
}

inline bool TXLSCellAreaWalk::NextRow() {
  FRun = nullptr;
  const bool found = !ForEachRowFrom(FRow + 1, [this](int32_t ARow, uint8_t* ARun, int32_t ARowEnd) {
    FRow = ARow;
    FRun = ARun;
    FRowEnd = ARowEnd;
    FRunPos = 0;
    FLeft = 0;
    return false;
  });
  if (!found) FRow = FRow2;
  return found;
}

inline bool TXLSCellAreaWalk::ReadRun(const TXLSMMUBlockManager& AManager, uint8_t*& ARun, int32_t& APos,
                                      int32_t AEnd, TRun& ARunRead) {
  while (APos <= AEnd) {
    const uint8_t count = ARun[0];
    if (count & 0x80) {  // a gap
      APos += count & 0x7F;
      ++ARun;
      continue;
    }
    if (count == 0) return false;  // no run covers nothing: the row ends here
    ARunRead.XLate = ARun[1];
    ARunRead.First = APos;
    ARunRead.Items = ARun + 2;
    if (ARunRead.XLate & XLS_XLATE_EXTENDED) {  // one item with its own size
      // The item's address is its size field, behind the run's two bytes.
      ARunRead.Count = 1;
      ARunRead.Size = 0;
      ARun += 4 + LoadLE16(ARunRead.Items);
    } else {
      ARunRead.Count = count;
      ARunRead.Size = AManager.XLateSize(ARunRead.XLate);
      ARun = ARunRead.Items + static_cast<size_t>(count) * static_cast<size_t>(ARunRead.Size);
    }
    APos += ARunRead.Count;
    return true;
  }
  return false;
}

inline uint8_t* TXLSCellAreaWalk::ItemAt(const TXLSMMUBlockManager& AManager, uint8_t* ARun, int32_t ACol,
                                         uint8_t& AXLate, int32_t& ASize) {
  // The runs up to the column, read as every walk reads them; the last one
  // read covers the column unless a gap or the row's end came first.
  int32_t pos = 0;
  TRun run;
  while (ReadRun(AManager, ARun, pos, ACol, run))
    if (pos > ACol) {
      AXLate = run.XLate;
      ASize = run.Size;
      return run.Items + static_cast<size_t>(ACol - run.First) * static_cast<size_t>(run.Size);
    }
  return nullptr;
}

inline bool TXLSCellAreaWalk::ScanRow() {
  const int32_t end = std::min(FRowEnd - 1, FCol2);
  TRun run;
  while (ReadRun(*FCells.FBlockManager, FRun, FRunPos, end, run)) {
    const int32_t lastPos = FRunPos - 1;
    if (lastPos < FCol1) continue;
    const int32_t at = std::max(run.First, FCol1);
    FData = run.Items + static_cast<size_t>(at - run.First) * static_cast<size_t>(run.Size);
    FXLate = run.XLate;
    FSize = run.Size;
    FCol = at;
    FLeft = lastPos - at;
    return true;
  }
  FLeft = 0;
  return false;
}

template <class TNumber, class TOther>
bool TXLSCellAreaWalk::ForEachCell(TNumber&& ANumber, TOther&& AOther) {
  // Everything the loop reads is held in locals: the walk's own members
  // are written only when a cell is handed to AOther.
  const TXLSMMUBlockManager& manager = *FCells.FBlockManager;
  const int32_t col1 = FCol1, col2 = FCol2;
  const auto number = [&ANumber](int32_t ACol, int32_t ARow, double AValue) {
    if constexpr (std::is_invocable_v<TNumber&, int32_t, int32_t, double>)
      ANumber(ACol, ARow, AValue);
    else
      ANumber(AValue);
  };
  // One item: a plain number to ANumber, a blank passed over, any other
  // cell to AOther; false when AOther ended the walk.
  const auto visit = [&](int32_t ARow, int32_t ACol, uint8_t* AData, uint8_t AXLate, int32_t ASize) {
    const bool plain = !(AXLate & XLS_XLATE_EXTENDED);
    if (plain) {
      const uint8_t code = AXLate & XLS_XLATE_CODE;
      double value = 0.0;
      if (XLSStoredNumber(code, AData + ((AXLate & XLS_XLATE_XF) ? 2 : 0), value) && std::isfinite(value)) {
        number(ACol, ARow, value);
        return true;
      }
      if (code == xccBlank) return true;
    }
    StandOn(ARow, ACol, AData, AXLate, ASize);
    return static_cast<bool>(AOther());
  };
  if (col1 == col2) {
    // A column: one item per row at most, found straight from the row's
    // runs.
    const bool completed = ForEachRowFrom(FRow + 1, [&](int32_t ARow, uint8_t* ARun, int32_t ARowEnd) {
      if (col1 >= ARowEnd) return true;
      uint8_t xlate = 0;
      int32_t size = 0;
      uint8_t* data = ItemAt(manager, ARun, col1, xlate, size);
      return !data || visit(ARow, col1, data, xlate, size);
    });
    return EndWalk(completed);
  }
  const bool completed = ForEachRowFrom(FRow + 1, [&](int32_t ARow, uint8_t* ARun, int32_t ARowEnd) {
    int32_t pos = 0;
    const int32_t end = std::min(ARowEnd - 1, col2);
    TRun run;
    while (ReadRun(manager, ARun, pos, end, run)) {
      const int32_t stop = std::min(pos - 1, col2);
      if (stop < col1) continue;
      const uint8_t xlate = run.XLate;
      const bool plain = !(xlate & XLS_XLATE_EXTENDED);
      const uint8_t code = xlate & XLS_XLATE_CODE;
      if (plain && code == xccBlank) continue;
      const size_t valueOffs = plain && (xlate & XLS_XLATE_XF) ? 2 : 0;
      int32_t col = std::max(run.First, col1);
      uint8_t* data = run.Items + static_cast<size_t>(col - run.First) * static_cast<size_t>(run.Size);
      for (; col <= stop; ++col, data += run.Size) {
        double value = 0.0;
        if (plain && XLSStoredNumber(code, data + valueOffs, value) && std::isfinite(value)) {
          number(col, ARow, value);
          continue;
        }
        StandOn(ARow, col, data, xlate, run.Size);
        if (!AOther()) return false;
      }
    }
    return true;
  });
  return EndWalk(completed);
}

template <class TEach>
bool TXLSCellAreaWalk::ForEachExtended(TEach&& AEach) {
  const TXLSMMUBlockManager& manager = *FCells.FBlockManager;
  const int32_t col1 = FCol1, col2 = FCol2;
  const bool completed = ForEachRowFrom(FRow + 1, [&](int32_t ARow, uint8_t* ARun, int32_t ARowEnd) {
    int32_t pos = 0;
    const int32_t end = std::min(ARowEnd - 1, col2);
    TRun run;
    while (ReadRun(manager, ARun, pos, end, run)) {
      // An extended item stands alone in its run.
      if (!(run.XLate & XLS_XLATE_EXTENDED) || run.First < col1 || run.First > col2) continue;
      StandOn(ARow, run.First, run.Items, run.XLate, run.Size);
      if (!AEach()) return false;
    }
    return true;
  });
  return EndWalk(completed);
}

}  // namespace xls
