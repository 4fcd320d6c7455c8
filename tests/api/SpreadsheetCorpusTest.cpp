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
//
// The same for the .xlsx and .xlsm packages against cellsdump's
// python3-openpyxl view (cell lines only; formulas as "f" with their
// text). Most packages give the same lines. Where they differ, every
// differing cell has one of the reasons below, each pinned on one cell of
// one file (TheReasonsWhyPackagesDiffer):
// - formula texts in the form the workbook shows them, not the file's:
//   functions of later versions without their "_xlfn." prefix
//   (functions-excel-2010, ceiling-floor, formula_stress_test), sheet
//   names with letters beyond ASCII quoted (issue.4248), a cell of another
//   workbook with that workbook's name instead of its link number
//   (WorkbookWithExternalLink, external-refs), whole columns and rows as
//   areas ($D1:$E1048576 for $D:$E; VLookupFullColumn,
//   FormulaEvalTestData_Copy), and blanks inside a formula dropped
//   ("G7 )"; functions-excel-2010);
// - a data table's first cell: openpyxl gives "=", the reader the
//   table's formula TABLE(r1,r2) (multi-table);
// - openpyxl leaves the _xHHHH_ escapes of control characters in texts
//   as they are, the reader decodes them (shared_strings01);
// - openpyxl turns date-formatted numbers into date-times and cellsdump
//   back into serial numbers, counted from 1900 even in a workbook of the
//   1904 date system (date_1904_02) and rounded to microseconds
//   (TemplateWithTableSourcePivotTables);
// - a fault of the formula text below this layer: an array constant loses its
//   row separators, {1,2;3,4} reads as {1,2,3,4} (formula_stress_test,
//   MatrixFormulaEvalTestData): the workbook's array row separator is its
//   list separator, "," like the column separator.
// openpyxl cannot read tdf111974.xlsm and vba-test.xlsm at all (nothing to
// compare with).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "ApiTestSupport.h"
#include "tests/crypto/EncryptionTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "biff/BiffReadTestSupport.h"
#include "workbook/biff/BIFF5.h"

namespace xls {
namespace {

using namespace test;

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
  std::vector<std::string> lines = CellsDumpLines(AFile, AFormats);
  if (AOld)
    for (std::string& line : lines)
      if (const size_t at = line.find("\tSheet 1\t"); at != std::string::npos && at < 4) line.replace(at, 9, "\tSheet1\t");
  return lines;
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
    EXPECT_TRUE(lines == oracle) << Differences(lines, oracle, "ours", "oracle");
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
    const std::vector<std::string> oracle = CellsDumpLines(file, false);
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
    ASSERT_EQ(copy.ExitCode, 0) << copy.Output.substr(0, 300);
    std::vector<std::string> before = Oracle(r.File, true, OldStream(r.Entry));
    if (before.empty()) continue;
    if (r.Entry.Path == kNoFormatRecords)
      for (std::string& line : before) line.replace(line.size() - 1, 1, "General");  // pinned above
    const std::vector<std::string> after = CellsDumpLines(out, true);
    EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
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
    ASSERT_EQ(copy.ExitCode, 0) << copy.Output.substr(0, 300);
    std::vector<std::string> before = Oracle(r.File, false, OldStream(r.Entry));
    std::vector<std::string> after = CellsDumpLines(out, false);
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
    EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
    ++files;
  }
  EXPECT_GT(files, 100);
}

// ---- Packages ------------------------------------------------------------------------------------

// A cell line split: "SHEETINDEX\tSHEET\tA1" (the key), the type and the value.
struct TCellLine {
  std::string Key, Kind, Value;
};

TCellLine SplitCellLine(const std::string& ALine) {
  TCellLine cell;
  size_t at = ALine.find('\t');
  for (int i = 0; i < 2 && at != std::string::npos; ++i) at = ALine.find('\t', at + 1);
  if (at == std::string::npos) return {ALine, "", ""};
  cell.Key = ALine.substr(0, at);
  const size_t kindEnd = ALine.find('\t', at + 1);
  cell.Kind = ALine.substr(at + 1, kindEnd == std::string::npos ? std::string::npos : kindEnd - at - 1);
  if (kindEnd != std::string::npos) cell.Value = ALine.substr(kindEnd + 1);
  return cell;
}

std::string Replaced(const std::string& AText, const std::regex& APattern, const char* AWith) {
  return std::regex_replace(AText, APattern, AWith);
}

