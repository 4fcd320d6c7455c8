#pragma once
// The record tree of a chart. A chart of a BIFF8 workbook is a substream of
// records (a chart sheet's, or the one that follows the OBJ record of a
// chart embedded in a sheet drawing) in which BEGIN and END records nest
// the records between them under the record before the BEGIN. The tree
// keeps every record of the substream with that nesting and writes it back
// record by record in the same order, BEGIN and END where they were.
//
// Bodies are kept as read, except for what refers to the workbook rather
// than holding bytes: an FBI record keeps its body with a reference to the
// font it names, a FONTX record only the reference; both are written with
// the index the writer gives that font. A GELFRAME is kept as one record
// with the bodies of the GELFRAME and CONTINUE records that continue it,
// and written split as it was read as long as its body is unchanged.
//
// A substream the tree cannot hold as it stands raises EChartRecordError
// (see Read): its owner keeps such a chart as raw records.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/Exception.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/chart/ChartDefaultRecords.h"

namespace xls {

class TBaseRecordStorage;
class TBIFFFontNumbers;
class TEscherDrawing;
class TXc12Font;
class TXc12Fonts;
class TXLSStream;
struct TBIFFHeader;

// A chart substream the tree cannot hold as it stands.
class EChartRecordError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// What owns a chart's tree: a chart sheet, or the object of a chart
// embedded in a sheet drawing.
class TChartRecordOwner {
public:
  virtual ~TChartRecordOwner() = default;
  // The chart's own drawing (shapes drawn on the chart); nullptr when it
  // has none or it could not be read. Its records stay in the tree.
  virtual TEscherDrawing* ChartDrawing() const = 0;
};

class TChartRecordUpdate;

class TChartRecord {
public:
  // The id of a tree's root, which is no record.
  static constexpr uint16_t kRootId = 0xFFFA;
  // Nesting deeper than this is refused when read (charts nest a few levels).
  static constexpr int32_t kMaxDepth = 64;
  // Records one substream may hold (charts hold a few thousand at most).
  static constexpr int32_t kMaxRecords = 65536;
  // The body size a record of the stream can carry.
  static constexpr size_t kMaxBody = kMaxRecordSize97;

  // A record with AHeader's id and AHeader.Length bytes copied from AData
  // (zeros when AData is nullptr).
  TChartRecord(TChartRecord* AParent, const TBIFFHeader& AHeader, const void* AData);
  // A record with a body of ALength zero bytes.
  TChartRecord(TChartRecord* AParent, uint16_t ARecId, uint16_t ALength);
  // A record without body that refers to a font (FONTX).
  TChartRecord(TChartRecord* AParent, uint16_t ARecId, TXc12Font* AFont);
  virtual ~TChartRecord();
  TChartRecord(const TChartRecord&) = delete;
  TChartRecord& operator=(const TChartRecord&) = delete;

  // A new root for AOwner (which may be nullptr).
  static std::unique_ptr<TChartRecordUpdate> CreateRoot(TChartRecordOwner* AOwner);
  // A new root for AOwner holding the substream ARecords (BOF to EOF, kept
  // as read), read as Read does; nothing may follow the EOF.
  static std::unique_ptr<TChartRecordUpdate> FromRecords(const TBaseRecordStorage& ARecords, TChartRecordOwner* AOwner,
                                                         const TBIFFFontNumbers& AFonts);

  uint16_t RecId() const { return FRecId; }
  // The body's length (0 for a FONTX record, which refers to its font).
  size_t Length() const { return FData.size(); }
  std::vector<uint8_t>& Data() { return FData; }
  const std::vector<uint8_t>& Data() const { return FData; }
  // The font an FBI or FONTX record refers to; nullptr for other records.
  TXc12Font* Font() const { return FFont; }
  void SetFont(TXc12Font* AFont) { FFont = AFont; }
  // The record whose child this is; nullptr for the root.
  TChartRecord* Parent() const { return FParent; }
  // The root of the tree, and its owner (nullptr for none).
  TChartRecord* Root();
  const TChartRecord* Root() const;
  TChartRecordOwner* Owner() const;
  void SetOwner(TChartRecordOwner* AOwner) { FOwner = AOwner; }

  int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
  // EListError outside 0..Count - 1.
  TChartRecord& GetItems(int32_t AIndex) const;
  // Records in the whole subtree below, this one not counted.
  int64_t TotalCount() const;

