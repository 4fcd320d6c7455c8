// The notes of .xls workbooks of the corpus on the wizard's path: read with
// the facade (the comments equal xlrd's notes), then saved in place on a
// copy without touching a comment: xlrd lists the same notes with the same
// authors, and the drawing records come back byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BIFFNotesTestSupport.h"
#include "platform/FileUtils.h"

namespace xls {
namespace {

using namespace test;

const char* const kFiles[] = {
    "sheetjs-test_files/comments_stress_test.xls",
    "poi/15228.xls",
    "poi/florida_data.ashx.xls",
    "exceldatareader/Test_Issue_11642_ValuesNotLoaded.xls",
};

TEST(BIFFNotesCorpus, ReadAndSavedInPlaceKeepsEveryNote) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("api_biff_notes_corpus");
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    const std::filesystem::path original = CorpusDir() / name;
    if (!std::filesystem::exists(original)) {
      ADD_FAILURE() << original << " is missing from the corpus";
      continue;
    }
    const std::vector<std::string> expected = XlrdNotes(original);
    EXPECT_FALSE(expected.empty());
    const std::filesystem::path copy = dir / std::filesystem::path(name).filename();
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    // The corpus is read-only; the copy is the user's file.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(copy));
    EXPECT_EQ(CommentLines(book), XlrdNotes(original, false));
    book.SaveToFile(PathToText(copy));
    EXPECT_EQ(XlrdNotes(copy), expected);
    EXPECT_EQ(DrawingRecords(WorkbookStreamOf(copy)), DrawingRecords(WorkbookStreamOf(original)));
    EXPECT_EQ(BiffDiff(original, copy, std::string(kWriterRegenerated) + ",BOF,RECALCID"), "kept records identical");
  }
}

}  // namespace
}  // namespace xls
