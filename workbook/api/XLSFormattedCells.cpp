/*
 * Reads and changes the formats of cells and rows, and keeps row heights, hiding and outline
 * groups. Getters read the current format and answer zero, empty or a default value where it has
 * no font, fill, border or number format. Most setters hand a small change to Edit, which gets the
 * resulting format from the style sheet's editor; StyleChanged then writes that format's index to
 * the stored cell or the row record. An accessor stands on one position at a time, so GetItems or
 * Items has to be called before its properties are used. Rows may lack a record: getters then
 * answer defaults, and setters add a record when they need one.
 */
#include "workbook/api/XLSFormattedCells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Exception.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSheetProps.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// Index 0 is ambiguous for callers: it is either a real palette index 0 or the answer for a colour
// of another type, such as an RGB one.
TXc12IndexColor IndexOf(const TXc12Color& AColor) {
  return AColor.ColorType == exctIndexed ? AColor.Indexed : static_cast<TXc12IndexColor>(0);
}

// The answer points into the format's own border, so it is for reading at once, not for keeping.
// It is nullptr for a format without a border, which the callers turn into their own default.
const TXc12BorderPr* LineOf(const TXc12XF* AXF, TXLSFormattedObj::TBorderLine ALine) {
  const TXc12Border* b = AXF->Border();
  if (b == nullptr) return nullptr;
  switch (ALine) {
    case TXLSFormattedObj::blTop: return &b->Top();
    case TXLSFormattedObj::blLeft: return &b->Left();
    case TXLSFormattedObj::blRight: return &b->Right();
    case TXLSFormattedObj::blBottom: return &b->Bottom();
    case TXLSFormattedObj::blDiag: return &b->Diagonal();
  }
  return nullptr;
}

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. NaN
// and infinities give 0, and the clamp comes before the cast because converting a double outside
// the int32_t range is undefined.
int32_t RoundHalfEven(double AValue) {
  if (!std::isfinite(AValue)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(AValue), -2147483648.0, 2147483647.0));
}

}  // namespace

// ---- The formatted object -----------------------------------------------------------------------

TXc12XF* TXLSFormattedObj::XF() const { return FXF != nullptr ? FXF : FStyles->XFs().DefaultXF(); }

// The common path of the property setters: AEdit changes the properties between BeginEdit and
// EndEdit, and EndEdit answers the format that has them. The format in use is not written to
// directly, since other cells and rows may share it.
template <typename F>
void TXLSFormattedObj::Edit(F AEdit) {
  TXc12XFEditor& editor = FStyles->XFEditor();
  editor.BeginEdit(XF());
  AEdit(editor);
  TXc12XF* xf = editor.EndEdit();
  // An edit that changes nothing ends here, so no store is touched and a row without a record does
  // not gain one.
  if (xf == XF()) return;
  FXF = xf;
  StyleChanged();
}

void TXLSFormattedObj::SetDefaultFormat() {
  // Index 0 is the default format, so an object already on it has nothing to store.
  if (XF()->Index() == 0) return;
  FXF = FStyles->XFs().DefaultXF();
  StyleChanged();
}

void TXLSFormattedObj::SetProtection(TXc12CellProtections AValue) {
  // Both flags are set within one edit, so StyleChanged runs at most once and no format with only
  // one of them changed is stored.
  Edit([&](TXc12XFEditor& E) {
    E.SetProtectionLocked(AValue.Contains(cpLocked));
    E.SetProtectionHidden(AValue.Contains(cpHidden));
  });
}

void TXLSFormattedObj::SetHorizAlignment(TXc12HorizAlignment AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetAlignHoriz(AValue); });
}
void TXLSFormattedObj::SetVertAlignment(TXc12VertAlignment AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetAlignVert(AValue); });
}
void TXLSFormattedObj::SetIndent(int32_t AValue) { Edit([&](TXc12XFEditor& E) { E.SetAlignIndent(AValue); }); }
void TXLSFormattedObj::SetRotation(int32_t AValue) { Edit([&](TXc12XFEditor& E) { E.SetAlignRotation(AValue); }); }

void TXLSFormattedObj::SetWrapText(bool AValue) {
  // The options are written back as a whole set, so the current ones are copied first and a single
  // member is changed; starting from an empty set would drop the others, such as shrink to fit.
  TXc12AlignmentOptions o = XF()->Alignment().Options();
  AValue ? o.Include(foWrapText) : o.Exclude(foWrapText);
  Edit([&](TXc12XFEditor& E) { E.SetAlignOptions(o); });
}

