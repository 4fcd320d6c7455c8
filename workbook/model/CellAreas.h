#pragma once
// Rectangles of cells and lists of them. Merged cells, hyperlinks,
// selections, the ranges of conditional formats and validations, print and
// filter areas are all tied to such rectangles; when a sheet copies, moves or
// deletes cells, the lists follow: they clip, split, move and merge their
// rectangles. A TCellAreas may split its rectangles; a TSolidCellAreas (merged
// cells) never does. TXLSMoveCopyItem and TXLSMoveCopyList are the interface
// through which a sheet tells its other collections about such edits.
//
// Bounds are inclusive, columns 0..XLS_MAXCOL and rows 0..XLS_MAXROW. No edit
// pushes a rectangle past the sheet: a moved rectangle is clipped to the
// sheet, or dropped when nothing of it is left. Deltas are added in 64-bit
// arithmetic, so no delta can wrap a bound around.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EnumSet.h"
#include "workbook/model/MoveCopyList.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

template <class TArea>
class TAreaListEditor;

enum TCellEdge : uint8_t { ceLeft, ceTop, ceRight, ceBottom };
using TCellEdges = TEnumSet<TCellEdge>;

// A rectangle whose four bounds live wherever a subclass keeps them.
class TCellArea {
public:
  TCellArea() = default;
  TCellArea(const TCellArea&) = delete;
  TCellArea& operator=(const TCellArea&) = delete;
  virtual ~TCellArea() = default;

  virtual int32_t GetCol1() const = 0;
  virtual int32_t GetRow1() const = 0;
  virtual int32_t GetCol2() const = 0;
  virtual int32_t GetRow2() const = 0;
  virtual void SetCol1(int32_t AValue) = 0;
  virtual void SetRow1(int32_t AValue) = 0;
  virtual void SetCol2(int32_t AValue) = 0;
  virtual void SetRow2(int32_t AValue) = 0;

  int32_t Col1() const { return GetCol1(); }
  int32_t Row1() const { return GetRow1(); }
  int32_t Col2() const { return GetCol2(); }
  int32_t Row2() const { return GetRow2(); }

  // Copies the four bounds and Obj, not Tag. Virtual so that an area that
  // carries more (a hyperlink) hands it on to the copies and to the pieces
  // the lists make of it.
  virtual void Assign(const TCellArea& ASource);

  TXLSCellArea AsRecArea() const;
  void SetAsRecArea(const TXLSCellArea& AArea);
  // "B3" for one cell, "B3:C7" for an area; AsStringAbs with "$" everywhere.
  std::u16string AsString() const;
  std::u16string AsStringAbs() const;

  int32_t Tag() const { return FTag; }
  void SetTag(int32_t AValue) { FTag = AValue; }
  // An object the owner ties to the area; never owned nor interpreted here.
  void* Obj() const { return FObject; }
  void SetObj(void* AValue) { FObject = AValue; }

  void SetSize(int32_t ACol, int32_t ARow);
  void SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  bool CellInArea(int32_t ACol, int32_t ARow) const;
  // The whole area lies inside the rectangle.
  bool InArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // One of the area's corners lies inside the rectangle.
  bool CornerInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  bool CornerInArea(const TCellArea& AArea) const;
  bool Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  int32_t Width() const;
  int32_t Height() const;
  // 64-bit: a whole sheet holds more than 2^31 cells.
  int64_t CellCount() const;
  // Every row of its columns / every column of its rows.
  bool IsColumn() const;
  bool IsRow() const;
  void Normalize();
  // Which edges of the area the cell lies on; empty when it is outside.
  TCellEdges GetEdges(int32_t ACol, int32_t ARow) const;

private:
  int32_t FTag = 0;
  void* FObject = nullptr;
};

// The plain area: the four bounds as fields.
class TCellAreaImpl : public TCellArea {
public:
  TCellAreaImpl() = default;
  TCellAreaImpl(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)
      : FCol1(ACol1), FRow1(ARow1), FCol2(ACol2), FRow2(ARow2) {}

  int32_t GetCol1() const override { return FCol1; }
  int32_t GetRow1() const override { return FRow1; }
  int32_t GetCol2() const override { return FCol2; }
  int32_t GetRow2() const override { return FRow2; }
  void SetCol1(int32_t AValue) override { FCol1 = AValue; }
  void SetRow1(int32_t AValue) override { FRow1 = AValue; }
  void SetCol2(int32_t AValue) override { FCol2 = AValue; }
  void SetRow2(int32_t AValue) override { FRow2 = AValue; }

private:
  int32_t FCol1 = 0, FRow1 = 0, FCol2 = 0, FRow2 = 0;
};

