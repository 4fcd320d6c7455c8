#pragma once
// The red-font round trip of the formatting tests: a workbook written by
// another program gets a red font on one cell through the formatting
// command, is saved as .xls and read back by python3-xlrd, which must show
// that cell red with everything else of its format as it was, and every
// other cell unchanged. Repeating it on a cell of the same format must add
// no cell format.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {

// Every non-empty cell of an .xls as xlrd sees its format, one line per
// cell ("A1<TAB>font..<TAB>color=..<TAB>rest"), then "XFCOUNT n" and
// "NEARRED #RRGGBB": the palette colour closest to red, which is what a
// BIFF8 file can show for red (a file may bring a palette without pure
// red). Line colours of lines without a style and fill colours without a
// pattern are left out: they show nothing.
inline const char* kXlrdFormatsScript = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
def rgb(i):
    c = b.colour_map.get(i)
    return '#%02X%02X%02X' % c if c else 'auto'
def line(style, colour):
    return '%d:%s' % (style, rgb(colour) if style else '-')
for si in range(b.nsheets):
    sh = b.sheet_by_index(si)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            xf = b.xf_list[cell.xf_index]
            f = b.font_list[xf.font_index]
            bd, bg, al, pr = xf.border, xf.background, xf.alignment, xf.protection
            fmt = b.format_map[xf.format_key].format_str if xf.format_key in b.format_map else '?'
            fill = '%d:%s:%s' % (bg.fill_pattern, rgb(bg.pattern_colour_index) if bg.fill_pattern else '-',
                                 rgb(bg.background_colour_index) if bg.fill_pattern > 1 else '-')
            print('\t'.join([
                '%d!%s' % (si, xlrd.cellname(r, c)),
                'font=%s,%g,%d,%d,%d' % (f.name, f.height / 20.0, f.weight >= 700, f.italic, f.underline_type),
                'color=%s' % ('#000000' if rgb(f.colour_index) == 'auto' else rgb(f.colour_index)),
                'value=%r fmt=%s border=%s,%s,%s,%s fill=%s align=%d,%d,%d,%d,%d prot=%d,%d' % (
                    cell.value, fmt, line(bd.left_line_style, bd.left_colour_index),
                    line(bd.right_line_style, bd.right_colour_index), line(bd.top_line_style, bd.top_colour_index),
                    line(bd.bottom_line_style, bd.bottom_colour_index), fill, al.hor_align, al.vert_align,
                    al.rotation, al.text_wrapped, al.indent_level, pr.cell_locked, pr.formula_hidden)]))
print('XFCOUNT %d' % len(b.xf_list))
best = None
for i in range(8, 64):
    c = b.colour_map.get(i)
    if c is None:
        continue
    d = abs(c[0] - 255) + c[1] + c[2]
    if best is None or d < best[0]:
        best = (d, '#%02X%02X%02X' % c)
print('NEARRED %s' % (best[1] if best else '#FF0000'))
)PY";

struct TCellFormats {
  std::map<std::string, std::vector<std::string>> Cells;  // "0!C5" -> font, color, rest
  int32_t XFCount = -1;
  std::string NearRed = "#FF0000";
};

