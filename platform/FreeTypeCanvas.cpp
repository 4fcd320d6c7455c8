#include "platform/FreeTypeCanvas.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <tuple>

#include "platform/Exception.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

// fontconfig's matching is slow and not meant for concurrent use: one
// process-wide cache of answers, under one lock.
struct TFreeTypeMatch {
  bool Found = false;
  std::string File;
  int32_t Index = 0;
};

std::mutex& FreeTypeMatchLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::tuple<std::u16string, bool, bool>, TFreeTypeMatch>& FreeTypeMatchCache() {
  static std::map<std::tuple<std::u16string, bool, bool>, TFreeTypeMatch> cache;
  return cache;
}

TFreeTypeMatch FreeTypeMatchLocked(const std::string& AFamily, bool ABold, bool AItalic) {
  TFreeTypeMatch match;
  static const bool initialised = FcInit() == FcTrue;
  if (!initialised) return match;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return match;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(AFamily.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, ABold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, AItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return match;
  FcChar8* file = nullptr;
  int index = 0;
  FcBool scalable = FcFalse;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file &&
      (FcPatternGetBool(found, FC_SCALABLE, 0, &scalable) != FcResultMatch || scalable)) {
    match.Found = true;
    match.File = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.Index = index;
  }
  FcPatternDestroy(found);
  return match;
}

// Whole points (as the default measurer takes them) scaled to the
// resolution and rounded; held to 1..4096 points.
int32_t FreeTypeEmPixels(double APoints, int32_t APixelsPerInch) {
  double points = std::isfinite(APoints) ? std::trunc(APoints) : 1;
  points = std::clamp(points, 1.0, 4096.0);
  const int32_t ppi = APixelsPerInch > 0 ? std::min(APixelsPerInch, 100000) : 96;
  return std::max<int32_t>(1, static_cast<int32_t>((static_cast<int64_t>(points) * ppi * 2 + 72) / 144));
}

// Font units scaled to the em's pixels, rounded half away from zero.
int32_t FreeTypeScale(int64_t AUnits, int32_t AEm, int32_t AUnitsPerEm) {
  if (AUnitsPerEm <= 0) return 0;
  const int64_t v = AUnits * AEm;
  const int64_t q = (std::llabs(v) * 2 + AUnitsPerEm) / (2 * static_cast<int64_t>(AUnitsPerEm));
  return static_cast<int32_t>(v < 0 ? -q : q);
}

// The code point at AAt (a surrogate pair read whole, AAt left on its
// second half).
uint32_t FreeTypeNextCode(std::u16string_view AText, size_t& AAt) {
  const uint32_t code = AText[AAt];
  if (code >= 0xD800 && code <= 0xDBFF && AAt + 1 < AText.size() && AText[AAt + 1] >= 0xDC00 &&
      AText[AAt + 1] <= 0xDFFF) {
    ++AAt;
    return 0x10000 + ((code - 0xD800) << 10) + (AText[AAt] - 0xDC00);
  }
  return code;
}

}  // namespace

bool FreeTypeMatchFont(std::u16string_view AFamily, bool ABold, bool AItalic, std::string& AFile, int32_t& AIndex) {
  std::lock_guard<std::mutex> guard(FreeTypeMatchLock());
  auto& cache = FreeTypeMatchCache();
  const auto key = std::make_tuple(std::u16string(AFamily.substr(0, 256)), ABold, AItalic);
  auto it = cache.find(key);
  if (it == cache.end()) {
    TFreeTypeMatch match = FreeTypeMatchLocked(Utf16ToUtf8(std::get<0>(key)), ABold, AItalic);
    // A family fontconfig knows nothing of still gets its default face;
    // only where that fails too is the plain sans-serif asked for.
    if (!match.Found) match = FreeTypeMatchLocked("sans-serif", ABold, AItalic);
    if (cache.size() > 4096) cache.clear();
    it = cache.emplace(key, std::move(match)).first;
  }
  AFile = it->second.File;
  AIndex = it->second.Index;
  return it->second.Found;
}

bool FreeTypeCanvasAvailable() {
  static const bool available = [] {
    std::string file;
    int32_t index = 0;
    if (!FreeTypeMatchFont(u"sans-serif", false, false, file, index)) return false;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    const bool ok = FT_New_Face(library, file.c_str(), index, &face) == 0 && FT_IS_SCALABLE(face);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
  }();
  return available;
}

