/*
 * Checks the ECB and CBC ciphers against known ciphertexts and by round trips, then covers
 * padding, keys made from text, cloning and error messages. Many tests build their cipher with
 * Make, which sets the engine choice and the IV before any data passes, and compare results as hex
 * text. The IV kept in the object is the state to watch: plain Encrypt and Decrypt calls read it
 * and leave it alone, while PKCS#7 encryption with the IV in front replaces it. Tests that depend
 * on this reuse one object across calls, so the order of their calls matters.
 */
#include "workbook/crypto/AESCipher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/crypto/CryptoTestSupport.h"
#include "workbook/crypto/SHAHash.h"

namespace xls {
namespace {

using test::Bytes;
using test::Hex;

// Four 16-byte blocks, 64 bytes in all. Other tests encrypt the first 5, 16, 20 or 32 bytes of it
// against fixed results, so changing a byte here invalidates those expectations too.
const std::vector<uint8_t> kPlain = Bytes(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51 30c81c46a35ce411e5fbc1191a0a52ef "
    "f69f2445df4f9b17ad2b417be66c3710");
const std::vector<uint8_t> kKey128 = Bytes("2b7e151628aed2a6abf7158809cf4f3c");
const TAESBlock kIV = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// The table path comes first and is present on any processor; the second pass is added only where
// the instructions exist. Loops over this list therefore shrink to one pass instead of failing on
// older hardware.
std::vector<bool> Paths() { return ProcessorHasAESNI() ? std::vector<bool>{false, true} : std::vector<bool>{false}; }

// The key size follows from the byte count: 24 bytes give 192 bits. AAESNI is a permission, so
// tests may pass true without asking about the processor first.
template <class TCipher>
std::unique_ptr<TCipher> Make(const std::vector<uint8_t>& AKey, bool AAESNI, const TAESBlock& AIV = kIV) {
  auto c = std::make_unique<TCipher>(AKey.data(), static_cast<uint32_t>(AKey.size() * 8));
  c->SetAESNIAllowed(AAESNI);
  c->SetIV(AIV);
  return c;
}

// SP 800-38A F.1 and F.2: ECB and CBC with the three key sizes, both ways,
// between buffers and in place, on both engine paths.
TEST(AESCipher, Sp800_38aVectors) {
  const struct {
    const char* Key;
    const char* Ecb;
    const char* Cbc;
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f"
       "8223207104725dd4",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09"
       "120eca307586e1a7"},
      {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72"
       "fb16691603c18e0e",
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881"
       "d920a9e64f5615cd"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff"
       "067d8d8f9e24ecc7",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fc"
       "da6c19078c6a9d1b"},
  };
  for (const bool aesni : Paths())
    for (const auto& c : cases) {
      const auto key = Bytes(c.Key);
      // The order must match expected below, because both arrays are read with the same index m.
      std::unique_ptr<TAESAbstractSyn> modes[] = {Make<TAESECB>(key, aesni), Make<TAESCBC>(key, aesni)};
      const char* expected[] = {c.Ecb, c.Cbc};
      for (int m = 0; m < 2; ++m) {
        const std::string where = std::string(modes[m]->ClassName()) + " " + std::to_string(key.size() * 8) +
                                  (aesni ? " instructions" : " tables");
        std::vector<uint8_t> out(kPlain.size());
        modes[m]->Encrypt(kPlain.data(), out.data(), static_cast<uint32_t>(out.size()));
        EXPECT_EQ(Hex(out), expected[m]) << where;
        // Encryption went from one buffer to another; decrypting this copy onto itself covers the
        // in-place case.
        std::vector<uint8_t> back = out;
        modes[m]->Decrypt(back.data(), back.data(), static_cast<uint32_t>(back.size()));
        EXPECT_EQ(back, kPlain) << where;
        // An unchanged IV is also what lets the Decrypt call above follow Encrypt on the same
        // object without another SetIV.
        EXPECT_EQ(modes[m]->IV(), kIV) << "the calls never change IV";
      }
    }
}

// The trailing partial block, checked against bytes computed with another
// AES implementation: 5 bytes with a zero IV in both modes; 20 bytes in CBC
// (the 4 bytes use the encryption of the first ciphertext block) and in ECB
// (they use the encryption of IV).
TEST(AESCipher, TrailingPartialBlock) {
  const TAESBlock zero{};
  // The tail is plaintext XOR an encrypted block, so its length is kept. With kIV, 5 bytes start
  // 6b -> 3b, which means the encrypted IV starts with 50. In the 20-byte ECB case the tail starts
  // ae -> fe, again 50. In CBC it is ae -> 58, giving f6, because the first ciphertext block is
  // encrypted there instead. With no whole block before the tail, both modes agree.
  const struct {
    bool Cbc;
    TAESBlock IV;
    uint32_t Count;
    const char* Expected;
  } cases[] = {
      {false, zero, 5, "1636d5ee34"},
      {true, zero, 5, "1636d5ee34"},
      {false, kIV, 5, "3b3fd92eb7"},
      {true, kIV, 5, "3b3fd92eb7"},
      {true, kIV, 20, "7649abac8119b246cee98e9b12e9197d58d8fd9d"},
      {false, kIV, 20, "3ad77bb40d7a3660a89ecaf32466ef97fed3ed9b"},
      {true, kIV, 0, ""},
  };
  for (const bool aesni : Paths())
    for (const auto& c : cases) {
      std::unique_ptr<TAESAbstract> aes;
      if (c.Cbc)
        aes = Make<TAESCBC>(kKey128, aesni, c.IV);
      else
        aes = Make<TAESECB>(kKey128, aesni, c.IV);
      // One guard byte follows the output to reveal a write beyond Count. It also keeps the buffer
      // non-empty when Count is 0.
      std::vector<uint8_t> out(c.Count + 1, 0xEE);
      aes->Encrypt(kPlain.data(), out.data(), c.Count);
      EXPECT_EQ(out.back(), 0xEE) << "wrote past the count";
      // The guard has to go before the comparisons, which expect exactly Count bytes.
      out.pop_back();
      EXPECT_EQ(Hex(out), c.Expected) << aes->ClassName() << " " << c.Count;
      // In place, the first ciphertext block is overwritten while the CBC tail of the 20-byte case
      // still depends on it, so Decrypt has to keep that block until the tail is done.
      aes->Decrypt(out.data(), out.data(), c.Count);
      EXPECT_EQ(out, std::vector<uint8_t>(kPlain.begin(), kPlain.begin() + c.Count)) << aes->ClassName() << " " << c.Count;
    }
}

// Decrypt undoes Encrypt for every length, in both modes, both paths.
TEST(AESCipher, RoundTripEveryLength) {
  // A fixed seed makes a failing length reproducible.
  std::mt19937 rng(3);
  std::vector<uint8_t> plain(200);
  for (auto& b : plain) b = static_cast<uint8_t>(rng());
  TAESBlock iv{};
  for (auto& b : iv) b = static_cast<uint8_t>(rng());
  // Lengths 0 to 200 reach 12 whole blocks plus 8 bytes, so each remainder from 0 to 15 occurs
  // with and without whole blocks before it.
  for (const bool aesni : Paths())
    for (uint32_t n = 0; n <= plain.size(); ++n) {
      std::unique_ptr<TAESAbstract> modes[] = {Make<TAESECB>(kKey128, aesni, iv), Make<TAESCBC>(kKey128, aesni, iv)};
      for (auto& aes : modes) {
        std::vector<uint8_t> buf(plain.begin(), plain.begin() + n);
        aes->Encrypt(buf.data(), buf.data(), n);
        // Shorter output may equal its input by chance, 1 in 256 for a single byte, and for length
        // 0 it is always equal. From a full block on, a match is practically impossible.
        if (n >= 16) {
          EXPECT_NE(buf, std::vector<uint8_t>(plain.begin(), plain.begin() + n));
        }
        aes->Decrypt(buf.data(), buf.data(), n);
        EXPECT_EQ(buf, std::vector<uint8_t>(plain.begin(), plain.begin() + n)) << aes->ClassName() << " " << n;
      }
    }
}

// Each CBC call restarts the chain from IV; ECB ignores IV for whole blocks.
TEST(AESCipher, ChainRestartsEveryCall) {
  TAESCBC cbc(kKey128.data(), 128);
  cbc.SetIV(kIV);
  uint8_t a[16], b[16], both[32];
  cbc.Encrypt(kPlain.data(), a, 16);
  cbc.Encrypt(kPlain.data(), b, 16);
  EXPECT_EQ(Hex(a, 16), Hex(b, 16));
  // Two equal plaintext blocks in a single call: the first must encrypt like the separate calls,
  // the second must differ because it is chained to the first ciphertext block.
  const std::vector<uint8_t> twice = [] {
    std::vector<uint8_t> v(kPlain.begin(), kPlain.begin() + 16);
    v.insert(v.end(), kPlain.begin(), kPlain.begin() + 16);
    return v;
  }();
  cbc.Encrypt(twice.data(), both, 32);
  EXPECT_EQ(Hex(both, 16), Hex(a, 16));
  EXPECT_NE(Hex(both + 16, 16), Hex(a, 16));

  TAESECB ecb(kKey128.data(), 128);
  uint8_t x[32], y[32];
  ecb.Encrypt(kPlain.data(), x, 32);
  // Only the IV changes between the two ECB calls. The count must stay a multiple of 16, since a
  // tail would bring the IV into the result.
  ecb.SetIV(kIV);
  ecb.Encrypt(kPlain.data(), y, 32);
  EXPECT_EQ(Hex(x, 32), Hex(y, 32));
}

TEST(AESCipher, KeySizeErrors) {
  // 64 bytes cover the largest size asked for below, 512 bits, so the pointer is valid for each
  // case.
  const uint8_t key[64] = {};
  const struct {
    bool Cbc;
    uint32_t Bits;
    const char* Message;
  } cases[] = {{false, 64, "TAESECB.Create key size = 64; should be either 128, 192 or 256"},
               {true, 512, "TAESCBC.Create key size = 512; should be either 128, 192 or 256"},
               {false, 0, "TAESECB.Create key size = 0; should be either 128, 192 or 256"}};
  for (const auto& c : cases) {
    try {
      if (c.Cbc)
        TAESCBC(key, c.Bits);
      else
        TAESECB(key, c.Bits);
      // Reached only when the constructor accepted the size; otherwise control has already moved
      // to the handler.
      ADD_FAILURE() << "no exception for " << c.Bits;
    } catch (const ESynCrypto& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  for (const uint32_t bits : {128u, 192u, 256u}) EXPECT_EQ(TAESCBC(key, bits).KeySize(), bits);
}

// Padding adds 1 to 16 bytes, so an exact multiple grows by a whole block: 15 -> 16, but 16 -> 32.
// The IV in front adds 16 more, hence 48.
TEST(AESCipher, PKCS7Lengths) {
  EXPECT_EQ(TAESAbstract::EncryptPKCS7Length(0, false), 16u);
  EXPECT_EQ(TAESAbstract::EncryptPKCS7Length(15, false), 16u);
  EXPECT_EQ(TAESAbstract::EncryptPKCS7Length(16, false), 32u);
  EXPECT_EQ(TAESAbstract::EncryptPKCS7Length(16, true), 48u);
}

// PKCS#7 output against another implementation (CBC and ECB with the pad
// bytes of 0, 19 and 32 input bytes), and back.
TEST(AESCipher, PKCS7AgainstReference) {
  // The ECB results show the padding: 32 input bytes are followed by a full pad block, which
  // encrypts to the same a254... block as the empty input. 19 bytes take 13 pad bytes to reach 32.
  const struct {
    std::string Input;
    const char* Cbc;
    const char* Ecb;
  } cases[] = {
      {"", "c84af0b613435d5d9182801a9bd9320b", "a254be88e037ddd9d79fb6411c3f9df8"},
      {"The quick brown fox", "bd13204f67d8167f20211c99b0a7cc051993057dcc792a70186704545906226d",
       "16fa658731002ad6e34a2fa00f290d9f0d1f6dbbeb8a35f6683c28879719bbfd"},
      {"0123456789abcdef0123456789abcdef",
       "64768548007aef9f3d258e5c34cdc21bfde8bb0c7e4ea6e4b0a4d56da413c4a808342244766cd4bb9706f0d257363200",
       "5d9caf02529ee002dcff2b13ff1a8f705d9caf02529ee002dcff2b13ff1a8f70a254be88e037ddd9d79fb6411c3f9df8"},
  };
  for (const auto& c : cases) {
    auto cbc = Make<TAESCBC>(kKey128, true);
    auto ecb = Make<TAESECB>(kKey128, true);
    const std::string cbcOut = cbc->EncryptPKCS7(c.Input, false);
    EXPECT_EQ(Hex(cbcOut), c.Cbc);
    EXPECT_EQ(Hex(ecb->EncryptPKCS7(c.Input, false)), c.Ecb);
    EXPECT_EQ(cbc->DecryptPKCS7(cbcOut, false), c.Input);
    // The byte-vector overloads must give the same result as the string ones.
    const std::vector<uint8_t> bytes(c.Input.begin(), c.Input.end());
    EXPECT_EQ(Hex(cbc->EncryptPKCS7(bytes, false)), c.Cbc);
    EXPECT_EQ(cbc->DecryptPKCS7(cbc->EncryptPKCS7(bytes, false), false), bytes);
  }
}

// With the IV in front: a fresh IV every call (so different outputs), which
// becomes the object's IV and the first output block; decrypting takes it
// from there.
TEST(AESCipher, PKCS7WithIVAtBeginning) {
  auto enc = Make<TAESCBC>(kKey128, true);
  const std::string text = "Salts and IVs must not repeat";
  const std::string first = enc->EncryptPKCS7(text, true);
  // The text has 29 bytes, padded to 32, plus 16 for the IV.
  EXPECT_EQ(first.size(), 48u);
  EXPECT_EQ(Hex(first.substr(0, 16)), Hex(enc->IV()));
  const std::string second = enc->EncryptPKCS7(text, true);
  EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
  EXPECT_NE(first.substr(16), second.substr(16));
  // Starting from a zero IV shows that decryption uses the one in the input; the object then keeps
  // it, as checked below.
  auto dec = Make<TAESCBC>(kKey128, true, TAESBlock{});
  EXPECT_EQ(dec->DecryptPKCS7(second, true), text);
  EXPECT_EQ(Hex(dec->IV()), Hex(second.substr(0, 16)));

  // A wrong output length: false, and neither the output nor IV touched.
  const TAESBlock ivBefore = enc->IV();
  // 47 is one less than the 48 bytes needed. The fill of 'x' makes a partial write visible.
  std::string out(47, 'x');
  EXPECT_FALSE(enc->EncryptPKCS7Buffer(text.data(), out.data(), static_cast<uint32_t>(text.size()), 47, true));
  EXPECT_EQ(out, std::string(47, 'x'));
  EXPECT_EQ(enc->IV(), ivBefore);
}

TEST(AESCipher, DecryptPKCS7Errors) {
  auto aes = Make<TAESCBC>(kKey128, true);
  // Returns a fixed text when nothing is thrown, so one comparison catches both a missing
  // exception and a wrong message.
  auto messageOf = [&](const std::string& AInput, bool AIV) -> std::string {
    try {
      aes->DecryptPKCS7(AInput, AIV);
    } catch (const ESynCrypto& e) {
      return e.what();
    }
    return "no exception";
  };
  EXPECT_EQ(messageOf(std::string(15, 'a'), false), "TAESCBC.DecryptPKCS7: Invalid InputLen=15");
  EXPECT_EQ(messageOf(std::string(0, 'a'), false), "TAESCBC.DecryptPKCS7: Invalid InputLen=0");
  EXPECT_EQ(messageOf(std::string(33, 'a'), true), "TAESCBC.DecryptPKCS7: Invalid InputLen=33");
  // The IV alone: no data block and no pad byte to read.
  EXPECT_EQ(messageOf(std::string(16, 'a'), true), "TAESCBC.DecryptPKCS7: Invalid InputLen=16");

  // Plain blocks whose last byte is 0 (nothing removed), 16 and 17.
  auto encrypted = [&](uint8_t ALast) {
    std::string plain(32, 'p');
    plain.back() = static_cast<char>(ALast);
    std::string out(32, '\0');
    aes->Encrypt(plain.data(), out.data(), 32);
    return out;
  };
  EXPECT_EQ(aes->DecryptPKCS7(encrypted(0), false).size(), 32u);
  EXPECT_EQ(aes->DecryptPKCS7(encrypted(16), false), std::string(16, 'p'));
  EXPECT_EQ(messageOf(encrypted(17), false), "TAESCBC.DecryptPKCS7: Invalid content");
  // The same check through ECB shows that the message carries the name of the actual class.
  auto ecb = Make<TAESECB>(kKey128, true);
  try {
    ecb->DecryptPKCS7(std::string(17, 'a'), false);
    ADD_FAILURE() << "no exception";
  } catch (const ESynCrypto& e) {
    EXPECT_STREQ(e.what(), "TAESECB.DecryptPKCS7: Invalid InputLen=17");
  }
}

TEST(AESCipher, SimpleEncryptRoundTrip) {
  const std::string text = "Une phrase secrète, avec des accents";
  for (const bool cbc : {true, false}) {
    auto run = [&](const std::string& AInput, bool AEncrypt) {
      return cbc ? TAESCBC::SimpleEncrypt(AInput, "mot de passe", AEncrypt, true)
                 : TAESECB::SimpleEncrypt(AInput, "mot de passe", AEncrypt, true);
    };
    const std::string first = run(text, true), second = run(text, true);
    // Sizes count bytes, not letters: in UTF-8 the accented letter takes two, so 37 bytes pad to
    // 48, and the IV in front makes 64.
    EXPECT_EQ(first.size(), TAESAbstract::EncryptPKCS7Length(static_cast<uint32_t>(text.size()), false) + 16);
    EXPECT_NE(first, second);
    EXPECT_EQ(run(first, false), text);
    EXPECT_EQ(run(second, false), text);
  }
}

// The key from a text: SHA-256 over the text filled up to 256 bytes with its
// length, or over the text itself from 256 bytes on.
TEST(AESCipher, KeyFromSha256) {
  auto keyHex = [](std::string_view AText) {
    const TAESKey key = TAESAbstract::KeyFromSha256(AText);
    return Hex(key);
  };
  EXPECT_EQ(keyHex(""), "5341e6b2646979a70e57653007a1f310169421ec9bdd9f1a5648f75ade005af1");
  // Here the hash input is the three letters followed by 253 bytes of value 3.
  EXPECT_EQ(keyHex("abc"), "1d1e91b8b6d76ecb5c5ada16126230499fd2698ef5b8c8d94403e8a198a0b47a");
  // 256 is the boundary: there is no room left to fill, so the key must equal a plain SHA-256 of
  // the text.
  const std::string long256(256, 'k');
  TSHA256Digest d{};
  TSHA256Hash::Compute(long256.data(), 256, d);
  EXPECT_EQ(keyHex(long256), Hex(d));

  // CreateFromSha256 builds a 256-bit cipher on that key.
  auto fromText = TAESCBC::CreateFromSha256("abc");
  EXPECT_EQ(fromText->KeySize(), 256u);
  const TAESKey key = TAESAbstract::KeyFromSha256("abc");
  // Neither cipher gets a SetIV call, so equal output also needs both to start from the same IV.
  TAESCBC direct(key.data(), 256);
  uint8_t a[16], b[16];
  fromText->Encrypt(kPlain.data(), a, 16);
  direct.Encrypt(kPlain.data(), b, 16);
  EXPECT_EQ(Hex(a, 16), Hex(b, 16));
}

TEST(AESCipher, CloneKeepsKeyNotIV) {
  auto aes = Make<TAESECB>(Bytes("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"), true);
  const std::unique_ptr<TAESAbstract> copy = aes->Clone();
  EXPECT_STREQ(copy->ClassName(), "TAESECB");
  EXPECT_EQ(copy->KeySize(), 192u);
  EXPECT_EQ(copy->IV(), TAESBlock{});
  uint8_t a[20], b[20];
  // Make gave the original kIV while the copy has zeros. Without this line the last 4 of the 20
  // bytes would differ, because an ECB tail depends on the IV.
  aes->SetIV(TAESBlock{});
  aes->Encrypt(kPlain.data(), a, 20);
  copy->Encrypt(kPlain.data(), b, 20);
  EXPECT_EQ(Hex(a, 20), Hex(b, 20));
  // Compares with the known 192-bit vector, so two ciphers sharing the same wrong key could not
  // pass.
  EXPECT_EQ(Hex(a, 16), "bd334f1d6e45f25ff712a214571fa5cc");
}

}  // namespace
}  // namespace xls
