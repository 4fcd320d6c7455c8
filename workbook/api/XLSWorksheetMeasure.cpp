// Sizing rows and columns to their text, measured on a text canvas.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Exception.h"
#include "platform/TextCanvas.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/richtext/XBookRichPainter.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// The format of a cell and what measuring needs of it.
struct TMeasureCellFormat {
  // Both pointers are borrowed from the style sheet and may be null: no font makes MeasureUseFont
  // take its fallback, and no alignment counts as neither wrapped, vertical nor indented.
  const TXc12Font* Font = nullptr;
  const TXc12CellAlignment* Alignment = nullptr;
};

TMeasureCellFormat MeasureFormatOf(TXc12DataStyleSheet& AStyles, int32_t AXFIndex) {
  TMeasureCellFormat format;
  TXc12XFs& xfs = AStyles.XFs();
  const TXc12XF* xf = AXFIndex >= 0 && AXFIndex < xfs.Count() ? xfs.Items(AXFIndex) : nullptr;
  // An index outside the list falls back to the first format, so a cell with a bad style is still
  // measured.
  if (!xf && xfs.Count() > 0) xf = xfs.Items(0);
  if (xf) {
    format.Font = xf->Font();
    format.Alignment = &xf->Alignment();
  }
  // A format without a font, or a style sheet without formats, takes the default font if there is
  // one.
  if (!format.Font && AStyles.Fonts().Count() > 0) format.Font = AStyles.Fonts().DefaultFont();
  return format;
}

// Sets the font on the canvas when it differs from the one set last.
void MeasureUseFont(TTextCanvas& ACanvas, const TXc12Font* AFont, const TXc12Font*& ACurrent) {
  // Fonts are compared by address. A null ACurrent never matches, so callers set it to null to
  // force the font to be set again, and a null AFont sets the fallback on each call.
  if (AFont == ACurrent && ACurrent) return;
  ACurrent = AFont;
  TScreenFont font;
  if (AFont) {
    AFont->CopyToTFont(font);
  } else {
    font.Name = u"Calibri";
    font.Size = 11;
  }
  ACanvas.SetFont(font);
}

bool MeasureIsVertical(const TXc12CellAlignment* AAlignment) {
  if (!AAlignment) return false;
  const int32_t r = AAlignment->Rotation();
  // Only these exact rotations swap width and height; text at 45, for example, is measured as if
  // it were horizontal.
  return r == 90 || r == 180 || r == 255;
}

// One line more for each CR, LF or CR LF.
int32_t MeasureLineCount(const std::u16string& AText) {
  // Empty text counts as one line, and a break at the end adds one: "a\r\nb" and "a\n" both give
  // 2.
  int32_t lines = 1;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == u'\n' || AText[i] == u'\r') {
      ++lines;
      // Stepping over the LF keeps a CR LF pair from being counted twice.
      if (AText[i] == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    }
  }
  return lines;
}

// The maximum is applied last, so it wins if the caller passes a minimum above it. Taking 64 bits
// lets large values be limited before they are narrowed.
int32_t MeasureClamp(int64_t AValue, int32_t AMin, int32_t AMax) {
  if (AValue < AMin) AValue = AMin;
  if (AValue > AMax) AValue = AMax;
  return static_cast<int32_t>(AValue);
}

// Pixels to twips at the canvas's resolution, rounded.
int64_t MeasurePixelsToTwips(int64_t APixels, int32_t APixelsPerInch) {
  const int64_t ppi = APixelsPerInch > 0 ? APixelsPerInch : 96;
  // Doubling both sides and adding ppi is rounding to nearest in whole numbers. 7 pixels at 110
  // per inch are 91.6 twips: (20160 + 110) / 220 gives 92, where plain division would give 91.
  return (APixels * 72 * 20 * 2 + ppi) / (2 * ppi);
}

void MeasureCheckRow(int32_t ARow) {
  if (ARow < 0 || ARow > TXLSRows::MaxRow) throw EXLSException("Invalid row");
}

