#include "workbook/biff/BIFFEncryption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"

namespace xls {
namespace {

using test::MessageOf;

std::array<uint8_t, 16> FromHex(const char* AHex) {
  std::array<uint8_t, 16> b{};
  for (size_t i = 0; i < 16; ++i) b[i] = static_cast<uint8_t>(std::stoi(std::string(AHex + 2 * i, 2), nullptr, 16));
  return b;
}

struct TPlainRecord {
  uint16_t Id;
  std::string Body;
};

std::string Filler(size_t ACount, int ASeed) {
  std::string s(ACount, '\0');
  for (size_t i = 0; i < ACount; ++i) s[i] = static_cast<char>((i * 13 + static_cast<size_t>(ASeed) * 7 + 1) & 0xFF);
  return s;
}

// A workbook stream laid out so that a record body ends exactly on the
// first block boundary (1,024), a sheet BOF body crosses the second (2,048),
// a long record spans several blocks and every record kept in clear appears.
std::vector<TPlainRecord> PlainRecords() {
  std::vector<TPlainRecord> r;
  r.push_back({kRecBOF, Filler(16, 1)});                                    // 0..20
  r.push_back({kRecFILEPASS, std::string(54, '\0')});                       // ..78
  r.push_back({kRecINTERFACEHDR, std::string("\xB0\x04", 2)});              // ..84
  r.push_back({kRecBOUNDSHEET, std::string("\xF8\x07\x00\x00\x00\x00\x06\x00Sheet1", 14)});  // ..102
  r.push_back({0x0099, Filler(918, 2)});                                    // body ends at 1,024
  r.push_back({0x0098, Filler(1012, 3)});                                   // ..2,040
  r.push_back({kRecBOF, Filler(16, 4)});                                    // body 2,044..2,060
  r.push_back({kRecMSODRAWINGGROUP, Filler(8224, 5)});
  r.push_back({kRecCONTINUE, Filler(300, 6)});
  r.push_back({kRecUSREXCL, Filler(10, 7)});
  r.push_back({kRecFILELOCK, Filler(10, 8)});
  r.push_back({kRecRRDINFO, Filler(10, 9)});
  r.push_back({kRecRRDHEAD, Filler(10, 10)});
  r.push_back({0x0203, Filler(14, 11)});
  r.push_back({kRecEOF, ""});
  return r;
}

// Writes the records with FILEPASS filled for the password and encrypts.
std::string EncryptedStream(const std::vector<TPlainRecord>& ARecords, const std::u16string& APassword,
                            std::vector<TPlainRecord>* APlainOut = nullptr) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  std::vector<TPlainRecord> plain = ARecords;
  for (auto& rec : plain) {
    if (rec.Id == kRecFILEPASS) {
      TRecFILEPASS fp;
      w.CreatePassword(fp, APassword);
      const auto b = FilePassToBytes(fp);
      rec.Body.assign(reinterpret_cast<const char*>(b.data()), b.size());
    }
    w.WriteBufHeader(rec.Body.data(), rec.Id, static_cast<uint16_t>(rec.Body.size()));
  }
  w.EncryptFile();
  if (APlainOut) *APlainOut = plain;
  return std::string(w.Memory());
}

// Reads every record, verifying the password at FILEPASS.
std::vector<TPlainRecord> DecryptedRecords(const std::string& AStream, const std::u16string& APassword) {
  TXLSStream r;
  r.OpenRawMemStreamRead(AStream);
  std::vector<TPlainRecord> out;
  TBIFFHeader h;
  while (r.ReadHeader(h) == 4) {
    std::string body(h.Length, '\0');
    r.Read(body.data(), h.Length);
    if (h.RecID == kRecFILEPASS) {
      if (!r.SetReadDecrypt(reinterpret_cast<const uint8_t*>(body.data()), h.Length, APassword)) return {};
    }
    out.push_back({h.RecID, body});
  }
  return out;
}

// The published example of the scheme: password, salt, encrypted verifier
// and hash, and the key of block 3.
TEST(BIFFEncryption, KnownVerifierAndBlockKey) {
  TRecFILEPASS fp;
  fp.DocId = FromHex("e8772c1d91c56a37964761b280183217");
  fp.Salt = FromHex("c9e997d454973d310bb1ba701426837e");
  fp.HashedSalt = FromHex("b1de178f07e989c44dae5e4cf96ac407");
  TBIFFRC4 rc4;
  EXPECT_TRUE(rc4.Verify(fp, u"password1"));
  EXPECT_FALSE(rc4.Verify(fp, u"password2"));
  EXPECT_FALSE(rc4.Verify(fp, u""));

  // Bytes 5.. of block 3 are covered by the key stream of block 3's key from
  // its sixth byte on, whatever was crypted before.
  ASSERT_TRUE(rc4.Verify(fp, u"password1"));
  std::vector<uint8_t> got(20, 0);
  rc4.Crypt(got.data(), 20, 3 * 1024 + 5);
  const auto key3 = FromHex("63cf2a2b3cb643d2298386a82ddb6850");
  TRC4Key k;
  RC4Init(key3.data(), 16, k);
  std::vector<uint8_t> want(25, 0);
  RC4Crypt(want.data(), 25, k);
  EXPECT_EQ(got, std::vector<uint8_t>(want.begin() + 5, want.end()));
  // Going back re-keys.
  std::vector<uint8_t> again(20, 0);
  rc4.Crypt(again.data(), 20, 3 * 1024 + 5);
  EXPECT_EQ(again, got);
}

TEST(BIFFEncryption, SchemesOfFilePass) {
  const struct {
    std::string Body;
    bool BIFF8;
    TBIFFEncryption Scheme;
  } cases[] = {
      {std::string("\x01\x00\x01\x00\x01\x00", 6) + std::string(48, 'x'), true, beRC4},
      {std::string("\x01\x00\x02\x00\x02\x00", 6) + std::string(48, 'x'), true, beRC4CryptoAPI},
      {std::string("\x01\x00\x04\x00\x02\x00", 6) + std::string(48, 'x'), true, beRC4CryptoAPI},
      {std::string("\x00\x00\x34\x12\x78\x56", 6), true, beXOR},
      {std::string("\x34\x12\x78\x56", 4), false, beXOR},
      {std::string("\x02\x00\x01\x00\x01\x00", 6), true, beUnknown},
      {std::string("\x01", 1), true, beUnknown},
  };
  for (const auto& c : cases) {
    const auto* p = reinterpret_cast<const uint8_t*>(c.Body.data());
    EXPECT_EQ(FilePassEncryption({p, c.Body.size()}, c.BIFF8), c.Scheme) << c.Body.size();
    if (c.Scheme == beRC4 || !c.BIFF8) continue;
    TXLSStream s;
    s.OpenRawMemStreamRead("");
    try {
      s.SetReadDecrypt(p, static_cast<int32_t>(c.Body.size()), u"password");
      FAIL() << "no exception";
    } catch (const EBIFFEncryptionUnsupported& e) {
      EXPECT_EQ(e.Scheme(), c.Scheme);
    }
  }
  TXLSStream s;
  s.OpenRawMemStreamRead("");
  EXPECT_STREQ(EBIFFEncryptionUnsupported(beRC4CryptoAPI).what(),
               "The workbook is encrypted with RC4 CryptoAPI, which is not supported");
  EXPECT_STREQ(EBIFFEncryptionUnsupported(beUnknown).what(), "Unknown type of encryption");
  // An RC4 FILEPASS cut short.
  const std::string cut("\x01\x00\x01\x00\x01\x00\x00", 7);
  EXPECT_THROW(s.SetReadDecrypt(reinterpret_cast<const uint8_t*>(cut.data()), 7, u"x"), EXLSRecordError);
}

TEST(BIFFEncryption, EncryptedStreamReadsBack) {
  std::vector<TPlainRecord> plain;
  const std::string enc = EncryptedStream(PlainRecords(), u"Secret", &plain);
  const auto back = DecryptedRecords(enc, u"Secret");
  ASSERT_EQ(back.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(back[i].Id, plain[i].Id) << i;
    EXPECT_EQ(back[i].Body, plain[i].Body) << i;
  }
  EXPECT_TRUE(DecryptedRecords(enc, u"secret").empty());  // wrong password
}

// Reading bodies in place where the stream allows it, as the workbook
// reader does: encrypted bodies are never handed out in place (they are
// decrypted into the reader's buffer), those in clear are, and the
// stream's own bytes, which may be the file's, are never written.
TEST(BIFFEncryption, InPlaceReadsOnlyWhatIsInClear) {
  std::vector<TPlainRecord> plain;
  const std::string enc = EncryptedStream(PlainRecords(), u"Secret", &plain);
  TXLSStream r;
  r.OpenRawMemStreamRead(enc);
  const std::string before(r.Memory());
  TBIFFHeader h;
  size_t i = 0, inPlace = 0;
  bool decrypting = false;
  for (; r.ReadHeader(h) == 4; ++i) {
    ASSERT_LT(i, plain.size());
    SCOPED_TRACE(i);
    std::string body;
    if (const uint8_t* p = r.ReadInPlace(h.Length, 0)) {
      EXPECT_TRUE(!decrypting || IsUnencryptedRecord(h.RecID)) << std::hex << h.RecID;
      body.assign(reinterpret_cast<const char*>(p), h.Length);
      ++inPlace;
    } else {
      EXPECT_TRUE(h.Length == 0 || (decrypting && !IsUnencryptedRecord(h.RecID))) << std::hex << h.RecID;
      body.resize(h.Length);
      r.Read(body.data(), h.Length);
    }
    EXPECT_EQ(body, plain[i].Body) << std::hex << h.RecID;
    if (h.RecID == kRecFILEPASS)
      decrypting = r.SetReadDecrypt(reinterpret_cast<const uint8_t*>(body.data()), h.Length, u"Secret");
  }
  EXPECT_EQ(i, plain.size());
  EXPECT_TRUE(decrypting);
  EXPECT_GT(inPlace, 1u);
  EXPECT_TRUE(r.Memory() == before);
}

// What stays in clear in the encrypted bytes: every header, the exempt
// records and the sheet offset of BOUNDSHEET; everything else changes.
TEST(BIFFEncryption, RecordsKeptInClear) {
  std::vector<TPlainRecord> plain;
  const std::string enc = EncryptedStream(PlainRecords(), u"Secret", &plain);
  size_t pos = 0;
  for (const auto& rec : plain) {
    ASSERT_LE(pos + 4 + rec.Body.size(), enc.size());
    EXPECT_EQ(static_cast<uint8_t>(enc[pos]) | (static_cast<uint8_t>(enc[pos + 1]) << 8), rec.Id);
    const std::string body = enc.substr(pos + 4, rec.Body.size());
    if (IsUnencryptedRecord(rec.Id)) {
      EXPECT_EQ(body, rec.Body) << std::hex << rec.Id;
    } else if (rec.Id == kRecBOUNDSHEET) {
      EXPECT_EQ(body.substr(0, 4), rec.Body.substr(0, 4));
      EXPECT_NE(body.substr(4), rec.Body.substr(4));
    } else if (!rec.Body.empty()) {
      EXPECT_NE(body, rec.Body) << std::hex << rec.Id;
    }
    pos += 4 + rec.Body.size();
  }
  EXPECT_EQ(pos, enc.size());
}

// Every save draws a fresh salt and verifier.
TEST(BIFFEncryption, FreshSaltForEverySave) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  TRecFILEPASS a, b;
  w.CreatePassword(a, u"pw");
  w.CreatePassword(b, u"pw");
  EXPECT_NE(a.DocId, b.DocId);
  EXPECT_NE(a.Salt, b.Salt);
  EXPECT_EQ(a.Options, 1);
  EXPECT_EQ(a.SillyPassword, (std::array<uint8_t, 4>{1, 0, 1, 0}));
  TBIFFRC4 check;
  EXPECT_TRUE(check.Verify(a, u"pw"));
  EXPECT_TRUE(check.Verify(b, u"pw"));
}

