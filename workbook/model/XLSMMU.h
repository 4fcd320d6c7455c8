#pragma once
// The memory under a sheet's cell store. Every row is one packed byte string
// (a vector) and the rows of a block of 256 share one heap buffer, so a sheet
// costs memory only for the cells it holds, and a run of up to 127 cells of
// one kind costs a single 2-byte header.
//
// This layer knows nothing of cell kinds: an item is a type code (the XLate
// code) and as many bytes as the owner's size table gives for it, or an
// extended item that carries its own 16-bit length. The owner chooses the
// codes and writes the item bytes; this layer finds, allocates, frees,
// inserts and moves items and whole vectors.
//
// Vector layout (little-endian):
//   0      2  ItemCount  positions covered: last used position + 1
//   2      4  EqOffs     offset of the last data run's header (H + 6 when
//                        the vector has no items)
//   6      H  the items header, owned by the owner (its per-row data)
//   6 + H     the runs, in position order, covering 0 .. ItemCount - 1:
//     0x80 + n (n 1..127)         a gap of n empty positions
//     n (1..127), x, n items      a normal run of n items of code x (< 0x80)
//     1, x + 0x80, size s, s bytes  one extended item
// A gap longer than 127 is written as 0xFF bytes and one remainder byte; a
// vector never ends with a gap. The address of an item handed out is its
// first byte (normal) or its 16-bit size field (extended).
//
// Addresses are valid only until the next change of the layout: every
// operation that moves bytes bumps Generation(), which item lookups carry so
// that stale addresses can be caught in debug builds. Writing an item's own
// bytes in place moves nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/StringList.h"

namespace xls {

// Faults of the cell store and its memory layer.
class EXLSMMUError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// Positions (columns) a vector may cover: 0 .. XLS_MMU_MAXITEMS - 1.
constexpr int32_t XLS_MMU_MAXITEMS = 16384;
// Rows of one block.
constexpr int32_t XLS_MMU_BLOCKROWS = 256;
// Bytes in front of the items header: ItemCount and EqOffs.
constexpr int32_t XLS_MMU_VECTHDR = 6;
// The largest extended item (its size field is 16-bit).
constexpr int32_t XLS_MMU_MAXEXSIZE = 0xFFFF;

// The vectors of 256 rows in one buffer, back to back in any order (a new
// one goes to the end; a row being filled moves there). An unused block
// costs nothing: the owner keeps null for it.
struct TXLSMMUBlock {
  int32_t MemSize = 0;        // bytes in use in Memory
  uint8_t* Memory = nullptr;  // nullptr when nothing was ever stored
  int32_t AllocSize = 0;      // bytes allocated for Memory
  std::array<int32_t, XLS_MMU_BLOCKROWS> VectorsOffs;  // -1: no vector

  TXLSMMUBlock() { VectorsOffs.fill(-1); }
  ~TXLSMMUBlock();
  TXLSMMUBlock(const TXLSMMUBlock&) = delete;
  TXLSMMUBlock& operator=(const TXLSMMUBlock&) = delete;
};

class TXLSMMUBlockManager;

// A cursor over the runs of one vector. Visiting the positions of a row in
// increasing order costs one pass over its runs.
class TXLSMMUVectorIterator {
public:
  explicit TXLSMMUVectorIterator(const TXLSMMUBlockManager* AOwner) : FOwner(AOwner) {}

  // Points at the first run of AVector (nullptr: no vector).
  void Clear(uint8_t* AVector);
  // True when AItem holds an item (ResItem, ItemXL give it). Inside a gap
  // AItem is moved to the gap's last position and the answer is false.
  bool Find(int32_t& AItem);
  // The first item at or after AItem, which is updated.
  bool FindNext(int32_t& AItem);

  uint8_t* Vector() const { return FVector; }
  uint8_t ItemXL() const { return FItemXL; }
  uint8_t* ResItem() const { return FResItem; }

private:
  void LoadRun();

