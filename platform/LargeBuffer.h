#pragma once
// Buffers of tens of megabytes filled once from start to end (a workbook
// stream being written, a file read whole) pay a page fault for every
// 4 KiB page they touch first, and on virtual machines those faults cost
// about as much as filling the buffer. Asking the system for huge pages
// there cuts the faults by a factor of 512. It is only advice: where the
// system does not follow it nothing changes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// Reserves ACapacity bytes in AText (nothing is initialised) and, for a
// large buffer, asks for huge pages.
void ReserveLarge(std::string& AText, size_t ACapacity);
// Room for ACount numbers in AList, with huge pages asked for when a large
// list gets new memory.
void ReserveLarge(std::vector<double>& AList, size_t ACount);

// Gives back to the system the whole pages inside the ACount bytes from
// AData: memory of the process's own (a heap block or a private mapping)
// that nothing will read again. Pages given back read as zeros.
void DiscardPages(void* AData, size_t ACount);

// Bytes of fresh memory from the system, never initialised by the process
// (the system hands out zeroed pages as they are first touched, so filling
// the buffer is its only pass), with huge pages asked for when it is large.
// Move-only; the memory goes back to the system with the buffer.
class TLargeBuffer {
public:
  TLargeBuffer() = default;
  // Room for ACapacity bytes, none of them in use yet.
  explicit TLargeBuffer(size_t ACapacity);
  ~TLargeBuffer();
  TLargeBuffer(TLargeBuffer&& AOther) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& AOther) noexcept;
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  char* Data() { return FData; }
  const char* Data() const { return FData; }
  size_t Size() const { return FSize; }
  size_t Capacity() const { return FCapacity; }
  std::string_view View() const { return {FData, FSize}; }
  // The first ASize bytes are in use (at most the capacity, else
  // std::length_error); the bytes below it keep what they hold.
  void SetSize(size_t ASize);
  // Room for at least ACapacity bytes, keeping those in use.
  void Reserve(size_t ACapacity);
  // Gives back to the system the whole pages inside the ACount bytes from
  // AOffset, which nothing will read again: they read as zeros if they are.
  void Discard(size_t AOffset, size_t ACount);

private:
  void Release() noexcept;

  char* FData = nullptr;
  size_t FSize = 0;
  size_t FCapacity = 0;
  size_t FMapped = 0;  // bytes mapped (the capacity rounded up to pages)
};

// Reads a whole file (to its end, whatever size the system reports) into
// one buffer; a file larger than AMaxBytes raises EStreamError.
TLargeBuffer ReadWholeFileLarge(const std::filesystem::path& APath, int64_t AMaxBytes = INT64_MAX);

}  // namespace xls
