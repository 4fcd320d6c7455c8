#include "workbook/crypto/SHAHash.h"

#include <bit>

namespace xls {

const uint32_t kSHA1Initial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
const uint32_t kSHA256Initial[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                    0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
const uint64_t kSHA512Initial[8] = {0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B,
                                    0xA54FF53A5F1D36F1, 0x510E527FADE682D1, 0x9B05688C2B3E6C1F,
                                    0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};

namespace {

inline uint32_t Rotr32(uint32_t AValue, int AShift) { return (AValue >> AShift) | (AValue << (32 - AShift)); }
inline uint64_t Rotr64(uint64_t AValue, int AShift) { return (AValue >> AShift) | (AValue << (64 - AShift)); }

inline uint32_t Load32BE(const uint8_t* P) {
  return (static_cast<uint32_t>(P[0]) << 24) | (static_cast<uint32_t>(P[1]) << 16) |
         (static_cast<uint32_t>(P[2]) << 8) | static_cast<uint32_t>(P[3]);
}

inline uint64_t Load64BE(const uint8_t* P) {
  return (static_cast<uint64_t>(Load32BE(P)) << 32) | Load32BE(P + 4);
}

constexpr uint32_t kSHA256K[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

constexpr uint64_t kSHA512K[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC, 0x3956C25BF348B538,
    0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118, 0xD807AA98A3030242, 0x12835B0145706FBE,
    0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2, 0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235,
    0xC19BF174CF692694, 0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5, 0x983E5152EE66DFAB,
    0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4, 0xC6E00BF33DA88FC2, 0xD5A79147930AA725,
    0x06CA6351E003826F, 0x142929670A0E6E70, 0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED,
    0x53380D139D95B3DF, 0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30, 0xD192E819D6EF5218,
    0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8, 0x19A4C116B8D2D0C8, 0x1E376C085141AB53,
    0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8, 0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373,
    0x682E6FF3D6B2B8A3, 0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B, 0xCA273ECEEA26619C,
    0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178, 0x06F067AA72176FBA, 0x0A637DC5A2C898A6,
    0x113F9804BEF90DAE, 0x1B710B35131C471B, 0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC,
    0x431D67C49C100D4C, 0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817};

// The message schedules below keep only the last 16 words and are wiped
// after the last block, so no message words stay behind on the stack.
template <class T>
void WipeSchedule(T (&AWords)[16]) {
  volatile T* p = AWords;
  for (int i = 0; i < 16; ++i) p[i] = 0;
}

}  // namespace

void SHA1Compress(uint32_t (&AHash)[5], const uint8_t* ABlocks, size_t ACount) {
  uint32_t w[16];
  for (; ACount > 0; --ACount, ABlocks += 64) {
    for (int i = 0; i < 16; ++i) w[i] = Load32BE(ABlocks + 4 * i);
    uint32_t a = AHash[0], b = AHash[1], c = AHash[2], d = AHash[3], e = AHash[4];
    // Five steps per line with the roles of the working variables rotated
    // through the macro's arguments; T is a constant once the loop over the
    // four groups of 20 is unrolled.
#define XLS_SHA1_STEP(A, B, C, D, E, F, K, T)                                                 \
  do {                                                                                          \
    if ((T) >= 16)                                                                              \
      w[(T) & 15] = std::rotl(w[((T) + 13) & 15] ^ w[((T) + 8) & 15] ^ w[((T) + 2) & 15] ^ w[(T) & 15], 1); \
    E += std::rotl(A, 5) + F(B, C, D) + (K) + w[(T) & 15];                                        \
    B = std::rotl(B, 30);                                                                          \
  } while (0)
#define XLS_SHA1_FIVE(F, K, T)                \
  XLS_SHA1_STEP(a, b, c, d, e, F, K, (T));     \
  XLS_SHA1_STEP(e, a, b, c, d, F, K, (T) + 1); \
  XLS_SHA1_STEP(d, e, a, b, c, F, K, (T) + 2); \
  XLS_SHA1_STEP(c, d, e, a, b, F, K, (T) + 3); \
  XLS_SHA1_STEP(b, c, d, e, a, F, K, (T) + 4)
#define XLS_SHA1_TWENTY(F, K, T) \
  XLS_SHA1_FIVE(F, K, (T));      \
  XLS_SHA1_FIVE(F, K, (T) + 5);  \
  XLS_SHA1_FIVE(F, K, (T) + 10); \
  XLS_SHA1_FIVE(F, K, (T) + 15)
    auto choose = [](uint32_t B, uint32_t C, uint32_t D) { return D ^ (B & (C ^ D)); };
    auto parity = [](uint32_t B, uint32_t C, uint32_t D) { return B ^ C ^ D; };
    auto majority = [](uint32_t B, uint32_t C, uint32_t D) { return (B & C) | (D & (B | C)); };
    XLS_SHA1_TWENTY(choose, 0x5A827999u, 0);
    XLS_SHA1_TWENTY(parity, 0x6ED9EBA1u, 20);
    XLS_SHA1_TWENTY(majority, 0x8F1BBCDCu, 40);
    XLS_SHA1_TWENTY(parity, 0xCA62C1D6u, 60);
#undef XLS_SHA1_TWENTY
#undef XLS_SHA1_FIVE
#undef XLS_SHA1_STEP
    AHash[0] += a;
    AHash[1] += b;
    AHash[2] += c;
    AHash[3] += d;
    AHash[4] += e;
  }
  WipeSchedule(w);
}

void SHA256Compress(uint32_t (&AHash)[8], const uint8_t* ABlocks, size_t ACount) {
  uint32_t w[16];
  for (; ACount > 0; --ACount, ABlocks += 64) {
    for (int i = 0; i < 16; ++i) w[i] = Load32BE(ABlocks + 4 * i);
    uint32_t a = AHash[0], b = AHash[1], c = AHash[2], d = AHash[3];
    uint32_t e = AHash[4], f = AHash[5], g = AHash[6], h = AHash[7];
    for (int t = 0; t < 64; ++t) {
      if (t >= 16) {
        const uint32_t w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
        const uint32_t s0 = Rotr32(w15, 7) ^ Rotr32(w15, 18) ^ (w15 >> 3);
        const uint32_t s1 = Rotr32(w2, 17) ^ Rotr32(w2, 19) ^ (w2 >> 10);
        w[t & 15] += s0 + w[(t - 7) & 15] + s1;
      }
      const uint32_t t1 =
          h + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + ((e & f) ^ (~e & g)) + kSHA256K[t] + w[t & 15];
      const uint32_t t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    AHash[0] += a;
    AHash[1] += b;
    AHash[2] += c;
    AHash[3] += d;
    AHash[4] += e;
    AHash[5] += f;
    AHash[6] += g;
    AHash[7] += h;
  }
  WipeSchedule(w);
}

void SHA512Compress(uint64_t (&AHash)[8], const uint8_t* ABlocks, size_t ACount) {
  uint64_t w[16];
  for (; ACount > 0; --ACount, ABlocks += 128) {
    for (int i = 0; i < 16; ++i) w[i] = Load64BE(ABlocks + 8 * i);
    uint64_t a = AHash[0], b = AHash[1], c = AHash[2], d = AHash[3];
    uint64_t e = AHash[4], f = AHash[5], g = AHash[6], h = AHash[7];
    // The steps are written out in groups of 16 so that every schedule index
    // is a constant, and the roles of the working variables rotate through
    // the macro's arguments instead of by moves.
#define XLS_SHA512_STEP(A, B, C, D, E, F, G, H, I)                                                     \
  do {                                                                                                   \
    if (t >= 16) {                                                                                       \
      const uint64_t w15 = w[((I) + 1) & 15], w2 = w[((I) + 14) & 15];                                   \
      w[I] += (Rotr64(w15, 1) ^ Rotr64(w15, 8) ^ (w15 >> 7)) + w[((I) + 9) & 15] +                       \
              (Rotr64(w2, 19) ^ Rotr64(w2, 61) ^ (w2 >> 6));                                             \
    }                                                                                                    \
    const uint64_t t1 =                                                                                  \
        H + (Rotr64(E, 14) ^ Rotr64(E, 18) ^ Rotr64(E, 41)) + ((E & F) ^ (~E & G)) + kSHA512K[t + (I)] + w[I]; \
    D += t1;                                                                                             \
    H = t1 + (Rotr64(A, 28) ^ Rotr64(A, 34) ^ Rotr64(A, 39)) + ((A & B) ^ (A & C) ^ (B & C));            \
  } while (0)
    for (int t = 0; t < 80; t += 16) {
      XLS_SHA512_STEP(a, b, c, d, e, f, g, h, 0);
      XLS_SHA512_STEP(h, a, b, c, d, e, f, g, 1);
      XLS_SHA512_STEP(g, h, a, b, c, d, e, f, 2);
      XLS_SHA512_STEP(f, g, h, a, b, c, d, e, 3);
      XLS_SHA512_STEP(e, f, g, h, a, b, c, d, 4);
      XLS_SHA512_STEP(d, e, f, g, h, a, b, c, 5);
      XLS_SHA512_STEP(c, d, e, f, g, h, a, b, 6);
      XLS_SHA512_STEP(b, c, d, e, f, g, h, a, 7);
      XLS_SHA512_STEP(a, b, c, d, e, f, g, h, 8);
      XLS_SHA512_STEP(h, a, b, c, d, e, f, g, 9);
      XLS_SHA512_STEP(g, h, a, b, c, d, e, f, 10);
      XLS_SHA512_STEP(f, g, h, a, b, c, d, e, 11);
      XLS_SHA512_STEP(e, f, g, h, a, b, c, d, 12);
      XLS_SHA512_STEP(d, e, f, g, h, a, b, c, 13);
      XLS_SHA512_STEP(c, d, e, f, g, h, a, b, 14);
      XLS_SHA512_STEP(b, c, d, e, f, g, h, a, 15);
    }
#undef XLS_SHA512_STEP
    AHash[0] += a;
    AHash[1] += b;
    AHash[2] += c;
    AHash[3] += d;
    AHash[4] += e;
    AHash[5] += f;
    AHash[6] += g;
    AHash[7] += h;
  }
  WipeSchedule(w);
}

}  // namespace xls
