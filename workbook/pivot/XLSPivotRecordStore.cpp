/*
 * Holds pivot cache records packed in one byte buffer and unpacks them on request. Add writes a
 * record as a run of slots, each a code byte and its value, while texts go to a shared pool and
 * elements to a list of copies, both named in the buffer by number. Decode walks the bytes from
 * one record's start to the next one's, and the reading methods all rest on it. The layout written
 * by Add and the one read by Decode must therefore change together. Records are only appended;
 * their numbers hold until Clear.
 */
#include "workbook/pivot/XLSPivotRecordStore.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"

namespace xls::pivot {

namespace {

// A slot's first byte: the code of its value, with kKeptFlag when a kept
// element's id follows the value. A record kept whole starts with
// kRecordKept and the element's id.
enum TSlotCode : uint8_t {
  // Codes must stay below 16, since Decode takes them from the low four bits.
  scMissing,
  scNumber,       // 8 bytes
  scWholeNumber,  // a zigzag variable-length integer
  scFalse,
  scTrue,
  scError,   // a text id
  scString,  // a text id
  scDate,    // 8 bytes
  scIndex,   // a variable-length integer
  scWholeDate,  // a zigzag variable-length integer: a date without a time
};
constexpr uint8_t kKeptFlag = 0x80;
// Lies outside both kCodeMask and kKeptFlag, so the first byte of a record cannot be mistaken for
// a slot: slots start with 0 to 9, or with 0x80 to 0x89 when an element is kept.
constexpr uint8_t kRecordKept = 0x40;
constexpr uint8_t kCodeMask = 0x0F;

// Whole numbers of this size and less are written as variable-length
// integers (up to 8 bytes instead of 8 always; most take one to three).
constexpr double kWholeLimit = 9007199254740992.0;  // 2^53

// Seven bits a byte, lowest first, the high bit meaning that more follow: AC 02 reads as 44 + (2
// << 7) = 300. APos is left just past the integer.
uint64_t ReadVarint(const uint8_t*& APos) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t b = *APos++;
    value |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return value;
  }
}

double ReadDouble(const uint8_t*& APos) {
  double value;
  // Copied bytewise because a double may start at any offset in the buffer, aligned or not.
  std::memcpy(&value, APos, sizeof value);
  APos += sizeof value;
  return value;
}

}  // namespace

TXLSPivotRecordStore::TXLSPivotRecordStore(TXPGDocBase* AOwner) : FOwner(AOwner) {}

TXLSPivotRecordStore::~TXLSPivotRecordStore() = default;

void TXLSPivotRecordStore::PutVarint(uint64_t AValue) {
  while (AValue >= 0x80) {
    // The cast keeps the low byte only: 300 writes AC, then 300 >> 7 = 2 ends the integer. Zero
    // takes one byte.
    FData.push_back(static_cast<uint8_t>(AValue | 0x80));
    AValue >>= 7;
  }
  FData.push_back(static_cast<uint8_t>(AValue));
}

// Numbers and dates share this encoding and differ only in the two codes passed in. NaN fails the
// comparison with its truncation, and the infinities fail the limit.
void TXLSPivotRecordStore::PutNumber(double AValue, uint8_t AWholeCode, uint8_t ADoubleCode) {
  // A whole number (not the negative zero) as a zigzag integer; every other
  // number, NaN and the infinities as its double.
  if (AValue == std::trunc(AValue) && std::fabs(AValue) <= kWholeLimit && !(AValue == 0 && std::signbit(AValue))) {
    // Exact, as every whole double up to the limit fits an int64_t.
    const auto whole = static_cast<int64_t>(AValue);
    FData.push_back(AWholeCode);
    // Zigzag puts the sign in the lowest bit so that small negative numbers stay short: 3 becomes
    // 6 and -3 becomes 5. Values from -64 to 63 take one byte.
    PutVarint((static_cast<uint64_t>(whole) << 1) ^ static_cast<uint64_t>(whole >> 63));
  } else {
    FData.push_back(ADoubleCode);
    PutDouble(AValue);
  }
}

void TXLSPivotRecordStore::PutDouble(double AValue) {
  uint8_t bytes[sizeof AValue];
  std::memcpy(bytes, &AValue, sizeof AValue);
  FData.insert(FData.end(), bytes, bytes + sizeof AValue);
}

std::u16string_view TXLSPivotRecordStore::Text(uint32_t AId) const {
  // FTextStarts has one entry more than there are texts, the last being the end of the pool. With
  // starts 0, 3, 5, text 1 is the units 3 and 4.
  return std::u16string_view(FText).substr(FTextStarts[AId], FTextStarts[AId + 1] - FTextStarts[AId]);
}

