#pragma once
// The shared-string table of one workbook: every text value is held once and
// string cells of every sheet refer to it by slot index. Each entry counts
// the cells that use it; the cell store counts and releases those uses.
// Plain texts are found again through an index, so that adding a text that
// is already present answers the existing slot. The entries live in an
// arena of the table, which frees them all at once.
//
// An entry is one block of the table's arena, laid out as below (multi-byte
// values little-endian):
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
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/LargeBuffer.h"
#include "workbook/model/XLSStringArena.h"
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

// An index from text to the slots of a table's plain entries. It holds slot
// numbers only, no copy of a text: the key of a slot is its entry's own
// characters, compared with a text as they lie (8-bit or UTF-16), so each
// text is stored once. Open addressing with linear probing over a power of
// two of buckets, each keeping its item's hash code so that probing and
// growing rarely touch the entries; the buckets double when the items pass
// three quarters of them.
//
// Equal texts may be held more than once (a file may hold a text twice, or
// a hundred thousand times): the bucket holds the first added, the others
// wait as spares apart, so that a text held many times costs no long runs
// of buckets. When the slot of a bucket goes, a spare of the same text (the
// lowest slot) takes its place.
class TXLSStringIndex {
public:
  // AEntries: the slots of the table (any array of PXLSString by slot
  // number), read (never changed) by the index; they must outlive it.
  template <typename TEntries>
  explicit TXLSStringIndex(const TEntries& AEntries)
      : FEntries(&AEntries), FEntryAt([](const void* AOwner, int32_t ASlot) -> PXLSString {
          return (*static_cast<const TEntries*>(AOwner))[static_cast<size_t>(ASlot)];
        }) {}
  TXLSStringIndex(const TXLSStringIndex&) = delete;
  TXLSStringIndex& operator=(const TXLSStringIndex&) = delete;

  // The slots held, spares among them.
  int32_t Count() const { return FUsed + static_cast<int32_t>(FSpares.size()); }
  int32_t BucketCount() const { return static_cast<int32_t>(FBuckets.Size()); }
  // Room for ACount texts in the buckets without growing (raises
  // std::bad_alloc with nothing changed).
  void Reserve(int32_t ACount);
  // Adds the slot under its entry's text (the entry must be in place): in a
  // bucket of its own, or as a spare when an equal text is held.
  void Add(int32_t ASlot);
  // The slot found for AKey (exact, case-sensitive), -1 when none.
  int32_t Find(std::u16string_view AKey) const;
  // Where a lookup stopped: the key's hash code and the bucket a new item
  // of that key goes to.
  struct TProbe {
    uint32_t Hash = 0;
    size_t At = 0;
  };
  // Find for a key that is then added when absent, in one walk of the
  // buckets: room for one more item is made first (std::bad_alloc leaves
  // the index as it was), so that AProbe stays good for Insert until the
  // index next changes.
  int32_t FindForInsert(std::u16string_view AKey, TProbe& AProbe);
  // Asks the processor to fetch the bucket a lookup of AKey starts at
  // (changes nothing): lookups of keys known ahead then overlap their
  // waits for memory.
  void Prefetch(std::u16string_view AKey) const;
  // Adds ASlot, whose entry holds the key of AProbe (a key FindForInsert
  // did not find), where that lookup stopped.
  void Insert(const TProbe& AProbe, int32_t ASlot);
  // Takes the slot out (its entry still in place); false when not held.
  // Used when one of two equal texts goes, so the other stays found.
  bool Remove(int32_t ASlot);
  // Drops every item and the buckets.
  void Clear();

  // FNV-1a over the UTF-16 units (one step a unit), then a final
  // mix. A rotate-and-xor hash gives codes such as ISRCs and "Titre 123"
  // only a few thousand distinct values per hundred thousand texts, which
  // turns every lookup into a walk of a long run of buckets; this one keeps
  // the runs short. An entry's text hashes alike in either character form.
  static uint32_t HashOf(std::u16string_view AKey);
  static uint32_t HashOf(const TXLSString* AEntry);

private:
  // All-zero bytes mark an empty bucket, so that fresh buckets from the
  // system need no pass that fills them: an index of millions of texts
  // writes each bucket once.
  struct TBucket {
    uint32_t Hash;
    uint32_t Item;  // the slot + 1; 0: empty
    bool Empty() const { return Item == 0; }
    int32_t Slot() const { return static_cast<int32_t>(Item - 1); }
  };
  static TBucket Held(uint32_t AHash, int32_t ASlot) { return TBucket{AHash, static_cast<uint32_t>(ASlot) + 1}; }
  void Rehash(size_t ABuckets);
  PXLSString EntryAt(int32_t ASlot) const { return FEntryAt(FEntries, ASlot); }
  const void* FEntries;
  PXLSString (*FEntryAt)(const void*, int32_t);
  TZeroedArray<TBucket> FBuckets;
  int32_t FUsed = 0;  // buckets holding a slot
  std::set<std::pair<uint32_t, int32_t>> FSpares;  // hash code and slot
};

