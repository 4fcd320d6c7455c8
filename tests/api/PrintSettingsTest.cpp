// A worksheet's print settings: the print area and titles as the sheet's
// built-in names (sheet names that need quoting among them), margins in
// both units, the option set, paper dimensions, page breaks and clearing;
// then a workbook built through the API, saved as .xlsx and read by
// openpyxl, and saved as .xls and read by xlrd and, through LibreOffice's
// conversion, by openpyxl.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/Stream.h"
#include "xlsx/WriteXLSXTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSPrintSettings.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using namespace test;

class TPrintSettingsFixture : public ::testing::Test {
protected:
  TPrintSettingsFixture() { Sheet().SetName(u"Data"); }
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSPrintSettings& Print() { return Sheet().PrintSettings(); }
  // The definition as it was given to the name ("<none>" without the name).
  std::string Stored(TXc12BuiltInName AId, int32_t ASheet = 0) {
    const TXc12DefinedName* name = Book.Names().FindBuiltIn(AId, ASheet);
    return name ? U8(name->TXc12DefinedName::Content()) : "<none>";
  }
  TXLSSpreadsheet Book;
};

TEST_F(TPrintSettingsFixture, PrintAreaIsTheSheetsAbsoluteArea) {
  Print().PrintArea(0, 0, 3, 19);
  EXPECT_EQ(Stored(bnPrintArea), "Data!$A$1:$D$20");
  int32_t c1 = -1, r1 = -1, c2 = -1, r2 = -1;
  ASSERT_TRUE(Print().GetPrintArea(c1, r1, c2, r2));
  EXPECT_EQ((std::vector<int32_t>{c1, r1, c2, r2}), (std::vector<int32_t>{0, 0, 3, 19}));
  // Setting it again replaces the one name; bounds in any order.
  Print().PrintArea(4, 9, 1, 2);
  EXPECT_EQ(Stored(bnPrintArea), "Data!$B$3:$E$10");
  int32_t names = 0;
  for (int32_t i = 0; i < Book.Names().Count(); ++i)
    names += !Book.Names()[i]->Deleted() && Book.Names()[i]->BuiltIn() == bnPrintArea;
  EXPECT_EQ(names, 1);
  Print().ClearPrintArea();
  EXPECT_FALSE(Print().GetPrintArea(c1, r1, c2, r2));
  EXPECT_EQ(Stored(bnPrintArea), "<none>");
  // Beyond the sheet: refused, nothing defined.
  EXPECT_THROW(Print().PrintArea(0, 0, XLS_MAXCOL + 1, 0), EXLSException);
  EXPECT_THROW(Print().PrintArea(-1, 0, 2, 2), EXLSException);
  EXPECT_EQ(Stored(bnPrintArea), "<none>");
}

TEST_F(TPrintSettingsFixture, PrintTitlesByColumnsRowsOrBoth) {
  struct TCase {
    int32_t C1, C2, R1, R2;
    const char* Definition;
    bool Titles, Cols, Rows;
    int32_t First, Last;  // of the columns or rows that are reported
  };
  const TCase cases[] = {
      {0, 1, -1, -1, "Data!$A:$B", true, true, false, 0, 1},
      {-1, -1, 0, 2, "Data!$1:$3", true, false, true, 0, 2},
      {3, 2, -1, -1, "Data!$C:$D", true, true, false, 2, 3},
      {0, 1, 0, 2, "Data!$A:$B,Data!$1:$3", false, false, false, 0, 0},
      {-1, -1, -1, -1, "<none>", false, false, false, 0, 0},
      // A pair with a negative value other than -1 is given but not used.
      {-2, 1, 4, 4, "Data!$5:$5", true, false, true, 4, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Definition);
    Print().PrintTitles(0, 0, -1, -1);  // something to replace or remove
    Print().PrintTitles(c.C1, c.C2, c.R1, c.R2);
    EXPECT_EQ(Stored(bnPrintTitles), c.Definition);
    int32_t a = -1, b = -1, x = -1, y = -1;
    EXPECT_EQ(Print().GetPrintTitles(a, b, x, y), c.Titles);
    EXPECT_EQ(Print().GetPrintTitlesCols(a, b), c.Cols);
    if (c.Cols) {
      EXPECT_EQ((std::pair{a, b}), (std::pair{c.First, c.Last}));
    }
    EXPECT_EQ(Print().GetPrintTitlesRows(x, y), c.Rows);
    if (c.Rows) {
      EXPECT_EQ((std::pair{x, y}), (std::pair{c.First, c.Last}));
    }
  }
  EXPECT_THROW(Print().PrintTitles(0, XLS_MAXCOL + 1, -1, -1), EXLSException);
  EXPECT_THROW(Print().PrintTitles(-1, -1, 0, XLS_MAXROW + 1), EXLSException);
}

