#pragma once
// Formatting of one cell, one row or one column, and the row list with
// heights, hiding and outline groups. TXLSFormattedObj exposes the
// properties of one cell format and changes them through the style sheet's
// format editor, which answers an equal format or a new one; the subclass
// stores the answer where its object lives and counts its use. The sheet
// hands out one shared accessor of each kind: use it at once.

#include <cstdint>
#include <string>

#include "workbook/model/Xc12DataSheetProps.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXLSCellMMU;
class TXLSMMURowHeader;
class TXc12DataStyleSheet;
class TXc12XFEditor;
enum TXLSRowOption : uint8_t;

class TXLSFormattedObj {
public:
  explicit TXLSFormattedObj(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}
  virtual ~TXLSFormattedObj() = default;
  TXLSFormattedObj(const TXLSFormattedObj&) = delete;
  TXLSFormattedObj& operator=(const TXLSFormattedObj&) = delete;

  // The current format (the default format when none is set).
  TXc12XF* XF() const;
  TXc12XF* Style() const { return XF(); }
  bool IsFormatted() const { return XF()->Index() != 0; }
  // The object goes back to the default format.
  void SetDefaultFormat();
  // Kept for callers that copy a format into a screen font: does nothing.
  void CopyToTFont(TScreenFont&) const {}

  TXc12CellProtections Protection() const { return XF()->Protection(); }
  void SetProtection(TXc12CellProtections AValue);
  TXc12HorizAlignment HorizAlignment() const { return XF()->Alignment().HorizAlignment(); }
  void SetHorizAlignment(TXc12HorizAlignment AValue);
  TXc12VertAlignment VertAlignment() const { return XF()->Alignment().VertAlignment(); }
  void SetVertAlignment(TXc12VertAlignment AValue);
  int32_t Indent() const { return XF()->Alignment().Indent(); }
  void SetIndent(int32_t AValue);
  int32_t Rotation() const { return XF()->Alignment().Rotation(); }
  void SetRotation(int32_t AValue);
  bool WrapText() const { return XF()->Alignment().Options().Contains(foWrapText); }
  void SetWrapText(bool AValue);
  bool ShrinkToFit() const { return XF()->Alignment().Options().Contains(foShrinkToFit); }
  void SetShrinkToFit(bool AValue);

  // Index colours: the index of an indexed colour, else 0; an index outside
  // 0..64 is written as the automatic colour.
  TXc12IndexColor FillPatternForeColor() const;
  void SetFillPatternForeColor(TXc12IndexColor AValue);
  TXc12IndexColor FillPatternBackColor() const;
  void SetFillPatternBackColor(TXc12IndexColor AValue);
  // $RRGGBB; automatic reads as 0.
  uint32_t FillPatternForeColorRGB() const;
  void SetFillPatternForeColorRGB(uint32_t AValue);
  uint32_t FillPatternBackColorRGB() const;
  void SetFillPatternBackColorRGB(uint32_t AValue);
  uint32_t CellColorRGB() const { return FillPatternForeColorRGB(); }
  void SetCellColorRGB(uint32_t AValue) { SetFillPatternForeColorRGB(AValue); }
  TXc12FillPattern FillPatternPattern() const;
  void SetFillPatternPattern(TXc12FillPattern AValue);
  std::u16string NumberFormat() const;
  void SetNumberFormat(const std::u16string& AValue);

