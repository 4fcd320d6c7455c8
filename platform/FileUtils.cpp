#include "platform/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/LargeBuffer.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"

namespace xls {

namespace fs = std::filesystem;

std::filesystem::path PathFromText(std::u16string_view AText) { return fs::path(Utf16ToUtf8(AText)); }

std::u16string PathToText(const std::filesystem::path& APath) { return Utf8ToUtf16(APath.native()); }

namespace {

std::string Quoted(const fs::path& APath) { return "\"" + APath.string() + "\""; }

// The temporary file of a save, written through its descriptor: the file is
// never reopened by name between its creation and the rename.
class TSaveStream : public TStream {
public:
  TSaveStream(int AHandle, const fs::path& ATarget) : FHandle(AHandle), FTarget(ATarget) {}

  int64_t Read(void* ABuffer, int64_t ACount) override {
    if (ACount <= 0) return 0;
    for (;;) {
      const ssize_t n = ::pread(FHandle, ABuffer, static_cast<size_t>(ACount), FPosition);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Error reading file ");
      FPosition += n;
      return n;
    }
  }
  int64_t Write(const void* ABuffer, int64_t ACount) override {
    if (ACount <= 0) return 0;
    for (;;) {
      const ssize_t n = ::pwrite(FHandle, ABuffer, static_cast<size_t>(ACount), FPosition);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Error writing file ");
      FPosition += n;
      return n;
    }
  }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    const int64_t base = AOrigin == soBeginning ? 0 : AOrigin == soCurrent ? FPosition : Size();
    if ((AOffset < 0 && base < -AOffset) || (AOffset > 0 && base > INT64_MAX - AOffset))
      throw EStreamError("Stream seek error: position out of range");
    FPosition = base + AOffset;
    return FPosition;
  }
  int64_t Size() const override {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0) Fail("Cannot read the size of ");
    return st.st_size;
  }
  void SetSize(int64_t ASize) override {
    if (ASize < 0 || ::ftruncate(FHandle, ASize) != 0) Fail("Cannot set the size of ");
    FPosition = std::min(FPosition, ASize);
  }
  int64_t Position() const override { return FPosition; }

private:
  [[noreturn]] void Fail(const char* AWhat) const {
    throw EStreamError(AWhat + Quoted(FTarget) + ". " + std::strerror(errno));
  }

  int FHandle;
  fs::path FTarget;
  int64_t FPosition = 0;
};

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  return 022;
}

// "<name>.XXXXXX" next to the target, hidden, within the file-name limit.
std::string TemporaryTemplate(const fs::path& ATarget) {
  std::string name = ATarget.filename().string();
  if (name.size() > 200) {
    name.resize(200);
    while (!name.empty() && (static_cast<uint8_t>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<uint8_t>(name.back()) >= 0xC0) name.pop_back();
  }
  return (ATarget.parent_path() / ("." + name + ".XXXXXX")).string();
}

void SyncFolder(const fs::path& AFolder) {
  const int handle = ::open(AFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);  // not every file system can; the rename is done either way
  ::close(handle);
}

}  // namespace

void AtomicSaveFile(const std::filesystem::path& APath, const std::function<void(TStream&)>& AWriter) {
  fs::path target = APath;
  std::error_code ec;
  // Saving through a symbolic link replaces the file it points at, as writing
  // the file in place would, and keeps the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) {
    folder = ".";
    target = folder / target;
  }
  const std::string cannot = "Cannot save file " + Quoted(APath) + ". ";

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) throw EStreamError(cannot + "It is a folder");
    // The rename would put a plain file in place of a device or a pipe.
    if (!S_ISREG(old.st_mode)) throw EStreamError(cannot + "It is not a regular file");
    // Checked on the mode bits too: for root access() grants everything.
    if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
      throw EStreamError(cannot + "The file is read-only");
  } else if (!fs::is_directory(folder, ec)) {
    throw EStreamError(cannot + "The folder " + Quoted(folder) + " does not exist");
  }

  std::string temporary = TemporaryTemplate(target);
  const int handle = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (handle < 0) throw EStreamError(cannot + std::strerror(errno));

  // Every failure from here on removes the temporary file and leaves the
  // target as it was.
  const auto fail = [&](const std::string& AReason, bool AClose) {
    if (AClose) ::close(handle);
    ::unlink(temporary.c_str());
    throw EStreamError(cannot + AReason);
  };
  try {
    TSaveStream stream(handle, APath);
    AWriter(stream);
  } catch (const std::exception& e) {
    fail(e.what(), true);
  } catch (...) {
    fail("The writer failed", true);
  }
  if (::fsync(handle) != 0) fail(std::strerror(errno), true);
  mode_t mode = 0666 & ~CurrentUmask();
  if (exists) {
    mode = old.st_mode & 07777;
    // Keep the owner where the process may (root saving someone else's
    // file); chown strips set-id bits, so it goes before fchmod.
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(handle, old.st_uid, old.st_gid) != 0) {
      // Not permitted: the file becomes the saver's, as a new file would.
    }
  }
  if (::fchmod(handle, mode) != 0) fail(std::strerror(errno), true);
  if (::close(handle) != 0) fail(std::strerror(errno), false);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail(std::strerror(errno), false);
  SyncFolder(folder);
}

void AtomicSaveFile(const std::filesystem::path& APath, std::string_view ABytes) {
  AtomicSaveFile(APath, [&](TStream& AStream) { AStream.WriteBytes(ABytes); });
}

std::string ReadWholeFile(const std::filesystem::path& APath, int64_t AMaxBytes) {
  return std::string(ReadWholeFileLarge(APath, AMaxBytes).View());
}

}  // namespace xls
