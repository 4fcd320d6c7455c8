#pragma once
// The value store of one cache field's shared items: the field's distinct
// values in a unique value list (XLSSharedItemsValueLists.h), how many of
// each kind were added, and their extremes. The sharedItems element reads
// its value elements into it and writes them from it
// (XpgPivotSharedItemsBase.h); filling a cache from cells adds the cells'
// values.
//
// Adding follows the store's Used flag: while the store is in use, a value
// is offered to the list and counted only when it is new; while it is not
// (a field whose values stand in the records), Booleans, errors, blanks and
// texts are ignored, and numbers and dates are counted every time, so that
// their count and extremes are still known.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/pivot/XLSSharedItemsValueLists.h"

namespace xls {

class TXLSSharedItemsValuesHash {
public:
  // The bucket count of a new store's value list.
  static constexpr int32_t kDefaultBuckets = 256;
  // A text longer than this makes LongText.
  static constexpr size_t kLongTextLength = 255;

  TXLSSharedItemsValuesHash();
  TXLSSharedItemsValuesHash(const TXLSSharedItemsValuesHash&) = delete;
  TXLSSharedItemsValuesHash& operator=(const TXLSSharedItemsValuesHash&) = delete;

  // Empties the list, the counts and the extremes; Used stays as it is.
  void Clear();

  void AddBoolean(bool AValue);
  void AddDateTime(double AValue);
  void Add();
  // An error of the cell error table, or errUnknown with its text.
  void AddError(TXc12CellError AValue, std::u16string_view AText = {});
  void AddString(std::u16string_view AValue);
  void AddFloat(double AValue);
  // A value read from a file: the store is in use from then on, and the
  // value is appended and counted at its place even when an equal value
  // stands before it (others refer to a value by its index); answers
  // whether it was new.
  bool AddRead(std::unique_ptr<TXLSSharedItemsValueBase> AValue);

  int32_t BooleanCount() const { return FBooleanCount; }
  int32_t DateCount() const { return FDateCount; }
  int32_t ErrorCount() const { return FErrorCount; }
  int32_t BlankCount() const { return FBlankCount; }
  int32_t NumericCount() const { return FNumericCount; }
  // The numbers counted that are whole and within -2147483647..2147483647.
  int32_t IntegerCount() const { return FIntegerCount; }
  int32_t StringCount() const { return FStringCount; }
  // The extremes of the numbers and of the dates added since the last
  // Clear (NaN while none was); a NaN added changes neither.
  double MinValue() const { return FMinValue; }
  double MaxValue() const { return FMaxValue; }
  double MinDate() const { return FMinDate; }
  double MaxDate() const { return FMaxDate; }
  // A text longer than kLongTextLength was added since the last Clear.
  bool LongText() const { return FLongText; }
  bool Used() const { return FUsed; }
  void SetUsed(bool AValue) { FUsed = AValue; }
  // The values of all kinds counted (0 while the store is not in use).
  int32_t Count() const;
  // Texts make at least three quarters of two or more values.
  bool CanSort() const;
  // Numbers are the most common kind.
  bool IsNumeric() const;

  TXLSUniqueSharedItemsValues& ValueList() { return FValueList; }
  const TXLSUniqueSharedItemsValues& ValueList() const { return FValueList; }

private:
  void CountNumber(double AValue);
  // Counts a value of any kind.
  void CountValue(const TXLSSharedItemsValueBase& AValue);

  TXLSUniqueSharedItemsValues FValueList{kDefaultBuckets};
  int32_t FBooleanCount = 0, FDateCount = 0, FErrorCount = 0, FBlankCount = 0;
  int32_t FNumericCount = 0, FIntegerCount = 0, FStringCount = 0;
  double FMinValue = std::numeric_limits<double>::quiet_NaN(), FMaxValue = std::numeric_limits<double>::quiet_NaN();
  double FMinDate = std::numeric_limits<double>::quiet_NaN(), FMaxDate = std::numeric_limits<double>::quiet_NaN();
  bool FLongText = false;
  bool FUsed = false;
};

}  // namespace xls