uint32_t TXLSPivotRecordStore::TextId(std::u16string_view AText) {
  const size_t texts = FTextStarts.size() - 1;
  if (FText.size() + AText.size() > std::numeric_limits<uint32_t>::max())
    throw EXLSException("The texts of the pivot cache records are too large");
  // Kept at most half full: grown (and rehashed) before it would be more.
  if ((texts + 1) * 2 > FTextTable.size()) {
    std::vector<uint32_t> table(std::max<size_t>(64, FTextTable.size() * 2), 0);
    const size_t mask = table.size() - 1;
    for (uint32_t id = 0; id < texts; ++id) {
      size_t h = std::hash<std::u16string_view>{}(Text(id)) & mask;
      while (table[h]) h = (h + 1) & mask;
      // Stored as the number plus one, because 0 marks an empty slot: text 0 is held as 1.
      table[h] = id + 1;
    }
    FTextTable = std::move(table);
  }
  const size_t mask = FTextTable.size() - 1;
  size_t h = std::hash<std::u16string_view>{}(AText) & mask;
  // Equal hashes prove nothing, so the texts themselves are compared, letter case included. The
  // probe stops at a match or at the empty slot where the new text goes.
  for (; FTextTable[h]; h = (h + 1) & mask)
    if (Text(FTextTable[h] - 1) == AText) return FTextTable[h] - 1;
  FText.append(AText);
  FTextStarts.push_back(static_cast<uint32_t>(FText.size()));
  FTextTable[h] = static_cast<uint32_t>(texts + 1);
  return static_cast<uint32_t>(texts);
}

// Makes an element of the same type through its descriptor, under this store's owner, and answers
// its place in FKept. The buffer refers to that place, so FKept must not be reordered or thinned
// out.
uint32_t TXLSPivotRecordStore::Keep(const TXPGBase& AElement) {
  std::unique_ptr<TXPGBase> copy(AElement.Desc().New(FOwner));
  copy->Assign(AElement);
  FKept.push_back(std::move(copy));
  return static_cast<uint32_t>(FKept.size() - 1);
}

void TXLSPivotRecordStore::Add(std::span<const TPivotRecordValue> AValues, const TXPGBase* ARecordElement) {
  // Starts are held in 32 bits and records are numbered by int32_t. A value needs at most 14 bytes
  // (code 1, double 8, kept number 5), well within the 24 counted for each.
  if (FData.size() > std::numeric_limits<uint32_t>::max() - 64 - AValues.size() * 24 ||
      FStarts.size() >= size_t(std::numeric_limits<int32_t>::max()))
    throw EXLSException("The pivot cache records are too large to be held");
  const size_t start = FData.size();
  const size_t kept = FKept.size();
  const size_t textEnd = FText.size(), texts = FTextStarts.size();
  {
    // Nothing of a record that could not be added stays.
    const auto undo = OnScopeFailure([&] {
      FData.resize(start);
      FKept.resize(kept);
      FText.resize(textEnd);
      if (FTextStarts.size() != texts) {
        FTextStarts.resize(texts);
        FTextTable.clear();  // rebuilt on the next text
      }
    });
    if (ARecordElement) {
      FData.push_back(kRecordKept);
      PutVarint(Keep(*ARecordElement));
    }
    for (const TPivotRecordValue& v : AValues) {
      // The code byte is marked only after the value is written. An index is remembered, not a
      // pointer, as the buffer may move while it grows.
      const size_t at = FData.size();
      switch (v.Kind) {
        case TPivotRecordKind::Missing: FData.push_back(scMissing); break;
        case TPivotRecordKind::Number: PutNumber(v.Number, scWholeNumber, scNumber); break;
        case TPivotRecordKind::Boolean: FData.push_back(v.Boolean ? scTrue : scFalse); break;
        case TPivotRecordKind::Error:
        case TPivotRecordKind::String:
          FData.push_back(v.Kind == TPivotRecordKind::Error ? scError : scString);
          PutVarint(TextId(v.Text));
          break;
        case TPivotRecordKind::Date: PutNumber(v.Number, scWholeDate, scDate); break;
        case TPivotRecordKind::Index:
          FData.push_back(scIndex);
          PutVarint(v.Index);
          break;
      }
      if (v.Element) {
        FData[at] |= kKeptFlag;
        PutVarint(Keep(*v.Element));
      }
    }
  }
  FStarts.push_back(static_cast<uint32_t>(start));
}

