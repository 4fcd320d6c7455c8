#pragma once
// The facade's class factory: the data model asks it for the collections
// and items that the API extends, and gets the API's classes, over the
// facade's data manager and formula service. A sheet's drawing document is
// the DrawingML drawing over the workbook's picture store; the lists of
// pivot tables and pivot caches are those of the pivot model
// (workbook/pivot).

#include <memory>

#include "workbook/model/XLSClassFactory.h"

namespace xls {

class TXLSWorkbook;

class TXLSClassFactoryImpl : public TXLSClassFactory {
public:
  // AOwner (not owned) supplies the data manager, the formula service and
  // the defined names when objects are made.
  explicit TXLSClassFactoryImpl(TXLSWorkbook* AOwner) : FOwner(AOwner) {}
  TXLSWorkbook* Owner() const { return FOwner; }

  std::unique_ptr<TXc12DefinedNames> CreateNames() override;
  std::unique_ptr<TXc12DefinedName> CreateNamesMember() override;
  std::unique_ptr<TXc12MergedCells> CreateMergedCells() override;
  std::unique_ptr<TXc12MergedCell> CreateMergedCellsMember() override;
  std::unique_ptr<TXc12Hyperlinks> CreateHyperlinks() override;
  std::unique_ptr<TXc12Hyperlink> CreateHyperlinksMember(TXc12Hyperlinks* AOwner) override;
  std::unique_ptr<TXc12DataValidations> CreateDataValidations() override;
  std::unique_ptr<TXc12DataValidation> CreateDataValidationsMember() override;
  std::unique_ptr<TXc12ConditionalFormatting> CreateConditionalFormat() override;
  std::unique_ptr<TXc12ConditionalFormattings> CreateConditionalFormats() override;
  std::unique_ptr<TXc12AutoFilter> CreateAutofilter(TXc12DataWorksheet* AOwner) override;
  std::unique_ptr<TXc12FilterColumn> CreateAutofilterColumn() override;
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override;
  // A TXLSRelCellsImpl bound to no sheet yet.
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override;
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override;
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override;

private:
  TXLSWorkbook* FOwner;
};

}  // namespace xls
