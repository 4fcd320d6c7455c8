#include "workbook/model/XLSMMU.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/LittleEndian.h"
#include "platform/Unicode.h"

namespace xls {

static_assert(std::endian::native == std::endian::little, "the cell store lays out its bytes little-endian");

namespace {

// The largest block buffer: offsets are 32-bit signed.
constexpr int64_t kMaxBlockBytes = 0x7FFF0000;

inline int32_t ItemCountOf(const uint8_t* AVector) { return LoadLE16(AVector); }
inline int32_t EqOffsOf(const uint8_t* AVector) { return static_cast<int32_t>(LoadLE32(AVector + 2)); }

// Bytes of a gap of ACount positions.
inline int32_t GapBytes(int32_t ACount) { return (ACount + 126) / 127; }

inline uint8_t* WriteGap(uint8_t* AP, int32_t ACount) {
  for (; ACount >= 127; ACount -= 127) *AP++ = 0xFF;
  if (ACount > 0) *AP++ = static_cast<uint8_t>(0x80 + ACount);
  return AP;
}

std::string Hex(uint32_t AValue, int ADigits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.*X", ADigits, AValue);
  return buf;
}

// A fault found by a walk: listed when there is a list, else raised.
bool Report(TStringList* AList, const char* AText) {
  if (!AList) throw EXLSMMUError(AText);
  AList->Add(Utf8ToUtf16(AText));
  return false;
}

void List(TStringList* AList, const std::string& AText) {
  if (AList) AList->Add(Utf8ToUtf16(AText));
}

}  // namespace

TXLSMMUBlock::~TXLSMMUBlock() { std::free(Memory); }

// ---- Iterator -------------------------------------------------------------------

bool TXLSMMUVectorIterator::FindNext(int32_t& AItem) {
  if (!FVector) return false;
  if (AItem < 0) AItem = 0;
  const int32_t count = ItemCountOf(FVector);
  for (; AItem < count; ++AItem)
    if (Find(AItem)) return true;
  return false;
}

// ---- Rebuild list ---------------------------------------------------------------

TXLSMMURebuildVector::TXLSMMURebuildVector(const TXLSMMUBlockManager* AOwner, const uint8_t* AVector)
    : FOwner(AOwner) {
  Load(AVector);
}

int32_t TXLSMMURebuildVector::AddCopy(const uint8_t* ASrc, int32_t ASize) {
  const size_t at = FMem.size();
  FMem.resize(at + static_cast<size_t>(ASize));
  if (ASrc)
    std::memcpy(FMem.data() + at, ASrc, static_cast<size_t>(ASize));
  else
    std::memset(FMem.data() + at, 0, static_cast<size_t>(ASize));
  return static_cast<int32_t>(at);
}

void TXLSMMURebuildVector::Load(const uint8_t* AVector) {
  FMem.clear();
  FItems.clear();
  FWrittenMem = 0;
  if (!AVector) return;
  const int32_t count = ItemCountOf(AVector);
  const uint8_t* p = AVector + XLS_MMU_VECTHDR + FOwner->ItemsHeaderSize();
  int32_t pos = 0;
  while (pos < count) {
    const uint8_t c = p[0];
    if (c & 0x80) {
      pos += c & 0x7F;
      ++p;
      continue;
    }
    const uint8_t x = p[1];
    if (x & 0x80) {
      const int32_t s = LoadLE16(p + 2);
      FItems.push_back({pos++, AddCopy(p + 1, 3 + s)});
      p += 4 + s;
      continue;
    }
    const int32_t b = FOwner->XLateSize(x);
    p += 2;
    for (int32_t k = 0; k < c; ++k, p += b) {
      const int32_t at = AddCopy(nullptr, 1 + b);
      FMem[static_cast<size_t>(at)] = x;
      std::memcpy(FMem.data() + at + 1, p, static_cast<size_t>(b));
      FItems.push_back({pos++, at});
    }
  }
}

std::vector<TXLSMMURebuildVector::TEntry>::iterator TXLSMMURebuildVector::At(int32_t AItem) {
  return std::lower_bound(FItems.begin(), FItems.end(), AItem,
                          [](const TEntry& AEntry, int32_t APos) { return AEntry.Pos < APos; });
}

bool TXLSMMURebuildVector::HasItem(int32_t AItem) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), AItem,
                             [](const TEntry& AEntry, int32_t APos) { return AEntry.Pos < APos; });
  return it != FItems.end() && it->Pos == AItem;
}

void TXLSMMURebuildVector::Put(int32_t AItem, int32_t AOffs) {
  auto it = At(AItem);
  if (it != FItems.end() && it->Pos == AItem)
    it->Offs = AOffs;
  else
    FItems.insert(it, {AItem, AOffs});
}

bool TXLSMMURebuildVector::DeleteItem(int32_t AItem) { return DeleteItems(AItem, AItem) > 0; }

