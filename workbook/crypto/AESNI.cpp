#include "workbook/crypto/AESNI.h"

#if XLS_AESNI_BUILT

#include <wmmintrin.h>

#define XLS_AES_TARGET __attribute__((target("aes,sse2")))

namespace xls::aesni {

namespace {

XLS_AES_TARGET inline __m128i Load(const void* P) { return _mm_loadu_si128(static_cast<const __m128i*>(P)); }
XLS_AES_TARGET inline void Store(void* P, __m128i AValue) { _mm_storeu_si128(static_cast<__m128i*>(P), AValue); }

// w[i] ^= w[i-1] ^ ... ^ w[0] over the four words, then the assist word.
XLS_AES_TARGET inline __m128i Fold(__m128i AKey, __m128i AAssist) {
  AKey = _mm_xor_si128(AKey, _mm_slli_si128(AKey, 4));
  AKey = _mm_xor_si128(AKey, _mm_slli_si128(AKey, 4));
  AKey = _mm_xor_si128(AKey, _mm_slli_si128(AKey, 4));
  return _mm_xor_si128(AKey, AAssist);
}

// The assist instruction takes its round constant as an immediate.
#define XLS_K128(I, RCON) rk[I] = Fold(rk[(I) - 1], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(rk[(I) - 1], RCON), 0xFF))
#define XLS_K256A(I, RCON) rk[I] = Fold(rk[(I) - 2], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(rk[(I) - 1], RCON), 0xFF))
#define XLS_K256B(I) rk[I] = Fold(rk[(I) - 2], _mm_shuffle_epi32(_mm_aeskeygenassist_si128(rk[(I) - 1], 0), 0xAA))

// Enough blocks in flight to hide the latency of the round instructions.
constexpr size_t kLanes = 8;

}  // namespace

XLS_AES_TARGET void ExpandKey(const uint8_t* AKey, uint32_t AKeyBits, uint32_t* ARoundKeys) {
  __m128i rk[15];
  if (AKeyBits == 128) {
    rk[0] = Load(AKey);
    XLS_K128(1, 0x01);
    XLS_K128(2, 0x02);
    XLS_K128(3, 0x04);
    XLS_K128(4, 0x08);
    XLS_K128(5, 0x10);
    XLS_K128(6, 0x20);
    XLS_K128(7, 0x40);
    XLS_K128(8, 0x80);
    XLS_K128(9, 0x1B);
    XLS_K128(10, 0x36);
    for (int i = 0; i <= 10; ++i) Store(ARoundKeys + 4 * i, rk[i]);
  } else {
    rk[0] = Load(AKey);
    rk[1] = Load(AKey + 16);
    XLS_K256A(2, 0x01);
    XLS_K256B(3);
    XLS_K256A(4, 0x02);
    XLS_K256B(5);
    XLS_K256A(6, 0x04);
    XLS_K256B(7);
    XLS_K256A(8, 0x08);
    XLS_K256B(9);
    XLS_K256A(10, 0x10);
    XLS_K256B(11);
    XLS_K256A(12, 0x20);
    XLS_K256B(13);
    XLS_K256A(14, 0x40);
    for (int i = 0; i <= 14; ++i) Store(ARoundKeys + 4 * i, rk[i]);
  }
}

XLS_AES_TARGET void InvMixRoundKeys(uint32_t* ARoundKeys, int ARounds) {
  for (int i = 1; i < ARounds; ++i) Store(ARoundKeys + 4 * i, _mm_aesimc_si128(Load(ARoundKeys + 4 * i)));
}

XLS_AES_TARGET void EncryptBlocks(const uint32_t* ARoundKeys, int ARounds, const uint8_t* AIn, uint8_t* AOut,
                                  size_t ACount) {
  __m128i rk[15];
  for (int i = 0; i <= ARounds; ++i) rk[i] = Load(ARoundKeys + 4 * i);
  for (; ACount >= kLanes; ACount -= kLanes, AIn += 16 * kLanes, AOut += 16 * kLanes) {
    __m128i b[kLanes];
    for (size_t j = 0; j < kLanes; ++j) b[j] = _mm_xor_si128(Load(AIn + 16 * j), rk[0]);
    for (int r = 1; r < ARounds; ++r)
      for (size_t j = 0; j < kLanes; ++j) b[j] = _mm_aesenc_si128(b[j], rk[r]);
    for (size_t j = 0; j < kLanes; ++j) Store(AOut + 16 * j, _mm_aesenclast_si128(b[j], rk[ARounds]));
  }
  for (; ACount > 0; --ACount, AIn += 16, AOut += 16) {
    __m128i b = _mm_xor_si128(Load(AIn), rk[0]);
    for (int r = 1; r < ARounds; ++r) b = _mm_aesenc_si128(b, rk[r]);
    Store(AOut, _mm_aesenclast_si128(b, rk[ARounds]));
  }
}

XLS_AES_TARGET void DecryptBlocks(const uint32_t* ARoundKeys, int ARounds, const uint8_t* AIn, uint8_t* AOut,
                                  size_t ACount) {
  __m128i rk[15];
  for (int i = 0; i <= ARounds; ++i) rk[i] = Load(ARoundKeys + 4 * i);
  for (; ACount >= kLanes; ACount -= kLanes, AIn += 16 * kLanes, AOut += 16 * kLanes) {
    __m128i b[kLanes];
    for (size_t j = 0; j < kLanes; ++j) b[j] = _mm_xor_si128(Load(AIn + 16 * j), rk[ARounds]);
    for (int r = ARounds - 1; r > 0; --r)
      for (size_t j = 0; j < kLanes; ++j) b[j] = _mm_aesdec_si128(b[j], rk[r]);
    for (size_t j = 0; j < kLanes; ++j) Store(AOut + 16 * j, _mm_aesdeclast_si128(b[j], rk[0]));
  }
  for (; ACount > 0; --ACount, AIn += 16, AOut += 16) {
    __m128i b = _mm_xor_si128(Load(AIn), rk[ARounds]);
    for (int r = ARounds - 1; r > 0; --r) b = _mm_aesdec_si128(b, rk[r]);
    Store(AOut, _mm_aesdeclast_si128(b, rk[0]));
  }
}

XLS_AES_TARGET void CBCEncrypt(const uint32_t* ARoundKeys, int ARounds, uint8_t* ACV, const uint8_t* AIn,
                               uint8_t* AOut, size_t ACount) {
  __m128i rk[15];
  for (int i = 0; i <= ARounds; ++i) rk[i] = Load(ARoundKeys + 4 * i);
  __m128i cv = Load(ACV);
  for (; ACount > 0; --ACount, AIn += 16, AOut += 16) {
    __m128i b = _mm_xor_si128(_mm_xor_si128(Load(AIn), cv), rk[0]);
    for (int r = 1; r < ARounds; ++r) b = _mm_aesenc_si128(b, rk[r]);
    cv = _mm_aesenclast_si128(b, rk[ARounds]);
    Store(AOut, cv);
  }
  Store(ACV, cv);
}

// Every input block of a group is loaded before any output is stored, so
// the buffers may be the same.
XLS_AES_TARGET void CBCDecrypt(const uint32_t* ARoundKeys, int ARounds, uint8_t* ACV, const uint8_t* AIn,
                               uint8_t* AOut, size_t ACount) {
  __m128i rk[15];
  for (int i = 0; i <= ARounds; ++i) rk[i] = Load(ARoundKeys + 4 * i);
  __m128i cv = Load(ACV);
  while (ACount > 0) {
    const size_t lanes = ACount < kLanes ? ACount : kLanes;
    __m128i c[kLanes], b[kLanes];
    for (size_t j = 0; j < lanes; ++j) {
      c[j] = Load(AIn + 16 * j);
      b[j] = _mm_xor_si128(c[j], rk[ARounds]);
    }
    for (int r = ARounds - 1; r > 0; --r)
      for (size_t j = 0; j < lanes; ++j) b[j] = _mm_aesdec_si128(b[j], rk[r]);
    for (size_t j = 0; j < lanes; ++j) {
      Store(AOut + 16 * j, _mm_xor_si128(_mm_aesdeclast_si128(b[j], rk[0]), j == 0 ? cv : c[j - 1]));
    }
    cv = c[lanes - 1];
    ACount -= lanes;
    AIn += 16 * lanes;
    AOut += 16 * lanes;
  }
  Store(ACV, cv);
}

}  // namespace xls::aesni

#endif  // XLS_AESNI_BUILT
