#pragma once
// Hex text of byte buffers, both ways, for the digest and cipher vectors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls::test {

inline std::string Hex(const void* AData, size_t ACount) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto* p = static_cast<const uint8_t*>(AData);
  std::string s;
  for (size_t i = 0; i < ACount; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

template <class TBytes>
std::string Hex(const TBytes& ABytes) {
  return Hex(ABytes.data(), ABytes.size());
}

// Pairs of hex digits; spaces are skipped.
inline std::vector<uint8_t> Bytes(std::string_view AHex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < AHex.size();) {
    if (AHex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(nibble(AHex[i]) << 4 | nibble(AHex[i + 1])));
    i += 2;
  }
  return out;
}

}  // namespace xls::test
