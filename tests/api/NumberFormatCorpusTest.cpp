// Every number format of the corpus workbooks (as our reader reads them)
// shows the probe values as LibreOffice shows them: the formats go into one
// .xlsx written by openpyxl, one probe value a column, LibreOffice converts
// it to csv with the formatted texts, and AsFmtString of the same cells,
// read back by our reader, must give the same texts. Every remaining
// difference is in number-format-known-differences.tsv with its reason; a
// difference not listed fails, and so does a listed one that no longer
// occurs.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The probes, one column each: numbers, a text, and date serials.
const char* const kProbes[] = {"1234.5678", "-1234.5678", "0", "0.375", "'abc'", "45356.75", "1.5"};
const char* const kProbeNames[] = {"positive", "negative", "zero", "fraction", "text", "date", "duration"};
constexpr size_t kProbeCount = sizeof kProbes / sizeof kProbes[0];

const char* const kWriteProbes = R"(
import sys, openpyxl
codes = [l.rstrip('\n') for l in open(sys.argv[1], encoding='utf-8')]
probes = [eval(p) for p in sys.argv[3].split(',')]
wb = openpyxl.Workbook()
ws = wb.active
for r, code in enumerate(codes, 1):
    for c, value in enumerate(probes, 1):
        cell = ws.cell(row=r, column=c, value=value)
        cell.number_format = code
wb.save(sys.argv[2])
)";

// The codes of every number format of the corpus workbooks our reader opens.
std::set<std::u16string> CorpusFormatCodes() {
  std::set<std::u16string> codes;
  for (const TCatalogueEntry& entry : Catalogue()) {
    if (!entry.Password.empty()) continue;
    const fs::path path = CorpusDir() / entry.Path;
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".xls" && ext != ".xlsx" && ext != ".xlsm") continue;
    try {
      TXLSSpreadsheet book;
      book.LoadFromFile(PathToText(path));
      TXc12NumberFormats& formats = book.Manager()->StyleSheet().NumFmts();
      for (int32_t i = 0; i < formats.Count(); ++i) {
        const TXc12NumberFormat* f = formats.Items(i);
        if (!f || f->Value().empty() || f->Value().size() > 255) continue;
        if (f->Value().find_first_of(u"\t\r\n") != std::u16string::npos) continue;
        codes.insert(f->Value());
      }
    } catch (const std::exception&) {
      // Files our reader refuses are the reader suites' business.
    }
  }
  return codes;
}

// The rows of a tab-separated csv file, fields unquoted.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& APath) {
  const std::string text = ReadFileBytes(APath);
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == '\t') {
      rows.back().push_back(field);
      field.clear();
      wasQuoted = false;
    } else if (c == '\n') {
      rows.back().push_back(field);
      field.clear();
      wasQuoted = false;
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(NumberFormatCorpus, AsFmtStringShowsWhatLibreOfficeShows) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::set<std::u16string> codeSet = CorpusFormatCodes();
  ASSERT_FALSE(codeSet.empty()) << "no number format read from the corpus";
  const std::vector<std::u16string> codes(codeSet.begin(), codeSet.end());
  const fs::path dir = MakeTempDir("api_number_format_corpus");
  std::string list, probes;
  for (const std::u16string& code : codes) list += U8(code) + "\n";
  for (size_t j = 0; j < kProbeCount; ++j) probes += (j ? "," : "") + std::string(kProbes[j]);
  WriteFileBytes(dir / "codes.txt", list);
  const TCommandResult written =
      RunPython(kWriteProbes, {(dir / "codes.txt").string(), (dir / "probes.xlsx").string(), probes});
  ASSERT_EQ(written.ExitCode, 0) << "openpyxl could not write the probes";
  // Tab-separated, UTF-8, the texts as shown.
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "probes.xlsx").string()},
                                     "csv:Text - txt - csv (StarCalc):9,34,76,1,,1033,false,false,true", dir / "lo"))
      << "soffice failed";
  const std::vector<std::vector<std::string>> shown = ReadCsv(dir / "lo" / "probes.csv");
  ASSERT_EQ(shown.size(), codes.size()) << "LibreOffice wrote another number of rows";

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(dir / "probes.xlsx"));
  // Keyed by code and probe name ("*" for all probes).
  TKnownDifferences known("tests/api/number-format-known-differences.tsv", 2);
  std::vector<std::string> unexpected;
  for (size_t r = 0; r < codes.size(); ++r) {
    const std::string code = U8(codes[r]);
    for (size_t j = 0; j < kProbeCount; ++j) {
      const std::string theirs = j < shown[r].size() ? shown[r][j] : "";
      std::string ours;
      try {
        ours = U8(book[0]->AsFmtString(static_cast<int32_t>(j), static_cast<int32_t>(r)));
      } catch (const std::exception& e) {
        ours = std::string("exception: ") + e.what();
      }
      if (ours == theirs) continue;
      if (known.Has(code + "\t*") || known.Has(code + "\t" + kProbeNames[j])) continue;
      unexpected.push_back(code + "\t" + kProbeNames[j] + "\tours [" + ours + "] LibreOffice [" + theirs + "]");
    }
  }
  std::string report;
  for (const std::string& u : unexpected) report += "  " + u + "\n";
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " differences not in the list:\n" << report;
  // Only the codes the corpus still has were compared.
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) { return codeSet.count(U16(AEntry.Fields[0])) != 0; });
}

}  // namespace
}  // namespace xls