void TXLSFormattedObj::SetShrinkToFit(bool AValue) {
  TXc12AlignmentOptions o = XF()->Alignment().Options();
  AValue ? o.Include(foShrinkToFit) : o.Exclude(foShrinkToFit);
  Edit([&](TXc12XFEditor& E) { E.SetAlignOptions(o); });
}

TXc12IndexColor TXLSFormattedObj::FillPatternForeColor() const {
  return XF()->Fill() ? IndexOf(XF()->Fill()->FgColor()) : static_cast<TXc12IndexColor>(0);
}
void TXLSFormattedObj::SetFillPatternForeColor(TXc12IndexColor AValue) {
  const TXc12Color c = IndexToXc12Color(FStyles->Palette(), AValue);
  Edit([&](TXc12XFEditor& E) { E.SetFillColor(c); });
}
TXc12IndexColor TXLSFormattedObj::FillPatternBackColor() const {
  return XF()->Fill() ? IndexOf(XF()->Fill()->BgColor()) : static_cast<TXc12IndexColor>(0);
}
void TXLSFormattedObj::SetFillPatternBackColor(TXc12IndexColor AValue) {
  const TXc12Color c = IndexToXc12Color(FStyles->Palette(), AValue);
  Edit([&](TXc12XFEditor& E) { E.SetFillBgColor(c); });
}
uint32_t TXLSFormattedObj::FillPatternForeColorRGB() const {
  return XF()->Fill() ? Xc12ColorToRGB(FStyles->Palette(), XF()->Fill()->FgColor(), 0) : 0;
}
void TXLSFormattedObj::SetFillPatternForeColorRGB(uint32_t AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFillColorRGB(AValue); });
}
uint32_t TXLSFormattedObj::FillPatternBackColorRGB() const {
  return XF()->Fill() ? Xc12ColorToRGB(FStyles->Palette(), XF()->Fill()->BgColor(), 0) : 0;
}
void TXLSFormattedObj::SetFillPatternBackColorRGB(uint32_t AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFillBgColorRGB(AValue); });
}
TXc12FillPattern TXLSFormattedObj::FillPatternPattern() const {
  return XF()->Fill() ? XF()->Fill()->PatternType() : efpNone;
}
void TXLSFormattedObj::SetFillPatternPattern(TXc12FillPattern AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFillPattern(AValue); });
}
std::u16string TXLSFormattedObj::NumberFormat() const { return XF()->NumFmt() ? XF()->NumFmt()->Value() : u""; }
void TXLSFormattedObj::SetNumberFormat(const std::u16string& AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetNumberFormat(AValue); });
}

TXc12IndexColor TXLSFormattedObj::BorderColor(TBorderLine ALine) const {
  const TXc12BorderPr* line = LineOf(XF(), ALine);
  return line ? IndexOf(line->Color()) : static_cast<TXc12IndexColor>(0);
}

void TXLSFormattedObj::SetBorderColor(TBorderLine ALine, TXc12IndexColor AValue) {
  // The index is resolved through the palette once, before the edit, and the switch then only
  // picks which line receives the colour.
  const TXc12Color c = IndexToXc12Color(FStyles->Palette(), AValue);
  Edit([&](TXc12XFEditor& E) {
    switch (ALine) {
      case blTop: E.SetBorderTopColor(c); break;
      case blLeft: E.SetBorderLeftColor(c); break;
      case blRight: E.SetBorderRightColor(c); break;
      case blBottom: E.SetBorderBottomColor(c); break;
      case blDiag: E.SetBorderDiagColor(c); break;
    }
  });
}

uint32_t TXLSFormattedObj::BorderColorRGB(TBorderLine ALine) const {
  const TXc12BorderPr* line = LineOf(XF(), ALine);
  return line ? line->ColorRGB(FStyles->Palette()) : 0;
}

void TXLSFormattedObj::SetBorderColorRGB(TBorderLine ALine, uint32_t AValue) {
  Edit([&](TXc12XFEditor& E) {
    switch (ALine) {
      case blTop: E.SetBorderTopColorRGB(AValue); break;
      case blLeft: E.SetBorderLeftColorRGB(AValue); break;
      case blRight: E.SetBorderRightColorRGB(AValue); break;
      case blBottom: E.SetBorderBottomColorRGB(AValue); break;
      case blDiag: E.SetBorderDiagColorRGB(AValue); break;
    }
  });
}

