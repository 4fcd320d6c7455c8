/*
 * Checks a bitmap's size once, while its zeroed pixel buffer is built, so that finding a row later
 * takes only a range check and a multiplication.
 */
#include "platform/Bitmap.h"

#include <string>

namespace xls {

namespace {

size_t CheckedPixelBytes(int32_t AWidth, int32_t AHeight) {
  if (AWidth < 1 || AHeight < 1)
    throw EBitmapError("Bitmap size " + std::to_string(AWidth) + " x " + std::to_string(AHeight) + " is empty");
  // Widened before multiplying: 65536 x 65536 would overflow 32 bits.
  if (int64_t{AWidth} * AHeight > kMaxBitmapPixels)
    throw EBitmapError("Bitmap size " + std::to_string(AWidth) + " x " + std::to_string(AHeight) +
                       " is above the bound of " + std::to_string(kMaxBitmapPixels) + " pixels");
  return static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight) * 4;
}

}  // namespace

// The check runs as the argument of FPixels' constructor, so a bad size throws before the vector
// exists.
TRGBABitmap::TRGBABitmap(int32_t AWidth, int32_t AHeight)
    : FWidth(AWidth), FHeight(AHeight), FPixels(CheckedPixelBytes(AWidth, AHeight), 0) {}

uint8_t* TRGBABitmap::ScanLine(int32_t ARow) {
  if (ARow < 0 || ARow >= FHeight) RaiseListIndexError(ARow);
  // At width 10 the stride is 40, so row 2 starts at byte 80.
  return FPixels.data() + static_cast<size_t>(ARow) * Stride();
}

const uint8_t* TRGBABitmap::ScanLine(int32_t ARow) const {
  if (ARow < 0 || ARow >= FHeight) RaiseListIndexError(ARow);
  return FPixels.data() + static_cast<size_t>(ARow) * Stride();
}

}  // namespace xls
