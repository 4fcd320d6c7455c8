// A chart substream on arbitrary bytes: read into a record tree against a
// workbook with a few fonts, and when it reads, written, read again and
// written again with the same bytes. Nothing may crash, hang or read
// outside the input; bad data raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/PlainClassFactory.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/ChartRecord.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace {

using namespace xls;

std::string Written(TChartRecord& ARoot, const TBIFFFontNumbers& AFonts) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  ARoot.Write(w, AFonts);
  return std::string(w.Memory());
}

std::unique_ptr<TChartRecordUpdate> Read(const std::string& ABytes, const TBIFFFontNumbers& AFonts) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  auto root = TChartRecord::CreateRoot(nullptr);
  root->Read(s, AFonts);
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  TXLSErrorManager errors;
  test::TPlainClassFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  TBIFF5 xls(&manager);
  for (int32_t i = 0; i < 8; ++i) xls.Fonts().AddLocked();
  const TBIFFFontNumbers fonts(xls);
  std::string first;
  try {
    first = Written(*Read(input, fonts), fonts);
  } catch (const EXLSException&) {
    return 0;
  }
  std::string second;
  try {
    second = Written(*Read(first, fonts), fonts);
  } catch (const EXLSException&) {
    std::abort();  // what was written must read again
  }
  if (second != first) std::abort();
  return 0;
}
