#include "workbook/crypto/RC4.h"

#include <utility>

namespace xls {

void RC4Init(const void* AKeyData, int32_t AKeyLength, TRC4Key& AKey) {
  for (int i = 0; i < 256; ++i) AKey.State[i] = static_cast<uint8_t>(i);
  AKey.x = AKey.y = 0;
  if (AKeyLength <= 0) return;
  const auto* key = static_cast<const uint8_t*>(AKeyData);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + AKey.State[i] + key[i % AKeyLength]);
    std::swap(AKey.State[i], AKey.State[j]);
  }
}

void RC4Crypt(void* ABuffer, int32_t ALength, TRC4Key& AKey) {
  auto* p = static_cast<uint8_t*>(ABuffer);
  uint8_t x = AKey.x, y = AKey.y;
  for (int32_t i = 0; i < ALength; ++i) {
    x = static_cast<uint8_t>(x + 1);
    y = static_cast<uint8_t>(y + AKey.State[x]);
    std::swap(AKey.State[x], AKey.State[y]);
    p[i] ^= AKey.State[static_cast<uint8_t>(AKey.State[x] + AKey.State[y])];
  }
  AKey.x = x;
  AKey.y = y;
}

}  // namespace xls
