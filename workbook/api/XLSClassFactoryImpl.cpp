/*
 * Each method builds one concrete API object and returns it through a base-class pointer, so the
 * data model can create API classes without naming them. Ownership passes to the caller. Several
 * collections are also handed this factory, while items get at most the services or parent they
 * need. The owner's manager and formula service are fetched anew on each call, not cached here.
 */
#include "workbook/api/XLSClassFactoryImpl.h"

#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls {

// Needs a non-null owner. The constructor takes the formula service before the manager, the
// reverse of the order for a single name below.
std::unique_ptr<TXc12DefinedNames> TXLSClassFactoryImpl::CreateNames() {
  return std::make_unique<TXLSNames>(this, FOwner->Formulas(), FOwner->Manager());
}

std::unique_ptr<TXc12DefinedName> TXLSClassFactoryImpl::CreateNamesMember() {
  return std::make_unique<TXLSName>(FOwner->Manager(), FOwner->Formulas());
}

std::unique_ptr<TXc12MergedCells> TXLSClassFactoryImpl::CreateMergedCells() {
  return std::make_unique<TXLSMergedCells>(this);
}

std::unique_ptr<TXc12MergedCell> TXLSClassFactoryImpl::CreateMergedCellsMember() {
  return std::make_unique<TXLSMergedCell>();
}

std::unique_ptr<TXc12Hyperlinks> TXLSClassFactoryImpl::CreateHyperlinks() {
  return std::make_unique<TXLSHyperlinks>(this, FOwner->Manager());
}

std::unique_ptr<TXc12Hyperlink> TXLSClassFactoryImpl::CreateHyperlinksMember(TXc12Hyperlinks* AOwner) {
  return std::make_unique<TXLSHyperlink>(AOwner);
}

std::unique_ptr<TXc12DataValidations> TXLSClassFactoryImpl::CreateDataValidations() {
  return std::make_unique<TXLSDataValidations>(this);
}

std::unique_ptr<TXc12DataValidation> TXLSClassFactoryImpl::CreateDataValidationsMember() {
  return std::make_unique<TXLSDataValidation>();
}

std::unique_ptr<TXc12ConditionalFormatting> TXLSClassFactoryImpl::CreateConditionalFormat() {
  return std::make_unique<TXLSConditionalFormat>(FOwner->Manager(), FOwner->Formulas());
}

std::unique_ptr<TXc12ConditionalFormattings> TXLSClassFactoryImpl::CreateConditionalFormats() {
  return std::make_unique<TXLSConditionalFormats>(this);
}

std::unique_ptr<TXc12AutoFilter> TXLSClassFactoryImpl::CreateAutofilter(TXc12DataWorksheet* AOwner) {
  TXLSNames* names = nullptr;
  // The model exposes its names by their base type, so the cast recovers the API class that
  // CreateNames makes. With no manager, or a collection of another class, the filter is given
  // null.
  if (FOwner->Manager()) names = dynamic_cast<TXLSNames*>(&FOwner->Manager()->Workbook().DefinedNames());
  return std::make_unique<TXLSAutofilter>(this, names, AOwner);
}

std::unique_ptr<TXc12FilterColumn> TXLSClassFactoryImpl::CreateAutofilterColumn() {
  // Passes the address of the workbook's own settings, or null when the factory has no owner.
  return std::make_unique<TXLSAutofilterColumn>(FOwner ? &FOwner->FormatSettings() : nullptr);
}

std::unique_ptr<TXLSSheetDrawingIntf> TXLSClassFactoryImpl::CreateDrawing() {
  // Owner and manager may each be null; the drawing is then still made, but with a null picture
  // store.
  TXc12Manager* manager = FOwner ? FOwner->Manager() : nullptr;
  return std::make_unique<TXPGDocXLSXDrawing>(manager ? &manager->GrManager() : nullptr);
}

std::unique_ptr<TXLSRelCells> TXLSClassFactoryImpl::CreateVirtualCells() {
  return std::make_unique<TXLSRelCellsImpl>(nullptr);
}

std::unique_ptr<TXLSPivotTablesIntf> TXLSClassFactoryImpl::CreatePivotTables() {
  return std::make_unique<TCT_pivotTableDefinitions>();
}

std::unique_ptr<TXLSPivotCachesIntf> TXLSClassFactoryImpl::CreatePivotCaches() {
  return std::make_unique<TCT_PivotCacheDefinitions>();
}

}  // namespace xls
