#pragma once
// An enhanced metafile (EMF) drawn onto the engine's bitmap by the system's
// libraries: libemf2svg turns its records into SVG, librsvg draws that with
// cairo. The metafile's frame (its picture rectangle) fills the bitmap, as
// a metafile played into a rectangle does; what lies outside the frame is
// cut off and what it does not cover stays transparent.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Bitmap.h"

namespace xls {

// A new AWidth x AHeight bitmap of the metafile AData. The record chain is
// checked before the renderer sees it: one header record (with the " EMF"
// signature, a frame that is not empty and a reference device of some
// size) first, every record of a whole number of 4-byte units of at least
// 8 bytes within the data, text records that hold their fixed part, and an
// end-of-file record before the data end. Anything else, a size outside
// TRGBABitmap's bound or beyond what cairo draws (32767 pixels a side), and
// records the renderer cannot read raise EBitmapError. Text given as the
// glyph numbers of a font is left out of the drawing (the renderer cannot
// look such a font up without disturbing the process's other font users).
std::unique_ptr<TRGBABitmap> DrawEMFBitmap(std::string_view AData, int32_t AWidth, int32_t AHeight);

}  // namespace xls
