#pragma once
// The class factory of test, fuzz and benchmark workbooks: the model's own
// classes for its collections, drawings and pivot lists that hold nothing
// (those belong to other parts of the engine), and no relative-cell ranges.
// Header only, so that targets without the test library use it too.

#include <memory>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSRelCells.h"

namespace xls::test {

class TPlainClassFactory : public TXLSClassFactory {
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

}  // namespace xls::test