TXc12CellBorderStyle TXLSFormattedObj::BorderStyle(TBorderLine ALine) const {
  const TXc12BorderPr* line = LineOf(XF(), ALine);
  return line ? line->Style() : cbsNone;
}

void TXLSFormattedObj::SetBorderStyle(TBorderLine ALine, TXc12CellBorderStyle AValue) {
  Edit([&](TXc12XFEditor& E) {
    switch (ALine) {
      case blTop: E.SetBorderTopStyle(AValue); break;
      case blLeft: E.SetBorderLeftStyle(AValue); break;
      case blRight: E.SetBorderRightStyle(AValue); break;
      case blBottom: E.SetBorderBottomStyle(AValue); break;
      case blDiag: E.SetBorderDiagStyle(AValue); break;
    }
  });
}

std::u16string TXLSFormattedObj::FontName() const { return XF()->Font() ? XF()->Font()->Name() : u""; }
void TXLSFormattedObj::SetFontName(const std::u16string& AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFontName(AValue); });
}
int32_t TXLSFormattedObj::FontCharset() const { return XF()->Font() ? XF()->Font()->Charset() : 0; }
void TXLSFormattedObj::SetFontCharset(int32_t AValue) { Edit([&](TXc12XFEditor& E) { E.SetFontCharset(AValue); }); }
int32_t TXLSFormattedObj::FontFamily() const { return XF()->Font() ? XF()->Font()->Family() : 0; }
void TXLSFormattedObj::SetFontFamily(int32_t AValue) { Edit([&](TXc12XFEditor& E) { E.SetFontFamily(AValue); }); }
double TXLSFormattedObj::FontSize() const { return XF()->Font() ? XF()->Font()->Size() : 0; }
void TXLSFormattedObj::SetFontSize(double AValue) { Edit([&](TXc12XFEditor& E) { E.SetFontSize(AValue); }); }
// Size in twentieths of a point: 10.5 points gives 210.
int32_t TXLSFormattedObj::FontSize20() const { return RoundHalfEven(FontSize() * 20); }
TXc12FontStyles TXLSFormattedObj::FontStyle() const {
  return XF()->Font() ? XF()->Font()->Style() : TXc12FontStyles();
}
void TXLSFormattedObj::SetFontStyle(TXc12FontStyles AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFontStyle(AValue); });
}
TXc12SubSuperscript TXLSFormattedObj::FontSubSuperScript() const {
  return XF()->Font() ? XF()->Font()->SubSuperscript() : xssNone;
}
void TXLSFormattedObj::SetFontSubSuperScript(TXc12SubSuperscript AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFontSubSuperScript(AValue); });
}
TXc12Underline TXLSFormattedObj::FontUnderline() const {
  return XF()->Font() ? XF()->Font()->Underline() : xulNone;
}
void TXLSFormattedObj::SetFontUnderline(TXc12Underline AValue) {
  Edit([&](TXc12XFEditor& E) { E.SetFontUnderline(AValue); });
}
uint32_t TXLSFormattedObj::FontColor() const {
  return XF()->Font() ? Xc12ColorToRGB(FStyles->Palette(), XF()->Font()->Color(), 0) : 0;
}
void TXLSFormattedObj::SetFontColor(uint32_t AValue) { Edit([&](TXc12XFEditor& E) { E.SetFontColorRGB(AValue); }); }
TXc12Color TXLSFormattedObj::FontColorXc12() const { return XF()->Font() ? XF()->Font()->Color() : TXc12Color(); }

