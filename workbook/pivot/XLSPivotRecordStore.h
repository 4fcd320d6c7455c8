#pragma once
// The records of a pivot cache, held compactly: a record is a run of value
// slots in one byte array (a kind byte, then the value: a variable-length
// integer for a whole number, a date without a time, an index or a text's
// id, else a double for a number or a date; nothing for a blank or a Boolean, whose kind says
// it), and a record's place is one 32-bit offset into that array. Texts
// (of strings and errors) are kept once each in a pool, however many
// values hold them.
//
// A record's values stay in the order they were added, whatever their
// kinds: the k-th value belongs to the k-th cache field.
//
// A value element that holds more than its value (flags, captions,
// tuples, member properties, attributes of other namespaces, unknown
// children) is rare in a records part; the store keeps such an element
// whole beside its value, and so also a record that holds something
// beyond its values, so that everything read is written back.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/core/XpgBase.h"

namespace xls::pivot {

// The kinds of a record's values, in the order of the record's choice of
// value elements (m n b e s d x).
enum class TPivotRecordKind : uint8_t { Missing, Number, Boolean, Error, String, Date, Index };

// One value of a record. Number holds a number's or a date's value, Index
// an index's, Boolean a Boolean's, Text a string's or an error's text
// (valid until the store changes). Element: the value element kept whole,
// or nullptr for a plain value.
struct TPivotRecordValue {
  TPivotRecordKind Kind = TPivotRecordKind::Missing;
  double Number = 0;
  uint32_t Index = 0;
  bool Boolean = false;
  std::u16string_view Text;
  const TXPGBase* Element = nullptr;
};

class TXLSPivotRecordStore {
public:
  // Kept elements are copied as elements of AOwner.
  explicit TXLSPivotRecordStore(TXPGDocBase* AOwner);
  ~TXLSPivotRecordStore();
  TXLSPivotRecordStore(const TXLSPivotRecordStore&) = delete;
  TXLSPivotRecordStore& operator=(const TXLSPivotRecordStore&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FStarts.size()); }
  // The values of record ARecord, in order (AValues is replaced).
  // EXLSException outside the store.
  void Values(int32_t ARecord, std::vector<TPivotRecordValue>& AValues) const;
  std::vector<TPivotRecordValue> Values(int32_t ARecord) const;
  int32_t ValueCount(int32_t ARecord) const;
  // The record element kept whole (it held more than its values), or
  // nullptr.
  const TXPGBase* RecordElement(int32_t ARecord) const;

  // Appends a record of AValues; a value's Element, when set, is copied
  // and kept with it. ARecordElement: the record element to keep whole.
  // EXLSException when the store would outgrow its 32-bit offsets.
  void Add(std::span<const TPivotRecordValue> AValues, const TXPGBase* ARecordElement = nullptr);
  void Clear();
  // Every record of ASource appended, kept elements copied.
  void Assign(const TXLSPivotRecordStore& ASource);
  // Each kept element (for the recount before a write).
  template <class F>
  void ForEachKept(F&& AVisit) const {
    for (const auto& e : FKept) AVisit(*e);
  }
  // The bytes the store takes (its arrays' capacities and kept elements
  // counted as their size only), for measurement.
  size_t MemoryBytes() const;

private:
  void Decode(int32_t ARecord, std::vector<TPivotRecordValue>* AValues, int32_t* ACount,
              const TXPGBase** ARecordElement) const;
  uint32_t TextId(std::u16string_view AText);
  std::u16string_view Text(uint32_t AId) const;
  uint32_t Keep(const TXPGBase& AElement);
  void PutVarint(uint64_t AValue);
  void PutNumber(double AValue, uint8_t AWholeCode, uint8_t ADoubleCode);
  void PutDouble(double AValue);

  TXPGDocBase* FOwner;
  std::vector<uint8_t> FData;
  std::vector<uint32_t> FStarts;
  // The text pool: the texts one after another, where each starts (and
  // the end of the last), and an open-addressed table of text ids + 1 by
  // hash (0: free), so that a text repeated is held once.
  std::u16string FText;
  std::vector<uint32_t> FTextStarts{0};
  std::vector<uint32_t> FTextTable;
  std::vector<std::unique_ptr<TXPGBase>> FKept;
};

}  // namespace xls::pivot