  const TXLSMMUBlockManager* FOwner;
  uint8_t* FVector = nullptr;
  int32_t FItem = 0;  // offset of the current run from the vector start
  int32_t FEQIndex = -1;
  int32_t FSlotCount = 0;
  bool FIsEmpty = false;
  uint8_t FItemXL = 0;
  uint8_t* FResItem = nullptr;
};

// A scratch form of one vector: its items as (position, offset of the
// item's copy) in position order, the copy being the item's XLate byte and
// its bytes. Edits inside a row explode it here and write it back; the work
// is in proportion to the row's items, not to its width.
class TXLSMMURebuildVector {
public:
  static constexpr int32_t kEmpty = 0x7FFFFFFF;

  explicit TXLSMMURebuildVector(const TXLSMMUBlockManager* AOwner) : FOwner(AOwner) {}
  // Explodes a vector (nullptr: no items).
  TXLSMMURebuildVector(const TXLSMMUBlockManager* AOwner, const uint8_t* AVector);
  void Load(const uint8_t* AVector);

  // False when the position holds nothing.
  bool DeleteItem(int32_t AItem);
  // Deletes positions AItem1..AItem2; answers how many held an item.
  int32_t DeleteItems(int32_t AItem1, int32_t AItem2);
  // Items from AItem on move up by ACount; items pushed past the last
  // position are dropped.
  void InsertEmpty(int32_t AItem, int32_t ACount);
  // A new item (replacing any) with zeroed bytes for the caller.
  void InsertXLateItem(int32_t AItem, uint8_t AXLate);
  void InsertExItem(int32_t AItem, uint8_t AXLate, int32_t ASize);
  // Positions ADestItem, ADestItem + 1, ... take the items from ASrcItem on
  // (ADestItem < ASrcItem); the items they pass over are dropped. Answers
  // the number of items moved.
  int32_t MoveItems(int32_t ASrcItem, int32_t ADestItem);
  // Bytes of the vector the items make, items header included.
  int32_t RequiredMem() const;
  // Writes the runs behind the vector's items header; sets ItemCount and
  // EqOffs. Answers the address of AItem's item (its size field when
  // extended), nullptr when AItem was not written.
  uint8_t* WriteVector(uint8_t* AVector, int32_t AItem);

  int32_t WrittenMem() const { return FWrittenMem; }
  // Positions covered: the last item's position + 1.
  int32_t ItemCount() const { return FItems.empty() ? 0 : FItems.back().Pos + 1; }
  bool HasItem(int32_t AItem) const;

private:
  struct TEntry {
    int32_t Pos;
    int32_t Offs;
  };
  int32_t AddCopy(const uint8_t* ASrc, int32_t ASize);
  std::vector<TEntry>::iterator At(int32_t AItem);
  void Put(int32_t AItem, int32_t AOffs);

  const TXLSMMUBlockManager* FOwner;
  std::vector<uint8_t> FMem;
  std::vector<TEntry> FItems;
  int32_t FWrittenMem = 0;
};

// The items of the current vector of the block manager.
class TXLSMMUVectorManager {
public:
  explicit TXLSMMUVectorManager(TXLSMMUBlockManager* ABlockManager);

  // The current vector, nullptr when it does not exist.
  uint8_t* Vector() const;

  // A new normal item at AItem (replacing any; an item of the same code is
  // answered in place): the address of its bytes, which the caller writes.
  uint8_t* Alloc(int32_t AItem, uint8_t AXLate);
  // A new extended item of ASize zeroed bytes: the address of its size field.
  uint8_t* AllocEx(int32_t AItem, uint8_t AXLate, int32_t ASize);
  void FreeMem(int32_t AItem1, int32_t AItem2);
  void InsertEmpty(int32_t AItem, int32_t ACount);
  void MoveMem(int32_t ASrcItem, int32_t ADestItem);
  uint8_t* GetMem(int32_t AItem, uint8_t& AXLate);
  uint8_t* GetNextMem(int32_t& AItem, uint8_t& AXLate);
  int32_t FirstItem() const;
  int32_t LastItem() const { return ItemCount() - 1; }
  int32_t ItemCount() const;
  int32_t MemorySize() const;
  // Appends an empty vector (the default items header) as the current one.
  uint8_t* New();
  // Checks the current vector; lists it when AList is given. A fault is
  // added to AList, or raised as EXLSMMUError without one.
  bool WalkVector(TStringList* AList);

private:
  TXLSMMUVectorIterator& SyncIterator();
  // The rebuild list, written back over the current vector (removed when it
  // holds no positions). Answers the address of AItem's item.
  uint8_t* WriteBack(int32_t AItem);