class TXc12DataSST {
public:
  static constexpr int32_t kGrowBy = 255;

  // AStyles owns the fonts that font runs refer to and must outlive the
  // table (nullptr: run fonts are not counted). Starts empty, with
  // CompressStrings on and IsExcel97 off.
  explicit TXc12DataSST(TXc12DataStyleSheet* AStyles);
  ~TXc12DataSST();
  TXc12DataSST(const TXc12DataSST&) = delete;
  TXc12DataSST& operator=(const TXc12DataSST&) = delete;

  // Frees every entry (entries with runs release their fonts' uses) and
  // every slot, the entries' memory at once; the index is rebuilt when next
  // needed.
  void Clear();

  // The slot of an equal plain text, or of a new entry (RefCount 0) in the
  // lowest freed slot or at the end. Counts no use. The text is stored as
  // given (the model holds unescaped text).
  int32_t AddString(const std::u16string& AText);
  // Makes a coming AddString of AText wait less for memory (the index's
  // part it starts at is fetched ahead): a reader with a row of texts in
  // hand calls it for each before adding them. Changes nothing.
  void PrefetchText(std::u16string_view AText) const {
    if (FHashValid) FIndex.Prefetch(AText);
  }
  // Makes room ahead for ACount more texts of AddString (the index, the
  // slots and the entries' memory), so that a reader expecting many new texts spares the growth
  // steps on the way. A hint only, which may come from a file: room for at
  // most four times the slots there are and 65,536 more is made, and
  // without the memory for it nothing.
  void ExpectTexts(int32_t ACount);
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
  void UsesString(int32_t AIndex) {
    // Inline for the cells of a read, one call each; anything amiss goes
    // the checked way, which raises.
    if (AIndex >= 0 && AIndex < FTotalCount) {
      const PXLSString entry = FSST[static_cast<size_t>(AIndex)];
      if (entry != nullptr && entry->RefCount != std::numeric_limits<uint32_t>::max()) {
        ++entry->RefCount;
        return;
      }
    }
    UsesStringChecked(AIndex);
  }
  // One use less; the entry is freed when no use is left (its runs' fonts
  // released, its slot taken out of the index). Nothing for a freed slot.
  void ReleaseString(int32_t AIndex);
  // Makes the index match the entries again after a file read (it is
  // rebuilt when next needed). Among equal texts read, AddString then
  // answers the last one.
  void AfterRead();

  // The entry of a slot, nullptr for a freed slot. Outside 0..TotalCount - 1
  // (here and in ItemText, IsFormatted, UsesString, ReleaseString):
  // EListError "Index out of range".
  PXLSString Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= FTotalCount) CheckIndex(AIndex);
    return FSST[static_cast<size_t>(AIndex)];
  }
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
  void UsesStringChecked(int32_t AIndex);
  void RebuildHash();
  // The bytes an entry to come is expected to take, from those made so far.
  size_t ExpectedEntryBytes() const;
  // A new entry of form 0, 1, 8 or 9 in the arena, RefCount 0, with room for
  // ALen characters and ARuns runs (the lengths checked by the caller).
  PXLSString NewEntry(uint8_t AOptions, size_t ALen, size_t ARuns);
  // A new entry holding the text (and the runs when given): 8-bit when
  // compressing and every character is below 256, else UTF-16.
  PXLSString MakeEntry(std::u16string_view AText, const TXc12DynFontRunArray* ARuns);
  // Puts a new entry into a slot: the lowest freed one when AReuse, else a
  // new one at the end (not indexed: AddString indexes it). Frees the entry
  // when it fails.
  int32_t Store(PXLSString AEntry, bool AReuse);
  // Releases the fonts of an entry's runs and frees the entry.
  void FreeEntry(PXLSString AEntry);

  TXc12DataStyleSheet* FStyles;
  TXLSStringArena FArena;
  // Its size is the allocated slot count; a slot never used is nullptr.
  TZeroedArray<PXLSString> FSST;
  TXLSStringIndex FIndex{FSST};
  bool FHashValid = false;
  // While the index waits to be built after a read: the slots it will hold
  // lie below this one (entries added after the read are not indexed until
  // the next); kIndexAll when it is to hold every plain entry.
  static constexpr int32_t kIndexAll = std::numeric_limits<int32_t>::max();
  int32_t FIndexBelow = kIndexAll;
  int32_t FFormattedCount = 0;  // live entries with runs
  int32_t FTotalCount = 0;
  int32_t FFreeCount = 0;
  int32_t FFirstFree = 0;  // no freed slot lies below this one
  bool FCompress = true;
  bool FIsExcel97 = false;
};

}  // namespace xls
