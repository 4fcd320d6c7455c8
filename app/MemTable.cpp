#include "app/MemTable.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

size_t CutLength(std::u16string_view AText, int32_t ASize) {
  if (ASize < 0 || AText.size() <= static_cast<size_t>(ASize)) return AText.size();
  size_t n = static_cast<size_t>(ASize);
  if (n > 0 && AText[n - 1] >= 0xD800 && AText[n - 1] <= 0xDBFF) --n;  // keep pairs whole
  return n;
}

}  // namespace

std::u16string CutText(const std::u16string& AText, int32_t ASize) { return AText.substr(0, CutLength(AText, ASize)); }

TMemTable::TMemTable(std::u16string AName, std::vector<TMemFieldDef> AFields)
    : FName(std::move(AName)), FFields(std::move(AFields)), FIndexed(FFields.size(), false), FIndexes(FFields.size()) {}

const TMemFieldDef& TMemTable::Field(int32_t AField) const {
  if (AField < 0 || AField >= FieldCount()) RaiseListIndexError(AField);
  return FFields[static_cast<size_t>(AField)];
}

int32_t TMemTable::FieldIndex(std::u16string_view AName) const {
  for (size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i].Name == AName) return static_cast<int32_t>(i);
  return -1;
}

void TMemTable::Close() {
  FRecords.clear();
  for (auto& index : FIndexes) index.clear();
  FActive = false;
}

void TMemTable::Open() {
  Close();
  FActive = true;
}

int32_t TMemTable::Append() {
  if (!FActive) throw EXLSException(u"Table " + FName + u" is closed");
  FRecords.emplace_back(FFields.size());
  const int32_t rec = RecordCount() - 1;
  for (size_t f = 0; f < FFields.size(); ++f)
    if (FIndexed[f]) FIndexes[f][KeyOf(TValue())].push_back(rec);
  return rec;
}

void TMemTable::CheckRecord(int32_t ARecord) const {
  if (ARecord < 0 || ARecord >= RecordCount()) RaiseListIndexError(ARecord);
}

const TMemTable::TValue& TMemTable::Value(int32_t ARecord, int32_t AField) const {
  CheckRecord(ARecord);
  Field(AField);
  return FRecords[static_cast<size_t>(ARecord)][static_cast<size_t>(AField)];
}

bool TMemTable::IsNull(int32_t ARecord, int32_t AField) const {
  return std::holds_alternative<std::monostate>(Value(ARecord, AField));
}

std::u16string TMemTable::AsString(int32_t ARecord, int32_t AField) const {
  const TValue& v = Value(ARecord, AField);
  if (auto s = std::get_if<std::u16string>(&v)) return *s;
  if (auto i = std::get_if<int32_t>(&v)) return U16(std::to_string(*i));
  if (auto b = std::get_if<bool>(&v)) return *b ? u"True" : u"False";
  return {};
}

int32_t TMemTable::AsInteger(int32_t ARecord, int32_t AField) const {
  const TValue& v = Value(ARecord, AField);
  if (auto i = std::get_if<int32_t>(&v)) return *i;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  return 0;
}

bool TMemTable::AsBoolean(int32_t ARecord, int32_t AField) const {
  const TValue& v = Value(ARecord, AField);
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto i = std::get_if<int32_t>(&v)) return *i != 0;
  return false;
}

TMemTable::TValue TMemTable::Normalised(int32_t AField, const TValue& AValue) const {
  const TMemFieldDef& def = Field(AField);
  if (std::holds_alternative<std::monostate>(AValue)) return AValue;
  bool ok = false;
  switch (def.FieldType) {
    case mftString:
      if (auto s = std::get_if<std::u16string>(&AValue)) return CutText(*s, def.Size);
      break;
    case mftInteger:
      ok = std::holds_alternative<int32_t>(AValue);
      break;
    case mftBoolean:
      ok = std::holds_alternative<bool>(AValue);
      break;
  }
  if (!ok) throw EXLSException(u"Field " + def.Name + u" of table " + FName + u": wrong value type");
  return AValue;
}

