#pragma once
// Watches one file for changes on disk, with no thread of its own: the
// owner polls Descriptor() for input (POLLIN) in its own event loop and,
// whenever it is readable, calls ReadChanges(), which reads what is pending
// and tells whether the file changed. Nothing is ever called from another
// thread, so the owner needs no lock.
//
// The watch is on the file's folder and picks out the file by its name, so
// that every way a file changes is seen: written in place (seen when the
// writer closes it, never halfway through its write), replaced by a rename
// (as editors and AtomicSaveFile save), deleted, moved away, created again.
// A symbolic link is watched as the link and at the file it points to, in
// that file's folder, since saving through a link replaces the file it
// points to. The folder itself deleted or moved away is a change of the
// file too; the watch is lost then (Watching() false) until Watch names a
// file in a folder that exists.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xls {

class TFileWatcher {
public:
  // Opens the descriptor, watching nothing yet. Raises EXLSException when
  // the system gives no descriptor (too many open).
  TFileWatcher();
  ~TFileWatcher();
  TFileWatcher(const TFileWatcher&) = delete;
  TFileWatcher& operator=(const TFileWatcher&) = delete;

  // The descriptor to poll; the same one for the watcher's whole life,
  // whatever file it watches, and closed with it.
  int Descriptor() const { return FDescriptor; }

  // Watches APath (made absolute against the current folder) in place of
  // the file watched so far; changes of the earlier file not read yet are
  // no longer told. The file need not exist, its folder must: a path with
  // no file name, or one whose folder cannot be watched, raises
  // EXLSException ("Cannot monitor file ...") and leaves nothing watched.
  void Watch(const std::filesystem::path& APath);
  // Stops watching; the descriptor stays open.
  void Unwatch();
  bool Watching() const { return !FEntries.empty(); }
  const std::filesystem::path& Path() const { return FPath; }

  // Reads the pending events without waiting and answers whether one of
  // them concerned the watched file; events of other files of the folder
  // are dropped. An overflowed event queue counts as a change, since what
  // it lost may have been one. One call reads at most kMaxReadBytes: a
  // descriptor still readable after it is read by the next call.
  bool ReadChanges();

  static constexpr size_t kReadBufferSize = 16 * 1024;
  static constexpr size_t kMaxReadBytes = 16 * kReadBufferSize;

private:
  // One folder watch and the name in it that is the watched file (two when
  // the file is a link into another folder).
  struct TEntry {
    int Watch = -1;
    std::string Name;
  };

  // Watches FPath's folder again, and the folder of the file a link points
  // to now; drops the folder watches no longer needed. Answers 0, or the
  // system's error when FPath's folder cannot be watched (nothing is then).
  int Rearm();
  // What one event means: a change of the file, and whether the watches
  // must be made again (a folder or a link that went away or was replaced).
  void Classify(int AWatch, uint32_t AMask, const std::string& AName, bool& AChanged, bool& ARearm) const;

  int FDescriptor = -1;
  std::filesystem::path FPath;
  std::vector<TEntry> FEntries;
};

}  // namespace xls
