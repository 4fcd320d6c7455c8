// The BIFF reader on workbooks written by other programs in this test:
// python3-xlwt (BIFF8, many fonts and formats), LibreOffice (its BIFF8
// export, and BIFF5 where this LibreOffice still writes it) and SheetJS
// (BIFF2, 3, 4, 5 and 8, when the npm package can be installed), each read
// and compared with xlrd: values, formats, fonts, sheets, merged cells,
// rows, columns and hyperlinks.

#include <gtest/gtest.h>

#include "BiffReadTestSupport.h"

namespace xls {
namespace {

using namespace test;

const char* const kXlwtWorkbook = R"PY(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Donn\u00e9es')
fonts = [('Arial', 200, False, False, 0x7FFF), ('Times New Roman', 240, True, False, 2), ('Courier New', 180, False, True, 12),
         ('Verdana', 220, True, True, 17), ('Tahoma', 260, False, False, 53), ('Georgia', 300, True, False, 10),
         ('Calibri', 220, False, True, 20)]
styles = []
for i, (name, height, bold, italic, colour) in enumerate(fonts):
    st = xlwt.XFStyle()
    f = xlwt.Font(); f.name = name; f.height = height; f.bold = bold; f.italic = italic; f.colour_index = colour
    st.font = f
    st.num_format_str = ['General', '0.00', '#,##0', 'dd/mm/yyyy', '0.000%', '"Total "0', '@'][i]
    al = xlwt.Alignment(); al.horz = i % 4; al.vert = i % 3; al.wrap = i % 2; al.rota = [0, 45, 90, 0, 255, 30, 0][i]
    st.alignment = al
    b = xlwt.Borders(); b.left = i % 7; b.right = (i + 1) % 7; b.top = (i + 2) % 7; b.bottom = (i + 3) % 7
    b.left_colour = 8 + i; b.right_colour = 10 + i; b.top_colour = 12 + i; b.bottom_colour = 14 + i
    st.borders = b
    p = xlwt.Pattern(); p.pattern = i % 3; p.pattern_fore_colour = 20 + i; p.pattern_back_colour = 30 + i
    st.pattern = p
    styles.append(st)
for r in range(40):
    for c in range(7):
        v = [r * 1.5 + c, 'txt%d_%d' % (r, c), r % 2 == 0, -r * 1000.25, datetime.date(2020, 1, 1 + r % 28),
             '\u00e9 \u00e0 \u00fc', 12345678901][c]
        ws.write(r, c, v, styles[(r + c) % len(styles)])
ws.write(41, 0, xlwt.Formula('A1*2'))
ws.write(41, 1, xlwt.Formula('"ab"&"cd"'))
ws.write(41, 2, xlwt.Formula('1/0'))
ws.write(41, 3, xlwt.Formula('A1>0'))
ws.write_merge(43, 44, 0, 2, 'merged', styles[1])
ws.write_merge(46, 46, 3, 5, 'merged2')
ws.col(0).width = 5000
ws.col(3).width = 8000
ws.row(2).height_mismatch = True
ws.row(2).height = 600
ws2 = wb.add_sheet('Hidden')
ws2.visibility = 1
ws2.write(0, 0, 'secret')
wb.add_sheet('Empty')
wb.save(sys.argv[1])
)PY";

const char* const kOpenpyxlWorkbook = R"PY(
import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Links'
ws['A1'] = 'web'; ws['A1'].hyperlink = 'https://example.com/page'
ws['A2'] = 'mail'; ws['A2'].hyperlink = 'mailto:someone@example.com'
ws['A3'] = 'local'; ws['A3'].hyperlink = '#Other!B2'
ws['A4'] = 'file'; ws['A4'].hyperlink = '../docs/file.xls'
ws['B1'] = 1.25; ws['B1'].font = Font(name='Arial', size=12, bold=True, color='FF0000')
ws['B2'] = '\u00dcn\u00efc\u00f6d\u00e9 \u2713'; ws['B2'].fill = PatternFill('solid', fgColor='FFFF00')
ws['B3'] = True; ws['B3'].border = Border(left=Side('thin', color='0000FF'), bottom=Side('double'))
ws['B4'] = '=1/0'
ws['B5'] = '=B1*2'
ws['B6'] = 'wrap me please'; ws['B6'].alignment = Alignment(wrap_text=True, horizontal='center', vertical='top')
ws.merge_cells('C1:D3')
ws.column_dimensions['B'].width = 25
ws.row_dimensions[6].height = 40
o = wb.create_sheet('Other')
for r in range(1, 30):
    for c in range(1, 6):
        o.cell(r, c, r * c if c % 2 else 's%d' % (r * c))
h = wb.create_sheet('Hid'); h.sheet_state = 'hidden'; h['A1'] = 'x'
wb.save(sys.argv[1])
)PY";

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
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path file = MakeTempDir("xlsread_xlwt") / "xlwt.xls";
  ASSERT_EQ(RunPython(kXlwtWorkbook, {file.string()}).ExitCode, 0);
  ReadAndCompare(file, xvExcel97);
}

bool Convert(const std::filesystem::path& AInput, const std::string& AFilter, const std::filesystem::path& AOutDir) {
  return ConvertWithLibreOffice({AInput.string()}, AFilter, AOutDir) &&
         std::filesystem::exists(AOutDir / (AInput.stem().string() + ".xls"));
}

TEST(XLSReadWriters, LibreOfficeBIFF8) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlsread_libreoffice8");
  ASSERT_EQ(RunPython(kOpenpyxlWorkbook, {(dir / "links.xlsx").string()}).ExitCode, 0);
  ASSERT_EQ(RunPython(kXlwtWorkbook, {(dir / "styles.xls").string()}).ExitCode, 0);
  for (const char* input : {"links.xlsx", "styles.xls"}) {
    ASSERT_TRUE(Convert(dir / input, "xls", dir / "out")) << input;
    ReadAndCompare(dir / "out" / (std::filesystem::path(input).stem().string() + ".xls"), xvExcel97);
  }
}

TEST(XLSReadWriters, GnumericBIFF5) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_GNUMERIC();
  const std::filesystem::path dir = MakeTempDir("xlsread_gnumeric5");
  ASSERT_EQ(RunPython(kOpenpyxlWorkbook, {(dir / "links.xlsx").string()}).ExitCode, 0);
  ASSERT_TRUE(ConvertWithGnumeric(dir / "links.xlsx", "Gnumeric_Excel:excel_biff7", dir / "links.xls"));
  ReadAndCompare(dir / "links.xls", xvExcel50);
}

TEST(XLSReadWriters, SheetJS) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("xlsread_sheetjs");
  const std::string why = InstallSheetJS(dir);
  XLS_REQUIRE_TOOL(why.empty(), why);
  WriteFileBytes(dir / "gen.js", kSheetJSWorkbook);
  ASSERT_EQ(RunCommand("cd " + ShellQuote(dir.string()) + " && node gen.js . >/dev/null 2>&1").ExitCode, 0);
  const std::pair<const char*, TExcelVersion> files[] = {
      {"biff2.xls", xvExcel21}, {"biff3.xls", xvExcel30}, {"biff4.xls", xvExcel40}, {"biff5.xls", xvExcel50},
      {"biff8.xls", xvExcel97}};
  for (const auto& [name, version] : files) ReadAndCompare(dir / name, version);
}

}  // namespace
}  // namespace xls
