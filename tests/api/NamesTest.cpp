// Defined names through the API: checked adds and renames with the error
// manager's reports, simple names and the cells they hit, names following
// inserted and deleted sheets, and names made here read back from the
// files the workbook writes by openpyxl (.xlsx) and xlrd (.xls).

#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "xlsx/WriteXLSXTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {
namespace {

using namespace test;

class TNames : public ::testing::Test {
protected:
  TNames() {
    Book.Errors().SetSaveToList(true);
    Book.Add();
    Book.Add();
  }
  TXLSNames& Names() { return Book.Names(); }
  int32_t LiveCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < Names().Count(); ++i) n += Names()[i]->Deleted() ? 0 : 1;
    return n;
  }
  std::vector<std::string> Recorded() { return TakeRecorded(Book); }
  TXLSSpreadsheet Book;
};

TEST_F(TNames, BadNamesAndDuplicatesAreReportedAndAddNothing) {
  ASSERT_NE(Names().Add(u"Price", u"Sheet1!$B$2", -1), nullptr);
  ASSERT_NE(Names().Add(u"Local", u"Sheet2!$A$1", 1), nullptr);
  ASSERT_EQ(Recorded(), std::vector<std::string>{});
  struct TCase {
    std::u16string Name;
    int32_t Local;
    std::string Report;
  };
  const std::u16string tooLong(256, u'n');
  const TCase cases[] = {
      {u"", -1, "E4031: Name text is empty"},
      {u"   ", 0, "E4031: Name text is empty"},
      // Texts a formula would read as a reference or a Boolean.
      {u"A1", -1, "E4034: Invalid name \"A1\""},
      {u"xfd1048576", -1, "E4034: Invalid name \"xfd1048576\""},
      {u"R1C1", -1, "E4034: Invalid name \"R1C1\""},
      {u"R", -1, "E4034: Invalid name \"R\""},
      {u"c", 1, "E4034: Invalid name \"c\""},
      {u"RC", -1, "E4034: Invalid name \"RC\""},
      {u"TRUE", -1, "E4034: Invalid name \"TRUE\""},
      // Blanks and characters no name holds.
      {u"my name", -1, "E4034: Invalid name \"my name\""},
      {u" Lead", -1, "E4034: Invalid name \" Lead\""},
      {u"1st", -1, "E4034: Invalid name \"1st\""},
      {u"a-b", -1, "E4034: Invalid name \"a-b\""},
      {u"Sheet1!X", -1, "E4034: Invalid name \"Sheet1!X\""},
      {u".dot", -1, "E4034: Invalid name \".dot\""},
      {tooLong, -1, "E4034: Invalid name \"" + std::string(256, 'n') + "\""},
      // Texts taken already: letter case does not count, and a sheet's
      // name never shares a workbook-level name's text.
      {u"PRICE", -1, "E4032: Name \"PRICE\" is already defined"},
      {u"price", 2, "E4032: Name \"price\" is already defined"},
      {u"local", 1, "E4032: Name \"local\" is already defined"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Names().Add(c.Name, u"Sheet1!$A$1", c.Local), nullptr) << U8(c.Name);
    EXPECT_EQ(Recorded(), std::vector<std::string>{c.Report}) << U8(c.Name);
    EXPECT_EQ(LiveCount(), 2) << U8(c.Name);
  }
  // Names that look close to references but are none are fine.
  for (const char16_t* ok : {u"A1B", u"XFDA1", u"_x", u"\\sum", u"R1C1x", u"Net.Total", u"Cost?", u"\u00e9t\u00e9"}) {
    EXPECT_NE(Names().Add(ok, u"Sheet1!$A$1", -1), nullptr) << U8(ok);
    EXPECT_EQ(Recorded(), std::vector<std::string>{}) << U8(ok);
  }
  // An unknown sheet, and a definition that does not compile.
  EXPECT_EQ(Names().Add(u"X1x", u"Sheet1!$A$1", u"Nowhere"), nullptr);
  EXPECT_EQ(Names().Add(u"X2x", u"Nowhere", 1, 1), nullptr);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"E4016: Unknown sheet name \"Nowhere\"",
                                                   "E4016: Unknown sheet name \"Nowhere\""}));
  EXPECT_EQ(Names().Add(u"Broken", u"Nowhere!$A$1", -1), nullptr);
  EXPECT_EQ(Names().Add(u"Empty", u"", -1), nullptr);
  const std::vector<std::string> reports = Recorded();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), "E4011: Invalid sheet name");
  EXPECT_EQ(Names().Find(u"Broken"), nullptr);
  EXPECT_EQ(Names().Find(u"Empty"), nullptr);
  EXPECT_EQ(LiveCount(), 10);
}

