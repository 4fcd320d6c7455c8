// The file watcher: every way a file changes on disk is told by its name,
// other files of its folder are not, a link is followed to its file, and
// the reading of the system's event queue is bounded and loses nothing
// unnoticed. Events are queued while the changing call runs, so the tests
// wait for them by polling the descriptor with a time-out, never by
// sleeping.

#include "platform/FileWatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using test::WaitForInput;
using test::WriteFileBytes;

// Long enough for a loaded machine; a test that passes never waits it out.
constexpr int kWaitMs = 5000;

// Reads the watcher as long as its descriptor has input, waiting at most
// kWaitMs for the first; answers whether the file changed.
bool Changed(TFileWatcher& AWatcher) {
  bool changed = false;
  for (int wait = kWaitMs; WaitForInput(AWatcher.Descriptor(), wait); wait = 0) changed |= AWatcher.ReadChanges();
  return changed;
}

int MaxQueuedEvents() {
  std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
  int value = 0;
  in >> value;
  return value;
}

class FileWatcher : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = test::MakeTempDir("filewatcher");
    FFile = FDir / "book.xls";
    WriteFileBytes(FFile, "first");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(FDir, ec);
  }
  fs::path FDir, FFile;
};

TEST_F(FileWatcher, EveryWayTheFileChangesIsTold) {
  struct TCase {
    const char* Name;
    std::function<void(const fs::path& ADir, const fs::path& AFile)> Change;
  };
  const TCase cases[] = {
      {"written in place", [](const fs::path&, const fs::path& AFile) { WriteFileBytes(AFile, "second"); }},
      {"replaced by a rename",
       [](const fs::path& ADir, const fs::path& AFile) {
         WriteFileBytes(ADir / "book.xls~", "second");
         fs::rename(ADir / "book.xls~", AFile);
       }},
      {"saved by the engine", [](const fs::path&, const fs::path& AFile) { AtomicSaveFile(AFile, "second"); }},
      {"deleted", [](const fs::path&, const fs::path& AFile) { fs::remove(AFile); }},
      {"moved away", [](const fs::path& ADir, const fs::path& AFile) { fs::rename(AFile, ADir / "backup.xls"); }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFileBytes(FFile, "first");
    TFileWatcher watcher;
    watcher.Watch(FFile);
    EXPECT_FALSE(WaitForInput(watcher.Descriptor(), 0));
    c.Change(FDir, FFile);
    EXPECT_TRUE(Changed(watcher));
    EXPECT_TRUE(watcher.Watching());
    fs::remove(FFile);
  }
}

TEST_F(FileWatcher, AFileDeletedAndMadeAgainIsToldBothTimes) {
  TFileWatcher watcher;
  watcher.Watch(FFile);
  fs::remove(FFile);
  EXPECT_TRUE(Changed(watcher));
  WriteFileBytes(FFile, "again");
  EXPECT_TRUE(Changed(watcher));
  // A watcher may start before its file exists.
  TFileWatcher early;
  early.Watch(FDir / "later.xls");
  WriteFileBytes(FDir / "later.xls", "now");
  EXPECT_TRUE(Changed(early));
}

TEST_F(FileWatcher, OtherFilesOfTheFolderAndReadingAreNotChanges) {
  WriteFileBytes(FDir / "other.xls", "x");
  TFileWatcher watcher;
  watcher.Watch(FFile);
  // Reading the file makes no event at all; the others' events are read
  // and dropped.
  EXPECT_EQ(test::ReadFileBytes(FFile), "first");
  WriteFileBytes(FDir / "other.xls", "y");
  AtomicSaveFile(FDir / "other.xls", "z");
  fs::rename(FDir / "other.xls", FDir / "book.xlsx");
  fs::remove(FDir / "book.xlsx");
  fs::create_directory(FDir / "book.xls.d");
  EXPECT_TRUE(WaitForInput(watcher.Descriptor(), kWaitMs));
  EXPECT_FALSE(Changed(watcher));
}

TEST_F(FileWatcher, ALinkIsFollowedToItsFileAndAgainWhenItPointsElsewhere) {
  const fs::path away = FDir / "away";
  fs::create_directory(away);
  WriteFileBytes(away / "book.xls", "target");
  WriteFileBytes(away / "next.xls", "next");
  const fs::path link = FDir / "link.xls";
  fs::create_symlink(away / "book.xls", link);
  TFileWatcher watcher;
  watcher.Watch(link);
  // Saving through the link replaces the file it points to, in its folder.
  AtomicSaveFile(link, "saved");
  EXPECT_EQ(test::ReadFileBytes(away / "book.xls"), "saved");
  EXPECT_TRUE(Changed(watcher));
  WriteFileBytes(away / "book.xls", "in place");
  EXPECT_TRUE(Changed(watcher));
  // The link replaced by one to another file: that file is watched now,
  // the first no longer.
  fs::create_symlink(away / "next.xls", FDir / "link.tmp");
  fs::rename(FDir / "link.tmp", link);
  EXPECT_TRUE(Changed(watcher));
  WriteFileBytes(away / "book.xls", "forgotten");
  EXPECT_FALSE(Changed(watcher));
  WriteFileBytes(away / "next.xls", "changed");
  EXPECT_TRUE(Changed(watcher));
}

TEST_F(FileWatcher, TheFolderGoneIsAChangeAndEndsTheWatch) {
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "deleted");
    const fs::path folder = FDir / "sub";
    fs::create_directory(folder);
    WriteFileBytes(folder / "book.xls", "x");
    TFileWatcher watcher;
    watcher.Watch(folder / "book.xls");
    if (moved)
      fs::rename(folder, FDir / "moved");
    else
      fs::remove_all(folder);
    EXPECT_TRUE(Changed(watcher));
    EXPECT_FALSE(watcher.Watching());
    fs::remove_all(FDir / "moved");
    // Watching anew works with the same descriptor.
    const int descriptor = watcher.Descriptor();
    watcher.Watch(FFile);
    EXPECT_TRUE(watcher.Watching());
    EXPECT_EQ(watcher.Descriptor(), descriptor);
    WriteFileBytes(FFile, "changed");
    EXPECT_TRUE(Changed(watcher));
  }
}