  TXLSMMUBlockManager* FBlockManager;
  TXLSMMUVectorIterator FIterator;
  uint32_t FIteratorGen = 0;
};

class TXLSMMUBlockManager {
public:
  TXLSMMUBlockManager();
  ~TXLSMMUBlockManager();
  TXLSMMUBlockManager(const TXLSMMUBlockManager&) = delete;
  TXLSMMUBlockManager& operator=(const TXLSMMUBlockManager&) = delete;

  // The block the operations work on; selecting another one clears the
  // current vector.
  TXLSMMUBlock* Block() const { return FBlock; }
  void SetBlock(TXLSMMUBlock* AValue);
  TXLSMMUVectorManager& VectManager() { return FVectManager; }
  // The current vector index, -1 for none.
  int32_t CurrVectorIndex() const { return FCurrVectorIndex; }

  // Item size by XLate code (0 for codes never set) and the items header.
  void SetXLate(int32_t AIndex, int32_t AValue);
  int32_t XLateSize(uint8_t AXLate) const { return FXLateSize[AXLate]; }
  void SetItemsHeaderSize(int32_t ASize, const uint8_t* ADefaultData, int32_t ADefaultDataSize);
  int32_t ItemsHeaderSize() const { return FItemsHeaderSize; }
  // Changes with every operation that moves bytes.
  uint32_t Generation() const { return FGeneration; }

  uint8_t* AllocMem(int32_t AVector, int32_t AItem, uint8_t AXLate);
  uint8_t* AllocMemEx(int32_t AVector, int32_t AItem, uint8_t AXLate, int32_t ASize);
  uint8_t* GetMem(int32_t AVector, int32_t AItem, uint8_t& AXLate);
  uint8_t* GetNextItem(int32_t& AItem, uint8_t& AXLate);
  uint8_t* GetNextVector(int32_t& AVector);
  uint8_t* GetVector(int32_t AIndex);
  uint8_t* GetItemsHeader(int32_t AVector);
  // Positions the vector AVector covers (its last item's position + 1);
  // -1 when it does not exist. Nothing is made current.
  int32_t VectorItemCount(int32_t AVector) const {
    if (!FBlock || AVector < 0 || AVector >= XLS_MMU_BLOCKROWS) return -1;
    const int32_t offs = FBlock->VectorsOffs[static_cast<size_t>(AVector)];
    return offs < 0 ? -1 : FBlock->Memory[offs] | (FBlock->Memory[offs + 1] << 8);
  }
  uint8_t* NewVector(int32_t AVector);
  // Over the block: lowest and highest vector, lowest first and highest
  // last position; 0x7FFFFFFF / 0x80000002 stay where nothing was found.
  void CalcDimensions(int32_t& AMinVect, int32_t& AMaxVect, int32_t& AMinItem, int32_t& AMaxItem);
  // A copy of the vector's bytes; empty when it does not exist.
  std::vector<uint8_t> CopyVector(int32_t AVector);
  // Frees the vector at AVector; when AData is not nullptr, appends a copy
  // of the vector it points at as AVector.
  void InsertVector(int32_t AVector, const uint8_t* AData);
  // Frees the vector at ADestVector, then moves the source's offset entry
  // there; no bytes move.
  void MoveVector(int32_t ASrcVector, int32_t ADestVector);
  void FreeVector(int32_t AVector);
  void FreeVectors(int32_t AVector1, int32_t AVector2);
  void FreeMem(int32_t AVector, int32_t AItem);
  void FreeMemAll(int32_t AItem1, int32_t AItem2);
  void InsertEmpty(int32_t AVector, int32_t AItem, int32_t ACount);
  void InsertEmptyAll(int32_t AItem, int32_t ACount);
  void MoveMem(int32_t AVector, int32_t ASrcItem, int32_t ADestItem);
  void MoveMemAll(int32_t ASrcItem, int32_t ADestItem);
  int32_t _VectorItemsCount();
  // Shrinks the current block's buffer to its content.
  void Trim();
  // Makes room for ASize bytes in the current block's buffer (a hint for
  // what is coming; never shrinks).
  void ReserveMem(int32_t ASize) { Reserve(ASize); }
  // Checks (and lists, when AList is given) every vector and the tiling of
  // the block's buffer; ABlockOffs is the block's first row.
  bool WalkVectors(TStringList* AList, int32_t ABlockOffs);