TEST_F(TNames, WithoutAHandlerTheReportRaisesAndNothingIsAdded) {
  Book.Errors().SetSaveToList(false);
  EXPECT_EQ(MessageOf<EXLSErrorReport>([&] { Names().Add(u"B2", u"Sheet1!$A$1", -1); }), "E4034: Invalid name \"B2\"");
  EXPECT_THROW(Names().Add(u"Bad", u"Nowhere!$A$1", -1), EXLSException);
  EXPECT_EQ(LiveCount(), 0);
  // The slot of the failed add is taken by the next one.
  ASSERT_NE(Names().Add(u"Good", u"Sheet1!$A$1", -1), nullptr);
  EXPECT_EQ(Names().Count(), 1);
}

TEST_F(TNames, SheetLevelNamesShareTextsAcrossSheetsOnly) {
  ASSERT_NE(Names().Add(u"Here", u"Sheet1!$A$1", u"sheet2"), nullptr);
  ASSERT_NE(Names().Add(u"Here", u"Sheet1!$A$2", 2), nullptr);
  EXPECT_EQ(Recorded(), std::vector<std::string>{});
  EXPECT_EQ(Names().Find(u"Here"), nullptr);  // Find sees workbook-level names only
  EXPECT_EQ(Names().Add(u"HERE", u"Sheet1!$A$3", 1), nullptr);
  EXPECT_EQ(Recorded(), std::vector<std::string>{"E4032: Name \"HERE\" is already defined"});
  // A workbook-level name of that text may come later.
  EXPECT_NE(Names().Add(u"Here", u"Sheet1!$A$4", -1), nullptr);
  EXPECT_EQ(Names().Find(u"here")->Definition(), u"Sheet1!$A$4");
}

TEST_F(TNames, RenamingChecksTheNewText) {
  TXLSName* a = Names().Add(u"Alpha", u"Sheet1!$A$1", -1);
  TXLSName* b = Names().Add(u"Beta", u"Sheet1!$A$2", -1);
  ASSERT_TRUE(a && b);
  const std::pair<const char16_t*, const char*> refused[] = {
      {u"Alpha", "E4032: Name \"Alpha\" is already defined"},  // its own text
      {u"BETA", "E4032: Name \"BETA\" is already defined"},
      {u"B3", "E4034: Invalid name \"B3\""},
      {u"", "E4031: Name text is empty"},
  };
  for (const auto& [text, report] : refused) {
    a->SetName(text);
    EXPECT_EQ(Recorded(), std::vector<std::string>{report}) << U8(text);
    EXPECT_EQ(a->Name(), u"Alpha");
  }
  a->SetName(u"Gamma");
  EXPECT_EQ(Recorded(), std::vector<std::string>{});
  EXPECT_EQ(Names().Find(u"gamma"), a);
  EXPECT_EQ(Names().Find(u"Alpha"), nullptr);
  // A text like a built-in name's stays a text when renaming.
  a->SetName(u"_xlnm.Print_Area");
  EXPECT_EQ(a->BuiltIn(), bnNone);
  EXPECT_EQ(a->Name(), u"_xlnm.Print_Area");
}