int32_t TXLSMMURebuildVector::DeleteItems(int32_t AItem1, int32_t AItem2) {
  if (AItem2 < AItem1) return 0;
  auto first = At(AItem1);
  auto last = first;
  while (last != FItems.end() && last->Pos <= AItem2) ++last;
  FItems.erase(first, last);
  return static_cast<int32_t>(last - first);
}

void TXLSMMURebuildVector::InsertEmpty(int32_t AItem, int32_t ACount) {
  if (AItem < 0 || ACount < 1) return;
  auto it = At(AItem);
  auto keep = it;
  for (; keep != FItems.end(); ++keep) {
    const int64_t to = int64_t{keep->Pos} + ACount;
    if (to >= XLS_MMU_MAXITEMS) break;
    keep->Pos = static_cast<int32_t>(to);
  }
  FItems.erase(keep, FItems.end());
}

void TXLSMMURebuildVector::InsertXLateItem(int32_t AItem, uint8_t AXLate) {
  const int32_t at = AddCopy(nullptr, 1 + FOwner->XLateSize(AXLate));
  FMem[static_cast<size_t>(at)] = AXLate;
  Put(AItem, at);
}

void TXLSMMURebuildVector::InsertExItem(int32_t AItem, uint8_t AXLate, int32_t ASize) {
  const int32_t at = AddCopy(nullptr, 3 + ASize);
  FMem[static_cast<size_t>(at)] = static_cast<uint8_t>(AXLate | 0x80);
  StoreLE16(FMem.data() + at + 1, static_cast<uint16_t>(ASize));
  Put(AItem, at);
}

int32_t TXLSMMURebuildVector::MoveItems(int32_t ASrcItem, int32_t ADestItem) {
  if (ADestItem >= ASrcItem || ADestItem < 0) return 0;
  auto dest = At(ADestItem);
  auto src = dest;
  while (src != FItems.end() && src->Pos < ASrcItem) ++src;
  const int32_t moved = static_cast<int32_t>(FItems.end() - src);
  for (auto it = src; it != FItems.end(); ++it) it->Pos -= ASrcItem - ADestItem;
  FItems.erase(dest, src);
  return moved;
}

int32_t TXLSMMURebuildVector::RequiredMem() const {
  int64_t total = XLS_MMU_VECTHDR + FOwner->ItemsHeaderSize();
  const size_t n = FItems.size();
  int32_t next = 0;  // the first position not yet covered
  size_t i = 0;
  while (i < n) {
    const TEntry& e = FItems[i];
    total += GapBytes(e.Pos - next);
    const uint8_t x = FMem[static_cast<size_t>(e.Offs)];
    size_t j = i + 1;
    if (x & 0x80) {
      total += 4 + LoadLE16(FMem.data() + e.Offs + 1);
    } else {
      while (j < n && FItems[j].Pos == FItems[j - 1].Pos + 1 && FMem[static_cast<size_t>(FItems[j].Offs)] == x) ++j;
      const int64_t d = static_cast<int64_t>(j - i);
      const int64_t b = FOwner->XLateSize(x);
      total += (d / 127) * (127 * b + 2);
      if (d % 127) total += (d % 127) * b + 2;
    }
    next = FItems[j - 1].Pos + 1;
    i = j;
  }
  if (total > kMaxBlockBytes) throw EXLSMMUError("Cell block too large");
  return static_cast<int32_t>(total);
}

uint8_t* TXLSMMURebuildVector::WriteVector(uint8_t* AVector, int32_t AItem) {
  const int32_t start = XLS_MMU_VECTHDR + FOwner->ItemsHeaderSize();
  uint8_t* p = AVector + start;
  uint8_t* res = nullptr;
  int32_t last = -1;
  int32_t next = 0;
  const size_t n = FItems.size();
  size_t i = 0;
  while (i < n) {
    p = WriteGap(p, FItems[i].Pos - next);
    const int32_t e = FItems[i].Offs;
    const uint8_t x = FMem[static_cast<size_t>(e)];
    last = static_cast<int32_t>(p - AVector);
    size_t j = i + 1;
    if (x & 0x80) {
      const int32_t s = LoadLE16(FMem.data() + e + 1);
      p[0] = 1;
      std::memcpy(p + 1, FMem.data() + e, static_cast<size_t>(3 + s));
      if (FItems[i].Pos == AItem) res = p + 2;
      p += 4 + s;
    } else {
      while (j < n && j - i < 127 && FItems[j].Pos == FItems[j - 1].Pos + 1 &&
             FMem[static_cast<size_t>(FItems[j].Offs)] == x)
        ++j;
      const int32_t b = FOwner->XLateSize(x);
      p[0] = static_cast<uint8_t>(j - i);
      p[1] = x;
      p += 2;
      for (size_t k = i; k < j; ++k, p += b) {
        if (FItems[k].Pos == AItem) res = p;
        std::memcpy(p, FMem.data() + FItems[k].Offs + 1, static_cast<size_t>(b));
      }
    }
    next = FItems[j - 1].Pos + 1;
    i = j;
  }
  StoreLE16(AVector, static_cast<uint16_t>(ItemCount()));
  StoreLE32(AVector + 2, static_cast<uint32_t>(last >= 0 ? last : start));
  FWrittenMem = static_cast<int32_t>(p - AVector);
  return res;
}

