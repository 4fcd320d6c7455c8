#pragma once
// Objects placed on a sheet by a list of areas (validations, conditional
// formats, and the rules a .xls read keeps) when a block of cells is copied
// or moved within the sheet. Their collections hold different item and area
// types, so the walk takes a collection through the small interface below.

#include <cstdint>
#include <vector>

#include "workbook/model/CellAreaEdits.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TAreaItemList {
public:
  virtual ~TAreaItemList() = default;

  virtual int32_t Count() const = 0;
  // The areas of item AIndex, in order; the first one's top-left cell is
  // the item's anchor, which its formula texts are written for.
  virtual std::vector<TXLSCellArea> ItemAreas(int32_t AIndex) const = 0;
  // The cells of AArea taken off item AIndex's areas.
  virtual void RemoveCells(int32_t AIndex, const TXLSCellArea& AArea) = 0;
  // Item AIndex's areas replaced by AAreas.
  virtual void SetItemAreas(int32_t AIndex, const std::vector<TXLSCellArea>& AAreas) = 0;
  // Appends a copy of item AIndex; answers the copy's index.
  virtual int32_t AddCopy(int32_t AIndex) = 0;
  // Whether item AIndex holds formula texts.
  virtual bool HasFormulas(int32_t AIndex) const = 0;
  // Item AIndex's anchor is no longer (AOldCol, AOldRow): its formula texts
  // follow. AMoved when the item is a part that went with the cells.
  virtual void Retext(int32_t AIndex, int32_t AOldCol, int32_t AOldRow, bool AMoved) = 0;
  virtual void Delete(int32_t AIndex) = 0;
};

// The parts of the items inside ASource are copied (or moved) by the
// distance, clipped to the grid. The cells they land on lose whatever items
// they had, as a pasted cell takes its source's; a move also takes the parts
// off the source. A moved part of an item that keeps other cells and holds
// formula texts becomes an item of its own (its texts then follow its own
// anchor); otherwise the item itself moves. Items left without areas go.
void TransferAreaItems(TAreaItemList& AList, const TXLSCellArea& ASource, int32_t ADeltaCol, int32_t ADeltaRow,
                       const TGridLimits& AGrid, bool AMove);

// The cells of AArea taken off every item; items left without areas go.
void DeleteAreaItems(TAreaItemList& AList, const TXLSCellArea& AArea);

}  // namespace xls
