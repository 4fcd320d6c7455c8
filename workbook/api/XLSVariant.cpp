/*
 * Builds tagged values and reads them back. The whole-number kinds and Booleans share one integer
 * field, the fractional kinds and dates share one double, and the type tag decides which of them a
 * reader looks at. An array keeps its elements in one flat list, and Offset turns a set of indexes
 * into a position in it.
 */
#include "workbook/api/XLSVariant.h"

#include "platform/Exception.h"

namespace xls {

TXLSVariant TXLSVariant::Integer(int64_t AValue, TXLSVariantType AType) {
  TXLSVariant v;
  v.FType = AType;
  v.FInt = AValue;
  return v;
}

TXLSVariant TXLSVariant::Float(double AValue, TXLSVariantType AType) {
  TXLSVariant v;
  v.FType = AType;
  v.FFloat = AValue;
  return v;
}

TXLSVariant TXLSVariant::Boolean(bool AValue) {
  TXLSVariant v;
  v.FType = xvtBoolean;
  v.FInt = AValue ? 1 : 0;
  return v;
}

TXLSVariant TXLSVariant::String(std::u16string AValue) {
  TXLSVariant v;
  v.FType = xvtString;
  v.FString = std::move(AValue);
  return v;
}

TXLSVariant TXLSVariant::Array(std::vector<TXLSVariantBound> ABounds) {
  if (ABounds.empty()) throw EXLSException("An array needs at least one dimension");
  size_t count = 1;
  for (const TXLSVariantBound& b : ABounds) {
    if (b.Count < 0) throw EXLSException("Invalid array bounds");
    count *= static_cast<size_t>(b.Count);
    // Tested after each factor, so the product cannot wrap before it is refused. 4096 by 4096 is
    // exactly 2^24 and passes; a count of 0 gives an array without elements.
    if (count > (1u << 24)) throw EXLSException("Array too large");
  }
  TXLSVariant v;
  v.FType = xvtArray;
  v.FBounds = std::move(ABounds);
  v.FItems.resize(count);
  return v;
}

double TXLSVariant::AsFloat() const {
  switch (FType) {
    case xvtSmallInt: case xvtInteger: case xvtBoolean: case xvtByte: case xvtWord: case xvtLongWord: case xvtInt64:
      return static_cast<double>(FInt);
    case xvtSingle: case xvtDouble: case xvtCurrency: case xvtDate:
      return FFloat;
    default:
      return 0;
  }
}

int64_t TXLSVariant::AsInt64() const {
  switch (FType) {
    case xvtSmallInt: case xvtInteger: case xvtBoolean: case xvtByte: case xvtWord: case xvtLongWord: case xvtInt64:
      return FInt;
    default:
      // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
      return static_cast<int64_t>(AsFloat());
  }
}

size_t TXLSVariant::Offset(const std::vector<int32_t>& AIndexes) const {
  if (FType != xvtArray || AIndexes.size() != FBounds.size()) RaiseListIndexError(-1);
  size_t offset = 0;
  for (size_t d = 0; d < FBounds.size(); ++d) {
    const int64_t at = static_cast<int64_t>(AIndexes[d]) - FBounds[d].Low;
    if (at < 0 || at >= FBounds[d].Count) RaiseListIndexError(AIndexes[d]);
    // The last index runs fastest. With counts 2 and 3 and low bounds of 1, indexes 2, 3 give 1
    // and then 1 * 3 + 2 = 5, the last of six.
    offset = offset * static_cast<size_t>(FBounds[d].Count) + static_cast<size_t>(at);
  }
  return offset;
}

TXLSVariant& TXLSVariant::Item(const std::vector<int32_t>& AIndexes) { return FItems[Offset(AIndexes)]; }

const TXLSVariant& TXLSVariant::Item(const std::vector<int32_t>& AIndexes) const { return FItems[Offset(AIndexes)]; }

}  // namespace xls
