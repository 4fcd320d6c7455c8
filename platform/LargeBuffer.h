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
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace xls {

class TStream;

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
  // Room for at least ACapacity bytes, keeping those in use. The mapping
  // grows in place or moves without a copy, so bytes beyond the size keep
  // what they hold too (zeros where never written).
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

// Items in fresh memory from the system, every one starting as all-zero
// bytes without a pass that writes them: the system hands out zeroed pages
// as they are first touched, so an item whose zero bytes mean "empty" needs
// no filling. Huge pages are asked for when large; growing moves no item.
template <typename T>
class TZeroedArray {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  size_t Size() const { return FBytes.Size() / sizeof(T); }
  bool Empty() const { return FBytes.Size() == 0; }
  T* Data() { return reinterpret_cast<T*>(FBytes.Data()); }
  const T* Data() const { return reinterpret_cast<const T*>(FBytes.Data()); }
  T& operator[](size_t AIndex) { return Data()[AIndex]; }
  const T& operator[](size_t AIndex) const { return Data()[AIndex]; }
  // ACount zero items in place of those held (std::bad_alloc, for a count
  // beyond memory, keeps them).
  void Reset(size_t ACount) {
    if (ACount > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    TLargeBuffer bytes;
    if (ACount > 0) {
      bytes.Reserve(ACount * sizeof(T));
      bytes.SetSize(ACount * sizeof(T));
    }
    FBytes = std::move(bytes);
  }
  // ACount items (at least those held, which it keeps), the new ones zero
  // (std::bad_alloc keeps the items as they were).
  void Grow(size_t ACount) {
    if (ACount <= Size()) return;
    if (ACount > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    FBytes.Reserve(ACount * sizeof(T));
    FBytes.SetSize(ACount * sizeof(T));
  }
  // No items, and their memory back to the system.
  void Clear() { FBytes = TLargeBuffer(); }

private:
  TLargeBuffer FBytes;
};

// Reads a whole file (to its end, whatever size the system reports) into
// one buffer; a file larger than AMaxBytes raises EStreamError.
TLargeBuffer ReadWholeFileLarge(const std::filesystem::path& APath, int64_t AMaxBytes = INT64_MAX);
// The same for a stream, from its position to its end.
TLargeBuffer ReadStreamRestLarge(TStream& AStream, int64_t AMaxBytes = INT64_MAX);

}  // namespace xls
