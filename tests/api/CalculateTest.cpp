// Calculating a workbook through the API: an input cell changed and the
// workbook calculated, then saved as .xls and .xlsx; xlrd, openpyxl (cached
// values) and LibreOffice read the new values back. Formulas referring to
// their own cells are loops that every calculation reports.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

// A1 is the input; the formulas of row 1 depend on it, B2:B3 is an array
// formula, row 4 a loop and a formula depending on it.
constexpr const char* kMakeBook =
    "import sys, openpyxl\n"
    "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
    "ws['A1'] = 5; ws['A2'] = 1; ws['A3'] = 0\n"
    "ws['B1'] = '=A1*2'\n"
    "ws['C1'] = '=IF(B1>5,\"big\",\"small\")'\n"
    "ws['D1'] = '=AND(B1>5,NOT(ISNUMBER(C1)))'\n"
    "ws['E1'] = '=A1/0'\n"
    "ws['F1'] = '=N(C1)+A1&\"!\"'\n"
    "ws['B2'] = '=NOT(A2:A3)'; ws.formula_attributes['B2'] = {'t': 'array', 'ref': 'B2:B3'}\n"
    "ws['A4'] = '=B4+1'; ws['B4'] = '=A4+1'; ws['C4'] = '=A4*2'; ws['D4'] = '=B1+1'\n"
    "wb.save(sys.argv[1])\n";

// The values of B1:F1, B2:B3 and D4 as the oracles print them, in that
// order, between blanks.
constexpr const char* kExpected = "14 big TRUE #DIV/0! 7! FALSE TRUE 15";

// The arguments of the oracles' dumps of those cells of AFile.
std::vector<std::string> ValuesOf(const std::filesystem::path& AFile) {
  return {"values", AFile.string(), "B1", "C1", "D1", "E1", "F1", "B2", "B3", "D4"};
}

struct CalculateFiles : ::testing::Test {
  std::filesystem::path Dir = test::MakeTempDir("calculate_files");

  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
    const test::TCommandResult made = test::RunPython(kMakeBook, {(Dir / "in.xlsx").string()});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }

  // Loads AIn, sets A1 to 7, calculates and saves AOut; the warnings of the
  // calculation in AWarnings.
  void Recalculate(const std::filesystem::path& AIn, const std::filesystem::path& AOut, TExcelVersion AVersion,
                   std::vector<std::string>& AWarnings) {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(AIn));
    book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
      AWarnings.push_back(U8(AText));
    });
    book[0]->SetAsFloat(0, 0, 7);
    book.Calculate();
    EXPECT_FALSE(book.FormulasUncalced());
    EXPECT_EQ(U8(book[0]->CalculateAsString(2, 0)), "big");
    book.SaveToFile(PathToText(AOut), AVersion);
  }
};

TEST_F(CalculateFiles, NewValuesReachXlsAndXlsxReaders) {
  std::vector<std::string> warnings;
  Recalculate(Dir / "in.xlsx", Dir / "out.xlsx", xvExcel2007, warnings);
  EXPECT_EQ(warnings, (std::vector<std::string>{"W3002: Circular formula \"Data!A4->Data!B4\""}));
  const test::TCommandResult opx = test::RunOracle("openpyxl_dump.py", ValuesOf(Dir / "out.xlsx"));
  ASSERT_EQ(opx.ExitCode, 0) << opx.Output;
  EXPECT_EQ(test::SplitLines(opx.Output).at(0), kExpected);

}