// ---- Vector manager ---------------------------------------------------------------

TXLSMMUVectorManager::TXLSMMUVectorManager(TXLSMMUBlockManager* ABlockManager)
    : FBlockManager(ABlockManager), FIterator(ABlockManager) {}

uint8_t* TXLSMMUVectorManager::Vector() const {
  const TXLSMMUBlock* b = FBlockManager->FBlock;
  const int32_t i = FBlockManager->FCurrVectorIndex;
  if (!b || i < 0) return nullptr;
  const int32_t offs = b->VectorsOffs[static_cast<size_t>(i)];
  return offs < 0 ? nullptr : b->Memory + offs;
}

TXLSMMUVectorIterator& TXLSMMUVectorManager::SyncIterator() {
  uint8_t* v = Vector();
  if (FIterator.Vector() != v || FIteratorGen != FBlockManager->FGeneration) {
    FIterator.Clear(v);
    FIteratorGen = FBlockManager->FGeneration;
  }
  return FIterator;
}

int32_t TXLSMMUVectorManager::ItemCount() const {
  const uint8_t* v = Vector();
  return v ? ItemCountOf(v) : 0;
}

int32_t TXLSMMUVectorManager::MemorySize() const {
  const uint8_t* v = Vector();
  return v ? FBlockManager->VectorSize(v) : 0;
}

int32_t TXLSMMUVectorManager::FirstItem() const {
  const uint8_t* v = Vector();
  if (!v || ItemCountOf(v) == 0) return -1;
  const uint8_t* p = v + XLS_MMU_VECTHDR + FBlockManager->ItemsHeaderSize();
  int32_t pos = 0;
  for (; *p & 0x80; ++p) pos += *p & 0x7F;
  return pos;
}

uint8_t* TXLSMMUVectorManager::New() {
  return FBlockManager->AppendVector(XLS_MMU_VECTHDR + FBlockManager->ItemsHeaderSize());
}

uint8_t* TXLSMMUVectorManager::GetMem(int32_t AItem, uint8_t& AXLate) {
  const uint8_t* v = Vector();
  if (!v || AItem < 0 || AItem >= ItemCountOf(v)) return nullptr;
  TXLSMMUVectorIterator& it = SyncIterator();
  int32_t item = AItem;
  if (!it.Find(item)) return nullptr;
  AXLate = it.ItemXL();
  return it.ResItem();
}

uint8_t* TXLSMMUVectorManager::GetNextMem(int32_t& AItem, uint8_t& AXLate) {
  if (!Vector()) return nullptr;
  TXLSMMUVectorIterator& it = SyncIterator();
  if (!it.FindNext(AItem)) return nullptr;
  AXLate = it.ItemXL();
  return it.ResItem();
}

uint8_t* TXLSMMUVectorManager::Alloc(int32_t AItem, uint8_t AXLate) {
  if (AItem < 0 || AItem >= XLS_MMU_MAXITEMS || (AXLate & 0x80))
    throw EXLSMMUError("Item position out of range");
  const int32_t h = FBlockManager->ItemsHeaderSize();
  const int32_t b = FBlockManager->XLateSize(AXLate);
  uint8_t* v = Vector();
  const int32_t count = v ? ItemCountOf(v) : 0;
  if (count == 0) {
    const int32_t add = GapBytes(AItem) + 2 + b;
    v = v ? FBlockManager->Splice(XLS_MMU_VECTHDR + h, 0, add) : FBlockManager->AppendVector(XLS_MMU_VECTHDR + h + add);
    uint8_t* p = WriteGap(v + XLS_MMU_VECTHDR + h, AItem);
    StoreLE32(v + 2, static_cast<uint32_t>(p - v));
    StoreLE16(v, static_cast<uint16_t>(AItem + 1));
    p[0] = 1;
    p[1] = AXLate;
    FBlockManager->NoteAppend(v);
    return p + 2;
  }
  if (AItem >= count) {
    const int32_t size = FBlockManager->VectorSize(v);
    const int32_t eq = EqOffsOf(v);
    if (AItem == count && v[eq] < 127 && v[eq + 1] == AXLate) {
      // Joins the last run: the common case of a reader filling a row.
      v = FBlockManager->Splice(size, 0, b);
      ++v[eq];
      StoreLE16(v, static_cast<uint16_t>(AItem + 1));
      FBlockManager->NoteAppend(v);
      return v + size;
    }
    v = FBlockManager->Splice(size, 0, GapBytes(AItem - count) + 2 + b);
    uint8_t* p = WriteGap(v + size, AItem - count);
    StoreLE32(v + 2, static_cast<uint32_t>(p - v));
    StoreLE16(v, static_cast<uint16_t>(AItem + 1));
    p[0] = 1;
    p[1] = AXLate;
    FBlockManager->NoteAppend(v);
    return p + 2;
  }
  uint8_t xl = 0;
  if (uint8_t* cur = GetMem(AItem, xl); cur && xl == AXLate) return cur;  // same code, same size
  FBlockManager->FRebuild.Load(v);
  FBlockManager->FRebuild.InsertXLateItem(AItem, AXLate);
  return WriteBack(AItem);
}

