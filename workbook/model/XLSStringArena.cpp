/*
 * Entries come from one of two sources. A small one is taken from the free list of its size class
 * or, when that list is empty, cut at the cursor of the current block. A large one is allocated
 * singly and linked into a list, its header directly in front of the bytes handed out. Small
 * entries carry no header, so Free finds the class from the size it is given, which must be the
 * size asked of Allocate.
 */
#include "workbook/model/XLSStringArena.h"

#include <cstring>
#include <new>

#include "workbook/core/XpgElementPool.h"

namespace xls {

TXLSStringArena::~TXLSStringArena() { Clear(); }

// Allocate and Free both decide by this, so the pool's answer must not change while an entry
// lives.
bool TXLSStringArena::IsLarge(size_t ASize) { return ASize > kMaxSmall || !TXpgElementPool::Enabled(); }

void TXLSStringArena::NewBlock(size_t ABytes) {
  if (ABytes >= kReserveAtLeast) {
    // Room in the vector is made before the cursor moves, so a failed allocation leaves the
    // current block in use.
    FReserved.reserve(FReserved.size() + 1);
    TLargeBuffer block(ABytes);
    FCursor = reinterpret_cast<std::byte*>(block.Data());
    FReserved.push_back(std::move(block));
  } else {
    std::unique_ptr<std::byte[]> block(new std::byte[ABytes]);  // not zeroed
    FBlocks.reserve(FBlocks.size() + 1);
    FCursor = block.get();
    FBlocks.push_back(std::move(block));
  }
  FEnd = FCursor + ABytes;
  FHeld += ABytes;
}

void* TXLSStringArena::Cut(size_t ABytes) {
  if (static_cast<size_t>(FEnd - FCursor) < ABytes) {
    // The rest of the current block (less than one large entry) stays unused.
    NewBlock(FNextBlock);
    // Doubled only once the block exists: 4096, 8192 and so on, reaching kMaxBlock after eight
    // doublings.
    if (FNextBlock < kMaxBlock) FNextBlock *= 2;
  }
  void* at = FCursor;
  FCursor += ABytes;
  FCut += ABytes;
  return at;
}

void TXLSStringArena::Reserve(size_t ABytes) {
  // Without the pool every entry comes from the general allocator.
  if (!TXpgElementPool::Enabled() || ABytes < kReserveAtLeast) return;
  if (static_cast<size_t>(FEnd - FCursor) >= ABytes) return;
  NewBlock(ABytes);
}

void* TXLSStringArena::Allocate(size_t ASize) {
  if (IsLarge(ASize)) {
    if (ASize > SIZE_MAX - sizeof(TLarge)) throw std::bad_alloc();
    auto* large = static_cast<TLarge*>(::operator new(sizeof(TLarge) + ASize));
    *large = TLarge{nullptr, FLarge, ASize, 0};
    if (FLarge != nullptr) FLarge->Prev = large;
    FLarge = large;
    FHeld += sizeof(TLarge) + ASize;
    return large + 1;
  }
  // 13 bytes give class 2, a cut of 16; 512 give class 64, the last list of FFree.
  const size_t cls = ClassOf(ASize == 0 ? 1 : ASize);
  if (void* head = FFree[cls]; head != nullptr) {
    void* next;
    std::memcpy(&next, head, sizeof next);
    FFree[cls] = next;
    FFreeBytes -= cls * kGranule;
    return head;
  }
  return Cut(cls * kGranule);
}

void TXLSStringArena::Free(void* ABlock, size_t ASize) noexcept {
  if (ABlock == nullptr) return;
  if (IsLarge(ASize)) {
    TLarge* large = static_cast<TLarge*>(ABlock) - 1;
    if (large->Prev != nullptr) large->Prev->Next = large->Next;
    else FLarge = large->Next;
    if (large->Next != nullptr) large->Next->Prev = large->Prev;
    FHeld -= sizeof(TLarge) + large->Size;
    ::operator delete(large);
    return;
  }
  const size_t cls = ClassOf(ASize == 0 ? 1 : ASize);
  // The link overwrites the entry's first bytes; even the smallest class, 8 bytes, has room for a
  // pointer.
  std::memcpy(ABlock, &FFree[cls], sizeof(void*));
  FFree[cls] = ABlock;
  FFreeBytes += cls * kGranule;
}

void TXLSStringArena::Clear() noexcept {
  while (FLarge != nullptr) {
    TLarge* next = FLarge->Next;
    ::operator delete(FLarge);
    FLarge = next;
  }
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FReserved.clear();
  FReserved.shrink_to_fit();
  FCursor = FEnd = nullptr;
  FNextBlock = kFirstBlock;
  FFree.fill(nullptr);
  FHeld = 0;
  FFreeBytes = 0;
  FCut = 0;
}

}  // namespace xls
