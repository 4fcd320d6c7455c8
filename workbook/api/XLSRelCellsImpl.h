#pragma once
// A cell range bound to one worksheet of the API: the data model's range
// with every cell operation carried out on the sheet's cells, and its
// formatting done by the workbook's formatting command, whose queue of
// command values is the range's command list. While no sheet is bound the
// reading operations answer empty values and the writing ones raise.
//
// Ranges of the workbook's list (TWorkbookRanges) are of this class: the
// list binds them to a sheet, moves them with the sheets' edits and lets
// them go with their sheet through the model's TXLSRelCells operations
// below.

#include <memory>
#include <string>

#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSWorksheet;

class TXLSRelCellsImpl : public TXLSRelCells {
public:
  explicit TXLSRelCellsImpl(TXLSWorksheet* ASheet);
  TXLSRelCellsImpl(TXLSWorksheet* ASheet, int32_t ACol, int32_t ARow);

  TXLSWorksheet* Sheet() const override { return FSheet; }
  void SetSheet(TXLSWorksheet* AValue) { FSheet = AValue; }

  // Bound to the area of ASheet, with the workbook's formatting command.
  void Bind(TXLSWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  bool BindSheet(TXLSWorksheet* ASheet, const TXLSCellArea& AArea) override;
  // No sheet, no formatting command, AText as its text.
  void LoseSheet(std::u16string AText) override;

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
  // A new value of the cell's kind (a number in a date or time format is a
  // date); nullptr for a missing cell or without a sheet.
  TXLSCellValue GetValue(int32_t ACol, int32_t ARow) const override;
  TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const override;
  bool GetIsDateTime(int32_t ACol, int32_t ARow) const override;
  // The writers grow the range to the cell when AutoExtend is set, then
  // write it.
  void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) override;
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) override;
  void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) override;
  void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) override;
  // True stores a blank cell; false does nothing.
  void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) override;
  // By the value's kind: Boolean, error, number or date, text; a blank
  // value leaves the cell as it was.
  void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) override;
  // Everything of the area: cells, formats, comments, validations,
  // conditional formats, filters and drawing objects.
  void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  using TXLSRelCells::ClearAll;
  // Column widths come with the column API: nothing for now.
  void AutoWidthCol(int32_t ACol) override;
  // "???" while no sheet is bound.
  std::u16string SheetName() const override;
  // -1 while no sheet is bound.
  int32_t SheetIndex() const override;
  // Binds the workbook's formatting command to the sheet.
  void BeginCommand() override;
  // Applies the command to the range; its pending changes stay.
  void ApplyCommand() override;
  // Apply to the cell or area, then the command's changes are cleared.
  void ApplyCommand(int32_t ACol, int32_t ARow) override;
  void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;

private:
  // The bound sheet; raises EXLSException while there is none.
  TXLSWorksheet& BoundSheet() const;
  // Grows the range to the cell when AutoExtend is set and answers the sheet.
  TXLSWorksheet& BeginWrite(int32_t ACol, int32_t ARow);

  TXLSWorksheet* FSheet;
};

}  // namespace xls
