// Read -> write -> openpyxl on the packages of ../shared/corpus: what
// openpyxl reads from the package written (values, formulas and their
// cached values, number formats, fonts, fills, column widths, row heights,
// merged cells, hyperlinks, comments, defined names) equals what it reads
// from the original, and every package written passes the consistency
// check.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "WriteXLSXTestSupport.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace xls::test {
namespace {

std::vector<std::string> CorpusPackages() {
  std::vector<std::string> files;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() >= 6 && (f[4] == "xlsx" || f[4] == "xlsm")) files.push_back(f[2]);
  }
  return files;
}

std::vector<std::string> Facts(const std::filesystem::path& APath) {
  const TCommandResult r =
      RunPython(ReadFileBytes(SourceDir() / "tests/xlsx/oracles/xlsx_roundtrip_facts.py"), {APath.string()});
  return SplitLines(r.Output);
}

std::string Differences(const std::vector<std::string>& AOriginal, const std::vector<std::string>& AWritten,
                        size_t AMax = 6) {
  const std::set<std::string> original(AOriginal.begin(), AOriginal.end());
  const std::set<std::string> written(AWritten.begin(), AWritten.end());
  std::string out;
  size_t n = 0;
  for (const std::string& l : AOriginal)
    if (!written.count(l) && n++ < AMax) out += "  - " + l + "\n";
  for (const std::string& l : AWritten)
    if (!original.count(l) && n++ < AMax) out += "  + " + l + "\n";
  return out;
}

TEST(WriteXLSXCorpus, ReadWriteKeepsWhatOpenpyxlSees) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("write_corpus");
  int32_t written = 0, same = 0, skipped = 0;
  std::string report;
  const char* only = std::getenv("XLS_WRITE_CORPUS_ONLY");
  for (const std::string& name : CorpusPackages()) {
    if (only && name.find(only) == std::string::npos) continue;
    const std::filesystem::path original = CorpusDir() / name;
    const std::vector<std::string> before = Facts(original);
    if (before.empty() || before[0].starts_with("ERROR")) {
      ++skipped;  // openpyxl cannot read it: nothing to compare with
      continue;
    }
    TXlsxWriteBook book;
    std::string bytes;
    try {
      TMemoryStream stream(ReadFileBytes(original));
      book.Manager.Clear();
      book.Manager.BeforeRead();
      TXLSReadXLSX reader(&book.Manager, book.Formulas.get());
      reader.LoadFromStream(stream, true);
      book.Manager.AfterRead();
    } catch (const std::exception& e) {
      ++skipped;  // the reader's business, not the writer's
      if (only) std::cout << name << ": read error: " << e.what() << "\n";
      continue;
    }
    try {
      bytes = book.SaveBytes();
    } catch (const std::exception& e) {
      report += name + ": write error: " + e.what() + "\n";
      continue;
    }
    ++written;
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), '/', '_');
    const std::filesystem::path file = dir / stem;
    WriteFileBytes(file, bytes);
    for (const std::string& fault : PackageFaults(file)) report += name + ": package: " + fault + "\n";
    const std::vector<std::string> after = Facts(file);
    if (after == before)
      ++same;
    else
      report += name + ": openpyxl sees a difference:\n" + Differences(before, after);
  }
  std::cout << written << " packages written, " << same << " read alike, " << skipped << " skipped\n";
  EXPECT_GT(written, 0);
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace xls::test