std::unique_ptr<TTextCanvas> CreateFreeTypeTextCanvas() {
  if (!FreeTypeCanvasAvailable()) return nullptr;
  return std::make_unique<TFreeTypeTextCanvas>();
}

// One face at one em size with its metrics and the advances met so far.
struct TFreeTypeTextCanvas::TFace {
  FT_Face Face = nullptr;
  std::string File;
  int32_t Em = 0;
  TTextMetrics Metrics;
  std::unordered_map<uint32_t, int32_t> Advances;
  ~TFace() {
    if (Face) FT_Done_Face(Face);
  }
  int32_t Advance(uint32_t ACode) {
    auto it = Advances.find(ACode);
    if (it != Advances.end()) return it->second;
    int32_t advance = 0;
    const FT_UInt glyph = FT_Get_Char_Index(Face, ACode);
    if (FT_Load_Glyph(Face, glyph, FT_LOAD_DEFAULT) == 0) advance = static_cast<int32_t>((Face->glyph->advance.x + 32) >> 6);
    if (Advances.size() < 65536) Advances.emplace(ACode, advance);
    return advance;
  }
};

TFreeTypeTextCanvas::TFreeTypeTextCanvas(int32_t ABitmapWidth, int32_t ABitmapHeight) {
  if (ABitmapWidth < 0 || ABitmapHeight < 0 || ABitmapWidth > 16384 || ABitmapHeight > 16384)
    throw EXLSException("Invalid canvas size");
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw EXLSException("FreeType cannot be started");
  FLibrary = library;
  FBitmapWidth = ABitmapWidth;
  FBitmapHeight = ABitmapHeight;
  FBitmap.assign(static_cast<size_t>(ABitmapWidth) * static_cast<size_t>(ABitmapHeight), 0);
  TScreenFont font;
  font.Name = u"Calibri";
  font.Size = 11;
  SetFont(font);
}

TFreeTypeTextCanvas::~TFreeTypeTextCanvas() {
  FFaces.clear();
  FFace = nullptr;
  if (FLibrary) FT_Done_FreeType(static_cast<FT_Library>(FLibrary));
}

TFreeTypeTextCanvas::TFace* TFreeTypeTextCanvas::FaceFor(const std::string& AFile, int32_t AIndex, int32_t AEm) {
  const auto key = std::make_pair(AFile + '\0' + std::to_string(AIndex), AEm);
  auto it = FFaces.find(key);
  if (it != FFaces.end()) return it->second.get();
  auto face = std::make_unique<TFace>();
  if (FT_New_Face(static_cast<FT_Library>(FLibrary), AFile.c_str(), AIndex, &face->Face) != 0) {
    face->Face = nullptr;
    return nullptr;
  }
  if (!FT_IS_SCALABLE(face->Face) || FT_Set_Pixel_Sizes(face->Face, 0, static_cast<FT_UInt>(AEm)) != 0) return nullptr;
  face->File = AFile;
  face->Em = AEm;
  const int32_t upem = face->Face->units_per_EM;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->Face, FT_SFNT_OS2));
  const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face->Face, FT_SFNT_HHEA));
  TTextMetrics& m = face->Metrics;
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
    m.Ascent = FreeTypeScale(os2->usWinAscent, AEm, upem);
    m.Descent = FreeTypeScale(os2->usWinDescent, AEm, upem);
  } else if (hhea) {
    m.Ascent = FreeTypeScale(hhea->Ascender, AEm, upem);
    m.Descent = FreeTypeScale(-static_cast<int64_t>(hhea->Descender), AEm, upem);
  } else {
    m.Ascent = FreeTypeScale(face->Face->ascender, AEm, upem);
    m.Descent = FreeTypeScale(-static_cast<int64_t>(face->Face->descender), AEm, upem);
  }
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = m.Height - AEm;
  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    m.AveCharWidth = FreeTypeScale(os2->xAvgCharWidth, AEm, upem);
  else
    m.AveCharWidth = face->Advance(u'x');
  if (m.AveCharWidth < 1) m.AveCharWidth = 1;
  TFace* result = face.get();
  if (FFaces.size() >= 64) {
    // Bounded: a long list of sizes drops the faces not in use.
    for (auto f = FFaces.begin(); f != FFaces.end();) f = f->second.get() == FFace ? std::next(f) : FFaces.erase(f);
  }
  FFaces.emplace(key, std::move(face));
  return result;
}

