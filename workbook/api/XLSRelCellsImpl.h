#pragma once
// A cell range bound to one worksheet of the API: the data model's range
// with every cell operation carried out on the sheet's cells. While no
// sheet is bound the reading operations answer empty values and the
// writing ones do nothing.

#include <memory>
#include <string>

#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSWorksheet;

class TXLSRelCellsImpl : public TXLSRelCells {
public:
  explicit TXLSRelCellsImpl(TXLSWorksheet* ASheet) : FSheet(ASheet) {}
  TXLSRelCellsImpl(TXLSWorksheet* ASheet, int32_t ACol, int32_t ARow) : TXLSRelCells(ACol, ARow), FSheet(ASheet) {}

  TXLSWorksheet* Sheet() const { return FSheet; }
  void SetSheet(TXLSWorksheet* AValue) { FSheet = AValue; }

  std::unique_ptr<TXLSRelCells> CreateNew() const override;
  bool GetAsBoolean(int32_t ACol, int32_t ARow) const override;
  double GetAsFloat(int32_t ACol, int32_t ARow) const override;
  std::u16string GetAsString(int32_t ACol, int32_t ARow) const override;
  TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const override;
  bool GetAsBlank(int32_t ACol, int32_t ARow) const override;
  bool GetAsEmpty(int32_t ACol, int32_t ARow) const override;
  // The sheet's AsFmtString; a number format that needs the masks (not
  // available yet) gives the plain AsString text.
  std::u16string GetAsFmtString(int32_t ACol, int32_t ARow) const override;
  // The pivot cache's values come with the pivot tables: nullptr until then.
  std::unique_ptr<TXLSSharedItemsValue> GetAsSharedItem(int32_t ACol, int32_t ARow) const override;
  TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const override;
  bool GetIsDateTime(int32_t ACol, int32_t ARow) const override;
  // The writers grow the range to the cell when AutoExtend is set.
  void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) override;
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) override;
  void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) override;
  void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) override;
  // True stores a blank cell; false does nothing.
  void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) override;
  // By the value's kind: Boolean, error, blank, number or date, text.
  void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) override;
  // Every cell of the area is deleted.
  void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Column widths come with the column API: nothing for now.
  void AutoWidthCol(int32_t ACol) override;
  std::u16string SheetName() const override;
  // -1 while no sheet is bound.
  int32_t SheetIndex() const override;
  // The formatting command comes with its own API; until then a range has
  // no command to apply, and these do nothing.
  void BeginCommand() override;
  void ApplyCommand() override;
  void ApplyCommand(int32_t ACol, int32_t ARow) override;
  void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;

private:
  void Extend(int32_t ACol, int32_t ARow);

  TXLSWorksheet* FSheet;
};

}  // namespace xls
