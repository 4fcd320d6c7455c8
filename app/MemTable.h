#pragma once
// A small in-memory table: typed fields, records kept in insertion order,
// text values cut to their field's size, an exact (case-sensitive) locate
// through an optional hash index, and a record filter that the grids use.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace xls {

enum TMemFieldType : uint8_t { mftString, mftInteger, mftBoolean };

struct TMemFieldDef {
  std::u16string Name;
  TMemFieldType FieldType = mftString;
  int32_t Size = 0;  // characters, for text fields
};

class TMemTable {
 public:
  // Null, an integer, a Boolean or a text.
  using TValue = std::variant<std::monostate, int32_t, bool, std::u16string>;
  // (table, record): whether the record is shown while the filter is on.
  using TFilterRecordEvent = std::function<bool(const TMemTable&, int32_t)>;

  TMemTable(std::u16string AName, std::vector<TMemFieldDef> AFields);

  const std::u16string& Name() const { return FName; }
  int32_t FieldCount() const { return static_cast<int32_t>(FFields.size()); }
  const TMemFieldDef& Field(int32_t AField) const;
  // -1 when the table has no such field.
  int32_t FieldIndex(std::u16string_view AName) const;

  // Closing and opening again empties the table.
  void Close();
  void Open();
  bool Active() const { return FActive; }

  int32_t RecordCount() const { return static_cast<int32_t>(FRecords.size()); }
  // A new record with every field null; answers its index.
  int32_t Append();

  bool IsNull(int32_t ARecord, int32_t AField) const;
  // Null reads as "", 0 and false.
  std::u16string AsString(int32_t ARecord, int32_t AField) const;
  int32_t AsInteger(int32_t ARecord, int32_t AField) const;
  bool AsBoolean(int32_t ARecord, int32_t AField) const;
  const TValue& Value(int32_t ARecord, int32_t AField) const;

  // A text is cut to the field's size (never inside a surrogate pair);
  // a value of the wrong type for the field raises.
  void SetAsString(int32_t ARecord, int32_t AField, const std::u16string& AValue);
  void SetAsInteger(int32_t ARecord, int32_t AField, int32_t AValue);
  void SetAsBoolean(int32_t ARecord, int32_t AField, bool AValue);
  void SetNull(int32_t ARecord, int32_t AField);

  // Keeps a hash index on the field, so Locate on it costs one lookup.
  void AddIndex(int32_t AField);
  // The first record whose field equals the value exactly (texts compared
  // case-sensitively after the same cut as a stored value); -1 when none.
  int32_t Locate(int32_t AField, const TValue& AValue) const;

  void SetOnFilterRecord(TFilterRecordEvent AValue) { FOnFilterRecord = std::move(AValue); }
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool AValue) { FFiltered = AValue; }
  // Whether the record passes the filter (always, while it is off).
  bool Accepts(int32_t ARecord) const;
  // The records the filter lets through, in insertion order.
  std::vector<int32_t> VisibleRecords() const;

 private:
  void CheckRecord(int32_t ARecord) const;
  TValue Normalised(int32_t AField, const TValue& AValue) const;
  void Store(int32_t ARecord, int32_t AField, TValue AValue);
  static std::u16string KeyOf(const TValue& AValue);

  std::u16string FName;
  std::vector<TMemFieldDef> FFields;
  std::vector<std::vector<TValue>> FRecords;
  // Per field: empty unless indexed; key text -> records holding it, in order.
  std::vector<bool> FIndexed;
  std::vector<std::unordered_map<std::u16string, std::vector<int32_t>>> FIndexes;
  TFilterRecordEvent FOnFilterRecord;
  bool FFiltered = false;
  bool FActive = true;
};

// A text cut to ASize UTF-16 units, never splitting a surrogate pair.
std::u16string CutText(const std::u16string& AText, int32_t ASize);

}  // namespace xls
