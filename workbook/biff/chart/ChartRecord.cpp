/*
 * Turns the record stream of a chart into a tree and the tree back into a stream. Reading keeps a
 * stack of open levels: a BEGIN opens the record before it, an END closes it, and checks that need
 * later siblings or children run once the reading is done. The same tree can be filled from
 * built-in hexadecimal rows instead. Fonts are held as pointers, turned from file indexes on the
 * way in and back into file indexes on the way out, so FBI records must stand in the tree before
 * the FONTX records that name them. Parents own their children, while fonts, parents and the
 * chart's owner are plain pointers that own nothing.
 */
#include "workbook/biff/chart/ChartRecord.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

namespace {

constexpr size_t kFBISize = 10;
// The index takes the last two bytes of the body, 8 and 9, so a shorter body must be refused
// before it is loaded.
constexpr size_t kFBIFontAt = 8;
constexpr uint16_t kEscherOPT = 0xF00B;

// Formats at most two numbers into a fixed buffer; snprintf cuts a longer message instead of
// overrunning. As it does not return, callers may rely on the tested condition in the lines that
// follow.
[[noreturn]] void Fail(const char* AFormat, unsigned AValue = 0, unsigned AValue2 = 0) {
  char text[160];
  std::snprintf(text, sizeof text, AFormat, AValue, AValue2);
  throw EChartRecordError(text);
}

// Expects a hexadecimal digit and checks nothing. Setting bit 0x20 folds upper case into lower
// case, so both 'C' and 'c' give 12.
uint8_t HexDigit(char AChar) {
  return static_cast<uint8_t>(AChar <= '9' ? AChar - '0' : (AChar | 0x20) - 'a' + 10);
}

// A GELFRAME body holds Escher records, an OPT first.
void CheckGelFrame(const std::vector<uint8_t>& AData) {
  // The size test comes first because it keeps the load of the record id at bytes 2 and 3 inside
  // the body.
  if (AData.size() < 8 || LoadLE16(&AData[2]) != kEscherOPT) Fail("GELFRAME: the first Escher record is not OPT");
  size_t at = 0;
  while (at < AData.size()) {
    if (AData.size() - at < 8) Fail("GELFRAME: an Escher record header is cut at byte %u", static_cast<unsigned>(at));
    const uint32_t length = LoadLE32(&AData[at + 4]);
    // Comparing with the bytes left, rather than adding to the position, cannot wrap on a huge
    // length. In a body of 20 bytes a first record may claim 12, which ends the walk exactly at
    // 20; 13 is refused.
    if (length > AData.size() - at - 8) Fail("GELFRAME: the Escher record at byte %u runs past the body", static_cast<unsigned>(at));
    at += 8 + length;
  }
}

// SERIESTEXT: a word, then the text with its character count and option
// byte; the text fills the body.
void CheckSeriesText(const std::vector<uint8_t>& AData) {
  if (AData.size() < 4) {
    if (AData.size() == 3 && AData[2] == 0) return;  // no text at all
    Fail("SERIESTEXT of %u bytes holds no text", static_cast<unsigned>(AData.size()));
  }
  // The count is in characters, not bytes, and bit 0 of the option byte makes each character two
  // bytes wide. Five wide characters therefore need a body of 4 + 5 * 2 = 14 bytes.
  const size_t count = AData[2];
  const size_t width = (AData[3] & 0x01) ? 2 : 1;
  if (AData.size() != 4 + count * width)
    Fail("SERIESTEXT: a text of %u characters in a body of %u bytes", static_cast<unsigned>(count),
         static_cast<unsigned>(AData.size()));
}

}  // namespace

TChartRecord::TChartRecord(TChartRecord* AParent, const TBIFFHeader& AHeader, const void* AData)
    : FRecId(AHeader.RecID), FParent(AParent) {
  const auto* bytes = static_cast<const uint8_t*>(AData);
  // The data pointer of an empty vector may be null as well; with a length of 0 both branches
  // leave an empty body.
  if (bytes)
    FData.assign(bytes, bytes + AHeader.Length);
  else
    FData.assign(AHeader.Length, 0);
}

TChartRecord::TChartRecord(TChartRecord* AParent, uint16_t ARecId, uint16_t ALength)
    : FRecId(ARecId), FData(ALength, 0), FParent(AParent) {}

// The body stays empty because the font index is only worked out when the record is written.
TChartRecord::TChartRecord(TChartRecord* AParent, uint16_t ARecId, TXc12Font* AFont)
    : FRecId(ARecId), FFont(AFont), FParent(AParent) {}

