// The picture decoders and the metafile renderer on arbitrary bytes: a
// bitmap or EBitmapError, never a crash, a hang or a read outside the data.
// The bytes are copied into a buffer of their own size so that
// AddressSanitizer sees any overrun.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/BitmapCodecs.h"
#include "platform/MetafileBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::vector<char> bytes(AData, AData + ASize);
  const std::string_view data(bytes.data(), bytes.size());
  try {
    xls::DecodeJPEGBitmap(data);
  } catch (const xls::EBitmapError&) {
  }
  try {
    xls::DecodePNGBitmap(data);
  } catch (const xls::EBitmapError&) {
  }
  // A small bitmap: the renderer's reading of the records is what is tried.
  try {
    xls::DrawEMFBitmap(data, 64, 48);
  } catch (const xls::EBitmapError&) {
  }
  return 0;
}
