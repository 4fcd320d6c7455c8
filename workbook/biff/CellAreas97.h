#pragma once
// Area lists of the BIFF side of a sheet: merged cells, selections, visible
// areas and the ranges of conditional formats and data validations as the
// .xls records carry them. They follow copied, moved and deleted cells like
// the model's lists (workbook/model/CellAreas.h), on the grid of the 97
// format: columns 0..255 and rows 0..65535. A moved or copied area is
// clipped to that grid, or dropped when nothing of it is left on it.
//
// Every area has an Id, handed out by its list from a counter that only
// grows: it gives an area a stable identity while the list changes. Every
// area an edit places or splits off is appended through Add and so gets a
// new Id; an area that is only moved or cut down keeps its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TBIFFByteReader;

// The 8-byte area of the BIFF8 records: four 16-bit words in this order.
struct TRecCellArea {
  uint16_t Row1 = 0;
  uint16_t Row2 = 0;
  uint16_t Col1 = 0;
  uint16_t Col2 = 0;
};
constexpr int32_t kRecCellAreaSize = 8;

// The same four bounds, 32-bit signed (rows first, as in the record).
using TRecCellAreaI = TXLSCellArea;

// Reads an 8-byte area (raises EBIFFDataError when fewer bytes are left).
TRecCellArea ReadRecCellArea(TBIFFByteReader& AReader);
// Appends an area as its 8 record bytes; bounds outside 0..65535 are
// written as their low 16 bits, so callers clip first.
void AppendRecCellArea(std::vector<uint8_t>& ABytes, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

// One area with its list-given Id.
class TCellArea97 {
public:
  TCellArea97() = default;
  TCellArea97(const TCellArea97&) = delete;
  TCellArea97& operator=(const TCellArea97&) = delete;
  virtual ~TCellArea97() = default;

  int32_t Id() const { return FId; }
  int32_t Col1() const { return FCol1; }
  int32_t Row1() const { return FRow1; }
  int32_t Col2() const { return FCol2; }
  int32_t Row2() const { return FRow2; }
  void SetCol1(int32_t AValue) { FCol1 = AValue; }
  void SetRow1(int32_t AValue) { FRow1 = AValue; }
  void SetCol2(int32_t AValue) { FCol2 = AValue; }
  void SetRow2(int32_t AValue) { FRow2 = AValue; }
  TRecCellAreaI AsRecArea() const;
  void SetAsRecArea(const TRecCellAreaI& AArea);

  // Copies the four bounds, not the Id.
  void Assign(const TCellArea97& ASource);
  bool CellInArea(int32_t ACol, int32_t ARow) const;
  bool Equal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Which edges of the area the cell lies on; empty when it is outside.
  TCellEdges GetEdges(int32_t ACol, int32_t ARow) const;
  // Swaps reversed bounds so that Col1 <= Col2 and Row1 <= Row2.
  void Normalize();
  void SetSize(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

private:
  friend class TBaseCellAreas97;
  int32_t FId = 0;
  int32_t FCol1 = 0, FRow1 = 0, FCol2 = 0, FRow2 = 0;
};

class TBaseCellAreas97;
// (List, Index): an area of the list that SendAllInArea found.
using TFoundAreaEvent = std::function<void(TBaseCellAreas97& AList, int32_t AIndex)>;

// An owning list of areas. The edit operations are abstract here (they
// raise EAbstractError), except Copy, which does nothing.
class TBaseCellAreas97 {
public:
  TBaseCellAreas97() = default;
  TBaseCellAreas97(const TBaseCellAreas97&) = delete;
  TBaseCellAreas97& operator=(const TBaseCellAreas97&) = delete;
  virtual ~TBaseCellAreas97() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside the list.
  TCellArea97* Items(int32_t AIndex) const;
  TCellArea97* operator[](int32_t AIndex) const { return Items(AIndex); }
  // Removes every area; Ids handed out are not handed out again.
  virtual void Clear() { FItems.clear(); }
  // Removes and frees the area at an index.
  void Delete(int32_t AIndex);
  // The next Id to hand out.
  int32_t IdCount() const { return FIdCount; }

  // A new area with the next Id, appended.
  TCellArea97* Add();
  TCellArea97* Add(const TRecCellArea& AArea);
  TCellArea97* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Clears the list and appends a copy of every area of AAreas (new Ids).
  void Assign(const TBaseCellAreas97& AAreas);

  // Index of the first area with exactly these bounds, -1 when none.
  int32_t FindArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Some area intersects the rectangle.
  bool AreaInAreas(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Index of the first area holding the cell, -1 when none.
  int32_t CellInAreas(int32_t ACol, int32_t ARow) const;
  // Smallest Col1 and Row1 (0x7FFFFFFF for an empty list) and largest Col2
  // and Row2 (0 for an empty list).
  TRecCellAreaI TotExtent() const;
  void NormalizeAll();
  // Calls OnFoundArea, when set, with the index of every area that
  // intersects the rectangle, in list order.
  void SendAllInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  const TFoundAreaEvent& OnFoundArea() const { return FFoundAreaEvent; }
  void SetOnFoundArea(TFoundAreaEvent AValue) { FFoundAreaEvent = std::move(AValue); }

  // Edits that follow the sheet's cells (bounds inclusive).
  virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow);
  virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);

protected:
  // Makes a new area that is not yet in the list and has no Id yet.
  virtual std::unique_ptr<TCellArea97> CreateMember();
  // Gives the area the next Id and appends it.
  TCellArea97* Append(std::unique_ptr<TCellArea97> AArea);
  // A new area (CreateMember, not appended, no Id yet) with these bounds.
  std::unique_ptr<TCellArea97> NewArea(int64_t ACol1, int64_t ARow1, int64_t ACol2, int64_t ARow2);
  // The copy, move and delete edits on this list and the 97 grid
  // (workbook/model/CellAreaEdits.h); the areas they make come from NewArea
  // and are numbered by Append.
  TAreaListEditor<TCellArea97> Editor();

  std::vector<std::unique_ptr<TCellArea97>> FItems;

private:
  int32_t FIdCount = 0;
  TFoundAreaEvent FFoundAreaEvent;
};

// Areas that may be split: the list covers a set of cells and its edits are
// set operations on it; areas that were disjoint stay disjoint.
class TCellAreas97 : public TBaseCellAreas97 {
public:
  using TBaseCellAreas97::Delete;

  // Adds the part of the areas inside the rectangle, moved by the delta.
  // Every copy is taken from the list as it was before the first is placed.
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  // Removes the rectangle from the areas, splitting those it cuts into up
  // to four parts.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Keeps only the part of the areas inside the rectangle.
  void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Moves every area by the delta (each keeps its Id).
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
  // Removes the part of the areas inside the rectangle and adds it again
  // moved by the delta.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
};

// Areas that are never split (merged cells). Copy and Include do nothing.
class TSolidCellAreas97 : public TBaseCellAreas97 {
public:
  using TBaseCellAreas97::Delete;

  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
  // Removes the areas inside the rectangle; an area it cuts keeps what is
  // left when that is one rectangle; otherwise nothing changes and the call
  // raises "Can not change part of a merged cell".
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override;
  // Raises "TSolidCellAreas.Move not implemented".
  void Move(int32_t ADeltaCol, int32_t ADeltaRow) override;
  // Shifts the areas for cells that move. Raises "Can not change part of a
  // merged cell", changing nothing, when a corner of the rectangle lies
  // strictly inside an area. A column bound moves by ADeltaCol when it lies
  // within the rectangle's columns and the area lies within its rows; rows
  // likewise. Areas ending reversed or wholly off the grid are removed, the
  // others clipped.
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
            int32_t ADeltaRow) override;
};

}  // namespace xls