// An owning list of areas; removing an area frees it.
class TBaseCellAreas {
public:
  TBaseCellAreas() = default;
  TBaseCellAreas(const TBaseCellAreas&) = delete;
  TBaseCellAreas& operator=(const TBaseCellAreas&) = delete;
  virtual ~TBaseCellAreas() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TCellArea* Items(int32_t AIndex) const;
  TCellArea* operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }
  // Removes and frees the area at an index.
  void Delete(int32_t AIndex);

  int32_t Tag() const { return FTag; }
  void SetTag(int32_t AValue) { FTag = AValue; }
  char16_t Delimiter() const { return u' '; }

  // A new area from CreateMember, appended.
  TCellArea* Add();
  TCellArea* Add(int32_t ACol, int32_t ARow);
  TCellArea* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  TCellArea* Add(const TXLSCellArea& AArea);
  // A1 text: one cell when there is no ":" after the first character,
  // otherwise an area (whole columns and rows included). Text that is no
  // reference adds nothing and gives nullptr.
  TCellArea* Add(std::u16string_view ARef);
  // Clears the list, then appends a copy (bounds and Obj) of every area of AAreas.
  void Assign(const TBaseCellAreas& AAreas);

  // The areas as A1 text separated by the delimiter ("A1 B2:C3").
  std::u16string DelimitedText() const;
  // Clears the list and adds every delimited reference of the text; empty
  // parts and parts that are no reference are skipped, and then the answer
  // is false.
  bool SetDelimitedText(std::u16string_view AText);

  // Index of the first area holding the cell, -1 when none.
  int32_t FindArea(int32_t ACol, int32_t ARow) const;
  int32_t CellInAreas(int32_t ACol, int32_t ARow) const;
  // Index of the first area with exactly these bounds, -1 when none.
  int32_t FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Some area intersects the rectangle.
  bool AreaInAreas(const TCellArea& AArea) const;
  bool AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Appends to AList a copy of every area lying wholly inside the
  // rectangle; true when AList is not empty afterwards.
  bool FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, TBaseCellAreas& AList) const;
  // Appends to AList the intersection of every area with the rectangle;
  // with AObject given, each new area gets Obj := AObject and Tag := the
  // index of the area it came from. True when AList is not empty afterwards.
  bool FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, TBaseCellAreas& AList,
                          void* AObject = nullptr) const;
  // The same intersections moved by (ADestCol - ACol1, ADestRow - ARow1),
  // clipped to the sheet.
  bool FillAndClipHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                          int32_t ADestRow, TBaseCellAreas& AList) const;
  int64_t CellCount() const;
  // Smallest Col1 and Row1 (0x7FFFFFFF for an empty list) and largest Col2
  // and Row2 (0 for an empty list).
  TXLSCellArea TotExtent() const;
  void NormalizeAll();
  int32_t MaxWidth() const;
  int32_t MaxHeight() const;

  // Makes a new area that is not yet in the list.
  virtual std::unique_ptr<TCellArea> CreateMember();
  // Edits that follow the sheet's cells. Copy does nothing here; the others
  // raise EAbstractError.
  virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual TCellArea* Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow);
  virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);

protected:
  TCellArea* Append(std::unique_ptr<TCellArea> AArea);
  // A new area (CreateMember) holding what ASource carries (Assign, when
  // given) and the bounds given.
  std::unique_ptr<TCellArea> NewArea(const TCellArea* ASource, int64_t ACol1, int64_t ARow1, int64_t ACol2,
                                     int64_t ARow2);
  // The deletion of the columns ACol1..ACol2 and the rows ARow1..ARow2:
  // every area loses the deleted columns and rows and those after them move
  // back; an area deleted whole on either axis is removed. A reversed span
  // deletes nothing on its axis.
  void AdjustForDelete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The copy, move and delete edits on this list and the sheet's grid
  // (CellAreaEdits.h); the areas they make come from NewArea.
  TAreaListEditor<TCellArea> Editor();

  std::vector<std::unique_ptr<TCellArea>> FItems;

private:
  int32_t FTag = 0;
};

