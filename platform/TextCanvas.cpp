/*
 * Breaks text into lines, measures it and hands out canvases, choosing the backend from one
 * process-wide setting. Line breaking knows nothing of fonts: it receives a width function, and
 * the deterministic canvas passes its own TextWidth. That canvas derives its widths and heights
 * from an em height and a digit width, which SetFont takes from the font metrics, so SetFont must
 * run before anything is measured; the constructor sees to it. Drawing produces no pixels, only
 * recorded entries while recording is on.
 */
#include "platform/TextCanvas.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "platform/FreeTypeCanvas.h"

namespace xls {

namespace {

// Atomic so that threads may select and create canvases at once. A change affects canvases created
// later, not existing ones.
std::atomic<TTextCanvasBackend> GTextCanvasBackend{TTextCanvasBackend::Deterministic};

// n * AParts / 100, rounded half up, at least AMin.
int32_t TextCanvasScale(int32_t AValue, int32_t AParts, int32_t AMin) {
  // The product is formed in 64 bits to avoid overflow, and adding 50 rounds it: 15 at 91 parts
  // gives 1415 / 100 = 14.
  const int64_t v = (static_cast<int64_t>(AValue) * AParts + 50) / 100;
  return v < AMin ? AMin : static_cast<int32_t>(v);
}

bool TextCanvasIsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

bool SelectTextCanvasBackend(TTextCanvasBackend ABackend) {
  // An unavailable FreeType resets the choice to the deterministic canvas, even if another was
  // selected before; false tells the caller so.
  if (ABackend == TTextCanvasBackend::FreeType && !FreeTypeCanvasAvailable()) {
    GTextCanvasBackend = TTextCanvasBackend::Deterministic;
    return false;
  }
  GTextCanvasBackend = ABackend;
  return true;
}

TTextCanvasBackend SelectedTextCanvasBackend() { return GTextCanvasBackend; }

std::unique_ptr<TTextCanvas> CreateTextCanvas() {
  if (GTextCanvasBackend == TTextCanvasBackend::FreeType) {
    // Creation can still yield null, in which case the deterministic canvas below stands in.
    if (std::unique_ptr<TTextCanvas> canvas = CreateFreeTypeTextCanvas()) return canvas;
  }
  return std::make_unique<TDeterministicTextCanvas>();
}

// Returns start, length and width of each line, with starts counted in AText. There is at least
// one line, even for empty text. A wrap width of 0 or less breaks only at CR, LF or CR LF.
std::vector<TTextLine> BreakTextLines(std::u16string_view AText, int32_t AWrapWidth,
                                      const std::function<int32_t(std::u16string_view)>& AWidth) {
  std::vector<TTextLine> lines;
  size_t pos = 0;
  for (;;) {
    size_t end = pos;
    while (end < AText.size() && !TextCanvasIsBreak(AText[end])) ++end;
    const std::u16string_view para = AText.substr(pos, end - pos);
    if (AWrapWidth <= 0 || para.empty()) {
      lines.push_back({pos, para.size(), para.empty() ? 0 : AWidth(para)});
    } else {
      // Greedy: words are added while the line stays within the width; the
      // spaces where a line breaks are dropped.
      size_t lineStart = 0, lineEnd = 0;  // within para; lineEnd past the last word
      int32_t lineWidth = 0;
      bool haveLine = false;
      size_t i = 0;
      while (i < para.size()) {
        size_t wordStart = i;
        while (wordStart < para.size() && para[wordStart] == u' ') ++wordStart;
        if (wordStart == para.size()) break;  // trailing spaces take no room
        size_t wordEnd = wordStart;
        while (wordEnd < para.size() && para[wordEnd] != u' ') ++wordEnd;
        if (!haveLine) {
          // The first line keeps the paragraph's leading spaces, as they show.
          lineStart = 0;
          lineEnd = wordEnd;
          // The width is not checked here: a word wider than the limit stays whole on its own
          // line, since words are never split.
          lineWidth = AWidth(para.substr(lineStart, lineEnd - lineStart));
          haveLine = true;
        } else {
          // Advances add up (no kerning), so a line is measured once over
          // all its words.
          const int64_t w = static_cast<int64_t>(lineWidth) + AWidth(para.substr(lineEnd, wordEnd - lineEnd));
          // The added piece includes the spaces before the word. With a line of 30, a piece of 25
          // and a limit of 50, 55 is too wide, so the next line starts at the word itself, without
          // those spaces.
          if (w <= AWrapWidth) {
            lineEnd = wordEnd;
            lineWidth = static_cast<int32_t>(w);
          } else {
            lines.push_back({pos + lineStart, lineEnd - lineStart, lineWidth});
            lineStart = wordStart;
            lineEnd = wordEnd;
            lineWidth = AWidth(para.substr(lineStart, lineEnd - lineStart));
          }
        }
        i = wordEnd;
      }
      if (haveLine)
        lines.push_back({pos + lineStart, lineEnd - lineStart, lineWidth});
      else
        lines.push_back({pos, 0, 0});
    }
    if (end >= AText.size()) break;
    // CR LF counts as one break: in "a", CR, LF, "b" the break is at 1 and the next paragraph
    // starts at 3.
    pos = end + ((AText[end] == u'\r' && end + 1 < AText.size() && AText[end + 1] == u'\n') ? 2 : 1);
    if (pos >= AText.size()) {
      // A break at the very end opens one more, empty line.
      lines.push_back({pos, 0, 0});
      break;
    }
  }
  return lines;
}

TTextExtent BrokenTextExtent(std::u16string_view AText, int32_t AWrapWidth, int32_t ALineHeight,
                             const std::function<int32_t(std::u16string_view)>& AWidth) {
  const std::vector<TTextLine> lines = BreakTextLines(AText, AWrapWidth, AWidth);
  TTextExtent extent;
  for (const TTextLine& line : lines) extent.Width = std::max(extent.Width, line.Width);
  // Multiplied in 64 bits and then capped, so very many lines cannot wrap to a negative height.
  const int64_t height = static_cast<int64_t>(lines.size()) * ALineHeight;
  extent.Height = height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(height);
  return extent;
}

// ---- The deterministic canvas ---------------------------------------------------------------------

TDeterministicTextCanvas::TDeterministicTextCanvas() {
  TScreenFont font;
  font.Name = u"Calibri";
  font.Size = 11;
  SetFont(font);
}

void TDeterministicTextCanvas::SetFont(const TScreenFont& AFont) {
  FFont = AFont;
  const TFontMetrics& metrics = DefaultFontMetrics();
  FEm = metrics.Height(AFont.Name, AFont.Size, AFont.Bold, AFont.Italic, 96);
  FDigit = metrics.DigitWidth(AFont.Name, AFont.Size, AFont.Bold, AFont.Italic, 96);
  // For an em of 15 this gives ascent 14, descent 3, height 17 and internal leading 2.
  FMetrics.Ascent = TextCanvasScale(FEm, 91, 1);
  FMetrics.Descent = TextCanvasScale(FEm, 22, 0);
  FMetrics.Height = FMetrics.Ascent + FMetrics.Descent;
  FMetrics.InternalLeading = FMetrics.Height - FEm;
  FMetrics.AveCharWidth = TextCanvasScale(FEm, 45, 1);
}

// The order of tests matters: surrogates also lie above 0x2E80, so they must be caught first. Each
// half takes about half an em, 8 of 15, so a pair is about as wide as one wide character. Digits
// get no extra for bold, as FDigit was already fetched with the bold flag.
int32_t TDeterministicTextCanvas::CharAdvance(char16_t c) const {
  const int32_t bold = FFont.Bold ? 1 : 0;
  if (c == u'\r' || c == u'\n') return 0;
  if (c >= u'0' && c <= u'9') return FDigit;
  if (c == u' ') return TextCanvasScale(FEm, 25, 1);
  if (c >= 0xD800 && c <= 0xDFFF) return TextCanvasScale(FEm, 50, 1);
  if (c >= 0x2E80) return FEm;  // CJK and other wide scripts
  switch (c) {
    case u'i': case u'j': case u'l': case u'I': case u'.': case u',': case u';': case u':':
    case u'\'': case u'!': case u'|':
      return TextCanvasScale(FEm, 25, 1) + bold;
    case u'f': case u't': case u'r': case u'(': case u')': case u'[': case u']': case u'-': case u'"':
      return TextCanvasScale(FEm, 35, 1) + bold;
    case u'm': case u'w': case u'M': case u'W': case u'@': case u'%':
      return TextCanvasScale(FEm, 85, 1) + bold;
    default: break;
  }
  if (c >= u'A' && c <= u'Z') return TextCanvasScale(FEm, 62, 1) + bold;
  if (c >= u'a' && c <= u'z') return TextCanvasScale(FEm, 50, 1) + bold;
  return TextCanvasScale(FEm, 55, 1) + bold;
}

int32_t TDeterministicTextCanvas::TextWidth(std::u16string_view AText) const {
  int64_t width = 0;
  // Summed in 64 bits, as the total may pass the 32-bit range before it is capped.
  for (char16_t c : AText) width += CharAdvance(c);
  return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

TTextExtent TDeterministicTextCanvas::TextExtent(std::u16string_view AText, int32_t AWrapWidth) const {
  return BrokenTextExtent(AText, AWrapWidth, FMetrics.Height, [this](std::u16string_view s) { return TextWidth(s); });
}

void TDeterministicTextCanvas::TextOut(int32_t AX, int32_t AY, std::u16string_view AText) {
  if (!FRecording) return;
  // The recorded y is the top of the text. In baseline mode the ascent is taken off: y 100 with
  // ascent 14 is stored as 86.
  FRecorded.push_back({AX, FBaseline ? AY - FMetrics.Ascent : AY, std::u16string(AText), FFont});
}

}  // namespace xls
