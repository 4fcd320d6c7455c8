// The encrypted workbook container: standard encryption written and read
// back, checked by msoffcrypto-tool; agile containers made by the fixture
// script; the order in which passwords are tried; and damaged or hostile
// containers, which give a clear result or error.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/crypto/CryptoTestSupport.h"
#include "tests/crypto/EncryptionTestSupport.h"
#include "workbook/crypto/XLSCryptoAgile.h"
#include "workbook/crypto/XLSCryptoStandard.h"

namespace xls {
namespace {

using namespace test;

// Most tests build a container with EncryptStandard or the fixture's Make, take streams out with
// StreamOf, change them, pair them again with Container and judge what Load reports. A load's
// outcome is spread over several fields: Result and Reason tell of passwords and unsupported
// headers, Error of damage, and Plain holds the decrypted bytes. Checks by msoffcrypto-tool keep
// the writer and the reader from merely agreeing with each other. The numeric offsets count from
// the start of a stream, and the two integer helpers copy in host byte order, so the expected
// values hold on a little-endian machine.
uint32_t UInt32At(std::string_view ABytes, size_t AOffset) {
  uint32_t v = 0;
  std::memcpy(&v, ABytes.data() + AOffset, 4);
  return v;
}

// Overwrites four bytes in place without checking bounds, so AOffset + 4 must not pass the end of
// the string.
void PutUInt32At(std::string& ABytes, size_t AOffset, uint32_t AValue) { std::memcpy(ABytes.data() + AOffset, &AValue, 4); }

// Bytes of any size (not only whole blocks); from 22 bytes on they end in
// an empty ZIP end record, as msoffcrypto-tool wants a decrypted package to.
std::string PlainOf(size_t ASize) {
  // The pattern gives 7, 138, 18 and so on and repeats only after 251 bytes. As 251 shares no
  // factor with 16 or 4096, neighbouring blocks differ and a swapped or repeated block shows up in
  // a comparison.
  std::string s(ASize, '\0');
  for (size_t i = 0; i < ASize; ++i) s[i] = static_cast<char>((i * 131 + 7) % 251);
  // The record is 4 + 18 = 22 bytes and replaces the tail, so the length stays ASize. At a size of
  // exactly 22 nothing of the pattern is left.
  if (ASize >= 22) s.replace(ASize - 22, 22, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  return s;
}

// Pairs a changed "EncryptionInfo" with the package as written, so a different outcome of the load
// comes from the info alone.
std::string WithInfo(const std::string& AContainer, const std::string& AInfo) {
  return Container(AInfo, StreamOf(AContainer, u"EncryptedPackage"));
}

// ---- Standard encryption ------------------------------------------------------------------------

TEST(StandardEncryption, PackagesOfEverySizeComeBackExactly) {
  // The sizes sit on both sides of the 16-byte cipher block and of 4096. 12345 is 771 whole blocks
  // and 9 bytes more.
  for (size_t size : {0, 1, 15, 16, 17, 4095, 4096, 4097, 12345}) {
    SCOPED_TRACE(size);
    const std::string plain = PlainOf(size);
    // The password has one character beyond ASCII and one beyond Latin-1, so a conversion to a
    // narrower encoding on either side would lose it.
    const std::string container = EncryptStandard(plain, u"Secret \u00e9\u4e2d");
    const TLoaded ok = Load(container, u"Secret \u00e9\u4e2d");
    EXPECT_TRUE(ok.Loaded);
    EXPECT_EQ(ok.Result, xcrOk);
    EXPECT_TRUE(ok.Plain == plain);
    // The size field holds the plain size; the data is whole blocks.
    const std::string package = StreamOf(container, u"EncryptedPackage");
    // The size field is eight bytes long. Its low four are enough for these sizes.
    EXPECT_EQ(UInt32At(package, 0), size);
    // Eight bytes of size field come before the data. A plain size of 17 needs two blocks, which
    // makes 8 + 32 = 40 bytes.
    EXPECT_EQ(package.size(), 8 + WholeCipherBlocks(static_cast<int64_t>(size)));
    const TLoaded wrong = Load(container, u"secret");
    EXPECT_EQ(wrong.Result, xcrWrongPassword);
    EXPECT_TRUE(wrong.Plain.empty());
  }
}

TEST(StandardEncryption, TheWrittenContainerHasTheLayoutOtherReadersExpect) {
  const std::string container = EncryptStandard(PlainOf(100), u"pw");
  const std::string info = StreamOf(container, u"EncryptionInfo");
  // The reads below don't check bounds, so the test stops here on another length. The 224 bytes
  // are 12 before the header, 140 of header and 72 of verifier.
  ASSERT_EQ(info.size(), 224u);
  // The major number is the low half and comes first: 3 at byte 0, 2 at byte 2. The version tests
  // further down patch these two bytes.
  EXPECT_EQ(UInt32At(info, 0), 0x00020003u);  // version 3.2
  EXPECT_EQ(UInt32At(info, 4), 0x24u);
  // The header runs from offset 12 to 152: 32 fixed bytes, then 108 bytes of provider name
  // starting at 44.
  EXPECT_EQ(UInt32At(info, 8), 140u);  // header size
  EXPECT_EQ(UInt32At(info, 20), 0x660Eu);
  EXPECT_EQ(UInt32At(info, 24), 0x8004u);
  EXPECT_EQ(UInt32At(info, 28), 128u);
  EXPECT_EQ(UInt32At(info, 32), 0x18u);
  std::u16string provider;
  // Puts 54 little-endian UTF-16 units together: the 53 characters of the name and its terminator.
  for (size_t i = 44; i < 44 + 108; i += 2) provider += static_cast<char16_t>(info[i] | (info[i + 1] << 8));
  // The terminator is part of the stored name. It has to be added by hand because a string built
  // from a literal stops before it.
  EXPECT_EQ(provider, std::u16string(u"Microsoft Enhanced RSA and AES Cryptographic Provider") + u'\0');
  // The verifier starts here, at 12 + 140. The salt follows at 156, the encrypted verifier at 172
  // and the hash size at 188.
  EXPECT_EQ(UInt32At(info, 152), 16u);  // salt size
  // 20 is the length of a SHA-1 digest. The encrypted hash fills the remaining 32 bytes from 192
  // to 224, as 20 bytes round up to two cipher blocks.
  EXPECT_EQ(UInt32At(info, 188), 20u);  // verifier hash size

  // The data-space storage, byte for byte as the files of the corpus have
  // it (the transform header's length counts the bytes before its name).
  const auto file = TCompoundFile::FromBytes(container);
  // The literal is split because "D" and "a" are hex digits. In one piece the escape would swallow
  // them and name another character.
  const TCompoundEntry* spaces = file->Root().OpenStorage(u"\x0006"
                                                          u"DataSpaces");
  ASSERT_NE(spaces, nullptr);
  EXPECT_EQ(Hex(spaces->OpenStream(u"Version")->Data()),
            "3c0000004d006900630072006f0073006f00660074002e0043006f006e007400610069006e00650072002e00440061007400"
            "6100530070006100630065007300010000000100000001000000");
  EXPECT_EQ(Hex(spaces->OpenStream(u"DataSpaceMap")->Data()),
            "08000000010000006800000001000000000000002000000045006e0063007200790070007400650064005000610063006b00"
            "610067006500320000005300740072006f006e00670045006e006300720079007000740069006f006e004400610074006100"
            "530070006100630065000000");
  EXPECT_EQ(Hex(spaces->OpenStorage(u"DataSpaceInfo")->OpenStream(u"StrongEncryptionDataSpace")->Data()),
            "0800000001000000320000005300740072006f006e00670045006e006300720079007000740069006f006e00540072006100"
            "6e00730066006f0072006d000000");
  const TCompoundEntry* transform = spaces->OpenStorage(u"TransformInfo");
  ASSERT_NE(transform, nullptr);
  transform = transform->OpenStorage(u"StrongEncryptionTransform");
  ASSERT_NE(transform, nullptr);
  const std::string primary = transform->OpenStream(u"\x0006"
                                                    u"Primary")
                                  ->Data();
  // The transform names its cipher as the desktop application does.
  EXPECT_EQ(Hex(primary),
            "58000000010000004c0000007b00460046003900410033004600300033002d0035003600450046002d003400360031003300"
            "2d0042004400440035002d003500410034003100430031004400300037003200340036007d004e0000004d00690063007200"
            "6f0073006f00660074002e0043006f006e007400610069006e00650072002e0045006e006300720079007000740069006f00"
            "6e005400720061006e00730066006f0072006d00000001000000010000000100000007000000414553203132380010000000"
            "0000000004000000");
}

// Password and content are the same for both saves, so a difference between the two containers can
// only come from what each save draws afresh.
TEST(StandardEncryption, EverySaveDrawsNewSaltsAndVerifiers) {
  const std::string plain = PlainOf(5000);
  const std::string a = EncryptStandard(plain, u"pw"), b = EncryptStandard(plain, u"pw");
  const std::string infoA = StreamOf(a, u"EncryptionInfo"), infoB = StreamOf(b, u"EncryptionInfo");
  EXPECT_NE(infoA.substr(156, 16), infoB.substr(156, 16));  // salt
  EXPECT_NE(infoA.substr(172, 16), infoB.substr(172, 16));  // verifier
  // The first eight bytes are left out because they hold the plain size, which is equal in both.
  // The data differs because the salt goes into the key.
  EXPECT_NE(StreamOf(a, u"EncryptedPackage").substr(8), StreamOf(b, u"EncryptedPackage").substr(8));
  EXPECT_EQ(Load(a, u"pw").Plain, plain);
  EXPECT_EQ(Load(b, u"pw").Plain, plain);
}

TEST(StandardEncryption, MsoffcryptoToolDecryptsWhatWeWrite) {
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const std::filesystem::path dir = MakeTempDir("crypto_standard_oracle");
  // The sizes start at 22 because only from there on does PlainOf end in the record the tool looks
  // for.
  for (size_t size : {22, 4096, 4097, 70000}) {
    SCOPED_TRACE(size);
    const std::string plain = PlainOf(size);
    // The same password is given as UTF-16 here and as narrow text to the tool, so its non-ASCII
    // letters are checked across both forms.
    WriteFileBytes(dir / "enc", EncryptStandard(plain, u"P\u00e4ssw\u00f6rd"));
    // Both file names are reused for each size. Stopping on a failure keeps the comparison below
    // from reading the output of the size before.
    ASSERT_TRUE(MsoffcryptoDecrypt(dir / "enc", "Pässwörd", dir / "dec"));
    EXPECT_TRUE(ReadFileBytes(dir / "dec") == plain);
  }
}

TEST(StandardEncryption, TheKeyFollowsTheFormatsDerivation) {
  // The key of a salt of 16 bytes 0..15 and the password "password", as an
  // independent reader (msoffcrypto-tool's derivation) computes it.
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  uint8_t salt[16];
  // Must stay equal to bytes(range(16)) in the script below, or the two sides derive keys from
  // different salts.
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(i);
  const TCommandResult r = RunPython(
      "from msoffcrypto.method.ecma376_standard import ECMA376Standard\n"
      "for bits in (128, 192, 256):\n"
      "    print(ECMA376Standard.makekey_from_password('password', 0x660E, 0x8004, 0x18, bits, 16, bytes(range(16))).hex())\n");
  const std::vector<std::string> keys = SplitLines(r.Output);
  // Guards the indexing below and, on failure, shows the output of Python instead of a list of
  // keys.
  ASSERT_EQ(keys.size(), 3u) << r.Output;
  EXPECT_EQ(Hex(TXLSCryptoStandard::DeriveKey(u"password", salt, 16, 16)), keys[0]);
  // Keys of 24 and 32 bytes are longer than one 20-byte SHA-1 digest, so these two lines also
  // cover the part of the derivation that goes beyond a single digest.
  EXPECT_EQ(Hex(TXLSCryptoStandard::DeriveKey(u"password", salt, 16, 24)), keys[1]);
  EXPECT_EQ(Hex(TXLSCryptoStandard::DeriveKey(u"password", salt, 16, 32)), keys[2]);
}

TEST(StandardEncryption, Version42ReadsLike32) {
  const std::string container = EncryptStandard(PlainOf(300), u"pw");
  std::string info = StreamOf(container, u"EncryptionInfo");
  // Byte 0 is the low byte of the major version. The minor version at byte 2 stays 2, which turns
  // 3.2 into 4.2.
  info[0] = 4;
  EXPECT_EQ(Load(WithInfo(container, info), u"pw").Plain, PlainOf(300));
}

// Each case changes the written "EncryptionInfo"; the load must answer
// "unsupported" with a reason naming the problem, never crash or read out
// of bounds.
TEST(StandardEncryption, DamagedOrForeignHeadersAreUnsupportedWithAReason) {
  const std::string container = EncryptStandard(PlainOf(64), u"pw");
  const std::string info = StreamOf(container, u"EncryptionInfo");
  struct TCase {
    const char* Name;
    // Works on a copy of the valid info, so each case has one damage only.
    std::function<void(std::string&)> Change;
    // A part of the expected reason. Rewording a message in the reader can break these cases.
    const char* Reason;
  };
  // Offset 8 holds the header size, 12 to 152 the header, with cipher at 20, hash at 24 and key
  // bits at 28, and 152 the salt size. Eight bytes are version and flags without a header size,
  // and 223 is one byte short of the whole. With a header size of 0xFFFFFFF0, a 32-bit sum of 12 +
  // size + 72 would wrap round to 68 and seem to fit in 224 bytes.
  const TCase cases[] = {
      {"truncated to 0", [](std::string& s) { s.clear(); }, "only 0 bytes"},
      {"truncated to 7", [](std::string& s) { s.resize(7); }, "only 7 bytes"},
      {"truncated to 8", [](std::string& s) { s.resize(8); }, "truncated"},
      {"truncated in the header", [](std::string& s) { s.resize(40); }, "truncated"},
      {"truncated in the verifier", [](std::string& s) { s.resize(223); }, "does not fit"},
      {"header size beyond the stream", [](std::string& s) { PutUInt32At(s, 8, 0xFFFFFFF0u); }, "does not fit"},
      {"header size below its fixed part", [](std::string& s) { PutUInt32At(s, 8, 8); }, "does not fit"},
      {"key size 0", [](std::string& s) { PutUInt32At(s, 28, 0); }, "key size of 0 bits"},
      {"key size 4096", [](std::string& s) { PutUInt32At(s, 28, 4096); }, "key size of 4096 bits"},
      {"salt size 2^31", [](std::string& s) { PutUInt32At(s, 152, 0x80000000u); }, "salt size of 2147483648"},
      {"salt size 8", [](std::string& s) { PutUInt32At(s, 152, 8); }, "salt size of 8"},
      {"RC4", [](std::string& s) { PutUInt32At(s, 20, 0x6801); }, "RC4"},
      {"an unknown cipher", [](std::string& s) { PutUInt32At(s, 20, 0x1234); }, "0x1234"},
      {"MD5", [](std::string& s) { PutUInt32At(s, 24, 0x8003); }, "MD5"},
      {"extensible", [](std::string& s) { PutUInt32At(s, 12, 0x34); }, "extensible"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string changed = info;
    c.Change(changed);
    const TLoaded loaded = Load(WithInfo(container, changed), u"pw");
    EXPECT_EQ(loaded.Result, xcrUnsupportedEncryption);
    EXPECT_NE(loaded.Reason.find(c.Reason), std::string::npos) << loaded.Reason;
    // An unsupported header is told by Result and Reason. Error stays empty, which keeps it apart
    // from a damaged package.
    EXPECT_TRUE(loaded.Error.empty()) << loaded.Error;
    EXPECT_TRUE(loaded.Plain.empty());
  }
  // AES-192 and AES-256 with the matching key size are read: a header that
  // says so for a 128-bit file derives another key and fails the verifier.
  std::string aes256 = info;
  PutUInt32At(aes256, 20, 0x6610);
  PutUInt32At(aes256, 28, 256);
  EXPECT_EQ(Load(WithInfo(container, aes256), u"pw").Result, xcrWrongPassword);
}

TEST(StandardEncryption, ADamagedPackageIsAClearError) {
  const std::string plain = PlainOf(5000);
  const std::string container = EncryptStandard(plain, u"pw");
  const std::string info = StreamOf(container, u"EncryptionInfo");
  const std::string package = StreamOf(container, u"EncryptedPackage");
  std::string huge = package;
  // Byte 7 is the top byte of the little-endian size field. The size becomes 0x7F00000000001388,
  // still positive as a signed 64-bit number, so a test for negative sizes alone would let it
  // through.
  huge[7] = '\x7F';
  struct TCase {
    const char* Name;
    std::string Package;
  };
  // 5000 bytes take 313 blocks, so the package is 8 + 5008 bytes long. One block less leaves 4992
  // bytes, too few for the declared size. One byte less leaves 5007, enough for 5000 but no longer
  // whole blocks, and must fail as well.
  const TCase cases[] = {
      {"empty", ""},
      {"half a size field", package.substr(0, 4)},
      {"a size field only", package.substr(0, 8)},
      {"one block short", package.substr(0, package.size() - 16)},
      {"one byte short of the last block", package.substr(0, package.size() - 1)},
      {"a size of 2^63", huge},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The info is intact and the password right, so the error comes from the package.
    const TLoaded loaded = Load(Container(info, c.Package), u"pw");
    EXPECT_NE(loaded.Error.find("The encrypted package is damaged"), std::string::npos) << loaded.Error;
  }
  // Bytes beyond the declared size (a writer's padding) are not part of the
  // package.
  const TLoaded padded = Load(Container(info, package + std::string(4096, 'x')), u"pw");
  EXPECT_EQ(padded.Result, xcrOk);
  EXPECT_TRUE(padded.Plain == plain);
}

// ---- The container ------------------------------------------------------------------------------

TEST(EncryptedContainer, PasswordsAreTriedGivenFirstThenTheDefaultThenTheEvent) {
  const std::string plain = PlainOf(40);
  const std::string byDefault = EncryptStandard(plain, kXLSDefaultPassword);
  const std::string byX = EncryptStandard(plain, u"x");
  int asked = 0;
  // Makes an event that gives a fixed answer. AText is captured by value because the event
  // outlives this call, asked by reference so that the counter outside sees each call.
  auto answer = [&asked](std::u16string AText) {
    return [&asked, AText](void*, std::u16string& APassword) {
      ++asked;
      APassword = AText;
    };
  };
  struct TCase {
    const char* Name;
    const std::string* File;
    std::u16string Password;
    // False passes no event at all, which is a different case from an event that leaves the
    // password empty.
    bool WithEvent;
    std::u16string EventAnswer;
    TXLSCryptoResult Result;
    int Asked;
    // Compared only where Result is xcrOk.
    const char* OpenedWith;
  };
  // The default password is tried even after another one was given, so "other" still opens the
  // default file. The event's turn comes only when no password was given and the default failed. A
  // wrong given password therefore ends in xcrWrongPassword with no question asked, while having
  // nothing to try but the default ends in xcrMissingPassword.
  const TCase cases[] = {
      {"default file, nothing given", &byDefault, u"", false, u"", xcrOk, 0, "VelvetSweatshop"},
      {"default file, a password given", &byDefault, u"other", true, u"x", xcrOk, 0, "VelvetSweatshop"},
      {"default file, the event is not asked", &byDefault, u"", true, u"x", xcrOk, 0, "VelvetSweatshop"},
      {"no password, no event", &byX, u"", false, u"", xcrMissingPassword, 0, ""},
      {"the event leaves it empty", &byX, u"", true, u"", xcrMissingPassword, 1, ""},
      {"the event answers", &byX, u"", true, u"x", xcrOk, 1, "x"},
      {"the event answers wrongly", &byX, u"", true, u"y", xcrWrongPassword, 1, "y"},
      {"the right password given", &byX, u"x", true, u"y", xcrOk, 0, "x"},
      {"a wrong password given: the event is not asked", &byX, u"y", true, u"x", xcrWrongPassword, 0, "y"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The counter is shared by the events of all rows and has to start from zero for each.
    asked = 0;
    const TLoaded loaded = Load(*c.File, c.Password, c.WithEvent ? TXLSPasswordEvent(answer(c.EventAnswer)) : nullptr);
    EXPECT_EQ(loaded.Result, c.Result);
    EXPECT_EQ(asked, c.Asked);
    if (c.Result == xcrOk) {
      EXPECT_EQ(loaded.Password, c.OpenedWith);
      EXPECT_TRUE(loaded.Plain == plain);
    } else {
      EXPECT_TRUE(loaded.Plain.empty());
    }
  }
}

TEST(EncryptedContainer, VersionsAndMissingStreams) {
  const std::string container = EncryptStandard(PlainOf(40), u"pw");
  const std::string info = StreamOf(container, u"EncryptionInfo");
  // Several pairs share one half with a version that is read, such as 4.3 and 2.2 with 4.2, so
  // both numbers have to be looked at together.
  for (auto [major, minor] : {std::pair{2, 2}, {3, 3}, {4, 3}, {4, 5}, {1, 4}}) {
    SCOPED_TRACE(std::to_string(major) + "." + std::to_string(minor));
    std::string changed = info;
    // Both numbers are 16-bit fields at bytes 0 and 2. Their high bytes are zero already, so
    // setting the low byte is enough for a single digit.
    changed[0] = static_cast<char>(major);
    changed[2] = static_cast<char>(minor);
    const TLoaded loaded = Load(WithInfo(container, changed), u"pw");
    EXPECT_EQ(loaded.Result, xcrUnsupportedEncryption);
    EXPECT_NE(loaded.Reason.find("encryption version " + std::to_string(major) + "." + std::to_string(minor)),
              std::string::npos);
  }
  // No "EncryptionInfo": nothing is read and the result stays unknown.
  TCompoundFile noInfo;
  noInfo.Root().CreateStream(u"EncryptedPackage")->SetData(StreamOf(container, u"EncryptedPackage"));
  const TLoaded a = Load(noInfo.SaveToBytes(), u"pw");
  EXPECT_FALSE(a.Loaded);
  EXPECT_EQ(a.Result, xcrUnknown);
  // The right password but no "EncryptedPackage".
  TCompoundFile noPackage;
  noPackage.Root().CreateStream(u"EncryptionInfo")->SetData(info);
  const TLoaded b = Load(noPackage.SaveToBytes(), u"pw");
  EXPECT_FALSE(b.Loaded);
  EXPECT_EQ(b.Result, xcrUnknown);
  // Not a compound file at all.
  EXPECT_FALSE(Load("PK\x03\x04 not a container", u"pw").Error.empty());
}

// ---- Agile encryption ---------------------------------------------------------------------------

class TAgileEncryption : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("cryptography");
    // Has to be set before a test calls Make, which writes its check files there.
    Dir = MakeTempDir("crypto_agile");
  }

  // A container from the fixture script, checked by msoffcrypto-tool.
  std::string Make(const std::string& APlain, const std::string& AHash, int AKeyBits, int ASpinCount,
                   std::string* AInfo = nullptr) {
    // MakeAgile fills both strings and returns a text that is empty on success. The password is
    // fixed to "Agile pw", so the tests must load with the same.
    std::string info, package;
    const std::string why = MakeAgile(APlain, "Agile pw", AHash, AKeyBits, ASpinCount, info, package);
    // An ASSERT would not compile here, as it returns without a value and this method returns a
    // string.
    EXPECT_EQ(why, "");
    const std::string container = Container(info, package);
    // (msoffcrypto-tool does not fill keys longer than a SHA-1 digest.)
    if (APlain.size() >= 22 && (AHash != "SHA1" || AKeyBits <= 160) &&
        OracleAvailable(HavePythonModule("msoffcrypto"), "python3-msoffcrypto-tool is not installed")) {
      // Reached only from 22 bytes on, where PlainOf ends in a ZIP record, and not for SHA1 with
      // 192 or 256 bits, since that digest has only 160.
      WriteFileBytes(Dir / "agile", container);
      EXPECT_TRUE(MsoffcryptoDecrypt(Dir / "agile", "Agile pw", Dir / "plain"));
      EXPECT_TRUE(ReadFileBytes(Dir / "plain") == APlain) << "the fixture does not decrypt with msoffcrypto-tool";
    }
    // Hands out the descriptor for tests that edit it. Callers that don't need it leave the
    // pointer null.
    if (AInfo) *AInfo = info;
    return container;
  }

  std::filesystem::path Dir;
};

TEST_F(TAgileEncryption, SegmentsOfEveryLengthAndEveryKeySizeDecrypt) {
  struct TCase {
    const char* Hash;
    int Bits;
    size_t Size;
  };
  // Agile data is encrypted in segments of 4096 bytes: 4097 leaves a single byte for the second
  // one, 8192 fills two exactly, and 9000 leaves 808 for a third. SHA1 with 192 and 256 bits needs
  // keys longer than its 20-byte digest.
  const TCase cases[] = {{"SHA512", 256, 0},    {"SHA512", 256, 16},  {"SHA512", 256, 4096}, {"SHA512", 256, 4097},
                         {"SHA512", 256, 9000}, {"SHA512", 128, 4097}, {"SHA512", 192, 4097}, {"SHA1", 128, 4097},
                         {"SHA1", 192, 8192},   {"SHA1", 256, 100}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Hash) + " AES-" + std::to_string(c.Bits) + " " + std::to_string(c.Size) + " bytes");
    const std::string plain = PlainOf(c.Size);
    const std::string container = Make(plain, c.Hash, c.Bits, 10);
    const TLoaded ok = Load(container, u"Agile pw");
    EXPECT_EQ(ok.Result, xcrOk) << ok.Reason << ok.Error;
    EXPECT_TRUE(ok.Plain == plain);
    // Differs from the right password only in the case of one letter.
    EXPECT_EQ(Load(container, u"agile pw").Result, xcrWrongPassword);
  }
}

TEST_F(TAgileEncryption, TheFullSpinCountOfTheDesktopApplication) {
  const std::string plain = PlainOf(5000);
  // The other tests use a spin count of 10 or 0 to stay quick; this one pays for all 100000
  // rounds.
  const std::string container = Make(plain, "SHA512", 256, 100000);
  EXPECT_TRUE(Load(container, u"Agile pw").Plain == plain);
  EXPECT_EQ(Load(container, u"Agile pw!").Result, xcrWrongPassword);
}

TEST_F(TAgileEncryption, AChangedPackageFailsItsIntegrityCheck) {
  const std::string plain = PlainOf(9000);
  std::string info;
  const std::string container = Make(plain, "SHA512", 256, 10, &info);
  const std::string package = StreamOf(container, u"EncryptedPackage");
  // Covers the size field, the first encrypted byte, a byte in the second segment and the last
  // byte. Changing byte 0 turns the size 9000 into 9001, which still fits the 9008 bytes of data,
  // so only the integrity check can notice it.
  for (size_t at : {size_t{0}, size_t{8}, size_t{5000}, package.size() - 1}) {
    SCOPED_TRACE(at);
    std::string changed = package;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    const TLoaded loaded = Load(Container(info, changed), u"Agile pw");
    EXPECT_NE(loaded.Error.find("fails its integrity check"), std::string::npos) << loaded.Error;
  }
  // Appended bytes change the stream the HMAC covers too.
  EXPECT_NE(Load(Container(info, package + "x"), u"Agile pw").Error.find("integrity"), std::string::npos);
  // Without the integrity element the package is read as it is.
  const size_t start = info.find("<dataIntegrity"), end = info.find("/>", start) + 2;
  const std::string unchecked = info.substr(0, start) + info.substr(end);
  EXPECT_TRUE(Load(Container(unchecked, package), u"Agile pw").Plain == plain);
}

TEST_F(TAgileEncryption, DescriptorsThatCannotBeReadAreUnsupportedWithAReason) {
  std::string info;
  const std::string container = Make(PlainOf(100), "SHA512", 256, 10, &info);
  const std::string package = StreamOf(container, u"EncryptedPackage");
  // Changes the first match only, unless AAll is set. The search then goes on behind the inserted
  // text, so a replacement that contains AFrom can't loop for ever. Without a match the descriptor
  // comes back unchanged.
  auto replaced = [&info](const std::string& AFrom, const std::string& ATo, bool AAll = false) {
    std::string s = info;
    for (size_t at = s.find(AFrom); at != std::string::npos; at = AAll ? s.find(AFrom, at + ATo.size()) : std::string::npos)
      s.replace(at, AFrom.size(), ATo);
    return s;
  };
  // The two elements share attribute names such as saltSize and keyBits. Where the search starts
  // decides which of them a case changes.
  const size_t keyData = info.find("<keyData"), encryptedKey = info.find("<p:encryptedKey");
  auto inEncryptedKey = [&](const std::string& AFrom, const std::string& ATo) {
    std::string s = info;
    const size_t at = s.find(AFrom, encryptedKey);
    // If the text isn't found, at is npos and replace throws std::out_of_range, so a case can't
    // silently run on an unchanged descriptor.
    s.replace(at, AFrom.size(), ATo);
    return s;
  };
  auto inKeyData = [&](const std::string& AFrom, const std::string& ATo) {
    std::string s = info;
    const size_t at = s.find(AFrom, keyData);
    s.replace(at, AFrom.size(), ATo);
    return s;
  };
  struct TCase {
    const char* Name;
    std::string Info;
    const char* Reason;
  };
  // The salt size 2147483648 doesn't fit a signed 32-bit number and is reported as 0 here, while
  // the standard header reports it in full. The "not XML" case keeps the first 8 bytes because the
  // XML begins behind them. Spaces after the document leave it well-formed, so only the size limit
  // can refuse the last case.
  const TCase cases[] = {
      {"RC2", replaced("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"RC2\"", true), "cipher algorithm RC2"},
      {"DES", replaced("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\"", true), "cipher algorithm DES"},
      {"3DES", replaced("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"3DES\"", true), "cipher algorithm 3DES"},
      {"aes in lower case", inEncryptedKey("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"aes\""), "cipher algorithm aes"},
      {"MD5", replaced("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\"", true), "hash algorithm MD5"},
      {"SHA384", replaced("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"SHA384\"", true), "hash algorithm SHA384"},
      {"CFB chaining", inKeyData("ChainingModeCBC", "ChainingModeCFB"), "chaining ChainingModeCFB"},
      {"key salt size", inKeyData("saltSize=\"16\"", "saltSize=\"15\""), "declares a salt of 15 bytes but holds 16"},
      {"password salt size", inEncryptedKey("saltSize=\"16\"", "saltSize=\"17\""), "salt of 17 bytes"},
      {"salt size 2^31", inEncryptedKey("saltSize=\"16\"", "saltSize=\"2147483648\""), "salt of 0 bytes"},
      {"key bits 0", inEncryptedKey("keyBits=\"256\"", "keyBits=\"0\""), "key size of 0 bits"},
      {"key bits 4096", inKeyData("keyBits=\"256\"", "keyBits=\"4096\""), "key size of 4096 bits"},
      {"hash size", inKeyData("hashSize=\"64\"", "hashSize=\"20\""), "hash size of 20 bytes"},
      {"block size", inKeyData("blockSize=\"16\"", "blockSize=\"8\""), "block size of 8"},
      {"spin count beyond the limit", replaced("spinCount=\"10\"", "spinCount=\"20000000\""), "spin count of 20000000"},
      {"no password encryptor", replaced("keyEncryptor/password\">", "keyEncryptor/certificate\">"),
       "no password key encryptor"},
      {"no key data", replaced("<keyData", "<keyDatum"), "no key data"},
      {"no encrypted key value", replaced("encryptedKeyValue=", "encryptedKeyValu="), "no encryptedKeyValue"},
      {"not XML", info.substr(0, 8) + "<encryption><keyData></encryption>", "not readable XML"},
      {"cut off", info.substr(0, info.size() / 2), "not readable XML"},
      {"10 MB of XML", info + std::string(10 << 20, ' '), "larger than any writer makes"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TLoaded loaded = Load(Container(c.Info, package), u"Agile pw");
    EXPECT_EQ(loaded.Result, xcrUnsupportedEncryption);
    EXPECT_NE(loaded.Reason.find(c.Reason), std::string::npos) << loaded.Reason;
    EXPECT_TRUE(loaded.Error.empty()) << loaded.Error;
  }
}

TEST_F(TAgileEncryption, ThePasswordEncryptorIsFoundByItsUriAndLocalName) {
  std::string info;
  const std::string plain = PlainOf(100);
  const std::string container = Make(plain, "SHA1", 128, 10, &info);
  const std::string package = StreamOf(container, u"EncryptedPackage");
  // Another prefix for the password namespace.
  std::string prefixed = info;
  // The search may resume at the same position, because "pw:encryptedKey" no longer matches there.
  for (size_t at = prefixed.find("p:encryptedKey"); at != std::string::npos; at = prefixed.find("p:encryptedKey", at))
    prefixed.replace(at, 2, "pw:");
  // The declaration has to follow the rename, or the new prefix would be bound to no namespace.
  prefixed.replace(prefixed.find("xmlns:p="), 8, "xmlns:pw=");
  EXPECT_TRUE(Load(Container(prefixed, package), u"Agile pw").Plain == plain);
  // A certificate encryptor in front of the password one.
  std::string second = info;
  // The space at the end of the search text keeps it from matching a longer element name such as
  // "<keyEncryptors".
  second.insert(second.find("<keyEncryptor "),
                "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
                "<c:encryptedKey encryptedKeyValue=\"AAAA\"/></keyEncryptor>");
  EXPECT_TRUE(Load(Container(second, package), u"Agile pw").Plain == plain);
  // A spin count of 0 (or none) hashes the password once.
  const std::string once = Make(plain, "SHA1", 128, 0, &info);
  EXPECT_TRUE(Load(once, u"Agile pw").Plain == plain);
  std::string absent = info;
  // Removes 14 characters, the attribute and the space behind it, so the other attributes stay
  // separated.
  absent.replace(absent.find("spinCount=\"0\" "), 14, "");
  EXPECT_TRUE(Load(Container(absent, StreamOf(once, u"EncryptedPackage")), u"Agile pw").Plain == plain);
}

TEST(AgileEncryption, IsNotWritten) {
  TXLSCryptoAgile agile(u"pw");
  TMemoryStream a, b;
  // Writing is refused by a return value, without an exception, and the output stream stays empty.
  EXPECT_FALSE(agile.InitiateWrite(a));
  EXPECT_FALSE(agile.EncryptDocument(a, b));
  EXPECT_EQ(b.Size(), 0);
}

TEST(AgileEncryption, VectorCopiesStayInBounds) {
  TXLSVector v(4, 0);
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  v.CopyFrom(bytes, 4, 0);
  EXPECT_THROW(v.CopyFrom(bytes, 5, 0), EXLSException);
  // One byte would fit by its length alone, but at offset 4 it lies behind the last of the four.
  EXPECT_THROW(v.CopyFrom(bytes, 1, 4), EXLSException);
  // 2 bytes at offset -1 end at 1, within the vector, so a check of the end alone would miss the
  // write in front of it.
  EXPECT_EQ(MessageOf<EXLSException>([&] { v.CopyFrom(bytes, 2, -1); }), "Vector to long");
  TXLSVector w(6, 0);
  w.CopyFrom(v, 0);
  // Only the first four bytes are compared, so the two further bytes of w don't matter.
  EXPECT_TRUE(v.Equal(w, 4));
  // A length of 0 counts as not equal, so an empty comparison can't pass for a match.
  EXPECT_FALSE(v.Equal(w, 0));
  // Five bytes are there in w but not in v. The answer is false, without an exception.
  EXPECT_FALSE(v.Equal(w, 5));
}

}  // namespace
}  // namespace xls