  // ---- Appending at a vector's end (a reader filling a row left to right).
  // Every append to a vector's end leaves a cursor on that vector, stamped
  // with the generation the append left behind. Any other change of the
  // layout moves the generation on and selecting another block drops the
  // cursor, so while it holds, the vector's offset, size and item count
  // are known without a lookup.
  // True when an item at AItem of AVector in the current block can go
  // through Append.
  bool CanAppend(int32_t AVector, int32_t AItem) const {
    return FAppend.Gen == FGeneration && FAppend.Vector == AVector && AItem >= FAppend.Count;
  }
  // A new normal item behind the vector's last one (after CanAppend only):
  // the address of its bytes, which the caller writes. The bytes written
  // are those Alloc writes. In line for the next position of a vector that
  // ends the buffer, with room behind it: a reader's cells one by one.
  uint8_t* Append(int32_t AItem, uint8_t AXLate) {
    TXLSMMUBlock& b = *FBlock;
    if (AItem != FAppend.Count || AItem == 0 || AItem >= XLS_MMU_MAXITEMS || (AXLate & 0x80) ||
        FAppend.Offs + FAppend.Size != b.MemSize)
      return AppendAny(AItem, AXLate);
    uint8_t* v = b.Memory + FAppend.Offs;
    uint8_t* run = v + LoadLE32(v + 2);
    const int32_t size = FXLateSize[AXLate];
    const bool join = run[0] < 127 && run[1] == AXLate;
    const int32_t add = join ? size : 2 + size;
    if (b.MemSize + add > b.AllocSize) return AppendAny(AItem, AXLate);
    return WriteAppended(v, v + FAppend.Size, join ? run : nullptr, AItem, AXLate, add);
  }

  // Bytes of a vector (its memory size).
  int32_t VectorSize(const uint8_t* AVector) const;
  // Bytes of the run at ARun.
  int32_t RunSize(const uint8_t* ARun) const {
    const uint8_t c = ARun[0];
    if (c & 0x80) return 1;
    const uint8_t x = ARun[1];
    if (x & 0x80) return 4 + LoadLE16(ARun + 2);
    return 2 + c * FXLateSize[x];
  }

private:
  friend class TXLSMMUVectorManager;

