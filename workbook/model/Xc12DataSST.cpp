#include "workbook/model/Xc12DataSST.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// ---- Entry bytes ------------------------------------------------------------

uint8_t* Bytes(TXLSString* AEntry) { return reinterpret_cast<uint8_t*>(AEntry); }
const uint8_t* Bytes(const TXLSString* AEntry) { return reinterpret_cast<const uint8_t*>(AEntry); }

// ALength 8-bit characters at AFrom as the UTF-16 units of the same value.
inline void WidenBytes(const uint8_t* AFrom, size_t ALength, char16_t* ATo) {
  // Through copies, so that the compiler need not fear that a unit written
  // changes a byte still to be read.
  const auto block = [AFrom, ATo](size_t AAt) {
    uint8_t bytes[8];
    std::memcpy(bytes, AFrom + AAt, sizeof bytes);
    char16_t units[8];
    for (size_t k = 0; k < 8; ++k) units[k] = bytes[k];
    std::memcpy(ATo + AAt, units, sizeof units);
  };
  if (ALength < 8) {
    for (size_t i = 0; i < ALength; ++i) ATo[i] = AFrom[i];
    return;
  }
  for (size_t i = 0; i + 8 <= ALength; i += 8) block(i);
  // The last units as one more block, overlapping the one before.
  if (ALength % 8 != 0) block(ALength - 8);
}

// Where the characters of an entry begin.
inline size_t CharsOffset(uint8_t AOptions) {
  switch (AOptions) {
    case 0:
    case 1: return 7;
    case 4:
    case 5: return 12;
    case 8:
    case 9: return 10;
    case 12:
    case 13: return 16;
    default: throw ESSTError("SST: Unhandled string type.");
  }
}

bool HasRuns(const TXLSString* AEntry) { return (AEntry->Options & kXLSStringFormatted) != 0; }

size_t CharSize(uint8_t AOptions) { return (AOptions & kXLSStringUnicode) != 0 ? 2 : 1; }

// The bytes of an entry of form 0, 1, 8 or 9 (the forms the table makes).
size_t EntrySize(uint8_t AOptions, size_t ALen, size_t ARuns) {
  return std::max(sizeof(TXLSString), CharsOffset(AOptions) + ALen * CharSize(AOptions) + ARuns * kXLSStringRunSize);
}

size_t EntrySize(const TXLSString* AEntry) {
  const size_t runs = HasRuns(AEntry) ? LoadLE16(Bytes(AEntry) + 8) : 0;
  return EntrySize(AEntry->Options, AEntry->Len, runs);
}

bool FitsIn8Bit(std::u16string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char16_t c) { return c < 256; });
}

void CheckLength(size_t ALen) {
  if (ALen > static_cast<size_t>(kXLSStringMaxLen))
    throw ESSTError("SST: Text is longer than 65535 characters.");
}

const uint8_t* RunsAddress(const TXLSString* AEntry) {
  return Bytes(AEntry) + CharsOffset(AEntry->Options) + AEntry->Len * CharSize(AEntry->Options);
}

constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t FnvUnit(uint32_t AHash, uint32_t AUnit) { return (AHash ^ AUnit) * kFnvPrime; }

uint32_t FinalMix(uint32_t AHash) {
  AHash ^= AHash >> 16;
  AHash *= 0x7FEB352Du;
  AHash ^= AHash >> 15;
  return AHash;
}

}  // namespace

// ---- TXLSStringIndex --------------------------------------------------------

uint32_t TXLSStringIndex::HashOf(std::u16string_view AKey) {
  uint32_t h = kFnvBasis;
  for (char16_t c : AKey) h = FnvUnit(h, c);
  return FinalMix(h);
}

uint32_t TXLSStringIndex::HashOf(const TXLSString* AEntry) {
  const uint8_t* at = Bytes(AEntry) + CharsOffset(AEntry->Options);
  const uint8_t* const end = at + AEntry->Len * CharSize(AEntry->Options);
  uint32_t h = kFnvBasis;
  if ((AEntry->Options & kXLSStringUnicode) != 0) {
    for (; at != end; at += 2) h = FnvUnit(h, LoadLE16(at));
  } else {
    for (; at != end; ++at) h = FnvUnit(h, *at);
  }
  return FinalMix(h);
}