// Whole columns and rows written as the areas they stand for.
std::string WholeColumnsAndRows(const std::string& AFormula) {
  static const std::regex columns(R"((\$?[A-Z]{1,3})\$?1:(\$?[A-Z]{1,3})\$?1048576)");
  static const std::regex rows(R"(\$?A(\$?[0-9]+):\$?XFD(\$?[0-9]+))");
  return Replaced(Replaced(AFormula, columns, "$1:$2"), rows, "$1:$2");
}

// The _xHHHH_ escapes of a text decoded and written as wbtool writes them.
std::string DecodedEscapes(const std::string& AText) {
  static const std::regex escape("_x([0-9A-Fa-f]{4})_");
  std::string out;
  auto begin = std::sregex_iterator(AText.begin(), AText.end(), escape);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out += AText.substr(last, static_cast<size_t>(it->position()) - last);
    const char16_t c = static_cast<char16_t>(std::stoi((*it)[1].str(), nullptr, 16));
    out += c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : U8(std::u16string(1, c));
    last = static_cast<size_t>(it->position() + it->length());
  }
  return out + AText.substr(last);
}

double NumberOf(const std::string& AText) { return std::strtod(AText.c_str(), nullptr); }

// Why a cell's line differs from openpyxl's, or "" when no known reason
// explains it. A formula may need several of the formula reasons at once.
std::string PackageDifference(const TCellLine& AOurs, const TCellLine& AOracle) {
  static const std::regex xlfn("_xlfn\\.");
  static const std::regex quote("'");
  static const std::regex bookRef(R"(\[[^\]]*\])");
  static const std::regex arrayRow(";");
  static const std::regex space(" ");
  const std::string& ours = AOurs.Value;
  const std::string& oracle = AOracle.Value;
  if (AOurs.Kind == "f" && AOracle.Kind == "f") {
    if (oracle == "=" && ours.starts_with("=TABLE(")) return "data table";
    if (Replaced(oracle, xlfn, "") == Replaced(ours, xlfn, "")) return "_xlfn. prefix";
    if (Replaced(oracle, quote, "") == Replaced(ours, quote, "")) return "quoted sheet name";
    if (Replaced(oracle, bookRef, "[]") == Replaced(ours, bookRef, "[]")) return "workbook name";
    if (WholeColumnsAndRows(ours) == oracle) return "whole columns and rows";
    if (Replaced(oracle, space, "") == Replaced(ours, space, "")) return "spaces";
    if (Replaced(oracle, arrayRow, ",") == ours) return "FAULT: array constant rows";
    auto all = [&](const std::string& AText, bool AOurs) {
      return Replaced(Replaced(Replaced(Replaced(Replaced(AOurs ? WholeColumnsAndRows(AText) : AText, xlfn, ""), quote, ""),
                                        bookRef, "[]"),
                               arrayRow, ","),
                      space, "");
    };
    if (all(oracle, false) == all(ours, true)) return "several formula forms";
    return "";
  }
  if (AOurs.Kind == "s" && AOracle.Kind == "s" && DecodedEscapes(oracle) == DecodedEscapes(ours))
    return "control characters";
  if (AOurs.Kind == "n" && AOracle.Kind == "n") {
    const double a = NumberOf(ours), b = NumberOf(oracle);
    if (b - a == 1462) return "1904 date system";
    if (std::fabs(a - b) * 86400 < 1e-5) return "date-time rounding";
  }
  return "";
}

