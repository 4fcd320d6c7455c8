/*
 * Checks RC4Init and RC4Crypt against published key streams, then checks that a message may be
 * split over calls and decrypted again. The TRC4Key carries the position in the key stream from
 * call to call, so a state must be keyed anew to start from the beginning. Encryption and
 * decryption are the same call, made in place on the buffer.
 */
#include "workbook/crypto/RC4.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace xls {
namespace {

// Takes a pointer and a count so that a 16-byte window can be shown from the middle of a key
// stream.
std::string RC4Hex(const uint8_t* AData, size_t ACount) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < ACount; ++i) {
    std::snprintf(b, sizeof b, "%02x", AData[i]);
    s += b;
  }
  return s;
}

// RC4 XORs the key stream into the data, so encrypting zeros leaves the key stream itself in the
// buffer.
std::vector<uint8_t> KeyStream(const std::vector<uint8_t>& AKey, size_t ACount) {
  TRC4Key k;
  RC4Init(AKey.data(), static_cast<int32_t>(AKey.size()), k);
  std::vector<uint8_t> out(ACount, 0);
  RC4Crypt(out.data(), static_cast<int32_t>(out.size()), k);
  return out;
}

// RFC 6229 key-stream vectors: keys 01 02 03 ... of 40 to 256 bits, and the
// second key set's 40-bit key, at offsets 0, 16, 1008, 1024, 4080 and 4096.
TEST(RC4, Rfc6229KeyStreams) {
  const struct {
    int Bits;
    size_t Offset;
    const char* Stream;
  } cases[] = {
      {40, 0, "b2396305f03dc027ccc3524a0a1118a8"},    {40, 16, "6982944f18fc82d589c403a47a0d0919"},
      {40, 1008, "45129048e6a0ed0b56b490338f078da5"}, {40, 1024, "30abbcc7c20b01609f23ee2d5f6bb7df"},
      {40, 4080, "068326a2118416d21f9d04b2cd1ca050"}, {40, 4096, "ff25b58995996707e51fbdf08b34d875"},
      {56, 0, "293f02d47f37c9b633f2af5285feb46b"},    {56, 4096, "e74b0b9731227fd37c0ec08a47ddd8b8"},
      {64, 0, "97ab8a1bf0afb96132f2f67258da15a8"},    {64, 1024, "c6d0e7b226259fa9023490b26167ad1d"},
      {80, 0, "ede3b04643e586cc907dc21851709902"},    {80, 4080, "1f135ed14ce60a91369d2322bef25e3c"},
      {128, 0, "9ac7cc9a609d1ef7b2932899cde41b97"},   {128, 16, "5248c4959014126a6e8a84f11d1a9e1c"},
      {128, 1008, "e7a72574f8782ae26aabcf9ebcd66065"}, {128, 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
      {192, 0, "0595e57fe5f0bb3c706edac8a4b2db11"},   {192, 1024, "93610d523d1d3f0062b3c2a3bbc7c7f0"},
      {256, 0, "eaa6bd25880bf93d3f5d1e4ca2611d91"},   {256, 4096, "f3e4c0a2e02d1d01f7f0a74618af2b48"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> key;
    // The key is the bytes 1, 2, 3 and so on up to Bits / 8: 40 bits give 01 02 03 04 05.
    for (int i = 1; i <= c.Bits / 8; ++i) key.push_back(static_cast<uint8_t>(i));
    // 4112 is the last offset, 4096, plus the 16 bytes compared there.
    const auto ks = KeyStream(key, 4112);
    EXPECT_EQ(RC4Hex(ks.data() + c.Offset, 16), c.Stream) << c.Bits << " bits at " << c.Offset;
  }
  const auto ks = KeyStream({0x83, 0x32, 0x22, 0x77, 0x2a}, 4112);
  EXPECT_EQ(RC4Hex(ks.data(), 16), "80ad97bdc973df8a2e879e92a497efda");
  EXPECT_EQ(RC4Hex(ks.data() + 4096, 16), "bf42c3018c2f7c66bfde524975768115");
}

// Calls of any lengths continue one key stream; a second state keyed alike
// gives the plain bytes back; a call of length 0 moves nothing.
TEST(RC4, SplitCallsAndRoundTrip) {
  const std::vector<uint8_t> key{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x01};
  std::vector<uint8_t> plain(3000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);

  std::vector<uint8_t> whole = plain;
  TRC4Key k1;
  RC4Init(key.data(), 16, k1);
  RC4Crypt(whole.data(), static_cast<int32_t>(whole.size()), k1);
  // Without this, a cipher that left the data alone would pass the round trip below.
  EXPECT_NE(whole, plain);

  std::vector<uint8_t> pieces = plain;
  TRC4Key k2;
  RC4Init(key.data(), 16, k2);
  size_t at = 0;
  // The calls end at bytes 1, 1, 256, 512, 513, 1537 and 1544, on and off multiples of 256, with
  // an empty call in between.
  for (size_t len : {1u, 0u, 255u, 256u, 1u, 1024u, 7u}) {
    const TRC4Key before = k2;
    RC4Crypt(pieces.data() + at, static_cast<int32_t>(len), k2);
    if (len == 0) {
      EXPECT_EQ(k2.x, before.x);
      EXPECT_EQ(k2.y, before.y);
    }
    at += len;
  }
  // The remaining 3000 - 1544 = 1456 bytes, continuing with the same state.
  RC4Crypt(pieces.data() + at, static_cast<int32_t>(pieces.size() - at), k2);
  EXPECT_EQ(pieces, whole);
  // A negative length must leave the buffer as it is.
  RC4Crypt(pieces.data(), -3, k2);
  EXPECT_EQ(pieces, whole);

  // k1 has already moved 3000 bytes along its key stream, so decrypting takes a new state with the
  // same key.
  TRC4Key k3;
  RC4Init(key.data(), 16, k3);
  RC4Crypt(whole.data(), static_cast<int32_t>(whole.size()), k3);
  EXPECT_EQ(whole, plain);
}

}  // namespace
}  // namespace xls
