// Rich-text cells of real .xls workbooks: the HTML of each formatted text
// cell, parsed by python's html.parser, shows the text pieces and fonts
// (name, bold, italic, colour) that xlrd reads from the same file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "api/richtext/RichTextTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

TEST(RichTextCorpus, HTMLOfFormattedCellsShowsTheRunsXlrdReads) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const char* files[] = {"sheetjs-test_files/rich_text_stress.xls", "phpspreadsheet/30template.xls",
                         "poi/29982.xls", "poi/44958.xls"};
  const auto dir = test::MakeTempDir("richtext-corpus");
  int compared = 0;
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const auto path = test::CorpusDir() / name;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << path << " is missing from the corpus";
      continue;
    }
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(path));
    const auto cells = test::FormattedTextCells(book, 400);
    if (cells.empty()) continue;
    compared += static_cast<int>(cells.size());
    const test::TCommandResult r =
        test::CompareHTMLWithReader(path, book, cells, dir / (std::to_string(compared) + ".tsv"));
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
  }
  std::printf("formatted text cells compared: %d\n", compared);
  EXPECT_GT(compared, 0) << "no formatted text cell in the files";
}

}  // namespace
}  // namespace xls
