// The walk over the existing cells of a rectangle, block by block.

#include "workbook/model/XLSCellAreaWalk.h"

namespace xls {

TXLSCellAreaWalk::TXLSCellAreaWalk(TXLSCellMMU& ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
    : FCells(ACells),
      FCol1(std::max(ACol1, 0)),
      FCol2(std::min(ACol2, XLS_MAXCOL)),
      FRow2(std::min(ARow2, XLS_MAXROW)),
      FRow(std::max(ARow1, 0) - 1),
      FGeneration(ACells.Generation()),
      FItemsHeader(ACells.FBlockManager->ItemsHeaderSize()) {
  if (FCol1 > FCol2) FRow2 = -1;  // nothing to walk
}

}  // namespace xls
