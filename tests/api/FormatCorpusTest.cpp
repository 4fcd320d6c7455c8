// The red-font case on a declaration-like workbook saved by LibreOffice as
// .xls (the kind of file the wizard colours): the fixture is built with
// python3-openpyxl (borders, fills, number formats, alignment) and converted
// by LibreOffice; one cell turns red after an .xls save and nothing else of
// any cell changes (read back by python3-xlrd); a second cell of the same
// format reuses the red format. Then the same on the BIFF8 workbooks of the
// corpus, against a plain copy of each so that only the command is judged.

#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "FormatTestSupport.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls::test {
namespace {

TEST(FormatCorpus, RedFontOnALibreOfficeDeclarationChangesOnlyThatCellsFontColour) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("format_libreoffice");
  const std::filesystem::path xlsx = dir / "declaration.xlsx";
  ASSERT_EQ(RunOracle("make_declaration_xlsx.py", {xlsx.string()}).ExitCode, 0) << "openpyxl failed";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({xlsx.string()}, "xls:MS Excel 97", dir / "lo")) << "soffice failed";
  ASSERT_TRUE(std::filesystem::exists(dir / "lo" / "declaration.xls"));
  CheckRedRoundTrip(dir / "lo" / "declaration.xls", dir, 2, 4, 2, 6);
}

// The unprotected BIFF8 workbooks of the catalogue.
std::vector<std::string> Biff8Corpus() {
  std::vector<std::string> paths;
  for (const TCatalogueEntry& entry : Catalogue({"xls-biff8"}))
    if (entry.PasswordNote.empty()) paths.push_back(entry.Path);
  return paths;
}

// The first stored cell of the first sheet holding text with font runs,
// else the first holding a number or text.
bool PickTarget(TXLSSpreadsheet& ABook, int32_t& ACol, int32_t& ARow) {
  TXLSCellMMU& cells = ABook[0]->Xc12Sheet()->Cells();
  bool found = false;
  cells.BeginIterate(0);
  while (cells.IterateNext()) {
    const TXLSCellType t = cells.IterCellType();
    if (t != xctString && t != xctFloat) continue;
    const bool runs = t == xctString && ABook.Manager()->SST().IsFormatted(cells.IterGetStringIndex());
    if (!found || runs) {
      ACol = cells.IterCellCol();
      ARow = cells.IterCellRow();
      found = true;
    }
    if (runs) return true;
  }
  return found;
}

std::string CellName(int32_t ACol, int32_t ARow) { return "0!" + U8(CellToA1Text(ACol, ARow)); }

TEST(FormatCorpus, RedFontOnACellOfEachBiff8WorkbookChangesNothingElse) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("format_corpus");
  int32_t checked = 0;
  for (const std::string& path : Biff8Corpus()) {
    SCOPED_TRACE(path);
    const std::filesystem::path source = CorpusDir() / path;
    if (!std::filesystem::exists(source) || std::filesystem::file_size(source) > 2000000) continue;
    const std::filesystem::path plain = dir / "plain.xls", red = dir / "red.xls";
    int32_t col = 0, row = 0;
    {
      // A file the reader or writer refuses is judged by their own tests.
      TXLSSpreadsheet book;
      try {
        book.LoadFromFile(PathToText(source));
        if (book.Count() == 0 || !PickTarget(book, col, row)) continue;
        book.SaveToFile(PathToText(plain), xvExcel97);
      } catch (const std::exception&) {
        continue;
      }
      TXLSCmdFormat cmd(book.Manager());
      cmd.BeginEdit(book[0]);
      cmd.Font().Color().SetRGB(0xFF0000);
      cmd.Apply(col, row);
      book.SaveToFile(PathToText(red), xvExcel97);
    }
    const TCellFormats before = XlrdFormats(plain), after = XlrdFormats(red);
    if (before.Cells.empty()) continue;  // xlrd cannot read the copy: not this test's business
    const std::string target = CellName(col, row);
    ASSERT_EQ(after.Cells.size(), before.Cells.size());
    for (const auto& [cell, fields] : before.Cells) {
      SCOPED_TRACE(cell);
      ASSERT_TRUE(after.Cells.count(cell));
      const std::vector<std::string>& now = after.Cells.at(cell);
      EXPECT_EQ(now[0], fields[0]);
      EXPECT_EQ(now[2], fields[2]);
      EXPECT_EQ(now[1], cell == target ? "color=" + after.NearRed : fields[1]);
    }
    ++checked;
  }
  EXPECT_GT(checked, 20) << "too few workbooks could be checked";
}

}  // namespace
}  // namespace xls::test
