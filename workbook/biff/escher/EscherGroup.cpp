/*
 * Turns an MSODRAWINGGROUP record into drawing-group state and back. LoadFromStream walks the
 * child records and hands each to the cluster list, the property table, the colour lists, the
 * pictures or the raw record store. Drawings join through AddDrawing or AttachDrawing, and new
 * shape-id blocks come from NewSpIdBlock. WriteToStream first lets UpdateDGG rebuild the clusters
 * from the shape ids the linked drawings report, then adds up the lengths and writes. Reading,
 * registration and writing share the cluster list.
 */
#include "workbook/biff/escher/EscherGroup.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"

namespace xls {

namespace {

constexpr uint16_t kFBTDggContainer = 0xF000;
constexpr uint16_t kFBTBStoreContainer = 0xF001;
constexpr uint16_t kFBTDGG = 0xF006;
constexpr uint16_t kGroupFBTOPT = 0xF00B;
constexpr uint16_t kFBTCLSID = 0xF016;
constexpr uint16_t kGroupFBTBlipFirst = 0xF018;
constexpr uint16_t kGroupFBTBlipLast = 0xF117;
constexpr uint16_t kFBTColorMRU = 0xF11A;
constexpr uint16_t kFBTSplitMenuColors = 0xF11E;
constexpr uint32_t kGroupSpIdBlockSize = 1024;
constexpr int64_t kDGGFixedSize = 16;
constexpr int64_t kFIDCLSize = 8;
// The largest count an Escher instance holds.
constexpr uint32_t kMaxInstance = 0x0FFF;

std::string DgIdText(uint32_t ADgId) { return std::to_string(ADgId); }

// Rounds a shape id down to the start of its block: 2050 gives 2048, and 1023 gives 0, which
// stands for no block.
uint32_t BlockOf(uint32_t ASpId) { return ASpId - ASpId % kGroupSpIdBlockSize; }

// Drawing id 0 is no drawing: it marks the FIDCLs of freed blocks.
bool HeldBy(const TDGGData& ACluster, uint32_t ADgId) { return ADgId != 0 && ACluster.FIDCL.DgId == ADgId; }

void WriteColors(TXLSStream& AStream, uint16_t AFBT, const std::vector<uint32_t>& AColors) {
  if (AColors.empty()) return;
  AStream.WriteMSOHeader(0, static_cast<uint16_t>(AColors.size() & kMaxInstance), AFBT,
                         static_cast<uint32_t>(4 * AColors.size()));
  for (uint32_t c : AColors) {
    uint8_t b[4];
    StoreLE32(b, c);
    AStream.Write(b, 4);
  }
}

// Size of what WriteColors emits, header included: four colours take 8 + 16 = 24 bytes. The
// container length is written before the colours, so the two must agree.
int64_t ColorsSize(const std::vector<uint32_t>& AColors) {
  return AColors.empty() ? 0 : 8 + 4 * static_cast<int64_t>(AColors.size());
}

}  // namespace

TEscherGroup::TEscherGroup() : FPictures(this) {}

TEscherGroup::~TEscherGroup() = default;

// The links to registered drawings go, but not the drawings, which the group does not own. The
// next block handed out starts at 1,024 again.
void TEscherGroup::Clear() {
  FDGG = TDGG();
  FOPT.Clear();
  FSplitMenuColors.clear();
  FColorMRU.clear();
  FUnknown.Clear();
  FPictures.Clear();
  FCurrSpIdBlock = 0;
}

bool TEscherGroup::HasData() const { return FOPT.Count() > 0; }

// ---- Reading -------------------------------------------------------------------

void TEscherGroup::LoadFromStream(TXLSStream& AStream) {
  TMSOHeader h;
  ReadMSOHeader(AStream, h);
  if (h.FBT != kFBTDggContainer) throw EEscherError("Expected record missing: DGGContainer");
  // Bytes of the container still unread. A child is taken off before its body is read, so each
  // case below must consume exactly h.Length bytes.
  int64_t rest = h.Length;
  while (rest > 0) {
    if (rest < 8) throw EEscherError("MSOHeader split in MSODRAWINGGROUP");
    ReadMSOHeader(AStream, h);
    rest -= 8;
    if (h.Length > rest)
      throw EEscherError("Escher record of " + std::to_string(h.Length) + " bytes beyond MSODRAWINGGROUP");
    rest -= h.Length;
    const uint16_t n = MSOInstance(h);
    switch (h.FBT) {
      case kFBTDGG:
        ReadDGG(AStream, h);
        break;
      case kFBTBStoreContainer:
        ReadBlipStore(AStream, static_cast<int32_t>(h.Length));
        break;
      case kGroupFBTOPT:
        // A further table is kept raw instead of being merged into the first, so it is written
        // back unchanged.
        if (FOPT.Count() == 0) {
          FOPT.LoadFromStream(AStream, static_cast<int32_t>(h.Length), n);
        } else {
          FUnknown.Add(h, ReadMSOBody(AStream, h.Length));
        }
        break;
      case kFBTCLSID:
        throw EEscherError("CLSID in MSODRAWINGGROUP");
      case kFBTColorMRU:
      case kFBTSplitMenuColors: {
        std::vector<uint8_t> body = ReadMSOBody(AStream, h.Length);
        // A list whose length disagrees with its count is kept as it stands.
        if (h.Length != 4u * n) {
          FUnknown.Add(h, std::move(body));
          break;
        }
        std::vector<uint32_t>& colors = h.FBT == kFBTColorMRU ? FColorMRU : FSplitMenuColors;
        colors.clear();
        for (size_t i = 0; i < n; ++i) colors.push_back(LoadLE32(&body[4 * i]));
        break;
      }
      default:
        // Kept whole, a container with all its children's bytes; there is no
        // size limit, the group's own length bounds it.
        FUnknown.Add(h, ReadMSOBody(AStream, h.Length));
        break;
    }
  }
}

void TEscherGroup::ReadDGG(TXLSStream& AStream, const TMSOHeader& AHeader) {
  if (AHeader.Length < kDGGFixedSize) throw EEscherError("FDGG record cut short");
  uint8_t b[kDGGFixedSize];
  ReadMSOBytes(AStream, b, kDGGFixedSize);
  FDGG.MaxSpId = LoadLE32(&b[0]);
  const uint32_t cidcl = LoadLE32(&b[4]);
  FDGG.SavedShapes = LoadLE32(&b[8]);
  FDGG.SavedDrawings = LoadLE32(&b[12]);
  // The stored number is one more than the FIDCLs that follow, so 3 announces two; WriteDGG adds
  // the one back. A stored 0 is taken as none.
  const int64_t count = cidcl > 0 ? static_cast<int64_t>(cidcl) - 1 : 0;
  // Two clusters need 16 + 16 = 32 bytes. Testing this first keeps a false count from reading into
  // the records that follow.
  if (kDGGFixedSize + kFIDCLSize * count > static_cast<int64_t>(AHeader.Length))
    throw EEscherError("FDGG announces " + std::to_string(count) + " clusters beyond its record");
  for (int64_t i = 0; i < count; ++i) {
    uint8_t f[kFIDCLSize];
    ReadMSOBytes(AStream, f, kFIDCLSize);
    TDGGData d;
    d.FIDCL.DgId = LoadLE32(&f[0]);
    d.FIDCL.SpIdUsed = LoadLE32(&f[4]);
    d.SpIdBlock = static_cast<uint32_t>(kGroupSpIdBlockSize * (FDGG.Clusters.size() + 1));
    FDGG.Clusters.push_back(d);
  }
  SkipMSOBytes(AStream, AHeader.Length - kDGGFixedSize - kFIDCLSize * count);
  // With a MaxSpId of 2,050 this is 2,048, so the next new block starts no lower than 3,072.
  FCurrSpIdBlock = BlockOf(FDGG.MaxSpId);
}

void TEscherGroup::ReadBlipStore(TXLSStream& AStream, int32_t ALength) {
  const std::vector<uint8_t> store = ReadMSOBody(AStream, ALength);
  const std::span<const uint8_t> bytes(store);
  size_t pos = 0;
  // Position of the entry in the store, from 0. Dropped entries still advance it: if the first of
  // three is dropped, the others get 1 and 2.
  int32_t k = 0;
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 8) throw EEscherError("MSOHeader split in the blip store");
    const TMSOHeader h = MSOHeaderFromBytes(bytes.subspan(pos));
    if (h.Length > bytes.size() - pos - 8) throw EEscherError("Blip store entry beyond the blip store");
    const std::span<const uint8_t> record = bytes.subspan(pos, 8 + static_cast<size_t>(h.Length));
    pos += record.size();
    // A BLIP without its BSE is no picture a shape can refer to.
    if (h.FBT >= kGroupFBTBlipFirst && h.FBT <= kGroupFBTBlipLast) continue;
    TMSOPicture& picture = FPictures.Add();
    // If ReadBSE throws, the guard takes the half-read picture off the list. It is dismissed
    // before the normal delete below, which would otherwise remove a second one.
    auto undo = OnScopeFailure([&] { FPictures.Delete(FPictures.Count() - 1); });
    const bool keep = picture.ReadBSE(record);
    undo.Dismiss();
    if (keep)
      picture.SetFileBlipId(k);
    else
      FPictures.Delete(FPictures.Count() - 1);
    ++k;
  }
}

