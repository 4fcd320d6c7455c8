// Picture header readers and the bitmap conversion on arbitrary bytes:
// never a crash, never a read outside the data. The bytes are copied into a
// buffer of their own size so that AddressSanitizer sees any overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workbook/model/PictureInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::vector<char> bytes(AData, AData + ASize);
  const std::string_view data(bytes.data(), bytes.size());
  int32_t w = 0, h = 0;
  for (xls::TPictureFormat f : {xls::pfJPEG, xls::pfPNG, xls::pfGIF, xls::pfBMP, xls::pfEMF, xls::pfWMF})
    xls::MeasurePicture(f, data, w, h);
  xls::DetectPictureFormat(data);
  try {
    xls::BMPToPNG(data);
  } catch (const xls::EPictureError&) {
  }
  return 0;
}
