#pragma once
// A surface on which text is measured and drawn: what row heights, column
// widths and rich-text layout need of a screen device context. The engine
// never talks to a window system; a canvas is made by the process-wide
// factory, which answers a deterministic canvas unless a real backend was
// chosen at run time (SelectTextCanvasBackend), so tests measure the same
// everywhere.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The line breaking every canvas shares: AText broken at CR, LF or CR LF
// and, with AWrapWidth > 0, greedily at spaces (the spaces at a break take
// no room; a word wider than AWrapWidth keeps a line of its own and is not
// cut). AWidth measures a piece of one line; the width of a line is taken
// as the sum of its pieces' (advances without kerning). An empty text is
// one empty line.
struct TTextLine {
  size_t Start = 0;   // position in the text
  size_t Length = 0;  // code units, breaking spaces excluded
  int32_t Width = 0;
};
std::vector<TTextLine> BreakTextLines(std::u16string_view AText, int32_t AWrapWidth,
                                      const std::function<int32_t(std::u16string_view)>& AWidth);
// TextExtent of a canvas whose lines are ALineHeight high.
TTextExtent BrokenTextExtent(std::u16string_view AText, int32_t AWrapWidth, int32_t ALineHeight,
                             const std::function<int32_t(std::u16string_view)>& AWidth);

// A canvas that measures with fixed tables: the em height of
// DefaultFontMetrics(), an ascent/descent split and per-character advances
// by character class, so every machine measures alike. TextOut draws
// nothing unless recording is on; then each call is kept.
class TDeterministicTextCanvas final : public TTextCanvas {
public:
  struct TRecordedText {
    int32_t X = 0;
    int32_t Y = 0;  // top of the text cell
    std::u16string Text;
    TScreenFont Font;
  };

  TDeterministicTextCanvas();
  int32_t PixelsPerInch() const override { return 96; }
  void SetFont(const TScreenFont& AFont) override;
  TTextMetrics Metrics() const override { return FMetrics; }
  int32_t TextWidth(std::u16string_view AText) const override;
  TTextExtent TextExtent(std::u16string_view AText, int32_t AWrapWidth) const override;
  void SetBaselineAlign(bool AValue) override { FBaseline = AValue; }
  void TextOut(int32_t AX, int32_t AY, std::u16string_view AText) override;

  // The advance of one character (a UTF-16 code unit; a surrogate half
  // counts as half of a wide character) in the current font.
  int32_t CharAdvance(char16_t AChar) const;
  void SetRecording(bool AValue) { FRecording = AValue; }
  const std::vector<TRecordedText>& Recorded() const { return FRecorded; }
  void ClearRecorded() { FRecorded.clear(); }

private:
  TScreenFont FFont;
  TTextMetrics FMetrics;
  int32_t FEm = 15;
  int32_t FDigit = 7;
  bool FBaseline = false;
  bool FRecording = false;
  std::vector<TRecordedText> FRecorded;
};

}  // namespace xls
