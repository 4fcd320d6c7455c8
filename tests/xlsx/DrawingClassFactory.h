#pragma once
// The plain class factory whose sheets may have drawing documents over a
// picture store (set Pictures before the sheets are made), so that the
// .xlsx reader reads sheet drawings into them; without a store the sheets
// have drawings that hold nothing. Its workbooks hold the pivot lists the
// reader reads pivot parts into. Header only, for tests and fuzz targets.

#include <memory>

#include "tests/support/PlainClassFactory.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls::test {

class TDrawingClassFactory : public TPlainClassFactory {
public:
  TXc12GraphicManager* Pictures = nullptr;
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override {
    if (!Pictures) return TPlainClassFactory::CreateDrawing();
    return std::make_unique<TXPGDocXLSXDrawing>(Pictures);
  }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override {
    return std::make_unique<TCT_pivotTableDefinitions>();
  }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override {
    return std::make_unique<TCT_PivotCacheDefinitions>();
  }
};

}  // namespace xls::test