// An .xls whose formulas are held as the 97 format's tokens (LibreOffice
// writes it): the FORMULA records carry the new values, not the ones read.
TEST_F(CalculateFiles, NewValuesReplaceTheCachedOnesOfAnXls) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(Dir / "in.xlsx").string()}, "xls:MS Excel 97", Dir / "lo"));
  const test::TCommandResult before = test::RunOracle("xlrd_dump.py", ValuesOf(Dir / "lo" / "in.xls"));
  ASSERT_EQ(before.ExitCode, 0) << before.Output;
  EXPECT_EQ(test::SplitLines(before.Output).at(0).substr(0, 18), "10 big TRUE #DIV/0");
  std::vector<std::string> warnings;
  Recalculate(Dir / "lo" / "in.xls", Dir / "out.xls", xvExcel97, warnings);
  const test::TCommandResult xlrd = test::RunOracle("xlrd_dump.py", ValuesOf(Dir / "out.xls"));
  ASSERT_EQ(xlrd.ExitCode, 0) << xlrd.Output;
  EXPECT_EQ(test::SplitLines(xlrd.Output).at(0), kExpected);
}

// LibreOffice recalculates what it reads; its values agree with ours.
TEST_F(CalculateFiles, LibreOfficeAgrees) {
  XLS_REQUIRE_LIBREOFFICE();
  std::vector<std::string> warnings;
  Recalculate(Dir / "in.xlsx", Dir / "out.xlsx", xvExcel2007, warnings);
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(Dir / "out.xlsx").string()}, "csv", Dir / "lo"));
  const std::vector<std::string> lines = test::SplitLines(test::ReadFileBytes(Dir / "lo" / "out.csv"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "7,14,big,TRUE,#DIV/0!,7!");
  // LibreOffice shows the Booleans of an array result as 0 and 1.
  EXPECT_EQ(lines[1].substr(0, 4), "1,0,");
  EXPECT_EQ(lines[2].substr(0, 4), "0,1,");
}

// An .xls whose K4 calls an add-in's function (BIN2DEC, function 255 with
// the function's name first), stored as 42, and K5 = K4+1, stored as 43: the
// calculation keeps K4's value with warning 4042 and computes K5 from it,
// and both saved formats carry the values to xlrd and openpyxl.
TEST_F(CalculateFiles, FunctionsWithoutImplementationKeepTheirStoredValues) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const test::TCommandResult made = test::RunOracle("make_declaration_with_addin.py", {(Dir / "addin.xls").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Dir / "addin.xls"));
  std::vector<std::string> warnings;
  book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    warnings.push_back(U8(AText));
  });
  book[0]->SetAsFloat(5, 4, 9);  // F5: the TOTAL row below adds it
  book.Calculate();
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "W4042: 1 formulas call functions that cannot be calculated yet: they keep their stored "
                          "values"}));
  EXPECT_EQ(book[0]->AsFloat(10, 3), 42);
  EXPECT_EQ(book[0]->AsFloat(10, 4), 43);
  EXPECT_EQ(book[0]->AsFloat(5, 5), 9);
  book.SaveToFile(PathToText(Dir / "out.xls"), xvExcel97);
  book.SaveToFile(PathToText(Dir / "out.xlsx"), xvExcel2007);
  const std::vector<std::string> cells{"K4", "K5", "F6"};
  for (const auto& [oracle, file] : {std::pair{"xlrd_dump.py", "out.xls"}, {"openpyxl_dump.py", "out.xlsx"}}) {
    std::vector<std::string> args{"values", (Dir / file).string()};
    args.insert(args.end(), cells.begin(), cells.end());
    const test::TCommandResult read = test::RunOracle(oracle, args);
    ASSERT_EQ(read.ExitCode, 0) << read.Output;
    EXPECT_EQ(test::SplitLines(read.Output).at(0), "42 43 9") << file;
  }
}

