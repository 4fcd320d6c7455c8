#pragma once
// The selection of a worksheet (its selected areas with an active cell) and
// its window pane (frozen or split).

#include <cstdint>

#include "platform/EnumSet.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/Xc12DataSheetViews.h"

namespace xls {

enum TSelectedAreaHit : uint8_t { sahNo, sahInside, sahEdge, sahActiveCell };
enum TSelectedEdgeHit : uint8_t { sehLeft, sehTop, sehRight, sehBottom };
using TSelectedEdgeHits = TEnumSet<TSelectedEdgeHit>;
enum TActivePane : uint8_t { apBottomRight, apTopRight, apBottomLeft, apTopLeft };
enum TPaneType : uint8_t { ptNone, ptFrozen, ptSplit, ptFrozenSplit };

class TXLSSelectedArea : public TCellAreaImpl {
public:
  using TCellAreaImpl::TCellAreaImpl;
  TXLSCellArea AsRect() const;
  bool Hit(int32_t ACol, int32_t ARow) const;
  // Grows the area (each bound moves outward only) to cover the rectangle.
  void Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Whole columns: rows 0..1048575.
  bool IsColumns() const;
  // The bounds as given, not reordered.
  void SetArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
};

class TXLSSelectedAreas : public TCellAreas {
public:
  // One area A1 with the active cell A1.
  TXLSSelectedAreas();

  int32_t ActiveCol() const { return FActiveCol; }
  void SetActiveCol(int32_t AValue) { FActiveCol = AValue; }
  int32_t ActiveRow() const { return FActiveRow; }
  void SetActiveRow(int32_t AValue) { FActiveRow = AValue; }
  int32_t ActiveArea() const { return FActiveArea; }
  void SetActiveArea(int32_t AValue) { FActiveArea = AValue; }

  // Appends the one cell and makes it the active cell.
  void Init(int32_t ACol, int32_t ARow);
  void Init(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t AActCol, int32_t AActRow);
  using TCellAreas::Add;
  // An area with all bounds 0.
  TXLSSelectedArea* Add();
  // The area, its first cell the active cell.
  TXLSSelectedArea* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The selection becomes the one cell.
  void CursorCell(int32_t ACol, int32_t ARow);
  bool CursorVisible() const { return Count() == 1; }
  TXLSSelectedArea* Items(int32_t AIndex) const;
  TXLSSelectedArea* First() const { return Items(0); }
  TXLSSelectedArea* Last() const { return Items(Count() - 1); }
  using TCellAreas::CellInAreas;
  // How the cell lies in the selection: inside an area (the index of that
  // area), on edges (the edges it lies on in every area holding it), the
  // active cell, or outside (all four edges); otherwise the last index.
  int32_t CellInAreas(int32_t ACol, int32_t ARow, TSelectedEdgeHits& AEdgeHit, TSelectedAreaHit& AAreaHit) const;

  std::unique_ptr<TCellArea> CreateMember() override;

private:
  int32_t FActiveCol = 0, FActiveRow = 0, FActiveArea = 0;
};

// The pane of a sheet view.
class TXLSPane {
public:
  explicit TXLSPane(TXc12Pane& APane) : FXc12Pane(APane) {}
  TActivePane ActivePane() const { return static_cast<TActivePane>(FXc12Pane.ActivePane()); }
  void SetActivePane(TActivePane AValue) { FXc12Pane.SetActivePane(static_cast<TXc12PaneEnum>(AValue)); }
  TPaneType PaneType() const;
  // ptNone changes nothing.
  void SetPaneType(TPaneType AValue);
  double SplitColX() const { return FXc12Pane.XSplit(); }
  void SetSplitColX(double AValue) { FXc12Pane.SetXSplit(AValue); }
  double SplitRowY() const { return FXc12Pane.YSplit(); }
  void SetSplitRowY(double AValue) { FXc12Pane.SetYSplit(AValue); }
  int32_t LeftCol() const { return FXc12Pane.TopLeftCell().Col1; }
  void SetLeftCol(int32_t AValue);
  int32_t TopRow() const { return FXc12Pane.TopLeftCell().Row1; }
  void SetTopRow(int32_t AValue);
  void Clear() { FXc12Pane.Clear(); }

private:
  TXc12Pane& FXc12Pane;
};

}  // namespace xls
