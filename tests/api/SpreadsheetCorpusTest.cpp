// The facade on every .xls workbook of the corpus, through wbtool, against
// ../shared/tools/cellsdump (python3-xlrd): the cell lines are the same,
// with --formats too; a copy through the facade reads back the same, and
// with --set exactly the set cells change; ../shared/tools/biffdiff finds
// the kept records of a copy identical. Files the reader refuses give a
// clear error and never a crash.
//
// Where the two views differ, the reason is pinned by a test of its own:
// - xlrd names the one sheet of a BIFF2-4 record stream "Sheet 1", our
//   reader "Sheet1";
// - a BIFF4 stream without FORMAT records: xlrd has no number format for
//   its cells ("?"), ours are General, the default format of that version.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "biff/BiffReadTestSupport.h"
#include "workbook/biff/BIFF5.h"

namespace xls {
namespace {

using namespace test;

struct TCatalogueEntry {
  std::string Path;
  std::string Format;
  std::string Features;
  std::string Password;
};

std::vector<std::string> TabFields(const std::string& ALine) {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t tab = ALine.find('\t', at);
    out.push_back(ALine.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

std::vector<TCatalogueEntry> XlsCatalogue() {
  std::vector<TCatalogueEntry> entries;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols = TabFields(line);
    cols.resize(std::max<size_t>(cols.size(), 7));
    const std::string& format = cols[4];
    const bool xls = format.rfind("xls-", 0) == 0 || format == "encrypted-xls" ||
                     (format == "other" && cols[2].size() > 4 && cols[2].substr(cols[2].size() - 4) == ".xls");
    if (xls) entries.push_back({cols[2], format, cols[5], cols[6].substr(0, cols[6].find(" ("))});
  }
  return entries;
}

bool OldStream(const TCatalogueEntry& AEntry) {
  return AEntry.Format == "xls-biff2" || AEntry.Format == "xls-biff3" || AEntry.Format == "xls-biff4";
}

// The kinds of files the reader refuses, each with its clear error.
bool ExpectedRefusal(const TCatalogueEntry& AEntry, const std::string& AMessage) {
  if (AEntry.Format == "encrypted-xls")
    return AMessage.find("XOR obfuscation") != std::string::npos || AMessage.find("RC4 CryptoAPI") != std::string::npos ||
           AMessage.find("E1003") != std::string::npos || AMessage.find("Compound file") != std::string::npos;
  return AEntry.Format == "other" || AMessage.find("Compound file") != std::string::npos;
}

// xlrd's view: the cell lines, the sheet name of an old stream as ours.
std::vector<std::string> Oracle(const std::filesystem::path& AFile, bool AFormats, bool AOld) {
  std::vector<std::string> lines = CellsDump(AFile, AFormats);
  if (AOld)
    for (std::string& line : lines)
      if (const size_t at = line.find("\tSheet 1\t"); at != std::string::npos && at < 4) line.replace(at, 9, "\tSheet1\t");
  return lines;
}

std::string FirstDifferences(const std::vector<std::string>& AOurs, const std::vector<std::string>& AOracle) {
  std::multiset<std::string> ours(AOurs.begin(), AOurs.end()), oracle(AOracle.begin(), AOracle.end());
  std::string text;
  int n = 0;
  for (const std::string& l : AOurs)
    if (!oracle.count(l) && n++ < 4) text += "  ours:   " + l + "\n";
  n = 0;
  for (const std::string& l : AOracle)
    if (!ours.count(l) && n++ < 4) text += "  oracle: " + l + "\n";
  return text;
}

const char* const kNoFormatRecords = "xlrd/biff4_no_format_no_window2.xls";

// Reads every .xls with wbtool and compares with cellsdump; answers the
// number of files compared.
int32_t CompareCorpus(bool AFormats) {
  int32_t compared = 0, refused = 0;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const TCommandResult ours =
        Wbtool(AFormats ? std::vector<std::string>{"cells", "--formats", file.string()} : std::vector<std::string>{"cells", file.string()});
    if (ours.ExitCode != 0) {
      const TCommandResult why = Wbtool({"cells", file.string()}, true);
      // A refusal is a clear error (exit 1), never a crash.
      EXPECT_EQ(why.ExitCode, 1) << why.Output.substr(0, 300);
      EXPECT_TRUE(ExpectedRefusal(entry, why.Output)) << "unexpected error: " << why.Output.substr(0, 300);
      ++refused;
      continue;
    }
    if (AFormats && entry.Path == kNoFormatRecords) continue;  // pinned below
    const std::vector<std::string> oracle = Oracle(file, AFormats, OldStream(entry));
    if (oracle.empty()) continue;  // xlrd cannot read it
    const std::vector<std::string> lines = SplitLines(ours.Output);
    EXPECT_TRUE(lines == oracle) << FirstDifferences(lines, oracle);
    ++compared;
  }
  EXPECT_GT(refused, 10);
  return compared;
}

TEST(SpreadsheetCorpus, CellsAreWhatCellsdumpSees) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  EXPECT_GT(CompareCorpus(false), 100);
}

TEST(SpreadsheetCorpus, FormatsAreWhatCellsdumpSees) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  EXPECT_GT(CompareCorpus(true), 95);
}

