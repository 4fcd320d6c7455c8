// The BIFF reader on workbooks written by other programs in this test:
// python3-xlwt (BIFF8, many fonts and formats), LibreOffice (its BIFF8
// export, and BIFF5 where this LibreOffice still writes it) and SheetJS
// (BIFF2, 3, 4, 5 and 8, when its Node package is installed), each read
// and compared with xlrd: values, formats, fonts, sheets, merged cells,
// rows, columns and hyperlinks.

#include <gtest/gtest.h>

#include "BiffReadTestSupport.h"

namespace xls {
namespace {

using namespace test;

const char* const kSheetJSWorkbook = R"JS(
const XLSX = require('xlsx');
const rows = [['Name', 'Value', 'Flag', 'Date']];
for (let i = 1; i < 30; ++i) rows.push(['row' + i + ' \u00e9', i * 1.25 - 7, i % 3 === 0, new Date(Date.UTC(2021, 0, i))]);
rows.push([null, 1e300, false, 'end']);
const ws = XLSX.utils.aoa_to_sheet(rows, {cellDates: true});
ws['!merges'] = [{s: {r: 31, c: 0}, e: {r: 32, c: 1}}];
ws['E2'] = {t: 'e', v: 0x07};
ws['F1'] = {t: 'n', v: 3, f: 'B2+B3'};
ws['!ref'] = 'A1:F33';
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, 'Sheet');
for (const t of ['biff2', 'biff3', 'biff4', 'biff5', 'biff8']) XLSX.writeFile(wb, process.argv[2] + '/' + t + '.xls', {bookType: t});
)JS";

void ReadAndCompare(const std::filesystem::path& AFile, TExcelVersion AVersion) {
  SCOPED_TRACE(AFile.string());
  TReadWorkbook wb;
  ASSERT_NO_THROW(wb.ReadFile(AFile));
  EXPECT_EQ(wb.XLS->Version(), AVersion);
  CompareWithOracles(AFile, wb);
}

TEST(XLSReadWriters, Xlwt) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path file = MakeTempDir("xlsread_xlwt") / "xlwt.xls";
  ASSERT_EQ(RunOracle("make_xlwt_every_format.py", {file.string()}).ExitCode, 0);
  ReadAndCompare(file, xvExcel97);
}

// Whether LibreOffice wrote AInput's .xls into AOutDir (an office that gave
// up is noted: the caller's test skips).
bool Convert(const std::filesystem::path& AInput, const std::string& AFilter, const std::filesystem::path& AOutDir) {
  return ConvertedOrNoted(ConvertWithLibreOffice({AInput.string()}, AFilter, AOutDir)) &&
         std::filesystem::exists(AOutDir / (AInput.stem().string() + ".xls"));
}

TEST(XLSReadWriters, LibreOfficeBIFF8) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlsread_libreoffice8");
  ASSERT_EQ(RunOracle("make_openpyxl_link_kinds.py", {(dir / "links.xlsx").string()}).ExitCode, 0);
  ASSERT_EQ(RunOracle("make_xlwt_every_format.py", {(dir / "styles.xls").string()}).ExitCode, 0);
  for (const char* input : {"links.xlsx", "styles.xls"}) {
    const bool converted = Convert(dir / input, "xls", dir / "out");
    XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
    ASSERT_TRUE(converted) << input;
    ReadAndCompare(dir / "out" / (std::filesystem::path(input).stem().string() + ".xls"), xvExcel97);
  }
}

TEST(XLSReadWriters, GnumericBIFF5) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_GNUMERIC();
  const std::filesystem::path dir = MakeTempDir("xlsread_gnumeric5");
  ASSERT_EQ(RunOracle("make_openpyxl_link_kinds.py", {(dir / "links.xlsx").string()}).ExitCode, 0);
  XLS_ASSERT_CONVERTED(ConvertWithGnumeric(dir / "links.xlsx", "Gnumeric_Excel:excel_biff7", dir / "links.xls"));
  ReadAndCompare(dir / "links.xls", xvExcel50);
}

TEST(XLSReadWriters, SheetJS) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::string why = NodePackageMissing("xlsx");
  XLS_REQUIRE_TOOL(why.empty(), why);
  const std::filesystem::path dir = MakeTempDir("xlsread_sheetjs");
  ASSERT_EQ(RunNode(kSheetJSWorkbook, {dir.string()}).ExitCode, 0);
  const std::pair<const char*, TExcelVersion> files[] = {
      {"biff2.xls", xvExcel21}, {"biff3.xls", xvExcel30}, {"biff4.xls", xvExcel40}, {"biff5.xls", xvExcel50},
      {"biff8.xls", xvExcel97}};
  for (const auto& [name, version] : files) ReadAndCompare(dir / name, version);
}

}  // namespace
}  // namespace xls