// Does by hand what Edit does through the editor: it finds or adds a font with the wanted colour,
// then finds or adds a format equal to the current one except for that font. Both searches come
// before the additions, so setting the same colour on many cells reuses one font and one format.
void TXLSFormattedObj::SetFontColorXc12(const TXc12Color& AValue) {
  TXc12XF* base = XF();
  const TXc12Font* baseFont = base->Font() ? base->Font() : FStyles->Fonts().DefaultFont();
  // A format without a font is compared by the default font's colour, so setting that colour on it
  // changes nothing.
  if (Xc12ColorsEqual(baseFont->Color(), AValue)) return;
  TXc12Font wanted;
  wanted.Assign(*baseFont);
  wanted.SetColor(AValue);
  TXc12Font* font = FStyles->Fonts().Find(wanted);
  if (font == nullptr) {
    font = FStyles->Fonts().Add();
    font->Assign(wanted);
  }
  // A temporary format used as the search key: the current properties, parent, number format, fill
  // and border with the new font in place of the old.
  TXc12XF search;
  search.AssignProps(*base);
  search.SetXF(base->XF());
  search.SetNumFmt(base->NumFmt());
  search.SetFill(base->Fill());
  search.SetBorder(base->Border());
  search.SetFont(font);
  TXc12XF* xf = FStyles->XFs().Find(search);
  if (xf == nullptr) {
    // The parts are read from base before AddOrGetFree, so nothing depends on base after the
    // format list has been changed.
    TXc12XF* parent = base->XF();
    TXc12NumberFormat* numFmt = base->NumFmt();
    TXc12Fill* fill = base->Fill();
    TXc12Border* border = base->Border();
    TXc12ApplyFormats apply = base->Apply();
    xf = FStyles->XFs().AddOrGetFree();
    xf->AssignProps(search);
    xf->SetXF(parent);
    xf->SetNumFmt(numFmt);
    xf->SetFill(fill);
    xf->SetBorder(border);
    xf->SetFont(font);
    // The new format keeps the apply flags of the old one and adds the font flag, marking the font
    // as set by this format itself.
    apply.Include(eafFont);
    xf->SetApply(apply);
  }
  FXF = xf;
  StyleChanged();
}

// ---- Cells --------------------------------------------------------------------------------------

TXLSCell* TXLSCell::GetItems(int32_t ACol, int32_t ARow) {
  // The position is kept even when no cell is found, because StyleChanged looks the cell up again
  // by it.
  FCol = ACol;
  FRow = ARow;
  const TXLSCellItem cell = FCells->FindCell(ACol, ARow);
  if (cell.Data == nullptr) {
    // Without this the accessor would go on showing the format of the cell it stood on before;
    // with null, XF answers the default format.
    FXF = nullptr;
    return nullptr;
  }
  FXF = FStyles->XFs().Items(FCells->GetStyle(cell));
  return this;
}

// The cell is searched again rather than kept from GetItems. If none is stored at the position the
// new format is dropped: formatting does not create cells.
void TXLSCell::StyleChanged() {
  const TXLSCellItem cell = FCells->FindCell(FCol, FRow);
  if (cell.Data != nullptr) FCells->SetStyle(FCol, FRow, cell, XF()->Index());
}

// The fallback lets the getters below use the result without testing FXF, also before SetXF has
// been called.
TXc12XF* TXLSFormattedCell::XF() const { return FXF != nullptr ? FXF : FStyles->XFs().DefaultXF(); }
TXc12Color TXLSFormattedCell::FillPatternForeColor() const {
  return XF()->Fill() ? XF()->Fill()->FgColor() : TXc12Color();
}
TXc12Color TXLSFormattedCell::FillPatternBackColor() const {
  return XF()->Fill() ? XF()->Fill()->BgColor() : TXc12Color();
}
TXc12FillPattern TXLSFormattedCell::FillPatternPattern() const {
  return XF()->Fill() ? XF()->Fill()->PatternType() : efpNone;
}
std::u16string TXLSFormattedCell::NumberFormat() const { return XF()->NumFmt() ? XF()->NumFmt()->Value() : u""; }
TXc12Color TXLSFormattedCell::BorderColor(TXLSFormattedObj::TBorderLine ALine) const {
  const TXc12BorderPr* line = LineOf(XF(), ALine);
  return line ? line->Color() : TXc12Color();
}
TXc12CellBorderStyle TXLSFormattedCell::BorderStyle(TXLSFormattedObj::TBorderLine ALine) const {
  const TXc12BorderPr* line = LineOf(XF(), ALine);
  return line ? line->Style() : cbsNone;
}
std::u16string TXLSFormattedCell::FontName() const { return XF()->Font() ? XF()->Font()->Name() : u""; }
int32_t TXLSFormattedCell::FontFamily() const { return XF()->Font() ? XF()->Font()->Family() : 0; }
TXc12Color TXLSFormattedCell::FontColor() const { return XF()->Font() ? XF()->Font()->Color() : TXc12Color(); }
double TXLSFormattedCell::FontSize() const { return XF()->Font() ? XF()->Font()->Size() : 0; }
TXc12FontStyles TXLSFormattedCell::FontStyle() const {
  return XF()->Font() ? XF()->Font()->Style() : TXc12FontStyles();
}
TXc12SubSuperscript TXLSFormattedCell::FontSubSuperScript() const {
  return XF()->Font() ? XF()->Font()->SubSuperscript() : xssNone;
}
TXc12Underline TXLSFormattedCell::FontUnderline() const {
  return XF()->Font() ? XF()->Font()->Underline() : xulNone;
}