// Areas that may be split: the list covers a set of cells and its edits are
// set operations on it. Areas that were disjoint stay disjoint.
class TCellAreas : public TBaseCellAreas {
public:
  using TBaseCellAreas::Delete;

  // The last area; EListError when the list is empty.
  TCellArea* Last() const;

  // Adds the part of the areas inside the rectangle, moved by the delta.
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  // Removes the rectangle from the areas, splitting those it cuts.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Keeps only the part of the areas inside the rectangle; answers the last
  // area cut down, nullptr when none is left.
  TCellArea* Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
  // Removes the part of the areas inside the rectangle and adds it again
  // moved by the delta.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
};

// Merged cells: an area is never split. An edit that would cut one raises
// "Can not change part of a merged cell" and changes nothing.
class TSolidCellAreas : public TBaseCellAreas {
public:
  using TBaseCellAreas::Delete;

  // Whether the last Copy was refused because a copy would overlap an area.
  bool CopyFailed() const { return FCopyFailed; }

  // Copies the areas lying wholly inside the rectangle, moved by the delta;
  // copies that would leave the sheet are left out. When a copy would
  // overlap an area, nothing is added and CopyFailed is set.
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  // Removes the areas inside the rectangle; an area it cuts keeps what is
  // left when that is one rectangle, otherwise nothing changes and the
  // call raises.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void DeleteAndAdjust(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Merges the rectangle (clipped to the sheet) with every area it touches
  // into one area, appended and returned; an area the grown rectangle then
  // overlaps is merged too. nullptr, changing nothing, for a reversed
  // rectangle or one wholly outside the sheet.
  TCellArea* Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Raises "TSolidCellAreas.Move not implemented".
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
  // Shifts the areas for cells that move: raises when a corner of the
  // rectangle lies strictly inside an area. The column bounds of an area
  // whose rows lie within the rectangle's rows move by ADeltaCol when they
  // lie within its columns (the right bound also when it equals the
  // rectangle's Col1 + ADeltaCol and is at most its Col2); rows likewise.
  // Areas ending reversed or wholly outside the sheet are removed, the
  // others clipped.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;

private:
  bool FCopyFailed = false;
};

// A single cell.
class TCellRef {
public:
  int32_t Col() const { return FCol; }
  void SetCol(int32_t AValue) { FCol = AValue; }
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue) { FRow = AValue; }
  void Clear() {
    FCol = 0;
    FRow = 0;
  }
  std::u16string AsString() const;
  // False, changing nothing, for text that is no cell reference.
  bool SetAsString(std::u16string_view AText);

private:
  int32_t FCol = 0;
  int32_t FRow = 0;
};

class TCellRefs {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCellRef* Items(int32_t AIndex) const;
  TCellRef* operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }
  void Delete(int32_t AIndex);
  // A reference read from A1 text, appended; nullptr (nothing added) when
  // the text is no cell reference.
  TCellRef* Add(std::u16string_view ARef);

private:
  std::vector<std::unique_ptr<TCellRef>> FItems;
};

// An item of a sheet-level collection that follows copied, moved and
// deleted cells. Every operation raises EAbstractError unless a subclass
// provides it.
class TXLSMoveCopyItem {
public:
  TXLSMoveCopyItem() = default;
  TXLSMoveCopyItem(const TXLSMoveCopyItem&) = delete;
  TXLSMoveCopyItem& operator=(const TXLSMoveCopyItem&) = delete;
  virtual ~TXLSMoveCopyItem() = default;

  virtual bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow);
  virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  virtual void Assign(const TXLSMoveCopyItem& ASource);
};

// An owning list of move/copy items; each edit goes to every item (the
// edits themselves are those of TMoveCopyItemList).
class TXLSMoveCopyList : public TMoveCopyItemList<TXLSMoveCopyItem> {
public:
  // Raises EListError for an index outside the list.
  TXLSMoveCopyItem* Items(int32_t AIndex) const { return ItemAt(AIndex); }
  TXLSMoveCopyItem* operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }

  // Makes and appends an item of the concrete list; EAbstractError here.
  TXLSMoveCopyItem* Add() override;

  // Every item's Move of the rectangle by the delta.
  void MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                 int32_t ADeltaRow);

protected:
  TXLSMoveCopyItem* AddItem(std::unique_ptr<TXLSMoveCopyItem> AItem);
};

}  // namespace xls
