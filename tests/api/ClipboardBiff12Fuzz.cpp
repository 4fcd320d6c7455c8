// A BIFF12 clipboard block of arbitrary bytes (a binary sheet part, or a
// package when it starts as a ZIP archive) pasted into a sheet: either a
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
    if (ASize >= 2 && AData[0] == 'P' && AData[1] == 'K')
      TXLSBIFF12Clipboard::ReadPackage(ABook.Manager(), 0, 3, 4, stream);
    else
      TXLSBIFF12Clipboard(ABook.Manager(), 0, 3, 4).Read(stream);
  });
  return 0;
}
