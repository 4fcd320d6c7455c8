#pragma once
// The memory of the schema models' elements. A model read from a part is
// mostly small elements (a drawing anchor is some sixty), each allocated
// when its start tag is read and all freed together with the tree; the
// general allocator spent more time on them than the reading itself. The
// pool cuts blocks (multiples of 16 bytes, of any size up to kMaxBlock)
// one after the other from a 64 KB chunk, so that a tree lies in memory in
// the order it was read, which is the order in which writing walks it. A
// freed block is not handed out again by itself: a chunk whose blocks are
// all freed is cut again from its start. Handing freed blocks out one by
// one (the last freed first) scattered the next tree over the memory of
// the one before, and a write walking it missed the cache at nearly every
// element: writes ran at half the speed of the general allocator's.
//
// So the chunks hold the blocks in use and the freed blocks of every chunk
// that still has a block in use; a tree freed whole gives all its chunks
// back but the one it shares with the tree read after it. Chunks are kept
// for the process's life.
//
// Threads: a book may be read on one thread and freed on another (the
// wizard reads on a thread of its own). Each thread cuts from a chunk of
// its own without locking; a free counts down its chunk's blocks in use
// (atomically), and the empty chunks wait in a depot shared by all threads
// (locked once per chunk). A thread that ends leaves its chunk.
//
// Under AddressSanitizer every block comes from the general allocator, so
// that the sanitizer sees each element's lifetime.

#include <cstddef>
#include <cstdint>

namespace xls {

class TXpgElementPool {
public:
  // The largest block the pool hands out; a larger one comes from the
  // general allocator.
  static constexpr size_t kMaxBlock = 1008;
  static constexpr size_t kGranule = 16;

  // A block of at least ASize bytes (aligned as the general allocator's)
  // and its size class (its size in granules): 0 for a block of the general
  // allocator, which Free returns to it.
  static void* Allocate(size_t ASize, uint8_t& AClass);
  static void Free(void* ABlock, uint8_t AClass) noexcept;
  // The bytes of all chunks cut so far, by every thread: what the pool holds
  // from the general allocator (for measurements and tests).
  static int64_t ChunkBytes();
  // Whether blocks come from the pool in this build.
  static constexpr bool Enabled() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
  }
};

}  // namespace xls
