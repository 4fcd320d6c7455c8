// The VBA stream decompressor on arbitrary bytes; what decompresses is
// compressed again (both match searches) and must decompress to the same
// bytes. Nothing may crash, hang or read outside the input; bad data
// raises EVBAError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "workbook/biff/vba/VBACompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  if (ASize > (1u << 20)) return 0;
  std::vector<uint8_t> plain;
  try {
    plain = DecompressBuffer(std::span<const uint8_t>(AData, ASize), 0, size_t{1} << 24);
  } catch (const EVBAError&) {
    return 0;
  }
  for (bool high : {true, false}) {
    std::vector<uint8_t> packed;
    CompressToBuffer(plain, packed, high);
    std::vector<uint8_t> again = DecompressBuffer(packed, 0, size_t{1} << 25);
    // A raw last chunk comes back padded with zeros.
    if (again.size() < plain.size() || !std::equal(plain.begin(), plain.end(), again.begin())) std::abort();
  }
  return 0;
}
