#include "workbook/model/XLSClassFactory.h"

#include <array>
#include <string>

#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataSheetAreas.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

TXLSClassFactory::~TXLSClassFactory() = default;

std::unique_ptr<TXc12DefinedNames> TXLSClassFactory::CreateNames() {
  return std::make_unique<TXc12DefinedNames>(this);
}

std::unique_ptr<TXc12DefinedName> TXLSClassFactory::CreateNamesMember() {
  return std::make_unique<TXc12DefinedName>();
}

std::unique_ptr<TXc12MergedCells> TXLSClassFactory::CreateMergedCells() {
  return std::make_unique<TXc12MergedCells>(this);
}

std::unique_ptr<TXc12MergedCell> TXLSClassFactory::CreateMergedCellsMember() {
  return std::make_unique<TXc12MergedCell>();
}

std::unique_ptr<TXc12Hyperlinks> TXLSClassFactory::CreateHyperlinks() {
  return std::make_unique<TXc12Hyperlinks>(this);
}

std::unique_ptr<TXc12Hyperlink> TXLSClassFactory::CreateHyperlinksMember(TXc12Hyperlinks*) {
  return std::make_unique<TXc12Hyperlink>();
}

std::unique_ptr<TXc12DataValidations> TXLSClassFactory::CreateDataValidations() {
  return std::make_unique<TXc12DataValidations>(this);
}

std::unique_ptr<TXc12DataValidation> TXLSClassFactory::CreateDataValidationsMember() {
  return std::make_unique<TXc12DataValidation>();
}

std::unique_ptr<TXc12ConditionalFormatting> TXLSClassFactory::CreateConditionalFormat() {
  return std::make_unique<TXc12ConditionalFormatting>();
}

std::unique_ptr<TXc12ConditionalFormattings> TXLSClassFactory::CreateConditionalFormats() {
  return std::make_unique<TXc12ConditionalFormattings>(this);
}

std::unique_ptr<TXc12AutoFilter> TXLSClassFactory::CreateAutofilter(TXc12DataWorksheet*) {
  return std::make_unique<TXc12AutoFilter>(this);
}

std::unique_ptr<TXc12FilterColumn> TXLSClassFactory::CreateAutofilterColumn() {
  return std::make_unique<TXc12FilterColumn>();
}

const char* ClassFactoryTypeName(TXLSClassFactoryType AType) {
  static constexpr std::array<const char*, 16> kNames{
      "xcftNames",          "xcftNamesMember",         "xcftMergedCells",       "xcftMergedCellsMember",
      "xcftHyperlinks",     "xcftHyperlinksMember",    "xcftDataValidations",   "xcftDataValidationsMember",
      "xcftConditionalFormat", "xcftConditionalFormats", "xcftAutofilter",      "xcftAutofilterColumn",
      "xcftDrawing",        "xcftVirtualCells",        "xcftPivotTables",       "xcftPivotCaches"};
  return AType < kNames.size() ? kNames[AType] : "unknown";
}

void RaiseClassFactoryError(TXLSClassFactoryType AType, bool AHaveFactory) {
  const std::string kind = ClassFactoryTypeName(AType);
  throw EXLSClassFactoryError(AHaveFactory ? "The class factory made no object of kind " + kind
                                           : "No class factory for kind " + kind);
}

}  // namespace xls
