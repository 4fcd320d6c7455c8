#pragma once
// SHA-1, SHA-256 and SHA-512 (FIPS 180-4): the compression functions, the
// message buffering and padding they share, and the two small hash contexts
// of the cipher unit (TSHA1Hash, TSHA256Hash). The hash classes of
// DCPHash.h run on the same core.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace xls {

// The compression functions over ACount whole blocks (64 bytes for SHA-1 and
// SHA-256, 128 bytes for SHA-512), message words read big-endian.
void SHA1Compress(uint32_t (&AHash)[5], const uint8_t* ABlocks, size_t ACount);
void SHA256Compress(uint32_t (&AHash)[8], const uint8_t* ABlocks, size_t ACount);
void SHA512Compress(uint64_t (&AHash)[8], const uint8_t* ABlocks, size_t ACount);

// The state of one message of a FIPS 180-4 hash: chaining words, the message
// length in bits (128 bits, of which SHA-1 and SHA-256 write the low 64), the
// block being gathered and the number of bytes waiting in it.
template <class TWord, size_t NWords, size_t NBlock, void (*Compress)(TWord (&)[NWords], const uint8_t*, size_t)>
struct TSHAState {
  static constexpr size_t kBlockBytes = NBlock;
  static constexpr size_t kLengthBytes = NBlock / 8;  // 8 for 64-byte blocks, 16 for 128-byte blocks

  TWord Hash[NWords];
  uint64_t BitsLo;
  uint64_t BitsHi;
  uint8_t Buffer[NBlock];
  uint32_t Index;

  // Everything zero (the state of an unused or finished context).
  void Wipe() {
    // A volatile pointer, so that wiping a state about to die is not dropped
    // as a dead store.
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(this);
    for (size_t i = 0; i < sizeof(*this); ++i) p[i] = 0;
  }

  void Start(const TWord (&AInitial)[NWords]) {
    Wipe();
    std::memcpy(Hash, AInitial, sizeof Hash);
  }

  void Add(const uint8_t* AData, size_t ACount) {
    if (ACount == 0) return;
    const uint64_t bits = static_cast<uint64_t>(ACount) << 3;
    BitsLo += bits;
    if (BitsLo < bits) ++BitsHi;
    BitsHi += static_cast<uint64_t>(ACount) >> 61;
    if (Index > 0) {
      const size_t take = ACount < NBlock - Index ? ACount : NBlock - Index;
      std::memcpy(Buffer + Index, AData, take);
      Index += static_cast<uint32_t>(take);
      AData += take;
      ACount -= take;
      if (Index < NBlock) return;
      Compress(Hash, Buffer, 1);
      Index = 0;
    }
    // Whole blocks straight from the caller's buffer.
    const size_t whole = ACount / NBlock;
    if (whole > 0) Compress(Hash, AData, whole);
    AData += whole * NBlock;
    ACount -= whole * NBlock;
    if (ACount > 0) std::memcpy(Buffer, AData, ACount);
    Index = static_cast<uint32_t>(ACount);
  }

  // Pads (0x80, zeros, the bit length big-endian in the last bytes of the
  // block; a second block when the first has no room for the length) and
  // writes the first ADigestBytes bytes of the chaining words, most
  // significant byte first. The state is used up afterwards.
  void Finish(uint8_t* ADigest, size_t ADigestBytes) {
    std::memset(Buffer + Index, 0, NBlock - Index);
    Buffer[Index] = 0x80;
    if (Index >= NBlock - kLengthBytes) {
      Compress(Hash, Buffer, 1);
      std::memset(Buffer, 0, NBlock);
    }
    for (size_t i = 0; i < 8; ++i) {
      Buffer[NBlock - 1 - i] = static_cast<uint8_t>(BitsLo >> (8 * i));
      if (kLengthBytes == 16) Buffer[NBlock - 9 - i] = static_cast<uint8_t>(BitsHi >> (8 * i));
    }
    Compress(Hash, Buffer, 1);
    for (size_t i = 0; i < ADigestBytes; ++i) {
      const size_t word = i / sizeof(TWord), byte = i % sizeof(TWord);
      ADigest[i] = static_cast<uint8_t>(Hash[word] >> (8 * (sizeof(TWord) - 1 - byte)));
    }
  }
};

using TSHA1State = TSHAState<uint32_t, 5, 64, SHA1Compress>;
using TSHA256State = TSHAState<uint32_t, 8, 64, SHA256Compress>;
using TSHA512State = TSHAState<uint64_t, 8, 128, SHA512Compress>;

// The initial hash values of FIPS 180-4.
extern const uint32_t kSHA1Initial[5];
extern const uint32_t kSHA256Initial[8];
extern const uint64_t kSHA512Initial[8];

// A hash context of the cipher unit: a plain value, ready after construction
// or Init; Final leaves it ready for the next message.
template <class TState, size_t NDigest, const auto& AInitial>
class TSHAHashContext {
public:
  using TDigest = std::array<uint8_t, NDigest>;

  TSHAHashContext() { Init(); }

  // Zeroes the context and sets the initial chaining values.
  void Init() { FState.Start(AInitial); }
  // Adds ALength bytes; a null buffer or a length of 0 or less adds nothing.
  void Update(const void* ABuffer, int32_t ALength) {
    if (ABuffer != nullptr && ALength > 0) FState.Add(static_cast<const uint8_t*>(ABuffer), static_cast<size_t>(ALength));
  }
  // Pads, writes the digest and starts a new message.
  void Final(TDigest& ADigest) {
    FState.Finish(ADigest.data(), NDigest);
    Init();
  }
  static void Compute(const void* ABuffer, int32_t ALength, TDigest& ADigest) {
    TSHAHashContext h;
    h.Update(ABuffer, ALength);
    h.Final(ADigest);
  }

private:
  TState FState;
};

using TSHA1Hash = TSHAHashContext<TSHA1State, 20, kSHA1Initial>;
using TSHA256Hash = TSHAHashContext<TSHA256State, 32, kSHA256Initial>;
using TSHA1Digest = TSHA1Hash::TDigest;
using TSHA256Digest = TSHA256Hash::TDigest;

}  // namespace xls