void MeasureCheckCol(int32_t ACol) {
  if (ACol < 0 || ACol > TXLSColumns::MaxCol) throw EXLSException("Invalid columns");
}

}  // namespace

// A formatted text cell is laid out by the rich-text painter in its
// column's width, each run in its own font.
int32_t TXLSWorksheet::RichCellHeight(int32_t ACol, int32_t AStyle, const std::u16string& AText,
                                      const TXc12DynFontRunArray& ARuns, TTextCanvas& ACanvas) {
  TXc12XFs& xfs = FManager->StyleSheet().XFs();
  // A style outside the list is passed on as null; there is no fallback to the first format as in
  // MeasureFormatOf.
  TXc12XF* xf = AStyle >= 0 && AStyle < xfs.Count() ? xfs.Items(AStyle) : nullptr;
  TXBookRichPainter painter(&ACanvas);
  painter.AssignText(AText, xf, ARuns);
  // The height depends on the column's present width, so a column that is to be resized should be
  // resized before its rows are measured.
  return painter.CalcHeight(Columns().GetColWidthPixels(ACol));
}

bool TXLSWorksheet::AutoHeightRow(int32_t ARow, int32_t AMinHeight, int32_t AMaxHeight) {
  MeasureCheckRow(ARow);
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  return AutoHeightRowOn(*canvas, ARow, AMinHeight, AMaxHeight);
}

bool TXLSWorksheet::AutoHeightRowOn(TTextCanvas& ACanvas, int32_t ARow, int32_t AMinHeight, int32_t AMaxHeight) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Font* current = nullptr;
  // This puts a known font on the canvas and records it in current, so cells in the default font
  // need no further change.
  MeasureUseFont(ACanvas, styles.Fonts().Count() > 0 ? styles.Fonts().DefaultFont() : nullptr, current);

  int64_t tallest = 0;
  for (int32_t col = 0; col <= TXLSColumns::MaxCol; ++col) {
    // NextCellItemInRow moves col on to the cell it finds. The loop therefore visits stored cells
    // only, and its increment continues after the one just measured.
    const TXLSCellItem cell = FCells->NextCellItemInRow(ARow, col);
    if (!cell.Data || col < 0) break;
    const TXLSCellType type = FCells->CellType(cell);
    const TMeasureCellFormat format = MeasureFormatOf(styles, FCells->GetStyle(cell));
    // -1 marks a height not yet known; it stays so unless the rich-text painter supplies one.
    int64_t height = -1;
    int32_t lines = 1;
    if (type == xctString) {
      TXc12DynFontRunArray runs;
      int32_t runCount = 0;
      const std::u16string text = FCells->GetString(cell, runs, runCount);
      if (runCount > 0) {
        // The array may be longer than the number of runs reported, so the surplus is cut off
        // before painting.
        runs.resize(std::min<size_t>(runs.size(), static_cast<size_t>(runCount)));
        height = RichCellHeight(col, FCells->GetStyle(cell), text, runs, ACanvas);
        current = nullptr;  // the painter changed the canvas's font
      }
      // Only breaks stored in the text add lines here; the column's width plays no part. For a
      // cell the painter has measured, the count goes unused.
      if (format.Alignment && format.Alignment->IsWrapText()) lines = MeasureLineCount(text);
    } else if (type == xctStringFormula && format.Alignment && format.Alignment->IsWrapText()) {
      // A formula's text result has no runs, so counting its lines is enough.
      lines = MeasureLineCount(FCells->GetFormulaValString(cell));
    }
    if (height < 0) {
      MeasureUseFont(ACanvas, format.Font, current);
      const TTextMetrics metrics = ACanvas.Metrics();
      // Vertical text takes its height from the width of the text as displayed, plus leading at
      // both ends. Otherwise each line takes the font height plus 2: three lines at height 15 make
      // 51 pixels, or 765 twips at 96 per inch.
      if (MeasureIsVertical(format.Alignment))
        height = static_cast<int64_t>(ACanvas.TextWidth(AsFmtString(col, ARow))) + 2 * metrics.InternalLeading;
      else
        height = static_cast<int64_t>(lines) * (metrics.Height + 2);
    }
    tallest = std::max(tallest, height);
  }
  // A row without cells ends here, keeps its height and reports no change.
  if (tallest <= 0) return false;
  // The cap at TXLSRow::MaxHeight comes first and also makes the value small enough to narrow; the
  // caller's limits, in twips like the result, come after it.
  const int32_t twips = MeasureClamp(
      std::min<int64_t>(MeasurePixelsToTwips(tallest, ACanvas.PixelsPerInch()), TXLSRow::MaxHeight), AMinHeight,
      AMaxHeight);
  TXLSRow& row = Rows().Items(ARow);
  // True is returned only when a height is written. A row that isn't Assigned gets its height even
  // if the number is the same.
  if (row.Assigned() && row.Height() == twips) return false;
  row.SetHeight(twips);
  return true;
}

