#include "workbook/api/richtext/XBookRichPainter.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/FontMetrics.h"
#include "platform/TextCanvas.h"

namespace xls {

TXBookRichPainter::TXBookRichPainter(TTextCanvas* ACanvas) : FCanvas(ACanvas) {
  if (!FCanvas) throw EXLSException("The rich-text painter needs a canvas");
  FCharRuns.SetSplitAtCR(true);
  FRows.reserve(64);
}

void TXBookRichPainter::AssignText(const std::u16string& AText, TXc12XF* AXF, const TXc12FontRun* AFontRuns,
                                   int32_t AFontRunCount) {
  FXF = AXF;
  FHorizAlign = AXF ? AXF->Alignment().HorizAlignment() : chaGeneral;
  FVertAlign = AXF ? AXF->Alignment().VertAlignment() : cvaTop;
  FCharRuns.Add(AText, AXF ? AXF->Font() : nullptr, AFontRunCount, AFontRuns);
}

void TXBookRichPainter::SetCanvasFont(const TXc12Font* AFont) {
  // A piece without a font keeps the canvas's font.
  if (!AFont) return;
  TScreenFont font;
  AFont->CopyToTFont(font);
  FCanvas->SetFont(font);
}

void TXBookRichPainter::Layout() {
  const int32_t count = FCharRuns.Count();
  if (count == 0) return;
  FRows.clear();
  FTotHeight = 0;
  TXBookRichRow row;
  auto closeRow = [&] {
    FTotHeight += row.Height;
    FRows.push_back(row);
  };
  auto startRow = [&](int32_t APiece, int32_t APos) {
    row = TXBookRichRow();
    row.CR1 = row.CR2 = APiece;
    row.CP1 = APos;
    row.CP2 = APos - 1;
  };
  startRow(0, 1);
  for (int32_t k = 0; k < count; ++k) {
    const TXLSFormattedTextItem& piece = FCharRuns.Items(k);
    SetCanvasFont(piece.Font());
    const TTextMetrics metrics = FCanvas->Metrics();
    const std::u16string& text = piece.Text();
    auto raise = [&] {
      row.Height = std::max(row.Height, metrics.Height);
      row.Ascent = std::max(row.Ascent, metrics.Ascent);
      row.Descent = std::max(row.Descent, metrics.Descent);
    };
    // An empty line still takes its font's height, as it shows in a cell.
    if (text.empty() && piece.NewLine()) raise();
    size_t at = 0;
    while (at < text.size()) {
      // A word: up to the first space, that space included when text
      // follows it.
      size_t space = text.find(u' ', at);
      size_t end = space == std::u16string::npos ? text.size() : space;
      if (space != std::u16string::npos && space + 1 < text.size()) end = space + 1;
      const std::u16string_view word = std::u16string_view(text).substr(at, end - at);
      const int32_t start = static_cast<int32_t>(at) + 1;
      const int32_t width = FCanvas->TextWidth(word);
      if (static_cast<int64_t>(row.Width) + width > FPaintWidth) {
        closeRow();
        startRow(k, start);
      }
      row.CR2 = k;
      row.CP2 = start + static_cast<int32_t>(word.size()) - 1;
      row.Width += width;
      raise();
      // A trailing space ends the piece without becoming a word.
      at = end == space ? text.size() : end;
    }
    if (piece.NewLine() && k + 1 < count) {
      closeRow();
      startRow(k + 1, 1);
    }
  }
  closeRow();
}

int32_t TXBookRichPainter::CalcHeight(int32_t APaintWidth) {
  FPaintWidth = static_cast<int64_t>(APaintWidth) + 1;
  Layout();
  return FTotHeight;
}

int32_t TXBookRichPainter::CalcWidth() {
  int64_t widest = 0, line = 0;
  for (int32_t k = 0; k < FCharRuns.Count(); ++k) {
    const TXLSFormattedTextItem& piece = FCharRuns.Items(k);
    SetCanvasFont(piece.Font());
    line += FCanvas->TextWidth(piece.Text());
    if (piece.NewLine()) {
      widest = std::max(widest, line);
      line = 0;
    }
  }
  return static_cast<int32_t>(std::min<int64_t>(std::max(widest, line), INT32_MAX));
}

void TXBookRichPainter::DrawRow(const TXBookRichRow& ARow, int32_t AX, int32_t AY) {
  int32_t x = AX;
  for (int32_t k = ARow.CR1; k <= ARow.CR2 && k < FCharRuns.Count(); ++k) {
    const std::u16string& text = FCharRuns.Items(k).Text();
    const size_t from = k == ARow.CR1 ? static_cast<size_t>(std::max(ARow.CP1, 1) - 1) : 0;
    const size_t to = k == ARow.CR2 ? std::min(static_cast<size_t>(std::max(ARow.CP2, 0)), text.size()) : text.size();
    if (from >= to) continue;
    const std::u16string_view part = std::u16string_view(text).substr(from, to - from);
    SetCanvasFont(FCharRuns.Items(k).Font());
    FCanvas->TextOut(x, AY, part);
    x += FCanvas->TextWidth(part);
  }
}

void TXBookRichPainter::DrawText(int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
  FPaintWidth = static_cast<int64_t>(AX2) - AX1 + 1;
  Layout();
  FCanvas->SetBaselineAlign(true);
  int64_t y;
  switch (FVertAlign) {
    case cvaTop: y = AY1; break;
    case cvaBottom: y = static_cast<int64_t>(AY2) - FTotHeight; break;
    case cvaCenter: {
      const int64_t middle = AY1 + (static_cast<int64_t>(AY2) - AY1) / 2;
      if (FRows.size() > 1)
        y = middle - FTotHeight / 2;
      else if (FRows.size() == 1)
        y = middle + FRows[0].Ascent / 2 - FRows[0].Descent / 2 - FRows[0].Ascent;
      else
        y = middle;
      break;
    }
    default: y = 0; break;
  }
  for (const TXBookRichRow& row : FRows) {
    int64_t x;
    switch (FHorizAlign) {
      case chaGeneral:
      case chaLeft: x = AX1; break;
      case chaCenter: x = AX1 + (static_cast<int64_t>(AX2) - AX1) / 2 - row.Width / 2; break;
      case chaRight: x = static_cast<int64_t>(AX2) - row.Width; break;
      default: x = 0; break;
    }
    y += row.Ascent;
    DrawRow(row, static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
    y += row.Descent;
  }
}

}  // namespace xls
