#include "workbook/api/XLSRelCellsImpl.h"

#include "workbook/api/XLSWorksheet.h"

namespace xls {

std::unique_ptr<TXLSRelCells> TXLSRelCellsImpl::CreateNew() const {
  return std::make_unique<TXLSRelCellsImpl>(FSheet);
}

bool TXLSRelCellsImpl::GetAsBoolean(int32_t ACol, int32_t ARow) const {
  if (!FSheet) return false;
  const TXLSCellType type = FSheet->CellType(ACol, ARow);
  if (type != xctBoolean && type != xctBooleanFormula) return false;
  return FSheet->AsBoolean(ACol, ARow);
}

double TXLSRelCellsImpl::GetAsFloat(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->AsFloat(ACol, ARow) : 0;
}

std::u16string TXLSRelCellsImpl::GetAsString(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->AsString(ACol, ARow) : std::u16string();
}

TXc12CellError TXLSRelCellsImpl::GetAsError(int32_t ACol, int32_t ARow) const {
  if (!FSheet) return errUnknown;
  const TXLSCellType type = FSheet->CellType(ACol, ARow);
  if (type != xctError && type != xctErrorFormula) return errUnknown;
  return FSheet->AsError(ACol, ARow);
}

bool TXLSRelCellsImpl::GetAsBlank(int32_t ACol, int32_t ARow) const {
  return FSheet && FSheet->AsBlank(ACol, ARow);
}

bool TXLSRelCellsImpl::GetAsEmpty(int32_t ACol, int32_t ARow) const {
  return !FSheet || FSheet->AsEmpty(ACol, ARow);
}

std::u16string TXLSRelCellsImpl::GetAsFmtString(int32_t ACol, int32_t ARow) const {
  if (!FSheet) return {};
  try {
    return FSheet->AsFmtString(ACol, ARow);
  } catch (const EXLSException&) {
    return FSheet->AsString(ACol, ARow);
  }
}

std::unique_ptr<TXLSSharedItemsValue> TXLSRelCellsImpl::GetAsSharedItem(int32_t, int32_t) const { return nullptr; }

TXLSCellType TXLSRelCellsImpl::GetCellType(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->CellType(ACol, ARow) : xctNone;
}

bool TXLSRelCellsImpl::GetIsDateTime(int32_t ACol, int32_t ARow) const {
  return FSheet && FSheet->GetIsDateTime(ACol, ARow);
}

void TXLSRelCellsImpl::Extend(int32_t ACol, int32_t ARow) {
  if (FAutoExtend) IncludeCell(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
  if (!FSheet) return;
  FSheet->SetAsBoolean(ACol, ARow, AValue);
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
  if (!FSheet) return;
  FSheet->SetAsFloat(ACol, ARow, AValue);
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  if (!FSheet) return;
  FSheet->SetAsString(ACol, ARow, AValue);
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  if (!FSheet) return;
  FSheet->SetAsError(ACol, ARow, AValue);
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) {
  if (!FSheet || !AValue) return;
  FSheet->SetAsBlank(ACol, ARow);
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) {
  if (!FSheet) return;
  switch (AValue.Type_()) {
    case xsivtBoolean: FSheet->SetAsBoolean(ACol, ARow, AValue.AsBoolean()); break;
    case xsivtError: FSheet->SetAsError(ACol, ARow, AValue.AsError()); break;
    case xsivtBlank: FSheet->SetAsBlank(ACol, ARow); break;
    case xsivtNumeric: FSheet->SetAsFloat(ACol, ARow, AValue.AsNumeric()); break;
    case xsivtDate: FSheet->SetAsDateTime(ACol, ARow, AValue.AsDate()); break;
    case xsivtString: FSheet->SetAsString(ACol, ARow, AValue.AsString()); break;
  }
  Extend(ACol, ARow);
}

void TXLSRelCellsImpl::ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (!FSheet) return;
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (!ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) return;
  TXLSCellMMU& cells = FSheet->MMUCells();
  // Only the cells that exist are visited.
  std::vector<std::pair<int32_t, int32_t>> found;
  cells.BeginIterate(ARow1);
  while (cells.IterateNext() && cells.IterCellRow() <= ARow2)
    if (cells.IterCellCol() >= ACol1 && cells.IterCellCol() <= ACol2) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
  for (const auto& [col, row] : found) cells.DeleteCell(col, row);
}

void TXLSRelCellsImpl::AutoWidthCol(int32_t) {}

std::u16string TXLSRelCellsImpl::SheetName() const { return FSheet ? FSheet->Name() : std::u16string(); }

int32_t TXLSRelCellsImpl::SheetIndex() const { return FSheet ? FSheet->Index() : -1; }

void TXLSRelCellsImpl::BeginCommand() {}

void TXLSRelCellsImpl::ApplyCommand() {}

void TXLSRelCellsImpl::ApplyCommand(int32_t, int32_t) {}

void TXLSRelCellsImpl::ApplyCommand(int32_t, int32_t, int32_t, int32_t) {}

}  // namespace xls