// ---- Rows ---------------------------------------------------------------------------------------

TXLSRow::TXLSRow(TXLSRows* AOwner) : TXLSFormattedObj(AOwner->Styles()), FOwner(AOwner) {}

// Looked up on each call instead of being cached, so the accessor does not hold a record pointer
// while rows are added or it moves to another row.
TXLSMMURowHeader* TXLSRow::Header() const { return FOwner->Header(FIndex); }

// Only paths that store something come here; getters use Header, so reading a row does not add a
// record to the sheet.
TXLSMMURowHeader* TXLSRow::MakeHeader() {
  if (TXLSMMURowHeader* h = Header()) return h;
  return FOwner->FCells->AddRow(FIndex, 0);
}

int32_t TXLSRow::Height() const {
  const TXLSMMURowHeader* h = Header();
  // A stored height of 0xFFFF marks a record without a height of its own, for instance one that
  // exists only for a format; such a row follows the sheet's default.
  return h != nullptr && h->Height() != 0xFFFF ? h->Height() : FOwner->SheetDefaultHeight();
}

void TXLSRow::SetHeight(int32_t AValue) {
  // The upper limit of 409.5 points is 8190 twips, so the value fits the 16-bit field below and
  // cannot collide with the 0xFFFF mark.
  AValue = std::clamp(AValue, 0, MaxHeight);
  TXLSMMURowHeader* h = Header();
  if (h == nullptr) {
    // A row without a record already has this height, so none is added.
    if (AValue == FOwner->SheetDefaultHeight()) return;
    h = MakeHeader();
  }
  h->SetHeight(static_cast<uint16_t>(AValue));
  TXLSRowOptions o = h->RowOptions();
  // The custom flag follows from the comparison: with a default of 300 twips, setting 400 includes
  // it and setting 300 takes it out again.
  AValue != FOwner->SheetDefaultHeight() ? o.Include(xroCustomHeight) : o.Exclude(xroCustomHeight);
  h->SetRowOptions(o);
}

void TXLSRow::SetHeightPt(double AValue) {
  // NaN would pass through the clamp and then be rounded to 0, quietly giving a row of no height,
  // so it is refused first.
  if (!std::isfinite(AValue)) throw EXLSException("Invalid row height");
  // Points become twips by a factor of 20: 12.75 gives 255. The clamp keeps the product well
  // inside int32_t, and SetHeight applies the real limits, turning a negative height into 0.
  SetHeight(RoundHalfEven(std::clamp(AValue, -1.0, 1e6) * 20));
}

int32_t TXLSRow::PixelHeight() const {
  int32_t x = 96, y = 96;
  FStyles->PixelsPerInchXY(x, y);
  // Twips to points, then points to pixels at 72 points per inch. At 96 pixels per inch, 300 twips
  // are 15 points, and 15 / 0.75 gives 20 pixels.
  return RoundHalfEven(Height() / 20.0 / (72.0 / y));
}

void TXLSRow::SetPixelHeight(int32_t AValue) {
  int32_t x = 96, y = 96;
  FStyles->PixelsPerInchXY(x, y);
  // The reverse of PixelHeight: 20 pixels at 96 per inch are 20 * 72 / 96 = 15 points, or 300
  // twips. Rounding to whole pixels means a height read and written back in pixels may differ
  // slightly in twips.
  SetHeight(RoundHalfEven(std::clamp<double>(AValue, -1, 1e6) * 72.0 / y * 20));
}

bool TXLSRow::Hidden() const { return Option(xroHidden); }

void TXLSRow::SetHidden(bool AValue) { SetOption(xroHidden, AValue); }

bool TXLSRow::CollapsedOutline() const { return Option(xroCollapsed); }

void TXLSRow::SetCollapsedOutline(bool AValue) { SetOption(xroCollapsed, AValue); }

bool TXLSRow::CustomHeight() const { return Option(xroCustomHeight); }

bool TXLSRow::Option(TXLSRowOption AOption) const {
  const TXLSMMURowHeader* h = Header();
  return h != nullptr && h->RowOptions().Contains(AOption);
}

