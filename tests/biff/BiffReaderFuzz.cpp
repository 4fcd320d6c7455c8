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
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"

namespace {

using namespace xls;

class TFuzzFactory : public TXLSClassFactory {
  class TDrawing : public TXLSSheetDrawingIntf {
  public:
    void ClearWsDr() override {}
  };
  class TPivotTables : public TXLSPivotTablesIntf {
  public:
    void Clear() override {}
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition*) const override { return nullptr; }
  };
  class TPivotCaches : public TXLSPivotCachesIntf {
  public:
    void Clear() override {}
  };

public:
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override { return std::make_unique<TDrawing>(); }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override { return nullptr; }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override { return std::make_unique<TPivotTables>(); }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override { return std::make_unique<TPivotCaches>(); }
};

void ReadOnce(const std::string& ABytes, bool ADirect) {
  TXLSErrorManager errors;
  TFuzzFactory factory;
  TXc12Manager manager(&factory, &errors);
  manager.CreateMembers();
  manager.SetPassword(u"fuzz");
  manager.SetDirectRead(ADirect);
  manager.SetOnReadCell([](TXLSEventCell&) {});
  TBIFF5 xls(&manager);
  TMemoryStream stream(ABytes);
  try {
    xls.LoadFromStream(&stream);
  } catch (const EXLSException&) {
  }
  if (ADirect) return;
  std::vector<std::u16string> names;
  try {
    TXLSReadII(nullptr).LoadSheetNamesFromStream(&stream, names);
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
