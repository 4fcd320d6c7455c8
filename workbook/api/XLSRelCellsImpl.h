#pragma once
// A cell range bound to one worksheet of the API: the data model's range
// with every cell operation carried out on the sheet's cells, and its
// formatting done by the workbook's formatting command, whose queue of
// command values is the range's command list. While no sheet is bound the
// reading operations answer empty values and the writing ones raise.
//
// The ranges of the workbook's list that are bound to a sheet (the end of a
// load binds those that charts and pivot tables named by text) follow the
// edits of the workbook's sheets as a reference in a formula does, so that
// what refers to them keeps meaning the same cells.

#include <memory>
#include <string>

#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSWorksheet;

class TXLSRelCellsImpl : public TXLSRelCells {
public:
  explicit TXLSRelCellsImpl(TXLSWorksheet* ASheet);
  TXLSRelCellsImpl(TXLSWorksheet* ASheet, int32_t ACol, int32_t ARow);

  TXLSWorksheet* Sheet() const { return FSheet; }
  void SetSheet(TXLSWorksheet* AValue) { FSheet = AValue; }

  // Bound to the area of ASheet, with the workbook's formatting command.
  void Bind(TXLSWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // A line edit of the workbook (told once, whichever sheet it was on): on
  // the range's sheet, lines inserted or deleted before the range move it,
  // inside it grow or shrink it. When all its rows or columns are deleted
  // the range loses its sheet and its text becomes the sheet's reference
  // error ("'Data'!#REF!").
  void FollowLines(const TSheetEdit& AEdit);
  // Cells moved on the range's sheet: a range wholly inside the block moved
  // goes with it (a move that takes part of it leaves it where it stands,
  // as a formula's reference does). Copies leave it.
  void FollowMove(const TSheetEdit& AEdit);
  // The range's sheet goes (it is deleted, or the workbook is cleared or
  // freed): the range is bound to no sheet any more and its text is the
  // reference error "#REF!".
  void SheetGone() { Lose(u"#REF!"); }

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
  // Bound to no sheet, with AText as its text.
  void Lose(std::u16string AText);
  // The bound sheet; raises EXLSException while there is none.
  TXLSWorksheet& BoundSheet() const;
  // Grows the range to the cell when AutoExtend is set and answers the sheet.
  TXLSWorksheet& BeginWrite(int32_t ACol, int32_t ARow);

  TXLSWorksheet* FSheet;
};

// Has the bound ranges of a list (the workbook manager's) follow the line
// edits of the workbook: registered on the workbook's object list, which
// tells it every line edit once.
class TXLSListedRangesFollower : public TSheetObject {
public:
  explicit TXLSListedRangesFollower(TXLSRelCellsList& AList) : FList(AList) {}
  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  TXLSRelCellsList& FList;
};

// Every range of the list bound to ASheet loses it (TXLSRelCellsImpl::SheetGone).
void ReleaseListedRanges(TXLSRelCellsList& AList, const TXLSWorksheet& ASheet);

}  // namespace xls