// Names with an apostrophe, a blank, or that read as a reference or a
// number all compile: the name is quoted and inner apostrophes doubled.
TEST_F(TPrintSettingsFixture, EverySheetNameGivesACompiledDefinition) {
  Book.Add();
  for (const char16_t* name : {u"O'Brien data", u"A1", u"2020", u"It''s", u"R1C1", u"TRUE"}) {
    SCOPED_TRACE(U8(name));
    TXLSWorksheet& ws = *Book[1];
    ws.SetName(name);
    ws.PrintSettings().PrintArea(1, 1, 2, 3);
    ws.PrintSettings().PrintTitles(-1, -1, 0, 0);
    for (const TXc12BuiltInName id : {bnPrintArea, bnPrintTitles}) {
      const TXc12DefinedName* defined = Book.Names().FindBuiltIn(id, 1);
      ASSERT_NE(defined, nullptr);
      EXPECT_NE(defined->Ptgs(), nullptr);
      EXPECT_EQ(defined->SimpleName(), xsntArea);
      EXPECT_EQ(defined->SheetIndex(), 1) << "the definition points at the sheet itself";
    }
    int32_t c1, r1, c2, r2;
    ASSERT_TRUE(ws.PrintSettings().GetPrintArea(c1, r1, c2, r2));
    EXPECT_EQ((std::vector<int32_t>{c1, r1, c2, r2}), (std::vector<int32_t>{1, 1, 2, 3}));
  }
  EXPECT_EQ(Stored(bnPrintArea, 1), "'TRUE'!$B$2:$C$4");
  Book[1]->SetName(u"O'Brien data");
  Book[1]->PrintSettings().PrintArea(0, 0, 0, 0);
  EXPECT_EQ(Stored(bnPrintArea, 1), "'O''Brien data'!$A$1:$A$1");
  // The first sheet's names are its own.
  EXPECT_EQ(Stored(bnPrintArea, 0), "<none>");
}

TEST_F(TPrintSettingsFixture, MarginsOptionsAndPaper) {
  Print().SetMarginLeftCm(2.54);
  EXPECT_DOUBLE_EQ(Print().MarginLeft(), 1.0);
  Print().SetFooterMargin(0.5);
  EXPECT_DOUBLE_EQ(Print().FooterMarginCm(), 1.27);
  EXPECT_DOUBLE_EQ(Sheet().Xc12Sheet()->PageMargins().Footer(), 0.5);

  Print().SetOptions({psoGridlines});
  EXPECT_EQ(Sheet().Xc12Sheet()->PageSetup().Orientation(), x12oLandscape);
  EXPECT_TRUE(Sheet().Xc12Sheet()->PrintOptions().GridLines());
  EXPECT_EQ(Print().Options(), TPrintSetupOptions{psoGridlines});
  const TPrintSetupOptions all{psoLeftToRight, psoPortrait,    psoNoColor,     psoDraftQuality, psoNotes,
                               psoRowColHeading, psoGridlines, psoHorizCenter, psoVertCenter};
  Print().SetOptions(all);
  EXPECT_EQ(Print().Options(), all - TPrintSetupOptions{psoLeftToRight}) << "left to right is never reported";
  EXPECT_EQ(Sheet().Xc12Sheet()->PageSetup().CellComments(), x12ccAsDisplayed);
  Print().SetOptions({});
  EXPECT_EQ(Print().Options(), TPrintSetupOptions{});
  EXPECT_EQ(Sheet().Xc12Sheet()->PageSetup().CellComments(), x12ccNone);

  struct TPaper {
    TXc12PaperSize Size;
    double W, H;
  };
  for (const TPaper& p : {TPaper{psA4, 21.0, 29.7}, TPaper{psLetter, 21.6, 27.9}, TPaper{psEnvB6, 17.6, 12.5},
                          TPaper{psA2, 42.0, 59.4}, TPaper{psFolio, 0, 0}, TPaper{psNone, 0, 0}}) {
    Print().SetPaperSize(p.Size);
    EXPECT_EQ(Print().PaperSize(), p.Size);
    EXPECT_EQ(Print().PaperSizeDim().X, p.W) << int(p.Size);
    EXPECT_EQ(Print().PaperSizeDim().Y, p.H) << int(p.Size);
  }
  // A code from a file that the enumeration does not hold.
  Sheet().Xc12Sheet()->PageSetup().SetPaperSize(256);
  EXPECT_EQ(Print().PaperSize(), psNone);
}

