#pragma once
// MD4 (RFC 1320) as an object with its own state: Init, Update any number of
// times, Final. The drawing layer makes the 16-byte id of a stored picture
// with it.

#include <array>
#include <cstdint>

namespace xls {

class TMD4Hash {
public:
  TMD4Hash() { Clear(); }

  // Clear, then the four initial chaining words; needed before Update.
  void Init();
  // Zeroes the whole state; the object needs Init before it is used again.
  void Clear();
  // Adds ACount bytes. Raises EXLSException "Hash not initialized" when Init
  // was not called (or Final came since); the state then stays as it was.
  void Update(const void* ABuffer, uint32_t ACount);
  // Pads, writes the digest (word A first, low byte first) and clears the
  // state. Raises "Hash not initialized" like Update.
  void Final(std::array<uint8_t, 16>& ADigest);

private:
  void Transform();

  bool FInitialized = false;
  uint32_t LenHi = 0;
  uint32_t LenLo = 0;
  uint32_t Index = 0;  // bytes waiting in HashBuffer, 0..63
  std::array<uint32_t, 4> CurrentHash{};
  std::array<uint8_t, 64> HashBuffer{};
};

}  // namespace xls