// Compares two views of a package (ours, or cellsdump's of our copy, with
// cellsdump's of the original): "" when they agree, else the reasons (and
// the first unexplained lines); AUnexplained counts cells that no reason
// explains.
std::string ComparePackage(const std::filesystem::path& AFile, const std::vector<std::string>& AOurs,
                           const std::vector<std::string>& AOracle, int32_t& AUnexplained) {
  if (AOurs == AOracle) return "";
  std::map<std::string, TCellLine> ours, oracle;
  for (const std::string& l : AOurs) ours.emplace(SplitCellLine(l).Key, SplitCellLine(l));
  for (const std::string& l : AOracle) oracle.emplace(SplitCellLine(l).Key, SplitCellLine(l));
  std::set<std::string> reasons;
  std::string unexplained;
  auto note = [&](const std::string& AText) {
    if (++AUnexplained <= 5) unexplained += "  " + AText + "\n";
  };
  for (const auto& [key, cell] : ours) {
    const auto it = oracle.find(key);
    if (it == oracle.end()) {
      note("only ours: " + key + "\t" + cell.Kind + "\t" + cell.Value);
      continue;
    }
    if (cell.Kind == it->second.Kind && cell.Value == it->second.Value) continue;
    const std::string why = PackageDifference(cell, it->second);
    if (why.empty())
      note("ours: " + key + "\t" + cell.Kind + "\t" + cell.Value + "  oracle: " + it->second.Kind + "\t" + it->second.Value);
    else
      reasons.insert(why);
  }
  for (const auto& [key, cell] : oracle)
    if (!ours.count(key)) note("only the oracle's: " + key + "\t" + cell.Kind + "\t" + cell.Value);
  std::string text = AFile.filename().string() + ":";
  for (const std::string& r : reasons) text += " [" + r + "]";
  return text + "\n" + unexplained;
}

TEST(SpreadsheetCorpus, PackageCellsAreWhatCellsdumpSees) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  int32_t compared = 0, same = 0, refused = 0, unexplained = 0;
  std::string report;
  // (The encrypted packages have a test of their own below.)
  for (const TCatalogueEntry& entry : Catalogue({"xlsx", "xlsm"})) {
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const TCommandResult ours = Wbtool({"cells", file.string()}, true);
    if (ours.ExitCode != 0) {
      // A refusal is a clear error (exit 1), never a crash: damaged
      // packages give the reader's error.
      EXPECT_EQ(ours.ExitCode, 1) << ours.Output.substr(0, 300);
      EXPECT_TRUE(entry.Features.find("corrupt") != std::string::npos || entry.Path.find("corrupt") != std::string::npos ||
                  entry.Path.find("clusterfuzz") != std::string::npos)
          << "unexpected error: " << ours.Output.substr(0, 300);
      ++refused;
      continue;
    }
    const std::vector<std::string> oracle = CellsDumpLines(file, false);
    if (oracle.empty()) continue;  // openpyxl cannot read it
    const std::string diff = ComparePackage(file, SplitLines(ours.Output), oracle, unexplained);
    if (diff.empty())
      ++same;
    else
      report += diff;
    ++compared;
  }
  EXPECT_EQ(unexplained, 0) << report;
  EXPECT_GT(compared, 50);
  EXPECT_GT(same, 40);
  EXPECT_GE(refused, 3);
  std::cout << same << " of " << compared << " packages give the same lines; the others, and why:\n" << report;
}

// The encrypted packages whose password the catalogue gives as verified
// open with it (wbtool cells --password) and show the cells cellsdump shows
// of msoffcrypto-tool's decryption, compared as the plain packages are; a
// wrong password gives "Wrong password". Those the engine cannot open are
// listed in encrypted-package-known-differences.tsv with the error they
// give. Without a verified password a package gives one of the clear
// errors of the container.
TEST(SpreadsheetCorpus, EncryptedPackagesOpenWithTheirPasswords) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  // Keyed by path: our error (a part of it), and why.
  TKnownDifferences known("tests/api/encrypted-package-known-differences.tsv", 1);
  for (const TKnownDifferences::TEntry& e : known.Entries())
    ASSERT_EQ(e.Fields.size(), 3u) << "line " << e.Line << " of " << known.Name();
  const std::filesystem::path dir = MakeTempDir("api_corpus_encrypted");
  int32_t opened = 0, refused = 0, unexplained = 0;
  std::string report;
  for (const TCatalogueEntry& entry : Catalogue({"encrypted-xlsx"})) {
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    if (entry.PasswordNote.find("(verified") == std::string::npos) {
      const TCommandResult ours = Wbtool({"cells", file.string()}, true);
      EXPECT_EQ(ours.ExitCode, 1) << ours.Output.substr(0, 300);
      bool clear = false;
      for (const char* text : {"Missing password", "Wrong password", "Unsupported encryption: ", "Compound file"})
        clear = clear || ours.Output.find(text) != std::string::npos;
      EXPECT_TRUE(clear) << ours.Output.substr(0, 300);
      ++refused;
      continue;
    }
    const TCommandResult ours = Wbtool({"cells", "--password", entry.Password, file.string()}, true);
    // A listed package that opens is compared, and its entry goes.
    if (ours.ExitCode == 1)
      if (const TKnownDifferences::TEntry* listed = known.Find(entry.Path)) {
        EXPECT_NE(ours.Output.find(listed->Fields[1]), std::string::npos) << ours.Output.substr(0, 300);
        continue;
      }
    ASSERT_EQ(ours.ExitCode, 0) << ours.Output.substr(0, 300);
    const std::filesystem::path plain = dir / (file.stem().string() + ".xlsx");
    ASSERT_TRUE(MsoffcryptoDecrypt(file, entry.Password, plain));
    ++opened;
    const std::vector<std::string> oracle = CellsDumpLines(plain, false);
    // openpyxl reads no cells of a strict package.
    if (!oracle.empty()) report += ComparePackage(file, SplitLines(ours.Output), oracle, unexplained);
    if (entry.Password != "VelvetSweatshop") {
      const TCommandResult wrong = Wbtool({"cells", "--password", entry.Password + "x", file.string()}, true);
      EXPECT_EQ(wrong.ExitCode, 1);
      EXPECT_EQ(wrong.Output, "wbtool: Wrong password\n");
    }
  }
  EXPECT_EQ(unexplained, 0) << report;
  known.ExpectAllMet();
  EXPECT_GE(opened, 12);
  EXPECT_GE(refused, 3);
}

