#pragma once
// The memory of the schema models' elements. A model read from a part is
// mostly small elements (a drawing anchor is some sixty), each allocated
// when its start tag is read and all freed together with the tree; the
// general allocator spent more time on them than the reading itself. The
// pool hands out blocks of a few size classes (multiples of 16 bytes) from
// large chunks, and a freed block is the next one of its class handed out.
//
// Threads: a book may be read on one thread and freed on another (the
// wizard reads on a thread of its own). Each thread keeps its freed blocks
// in lists of its own, without locking; a list that grows past two batches
// gives a batch to a depot shared by all threads, where a thread whose list
// is empty takes one before it cuts a new chunk, and a thread that ends
// gives all it holds to the depot. So the chunks never exceed the peak of
// blocks in use plus what the threads' lists hold (at most two batches per
// class and thread). Chunks are kept for the process's life.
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
  // and its size class: 0 for a block of the general allocator, which Free
  // returns to it.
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
