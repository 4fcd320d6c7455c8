// The record stream against independent readers on the real workbooks of
// the corpus: the record dump tool for ids and lengths, msoffcrypto for RC4
// decryption and encryption, xlrd for the cells of a workbook we encrypted.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"

namespace xls {
namespace {

using test::TCatalogueEntry;

// The password of an encrypted file is known to decrypt it.
bool Verified(const TCatalogueEntry& AEntry) {
  return AEntry.PasswordNote.find("(verified: msoffcrypto-decrypt)") != std::string::npos;
}

struct TStreamRecord {
  uint16_t Id = 0;
  int64_t Length = 0;  // bytes present (less than announced for a cut record)
  int64_t Offset = 0;
  bool Cut = false;
  std::string Body;
  bool operator==(const TStreamRecord& A) const {
    return Id == A.Id && Length == A.Length && Offset == A.Offset && Cut == A.Cut;
  }
};

std::ostream& operator<<(std::ostream& AOut, const TStreamRecord& A) {
  return AOut << "{0x" << std::hex << A.Id << std::dec << " len " << A.Length << " at " << A.Offset
              << (A.Cut ? " CUT" : "") << "}";
}

// Every record of an open stream, the way the dump tool walks it: the walk
// stops at a record cut short by the end of the stream, and at an empty
// record of id 0 followed only by zero bytes (padding).
std::vector<TStreamRecord> ReadAllRecords(TXLSStream& AStream, bool AKeepBodies = false) {
  std::vector<TStreamRecord> out;
  const std::string_view bytes = AStream.Memory();
  TBIFFHeader h;
  std::string body;
  for (;;) {
    const int64_t pos = AStream.Pos();
    if (AStream.ReadHeader(h) < 4) break;
    body.assign(h.Length, '\0');
    try {
      AStream.Read(body.data(), h.Length);
    } catch (const EXLSRecordError& e) {
      EXPECT_EQ(e.Offset(), pos);
      EXPECT_EQ(e.RecId(), h.RecID);
      out.push_back({h.RecID, static_cast<int64_t>(bytes.size()) - pos - 4, pos, true, {}});
      break;
    }
    out.push_back({h.RecID, h.Length, pos, false, AKeepBodies ? body : std::string()});
    if (h.RecID == 0 && h.Length == 0 &&
        bytes.find_first_not_of('\0', static_cast<size_t>(pos + 4)) == std::string_view::npos)
      break;
  }
  return out;
}

// The dump tool, loaded as a module so that one interpreter reads every file.
TEST(XLSStreamCorpus, RecordIdsAndLengthsMatchTheDumpTool) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::vector<TCatalogueEntry> files = test::XlsCatalogue();
  ASSERT_GT(files.size(), 100u);
  std::vector<std::string> args{(test::ToolsDir() / "biffdump").string()};
  for (const auto& f : files) args.push_back((test::CorpusDir() / f.Path).string());
  const auto r = test::RunOracle("biffdump_many.py", args);
  ASSERT_EQ(r.ExitCode, 0);

  std::map<std::string, std::vector<TStreamRecord>> dumped;
  std::map<std::string, bool> dumpOk;
  std::string current;
  for (const auto& line : test::SplitLines(r.Output)) {
    const std::vector<std::string> cols = test::SplitTabs(line);
    if (cols.size() >= 3 && cols[0] == "F") {
      current = cols[1];
      dumpOk[current] = cols[2] == "OK";
    } else if (cols.size() == 5 && cols[0] == "R") {
      dumped[current].push_back({static_cast<uint16_t>(std::stoi(cols[1])), std::stoll(cols[2]), std::stoll(cols[3]),
                                 cols[4] == "1", {}});
    }
  }

