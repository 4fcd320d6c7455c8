// The shared-formula masters and array-formula areas of the sheet being read.

#include "workbook/xlsx/XLSReadXLSXSharedFormulas.h"

#include <algorithm>

namespace xls {

void TXLSSharedFormulaList::Insert(uint32_t ASi, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                                   int32_t APtgsSize, const TXLSCellArea& AApplyArea) {
  auto item = std::make_unique<TXLSSharedFormula>();
  item->FCol = ACol;
  item->FRow = ARow;
  item->FApplyArea = AApplyArea;
  if (APtgs && APtgsSize > 0) item->FPtgs.assign(APtgs, APtgs + APtgsSize);
  FItems[ASi] = std::move(item);
}

TXLSSharedFormula* TXLSSharedFormulaList::Items(uint32_t ASi) const {
  const auto at = FItems.find(ASi);
  return at == FItems.end() ? nullptr : at->second.get();
}

void TXLSArrayFormulaAreas::Clear() {
  FItems.clear();
  FMinRow2 = INT32_MAX;
}

void TXLSArrayFormulaAreas::DropBefore(int32_t ARow) {
  if (ARow <= FMinRow2) return;
  std::erase_if(FItems, [ARow](const TItem& AItem) { return AItem.Area.Row2 < ARow; });
  FMinRow2 = INT32_MAX;
  for (const TItem& item : FItems) FMinRow2 = std::min(FMinRow2, item.Area.Row2);
}

bool TXLSArrayFormulaAreas::Add(const TXLSCellArea& AArea, int32_t AMasterCol, int32_t AMasterRow, int32_t AKind) {
  // The master lies inside its area, so every area kept spans the row being
  // read and their columns never overlap.
  if (AMasterCol < AArea.Col1 || AMasterCol > AArea.Col2 || AMasterRow < AArea.Row1 || AMasterRow > AArea.Row2)
    return false;
  DropBefore(AMasterRow);
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), AArea.Col1,
                                   [](const TItem& AItem, int32_t ACol) { return AItem.Area.Col2 < ACol; });
  if (at != FItems.end() && at->Area.Col1 <= AArea.Col2) return false;
  FItems.insert(at, TItem{AArea, AMasterCol, AMasterRow, AKind});
  FMinRow2 = std::min(FMinRow2, AArea.Row2);
  return true;
}

const TXLSArrayFormulaAreas::TItem* TXLSArrayFormulaAreas::Find(int32_t ACol, int32_t ARow) {
  if (FItems.empty()) return nullptr;
  DropBefore(ARow);
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), ACol,
                                   [](const TItem& AItem, int32_t C) { return AItem.Area.Col2 < C; });
  if (at == FItems.end() || at->Area.Col1 > ACol || at->Area.Row1 > ARow || at->Area.Row2 < ARow) return nullptr;
  return &*at;
}

}  // namespace xls