  // Reads the records of AStream into this record's children up to the EOF
  // of the substream, which is stored; the first record read into a root
  // must be the substream's BOF. Reading into any other record returns at
  // the END of its level as well. Font indexes of FBI and FONTX records are
  // resolved with AFonts. EChartRecordError: a stream that ends before its
  // EOF, an EOF inside a BEGIN .. END level, an END without BEGIN, a BEGIN
  // without a record before it or a second BEGIN for one record, BEGIN or
  // END with a body, a second BOF, nesting deeper than kMaxDepth, more than
  // kMaxRecords records, FBI or FONTX records of another length than 10 and
  // 2 or naming a font the workbook does not have, a GELFRAME body that is
  // no list of Escher records starting with OPT, a SERIESTEXT whose text
  // does not fill its body, a DEFAULTTEXT not followed by a TEXT, a
  // CHARTFORMAT without records nested in it. Errors of the record stream
  // pass through. What was read stays.
  void Read(TXLSStream& AStream, const TBIFFFontNumbers& AFonts);
  // Writes the children and their subtrees, FBI and FONTX records with the
  // font indexes of AFonts; a GELFRAME with an update event fires it first.
  void Write(TXLSStream& AStream, const TBIFFFontNumbers& AFonts);

  // Appends the rows of a default table as children (BEGIN and END rows
  // nest, the legend row loads the legend table); every FBI row adds a
  // locked font to AFonts and refers to it, every FONTX row refers to the
  // font of the top-level FBI of the same font index.
  void ReadDefaultRecords(TDefaultRecordData AData, TXc12Fonts& AFonts);

  // A new child with a body of ALength zero bytes (a TChartRecordUpdate when
  // AIsUpdate) at AIndex, appended when AIndex is negative; EListError
  // beyond Count.
  TChartRecord& InsertRecord(int32_t AIndex, uint16_t ARecId, uint16_t ALength, bool AIsUpdate);
  // The position of the first child with the id; -1 when none.
  int32_t FindRecord(uint16_t AId) const;
  // True when a record of the subtree below has the id.
  bool FindRecordChilds(uint16_t AId) const;
  // Frees the first child with the id; false when there is none.
  bool RemoveRecord(uint16_t AId);
  // The position of AChild among the children; -1 when it is none of them.
  int32_t IndexOf(const TChartRecord* AChild) const;
  // Frees the child at AIndex with its subtree; EListError outside the list.
  void DeleteRecord(int32_t AIndex);
  // Grows (zeros appended) or shrinks the body by ADelta bytes; a body
  // below 0 or above kMaxBody bytes raises EXLSException.
  void Resize(int32_t ADelta);
  // A deep copy under AParent (the copy of a root gets no owner, update
  // records get no event).
  std::unique_ptr<TChartRecord> Clone(TChartRecord* AParent) const;

  // The font of the first top-level FBI record whose font index is
  // AFontIndex; nullptr when there is none and the last top-level record is
  // no FBI; EChartRecordError "Can not find FBI" when it is one.
  TXc12Font* FindFBIFont(uint16_t AFontIndex);

protected:
  explicit TChartRecord(uint16_t ARecId) : FRecId(ARecId) {}

private:
  TChartRecord& Append(std::unique_ptr<TChartRecord> ARecord);
  // Loads rows from AAt on up to the END of this level; answers the row
  // after it, or ARows.size() when an EOF row ended the loading.
  size_t LoadRows(std::span<const TDefaultRecord> ARows, size_t AAt, TXc12Fonts& AFonts);
  void WriteRecord(TXLSStream& AStream, const TBIFFFontNumbers& AFonts);
  // The checks of Read that need the whole tree.
  void CheckTree() const;

  uint16_t FRecId;
  std::vector<uint8_t> FData;
  TXc12Font* FFont = nullptr;
  TChartRecord* FParent = nullptr;
  TChartRecordOwner* FOwner = nullptr;
  std::vector<std::unique_ptr<TChartRecord>> FChilds;
  // Read with a BEGIN .. END block, even an empty one.
  bool FNested = false;
  // How a GELFRAME was split into records when read: id and length of each.
  std::vector<std::pair<uint16_t, uint16_t>> FPieces;
};

// A record whose owner may rebuild its body just before it is written: the
// root of every tree and every GELFRAME read.
class TChartRecordUpdate : public TChartRecord {
public:
  using TUpdateEvent = std::function<void(TChartRecordUpdate&)>;
  using TChartRecord::TChartRecord;

  const TUpdateEvent& UpdateEvent() const { return FUpdateEvent; }
  void SetUpdateEvent(TUpdateEvent AValue) { FUpdateEvent = std::move(AValue); }
  void Update() { if (FUpdateEvent) FUpdateEvent(*this); }

private:
  friend class TChartRecord;
  explicit TChartRecordUpdate(uint16_t ARecId) : TChartRecord(ARecId) {}
  TUpdateEvent FUpdateEvent;
};

}  // namespace xls
