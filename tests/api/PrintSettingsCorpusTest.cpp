// .xls files of the corpus whose page setup must come back from a read and
// a save as it was: paper size, scale, fit, options (printer values marked
// invalid among them), centring, grid lines, headings and margins, as the
// records hold them (read with olefile, not with this engine).

#include <gtest/gtest.h>

#include <string>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

// The page setup of each sheet as the records hold it, read with olefile:
// SETUP's fields, the centring, grid-line and heading flags and the margins.
const char* const kBiffPageSetup = R"(
import sys, struct, olefile
ole = olefile.OleFileIO(sys.argv[1])
data = ole.openstream('Workbook' if ole.exists('Workbook') else 'Book').read()
pos, depth, sheet = 0, 0, -1
names = {0x00A1: 'setup', 0x0083: 'hcenter', 0x0084: 'vcenter', 0x002B: 'gridlines', 0x002A: 'headings',
         0x0026: 'left', 0x0027: 'right', 0x0028: 'top', 0x0029: 'bottom'}
while pos + 4 <= len(data):
    rid, ln = struct.unpack_from('<HH', data, pos)
    body = data[pos + 4:pos + 4 + ln]
    pos += 4 + ln
    if rid == 0x0809:
        depth += 1
        if depth == 1: sheet += 1
    elif rid == 0x000A:
        depth -= 1
    elif depth == 1 and rid in names:
        if rid == 0x00A1: value = struct.unpack_from('<HHHHHHHHddH', body + b'\0' * 34, 0)
        elif rid in (0x0026, 0x0027, 0x0028, 0x0029): value = round(struct.unpack_from('<d', body)[0], 6)
        else: value = struct.unpack_from('<H', body)[0]
        print(sheet, names[rid], value)
)";

TEST(PrintSettingsFiles, CorpusPageSetupSurvivesAReadAndASave) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  // Paper sizes A4 and Letter, scales, fit to pages, landscape and portrait,
  // printer settings marked invalid (options bit 2) among them.
  const char* const files[] = {"poi/44010-TwoCharts.xls", "poi/external_name.xls", "poi/29982.xls",
                               "libxls/more-than-256-unique-strings-xls.xls", "poi/finance.xls"};
  const std::filesystem::path dir = MakeTempDir("api_print_corpus");
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::filesystem::path source = CorpusDir() / file;
    const std::filesystem::path copy = dir / std::filesystem::path(file).filename();
    {
      TXLSSpreadsheet book;
      book.LoadFromFile(PathToText(source));
      book.SaveToFile(PathToText(copy), xvExcel97);
    }
    const TCommandResult before = RunPython(kBiffPageSetup, {source.string()});
    const TCommandResult after = RunPython(kBiffPageSetup, {copy.string()});
    ASSERT_EQ(before.ExitCode, 0) << before.Output;
    ASSERT_EQ(after.ExitCode, 0) << after.Output;
    EXPECT_NE(before.Output.find("setup"), std::string::npos);
    EXPECT_EQ(after.Output, before.Output);
  }
}

}  // namespace
}  // namespace xls
