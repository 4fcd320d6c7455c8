/*
 * Moves bytes through a growable buffer, a borrowed buffer or a file descriptor. The exact-count
 * helpers of the base class loop over the virtual Read and Write, so a short transfer is continued
 * and one that makes no progress becomes an EStreamError. Each stream holds its own position, and
 * seeking changes only that number. For files it is handed to positioned system calls, so the
 * descriptor's own offset plays no part. A position may lie past the end: reading there yields
 * nothing, and a write leaves zeros in the gap.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <typeinfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/FileUtils.h"

namespace xls {

namespace {

// A stream position must fit the buffers of this process.
constexpr int64_t kMaxMemoryStreamSize = int64_t(1) << 40;

// Turns an offset and origin into an absolute position. The upper test subtracts instead of
// adding, so the check itself cannot overflow. With position 3, an offset of -5 throws because 3 <
// 5. The stream's size sets no upper limit.
int64_t ResolveSeek(int64_t AOffset, TSeekOrigin AOrigin, int64_t APosition, int64_t ASize) {
  int64_t base = 0;
  switch (AOrigin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = APosition; break;
    case soEnd: base = ASize; break;
  }
  if ((AOffset < 0 && base < -AOffset) || (AOffset > 0 && base > INT64_MAX - AOffset))
    throw EStreamError("Stream seek error: position out of range");
  return base + AOffset;
}

// Reads errno when called, so it names the right failure only if no other call has changed errno
// in between.
std::string SystemReason() { return std::strerror(errno); }

}  // namespace

// Read may deliver less than asked, so the remainder is requested again until the count is full.
// When the stream ends early, the bytes already read stay in ABuffer and the position has moved
// past them.
void TStream::ReadBuffer(void* ABuffer, int64_t ACount) {
  if (ACount < 0) throw EStreamError("Stream read error: negative count");
  int64_t done = 0;
  auto* out = static_cast<uint8_t*>(ABuffer);
  while (done < ACount) {
    const int64_t n = Read(out + done, ACount - done);
    if (n <= 0) throw EStreamError("Stream read error");
    done += n;
  }
}

void TStream::WriteBuffer(const void* ABuffer, int64_t ACount) {
  if (ACount < 0) throw EStreamError("Stream write error: negative count");
  int64_t done = 0;
  const auto* in = static_cast<const uint8_t*>(ABuffer);
  while (done < ACount) {
    const int64_t n = Write(in + done, ACount - done);
    if (n <= 0) throw EStreamError("Stream write error");
    done += n;
  }
}

// Writes at this stream's current position. A count of 0 rewinds the source first, so its earlier
// position is lost; an empty source then copies nothing.
int64_t TStream::CopyFrom(TStream& ASource, int64_t ACount) {
  if (ACount == 0) {
    ASource.SetPosition(0);
    ACount = ASource.Size();
  }
  // The buffer holds between 1 byte and 1 MiB, so a large copy needs little memory: 2.5 MiB goes
  // in chunks of 1, 1 and 0.5 MiB.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(ACount, 1), 1 << 20)));
  int64_t copied = 0;
  while (copied < ACount) {
    const int64_t chunk = std::min<int64_t>(ACount - copied, static_cast<int64_t>(buffer.size()));
    ASource.ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    copied += chunk;
  }
  return copied;
}

std::string TStream::ReadRest() {
  // A seek may have left the position past the end; the difference is then negative and counts as
  // nothing left.
  const int64_t rest = std::max<int64_t>(Size() - Position(), 0);
  std::string bytes(static_cast<size_t>(rest), '\0');
  if (rest > 0) ReadBuffer(bytes.data(), rest);
  return bytes;
}

std::optional<std::string_view> BytesInMemory(const TStream& AStream) {
  // The classes themselves only: a class derived from them may read
  // otherwise than its bytes lie.
  if (typeid(AStream) == typeid(TMemoryStream)) return static_cast<const TMemoryStream&>(AStream).Bytes();
  if (typeid(AStream) == typeid(TPointerMemoryStream)) {
    const auto& view = static_cast<const TPointerMemoryStream&>(AStream);
    return std::string_view(reinterpret_cast<const char*>(view.Memory()), static_cast<size_t>(view.Size()));
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------

// Through byte pointers, so that the copy is one block move rather than a
// loop converting char by char.
TMemoryStream::TMemoryStream(std::string_view ABytes)
    : FData(reinterpret_cast<const uint8_t*>(ABytes.data()),
            reinterpret_cast<const uint8_t*>(ABytes.data()) + ABytes.size()) {}

int64_t TMemoryStream::Read(void* ABuffer, int64_t ACount) {
  // The position test comes first because the subtraction below would turn negative for a position
  // past the end.
  if (ACount <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min(ACount, Size() - FPosition);
  std::memcpy(ABuffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  // Subtracting from the limit keeps the test itself from overflowing when the position is very
  // large.
  if (FPosition > kMaxMemoryStreamSize - ACount) throw EStreamError("Stream write error: stream too large");
  const int64_t end = FPosition + ACount;
  const auto* bytes = static_cast<const uint8_t*>(ABuffer);
  if (end > Size()) {
    // Capacity at least doubles, so many small writes do not each move the data: with capacity 100
    // and an end of 101, 200 is reserved.
    if (static_cast<size_t>(end) > FData.capacity())
      FData.reserve(std::max<size_t>(static_cast<size_t>(end), FData.capacity() * 2));
    // A gap left by a seek past the end reads as zeros.
    if (FPosition > Size()) FData.resize(static_cast<size_t>(FPosition));
    // What overwrites is copied over; what lies past the end is appended, so
    // new space is written once rather than zero-filled and then copied over.
    const size_t inside = static_cast<size_t>(Size() - FPosition);
    // With 10 bytes held, position 8 and 5 bytes to write, 2 overwrite the tail and 3 are
    // appended.
    if (inside) std::memcpy(FData.data() + FPosition, bytes, inside);
    FData.insert(FData.end(), bytes + inside, bytes + ACount);
  } else {
    std::memcpy(FData.data() + FPosition, bytes, static_cast<size_t>(ACount));
  }
  FPosition = end;
  return ACount;
}

int64_t TMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  // ResolveSeek throws before the assignment, so a failed seek leaves the position where it was.
  FPosition = ResolveSeek(AOffset, AOrigin, FPosition, Size());
  return FPosition;
}

void TMemoryStream::SetSize(int64_t ASize) {
  if (ASize < 0 || ASize > kMaxMemoryStreamSize) throw EStreamError("Stream size out of range");
  // Bytes gained by growing are zero; shrinking pulls a position beyond the new end back to it.
  FData.resize(static_cast<size_t>(ASize));
  if (FPosition > ASize) FPosition = ASize;
}

void TMemoryStream::LoadFromFile(const std::filesystem::path& APath) {
  // Opening comes before Clear, so a file that cannot be opened leaves the present content
  // untouched. A read that fails later does not: the old bytes are gone by then.
  TFileStream file(APath, fmOpenRead);
  Clear();
  SetSize(file.Size());
  if (Size() > 0) file.ReadBuffer(FData.data(), Size());
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::filesystem::path& APath) const {
  AtomicSaveFile(APath, Bytes());
}

// ---------------------------------------------------------------------------

void TPointerMemoryStream::SetStreamData(const void* AData, int64_t ASize) {
  // A null pointer is accepted only together with size 0, which gives an empty stream.
  if (ASize < 0 || (ASize > 0 && AData == nullptr)) throw EStreamError("Invalid stream data");
  FData = static_cast<const uint8_t*>(AData);
  FSize = ASize;
  FPosition = 0;
}

int64_t TPointerMemoryStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(ACount, FSize - FPosition);
  std::memcpy(ABuffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TPointerMemoryStream::Write(const void*, int64_t) {
  throw EStreamError("Stream write error: the stream is read only");
}

int64_t TPointerMemoryStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  FPosition = ResolveSeek(AOffset, AOrigin, FPosition, FSize);
  return FPosition;
}

void TPointerMemoryStream::SetSize(int64_t) {
  throw EStreamError("Stream write error: the stream is read only");
}

// ---------------------------------------------------------------------------

TFileStream::TFileStream(const std::filesystem::path& APath, TFileMode AMode) : FPath(APath) {
  // Close-on-exec keeps the descriptor from leaking into programs this process starts.
  int flags = O_CLOEXEC;
  switch (AMode) {
    case fmOpenRead: flags |= O_RDONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    case fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // The mode matters only when a file is created, and the process's umask narrows it.
  FHandle = ::open(APath.c_str(), flags, 0666);
  if (FHandle < 0) {
    const std::string what = AMode == fmCreate ? "Cannot create file \"" : "Cannot open file \"";
    throw EStreamError(what + APath.string() + "\". " + SystemReason());
  }
  struct stat st {};
  // A folder can be opened for reading without error, so it has to be detected here. The handle is
  // closed by hand because the destructor does not run when a constructor throws.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EStreamError("Cannot open file \"" + APath.string() + "\". It is a folder");
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  for (;;) {
    // An interrupted call is repeated, not reported. Fewer bytes than asked may come back, and
    // FPosition advances only by what arrived.
    const ssize_t n = ::pread(FHandle, ABuffer, static_cast<size_t>(ACount), FPosition);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EStreamError("Error reading file \"" + FPath.string() + "\". " + SystemReason());
    FPosition += n;
    return n;
  }
}

// Touches neither FPosition nor the descriptor's offset. Partial reads are added up, and only a
// read of 0 bytes, the end of the file, stops the loop early.
int64_t TFileStream::ReadAt(void* ABuffer, int64_t ACount, int64_t AOffset) const {
  int64_t done = 0;
  while (done < ACount) {
    const ssize_t n = ::pread(FHandle, static_cast<char*>(ABuffer) + done, static_cast<size_t>(ACount - done),
                              AOffset + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EStreamError("Error reading file \"" + FPath.string() + "\". " + SystemReason());
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* ABuffer, int64_t ACount) {
  if (ACount <= 0) return 0;
  for (;;) {
    // May write only part of the bytes; WriteBuffer continues with the rest from the advanced
    // position.
    const ssize_t n = ::pwrite(FHandle, ABuffer, static_cast<size_t>(ACount), FPosition);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EStreamError("Error writing file \"" + FPath.string() + "\". " + SystemReason());
    FPosition += n;
    return n;
  }
}

int64_t TFileStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  // The size costs a system call, so it is fetched only when the offset counts from the end.
  FPosition = ResolveSeek(AOffset, AOrigin, FPosition, AOrigin == soEnd ? Size() : 0);
  return FPosition;
}

int64_t TFileStream::Size() const {
  struct stat st {};
  if (::fstat(FHandle, &st) != 0) throw EStreamError("Cannot read the size of \"" + FPath.string() + "\"");
  return st.st_size;
}

void TFileStream::SetSize(int64_t ASize) {
  if (ASize < 0 || ::ftruncate(FHandle, ASize) != 0)
    throw EStreamError("Cannot set the size of \"" + FPath.string() + "\". " + SystemReason());
  if (FPosition > ASize) FPosition = ASize;
}

void TFileStream::Flush() {
  if (::fsync(FHandle) != 0) throw EStreamError("Cannot flush \"" + FPath.string() + "\". " + SystemReason());
}

}  // namespace xls
