// The memory of the schema models' elements (workbook/core/XpgElementPool.h):
// blocks that never overlap, blocks handed out one after the other in
// memory (also once a tree is freed, so that writing walks the next tree in
// order), a chunk with a block in use never cut again, and a pool that does
// not grow past what was once in use, also when elements are made on one
// thread and freed on another (the wizard reads its books on a thread of its
// own and frees them on the window's).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gen/tests/core/XpgSchemaChoices.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/core/XpgElementPool.h"

namespace xls::element_pool_test {

using namespace xls::xpgchoice;

struct TBlock {
  void* Memory;
  uint8_t Class;
};

// ACount blocks of ASize bytes, each filled with a pattern of its own.
std::vector<TBlock> AllocateFilled(size_t ASize, int ACount) {
  std::vector<TBlock> blocks;
  for (int i = 0; i < ACount; ++i) {
    TBlock block{};
    block.Memory = TXpgElementPool::Allocate(ASize, block.Class);
    std::memset(block.Memory, i & 0xFF, ASize);
    blocks.push_back(block);
  }
  return blocks;
}

void FreeAll(const std::vector<TBlock>& ABlocks) {
  for (const TBlock& block : ABlocks) TXpgElementPool::Free(block.Memory, block.Class);
}

TEST(XpgElementPool, BlocksHoldTheirBytesAndFreedOnesServeTheNextOnes) {
  // The smallest element, sizes between classes, the largest block, and one
  // past it (from the general allocator).
  for (const size_t size : {size_t{64}, size_t{72}, size_t{200}, TXpgElementPool::kMaxBlock,
                            TXpgElementPool::kMaxBlock + 1}) {
    SCOPED_TRACE(size);
    const std::vector<TBlock> blocks = AllocateFilled(size, 3000);
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i].Memory) % alignof(std::max_align_t), 0u);
      const auto* bytes = static_cast<const unsigned char*>(blocks[i].Memory);
      ASSERT_EQ(bytes[0], i & 0xFF);
      ASSERT_EQ(bytes[size - 1], i & 0xFF) << "block " << i << " overlaps a later one";
      const bool pooled = TXpgElementPool::Enabled() && size <= TXpgElementPool::kMaxBlock;
      EXPECT_EQ(blocks[i].Class != 0, pooled);
    }
    FreeAll(blocks);
    const int64_t chunks = TXpgElementPool::ChunkBytes();
    FreeAll(AllocateFilled(size, 3000));
    EXPECT_EQ(TXpgElementPool::ChunkBytes(), chunks) << "the pool grew although as many blocks were free";
  }
}

// The sizes of a tree's elements as a read makes them: mixed, mostly small.
constexpr size_t kTreeSizes[] = {64, 112, 80, 64, 208, 96, 64, 144, 400, 64, 72, 1008};

std::vector<TBlock> AllocateTree(int ACount) {
  std::vector<TBlock> blocks;
  for (int i = 0; i < ACount; ++i) {
    const size_t size = kTreeSizes[i % std::size(kTreeSizes)];
    TBlock block{};
    block.Memory = TXpgElementPool::Allocate(size, block.Class);
    std::memset(block.Memory, i & 0xFF, size);
    blocks.push_back(block);
  }
  return blocks;
}

// How many blocks do not start where the one before ends (a new chunk).
int Jumps(const std::vector<TBlock>& ABlocks) {
  int jumps = 0;
  for (size_t i = 1; i < ABlocks.size(); ++i) {
    const auto* end = static_cast<const std::byte*>(ABlocks[i - 1].Memory) +
                      size_t{ABlocks[i - 1].Class} * TXpgElementPool::kGranule;
    if (ABlocks[i].Memory != end) ++jumps;
  }
  return jumps;
}

