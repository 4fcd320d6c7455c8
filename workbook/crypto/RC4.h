#pragma once
// The RC4 stream cipher over a key state that the caller owns. Encrypting
// and decrypting are the same call; consecutive calls continue one key
// stream, so running it over bytes that are then dropped skips that much of
// the stream.

#include <array>
#include <cstdint>

namespace xls {

struct TRC4Key {
  std::array<uint8_t, 256> State{};
  uint8_t x = 0;
  uint8_t y = 0;
};

// The key schedule over AKeyLength bytes (1..256; callers pass 16). A length
// of 0 or less leaves the identity permutation.
void RC4Init(const void* AKeyData, int32_t AKeyLength, TRC4Key& AKey);
// XORs ALength bytes in place with the key stream; 0 or less does nothing.
void RC4Crypt(void* ABuffer, int32_t ALength, TRC4Key& AKey);

}  // namespace xls
