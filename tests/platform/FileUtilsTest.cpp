/*
 * Saves small files through AtomicSaveFile and reads them back, checking the bytes, the permission
 * bits and the names left in the folder. Each test gets its own temporary folder from the fixture,
 * so a folder listing shows at once whether a save left a temporary file behind. Failures are
 * expected as EStreamError whose text names the file, with the target unchanged. The last test
 * turns to ReadWholeFile and the limit a caller can put on its size.
 */
#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <sys/stat.h>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// The mask drops the file-type bits and keeps the permission, set-id and sticky bits, so the
// result compares directly with an octal mode such as 0640. A failed stat is reported and yields
// 0, since the structure starts zeroed.
mode_t ModeOf(const fs::path& APath) {
  struct stat st {};
  EXPECT_EQ(::stat(APath.c_str(), &st), 0) << APath;
  return st.st_mode & 07777;
}

// The names in a folder, to see that no temporary file stays behind.
std::vector<std::string> Entries(const fs::path& ADir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ADir)) names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before they are compared
  // with a list.
  std::sort(names.begin(), names.end());
  return names;
}

class FileUtils : public ::testing::Test {
protected:
  void SetUp() override { FDir = test::MakeTempDir("fileutils"); }
  void TearDown() override {
    std::error_code ec;
    // Owner rights are added back first, because a folder without them could not be emptied. The
    // error_code overloads report through ec, so a failed cleanup does not throw out of the
    // teardown.
    fs::permissions(FDir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FDir, ec);
  }
  fs::path FDir;
};

TEST_F(FileUtils, SaveReplacesContentAndKeepsPermissionBits) {
  const fs::path file = FDir / "book.xls";
  // The old text is longer than the new one: writing over it without truncation would leave a tail
  // that the comparison shows.
  WriteFileBytes(file, "old content, longer than the new one");
  ::chmod(file.c_str(), 0640);
  AtomicSaveFile(file, std::string_view("new"));
  EXPECT_EQ(ReadFileBytes(file), "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  ::chmod(file.c_str(), 0604);
  // Empty content is a valid save and must leave an empty file. The mode differs from the first
  // round, so a fixed mode could not pass both checks.
  AtomicSaveFile(file, std::string_view(""));
  EXPECT_EQ(ReadFileBytes(file), "");
  EXPECT_EQ(ModeOf(file), 0604u);
  EXPECT_EQ(Entries(FDir), std::vector<std::string>{"book.xls"});
}

TEST_F(FileUtils, NewFileGetsTheUsualModeForTheUmask) {
  // The umask belongs to the whole process, so the old one is put back before the result is
  // checked.
  const mode_t old = ::umask(027);
  AtomicSaveFile(FDir / "new.xls", std::string_view("x"));
  ::umask(old);
  EXPECT_EQ(ModeOf(FDir / "new.xls"), 0640u);  // 0666 & ~027, not mkstemp's 0600
}

TEST_F(FileUtils, WriterMaySeekBackAndPatch) {
  const fs::path file = FDir / "patched.bin";
  AtomicSaveFile(file, [](TStream& AStream) {
    AStream.WriteBytes("????body");
    // Eight bytes are written, so end is 8. "HEAD" then covers bytes 0 to 3, and the seek back to
    // 8 makes "!" the ninth byte instead of overwriting the "b" of "body".
    const int64_t end = AStream.Position();
    AStream.SetPosition(0);
    AStream.WriteBytes("HEAD");
    AStream.Seek(end, soBeginning);
    AStream.WriteBytes("!");
    AStream.SetPosition(0);
    // The writer's stream must be readable too: ReadRest from position 0 returns what was written
    // before the file takes its final place.
    EXPECT_EQ(AStream.ReadRest(), "HEADbody!");
  });
  EXPECT_EQ(ReadFileBytes(file), "HEADbody!");
}

TEST_F(FileUtils, ReadOnlyTargetIsRefusedAndLeftUntouched) {
  const fs::path file = FDir / "locked.xls";
  WriteFileBytes(file, "precious");
  ::chmod(file.c_str(), 0444);
  // The tests may run as root, for whom access() grants writing anyway.
  const std::string error = test::MessageOf<EStreamError>([&] { AtomicSaveFile(file, std::string_view("overwritten")); });
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(ReadFileBytes(file), "precious");
  // The target must keep its mode as well as its bytes; a replacement that was made and then
  // undone could show here.
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(Entries(FDir), std::vector<std::string>{"locked.xls"});
}

TEST_F(FileUtils, FailingWriterLeavesTheOriginalAndNoTemporaryFile) {
  const fs::path file = FDir / "book.xls";
  WriteFileBytes(file, "original");
  // Each case throws another kind of exception, and each must reach the caller as EStreamError.
  // The int does not derive from std::exception, so a handler for that class alone would miss it.
  const struct {
    const char* What;
    std::function<void()> Throw;
  } failures[] = {
      {"runtime_error", [] { throw std::runtime_error("disk on fire"); }},
      {"engine error", [] { throw EXLSException("record too long"); }},
      {"stream error", [] { throw EStreamError("source truncated"); }},
      {"anything", [] { throw 42; }},
  };
  for (const auto& f : failures) {
    const std::string error = test::MessageOf<EStreamError>([&] {
      AtomicSaveFile(file, [&](TStream& AStream) {
        // The failure comes after 100000 bytes, so there is partial output that must not reach the
        // target.
        AStream.WriteBytes(std::string(100000, 'x'));
        f.Throw();
      });
    });
    // Even when the writer itself throws EStreamError, whose own text has no path, the message
    // must name the target file.
    EXPECT_NE(error.find(file.string()), std::string::npos) << f.What << ": " << error;
    EXPECT_EQ(ReadFileBytes(file), "original") << f.What;
    EXPECT_EQ(Entries(FDir), std::vector<std::string>{"book.xls"}) << f.What;
  }
  // The writer's own message is kept.
  const std::string error = test::MessageOf<EStreamError>(
      [&] { AtomicSaveFile(file, [](TStream&) { throw std::runtime_error("disk on fire"); }); });
  EXPECT_NE(error.find("disk on fire"), std::string::npos) << error;
  // A failing writer of a new file leaves nothing.
  EXPECT_THROW(AtomicSaveFile(FDir / "new.xls", [](TStream&) { throw std::runtime_error("no"); }), EStreamError);
  EXPECT_EQ(Entries(FDir), std::vector<std::string>{"book.xls"});
}

TEST_F(FileUtils, MissingFolderAndFolderTargetGiveClearErrors) {
  const fs::path file = FDir / "no" / "such" / "book.xls";
  const std::string error = test::MessageOf<EStreamError>([&] { AtomicSaveFile(file, std::string_view("x")); });
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // The save must not create missing parent folders on its way to failing.
  EXPECT_FALSE(fs::exists(FDir / "no"));

  fs::create_directory(FDir / "folder.xls");
  const std::string folderError = test::MessageOf<EStreamError>([&] { AtomicSaveFile(FDir / "folder.xls", std::string_view("x")); });
  EXPECT_NE(folderError.find("folder.xls"), std::string::npos) << folderError;
  EXPECT_TRUE(fs::is_directory(FDir / "folder.xls"));

  // A pipe (or a device) is not replaced by a plain file.
  ASSERT_EQ(::mkfifo((FDir / "pipe.xls").c_str(), 0666), 0);
  // Opening a FIFO for writing normally waits for a reader, and there is none here. The refusal
  // therefore has to come before such an open, or the test would hang.
  const std::string pipeError = test::MessageOf<EStreamError>([&] { AtomicSaveFile(FDir / "pipe.xls", std::string_view("x")); });
  EXPECT_NE(pipeError.find("not a regular file"), std::string::npos) << pipeError;
  EXPECT_TRUE(fs::is_fifo(FDir / "pipe.xls"));
}

TEST_F(FileUtils, SavingThroughASymbolicLinkKeepsTheLink) {
  fs::create_directory(FDir / "real");
  WriteFileBytes(FDir / "real" / "book.xls", "old");
  // The link's target is relative, so it must be resolved against the folder of the link, not the
  // current directory.
  fs::create_symlink(fs::path("real") / "book.xls", FDir / "link.xls");
  AtomicSaveFile(FDir / "link.xls", std::string_view("new"));
  // symlink_status looks at the link itself. A rename onto the link's own path would turn it into
  // a plain file and leave the old content in "real".
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(FDir / "link.xls")));
  EXPECT_EQ(ReadFileBytes(FDir / "real" / "book.xls"), "new");
}

