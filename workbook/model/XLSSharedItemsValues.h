#pragma once
// The concrete values of a pivot cache's shared items, one class per kind.
// Each answers and takes its own kind only; reading or writing one as
// another kind raises EXLSException "Invalid value type" and changes
// nothing.
//
// Equality is by kind and value: numbers and dates as 64-bit floats (a NaN
// equals nothing), texts code unit by code unit (case matters), errors by
// their code and, for an error text the cell error table does not know
// ("#SPILL!", "#CALC!", ...), by that text, so that two distinct unknown
// errors stay two values. Ordering (CompareSharedItemsValues) puts the kinds
// in the order of TXLSSharedItemsValueType and compares texts without regard
// to the case of A to Z.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/FormatSettings.h"
#include "workbook/model/XLSRelCells.h"

namespace xls {

class TXLSSharedItemsValueBase : public TXLSSharedItemsValue {
public:
  bool AsBoolean() const override;
  double AsDate() const override;
  TXc12CellError AsError() const override;
  double AsNumeric() const override;
  std::u16string AsString() const override;
  virtual void SetAsBoolean(bool AValue);
  virtual void SetAsDate(double AValue);
  virtual void SetAsError(TXc12CellError AValue);
  virtual void SetAsNumeric(double AValue);
  virtual void SetAsString(std::u16string AValue);

  // A 32-bit hash of the value: equal values hash alike.
  virtual uint32_t HashKey() const = 0;
  // A text that tells the value apart from the other values of its kind.
  virtual std::u16string AsIdString(const TFormatSettings& AFormat = {}) const = 0;
  // The value as it is shown.
  virtual std::u16string AsText(const TFormatSettings& AFormat = {}) const { return AsIdString(AFormat); }
  // A value of the same kind and value; the unused flag is not copied.
  virtual std::unique_ptr<TXLSSharedItemsValueBase> Clone() const = 0;

  // The file flags the value as no longer present in the source (u="1").
  bool Unused() const { return FUnused; }
  void SetUnused(bool AValue) { FUnused = AValue; }

  // True only for a value of the kind named holding the same value.
  bool Equal(bool AValue) const;
  bool EqualDate(double AValue) const;
  bool Equal(TXc12CellError AValue, std::u16string_view AText = {}) const;
  bool Equal() const { return Type_() == xsivtBlank; }
  bool Equal(double AValue) const;
  bool Equal(std::u16string_view AValue) const;
  bool Equal(const TXLSSharedItemsValueBase& AValue) const;

private:
  bool FUnused = false;
};

class TXLSSharedItemsValueBlank : public TXLSSharedItemsValueBase {
public:
  TXLSSharedItemsValueType Type_() const override { return xsivtBlank; }
  uint32_t HashKey() const override { return 0; }
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  std::u16string AsText(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;
};

class TXLSSharedItemsValueBoolean : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueBoolean(bool AValue = false) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtBoolean; }
  bool AsBoolean() const override { return FValue; }
  void SetAsBoolean(bool AValue) override { FValue = AValue; }
  uint32_t HashKey() const override { return FValue ? 1 : 0; }
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;

private:
  bool FValue;
};

// An error value: one of the cell error table's codes, or errUnknown with
// the text read for an error the table does not know.
class TXLSSharedItemsValueError : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueError(TXc12CellError AValue = errUnknown, std::u16string AText = {})
      : FValue(AValue), FText(AValue == errUnknown ? std::move(AText) : std::u16string()) {}
  // The value of an error text: a known one by its code, any other kept.
  static std::unique_ptr<TXLSSharedItemsValueError> FromText(std::u16string_view AText);
  TXLSSharedItemsValueType Type_() const override { return xsivtError; }
  TXc12CellError AsError() const override { return FValue; }
  void SetAsError(TXc12CellError AValue) override {
    FValue = AValue;
    FText.clear();
  }
  // The text an unknown error was read with (empty for a known code).
  const std::u16string& UnknownText() const { return FText; }
  uint32_t HashKey() const override { return FValue; }
  // The error's text: the table's, or the text kept.
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;

private:
  TXc12CellError FValue;
  std::u16string FText;
};

class TXLSSharedItemsValueString : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueString(std::u16string AValue = {}) : FValue(std::move(AValue)) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtString; }
  std::u16string AsString() const override { return FValue; }
  const std::u16string& Value() const { return FValue; }
  void SetAsString(std::u16string AValue) override { FValue = std::move(AValue); }
  uint32_t HashKey() const override;
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;

private:
  std::u16string FValue;
};

// A date and time as a serial number.
class TXLSSharedItemsValueDate : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueDate(double AValue = 0) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtDate; }
  double AsDate() const override { return FValue; }
  void SetAsDate(double AValue) override { FValue = AValue; }
  uint32_t HashKey() const override;
  // The serial number in the general number form.
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  // The date part in the settings' short date form.
  std::u16string AsText(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;

private:
  double FValue;
};

class TXLSSharedItemsValueNumeric : public TXLSSharedItemsValueBase {
public:
  explicit TXLSSharedItemsValueNumeric(double AValue = 0) : FValue(AValue) {}
  TXLSSharedItemsValueType Type_() const override { return xsivtNumeric; }
  double AsNumeric() const override { return FValue; }
  void SetAsNumeric(double AValue) override { FValue = AValue; }
  uint32_t HashKey() const override;
  // The general number form.
  std::u16string AsIdString(const TFormatSettings& AFormat = {}) const override;
  // A whole number in the general form, any other with two decimals.
  std::u16string AsText(const TFormatSettings& AFormat = {}) const override;
  std::unique_ptr<TXLSSharedItemsValueBase> Clone() const override;

private:
  double FValue;
};

// The hash of the values: each byte of a float (least significant first)
// or each code unit of a text turns the hash left by two bits and is mixed
// in by xor; an empty text hashes to 0.
uint32_t SharedItemsFloatHash(double AValue);
uint32_t SharedItemsTextHash(std::u16string_view AText);

// Negative when A sorts before B, 0 when they sort together, positive
// otherwise: kinds in the order of TXLSSharedItemsValueType (Booleans,
// dates, errors, blanks, numbers, texts), then by value (false before true,
// numbers and dates by size, errors by code, texts ignoring the case of A
// to Z; errors of texts the table does not know, whose code is errUnknown,
// before the known ones and among themselves by their texts).
double CompareSharedItemsValues(const TXLSSharedItemsValueBase& A, const TXLSSharedItemsValueBase& B);

}  // namespace xls