  int compared = 0, records = 0;
  for (const auto& f : files) {
    const std::string path = (test::CorpusDir() / f.Path).string();
    SCOPED_TRACE(f.Path);
    ASSERT_TRUE(dumpOk.count(path));
    TXLSStream s;
    std::vector<TStreamRecord> ours;
    bool opened = false;
    try {
      s.OpenStorageRead(path);
      opened = true;
      ours = ReadAllRecords(s);
    } catch (const ECompoundFileError& e) {
      // A damaged container (fuzz cases) that the dump tool's container
      // reader tolerates: the compound-file layer's call, not the records'.
      EXPECT_FALSE(opened);
      if (f.Format != "other") {
        EXPECT_NE(f.Features.find("truncated-record"), std::string::npos) << e.what();
      }
      std::cout << "note: container refused: " << f.Path << ": " << e.what() << "\n";
      continue;
    } catch (const EXLSException& e) {
      // Otherwise only the malformed files may fail.
      EXPECT_EQ(f.Format, "other") << e.what();
      if (dumpOk[path]) std::cout << "note: " << f.Path << " reads in the dump tool only: " << e.what() << "\n";
      continue;
    }
    if (!dumpOk[path]) {
      EXPECT_EQ(f.Format, "other");
      continue;
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(ours, dumped[path]);
    ++compared;
    records += static_cast<int>(ours.size());
  }
  std::cout << "compared " << compared << " files, " << records << " records\n";
  EXPECT_GT(compared, 130);
}

// Decrypts like Read does for a workbook reader: verify at FILEPASS, then
// every record after it.
std::vector<TStreamRecord> DecryptedRecords(const std::filesystem::path& APath, const std::u16string& APassword,
                                      bool& AVerified) {
  TXLSStream s;
  s.OpenStorageRead(APath);
  std::vector<TStreamRecord> out;
  AVerified = false;
  TBIFFHeader h;
  const std::string_view bytes = s.Memory();
  for (;;) {
    const int64_t pos = s.Pos();
    if (s.ReadHeader(h) < 4) break;
    std::string body(h.Length, '\0');
    try {
      s.Read(body.data(), h.Length);
    } catch (const EXLSRecordError&) {
      break;  // a cut record ends the comparison
    }
    if (h.RecID == kRecFILEPASS && !s.IsEncrypted()) {
      AVerified = s.SetReadDecrypt(reinterpret_cast<const uint8_t*>(body.data()), h.Length, APassword);
      if (!AVerified) return out;
    }
    out.push_back({h.RecID, h.Length, pos, false, body});
    if (h.RecID == 0 && h.Length == 0 &&
        bytes.find_first_not_of('\0', static_cast<size_t>(pos + 4)) == std::string_view::npos)
      break;
  }
  return out;
}

std::vector<TStreamRecord> PlainRecords(const std::filesystem::path& APath) {
  TXLSStream s;
  s.OpenStorageRead(APath);
  return ReadAllRecords(s, true);
}

TEST(XLSStreamCorpus, RC4DecryptionMatchesTheReference) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const auto dir = test::MakeTempDir("rc4_corpus");
  std::vector<TCatalogueEntry> files;
  std::vector<std::string> args;
  for (const auto& e : test::Catalogue({"encrypted-xls"})) {
    if (e.Features.find("enc=xls-rc4") == std::string::npos ||
        e.Features.find("enc=xls-rc4-cryptoapi") != std::string::npos || !Verified(e))
      continue;
    files.push_back(e);
    args.push_back((test::CorpusDir() / e.Path).string());
    args.push_back((dir / (std::to_string(files.size()) + ".xls")).string());
    args.push_back(e.Password);
  }
  ASSERT_GE(files.size(), 5u);
  const auto r = test::RunOracle("decrypt_with_msoffcrypto.py", args);
  ASSERT_EQ(r.ExitCode, 0);
  const auto answers = test::SplitLines(r.Output);
  ASSERT_EQ(answers.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].Path);
    ASSERT_EQ(answers[i], "OK");
    bool verified = false;
    const auto ours = DecryptedRecords(test::CorpusDir() / files[i].Path, U16(files[i].Password), verified);
    ASSERT_TRUE(verified);
    const auto theirs = PlainRecords(dir / (std::to_string(i + 1) + ".xls"));
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t k = 0; k < ours.size(); ++k) {
      if (ours[k].Id == kRecFILEPASS) {
        // The reference blanks FILEPASS: id 0, zero bytes.
        EXPECT_EQ(theirs[k].Id, 0);
        EXPECT_EQ(theirs[k].Body, std::string(ours[k].Body.size(), '\0'));
        continue;
      }
      ASSERT_EQ(ours[k].Id, theirs[k].Id) << k;
      ASSERT_EQ(ours[k].Body, theirs[k].Body) << "record " << k << " id 0x" << std::hex << ours[k].Id;
    }
    // Any other password is wrong, not unsupported.
    bool wrong = true;
    DecryptedRecords(test::CorpusDir() / files[i].Path, U16(files[i].Password + "x"), wrong);
    EXPECT_FALSE(wrong);
  }
}

