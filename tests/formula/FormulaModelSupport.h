#pragma once
// A class factory for workbook models in the formula tests: the model's own
// classes, with stand-ins for the drawing and pivot lists.

#include <memory>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSRelCells.h"

namespace xls::test {

class TFormulaClassFactory : public TXLSClassFactory {
  struct TDrawing : TXLSSheetDrawingIntf {
    void ClearWsDr() override {}
  };
  struct TPivots : TXLSPivotTablesIntf {
    void Clear() override {}
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition*) const override { return nullptr; }
  };
  struct TCaches : TXLSPivotCachesIntf {
    void Clear() override {}
  };

public:
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override { return std::make_unique<TDrawing>(); }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override { return nullptr; }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override { return std::make_unique<TPivots>(); }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override { return std::make_unique<TCaches>(); }
};

}  // namespace xls::test