  enum TBorderLine : uint8_t { blTop, blLeft, blRight, blBottom, blDiag };
  TXc12IndexColor BorderColor(TBorderLine ALine) const;
  void SetBorderColor(TBorderLine ALine, TXc12IndexColor AValue);
  uint32_t BorderColorRGB(TBorderLine ALine) const;
  void SetBorderColorRGB(TBorderLine ALine, uint32_t AValue);
  TXc12CellBorderStyle BorderStyle(TBorderLine ALine) const;
  void SetBorderStyle(TBorderLine ALine, TXc12CellBorderStyle AValue);
  TXc12IndexColor BorderTopColor() const { return BorderColor(blTop); }
  void SetBorderTopColor(TXc12IndexColor AValue) { SetBorderColor(blTop, AValue); }
  TXc12IndexColor BorderLeftColor() const { return BorderColor(blLeft); }
  void SetBorderLeftColor(TXc12IndexColor AValue) { SetBorderColor(blLeft, AValue); }
  TXc12IndexColor BorderRightColor() const { return BorderColor(blRight); }
  void SetBorderRightColor(TXc12IndexColor AValue) { SetBorderColor(blRight, AValue); }
  TXc12IndexColor BorderBottomColor() const { return BorderColor(blBottom); }
  void SetBorderBottomColor(TXc12IndexColor AValue) { SetBorderColor(blBottom, AValue); }
  TXc12IndexColor BorderDiagColor() const { return BorderColor(blDiag); }
  void SetBorderDiagColor(TXc12IndexColor AValue) { SetBorderColor(blDiag, AValue); }
  uint32_t BorderTopColorRGB() const { return BorderColorRGB(blTop); }
  void SetBorderTopColorRGB(uint32_t AValue) { SetBorderColorRGB(blTop, AValue); }
  uint32_t BorderLeftColorRGB() const { return BorderColorRGB(blLeft); }
  void SetBorderLeftColorRGB(uint32_t AValue) { SetBorderColorRGB(blLeft, AValue); }
  uint32_t BorderRightColorRGB() const { return BorderColorRGB(blRight); }
  void SetBorderRightColorRGB(uint32_t AValue) { SetBorderColorRGB(blRight, AValue); }
  uint32_t BorderBottomColorRGB() const { return BorderColorRGB(blBottom); }
  void SetBorderBottomColorRGB(uint32_t AValue) { SetBorderColorRGB(blBottom, AValue); }
  uint32_t BorderDiagColorRGB() const { return BorderColorRGB(blDiag); }
  void SetBorderDiagColorRGB(uint32_t AValue) { SetBorderColorRGB(blDiag, AValue); }
  TXc12CellBorderStyle BorderTopStyle() const { return BorderStyle(blTop); }
  void SetBorderTopStyle(TXc12CellBorderStyle AValue) { SetBorderStyle(blTop, AValue); }
  TXc12CellBorderStyle BorderLeftStyle() const { return BorderStyle(blLeft); }
  void SetBorderLeftStyle(TXc12CellBorderStyle AValue) { SetBorderStyle(blLeft, AValue); }
  TXc12CellBorderStyle BorderRightStyle() const { return BorderStyle(blRight); }
  void SetBorderRightStyle(TXc12CellBorderStyle AValue) { SetBorderStyle(blRight, AValue); }
  TXc12CellBorderStyle BorderBottomStyle() const { return BorderStyle(blBottom); }
  void SetBorderBottomStyle(TXc12CellBorderStyle AValue) { SetBorderStyle(blBottom, AValue); }
  TXc12CellBorderStyle BorderDiagStyle() const { return BorderStyle(blDiag); }
  void SetBorderDiagStyle(TXc12CellBorderStyle AValue) { SetBorderStyle(blDiag, AValue); }

  std::u16string FontName() const;
  void SetFontName(const std::u16string& AValue);
  int32_t FontCharset() const;
  void SetFontCharset(int32_t AValue);
  int32_t FontFamily() const;
  void SetFontFamily(int32_t AValue);
  double FontSize() const;
  void SetFontSize(double AValue);
  int32_t FontSize20() const;
  void SetFontSize20(int32_t AValue) { SetFontSize(AValue / 20.0); }
  TXc12FontStyles FontStyle() const;
  void SetFontStyle(TXc12FontStyles AValue);
  TXc12SubSuperscript FontSubSuperScript() const;
  void SetFontSubSuperScript(TXc12SubSuperscript AValue);
  TXc12Underline FontUnderline() const;
  void SetFontUnderline(TXc12Underline AValue);
  // $RRGGBB.
  uint32_t FontColor() const;
  void SetFontColor(uint32_t AValue);
  TXc12Color FontColorXc12() const;
  // Any kind of colour; the font is found or added by value, so fonts other
  // formats share are never changed.
  void SetFontColorXc12(const TXc12Color& AValue);

protected:
  // Stores the format FXF where the object lives (counting its use and
  // releasing the old one's).
  virtual void StyleChanged() = 0;
  template <typename F>
  void Edit(F AEdit);
  TXc12DataStyleSheet* FStyles;
  TXc12XF* FXF = nullptr;
};

// One stored cell.
class TXLSCell : public TXLSFormattedObj {
public:
  TXLSCell(TXc12DataStyleSheet* AStyles, TXLSCellMMU* ACells) : TXLSFormattedObj(AStyles), FCells(ACells) {}
  // Positions on a stored cell; nullptr for a missing one.
  TXLSCell* GetItems(int32_t ACol, int32_t ARow);
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }

protected:
  void StyleChanged() override;

private:
  int32_t FCol = 0, FRow = 0;
  TXLSCellMMU* FCells;
};