uint8_t* TXLSMMUVectorManager::AllocEx(int32_t AItem, uint8_t AXLate, int32_t ASize) {
  if (AItem < 0 || AItem >= XLS_MMU_MAXITEMS || (AXLate & 0x80)) throw EXLSMMUError("Item position out of range");
  if (ASize < 0 || ASize > XLS_MMU_MAXEXSIZE) throw EXLSMMUError("Extended item too large");
  const uint8_t xl = static_cast<uint8_t>(AXLate | 0x80);
  const int32_t h = FBlockManager->ItemsHeaderSize();
  uint8_t* v = Vector();
  const int32_t count = v ? ItemCountOf(v) : 0;
  if (count == 0 || AItem >= count) {
    const int32_t gap = AItem - count;
    const int32_t add = GapBytes(gap) + 4 + ASize;
    int32_t at;
    if (count == 0) {
      at = XLS_MMU_VECTHDR + h;
      v = v ? FBlockManager->Splice(at, 0, add) : FBlockManager->AppendVector(at + add);
    } else {
      at = FBlockManager->VectorSize(v);
      v = FBlockManager->Splice(at, 0, add);
    }
    uint8_t* p = WriteGap(v + at, count == 0 ? AItem : gap);
    StoreLE32(v + 2, static_cast<uint32_t>(p - v));
    StoreLE16(v, static_cast<uint16_t>(AItem + 1));
    p[0] = 1;
    p[1] = xl;
    StoreLE16(p + 2, static_cast<uint16_t>(ASize));
    std::memset(p + 4, 0, static_cast<size_t>(ASize));
    return p + 2;
  }
  uint8_t curXL = 0;
  if (uint8_t* cur = GetMem(AItem, curXL); cur && curXL == xl && LoadLE16(cur) == ASize) return cur;
  FBlockManager->FRebuild.Load(v);
  FBlockManager->FRebuild.InsertExItem(AItem, AXLate, ASize);
  return WriteBack(AItem);
}

uint8_t* TXLSMMUVectorManager::WriteBack(int32_t AItem) {
  TXLSMMURebuildVector& rb = FBlockManager->FRebuild;
  if (rb.ItemCount() == 0) {
    FBlockManager->RemoveVector();
    return nullptr;
  }
  const int32_t start = XLS_MMU_VECTHDR + FBlockManager->ItemsHeaderSize();
  const int32_t required = rb.RequiredMem();
  uint8_t* v = FBlockManager->Splice(start, MemorySize() - start, required - start);
  uint8_t* res = rb.WriteVector(v, AItem);
  FBlockManager->Touch();
  if (rb.WrittenMem() != required) throw EXLSMMUError("Rebuild ex mem error");
  return res;
}

void TXLSMMUVectorManager::FreeMem(int32_t AItem1, int32_t AItem2) {
  uint8_t* v = Vector();
  if (!v) return;
  const int32_t count = ItemCountOf(v);
  if (AItem1 >= count && AItem2 >= count) return;
  const int32_t first = std::max(AItem1, 0);
  const int32_t last = std::min(AItem2, count - 1);
  if (first > last) return;
  TXLSMMURebuildVector& rb = FBlockManager->FRebuild;
  rb.Load(v);
  if (rb.DeleteItems(first, last) > 0) WriteBack(TXLSMMURebuildVector::kEmpty);
}

void TXLSMMUVectorManager::InsertEmpty(int32_t AItem, int32_t ACount) {
  uint8_t* v = Vector();
  if (!v || AItem < 0 || ACount < 1 || AItem >= ItemCountOf(v)) return;
  TXLSMMURebuildVector& rb = FBlockManager->FRebuild;
  rb.Load(v);
  rb.InsertEmpty(AItem, ACount);
  WriteBack(TXLSMMURebuildVector::kEmpty);
}

void TXLSMMUVectorManager::MoveMem(int32_t ASrcItem, int32_t ADestItem) {
  uint8_t* v = Vector();
  if (!v || ADestItem < 0 || ADestItem >= ASrcItem) return;
  const int32_t count = ItemCountOf(v);
  if (ASrcItem >= count && ADestItem >= count) return;
  TXLSMMURebuildVector& rb = FBlockManager->FRebuild;
  rb.Load(v);
  rb.MoveItems(ASrcItem, ADestItem);
  WriteBack(TXLSMMURebuildVector::kEmpty);
}