void TXLSRow::SetOption(TXLSRowOption AOption, bool AValue) {
  TXLSMMURowHeader* h = Header();
  if (h == nullptr) {
    // A missing record already reads as false, so clearing an option does not add one.
    if (!AValue) return;
    h = MakeHeader();
  }
  TXLSRowOptions o = h->RowOptions();
  AValue ? o.Include(AOption) : o.Exclude(AOption);
  h->SetRowOptions(o);
}

int32_t TXLSRow::OutlineLevel() const {
  const TXLSMMURowHeader* h = Header();
  return h != nullptr ? h->OutlineLevel() : 0;
}

void TXLSRow::SetOutlineLevel(int32_t AValue) {
  // Negative levels are ignored, while levels above 7 are stored as 7. Unlike the options, level 0
  // also gives the row a record.
  if (AValue < 0) return;
  MakeHeader()->SetOutlineLevel(static_cast<uint8_t>(std::min(AValue, 7)));
}

void TXLSRow::StyleChanged() {
  TXc12XF* xf = XF();
  TXc12XFEditor& editor = FStyles->XFEditor();
  TXLSMMURowHeader* h = MakeHeader();
  const int32_t old = h->Style();
  // The new format is counted before the old one is released, and a row already on this format
  // skips both steps so that its use is not counted twice.
  if (old != xf->Index()) {
    editor.UseStyle(xf);
    h->SetStyle(static_cast<uint16_t>(xf->Index()));
    editor.FreeStyle(old);
  }
  if (!FOwner->FApplyStyleOnCells) return;
  TXLSCellMMU& cells = *FOwner->FCells;
  int32_t c1 = -1, c2 = -1;
  cells.CalcRowDimensions(FIndex, c1, c2);
  // No stored cells in the row, so there is nothing to restyle.
  if (c1 < 0) return;
  // The columns are collected first and restyled afterwards, so the cell store is not changed
  // while its iterator is walking it.
  std::vector<int32_t> stored;
  // Iteration starts after the given row, hence FIndex - 1. The next stored row can lie further
  // down, so its number is checked before its columns are taken.
  cells.BeginIterateRow(FIndex - 1);
  if (cells.IterateNextRow() && cells.IterCellRow() == FIndex)
    while (cells.IterateNextCol()) stored.push_back(cells.IterCellCol());
  for (int32_t c : stored) {
    const TXLSCellItem cell = cells.FindCell(c, FIndex);
    if (cell.Data != nullptr) cells.SetStyle(c, FIndex, cell, xf->Index());
  }
}

TXLSRows::TXLSRows(TXLSCellMMU* ACells, TXc12DataStyleSheet* AStyles) : FCells(ACells), FStyles(AStyles) {}

// A last visible row of 0 means no limit. Once CalcLastVisibleRow has set a limit, rows below it
// answer as if they had no record, even if one is stored.
TXLSMMURowHeader* TXLSRows::Header(int32_t ARow) const {
  if (ARow < 0 || ARow > MaxRow) return nullptr;
  if (FLastVisibleRow > 0 && ARow > FLastVisibleRow) return nullptr;
  return FCells->FindRow(ARow);
}

TXLSRow& TXLSRows::Items(int32_t AIndex) {
  if (AIndex < 0 || AIndex > MaxRow) throw EXLSException("Invalid row");
  // The one shared row is moved to the new index, so a reference from an earlier call moves too:
  // after Items(3) and then Items(5), both references stand on row 5.
  FTheRow.FIndex = AIndex;
  const TXLSMMURowHeader* h = Header(AIndex);
  // Null for a row without a record, which XF turns into the default format; it also clears the
  // format of the row visited before.
  FTheRow.FXF = h != nullptr ? FStyles->XFs().Items(h->Style()) : nullptr;
  return FTheRow;
}

int32_t TXLSRows::SheetDefaultHeight() const {
  return FSheetFormat ? FSheetFormat->RowHeightTwips() : TXLSRow::DefaultHeight;
}

int32_t TXLSRows::DefaultPixelHeight() const {
  int32_t x = 96, y = 96;
  FStyles->PixelsPerInchXY(x, y);
  // Starts from a fixed 15 points, not from the sheet's default height: 20 pixels at 96 per inch.
  return RoundHalfEven(15 / (72.0 / y));
}

