// The memory of the schema models' elements (workbook/core/XpgElementPool.h):
// blocks that never overlap, and a pool that does not grow past what was
// once in use, also when elements are made on one thread and freed on
// another (the wizard reads its books on a thread of its own and frees them
// on the window's).

#include <gtest/gtest.h>

#include <cstring>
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
    if (round > 2) EXPECT_EQ(TXpgElementPool::ChunkBytes(), settled) << "each read took new memory";
  }
  if (!TXpgElementPool::Enabled()) GTEST_SKIP() << "the pool is off in this build (AddressSanitizer)";
}

}  // namespace xls::element_pool_test
