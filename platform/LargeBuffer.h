#pragma once
// Buffers of tens of megabytes filled once from start to end (a workbook
// stream being written, a file read whole) pay a page fault for every
// 4 KiB page they touch first, and on virtual machines those faults cost
// about as much as filling the buffer. Asking the system for huge pages
// there cuts the faults by a factor of 512. It is only advice: where the
// system does not follow it nothing changes.

#include <cstddef>
#include <string>

namespace xls {

// Reserves ACapacity bytes in AText (nothing is initialised) and, for a
// large buffer, asks for huge pages.
void ReserveLarge(std::string& AText, size_t ACapacity);

}  // namespace xls
