#pragma once
// The pane and the selected areas of the BIFF side of a sheet.

#include <cstdint>

#include "workbook/biff/CellAreas97.h"
#include "workbook/biff/RecordStorage.h"

namespace xls {

enum TBIFFPaneType : uint8_t { bptNone, bptFrozen, bptSplit };

// The sheet's pane: frozen panes count columns and rows, split panes give
// their position in twips, as the file gave them.
class TPane {
public:
  TPane() { Clear(); }
  TPane(const TPane&) = delete;
  TPane& operator=(const TPane&) = delete;

  // No pane, split and left/top 0, active pane 3, no selections.
  void Clear();

  TBIFFPaneType PaneType() const { return FPaneType; }
  void SetPaneType(TBIFFPaneType AValue) { FPaneType = AValue; }
  int32_t SplitColX() const { return FSplitColX; }
  void SetSplitColX(int32_t AValue) { FSplitColX = AValue; }
  int32_t SplitRowY() const { return FSplitRowY; }
  void SetSplitRowY(int32_t AValue) { FSplitRowY = AValue; }
  int32_t LeftCol() const { return FLeftCol; }
  void SetLeftCol(int32_t AValue) { FLeftCol = AValue; }
  int32_t TopRow() const { return FTopRow; }
  void SetTopRow(int32_t AValue) { FTopRow = AValue; }
  // 0..3; any other value raises "Value out of range".
  uint8_t ActivePane() const { return FActivePane; }
  void SetActivePane(int32_t AValue);
  // The SELECTION records of the pane.
  TBaseRecordStorage& Selections() { return FSelections; }
  const TBaseRecordStorage& Selections() const { return FSelections; }

private:
  TBIFFPaneType FPaneType = bptNone;
  int32_t FSplitColX = 0;
  int32_t FSplitRowY = 0;
  int32_t FLeftCol = 0;
  int32_t FTopRow = 0;
  uint8_t FActivePane = 3;
  TBaseRecordStorage FSelections;
};

class TSelectedArea : public TCellArea97 {
public:
  TRecCellAreaI AsRect() const { return AsRecArea(); }
  bool Hit(int32_t ACol, int32_t ARow) const { return CellInArea(ACol, ARow); }
  // Widens the area so that it also covers the given one.
  void Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) { SetSize(ACol1, ARow1, ACol2, ARow2); }
};

// The selected areas with the active cell and the area holding it. A new
// list holds the one cell A1, active.
class TSelectedAreas : public TCellAreas97 {
public:
  using TCellAreas97::CellInAreas;
  using TCellAreas97::Move;

  TSelectedAreas() { Init(0, 0); }

  TSelectedArea* Items(int32_t AIndex) const { return static_cast<TSelectedArea*>(TCellAreas97::Items(AIndex)); }
  TSelectedArea* operator[](int32_t AIndex) const { return Items(AIndex); }
  // EListError when the list is empty.
  TSelectedArea* First() const { return Items(0); }
  TSelectedArea* Last() const { return Items(Count() - 1); }

  // Removes every area; the active cell becomes A1 in no area.
  void Clear() override;
  // Only the one-cell area (ACol, ARow), active.
  void Init(int32_t ACol, int32_t ARow);
  // Only the area, with a separate active cell.
  void Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AActiveCol, int32_t AActiveRow);
  // A new empty area, appended.
  TSelectedArea* Add() { return static_cast<TSelectedArea*>(TCellAreas97::Add()); }
  // A new area, appended; its first corner becomes the active cell.
  TSelectedArea* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Exactly one area is selected.
  bool CursorVisible() const { return Count() == 1; }
  // The cursor moves to one cell: every area but the first is removed and
  // the first becomes the cell (ACol, ARow), active. (Not a shift of the
  // areas, which selections do not follow.)
  void Move(int32_t ACol, int32_t ARow) override;
  // Hit test of a cell. AAreaHit: 3 when it is the active cell, 2 when it
  // lies in an area, 1 when it lies inside an area away from its edges
  // (then AEdgeHit is 0 and that area's index is returned), else 0.
  // AEdgeHit: the edges (left 1, top 2, right 4, bottom 8) that the cell
  // lies on in every area holding it. Answers the index of the last area
  // holding the cell, -1 (AEdgeHit 0) when none does.
  int32_t CellInAreas(int32_t ACol, int32_t ARow, int32_t& AAreaHit, int32_t& AEdgeHit) const;

  int32_t ActiveCol() const { return FActiveCol; }
  void SetActiveCol(int32_t AValue) { FActiveCol = AValue; }
  int32_t ActiveRow() const { return FActiveRow; }
  void SetActiveRow(int32_t AValue) { FActiveRow = AValue; }
  int32_t ActiveArea() const { return FActiveArea; }
  void SetActiveArea(int32_t AValue) { FActiveArea = AValue; }

protected:
  std::unique_ptr<TCellArea97> CreateMember() override;

private:
  int32_t FActiveCol = 0;
  int32_t FActiveRow = 0;
  int32_t FActiveArea = 0;
};

}  // namespace xls
