/*
 * Exercises the common TDCP_hash interface through its SHA-1 and SHA-512 classes: the class
 * queries, the Init, Update, Final cycle, and the helpers that feed UTF-16 text or a stream. The
 * helpers are checked by comparison: one object takes the helper, another takes the same bytes
 * through plain Update, and the digests must agree. Digests are read through FinalHex, which ends
 * the message, so an object needs Init again before it takes more data.
 */
#include "workbook/crypto/DCPHash.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Stream.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace xls {
namespace {

using test::Hex;

// HashSize answers bits, so the buffer gets HashSize() / 8 bytes: 160 gives 20, 512 gives 64. The
// object must be initialized, and is not any more afterwards.
std::string FinalHex(TDCP_hash& AHash) {
  std::vector<uint8_t> d(static_cast<size_t>(AHash.HashSize() / 8));
  AHash.Final(d.data());
  return Hex(d);
}

TEST(DCPHash, ClassQueriesAndSelfTest) {
  const TDCP_hash base;
  EXPECT_EQ(base.Id(), -1);
  EXPECT_EQ(base.Algorithm(), u"");
  EXPECT_EQ(base.HashSize(), -1);
  EXPECT_FALSE(base.SelfTest());

  std::vector<std::unique_ptr<TDCP_hash>> hashes;
  hashes.push_back(std::make_unique<TDCP_sha1>());
  hashes.push_back(std::make_unique<TDCP_sha512>());
  // Matched with hashes by index, so both lists must keep the same order.
  const struct {
    int32_t Id;
    std::u16string Algorithm;
    int32_t Size;
  } expected[] = {{2, u"SHA1", 160}, {30, u"SHA512", 512}};
  for (size_t i = 0; i < hashes.size(); ++i) {
    EXPECT_EQ(hashes[i]->Id(), expected[i].Id);
    EXPECT_EQ(hashes[i]->Algorithm(), expected[i].Algorithm);
    EXPECT_EQ(hashes[i]->HashSize(), expected[i].Size);
    EXPECT_TRUE(hashes[i]->SelfTest()) << i;
    EXPECT_FALSE(hashes[i]->Initialized());  // SelfTest works on its own object
  }
}

// Update and Final need Init; Final burns, so a second Final raises; the
// failed calls leave the state as it was.
TEST(DCPHash, UseOutsideInitRaises) {
  std::vector<std::unique_ptr<TDCP_hash>> hashes;
  hashes.push_back(std::make_unique<TDCP_sha1>());
  hashes.push_back(std::make_unique<TDCP_sha512>());
  for (const auto& h : hashes) {
    // 64 bytes hold the larger digest, SHA-512's, so one buffer serves both classes.
    std::vector<uint8_t> d(64);
    try {
      h->Update("a", 1);
      FAIL() << "no exception";
    } catch (const EDCP_hash& e) {
      EXPECT_STREQ(e.what(), "Hash not initialized");
    }
    EXPECT_THROW(h->Final(d.data()), EDCP_hash);
    h->Init();
    EXPECT_TRUE(h->Initialized());
    // Two pieces here and a single "abc" after the next Init must give one digest.
    h->Update("ab", 2);
    h->Update("c", 1);
    const std::string first = FinalHex(*h);
    EXPECT_FALSE(h->Initialized());
    EXPECT_THROW(h->Final(d.data()), EDCP_hash);
    EXPECT_THROW(h->Update("a", 1), EDCP_hash);
    h->Init();
    h->Update("abc", 3);
    EXPECT_EQ(FinalHex(*h), first);
    // Burn forgets a message half-way.
    h->Init();
    h->Update("xyz", 3);
    h->Burn();
    EXPECT_THROW(h->Update("a", 1), EDCP_hash);
  }
}

TEST(DCPHash, UpdateUnicodeStrFeedsLowByteFirst) {
  TDCP_sha1 a, b;
  a.Init();
  a.UpdateUnicodeStr(u"abc");
  b.Init();
  // The count is passed because the text holds zero bytes: "abc" as UTF-16 is 61 00 62 00 63 00.
  b.Update("a\0b\0c\0", 6);
  const std::string digest = FinalHex(a);
  EXPECT_EQ(digest, FinalHex(b));
  EXPECT_EQ(digest, "9f04f41a848514162050e3d68c1a7abb441dc2b5");
  // Non-ASCII code units and a text longer than the internal buffer.
  const std::u16string text = std::u16string(300, u'\u00e9') + u"\u20ac";
  // The expected bytes, built by hand: U+00E9 gives E9 00 and U+20AC gives AC 20, so 301 code
  // units make 602 bytes.
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  a.Init();
  a.UpdateUnicodeStr(text);
  a.UpdateUnicodeStr(u"");
  b.Init();
  b.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_EQ(FinalHex(a), FinalHex(b));
}

// A memory stream that records the sizes asked of Read.
class TCountingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  // Notes the size before delegating, so the list holds what was asked for, not what was
  // delivered.
  int64_t Read(void* ABuffer, int64_t ACount) override {
    Reads.push_back(ACount);
    return TMemoryStream::Read(ABuffer, ACount);
  }
  std::vector<int64_t> Reads;
};

TEST(DCPHash, UpdateStreamReadsInPiecesOf8192) {
  std::string data(20000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  const struct {
    uint32_t Size;
    std::vector<int64_t> Reads;
  } cases[] = {{0, {}}, {100, {100}}, {8192, {8192}}, {8193, {8192, 1}}, {16384, {8192, 8192}}};
  for (const auto& c : cases) {
    TCountingStream stream(data);
    // Starting at 10 shows that UpdateStream reads from the current position; the direct hash
    // skips the same 10 bytes.
    stream.SetPosition(10);
    TDCP_sha512 h, direct;
    h.Init();
    h.UpdateStream(stream, c.Size);
    EXPECT_EQ(stream.Reads, c.Reads) << c.Size;
    direct.Init();
    direct.Update(data.data() + 10, c.Size);
    EXPECT_EQ(FinalHex(h), FinalHex(direct)) << c.Size;
  }
  // A stream that ends early contributes what it has.
  TCountingStream shortStream(data.substr(0, 9000));
  TDCP_sha1 h, direct;
  h.Init();
  h.UpdateStream(shortStream, 20000);
  // The requests add up to 20000 although the stream holds 9000 bytes: the second read can deliver
  // 808 and the third nothing.
  EXPECT_EQ(shortStream.Reads, (std::vector<int64_t>{8192, 8192, 3616}));
  direct.Init();
  direct.Update(data.data(), 9000);
  EXPECT_EQ(FinalHex(h), FinalHex(direct));
}

}  // namespace
}  // namespace xls