// A read-only view of one format (a cell's, or the default one).
class TXLSFormattedCell {
public:
  explicit TXLSFormattedCell(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}
  void SetXF(TXc12XF* AXF) { FXF = AXF; }
  TXc12XF* XF() const;
  TXc12CellProtections Protection() const { return XF()->Protection(); }
  TXc12HorizAlignment HorizAlignment() const { return XF()->Alignment().HorizAlignment(); }
  TXc12VertAlignment VertAlignment() const { return XF()->Alignment().VertAlignment(); }
  int32_t Indent() const { return XF()->Alignment().Indent(); }
  int32_t Rotation() const { return XF()->Alignment().Rotation(); }
  bool WrapText() const { return XF()->Alignment().Options().Contains(foWrapText); }
  bool ShrinkToFit() const { return XF()->Alignment().Options().Contains(foShrinkToFit); }
  TXc12Color FillPatternForeColor() const;
  TXc12Color FillPatternBackColor() const;
  TXc12FillPattern FillPatternPattern() const;
  std::u16string NumberFormat() const;
  TXc12Color BorderColor(TXLSFormattedObj::TBorderLine ALine) const;
  TXc12CellBorderStyle BorderStyle(TXLSFormattedObj::TBorderLine ALine) const;
  std::u16string FontName() const;
  int32_t FontFamily() const;
  TXc12Color FontColor() const;
  double FontSize() const;
  TXc12FontStyles FontStyle() const;
  TXc12SubSuperscript FontSubSuperScript() const;
  TXc12Underline FontUnderline() const;

private:
  TXc12DataStyleSheet* FStyles;
  TXc12XF* FXF = nullptr;
};

class TXLSRows;

// One row; properties of a row without a record answer the defaults.
class TXLSRow : public TXLSFormattedObj {
public:
  static constexpr int32_t DefaultHeight = TXc12SheetFormatPr::kStdRowHeight;
  // The largest height a row takes, in twips (409.5 points).
  static constexpr int32_t MaxHeight = TXc12SheetFormatPr::kMaxRowHeight;

  explicit TXLSRow(TXLSRows* AOwner);
  int32_t Index() const { return FIndex; }
  // Whether the row has a record.
  bool Assigned() const { return Header() != nullptr; }
  // Twips (the sheet's default row height without a height of its own);
  // written values are limited to 0..MaxHeight.
  int32_t Height() const;
  void SetHeight(int32_t AValue);
  double HeightPt() const { return Height() / 20.0; }
  void SetHeightPt(double AValue);
  int32_t PixelHeight() const;
  void SetPixelHeight(int32_t AValue);
  bool Hidden() const;
  void SetHidden(bool AValue);
  bool CollapsedOutline() const;
  void SetCollapsedOutline(bool AValue);
  bool CustomHeight() const;
  int32_t OutlineLevel() const;
  void SetOutlineLevel(int32_t AValue);

protected:
  void StyleChanged() override;

private:
  friend class TXLSRows;
  TXLSMMURowHeader* Header() const;
  TXLSMMURowHeader* MakeHeader();
  bool Option(TXLSRowOption AOption) const;
  void SetOption(TXLSRowOption AOption, bool AValue);
  TXLSRows* FOwner;
  int32_t FIndex = 0;
};

class TXLSRows {
public:
  static constexpr int32_t MaxRow = 1048575;

  TXLSRows(TXLSCellMMU* ACells, TXc12DataStyleSheet* AStyles);
  TXLSRows(const TXLSRows&) = delete;
  TXLSRows& operator=(const TXLSRows&) = delete;

  // "Invalid row" outside 0..1048575.
  TXLSRow& Items(int32_t AIndex);
  TXLSRow& operator[](int32_t AIndex) { return Items(AIndex); }
  void Clear() { FLastVisibleRow = 0; }
  // The sheet's format properties, whose default row height (twips) rows
  // without a height of their own have; without them (or a height), 300.
  void SetSheetFormat(const TXc12SheetFormatPr* AValue) { FSheetFormat = AValue; }
  int32_t SheetDefaultHeight() const;
  int32_t DefaultPixelHeight() const;
  int32_t CalcLastVisibleRow();
  int32_t LastVisibleRow() const { return FLastVisibleRow; }
  // ARow is a summary row: collapses or expands the group above it.
  void ToggleGrouped(int32_t ARow);
  // Hides the rows of level ALevel and deeper, shows the others.
  void ToggleGroupedAll(int32_t ALevel);
  // Whether a row's new format is also given to its stored cells.
  bool ApplyStyleOnCells() const { return FApplyStyleOnCells; }
  void SetApplyStyleOnCells(bool AValue) { FApplyStyleOnCells = AValue; }
  TXc12DataStyleSheet* Styles() const { return FStyles; }

private:
  friend class TXLSRow;
  TXLSMMURowHeader* Header(int32_t ARow) const;
  TXLSCellMMU* FCells;
  TXc12DataStyleSheet* FStyles;
  const TXc12SheetFormatPr* FSheetFormat = nullptr;
  bool FApplyStyleOnCells = true;
  int32_t FLastVisibleRow = 0;
  TXLSRow FTheRow{this};
};

}  // namespace xls
