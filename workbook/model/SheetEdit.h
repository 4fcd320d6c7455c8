#pragma once
// What happens to the grid of a sheet, described once for everything that
// lies on it: lines inserted or deleted, a block of cells copied or moved,
// a block deleted, a sheet copied. Whatever sits on cells (a merged area, a
// hyperlink, a formula's reference, a drawing's anchor) follows such an edit
// through the one mapping of lines, spans and areas below, so that every
// kind of object gives the same answer for the same edit.
//
// Also the option sets of the block operations: what a copy or move of
// cells carries along, and what a delete of cells removes.

#include <algorithm>
#include <cstdint>
#include <variant>

#include "platform/EnumSet.h"
#include "workbook/model/CellAreaEdits.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

enum TCopyCellsOption : uint8_t {
  ccoAdjustCells,
  ccoLockStartRow,
  ccoForceAdjust,
  ccoCopyValues,
  ccoCopyClearFormulas,
  ccoCopyShapes,
  ccoCopyNotes,
  ccoCopyCondFmt,
  ccoCopyValidations,
  ccoCopyMerged,
};
using TCopyCellsOptions = TEnumSet<TCopyCellsOption>;
// The options of whole column, row and move operations, and of sheet
// copies within a workbook.
inline constexpr TCopyCellsOptions CopyAllCells = {ccoAdjustCells, ccoCopyValues,      ccoCopyShapes, ccoCopyNotes,
                                                   ccoCopyCondFmt, ccoCopyValidations, ccoCopyMerged};
inline constexpr TCopyCellsOptions CopySheetCells = {ccoCopyValues, ccoCopyShapes, ccoCopyNotes, ccoCopyCondFmt,
                                                     ccoCopyValidations};
// What whole columns and rows take along when they are copied or moved
// within one sheet: values, shapes, notes, conditional formats,
// validations and merged areas.
inline constexpr TCopyCellsOptions CopyLineCells = {ccoCopyValues,  ccoCopyShapes,      ccoCopyNotes,
                                                    ccoCopyCondFmt, ccoCopyValidations, ccoCopyMerged};

enum TXLSDeleteOption : uint8_t {
  xdoCellValues,
  xdoFormats,
  xdoComments,
  xdoDataValidations,
  xdoConditionalFormats,
  xdoAutofilters,
  xdoDrawing,
};
using TXLSDeleteOptions = TEnumSet<TXLSDeleteOption>;
inline constexpr TXLSDeleteOptions DeleteAll = {xdoCellValues,         xdoFormats,     xdoComments, xdoDataValidations,
                                                xdoConditionalFormats, xdoAutofilters, xdoDrawing};

// Rows (or columns) of a grid whose last line is Max: Delta lines inserted
// before line At (Delta > 0), or lines At .. At - Delta - 1 deleted
// (Delta < 0). Held in 64-bit, so that no shift wraps around.
//
// A span of several lines that reaches the grid's last line keeps reaching
// it, and one that covers every line stays whole whatever is inserted (a
// reference to whole columns keeps meaning whole columns; a range "to the
// end" keeps going to the end). Otherwise a span grows with lines inserted
// inside it, shrinks with lines deleted from it, and keeps what stays on the
// grid when lines push it past the last one. A span whose lines are all
// deleted is lost.
struct TLineEdit {
  bool Rows = true;
  int64_t At = 0;
  int64_t Delta = 0;
  int64_t Max = XLS_MAXROW;

  // The same edit of rows (ARows) or columns of the sheet's grid.
  static TLineEdit OfSheet(bool ARows, int64_t AAt, int64_t ADelta);
  // The same edit on a grid whose last line is AMax (a smaller format's).
  TLineEdit OnGrid(int64_t AMax) const;

  // The last deleted line (for a deletion).
  int64_t Last() const { return At - Delta - 1; }
  bool Deletes(int64_t ALine) const { return Delta < 0 && ALine >= At && ALine <= Last(); }

  // One line (a cell's row or column); false when it was deleted or pushed
  // off the grid.
  bool MapLine(int64_t& ALine) const;
  // The span AFirst..ALast; false when nothing of it is left.
  bool MapSpan(int64_t& AFirst, int64_t& ALast) const;
  // The span of an area on the changed axis; false when nothing is left.
  bool MapArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;
  bool MapArea(TXLSCellArea& AArea) const;
  // One corner of an anchor: the object is kept; a corner on a deleted line
  // goes to the start of the first line after the deletion, one pushed off
  // the grid to the start of the last line. False when the corner went to
  // a line's start (its offset within the line is then 0).
  bool MapCorner(int32_t& ALine) const;
  // Every area of a list; areas left with nothing, and single cells where
  // ADropSingle (merged areas), are removed.
  void MapAreas(TBaseCellAreas& AList, bool ADropSingle) const;
};

