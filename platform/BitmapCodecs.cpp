#include "platform/BitmapCodecs.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/ScopeGuard.h"

// Both libraries report a fatal error by a jump back to the caller. A jump
// must not pass over a C++ object whose destructor would have to run, so
// each decoder keeps such objects (the bitmap, the row buffers) in its outer
// function and runs the library in an inner one that holds none of its own:
// a jump leaves only the library's frames and the inner one.

namespace xls {

namespace {

// ---- JPEG ---------------------------------------------------------------------------------------

constexpr int kMaxJPEGScans = 500;

struct TJPEGErrors {
  jpeg_error_mgr Manager;  // first: libjpeg hands a pointer to it back
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JPEGFail(j_common_ptr AInfo) {
  std::longjmp(reinterpret_cast<TJPEGErrors*>(AInfo->err)->Jump, 1);
}

[[noreturn]] void JPEGErrorExit(j_common_ptr AInfo) {
  AInfo->err->format_message(AInfo, reinterpret_cast<TJPEGErrors*>(AInfo->err)->Message);
  JPEGFail(AInfo);
}

// Traces and warnings are not shown. The one warning that loses the picture
// is data ending early: libjpeg would make up the rest in grey.
void JPEGMessage(j_common_ptr AInfo, int ALevel) {
  if (ALevel < 0 && AInfo->err->msg_code == JWRN_JPEG_EOF) JPEGErrorExit(AInfo);
}

// Called between scans: a progressive picture of very many scans is cut off.
void JPEGProgress(j_common_ptr AInfo) {
  if (!AInfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(AInfo)->input_scan_number > kMaxJPEGScans) {
    std::snprintf(reinterpret_cast<TJPEGErrors*>(AInfo->err)->Message, JMSG_LENGTH_MAX,
                  "more than %d progressive scans", kMaxJPEGScans);
    JPEGFail(AInfo);
  }
}

bool IsCMYK(const jpeg_decompress_struct& AInfo) {
  return AInfo.jpeg_color_space == JCS_CMYK || AInfo.jpeg_color_space == JCS_YCCK;
}

// One row of CMYK samples as opaque RGB: each colour is the product of the
// complements of its ink and of black. An Adobe marker says the samples are
// stored inverted, that is as those complements already.
void CMYKToRGBA(const uint8_t* ACMYK, uint8_t* ARGBA, int32_t AWidth, bool AInverted) {
  for (int32_t x = 0; x < AWidth; ++x, ACMYK += 4, ARGBA += 4) {
    const uint32_t k = AInverted ? ACMYK[3] : 255u - ACMYK[3];
    for (int i = 0; i < 3; ++i) {
      const uint32_t c = AInverted ? ACMYK[i] : 255u - ACMYK[i];
      ARGBA[i] = static_cast<uint8_t>((c * k + 127) / 255);
    }
    ARGBA[3] = 255;
  }
}

// Runs libjpeg over AData; false when it failed (the reason in AErrors).
bool RunJPEGDecoder(jpeg_decompress_struct& AInfo, TJPEGErrors& AErrors, jpeg_progress_mgr& AProgress,
                    std::string_view AData, std::unique_ptr<TRGBABitmap>& ABitmap, std::vector<uint8_t>& ARow) {
  if (setjmp(AErrors.Jump)) return false;
  jpeg_create_decompress(&AInfo);  // clears every field but the error manager
  AInfo.progress = &AProgress;
  jpeg_mem_src(&AInfo, reinterpret_cast<const unsigned char*>(AData.data()), static_cast<unsigned long>(AData.size()));
  jpeg_read_header(&AInfo, TRUE);
  const bool cmyk = IsCMYK(AInfo);
  AInfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (AInfo.image_width > INT_MAX || AInfo.image_height > INT_MAX)
    throw EBitmapError("JPEG picture size out of range");
  // Sized from the header: the bound is checked before libjpeg allocates
  // the picture's buffers in jpeg_start_decompress.
  ABitmap = std::make_unique<TRGBABitmap>(static_cast<int32_t>(AInfo.image_width),
                                          static_cast<int32_t>(AInfo.image_height));
  jpeg_start_decompress(&AInfo);
  if (static_cast<int32_t>(AInfo.output_width) != ABitmap->Width() ||
      static_cast<int32_t>(AInfo.output_height) != ABitmap->Height() || AInfo.output_components != 4)
    throw EBitmapError("JPEG picture decoded to an unexpected size");
  if (cmyk) ARow.resize(ABitmap->Stride());
  while (AInfo.output_scanline < AInfo.output_height) {
    const int32_t y = static_cast<int32_t>(AInfo.output_scanline);
    JSAMPROW row = cmyk ? ARow.data() : ABitmap->ScanLine(y);
    if (jpeg_read_scanlines(&AInfo, &row, 1) != 1) throw EBitmapError("JPEG: the decoder stopped early");
    if (cmyk) CMYKToRGBA(ARow.data(), ABitmap->ScanLine(y), ABitmap->Width(), AInfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&AInfo);
  return true;
}

// ---- PNG ----------------------------------------------------------------------------------------

struct TPNGSource {
  std::string_view Data;
  size_t At = 0;
  char Message[256] = {};
};

[[noreturn]] void PNGError(png_structp APng, png_const_charp AMessage) {
  auto* source = static_cast<TPNGSource*>(png_get_error_ptr(APng));
  std::snprintf(source->Message, sizeof source->Message, "%s", AMessage ? AMessage : "unknown error");
  png_longjmp(APng, 1);
}

void PNGWarning(png_structp, png_const_charp) {}

void PNGRead(png_structp APng, png_bytep AOut, size_t ACount) {
  auto* source = static_cast<TPNGSource*>(png_get_io_ptr(APng));
  if (ACount > source->Data.size() - source->At) png_error(APng, "the data are cut short");
  std::memcpy(AOut, source->Data.data() + source->At, ACount);
  source->At += ACount;
}

bool RunPNGDecoder(png_structp APng, png_infop AInfo, std::unique_ptr<TRGBABitmap>& ABitmap,
                   std::vector<png_bytep>& ARows) {
  if (setjmp(png_jmpbuf(APng))) return false;
  png_read_info(APng, AInfo);
  const png_uint_32 width = png_get_image_width(APng, AInfo);
  const png_uint_32 height = png_get_image_height(APng, AInfo);
  if (width > INT_MAX || height > INT_MAX) throw EBitmapError("PNG picture size out of range");
  ABitmap = std::make_unique<TRGBABitmap>(static_cast<int32_t>(width), static_cast<int32_t>(height));
  // Whatever the colour type and depth: 8-bit R, G, B, A.
  png_set_expand(APng);
  png_set_strip_16(APng);
  png_set_gray_to_rgb(APng);
  png_set_add_alpha(APng, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(APng);
  png_read_update_info(APng, AInfo);
  if (png_get_rowbytes(APng, AInfo) != ABitmap->Stride())
    throw EBitmapError("PNG picture decoded to an unexpected row size");
  ARows.resize(static_cast<size_t>(ABitmap->Height()));
  for (int32_t y = 0; y < ABitmap->Height(); ++y) ARows[static_cast<size_t>(y)] = ABitmap->ScanLine(y);
  png_read_image(APng, ARows.data());
  // What follows the pixels (text, time, the end chunk) is not read: the
  // picture is whole.
  return true;
}

}  // namespace

std::unique_ptr<TRGBABitmap> DecodeJPEGBitmap(std::string_view AData) {
  if (AData.empty()) throw EBitmapError("JPEG: no data");
  jpeg_decompress_struct info{};
  TJPEGErrors errors{};
  jpeg_progress_mgr progress{};
  info.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = JPEGErrorExit;
  errors.Manager.emit_message = JPEGMessage;
  progress.progress_monitor = JPEGProgress;
  std::unique_ptr<TRGBABitmap> bitmap;
  std::vector<uint8_t> row;
  auto destroy = OnScopeExit([&] { jpeg_destroy_decompress(&info); });
  if (!RunJPEGDecoder(info, errors, progress, AData, bitmap, row)) throw EBitmapError(std::string("JPEG: ") + errors.Message);
  return bitmap;
}

std::unique_ptr<TRGBABitmap> DecodePNGBitmap(std::string_view AData) {
  TPNGSource source;
  source.Data = AData;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PNGError, PNGWarning);
  if (!png) throw EBitmapError("PNG: the decoder could not be started");
  png_infop info = png_create_info_struct(png);
  auto destroy = OnScopeExit([&] { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); });
  if (!info) throw EBitmapError("PNG: the decoder could not be started");
  png_set_read_fn(png, &source, PNGRead);
  std::unique_ptr<TRGBABitmap> bitmap;
  std::vector<png_bytep> rows;
  if (!RunPNGDecoder(png, info, bitmap, rows)) throw EBitmapError(std::string("PNG: ") + source.Message);
  return bitmap;
}

}  // namespace xls