TEST_F(TPrintSettingsFixture, PageBreaksAndClear) {
  TXLSHorizPagebreak* row = Print().HorizPagebreaks().Add(10);
  EXPECT_EQ(row->Row(), 10);
  EXPECT_EQ(row->Col1(), 0);
  EXPECT_EQ(row->Col2(), XLS_MAXCOL);
  EXPECT_TRUE(row->Xc12PageBreak()->Man());
  EXPECT_EQ(Print().HorizPagebreaks().Find(10), row);
  EXPECT_EQ(Print().HorizPagebreaks().Find(11), nullptr);
  TXLSVertPagebreak* col = Print().VertPagebreaks().Add(3);
  EXPECT_EQ((std::vector<int32_t>{col->Col(), col->Row1(), col->Row2()}), (std::vector<int32_t>{3, 0, XLS_MAXROW}));
  EXPECT_EQ(Print().VertPagebreaks().FindIndex(3), 0);
  EXPECT_EQ(Print().VertPagebreaks().FindIndex(4), -1);
  EXPECT_EQ(Sheet().Xc12Sheet()->RowBreaks().Count(), 1);
  EXPECT_EQ(Sheet().Xc12Sheet()->ColBreaks().Count(), 1);
  EXPECT_THROW(Print().HorizPagebreaks().Add(XLS_MAXROW + 1), EXLSException);
  EXPECT_THROW(Print().VertPagebreaks().Add(-1), EXLSException);
  EXPECT_THROW(Print().VertPagebreaks().Items(1), EListError);

  // Breaks the sheet gains by another road are wrapped (and made manual);
  // a sheet cleared elsewhere leaves no view of a freed break.
  Sheet().Xc12Sheet()->RowBreaks().Add()->SetId(20);
  ASSERT_EQ(Print().HorizPagebreaks().Count(), 2);
  EXPECT_EQ(Print().HorizPagebreaks()[1]->Row(), 20);
  EXPECT_TRUE(Sheet().Xc12Sheet()->RowBreaks()[1]->Man());
  Sheet().Clear();
  EXPECT_EQ(Print().HorizPagebreaks().Count(), 0);
  EXPECT_EQ(Print().HorizPagebreaks().Find(10), nullptr);

  Print().HorizPagebreaks().Add(5);
  Print().VertPagebreaks().Add(5);
  Print().SetScalingFactor(50);
  Print().SetMarginTop(2);
  Print().HeaderFooter().SetOddHeader(u"&CTitle");
  Print().PrintArea(0, 0, 1, 1);
  Print().PrintTitles(-1, -1, 0, 0);
  Print().Clear();
  EXPECT_EQ(Print().HorizPagebreaks().Count(), 0);
  EXPECT_EQ(Print().VertPagebreaks().Count(), 0);
  EXPECT_EQ(Sheet().Xc12Sheet()->RowBreaks().Count(), 0);
  EXPECT_EQ(Print().ScalingFactor(), 100);
  EXPECT_DOUBLE_EQ(Print().MarginTop(), 0.75);
  EXPECT_EQ(Print().HeaderFooter().OddHeader(), u"");
  EXPECT_EQ(Stored(bnPrintArea), "<none>");
  EXPECT_EQ(Stored(bnPrintTitles), "<none>");
}

