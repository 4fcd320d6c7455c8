#pragma once
// The real text canvas: the system's fonts found through fontconfig and
// measured and drawn with FreeType at 96 pixels per inch, with the metrics
// a screen device context gives: height = ascent + descent from the
// font's Windows ascent and descent (the horizontal header where the OS/2
// table lacks them) scaled to the em's whole pixels and rounded, internal
// leading = height - em, average character width from the OS/2 table, and
// advances as the hinted advance widths at that size, summed without
// kerning. Font names are matched by fontconfig, whose aliases map the
// common Windows faces to their metric-compatible free ones.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FontMetrics.h"
#include "platform/TextCanvas.h"

namespace xls {

// Whether fontconfig finds a scalable font FreeType can open.
bool FreeTypeCanvasAvailable();
// A measuring canvas (no bitmap), nullptr when not available.
std::unique_ptr<TTextCanvas> CreateFreeTypeTextCanvas();

// The font file fontconfig picks for a family and style: path and face
// index; false when nothing scalable matches.
bool FreeTypeMatchFont(std::u16string_view AFamily, bool ABold, bool AItalic, std::string& AFile,
                       int32_t& AIndex);

class TFreeTypeTextCanvas final : public TTextCanvas {
public:
  // ABitmapWidth x ABitmapHeight is the 8-bit coverage bitmap TextOut draws
  // into (0 x 0: measuring only). Raises Exception when FreeType cannot be
  // started or the bitmap is larger than 16384 x 16384.
  explicit TFreeTypeTextCanvas(int32_t ABitmapWidth = 0, int32_t ABitmapHeight = 0);
  ~TFreeTypeTextCanvas() override;
  TFreeTypeTextCanvas(const TFreeTypeTextCanvas&) = delete;
  TFreeTypeTextCanvas& operator=(const TFreeTypeTextCanvas&) = delete;

  int32_t PixelsPerInch() const override { return 96; }
  // A font no file matches keeps the previous one.
  void SetFont(const TScreenFont& AFont) override;
  TTextMetrics Metrics() const override;
  int32_t TextWidth(std::u16string_view AText) const override;
  TTextExtent TextExtent(std::u16string_view AText, int32_t AWrapWidth) const override;
  void SetBaselineAlign(bool AValue) override { FBaseline = AValue; }
  void TextOut(int32_t AX, int32_t AY, std::u16string_view AText) override;

  // The em size in whole pixels and the file of the current font.
  int32_t EmPixels() const;
  const std::string& FontFile() const;
  int32_t BitmapWidth() const { return FBitmapWidth; }
  int32_t BitmapHeight() const { return FBitmapHeight; }
  // Row-major coverage, 0 (nothing) .. 255 (covered).
  const std::vector<uint8_t>& Bitmap() const { return FBitmap; }
  uint8_t Pixel(int32_t AX, int32_t AY) const;

private:
  struct TFace;
  TFace* FaceFor(const std::string& AFile, int32_t AIndex, int32_t AEm);

  void* FLibrary = nullptr;  // FT_Library
  std::map<std::pair<std::string, int32_t>, std::unique_ptr<TFace>> FFaces;
  TFace* FFace = nullptr;
  bool FBaseline = false;
  int32_t FBitmapWidth = 0;
  int32_t FBitmapHeight = 0;
  std::vector<uint8_t> FBitmap;
};

// Digit width and em height as the FreeType canvas measures them.
class TFreeTypeFontMetrics final : public TFontMetrics {
public:
  int32_t DigitWidth(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                     int32_t APixelsPerInch) const override;
  int32_t Height(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                 int32_t APixelsPerInch) const override;
};

}  // namespace xls
