#pragma once
// JPEG and PNG pictures decoded into the engine's bitmap, by the system's
// libraries (libjpeg-turbo, libpng). Each decoder reads only the bytes it
// is given, refuses a picture whose header claims more than
// kMaxBitmapPixels pixels before it allocates them, and raises
// EBitmapError, saying why, for bytes it cannot make a whole picture of:
// no picture of the kind, a header that lies, data cut short.

#include <memory>
#include <string_view>

#include "platform/Bitmap.h"

namespace xls {

// Every JPEG process libjpeg-turbo reads (baseline, extended, progressive,
// lossless; Huffman or arithmetic), in grey, YCbCr, RGB, CMYK or YCCK; the
// pixels opaque. CMYK is shown as RGB by the usual product of the
// complements, with an Adobe marker's inverted inks taken as such. Data
// that end before the picture does are refused, and so are more than 500
// progressive scans (a picture that would take long to decode for
// nothing).
std::unique_ptr<TRGBABitmap> DecodeJPEGBitmap(std::string_view AData);

// Every PNG colour type and bit depth, interlaced or not: a palette and a
// transparent colour give alpha, 16-bit samples keep their high byte, and
// no gamma is applied (the samples as the file stores them).
std::unique_ptr<TRGBABitmap> DecodePNGBitmap(std::string_view AData);

}  // namespace xls
