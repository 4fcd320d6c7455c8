// The BIFF writer on every .xls workbook of the corpus the reader reads:
// read, then written back without a change. A BIFF8 copy keeps every
// record the writer does not make anew byte for byte (biffdiff), every copy
// gives xlrd the same cells and formats (cellsdump --formats) and keeps the
// container's other streams and storages with their CLSIDs; writing is
// idempotent (the copy of the copy is the copy, byte for byte, and two
// saves of one workbook give the same bytes); LibreOffice opens the copies
// with the original's values. Encrypted workbooks come back encrypted with
// the same password.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "XLSWriteTestSupport.h"

namespace xls {
namespace {

using namespace test;

bool OldStream(const TCatalogueEntry& AEntry) {
  return AEntry.Format == "xls-biff2" || AEntry.Format == "xls-biff3" || AEntry.Format == "xls-biff4";
}

// xlrd names the one sheet of a BIFF2-4 file "Sheet 1"; the copy is BIFF8
// with the sheet's name "Sheet1".
std::vector<std::string> Canonical(std::vector<std::string> ALines, bool AOld) {
  if (AOld)
    for (std::string& line : ALines)
      if (const size_t at = line.find("\tSheet 1\t"); at != std::string::npos && at < 4) line.replace(at, 9, "\tSheet1\t");
  return ALines;
}

// A file xlrd opens without formats of its own: it reports "General" for
// every cell, the BIFF8 copy has the formats the reader defaults to.
const char* const kNoFormatRecords = "xlrd/biff4_no_format_no_window2.xls";

struct TCopied {
  TCatalogueEntry Entry;
  std::filesystem::path Original;
  std::filesystem::path Copy;
};

// Reads and writes every readable plain workbook of the corpus into ADir.
std::vector<TCopied> CopyCorpus(const std::filesystem::path& ADir) {
  std::vector<TCopied> copies;
  for (const TCatalogueEntry& entry : Catalogue(kCatalogueXlsFormats)) {
    if (entry.Format == "encrypted-xls") continue;
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const std::filesystem::path out = ADir / ("copy" + std::to_string(copies.size()) + ".xls");
    TReadWorkbook wb;
    try {
      wb.ReadFile(file);
    } catch (const EXLSException&) {
      continue;  // the reader's refusals are its tests' business
    }
    wb.XLS->SetFilename(PathToText(out));
    try {
      wb.XLS->Write();
    } catch (const EXLSException& e) {
      ADD_FAILURE() << entry.Path << ": the write failed: " << e.what();
      continue;
    }
    copies.push_back({entry, file, out});
  }
  return copies;
}

// The records a copy of a BIFF8 file may legitimately differ in for
// biffdiff: those made anew (the writer makes its own BOF with a fresh
// build number) and RECALCID, which is left out on purpose so that a
// program opening the copy recalculates every formula.
const std::string kCopyRegenerated = std::string(kWriterRegenerated) + ",BOF,RECALCID";

// The files whose copy keeps every record kept raw, in order, but where
// biffdiff still sees records moved or left out, and why.
const std::map<std::string, std::string> kBiffDiffExceptions = {
};

// Records of a file that its copy rightly has in another form, counted
// like the records made anew. A BIFF8 stream whose formulas carry the BIFF4
// record id (0x0406, with the BIFF8 layout) gets BIFF8 FORMULA records
// (0x0006): a BIFF8 file must hold BIFF8 records, and readers that go by
// the id alone would miss those cells.
const std::map<std::string, std::string> kCopyRegeneratedFor = {
    {"poi/WrongFormulaRecordType.xls", "FORMULA4"},
};

// The entry holding the workbook stream, found as readers find it: a
// "Workbook" stream in any spelling, else a "Book" stream.
const TCompoundEntry* WorkbookEntry(const TCompoundFile& AFile) {
  for (const char16_t* name : {u"Workbook", u"Book"})
    if (const TCompoundEntry* entry = AFile.Root().OpenStream(name)) return entry;
  return nullptr;
}

std::u16string WorkbookStreamName(const std::filesystem::path& AFile) {
  const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(AFile);
  const TCompoundEntry* entry = WorkbookEntry(*file);
  return entry ? entry->Name() : u"";
}

// biffdiff finds the workbook stream in any spelling of its name, but it
// compares every stream not named exactly "Workbook" or "Book" as one of
// the other streams, by its hash. For a file that spells it otherwise
// ("WorkBook", or BIFF8 records in "BOOK") it gets a copy of the file with
// the stream named "Workbook" (that the copy keeps the spelling is checked
// apart); any other file is used as it is.
std::filesystem::path ForBiffDiff(const std::filesystem::path& AFile, const std::filesystem::path& AScratch) {
  const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(AFile);
  const TCompoundEntry* entry = WorkbookEntry(*file);
  if (!entry || entry->Name() == u"Workbook" || entry->Name() == u"Book") return AFile;
  const std::u16string name = entry->Name();
  std::string data(entry->Data());
  file->Root().Remove(name);
  file->Root().CreateStream(u"Workbook")->SetData(std::move(data));
  file->SaveToFile(AScratch);
  return AScratch;
}

// Files whose shared-string table xlrd reads otherwise than the cells use
// it (a wrong count, CONTINUE records cut short); the copies hold the
// strings as the cells have them.
const std::set<std::string> kDamagedStrings = {
    "exceldatareader/Test_git_issue_477_sst_zero_count.xls",
    "exceldatareader/Test_git_issue_477_sst_wrong_count.xls",
    "calamine/gh548_incorrect_sst_unique_count.xls",
    "exceldatareader/Test_git_issue_467_sst_empty_continue.xls",
    "exceldatareader/Test_git_issue_467_empty_continue_leftoverbytes.xls",
};

TEST(XLSWriteCorpus, EveryCopyKeepsItsRecordsCellsFormatsAndStreams) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path dir = MakeTempDir("xlswrite_corpus");
  const std::vector<TCopied> copies = CopyCorpus(dir);
  int32_t diffed = 0, compared = 0, identical = 0;
  std::string others;
  for (const TCopied& c : copies) {
    SCOPED_TRACE(c.Entry.Path);
    const bool old = OldStream(c.Entry);
    const bool compound = c.Entry.Features.find("raw-biff-stream") == std::string::npos;
    if (c.Entry.Format == "xls-biff8" && compound) {
      // Every record kept raw comes back with its id, length and bytes, in
      // file order, with its CONTINUE records.
      EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(c.Copy)), KeptRawRecords(WorkbookStreamOf(c.Original))),
                "");
      // The sheet directory differs in the stream positions only; the
      // shared strings keep their slots.
      EXPECT_EQ(SheetEntries(WorkbookStreamOf(c.Copy)), SheetEntries(WorkbookStreamOf(c.Original)));
      if (!kDamagedStrings.count(c.Entry.Path)) {
        EXPECT_EQ(SharedStrings(c.Copy), SharedStrings(c.Original));
      }
      // The workbook stream keeps its name.
      EXPECT_EQ(U8(WorkbookStreamName(c.Copy)), U8(WorkbookStreamName(c.Original)));
      std::string regenerated = kCopyRegenerated;
      if (const auto extra = kCopyRegeneratedFor.find(c.Entry.Path); extra != kCopyRegeneratedFor.end()) {
        regenerated += "," + extra->second;
        // Rewritten with the BIFF8 id only.
        for (const auto& [id, body] : Records(WorkbookStreamOf(c.Copy))) EXPECT_NE(id, 0x0406);
      }
      std::string all;
      const std::string verdict = BiffDiff(ForBiffDiff(c.Original, dir / "original_renamed.xls"),
                                           ForBiffDiff(c.Copy, dir / "copy_renamed.xls"), regenerated, &all);
      const auto exception = kBiffDiffExceptions.find(c.Entry.Path);
      if (verdict == "kept records identical") {
        ++identical;
      } else if (exception == kBiffDiffExceptions.end()) {
        others += "  " + c.Entry.Path + ": " + verdict + "\n" + all.substr(0, 600) + "\n";
      }
      ++diffed;
    }
    // Where xlrd gives no formats of the original (a BIFF2 file with
    // IXFE records), the values.
    bool formats = true;
    std::vector<std::string> before = Canonical(CellsDumpLines(c.Original, true), old);
    if (before.empty()) {
      formats = false;
      before = Canonical(CellsDumpLines(c.Original, false), old);
    }
    const std::vector<std::string> after = CellsDumpLines(c.Copy, formats);
    if (!before.empty()) {
      if (formats && c.Entry.Path == kNoFormatRecords)
        for (std::string& line : before) line.replace(line.size() - 1, 1, "General");
      EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
      ++compared;
    }
    if (c.Entry.Format != "xls-biff8") {
      // Older versions are written whole as BIFF8.
      const std::string stream = WorkbookStreamOf(c.Copy);
      EXPECT_EQ(stream.substr(0, 6), std::string("\x09\x08\x10\x00\x00\x06", 6));
    }
    // A plain record stream has no other streams; its copy is a compound file.
    if (compound) {
      EXPECT_EQ(OtherStreams(c.Copy), OtherStreams(c.Original));
    }
  }
  EXPECT_EQ(others, "") << "biffdiff finds kept records changed";
  EXPECT_GT(diffed, 60);
  EXPECT_GE(identical, diffed - static_cast<int32_t>(kBiffDiffExceptions.size()));
  EXPECT_GT(compared, 100);
}