// Only the first 31 characters of a password take part.
TEST(BIFFEncryption, PasswordLengths) {
  const std::u16string long40 = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const struct {
    std::u16string Written;
    std::u16string Tried;
    bool Opens;
  } cases[] = {
      {long40.substr(0, 15), long40.substr(0, 15), true},
      {long40.substr(0, 16), long40.substr(0, 16), true},
      {long40.substr(0, 16), long40.substr(0, 15), false},
      {long40.substr(0, 31), long40.substr(0, 31), true},
      {long40, long40.substr(0, 31), true},
      {long40, long40.substr(0, 30), false},
      {u"\u00e9t\u00e9\U0001F600", u"\u00e9t\u00e9\U0001F600", true},
  };
  for (const auto& c : cases) {
    TRecFILEPASS fp;
    TXLSStream w;
    w.OpenRawMemStreamWrite();
    w.CreatePassword(fp, c.Written);
    TBIFFRC4 check;
    EXPECT_EQ(check.Verify(fp, c.Tried), c.Opens) << c.Written.size() << " / " << c.Tried.size();
  }
}

TEST(BIFFEncryption, EncryptFileNeedsAPasswordAndFilePass) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  w.WriteBufHeader(std::string(16, 'b').data(), kRecBOF, 16);
  EXPECT_EQ(MessageOf<EXLSException>([&] { w.EncryptFile(); }), "No password is set for the encryption");
  TRecFILEPASS fp;
  w.CreatePassword(fp, u"x");
  w.WriteHeader(kRecEOF, 0);
  EXPECT_EQ(MessageOf<EXLSException>([&] { w.EncryptFile(); }),
            "The workbook stream does not start with BOF and FILEPASS");
  TMemoryStream target;
  TXLSStream w5;
  w5.SetTargetStream(&target);
  w5.OpenStorageWrite({}, xvExcel50);
  w5.CreatePassword(fp, u"x");
  EXPECT_EQ(MessageOf<EXLSException>([&] { w5.EncryptFile(); }), "Only a BIFF8 workbook stream can be encrypted");
}