// Finds where a run of hidden rows ending at index 65535 begins, and limits Header to the rows
// above it. If rows 100 to 65535 are hidden the answer is 99; if row 65535 is not hidden it is
// MaxRow.
int32_t TXLSRows::CalcLastVisibleRow() {
  FLastVisibleRow = 0;
  const auto hidden = [&](int32_t R) {
    // Asks the cell store directly, not Header, so the test does not depend on the visible limit
    // being worked out here.
    const TXLSMMURowHeader* h = FCells->FindRow(R);
    return h != nullptr && h->RowOptions().Contains(xroHidden);
  };
  int32_t result = MaxRow;
  if (hidden(65535)) {
    result = 65535;
    while (result > 0 && hidden(result)) --result;
  }
  FLastVisibleRow = result;
  return result;
}

// The group is the run of rows directly above ARow whose level is at least that of the row just
// above it. With rows 2 to 4 on level 1 and ARow 5, the first call marks row 5 collapsed and hides
// rows 4, 3 and 2; the next call undoes both. Row 1, on a lower level or without a record, ends
// the run.
void TXLSRows::ToggleGrouped(int32_t ARow) {
  if (ARow <= 0 || ARow > MaxRow) return;
  const auto level = [&](int32_t R) {
    const TXLSMMURowHeader* h = Header(R);
    // A row without a record gives -1, which is below any level and so ends a group.
    return h != nullptr ? static_cast<int32_t>(h->OutlineLevel()) : -1;
  };
  const int32_t a = level(ARow - 1);
  if (a <= 0) return;
  TXLSMMURowHeader* summary = Header(ARow);
  // Read before the flag is flipped, since the loop below uses the old state to decide between
  // hiding and showing.
  const bool wasCollapsed = summary != nullptr && summary->RowOptions().Contains(xroCollapsed);
  Items(ARow).SetCollapsedOutline(!wasCollapsed);
  int32_t r = ARow - 1;
  while (r >= 0 && level(r) >= a) {
    Items(r).SetHidden(!wasCollapsed);
    const TXLSMMURowHeader* h = Header(r);
    const int32_t below = r > 0 ? level(r - 1) : -1;
    // Row r is itself the summary of a collapsed, deeper group. With rows 2 and 3 on level 2, row
    // 4 on level 1 and collapsed, and ARow 5, expanding shows row 4 and then skips rows 3 and 2.
    if (h->RowOptions().Contains(xroCollapsed) && below > level(r)) {
      // A collapsed group inside keeps its rows hidden.
      int32_t s = r - 1;
      while (s >= 0 && level(s) >= below) --s;
      // Goes on with the first row above the inner group, which may still belong to the outer one.
      r = s;
      continue;
    }
    --r;
  }
}

// Sets hiding by level and brings the collapsed flag of the summary rows into line. With ALevel 2,
// rows of level 1 are shown and those of levels 2 to 7 hidden; ALevel 1 hides all grouped rows.
void TXLSRows::ToggleGroupedAll(int32_t ALevel) {
  // The row numbers are gathered before anything changes, because the loop below may add records
  // for summary rows.
  std::vector<int32_t> rows;
  FCells->BeginIterateRow(-1);
  while (FCells->IterateNextRow()) rows.push_back(FCells->IterCellRow());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int32_t r = *it;
    const TXLSMMURowHeader* h = Header(r);
    // Rows outside a group are left as they are, so one that was hidden on its own stays hidden.
    if (h == nullptr || h->OutlineLevel() == 0) continue;
    const int32_t lvl = h->OutlineLevel();
    const bool hide = lvl >= ALevel;
    Items(r).SetHidden(hide);
    // The last row of the sheet has no row below it to serve as its summary.
    if (r + 1 <= MaxRow) {
      const TXLSMMURowHeader* next = Header(r + 1);
      // A lower level or no record below means the group ends at r, so the next row is its summary
      // and carries the collapsed flag.
      if (next == nullptr || next->OutlineLevel() < lvl) {
        TXLSRow& row = Items(r + 1);
        // The flag needs a record to live in, so a summary row without one gets it here, also when
        // the group is being shown.
        if (row.Header() == nullptr) row.MakeHeader();
        TXLSMMURowHeader* nh = row.Header();
        TXLSRowOptions o = nh->RowOptions();
        hide ? o.Include(xroCollapsed) : o.Exclude(xroCollapsed);
        nh->SetRowOptions(o);
      }
    }
  }
}

}  // namespace xls