// ---- Writing -------------------------------------------------------------------

void TEscherGroup::UpdateDGG() {
  // One FIDCL per block. A block keeps the drawing that held it (as read
  // or handed out); shapes of another drawing inside it (copied sheets
  // share ids) only raise its count. A block of a registered drawing that
  // none of its shapes uses any more is given up, unless the drawing has no
  // shapes yet (then its blocks stay reserved).
  struct TBlock {
    TDGGData Data;
    bool Used = false;  // a registered drawing's shape lies in it
  };
  std::map<uint32_t, TBlock> blocks;
  std::vector<TDGGData> unplaced;  // FIDCLs without a known block, kept at the end
  std::vector<TEscherDrawingLink*> drawings;
  for (const TDGGData& c : FDGG.Clusters) {
    // A drawing with several blocks appears in several clusters but is asked for its ids once, or
    // its shapes would be counted repeatedly.
    if (c.Drawing && std::find(drawings.begin(), drawings.end(), c.Drawing) == drawings.end())
      drawings.push_back(c.Drawing);
    if (c.SpIdBlock) {
      TBlock& b = blocks[c.SpIdBlock];
      b.Data = c;
      // The count of a registered drawing is worked out afresh from its ids, while an unregistered
      // one starts from the count it was read with.
      if (c.Drawing) b.Data.FIDCL.SpIdUsed = 0;
    } else if (!c.Drawing) {
      // A cluster with a drawing but no block, as AttachDrawing adds, is not carried over: the
      // blocks of such a drawing come from its ids in the next loop.
      unplaced.push_back(c);
    }
  }
  uint64_t shapes = 0;
  uint32_t maxNext = 0;
  std::set<TEscherDrawingLink*> empty;
  for (TEscherDrawingLink* d : drawings) {
    std::vector<uint32_t> ids;
    d->UsedShapeIds(ids);
    if (ids.empty()) empty.insert(d);
    shapes += ids.size();
    for (uint32_t id : ids) {
      maxNext = std::max(maxNext, id + 1);
      if (id < kGroupSpIdBlockSize) continue;  // no FIDCL stands for the ids below the first block
      TBlock& b = blocks[BlockOf(id)];
      // A start of 0 means the map has just created this entry, so the first drawing found with a
      // shape in it becomes its holder.
      if (b.Data.SpIdBlock == 0) {
        b.Data.SpIdBlock = BlockOf(id);
        b.Data.FIDCL.DgId = d->DrawingId();
        b.Data.Drawing = d;
      }
      b.Used = true;
      // The count is the highest offset in use plus one, not the number of shapes: id 2,050 alone
      // makes it 3.
      b.Data.FIDCL.SpIdUsed = std::max(b.Data.FIDCL.SpIdUsed, id - BlockOf(id) + 1);
    }
  }
  // Block order, each FIDCL at the position of its block; a block nobody
  // holds keeps its place with an empty FIDCL (drawing id 0).
  std::vector<TDGGData> ordered;
  uint64_t expected = kGroupSpIdBlockSize;
  for (auto& [start, b] : blocks) {
    if (b.Data.Drawing && !b.Used && !empty.count(b.Data.Drawing)) continue;
    if (!b.Data.Drawing) shapes += b.Data.FIDCL.SpIdUsed;
    // The block of a FIDCL follows from its position, so gaps must be filled: with blocks 1,024
    // and 4,096 in use, empty FIDCLs for 2,048 and 3,072 go between them.
    for (; expected < start; expected += kGroupSpIdBlockSize) {
      TDGGData hole;
      hole.SpIdBlock = static_cast<uint32_t>(expected);
      ordered.push_back(hole);
    }
    expected = static_cast<uint64_t>(start) + kGroupSpIdBlockSize;
    // This covers the blocks of unregistered drawings, whose ids the loop over the drawings never
    // saw: 2,048 with 3 used gives 2,051.
    if (b.Data.FIDCL.SpIdUsed) maxNext = std::max(maxNext, start + b.Data.FIDCL.SpIdUsed);
    b.Data.NewDrawing = false;
    ordered.push_back(b.Data);
  }
  for (const TDGGData& c : unplaced) {
    shapes += c.FIDCL.SpIdUsed;
    ordered.push_back(c);
  }
  std::set<uint32_t> ids;
  for (const TDGGData& c : ordered)
    if (c.FIDCL.DgId) ids.insert(c.FIDCL.DgId);
  FDGG.Clusters = std::move(ordered);
  if (maxNext) FDGG.MaxSpId = maxNext;
  FDGG.SavedShapes = static_cast<uint32_t>(std::min<uint64_t>(shapes, UINT32_MAX));
  FDGG.SavedDrawings = static_cast<uint32_t>(ids.size());
}

