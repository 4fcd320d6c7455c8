// Automatic row heights and column widths measured with the FreeType canvas
// (Carlito for Calibri, Liberation Sans for Arial) against LibreOffice's
// optimal row height and optimal column width of the same cells, read
// through UNO by tests/oracles/lo_optimal_size.py. Both must agree within
// a pixel, except for the cases autosize-known-differences.tsv lists with
// the reason; a listed case that agrees again fails, so the list stays true.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/FreeTypeCanvas.h"
#include "platform/ScopeGuard.h"
#include "platform/TextCanvas.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbook.h"

namespace xls {
namespace {

using namespace test;

struct TAutoSizeOracleCase {
  std::string Name;
  std::u16string Font;
  int32_t Size;
  bool Bold;
  bool Wrap;
  int32_t ColumnPixels;  // 0: the default width
  std::u16string Text;
};

const TAutoSizeOracleCase kAutoSizeOracleCases[] = {
    {"calibri11", u"Calibri", 11, false, false, 0, u"Hello World 12345"},
    {"calibri11-digits", u"Calibri", 11, false, false, 0, u"1234567890"},
    {"arial10", u"Arial", 10, false, false, 0, u"The quick brown fox"},
    {"arial10-digits", u"Arial", 10, false, false, 0, u"1234567890"},
    {"arial14-bold", u"Arial", 14, true, false, 0, u"Bold Heading"},
    {"calibri14-bold", u"Calibri", 14, true, false, 0, u"Total Amount"},
    {"arial10-wrapped", u"Arial", 10, false, true, 120, u"first line\nsecond line\nthird"},
    {"calibri11-wrapped", u"Calibri", 11, false, true, 120, u"first line\nsecond line\nthird"},
};

TEST(AutoSizeLibreOffice, RowHeightsAndColumnWidthsAgreeWithLibreOffice) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  std::string file;
  int32_t index = 0;
  XLS_REQUIRE_TOOL(FreeTypeMatchFont(u"Carlito", false, false, file, index) &&
                       file.find("Carlito") != std::string::npos &&
                       FreeTypeMatchFont(u"Liberation Sans", false, false, file, index) &&
                       file.find("LiberationSans") != std::string::npos,
                   "fontconfig finds no Carlito or Liberation Sans (fonts-crosextra-carlito, fonts-liberation2)");
  auto restore = OnScopeExit([] { SelectTextCanvasBackend(TTextCanvasBackend::Deterministic); });
  ASSERT_TRUE(SelectTextCanvasBackend(TTextCanvasBackend::FreeType));

  // Case i alone in column i and row i, on both sides.
  TXLSSpreadsheet book;
  TXLSWorksheet& sheet = *book[0];
  const std::filesystem::path dir = MakeTempDir("autosize_lo");
  std::ofstream cases(dir / "cases.tsv");
  std::map<std::string, std::pair<int32_t, int32_t>> ours;
  int32_t i = 0;
  for (const TAutoSizeOracleCase& c : kAutoSizeOracleCases) {
    sheet.SetAsString(i, i, c.Text);
    TXLSCmdFormat& cmd = sheet.Owner()->CmdFormat();
    cmd.BeginEdit(&sheet);
    cmd.Font().SetName(c.Font);
    cmd.Font().SetSize(c.Size);
    cmd.Font().SetBold(c.Bold);
    cmd.Alignment().SetWrapText(c.Wrap);
    cmd.Apply(i, i);
    if (c.ColumnPixels > 0) sheet.Columns()[i].SetPixelWidth(c.ColumnPixels);
    sheet.AutoHeightRow(i, 0, 8190);
    const int32_t height = sheet.Rows()[i].PixelHeight();
    ours[c.Name] = {height, sheet.AutoWidthCol(i, 0, INT_MAX)};
    std::string text = Utf16ToUtf8(c.Text);
    for (size_t p = 0; (p = text.find('\n', p)) != std::string::npos;) text.replace(p, 1, "\\n");
    cases << c.Name << '\t' << Utf16ToUtf8(c.Font) << '\t' << c.Size << '\t' << (c.Bold ? 1 : 0) << '\t'
          << (c.Wrap ? 1 : 0) << '\t' << c.ColumnPixels << '\t' << text << '\n';
    ++i;
  }
  cases.close();

  const TCommandResult lo = RunOracle("lo_optimal_size.py", {(dir / "cases.tsv").string()}, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  // Keyed by case and "row" or "column".
  TKnownDifferences known("tests/api/autosize-known-differences.tsv", 2);
  size_t answered = 0;
  for (const std::string& line : SplitLines(lo.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 3 || !ours.count(f[0])) continue;
    ++answered;
    const int32_t theirs[2] = {std::atoi(f[1].c_str()), std::atoi(f[2].c_str())};
    const int32_t mine[2] = {ours[f[0]].first, ours[f[0]].second};
    const char* what[2] = {"row", "column"};
    for (int k = 0; k < 2; ++k) {
      const std::string key = f[0] + "\t" + what[k];
      if (std::abs(mine[k] - theirs[k]) > 1) {
        EXPECT_TRUE(known.Has(key)) << f[0] << " " << what[k] << ": ours " << mine[k] << " pixels, LibreOffice "
                                    << theirs[k];
      }
    }
  }
  EXPECT_EQ(answered, std::size(kAutoSizeOracleCases)) << lo.Output;
  known.ExpectAllMet();
}

}  // namespace
}  // namespace xls
