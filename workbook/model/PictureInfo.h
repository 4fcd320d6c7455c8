#pragma once
// Picture headers read without a picture library: the pixel size of JPEG,
// PNG, GIF, BMP, EMF and WMF pictures, and the conversion of a BMP picture
// to PNG (the workbook package keeps no BMP parts).
//
// Every reader works on a byte range it is given and never reads outside
// it: bytes that are cut short, garbage or a header of another kind answer
// false (or raise EPictureError for the conversion), never a read past the
// data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace xls {

class EPictureError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

enum TPictureFormat : uint8_t { pfUnknown, pfJPEG, pfPNG, pfGIF, pfBMP, pfEMF, pfWMF };

// Metafiles are sized in physical units; they are shown at the screen's
// resolution, 96 pixels per inch unless told otherwise.
constexpr int32_t kPictureDefaultPPI = 96;

// Each answers true with a width and height of at least one pixel when the
// bytes begin with a well-formed header of its kind, else false with both
// left unchanged.
//
// JPEG: the start-of-image marker, then the segments up to the first frame
// header (baseline, extended, progressive, lossless; Huffman or arithmetic).
bool MeasureJPEG(std::string_view AData, int32_t& AWidth, int32_t& AHeight);
// PNG: the signature and the IHDR chunk's full 32-bit width and height.
bool MeasurePNG(std::string_view AData, int32_t& AWidth, int32_t& AHeight);
// GIF87a / GIF89a: the logical screen size.
bool MeasureGIF(std::string_view AData, int32_t& AWidth, int32_t& AHeight);
// BMP: core (OS/2) and info headers of every version; a top-down picture
// has a negative height in the file and is measured by its magnitude.
bool MeasureBMP(std::string_view AData, int32_t& AWidth, int32_t& AHeight);
// EMF: the header record's frame (hundredths of a millimetre) at APPI.
bool MeasureEMF(std::string_view AData, int32_t& AWidth, int32_t& AHeight, int32_t APPI = kPictureDefaultPPI);
// WMF: only a placeable metafile (with a valid checksum) tells its size,
// in its own units per inch; a plain metafile has none and answers false.
bool MeasureWMF(std::string_view AData, int32_t& AWidth, int32_t& AHeight, int32_t APPI = kPictureDefaultPPI);

// The kind the bytes' signature names (pfUnknown when none matches); a
// plain metafile, which has no signature, is known by its header.
TPictureFormat DetectPictureFormat(std::string_view AData);
// The reader of AFormat; false for pfUnknown.
bool MeasurePicture(TPictureFormat AFormat, std::string_view AData, int32_t& AWidth, int32_t& AHeight,
                    int32_t APPI = kPictureDefaultPPI);

// Decodes a BMP picture (1, 4, 8, 16, 24 or 32 bits per pixel; uncompressed,
// RLE8, RLE4 or bit fields) and encodes it as an 8-bit RGB PNG, or RGBA when
// the picture has a used alpha channel. Raises EPictureError for data that
// is no BMP, is cut short, or uses a form it does not decode (embedded JPEG
// or PNG, a top-down RLE picture), and for pictures of more than
// kMaxBMPPixels pixels.
constexpr int64_t kMaxBMPPixels = int64_t{1} << 26;
std::string BMPToPNG(std::string_view AData);

}  // namespace xls