  // Makes AIndex current (it need not exist).
  void SetCurrent(int32_t AIndex);
  // Replaces AOldLen bytes at offset AAt of the current vector by ANewLen
  // bytes (left undefined), moving what follows; answers the vector.
  uint8_t* Splice(int32_t AAt, int32_t AOldLen, int32_t ANewLen);
  // Appends ASize bytes as the current vector (which must not exist).
  uint8_t* AppendVector(int32_t ASize);
  // Removes the current vector's bytes; no vector is current afterwards.
  void RemoveVector();
  void Reserve(int64_t ASize);
  // 0 is never a generation: it marks detached copies of items.
  void Touch() {
    if (++FGeneration == 0) FGeneration = 1;
  }
  // The end of an append: the item AItem written at AP, the end of the
  // cursor's vector AVector (after the gap before it), as one more of the
  // last run AJoinRun or, without one, as a new run; AAdd bytes in all,
  // room for them made. Answers the address of the item's bytes.
  uint8_t* WriteAppended(uint8_t* AVector, uint8_t* AP, uint8_t* AJoinRun, int32_t AItem, uint8_t AXLate,
                         int32_t AAdd) {
    FBlock->MemSize += AAdd;
    if (AJoinRun) {
      ++AJoinRun[0];
    } else {
      StoreLE32(AVector + 2, static_cast<uint32_t>(AP - AVector));
      AP[0] = 1;
      AP[1] = AXLate;
      AP += 2;
    }
    StoreLE16(AVector, static_cast<uint16_t>(AItem + 1));
    FAppend.Count = AItem + 1;
    FAppend.Size += AAdd;
    Touch();
    FAppend.Gen = FGeneration;
    return AP;
  }
  // Append for any position behind the vector's last item.
  uint8_t* AppendAny(int32_t AItem, uint8_t AXLate);
  // Leaves the append cursor on the current vector, just appended to.
  void NoteAppend(uint8_t* AVector);
  // Moves the cursor's vector behind every other one in the buffer, so that
  // the appends to come move no other vector's bytes or offset.
  void MoveCursorVectorToEnd();

  // The append cursor (see CanAppend). Gen 0: none.
  struct TAppendCursor {
    uint32_t Gen = 0;
    int32_t Vector = -1;
    int32_t Offs = 0;   // the vector's offset in the block
    int32_t Size = 0;   // its bytes
    int32_t Count = 0;  // its ItemCount
  };

  TXLSMMUBlock* FBlock = nullptr;
  TXLSMMUVectorManager FVectManager;
  int32_t FCurrVectorIndex = -1;
  std::array<int32_t, 256> FXLateSize{};
  int32_t FItemsHeaderSize = 0;
  std::vector<uint8_t> FDefaultHeader;
  uint32_t FGeneration = 1;
  TXLSMMURebuildVector FRebuild;
  TAppendCursor FAppend;
  std::vector<uint8_t> FMoveBuffer;  // a vector on its way to the end
};

// The iterator's steps are here, in line: a program reading a sheet looks up
// every cell of a row in turn, and a step is a few loads.

inline void TXLSMMUVectorIterator::Clear(uint8_t* AVector) {
  FVector = AVector;
  FResItem = nullptr;
  FItem = 0;
  if (!AVector || LoadLE16(AVector) == 0) {
    FEQIndex = -1;
    FSlotCount = 0;
    FIsEmpty = false;
    FItemXL = 0;
    return;
  }
  FItem = XLS_MMU_VECTHDR + FOwner->ItemsHeaderSize();
  FEQIndex = 0;
  LoadRun();
}

inline void TXLSMMUVectorIterator::LoadRun() {
  const uint8_t* p = FVector + FItem;
  FSlotCount = p[0] & 0x7F;
  FIsEmpty = (p[0] & 0x80) != 0;
  FItemXL = FIsEmpty ? 0 : p[1];
}

inline bool TXLSMMUVectorIterator::Find(int32_t& AItem) {
  if (!FVector || AItem < 0 || AItem >= LoadLE16(FVector)) return false;
  if (AItem < FEQIndex || FEQIndex < 0) Clear(FVector);
  while (AItem >= FEQIndex + FSlotCount) {
    FItem += FIsEmpty ? 1 : FOwner->RunSize(FVector + FItem);
    FEQIndex += FSlotCount;
    LoadRun();
  }
  if (FIsEmpty) {
    AItem = FEQIndex + FSlotCount - 1;
    return false;
  }
  uint8_t* p = FVector + FItem + 2;
  if (!(FItemXL & 0x80)) p += static_cast<size_t>(AItem - FEQIndex) * FOwner->XLateSize(FItemXL);
  FResItem = p;
  return true;
}

}  // namespace xls