// ---- Files read by other programs ------------------------------------------------------------------------

const char16_t* const kHeader = u"&L&\"Arial,Bold\"&P&RReport";
const char16_t* const kFooter = u"&CPage &P of &N";

// Two sheets; the settings go on the second, whose name needs quoting.
void BuildPrintBook(TXLSSpreadsheet& ABook) {
  ABook[0]->SetName(u"Summary");
  TXLSWorksheet& ws = *ABook.Add();
  ws.SetName(u"O'Brien data");
  for (int32_t r = 0; r < 40; ++r)
    for (int32_t c = 0; c < 6; ++c) ws.SetAsFloat(c, r, r * 10 + c);
  TXLSPrintSettings& p = ws.PrintSettings();
  p.SetMarginLeft(1.0);
  p.SetMarginRight(0.5);
  p.SetMarginTopCm(2.54 * 1.25);
  p.SetMarginBottom(0.8);
  p.SetHeaderMargin(0.4);
  p.SetFooterMargin(0.35);
  p.SetOptions({psoGridlines, psoHorizCenter});  // landscape
  p.SetPaperSize(psA4);
  p.SetScalingFactor(85);
  p.SetFitWidth(2);
  p.SetFitHeight(3);
  p.HeaderFooter().SetOddHeader(kHeader);
  p.HeaderFooter().SetOddFooter(kFooter);
  p.PrintArea(0, 0, 3, 19);
  p.PrintTitles(0, 0, 0, 1);
  p.HorizPagebreaks().Add(10);
  p.HorizPagebreaks().Add(25);
  p.VertPagebreaks().Add(3);
}

// What openpyxl sees of the second sheet's print settings.
const char* const kOpenpyxlPrint = R"(
import io, sys, openpyxl
wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))
ws = wb.worksheets[1]
print('title', ws.title)
ps = ws.page_setup
print('setup', ps.orientation, ps.paperSize, ps.scale, ps.fitToWidth, ps.fitToHeight)
pm = ws.page_margins
print('margins', ' '.join('%.3f' % v for v in (pm.left, pm.right, pm.top, pm.bottom, pm.header, pm.footer)))
po = ws.print_options
print('options', bool(po.gridLines), bool(po.horizontalCentered), bool(po.verticalCentered), bool(po.headings))
h, f = ws.oddHeader, ws.oddFooter
print('header', h.left.font, h.left.text, h.right.text)
print('footer', f.center.text)
print('area', ws.print_area)
print('titles', ws.print_title_rows, ws.print_title_cols)
print('rowbreaks', [b.id for b in ws.row_breaks.brk])
print('colbreaks', [b.id for b in ws.col_breaks.brk])
print('first', wb.worksheets[0].print_area, wb.worksheets[0].print_title_rows)
import zipfile, xml.etree.ElementTree as ET
root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml'))
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
for d in root.findall('m:definedNames/m:definedName', ns):
    print('name', d.get('name'), d.get('localSheetId'), d.text)
)";