TEST(XLSWriteCorpus, WritingIsIdempotent) {
  XLS_REQUIRE_CORPUS();
  const std::filesystem::path dir = MakeTempDir("xlswrite_idempotent");
  const std::vector<TCopied> copies = CopyCorpus(dir);
  for (const TCopied& c : copies) {
    SCOPED_TRACE(c.Entry.Path);
    const std::filesystem::path again = dir / "again.xls", twice = dir / "twice.xls";
    TReadWorkbook wb;
    wb.ReadFile(c.Copy);
    wb.XLS->SetFilename(PathToText(again));
    wb.XLS->Write();
    // A second save of the same workbook object: saving changes nothing.
    wb.XLS->SetFilename(PathToText(twice));
    wb.XLS->Write();
    const std::string copy = ReadFileBytes(c.Copy);
    EXPECT_TRUE(ReadFileBytes(again) == copy) << "write(read(write(read f))) differs from write(read f)";
    EXPECT_TRUE(ReadFileBytes(twice) == copy) << "a second save gives other bytes";
  }
  EXPECT_GT(copies.size(), 100u);
}

// Damaged originals that LibreOffice reads otherwise than xlrd and we do
// (their copies are sound, and LibreOffice shows the values xlrd shows).
const std::set<std::string> kDamagedForLibreOffice = {
    "exceldatareader/Test_git_issue_477_sst_zero_count.xls",  // an SST that says it holds no strings
    "libxls/xls2csv_ole_read_MSAT_body_637.xls",               // a damaged container
};