bool TXLSMMUVectorManager::WalkVector(TStringList* AList) {
  const uint8_t* v = Vector();
  if (!v) return true;
  const TXLSMMUBlock& blk = *FBlockManager->FBlock;
  const int64_t limit = int64_t{blk.MemSize} - (v - blk.Memory);
  const int32_t h = FBlockManager->ItemsHeaderSize();
  if (limit < XLS_MMU_VECTHDR + h) return Report(AList, "Memory size error");
  const int32_t count = ItemCountOf(v);
  const int32_t eq = EqOffsOf(v);
  List(AList, "Vect hdr: Cont=" + std::to_string(count) + ", EqOffs=" + Hex(static_cast<uint32_t>(eq), 4));
  if (count > XLS_MMU_MAXITEMS) return Report(AList, "Invalid item count in vector");
  if (count == 0) return eq == XLS_MMU_VECTHDR + h ? true : Report(AList, "Memory size error");
  int32_t pos = 0;
  int64_t off = XLS_MMU_VECTHDR + h;
  int64_t lastData = -1;
  bool lastWasGap = false;
  while (pos < count) {
    if (off >= limit) return Report(AList, "Memory size error");
    const uint8_t c = v[off];
    const std::string at = "[" + Hex(static_cast<uint32_t>(off), 4) + "] Item #" + std::to_string(pos);
    const int32_t n = c & 0x7F;
    if (n == 0) return Report(AList, "Item count error");
    const std::string range = n > 1 ? at + ".." + std::to_string(pos + n - 1) : at;
    if (c & 0x80) {
      List(AList, range + ": Empty");
      pos += n;
      ++off;
      lastWasGap = true;
      continue;
    }
    if (off + 2 > limit) return Report(AList, "Memory size error");
    const uint8_t x = v[off + 1];
    int64_t runBytes;
    if (x & 0x80) {
      if (n != 1) return Report(AList, "Item count error");
      if (off + 4 > limit) return Report(AList, "Memory size error");
      runBytes = 4 + LoadLE16(v + off + 2);
      List(AList, at + ": [Extended] Size=" + std::to_string(runBytes - 4));
    } else {
      const int32_t b = FBlockManager->XLateSize(x);
      if (b == 0) return Report(AList, "Invalid XLate byte");
      runBytes = 2 + int64_t{n} * b;
      List(AList, range + ": XLate=" + std::to_string(x) + ", Size=" + std::to_string(b));
    }
    if (off + runBytes > limit) return Report(AList, "Memory size error");
    if (AList) {
      std::string bytes;
      for (int64_t k = 0; k < runBytes; ++k) bytes += Hex(v[off + k], 2);
      List(AList, bytes);
    }
    lastData = off;
    pos += n;
    off += runBytes;
    lastWasGap = false;
  }
  if (pos != count || lastWasGap) return Report(AList, "Item count error");
  if (lastData != eq) return Report(AList, "Memory size error");
  return true;
}

// ---- Block manager -------------------------------------------------------------------

TXLSMMUBlockManager::TXLSMMUBlockManager() : FVectManager(this), FRebuild(this) {}

TXLSMMUBlockManager::~TXLSMMUBlockManager() = default;

void TXLSMMUBlockManager::SetBlock(TXLSMMUBlock* AValue) {
  if (AValue == FBlock) return;
  FBlock = AValue;
  FCurrVectorIndex = -1;
  // The cursor belongs to the block it was left in (which may be freed
  // once it is no longer current).
  FAppend.Gen = 0;
}

void TXLSMMUBlockManager::SetXLate(int32_t AIndex, int32_t AValue) {
  if (AIndex < 0 || AIndex > 255) throw EXLSMMUError("Index out of range");
  if (AValue < 0 || AValue > XLS_MMU_MAXEXSIZE) throw EXLSMMUError("Invalid item size");
  FXLateSize[static_cast<size_t>(AIndex)] = AValue;
}

void TXLSMMUBlockManager::SetItemsHeaderSize(int32_t ASize, const uint8_t* ADefaultData, int32_t ADefaultDataSize) {
  if (ASize < 0 || ASize > 0xFFFF) throw EXLSMMUError("Invalid items header size");
  FItemsHeaderSize = ASize;
  FDefaultHeader.assign(static_cast<size_t>(ASize), 0);
  if (ADefaultData && ADefaultDataSize > 0)
    std::memcpy(FDefaultHeader.data(), ADefaultData, static_cast<size_t>(std::min(ASize, ADefaultDataSize)));
}

int32_t TXLSMMUBlockManager::VectorSize(const uint8_t* AVector) const {
  if (ItemCountOf(AVector) == 0) return XLS_MMU_VECTHDR + FItemsHeaderSize;
  const int32_t eq = EqOffsOf(AVector);
  return eq + RunSize(AVector + eq);
}

void TXLSMMUBlockManager::SetCurrent(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= XLS_MMU_BLOCKROWS) throw EXLSMMUError("Index out of range");
  FCurrVectorIndex = AIndex;
}

