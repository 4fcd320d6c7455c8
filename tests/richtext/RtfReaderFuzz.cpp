// The RTF reader on arbitrary bytes, each input into a fresh document, then
// the document's text is read back. Nothing may crash, hang or read outside
// the input; bad data raises EXLSException.
#include <cstddef>
#include <cstdint>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  if (ASize > 1 << 20) return 0;
  TRTDocLogDocEditor doc;
  TRTDocReadRTF reader(&doc);
  TPointerMemoryStream stream(AData, static_cast<int64_t>(ASize));
  try {
    reader.LoadFromStream(stream);
  } catch (const EXLSException&) {
  }
  // What was read before an error must be a sound document.
  (void)doc.PlainText();
  (void)reader.Generator();
  return 0;
}