TChartRecord::~TChartRecord() = default;

std::unique_ptr<TChartRecordUpdate> TChartRecord::CreateRoot(TChartRecordOwner* AOwner) {
  // Uses new since the constructor is private to the class and its friend, which std::make_unique
  // is not.
  std::unique_ptr<TChartRecordUpdate> root(new TChartRecordUpdate(kRootId));
  root->FOwner = AOwner;
  return root;
}

std::unique_ptr<TChartRecordUpdate> TChartRecord::FromRecords(const TBaseRecordStorage& ARecords,
                                                              TChartRecordOwner* AOwner, const TBIFFFontNumbers& AFonts) {
  // The stored records are written to a memory stream and parsed from there, so they pass the same
  // checks as any other substream.
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  ARecords.WriteAllRecs(stream);
  TXLSStream read;
  read.OpenRawMemStreamRead(stream.Memory());
  std::unique_ptr<TChartRecordUpdate> root = CreateRoot(AOwner);
  root->Read(read, AFonts);
  TBIFFHeader rest;
  if (read.ReadHeader(rest) >= 4) throw EChartRecordError("Records after the EOF of the chart substream");
  return root;
}

TChartRecord* TChartRecord::Root() {
  // Climbs the parents until the root id or a record without parent, so a detached subtree counts
  // its top record as the root. The owner is looked up there, which is why setting it on a nested
  // record has no effect on Owner().
  TChartRecord* r = this;
  while (r->FRecId != kRootId && r->FParent) r = r->FParent;
  return r;
}

const TChartRecord* TChartRecord::Root() const { return const_cast<TChartRecord*>(this)->Root(); }

TChartRecordOwner* TChartRecord::Owner() const { return Root()->FOwner; }

TChartRecord& TChartRecord::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FChilds[static_cast<size_t>(AIndex)];
}

int64_t TChartRecord::TotalCount() const {
  int64_t n = 0;
  // BEGIN and END add nothing here, as they exist only as nesting.
  for (const auto& child : FChilds) n += 1 + child->TotalCount();
  return n;
}

TChartRecord& TChartRecord::Append(std::unique_ptr<TChartRecord> ARecord) {
  // Sets the parent, so a record can be built without one. The reference returned survives later
  // growth of the list, because the list holds pointers and the records themselves do not move.
  ARecord->FParent = this;
  FChilds.push_back(std::move(ARecord));
  return *FChilds.back();
}

// ---- Reading a substream ---------------------------------------------------------------------

