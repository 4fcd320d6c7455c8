// A BIFF8 clipboard block of arbitrary bytes pasted into a sheet: either a
// paste or a clear EXLSException that left every cell as it was. Nothing
// may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ClipboardFuzzSupport.h"
#include "platform/Stream.h"
#include "workbook/api/XLSClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  test::FuzzPasteAllOrNothing([&](TXLSSpreadsheet& ABook) {
    TPointerMemoryStream stream(bytes);
    TXLSBIFF8Clipboard(ABook.Manager(), 0, 3, 4).Read(stream);
  });
  return 0;
}