namespace {

bool SameText(const TXLSString* AEntry, std::u16string_view AKey) {
  if (AEntry->Len != AKey.size()) return false;
  const uint8_t* at = Bytes(AEntry) + CharsOffset(AEntry->Options);
  if ((AEntry->Options & kXLSStringUnicode) != 0) {
    for (size_t i = 0; i < AKey.size(); ++i, at += 2)
      if (LoadLE16(at) != AKey[i]) return false;
  } else {
    for (size_t i = 0; i < AKey.size(); ++i)
      if (at[i] != AKey[i]) return false;
  }
  return true;
}

char16_t UnitAt(const uint8_t* AChars, bool AUnicode, size_t AIndex) {
  return AUnicode ? LoadLE16(AChars + 2 * AIndex) : AChars[AIndex];
}

// Two entries of the same characters, whatever form each is stored in (a
// file may hold 8-bit texts in the UTF-16 form).
bool SameText(const TXLSString* A, const TXLSString* B) {
  if (A->Len != B->Len) return false;
  const bool unicodeA = (A->Options & kXLSStringUnicode) != 0, unicodeB = (B->Options & kXLSStringUnicode) != 0;
  const uint8_t* a = Bytes(A) + CharsOffset(A->Options);
  const uint8_t* b = Bytes(B) + CharsOffset(B->Options);
  if (unicodeA == unicodeB) return std::memcmp(a, b, A->Len * CharSize(A->Options)) == 0;
  for (size_t i = 0; i < A->Len; ++i)
    if (UnitAt(a, unicodeA, i) != UnitAt(b, unicodeB, i)) return false;
  return true;
}

}  // namespace

void TXLSStringIndex::Rehash(size_t ABuckets) {
  TZeroedArray<TBucket> buckets;
  buckets.Reset(ABuckets);
  const size_t mask = ABuckets - 1;
  for (size_t i = 0; i < FBuckets.Size(); ++i)
    if (const TBucket& item = FBuckets[i]; !item.Empty()) {
      size_t at = item.Hash & mask;
      while (!buckets[at].Empty()) at = (at + 1) & mask;
      buckets[at] = item;
    }
  FBuckets = std::move(buckets);
}

void TXLSStringIndex::Reserve(int32_t ACount) {
  // At most three quarters of the buckets hold items, so a lookup always
  // meets an empty one.
  size_t size = std::max<size_t>(FBuckets.Size(), 16);
  while (static_cast<size_t>(std::max(ACount, 0)) * 4 > size * 3) size *= 2;
  if (size != FBuckets.Size()) Rehash(size);
}

void TXLSStringIndex::Add(int32_t ASlot) {
  Reserve(FUsed + 1);
  const PXLSString entry = EntryAt(ASlot);
  const uint32_t hash = HashOf(entry);
  const size_t mask = FBuckets.Size() - 1;
  size_t at = hash & mask;
  for (; !FBuckets[at].Empty(); at = (at + 1) & mask) {
    const TBucket& item = FBuckets[at];
    if (item.Hash == hash && SameText(EntryAt(item.Slot()), entry)) {
      FSpares.emplace(hash, ASlot);
      return;
    }
  }
  FBuckets[at] = Held(hash, ASlot);
  ++FUsed;
}

int32_t TXLSStringIndex::Find(std::u16string_view AKey) const {
  if (FUsed == 0) return -1;
  const uint32_t hash = HashOf(AKey);
  const size_t mask = FBuckets.Size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const TBucket& item = FBuckets[at];
    if (item.Empty()) return -1;
    if (item.Hash == hash && SameText(EntryAt(item.Slot()), AKey)) return item.Slot();
  }
}

int32_t TXLSStringIndex::FindForInsert(std::u16string_view AKey, TProbe& AProbe) {
  Reserve(FUsed + 1);
  AProbe.Hash = HashOf(AKey);
  const size_t mask = FBuckets.Size() - 1;
  for (size_t at = AProbe.Hash & mask;; at = (at + 1) & mask) {
    const TBucket& item = FBuckets[at];
    if (item.Empty()) {
      AProbe.At = at;
      return -1;
    }
    if (item.Hash == AProbe.Hash && SameText(EntryAt(item.Slot()), AKey)) return item.Slot();
  }
}

void TXLSStringIndex::Prefetch(std::u16string_view AKey) const {
  if (FBuckets.Empty()) return;
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(&FBuckets[HashOf(AKey) & (FBuckets.Size() - 1)]);
#endif
}

void TXLSStringIndex::Insert(const TProbe& AProbe, int32_t ASlot) {
  // The walk that found no equal text stopped at the bucket Add would
  // reach: the same empty bucket after the same run.
  FBuckets[AProbe.At] = Held(AProbe.Hash, ASlot);
  ++FUsed;
}