TEST_F(FileWatcher, WatchingAnotherFileForgetsTheFirst) {
  TFileWatcher watcher;
  watcher.Watch(FFile);
  watcher.Watch(FDir / "second.xls");
  EXPECT_EQ(watcher.Path(), FDir / "second.xls");
  WriteFileBytes(FFile, "not told");
  EXPECT_FALSE(Changed(watcher));
  WriteFileBytes(FDir / "second.xls", "told");
  EXPECT_TRUE(Changed(watcher));
  watcher.Unwatch();
  EXPECT_FALSE(watcher.Watching());
  // What is left to read (the end of the folder's watch) tells nothing.
  WriteFileBytes(FDir / "second.xls", "not told");
  EXPECT_FALSE(Changed(watcher));
}

TEST_F(FileWatcher, WhatCannotBeWatchedIsRefusedAndLeavesNothingWatched) {
  struct TCase {
    fs::path Path;
    std::string Message;
  };
  const TCase cases[] = {
      {"", "Cannot monitor file \"\". It names no file"},
      {FDir / "", "Cannot monitor file \"" + (FDir / "").string() + "\". It names no file"},
      {FDir / "missing" / "book.xls", "Cannot monitor file \"" + (FDir / "missing" / "book.xls").string() +
                                          "\". Its folder cannot be watched: No such file or directory"},
      {FFile / "inner.xls", "Cannot monitor file \"" + (FFile / "inner.xls").string() +
                                "\". Its folder cannot be watched: Not a directory"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    TFileWatcher watcher;
    watcher.Watch(FFile);
    EXPECT_EQ(test::MessageOf<EXLSException>([&] { watcher.Watch(c.Path); }), c.Message);
    EXPECT_FALSE(watcher.Watching());
    WriteFileBytes(FFile, "not told");
    EXPECT_FALSE(Changed(watcher));
  }
}

// Events of other files, more than one call reads, then the file's change.
TEST_F(FileWatcher, AChangeAfterALongRunOfOtherEventsIsFound) {
  constexpr int kFiles = 4000;  // three events each, ~96 bytes a file
  if (MaxQueuedEvents() < 3 * kFiles + 16) GTEST_SKIP() << "the system queues too few events for this test";
  static_assert(size_t{kFiles} * 96 > TFileWatcher::kMaxReadBytes);
  TFileWatcher watcher;
  watcher.Watch(FFile);
  for (int i = 0; i < kFiles; ++i) {
    const fs::path other = FDir / ("f" + std::to_string(i));
    WriteFileBytes(other, "");
    fs::remove(other);
  }
  WriteFileBytes(FFile, "changed");
  ASSERT_TRUE(WaitForInput(watcher.Descriptor(), kWaitMs));
  // One call reads a bounded amount and leaves the rest for the next.
  EXPECT_FALSE(watcher.ReadChanges());
  EXPECT_TRUE(WaitForInput(watcher.Descriptor(), 0));
  EXPECT_TRUE(Changed(watcher));
}

// The system drops events beyond its queue's size: what was dropped may
// have been a change, so it is told as one.
TEST_F(FileWatcher, AnOverflowedQueueIsAChange) {
  const int queued = MaxQueuedEvents();
  if (queued <= 0 || queued > 100000) GTEST_SKIP() << "the system's event queue is too large to overflow here";
  TFileWatcher watcher;
  watcher.Watch(FFile);
  for (int i = 0; i < queued / 3 + 100; ++i) {
    const fs::path other = FDir / ("f" + std::to_string(i));
    WriteFileBytes(other, "");
    fs::remove(other);
  }
  EXPECT_TRUE(Changed(watcher));
  EXPECT_TRUE(watcher.Watching());
}

}  // namespace
}  // namespace xls