// wbtool copy of every package the reader reads, written back as a
// package: openpyxl sees the same cells in the copy as in the original,
// but for the reasons of the reading above (the copy carries the formula
// texts as the workbook holds them: "_xlfn." prefixes written where the
// original left them out, whole columns as areas) and the writer's
// _xHHHH_ escapes of control characters, which openpyxl leaves as they are.
TEST(SpreadsheetCorpus, ACopyOfAPackageReadsBackTheSame) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_corpus_xlsx_copy");
  int32_t copied = 0, same = 0, unexplained = 0;
  std::string report;
  for (const TCatalogueEntry& entry : Catalogue({"xlsx", "xlsm", "encrypted-xlsx"})) {
    if (entry.Format == "encrypted-xlsx") continue;
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path file = CorpusDir() / entry.Path;
    const std::filesystem::path out = dir / "copy.xlsx";
    std::filesystem::remove(out);
    const TCommandResult copy = Wbtool({"copy", file.string(), out.string()}, true);
    if (copy.ExitCode != 0) {
      // Only packages the reader refuses.
      EXPECT_NE(Wbtool({"cells", file.string()}).ExitCode, 0) << copy.Output.substr(0, 300);
      continue;
    }
    const std::vector<std::string> before = CellsDumpLines(file, false);
    if (before.empty()) continue;  // openpyxl cannot read the original
    const std::vector<std::string> after = CellsDumpLines(out, false);
    const std::string diff = ComparePackage(file, after, before, unexplained);
    if (diff.empty())
      ++same;
    else
      report += diff;
    ++copied;
  }
  EXPECT_EQ(unexplained, 0) << report;
  EXPECT_GT(copied, 45);
  EXPECT_GT(same, 40);
  std::cout << same << " of " << copied << " copies give the same lines; the others, and why:\n" << report;
}

