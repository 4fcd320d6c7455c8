#pragma once
// The formulas of a sheet's cells as an object on the sheet's grid: when
// rows or columns of any sheet are inserted or deleted, their references
// follow, and on the edited sheet the arrays' areas and their cells' links
// to the first cell follow the lines too. A copy or move of cells carries
// its own formulas (the block operation changes those cells itself); the
// references of every sheet's formulas to the tables a move takes along
// follow the tables.
//
// Also the walks over a sheet's formula cells that the block operations
// share with it.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSCellTypes.h"

namespace xls {

class TXLSCellMMU;
class TXLSFormulaHandler;
struct TXLSCellItem;
class TXLSWorksheet;

class TXLSCellFormulas : public TSheetObject {
public:
  // Registers on the sheet's model object list, after the objects that
  // formulas may read.
  explicit TXLSCellFormulas(TXLSWorksheet& ASheet);

  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  // The references to tables of sheet ASheet that a move of cells there
  // took along.
  void FollowTablesMoved(TXLSFormulaHandler& AHandler, int32_t ASheet, const TBlockCopyEdit& AMove);

  TXLSWorksheet& FSheet;
};

// Code that only stands for another cell's formula (a cell of an array or
// of a data table).
bool BlockIsPseudoCode(const uint8_t* APtgs, int32_t ASize);

inline bool BlockIsArrayChild(TXLSCellFormulaType AType) {
  return AType == xcftArrayChild || AType == xcftArrayChild97 || AType == xcftDataTableChild;
}

// A cell of an array formula (or a data table) after its array moved: the
// first cell's area, or another cell's link to the first cell, with each
// corner mapped by AMap (a cell position, in place). Answers the cell found
// again; other formula cells are left as they are.
TXLSCellItem BlockRelinkArray(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, TXLSCellItem ACell,
                              const std::function<void(int32_t& ACol, int32_t& ARow)>& AMap);

// The positions of the formula cells of a store.
std::vector<std::pair<int32_t, int32_t>> BlockFormulaCells(TXLSCellMMU& ACells);

}  // namespace xls