TEST(XpgElementPool, BlocksFollowOneAnotherAlsoOnceTheTreeBeforeIsFreed) {
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "the pool is off in this build (AddressSanitizer)";
  constexpr int kCount = 6000;  // some 1.2 MB: about twenty chunks
  std::vector<TBlock> tree = AllocateTree(kCount);
  size_t bytes = 0;
  for (const TBlock& block : tree) bytes += size_t{block.Class} * TXpgElementPool::kGranule;
  const int chunks = static_cast<int>(bytes / (64 * 1024)) + 2;
  EXPECT_LE(Jumps(tree), chunks) << "a tree's blocks are scattered over the memory";
  // Freed in the order a tree's destruction frees it (children first), or
  // in any other order, the next tree lies in order again.
  for (const int order : {0, 1, 2}) {
    SCOPED_TRACE(order);
    if (order == 1) std::reverse(tree.begin(), tree.end());
    if (order == 2) std::shuffle(tree.begin(), tree.end(), std::mt19937(7));
    const int64_t before = TXpgElementPool::ChunkBytes();
    FreeAll(tree);
    tree = AllocateTree(kCount);
    EXPECT_LE(Jumps(tree), chunks) << "the blocks freed were handed out again out of order";
    EXPECT_EQ(TXpgElementPool::ChunkBytes(), before) << "the chunks freed were not used again";
  }
  FreeAll(tree);
}

TEST(XpgElementPool, AChunkWithABlockInUseIsNotCutAgain) {
  // One block in a hundred outlives the others (an element kept from a
  // tree freed around it); the blocks made after must not overlap it.
  constexpr int kCount = 6000;
  std::vector<TBlock> tree = AllocateTree(kCount);
  std::vector<TBlock> kept;
  std::vector<int> keptIndex;
  for (int i = 0; i < kCount; ++i) {
    if (i % 100 == 37) {
      kept.push_back(tree[i]);
      keptIndex.push_back(i);
    } else {
      TXpgElementPool::Free(tree[i].Memory, tree[i].Class);
    }
  }
  // Filled with a pattern of their own, which must not reach the kept ones.
  for (int round = 0; round < 3; ++round) {
    std::vector<TBlock> next;
    for (int i = 0; i < kCount; ++i) {
      const size_t size = kTreeSizes[(i + 5) % std::size(kTreeSizes)];
      TBlock block{};
      block.Memory = TXpgElementPool::Allocate(size, block.Class);
      std::memset(block.Memory, 0xEE, size);
      next.push_back(block);
    }
    for (size_t k = 0; k < kept.size(); ++k) {
      const size_t size = kTreeSizes[keptIndex[k] % std::size(kTreeSizes)];
      const auto* bytes = static_cast<const unsigned char*>(kept[k].Memory);
      ASSERT_EQ(bytes[0], keptIndex[k] & 0xFF) << "round " << round << ": a block in use was handed out again";
      ASSERT_EQ(bytes[size - 1], keptIndex[k] & 0xFF) << "round " << round << ": a block in use was handed out again";
    }
    FreeAll(next);
  }
  FreeAll(kept);
}

// A part of a few thousand elements of several classes.
std::string ManyItems() {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><path w="4">)";
  for (int i = 0; i < 1500; ++i)
    xml += R"(<moveTo><pt x=")" + std::to_string(i) + R"(" y="h"/></moveTo><arcTo r="wd2" ang=")" +
           std::to_string(i * 60000) + R"(" sweep="5400000"/><close/>)";
  return xml + "</path>";
}

TEST(XpgElementPool, TreesReadOnOneThreadAndFreedOnAnotherReuseTheirMemory) {
  const std::string part = ManyItems();
  std::string expected;
  {
    TXPGDocChoices doc;
    test::XpgLoad(doc, part);
    expected = test::XpgSavedFlat(doc);
  }
  int64_t settled = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<TXPGDocChoices> doc;
    // Read on a thread that ends before the tree is freed.
    std::thread reader([&] {
      doc = std::make_unique<TXPGDocChoices>();
      test::XpgLoad(*doc, part);
    });
    reader.join();
    ASSERT_TRUE(doc);
    EXPECT_EQ(test::XpgSavedFlat(*doc), expected);
    // Freed on yet another thread, also ending, or on this one.
    if (round % 2 == 0) {
      std::thread([&] { doc.reset(); }).join();
    } else {
      doc.reset();
    }
    // The first rounds fill the threads' lists and the shared depot; then
    // every read finds the blocks the previous one freed.
    if (round == 2) settled = TXpgElementPool::ChunkBytes();
    if (round > 2) {
      EXPECT_EQ(TXpgElementPool::ChunkBytes(), settled) << "each read took new memory";
    }
  }
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "the pool is off in this build (AddressSanitizer)";
}

}  // namespace xls::element_pool_test
