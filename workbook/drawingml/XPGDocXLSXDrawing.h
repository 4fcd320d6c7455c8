#pragma once
// The drawing document of a sheet: the sheet's drawing part (xdr:wsDr) with
// its anchors and the pictures they hold. The workbook data owns one per
// sheet (made by the class factory, and registered on the sheet's object
// list by it); the workbook API adds anchors to it, and the .xlsx writer
// saves it, with its pictures, when it holds data.

#include <cstdint>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSClassFactory.h"

namespace xls::drawingml {

// The drawing of a sheet is an object on the sheet's grid: its two-cell
// anchors follow lines inserted or deleted, and a move of cells that takes
// the shapes along carries the anchors whose top-left cell lies in the area.
class TXPGDocXLSXDrawing : public TXPGDocDrawingBase, public TXLSSheetDrawingIntf, public TSheetObject {
public:
  // AGrManager: the workbook's picture store (not owned).
  explicit TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager);
  // The anchors' pictures give their uses back to the store, which must
  // outlive the document (the workbook frees its sheets before its store).
  ~TXPGDocXLSXDrawing() override;

  T__ROOT__* Root() const { return static_cast<T__ROOT__*>(RootElement()); }
  // The drawing element; never nullptr.
  TCT_Drawing* WsDr() const { return Root()->WsDr(); }
  TCT_Drawing* GetWsDr() const { return WsDr(); }
  TCT_TwoCellAnchorXpgList& TwoCellAnchors() const { return *WsDr()->Anchors()->TwoCellAnchors(); }

  // The drawing holds at least one anchor.
  bool HasData() const override;
  // Frees every anchor; their pictures' uses go back to the store.
  void ClearWsDr() override;
  // A sheet drawing: the declaration and xdr:wsDr with the namespaces of
  // the drawing and of DrawingML; each picture is put into the package by
  // the store, related from the package's current drawing part. AUserShapes
  // raises EXLSException: chart user shapes are not modelled yet.
  void SaveToStream(TStream& AStream, bool AUserShapes) override;
  using TXPGDocument::SaveToStream;

  void FollowEdit(const TSheetEdit& AEdit) override;
};

}  // namespace xls::drawingml

namespace xls {
using drawingml::TXPGDocXLSXDrawing;
}  // namespace xls