TEST_F(TNames, SimpleNamesKnowTheirCellsAndAreas) {
  struct TCase {
    const char16_t* Definition;
    TXc12SimpleNameType Kind;
    const char16_t* Text;
  };
  const TCase cases[] = {
      {u"Sheet2!$B$2", xsntRef, u"Sheet2!$B$2"},
      {u"Sheet1!$B$2:$D$4", xsntArea, u"Sheet1!$B$2:$D$4"},
      {u"sheet3!B$2", xsntRef, u"Sheet3!B$2"},
      {u"SUM(Sheet1!$A$1:$A$3)*2", xsntNone, u"SUM(Sheet1!$A$1:$A$3)*2"},
      {u"Sheet1!$A$1,Sheet1!$C$3", xsntNone, u"Sheet1!$A$1,Sheet1!$C$3"},
      {u"42", xsntNone, u"42"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    TXLSName* name = Names().Add(u"N" + U16(std::to_string(n++)) + u"x", c.Definition, -1);
    ASSERT_NE(name, nullptr) << U8(c.Definition);
    EXPECT_EQ(name->SimpleName(), c.Kind) << U8(c.Definition);
    EXPECT_EQ(U8(name->Definition()), U8(c.Text));
    EXPECT_EQ(name->Area() != nullptr, c.Kind != xsntNone);
  }
  const TXLSName& cell = *Names()[0];
  EXPECT_TRUE(cell.Hit(1, 1, 1));
  EXPECT_FALSE(cell.Hit(1, 2, 1));
  EXPECT_FALSE(cell.Hit(0, 1, 1));
  const TXLSName& area = *Names()[1];
  EXPECT_TRUE(area.Hit(0, 2, 3));
  EXPECT_TRUE(area.Hit(0, 1, 1));
  EXPECT_FALSE(area.Hit(0, 4, 3));
  EXPECT_FALSE(area.Hit(1, 2, 3));
  EXPECT_FALSE(Names()[3]->Hit(0, 0, 0));  // a formula hits nothing
  // The list answers the first name in its order.
  EXPECT_EQ(Names().Hit(0, 3, 3), Names()[1]);
  EXPECT_EQ(Names().Hit(2, 1, 1), Names()[2]);
  EXPECT_EQ(Names().Hit(2, 1, 0), nullptr);
  // Cells are reached through them.
  Book.SetNameAsFloat(u"N0x", 7.5);
  EXPECT_EQ(Book[1]->AsFloat(1, 1), 7.5);
}

TEST_F(TNames, CellAndAreaAddsQuoteTheSheetName) {
  Book[1]->SetName(u"O'Brien");
  Book[2]->SetName(u"My Data");
  TXLSName* cell = Names().Add(u"Cell", u"O'Brien", 2, 4);
  TXLSName* area = Names().Add(u"Block", u"my data", 0, 0, 3, 19);
  TXLSName* plain = Names().Add(u"Plain", u"Sheet1", 1, 1);
  ASSERT_TRUE(cell && area && plain) << ::testing::PrintToString(Recorded());
  EXPECT_EQ(U8(cell->Definition()), "'O''Brien'!$C$5");
  EXPECT_EQ(U8(area->Definition()), "'My Data'!$A$1:$D$20");
  EXPECT_EQ(U8(plain->Definition()), "Sheet1!$B$2");
  EXPECT_EQ(cell->LocalSheetId(), -1);
  EXPECT_EQ(cell->SimpleArea().SheetIndex, 1);
  EXPECT_EQ(area->SimpleArea().SheetIndex, 2);
  // Cells outside the sheet are no reference.
  EXPECT_EQ(Names().Add(u"Far", u"Sheet1", -1, 0), nullptr);
  EXPECT_EQ(Names().Add(u"Far", u"Sheet1", 0, 0, 16384, 0), nullptr);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"E4010: Invalid cell reference", "E4010: Invalid cell reference"}));
}

TEST_F(TNames, ListsOfNames) {
  Names().Add(u"Total", u"Sheet1!$A$1:$A$3", -1);
  Names().Add(u"Mine", u"Sheet1!$B$1", 1);
  Names().Add(u"Rate", u"0.5*2", -1);
  Names().Add(u"_xlnm.Print_Area", u"Sheet3!$A$1:$C$9", 2);
  TStringList all;
  Names().DumpNames(all);
  ASSERT_EQ(all.Count(), 4);
  EXPECT_EQ(U8(all.Strings(0)), "\"Total\",\"Sheet1!$A$1:$A$3\",\"Workbook\"");
  EXPECT_EQ(U8(all.Strings(1)), "\"Mine\",\"Sheet1!$B$1\",\"Sheet2\"");
  EXPECT_EQ(U8(all.Strings(2)), "\"Rate\",\"0.5*2\",\"Workbook\"");
  EXPECT_EQ(U8(all.Strings(3)), "\"_xlnm.Print_Area\",\"Sheet3!$A$1:$C$9\",\"Sheet3\"");
  TStringList ofSheet1;
  Names().ToStrings(0, ofSheet1, true);
  ASSERT_EQ(ofSheet1.Count(), 2);
  EXPECT_EQ(U8(ofSheet1.Strings(0)), "Total");
  EXPECT_EQ(ofSheet1.Objects(1), reinterpret_cast<intptr_t>(Names()[2]));
  TStringList ofSheet2;
  Names().ToStrings(1, ofSheet2, false);
  ASSERT_EQ(ofSheet2.Count(), 3);
  EXPECT_EQ(U8(ofSheet2.Strings(1)), "Mine");
  EXPECT_EQ(ofSheet2.Objects(1), 0);
}

