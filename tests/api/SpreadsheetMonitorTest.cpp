// The facade's file monitor: a change of the workbook's file on disk is
// told by OnMonitorFile, raised from DeliverMonitorFile on the thread that
// owns the workbook once the descriptor it polls has input; the monitor
// follows Filename, and switching it off or freeing the workbook ends it.
// The tests wait for input by polling the descriptor with a time-out, as an
// event loop does, never by sleeping.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Long enough for a loaded machine; a test that passes never waits it out.
constexpr int kWaitMs = 5000;

// What an event loop does: waits at most kWaitMs for input on the
// monitor's descriptor, then delivers as long as there is some; answers
// whether a notice was delivered.
bool Delivered(TXLSSpreadsheet& ABook) {
  bool delivered = false;
  for (int wait = kWaitMs; WaitForInput(ABook.MonitorFileDescriptor(), wait); wait = 0)
    delivered |= ABook.DeliverMonitorFile();
  return delivered;
}

// A workbook file whose A1 holds AText, saved by another workbook (written
// beside the file and renamed over it).
void SaveBook(const fs::path& APath, const std::u16string& AText) {
  TXLSSpreadsheet other;
  other[0]->SetAsString(0, 0, AText);
  other.SaveToFile(PathToText(APath));
}

// The notices one workbook received.
struct TNotices {
  int Count = 0;
  void* Sender = nullptr;
  std::thread::id Thread;
  TNotifyEvent Handler() {
    return [this](void* ASender) {
      ++Count;
      Sender = ASender;
      Thread = std::this_thread::get_id();
    };
  }
};

class SpreadsheetMonitor : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = MakeTempDir("api_monitor");
    File = Dir / "book.xlsx";
    SaveBook(File, u"first");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // ABook reads File and watches it, its notices counted in ANotices.
  void Watch(TXLSSpreadsheet& ABook, TNotices& ANotices) {
    ABook.LoadFromFile(PathToText(File));
    ABook.SetOnMonitorFile(ANotices.Handler());
    ABook.SetMonitorFile(true);
  }
  fs::path Dir, File;
};

TEST_F(SpreadsheetMonitor, AChangeOfTheFileIsToldOnceOnTheOwnersThread) {
  struct TCase {
    const char* Name;
    std::function<void(const fs::path& AFile)> Change;
  };
  const TCase cases[] = {
      {"saved by another workbook", [](const fs::path& AFile) { SaveBook(AFile, u"second"); }},
      {"written in place", [](const fs::path& AFile) { WriteFileBytes(AFile, ReadFileBytes(AFile)); }},
      {"replaced by a rename",
       [](const fs::path& AFile) {
         fs::path temporary = AFile;
         temporary += "~";
         SaveBook(temporary, u"second");
         fs::rename(temporary, AFile);
       }},
      {"deleted", [](const fs::path& AFile) { fs::remove(AFile); }}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SaveBook(File, u"first");
    TXLSSpreadsheet book;
    TNotices notices;
    Watch(book, notices);
    EXPECT_TRUE(book.MonitorFile());
    EXPECT_FALSE(WaitForInput(book.MonitorFileDescriptor(), 0));
    c.Change(File);
    EXPECT_TRUE(Delivered(book));
    // A change is several events on disk, and one notice.
    EXPECT_EQ(notices.Count, 1);
    EXPECT_EQ(notices.Sender, static_cast<void*>(&book));
    EXPECT_EQ(notices.Thread, std::this_thread::get_id());
    EXPECT_TRUE(book.MonitorFile());
  }
}

TEST_F(SpreadsheetMonitor, AHandlerReadsTheChangedWorkbookAgain) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(File));
  int reads = 0;
  book.SetOnMonitorFile([&](void*) {
    book.LoadFromFile(book.Filename());
    ++reads;
  });
  book.SetMonitorFile(true);
  const int descriptor = book.MonitorFileDescriptor();
  for (const std::u16string text : {u"second", u"third"}) {
    SaveBook(File, text);
    EXPECT_TRUE(Delivered(book));
    EXPECT_EQ(U8(book[0]->AsString(0, 0)), U8(text));
    // Reading the file is no change of it.
    EXPECT_FALSE(WaitForInput(descriptor, 0));
  }
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(book.MonitorFileDescriptor(), descriptor);
}