void TXLSMMUBlockManager::Reserve(int64_t ASize) {
  if (ASize > kMaxBlockBytes) throw EXLSMMUError("Cell block too large");
  TXLSMMUBlock& b = *FBlock;
  if (ASize <= b.AllocSize) return;
  int64_t cap = std::max<int64_t>({ASize, int64_t{b.AllocSize} * 2, 512});
  cap = std::min(cap, kMaxBlockBytes);
  auto* p = static_cast<uint8_t*>(std::realloc(b.Memory, static_cast<size_t>(cap)));
  if (!p) throw std::bad_alloc();
  b.Memory = p;
  b.AllocSize = static_cast<int32_t>(cap);
}

void TXLSMMUBlockManager::Trim() {
  if (!FBlock || FBlock->AllocSize == FBlock->MemSize) return;
  TXLSMMUBlock& b = *FBlock;
  if (b.MemSize == 0) {
    std::free(b.Memory);
    b.Memory = nullptr;
    b.AllocSize = 0;
  } else if (auto* p = static_cast<uint8_t*>(std::realloc(b.Memory, static_cast<size_t>(b.MemSize)))) {
    b.Memory = p;
    b.AllocSize = b.MemSize;
  }
  Touch();
}

uint8_t* TXLSMMUBlockManager::Splice(int32_t AAt, int32_t AOldLen, int32_t ANewLen) {
  TXLSMMUBlock& b = *FBlock;
  const int32_t o = b.VectorsOffs[static_cast<size_t>(FCurrVectorIndex)];
  const int32_t delta = ANewLen - AOldLen;
  Touch();
  if (delta == 0) return b.Memory + o;
  const bool last = o + VectorSize(b.Memory + o) == b.MemSize;
  const int32_t tail = o + AAt + AOldLen;
  if (delta > 0) Reserve(int64_t{b.MemSize} + delta);
  if (b.MemSize > tail) std::memmove(b.Memory + tail + delta, b.Memory + tail, static_cast<size_t>(b.MemSize - tail));
  b.MemSize += delta;
  if (!last)
    for (int32_t& offs : b.VectorsOffs)
      if (offs > o) offs += delta;
  if (delta < 0 && b.AllocSize > 4096 && b.MemSize < b.AllocSize / 4) Trim();
  return b.Memory + o;
}

void TXLSMMUBlockManager::NoteAppend(uint8_t* AVector) {
  FAppend.Gen = FGeneration;
  FAppend.Vector = FCurrVectorIndex;
  FAppend.Offs = static_cast<int32_t>(AVector - FBlock->Memory);
  FAppend.Size = VectorSize(AVector);
  FAppend.Count = ItemCountOf(AVector);
}

void TXLSMMUBlockManager::MoveCursorVectorToEnd() {
  TXLSMMUBlock& b = *FBlock;
  const int32_t o = FAppend.Offs;
  const int32_t size = FAppend.Size;
  FMoveBuffer.assign(b.Memory + o, b.Memory + o + size);
  std::memmove(b.Memory + o, b.Memory + o + size, static_cast<size_t>(b.MemSize - o - size));
  std::memcpy(b.Memory + b.MemSize - size, FMoveBuffer.data(), static_cast<size_t>(size));
  for (int32_t& offs : b.VectorsOffs)
    if (offs > o) offs -= size;
  FAppend.Offs = b.MemSize - size;
  b.VectorsOffs[static_cast<size_t>(FAppend.Vector)] = FAppend.Offs;
}

uint8_t* TXLSMMUBlockManager::AppendAny(int32_t AItem, uint8_t AXLate) {
  if (AItem < 0 || AItem >= XLS_MMU_MAXITEMS || (AXLate & 0x80)) throw EXLSMMUError("Item position out of range");
  TXLSMMUBlock& b = *FBlock;
  const int32_t size = FXLateSize[AXLate];
  const int32_t count = FAppend.Count;
  int32_t eq = 0;
  bool join = false;
  if (count > 0) {
    eq = EqOffsOf(b.Memory + FAppend.Offs);
    const uint8_t* run = b.Memory + FAppend.Offs + eq;
    join = AItem == count && run[0] < 127 && run[1] == AXLate;
  }
  const int32_t add = join ? size : GapBytes(AItem - count) + 2 + size;
  if (int64_t{b.MemSize} + add > b.AllocSize) Reserve(int64_t{b.MemSize} + add);
  // A row filled after the rows behind it got their vectors (a reader
  // gets a group of row headers before their cells) moves once, not the
  // rows behind it on every cell.
  if (FAppend.Offs + FAppend.Size != b.MemSize) MoveCursorVectorToEnd();
  uint8_t* v = b.Memory + FAppend.Offs;
  // The bytes Alloc writes for an item behind the last one.
  if (join) return WriteAppended(v, v + FAppend.Size, v + eq, AItem, AXLate, add);
  return WriteAppended(v, WriteGap(v + FAppend.Size, AItem - count), nullptr, AItem, AXLate, add);
}