// Whether two areas share a cell; whether A lies wholly inside AOuter.
inline bool CellAreasMeet(const TXLSCellArea& A, const TXLSCellArea& B) {
  return A.Col1 <= B.Col2 && A.Col2 >= B.Col1 && A.Row1 <= B.Row2 && A.Row2 >= B.Row1;
}
inline bool CellAreaInside(const TXLSCellArea& A, const TXLSCellArea& AOuter) {
  return A.Col1 >= AOuter.Col1 && A.Col2 <= AOuter.Col2 && A.Row1 >= AOuter.Row1 && A.Row2 <= AOuter.Row2;
}

// An area moved by a distance and clipped to the grid; false when nothing
// of it is left on the grid.
inline bool ShiftAreaOnGrid(TXLSCellArea& AArea, int32_t ADeltaCol, int32_t ADeltaRow, const TGridLimits& AGrid) {
  const int64_t c1 = int64_t{AArea.Col1} + ADeltaCol, c2 = int64_t{AArea.Col2} + ADeltaCol;
  const int64_t r1 = int64_t{AArea.Row1} + ADeltaRow, r2 = int64_t{AArea.Row2} + ADeltaRow;
  if (c2 < 0 || r2 < 0 || c1 > AGrid.MaxCol || r1 > AGrid.MaxRow) return false;
  AArea = MakeCellArea(static_cast<int32_t>(std::max<int64_t>(c1, 0)), static_cast<int32_t>(std::max<int64_t>(r1, 0)),
                       static_cast<int32_t>(std::min<int64_t>(c2, AGrid.MaxCol)),
                       static_cast<int32_t>(std::min<int64_t>(r2, AGrid.MaxRow)));
  return true;
}

class TXLSErrorManager;
class TSheetFormulaCode;
class TXc12DataWorksheet;

// The kinds of edit a sheet's objects follow, each with only its own
// fields. Rows or columns inserted or deleted are a TLineEdit (above).

// A block of cells copied or moved (Move) within the sheet by DeltaCol and
// DeltaRow, carrying what Options name.
struct TBlockCopyEdit {
  TXLSCellArea Source{};
  int32_t DeltaCol = 0;
  int32_t DeltaRow = 0;
  bool Move = false;
  TCopyCellsOptions Options;

  // An object whose whole area lies in a moved block goes with its cells;
  // a copy, and a block that holds only part of it, leave it where it is.
  bool Carries(const TXLSCellArea& AArea) const { return Move && CellAreaInside(AArea, Source); }
  // The area moved by the edit's distance.
  TXLSCellArea Moved(const TXLSCellArea& AArea) const {
    return MakeCellArea(AArea.Col1 + DeltaCol, AArea.Row1 + DeltaRow, AArea.Col2 + DeltaCol, AArea.Row2 + DeltaRow);
  }
};

// A block of cells cleared of what Options name.
struct TBlockDeleteEdit {
  TXLSCellArea Source{};
  TXLSDeleteOptions Options;
};

// The sheet copied onto Target (not owned), in this workbook or another:
// the sheet's objects copy themselves onto it, and what it held of them
// goes.
struct TSheetCopyEdit {
  TXc12DataWorksheet* Target = nullptr;
};

using TSheetEditKind = std::variant<TLineEdit, TBlockCopyEdit, TBlockDeleteEdit, TSheetCopyEdit>;

// One lambda per kind for a std::visit of an edit's Kind.
template <class... F>
struct TSheetEditVisitor : F... {
  using F::operator()...;
};
template <class... F>
TSheetEditVisitor(F...) -> TSheetEditVisitor<F...>;

// One edit of a sheet: its kind and, beside it, what every kind has.
// Errors takes the warnings of objects that can not follow whole (not
// owned, may be null).
//
// Sheet is the index of the edited sheet in its workbook. A line edit is
// told to the objects of every sheet, since formulas elsewhere may refer to
// the edited one, then to the workbook's own objects; Here is the index of
// the sheet whose objects are being told (OnEditedSheet when it is the
// edited one), -1 for the workbook's. A block edit is told to the edited
// sheet's objects only. An object that follows only the edits of its own
// sheet says so when it registers (TSheetObjectList::Register). Code moves
// the references of the formulas objects hold (not owned; null where no
// formula engine is attached: objects then leave their formulas as they
// are).
struct TSheetEdit {
  TSheetEditKind Kind;
  TXLSErrorManager* Errors = nullptr;
  int32_t Sheet = -1;
  int32_t Here = -1;
  TSheetFormulaCode* Code = nullptr;

  // The edit as kind T, nullptr when it is of another kind.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&Kind);
  }
  bool OnEditedSheet() const { return Here == Sheet; }
  bool ToWorkbook() const { return Here < 0 && Sheet >= 0; }

  static TSheetEdit LinesChanged(bool ARows, int32_t AAt, int32_t ADelta);
  static TSheetEdit BlockCopy(const TXLSCellArea& ASource, int32_t ADeltaCol, int32_t ADeltaRow,
                              TCopyCellsOptions AOptions, bool AMove);
  static TSheetEdit BlockDelete(const TXLSCellArea& AArea, TXLSDeleteOptions AOptions);
  static TSheetEdit SheetCopy(TXc12DataWorksheet& ATarget);
};

}  // namespace xls
