#pragma once
// The shared-string table of one workbook: every text value is held once and
// string cells of every sheet refer to it by slot index. Each entry counts
// the cells that use it; the cell store counts and releases those uses.
// Plain texts are found again through a hash table, so that adding a text
// that is already present answers the existing slot.
//
// An entry is one heap block laid out as below (multi-byte values
// little-endian):
//
//   offset 0  RefCount  32-bit   uses; a new entry starts at 0
//   offset 4  Len       16-bit   number of characters (UTF-16 units)
//   offset 6  Options   byte     the entry's form
//   offset 7  Data      ...      characters, run count and runs by form:
//
//   form 0 / 1    8-bit / UTF-16 characters at offset 7, no runs
//   form 4 / 5    8-bit / UTF-16 characters at offset 12 (five bytes of
//                 extension data before them), no runs
//   form 8 / 9    run count (16-bit) at offset 8, 8-bit / UTF-16 characters
//                 at offset 10, the runs right after the characters
//   form 12 / 13  run count at offset 8, characters at offset 16, the runs
//                 right after the characters
//
// Bit 0 of Options marks UTF-16 characters, bit 3 font runs. An 8-bit
// character is a Latin-1 code (the code is the byte), whatever the system's
// code page. The table makes forms 0, 1, 8 and 9; the others are read alike.
// A stored run is the run's Index (32-bit) followed by its font pointer,
// unaligned; read runs through GetFontRuns, never by casting the address.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12DataStyleSheet;

// Faults of the shared-string table: a freed slot counted, an entry of an
// unknown form, a text or run list too long for the entry's 16-bit fields.
class ESSTError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

struct TXLSString {
  uint32_t RefCount;
  uint16_t Len;
  uint8_t Options;
  uint8_t Data[1];  // the first byte of the data; the entry goes on beyond it
};
using PXLSString = TXLSString*;

static_assert(offsetof(TXLSString, RefCount) == 0 && offsetof(TXLSString, Len) == 4 &&
              offsetof(TXLSString, Options) == 6 && offsetof(TXLSString, Data) == 7);

// Bits of TXLSString::Options.
constexpr uint8_t kXLSStringUnicode = 0x01;
constexpr uint8_t kXLSStringExtended = 0x04;
constexpr uint8_t kXLSStringFormatted = 0x08;
// The largest Len and run count an entry can hold.
constexpr int32_t kXLSStringMaxLen = 65535;
constexpr int32_t kXLSStringMaxRuns = 65535;
// Bytes of one stored run: the Index, then the font pointer.
constexpr size_t kXLSStringRunSize = sizeof(int32_t) + sizeof(TXc12Font*);

// A bucket hash from text to a 32-bit value. Equal keys may occur more than
// once; among them the one added last is found first.
class TXLSStringHash {
public:
  // ASize buckets (at least one).
  explicit TXLSStringHash(int32_t ASize);
  virtual ~TXLSStringHash();
  TXLSStringHash(const TXLSStringHash&) = delete;
  TXLSStringHash& operator=(const TXLSStringHash&) = delete;

  int32_t BucketCount() const { return static_cast<int32_t>(FBuckets.size()); }
  // Puts a new item at the head of the key's chain; equal keys are not
  // looked for.
  void Add(std::u16string_view AKey, int32_t AValue);
  // The value of the first item with an equal key (exact, case-sensitive),
  // -1 when none.
  int32_t ValueOf(std::u16string_view AKey) const;
  // Sets the value of the first equal item; false when none.
  bool Modify(std::u16string_view AKey, int32_t AValue);
  // Unlinks and frees the first equal item.
  void Remove(std::u16string_view AKey);
  // Unlinks and frees the item with this key and this value; false when
  // none. Used when one of two equal texts goes, so the other stays found.
  bool Remove(std::u16string_view AKey, int32_t AValue);
  // Frees every item; the buckets stay.
  void Clear();

protected:
  // FNV-1a over the UTF-16 units, then a final mix. A rotate-and-xor hash
  // gives codes such as ISRCs and "Titre 123" only a few thousand distinct
  // values per hundred thousand texts, which turns every lookup into a walk
  // of a long chain; this one keeps the chains short.
  virtual uint32_t HashOf(std::u16string_view AKey) const;

private:
  struct TItem {
    std::unique_ptr<TItem> Next;
    std::u16string Key;
    int32_t Value;
  };
  std::unique_ptr<TItem>& Bucket(std::u16string_view AKey);
  const std::unique_ptr<TItem>& Bucket(std::u16string_view AKey) const;
  std::vector<std::unique_ptr<TItem>> FBuckets;
};

class TXc12DataSST {
public:
  static constexpr int32_t kHashSize = 65535;
  static constexpr int32_t kGrowBy = 255;

