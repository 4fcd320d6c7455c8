#pragma once
// Lays out a cell's formatted text in a pixel width on a text canvas,
// word-wrapping it into rows: measures the height the text needs (automatic
// row heights) or its width without wrapping, or draws it in a rectangle
// with the cell's alignment.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TTextCanvas;
class TXc12XF;

// One laid-out row: from piece CR1, character CP1 (1-based), to piece CR2,
// character CP2. A row that holds nothing has CP2 = CP1 - 1 in its first
// piece. Sizes are pixels; LineGap is kept at 0.
struct TXBookRichRow {
  int32_t CR1 = 0;
  int32_t CR2 = 0;
  int32_t CP1 = 1;
  int32_t CP2 = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t LineGap = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
};

class TXBookRichPainter {
public:
  // ACanvas is the caller's and must outlive the painter; nullptr raises.
  explicit TXBookRichPainter(TTextCanvas* ACanvas);
  TXBookRichPainter(const TXBookRichPainter&) = delete;
  TXBookRichPainter& operator=(const TXBookRichPainter&) = delete;

  // Adds the text cut by its runs (AXF's font as the cell's font) to the
  // pieces already held, and takes the alignment from AXF (general and top
  // without one).
  void AssignText(const std::u16string& AText, TXc12XF* AXF, const TXc12FontRun* AFontRuns,
                  int32_t AFontRunCount);
  void AssignText(const std::u16string& AText, TXc12XF* AXF, const TXc12DynFontRunArray& AFontRuns) {
    AssignText(AText, AXF, AFontRuns.data(), static_cast<int32_t>(AFontRuns.size()));
  }

  // Lays the text out in APaintWidth pixels and answers its height.
  int32_t CalcHeight(int32_t APaintWidth);
  // The width of the widest line, the text broken at its line breaks only.
  int32_t CalcWidth();
  // Lays the text out in the rectangle's width and draws it there, its
  // baseline set row by row.
  void DrawText(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2);

  TXc12HorizAlignment HorizAlign() const { return FHorizAlign; }
  void SetHorizAlign(TXc12HorizAlignment AValue) { FHorizAlign = AValue; }
  TXc12VertAlignment VertAlign() const { return FVertAlign; }
  void SetVertAlign(TXc12VertAlignment AValue) { FVertAlign = AValue; }

  // The last layout.
  int32_t TotHeight() const { return FTotHeight; }
  int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
  const TXBookRichRow& Rows(int32_t AIndex) const { return FRows.at(static_cast<size_t>(AIndex)); }
  const TXLSFormattedText& CharRuns() const { return FCharRuns; }

private:
  void Layout();
  void SetCanvasFont(const TXc12Font* AFont);
  void DrawRow(const TXBookRichRow& ARow, int32_t AX, int32_t AY);

  TTextCanvas* FCanvas;
  TXc12XF* FXF = nullptr;
  TXc12HorizAlignment FHorizAlign = chaGeneral;
  TXc12VertAlignment FVertAlign = cvaTop;
  int32_t FTotHeight = 0;
  int64_t FPaintWidth = 0;
  TXLSFormattedText FCharRuns;
  std::vector<TXBookRichRow> FRows;
};

}  // namespace xls
