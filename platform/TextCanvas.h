#pragma once
// A surface on which text is measured and drawn: what row heights, column
// widths and rich-text layout need of a screen device context. The engine
// never talks to a window system; a canvas is made by the process-wide
// factory, which answers a deterministic canvas unless a real backend was
// chosen at run time (SelectTextCanvasBackend), so tests measure the same
// everywhere.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/FontMetrics.h"

namespace xls {

// The metrics of the canvas's current font, in pixels.
struct TTextMetrics {
  int32_t Height = 0;           // ascent + descent
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;  // height minus the font's em size
  int32_t AveCharWidth = 0;
};

struct TTextExtent {
  int32_t Width = 0;
  int32_t Height = 0;
};

class TTextCanvas {
public:
  virtual ~TTextCanvas() = default;

  // Pixels per logical inch of the canvas (96 for the deterministic one).
  virtual int32_t PixelsPerInch() const = 0;
  // Makes AFont the font of every later measure or drawing.
  virtual void SetFont(const TScreenFont& AFont) = 0;
  virtual TTextMetrics Metrics() const = 0;
  // Advance width in pixels of AText on one line in the current font (no
  // kerning); line breaks count as no width.
  virtual int32_t TextWidth(std::u16string_view AText) const = 0;
  // The rectangle AText needs in the current font when broken at CR, LF or
  // CR LF and, with AWrapWidth > 0, word-wrapped at spaces into lines no
  // wider than AWrapWidth (a word wider than that keeps a line of its own).
  // Height = lines * Metrics().Height; Width = the widest line.
  virtual TTextExtent TextExtent(std::u16string_view AText, int32_t AWrapWidth) const = 0;
  // Baseline alignment: with it, TextOut's Y is the baseline; without it
  // (the default), the top of the text cell.
  virtual void SetBaselineAlign(bool AValue) = 0;
  // Draws AText with the current font; X advances are TextWidth's.
  virtual void TextOut(int32_t AX, int32_t AY, std::u16string_view AText) = 0;
};

enum class TTextCanvasBackend {
  Deterministic,  // built-in tables, identical on every machine
  FreeType,       // the system's fonts through fontconfig and FreeType
};

// Chooses the backend of every canvas made afterwards. Choosing FreeType on
// a machine where it cannot be used keeps the deterministic backend and
// answers false.
bool SelectTextCanvasBackend(TTextCanvasBackend ABackend);
TTextCanvasBackend SelectedTextCanvasBackend();

// A new canvas of the selected backend.
std::unique_ptr<TTextCanvas> CreateTextCanvas();

}  // namespace xls
