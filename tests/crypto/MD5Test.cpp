/*
 * Checks TMD5, which keeps the running state in a TMD5Context that the caller owns and passes to
 * each call. Store writes out the state without padding the message, so MD5DigestOf adds the
 * padding itself to reach the standard digest. Because the state is a plain value, the tests can
 * copy a context and compare its fields.
 */
#include "workbook/crypto/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace xls {
namespace {

std::string MD5Hex(const std::array<uint8_t, 16>& ADigest) {
  std::string s;
  char b[3];
  for (uint8_t c : ADigest) {
    std::snprintf(b, sizeof b, "%02x", c);
    s += b;
  }
  return s;
}

// The whole RFC 1321 digest the way the BIFF callers build it: the data,
// then the last block padded by hand and fed in one Update of 64 bytes.
std::string MD5DigestOf(const std::string& AText) {
  TMD5 md5;
  TMD5Context ctx;
  md5.Init(ctx);
  // Rounds down to whole blocks: 80 bytes give 64 and leave a tail of 16, while 62 bytes give 0
  // and are all tail.
  const size_t whole = AText.size() / 64 * 64;
  md5.Update(ctx, AText.data(), static_cast<int32_t>(whole));
  std::vector<uint8_t> tail(AText.begin() + static_cast<long>(whole), AText.end());
  // The marker is added even to an empty tail. Zeros then leave 8 bytes free for the length; a
  // 62-byte tail grows to 63, then 120, then 128, which is two blocks.
  tail.push_back(0x80);
  while (tail.size() % 64 != 56) tail.push_back(0);
  const uint64_t bits = static_cast<uint64_t>(AText.size()) * 8;
  // Length in bits, low byte first: 80 bytes are 640 bits, stored as 80 02 and six zeros.
  for (int i = 0; i < 8; ++i) tail.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  for (size_t at = 0; at < tail.size(); at += 64) md5.Update(ctx, tail.data() + at, 64);
  md5.Store(ctx);
  return MD5Hex(ctx.Digest);
}

TEST(MD5, Rfc1321TestSuite) {
  const struct {
    const char* Text;
    const char* Digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(MD5DigestOf(c.Text), c.Digest) << '"' << c.Text << '"';
}

TEST(MD5, StoreWithoutDataGivesTheInitialWords) {
  TMD5 md5;
  TMD5Context ctx;
  md5.Init(ctx);
  md5.Store(ctx);
  EXPECT_EQ(MD5Hex(ctx.Digest), "0123456789abcdeffedcba9876543210");
}

TEST(MD5, UpdateCountsBitsAndIgnoresEmptyInput) {
  TMD5 md5;
  TMD5Context ctx;
  md5.Init(ctx);
  md5.Update(ctx, "abc", 3);
  const TMD5Context before = ctx;
  md5.Update(ctx, "xyz", 0);
  md5.Update(ctx, "xyz", -5);
  EXPECT_EQ(ctx.I, before.I);
  EXPECT_EQ(ctx.InBuf, before.InBuf);
  // Three bytes are 24 bits; the calls with 0 and -5 added nothing.
  EXPECT_EQ(ctx.I[0], 24u);
  // Byte-wise feeding gives the same state as one call.
  TMD5Context one, many;
  md5.Init(one);
  md5.Init(many);
  const std::string text(200, 'q');
  // 200 bytes are three blocks and 8 bytes over, so the byte-wise calls must run a transform at
  // bytes 64, 128 and 192.
  md5.Update(one, text.data(), 200);
  for (char c : text) md5.Update(many, &c, 1);
  md5.Store(one);
  md5.Store(many);
  EXPECT_EQ(one.Digest, many.Digest);
  EXPECT_EQ(one.I, many.I);
}

}  // namespace
}  // namespace xls
