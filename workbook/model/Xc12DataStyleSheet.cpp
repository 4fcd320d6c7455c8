/*
 * Takes the formatting tables through the life of a workbook: defaults at the start, colours
 * refreshed after reading, compaction and numbering before writing. A format points to its font,
 * fill, border and number format, so the lists of these parts are reset before the default formats
 * are tied to their first items. The resolution event and the font measurer both lead to a new
 * measurement of the standard font when replaced.
 */
#include "workbook/model/Xc12DataStyleSheet.h"

#include "workbook/model/Xc12XFEditor.h"

namespace xls {

TXc12DataStyleSheet::TXc12DataStyleSheet(TXc12Palette* APalette)
    : FPalette(APalette), FXFs(this), FDXFs(this), FStyleXFs(this), FFonts(this) {
  FXFEditor = std::make_unique<TXc12XFEditor>(this);
  Clear();
}

// Defined here because the header only forward-declares TXc12XFEditor, and deleting it through
// unique_ptr needs the full type.
TXc12DataStyleSheet::~TXc12DataStyleSheet() = default;

void TXc12DataStyleSheet::Clear() {
  // The editor must not keep a format of the old lists.
  FXFEditor->Reset();
  FNumFmts.Clear();
  FFonts.Clear();
  FFills.Clear();
  FBorders.Clear();
  FStyles.Clear();
  FTableStyles.Clear();
  FMruColors.Clear();
  FInxColors.Clear();
  FXFs.Clear();
  FStyleXFs.Clear();
  FDXFs.Clear();
  for (TXc12XFs* list : {&FXFs, &FStyleXFs})
    for (int32_t i = 0; i < list->DefaultCount(); ++i) SetXFDefaultValues(*list->Items(i));
}

void TXc12DataStyleSheet::SetXFDefaultValues(TXc12XF& AXF) {
  AXF.SetBorder(FBorders.Items(0));
  AXF.SetFill(FFills.Items(0));
  AXF.SetFont(FFonts.Items(0));
  AXF.SetNumFmt(FNumFmts.Items(0));
  AXF.SetXF(nullptr);
}

void TXc12DataStyleSheet::AfterRead() {
  const TXc12Palette& palette = Palette();
  FFills.FixupColors(palette);
  FMruColors.FixupColors(palette);
  FFonts.FixupColors(palette);
}

void TXc12DataStyleSheet::BeforeWrite() {
  // Compaction can change which items the lists hold, so the numbering has to come after it.
  FXFEditor->SetCompactCount(25);
  FXFEditor->CompactStyles();
  for (TXLSIndexObjectList* list :
       std::initializer_list<TXLSIndexObjectList*>{&FNumFmts, &FFonts, &FFills, &FBorders, &FStyles,
                                                   &FTableStyles, &FMruColors, &FInxColors, &FXFs,
                                                   &FStyleXFs, &FDXFs})
    list->ReIndexFrom(0);
}

void TXc12DataStyleSheet::PixelsPerInchXY(int32_t& AX, int32_t& AY) const {
  AX = 96;
  AY = 96;
  if (FPPIEvent) {
    // Both values already hold 96 in case the event fills only one; a result of 120 and 0 becomes
    // 120 x 96.
    FPPIEvent(AX, AY);
    if (AX <= 0) AX = 96;
    if (AY <= 0) AY = 96;
  }
}

void TXc12DataStyleSheet::SetOnPixelsPerInch(TXLSPPIEvent AValue) {
  FPPIEvent = std::move(AValue);
  FFonts.MeasureStdFont();
}

const TFontMetrics& TXc12DataStyleSheet::FontMetrics() const {
  return FFontMetrics ? *FFontMetrics : DefaultFontMetrics();
}

void TXc12DataStyleSheet::SetFontMetrics(std::unique_ptr<TFontMetrics> AValue) {
  // A measurer set earlier is destroyed here, so a reference that FontMetrics gave to it becomes
  // invalid.
  FFontMetrics = std::move(AValue);
  FFonts.MeasureStdFont();
}

const TXc12Palette& TXc12DataStyleSheet::Palette() const {
  return FPalette != nullptr ? *FPalette : Xc12DefaultPalette();
}

}  // namespace xls
