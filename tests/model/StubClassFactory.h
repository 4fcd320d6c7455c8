/*
 * Lets model tests watch what the model asks of its class factory while it still works with real
 * model objects. An override for one of the model's own kinds logs the request and then forwards
 * to the base factory. The drawing, pivot table and pivot cache stubs hold just a pointer to a
 * counter inside the factory and raise it when they are cleared, so a test can still read the
 * counts after a stub has been freed. The factory must therefore outlive the stubs it hands out.
 */
#pragma once
// A class factory for the model's tests: the plain model classes for the
// model's own kinds, small stand-ins for the drawing and the pivot lists
// (which belong to other parts of the engine), and a log of every request
// with its owner. Relative-cell ranges come from OnCreateVirtualCells when
// a test sets it.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataSheetAreas.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls::test {

class TStubDrawing : public TXLSSheetDrawingIntf {
public:
  explicit TStubDrawing(int* AClearCount) : FClearCount(AClearCount) {}
  void ClearWsDr() override { ++*FClearCount; }

private:
  int* FClearCount;
};

class TStubPivotTables : public TXLSPivotTablesIntf {
public:
  explicit TStubPivotTables(int* AClearCount) : FClearCount(AClearCount) {}
  // Counts the call even when the list is already empty. Dropping the pairs makes FindByCache
  // answer null until a test adds new ones.
  void Clear() override {
    ++*FClearCount;
    Tables.clear();
  }
  TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition* ACache) const override {
    // The first matching pair in insertion order wins, so a cache entered twice gives the table
    // added earlier.
    for (const auto& [table, cache] : Tables)
      if (cache == ACache) return table;
    return nullptr;
  }
  // Table and cache pairs; the pointers are only compared.
  std::vector<std::pair<TCT_pivotTableDefinition*, const TCT_pivotCacheDefinition*>> Tables;

private:
  int* FClearCount;
};

class TStubPivotCaches : public TXLSPivotCachesIntf {
public:
  explicit TStubPivotCaches(int* AClearCount) : FClearCount(AClearCount) {}
  void Clear() override { ++*FClearCount; }

private:
  int* FClearCount;
};

class TStubClassFactory : public TXLSClassFactory {
public:
  // The owner is kept as an untyped address, so one record fits a hyperlink list as well as a
  // worksheet. It is null for the kinds that are requested without an owner.
  struct TRequest {
    TXLSClassFactoryType Kind;
    const void* Owner;
  };

  // As in the overrides below, the log entry is made before the base call, so a request is on
  // record even if building the object fails.
  std::unique_ptr<TXc12DefinedNames> CreateNames() override {
    Log(xcftNames);
    return TXLSClassFactory::CreateNames();
  }
  std::unique_ptr<TXc12DefinedName> CreateNamesMember() override {
    Log(xcftNamesMember);
    return TXLSClassFactory::CreateNamesMember();
  }
  std::unique_ptr<TXc12MergedCells> CreateMergedCells() override {
    Log(xcftMergedCells);
    return TXLSClassFactory::CreateMergedCells();
  }
  std::unique_ptr<TXc12MergedCell> CreateMergedCellsMember() override {
    Log(xcftMergedCellsMember);
    return TXLSClassFactory::CreateMergedCellsMember();
  }
  std::unique_ptr<TXc12Hyperlinks> CreateHyperlinks() override {
    Log(xcftHyperlinks);
    return TXLSClassFactory::CreateHyperlinks();
  }
  std::unique_ptr<TXc12Hyperlink> CreateHyperlinksMember(TXc12Hyperlinks* AOwner) override {
    Log(xcftHyperlinksMember, AOwner);
    return TXLSClassFactory::CreateHyperlinksMember(AOwner);
  }
  std::unique_ptr<TXc12DataValidations> CreateDataValidations() override {
    Log(xcftDataValidations);
    return TXLSClassFactory::CreateDataValidations();
  }
  std::unique_ptr<TXc12DataValidation> CreateDataValidationsMember() override {
    Log(xcftDataValidationsMember);
    return TXLSClassFactory::CreateDataValidationsMember();
  }
  std::unique_ptr<TXc12ConditionalFormatting> CreateConditionalFormat() override {
    Log(xcftConditionalFormat);
    return TXLSClassFactory::CreateConditionalFormat();
  }
  std::unique_ptr<TXc12ConditionalFormattings> CreateConditionalFormats() override {
    Log(xcftConditionalFormats);
    return TXLSClassFactory::CreateConditionalFormats();
  }
  std::unique_ptr<TXc12AutoFilter> CreateAutofilter(TXc12DataWorksheet* AOwner) override {
    Log(xcftAutofilter, AOwner);
    return TXLSClassFactory::CreateAutofilter(AOwner);
  }
  std::unique_ptr<TXc12FilterColumn> CreateAutofilterColumn() override {
    Log(xcftAutofilterColumn);
    return TXLSClassFactory::CreateAutofilterColumn();
  }
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override {
    Log(xcftDrawing);
    return std::make_unique<TStubDrawing>(&DrawingClears);
  }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override {
    Log(xcftVirtualCells);
    // Without a handler the answer is null, so a test whose code goes on to use relative cells has
    // to set OnCreateVirtualCells first.
    return OnCreateVirtualCells ? OnCreateVirtualCells() : nullptr;
  }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override {
    Log(xcftPivotTables);
    auto tables = std::make_unique<TStubPivotTables>(&PivotTableClears);
    // Taken before the return gives ownership away. The pointer owns nothing: it is valid only
    // while the caller keeps the list, and a second request overwrites it.
    LastPivotTables = tables.get();
    return tables;
  }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override {
    Log(xcftPivotCaches);
    return std::make_unique<TStubPivotCaches>(&PivotCacheClears);
  }

  // Requests stand in call order and pile up over the life of the factory; a test that wants just
  // the later ones has to clear the vector itself.
  std::vector<TRequest> Requests;
  int DrawingClears = 0;
  int PivotTableClears = 0;
  int PivotCacheClears = 0;
  TStubPivotTables* LastPivotTables = nullptr;
  std::function<std::unique_ptr<TXLSRelCells>()> OnCreateVirtualCells;

private:
  void Log(TXLSClassFactoryType AKind, const void* AOwner = nullptr) { Requests.push_back({AKind, AOwner}); }
};

}  // namespace xls::test
