// The notes of packages from the corpus as the API shows them, checked
// against openpyxl's reading of the same files, then written back through
// the facade and read by openpyxl again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BIFFNotesTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {
namespace {

using namespace test;

// Reduces the notes of a workbook to sorted lines of one shape, once from openpyxl's dump and once
// from the API, so that plain vector comparisons cover a whole package. openpyxl's lines for the
// corpus file are the expected value, first for the loaded book and then for the file saved from
// it. As both sides are sorted, the order of the notes in a sheet's list is not checked.
const char* const kCommentFiles[] = {
    "openpyxl/comments.xlsx",
    "rust_xlsxwriter/comment01.xlsx",
    "sheetjs-test_files/comments_stress_test.xlsx",
    "excelize/Book1.xlsx",
};

// "SHEET!A1 author text" of every note openpyxl reads.
std::vector<std::string> OracleNotes(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("openpyxl_dump.py", {"facts", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(r.Output)) {
    if (line.rfind("comment\t", 0) != 0) continue;
    const std::vector<std::string> f = SplitTabs(line);
    // The fields are tag, sheet, cell, text and author, so the last two swap places here. None
    // becomes an empty author, as the API gives it.
    if (f.size() == 5) out.push_back(f[1] + "!" + f[2] + " " + (f[4] == "None" ? "" : f[4]) + " " + f[3]);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> ApiNotes(TXLSSpreadsheet& ABook) {
  std::vector<std::string> out;
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSComments& notes = ABook[s]->Comments();
    for (int32_t i = 0; i < notes.Count(); ++i) {
      const TXLSComment& c = *notes[i];
      out.push_back(U8(ABook[s]->Name()) + "!" + U8(CellToA1Text(c.Col(), c.Row())) + " " + OracleEsc(c.Author()) +
                    " " + OracleEsc(c.PlainText()));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CommentsCorpus, NotesReadAndWrittenAsOpenpyxlReadsThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_comments_corpus");
  for (const char* name : kCommentFiles) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = CorpusDir() / name;
    if (!std::filesystem::exists(file)) {
      ADD_FAILURE() << file << " is missing from the corpus";
      // The failure is recorded and the loop goes on, so the other files are still checked.
      continue;
    }
    const std::vector<std::string> expected = OracleNotes(file);
    // Two empty lists would compare equal, so a dump without any notes has to fail here.
    EXPECT_FALSE(expected.empty());
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(file));
    EXPECT_EQ(ApiNotes(book), expected);
    const std::filesystem::path out = dir / std::filesystem::path(name).filename();
    book.SaveToFile(PathToText(out));
    EXPECT_EQ(OracleNotes(out), expected);
  }
}

}  // namespace
}  // namespace xls