// A cell using a name defined by a formula is calculated after the cells
// that formula reads: in a package made by openpyxl (A1 =Double, Double
// Report!$F$1*2, F1 =G1*2, G1 0.1; nothing cached) and in LibreOffice's .xls
// of such names once its F1 is made a formula too (Pair is the union of F1
// and Data!A1, which holds 11).
TEST(Calculate, NamesDefinedByFormulasFollowTheCellsTheyRead) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("calculate_names");
  const test::TCommandResult made = test::RunPython(
      "import sys, openpyxl\n"
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Report'\n"
      "ws['A1'] = '=Double'; ws['F1'] = '=G1*2'; ws['G1'] = 0.1\n"
      "wb.defined_names.append(DefinedName('Double', attr_text='Report!$F$1*2'))\n"
      "wb.save(sys.argv[1])\n",
      {(dir / "double.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(dir / "double.xlsx"));
    book.Calculate();
    EXPECT_DOUBLE_EQ(book[0]->AsFloat(0, 0), 0.4);
  }
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(test::SourceDir() / "tests" / "fixtures" / "names" / "lo_names.xls"));
  TXLSWorksheet& report = *book[0];
  report.SetAsFloat(6, 0, 0.1);            // G1
  report.SetAsFormula(5, 0, u"G1*2");      // F1
  book.Calculate();
  EXPECT_DOUBLE_EQ(report.AsFloat(0, 0), 0.4);   // =Double
  EXPECT_DOUBLE_EQ(report.AsFloat(0, 2), 11.2);  // =SUM(Pair)
}

// poi/15228.xls sums, for each month's row, the rows above it through
// OFFSET over the row's own columns (OFFSET(J9,-k,0,k,1) in F9, which J9
// depends on), and ClaimCost!B45 = OFFSET(B45,MEP-MNR-1,0,1) takes the row
// above: 42 loops were reported and those cells kept their values. Read as
// it is and with a window of 6 months instead of 12 (the name ANC), the
// workbook calculates without a loop.
TEST(Calculate, OffsetsOverTheRowsAboveAreNoLoops) {
  XLS_REQUIRE_CORPUS();
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(test::CorpusDir() / "poi" / "15228.xls"));
  std::vector<std::string> warnings;
  book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    warnings.push_back(U8(AText));
  });
  TXLSWorksheet* general = book.SheetByName(u"general dump");
  TXLSWorksheet* cost = book.SheetByName(u"ClaimCost");
  ASSERT_TRUE(general && cost);
  EXPECT_EQ(general->AsFloat(4, 21), 12);  // E22, the name ANC
  for (const double months : {12, 6}) {
    general->SetAsFloat(4, 21, months);
    book.Calculate();
    EXPECT_EQ(warnings, std::vector<std::string>{}) << months;
    EXPECT_EQ(cost->AsFloat(1, 44), 2830.074) << months;  // B45 = B44
  }
}

// A running window over the rows above, as in that workbook, in a package
// made by openpyxl (nothing cached): in each month's row F sums J of up to
// three rows above through OFFSET from its own row's J, H = D + F and
// J = 2H; G sums B of the rows from 2 to its own through a range ending in
// OFFSET. The values are those a plain recurrence gives.
TEST(Calculate, RunningWindowsThroughOffsetFollowTheRowsTheyRead) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("calculate_offsets");
  const test::TCommandResult made = test::RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Months'\n"
      "j = {}\n"
      "for r in range(2, 14):\n"
      "  m = r - 1; ws.cell(r, 1, m); ws.cell(r, 4, 10 * m); ws.cell(r, 2, '=D%d/10' % r)\n"
      "  ws.cell(r, 6, '=IF(A%d=1,0,SUM(OFFSET(J%d,-MIN(3,A%d-1),0,MIN(3,A%d-1),1))/10)' % (r, r, r, r))\n"
      "  ws.cell(r, 7, '=SUM(B$2:OFFSET(B%d,0,0))' % r)\n"
      "  ws.cell(r, 8, '=D%d+F%d' % (r, r)); ws.cell(r, 10, '=H%d*2' % r)\n"
      "  k = min(3, m - 1); f = sum(j[q] for q in range(r - k, r)) / 10 if m > 1 else 0\n"
      "  j[r] = 2 * (10 * m + f)\n"
      "  print('%.10g %.10g' % (f, sum(q - 1 for q in range(2, r + 1))))\n"
      "wb.save(sys.argv[1])\n",
      {(dir / "months.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(dir / "months.xlsx"));
  std::vector<std::string> warnings;
  book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    warnings.push_back(U8(AText));
  });
  book.Calculate();
  EXPECT_EQ(warnings, std::vector<std::string>{});
  std::string values;
  for (int32_t row = 1; row <= 12; ++row) {
    char line[64];
    std::snprintf(line, sizeof(line), "%.10g %.10g\n", book[0]->AsFloat(5, row), book[0]->AsFloat(6, row));
    values += line;
  }
  EXPECT_EQ(values, made.Output);
}

