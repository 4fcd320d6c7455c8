/*
 * Runs the SHA-1, SHA-256 and SHA-512 classes against fixed digests. The classes come in two
 * shapes: contexts with their own digest type, and TDCP_hash objects that write to a raw pointer.
 * ContextDigest and ObjectDigest bring both under the THashFn signature, so one loop can drive
 * them over the vector tables with several piece sizes. The last test covers what the contexts
 * allow beyond that: use without Init, reuse after Final, and null or negative input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/crypto/CryptoTestSupport.h"
#include "workbook/crypto/DCPHash.h"
#include "workbook/crypto/SHAHash.h"

namespace xls {
namespace {

using test::Hex;

// 56 characters, or 448 bits: with the marker byte and the 8-byte length that makes 65, one more
// than a 64-byte block, so the padding needs a second block.
const std::string kMsg448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for SHA-512: 112 characters plus a marker and a 16-byte length make 129, one more
// than its 128-byte block.
const std::string kMsg896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
// 15625 whole blocks of 64 bytes, so SHA-1 and SHA-256 end with an empty tail; for SHA-512 half a
// block is left over.
const std::string kMillionA(1000000, 'a');

// A message of ALength bytes 0, 1, 2, ... 250, 0, 1, ...: tails around the
// padding boundaries.
std::string Pattern(size_t ALength) {
  // The longest length used here is 129, so the bytes do not yet repeat and a misplaced or lost
  // byte changes the digest.
  std::string s;
  for (size_t i = 0; i < ALength; ++i) s += static_cast<char>(i % 251);
  return s;
}

// Every hash of the unit behind one signature: the message fed in pieces of
// APiece bytes (0 = one call).
using THashFn = std::function<std::string(const std::string&, size_t)>;

// TContext must offer Init, Update with a signed 32-bit count, a TDigest type and Final on it.
template <class TContext>
std::string ContextDigest(const std::string& AMessage, size_t APiece) {
  TContext h;
  h.Init();
  // For 0 the step is longer than the message, so the loop makes a single call. An empty message
  // makes none, and Final directly follows Init.
  const size_t piece = APiece ? APiece : AMessage.size() + 1;
  for (size_t i = 0; i < AMessage.size(); i += piece)
    h.Update(AMessage.data() + i, static_cast<int32_t>(std::min(piece, AMessage.size() - i)));
  typename TContext::TDigest d{};
  h.Final(d);
  return Hex(d);
}

// The counterpart for TDCP_hash classes: the count is unsigned, and the digest size is known from
// HashSize at run time instead of from a type.
template <class THash>
std::string ObjectDigest(const std::string& AMessage, size_t APiece) {
  THash h;
  // Required here, since these objects raise on Update without it.
  h.Init();
  const size_t piece = APiece ? APiece : AMessage.size() + 1;
  for (size_t i = 0; i < AMessage.size(); i += piece)
    h.Update(AMessage.data() + i, static_cast<uint32_t>(std::min(piece, AMessage.size() - i)));
  std::vector<uint8_t> d(static_cast<size_t>(h.HashSize() / 8));
  h.Final(d.data());
  return Hex(d);
}

struct TVector {
  const char* Name;
  // A std::string, because Pattern messages begin with a zero byte and would look empty as C
  // strings.
  std::string Message;
  const char* Digest;
};

// FIPS 180-4 examples (empty, "abc", the 448- or 896-bit message, one million
// "a") and tails around the padding boundaries, whose digests come from
// Python's hashlib.
const std::vector<TVector>& SHA1Vectors() {
  // Static, so the table is built once and the pointer kept in the test stays valid. Of the tails,
  // 55 bytes still fit with marker and length in one 64-byte block, 56 and 63 need a second, 64
  // leaves no tail, and 65 leaves one byte.
  static const std::vector<TVector> v = {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"448 bits", kMsg448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"million a", kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"55 bytes", Pattern(55), "8ae2d46729cfe68ff927af5eec9c7d1b66d65ac2"},
      {"56 bytes", Pattern(56), "636e2ec698dac903498e648bd2f3af641d3c88cb"},
      {"63 bytes", Pattern(63), "6d942da0c4392b123528f2905c713a3ce28364bd"},
      {"64 bytes", Pattern(64), "c6138d514ffa2135bfce0ed0b8fac65669917ec7"},
      {"65 bytes", Pattern(65), "69bd728ad6e13cd76ff19751fde427b00e395746"},
  };
  return v;
}

const std::vector<TVector>& SHA256Vectors() {
  static const std::vector<TVector> v = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", kMsg448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"million a", kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"55 bytes", Pattern(55), "463eb28e72f82e0a96c0a4cc53690c571281131f672aa229e0d45ae59b598b59"},
      {"56 bytes", Pattern(56), "da2ae4d6b36748f2a318f23e7ab1dfdf45acdc9d049bd80e59de82a60895f562"},
      {"64 bytes", Pattern(64), "fdeab9acf3710362bd2658cdc9a29e8f9c757fcf9811603a8c447cd1d9151108"},
      {"65 bytes", Pattern(65), "4bfd2c8b6f1eec7a2afeb48b934ee4b2694182027e6d0fc075074f2fabb31781"},
  };
  return v;
}

const std::vector<TVector>& SHA512Vectors() {
  // The boundaries double with the 128-byte block and its 16-byte length: 111 + 1 + 16 = 128 fits,
  // 112 spills over. At 127 the marker takes the last byte of the block, and at 128 the tail is
  // empty.
  static const std::vector<TVector> v = {
      {"empty", "",
       "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a8"
       "1a538327af927da3e"},
      {"abc", "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a9ac94fa54ca49f"},
      {"896 bits", kMsg896,
       "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd265"
       "45e96e55b874be909"},
      {"million a", kMillionA,
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2"
       "e4eadb217ad8cc09b"},
      {"111 bytes", Pattern(111),
       "a1a111449b198d9b1f538bad7f3fc1022b3a5b1a5e90a0bc860de8512746cbc31599e6c834de3a3235327af0b51ff57bf7acf1974a73014"
       "d9c3953812edc7c8d"},
      {"112 bytes", Pattern(112),
       "c5fbd731d19d2ae1180f001be72c2c1aaba1d7b094b3748880e24593b8e117a750e11c1bd867cc2f96dace8c8b74abd2d5c4f236be444e7"
       "7d30d1916174070b9"},
      {"127 bytes", Pattern(127),
       "eab89674feaa34e27aebeeff3c0a4d70070bb872d5e9f186cf1dbbdee517b6e35724d629ff025a5b07185e911ada7e3c8acf830aa0e4f71"
       "777bd2d44f504f7f0"},
      {"128 bytes", Pattern(128),
       "1dffd5e3adb71d45d2245939665521ae001a317a03720a45732ba1900ca3b8351fc5c9b4ca513eba6f80bc7b1d1fdad4abd13491cb824d6"
       "1b08d8c0e1561b3f7"},
      {"129 bytes", Pattern(129),
       "1d9da57fbbdab09afb3506ab2d223d06109d65c1c8ad197f50138f714bc4c3f2fe5787922639c680acad1c651f955990425954ce2cba0c5"
       "cc83f2667d878eb0f"},
  };
  return v;
}

// Each implementation against its vectors, in one call and in pieces that
// straddle the block boundaries in different ways.
TEST(SHAHash, Fips180Vectors) {
  // TSHA1Hash and TDCP_sha1 share one table, so they are also held to the same results.
  const struct {
    const char* Impl;
    THashFn Fn;
    const std::vector<TVector>* Vectors;
  } impls[] = {
      {"TSHA1Hash", ContextDigest<TSHA1Hash>, &SHA1Vectors()},
      {"TDCP_sha1", ObjectDigest<TDCP_sha1>, &SHA1Vectors()},
      {"TSHA256Hash", ContextDigest<TSHA256Hash>, &SHA256Vectors()},
      {"TDCP_sha512", ObjectDigest<TDCP_sha512>, &SHA512Vectors()},
  };
  // Pieces of 64 are whole blocks for SHA-1 and SHA-256 but half a block for SHA-512; 127 falls
  // one byte short of two blocks or of one. A piece longer than the message amounts to one call.
  for (const auto& impl : impls)
    for (const auto& v : *impl.Vectors)
      for (const size_t piece : {size_t{0}, size_t{1}, size_t{7}, size_t{64}, size_t{127}, size_t{1000}}) {
        // Skips just the million "a", as the other messages have at most 129 bytes. Pieces of 7
        // still run on it, in 142858 calls.
        if (piece == 1 && v.Message.size() > 10000) continue;  // a million calls add nothing
        EXPECT_EQ(impl.Fn(v.Message, piece), v.Digest) << impl.Impl << ", " << v.Name << ", pieces of " << piece;
      }
}

// Final starts a new message on the cipher unit's contexts; Compute is
// Init + Update + Final; null buffers and negative lengths add nothing.
TEST(SHAHash, ContextsAreReadyAfterFinal) {
  TSHA1Hash h;
  TSHA1Digest d{};
  // No Init comes first: a new context is ready for data. This digest is dropped; what counts is
  // that none of "garbage" reaches the next message.
  h.Update("garbage", 7);
  h.Final(d);
  h.Update("abc", 3);
  // Both calls come before Final, so a single byte taken from either would change the digest of
  // "abc".
  h.Update(nullptr, 5);
  h.Update("xyz", -1);
  h.Final(d);
  EXPECT_EQ(Hex(d), "a9993e364706816aba3e25717850c26c9cd0d89d");
  TSHA256Digest d256{};
  TSHA256Hash::Compute("abc", 3, d256);
  EXPECT_EQ(Hex(d256), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Null with length 0 is the empty message and gives its digest.
  TSHA256Hash::Compute(nullptr, 0, d256);
  EXPECT_EQ(Hex(d256), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace xls