bool TXLSWorksheet::AutoHeightRows(int32_t ARow1, int32_t ARow2, int32_t AMinHeight, int32_t AMaxHeight) {
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  MeasureCheckRow(ARow1);
  MeasureCheckRow(ARow2);
  bool changed = false;
  // One canvas serves all rows, which spares creating one per row. Each row sets its starting font
  // anew, so nothing carries over from the row before.
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  // Only rows that hold something can be measured.
  for (int32_t row = FCells->NextRowWithVector(ARow1); row >= 0 && row <= ARow2;
       row = row < TXLSRows::MaxRow ? FCells->NextRowWithVector(row + 1) : -1) {
    if (AutoHeightRowOn(*canvas, row, AMinHeight, AMaxHeight)) changed = true;
  }
  return changed;
}

int32_t TXLSWorksheet::AutoWidthCol(int32_t ACol, int32_t AMinWidth, int32_t AMaxWidth) {
  MeasureCheckCol(ACol);
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  return AutoWidthColOn(*canvas, ACol, AMinWidth, AMaxWidth);
}

int32_t TXLSWorksheet::AutoWidthColOn(TTextCanvas& ACanvas, int32_t ACol, int32_t AMinWidth, int32_t AMaxWidth) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Font* current = nullptr;
  MeasureUseFont(ACanvas, styles.Fonts().Count() > 0 ? styles.Fonts().DefaultFont() : nullptr, current);
  const TXLSMergedCells& merged = MergedCells();
  // The width is taken before anything is resized, since wrapped text below is measured within the
  // column as it stands.
  const int32_t columnPixels = Columns().Items(ACol).PixelWidth();

  int64_t widest = 0;
  for (int32_t row = FCells->NextRowWithVector(0); row >= 0;
       row = row < TXLSRows::MaxRow ? FCells->NextRowWithVector(row + 1) : -1) {
    int32_t col = ACol;
    const TXLSCellItem cell = FCells->NextCellItemInRow(row, col);
    // The search may stop at a cell further right, so a moved col means this row has nothing
    // stored in the wanted column.
    if (!cell.Data || col != ACol) continue;
    // Text in a merged area can spread over several columns, so it must not widen this one.
    if (merged.Count() > 0 && merged.FindArea(ACol, row) >= 0) continue;
    const std::u16string text = AsFmtString(ACol, row);
    // A blank cell, or one whose text shows nothing, has nothing to measure.
    if (text.empty()) continue;
    const TMeasureCellFormat format = MeasureFormatOf(styles, FCells->GetStyle(cell));
    MeasureUseFont(ACanvas, format.Font, current);
    const TTextMetrics metrics = ACanvas.Metrics();
    const bool vertical = MeasureIsVertical(format.Alignment);
    int64_t width;
    // Wrapped text is measured folded to the current width rather than as one long line; the other
    // branch passes no limit.
    if (format.Alignment && format.Alignment->IsWrapText()) {
      const TTextExtent extent = ACanvas.TextExtent(text, columnPixels);
      width = vertical ? extent.Height : extent.Width;
    } else {
      width = vertical ? ACanvas.TextExtent(text, 0).Height : ACanvas.TextWidth(text);
    }
    // Padding depends on the font. With an average character of 7, text of 60 pixels becomes 72;
    // an indent of 2 adds 14, and right alignment another 7.
    width += metrics.AveCharWidth + 5;
    if (format.Alignment && format.Alignment->Indent() > 0)
      width += static_cast<int64_t>(std::min(format.Alignment->Indent(), 255)) * metrics.AveCharWidth;
    if (format.Alignment && format.Alignment->HorizAlignment() == chaRight) width += metrics.AveCharWidth;
    widest = std::max(widest, width);
  }
  // The sum is kept in 64 bits and limited here so that it fits the return type.
  widest = std::min<int64_t>(widest, INT32_MAX);
  const int32_t clamped = MeasureClamp(widest, AMinWidth, AMaxWidth);
  // The column gets the limited width, while the caller gets the unlimited one and can tell when
  // text was cut to AMaxWidth. A column with nothing to measure keeps its width and returns 0.
  if (widest > 0 && clamped > 0) Columns().Items(ACol).SetPixelWidth(clamped);
  return static_cast<int32_t>(widest);
}