// An independent implementation decrypts what we encrypted back to the plain
// stream (with FILEPASS blanked, as it does).
TEST(BIFFEncryption, ReferenceImplementationDecryptsOurStream) {
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const auto dir = test::MakeTempDir("biff_encrypt_oracle");
  std::vector<TPlainRecord> plain;
  const std::string enc = EncryptedStream(PlainRecords(), u"Kelm2024!", &plain);
  TCompoundFile cf;
  cf.Root().CreateStream(u"Workbook")->SetData(enc);
  cf.SaveToFile(dir / "enc.xls");
  const auto r = test::RunPython(
      "import sys, msoffcrypto\n"
      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
      "f.load_key(password=sys.argv[3])\n"
      "f.decrypt(open(sys.argv[2], 'wb'))\n",
      {(dir / "enc.xls").string(), (dir / "dec.xls").string(), "Kelm2024!"});
  ASSERT_EQ(r.ExitCode, 0);
  const auto dec = TCompoundFile::FromFile(dir / "dec.xls");
  std::string expected;
  for (const auto& rec : plain) {
    const bool blank = rec.Id == kRecFILEPASS;
    const uint16_t id = blank ? 0 : rec.Id;
    expected += static_cast<char>(id & 0xFF);
    expected += static_cast<char>(id >> 8);
    expected += static_cast<char>(rec.Body.size() & 0xFF);
    expected += static_cast<char>(rec.Body.size() >> 8);
    expected += blank ? std::string(rec.Body.size(), '\0') : rec.Body;
  }
  EXPECT_EQ(dec->Root().OpenStream(u"Workbook")->Data(), expected);
}

// The fuzz seed encrypted by a separate (script) implementation of the
// scheme, password "fuzz", reads back as the plain seed with FILEPASS after
// its BOF.
TEST(BIFFEncryption, SeedEncryptedElsewhereReadsBack) {
  const auto seeds = test::SourceDir() / "tests" / "biff" / "seeds" / "record_reader";
  const std::string plain = test::ReadFileBytes(seeds / "biff8_small.bin");
  const std::string enc = test::ReadFileBytes(seeds / "biff8_rc4_fuzz.bin");
  ASSERT_EQ(enc.size(), plain.size() + 58);
  const auto back = DecryptedRecords(enc, u"fuzz");
  ASSERT_FALSE(back.empty());
  std::string rebuilt;
  for (const auto& rec : back) {
    if (rec.Id == kRecFILEPASS) continue;
    rebuilt += std::string{static_cast<char>(rec.Id & 0xFF), static_cast<char>(rec.Id >> 8),
                           static_cast<char>(rec.Body.size() & 0xFF), static_cast<char>(rec.Body.size() >> 8)} +
               rec.Body;
  }
  EXPECT_EQ(rebuilt, plain);
}

}  // namespace
}  // namespace xls