void TChartRecord::Read(TXLSStream& AStream, const TBIFFFontNumbers& AFonts) {
  // Iterative: the levels open, this record first.
  std::vector<TChartRecord*> levels{this};
  // Starts from what is already below this record, so repeated reads share one limit. From here on
  // each header read counts, BEGIN, END and continuation records included.
  int64_t records = TotalCount();
  TBIFFHeader header;
  std::vector<uint8_t> body;
  for (;;) {
    if (AStream.ReadHeader(header) < 4) throw EChartRecordError("The chart substream ends before its EOF");
    if (++records > kMaxRecords) Fail("The chart substream holds more than %u records", kMaxRecords);
    body.resize(header.Length);
    if (header.Length) AStream.Read(body.data(), header.Length);
    TChartRecord& level = *levels.back();
    // True only directly under a tree's root; a BOF is accepted and an END refused on the strength
    // of it.
    const bool atRoot = levels.size() == 1 && FRecId == kRootId;
    switch (header.RecID) {
      case kRecEOF:
        if (levels.size() > 1) Fail("EOF inside %u BEGIN .. END levels", static_cast<unsigned>(levels.size() - 1));
        level.Append(std::make_unique<TChartRecord>(&level, header, body.data()));
        CheckTree();
        return;
      case kRecBEGIN: {
        if (header.Length) Fail("BEGIN with a body of %u bytes", header.Length);
        // The block belongs to the last child of the open level, so there must be one.
        if (level.FChilds.empty()) Fail("BEGIN without a record before it");
        TChartRecord& last = *level.FChilds.back();
        if (last.FNested) Fail("A second BEGIN for record %.4X", last.FRecId);
        // The stack also holds the starting record. The 64th nested BEGIN finds 64 entries and
        // passes; the 65th finds 65 and fails.
        if (static_cast<int32_t>(levels.size()) > kMaxDepth) Fail("Chart records nested deeper than %u levels", kMaxDepth);
        // Remembered apart from the children, so that an empty block is written back and a second
        // block for the same record is noticed.
        last.FNested = true;
        levels.push_back(&last);
        break;
      }
      case kRecEND:
        if (header.Length) Fail("END with a body of %u bytes", header.Length);
        // The END matches no BEGIN read here. Under a root that is an error; for any other record
        // it closes the level the caller had already opened.
        if (levels.size() == 1) {
          if (atRoot) throw EChartRecordError("END without BEGIN");
          CheckTree();
          return;
        }
        levels.pop_back();
        break;
      case kRecFBI: {
        if (body.size() != kFBISize) Fail("FBI of %u bytes", header.Length);
        const uint16_t index = LoadLE16(&body[kFBIFontAt]);
        TXc12Font* font = AFonts.ModelFont(index);
        if (!font) Fail("FBI names font %u, which the workbook does not have", index);
        font->SetLocked(true);
        level.Append(std::make_unique<TChartRecord>(&level, header, body.data())).FFont = font;
        break;
      }
      case kRecFONTX: {
        if (body.size() != 2) Fail("FONTX of %u bytes", header.Length);
        const uint16_t index = LoadLE16(&body[0]);
        // The chart's own FBI records take precedence over the workbook's font list. The lookup
        // raises instead of returning null when the last top-level record is an FBI, so the
        // fallback below is not reached in that case.
        TXc12Font* font = Root()->FindFBIFont(index);
        if (!font) font = AFonts.ModelFont(index);
        if (!font) Fail("FONTX names font %u, which the workbook does not have", index);
        level.Append(std::make_unique<TChartRecord>(&level, kRecFONTX, font));
        break;
      }
      case kRecGELFRAME: {
        std::unique_ptr<TChartRecordUpdate> gel(new TChartRecordUpdate(kRecGELFRAME));
        gel->FData = body;
        // Noted before the loop, which reuses the header for the records that follow.
        gel->FPieces.emplace_back(header.RecID, header.Length);
        while (AStream.PeekHeader() == kRecGELFRAME || AStream.PeekHeader() == kRecCONTINUE) {
          AStream.ReadHeader(header);
          if (++records > kMaxRecords) Fail("The chart substream holds more than %u records", kMaxRecords);
          const size_t at = gel->FData.size();
          gel->FData.resize(at + header.Length);
          if (header.Length) AStream.Read(gel->FData.data() + at, header.Length);
          gel->FPieces.emplace_back(header.RecID, header.Length);
        }
        // Checked only after joining, since an Escher record may run across the border between two
        // pieces.
        CheckGelFrame(gel->FData);
        level.Append(std::move(gel));
        break;
      }
      default:
        // A BOF is accepted only as the very first child of a root.
        if (IsBOFId(header.RecID) && !(atRoot && level.FChilds.empty()))
          Fail("A substream (BOF %.4X) inside the chart", header.RecID);
        if (header.RecID == kRecSERIESTEXT) CheckSeriesText(body);
        level.Append(std::make_unique<TChartRecord>(&level, header, body.data()));
        break;
    }
    if (atRoot && levels.size() == 1 && FChilds.size() == 1 && !IsBOFId(FChilds.front()->FRecId))
      throw EChartRecordError("The chart substream does not start with BOF");
  }
}

// Walks the subtree with its own stack instead of recursion. The visiting order does not matter,
// because each test looks only at a record, its next sibling and its children. Those are not known
// yet when the record itself is read.
void TChartRecord::CheckTree() const {
  std::vector<const TChartRecord*> pending{this};
  while (!pending.empty()) {
    const TChartRecord& r = *pending.back();
    pending.pop_back();
    for (size_t i = 0; i < r.FChilds.size(); ++i) {
      const TChartRecord& child = *r.FChilds[i];
      if (child.FRecId == kRecDEFAULTTEXT && (i + 1 == r.FChilds.size() || r.FChilds[i + 1]->FRecId != kRecTEXT))
        throw EChartRecordError("DEFAULTTEXT is not followed by TEXT");
      if (child.FRecId == kRecCHARTFORMAT && child.FChilds.empty())
        throw EChartRecordError("CHARTFORMAT without the records of its chart style");
      if (!child.FChilds.empty()) pending.push_back(&child);
    }
  }
}

TXc12Font* TChartRecord::FindFBIFont(uint16_t AFontIndex) {
  TChartRecord* root = Root();
  // Compares with the index in the stored body, which is the one FONTX records were read or loaded
  // with; the first match wins.
  for (const auto& child : root->FChilds)
    if (child->FRecId == kRecFBI && child->FData.size() >= kFBISize && LoadLE16(&(child->FData)[kFBIFontAt]) == AFontIndex)
      return child->FFont;
  if (!root->FChilds.empty() && root->FChilds.back()->FRecId == kRecFBI) throw EChartRecordError("Can not find FBI");
  return nullptr;
}

