#pragma once
// The worksheet's range object: a rectangle of cells chosen by bounds or by
// A1 text. Its formatting properties are write-only; each setter is one
// whole formatting command over the rectangle (merge mode, missing cells
// become styled blanks), made through the range's own formatting command so
// that it never disturbs the workbook's shared one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/model/CellAreas.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXc12Manager;
class TIndexObject;
class TXLSCmdFormat;

enum TXLSRangeType : uint8_t { xrtCell, xrtColumn, xrtRow, xrtArea };

class TXLSRange : public TCellAreaImpl {
public:
  // ASheet is the worksheet the formatting applies to (nullptr: none yet;
  // a setter then raises the command's missing-sheet error).
  TXLSRange(TXc12Manager* AManager, TIndexObject* ASheet);
  ~TXLSRange() override;

  // Positions the range. An area wholly outside the sheet (tested on the
  // bounds as given) raises "Range is outside sheet limits" and keeps the
  // previous bounds; otherwise the bounds are clamped to the sheet and
  // ordered.
  TXLSRange& GetItems(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // A1 text: one cell, "A1:B2", whole columns "A:C", whole rows "1:5",
  // optionally after a sheet prefix ending in "!". Text that is no
  // reference raises EXLSException and keeps the previous bounds.
  TXLSRange& GetItemsRef(std::u16string_view ARef);
  TXLSRangeType RangeType() const { return FRangeType; }

  // ---- Write-only formatting ---------------------------------------------------
  // Only the members of the set are switched on; nothing is switched off.
  void SetProtection(TXc12CellProtections AValue);
  void SetHorizAlignment(TXc12HorizAlignment AValue);
  void SetVertAlignment(TXc12VertAlignment AValue);
  void SetIndent(int32_t AValue);
  void SetRotation(int32_t AValue);
  void SetWrapText(bool AValue);
  void SetShrinkToFit(bool AValue);
  // Colours are $RRGGBB. The pattern's foreground colour, then its
  // background colour.
  void SetFillPatternForeColor(uint32_t AValue);
  void SetFillPatternBackColor(uint32_t AValue);
  void SetFillPatternPattern(TXc12FillPattern AValue);
  void SetNumberFormat(const std::u16string& AValue);
  // A colour setter keeps the style of existing lines, a style setter gives
  // its lines the automatic colour.
  void SetBorderTopColor(uint32_t AValue);
  void SetBorderTopStyle(TXc12CellBorderStyle AValue);
  void SetBorderLeftColor(uint32_t AValue);
  void SetBorderLeftStyle(TXc12CellBorderStyle AValue);
  void SetBorderRightColor(uint32_t AValue);
  void SetBorderRightStyle(TXc12CellBorderStyle AValue);
  void SetBorderBottomColor(uint32_t AValue);
  void SetBorderBottomStyle(TXc12CellBorderStyle AValue);
  // Both diagonals.
  void SetBorderDiagColor(uint32_t AValue);
  void SetBorderDiagStyle(TXc12CellBorderStyle AValue);
  void SetBorderInsideHorizColor(uint32_t AValue);
  void SetBorderInsideHorizStyle(TXc12CellBorderStyle AValue);
  void SetBorderInsideVertColor(uint32_t AValue);
  void SetBorderInsideVertStyle(TXc12CellBorderStyle AValue);
  // The four outer lines of the rectangle.
  void SetBorderOutlineColor(uint32_t AValue);
  void SetBorderOutlineStyle(TXc12CellBorderStyle AValue);
  void SetFontName(const std::u16string& AValue);
  void SetFontCharset(int32_t AValue);
  void SetFontColor(uint32_t AValue);
  void SetFontSize(double AValue);
  // Twentieths of a point.
  void SetFontSize20(int32_t AValue);
  void SetFontStyle(TXc12FontStyles AValue);
  void SetFontSubSuperScript(TXc12SubSuperscript AValue);
  void SetFontUnderline(TXc12Underline AValue);
  // Kept for callers; the family is not part of a cell's font here.
  void SetFontFamily(int32_t) {}

private:
  // One formatting command: a fresh edit, the change, applied to the area.
  void Format(const std::function<void(TXLSCmdFormat&)>& AChange);
  // AEdges: one bit per border side set true; 0 for the outline preset.
  void BorderColor(uint32_t AValue, uint8_t AEdges);
  void BorderStyle(TXc12CellBorderStyle AValue, uint8_t AEdges);
  void SetType();

  TXc12Manager* FManager;
  TXLSRangeType FRangeType = xrtCell;
  TIndexObject* FSheet;
  std::unique_ptr<TXLSCmdFormat> FCmdFormat;
};

}  // namespace xls
