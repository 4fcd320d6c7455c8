/*
 * Carries out a range's cell operations on the worksheet it is bound to. Readers forward to the
 * sheet and fall back to an empty answer when there is none, while writers go through BeginWrite,
 * which raises without a sheet and may grow the range first. Formatting uses the one command
 * object of the owning workbook, so ranges of the same workbook share its pending changes. A
 * formatting run is BeginCommand, then the changes, then one of the ApplyCommand forms.
 */
#include "workbook/api/XLSRelCellsImpl.h"

#include "platform/Exception.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSSharedItemsValues.h"

namespace xls {

TXLSRelCellsImpl::TXLSRelCellsImpl(TXLSWorksheet* ASheet) : FSheet(ASheet) {
  // The command list belongs to the workbook and is only pointed to here, so it can be fetched
  // only when there is a sheet to lead to its owner.
  if (FSheet) FCommand = &FSheet->Owner()->CmdFormat().Commands();
}

TXLSRelCellsImpl::TXLSRelCellsImpl(TXLSWorksheet* ASheet, int32_t ACol, int32_t ARow)
    : TXLSRelCells(ACol, ARow), FSheet(ASheet) {
  if (FSheet) FCommand = &FSheet->Owner()->CmdFormat().Commands();
}

void TXLSRelCellsImpl::Bind(TXLSWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FSheet = &ASheet;
  FCommand = &ASheet.Owner()->CmdFormat().Commands();
  SetArea(ACol1, ARow1, ACol2, ARow2);
}

bool TXLSRelCellsImpl::BindSheet(TXLSWorksheet* ASheet, const TXLSCellArea& AArea) {
  // Bind takes a reference, so a null sheet is turned away here; the range then keeps its former
  // sheet and area.
  if (!ASheet) return false;
  Bind(*ASheet, AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2);
  return true;
}

void TXLSRelCellsImpl::LoseSheet(std::u16string AText) {
  FSheet = nullptr;
  // Dropped together with the sheet, because the pointer leads into that sheet's workbook.
  FCommand = nullptr;
  SetRawRef(std::move(AText));
}

std::unique_ptr<TXLSRelCells> TXLSRelCellsImpl::CreateNew() const {
  // The new range shares this one's sheet but is not given its area.
  return std::make_unique<TXLSRelCellsImpl>(FSheet);
}

bool TXLSRelCellsImpl::GetAsBoolean(int32_t ACol, int32_t ARow) const { return GetValue(ACol, ARow).Boolean(); }

double TXLSRelCellsImpl::GetAsFloat(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->AsFloat(ACol, ARow) : 0;
}

std::u16string TXLSRelCellsImpl::GetAsString(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->AsString(ACol, ARow) : std::u16string();
}

TXc12CellError TXLSRelCellsImpl::GetAsError(int32_t ACol, int32_t ARow) const { return GetValue(ACol, ARow).Error(); }

TXLSCellValue TXLSRelCellsImpl::GetValue(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->Value(ACol, ARow) : TXLSCellValue();
}

bool TXLSRelCellsImpl::GetAsBlank(int32_t ACol, int32_t ARow) const {
  // Without a sheet both this and GetAsEmpty answer false, so a false from one does not imply the
  // other.
  return FSheet && FSheet->AsBlank(ACol, ARow);
}

bool TXLSRelCellsImpl::GetAsEmpty(int32_t ACol, int32_t ARow) const {
  return FSheet && FSheet->AsEmpty(ACol, ARow);
}

std::u16string TXLSRelCellsImpl::GetAsFmtString(int32_t ACol, int32_t ARow) const {
  if (!FSheet) return {};
  // Only EXLSException leads to the plain text; other exceptions pass through to the caller.
  try {
    return FSheet->AsFmtString(ACol, ARow);
  } catch (const EXLSException&) {
    return FSheet->AsString(ACol, ARow);
  }
}

TXLSCellType TXLSRelCellsImpl::GetCellType(int32_t ACol, int32_t ARow) const {
  return FSheet ? FSheet->CellType(ACol, ARow) : xctNone;
}

bool TXLSRelCellsImpl::GetIsDateTime(int32_t ACol, int32_t ARow) const {
  return FSheet && FSheet->GetIsDateTime(ACol, ARow);
}

TXLSWorksheet& TXLSRelCellsImpl::BoundSheet() const {
  if (!FSheet) throw EXLSException("The cell range is bound to no worksheet");
  return *FSheet;
}

TXLSWorksheet& TXLSRelCellsImpl::BeginWrite(int32_t ACol, int32_t ARow) {
  // The sheet is checked before the range grows, so a write without a sheet raises and leaves the
  // bounds alone.
  TXLSWorksheet& sheet = BoundSheet();
  if (FAutoExtend) IncludeCell(ACol, ARow);
  return sheet;
}

void TXLSRelCellsImpl::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
  BeginWrite(ACol, ARow).SetAsBoolean(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
  BeginWrite(ACol, ARow).SetAsFloat(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  BeginWrite(ACol, ARow).SetAsString(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  BeginWrite(ACol, ARow).SetAsError(ACol, ARow, AValue);
}

void TXLSRelCellsImpl::SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) {
  // BeginWrite runs whatever AValue is, so false still needs a bound sheet and can still extend
  // the range; only the cell is left untouched.
  TXLSWorksheet& sheet = BeginWrite(ACol, ARow);
  if (AValue) sheet.SetAsBlank(ACol, ARow);
}

void TXLSRelCellsImpl::SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) {
  TXLSWorksheet& sheet = BeginWrite(ACol, ARow);
  switch (AValue.Type_()) {
    case xsivtBoolean: sheet.SetAsBoolean(ACol, ARow, AValue.AsBoolean()); break;
    case xsivtError: sheet.SetAsError(ACol, ARow, AValue.AsError()); break;
    // Nothing is written for a blank, yet BeginWrite has already run, so the range may have grown
    // to include the cell.
    case xsivtBlank: break;
    case xsivtNumeric: sheet.SetAsFloat(ACol, ARow, AValue.AsNumeric()); break;
    case xsivtDate: sheet.SetAsDateTime(ACol, ARow, AValue.AsDate()); break;
    case xsivtString: sheet.SetAsString(ACol, ARow, AValue.AsString()); break;
  }
}

void TXLSRelCellsImpl::ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TXLSWorksheet& sheet = BoundSheet();
  // The corners may come in any order, as they are normalized before clipping. If no valid area is
  // left, nothing is deleted and no error is raised.
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) sheet.DeleteCells(ACol1, ARow1, ACol2, ARow2, DeleteAll);
}