// The print areas and titles of an .xls file as xlrd reads them: name,
// scope, built-in flag and the 3-D areas (sheet, then xlrd's half-open rows
// and columns).
std::string XlrdPrintNames(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(R"(
import sys, xlrd
bk = xlrd.open_workbook(sys.argv[1])
for key in ('print_area', 'print_titles'):
    for n in sorted(bk.name_map.get(key, []), key=lambda n: n.scope):
        refs = [(r.shtxlo, r.rowxlo, r.rowxhi, r.colxlo, r.colxhi) for r in n.result.value]
        print(key, n.scope, n.builtin, refs)
)",
                                     {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// AFit: the fit to pages wide and high; ATitles: openpyxl's print title
// rows and columns; ANames: the defined names as the package holds them.
std::string PrintSettingsExpected(const std::string& AFit, const std::string& ATitles, const std::string& ANames) {
  return "title O'Brien data\n"
         "setup landscape 9 85 " + AFit + "\n"
         "margins 1.000 0.500 1.250 0.800 0.400 0.350\n"
         "options True True False False\n"
         "header Arial,Bold &P Report\n"
         "footer Page &P of &N\n"
         "area ['$A$1:$D$20']\n" +
         ATitles +
         "rowbreaks [10, 25]\n"
         "colbreaks [3]\n"
         "first None None\n" +
         ANames;
}

TEST(PrintSettingsFiles, XlsxAsOpenpyxlReadsIt) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_print_xlsx");
  {
    TXLSSpreadsheet book;
    BuildPrintBook(book);
    book.SaveToFile(PathToText(dir / "print.xlsx"));
  }
  const TCommandResult r = RunPython(kOpenpyxlPrint, {(dir / "print.xlsx").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // Whole columns and rows in their own form, the only one openpyxl takes
  // for titles.
  EXPECT_EQ(r.Output, PrintSettingsExpected("2 3", "titles $1:$2 $A:$A\n",
                                            "name _xlnm.Print_Area 1 'O''Brien data'!$A$1:$D$20\n"
                                            "name _xlnm.Print_Titles 1 'O''Brien data'!$A:$A,"
                                            "'O''Brien data'!$1:$2\n"));

  // And read back by this engine.
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(dir / "print.xlsx"));
  TXLSPrintSettings& p = again[1]->PrintSettings();
  int32_t c1, r1, c2, r2;
  ASSERT_TRUE(p.GetPrintArea(c1, r1, c2, r2));
  EXPECT_EQ((std::vector<int32_t>{c1, r1, c2, r2}), (std::vector<int32_t>{0, 0, 3, 19}));
  EXPECT_EQ(p.HeaderFooter().OddHeader(), kHeader);
  EXPECT_EQ(p.Options(), (TPrintSetupOptions{psoGridlines, psoHorizCenter}));
  ASSERT_EQ(p.HorizPagebreaks().Count(), 2);
  EXPECT_EQ(p.HorizPagebreaks()[1]->Row(), 25);
}

// A sheet without a page setup prints upright, and is written without one:
// an orientation of its own would make the paper size's default (letter)
// stand where a reader took its own default paper before. An orientation
// read or set is written back.
TEST(PrintSettingsFiles, ASheetWithoutPageSetupIsWrittenWithoutOne) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const std::filesystem::path dir = MakeTempDir("api_print_none");
  const TCommandResult made = RunPython(
      "import sys, xlsxwriter\n"
      "wb = xlsxwriter.Workbook(sys.argv[1])\n"
      "wb.add_worksheet().write(0, 0, 1)\n"
      "wb.add_worksheet().set_landscape()\n"
      "wb.close()\n",
      {(dir / "in.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(dir / "in.xlsx"));
  EXPECT_TRUE(book[0]->PrintSettings().Options().Contains(psoPortrait));
  EXPECT_FALSE(book[1]->PrintSettings().Options().Contains(psoPortrait));
  // Options set through the API that leave the sheet upright give it no
  // orientation either.
  TPrintSetupOptions options = book[0]->PrintSettings().Options();
  options.Include(psoNoColor);
  book[0]->PrintSettings().SetOptions(options);
  EXPECT_EQ(book[0]->Xc12Sheet()->PageSetup().Orientation(), x12oDefault);
  book.SaveToFile(PathToText(dir / "out.xlsx"));
  const TCommandResult setups = RunPython(
      "import re, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for n in ('xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml'):\n"
      "    print(n, re.findall(r'<pageSetup[^>]*>', z.read(n).decode()))\n",
      {(dir / "out.xlsx").string()});
  EXPECT_EQ(setups.Output,
            "xl/worksheets/sheet1.xml ['<pageSetup blackAndWhite=\"1\"/>']\n"
            "xl/worksheets/sheet2.xml ['<pageSetup orientation=\"landscape\"/>']\n");
  // A new book's sheet prints upright too, and keeps no orientation of its
  // own through the options until they turn it.
  TXLSSpreadsheet fresh;
  TXLSPrintSettings& print = fresh[0]->PrintSettings();
  EXPECT_TRUE(print.Options().Contains(psoPortrait));
  print.SetOptions({psoPortrait, psoGridlines});
  EXPECT_EQ(fresh[0]->Xc12Sheet()->PageSetup().Orientation(), x12oDefault);
  print.SetOptions({psoGridlines});
  EXPECT_EQ(fresh[0]->Xc12Sheet()->PageSetup().Orientation(), x12oLandscape);
  print.SetOptions({psoPortrait});
  EXPECT_EQ(fresh[0]->Xc12Sheet()->PageSetup().Orientation(), x12oPortrait);
}

TEST(PrintSettingsFiles, XlsAsXlrdAndLibreOfficeReadIt) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("api_print_xls");
  {
    TXLSSpreadsheet book;
    book.SetVersion(xvExcel97);
    BuildPrintBook(book);
    book.SaveToFile(PathToText(dir / "print.xls"), xvExcel97);
  }
  // xlrd: the built-in names, local to the second sheet, as 3-D areas.
  EXPECT_EQ(XlrdPrintNames(dir / "print.xls"),
            "print_area 1 1 [(1, 0, 20, 0, 4)]\n"
            "print_titles 1 1 [(1, 0, 65536, 0, 1), (1, 0, 2, 0, 256)]\n");

  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "print.xls").string()}, "xlsx", dir / "lo"));
  const TCommandResult r = RunPython(kOpenpyxlPrint, {(dir / "lo" / "print.xlsx").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // LibreOffice takes the fit to pages only when the sheet is in that mode,
  // which nothing here sets: the scale is what prints.
  EXPECT_EQ(r.Output, PrintSettingsExpected("1 1", "titles $1:$2 $A:$A\n",
                                            "name _xlnm.Print_Area 1 'O''Brien data'!$A$1:$D$20\n"
                                            "name _xlnm.Print_Titles 1 'O''Brien data'!$A:$A,'O''Brien data'!$1:$2\n"));
}

// A package of one sheet "Data" whose print area or titles (AName) are
// given by the text ADefinition.
std::string PrintNamePackage(const std::string& AName, const std::string& ADefinition) {
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml(OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"Data"}, "<definedNames><definedName name=\"" + AName +
                                                    "\" localSheetId=\"0\">" + ADefinition +
                                                    "</definedName></definedNames>")},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetData/></worksheet>"},
  });
}

