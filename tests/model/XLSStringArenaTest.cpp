#include "workbook/model/XLSStringArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "workbook/core/XpgElementPool.h"

namespace xls {
namespace {

struct TBlock {
  uint8_t* At;
  size_t Size;
  uint8_t Fill;
};

// Every block handed out is aligned, writable over its whole size and
// overlaps no other; what is written stays until the block is freed.
TEST(XLSStringArena, BlocksAreDistinctAndKeepTheirBytes) {
  TXLSStringArena arena;
  std::vector<TBlock> blocks;
  const size_t sizes[] = {1, 7, 8, 9, 16, 17, 100, TXLSStringArena::kMaxSmall - 1, TXLSStringArena::kMaxSmall,
                          TXLSStringArena::kMaxSmall + 1, 5000, 70000};
  for (int round = 0; round < 300; ++round)
    for (size_t size : sizes) {
      auto* at = static_cast<uint8_t*>(arena.Allocate(size));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % TXLSStringArena::kGranule, 0u) << size;
      const auto fill = static_cast<uint8_t>(blocks.size() * 31 + 1);
      std::memset(at, fill, size);
      blocks.push_back({at, size, fill});
    }
  std::vector<TBlock> byAddress = blocks;
  std::sort(byAddress.begin(), byAddress.end(), [](const TBlock& a, const TBlock& b) { return a.At < b.At; });
  for (size_t i = 1; i < byAddress.size(); ++i)
    ASSERT_LE(byAddress[i - 1].At + byAddress[i - 1].Size, byAddress[i].At);
  for (const TBlock& b : blocks)
    ASSERT_TRUE(std::all_of(b.At, b.At + b.Size, [&](uint8_t c) { return c == b.Fill; }));
  EXPECT_GT(arena.HeldBytes(), 0u);
  // Freeing every other block leaves the others untouched (a freed block's
  // first bytes link it into its list).
  for (size_t i = 0; i < blocks.size(); i += 2) arena.Free(blocks[i].At, blocks[i].Size);
  for (size_t i = 1; i < blocks.size(); i += 2)
    ASSERT_TRUE(std::all_of(blocks[i].At, blocks[i].At + blocks[i].Size, [&](uint8_t c) { return c == blocks[i].Fill; }));
  arena.Clear();
  EXPECT_EQ(arena.HeldBytes(), 0u);
  EXPECT_EQ(arena.FreeListBytes(), 0u);
  // Usable again after Clear.
  std::memset(arena.Allocate(40), 0, 40);
  arena.Free(nullptr, 40);
}

// A freed block comes back for the next block of its size class, not for
// another class, and a large one goes back to the general allocator.
TEST(XLSStringArena, FreedBlocksAreReusedBySize) {
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "every block comes from the general allocator in this build";
  TXLSStringArena arena;
  void* a = arena.Allocate(13);  // class of 16 bytes
  void* b = arena.Allocate(16);
  arena.Free(a, 13);
  EXPECT_EQ(arena.FreeListBytes(), 16u);
  void* c = arena.Allocate(24);  // another class: not a
  EXPECT_NE(c, a);
  EXPECT_EQ(arena.Allocate(9), a);  // same class
  EXPECT_EQ(arena.FreeListBytes(), 0u);
  arena.Free(b, 16);
  arena.Free(a, 9);
  EXPECT_EQ(arena.Allocate(15), a);  // the last freed first
  EXPECT_EQ(arena.Allocate(16), b);
  const size_t held = arena.HeldBytes();
  void* large = arena.Allocate(100000);
  EXPECT_GE(arena.HeldBytes(), held + 100000);
  arena.Free(large, 100000);
  EXPECT_EQ(arena.HeldBytes(), held);
}

// Room made ahead is one block that the next entries fill; room asked for
// below the threshold, or that the current block has, makes nothing.
TEST(XLSStringArena, ReserveMakesOneBlockForTheEntriesToCome) {
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "every block comes from the general allocator in this build";
  TXLSStringArena arena;
  arena.Allocate(16);
  const size_t small = arena.HeldBytes();
  arena.Reserve(TXLSStringArena::kReserveAtLeast - 1);
  EXPECT_EQ(arena.HeldBytes(), small);
  const size_t room = TXLSStringArena::kReserveAtLeast * 2;
  arena.Reserve(room);
  const size_t held = arena.HeldBytes();
  EXPECT_EQ(held, small + room);
  arena.Reserve(room / 2);
  EXPECT_EQ(arena.HeldBytes(), held);
  std::vector<uint8_t*> entries;
  for (size_t used = 0; used + 24 <= room; used += 24) {
    auto* at = static_cast<uint8_t*>(arena.Allocate(20));
    std::memset(at, static_cast<int>(entries.size() % 251), 20);
    entries.push_back(at);
  }
  EXPECT_EQ(arena.HeldBytes(), held) << "the entries fit in the room made";
  EXPECT_EQ(arena.CutBytes(), 16 + 24 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(entries[i][0], i % 251) << i;
    ASSERT_EQ(entries[i][19], i % 251) << i;
  }
  arena.Allocate(20);
  EXPECT_GT(arena.HeldBytes(), held) << "past the room, a block of the usual size";
  arena.Clear();
  EXPECT_EQ(arena.HeldBytes(), 0u);
  EXPECT_EQ(arena.CutBytes(), 0u);
  arena.Reserve(room);
  EXPECT_EQ(arena.HeldBytes(), room);
}

// Adding and dropping entries in turn, as editing does, keeps the memory
// near what the live entries need instead of growing with every round.
TEST(XLSStringArena, MemoryStaysBoundedUnderChurn) {
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "every block comes from the general allocator in this build";
  TXLSStringArena arena;
  std::mt19937 rng(7);
  std::vector<std::pair<void*, size_t>> live;
  size_t heldAfterWarmUp = 0;
  for (int round = 0; round < 200000; ++round) {
    if (live.size() < 2000 + rng() % 100) {
      const size_t size = 1 + rng() % (rng() % 50 == 0 ? 3000 : 120);
      live.emplace_back(arena.Allocate(size), size);
    } else {
      const size_t i = rng() % live.size();
      arena.Free(live[i].first, live[i].second);
      live[i] = live.back();
      live.pop_back();
    }
    if (round == 20000) heldAfterWarmUp = arena.HeldBytes();
  }
  // The live set keeps about the same size throughout: so does the arena.
  EXPECT_LT(arena.HeldBytes(), heldAfterWarmUp * 3 / 2 + (1u << 20));
  for (const auto& [at, size] : live) arena.Free(at, size);
  EXPECT_LE(arena.HeldBytes(), heldAfterWarmUp + (1u << 20));
}

}  // namespace
}  // namespace xls