// The FILEPASS body of a file's workbook stream.
std::string FilePassOf(const std::filesystem::path& APath, TExcelVersion& AVersion) {
  TXLSStream s;
  AVersion = s.OpenStorageRead(APath);
  TBIFFHeader h;
  while (s.ReadHeader(h) == 4) {
    std::string body(h.Length, '\0');
    s.Read(body.data(), h.Length);
    if (h.RecID == kRecFILEPASS) return body;
  }
  return {};
}

TEST(XLSStreamCorpus, OtherSchemesAreUnsupported) {
  XLS_REQUIRE_CORPUS();
  int seen = 0;
  for (const auto& e : test::Catalogue({"encrypted-xls"})) {
    TBIFFEncryption want;
    if (e.Features.find("enc=xls-rc4-cryptoapi") != std::string::npos)
      want = beRC4CryptoAPI;
    else if (e.Features.find("enc=xls-xor") != std::string::npos)
      want = beXOR;
    else
      continue;
    SCOPED_TRACE(e.Path);
    TExcelVersion version;
    const std::string body = FilePassOf(test::CorpusDir() / e.Path, version);
    ASSERT_FALSE(body.empty());
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    EXPECT_EQ(FilePassEncryption({p, body.size()}, version == xvExcel97), want);
    TXLSStream s;
    s.OpenStorageRead(test::CorpusDir() / e.Path);
    try {
      s.SetReadDecrypt(p, static_cast<int32_t>(body.size()), U16(e.Password));
      ADD_FAILURE() << "no exception";
    } catch (const EBIFFEncryptionUnsupported& x) {
      EXPECT_EQ(x.Scheme(), want);
    }
    ++seen;
  }
  EXPECT_GE(seen, 10);
}