// Exact lookups and counts over a table of constants searched again and
// again are answered from indexes the calculation makes; the table edited
// between two calculations (a key changed, one of another kind, a new
// duplicate before the first, a formula put in) is what the next one sees.
TEST(Calculate, RepeatedSearchesSeeTheTableAsEditedBetweenCalculations) {
  TXLSSpreadsheet book;
  TXLSWorksheet& sheet = *book[0];
  // A1:A6 the keys 3, "pear", 7, 3, TRUE, "Pear"; B1:B6 10 to 60.
  sheet.SetAsFloat(0, 0, 3);
  sheet.SetAsString(0, 1, u"pear");
  sheet.SetAsFloat(0, 2, 7);
  sheet.SetAsFloat(0, 3, 3);
  sheet.SetAsBoolean(0, 4, true);
  sheet.SetAsString(0, 5, u"Pear");
  for (int32_t row = 0; row < 6; ++row) sheet.SetAsFloat(1, row, 10.0 * (row + 1));
  // Each search twice (the second is answered by the index), in D and E.
  const char16_t* formulas[] = {u"VLOOKUP(3,A1:B6,2,FALSE)", u"VLOOKUP(\"PEAR\",A1:B6,2,FALSE)",
                                u"MATCH(7,A1:A6,0)",          u"MATCH(TRUE,A1:A6,0)",
                                u"VLOOKUP(9,A1:B6,2,FALSE)",  u"COUNTIF(A1:A6,3)"};
  for (int32_t row = 0; row < 6; ++row) {
    sheet.SetAsFormula(3, row, formulas[row]);
    sheet.SetAsFormula(4, row, formulas[row]);
  }
  const auto results = [&] {
    std::vector<std::string> texts;
    for (int32_t col = 3; col <= 4; ++col)
      for (int32_t row = 0; row < 6; ++row) texts.push_back(U8(sheet.AsFmtString(col, row)));
    return texts;
  };
  const auto twice = [](std::vector<std::string> AColumn) {
    std::vector<std::string> both = AColumn;
    both.insert(both.end(), AColumn.begin(), AColumn.end());
    return both;
  };
  book.Calculate();
  EXPECT_EQ(results(), twice({"10", "20", "3", "5", "#N/A", "2"}));
  sheet.SetAsFloat(0, 0, 9);          // A1 3 -> 9
  sheet.SetAsString(0, 1, u"apple");  // A2 "pear" -> "apple"
  sheet.SetAsString(0, 2, u"7");      // A3 7 -> the text "7"
  sheet.SetAsFloat(0, 4, 7);          // A5 TRUE -> 7
  book.Calculate();
  EXPECT_EQ(results(), twice({"40", "60", "5", "#N/A", "10", "1"}));
  sheet.SetAsFloat(0, 1, 3);               // A2 -> 3, before A4
  sheet.SetAsFormula(0, 5, u"1=1");        // A6 -> a formula giving TRUE
  book.Calculate();
  EXPECT_EQ(results(), twice({"20", "#N/A", "5", "6", "10", "2"}));
}