TEST_F(TNames, DeletingASheetDeletesItsNamesAndMovesTheOthers) {
  TXLSName* ofSheet2 = Names().Add(u"OfSheet2", u"Sheet1!$A$1", 1);
  TXLSName* ofSheet3 = Names().Add(u"OfSheet3", u"Sheet1!$A$2", 2);
  TXLSName* onSheet2 = Names().Add(u"OnSheet2", u"Sheet2!$B$2:$C$3", -1);
  TXLSName* onSheet3 = Names().Add(u"OnSheet3", u"Sheet3!$D$4", -1);
  TXLSName* formula = Names().Add(u"Formula", u"SUM(Sheet3!$A$1:$A$2)+Sheet1!$A$1", -1);
  TXLSName* lost = Names().Add(u"Lost", u"Sheet2!$A$1+1", -1);
  ASSERT_TRUE(ofSheet2 && ofSheet3 && onSheet2 && onSheet3 && formula && lost);
  Book.Delete(1, 1);
  EXPECT_TRUE(ofSheet2->Deleted());
  EXPECT_EQ(ofSheet3->LocalSheetId(), 1);
  EXPECT_EQ(onSheet2->SimpleName(), xsntError);
  EXPECT_EQ(U8(onSheet2->Definition()), "#REF!");
  EXPECT_EQ(onSheet2->Area()->SheetIndex, -1);
  EXPECT_EQ(onSheet3->LocalSheetId(), -1);
  EXPECT_EQ(onSheet3->SimpleArea().SheetIndex, 1);
  EXPECT_EQ(U8(onSheet3->Definition()), "Sheet3!$D$4");
  EXPECT_EQ(U8(formula->Definition()), "SUM(Sheet3!$A$1:$A$2)+Sheet1!$A$1");
  EXPECT_EQ(U8(lost->Definition()), "#REF!+1");
  // Nothing is found under the deleted name's text any more.
  TStringList lines;
  Names().ToStrings(1, lines, false);
  EXPECT_EQ(lines.Count(), 5);
  EXPECT_EQ(Names().Add(u"OfSheet2", u"Sheet1!$A$1", 1), ofSheet2);  // its slot is taken again
}

TEST_F(TNames, InsertingSheetsMovesTheNames) {
  TXLSName* onSheet1 = Names().Add(u"OnSheet1", u"Sheet1!$A$1", -1);
  TXLSName* ofSheet1 = Names().Add(u"OfSheet1", u"Sheet2!$A$1", 0);
  TXLSName* formula = Names().Add(u"Formula", u"Sheet1!$A$1*2", -1);
  ASSERT_TRUE(onSheet1 && ofSheet1 && formula);
  Book.Insert(0, 2);
  EXPECT_EQ(onSheet1->SimpleArea().SheetIndex, 2);
  EXPECT_EQ(U8(onSheet1->Definition()), "Sheet1!$A$1");
  EXPECT_EQ(ofSheet1->LocalSheetId(), 2);
  EXPECT_EQ(ofSheet1->SimpleArea().SheetIndex, 3);
  EXPECT_EQ(formula->LocalSheetId(), -1);
  EXPECT_EQ(U8(formula->Definition()), "Sheet1!$A$1*2");
  Book[2]->SetAsFloat(0, 0, 4);
  EXPECT_EQ(Book.GetNameAsFloat(u"OnSheet1"), 4);
}

// ---- Oracles ----------------------------------------------------------------------------------------

