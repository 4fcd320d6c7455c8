#include "platform/MetafileBitmap.h"

#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>

#include <locale.h>  // newlocale, uselocale

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"

namespace xls {

namespace {

constexpr uint32_t kEMRHeader = 1;
constexpr uint32_t kEMREOF = 14;
constexpr uint32_t kEMRExtTextOutA = 83;
constexpr uint32_t kEMRExtTextOutW = 84;
constexpr uint32_t kEMFSignature = 0x464D4520;  // " EMF"
constexpr size_t kEMFHeaderSize = 88;
// A text record's fixed part: up to the offset of its advances; the count
// of characters at 44, the options at 52.
constexpr size_t kTextRecordSize = 76;
constexpr size_t kTextCountAt = 44;
constexpr size_t kTextOptionsAt = 52;
constexpr uint32_t kGlyphIndexText = 0x10;
// The renderer reads each record as its fixed layout, which a short record
// does not fill, and checks the arrays of points it reads against the end
// of the data at half their size: the copy it reads is followed by zeros,
// as many as the data and more than any record's fixed part, so that such
// reads stay inside it.
constexpr size_t kRendererPadding = 4096;
// Cairo draws images of at most this many pixels a side.
constexpr int32_t kMaxCairoSide = 32767;
// Text is drawn at most this many pixels high, far below what the font
// library refuses, and is given at most this many units of its own
// coordinates (the text layout counts 1/1024 of a unit in 32 bits).
constexpr double kMaxFontPixels = 4096;
constexpr double kMaxFontUnits = 10000;

[[noreturn]] void Fail(const std::string& AWhy) { throw EBitmapError("EMF: " + AWhy); }

// The frame of the metafile in the device units its records are drawn in,
// and where its text records given as glyph numbers are.
struct TEMFLayout {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::vector<size_t> GlyphTexts;
};

int32_t FrameToDevice(int32_t AHundredthsOfMm, int32_t ADevice, int32_t AMillimeters) {
  const double v = std::round(static_cast<double>(AHundredthsOfMm) * ADevice / (100.0 * AMillimeters));
  if (!(std::fabs(v) < 1e9)) Fail("the frame is out of range");
  return static_cast<int32_t>(v);
}

// Checks the header and the record chain (see MetafileBitmap.h) and answers
// the frame in device units and where the glyph-number texts are.
TEMFLayout CheckMetafile(std::string_view AData) {
  const char* d = AData.data();
  if (AData.size() < kEMFHeaderSize) Fail("the header is cut short");
  if (LoadLE32(d) != kEMRHeader || LoadLE32(d + 40) != kEMFSignature) Fail("no metafile header");
  const int32_t frame[4] = {LoadLEInt32(d + 24), LoadLEInt32(d + 28), LoadLEInt32(d + 32), LoadLEInt32(d + 36)};
  if (frame[2] <= frame[0] || frame[3] <= frame[1]) Fail("the frame is empty");
  const int32_t device[2] = {LoadLEInt32(d + 72), LoadLEInt32(d + 76)};
  const int32_t mm[2] = {LoadLEInt32(d + 80), LoadLEInt32(d + 84)};
  if (device[0] < 1 || device[1] < 1 || mm[0] < 1 || mm[1] < 1) Fail("the reference device has no size");

  size_t at = 0;
  std::vector<size_t> glyphTexts;
  for (uint64_t index = 0;; ++index) {
    if (AData.size() - at < 8) Fail("record " + std::to_string(index) + " is cut short");
    const uint32_t type = LoadLE32(d + at), size = LoadLE32(d + at + 4);
    if (size < 8 || size % 4 != 0 || size > AData.size() - at)
      Fail("record " + std::to_string(index) + " claims " + std::to_string(size) + " bytes");
    if (index == 0 && size < kEMFHeaderSize) Fail("the header is cut short");
    if (index > 0 && type == kEMRHeader) Fail("a second header");
    if (type == kEMREOF) break;
    if (type == kEMRExtTextOutA || type == kEMRExtTextOutW) {
      if (size < kTextRecordSize) Fail("record " + std::to_string(index) + " is too short for its text");
      if (LoadLE32(d + at + kTextOptionsAt) & kGlyphIndexText) glyphTexts.push_back(at);
    }
    at += size;
  }

  TEMFLayout result;
  result.GlyphTexts = std::move(glyphTexts);
  result.Left = FrameToDevice(frame[0], device[0], mm[0]);
  result.Top = FrameToDevice(frame[1], device[1], mm[1]);
  result.Right = std::max(FrameToDevice(frame[2], device[0], mm[0]), result.Left + 1);
  result.Bottom = std::max(FrameToDevice(frame[3], device[1], mm[1]), result.Top + 1);
  return result;
}

// The value of the attribute AName within the tag [ATag, ATagEnd) of
// AText: its first and last position, or false without one.
bool FindAttribute(const std::string& AText, size_t ATag, size_t ATagEnd, std::string_view AName, size_t& AFirst,
                   size_t& ALast) {
  const size_t at = AText.find(AName, ATag);
  if (at == std::string::npos || at >= ATagEnd) return false;
  AFirst = at + AName.size();
  ALast = AText.find('"', AFirst);
  return ALast != std::string::npos && ALast < ATagEnd;
}

// How much a group's "matrix(a b c d e f)" enlarges what it holds (its
// larger axis), or 0 when it has no size: a matrix that squeezes its
// content flat or has no number. Other transforms (translations) keep the
// size.
double MatrixScale(std::string_view AValue) {
  if (!AValue.starts_with("matrix(")) return 1;
  double m[6] = {};
  const char* p = AValue.data() + 7;
  const char* end = AValue.data() + AValue.size();
  for (double& v : m) {
    while (p < end && (*p == ' ' || *p == ',')) ++p;
    const auto [next, error] = std::from_chars(p, end, v);
    if (error != std::errc() || !std::isfinite(v)) return 0;
    p = next;
  }
  const double scale = std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
  return std::fabs(m[0] * m[3] - m[1] * m[2]) < 1e-9 * std::max(1.0, scale * scale) ? 0 : scale;
}

// The renderer writes the metafile's own texts (font names among them) into
// the SVG as they come: a control character would make the whole document
// unreadable. They become spaces, but tab and line ends.
//
// The SVG renderer stops the process on text whose font the font library
// cannot scale: one larger than kMaxFontPixels pixels on the bitmap or
// kMaxFontUnits units, or flattened by its group's transform. Such a size
// (or one that is no number) is given as the largest that fits,
// AMaxFontSize being the pixel bound outside any transform; a group whose
// transform flattens its content is not shown (it would show nothing).
std::string ReadableSVG(std::string_view ASVG, double AMaxFontSize) {
  std::string out(ASVG);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = ' ';
  std::vector<double> scales{1};  // of the groups the position is in
  size_t first = 0, last = 0;
  for (size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    const size_t end = out.find('>', at);
    if (end == std::string::npos) break;
    const std::string_view tag = std::string_view(out).substr(at + 1, end - at - 1);
    if (tag.starts_with("/g")) {
      if (scales.size() > 1) scales.pop_back();
    } else if (tag.starts_with("g ") || tag == "g") {
      double scale = 1;
      if (FindAttribute(out, at, end, "transform=\"", first, last))
        scale = MatrixScale(std::string_view(out).substr(first, last - first));
      if (scale == 0 && scales.back() != 0) out.insert(at + 2, " display=\"none\"");
      scales.push_back(scales.back() * scale);
    } else if (tag.starts_with("text ") && FindAttribute(out, at, end, "font-size=\"", first, last)) {
      const double limit = scales.back() > 0 ? std::min(AMaxFontSize / scales.back(), kMaxFontUnits) : 0;
      double size = 0;
      const auto [next, error] = std::from_chars(out.data() + first, out.data() + last, size);
      if (error != std::errc() || next != out.data() + last || !std::isfinite(size) || std::fabs(size) > limit)
        out.replace(first, last - first, std::to_string(limit));
    }
  }
  return out;
}

// The renderer writes its numbers with the C library's formatting, which
// follows the locale's decimal separator: while it works, the calling
// thread (only) formats numbers as C does.
class TCNumbers {
public:
  TCNumbers() : FLocale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (FLocale) FPrevious = uselocale(FLocale);
  }
  ~TCNumbers() {
    if (!FLocale) return;
    uselocale(FPrevious);
    freelocale(FLocale);
  }
  TCNumbers(const TCNumbers&) = delete;
  TCNumbers& operator=(const TCNumbers&) = delete;

private:
  locale_t FLocale;
  locale_t FPrevious = nullptr;
};

// The metafile as SVG whose user units are the bitmap's pixels: the
// renderer draws in device units from the frame's corner, a view box maps
// the frame onto the bitmap.
std::string MetafileSVG(std::string_view AData, const TEMFLayout& ALayout, int32_t AWidth, int32_t AHeight) {
  // The renderer places the drawing by the header's bounds: the copy it
  // reads gets the frame as bounds, so that it draws the frame at scale 1.
  std::vector<char> copy(2 * AData.size() + kRendererPadding, 0);
  std::memcpy(copy.data(), AData.data(), AData.size());
  // Text given as glyph numbers of a font is left out: to find the font,
  // the renderer shuts fontconfig down for the whole process afterwards
  // (FcFini), under every other user of it (the text canvas, the SVG
  // renderer's own text), which ends the process when they hold its caches.
  for (size_t at : ALayout.GlyphTexts) {
    StoreLE32(copy.data() + at + kTextCountAt, 0);
    StoreLE32(copy.data() + at + kTextOptionsAt, LoadLE32(copy.data() + at + kTextOptionsAt) & ~kGlyphIndexText);
  }
  StoreLE32(copy.data() + 8, static_cast<uint32_t>(ALayout.Left));
  StoreLE32(copy.data() + 12, static_cast<uint32_t>(ALayout.Top));
  StoreLE32(copy.data() + 16, static_cast<uint32_t>(ALayout.Right));
  StoreLE32(copy.data() + 20, static_cast<uint32_t>(ALayout.Bottom));

  const int64_t w = int64_t{ALayout.Right} - ALayout.Left, h = int64_t{ALayout.Bottom} - ALayout.Top;
  generatorOptions options{};
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = false;
  options.imgWidth = static_cast<double>(w);
  options.imgHeight = static_cast<double>(h);
  char* svg = nullptr;
  size_t svgSize = 0;
  int ok = 0;
  {
    const TCNumbers numbers;
    ok = emf2svg(copy.data(), AData.size(), &svg, &svgSize, &options);
  }
  auto release = OnScopeExit([&] { std::free(svg); });
  if (!ok || !svg) Fail("its records could not be read");

  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    std::to_string(AWidth) + "\" height=\"" + std::to_string(AHeight) + "\" viewBox=\"0 0 " +
                    std::to_string(w) + " " + std::to_string(h) + "\" preserveAspectRatio=\"none\">\n";
  const double scale = std::max(static_cast<double>(AWidth) / static_cast<double>(w),
                                static_cast<double>(AHeight) / static_cast<double>(h));
  doc += ReadableSVG(std::string_view(svg, svgSize), kMaxFontPixels / scale);
  doc += "</svg>\n";
  return doc;
}

// Cairo's pixels (native 32-bit words, colour multiplied by alpha) as the
// bitmap's R, G, B, A bytes, in place.
void CairoToRGBA(TRGBABitmap& ABitmap) {
  for (int32_t y = 0; y < ABitmap.Height(); ++y) {
    uint8_t* p = ABitmap.ScanLine(y);
    for (int32_t x = 0; x < ABitmap.Width(); ++x, p += 4) {
      uint32_t word;
      std::memcpy(&word, p, 4);
      const uint32_t a = word >> 24;
      const auto straight = [a](uint32_t AValue) {
        return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (AValue * 255 + a / 2) / a));
      };
      p[0] = straight((word >> 16) & 0xFF);
      p[1] = straight((word >> 8) & 0xFF);
      p[2] = straight(word & 0xFF);
      p[3] = static_cast<uint8_t>(a);
    }
  }
}

}  // namespace