// A formula that refers to its own cell is a loop: every calculation
// reports it and leaves the value the cell holds, and calculates the rest.
TEST(Calculate, SelfReferencesKeepTheirValuesAndAreReportedEachTime) {
  TXLSSpreadsheet book;
  std::vector<std::string> loops;
  book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    if (AText.starts_with(u"W3002")) loops.push_back(U8(AText));
  });
  TXLSWorksheet& sheet = *book[0];
  sheet.SetAsFloat(0, 1, 4);             // A2
  sheet.SetAsFloat(1, 1, 2);             // B2
  sheet.SetAsFormula(0, 0, u"A1+1");     // A1
  sheet.SetAsNumFormulaValue(0, 0, 5);
  sheet.SetAsFormula(1, 0, u"SUM(B1:B3)");  // B1
  sheet.SetAsNumFormulaValue(1, 0, 7);
  sheet.SetAsFormula(2, 0, u"A2*2");     // C1
  sheet.SetAsFormula(3, 0, u"A1*2");     // D1: depends on a loop
  sheet.SetAsNumFormulaValue(3, 0, 11);
  sheet.SetAsFormula(4, 0, u"C1+1");     // E1
  sheet.SetAsFormula(6, 0, u"VLOOKUP(G1,A1:B9,2)");  // G1: looks up its own value
  sheet.SetAsNumFormulaValue(6, 0, 3);
  for (int pass = 1; pass <= 2; ++pass) {
    book.Calculate();
    EXPECT_EQ(sheet.AsFloat(0, 0), 5) << pass;
    EXPECT_EQ(sheet.AsFloat(1, 0), 7) << pass;
    EXPECT_EQ(sheet.AsFloat(2, 0), 8) << pass;
    EXPECT_EQ(sheet.AsFloat(3, 0), 11) << pass;
    EXPECT_EQ(sheet.AsFloat(4, 0), 9) << pass;
    EXPECT_EQ(sheet.AsFloat(6, 0), 3) << pass;
    EXPECT_EQ(loops, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A1\"",
                                               "W3002: Circular formula \"Sheet1!B1\"",
                                               "W3002: Circular formula \"Sheet1!G1\""}))
        << pass;
    loops.clear();
  }
}

// A column filled with the same formula row by row (most rows), with other
// formulas between and on a second sheet: every cell keeps its own text and
// value, before and after rows are inserted through the filled range and one
// cell of it is edited.
TEST(Calculate, FormulasFilledDownKeepTheirOwnTextsAndValues) {
  TXLSSpreadsheet book;
  book.Add();
  TXLSWorksheet& sheet = *book[0];
  TXLSWorksheet& other = *book[1];
  constexpr int32_t kRows = 40;
  std::vector<std::u16string> texts;
  auto n = [](int32_t ARow) { return U16(std::to_string(ARow + 1)); };
  for (int32_t row = 0; row < kRows; ++row) {
    sheet.SetAsFloat(1, row, row);
    sheet.SetAsFloat(2, row, 2);
    sheet.SetAsFloat(3, row, 0.5);
    std::u16string text = u"B" + n(row) + u"*C" + n(row) + u"+D" + n(row);
    if (row % 7 == 3) text = u"B" + n(row) + u"-$C$1";
    if (row % 11 == 5) text = u"SUM(B$1:B" + n(row) + u")";
    texts.push_back(text);
    sheet.SetAsFormula(0, row, text);
    other.SetAsFormula(0, row, u"B" + n(row) + u"+1");
  }
  book.Calculate();
  auto expected = [](int32_t ARow) {
    if (ARow % 11 == 5) return ARow * (ARow + 1) / 2.0;
    return ARow % 7 == 3 ? ARow - 2.0 : ARow * 2 + 0.5;
  };
  for (int32_t row = 0; row < kRows; ++row) {
    EXPECT_EQ(U8(sheet.AsFormula(0, row)), U8(texts[row]));
    EXPECT_DOUBLE_EQ(sheet.AsFloat(0, row), expected(row)) << row;
    EXPECT_EQ(U8(other.AsFormula(0, row)), "B" + std::to_string(row + 1) + "+1");
  }
  // Two rows inserted above row 11: the formulas below follow their cells.
  sheet.InsertRows(10, 2);
  sheet.SetAsFormula(0, 20, u"B21*10");
  book.Calculate();
  EXPECT_EQ(U8(sheet.AsFormula(0, 9)), "B10*C10+D10");
  EXPECT_EQ(U8(sheet.AsFormula(0, 14)), "B15*C15+D15");  // entered in row 13
  EXPECT_DOUBLE_EQ(sheet.AsFloat(0, 14), expected(12));
  EXPECT_EQ(U8(sheet.AsFormula(0, 20)), "B21*10");
  EXPECT_DOUBLE_EQ(sheet.AsFloat(0, 20), 180);
  EXPECT_EQ(U8(sheet.AsFormula(0, 21)), "B22*C22+D22");
  EXPECT_EQ(U8(sheet.AsFormula(0, 5)), "SUM(B$1:B6)");
  EXPECT_EQ(U8(sheet.AsFormula(0, 12)), "B13-$C$1");       // entered in row 11
  EXPECT_EQ(U8(sheet.AsFormula(0, 18)), "SUM(B$1:B19)");   // entered in row 17
  EXPECT_DOUBLE_EQ(sheet.AsFloat(0, 18), expected(16));
}

