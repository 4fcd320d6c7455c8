// The whole read of a workbook from arbitrary bytes: taken as a compound
// file when they start with its signature, else as a plain record stream;
// read into a workbook, then read again in direct-read mode and for its
// sheet names only. Nothing may crash, hang or allocate without bound; bad
// data raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "tests/support/PlainClassFactory.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace {

using namespace xls;

void ReadOnce(const std::string& ABytes, bool ADirect) {
  TXLSErrorManager errors;
  test::TPlainClassFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  manager.SetPassword(u"fuzz");
  manager.SetDirectRead(ADirect);
  manager.SetOnReadCell([](TXLSEventCell&) {});
  TBIFF5 xls(&manager);
  xls.SetSkipDrawing(false);  // the drawings are parsed (and written once for the snapshot) too
  TMemoryStream stream(ABytes);
  try {
    xls.LoadFromStream(stream);
  } catch (const EXLSException&) {
  }
  if (ADirect) return;
  std::vector<std::u16string> names;
  try {
    TXLSReadII(nullptr).LoadSheetNamesFromStream(stream, names);
  } catch (const EXLSException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  ReadOnce(bytes, false);
  ReadOnce(bytes, true);
  return 0;
}