// The text of the defined name AName in the workbook part of a package
// (apostrophes unescaped).
std::string DefinedNameText(const std::string& APackage, const std::string& AName) {
  const std::string book = ZipMember(APackage, "xl/workbook.xml");
  const size_t at = book.find("name=\"" + AName + "\"");
  const size_t begin = at == std::string::npos ? at : book.find('>', at);
  const size_t end = begin == std::string::npos ? begin : book.find("</definedName>", begin);
  if (end == std::string::npos) return "<none>";
  std::string text = book.substr(begin + 1, end - begin - 1);
  for (size_t q = text.find("&apos;"); q != std::string::npos; q = text.find("&apos;", q + 1))
    text.replace(q, 6, "'");
  return text;
}

// Print titles and areas read from a package, in the whole-line form and in
// the two-corner form older writers (this one among them) used: the print
// settings see the same columns and rows, and the package written again
// holds the whole-line form.
TEST(PrintSettingsFiles, WholeColumnsAndRowsAreReadInEitherFormAndWrittenWhole) {
  struct TCase {
    const char* Name;
    const char* Stored;
    const char* Written;
    std::vector<int32_t> Cols, Rows;  // GetPrintTitlesCols/Rows, or GetPrintArea (columns, then rows)
  };
  const TCase cases[] = {
      {"_xlnm.Print_Titles", "'Data'!$A:$B", "Data!$A:$B", {0, 1}, {}},
      {"_xlnm.Print_Titles", "Data!$A$1:$B$1048576", "Data!$A:$B", {0, 1}, {}},
      {"_xlnm.Print_Titles", "Data!$1:$3", "Data!$1:$3", {}, {0, 2}},
      {"_xlnm.Print_Titles", "'Data'!$A1:$XFD3", "Data!$1:$3", {}, {0, 2}},
      // Columns and rows together are no one area: neither getter answers.
      {"_xlnm.Print_Titles", "'Data'!$A:$A,'Data'!$1:$2", "Data!$A:$A,Data!$1:$2", {}, {}},
      {"_xlnm.Print_Titles", "Data!$A$1:$A$1048576,Data!$A$1:$XFD$2", "Data!$A:$A,Data!$1:$2", {}, {}},
      {"_xlnm.Print_Area", "Data!$B:$C", "Data!$B:$C", {1, 2}, {0, XLS_MAXROW}},
      {"_xlnm.Print_Area", "Data!$B$2:$C$4", "Data!$B$2:$C$4", {1, 2}, {1, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    TXLSSpreadsheet book;
    TMemoryStream in(PrintNamePackage(c.Name, c.Stored));
    book.LoadFromStream(in);
    TXLSPrintSettings& p = book[0]->PrintSettings();
    int32_t a = -1, b = -1, x = -1, y = -1;
    if (std::string(c.Name) == "_xlnm.Print_Area") {
      ASSERT_TRUE(p.GetPrintArea(a, x, b, y));
      EXPECT_EQ((std::vector<int32_t>{a, b}), c.Cols);
      EXPECT_EQ((std::vector<int32_t>{x, y}), c.Rows);
    } else {
      const std::vector<int32_t> cols = p.GetPrintTitlesCols(a, b) ? std::vector<int32_t>{a, b} : std::vector<int32_t>();
      const std::vector<int32_t> rows = p.GetPrintTitlesRows(x, y) ? std::vector<int32_t>{x, y} : std::vector<int32_t>();
      EXPECT_EQ(cols, c.Cols);
      EXPECT_EQ(rows, c.Rows);
    }
    TMemoryStream out;
    book.SaveToStream(out, xvExcel2007);
    EXPECT_EQ(DefinedNameText(std::string(out.Bytes()), c.Name), c.Written);
  }
}

// The titles of a LibreOffice-made .xls (tests/fixtures/names): columns A:B
// of "Report", one area over every row of the format, which the print
// settings take for columns only; column A and rows 1:3 of "Data", a union.
// Written as .xls they stay the areas of the original; written as .xlsx
// they are whole columns and rows, which openpyxl takes for titles and this
// engine reads back.
TEST(PrintSettingsFiles, TitlesOfA97FileGoToAPackageAsWholeColumnsAndRows) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "names" / "lo_names.xls";
  const std::filesystem::path dir = MakeTempDir("api_print_titles_97");
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(fixture));
    int32_t c1 = -1, c2 = -1, r1 = -1, r2 = -1;
    ASSERT_TRUE(book[0]->PrintSettings().GetPrintTitlesCols(c1, c2));
    EXPECT_EQ((std::pair{c1, c2}), (std::pair{0, 1}));
    EXPECT_FALSE(book[0]->PrintSettings().GetPrintTitlesRows(r1, r2)) << r1 << ".." << r2;
    book.SaveToFile(PathToText(dir / "titles.xls"), xvExcel97);
    book.SaveToFile(PathToText(dir / "titles.xlsx"), xvExcel2007);
  }
  const std::string original = XlrdPrintNames(fixture);
  ASSERT_NE(original.find("print_titles 1 1 [(1, 0, 65536, 0, 1), (1, 0, 3, 0, 256)]"), std::string::npos)
      << original;
  EXPECT_EQ(XlrdPrintNames(dir / "titles.xls"), original);

  const TCommandResult r = RunPython(R"(
import io, sys, openpyxl
wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))
for ws in wb.worksheets: print(ws.title, ws.print_title_rows, ws.print_title_cols)
)",
                                     {(dir / "titles.xlsx").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output, "Report None $A:$B\nData $1:$3 $A:$A\n");
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(dir / "titles.xlsx"));
  int32_t c1 = -1, c2 = -1;
  ASSERT_TRUE(again[0]->PrintSettings().GetPrintTitlesCols(c1, c2));
  EXPECT_EQ((std::pair{c1, c2}), (std::pair{0, 1}));
}

}  // namespace
}  // namespace xls