void TEscherGroup::WriteDGG(TXLSStream& AStream) const {
  const auto count = static_cast<uint32_t>(FDGG.Clusters.size());
  AStream.WriteMSOHeader(0, 0, kFBTDGG, static_cast<uint32_t>(kDGGFixedSize + kFIDCLSize * count));
  std::vector<uint32_t> words{FDGG.MaxSpId, count + 1, FDGG.SavedShapes, FDGG.SavedDrawings};
  for (const TDGGData& c : FDGG.Clusters) {
    words.push_back(c.FIDCL.DgId);
    words.push_back(c.FIDCL.SpIdUsed);
  }
  std::vector<uint8_t> b;
  b.reserve(words.size() * 4);
  for (uint32_t w : words) AppendLE32(b, w);
  AStream.Write(b.data(), static_cast<int32_t>(b.size()));
}

void TEscherGroup::WriteToStream(TXLSStream& AStream) {
  // Must come first, since it can change the number of clusters that the length below is worked
  // out from.
  UpdateDGG();
  int64_t store = 0;
  for (int32_t i = 0; i < FPictures.Count(); ++i) {
    TMSOPicture& p = FPictures.Items(i);
    // BSESize of a metafile depends on the deflated length, so this has to run before the sizes
    // are added up.
    if (p.IsMetafile()) p.Compress();
    store += p.BSESize();
  }
  // The container header goes out before its children, so their sizes are added up in advance.
  // This sum must stay in step with the writes below.
  const int64_t length = 8 + kDGGFixedSize + kFIDCLSize * static_cast<int64_t>(FDGG.Clusters.size()) +
                         (FPictures.Count() ? 8 + store : 0) + 8 + FOPT.Size() + FUnknown.Size() +
                         ColorsSize(FColorMRU) + ColorsSize(FSplitMenuColors);
  if (length > UINT32_MAX) throw EEscherError("Drawing group too large");

  AStream.BeginCONTINUEWrite(kMaxRecordSize97);
  AStream.WriteHeader(kRecMSODRAWINGGROUP, 0);
  AStream.WriteMSOHeader(kMSOContainerVersion, 0, kFBTDggContainer, static_cast<uint32_t>(length));
  WriteDGG(AStream);
  if (FPictures.Count()) {
    AStream.WriteMSOHeader(kMSOContainerVersion, static_cast<uint16_t>(FPictures.Count() & kMaxInstance),
                           kFBTBStoreContainer, static_cast<uint32_t>(store));
    for (int32_t i = 0; i < FPictures.Count(); ++i) FPictures.Items(i).WriteBSE(AStream);
  }
  FOPT.WriteToStream(AStream);
  FUnknown.Write(AStream);
  WriteColors(AStream, kFBTColorMRU, FColorMRU);
  WriteColors(AStream, kFBTSplitMenuColors, FSplitMenuColors);
  AStream.EndCONTINUEWrite();
}