// The names of a package as openpyxl reads them: "name|scope|definition|hidden"
// per name, the scope a sheet's title or "Workbook".
std::string OpenpyxlNames(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "out = []\n"
      "dn = wb.defined_names\n"
      "if hasattr(dn, 'definedName'):\n"
      "    for d in dn.definedName:\n"
      "        scope = 'Workbook' if d.localSheetId is None else wb.sheetnames[int(d.localSheetId)]\n"
      "        out.append((d.name, scope, d.attr_text, bool(d.hidden)))\n"
      "else:\n"
      "    for n, d in dn.items(): out.append((n, 'Workbook', d.attr_text, bool(d.hidden)))\n"
      "    for ws in wb.worksheets:\n"
      "        for n, d in ws.defined_names.items(): out.append((n, ws.title, d.attr_text, bool(d.hidden)))\n"
      "for o in sorted(out): print('%s|%s|%s|%s' % o)\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// The names of an .xls file as xlrd reads them: "name|scope|hidden|text"
// with the scope -1 for the workbook, else the sheet's position, and the
// text xlrd makes of the definition; a reference adds its sheet, rows and
// columns (xlrd's half-open bounds).
std::string XlrdNames(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import sys, xlrd\n"
      "bk = xlrd.open_workbook(sys.argv[1])\n"
      "out = []\n"
      "for n in bk.name_obj_list:\n"
      "    res = n.result\n"
      "    text = res.text if res is not None else None\n"
      "    if res is not None and res.kind == xlrd.oREF:\n"
      "        text += ' ' + ';'.join('%d-%d:%d-%d:%d-%d' % tuple(v.coords) for v in res.value)\n"
      "    out.append('%s|%d|%d|%s' % (n.name, n.scope, n.hidden, text))\n"
      "assert set(bk.name_map) == set(n.name.lower() for n in bk.name_obj_list)\n"
      "for o in sorted(out): print(o)\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// The names every oracle test defines: workbook-level and sheet-level,
// through a sheet named O'Brien, a formula and a hidden name.
void AddOracleNames(TXLSSpreadsheet& ABook) {
  while (ABook.Count() < 3) ABook.Add();
  ABook[0]->SetName(u"Data");
  ABook[1]->SetName(u"O'Brien");
  ABook[2]->SetName(u"Third");
  for (int32_t r = 0; r < 3; ++r) ABook[0]->SetAsFloat(0, r, r + 1);
  TXLSNames& names = ABook.Names();
  ASSERT_NE(names.Add(u"Total", u"Data", 0, 0, 0, 2), nullptr);
  ASSERT_NE(names.Add(u"Cell", u"O'Brien", 2, 4), nullptr);
  ASSERT_NE(names.Add(u"Local", u"Data!$B$2", u"O'Brien"), nullptr);
  ASSERT_NE(names.Add(u"Rate", u"SUM(Data!$A$1:$A$3)*2", -1), nullptr);
  TXLSName* secret = names.Add(u"Secret", u"Third!$A$1:$B$2", -1);
  ASSERT_NE(secret, nullptr);
  secret->SetHidden(true);
}

class TNamesFiles : public TNames {
protected:
  void SetUp() override { Dir = MakeTempDir("api_names"); }
  std::filesystem::path Dir;
};

TEST_F(TNamesFiles, NamesMadeHereAreReadByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  AddOracleNames(Book);
  const std::filesystem::path out = Dir / "names.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_EQ(OpenpyxlNames(out),
            "Cell|Workbook|'O''Brien'!$C$5|False\n"
            "Local|O'Brien|Data!$B$2|False\n"
            "Rate|Workbook|SUM(Data!$A$1:$A$3)*2|False\n"
            "Secret|Workbook|Third!$A$1:$B$2|True\n"
            "Total|Workbook|Data!$A$1:$A$3|False\n");
  // And by this workbook again, as simple names.
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  TXLSName* cell = again.Names().Find(u"Cell");
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->SimpleName(), xsntRef);
  EXPECT_EQ(again.GetNameAsFloat(u"Total"), 1);
  EXPECT_EQ(again.Names().Find(u"Rate")->SimpleName(), xsntNone);
}

TEST_F(TNamesFiles, NamesOfA97WorkbookAreReadByXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  Book.SetVersion(xvExcel97);
  ASSERT_EQ(Book.Version(), xvExcel97);
  AddOracleNames(Book);
  const std::filesystem::path out = Dir / "names.xls";
  Book.SaveToFile(PathToText(out), xvExcel97);
  EXPECT_EQ(XlrdNames(out),
            "Cell|-1|0|'O''Brien'!$C$5 1-2:4-5:2-3\n"
            "Local|1|0|Data!$B$2 0-1:1-2:1-2\n"
            "Rate|-1|0|SUM(Data!$A$1:$A$3)*2.0\n"  // xlrd writes every number as a float
            "Secret|-1|1|Third!$A$1:$B$2 2-3:0-2:0-2\n"
            "Total|-1|0|Data!$A$1:$A$3 0-1:0-3:0-1\n");
}

