#pragma once
// The engine's own bitmap: a picture's pixels as rows of 32-bit RGBA, with
// no GUI toolkit behind it. The decoders (platform/BitmapCodecs.h) and the
// metafile renderer (platform/MetafileBitmap.h) make one; a program shows
// or saves it as it likes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"

namespace xls {

// A picture that cannot be made into a bitmap: bytes that are no picture of
// the kind, cut short, lying about their size, or a size above the bound.
class EBitmapError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// No bitmap is larger than this, whatever size a file claims: a header
// cannot make the engine allocate more than 400 MB of pixels.
constexpr int64_t kMaxBitmapPixels = 100'000'000;

class TRGBABitmap {
public:
  // All pixels transparent black. A width or height below 1, or more than
  // kMaxBitmapPixels pixels, raises EBitmapError before anything is
  // allocated.
  TRGBABitmap(int32_t AWidth, int32_t AHeight);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Bytes per row: Width * 4, no padding.
  size_t Stride() const { return static_cast<size_t>(FWidth) * 4; }
  // Row ARow, top first: Width pixels of R, G, B, A bytes, the colour not
  // multiplied by its alpha. A row outside the bitmap raises EListError.
  uint8_t* ScanLine(int32_t ARow);
  const uint8_t* ScanLine(int32_t ARow) const;
  // Every row, top first, one after the other.
  const std::vector<uint8_t>& Pixels() const { return FPixels; }

private:
  int32_t FWidth;
  int32_t FHeight;
  std::vector<uint8_t> FPixels;
};

}  // namespace xls