TEST_F(FileUtils, LongAndNonAsciiNames) {
  const std::u16string name = u"Donn\u00E9es \u20AC \u65E5\u672C.xls";
  const fs::path file = FDir / PathFromText(name);
  // The literal is split after \xA9 because a hex escape takes every hex digit that follows, and
  // the "e" of "es" is one.
  EXPECT_EQ(file.filename().string(), "Donn\xC3\xA9" "es \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC.xls");
  EXPECT_EQ(PathToText(file.filename()), name);
  AtomicSaveFile(file, std::string_view("x"));
  EXPECT_EQ(ReadFileBytes(file), "x");
  // A name at the file-system limit still leaves room for the temporary
  // file's name.
  const fs::path longFile = FDir / (std::string(251, 'n') + ".xls");
  // 251 letters and ".xls" make 255 bytes, the usual limit for one name. A temporary name built by
  // adding to the full name would be too long to create.
  AtomicSaveFile(longFile, std::string_view("y"));
  EXPECT_EQ(ReadFileBytes(longFile), "y");
}

TEST_F(FileUtils, ReadWholeFileHonoursItsCap) {
  const fs::path file = FDir / "data.bin";
  WriteFileBytes(file, std::string(100, 'a'));
  EXPECT_EQ(ReadWholeFile(file), std::string(100, 'a'));
  // The cap is inclusive: 100 bytes pass a cap of 100 and fail one of 99.
  EXPECT_EQ(ReadWholeFile(file, 100).size(), 100u);
  const std::string error = test::MessageOf<EStreamError>([&] { ReadWholeFile(file, 99); });
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_THROW(ReadWholeFile(file, -1), EStreamError);
  WriteFileBytes(file, "");
  // A cap of 0 means no bytes at all, not "no limit"; only an empty file meets it.
  EXPECT_EQ(ReadWholeFile(file, 0), "");
  const std::string missing = test::MessageOf<EStreamError>([&] { ReadWholeFile(FDir / "missing.bin"); });
  EXPECT_NE(missing.find("missing.bin"), std::string::npos) << missing;
  // Files whose size the system reports as 0 are read to their end.
  if (fs::exists("/proc/self/status")) {
    EXPECT_NE(ReadWholeFile("/proc/self/status").find("Name:"), std::string::npos);
    // The cap must count the bytes actually read: a check of the reported size alone would compare
    // 0 with 10 and let the file through.
    EXPECT_THROW(ReadWholeFile("/proc/self/status", 10), EStreamError);
  }
}

}  // namespace
}  // namespace xls