// ---- Writing ---------------------------------------------------------------------------------

void TChartRecord::Write(TXLSStream& AStream, const TBIFFFontNumbers& AFonts) {
  // Only the children go out, since a root has no record of its own in the stream.
  for (const auto& child : FChilds) child->WriteRecord(AStream, AFonts);
}

void TChartRecord::WriteRecord(TXLSStream& AStream, const TBIFFFontNumbers& AFonts) {
  switch (FRecId) {
    case kRecFBI: {
      // Patches a copy, so the tree keeps the old index and FindFBIFont still finds the font by it
      // after a write.
      std::vector<uint8_t> body = FData;
      body.resize(kFBISize, 0);
      const uint16_t index = AFonts.FileIndex(FFont);
      StoreLE16(&body[kFBIFontAt], index);
      AStream.WriteHeader(FRecId, static_cast<uint16_t>(kFBISize));
      AStream.Write(body.data(), static_cast<int32_t>(kFBISize));
      break;
    }
    case kRecFONTX:
      AStream.WriteWord(FRecId, AFonts.FileIndex(FFont));
      break;
    case kRecGELFRAME: {
      // Must run before the pieces are added up, as the event may change the size of the body.
      if (auto* update = dynamic_cast<TChartRecordUpdate*>(this)) update->Update();
      size_t split = 0;
      for (const auto& piece : FPieces) split += piece.second;
      // Pieces of 40 and 10 bytes fit a body of 50 and are written as such; at 54 bytes the stream
      // splits the body anew. A record that was not read has no pieces and takes the second way
      // even when it is empty.
      if (split == FData.size() && !FPieces.empty()) {
        // Unchanged in size: split as read.
        size_t at = 0;
        for (const auto& [id, length] : FPieces) {
          AStream.WriteHeader(id, length);
          if (length) AStream.Write(FData.data() + at, length);
          at += length;
        }
      } else {
        AStream.WriteCONTINUE(FRecId, FData.data(), static_cast<int32_t>(FData.size()));
      }
      break;
    }
    default:
      // The length is narrowed to 16 bits, so a body changed through Data() has to stay within
      // kMaxBody, the limit Resize applies.
      AStream.WriteHeader(FRecId, static_cast<uint16_t>(FData.size()));
      if (!FData.empty()) AStream.Write(FData.data(), static_cast<int32_t>(FData.size()));
      break;
  }
  if (FChilds.empty() && !FNested) return;
  AStream.WriteHeader(kRecBEGIN, 0);
  for (const auto& child : FChilds) child->WriteRecord(AStream, AFonts);
  AStream.WriteHeader(kRecEND, 0);
}

// ---- Default records -------------------------------------------------------------------------

void TChartRecord::ReadDefaultRecords(TDefaultRecordData AData, TXc12Fonts& AFonts) {
  LoadRows(DefaultRecords(AData), 0, AFonts);
}

size_t TChartRecord::LoadRows(std::span<const TDefaultRecord> ARows, size_t AAt, TXc12Fonts& AFonts) {
  while (AAt < ARows.size()) {
    // Steps past the row at once, so a nested call starts at the row after its BEGIN.
    const TDefaultRecord& row = ARows[AAt++];
    // Two digits make one byte: "0A1F" becomes 0A and 1F.
    std::vector<uint8_t> body(row.Data.size() / 2);
    for (size_t i = 0; i < body.size(); ++i)
      body[i] = static_cast<uint8_t>(HexDigit(row.Data[2 * i]) << 4 | HexDigit(row.Data[2 * i + 1]));
    switch (row.Id) {
      case kRecEOF:
        Append(std::make_unique<TChartRecord>(this, kRecEOF, uint16_t{0}));
        // Answering the end of the table makes the enclosing levels stop too, instead of going on
        // with rows after the EOF.
        return ARows.size();
      case kDefaultBegin:
        if (!FChilds.empty()) {
          FChilds.back()->FNested = true;
          AAt = FChilds.back()->LoadRows(ARows, AAt, AFonts);
          if (AAt >= ARows.size()) return ARows.size();
        }
        break;
      case kDefaultEnd: return AAt;
      case kRecFONTX:
        // Needs the FBI row with this index to be loaded already at the top level; otherwise the
        // lookup gives null or raises.
        Append(std::make_unique<TChartRecord>(this, kRecFONTX, FindFBIFont(LoadLE16(&body[0]))));
        break;
      case kRecFBI: {
        TXc12Font* font = AFonts.AddLocked();
        TChartRecord& fbi = Append(std::make_unique<TChartRecord>(this, kRecFBI, static_cast<uint16_t>(body.size())));
        // The index from the table stays in the body, because later FONTX rows find the new font
        // by it.
        fbi.FData = body;
        fbi.FFont = font;
        break;
      }
      // The legend's records join the current level. The answer is dropped because it is a
      // position in the legend table, not in this one.
      case kDefaultLegend: LoadRows(DefaultRecords(drdLegend), 0, AFonts); break;
      default: {
        TChartRecord& r = Append(std::make_unique<TChartRecord>(this, row.Id, static_cast<uint16_t>(body.size())));
        r.FData = body;
        break;
      }
    }
  }
  return AAt;
}

