/*
 * Checks TMD4Hash against known digests, with the text fed whole and byte by byte, and checks that
 * it refuses use outside an Init and Final pair. MD4DigestOf runs one full cycle on a fresh
 * object, and MD4Hex turns the 16 bytes into text that can be compared with the expected literals.
 */
#include "workbook/crypto/MD4.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Exception.h"

namespace xls {
namespace {

std::string MD4Hex(const std::array<uint8_t, 16>& ADigest) {
  std::string s;
  // Two digits and the terminating zero that snprintf writes.
  char b[3];
  for (uint8_t c : ADigest) {
    std::snprintf(b, sizeof b, "%02x", c);
    s += b;
  }
  return s;
}

std::string MD4DigestOf(const std::string& AText) {
  TMD4Hash h;
  h.Init();
  h.Update(AText.data(), static_cast<uint32_t>(AText.size()));
  std::array<uint8_t, 16> d{};
  h.Final(d);
  return MD4Hex(d);
}

TEST(MD4, Rfc1320TestSuite) {
  const struct {
    const char* Text;
    const char* Digest;
  } cases[] = {
      {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"message digest", "d9130a8164549fe818874806e1c7014b"},
      {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "043f8582f241db351ce627e153e7f0e4"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "e33b4ddc9c38f2199c3e7b164fcc0536"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD4DigestOf(c.Text), c.Digest) << '"' << c.Text << '"';
}

// Tails of 55 bytes (one final transform) and 56 bytes (two), and a whole
// block; the digests come from a separate implementation of RFC 1320. Feeding
// byte by byte gives the same digest as one call.
TEST(MD4, PaddingBoundariesAndSplitInput) {
  // Padding adds a marker byte and an 8-byte length to a 64-byte block: 55 + 1 + 8 = 64 just fits,
  // while 56 + 1 + 8 = 65 spills into another block. At 64 the tail is empty and the padding fills
  // a block of its own.
  const struct {
    size_t Length;
    const char* Digest;
  } cases[] = {{55, "c889c81dd86c4d2e025778944ea02881"},
               {56, "d5f9a9e9257077a5f08b0b92f348b0ad"},
               {64, "52f5076fabd22680234a3fa9f9dc5732"}};
  for (const auto& c : cases) {
    const std::string text(c.Length, 'a');
    EXPECT_EQ(MD4DigestOf(text), c.Digest) << c.Length;
    TMD4Hash h;
    h.Init();
    for (char ch : text) h.Update(&ch, 1);
    std::array<uint8_t, 16> d{};
    h.Final(d);
    EXPECT_EQ(MD4Hex(d), c.Digest) << c.Length;
  }
}

TEST(MD4, UseBeforeInitRaises) {
  TMD4Hash h;
  std::array<uint8_t, 16> d{};
  try {
    h.Update("a", 1);
    FAIL() << "no exception";
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), "Hash not initialized");
  }
  EXPECT_THROW(h.Final(d), EXLSException);
  // The refused calls above must leave nothing behind: after Init the digest is the plain one of
  // "abc".
  h.Init();
  h.Update("abc", 3);
  h.Final(d);
  EXPECT_EQ(MD4Hex(d), "a448017aaf21d8525fc10ae87aa6729d");
  EXPECT_THROW(h.Update("a", 1), EXLSException);  // Final cleared the state
}

}  // namespace
}  // namespace xls
