#include "platform/FileWatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

#include "platform/Exception.h"

namespace xls {

namespace fs = std::filesystem;

namespace {

// What a folder watch asks for. Content written is seen at the writer's
// close; the name events show the file replaced, deleted or created; the
// folder's own events show it gone.
constexpr uint32_t kNameEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t kWatchMask = kNameEvents | kFolderEvents | IN_ONLYDIR;
// The folder watch ended: the folder went away, or its file system did.
constexpr uint32_t kWatchEnded = kFolderEvents | IN_IGNORED | IN_UNMOUNT;

std::string CannotMonitor(const fs::path& APath) { return "Cannot monitor file \"" + APath.string() + "\". "; }

}  // namespace

TFileWatcher::TFileWatcher() {
  FDescriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FDescriptor < 0)
    throw EXLSException(std::string("Cannot monitor files. ") + std::strerror(errno));
}

TFileWatcher::~TFileWatcher() {
  // Closing the descriptor ends every watch made on it.
  ::close(FDescriptor);
}

void TFileWatcher::Watch(const fs::path& APath) {
  if (!APath.has_filename()) {
    Unwatch();
    throw EXLSException(CannotMonitor(APath) + "It names no file");
  }
  std::error_code ec;
  fs::path path = fs::absolute(APath, ec);
  if (ec) {
    Unwatch();
    throw EXLSException(CannotMonitor(APath) + ec.message());
  }
  FPath = std::move(path);
  if (const int error = Rearm()) {
    FPath.clear();
    throw EXLSException(CannotMonitor(APath) + "Its folder cannot be watched: " + std::strerror(error));
  }
}

void TFileWatcher::Unwatch() {
  FPath.clear();
  Rearm();
}

int TFileWatcher::Rearm() {
  std::vector<TEntry> wanted;
  int error = 0;
  const auto add = [&](const fs::path& AFile) {
    const int watch = ::inotify_add_watch(FDescriptor, AFile.parent_path().c_str(), kWatchMask);
    if (watch < 0) return errno;
    wanted.push_back({watch, AFile.filename().string()});
    return 0;
  };
  if (!FPath.empty()) {
    error = add(FPath);
    std::error_code ec;
    if (error == 0 && fs::is_symlink(fs::symlink_status(FPath, ec))) {
      // The file the link points to now; a dangling link's target folder
      // may not exist, and the link itself is watched all the same.
      const fs::path target = fs::weakly_canonical(FPath, ec);
      if (!ec && target.has_filename() && target != FPath) add(target);
    }
    if (error != 0) wanted.clear();
  }
  // Adding a watch on a folder already watched answers the same watch, so
  // only the folders no longer wanted are let go.
  for (const TEntry& entry : FEntries) {
    const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const TEntry& w) { return w.Watch == entry.Watch; });
    if (!kept) ::inotify_rm_watch(FDescriptor, entry.Watch);  // fails harmlessly for a watch that already ended
  }
  FEntries = std::move(wanted);
  return error;
}

void TFileWatcher::Classify(int AWatch, uint32_t AMask, const std::string& AName, bool& AChanged,
                            bool& ARearm) const {
  if (AMask & IN_Q_OVERFLOW) {
    AChanged = ARearm = true;
    return;
  }
  for (const TEntry& entry : FEntries) {
    if (entry.Watch != AWatch) continue;
    if (AMask & kWatchEnded) {
      AChanged = ARearm = true;
      return;
    }
    if ((AMask & kNameEvents) && AName == entry.Name) {
      AChanged = true;
      // The name now stands for another file: when it is a link, the file
      // it points to may lie elsewhere.
      if (AMask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM)) ARearm = true;
      return;
    }
  }
}

bool TFileWatcher::ReadChanges() {
  bool changed = false;
  bool rearm = false;
  alignas(inotify_event) char buffer[kReadBufferSize];
  std::string name;
  // Each read fills at most the buffer, so the reads are counted; one
  // interrupted by a signal counts too.
  for (size_t reads = 0; reads < kMaxReadBytes / kReadBufferSize; ++reads) {
    const ssize_t got = ::read(FDescriptor, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got < 0) throw EXLSException(CannotMonitor(FPath) + std::strerror(errno));
    if (got == 0) break;
    const size_t size = static_cast<size_t>(got);
    size_t at = 0;
    while (size - at >= sizeof(inotify_event)) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      at += sizeof event;
      if (event.len > size - at) {
        // The system hands out whole events only; a record that claims more
        // than was read is taken as lost events.
        changed = rearm = true;
        break;
      }
      const char* text = buffer + at;
      name.assign(text, ::strnlen(text, event.len));
      at += event.len;
      Classify(event.wd, event.mask, name, changed, rearm);
    }
  }
  if (rearm) Rearm();
  return changed;
}

}  // namespace xls
