#include "workbook/model/XLSSharedItemsValues.h"

#include "platform/Exception.h"

namespace xls {

namespace {

[[noreturn]] void SharedItemsValueInvalidType() { throw EXLSException("Invalid value type"); }

}  // namespace

bool TXLSSharedItemsValueBase::AsBoolean() const { SharedItemsValueInvalidType(); }
double TXLSSharedItemsValueBase::AsDate() const { SharedItemsValueInvalidType(); }
TXc12CellError TXLSSharedItemsValueBase::AsError() const { SharedItemsValueInvalidType(); }
double TXLSSharedItemsValueBase::AsNumeric() const { SharedItemsValueInvalidType(); }
std::u16string TXLSSharedItemsValueBase::AsString() const { SharedItemsValueInvalidType(); }

}  // namespace xls