TEST_F(SpreadsheetMonitor, SwitchingOffEndsTheNotices) {
  TXLSSpreadsheet book;
  TNotices notices;
  Watch(book, notices);
  SaveBook(File, u"pending when switched off");
  book.SetMonitorFile(false);
  EXPECT_FALSE(book.MonitorFile());
  EXPECT_EQ(book.MonitorFileDescriptor(), -1);
  SaveBook(File, u"after");
  EXPECT_FALSE(book.DeliverMonitorFile());
  EXPECT_EQ(notices.Count, 0);
  // On again, only what happens from then on is told.
  book.SetMonitorFile(true);
  EXPECT_FALSE(WaitForInput(book.MonitorFileDescriptor(), 0));
  fs::remove(File);
  EXPECT_TRUE(Delivered(book));
  EXPECT_EQ(notices.Count, 1);
}

TEST_F(SpreadsheetMonitor, AWorkbookFreedWhileWatchingClosesItsDescriptor) {
  TNotices notices;
  auto book = std::make_unique<TXLSSpreadsheet>();
  Watch(*book, notices);
  const int descriptor = book->MonitorFileDescriptor();
  SaveBook(File, u"changed");
  ASSERT_TRUE(WaitForInput(descriptor, kWaitMs));
  book.reset();
  errno = 0;
  EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(notices.Count, 0);
}

TEST_F(SpreadsheetMonitor, TheMonitorFollowsTheFilename) {
  TXLSSpreadsheet book;
  TNotices notices;
  Watch(book, notices);
  const int descriptor = book.MonitorFileDescriptor();
  // Saved under another name: that file is watched now, and the save, like
  // any, is a change of it.
  const fs::path copy = Dir / "copy.xlsx";
  book.SaveToFile(PathToText(copy));
  EXPECT_TRUE(Delivered(book));
  SaveBook(File, u"the first file, no longer watched");
  EXPECT_FALSE(Delivered(book));
  SaveBook(copy, u"the copy");
  EXPECT_TRUE(Delivered(book));
  // A copy saved in another version leaves Filename, and the watch, as
  // they are.
  book.SaveToFile(PathToText(Dir / "other.xlsx"), xvExcel2007);
  EXPECT_FALSE(Delivered(book));
  EXPECT_EQ(notices.Count, 2);
  // A name that cannot be watched leaves the monitor blind, with the same
  // descriptor, until a name that can be.
  book.SetFilename(PathToText(Dir / "missing" / "book.xlsx"));
  EXPECT_FALSE(book.MonitorFile());
  EXPECT_EQ(book.MonitorFileDescriptor(), descriptor);
  book.SetFilename(PathToText(File));
  EXPECT_TRUE(book.MonitorFile());
  EXPECT_EQ(book.MonitorFileDescriptor(), descriptor);
  fs::remove(File);
  EXPECT_TRUE(Delivered(book));
}

TEST_F(SpreadsheetMonitor, SwitchingOnNeedsAFileInAFolderThatExists) {
  TXLSSpreadsheet book;
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.SetMonitorFile(true); }),
            "Cannot monitor file \"\". It names no file");
  EXPECT_FALSE(book.MonitorFile());
  EXPECT_EQ(book.MonitorFileDescriptor(), -1);
  const fs::path missing = Dir / "missing" / "book.xlsx";
  book.SetFilename(PathToText(missing));
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.SetMonitorFile(true); }),
            "Cannot monitor file \"" + missing.string() +
                "\". Its folder cannot be watched: No such file or directory");
  EXPECT_EQ(book.MonitorFileDescriptor(), -1);
  // A file that does not exist yet is watched for its creation.
  book.SetFilename(PathToText(Dir / "new.xlsx"));
  book.SetMonitorFile(true);
  EXPECT_TRUE(book.MonitorFile());
  book.Write();
  EXPECT_TRUE(Delivered(book));
}

}  // namespace
}  // namespace xls