// ---- Drawings and shape-id blocks ----------------------------------------------

uint32_t TEscherGroup::NewSpIdBlock() {
  // FCurrSpIdBlock remembers the last block handed out even after DeleteDrawing has removed its
  // cluster, so that block is not given to another drawing next.
  uint64_t next = static_cast<uint64_t>(FCurrSpIdBlock) + kGroupSpIdBlockSize;
  next = std::max<uint64_t>(next, BlockOf(FDGG.MaxSpId) + kGroupSpIdBlockSize);
  for (const TDGGData& c : FDGG.Clusters) {
    if (c.SpIdBlock) next = std::max<uint64_t>(next, static_cast<uint64_t>(c.SpIdBlock) + kGroupSpIdBlockSize);
    if (c.Drawing) {
      std::vector<uint32_t> ids;
      c.Drawing->UsedShapeIds(ids);
      for (uint32_t id : ids) next = std::max<uint64_t>(next, static_cast<uint64_t>(BlockOf(id)) + kGroupSpIdBlockSize);
    }
  }
  // Leaves room for the full block, so that its start + 1,024 still fits in 32 bits.
  if (next > UINT32_MAX - kGroupSpIdBlockSize) throw EEscherError("No shape ids left in the drawing group");
  FCurrSpIdBlock = static_cast<uint32_t>(next);
  return FCurrSpIdBlock;
}