bool TXLSStringIndex::Remove(int32_t ASlot) {
  if (Count() == 0) return false;
  const PXLSString entry = EntryAt(ASlot);
  const uint32_t hash = HashOf(entry);
  const size_t mask = FBuckets.Size() - 1;
  size_t hole = hash & mask;
  for (;; hole = (hole + 1) & mask) {
    if (FBuckets[hole].Empty()) return FSpares.erase({hash, ASlot}) != 0;
    if (FBuckets[hole].Slot() == ASlot) break;
  }
  if (!FSpares.empty()) {
    for (auto it = FSpares.lower_bound({hash, 0}); it != FSpares.end() && it->first == hash; ++it)
      if (SameText(EntryAt(it->second), entry)) {
        FBuckets[hole] = Held(hash, it->second);
        FSpares.erase(it);
        return true;
      }
  }
  // Moves back every later item of the run that may sit in the hole (its
  // home bucket does not lie after the hole): without tombstones, a lookup
  // still stops at the first empty bucket.
  for (size_t next = (hole + 1) & mask; !FBuckets[next].Empty(); next = (next + 1) & mask) {
    const size_t home = FBuckets[next].Hash & mask;
    const bool homeInGap = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (homeInGap) continue;
    FBuckets[hole] = FBuckets[next];
    hole = next;
  }
  FBuckets[hole] = TBucket{};
  --FUsed;
  return true;
}

void TXLSStringIndex::Clear() {
  FBuckets.Clear();
  FUsed = 0;
  FSpares.clear();
}

// ---- TXc12DataSST -----------------------------------------------------------

TXc12DataSST::TXc12DataSST(TXc12DataStyleSheet* AStyles) : FStyles(AStyles) {}

TXc12DataSST::~TXc12DataSST() { Clear(); }

PXLSString TXc12DataSST::NewEntry(uint8_t AOptions, size_t ALen, size_t ARuns) {
  const size_t size = EntrySize(AOptions, ALen, ARuns);
  auto* entry = new (FArena.Allocate(size)) TXLSString{};
  entry->Len = static_cast<uint16_t>(ALen);
  entry->Options = AOptions;
  if ((AOptions & kXLSStringFormatted) != 0) StoreLE16(Bytes(entry) + 8, static_cast<uint16_t>(ARuns));
  return entry;
}

PXLSString TXc12DataSST::MakeEntry(std::u16string_view AText, const TXc12DynFontRunArray* ARuns) {
  CheckLength(AText.size());
  const size_t runs = ARuns != nullptr ? ARuns->size() : 0;
  if (runs > static_cast<size_t>(kXLSStringMaxRuns)) throw ESSTError("SST: More than 65535 font runs in a string.");
  const bool narrow = FCompress && FitsIn8Bit(AText);
  const uint8_t options =
      static_cast<uint8_t>((narrow ? 0 : kXLSStringUnicode) | (ARuns != nullptr ? kXLSStringFormatted : 0));
  const PXLSString entry = NewEntry(options, AText.size(), runs);
  uint8_t* at = Bytes(entry) + CharsOffset(options);
  if (narrow) {
    for (char16_t c : AText) *at++ = static_cast<uint8_t>(c);
  } else {
    for (char16_t c : AText) {
      StoreLE16(at, c);
      at += 2;
    }
  }
  for (size_t i = 0; i < runs; ++i) {
    const TXc12FontRun& run = (*ARuns)[i];
    StoreLE32(at, static_cast<uint32_t>(run.Index));
    std::memcpy(at + 4, &run.Font, sizeof(run.Font));
    at += kXLSStringRunSize;
  }
  return entry;
}

void TXc12DataSST::FreeEntry(PXLSString AEntry) {
  if (AEntry == nullptr) return;
  if (HasRuns(AEntry)) {
    --FFormattedCount;
    if (FStyles != nullptr) FStyles->XFEditor().FreeFonts(GetFontRuns(AEntry));
  }
  FArena.Free(AEntry, EntrySize(AEntry));
}

void TXc12DataSST::Clear() {
  // Only entries with runs need a look of their own (their fonts' uses);
  // the memory of all goes with the arena.
  if (FFormattedCount > 0 && FStyles != nullptr) {
    for (size_t i = 0; i < FSST.Size(); ++i)
      if (const PXLSString entry = FSST[i]; entry != nullptr && HasRuns(entry))
        FStyles->XFEditor().FreeFonts(GetFontRuns(entry));
  }
  FFormattedCount = 0;
  FSST.Clear();
  FArena.Clear();
  FTotalCount = 0;
  FFreeCount = 0;
  FFirstFree = 0;
  FIndex.Clear();
  FHashValid = false;
  FIndexBelow = kIndexAll;
}