// A plain workbook of the corpus, given a FILEPASS after its BOF (the sheet
// offsets of BOUNDSHEET moved by its size) and encrypted by us, decrypts
// with the reference to exactly that plain stream, and the decrypted file
// holds the same sheets and cells for xlrd as the original.
TEST(XLSStreamCorpus, WorkbooksWeEncryptDecryptWithTheReference) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const char* samples[] = {"poi/countblankExamples.xls", "poi/atp.xls", "sheetjs-test_files/merge_cells.xls",
                           "poi/44958.xls", "poi/44010-TwoCharts.xls", "libxls/dates-1904.xls"};
  const auto dir = test::MakeTempDir("rc4_encrypt");
  int done = 0;
  for (const char* sample : samples) {
    const auto src = test::CorpusDir() / sample;
    if (!std::filesystem::exists(src)) continue;
    SCOPED_TRACE(sample);
    TExtraObjects extra;
    std::string plain;
    {
      TXLSStream r;
      r.SetExtraObjects(&extra);
      ASSERT_EQ(r.OpenStorageRead(src), xvExcel97);
      const std::string_view bytes = r.Memory();
      TBIFFHeader h;
      bool first = true;
      while (r.ReadHeader(h) == 4) {
        std::string body(h.Length, '\0');
        r.Read(body.data(), h.Length);
        ASSERT_NE(h.RecID, kRecFILEPASS);
        if (h.RecID == kRecBOUNDSHEET && body.size() >= 4) {
          uint32_t offset = static_cast<uint8_t>(body[0]) | (static_cast<uint8_t>(body[1]) << 8) |
                            (static_cast<uint8_t>(body[2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(body[3])) << 24);
          offset += 4 + kFilePassSize;
          for (int i = 0; i < 4; ++i) body[static_cast<size_t>(i)] = static_cast<char>(offset >> (8 * i));
        }
        plain += std::string(bytes.substr(static_cast<size_t>(r.Pos()) - h.Length - 4, 4)) + body;
        if (first) plain += std::string("\x2F\x00\x36\x00", 4) + std::string(kFilePassSize, '\0');
        first = false;
      }
    }
    // Write it encrypted, carrying the file's other streams.
    TXLSStream w;
    w.SetExtraObjects(&extra);
    w.OpenStorageWrite(dir / "enc.xls", xvExcel97);
    TRecFILEPASS fp;
    w.CreatePassword(fp, u"Norvane");
    const auto fpBytes = FilePassToBytes(fp);
    plain.replace(plain.find(std::string("\x2F\x00\x36\x00", 4)) + 4, kFilePassSize,
                  std::string(reinterpret_cast<const char*>(fpBytes.data()), fpBytes.size()));
    size_t pos = 0;
    while (pos + 4 <= plain.size()) {
      const uint16_t id = static_cast<uint8_t>(plain[pos]) | (static_cast<uint8_t>(plain[pos + 1]) << 8);
      const uint16_t len = static_cast<uint8_t>(plain[pos + 2]) | (static_cast<uint8_t>(plain[pos + 3]) << 8);
      w.WriteBufHeader(plain.data() + pos + 4, id, len);
      pos += 4 + len;
    }
    w.EncryptFile();
    EXPECT_NE(w.Memory(), plain);
    w.CloseStorage();
    test::WriteFileBytes(dir / "plain.bin", [&] {
      std::string blanked = plain;
      const size_t at = blanked.find(std::string("\x2F\x00\x36\x00", 4));
      blanked.replace(at, 4 + kFilePassSize, std::string("\x00\x00\x36\x00", 4) + std::string(kFilePassSize, '\0'));
      return blanked;
    }());
    const auto r = test::RunOracle("encrypted_copy_check.py", {src.string(), (dir / "enc.xls").string(),
                                                         (dir / "dec.xls").string(), "Norvane",
                                                         (dir / "plain.bin").string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output, "STREAM SAME\nCELLS SAME\n");
    // And our own reader decrypts it to the same records.
    bool verified = false;
    const auto back = DecryptedRecords(dir / "enc.xls", u"Norvane", verified);
    EXPECT_TRUE(verified);
    std::string rebuilt;
    for (const auto& rec : back)
      rebuilt += std::string{static_cast<char>(rec.Id & 0xFF), static_cast<char>(rec.Id >> 8),
                             static_cast<char>(rec.Body.size() & 0xFF), static_cast<char>(rec.Body.size() >> 8)} +
                 rec.Body;
    EXPECT_EQ(rebuilt, plain);
    // The other streams of the file came along.
    const auto out = TCompoundFile::FromFile(dir / "enc.xls");
    for (int32_t i = 0; extra.SavedStorage() && i < extra.SavedStorage()->Root().Count(); ++i)
      EXPECT_NE(out->Root().Find(extra.SavedStorage()->Root().Items(i)->Name()), nullptr);
    ++done;
  }
  EXPECT_GE(done, 5);
}

}  // namespace
}  // namespace xls