// The LibreOffice-made .xls of tests/fixtures/names: Double is
// Report!$F$1*2, a formula that starts with a reference; Cell is
// Report!$F$1 alone; Pair a union of two references in parentheses. Only Cell is a simple
// name: the others are calculated, and written to both formats, whole.
TEST_F(TNamesFiles, A97NameIsSimpleOnlyWhenItIsOneReferenceAlone) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path fixture = SourceDir() / "tests" / "fixtures" / "names" / "lo_names.xls";
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(fixture));
  const struct {
    const char16_t* Name;
    TXc12SimpleNameType Kind;
    const char16_t* Definition;
  } kinds[] = {
      {u"Cell", xsntRef, u"Report!$F$1"},
      {u"Double", xsntNone, u"Report!$F$1*2"},
      {u"Pair", xsntNone, u"(Report!$F$1,Data!$A$1)"},  // the file holds the parentheses
  };
  for (const auto& k : kinds) {
    const TXLSName* name = book.Names().Find(k.Name);
    ASSERT_NE(name, nullptr) << U8(k.Name);
    EXPECT_EQ(name->SimpleName(), k.Kind) << U8(k.Name);
    EXPECT_EQ(U8(name->Definition()), U8(k.Definition));
  }
  EXPECT_FALSE(book.GetNameIsSimpeName(u"Double"));
  EXPECT_DOUBLE_EQ(book.GetNameAsFloat(u"Cell"), 0.2);
  TXLSWorksheet& report = *book[0];
  report.SetAsFormula(1, 0, u"Double*10");
  book.Calculate();
  EXPECT_DOUBLE_EQ(report.AsFloat(0, 0), 0.4);  // =Double
  EXPECT_DOUBLE_EQ(report.AsFloat(1, 0), 4);

  // Written as .xls, xlrd reads every definition as in the original.
  book.SaveToFile(PathToText(Dir / "names.xls"), xvExcel97);
  EXPECT_EQ(XlrdNames(Dir / "names.xls"), XlrdNames(fixture));
  // Written as .xlsx, openpyxl reads the formulas whole, and so does this
  // engine, which calculates the same values from them.
  book.SaveToFile(PathToText(Dir / "names.xlsx"), xvExcel2007);
  std::string user;
  for (const std::string& line : SplitLines(OpenpyxlNames(Dir / "names.xlsx")))
    if (line.rfind("_xlnm.", 0) != 0) user += line + "\n";
  EXPECT_EQ(user,
            "Cell|Workbook|Report!$F$1|False\n"
            "Double|Workbook|Report!$F$1*2|False\n"
            "Pair|Workbook|(Report!$F$1,Data!$A$1)|False\n");
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(Dir / "names.xlsx"));
  again.Calculate();
  EXPECT_DOUBLE_EQ(again[0]->AsFloat(0, 0), 0.4);
  EXPECT_DOUBLE_EQ(again[0]->AsFloat(1, 0), 4);
}

// A package whose name Prices refers to a name of another workbook,
// [1]!rangename, with the cached values of that workbook in its external
// link; the cells use the name, the external name and an external cell.
std::string ExternalNamesPackage() {
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml(OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/externalLinks/externalLink1.xml", "spreadsheetml.externalLink+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                              {"rId2", "externalLink", "externalLinks/externalLink1.xml"}})},
      {"xl/workbook.xml",
       WorkbookXml({"Sales"}, "<externalReferences><externalReference r:id=\"rId2\"/></externalReferences>"
                              "<definedNames><definedName name=\"Prices\">[1]!rangename</definedName></definedNames>")},
      {"xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs +
           "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>SUM(Prices)</f><v>60</v></c>"
           "<c r=\"B1\"><f>SUM([1]!rangename)</f><v>60</v></c><c r=\"C1\"><f>[1]Prices!$B$2</f><v>20</v></c>"
           "</row></sheetData></worksheet>"},
      {"xl/externalLinks/externalLink1.xml",
       kHead + "<externalLink xmlns=\"" + kMainNs + "\"><externalBook xmlns:r=\"" + kRelNs +
           "\" r:id=\"rId1\"><sheetNames><sheetName val=\"Prices\"/></sheetNames><definedNames>"
           "<definedName name=\"rangename\" refersTo=\"=Prices!$B$1:$B$3\"/>"
           "<definedName name=\"first\" refersTo=\"=Prices!$B$1\" sheetId=\"0\"/></definedNames>"
           "<sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"B1\"><v>10</v></cell></row>"
           "<row r=\"2\"><cell r=\"B2\"><v>20</v></cell></row><row r=\"3\"><cell r=\"B3\"><v>30</v></cell></row>"
           "</sheetData></sheetDataSet></externalBook></externalLink>"},
      {"xl/externalLinks/_rels/externalLink1.xml.rels",
       RelsXml({{"rId1", "externalLinkPath", "prices.xlsx", "External"}})},
  });
}