std::unique_ptr<TRGBABitmap> DrawEMFBitmap(std::string_view AData, int32_t AWidth, int32_t AHeight) {
  const TEMFLayout layout = CheckMetafile(AData);
  if (AWidth > kMaxCairoSide || AHeight > kMaxCairoSide)
    Fail("a bitmap of " + std::to_string(AWidth) + " x " + std::to_string(AHeight) + " pixels is too large to draw");
  auto bitmap = std::make_unique<TRGBABitmap>(AWidth, AHeight);
  const std::string svg = MetafileSVG(AData, layout, AWidth, AHeight);

  GError* error = nullptr;
  auto freeError = OnScopeExit([&] {
    if (error) g_error_free(error);
  });
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) Fail(std::string("its drawing could not be read: ") + (error ? error->message : "unknown error"));
  auto freeHandle = OnScopeExit([&] { g_object_unref(handle); });

  // Cairo draws straight into the bitmap's rows (4 bytes a pixel, no
  // padding: the stride cairo wants for 32-bit pixels).
  cairo_surface_t* surface = cairo_image_surface_create_for_data(bitmap->ScanLine(0), CAIRO_FORMAT_ARGB32, AWidth,
                                                                 AHeight, static_cast<int>(bitmap->Stride()));
  auto freeSurface = OnScopeExit([&] { cairo_surface_destroy(surface); });
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) Fail("no surface to draw on");
  cairo_t* cr = cairo_create(surface);
  auto freeContext = OnScopeExit([&] { cairo_destroy(cr); });
  const RsvgRectangle viewport{0, 0, static_cast<double>(AWidth), static_cast<double>(AHeight)};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
    Fail(std::string("it could not be drawn: ") + (error ? error->message : "unknown error"));
  cairo_surface_flush(surface);
  CairoToRGBA(*bitmap);
  return bitmap;
}

}  // namespace xls
