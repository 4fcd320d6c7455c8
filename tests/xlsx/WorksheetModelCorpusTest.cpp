// Every sheet part (worksheets, chart sheets, dialog sheets) of the .xlsx
// and .xlsm workbooks of the corpus goes through the model: read, write,
// read again gives the same model and the same streamed rows, cells,
// columns, merged areas and hyperlinks, and the second write is the first.

#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "tests/xlsx/WorksheetTestSupport.h"

namespace xls::test {
namespace {

// The corpus packages, by their full path.
std::vector<std::filesystem::path> PackagePaths() {
  std::vector<std::filesystem::path> out;
  for (const std::string& name : CorpusPackages()) out.push_back(CorpusDir() / name);
  return out;
}

TEST(WorksheetModelCorpus, SheetPartsRoundTrip) {
  XLS_REQUIRE_CORPUS();
  int32_t parts = 0;
  int64_t cells = 0;
  std::map<std::string, int32_t> warnings;
  for (const auto& package : PackagePaths()) {
    std::map<std::string, std::string> sheets;
    try {
      sheets = SheetParts(package);
    } catch (const EXLSException& e) {
      continue;  // a broken container is the package reader's business
    }
    for (const auto& [name, xml] : sheets) {
      SCOPED_TRACE(package.string() + " " + name);
      TSheetRoundTrip trip;
      try {
        trip = RoundTripSheet(name, xml);
      } catch (const EXLSException& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      ++parts;
      cells += trip.Cells;
      for (const auto& w : SplitLines(trip.Warnings))
        if (!w.empty()) ++warnings[w];
    }
  }
  std::cout << parts << " sheet parts, " << cells << " cells\n";
  for (const auto& [w, n] : warnings) std::cout << n << "  " << w << "\n";
  EXPECT_GT(parts, 60);
}

// openpyxl reads the same sheets from a package whose sheet parts went
// through the model as from the original: cells, formats, hyperlinks,
// merged areas, dimensions, views, print settings, protection, validations,
// conditional formats, autofilter, tables, chart sheets.
TEST(WorksheetModelCorpus, OpenpyxlReadsTheSameSheets) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("worksheet_corpus_openpyxl");
  int32_t parts = 0;
  std::string warnings;
  // An autoFilter inside sheetData, where the schema has none: reported as an
  // unknown element and left out; openpyxl takes it anyway.
  const int32_t compared = CompareSheetsWithOpenpyxl(PackagePaths(), dir, {"openpyxl/bug304.xlsx"}, parts, warnings);
  std::cout << compared << " workbooks compared\n";
  EXPECT_GT(compared, 40);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