uint8_t* TXLSMMUBlockManager::AppendVector(int32_t ASize) {
  if (!FBlock) throw EXLSMMUError("No block selected");
  TXLSMMUBlock& b = *FBlock;
  Reserve(int64_t{b.MemSize} + ASize);
  const int32_t o = b.MemSize;
  b.MemSize += ASize;
  b.VectorsOffs[static_cast<size_t>(FCurrVectorIndex)] = o;
  uint8_t* v = b.Memory + o;
  StoreLE16(v, 0);
  StoreLE32(v + 2, static_cast<uint32_t>(XLS_MMU_VECTHDR + FItemsHeaderSize));
  if (FItemsHeaderSize > 0) std::memcpy(v + XLS_MMU_VECTHDR, FDefaultHeader.data(), FDefaultHeader.size());
  Touch();
  return v;
}

void TXLSMMUBlockManager::RemoveVector() {
  TXLSMMUBlock& b = *FBlock;
  const int32_t o = b.VectorsOffs[static_cast<size_t>(FCurrVectorIndex)];
  const int32_t size = VectorSize(b.Memory + o);
  std::memmove(b.Memory + o, b.Memory + o + size, static_cast<size_t>(b.MemSize - o - size));
  b.MemSize -= size;
  for (int32_t& offs : b.VectorsOffs)
    if (offs > o) offs -= size;
  b.VectorsOffs[static_cast<size_t>(FCurrVectorIndex)] = -1;
  FCurrVectorIndex = -1;
  if (b.MemSize == 0 || (b.AllocSize > 4096 && b.MemSize < b.AllocSize / 4)) Trim();
  Touch();
}

uint8_t* TXLSMMUBlockManager::AllocMem(int32_t AVector, int32_t AItem, uint8_t AXLate) {
  SetCurrent(AVector);
  return FVectManager.Alloc(AItem, AXLate);
}

uint8_t* TXLSMMUBlockManager::AllocMemEx(int32_t AVector, int32_t AItem, uint8_t AXLate, int32_t ASize) {
  SetCurrent(AVector);
  return FVectManager.AllocEx(AItem, AXLate, ASize);
}

uint8_t* TXLSMMUBlockManager::GetMem(int32_t AVector, int32_t AItem, uint8_t& AXLate) {
  SetCurrent(AVector);
  if (!FBlock) return nullptr;
  return FVectManager.GetMem(AItem, AXLate);
}

uint8_t* TXLSMMUBlockManager::GetNextItem(int32_t& AItem, uint8_t& AXLate) {
  if (!FBlock || FCurrVectorIndex < 0) return nullptr;
  return FVectManager.GetNextMem(AItem, AXLate);
}

uint8_t* TXLSMMUBlockManager::GetNextVector(int32_t& AVector) {
  if (FBlock)
    for (int32_t i = std::max(AVector, 0); i < XLS_MMU_BLOCKROWS; ++i)
      if (FBlock->VectorsOffs[static_cast<size_t>(i)] >= 0) {
        SetCurrent(i);
        AVector = i;
        return FVectManager.Vector();
      }
  AVector = -1;
  return nullptr;
}

uint8_t* TXLSMMUBlockManager::GetVector(int32_t AIndex) {
  SetCurrent(AIndex);
  if (!FBlock) return nullptr;
  return FVectManager.Vector();
}

uint8_t* TXLSMMUBlockManager::GetItemsHeader(int32_t AVector) {
  if (!FBlock || AVector < 0 || AVector >= XLS_MMU_BLOCKROWS) return nullptr;
  const int32_t offs = FBlock->VectorsOffs[static_cast<size_t>(AVector)];
  return offs < 0 ? nullptr : FBlock->Memory + offs + XLS_MMU_VECTHDR;
}

uint8_t* TXLSMMUBlockManager::NewVector(int32_t AVector) {
  SetCurrent(AVector);
  uint8_t* v = FVectManager.Vector();
  if (!v) {
    v = FVectManager.New();
    // A reader makes a row before its cells: the first of them is appended.
    NoteAppend(v);
  }
  return v + XLS_MMU_VECTHDR;
}

void TXLSMMUBlockManager::CalcDimensions(int32_t& AMinVect, int32_t& AMaxVect, int32_t& AMinItem,
                                         int32_t& AMaxItem) {
  AMinVect = AMinItem = 0x7FFFFFFF;
  AMaxVect = AMaxItem = static_cast<int32_t>(0x80000002u);
  if (!FBlock) return;
  for (int32_t i = 0; i < XLS_MMU_BLOCKROWS; ++i) {
    if (FBlock->VectorsOffs[static_cast<size_t>(i)] < 0) continue;
    AMinVect = std::min(AMinVect, i);
    AMaxVect = std::max(AMaxVect, i);
    SetCurrent(i);
    if (const int32_t first = FVectManager.FirstItem(); first >= 0) AMinItem = std::min(AMinItem, first);
    if (const int32_t last = FVectManager.LastItem(); last >= 0) AMaxItem = std::max(AMaxItem, last);
  }
}

