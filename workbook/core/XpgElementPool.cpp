#include "workbook/core/XpgElementPool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace xls {

namespace {

constexpr size_t kClasses = TXpgElementPool::kMaxBlock / TXpgElementPool::kGranule + 1;
// A free block; the first block of a batch also links the batches of the
// depot and holds the batch's length.
struct TSlot {
  TSlot* Next;
  TSlot* NextBatch;
  size_t Count;
};
// The smallest class holds a batch's head.
constexpr unsigned kMinClass = (sizeof(TSlot) + TXpgElementPool::kGranule - 1) / TXpgElementPool::kGranule;
constexpr size_t kChunkBytes = 64 * 1024;

constexpr size_t BlockSize(unsigned AClass) { return AClass * TXpgElementPool::kGranule; }
// About 16 KB of blocks move between a thread and the depot at once.
constexpr size_t BatchCount(unsigned AClass) { return std::max<size_t>(16, 16 * 1024 / BlockSize(AClass)); }

// The batches given up by the threads, per class. Never destroyed: a book
// held by a static object may be freed after every other object.
struct TDepot {
  std::mutex Lock;
  TSlot* Batches[kClasses] = {};
  std::atomic<int64_t> ChunkBytes{0};
};
TDepot& Depot() {
  static TDepot* depot = new TDepot;
  return *depot;
}

// A thread's free blocks, per class. Trivially destructible, so that a block
// freed while the thread's objects are destroyed still finds it (Retired:
// from then on blocks go to and come from the depot one by one).
struct TThreadCache {
  TSlot* Head[kClasses];
  size_t Count[kClasses];
  bool Armed;
  bool Retired;
};
thread_local constinit TThreadCache tCache{};

// Gives the thread's blocks to the depot when the thread ends.
struct TCacheRetirer {
  bool Armed = false;
  ~TCacheRetirer() {
    TThreadCache& cache = tCache;
    std::lock_guard lock(Depot().Lock);
    for (unsigned c = kMinClass; c < kClasses; ++c) {
      if (!cache.Head[c]) continue;
      cache.Head[c]->NextBatch = Depot().Batches[c];
      cache.Head[c]->Count = cache.Count[c];
      Depot().Batches[c] = cache.Head[c];
      cache.Head[c] = nullptr;
      cache.Count[c] = 0;
    }
    cache.Retired = true;
  }
};
thread_local TCacheRetirer tRetirer;

void Arm(TThreadCache& ACache) {
  tRetirer.Armed = true;  // constructs it, so that it runs at the thread's end
  ACache.Armed = true;
}

// A new chunk cut into blocks of AClass, linked; its length in ACount.
// Called with the depot locked (the chunk comes from the general allocator).
TSlot* CutChunk(unsigned AClass, size_t& ACount) {
  const size_t size = BlockSize(AClass);
  const size_t count = kChunkBytes / size;
  auto* chunk = static_cast<std::byte*>(::operator new(count * size));
  Depot().ChunkBytes.fetch_add(static_cast<int64_t>(count * size), std::memory_order_relaxed);
  TSlot* head = nullptr;
  for (size_t i = count; i-- > 0;) {
    auto* slot = reinterpret_cast<TSlot*>(chunk + i * size);
    slot->Next = head;
    head = slot;
  }
  ACount = count;
  return head;
}

// The thread's list of AClass is empty: a batch of the depot, else a new
// chunk, becomes the list (or, once the thread is ending, one block is
// taken apart).
TSlot* Refill(TThreadCache& ACache, unsigned AClass) {
  if (!ACache.Armed && !ACache.Retired) Arm(ACache);
  TDepot& depot = Depot();
  std::lock_guard lock(depot.Lock);
  TSlot* batch = depot.Batches[AClass];
  size_t count = 0;
  if (batch) {
    depot.Batches[AClass] = batch->NextBatch;
    count = batch->Count;
  } else {
    batch = CutChunk(AClass, count);
  }
  TSlot* block = batch;
  TSlot* rest = batch->Next;
  if (ACache.Retired) {
    if (rest) {
      rest->NextBatch = depot.Batches[AClass];
      rest->Count = count - 1;
      depot.Batches[AClass] = rest;
    }
  } else {
    ACache.Head[AClass] = rest;
    ACache.Count[AClass] = count - 1;
  }
  return block;
}

// The thread's list of AClass holds two batches: the first goes to the depot.
void GiveBatch(TThreadCache& ACache, unsigned AClass) {
  const size_t count = BatchCount(AClass);
  TSlot* first = ACache.Head[AClass];
  TSlot* last = first;
  for (size_t i = 1; i < count; ++i) last = last->Next;
  ACache.Head[AClass] = last->Next;
  ACache.Count[AClass] -= count;
  last->Next = nullptr;
  first->Count = count;
  TDepot& depot = Depot();
  std::lock_guard lock(depot.Lock);
  first->NextBatch = depot.Batches[AClass];
  depot.Batches[AClass] = first;
}

}  // namespace

void* TXpgElementPool::Allocate(size_t ASize, uint8_t& AClass) {
  if (!Enabled() || ASize > kMaxBlock) {
    AClass = 0;
    return ::operator new(ASize);
  }
  const auto c = std::max(kMinClass, static_cast<unsigned>((ASize + kGranule - 1) / kGranule));
  TThreadCache& cache = tCache;
  TSlot* block = cache.Head[c];
  if (block) [[likely]] {
    cache.Head[c] = block->Next;
    --cache.Count[c];
  } else {
    block = Refill(cache, c);
  }
  AClass = static_cast<uint8_t>(c);
  return block;
}

int64_t TXpgElementPool::ChunkBytes() {
  return Depot().ChunkBytes.load(std::memory_order_relaxed);
}

void TXpgElementPool::Free(void* ABlock, uint8_t AClass) noexcept {
  if (AClass == 0) {
    ::operator delete(ABlock);
    return;
  }
  auto* slot = static_cast<TSlot*>(ABlock);
  TThreadCache& cache = tCache;
  if (cache.Retired) [[unlikely]] {
    TDepot& depot = Depot();
    std::lock_guard lock(depot.Lock);
    slot->Next = nullptr;
    slot->Count = 1;
    slot->NextBatch = depot.Batches[AClass];
    depot.Batches[AClass] = slot;
    return;
  }
  if (!cache.Armed) [[unlikely]]
    Arm(cache);
  slot->Next = cache.Head[AClass];
  cache.Head[AClass] = slot;
  if (++cache.Count[AClass] >= 2 * BatchCount(AClass)) [[unlikely]]
    GiveBatch(cache, AClass);
}

}  // namespace xls
