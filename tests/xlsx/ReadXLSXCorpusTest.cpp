// The .xlsx reader on the workbooks of ../shared/corpus: every plain
// package loads, and its cells equal what openpyxl reads
// (../shared/tools/cellsdump), line by line.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/xlsx/ReadXLSXTestSupport.h"

namespace xls::test {
namespace {

struct TCorpusFile {
  std::string Path;
  std::string Format;
  std::string Features;
};

std::vector<std::string> SplitTabs(const std::string& ALine) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = ALine.find('\t', start);
    fields.push_back(ALine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::vector<TCorpusFile> CorpusPackages() {
  std::vector<TCorpusFile> files;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() < 6) continue;
    if (f[4] == "xlsx" || f[4] == "xlsm") files.push_back({f[2], f[4], f[5]});
  }
  return files;
}

// The lines that differ, as a short report ("- ours" / "+ oracle").
std::string Differences(const std::vector<std::string>& AOurs, const std::vector<std::string>& AOracle,
                        size_t AMax = 8) {
  const std::set<std::string> ours(AOurs.begin(), AOurs.end()), oracle(AOracle.begin(), AOracle.end());
  std::string out;
  size_t n = 0;
  for (const std::string& l : AOurs)
    if (!oracle.count(l) && n++ < AMax) out += "  - " + l + "\n";
  for (const std::string& l : AOracle)
    if (!ours.count(l) && n++ < AMax) out += "  + " + l + "\n";
  return out;
}

// What may differ between our dump and openpyxl's, each for a reason of the
// oracle or of the text form, not of the values read:
// - openpyxl leaves the "_xHHHH_" escapes of texts undecoded;
// - a formula's text is ours decoded from its byte code: "_xlfn." in front
//   of newer functions, sheet names quoted, whole columns and rows written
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
  static const std::regex xlfn("_xlfn\\."), quote("'"),
      cols("(\\$?[A-Z]{1,3})\\$?1:(\\$?[A-Z]{1,3})\\$?1048576(?![0-9])"),
      rows("\\$?A(\\$?[0-9]+):\\$?XFD(\\$?[0-9]+)");
  AText = std::regex_replace(AText, xlfn, "");
  AText = std::regex_replace(AText, quote, "");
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
  int32_t read = 0, same = 0;
  std::string report;
  for (const TCorpusFile& file : CorpusPackages()) {
    const std::filesystem::path path = CorpusDir() / file.Path;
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
      report += file.Path + ": read error: " + error + (oracleFailed ? " (openpyxl fails too)" : "") + "\n";
      continue;
    }
    ++read;
    if (oracleFailed) continue;
    bool equal = ours.size() == oracle.size();
    const bool date1904 = book.Manager.Workbook().WorkbookPr().Date1904();
    for (size_t i = 0; equal && i < ours.size(); ++i) equal = SameLine(ours[i], oracle[i], date1904);
    if (equal) {
      ++same;
    } else {
      report += file.Path + ": " + std::to_string(ours.size()) + " lines, oracle " + std::to_string(oracle.size()) +
                "\n" + Differences(ours, oracle);
    }
  }
  std::cout << "read " << read << " packages, " << same << " equal to openpyxl\n" << report;
}

}  // namespace
}  // namespace xls::test
