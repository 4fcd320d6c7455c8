#include "platform/MetafileBitmap.h"

#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>

#include <algorithm>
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
constexpr uint32_t kEMFSignature = 0x464D4520;  // " EMF"
constexpr size_t kEMFHeaderSize = 88;
// The renderer reads each record as its fixed layout, which a short record
// does not fill: the copy it reads is followed by zeros, more than any
// record's fixed part, so that such a read stays inside it.
constexpr size_t kRendererPadding = 4096;
// Cairo draws images of at most this many pixels a side.
constexpr int32_t kMaxCairoSide = 32767;

[[noreturn]] void Fail(const std::string& AWhy) { throw EBitmapError("EMF: " + AWhy); }

// The frame of the metafile in the device units its records are drawn in.
struct TEMFFrame {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

int32_t FrameToDevice(int32_t AHundredthsOfMm, int32_t ADevice, int32_t AMillimeters) {
  const double v = std::round(static_cast<double>(AHundredthsOfMm) * ADevice / (100.0 * AMillimeters));
  if (!(std::fabs(v) < 1e9)) Fail("the frame is out of range");
  return static_cast<int32_t>(v);
}

// Checks the header and the record chain (see MetafileBitmap.h) and answers
// the frame in device units.
TEMFFrame CheckMetafile(std::string_view AData) {
  const char* d = AData.data();
  if (AData.size() < kEMFHeaderSize) Fail("the header is cut short");
  if (LoadLE32(d) != kEMRHeader || LoadLE32(d + 40) != kEMFSignature) Fail("no metafile header");
  const int32_t frame[4] = {LoadLEInt32(d + 24), LoadLEInt32(d + 28), LoadLEInt32(d + 32), LoadLEInt32(d + 36)};
  if (frame[2] <= frame[0] || frame[3] <= frame[1]) Fail("the frame is empty");
  const int32_t device[2] = {LoadLEInt32(d + 72), LoadLEInt32(d + 76)};
  const int32_t mm[2] = {LoadLEInt32(d + 80), LoadLEInt32(d + 84)};
  if (device[0] < 1 || device[1] < 1 || mm[0] < 1 || mm[1] < 1) Fail("the reference device has no size");

  size_t at = 0;
  for (uint64_t index = 0;; ++index) {
    if (AData.size() - at < 8) Fail("record " + std::to_string(index) + " is cut short");
    const uint32_t type = LoadLE32(d + at), size = LoadLE32(d + at + 4);
    if (size < 8 || size % 4 != 0 || size > AData.size() - at)
      Fail("record " + std::to_string(index) + " claims " + std::to_string(size) + " bytes");
    if (index == 0 && size < kEMFHeaderSize) Fail("the header is cut short");
    if (index > 0 && type == kEMRHeader) Fail("a second header");
    if (type == kEMREOF) break;
    at += size;
  }

  TEMFFrame result;
  result.Left = FrameToDevice(frame[0], device[0], mm[0]);
  result.Top = FrameToDevice(frame[1], device[1], mm[1]);
  result.Right = std::max(FrameToDevice(frame[2], device[0], mm[0]), result.Left + 1);
  result.Bottom = std::max(FrameToDevice(frame[3], device[1], mm[1]), result.Top + 1);
  return result;
}

// The renderer writes the metafile's own texts into the SVG as they come:
// ANSI text that is no UTF-8 and control characters would make the whole
// document unreadable. Bytes that are no UTF-8 are taken as Latin-1 and
// control characters (but tab and line ends) become spaces.
std::string ValidXMLText(std::string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size();) {
    const auto c = static_cast<unsigned char>(AText[i]);
    if (c < 0x80) {
      out += (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (len > 0 && i + len <= AText.size()) {
      uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(AText[i + k]);
        if ((cc & 0xC0) != 0x80) {
          len = 0;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
      const bool shortest = len == 2 || (len == 3 && cp >= 0x800) || (len == 4 && cp >= 0x10000);
      if (len > 0 && shortest && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF) {
        out.append(AText.substr(i, len));
        i += len;
        continue;
      }
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
    ++i;
  }
  return out;
}

// The metafile as SVG whose user units are the bitmap's pixels: the
// renderer draws in device units from the frame's corner, a view box maps
// the frame onto the bitmap.
std::string MetafileSVG(std::string_view AData, const TEMFFrame& AFrame, int32_t AWidth, int32_t AHeight) {
  // The renderer places the drawing by the header's bounds: the copy it
  // reads gets the frame as bounds, so that it draws the frame at scale 1.
  std::vector<char> copy(AData.size() + kRendererPadding, 0);
  std::memcpy(copy.data(), AData.data(), AData.size());
  StoreLE32(copy.data() + 8, static_cast<uint32_t>(AFrame.Left));
  StoreLE32(copy.data() + 12, static_cast<uint32_t>(AFrame.Top));
  StoreLE32(copy.data() + 16, static_cast<uint32_t>(AFrame.Right));
  StoreLE32(copy.data() + 20, static_cast<uint32_t>(AFrame.Bottom));

  const int64_t w = int64_t{AFrame.Right} - AFrame.Left, h = int64_t{AFrame.Bottom} - AFrame.Top;
  generatorOptions options{};
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = false;
  options.imgWidth = static_cast<double>(w);
  options.imgHeight = static_cast<double>(h);
  char* svg = nullptr;
  size_t svgSize = 0;
  const int ok = emf2svg(copy.data(), AData.size(), &svg, &svgSize, &options);
  auto release = OnScopeExit([&] { std::free(svg); });
  if (!ok || !svg) Fail("its records could not be read");

  std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
                    std::to_string(AWidth) + "\" height=\"" + std::to_string(AHeight) + "\" viewBox=\"0 0 " +
                    std::to_string(w) + " " + std::to_string(h) + "\" preserveAspectRatio=\"none\">\n";
  doc += ValidXMLText(std::string_view(svg, svgSize));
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
  const TEMFFrame frame = CheckMetafile(AData);
  if (AWidth > kMaxCairoSide || AHeight > kMaxCairoSide)
    Fail("a bitmap of " + std::to_string(AWidth) + " x " + std::to_string(AHeight) + " pixels is too large to draw");
  auto bitmap = std::make_unique<TRGBABitmap>(AWidth, AHeight);
  const std::string svg = MetafileSVG(AData, frame, AWidth, AHeight);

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