void TXc12DataSST::CheckIndex(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= FTotalCount) throw EListError("Index out of range");
}

void TXc12DataSST::RebuildHash() {
  FIndex.Clear();
  FHashValid = false;
  FIndex.Reserve(std::min(FTotalCount, FIndexBelow) - FFreeCount - FFormattedCount);
  // From the last slot down: of equal texts read from a file, the index
  // finds the one added first, so the last one read is the one answered.
  for (int32_t i = std::min(FTotalCount, FIndexBelow) - 1; i >= 0; --i)
    if (const PXLSString entry = FSST[static_cast<size_t>(i)]; entry != nullptr && !HasRuns(entry)) FIndex.Add(i);
  FHashValid = true;
  FIndexBelow = kIndexAll;
}

int32_t TXc12DataSST::Store(PXLSString AEntry, bool AReuse) {
  // The entry goes back to the arena when it cannot be stored (dismissed
  // once it is: a guard that asks the runtime nothing, as the cell store's).
  auto release = OnScopeExit([&] { FArena.Free(AEntry, EntrySize(AEntry)); });
  int32_t slot = FTotalCount;
  if (AReuse && FFreeCount > 0) {
    for (int32_t i = FFirstFree; i < FTotalCount; ++i)
      if (FSST[static_cast<size_t>(i)] == nullptr) {
        slot = i;
        break;
      }
  }
  if (slot == FTotalCount) {
    if (FTotalCount == std::numeric_limits<int32_t>::max()) throw ESSTError("SST: Too many strings.");
    // Doubling: the new slots read as nullptr without being written.
    if (static_cast<size_t>(FTotalCount) == FSST.Size()) FSST.Grow(FSST.Size() * 2 + kGrowBy);
  }
  release.Dismiss();
  // Nothing below can fail.
  FSST[static_cast<size_t>(slot)] = AEntry;
  if (HasRuns(AEntry)) ++FFormattedCount;
  if (slot == FTotalCount) {
    ++FTotalCount;
  } else {
    --FFreeCount;
    FFirstFree = slot + 1;
  }
  return slot;
}

int32_t TXc12DataSST::AddString(const std::u16string& AText) {
  if (!FHashValid) RebuildHash();
  // One walk of the index, whether the text is there or not: reading
  // inline strings adds millions of texts that are all new.
  TXLSStringIndex::TProbe probe;
  if (const int32_t found = FIndex.FindForInsert(AText, probe); found >= 0) return found;
  const int32_t slot = Store(MakeEntry(AText, nullptr), true);
  FIndex.Insert(probe, slot);  // nothing changed the index since the lookup
  return slot;
}

size_t TXc12DataSST::ExpectedEntryBytes() const {
  // At least an entry of a short text; texts longer than a few dozen
  // characters, beyond what is reserved, take the arena's usual blocks.
  const size_t made = FTotalCount > 0 ? FArena.CutBytes() / static_cast<size_t>(FTotalCount) : 0;
  return std::clamp<size_t>(made, 16, 64);
}

void TXc12DataSST::ExpectTexts(int32_t ACount) {
  if (ACount <= 0) return;
  const int64_t most = (static_cast<int64_t>(FTotalCount) + 65536) * 4;
  const int64_t count = std::min<int64_t>(ACount, most);
  // Both stay far below the slot numbers' range.
  if (FTotalCount + count > std::numeric_limits<int32_t>::max() / 2) return;
  try {
    if (!FHashValid) RebuildHash();
    FIndex.Reserve(FIndex.Count() + static_cast<int32_t>(count));
    FSST.Grow(static_cast<size_t>(FTotalCount + count));
    FArena.Reserve(static_cast<size_t>(count) * ExpectedEntryBytes());
  } catch (const std::bad_alloc&) {
    // The texts are added as they come.
  }
}

int32_t TXc12DataSST::FileAddString(const std::u16string& AText) {
  return Store(MakeEntry(AText, nullptr), false);
}

int32_t TXc12DataSST::AddFormattedString(const std::u16string& AText, const TXc12DynFontRunArray& AFontRuns) {
  const int32_t slot = Store(MakeEntry(AText, &AFontRuns), false);
  // Counted here because freeing the entry releases them.
  if (FStyles != nullptr) FStyles->XFEditor().UseFonts(AFontRuns);
  return slot;
}

int32_t TXc12DataSST::AddRawString(int32_t ALen, const uint8_t* AData) {
  if (ALen < 0 || (ALen > 0 && AData == nullptr)) throw ESSTError("SST: Invalid raw string.");
  CheckLength(static_cast<size_t>(ALen));
  const PXLSString entry = NewEntry(0, static_cast<size_t>(ALen), 0);
  if (ALen > 0) std::memcpy(Bytes(entry) + 7, AData, static_cast<size_t>(ALen));
  return Store(entry, false);
}

