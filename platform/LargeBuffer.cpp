#include "platform/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace xls {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this the faults do not show.
constexpr size_t kLarge = size_t{4} << 20;

}  // namespace

void ReserveLarge(std::string& AText, size_t ACapacity) {
  AText.reserve(ACapacity);
  if (ACapacity < kLarge) return;
  // The advice applies to whole huge pages inside the buffer.
  const auto begin = reinterpret_cast<uintptr_t>(AText.data());
  const uintptr_t first = (begin + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const uintptr_t end = (begin + ACapacity) & ~(uintptr_t{kHugePage} - 1);
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace xls