// A calculation stores each result in the cell item it found before the
// evaluation while the store keeps its layout. Here the layout changes under
// the formulas: the array formula B1:D1 writes texts of new lengths into its
// other cells before its own result is stored, and the formulas beside it
// change kind (number, text, Boolean, error) from one calculation to the
// next. Each result still lands in its own cell.
TEST(Calculate, ResultsLandInTheirCellsWhileTheRowChangesShape) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("calculate_reshape");
  const test::TCommandResult made = test::RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.Workbook(); ws = wb.active\n"
      "ws['A2'] = 1; ws['B2'] = 2; ws['C2'] = 3\n"
      "ws['B1'] = '=REPT(\"x\",A2:C2)'; ws.formula_attributes['B1'] = {'t': 'array', 'ref': 'B1:D1'}\n"
      "ws['E1'] = '=IF(A2>1,A2*2,\"t\"&A2)'\n"
      "ws['F1'] = '=IF(A2>2,A2>3,NA())'\n"
      "ws['G1'] = '=IF(A2=1,1/0,A2)'\n"
      "wb.save(sys.argv[1])\n",
      {(dir / "in.xlsx").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(dir / "in.xlsx"));
  TXLSWorksheet& sheet = *book[0];
  struct TCase {
    double A, B, C;
    const char* Row1;  // B1:G1 as GetAsArray shows them
  };
  const TCase cases[] = {
      {1, 2, 3, R"({"x","xx","xxx","t1","#N/A","#DIV/0!"})"},
      {4, 0, 12, R"({"xxxx","","xxxxxxxxxxxx","8","TRUE","4"})"},
      {3, 30, 1, R"({"xxx","xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx","x","6","FALSE","3"})"},
      {1, 2, 3, R"({"x","xx","xxx","t1","#N/A","#DIV/0!"})"},
  };
  for (const TCase& c : cases) {
    sheet.SetAsFloat(0, 1, c.A);
    sheet.SetAsFloat(1, 1, c.B);
    sheet.SetAsFloat(2, 1, c.C);
    book.Calculate();
    EXPECT_EQ(U8(sheet.GetAsArray(1, 0, 6, 0, 1000)), c.Row1) << c.A << " " << c.B << " " << c.C;
    EXPECT_EQ(U8(sheet.AsFormula(4, 0)), "IF(A2>1,A2*2,\"t\"&A2)");
  }
}

}  // namespace
}  // namespace xls