// ---- Editing ---------------------------------------------------------------------------------

TChartRecord& TChartRecord::InsertRecord(int32_t AIndex, uint16_t ARecId, uint16_t ALength, bool AIsUpdate) {
  if (AIndex > Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  std::unique_ptr<TChartRecord> r;
  if (AIsUpdate) {
    r.reset(new TChartRecordUpdate(ARecId));
    r->FData.assign(ALength, 0);
  } else {
    r = std::make_unique<TChartRecord>(this, ARecId, ALength);
  }
  // Needed for the update record, whose constructor takes no parent.
  r->FParent = this;
  const auto at = AIndex < 0 ? FChilds.end() : FChilds.begin() + AIndex;
  return **FChilds.insert(at, std::move(r));
}

// Looks at direct children only; FindRecordChilds searches all levels below.
int32_t TChartRecord::FindRecord(uint16_t AId) const {
  for (size_t i = 0; i < FChilds.size(); ++i)
    if (FChilds[i]->FRecId == AId) return static_cast<int32_t>(i);
  return -1;
}

bool TChartRecord::FindRecordChilds(uint16_t AId) const {
  std::vector<const TChartRecord*> pending{this};
  while (!pending.empty()) {
    const TChartRecord* r = pending.back();
    pending.pop_back();
    for (const auto& child : r->FChilds) {
      if (child->FRecId == AId) return true;
      pending.push_back(child.get());
    }
  }
  return false;
}

bool TChartRecord::RemoveRecord(uint16_t AId) {
  const int32_t at = FindRecord(AId);
  if (at < 0) return false;
  // Frees the whole subtree, so pointers and references into it are invalid afterwards.
  FChilds.erase(FChilds.begin() + at);
  return true;
}

int32_t TChartRecord::IndexOf(const TChartRecord* AChild) const {
  for (size_t i = 0; i < FChilds.size(); ++i)
    if (FChilds[i].get() == AChild) return static_cast<int32_t>(i);
  return -1;
}

void TChartRecord::DeleteRecord(int32_t AIndex) {
  // Called only for its range check, as erasing at a bad index would be undefined.
  GetItems(AIndex);
  FChilds.erase(FChilds.begin() + AIndex);
}

void TChartRecord::Resize(int32_t ADelta) {
  // Computed in 64 bits so that a shrink below zero shows as a negative number: 10 bytes with a
  // delta of -12 give -2, which raises and leaves the body untouched.
  const int64_t size = static_cast<int64_t>(FData.size()) + ADelta;
  if (size < 0 || size > static_cast<int64_t>(kMaxBody))
    throw EXLSException("Chart record body of " + std::to_string(size) + " bytes");
  FData.resize(static_cast<size_t>(size), 0);
}

std::unique_ptr<TChartRecord> TChartRecord::Clone(TChartRecord* AParent) const {
  std::unique_ptr<TChartRecord> copy;
  // The update event belongs to the object bound to the original.
  if (dynamic_cast<const TChartRecordUpdate*>(this))
    copy.reset(new TChartRecordUpdate(FRecId));
  else
    copy.reset(new TChartRecord(FRecId));
  copy->FData = FData;
  // Original and copy refer to the same font; no new one is made.
  copy->FFont = FFont;
  // Only the link upwards is set; the copy is not entered in the parent's list, and the caller
  // owns it.
  copy->FParent = AParent;
  copy->FNested = FNested;
  // Taken along so that a copied GELFRAME is written with the same split.
  copy->FPieces = FPieces;
  copy->FChilds.reserve(FChilds.size());
  for (const auto& child : FChilds) copy->FChilds.push_back(child->Clone(copy.get()));
  return copy;
}

}  // namespace xls
