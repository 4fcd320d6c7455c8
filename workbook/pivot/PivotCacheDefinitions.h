#pragma once
// The workbook's pivot caches: each cache is its definition part and its
// records part, read into the pivot element model and written back from it.
// A cache is known to the workbook by its cache id (the id of the
// workbook's pivotCache entry), which every pivot table that uses it names;
// the list renumbers the ids before a write.
//
// Also here: the reading of one pivot part into a document of the pivot
// model, which the sheet's pivot-table list shares.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "workbook/model/XLSClassFactory.h"

namespace xls {

class TStream;

// A pivot part that cannot be read into the model: it is not XML, or its
// document element is not the one the part's relationship promises.
class EXLSPivotPartError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// The document element a pivot part holds.
enum class TPivotPartKind : uint8_t { TableDefinition, CacheDefinition, CacheRecords };

// The largest pivot part read into elements: a larger one stays a kept part.
inline constexpr int64_t kMaxPivotPartBytes = int64_t{64} << 20;

// Reads one pivot part of AKind from AStream into a new document; raises
// EXLSPivotPartError (with AName in its message) when the part is larger
// than kMaxPivotPartBytes (a records part: than
// TCT_pivotCacheDefinition::kMaxModelledRecordsBytes), is no XML or holds
// another document element.
// Nothing the part states is allocated ahead: memory grows with what is
// read, not with the counts it claims.
std::unique_ptr<TXPGDocPivot> LoadPivotPart(TStream& AStream, TPivotPartKind AKind, std::u16string_view AName);

// Writes the document as one complete part.
void SavePivotPart(TXPGDocPivot& ADocument, TStream& AStream);

// One pivot cache: its definition and its records (the records are owned
// by the cache and may be absent: a cache saved without data has none).
// Like the table, it wraps the generated element of its part's root
// (pivot::TCT_PivotCacheDefinition, whose capital P is the schema's type
// name) and adds the documents, the cache id and the uses.
class TCT_pivotCacheDefinition {
public:
  TCT_pivotCacheDefinition();
  ~TCT_pivotCacheDefinition();
  TCT_pivotCacheDefinition(const TCT_pivotCacheDefinition&) = delete;
  TCT_pivotCacheDefinition& operator=(const TCT_pivotCacheDefinition&) = delete;

  // The definition's element tree (never nullptr).
  pivot::TCT_PivotCacheDefinition* Definition() const { return FDocument->PivotCacheDefinition(); }
  TXPGDocPivot& Document() const { return *FDocument; }
  // The records, or nullptr when the cache has none or holds them as the
  // bytes of their part (RecordsBytes).
  pivot::TCT_PivotCacheRecords* Records() const { return FRecords ? FRecords->PivotCacheRecords() : nullptr; }
  TXPGDocPivot* RecordsDocument() const { return FRecords.get(); }
  // The records part as read, kept whole when it was too large to be read
  // into elements (kMaxModelledRecordsBytes); written back unchanged.
  const std::string& RecordsBytes() const { return FRecordsBytes; }
  void SetRecordsBytes(std::string AValue);
  bool HasRecords() const { return FRecords || !FRecordsBytes.empty(); }
  // Records parts above this size are kept as their bytes. Read, the
  // records take about a third of their part's size (XLSPivotRecordStore.h),
  // so that reading one holds at most about twice its size at once.
  static constexpr int64_t kMaxModelledRecordsBytes = int64_t{128} << 20;

  // Replace the definition or the records by a document read elsewhere
  // (LoadPivotPart); ARecords nullptr drops the records (and their bytes).
  void SetDocument(std::unique_ptr<TXPGDocPivot> ADocument);
  void SetRecords(std::unique_ptr<TXPGDocPivot> ARecords);

  // The id the workbook's pivotCache entry gives the cache.
  int32_t CacheId() const { return FCacheId; }
  void SetCacheId(int32_t AValue) { FCacheId = AValue; }

  // How many pivot tables use the cache.
  int32_t UsageCount() const { return FUsageCount; }
  void Use() { ++FUsageCount; }
  void Release() {
    if (FUsageCount > 0) --FUsageCount;
  }

  // Something in the package besides pivot tables refers to the cache by
  // its id (a slicer or timeline cache): it is written even when no table
  // uses it, and under the id it was read with.
  bool Referred() const { return FReferred; }
  void SetReferred(bool AValue) { FReferred = AValue; }

  // A worksheet source in another workbook names that workbook by an
  // external relationship of the definition part: its target as read
  // (empty for none). The writer relates the part written to it again and
  // names the new relationship in the source.
  const std::u16string& SourceBook() const { return FSourceBook; }
  void SetSourceBook(std::u16string AValue) { FSourceBook = std::move(AValue); }

private:
  std::unique_ptr<TXPGDocPivot> FDocument;
  std::unique_ptr<TXPGDocPivot> FRecords;
  std::string FRecordsBytes;
  int32_t FCacheId = 0;
  int32_t FUsageCount = 0;
  bool FReferred = false;
  std::u16string FSourceBook;
};

// The workbook's pivot caches, in the order they were added (the order of
// the workbook's pivotCache entries when read).
class TCT_PivotCacheDefinitions : public TXLSPivotCachesIntf {
public:
  TCT_PivotCacheDefinitions();
  ~TCT_PivotCacheDefinitions() override;

  // A new empty cache (a definition without records), appended.
  TCT_pivotCacheDefinition* Add();
  void Clear() override;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCT_pivotCacheDefinition* Items(int32_t AIndex) const;
  // Removes and frees the cache at AIndex (its tables must let go of it).
  void Delete(int32_t AIndex);
  // Takes the cache at AIndex out of the list, alive while the list is: a
  // report made over it still refers to its fields.
  void Withdraw(int32_t AIndex);

  // The first cache whose id is ACacheId, or nullptr.
  TCT_pivotCacheDefinition* Find(int32_t ACacheId) const;

  // Gives the caches the ids 0, 1, 2, ... in list order, passing over the
  // ids that pivot parts kept as read name (KeepId); a cache that other
  // parts refer to (Referred) keeps its id, which no other cache takes.
  // With AWritten, the caches it answers true for (those a write stores)
  // come first, so that the ids written have no gaps but for the kept
  // ones; the others follow them.
  void Enumerate(const std::function<bool(const TCT_pivotCacheDefinition&)>& AWritten = nullptr);
  // An id that a pivot part kept as read names; no cache of the list takes
  // it in Enumerate.
  void KeepId(int32_t ACacheId) { FKeptIds.insert(ACacheId); }
  const std::set<int32_t>& KeptIds() const { return FKeptIds; }

  // Reads a definition part and appends its cache; raises
  // EXLSPivotPartError, with nothing added, when the part cannot be read.
  TCT_pivotCacheDefinition* LoadFromStream(TStream& AStream, std::u16string_view AName = u"");
  // The definition, or the records, of the cache at AIndex as a complete
  // part.
  void SaveToStream(TStream& AStream, int32_t AIndex) const;
  void RecordsSaveToStream(TStream& AStream, int32_t AIndex) const;

private:
  std::vector<std::unique_ptr<TCT_pivotCacheDefinition>> FItems;
  std::vector<std::unique_ptr<TCT_pivotCacheDefinition>> FGone;
  std::set<int32_t> FKeptIds;
};

}  // namespace xls
