// A BIFF12 clipboard block of arbitrary bytes (a binary sheet part, or a
// package when it starts as a ZIP archive) pasted into a sheet: either a
// paste or a clear EXLSException that left every cell as it was. Nothing
// may crash, hang or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Stream.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSSpreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  TXLSWorksheet& sheet = *book[0];
  sheet.SetAsString(200, 300, u"marker");
  TPointerMemoryStream stream(bytes);
  try {
    if (ASize >= 2 && AData[0] == 'P' && AData[1] == 'K')
      TXLSBIFF12Clipboard::ReadPackage(book.Manager(), 0, 3, 4, stream);
    else
      TXLSBIFF12Clipboard(book.Manager(), 0, 3, 4).Read(stream);
  } catch (const EXLSException&) {
    sheet.CalcDimensions();
    if (sheet.FirstRow() != 300 || sheet.FirstCol() != 200) std::abort();
  }
  return 0;
}
