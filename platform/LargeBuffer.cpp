#include "platform/LargeBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Stream.h"

namespace xls {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this the faults do not show.
constexpr size_t kLarge = size_t{4} << 20;

// The advice applies to whole huge pages inside the buffer.
void AdviseHuge(void* AData, size_t ACapacity) {
  if (ACapacity < kLarge) return;
  const auto begin = reinterpret_cast<uintptr_t>(AData);
  const uintptr_t first = (begin + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const uintptr_t end = (begin + ACapacity) & ~(uintptr_t{kHugePage} - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// A mapping of its own is advised whole: advice on a part of it would split
// it into mappings that mremap cannot grow as one.
void AdviseHugeMapping(void* AData, size_t AMapped) {
  if (AMapped >= kLarge) ::madvise(AData, AMapped, MADV_HUGEPAGE);
}

size_t PageSize() {
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

void ReserveLarge(std::string& AText, size_t ACapacity) {
  AText.reserve(ACapacity);
  AdviseHuge(AText.data(), ACapacity);
}

void ReserveLarge(std::vector<double>& AList, size_t ACount) {
  if (ACount <= AList.capacity()) return;
  AList.reserve(ACount);
  AdviseHuge(AList.data(), AList.capacity() * sizeof(double));
}

TLargeBuffer::TLargeBuffer(size_t ACapacity) { Reserve(ACapacity); }

TLargeBuffer::~TLargeBuffer() { Release(); }

TLargeBuffer::TLargeBuffer(TLargeBuffer&& AOther) noexcept
    : FData(std::exchange(AOther.FData, nullptr)),
      FSize(std::exchange(AOther.FSize, 0)),
      FCapacity(std::exchange(AOther.FCapacity, 0)),
      FMapped(std::exchange(AOther.FMapped, 0)) {}

TLargeBuffer& TLargeBuffer::operator=(TLargeBuffer&& AOther) noexcept {
  if (this != &AOther) {
    Release();
    FData = std::exchange(AOther.FData, nullptr);
    FSize = std::exchange(AOther.FSize, 0);
    FCapacity = std::exchange(AOther.FCapacity, 0);
    FMapped = std::exchange(AOther.FMapped, 0);
  }
  return *this;
}

void TLargeBuffer::Release() noexcept {
  if (FData) ::munmap(FData, FMapped);
  FData = nullptr;
  FSize = FCapacity = FMapped = 0;
}

void TLargeBuffer::SetSize(size_t ASize) {
  if (ASize > FCapacity) throw std::length_error("TLargeBuffer::SetSize beyond the capacity");
  FSize = ASize;
}

void TLargeBuffer::Reserve(size_t ACapacity) {
  if (ACapacity <= FCapacity) return;
  const size_t page = PageSize();
  if (ACapacity > SIZE_MAX - page) throw std::bad_alloc();
  const size_t mapped = (ACapacity + page - 1) / page * page;
  if (FData != nullptr) {
    // The pages move as they are: nothing is copied, nothing touched.
    void* memory = ::mremap(FData, FMapped, mapped, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    AdviseHugeMapping(memory, mapped);
    FData = static_cast<char*>(memory);
    FCapacity = FMapped = mapped;
    return;
  }
  void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  AdviseHugeMapping(memory, mapped);
  FData = static_cast<char*>(memory);
  FCapacity = FMapped = mapped;
}

void DiscardPages(void* AData, size_t ACount) {
  const uintptr_t page = PageSize();
  const auto begin = reinterpret_cast<uintptr_t>(AData);
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t end = (begin + ACount) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void TLargeBuffer::Discard(size_t AOffset, size_t ACount) {
  if (AOffset >= FMapped) return;
  DiscardPages(FData + AOffset, std::min(ACount, FMapped - AOffset));
}

namespace {

// A file at least this large is read in two halves at once.
constexpr int64_t kHalvesRead = int64_t{8} << 20;

// Reads the ASize bytes of the file from its position into ADest, the
// second half on a thread of its own: most of the time of reading a large
// file is the system's, zeroing fresh pages and copying into them, and two
// processors do that in about half the time. Answers the bytes read in one
// run from the start (the position moved past them): all of them, or fewer
// when no thread could be had or the second half came short (the file
// changed while it was read), and the caller reads on in order.
size_t ReadHalvesAtOnce(TFileStream& AFile, char* ADest, int64_t ASize) {
  if (ASize < kHalvesRead || std::thread::hardware_concurrency() < 2) return 0;
  const int64_t start = AFile.Position();
  // On a huge-page boundary, so that no page is zeroed by both threads.
  const int64_t half = (ASize / 2) & ~static_cast<int64_t>(kHugePage - 1);
  int64_t second = -1;
  std::thread worker;
  try {
    worker = std::thread([&] {
      try {
        second = AFile.ReadAt(ADest + half, ASize - half, start + half);
      } catch (...) {
        // Nothing leaves the thread: the bytes are read again in order,
        // which reports the error.
      }
    });
  } catch (const std::system_error&) {
    return 0;
  }
  // Joined on every way out, an error of the first half's read too.
  const auto joined = OnScopeExit([&] {
    if (worker.joinable()) worker.join();
  });
  const int64_t first = AFile.ReadAt(ADest, half, start);
  worker.join();
  const int64_t done = first == half && second == ASize - half ? ASize : first;
  AFile.SetPosition(start + done);
  return static_cast<size_t>(done);
}

// Reads the stream from its position to its end into one buffer; ATooLarge
// makes the error for more than ALimit bytes.
template <typename TError>
TLargeBuffer ReadRestLarge(TStream& AStream, uint64_t ALimit, const TError& ATooLarge) {
  const int64_t size = AStream.Size() - AStream.Position();
  if (size > 0 && static_cast<uint64_t>(size) > ALimit) throw ATooLarge();
  // Read to the end rather than trust the size: special files report 0 and
  // a file may grow while it is read. One byte of room beyond the size
  // tells at once whether anything follows it, so the usual file of the
  // size it reported is read without growing the buffer; nothing fills
  // the buffer before the file does.
  TLargeBuffer bytes(static_cast<size_t>(std::max<int64_t>(size, 0)) + 1);
  size_t used = 0;
  if (auto* file = dynamic_cast<TFileStream*>(&AStream)) used = ReadHalvesAtOnce(*file, bytes.Data(), size);
  for (;;) {
    if (used == bytes.Capacity()) {
      if (used > ALimit) throw ATooLarge();
      bytes.SetSize(used);
      bytes.Reserve(static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(used * 2, 65536), ALimit + 1)));
    }
    const int64_t n = AStream.Read(bytes.Data() + used, static_cast<int64_t>(bytes.Capacity() - used));
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  if (used > ALimit) throw ATooLarge();
  bytes.SetSize(used);
  return bytes;
}

}  // namespace

TLargeBuffer ReadWholeFileLarge(const std::filesystem::path& APath, int64_t AMaxBytes) {
  TFileStream file(APath, fmOpenRead);
  const auto limit = static_cast<uint64_t>(std::max<int64_t>(AMaxBytes, 0));
  return ReadRestLarge(file, limit, [&] {
    return EStreamError("File \"" + APath.string() + "\" is larger than " + std::to_string(limit) + " bytes");
  });
}

TLargeBuffer ReadStreamRestLarge(TStream& AStream, int64_t AMaxBytes) {
  const auto limit = static_cast<uint64_t>(std::max<int64_t>(AMaxBytes, 0));
  return ReadRestLarge(AStream, limit,
                       [&] { return EStreamError("Stream is larger than " + std::to_string(limit) + " bytes"); });
}

}  // namespace xls
