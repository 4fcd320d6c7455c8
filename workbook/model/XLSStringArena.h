#pragma once
// The memory of the shared-string table's entries. A workbook read from a
// file brings its texts all at once and drops them all at once, millions in
// a large book: one call of the general allocator for each entry and one
// more to free it took a third of the time of reading such a book, and its
// per-block overhead was a good part of the entry. The arena cuts entries
// one after the other from large blocks and frees the blocks together.
//
// An entry freed while the book is edited goes on the list of its size
// (rounded up to kGranule bytes) and is handed out again for the next entry
// of that size, so that adding and dropping texts in turn does not grow the
// arena. Entries larger than kMaxSmall come from the general allocator, one
// by one, and go back to it when freed; Clear frees them too. Under
// AddressSanitizer (as for the element pool) every entry does, so that the
// sanitizer sees each entry's lifetime.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/LargeBuffer.h"

namespace xls {

class TXLSStringArena {
public:
  static constexpr size_t kGranule = 8;
  static constexpr size_t kMaxSmall = 512;
  // The first block; each next one is twice as large, up to kMaxBlock.
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kMaxBlock = size_t{1} << 20;

  TXLSStringArena() = default;
  ~TXLSStringArena();
  TXLSStringArena(const TXLSStringArena&) = delete;
  TXLSStringArena& operator=(const TXLSStringArena&) = delete;

  // At least ASize bytes (ASize > 0), aligned to kGranule. Raises
  // std::bad_alloc when memory runs out, holding nothing new.
  void* Allocate(size_t ASize);
  // Gives back a block of Allocate; ASize as it was asked for.
  void Free(void* ABlock, size_t ASize) noexcept;
  // Frees everything at once: every block handed out is gone.
  void Clear() noexcept;
  // Makes room for ABytes of entries to come in one block of fresh memory
  // (huge pages, no pass over it before the entries fill it), when that is
  // at least kReserveAtLeast and the current block lacks it; what remains
  // of the current block stays unused. Memory never touched costs nothing,
  // so a generous guess is cheap. Raises std::bad_alloc holding nothing new.
  void Reserve(size_t ABytes);
  static constexpr size_t kReserveAtLeast = size_t{4} << 20;

  // The bytes held from the general allocator: the blocks and the large
  // entries (for measurements and tests).
  size_t HeldBytes() const { return FHeld; }
  // The bytes of the entries on the lists of freed ones.
  size_t FreeListBytes() const { return FFreeBytes; }
  // The bytes cut from the blocks for entries so far (freed ones among them).
  size_t CutBytes() const { return FCut; }

private:
  // What lies in front of a large entry: its neighbours on the list of
  // large entries, which Clear walks.
  struct TLarge {
    TLarge* Prev;
    TLarge* Next;
    size_t Size;
    size_t Pad;  // keeps the entry after it on a 16-byte boundary
  };
  static size_t ClassOf(size_t ASize) { return (ASize + kGranule - 1) / kGranule; }
  static bool IsLarge(size_t ASize);
  void* Cut(size_t ABytes);
  // A new current block of ABytes.
  void NewBlock(size_t ABytes);

  std::vector<std::unique_ptr<std::byte[]>> FBlocks;
  std::vector<TLargeBuffer> FReserved;  // the blocks of Reserve
  std::byte* FCursor = nullptr;
  std::byte* FEnd = nullptr;
  size_t FNextBlock = kFirstBlock;
  // The freed small entries of each size class, linked through their first
  // bytes.
  std::array<void*, kMaxSmall / kGranule + 1> FFree{};
  TLarge* FLarge = nullptr;
  size_t FHeld = 0;
  size_t FFreeBytes = 0;
  size_t FCut = 0;
};

}  // namespace xls