// Each output may be nullptr when the caller does not want it. AValues is emptied first, so one
// vector can serve many records.
void TXLSPivotRecordStore::Decode(int32_t ARecord, std::vector<TPivotRecordValue>* AValues, int32_t* ACount,
                                  const TXPGBase** ARecordElement) const {
  if (ARecord < 0 || ARecord >= Count()) throw EXLSException("Pivot cache record index out of range");
  const auto index = static_cast<size_t>(ARecord);
  const uint8_t* pos = FData.data() + FStarts[index];
  const uint8_t* const end = FData.data() + (index + 1 < FStarts.size() ? FStarts[index + 1] : FData.size());
  const TXPGBase* recordElement = nullptr;
  // A record may have no bytes at all, hence the test before the first one is read.
  if (pos < end && *pos == kRecordKept) {
    ++pos;
    recordElement = FKept[ReadVarint(pos)].get();
  }
  if (ARecordElement) *ARecordElement = recordElement;
  // Asking for the record's element alone ends here, without walking the slots.
  if (!AValues && !ACount) return;
  if (AValues) AValues->clear();
  int32_t count = 0;
  while (pos < end) {
    const uint8_t tag = *pos++;
    TPivotRecordValue v;
    switch (tag & kCodeMask) {
      case scMissing: v.Kind = TPivotRecordKind::Missing; break;
      case scNumber:
        v.Kind = TPivotRecordKind::Number;
        v.Number = ReadDouble(pos);
        break;
      case scWholeNumber:
      case scWholeDate: {
        v.Kind = (tag & kCodeMask) == scWholeDate ? TPivotRecordKind::Date : TPivotRecordKind::Number;
        const uint64_t z = ReadVarint(pos);
        // Undoes the zigzag: for 5, 2 is combined with all ones and gives -3; for 6, 3 is combined
        // with 0 and stays 3.
        v.Number = static_cast<double>(static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1)));
        break;
      }
      case scFalse:
      case scTrue:
        v.Kind = TPivotRecordKind::Boolean;
        v.Boolean = (tag & kCodeMask) == scTrue;
        break;
      case scError:
      case scString:
        v.Kind = (tag & kCodeMask) == scError ? TPivotRecordKind::Error : TPivotRecordKind::String;
        v.Text = Text(static_cast<uint32_t>(ReadVarint(pos)));
        break;
      case scDate:
        v.Kind = TPivotRecordKind::Date;
        v.Number = ReadDouble(pos);
        break;
      case scIndex:
        v.Kind = TPivotRecordKind::Index;
        v.Index = static_cast<uint32_t>(ReadVarint(pos));
        break;
    }
    // Must follow the switch, since the kept number lies behind the value's own bytes.
    if (tag & kKeptFlag) v.Element = FKept[ReadVarint(pos)].get();
    if (AValues) AValues->push_back(v);
    ++count;
  }
  if (ACount) *ACount = count;
}

void TXLSPivotRecordStore::Values(int32_t ARecord, std::vector<TPivotRecordValue>& AValues) const {
  Decode(ARecord, &AValues, nullptr, nullptr);
}

std::vector<TPivotRecordValue> TXLSPivotRecordStore::Values(int32_t ARecord) const {
  std::vector<TPivotRecordValue> values;
  Decode(ARecord, &values, nullptr, nullptr);
  return values;
}

int32_t TXLSPivotRecordStore::ValueCount(int32_t ARecord) const {
  int32_t count = 0;
  // The count is not stored, so the record's slots are walked each time.
  Decode(ARecord, nullptr, &count, nullptr);
  return count;
}

const TXPGBase* TXLSPivotRecordStore::RecordElement(int32_t ARecord) const {
  const TXPGBase* element = nullptr;
  Decode(ARecord, nullptr, nullptr, &element);
  return element;
}

void TXLSPivotRecordStore::Clear() {
  FData = {};
  FStarts = {};
  FText = {};
  // The leading 0 has to be there: it is the start of the first text, and TextId takes the number
  // of texts as one less than the size.
  FTextStarts = {0};
  FTextTable = {};
  FKept.clear();
  FKept.shrink_to_fit();
}

void TXLSPivotRecordStore::Assign(const TXLSPivotRecordStore& ASource) {
  // Adding to the store being read would raise Count() with each pass, and the loop would not end.
  if (&ASource == this) return;
  std::vector<TPivotRecordValue> values;
  for (int32_t i = 0; i < ASource.Count(); ++i) {
    const TXPGBase* record = nullptr;
    ASource.Decode(i, &values, nullptr, &record);
    // Records are added after those already here. They are encoded anew, not copied as bytes,
    // because text and element numbers mean something only within their own store.
    Add(values, record);
  }
}

size_t TXLSPivotRecordStore::MemoryBytes() const {
  // Counts reserved capacity, not just what is used. A kept element counts as its pointer only.
  return FData.capacity() + FStarts.capacity() * sizeof(uint32_t) + FText.capacity() * sizeof(char16_t) +
         FTextStarts.capacity() * sizeof(uint32_t) + FTextTable.capacity() * sizeof(uint32_t) +
         FKept.capacity() * sizeof(void*);
}

}  // namespace xls::pivot