std::vector<uint8_t> TXLSMMUBlockManager::CopyVector(int32_t AVector) {
  const uint8_t* v = GetVector(AVector);
  if (!v) return {};
  return std::vector<uint8_t>(v, v + VectorSize(v));
}

void TXLSMMUBlockManager::InsertVector(int32_t AVector, const uint8_t* AData) {
  FreeVector(AVector);
  if (!AData) return;
  // The source may lie in this block's own buffer, which appending can move.
  const std::vector<uint8_t> copy(AData, AData + VectorSize(AData));
  SetCurrent(AVector);
  uint8_t* v = AppendVector(static_cast<int32_t>(copy.size()));
  std::memcpy(v, copy.data(), copy.size());
}

void TXLSMMUBlockManager::MoveVector(int32_t ASrcVector, int32_t ADestVector) {
  SetCurrent(ASrcVector);
  SetCurrent(ADestVector);
  if (!FBlock || ASrcVector == ADestVector) return;
  FreeVector(ADestVector);
  FBlock->VectorsOffs[static_cast<size_t>(ADestVector)] = FBlock->VectorsOffs[static_cast<size_t>(ASrcVector)];
  FBlock->VectorsOffs[static_cast<size_t>(ASrcVector)] = -1;
  FCurrVectorIndex = -1;
  Touch();
}

void TXLSMMUBlockManager::FreeVector(int32_t AVector) {
  SetCurrent(AVector);
  if (!FBlock || FBlock->VectorsOffs[static_cast<size_t>(AVector)] < 0) return;
  RemoveVector();
}

void TXLSMMUBlockManager::FreeVectors(int32_t AVector1, int32_t AVector2) {
  for (int32_t i = std::max(AVector1, 0); i <= std::min(AVector2, XLS_MMU_BLOCKROWS - 1); ++i) FreeVector(i);
}

void TXLSMMUBlockManager::FreeMem(int32_t AVector, int32_t AItem) {
  if (!GetVector(AVector)) return;
  FVectManager.FreeMem(AItem, AItem);
}

void TXLSMMUBlockManager::FreeMemAll(int32_t AItem1, int32_t AItem2) {
  for (int32_t i = 0; FBlock && i < XLS_MMU_BLOCKROWS; ++i)
    if (GetVector(i)) FVectManager.FreeMem(AItem1, AItem2);
}

void TXLSMMUBlockManager::InsertEmpty(int32_t AVector, int32_t AItem, int32_t ACount) {
  if (GetVector(AVector)) FVectManager.InsertEmpty(AItem, ACount);
}

void TXLSMMUBlockManager::InsertEmptyAll(int32_t AItem, int32_t ACount) {
  for (int32_t i = 0; FBlock && i < XLS_MMU_BLOCKROWS; ++i)
    if (GetVector(i)) FVectManager.InsertEmpty(AItem, ACount);
}

void TXLSMMUBlockManager::MoveMem(int32_t AVector, int32_t ASrcItem, int32_t ADestItem) {
  if (GetVector(AVector)) FVectManager.MoveMem(ASrcItem, ADestItem);
}

void TXLSMMUBlockManager::MoveMemAll(int32_t ASrcItem, int32_t ADestItem) {
  for (int32_t i = 0; FBlock && i < XLS_MMU_BLOCKROWS; ++i)
    if (GetVector(i)) FVectManager.MoveMem(ASrcItem, ADestItem);
}

int32_t TXLSMMUBlockManager::_VectorItemsCount() { return FVectManager.ItemCount(); }

bool TXLSMMUBlockManager::WalkVectors(TStringList* AList, int32_t ABlockOffs) {
  if (!FBlock) return true;
  const TXLSMMUBlock& b = *FBlock;
  if (b.MemSize < 0 || b.MemSize > b.AllocSize || (b.MemSize > 0 && !b.Memory))
    return Report(AList, "Block memory error");
  bool ok = true;
  std::vector<std::pair<int32_t, int32_t>> spans;  // offset, vector index
  for (int32_t i = 0; i < XLS_MMU_BLOCKROWS; ++i) {
    const int32_t offs = b.VectorsOffs[static_cast<size_t>(i)];
    if (offs < 0) continue;
    List(AList, "Vector #" + std::to_string(ABlockOffs + i) + " =========================");
    if (offs > b.MemSize - XLS_MMU_VECTHDR) {
      ok = Report(AList, "Block memory error");
      continue;
    }
    SetCurrent(i);
    if (FVectManager.WalkVector(AList))
      spans.emplace_back(offs, i);
    else
      ok = false;
  }
  FCurrVectorIndex = -1;
  if (!ok) return false;
  // The vectors tile the buffer: no overlap, no hole, nothing behind them.
  std::sort(spans.begin(), spans.end());
  int64_t expected = 0;
  for (const auto& [offs, index] : spans) {
    if (offs != expected) return Report(AList, "Block memory error");
    expected += VectorSize(b.Memory + offs);
  }
  if (expected != b.MemSize) return Report(AList, "Block memory error");
  return true;
}

}  // namespace xls
