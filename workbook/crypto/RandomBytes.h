#pragma once
// The system's random source, for everything that must not be predictable:
// salts, verifiers and initialisation vectors of encrypted files.

#include <cstddef>

namespace xls {

// Fills ACount bytes from the kernel's random source (getrandom). Raises
// EXLSException when the system gives no random bytes.
void FillRandomBytes(void* ABuffer, size_t ACount);

}  // namespace xls