void TFreeTypeTextCanvas::SetFont(const TScreenFont& AFont) {
  std::string file;
  int32_t index = 0;
  if (!FreeTypeMatchFont(AFont.Name, AFont.Bold, AFont.Italic, file, index)) return;
  if (TFace* face = FaceFor(file, index, FreeTypeEmPixels(AFont.Size, 96))) FFace = face;
}

TTextMetrics TFreeTypeTextCanvas::Metrics() const { return FFace ? FFace->Metrics : TTextMetrics(); }

int32_t TFreeTypeTextCanvas::EmPixels() const { return FFace ? FFace->Em : 0; }

const std::string& TFreeTypeTextCanvas::FontFile() const {
  static const std::string none;
  return FFace ? FFace->File : none;
}

int32_t TFreeTypeTextCanvas::TextWidth(std::u16string_view AText) const {
  if (!FFace) return 0;
  int64_t width = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const uint32_t code = FreeTypeNextCode(AText, i);
    if (code == u'\r' || code == u'\n') continue;
    width += FFace->Advance(code);
  }
  return width > INT32_MAX ? INT32_MAX : static_cast<int32_t>(width);
}

TTextExtent TFreeTypeTextCanvas::TextExtent(std::u16string_view AText, int32_t AWrapWidth) const {
  return BrokenTextExtent(AText, AWrapWidth, Metrics().Height, [this](std::u16string_view s) { return TextWidth(s); });
}

uint8_t TFreeTypeTextCanvas::Pixel(int32_t AX, int32_t AY) const {
  if (AX < 0 || AY < 0 || AX >= FBitmapWidth || AY >= FBitmapHeight) return 0;
  return FBitmap[static_cast<size_t>(AY) * FBitmapWidth + AX];
}

void TFreeTypeTextCanvas::TextOut(int32_t AX, int32_t AY, std::u16string_view AText) {
  if (!FFace || FBitmap.empty()) return;
  int64_t penX = AX;
  const int64_t baseline = FBaseline ? AY : static_cast<int64_t>(AY) + FFace->Metrics.Ascent;
  FT_Face face = FFace->Face;
  for (size_t i = 0; i < AText.size(); ++i) {
    const uint32_t code = FreeTypeNextCode(AText, i);
    if (code == u'\r' || code == u'\n') continue;
    const int32_t advance = FFace->Advance(code);
    if (penX >= FBitmapWidth) break;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT | FT_LOAD_RENDER) == 0 &&
        face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      const int64_t left = penX + face->glyph->bitmap_left;
      const int64_t top = baseline - face->glyph->bitmap_top;
      for (unsigned int r = 0; r < bm.rows; ++r) {
        const int64_t y = top + r;
        if (y < 0 || y >= FBitmapHeight) continue;
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned int c = 0; c < bm.width; ++c) {
          const int64_t x = left + c;
          if (x < 0 || x >= FBitmapWidth) continue;
          uint8_t& dst = FBitmap[static_cast<size_t>(y) * FBitmapWidth + static_cast<size_t>(x)];
          dst = static_cast<uint8_t>(std::min(255, dst + src[c]));
        }
      }
    }
    penX += advance;
  }
}

// ---- Font metrics -----------------------------------------------------------------------------

int32_t TFreeTypeFontMetrics::DigitWidth(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                                         int32_t APixelsPerInch) const {
  std::string file;
  int32_t index = 0;
  if (!FreeTypeMatchFont(AName, ABold, AItalic, file, index))
    return DefaultFontMetrics().DigitWidth(AName, ASize, ABold, AItalic, APixelsPerInch);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0)
    return DefaultFontMetrics().DigitWidth(AName, ASize, ABold, AItalic, APixelsPerInch);
  int32_t widest = 0;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) == 0 &&
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(FreeTypeEmPixels(ASize, APixelsPerInch))) == 0) {
    for (char16_t d = u'0'; d <= u'9'; ++d)
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, d), FT_LOAD_DEFAULT) == 0)
        widest = std::max(widest, static_cast<int32_t>((face->glyph->advance.x + 32) >> 6));
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return std::max(widest, 1);
}

int32_t TFreeTypeFontMetrics::Height(std::u16string_view, double ASize, bool, bool, int32_t APixelsPerInch) const {
  return FreeTypeEmPixels(ASize, APixelsPerInch);
}

}  // namespace xls