// One cell per reason: what wbtool prints and what cellsdump prints.
TEST(SpreadsheetCorpus, TheReasonsWhyPackagesDiffer) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  struct TCase {
    const char* File;
    const char* Key;
    const char* Ours;
    const char* Oracle;
    const char* Reason;
  };
  const TCase cases[] = {
      {"closedxml/functions-excel-2010.xlsx", "0\tSheet1\tB3", "f\t=BETA.DIST(F2,F5,F5,1,G5,G7)",
       "f\t=_xlfn.BETA.DIST(F2,F5,F5,1,G5,G7)", "_xlfn. prefix"},
      {"phpspreadsheet/issue.4248.xlsx", "0\tSimulateur eau-d\u00e9chets\tH18",
       "f\t=IF(OR(G12=\"Oui\",G8='Param\u00e8tres'!T5),\"Non\",\"Oui\")",
       "f\t=IF(OR(G12=\"Oui\",G8=Param\u00e8tres!T5),\"Non\",\"Oui\")", "quoted sheet name"},
      {"closedxml/WorkbookWithExternalLink.xlsx", "0\tSheet1\tB2", "f\t=[book1.xlsx]Sheet1!$A$1",
       "f\t=[1]Sheet1!$A$1", "workbook name"},
      {"poi/VLookupFullColumn.xlsx", "0\tSheet1\tB4", "f\t=VLOOKUP(A4,$D1:$E1048576,2,0)",
       "f\t=VLOOKUP(A4,$D:$E,2,0)", "whole columns and rows"},
      {"poi/FormulaEvalTestData_Copy.xlsx", "0\tEverythingTests\tE252", "f\t=COLUMN(A1:XFD2)", "f\t=COLUMN(1:2)",
       "whole columns and rows"},
      {"closedxml/multi-table.xlsx", "0\tSheet1\tB4", "f\t=TABLE(D1,E1)", "f\t=", "data table"},
      {"rust_xlsxwriter/shared_strings01.xlsx", "0\tSheet1\tA2", "s\t\x01", "s\t_x0001_", "control characters"},
      {"libxlsxwriter/date_1904_02.xlsx", "0\tSheet1\tA2", "n\t1000.0", "n\t2462.0", "1904 date system"},
      {"closedxml/TemplateWithTableSourcePivotTables.xlsx", "0\tInput\tB6", "n\t42076.4251967593",
       "n\t42076.42519675926", "date-time rounding"},
      {"closedxml/functions-excel-2010.xlsx", "0\tSheet1\tB75", "f\t=WORKDAY.INTL(H3,H5,1,H4)",
       "f\t=WORKDAY.INTL(H3,H5,1,H4 )", "spaces"},
      {"sheetjs-test_files/formula_stress_test.xlsx", "4\tInformation\tB17", "f\t=TYPE({1,2,3,4})",
       "f\t=TYPE({1,2;3,4})", "FAULT: array constant rows"},

  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::filesystem::path file = CorpusDir() / c.File;
    const TCommandResult ours = Wbtool({"cells", file.string()});
    ASSERT_EQ(ours.ExitCode, 0);
    auto find = [&](const std::vector<std::string>& ALines) {
      for (const std::string& l : ALines)
        if (l.starts_with(std::string(c.Key) + "\t")) return l.substr(std::strlen(c.Key) + 1);
      return std::string("(none)");
    };
    const std::string mine = find(SplitLines(ours.Output)), theirs = find(CellsDumpLines(file, false));
    // A fault mended below this layer leaves nothing to explain.
    if (std::string_view(c.Reason).starts_with("FAULT") && mine == theirs) continue;
    EXPECT_EQ(mine, c.Ours);
    EXPECT_EQ(theirs, c.Oracle);
    EXPECT_EQ(PackageDifference(SplitCellLine(std::string(c.Key) + "\t" + mine),
                                SplitCellLine(std::string(c.Key) + "\t" + theirs)),
              c.Reason);
  }
}

// Charts of .xls files saved as .xlsx are left out with a warning naming
// the sheet.
TEST(SpreadsheetCorpus, SavingChartsAndMacrosOfAnXlsAsXLSXWarnsOfThem) {
  XLS_REQUIRE_CORPUS();
  const std::string tail = " not written to the .xlsx file";
  struct TCase {
    const char* File;
    std::vector<std::string> Warnings;
  };
  // What escher_walk.py and the sheet directory show: an embedded chart
  // (OBJ type 5); six text boxes (type 6) and two chart sheets; a chart sheet.
  // The first two carry a macro project, which the package does not get.
  const std::vector<TCase> cases = {
      {"poi/52527.xls",
       {"W2120: Sheet \"Quantification\": its charts are" + tail, "W2123: The macro project is" + tail}},
      {"poi/44010-TwoCharts.xls",
       {"W2122: Sheet \"auto_1\": its text boxes and shapes are" + tail,
        "W2120: Chart sheet \"Graph1\" is" + tail, "W2120: Chart sheet \"Graph2\" is" + tail,
        "W2123: The macro project is" + tail}},
      {"phpspreadsheet/chartsheet.xls", {"W2120: Chart sheet \"Chart1\" is" + tail}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(CorpusDir() / c.File));
    book.Errors().SetSaveToList(true);
    TMemoryStream xlsx;
    book.SaveToStream(xlsx, xvExcel2007);
    std::vector<std::string> recorded;
    const TStringList* list = book.Errors().ErrorList();
    for (int32_t i = 0; i < list->Count(); ++i) recorded.push_back(U8(list->Strings(i)));
    EXPECT_EQ(recorded, c.Warnings);
  }
}

}  // namespace
}  // namespace xls
