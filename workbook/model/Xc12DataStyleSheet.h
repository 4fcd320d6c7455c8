#pragma once
// Every formatting table of one workbook: cell formats (XFs) that cells refer
// to by position, style formats, differential formats, number formats,
// fonts, fills, borders, cell styles, table styles, recently used colours
// and the file's indexed colours, plus the format editor.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/FontMetrics.h"
#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

class TXc12XFEditor;

// Fills the horizontal and vertical pixels per inch.
using TXLSPPIEvent = std::function<void(int32_t& APPIX, int32_t& APPIY)>;

class TXc12DataStyleSheet : public TXc12Data {
public:
  // APalette is the workbook's live palette (not owned; nullptr: the
  // default colours). The sheet starts cleared.
  explicit TXc12DataStyleSheet(TXc12Palette* APalette = nullptr);
  ~TXc12DataStyleSheet() override;
  TXc12DataStyleSheet(const TXc12DataStyleSheet&) = delete;
  TXc12DataStyleSheet& operator=(const TXc12DataStyleSheet&) = delete;

  // Every list back to its default items.
  void Clear();
  // The default parts (item 0 of each part list) and no parent.
  void SetXFDefaultValues(TXc12XF& AXF);
  // After a file was read: refreshes the cached RGB value of every indexed
  // colour of fills, fonts and recently used colours.
  void AfterRead();
  // Before writing: forces a compaction, then re-indexes every list.
  void BeforeWrite();

  // From OnPixelsPerInch when one is set, else 96 x 96; a value of 0 or
  // less from the event counts as 96.
  void PixelsPerInchXY(int32_t& AX, int32_t& AY) const;
  int32_t StdFontWidth() const { return FFonts.StdFontWidth(); }
  int32_t StdFontHeight() const { return FFonts.StdFontHeight(); }

  const TXLSPPIEvent& OnPixelsPerInch() const { return FPPIEvent; }
  // Re-measures the standard font.
  void SetOnPixelsPerInch(TXLSPPIEvent AValue);
  // The font measurer of this sheet; the default one unless set.
  const TFontMetrics& FontMetrics() const;
  // nullptr restores the default measurer. Re-measures the standard font.
  void SetFontMetrics(std::unique_ptr<TFontMetrics> AValue);
  // The palette colours are resolved with.
  const TXc12Palette& Palette() const;
  void SetPalette(TXc12Palette* AValue) { FPalette = AValue; }

  TXc12XFs& XFs() { return FXFs; }
  TXc12DXFs& DXFs() { return FDXFs; }
  TXc12XFs& StyleXFs() { return FStyleXFs; }
  TXc12NumberFormats& NumFmts() { return FNumFmts; }
  TXc12Fonts& Fonts() { return FFonts; }
  TXc12Fills& Fills() { return FFills; }
  TXc12Borders& Borders() { return FBorders; }
  TXc12CellStyles& Styles() { return FStyles; }
  TXc12TableStyles& TableStyles() { return FTableStyles; }
  TXc12ColorObjs& MruColors() { return FMruColors; }
  TXc12IndexColorObjs& InxColors() { return FInxColors; }
  TXc12XFEditor& XFEditor() { return *FXFEditor; }
  const TXc12XFs& XFs() const { return FXFs; }
  const TXc12XFs& StyleXFs() const { return FStyleXFs; }
  const TXc12Fonts& Fonts() const { return FFonts; }

private:
  TXc12Palette* FPalette;
  std::unique_ptr<TFontMetrics> FFontMetrics;
  TXc12XFs FXFs;
  TXc12DXFs FDXFs;
  TXc12XFs FStyleXFs;
  TXc12NumberFormats FNumFmts;
  TXc12Fonts FFonts;
  TXc12Fills FFills;
  TXc12Borders FBorders;
  TXc12CellStyles FStyles;
  TXc12TableStyles FTableStyles;
  TXc12ColorObjs FMruColors;
  TXc12IndexColorObjs FInxColors;
  std::unique_ptr<TXc12XFEditor> FXFEditor;
  TXLSPPIEvent FPPIEvent;
};

}  // namespace xls