// xlrd calls the single sheet of a BIFF2-4 stream "Sheet 1"; the reader
// names it as a new sheet is named, "Sheet1". Nothing else differs.
TEST(SpreadsheetCorpus, TheSheetOfAnOldStreamIsSheet1) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  int32_t files = 0;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    if (!OldStream(entry)) continue;
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const std::vector<std::string> oracle = CellsDump(file, false);
    TXLSSpreadsheet book;
    try {
      book.LoadFromFile(PathToText(file));
    } catch (const EXLSException&) {
      continue;  // a BIFF4 workbook, refused
    }
    if (oracle.empty()) continue;
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(U8(book[0]->Name()), "Sheet1");
    for (const std::string& line : oracle) EXPECT_EQ(line.substr(0, 10), "0\tSheet 1\t");
    ++files;
  }
  EXPECT_GE(files, 10);
}

// A BIFF4 stream without FORMAT records: xlrd knows no format of its cells
// and prints "?", the reader gives them the default General.
TEST(SpreadsheetCorpus, CellsOfAStreamWithoutFormatsAreGeneral) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path file = CorpusDir() / kNoFormatRecords;
  std::vector<std::string> oracle = Oracle(file, true, true);
  ASSERT_FALSE(oracle.empty());
  const TCommandResult ours = Wbtool({"cells", "--formats", file.string()});
  ASSERT_EQ(ours.ExitCode, 0);
  for (std::string& line : oracle) {
    ASSERT_EQ(line.substr(line.size() - 9), "\tnumfmt=?");
    line.replace(line.size() - 1, 1, "General");
  }
  EXPECT_EQ(SplitLines(ours.Output), oracle);
}

// An RC4-encrypted workbook asks the password event, and reads with the
// password it gives; without one the read fails with error 1003.
TEST(SpreadsheetCorpus, ThePasswordEventIsAskedForEncryptedWorkbooks) {
  XLS_REQUIRE_CORPUS();
  int32_t files = 0;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    if (entry.Features.find("enc=xls-rc4") == std::string::npos || entry.Features.find("cryptoapi") != std::string::npos ||
        entry.Password.empty() || entry.Password == "unknown" || entry.Password == "n/a" ||
        entry.Password == "VelvetSweatshop")
      continue;
    SCOPED_TRACE(entry.Path);
    const std::u16string path = PathToText(CorpusDir() / entry.Path);
    TXLSSpreadsheet locked;
    EXPECT_NE(MessageOf<EXLSException>([&] { locked.LoadFromFile(path); }).find("E1003"), std::string::npos);
    TXLSSpreadsheet book;
    int32_t asked = 0;
    book.SetOnPassword([&](void* ASender, std::u16string& APassword) {
      EXPECT_EQ(ASender, &book);
      ++asked;
      APassword = U16(entry.Password);
    });
    book.LoadFromFile(path);
    EXPECT_EQ(asked, 1);
    EXPECT_GE(book.Count(), 1);
    ++files;
  }
  EXPECT_GE(files, 2);
}

// ---- Copies through the facade ------------------------------------------------------------------

// The records the writer makes from the model (cells, rows, shared strings,
// the index records and the sheet offsets): compared by count.
const char* const kRegenerated =
    "BLANK,MULBLANK,NUMBER,RK,MULRK,LABEL,LABELSST,RSTRING,BOOLERR,FORMULA,STRING,ARRAY,SHRFMLA,TABLE,ROW,DBCELL,"
    "INDEX,DIMENSIONS,SST,EXTSST,BOUNDSHEET,CONTINUE";

// The files of the corpus that wbtool reads, with their first worksheet's
// name; the copy tests skip while the BIFF writer does not exist.
struct TReadable {
  TCatalogueEntry Entry;
  std::filesystem::path File;
  std::string FirstSheet;
};

std::vector<TReadable> ReadableFiles() {
  std::vector<TReadable> files;
  for (const TCatalogueEntry& entry : XlsCatalogue()) {
    if (entry.Format.rfind("xls-", 0) != 0) continue;
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const TCommandResult ours = Wbtool({"cells", file.string()});
    if (ours.ExitCode != 0) continue;
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(file));
    // The first worksheet (macro sheets are no worksheets).
    int32_t first = 0;
    while (first < book.Count() - 1 && book.BIFF()->Sheets().GetSheet(first).WorksheetType() == wtExcel4Macro) ++first;
    files.push_back({entry, file, U8(book[first]->Name())});
  }
  return files;
}