uint32_t TEscherGroup::NextSpIdBlock(uint16_t ADgId) {
  TEscherDrawingLink* drawing = nullptr;
  bool found = false;
  for (const TDGGData& c : FDGG.Clusters)
    if (HeldBy(c, ADgId)) {
      found = true;
      if (c.Drawing) drawing = c.Drawing;
    }
  if (!found) throw EEscherError("Can not update FIDCL for DgId #" + DgIdText(ADgId));
  TDGGData d;
  d.FIDCL.DgId = ADgId;
  d.Drawing = drawing;
  d.NewDrawing = true;
  d.SpIdBlock = NewSpIdBlock();
  FDGG.Clusters.push_back(d);
  return d.SpIdBlock;
}

// The group keeps the bare pointer and calls it from UpdateDGG and NewSpIdBlock, so the drawing
// must stay alive until DeleteDrawing or Clear.
void TEscherGroup::AddDrawing(TEscherDrawingLink* ADrawing, uint16_t& ADgId, uint32_t& ASpIdBlock) {
  // Defaults are set only for a table without properties, so those loaded from a file stay.
  if (FOPT.Count() == 0) {
    FOPT.AddValue(kOptTextBooleans, 0x00080008);
    FOPT.AddValue(kOptFillColor, 0x08000041);
    FOPT.AddValue(kOptLineColor, 0x08000040);
    FOPT.SetItemCount();
  }
  if (FSplitMenuColors.empty()) FSplitMenuColors = {0x0800000D, 0x0800000C, 0x08000017, 0x100000F7};
  if (FDGG.Clusters.empty()) FDGG.SavedShapes = 1;
  uint32_t maxId = 0;
  for (const TDGGData& c : FDGG.Clusters) maxId = std::max(maxId, c.FIDCL.DgId);
  // Ids are handed back as 16 bits, so 0xFFFF is the last one. Gaps below the highest id are not
  // refilled.
  if (maxId >= 0xFFFF) throw EEscherError("No drawing ids left in the drawing group");
  TDGGData d;
  d.FIDCL.DgId = maxId + 1;
  d.Drawing = ADrawing;
  d.NewDrawing = true;
  d.SpIdBlock = NewSpIdBlock();
  FDGG.Clusters.push_back(d);
  FDGG.SavedDrawings += 1;
  ADgId = static_cast<uint16_t>(d.FIDCL.DgId);
  ASpIdBlock = d.SpIdBlock;
}

void TEscherGroup::AttachDrawing(TEscherDrawingLink* ADrawing) {
  const uint16_t dg = ADrawing->DrawingId();
  bool found = false;
  for (TDGGData& c : FDGG.Clusters)
    if (HeldBy(c, dg)) {
      c.Drawing = ADrawing;
      c.NewDrawing = false;
      found = true;
    }
  if (found) return;
  std::vector<uint32_t> ids;
  ADrawing->UsedShapeIds(ids);
  // No cluster carried the id. The block stays 0, not known, and UpdateDGG puts clusters worked
  // out from the shape ids in its place.
  TDGGData d;
  d.FIDCL.DgId = dg;
  d.FIDCL.SpIdUsed = static_cast<uint32_t>(ids.size());
  d.Drawing = ADrawing;
  FDGG.Clusters.push_back(d);
  if (FDGG.SavedDrawings < FDGG.Clusters.size()) FDGG.SavedDrawings = static_cast<uint32_t>(FDGG.Clusters.size());
}

void TEscherGroup::FlagDrawingChanged(uint16_t ADgId) {
  bool found = false;
  for (TDGGData& c : FDGG.Clusters)
    if (HeldBy(c, ADgId)) {
      c.NewDrawing = true;
      found = true;
    }
  if (!found) throw EEscherError("Can not update FIDCL for DgId #" + DgIdText(ADgId));
}

// The remaining clusters keep their block starts, and UpdateDGG later fills a gap before a block
// still held. An empty list is accepted silently, but an unknown id among other clusters throws.
void TEscherGroup::DeleteDrawing(uint16_t ADgId) {
  if (FDGG.Clusters.empty()) return;
  const auto removed = std::erase_if(FDGG.Clusters, [&](const TDGGData& c) { return HeldBy(c, ADgId); });
  if (removed == 0) throw EEscherError("Can not delete FIDCL for DgId #" + DgIdText(ADgId));
  if (FDGG.SavedDrawings > 0) FDGG.SavedDrawings -= 1;
}

}  // namespace xls