void TXLSWorksheet::AutoWidthCols(int32_t ACol1, int32_t ACol2, int32_t AMinWidth, int32_t AMaxWidth) {
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  MeasureCheckCol(ACol1);
  MeasureCheckCol(ACol2);
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  // Columns are measured independently, and the needed widths AutoWidthColOn returns are dropped.
  for (int32_t col = ACol1; col <= ACol2; ++col) AutoWidthColOn(*canvas, col, AMinWidth, AMaxWidth);
}

void TXLSWorksheet::AutoSizeCell(int32_t ACol, int32_t ARow, bool ASizeColumn, bool ASizeRow) {
  MeasureCheckCol(ACol);
  MeasureCheckRow(ARow);
  const TXLSCellItem cell = Find(ACol, ARow);
  // A missing or blank cell leaves both the column and the row as they are.
  if (!cell.Data || FCells->GetBlank(cell)) return;
  std::unique_ptr<TTextCanvas> canvas = CreateTextCanvas();
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TMeasureCellFormat format = MeasureFormatOf(styles, FCells->GetStyle(cell));
  const TXc12Font* current = nullptr;
  MeasureUseFont(*canvas, format.Font, current);
  const TTextMetrics metrics = canvas->Metrics();
  const std::u16string text = AsFmtString(ACol, ARow);
  const bool vertical = MeasureIsVertical(format.Alignment);
  if (ASizeColumn) {
    int64_t width = static_cast<int64_t>(vertical ? canvas->TextExtent(text, 0).Height : canvas->TextWidth(text)) +
                    2 * metrics.InternalLeading;
    if (format.Alignment && format.Alignment->HorizAlignment() == chaRight) width += metrics.InternalLeading;
    // At least 1, because this is the divisor below.
    const int32_t zero = std::max(1, canvas->TextWidth(u"0"));
    if (width > 0) {
      // The column width is stored in 256ths of the width of "0", rounded to nearest. 50 pixels
      // with a zero of 7 give (25600 + 7) / 14 = 1829.
      const int64_t units = (width * 256 * 2 + zero) / (2 * static_cast<int64_t>(zero));
      Columns().Items(ACol).SetWidth(static_cast<int32_t>(std::min<int64_t>(units, TXLSColumns::MaxWidth)));
    }
  }
  if (ASizeRow) {
    // The height allows for a single line, whatever breaks or wrapping the cell has, and doesn't
    // depend on the column width set above. Vertical text uses its length instead.
    const int64_t height =
        vertical ? static_cast<int64_t>(canvas->TextWidth(text)) + 2 * metrics.InternalLeading : metrics.Height + 1;
    if (height > 0)
      Rows().Items(ARow).SetHeight(static_cast<int32_t>(
          std::min<int64_t>(MeasurePixelsToTwips(height, canvas->PixelsPerInch()), TXLSRow::MaxHeight)));
  }
}

}  // namespace xls