  // AStyles owns the fonts that font runs refer to and must outlive the
  // table (nullptr: run fonts are not counted). Starts empty, with
  // CompressStrings on and IsExcel97 off.
  explicit TXc12DataSST(TXc12DataStyleSheet* AStyles);
  ~TXc12DataSST();
  TXc12DataSST(const TXc12DataSST&) = delete;
  TXc12DataSST& operator=(const TXc12DataSST&) = delete;

  // Frees every entry (entries with runs release their fonts' uses) and
  // every slot; the hash table is rebuilt when next needed.
  void Clear();

  // The slot of an equal plain text, or of a new entry (RefCount 0) in the
  // lowest freed slot or at the end. Counts no use. The text is stored as
  // given (the model holds unescaped text).
  int32_t AddString(const std::u16string& AText);
  // Appends a plain entry without looking for an equal text and without
  // hashing it (file reads; AfterRead hashes them).
  int32_t FileAddString(const std::u16string& AText);
  // Appends an entry with runs (form 8 or 9), neither looked for nor hashed.
  // Counts one use of every run's font; freeing the entry releases them.
  int32_t AddFormattedString(const std::u16string& AText, const TXc12DynFontRunArray& AFontRuns);
  // Appends a plain entry of ALen 8-bit (Latin-1) characters, form 0, or of
  // ALen UTF-16 units, form 1, keeping every character as it is.
  int32_t AddRawString(int32_t ALen, const uint8_t* AData);
  int32_t AddRawString(int32_t ALen, const uint16_t* AData);
  // Every add above raises ESSTError, storing nothing, for a text longer than
  // kXLSStringMaxLen or more than kXLSStringMaxRuns runs (raw adds also for
  // a negative length or missing data).

  // One use more; a freed slot raises "SST String is Nil" (and a count that
  // would pass 32 bits ESSTError).
  void UsesString(int32_t AIndex);
  // One use less; the entry is freed when no use is left (its runs' fonts
  // released, its hash item removed). Nothing for a freed slot.
  void ReleaseString(int32_t AIndex);
  // Makes the hash table match the entries again after a file read.
  void AfterRead();

  // The entry of a slot, nullptr for a freed slot. Outside 0..TotalCount - 1
  // (here and in ItemText, IsFormatted, UsesString, ReleaseString):
  // EListError "Index out of range".
  PXLSString Items(int32_t AIndex) const;
  PXLSString operator[](int32_t AIndex) const { return Items(AIndex); }
  // The text of a slot; empty for a freed slot.
  std::u16string ItemText(int32_t AIndex) const;
  // True for an entry with runs; false for a freed slot.
  bool IsFormatted(int32_t AIndex) const;

  // The text of an entry of any form: 8-bit characters widened to the
  // UTF-16 unit of the same value. An unknown form raises
  // "SST: Unhandled string type.".
  static std::u16string GetText(const TXLSString* AXString);
  // A copy of the runs of an entry with runs; empty otherwise.
  static TXc12DynFontRunArray GetFontRuns(const TXLSString* AValue);
  // The run count of an entry with runs, else 0.
  static int32_t GetFontRunsCount(const TXLSString* AValue);

  // The number of slots, freed ones among them: indexes run from 0 to
  // TotalCount - 1. Drops only when the last slot is freed.
  int32_t TotalCount() const { return FTotalCount; }
  // Store texts whose characters are all below 256 as 8-bit (default on).
  bool CompressStrings() const { return FCompress; }
  void SetCompressStrings(bool AValue) { FCompress = AValue; }
  // Set for files before the XML formats. The model always holds unescaped
  // text, so this no longer changes what AddString stores; it is kept for
  // the readers and writers that ask.
  bool IsExcel97() const { return FIsExcel97; }
  void SetIsExcel97(bool AValue) { FIsExcel97 = AValue; }

private:
  void CheckIndex(int32_t AIndex) const;
  void RebuildHash();
  // Puts a finished entry into a slot: the lowest freed one when AReuse,
  // else a new one at the end; hashes it under AHashKey when given.
  int32_t Store(PXLSString AEntry, bool AReuse, const std::u16string* AHashKey);
  // Releases the fonts of an entry's runs and frees the entry.
  void FreeEntry(PXLSString AEntry);

  TXLSStringHash FHashTable;
  bool FHashValid = false;
  TXc12DataStyleSheet* FStyles;
  std::vector<PXLSString> FSST;  // its size is the allocated slot count
  int32_t FTotalCount = 0;
  int32_t FFreeCount = 0;
  int32_t FFirstFree = 0;  // no freed slot lies below this one
  bool FCompress = true;
  bool FIsExcel97 = false;
};

}  // namespace xls
