#include "workbook/core/XpgElementPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

namespace xls {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// Chunks are cut from the general allocator this many at a time, so that
// each can start at a multiple of its size (a block finds its chunk's head
// by its address) at the cost of one chunk's bytes per group.
constexpr size_t kGroupChunks = 16;

// The head of a chunk. Live counts the blocks handed out and not yet freed,
// plus kCurrent while a thread still cuts blocks from the chunk: the thread
// counts those it hands out by itself and adds them (less kCurrent) when it
// moves on, so that a block costs no shared write until it is freed, and
// whoever brings Live to 0 (the last free, or the thread moving on) makes
// the chunk empty. No chunk holds kCurrent blocks.
struct TChunkHead {
  std::atomic<int64_t> Live{0};
  TChunkHead* NextEmpty = nullptr;
};
constexpr int64_t kCurrent = int64_t{1} << 40;
constexpr size_t kHeadBytes = (sizeof(TChunkHead) + TXpgElementPool::kGranule - 1) / TXpgElementPool::kGranule *
                              TXpgElementPool::kGranule;
static_assert(kHeadBytes + TXpgElementPool::kMaxBlock <= kChunkBytes);

TChunkHead* ChunkOf(void* ABlock) {
  return reinterpret_cast<TChunkHead*>(reinterpret_cast<uintptr_t>(ABlock) & ~uintptr_t{kChunkBytes - 1});
}

// The chunks whose blocks are all free, and the chunks cut and not yet
// used. Never destroyed: a book held by a static object may be freed after
// every other object.
struct TDepot {
  std::mutex Lock;
  TChunkHead* Empty = nullptr;
  std::atomic<int64_t> ChunkBytes{0};
};
TDepot& Depot() {
  // Process-wide on purpose: the chunks serve every workbook of the
  // process, as the general allocator's memory does.
  static TDepot* depot = new TDepot;
  return *depot;
}

void PushEmpty(TChunkHead* AChunk) {
  TDepot& depot = Depot();
  std::lock_guard lock(depot.Lock);
  AChunk->NextEmpty = depot.Empty;
  depot.Empty = AChunk;
}

// An empty chunk of the depot, else a new group's first (the others go to
// the depot), marked as a thread's current chunk.
TChunkHead* TakeEmpty() {
  TDepot& depot = Depot();
  std::lock_guard lock(depot.Lock);
  if (!depot.Empty) {
    const size_t bytes = (kGroupChunks + 1) * kChunkBytes;
    const auto start = reinterpret_cast<uintptr_t>(::operator new(bytes));
    depot.ChunkBytes.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
    const uintptr_t first = (start + kChunkBytes - 1) & ~uintptr_t{kChunkBytes - 1};
    for (size_t i = kGroupChunks; i-- > 0;) {
      auto* chunk = ::new (reinterpret_cast<void*>(first + i * kChunkBytes)) TChunkHead;
      chunk->NextEmpty = depot.Empty;
      depot.Empty = chunk;
    }
  }
  TChunkHead* chunk = depot.Empty;
  depot.Empty = chunk->NextEmpty;
  chunk->NextEmpty = nullptr;
  chunk->Live.store(kCurrent, std::memory_order_relaxed);
  return chunk;
}

// The chunk a thread cuts its blocks from, in order, and how many it cut.
// Trivially destructible, so that a block allocated while the thread's
// objects are destroyed still finds it (Retired: from then on blocks come
// from the general allocator).
struct TThreadCache {
  TChunkHead* Chunk;
  std::byte* Next;
  std::byte* End;
  int64_t Handed;
  bool Armed;
  bool Retired;
};
// Process-wide on purpose: each thread's own, as an allocator's caches are.
thread_local constinit TThreadCache tCache{};

// The thread no longer cuts from its chunk: the chunk counts the blocks
// handed out, and is empty at once if all of them were freed.
// Whether it is.
bool LeaveChunk(TThreadCache& ACache) {
  TChunkHead* chunk = ACache.Chunk;
  ACache.Chunk = nullptr;
  ACache.Next = ACache.End = nullptr;
  const int64_t delta = ACache.Handed - kCurrent;
  ACache.Handed = 0;
  return chunk->Live.fetch_add(delta, std::memory_order_acq_rel) + delta == 0;
}

void UseChunk(TThreadCache& ACache, TChunkHead* AChunk) {
  AChunk->Live.store(kCurrent, std::memory_order_relaxed);
  ACache.Chunk = AChunk;
  ACache.Next = reinterpret_cast<std::byte*>(AChunk) + kHeadBytes;
  ACache.End = reinterpret_cast<std::byte*>(AChunk) + kChunkBytes;
  ACache.Handed = 0;
}

// Leaves the thread's chunk when the thread ends.
struct TCacheRetirer {
  bool Armed = false;
  ~TCacheRetirer() {
    TThreadCache& cache = tCache;
    cache.Retired = true;
    if (!cache.Chunk) return;
    TChunkHead* chunk = cache.Chunk;
    if (LeaveChunk(cache)) PushEmpty(chunk);
  }
};
// Process-wide on purpose: one per thread, with the cache it retires.
thread_local TCacheRetirer tRetirer;

// The thread's chunk has no room for ASize bytes: the thread moves on to an
// empty chunk (its own again if all its blocks were freed) and cuts the
// block there; nullptr once the thread is ending.
void* Refill(TThreadCache& ACache, size_t ASize) {
  if (ACache.Retired) return nullptr;
  if (!ACache.Armed) {
    tRetirer.Armed = true;  // constructs it, so that it runs at the thread's end
    ACache.Armed = true;
  }
  TChunkHead* chunk = ACache.Chunk;
  if (chunk && !LeaveChunk(ACache)) chunk = nullptr;
  UseChunk(ACache, chunk ? chunk : TakeEmpty());
  void* block = ACache.Next;
  ACache.Next += ASize;
  ++ACache.Handed;
  return block;
}

}  // namespace

void* TXpgElementPool::Allocate(size_t ASize, uint8_t& AClass) {
  if (!Enabled() || ASize > kMaxBlock) {
    AClass = 0;
    return ::operator new(ASize);
  }
  const auto c = std::max(1u, static_cast<unsigned>((ASize + kGranule - 1) / kGranule));
  const size_t size = c * kGranule;
  TThreadCache& cache = tCache;
  void* block;
  if (static_cast<size_t>(cache.End - cache.Next) >= size) [[likely]] {
    block = cache.Next;
    cache.Next += size;
    ++cache.Handed;
  } else {
    block = Refill(cache, size);
    if (!block) {
      AClass = 0;
      return ::operator new(ASize);
    }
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
  TChunkHead* chunk = ChunkOf(ABlock);
  if (chunk->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) PushEmpty(chunk);
}

}  // namespace xls