int32_t TXc12DataSST::AddRawString(int32_t ALen, const uint16_t* AData) {
  if (ALen < 0 || (ALen > 0 && AData == nullptr)) throw ESSTError("SST: Invalid raw string.");
  CheckLength(static_cast<size_t>(ALen));
  const PXLSString entry = NewEntry(kXLSStringUnicode, static_cast<size_t>(ALen), 0);
  uint8_t* at = Bytes(entry) + 7;
  for (int32_t i = 0; i < ALen; ++i, at += 2) StoreLE16(at, AData[i]);
  return Store(entry, false);
}

void TXc12DataSST::UsesStringChecked(int32_t AIndex) {
  CheckIndex(AIndex);
  const PXLSString entry = FSST[static_cast<size_t>(AIndex)];
  if (entry == nullptr) throw ESSTError("SST String is Nil");
  if (entry->RefCount == std::numeric_limits<uint32_t>::max()) throw ESSTError("SST: Too many uses of a string.");
  ++entry->RefCount;
}

void TXc12DataSST::ReleaseString(int32_t AIndex) {
  CheckIndex(AIndex);
  const PXLSString entry = FSST[static_cast<size_t>(AIndex)];
  if (entry == nullptr) return;
  if (entry->RefCount > 1) {
    --entry->RefCount;
    return;
  }
  // Only this slot's own hash item goes: an equal text read from a file may
  // live in another slot and must stay found.
  if (!HasRuns(entry) && FHashValid) FIndex.Remove(AIndex);
  FSST[static_cast<size_t>(AIndex)] = nullptr;
  FreeEntry(entry);
  if (AIndex == FTotalCount - 1) {
    --FTotalCount;
    // A slot appended from now on comes after the read: not indexed.
    if (FIndexBelow != kIndexAll) FIndexBelow = std::min(FIndexBelow, FTotalCount);
  } else {
    ++FFreeCount;
    FFirstFree = std::min(FFirstFree, AIndex);
  }
}

void TXc12DataSST::AfterRead() {
  // Built at the next AddString, from the entries there are now: a book only
  // read and written, or only shown, never needs it, and building it for
  // millions of texts took a fifth of such a read.
  FIndex.Clear();
  FHashValid = false;
  FIndexBelow = FTotalCount;
}

std::u16string TXc12DataSST::ItemText(int32_t AIndex) const { return GetText(Items(AIndex)); }

bool TXc12DataSST::IsFormatted(int32_t AIndex) const {
  const PXLSString entry = Items(AIndex);
  if (entry == nullptr) return false;
  const uint8_t options = entry->Options;
  return options == 8 || options == 9 || options == 12 || options == 13;
}

std::u16string TXc12DataSST::GetText(const TXLSString* AXString) {
  // A reader of a whole sheet asks for a text per cell: made at its size,
  // one text for every way out, so that it is built where the caller
  // receives it; an 8-bit one widened in blocks of eight units (a few
  // vector steps).
  std::u16string text(AXString ? AXString->Len : 0, u'\0');
  if (AXString == nullptr) return text;
  const uint8_t* at = Bytes(AXString) + CharsOffset(AXString->Options);
  const size_t length = text.size();
  if ((AXString->Options & kXLSStringUnicode) == 0) {
    WidenBytes(at, length, text.data());
  } else {
    for (char16_t& c : text) {
      c = static_cast<char16_t>(LoadLE16(at));
      at += 2;
    }
  }
  return text;
}

TXc12DynFontRunArray TXc12DataSST::GetFontRuns(const TXLSString* AValue) {
  const int32_t count = GetFontRunsCount(AValue);
  TXc12DynFontRunArray runs(static_cast<size_t>(count));
  if (count == 0) return runs;
  const uint8_t* at = RunsAddress(AValue);
  for (TXc12FontRun& run : runs) {
    run.Index = static_cast<int32_t>(LoadLE32(at));
    std::memcpy(&run.Font, at + 4, sizeof(run.Font));
    at += kXLSStringRunSize;
  }
  return runs;
}

int32_t TXc12DataSST::GetFontRunsCount(const TXLSString* AValue) {
  if (AValue == nullptr || !HasRuns(AValue)) return 0;
  CharsOffset(AValue->Options);  // only the listed forms carry a run count
  return LoadLE16(Bytes(AValue) + 8);
}

}  // namespace xls
