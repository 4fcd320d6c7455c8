#pragma once
// MD5 (RFC 1321) over a context that the caller owns. There is no finishing
// step: the caller pads the last block itself (a 0x80 byte after the data,
// zeros, the bit length as a little-endian 64-bit value in bytes 56-63),
// feeds it with Update and reads Digest after Store. The BIFF record-stream
// encryption derives its keys this way.

#include <array>
#include <cstdint>

namespace xls {

struct TMD5Context {
  std::array<uint32_t, 2> I{};       // bits fed so far: [0] low word, [1] high word
  std::array<uint32_t, 4> Buf{};     // chaining values A, B, C, D
  std::array<uint8_t, 64> InBuf{};   // block being gathered
  std::array<uint8_t, 16> Digest{};  // written by Store
};

// Stateless: every operation works on the context it is given. Never fails.
class TMD5 {
public:
  // Bit count 0, chaining values the four initial words.
  void Init(TMD5Context& AContext) const;
  // Adds ACount bytes and transforms every block that fills up; a count of 0
  // or less changes nothing.
  void Update(TMD5Context& AContext, const void* ABuffer, int32_t ACount) const;
  // Writes the chaining values into Digest, word A first, low byte first.
  void Store(TMD5Context& AContext) const;
};

}  // namespace xls
