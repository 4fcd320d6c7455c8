#pragma once
// A cell value of any kind, as the worksheet's AsVariant reads and writes
// it: nothing, a number of one of the kinds a caller may hold, a date, a
// Boolean, a text, or an array of values of one or more dimensions.

#include <cstdint>
#include <string>
#include <vector>

namespace xls {

enum TXLSVariantType : uint8_t {
  xvtEmpty,
  xvtSmallInt,  // 8- and 16-bit signed integers
  xvtInteger,   // 32-bit signed integers
  xvtSingle,
  xvtDouble,
  xvtCurrency,
  xvtDate,      // days since 1899-12-30
  xvtBoolean,
  xvtByte,
  xvtWord,
  xvtLongWord,
  xvtInt64,
  xvtString,
  xvtArray,
};

// One dimension of an array: its low bound and its number of elements.
struct TXLSVariantBound {
  int32_t Low = 0;
  int32_t Count = 0;
  bool operator==(const TXLSVariantBound&) const = default;
};

class TXLSVariant {
public:
  TXLSVariant() = default;
  static TXLSVariant Integer(int64_t AValue, TXLSVariantType AType = xvtInteger);
  static TXLSVariant Float(double AValue, TXLSVariantType AType = xvtDouble);
  static TXLSVariant Date(double AValue) { return Float(AValue, xvtDate); }
  static TXLSVariant Boolean(bool AValue);
  static TXLSVariant String(std::u16string AValue);
  // An array with these dimensions, every element empty; at least one
  // dimension, counts of 0 or more.
  static TXLSVariant Array(std::vector<TXLSVariantBound> ABounds);

  TXLSVariantType Type() const { return FType; }
  bool IsEmpty() const { return FType == xvtEmpty; }
  bool IsArray() const { return FType == xvtArray; }
  // The value of a number kind, a date or a Boolean (1 or 0); 0 otherwise.
  double AsFloat() const;
  int64_t AsInt64() const;
  bool AsBoolean() const { return AsFloat() != 0; }
  const std::u16string& AsString() const { return FString; }

  int32_t DimCount() const { return static_cast<int32_t>(FBounds.size()); }
  const TXLSVariantBound& Bound(int32_t ADim) const { return FBounds.at(static_cast<size_t>(ADim)); }
  // The element at the given indexes (one per dimension, each from its low
  // bound); outside the array raises EListError.
  TXLSVariant& Item(const std::vector<int32_t>& AIndexes);
  const TXLSVariant& Item(const std::vector<int32_t>& AIndexes) const;

  bool operator==(const TXLSVariant&) const = default;

private:
  size_t Offset(const std::vector<int32_t>& AIndexes) const;

  TXLSVariantType FType = xvtEmpty;
  int64_t FInt = 0;
  double FFloat = 0;
  std::u16string FString;
  std::vector<TXLSVariantBound> FBounds;
  std::vector<TXLSVariant> FItems;
};

}  // namespace xls
