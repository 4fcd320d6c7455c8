// The pivot model on arbitrary bytes: the document reads them as a pivot
// part and, when that works, writes the tree, reads what it wrote and
// writes it again, which must give the same bytes. Any outcome but a clear
// exception or correct data is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  xls::TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  xls::TXPGDocPivot doc;
  try {
    doc.LoadFromStream(in);
  } catch (const xls::EXLSException&) {
    return 0;
  }
  xls::TMemoryStream out;
  doc.SaveToStream(out);
  out.SetPosition(0);
  xls::TXPGDocPivot again;
  again.LoadFromStream(out);
  xls::TMemoryStream twice;
  again.SaveToStream(twice);
  if (std::string(twice.Bytes()) != std::string(out.Bytes())) std::abort();
  return 0;
}