// What openpyxl reads of the formulas and the external links.
std::string OpenpyxlExternals(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import sys, warnings, openpyxl\n"
      "warnings.simplefilter('ignore')\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for row in wb.worksheets[0].iter_rows():\n"
      "    for c in row: print('cell', c.coordinate, c.value)\n"
      "for link in wb._external_links:\n"
      "    b = link.externalBook\n"
      "    print('file', link.file_link.Target, link.file_link.TargetMode)\n"
      "    print('sheets', b.sheetNames.sheetName)\n"
      "    for d in b.definedNames: print('xname', d.name, d.refersTo, d.sheetId)\n"
      "    for sd in b.sheetDataSet.sheetData:\n"
      "        print('data', sd.sheetId, sd.refreshError, [(c.r, c.t, c.v) for r in sd.row for c in r.cell])\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST_F(TNamesFiles, ExternalNamesAndLinksAreSavedAsRead) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path original = Dir / "external.xlsx";
  WriteFileBytes(original, ExternalNamesPackage());
  Book.LoadFromFile(PathToText(original));
  // The formula keeps the text of the name; no name of this workbook is
  // made up for it.
  EXPECT_EQ(LiveCount(), 1);
  EXPECT_EQ(U8(Names().Find(u"Prices")->Content()), "[1]!rangename");
  EXPECT_EQ(Names().Find(u"rangename"), nullptr);
  const std::filesystem::path saved = Dir / "saved.xlsx";
  Book.SaveToFile(PathToText(saved), xvExcel2007);
  EXPECT_EQ(OpenpyxlNames(saved), "Prices|Workbook|[1]!rangename|False\n");
  const std::string expected = OpenpyxlExternals(original);
  ASSERT_NE(expected.find("xname first =Prices!$B$1 0\n"), std::string::npos) << expected;
  EXPECT_EQ(OpenpyxlExternals(saved), expected);

  // Typed in, an external name is refused: this workbook has nothing to
  // refer to it by.
  EXPECT_EQ(MessageOf<EXLSException>([&] {
              TXLSSpreadsheet typed;
              typed.LoadFromFile(PathToText(original));
              typed[0]->SetAsFormula(3, 0, u"SUM([1]!rangename)");
            }),
            "E4019: Unknown name \"[1]!rangename\"");

  // LibreOffice shows the same values in both (no error where the values
  // were).
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({original.string(), saved.string()}, "csv", Dir / "lo"));
  const std::string shown = ReadFileBytes(Dir / "lo" / "external.csv");
  EXPECT_EQ(shown, "60,60,20\n");
  EXPECT_EQ(ReadFileBytes(Dir / "lo" / "saved.csv"), shown);
}

TEST_F(TNamesFiles, NamesFollowSheetsInsertedAndDeletedIntoTheFile) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  AddOracleNames(Book);
  Book.Insert(0, 1);  // "Sheet4" before Data
  Book.Delete(2, 1);  // O'Brien: its own name goes, names on it become #REF!
  ASSERT_EQ(Book.Count(), 3);
  const std::filesystem::path out = Dir / "moved.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_EQ(OpenpyxlNames(out),
            "Cell|Workbook|#REF!|False\n"
            "Rate|Workbook|SUM(Data!$A$1:$A$3)*2|False\n"
            "Secret|Workbook|Third!$A$1:$B$2|True\n"
            "Total|Workbook|Data!$A$1:$A$3|False\n");
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  EXPECT_EQ(again.GetNameAsFloat(u"Total"), 1);
  EXPECT_EQ(again.Names().Find(u"Secret")->SimpleArea().SheetIndex, 2);
}

}  // namespace
}  // namespace xls
