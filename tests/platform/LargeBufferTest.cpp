#include "platform/LargeBuffer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

std::string Pattern(size_t ACount) {
  std::string out(ACount, '\0');
  for (size_t i = 0; i < ACount; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return out;
}

void Fill(TLargeBuffer& ABuffer, const std::string& ABytes) {
  ABuffer.Reserve(ABytes.size());
  std::memcpy(ABuffer.Data(), ABytes.data(), ABytes.size());
  ABuffer.SetSize(ABytes.size());
}

TEST(LargeBuffer, GrowsKeepingItsBytesAndMovesWithoutCopying) {
  TLargeBuffer buffer;
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_TRUE(buffer.View().empty());
  EXPECT_THROW(buffer.SetSize(1), std::length_error);
  // Sizes around pages and around the huge-page threshold.
  for (size_t size : {size_t{1}, size_t{4095}, size_t{4097}, size_t{5} << 20}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    TLargeBuffer grown(16);
    Fill(grown, bytes.substr(0, 16));
    Fill(grown, bytes);
    EXPECT_GE(grown.Capacity(), size);
    EXPECT_TRUE(grown.View() == bytes);
    grown.Reserve(size * 2);
    EXPECT_TRUE(grown.View() == bytes);
    EXPECT_THROW(grown.SetSize(grown.Capacity() + 1), std::length_error);
    const char* data = grown.Data();
    TLargeBuffer moved(std::move(grown));
    EXPECT_EQ(moved.Data(), data);
    EXPECT_EQ(grown.Size(), 0u);
    EXPECT_EQ(grown.Data(), nullptr);
    TLargeBuffer assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.View() == bytes);
  }
}

// Items start as zero bytes without being written, and growing keeps the
// items held while the new ones read as zero: from nothing, from a page's
// worth, and across the size where huge pages are asked for (where advice
// on part of a mapping once kept it from growing).
TEST(LargeBuffer, ZeroedArrayGrowsKeepingItsItemsAndNewOnesZero) {
  struct TItem {
    uint32_t A, B;
  };
  const auto check = [](const TZeroedArray<TItem>& AItems, size_t AWritten) {
    for (size_t i = 0; i < AItems.Size(); ++i) {
      const TItem want = i < AWritten ? TItem{static_cast<uint32_t>(i), ~static_cast<uint32_t>(i)} : TItem{0, 0};
      if (AItems[i].A != want.A || AItems[i].B != want.B) return testing::AssertionFailure() << "item " << i;
    }
    return testing::AssertionSuccess();
  };
  const size_t huge = (size_t{5} << 20) / sizeof(TItem);
  const size_t steps[][3] = {{0, 1, 3}, {1, 511, 513}, {512, 4096, huge}, {huge, huge + 1, 3 * huge}};
  for (const auto& sizes : steps) {
    SCOPED_TRACE(sizes[0]);
    TZeroedArray<TItem> items;
    EXPECT_TRUE(items.Empty());
    items.Reset(sizes[0]);
    ASSERT_EQ(items.Size(), sizes[0]);
    size_t written = 0;
    for (size_t i = 1; i < 3; ++i) {
      ASSERT_TRUE(check(items, written));
      for (; written < items.Size(); ++written)
        items[written] = TItem{static_cast<uint32_t>(written), ~static_cast<uint32_t>(written)};
      items.Grow(sizes[i]);
      ASSERT_EQ(items.Size(), sizes[i]);
    }
    ASSERT_TRUE(check(items, written));
    items.Grow(1);  // never shrinks
    EXPECT_EQ(items.Size(), sizes[2]);
    ASSERT_TRUE(check(items, written));
    // Fresh zeros again after a reset and after a clear.
    items.Reset(sizes[2]);
    EXPECT_TRUE(check(items, 0));
    items.Clear();
    EXPECT_TRUE(items.Empty());
    items.Grow(sizes[1]);
    EXPECT_TRUE(check(items, 0));
  }
  TZeroedArray<TItem> absurd;
  EXPECT_THROW(absurd.Reset(SIZE_MAX / 4), std::bad_alloc);
  EXPECT_THROW(absurd.Grow(SIZE_MAX / 4), std::bad_alloc);
  EXPECT_TRUE(absurd.Empty());
}

TEST(LargeBuffer, DiscardGivesBackOnlyWholePagesInsideTheRange) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const std::string bytes = Pattern(page * 8);
  struct TCase {
    size_t Offset, Count;
  };
  // Offsets and lengths inside pages, across them, past the end.
  for (const TCase c : {TCase{0, page}, TCase{100, page}, TCase{100, 3 * page}, TCase{page, 2 * page},
                        TCase{page - 1, page + 2}, TCase{7 * page + 5, 10 * page}, TCase{9 * page, page}}) {
    SCOPED_TRACE(std::to_string(c.Offset) + "+" + std::to_string(c.Count));
    TLargeBuffer buffer;
    Fill(buffer, bytes);
    buffer.Discard(c.Offset, c.Count);
    const size_t first = (c.Offset + page - 1) / page * page;
    const size_t end = std::min(c.Offset + c.Count, bytes.size()) / page * page;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const bool gone = i >= first && i < end;
      if (buffer.Data()[i] != (gone ? '\0' : bytes[i])) {
        ADD_FAILURE() << "byte " << i << (gone ? " should read as zero" : " changed");
        break;
      }
    }
  }
}

TEST(LargeBuffer, ReadsWholeFiles) {
  const fs::path dir = test::MakeTempDir("largebuffer");
  const fs::path file = dir / "data.bin";
  // The last is read in two halves at once.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{70000}, (size_t{8} << 20) + 12345}) {
    SCOPED_TRACE(size);
    const std::string bytes = Pattern(size);
    test::WriteFileBytes(file, bytes);
    const TLargeBuffer read = ReadWholeFileLarge(file);
    EXPECT_TRUE(read.View() == bytes);
    EXPECT_EQ(ReadWholeFileLarge(file, static_cast<int64_t>(size)).Size(), size);
    if (size > 0) {
      const std::string error = test::MessageOf<EStreamError>([&] { ReadWholeFileLarge(file, static_cast<int64_t>(size) - 1); });
      EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    // A stream is read the same way from where it stands, to its end.
    TFileStream stream(file, fmOpenRead);
    const size_t skip = std::min<size_t>(size, 3);
    stream.SetPosition(static_cast<int64_t>(skip));
    EXPECT_TRUE(ReadStreamRestLarge(stream).View() == std::string_view(bytes).substr(skip));
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(size));
    if (size > skip) {
      stream.SetPosition(static_cast<int64_t>(skip));
      EXPECT_THROW(ReadStreamRestLarge(stream, static_cast<int64_t>(size - skip) - 1), EStreamError);
    }
  }
  // A file the system reports as empty but longer than the first guess
  // grows the buffer as it is read, the bytes already read kept.
  if (fs::exists("/proc/self/smaps")) {
    const TLargeBuffer smaps = ReadWholeFileLarge("/proc/self/smaps");
    const std::string maps = ReadWholeFile("/proc/self/maps");
    ASSERT_GT(smaps.Size(), 8192u);
    // The first mapping's address range opens both.
    const std::string_view first = std::string_view(maps).substr(0, maps.find(' ') + 1);
    EXPECT_EQ(smaps.View().substr(0, first.size()), first);
    EXPECT_EQ(smaps.View().back(), '\n');
    EXPECT_THROW(ReadWholeFileLarge("/proc/self/smaps", 5000), EStreamError);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace xls