void TXLSRelCellsImpl::AutoWidthCol(int32_t ACol) {
  // The row limits run from 0 to the largest int32_t, so no row of the column is left out.
  if (FSheet) FSheet->AutoWidthCol(ACol, 0, 2147483647);
}

std::u16string TXLSRelCellsImpl::SheetName() const { return FSheet ? FSheet->Name() : std::u16string(u"???"); }

int32_t TXLSRelCellsImpl::SheetIndex() const { return FSheet ? FSheet->Index() : -1; }

void TXLSRelCellsImpl::BeginCommand() {
  TXLSWorksheet& sheet = BoundSheet();
  sheet.Owner()->CmdFormat().BeginEdit(&sheet);
}

// Leaving out Clear lets the same changes be applied again, for example to a further area through
// the overloads below.
void TXLSRelCellsImpl::ApplyCommand() { BoundSheet().Owner()->CmdFormat().Apply(FCol1, FRow1, FCol2, FRow2); }

void TXLSRelCellsImpl::ApplyCommand(int32_t ACol, int32_t ARow) {
  TXLSCmdFormat& command = BoundSheet().Owner()->CmdFormat();
  command.Apply(ACol, ARow);
  // Clear has to follow Apply, as it discards the changes that Apply uses. If Apply raises, Clear
  // is not reached and the changes remain pending.
  command.Clear();
}

void TXLSRelCellsImpl::ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TXLSCmdFormat& command = BoundSheet().Owner()->CmdFormat();
  command.Apply(ACol1, ARow1, ACol2, ARow2);
  command.Clear();
}

}  // namespace xls
