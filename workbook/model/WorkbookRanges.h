#pragma once
// The workbook's ranges: every range of cells that a chart's series, a pivot
// cache's source or a pivot table's report names on a sheet, in one list.
// Here such a range is made from its reference text, listed, bound to its
// sheet and area, moved with the workbook's edits and let go when its sheet
// goes; the API supplies only the sheets (by name) and the range class (the
// class factory's kind xcftVirtualCells).
//
// Ownership: a range made by CreateRelativeCells belongs to the list; one
// made by CreateReferenceCells or listed by ListReferenceCells belongs to
// its holder (a chart's data reference, a pivot cache's source, a pivot
// table's location) and stays listed until the holder frees it. Clearing
// the list frees the first kind and lets go of the second.
//
// Binding: a file's charts and pivot tables name their cells by text while
// the file is read, before the API has its sheets; the end of a load binds
// every listed range not bound yet (BindListed) to the sheet its text names,
// found by the API's sheet-by-name callback. A text that names no area of a
// sheet of this workbook (another workbook's "[1]Sheet!A1", a defined name,
// a missing sheet, several areas) leaves its range unbound: its holder
// writes the text as read.
//
// Texts: a range bound from its text keeps that text (KeepReadText), and
// its holder writes it as read until an edit moves the range or renames
// its sheet; then the holder writes the range as it stands.
//
// Following: a bound range follows the workbook's edits as a formula's
// reference to the same cells does, so that what refers to it keeps meaning
// the same cells:
//   - rows or columns inserted or deleted on its sheet move, grow or shrink
//     it; when all its rows or columns are deleted it loses its sheet and
//     its text becomes "Sheet!#REF!" ("'My sheet'!#REF!");
//   - a block of cells moved that holds the range whole takes it along, on
//     its sheet and to another sheet (MoveToSheet); a block that holds only
//     part of it leaves it where it is, as it leaves a formula's reference;
//     a range that StaysOnSheet (a pivot table's report, whose table stays
//     on its sheet) moves within its sheet only;
//   - cells copied, on the sheet or to another, and cells cleared leave it;
//   - a sheet copied leaves it on the sheet it names: the copy carries no
//     chart and no pivot table, and a reference that names its sheet, as
//     every one of these does, keeps naming that sheet, as a copied
//     formula's does;
//   - its sheet renamed, or sheets inserted or deleted before it, change
//     nothing here: the range is bound to the sheet, not to its name or
//     position, and writes the sheet's name of now;
//   - its sheet deleted: it loses the sheet and its text becomes "#REF!".
// Unbound ranges follow nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSClassFactory;

class TWorkbookRanges : public TSheetObject {
public:
  // The API's sheet of that name (letter case ignored), or nullptr.
  using TSheetByName = std::function<TXLSWorksheet*(std::u16string_view AName)>;

  // AFactory (not owned, may be null) makes the ranges.
  explicit TWorkbookRanges(TXLSClassFactory* AFactory) : FFactory(AFactory) {}

  // ---- Making and listing ----------------------------------------------------------------
  // A range from the class factory with ARef as its raw reference text,
  // owned by the list. Without a factory, or from one that makes none,
  // EXLSClassFactoryError.
  TXLSRelCells* CreateRelativeCells(const std::u16string& ARef);
  // The same range for a holder that owns it. A workbook model without the
  // API's ranges (no class factory, or one that makes none) holds
  // references as their text: nullptr then, so that a chart read there
  // does not fail for it.
  std::unique_ptr<TXLSRelCells> CreateReferenceCells(const std::u16string& ARef);
  // CreateReferenceCells, bound at once when the text names an area of a
  // sheet (a reference given after the load).
  std::unique_ptr<TXLSRelCells> CreateBoundCells(const std::u16string& ARef);
  // ARange, made elsewhere for a holder, listed in the same way (so that it
  // follows the workbook's edits); a range listed already, and nullptr, as
  // it is.
  std::unique_ptr<TXLSRelCells> ListReferenceCells(std::unique_ptr<TXLSRelCells> ARange);
  // Every listed range, bound or not.
  TXLSRelCellsList& Listed() { return FListed; }
  // Frees the ranges the list owns and lets go of the others.
  void Clear() { FListed.Clear(); }

  // ---- Binding ---------------------------------------------------------------------------
  // Set once by the API.
  void SetSheetByName(TSheetByName AValue) { FSheetByName = std::move(AValue); }
  // Binds every listed range not bound yet to the sheet and area its text
  // names: "Sheet!A1", "'Sheet name'!$A$1:$B$9" (a doubled apostrophe
  // inside the quotes is one). The last step of every load.
  void BindListed();

  // ---- Following -------------------------------------------------------------------------
  // The line edits of the workbook and the cells moved within a sheet,
  // told once on the workbook's object list.
  void FollowEdit(const TSheetEdit& AEdit) override;
  // The cells of ABlock on AFrom moved by (ADeltaCol, ADeltaRow) onto
  // another sheet, ATo: the ranges wholly inside the block go with them,
  // those that stay on their sheet excepted.
  void MoveToSheet(const TXLSWorksheet* AFrom, const TXLSCellArea& ABlock, TXLSWorksheet* ATo, int32_t ADeltaCol,
                   int32_t ADeltaRow);
  // The sheet goes: every range bound to it loses it, its text "#REF!".
  void SheetGone(const TXLSWorksheet* ASheet);

private:
  // Binds ARange when its text names an area of a sheet; false otherwise.
  bool Bind(TXLSRelCells& ARange) const;
  void FollowLines(int32_t ASheet, const TLineEdit& ALines);
  void FollowMove(int32_t ASheet, const TBlockCopyEdit& AMove);

  TXLSClassFactory* FFactory;
  TSheetByName FSheetByName;
  TXLSRelCellsList FListed;
};

}  // namespace xls