std::u16string TMemTable::KeyOf(const TValue& AValue) {
  // The first unit tells the kinds apart, so that 1, true and "1" differ.
  if (auto s = std::get_if<std::u16string>(&AValue)) return u"s" + *s;
  if (auto i = std::get_if<int32_t>(&AValue)) return u"i" + U16(std::to_string(*i));
  if (auto b = std::get_if<bool>(&AValue)) return *b ? u"b1" : u"b0";
  return u"n";
}

void TMemTable::Store(int32_t ARecord, int32_t AField, TValue AValue) {
  CheckRecord(ARecord);
  TValue value = Normalised(AField, AValue);
  TValue& slot = FRecords[static_cast<size_t>(ARecord)][static_cast<size_t>(AField)];
  if (FIndexed[static_cast<size_t>(AField)]) {
    auto& index = FIndexes[static_cast<size_t>(AField)];
    auto old = index.find(KeyOf(slot));
    if (old != index.end()) {
      auto& recs = old->second;
      recs.erase(std::remove(recs.begin(), recs.end(), ARecord), recs.end());
      if (recs.empty()) index.erase(old);
    }
    auto& recs = index[KeyOf(value)];
    recs.insert(std::lower_bound(recs.begin(), recs.end(), ARecord), ARecord);
  }
  slot = std::move(value);
}

void TMemTable::SetAsString(int32_t ARecord, int32_t AField, const std::u16string& AValue) {
  Store(ARecord, AField, AValue);
}
void TMemTable::SetAsInteger(int32_t ARecord, int32_t AField, int32_t AValue) { Store(ARecord, AField, AValue); }
void TMemTable::SetAsBoolean(int32_t ARecord, int32_t AField, bool AValue) { Store(ARecord, AField, AValue); }
void TMemTable::SetNull(int32_t ARecord, int32_t AField) { Store(ARecord, AField, TValue()); }

void TMemTable::AddIndex(int32_t AField) {
  Field(AField);
  const size_t f = static_cast<size_t>(AField);
  if (FIndexed[f]) return;
  FIndexed[f] = true;
  for (int32_t r = 0; r < RecordCount(); ++r) FIndexes[f][KeyOf(FRecords[static_cast<size_t>(r)][f])].push_back(r);
}

int32_t TMemTable::Locate(int32_t AField, const TValue& AValue) const {
  const size_t f = static_cast<size_t>(AField);
  const auto* text = std::get_if<std::u16string>(&AValue);
  if (FIndexed[f] && text && Field(AField).FieldType == mftString) {
    // One lookup per row of a large export: no new string for the key.
    thread_local std::u16string key;
    key.assign(1, u's');
    key.append(*text, 0, CutLength(*text, Field(AField).Size));
    auto it = FIndexes[f].find(key);
    return it == FIndexes[f].end() || it->second.empty() ? -1 : it->second.front();
  }
  const TValue key = Normalised(AField, AValue);
  if (FIndexed[f]) {
    auto it = FIndexes[f].find(KeyOf(key));
    return it == FIndexes[f].end() || it->second.empty() ? -1 : it->second.front();
  }
  for (int32_t r = 0; r < RecordCount(); ++r)
    if (FRecords[static_cast<size_t>(r)][f] == key) return r;
  return -1;
}

bool TMemTable::Accepts(int32_t ARecord) const {
  CheckRecord(ARecord);
  return !FFiltered || !FOnFilterRecord || FOnFilterRecord(*this, ARecord);
}

std::vector<int32_t> TMemTable::VisibleRecords() const {
  std::vector<int32_t> result;
  for (int32_t r = 0; r < RecordCount(); ++r)
    if (Accepts(r)) result.push_back(r);
  return result;
}

}  // namespace xls
