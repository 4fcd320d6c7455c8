// The package part models on arbitrary bytes: each of the relationships,
// content types and extended properties models reads them as its part and,
// when that works, writes the tree and reads what it wrote. Any outcome but
// a clear exception or correct data is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgDocPropsApp.h"
#include "gen/workbook/core/XpgOPCRelationships.h"
#include "platform/Stream.h"

namespace {

template <class TDoc>
void RoundTrip(const uint8_t* AData, size_t ASize) {
  xls::TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  TDoc doc;
  try {
    doc.LoadFromStream(in);
  } catch (const xls::EXLSException&) {
    return;
  }
  xls::TMemoryStream out;
  doc.SaveToStream(out);
  out.SetPosition(0);
  TDoc again;
  again.LoadFromStream(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RoundTrip<xls::TXPGDocOPC>(AData, ASize);
  RoundTrip<xls::TXPGDocContentType>(AData, ASize);
  RoundTrip<xls::TXPGDocDocPropsApp>(AData, ASize);
  return 0;
}
