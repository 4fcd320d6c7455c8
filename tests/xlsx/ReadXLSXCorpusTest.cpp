// The .xlsx reader on the workbooks of ../shared/corpus: every plain
// package loads, and its cells equal what openpyxl reads
// (../shared/tools/cellsdump), line by line.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <iostream>
#include <map>
#include <sstream>

#include "support/KnownDifferences.h"
#include "tests/xlsx/ReadXLSXTestSupport.h"

namespace xls::test {
namespace {

// What may differ between our dump and openpyxl's, each for a reason of the
// oracle or of the text form, not of the values read:
// - openpyxl leaves the "_xHHHH_" escapes of texts undecoded;
// - a formula's text is ours decoded from its byte code: "_xlfn." in front
//   of newer functions, no blanks before ")" or ",", sheet names quoted, whole columns and rows written
//   as areas ("$D1:$E1048576" for "$D:$E", "A1:XFD2" for "1:2");
// - openpyxl turns numbers with a date format into dates and cellsdump back
//   into serial numbers of the 1900 system: microseconds are rounded, and a
//   1904 workbook's dates come out 1462 days later.
std::string DecodeEscapes(const std::string& AText) {
  static const std::regex escape("_x([0-9A-Fa-f]{4})_");
  std::string out;
  std::sregex_iterator it(AText.begin(), AText.end(), escape), end;
  size_t at = 0;
  for (; it != end; ++it) {
    out += AText.substr(at, static_cast<size_t>(it->position()) - at);
    const char16_t c = static_cast<char16_t>(std::stoi((*it)[1].str(), nullptr, 16));
    out += Esc(std::u16string(1, c));
    at = static_cast<size_t>(it->position() + it->length());
  }
  return out + AText.substr(at);
}

std::string NormalFormula(std::string AText) {
  static const std::regex xlfn("_xlfn\\."), quote("'"), blank("\\s+(?=[),])"),
      cols("(\\$?[A-Z]{1,3})\\$?1:(\\$?[A-Z]{1,3})\\$?1048576(?![0-9])"),
      rows("\\$?A(\\$?[0-9]+):\\$?XFD(\\$?[0-9]+)");
  AText = std::regex_replace(AText, xlfn, "");
  AText = std::regex_replace(AText, quote, "");
  AText = std::regex_replace(AText, blank, "");
  AText = std::regex_replace(AText, cols, "$1:$2");
  return std::regex_replace(AText, rows, "$1:$2");
}

bool SameLine(const std::string& AOurs, const std::string& AOracle, bool ADate1904) {
  if (AOurs == AOracle) return true;
  const std::vector<std::string> a = SplitTabs(AOurs), b = SplitTabs(AOracle);
  if (a.size() != 5 || b.size() != 5 || a[0] != b[0] || a[1] != b[1] || a[2] != b[2] || a[3] != b[3]) return false;
  if (a[3] == "s") return a[4] == DecodeEscapes(b[4]);
  if (a[3] == "f") return NormalFormula(a[4]) == NormalFormula(b[4]);
  if (a[3] == "n") {
    const double x = std::stod(a[4]), y = std::stod(b[4]);
    return std::fabs(x - y) < 1e-8 || (ADate1904 && std::fabs(x + 1462 - y) < 1e-8);
  }
  return false;
}

TEST(ReadXLSXCorpus, CellsEqualOpenpyxl) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // The packages whose difference is understood and is no fault of the
  // reader.
  TKnownDifferences listed("tests/xlsx/read-known-differences.tsv", 1);
  int32_t read = 0, same = 0;
  std::string report, known;
  for (const std::string& name : CorpusPackages()) {
    const std::filesystem::path path = CorpusDir() / name;
    TXlsxBook book;
    std::vector<std::string> ours;
    std::string error;
    try {
      book.ReadFile(path);
      ours = DumpBook(book);
    } catch (const std::exception& e) {
      error = e.what();
    }
    const std::vector<std::string> oracle = OracleDump(path);
    const bool oracleFailed = !oracle.empty() && oracle[0].starts_with("ORACLE FAILED");
    if (!error.empty()) {
      const std::string line =
          name + ": read error: " + error + (oracleFailed ? " (openpyxl fails too)" : "") + "\n";
      (oracleFailed || listed.Has(name) ? known : report) += line;
      continue;
    }
    ++read;
    if (oracleFailed) continue;
    const bool date1904 = book.Manager.Workbook().WorkbookPr().Date1904();
    std::string lines;
    int32_t shown = 0;
    for (size_t i = 0; i < std::max(ours.size(), oracle.size()) && shown < 8; ++i) {
      const std::string a = i < ours.size() ? ours[i] : "(none)", b = i < oracle.size() ? oracle[i] : "(none)";
      if (!SameLine(a, b, date1904)) {
        lines += "  - " + a + "\n  + " + b + "\n";
        ++shown;
      }
    }
    if (lines.empty()) {
      ++same;
    } else {
      (listed.Has(name) ? known : report) += name + ": " + std::to_string(ours.size()) + " lines, oracle " +
                                            std::to_string(oracle.size()) + "\n" + lines;
    }
  }
  std::cout << "read " << read << " packages, " << same << " equal to openpyxl\nknown differences:\n" << known;
  EXPECT_GT(read, 0);
  EXPECT_EQ(report, "");
  listed.ExpectAllMet();
}


// Formats, sizes, merged areas, hyperlinks, comments and defined names, as
// openpyxl reads them.
TEST(ReadXLSXCorpus, FeaturesEqualOpenpyxl) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const char* only = std::getenv("XLS_READ_CORPUS_ONLY");
  int32_t compared = 0, same = 0;
  std::string report;
  for (const std::string& name : CorpusPackages()) {
    if (only && name.find(only) == std::string::npos) continue;
    const std::filesystem::path path = CorpusDir() / name;
    const std::vector<std::string> oracle = OracleFacts(path);
    if (!oracle.empty() && oracle[0].starts_with("ORACLE FAILED")) continue;
    TXlsxBook book;
    std::vector<std::string> ours;
    try {
      book.ReadFile(path);
      ours = DumpFacts(book);
    } catch (const std::exception& e) {
      continue;  // reported by CellsEqualOpenpyxl
    }
    ++compared;
    if (ours == oracle)
      ++same;
    else
      report += name + ": " + std::to_string(ours.size()) + " facts, oracle " + std::to_string(oracle.size()) +
                "\n" + Differences(ours, oracle, "ours", "oracle", 8);
  }
  std::cout << "compared " << compared << " packages, " << same << " equal to openpyxl\n";
  EXPECT_GT(compared, 0);
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace xls::test
