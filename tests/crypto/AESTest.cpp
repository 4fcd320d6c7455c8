#include "workbook/crypto/AES.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/crypto/CryptoTestSupport.h"

namespace xls {
namespace {

using test::Bytes;
using test::Hex;

// The paths to run: the lookup tables always, the processor's instructions
// when it has them.
std::vector<bool> AESPaths() {
  if (!ProcessorHasAESNI()) {
    std::printf("note: this processor has no AES instructions; only the table path is tested\n");
    return {false};
  }
  return {false, true};
}

TAESBlock Block(std::string_view AHex) {
  const auto b = Bytes(AHex);
  TAESBlock block{};
  std::copy(b.begin(), b.end(), block.begin());
  return block;
}

// FIPS 197 appendix C: one block with the three key sizes, both ways, in
// place and not.
TEST(AES, Fips197ExamplesOnBothPaths) {
  const TAESBlock plain = Block("00112233445566778899aabbccddeeff");
  const struct {
    uint32_t Bits;
    const char* Cipher;
  } cases[] = {{128, "69c4e0d86a7b0430d8cdb78070b4c55a"},
               {192, "dda97ca4864cdfe06eaf70a0ec0d7191"},
               {256, "8ea2b7ca516745bfeafc49904b496089"}};
  uint8_t key[32];
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  for (const bool aesni : AESPaths())
    for (const auto& c : cases) {
      TAES aes;
      ASSERT_TRUE(aes.EncryptInit(key, c.Bits));
      aes.SetUsesAESNI(aesni);
      EXPECT_EQ(aes.UsesAESNI(), aesni);
      TAESBlock out{};
      aes.Encrypt(plain, out);
      EXPECT_EQ(Hex(out), c.Cipher) << c.Bits << (aesni ? " instructions" : " tables");
      ASSERT_TRUE(aes.DecryptInit(key, c.Bits));
      aes.SetUsesAESNI(aesni);
      aes.Decrypt(out);
      EXPECT_EQ(Hex(out), Hex(plain)) << c.Bits << (aesni ? " instructions" : " tables");
    }
}

// The two paths against each other on random keys over every block-count
// path of the bulk operations (the instruction path works in groups of 8),
// in place and between buffers.
TEST(AES, PathsAgreeOnRandomData) {
  if (!ProcessorHasAESNI()) GTEST_SKIP() << "this processor has no AES instructions";
  std::mt19937 rng(7);
  for (const uint32_t bits : {128u, 192u, 256u})
    for (const int32_t count : {1, 7, 8, 9, 16, 17, 33}) {
      uint8_t key[32];
      for (auto& b : key) b = static_cast<uint8_t>(rng());
      std::vector<TAESBlock> in(static_cast<size_t>(count));
      for (auto& block : in)
        for (auto& b : block) b = static_cast<uint8_t>(rng());
      TAESBlock iv{};
      for (auto& b : iv) b = static_cast<uint8_t>(rng());
      std::vector<TAESBlock> out[2], cbc[2], back[2];
      for (const bool aesni : {false, true}) {
        TAES enc, dec;
        enc.EncryptInit(key, bits);
        enc.SetUsesAESNI(aesni);
        dec.DecryptInit(key, bits);
        dec.SetUsesAESNI(aesni);
        out[aesni] = in;
        enc.DoBlocks(out[aesni].data(), out[aesni].data(), count, true);  // in place
        cbc[aesni].resize(in.size());
        TAESBlock cv = iv;
        enc.CBCEncrypt(cv, in.data(), cbc[aesni].data(), static_cast<uint32_t>(count));
        EXPECT_EQ(cv, cbc[aesni].back());
        back[aesni] = cbc[aesni];
        cv = iv;
        dec.CBCDecrypt(cv, back[aesni].data(), back[aesni].data(), static_cast<uint32_t>(count));  // in place
        EXPECT_EQ(back[aesni], in) << bits << " " << count << (aesni ? " instructions" : " tables");
        std::vector<TAESBlock> plain(in.size());
        dec.DoBlocks(out[aesni].data(), plain.data(), count, false);
        EXPECT_EQ(plain, in) << bits << " " << count;
      }
      EXPECT_EQ(out[0], out[1]) << bits << " " << count;
      EXPECT_EQ(cbc[0], cbc[1]) << bits << " " << count;
    }
}

TEST(AES, RefusedKeySizes) {
  const uint8_t key[64] = {};
  for (const uint32_t bits : {0u, 64u, 127u, 160u, 512u, 4096u}) {
    TAES aes;
    ASSERT_TRUE(aes.EncryptInit(key, 128));
    EXPECT_FALSE(aes.EncryptInit(key, bits)) << bits;
    EXPECT_FALSE(aes.Initialized);
    EXPECT_FALSE(aes.DecryptInit(key, bits)) << bits;
    EXPECT_FALSE(aes.DoInit(key, bits, true)) << bits;
  }
}

// Counts of 0 and below do nothing and leave the positions; otherwise the
// positions move past the blocks.
TEST(AES, DoBlocksPositions) {
  TAES aes;
  const uint8_t key[16] = {1};
  aes.EncryptInit(key, 128);
  std::vector<TAESBlock> in(3), out(3);
  const TAESBlock* oIn = nullptr;
  TAESBlock* oOut = nullptr;
  for (const int32_t count : {0, -5}) {
    aes.DoBlocks(in.data(), out.data(), oIn, oOut, count, true);
    EXPECT_EQ(oIn, in.data());
    EXPECT_EQ(oOut, out.data());
    EXPECT_EQ(out[0], TAESBlock{});
  }
  aes.DoBlocks(in.data(), out.data(), oIn, oOut, 3, true);
  EXPECT_EQ(oIn, in.data() + 3);
  EXPECT_EQ(oOut, out.data() + 3);
  EXPECT_EQ(out[0], out[2]);
  EXPECT_NE(out[0], TAESBlock{});
}

// The threaded bulk operation on the table path: the same bytes as one
// thread, for counts that use the workers (with a remainder) and one just
// below the threshold; the positions end past the blocks.
TEST(AES, DoBlocksThreadMatchesDoBlocks) {
  std::mt19937 rng(11);
  uint8_t key[32];
  for (auto& b : key) b = static_cast<uint8_t>(rng());
  for (const bool encrypt : {true, false})
    for (const int32_t count : {100000, 32767, 32768 * 4 + 3, 0}) {
      TAES aes;
      aes.DoInit(key, 256, encrypt);
      aes.SetUsesAESNI(false);
      std::vector<TAESBlock> in(static_cast<size_t>(count) + 1), single(in.size()), threaded(in.size());
      for (auto& block : in)
        for (auto& b : block) b = static_cast<uint8_t>(rng());
      aes.DoBlocks(in.data(), single.data(), count, encrypt);
      const TAESBlock* bIn = in.data();
      TAESBlock* bOut = threaded.data();
      aes.DoBlocksThread(bIn, bOut, count, encrypt);
      EXPECT_EQ(reinterpret_cast<const uint8_t*>(bIn) - reinterpret_cast<const uint8_t*>(in.data()), 16 * count);
      EXPECT_EQ(bOut, threaded.data() + count);
      EXPECT_TRUE(single == threaded) << count;
      EXPECT_EQ(threaded.back(), TAESBlock{}) << "wrote past the blocks";
    }
}

}  // namespace
}  // namespace xls
