#pragma once
// The concrete values of a pivot cache's shared items, one class per kind.
// Each answers its own kind; asking one for another kind raises
// EXLSException "Invalid value type".

#include <string>
#include <utility>

#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSSharedItemsValueBase : public TXLSSharedItemsValue {
public:
  bool AsBoolean() const override;
  double AsDate() const override;
  TXc12CellError AsError() const override;
  double AsNumeric() const override;
  std::u16string AsString() const override;
};

class TXLSSharedItemsValueBlank : public TXLSSharedItemsValueBase {
public:
  TXLSSharedItemsValueType Type_() const override { return xsivtBlank; }
};

class TXLSSharedItemsValueBoolean : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueBoolean(bool AValue = false) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtBoolean; }
  bool AsBoolean() const override { return FValue; }
  void SetAsBoolean(bool AValue) { FValue = AValue; }

private:
  bool FValue;
};

class TXLSSharedItemsValueError : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueError(TXc12CellError AValue = errUnknown) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtError; }
  TXc12CellError AsError() const override { return FValue; }
  void SetAsError(TXc12CellError AValue) { FValue = AValue; }

private:
  TXc12CellError FValue;
};

class TXLSSharedItemsValueString : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueString(std::u16string AValue = {}) : FValue(std::move(AValue)) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtString; }
  std::u16string AsString() const override { return FValue; }
  void SetAsString(std::u16string AValue) { FValue = std::move(AValue); }

private:
  std::u16string FValue;
};

// A date and time as a serial number.
class TXLSSharedItemsValueDate : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueDate(double AValue = 0) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtDate; }
  double AsDate() const override { return FValue; }
  void SetAsDate(double AValue) { FValue = AValue; }

private:
  double FValue;
};

class TXLSSharedItemsValueNumeric : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueNumeric(double AValue = 0) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtNumeric; }
  double AsNumeric() const override { return FValue; }
  void SetAsNumeric(double AValue) { FValue = AValue; }

private:
  double FValue;
};

}  // namespace xls
