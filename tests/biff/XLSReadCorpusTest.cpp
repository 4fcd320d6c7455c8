// The BIFF reader on every .xls workbook of the corpus, against xlrd:
// every file reads (or fails with the clear error its kind calls for), and
// where xlrd reads it too, every cell's value and format, the sheets, the
// date mode and code page, merged cells, row heights, column widths and
// hyperlinks equal xlrd's. Encrypted files open with their known passwords
// and are compared with their decryption by msoffcrypto. Then damaged
// copies of real workbook streams: cut at every 1 KB and with bytes flipped
// in record bodies, they give the wrapped record error and never a crash.

#include <gtest/gtest.h>

#include <random>

#include "BiffReadTestSupport.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"

namespace xls {
namespace {

using namespace test;

// The clear errors the kinds of files the reader does not open give.
bool ExpectedRefusal(const TCatalogueEntry& AEntry, const std::string& AMessage) {
  if (AEntry.Features.find("enc=xls-xor") != std::string::npos) return AMessage.find("XOR obfuscation") != std::string::npos;
  if (AEntry.Features.find("enc=xls-rc4-cryptoapi") != std::string::npos)
    return AMessage.find("RC4 CryptoAPI") != std::string::npos;
  if (AEntry.Features.find("enc=xls-rc4") != std::string::npos)
    return AMessage.find("E1003") != std::string::npos || AMessage.find("E1004") != std::string::npos ||
           AMessage.find("Compound file") != std::string::npos;
  // Damaged containers and files that are no workbook at all.
  return AEntry.Format == "other" || AMessage.find("Compound file") != std::string::npos;
}

bool XlrdReads(const std::filesystem::path& AFile) {
  return RunPython("import sys, xlrd\nxlrd.open_workbook(sys.argv[1], formatting_info=True)\n", {AFile.string()})
             .ExitCode == 0;
}

TEST(XLSReadCorpus, EveryWorkbookReadsAsXlrdReadsIt) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  int32_t compared = 0, refused = 0;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    TReadWorkbook wb;
    if (!entry.Password.empty() && entry.Password != "unknown" && entry.Password != "n/a")
      wb.Manager.SetPassword(U16(entry.Password));
    try {
      wb.ReadFile(file);
    } catch (const EXLSException& e) {
      EXPECT_TRUE(ExpectedRefusal(entry, e.what())) << "unexpected error: " << e.what();
      ++refused;
      continue;
    }
    EXPECT_NE(entry.Format, "other") << "a malformed file read without error";
    if (entry.Format == "encrypted-xls") continue;  // compared below, decrypted
    if (!XlrdReads(file)) continue;
    CompareWithOracles(file, wb);
    ++compared;
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(refused, 10);
}

// The RC4 files with a known password against msoffcrypto's decryption of
// them; the default password "VelvetSweatshop" is tried without asking and
// kept to write the workbook back encrypted.
TEST(XLSReadCorpus, EncryptedWorkbooksReadAsTheirDecryption) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const std::filesystem::path dir = MakeTempDir("xlsread_decrypted");
  int32_t compared = 0;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    if (entry.Features.find("enc=xls-rc4,") == std::string::npos && entry.Features.find("enc=xls-rc4") == std::string::npos)
      continue;
    if (entry.Features.find("cryptoapi") != std::string::npos || entry.Password.empty() ||
        entry.Password == "unknown" || entry.Password == "n/a")
      continue;
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const std::filesystem::path plain = dir / ("plain" + std::to_string(compared) + ".xls");
    const TCommandResult decrypt = RunPython(
        "import sys, msoffcrypto\n"
        "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
        "f.load_key(password=sys.argv[2])\n"
        "f.decrypt(open(sys.argv[3], 'wb'))\n",
        {file.string(), entry.Password, plain.string()});
    ASSERT_EQ(decrypt.ExitCode, 0);
    TReadWorkbook wb;
    if (entry.Password != "VelvetSweatshop") wb.Manager.SetPassword(U16(entry.Password));
    wb.ReadFile(file);
    if (entry.Password == "VelvetSweatshop") {
      EXPECT_EQ(U8(wb.XLS->Password()), "VelvetSweatshop");
    }
    if (!XlrdReads(plain)) continue;
    CompareWithOracles(plain, wb);
    ++compared;
  }
  EXPECT_GE(compared, 5);
}

// ---- Damaged workbook streams --------------------------------------------------------------------

// The workbook stream of a corpus file.
std::string WorkbookStream(const std::filesystem::path& AFile) {
  const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(AFile);
  const TCompoundEntry* entry = file->Root().OpenStream(u"Workbook");
  if (!entry) entry = file->Root().OpenStream(u"Book");
  return entry ? std::string(entry->Data()) : std::string();
}

// Reads the bytes; answers "" or the message of the read error, which must
// be the wrapped record error.
std::string ReadDamaged(const std::string& AStream) {
  TReadWorkbook wb;
  try {
    wb.ReadBytes(CompoundOf(AStream));
  } catch (const EXLSReadError& e) {
    EXPECT_NE(std::string(e.what()).find("Error on reading record # "), std::string::npos) << e.what();
    return e.what();
  }
  return "";
}

const char* const kDamageSources[] = {"poi/sumifs.xls", "poi/29982.xls", "sheetjs-test_files/biff5/comments_stress_test.xls",
                                      "poi/44958.xls", "exceldatareader/Test_git_issue_173.xls"};

TEST(XLSReadCorpus, StreamsCutEveryKilobyteGiveTheWrappedError) {
  XLS_REQUIRE_CORPUS();
  for (const char* name : kDamageSources) {
    SCOPED_TRACE(name);
    const std::string stream = WorkbookStream(CorpusDir() / name);
    ASSERT_FALSE(stream.empty());
    for (size_t cut = 1024; cut < stream.size(); cut += 1024) {
      SCOPED_TRACE(cut);
      // A stream cut anywhere ends inside a substream: reading it is an error.
      const std::string message = ReadDamaged(stream.substr(0, cut));
      EXPECT_FALSE(message.empty());
    }
  }
}

TEST(XLSReadCorpus, BytesFlippedInRecordBodiesNeverCrash) {
  XLS_REQUIRE_CORPUS();
  std::mt19937 rng(20240611);
  int32_t errors = 0, runs = 0;
  for (const char* name : kDamageSources) {
    SCOPED_TRACE(name);
    const std::string stream = WorkbookStream(CorpusDir() / name);
    // The body offsets of the records (headers stay intact).
    std::vector<std::pair<size_t, size_t>> bodies;
    for (size_t at = 0; at + 4 <= stream.size();) {
      const size_t len = static_cast<uint8_t>(stream[at + 2]) | (static_cast<uint8_t>(stream[at + 3]) << 8);
      if (len > 0 && at + 4 + len <= stream.size()) bodies.emplace_back(at + 4, len);
      at += 4 + len;
    }
    for (int32_t round = 0; round < 60; ++round) {
      std::string damaged = stream;
      for (int32_t i = 0; i < 8; ++i) {
        const auto& [offset, length] = bodies[rng() % bodies.size()];
        damaged[offset + rng() % length] = static_cast<char>(rng());
      }
      ++runs;
      if (!ReadDamaged(damaged).empty()) ++errors;
    }
  }
  // Flipped bytes often land in text or numbers, which read without error;
  // the others give the wrapped error (checked in ReadDamaged).
  EXPECT_GT(errors, 0);
  EXPECT_LT(errors, runs);
}

}  // namespace
}  // namespace xls