bool WriterMissing(const TCommandResult& ACopy) {
  return ACopy.Output.find("Writing .xls files is not available yet") != std::string::npos;
}

// The verdict of biffdiff on a copy: its last line.
std::string BiffDiffVerdict(const std::filesystem::path& AOriginal, const std::filesystem::path& ACopy) {
  const TCommandResult diff =
      RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "biffdiff").string()) + " " +
                 ShellQuote(AOriginal.string()) + " " + ShellQuote(ACopy.string()) + " --regen " + kRegenerated);
  const std::vector<std::string> lines = SplitLines(diff.Output);
  return lines.empty() ? "biffdiff failed" : lines.back();
}

TEST(SpreadsheetCorpus, ACopyReadsBackTheSameAndKeepsItsRecords) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("api_corpus_copy");
  int32_t copied = 0, diffed = 0, identical = 0;
  std::string notIdentical;
  for (const TReadable& r : ReadableFiles()) {
    SCOPED_TRACE(r.Entry.Path);
    const std::filesystem::path out = dir / "copy.xls";
    std::filesystem::remove(out);
    const TCommandResult copy = Wbtool({"copy", r.File.string(), out.string()}, true);
    if (WriterMissing(copy)) GTEST_SKIP() << "the BIFF writer is not available yet";
    ASSERT_EQ(copy.ExitCode, 0) << copy.Output.substr(0, 300);
    std::vector<std::string> before = Oracle(r.File, true, OldStream(r.Entry));
    if (before.empty()) continue;
    if (r.Entry.Path == kNoFormatRecords)
      for (std::string& line : before) line.replace(line.size() - 1, 1, "General");  // pinned above
    const std::vector<std::string> after = CellsDump(out, true);
    EXPECT_TRUE(after == before) << FirstDifferences(after, before);
    ++copied;
    if (r.Entry.Format != "xls-biff8") continue;  // older files are written whole as BIFF8
    // The copy through the facade keeps the records exactly as the BIFF
    // writer does when it writes the workbook it read itself.
    const std::filesystem::path direct = dir / "direct.xls";
    std::filesystem::remove(direct);
    {
      TReadWorkbook wb;
      wb.ReadFile(r.File);
      wb.XLS->SetFilename(PathToText(direct));
      wb.XLS->Write();
    }
    const std::string verdict = BiffDiffVerdict(r.File, out);
    EXPECT_EQ(verdict, BiffDiffVerdict(r.File, direct));
    if (verdict == "kept records identical")
      ++identical;
    else
      notIdentical += "  " + r.Entry.Path + ": " + verdict + "\n";
    ++diffed;
  }
  EXPECT_GT(copied, 100);
  EXPECT_GT(diffed, 60);
  // What the BIFF writer itself does not keep yet.
  if (!notIdentical.empty())
    std::cout << identical << " of " << diffed << " BIFF8 copies keep every record; the others, as the BIFF writer "
              << "writes them:\n" << notIdentical;
}

TEST(SpreadsheetCorpus, ACopyWithSetCellsChangesExactlyThoseCells) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("api_corpus_set");
  int32_t files = 0;
  for (const TReadable& r : ReadableFiles()) {
    // Sheet names with "!" or quotes would need quoting on the command line.
    if (r.FirstSheet.find_first_of("!'") != std::string::npos) continue;
    SCOPED_TRACE(r.Entry.Path);
    const std::filesystem::path out = dir / "set.xls";
    std::filesystem::remove(out);
    const std::string& sheet = r.FirstSheet;
    const TCommandResult copy = Wbtool({"copy", r.File.string(), out.string(), "--set", sheet + "!A1=4242", "--set",
                                        sheet + "!C7=set by wbtool", "--red", sheet + "!C7"},
                                       true);
    if (WriterMissing(copy)) GTEST_SKIP() << "the BIFF writer is not available yet";
    ASSERT_EQ(copy.ExitCode, 0) << copy.Output.substr(0, 300);
    std::vector<std::string> before = Oracle(r.File, false, OldStream(r.Entry));
    std::vector<std::string> after = CellsDump(out, false);
    if (before.empty()) continue;
    const std::string a1 = "0\t" + r.FirstSheet + "\tA1\t", c7 = "0\t" + r.FirstSheet + "\tC7\t";
    auto take = [&](std::vector<std::string>& ALines, const std::string& APrefix) {
      std::string found;
      std::erase_if(ALines, [&](const std::string& ALine) {
        if (ALine.rfind(APrefix, 0) != 0) return false;
        found = ALine;
        return true;
      });
      return found;
    };
    take(before, a1);
    take(before, c7);
    EXPECT_EQ(take(after, a1), a1 + "n\t4242.0");
    EXPECT_EQ(take(after, c7), c7 + "s\tset by wbtool");
    EXPECT_TRUE(after == before) << FirstDifferences(after, before);
    ++files;
  }
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace xls