// BIFF8 files only: the formulas of older files are written as their values,
// and LibreOffice recalculates those of the originals. Files whose values
// change from one conversion to the next (NOW(), RAND()) are left out.
TEST(XLSWriteCorpus, LibreOfficeOpensTheCopiesWithTheOriginalsValues) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlswrite_libreoffice");
  std::filesystem::create_directories(dir / "orig");
  std::vector<TCopied> copies;
  for (TCopied& c : CopyCorpus(dir)) {
    if (c.Entry.Format != "xls-biff8" || kDamagedForLibreOffice.count(c.Entry.Path)) continue;
    // The original under the copy's name, so that the CSV files pair up.
    std::filesystem::copy_file(c.Original, dir / "orig" / c.Copy.filename());
    copies.push_back(c);
  }
  std::vector<std::string> originals, written;
  for (const TCopied& c : copies) {
    originals.push_back((dir / "orig" / c.Copy.filename()).string());
    written.push_back(c.Copy.string());
  }
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(originals, "csv", dir / "csv_orig"));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(originals, "csv", dir / "csv_orig2"));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(written, "csv", dir / "csv_copy"));
  int32_t compared = 0;
  for (const TCopied& c : copies) {
    SCOPED_TRACE(c.Entry.Path);
    const std::string name = c.Copy.stem().string() + ".csv";
    if (!std::filesystem::exists(dir / "csv_orig" / name)) continue;  // LibreOffice does not open the original
    const std::string original = ReadFileBytes(dir / "csv_orig" / name);
    if (original != ReadFileBytes(dir / "csv_orig2" / name)) continue;  // volatile formulas
    ASSERT_TRUE(std::filesystem::exists(dir / "csv_copy" / name)) << "LibreOffice did not open the copy";
    EXPECT_EQ(ReadFileBytes(dir / "csv_copy" / name), original);
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

// The RC4 workbooks with a known password: the copy is encrypted with that
// password (a fresh salt, so other bytes), opens with it only, and
// decrypted (by msoffcrypto) gives xlrd the cells of the decrypted original.
TEST(XLSWriteCorpus, EncryptedWorkbooksComeBackWithTheSamePassword) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const std::filesystem::path dir = MakeTempDir("xlswrite_encrypted");
  auto decrypt = [](const std::filesystem::path& AFrom, const std::string& APassword, const std::filesystem::path& ATo) {
    return RunPython(
               "import sys, msoffcrypto\n"
               "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
               "f.load_key(password=sys.argv[2])\n"
               "f.decrypt(open(sys.argv[3], 'wb'))\n",
               {AFrom.string(), APassword, ATo.string()})
               .ExitCode == 0;
  };
  int32_t compared = 0;
  for (const TCatalogueEntry& entry : Catalogue(kCatalogueXlsFormats)) {
    if (entry.Format != "encrypted-xls" || entry.Features.find("enc=xls-rc4") == std::string::npos ||
        entry.Features.find("cryptoapi") != std::string::npos || entry.Password.empty() || entry.Password == "unknown" ||
        entry.Password == "n/a")
      continue;
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path, copy = dir / "copy.xls";
    std::filesystem::remove(copy);
    ReadAndWrite(file, copy, entry.Password == "VelvetSweatshop" ? "" : entry.Password);
    TReadWorkbook original, withPassword, without;
    if (entry.Password != "VelvetSweatshop") original.Manager.SetPassword(U16(entry.Password));
    original.ReadFile(file);
    if (entry.Password != "VelvetSweatshop") {
      EXPECT_THROW(without.ReadFile(copy), EXLSException) << "the copy opens without the password";
      withPassword.Manager.SetPassword(U16(entry.Password));
    }
    withPassword.ReadFile(copy);
    EXPECT_EQ(DumpValues(withPassword), DumpValues(original));
    ASSERT_TRUE(decrypt(file, entry.Password, dir / "plain_orig.xls"));
    ASSERT_TRUE(decrypt(copy, entry.Password, dir / "plain_copy.xls"));
    const std::vector<std::string> before = CellsDumpLines(dir / "plain_orig.xls", true);
    if (before.empty()) continue;
    const std::vector<std::string> after = CellsDumpLines(dir / "plain_copy.xls", true);
    EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
    ++compared;
  }
  EXPECT_GE(compared, 3);
}

}  // namespace
}  // namespace xls