inline TCellFormats XlrdFormats(const std::filesystem::path& AFile) {
  TCellFormats result;
  const TCommandResult r = RunPython(kXlrdFormatsScript, {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << "xlrd failed on " << AFile << "\n" << r.Output;
  for (const std::string& l : SplitLines(r.Output)) {
    if (l.rfind("XFCOUNT ", 0) == 0) {
      result.XFCount = std::stoi(l.substr(8));
      continue;
    }
    if (l.rfind("NEARRED ", 0) == 0) {
      result.NearRed = l.substr(8);
      continue;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab; (tab = l.find('\t', start)) != std::string::npos; start = tab + 1)
      parts.push_back(l.substr(start, tab - start));
    parts.push_back(l.substr(start));
    if (parts.size() == 4) result.Cells[parts[0]] = {parts[1], parts[2], parts[3]};
  }
  return result;
}

inline int32_t CellFormatCount(TXLSSpreadsheet& ABook) {
  int32_t n = 0;
  const TXc12XFs& xfs = ABook.Manager()->StyleSheet().XFs();
  for (int32_t i = 0; i < xfs.Count(); ++i) n += xfs.Items(i) != nullptr;
  return n;
}

// AFirst and ASecond are cells of the first sheet with the same format
// ("0!C5" names them in the dump). Saves the copies into ADir.
inline void CheckRedRoundTrip(const std::filesystem::path& AXls, const std::filesystem::path& ADir, int32_t ACol1,
                              int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const auto name = [](int32_t ACol, int32_t ARow) {
    return "0!" + std::string(1, static_cast<char>('A' + ACol)) + std::to_string(ARow + 1);
  };
  const TCellFormats original = XlrdFormats(AXls);
  ASSERT_TRUE(original.Cells.count(name(ACol1, ARow1)) && original.Cells.count(name(ACol2, ARow2)))
      << "the fixture lacks the target cells";
  const auto formatPart = [&](int32_t ACol, int32_t ARow) {
    const std::vector<std::string>& f = original.Cells.at(name(ACol, ARow));
    return f[0] + f[1] + f[2].substr(f[2].find(" fmt="));
  };
  ASSERT_EQ(formatPart(ACol1, ARow1), formatPart(ACol2, ARow2)) << "the fixture's targets differ in format";
  ASSERT_NE(original.Cells.at(name(ACol1, ARow1))[1], "color=#FF0000") << "the target must not be red already";

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AXls));
  TXLSCmdFormat cmd(book.Manager());
  cmd.BeginEdit(book[0]);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(ACol1, ARow1);
  const int32_t formats = CellFormatCount(book);
  const std::filesystem::path once = ADir / "red_once.xls", twice = ADir / "red_twice.xls";
  book.SaveToFile(PathToText(once), xvExcel97);

  const TCellFormats red = XlrdFormats(once);
  ASSERT_EQ(red.Cells.size(), original.Cells.size());
  for (const auto& [cell, fields] : original.Cells) {
    SCOPED_TRACE(cell);
    ASSERT_TRUE(red.Cells.count(cell));
    const std::vector<std::string>& now = red.Cells.at(cell);
    EXPECT_EQ(now[0], fields[0]);
    EXPECT_EQ(now[2], fields[2]) << "value, number format, border, fill, alignment and protection stay";
    EXPECT_EQ(now[1], cell == name(ACol1, ARow1) ? "color=#FF0000" : fields[1]);
  }

  // cellsdump's view agrees: the same lines but for the target's colour.
  const std::vector<std::string> dumpBefore = CellsDumpLines(AXls, true), dumpAfter = CellsDumpLines(once, true);
  ASSERT_EQ(dumpAfter.size(), dumpBefore.size());
  const std::string targetTab = "\t" + name(ACol1, ARow1).substr(2) + "\t";
  for (size_t i = 0; i < dumpBefore.size(); ++i) {
    if (dumpBefore[i].rfind("0\t", 0) == 0 && dumpBefore[i].find(targetTab) != std::string::npos) {
      const size_t at = dumpAfter[i].find("\tnumfmt=");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(dumpAfter[i].substr(at - 8, 8), ",#FF0000") << dumpAfter[i];
      EXPECT_EQ(dumpAfter[i].substr(at), dumpBefore[i].substr(dumpBefore[i].find("\tnumfmt=")));
    } else {
      EXPECT_EQ(dumpAfter[i], dumpBefore[i]);
    }
  }

  // The same on a cell of the same format reuses the red format.
  cmd.BeginEdit(book[0]);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(ACol2, ARow2);
  EXPECT_EQ(CellFormatCount(book), formats);
  book.SaveToFile(PathToText(twice), xvExcel97);
  const TCellFormats red2 = XlrdFormats(twice);
  EXPECT_EQ(red2.XFCount, red.XFCount);
  ASSERT_TRUE(red2.Cells.count(name(ACol2, ARow2)));
  EXPECT_EQ(red2.Cells.at(name(ACol2, ARow2))[1], "color=#FF0000");
  EXPECT_EQ(red2.Cells.at(name(ACol2, ARow2))[2], original.Cells.at(name(ACol2, ARow2))[2]);
}

}  // namespace xls::test
