// Typed cell access of a worksheet: what each getter answers for every kind
// of cell, the formats written cells take (the workbook's default format
// among them), dates and formulas, access by reference text, variants, the
// used area, the sheet name and properties.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "platform/FileUtils.h"
#include "platform/NumberText.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

class TWorksheet : public ::testing::Test {
protected:
  TWorksheet() { Book.Errors().SetSaveToList(true); }
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  // A format like the default one with the changes made by AEdit.
  int32_t MakeFormat(const std::function<void(TXc12XFEditor&)>& AEdit) {
    TXc12XFEditor& editor = Styles().XFEditor();
    editor.BeginEdit(nullptr);
    AEdit(editor);
    return editor.EndEdit()->Index();
  }
  // Columns AMin..AMax get the format (one use counted).
  void FormatColumns(int32_t AFormat, int32_t AMin, int32_t AMax) {
    TXc12XF* xf = Styles().XFs().Items(AFormat);
    Styles().XFEditor().UseStyle(xf);
    TXc12Column* column = Sheet().Xc12Sheet()->Columns().Add(xf);
    column->SetMin(AMin);
    column->SetMax(AMax);
  }
  const TXc12XF& FormatOf(int32_t ACol, int32_t ARow) { return *Styles().XFs().Items(Sheet().CellFormatIndex(ACol, ARow)); }
  std::vector<std::string> Recorded() { return test::TakeRecorded(Book); }
  TXLSSpreadsheet Book;
};

TEST_F(TWorksheet, AsStringWritesNumbersInTheGeneralFormWithTheSettingsSeparator) {
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1234.5"},
      {3700123456789.0, "3700123456789"},    // a 13-digit code, exact
      {123456789012345.0, "123456789012345"},  // 15 digits still fixed
      {1234567890123456.0, "1.23456789012346E+15"},
      {0.1 + 0.2, "0.3"},
      {-2.5e-7, "-2.5E-07"},
      {0.0, "0"},
  };
  for (const auto& [value, text] : cases) {
    Sheet().SetAsFloat(0, 0, value);
    EXPECT_EQ(U8(Sheet().AsString(0, 0)), text) << value;
  }
  // Whatever number format the cell has.
  Sheet().SetAsFloat(1, 0, 1234.5);
  Sheet().Xc12Sheet()->Cells().SetStyle(1, 0, MakeFormat([](TXc12XFEditor& E) { E.SetNumberFormat(u"#,##0.00"); }));
  EXPECT_EQ(U8(Sheet().AsString(1, 0)), "1234.5");
  // French settings write a comma, and read one back.
  TXLSSpreadsheet french(TFormatSettings::French());
  french[0]->SetAsFloat(0, 0, 1234.5);
  EXPECT_EQ(U8(french[0]->AsString(0, 0)), "1234,5");
  french[0]->SetAsString(0, 1, u"2,5");
  EXPECT_EQ(french[0]->AsFloat(0, 1), 2.5);
}

TEST_F(TWorksheet, AsStringOfTheOtherKinds) {
  Sheet().SetAsBoolean(0, 0, true);
  Sheet().SetAsError(1, 0, errDiv0);
  Sheet().SetAsString(2, 0, u"text");
  Sheet().SetAsBlank(3, 0);
  EXPECT_EQ(U8(Sheet().AsString(0, 0)), "TRUE");
  EXPECT_EQ(U8(Sheet().AsString(1, 0)), "#DIV/0!");
  EXPECT_EQ(U8(Sheet().AsString(2, 0)), "text");
  EXPECT_EQ(U8(Sheet().AsString(3, 0)), "");
  EXPECT_EQ(U8(Sheet().AsString(4, 0)), "");
  Book.SetStrTRUE(u"VRAI");
  EXPECT_EQ(U8(Sheet().AsString(0, 0)), "VRAI");
  EXPECT_EQ(U8(CellErrorText(static_cast<TXc12CellError>(200))), "Undefined");
}

TEST_F(TWorksheet, NumbersFromEveryKindOfCell) {
  Sheet().SetAsFloat(0, 0, 2.5);
  Sheet().SetAsFloat(0, 1, 3.5);
  Sheet().SetAsFloat(0, 2, -2.5);
  Sheet().SetAsString(0, 3, u"12");
  Sheet().SetAsString(0, 4, u"abc");
  Sheet().SetAsBoolean(0, 5, true);
  Sheet().SetAsString(0, 6, u" 7.25 ");
  Sheet().SetAsFloat(0, 7, 1e12);
  Sheet().SetAsError(0, 8, errNA);
  const std::pair<int32_t, int32_t> integers[] = {{0, 2}, {1, 4}, {2, -2}, {3, 12}, {4, 0}, {5, 0}, {6, 7}, {9, 0}};
  for (const auto& [row, value] : integers) EXPECT_EQ(Sheet().AsInteger(0, row), value) << "row " << row;
  // Beyond the 32-bit range the limit, not a wrapped value.
  EXPECT_EQ(Sheet().AsInteger(0, 7), 2147483647);
  EXPECT_EQ(Sheet().AsFloat(0, 6), 7.25);
  EXPECT_EQ(Sheet().AsFloat(0, 8), 0);
  EXPECT_EQ(Sheet().AsFloat(0, 9), 0);
}

TEST_F(TWorksheet, BooleansErrorsAndFormulasRaiseOnOtherCells) {
  Sheet().SetAsString(0, 0, u"true");
  Sheet().SetAsString(0, 1, u"False");
  Sheet().SetAsString(0, 2, u"yes");
  Sheet().SetAsFloat(0, 3, 1);
  EXPECT_TRUE(Sheet().AsBoolean(0, 0));
  EXPECT_FALSE(Sheet().AsBoolean(0, 1));
  for (int32_t row : {2, 3, 4}) {
    EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AsBoolean(0, row); }), "Cell is missing/is of wrong type");
    EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AsError(0, row); }), "Cell is missing/is of wrong type");
    EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AsFormula(0, row); }), "Cell is missing/is of wrong type");
  }
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().GetFormulaType(0, 3); }), "Cell is not formula");
  EXPECT_EQ(Sheet().GetFormulaType(0, 4), xcftNormal);
  Sheet().SetAsError(1, 0, errRef);
  EXPECT_EQ(Sheet().AsError(1, 0), errRef);
}

TEST_F(TWorksheet, AValueWrittenOverAFormattedCellKeepsTheFormat) {
  const int32_t bold = MakeFormat([](TXc12XFEditor& E) { E.SetFontStyle(TXc12FontStyles{xfsBold}); });
  Sheet().Xc12Sheet()->Cells().StoreString(0, 0, bold, u"to be replaced");
  TXc12DataSST& sst = Book.Manager()->SST();
  const int32_t text = Sheet().Xc12Sheet()->Cells().GetStringSST(Sheet().Xc12Sheet()->Cells().FindCell(0, 0));
  ASSERT_NE(sst.Items(text), nullptr);
  Sheet().SetAsInteger(0, 0, 42);
  EXPECT_EQ(Sheet().CellType(0, 0), xctFloat);
  EXPECT_EQ(Sheet().AsInteger(0, 0), 42);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 0), bold);
  // The text is released (its slot freed, or dropped as the last one).
  EXPECT_TRUE(text >= sst.TotalCount() || sst.Items(text) == nullptr);
  // Every setter keeps it, a formula's too.
  Sheet().SetAsString(0, 0, u"again");
  Sheet().SetAsBoolean(0, 0, false);
  Sheet().SetAsFormula(0, 0, u"=1+1");
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 0), bold);
  Sheet().SetAsBlank(0, 0);
  EXPECT_EQ(Sheet().CellType(0, 0), xctBlank);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 0), bold);
}

TEST_F(TWorksheet, ANewCellTakesTheColumnsFormatElseTheRowsElseTheDefault) {
  const int32_t red = MakeFormat([](TXc12XFEditor& E) { E.SetFontColorRGB(0xFF0000); });
  const int32_t blue = MakeFormat([](TXc12XFEditor& E) { E.SetFontColorRGB(0x0000FF); });
  FormatColumns(red, 2, 3);
  Sheet().Xc12Sheet()->Cells().SetRowStyle(5, blue);
  Sheet().SetAsString(2, 0, u"column");
  Sheet().SetAsString(3, 5, u"column wins");
  Sheet().SetAsString(0, 5, u"row");
  Sheet().SetAsString(0, 6, u"neither");
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(2, 0), red);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(3, 5), red);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 5), blue);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 6), 0);
}

TEST_F(TWorksheet, DatesTakeADateTimeOrDateTimeFormat) {
  const std::pair<double, int32_t> cases[] = {{45000.5, 22}, {45000, 14}, {0.25, 20}, {-3.5, 22}};
  int32_t row = 0;
  for (const auto& [value, format] : cases) {
    Sheet().SetAsDateTime(0, row, value);
    EXPECT_EQ(Sheet().AsDateTime(0, row), value);
    EXPECT_EQ(FormatOf(0, row).NumFmt()->Index(), format) << value;
    EXPECT_TRUE(Sheet().GetIsDateTime(0, row));
    ++row;
  }
  // Platform forms of the three built-in date formats.
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 0)), "03/15/2023 12:00");
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 1)), "03/15/2023");
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 2)), "6:00");
  // A bold cell stays bold: only the number format changes, and a second
  // date of the same kind adds no format.
  const int32_t bold = MakeFormat([](TXc12XFEditor& E) { E.SetFontStyle(TXc12FontStyles{xfsBold}); });
  Sheet().Xc12Sheet()->Cells().StoreString(1, 0, bold, u"x");
  Sheet().SetAsDateTime(1, 0, 45000);
  EXPECT_TRUE(FormatOf(1, 0).Font()->Style().Contains(xfsBold));
  EXPECT_EQ(FormatOf(1, 0).NumFmt()->Index(), 14);
  const int32_t formats = Styles().XFs().Count();
  Sheet().Xc12Sheet()->Cells().StoreString(1, 1, bold, u"y");
  Sheet().SetAsDateTime(1, 1, 45001);
  EXPECT_EQ(Styles().XFs().Count(), formats);
  EXPECT_EQ(Sheet().CellFormatIndex(1, 1), Sheet().CellFormatIndex(1, 0));
  EXPECT_FALSE(Sheet().GetIsDateTime(2, 0));
}

// The facts openpyxl reads of the first sheet's cells ("C1 font.bold" ->
// "True").
std::map<std::string, std::string> OpenpyxlStyles(const std::filesystem::path& AFile,
                                                  const std::vector<std::string>& ARefs) {
  std::vector<std::string> args{AFile.string()};
  args.insert(args.end(), ARefs.begin(), ARefs.end());
  const test::TCommandResult r = test::RunOracle("openpyxl_cell_styles.py", args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> facts;
  for (const std::string& line : test::SplitLines(r.Output))
    if (const size_t eq = line.find('='); eq != std::string::npos) facts[line.substr(0, eq)] = line.substr(eq + 1);
  return facts;
}

TEST_F(TWorksheet, EveryTypedSetterGivesANewCellTheDefaultFormat) {
  // Column C is red, so that a written cell shows which format won.
  const int32_t red = MakeFormat([](TXc12XFEditor& E) { E.SetFontColorRGB(0xFF0000); });
  FormatColumns(red, 2, 2);
  TXLSCmdFormat& cmd = Book.CmdFormat();
  cmd.BeginEdit(&Sheet());
  cmd.Font().SetBold(true);
  TXLSDefaultFormat* heading = cmd.AddAsDefault(u"Heading");
  ASSERT_EQ(Book.DefaultFormat(), nullptr);
  Book.SetDefaultFormat(heading);
  EXPECT_EQ(Book.DefaultFormat(), heading);
  const int32_t bold = heading->XF()->Index();
  ASSERT_NE(bold, 0);

  const std::pair<const char*, std::function<void(int32_t)>> setters[] = {
      {"blank", [&](int32_t R) { Sheet().SetAsBlank(2, R); }},
      {"Boolean", [&](int32_t R) { Sheet().SetAsBoolean(2, R, true); }},
      {"error", [&](int32_t R) { Sheet().SetAsError(2, R, errNA); }},
      {"number", [&](int32_t R) { Sheet().SetAsFloat(2, R, 1.5); }},
      {"integer", [&](int32_t R) { Sheet().SetAsInteger(2, R, 7); }},
      {"text", [&](int32_t R) { Sheet().SetAsString(2, R, u"x"); }},
      {"date", [&](int32_t R) { Sheet().SetAsDateTime(2, R, 45000.5); }},
      {"formula", [&](int32_t R) { Sheet().SetAsFormula(2, R, u"=1+1"); }},
      {"variant", [&](int32_t R) { Sheet().SetAsVariant(2, R, TXLSVariant::String(u"v")); }},
      {"reference", [&](int32_t R) { Sheet().SetAsFloatRef(u"C" + IntToText(R + 1), 2); }},
  };
  const int32_t formats = Styles().XFs().Count();
  const int32_t uses = heading->XF()->RefCount();
  int32_t row = 0;
  for (const auto& [kind, set] : setters) {
    set(row);
    EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(2, row), bold) << kind;
    ++row;
  }
  // Each cell counts one use; the date chose no date format of its own.
  EXPECT_EQ(heading->XF()->RefCount(), uses + row);
  EXPECT_EQ(Styles().XFs().Count(), formats);
  EXPECT_FALSE(Sheet().GetIsDateTime(2, 6));
  EXPECT_EQ(Sheet().AsDateTime(2, 6), 45000.5);

  // A cell with a format of its own keeps it, a date too.
  Sheet().Xc12Sheet()->Cells().StoreString(4, 0, red, u"own");
  Sheet().SetAsInteger(4, 0, 1);
  Sheet().Xc12Sheet()->Cells().StoreString(4, 1, red, u"own");
  Sheet().SetAsDateTime(4, 1, 45000);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(4, 0), red);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(4, 1), red);
  EXPECT_FALSE(Sheet().GetIsDateTime(4, 1));
  // Rich text is no typed setter: it takes the column's format.
  Sheet().RichTextCell(2, 20, u"rich", {});
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(2, 20), red);

  // Without a default, the inherited format and the date format again.
  Book.SetDefaultFormat(nullptr);
  Sheet().SetAsString(2, 21, u"red");
  Sheet().SetAsDateTime(5, 0, 45000);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(2, 21), red);
  EXPECT_TRUE(Sheet().GetIsDateTime(5, 0));

  // Another reader sees the default format in the file: bold, and the date
  // written as a plain number.
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = test::MakeTempDir("api_default_format") / "defaults.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  const auto facts = OpenpyxlStyles(out, {"C2", "C7", "C8", "C22", "F1"});
  for (const char* ref : {"C2", "C7", "C8"}) {
    EXPECT_EQ(facts.at(std::string(ref) + " font.bold"), "True") << ref;
    EXPECT_NE(facts.at(std::string(ref) + " font.color"), "FFFF0000") << ref;
  }
  EXPECT_EQ(facts.at("C7 numfmt"), "General");
  EXPECT_EQ(facts.at("C22 font.bold"), "False");
  EXPECT_EQ(facts.at("C22 font.color"), "FFFF0000");
  EXPECT_EQ(facts.at("F1 numfmt"), "mm-dd-yy");
}

TEST_F(TWorksheet, TheDefaultFormatEndsWithItsEntriesAndWithALoad) {
  TXLSCmdFormat& cmd = Book.CmdFormat();
  cmd.BeginEdit(&Sheet());
  cmd.Font().SetItalic(true);
  // An entry of another workbook's command names a format of its style sheet.
  TXLSSpreadsheet other;
  other.CmdFormat().BeginEdit(other[0]);
  TXLSDefaultFormat* foreign = other.CmdFormat().AddAsDefault(u"Other");
  EXPECT_EQ(MessageOf<EXLSException>([&] { Book.SetDefaultFormat(foreign); }),
            "The default format is not an entry of this workbook's formatting command");
  EXPECT_EQ(Book.DefaultFormat(), nullptr);

  // The command's defaults cleared: the entry is gone, and so is the default.
  Book.SetDefaultFormat(cmd.AddAsDefault(u"Italic"));
  cmd.Defaults().Clear();
  EXPECT_EQ(Book.DefaultFormat(), nullptr);
  Sheet().SetAsString(0, 0, u"plain");
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(0, 0), 0);

  // A load frees the entries with the style sheet that held their formats:
  // no default afterwards, and the command is bound to no sheet of the
  // workbook that was.
  Book.SetDefaultFormat(cmd.AddAsDefault(u"Italic"));
  const std::filesystem::path file = test::MakeTempDir("api_default_format_load") / "book.xlsx";
  Book.SaveToFile(PathToText(file), xvExcel2007);
  Book.LoadFromFile(PathToText(file));
  EXPECT_EQ(Book.DefaultFormat(), nullptr);
  EXPECT_EQ(cmd.Defaults().Count(), 0);
  Sheet().SetAsString(1, 0, u"after the load");
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().GetStyle(1, 0), 0);
  EXPECT_EQ(MessageOf<EXLSException>([&] { cmd.Apply(1, 0); }), "No worksheet defined fo Apply");
  cmd.BeginEdit(&Sheet());
  cmd.Font().SetItalic(true);
  cmd.Apply(1, 0);
  EXPECT_TRUE(FormatOf(1, 0).Font()->Style().Contains(xfsItalic));
  // A default made after the load serves again.
  Book.SetDefaultFormat(cmd.AddAsDefault(u"Italic"));
  Sheet().SetAsFloat(2, 0, 1);
  EXPECT_TRUE(FormatOf(2, 0).Font()->Style().Contains(xfsItalic));
}

TEST_F(TWorksheet, TheCellInvalidateEventIsKeptAndNeverRaised) {
  int32_t calls = 0;
  Sheet().SetXSSCellInvalidateEvent([&](TXLSWorksheet*, int32_t, int32_t) { ++calls; });
  ASSERT_TRUE(Sheet().XSSCellInvalidateEvent());
  Sheet().SetAsString(0, 0, u"x");
  Sheet().SetAsFloat(1, 1, 2);
  Book.CmdFormat().BeginEdit(&Sheet());
  Book.CmdFormat().Font().SetBold(true);
  Book.CmdFormat().Apply(0, 0, 3, 3);
  Sheet().DeleteCells(0, 0, 1, 1, DeleteAll);
  EXPECT_EQ(calls, 0);
}

TEST_F(TWorksheet, FormattedTextGoesThroughTheNumberFormatMask) {
  Sheet().SetAsFloat(0, 0, 1234.5);
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 0)), "1234.5");
  Sheet().SetDefDecimals(2);
  Sheet().SetAsFloat(0, 1, -1234567.125);
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 1)), "-1,234,567.13");
  Sheet().SetDefDecimals(-1);
  Sheet().Xc12Sheet()->Cells().SetStyle(0, 0, MakeFormat([](TXc12XFEditor& E) { E.SetNumberFormat(u"#,##0.00"); }));
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 0)), "1,234.50");
  // The colour of the section used, as $RRGGBB; none for a section without.
  Sheet().Xc12Sheet()->Cells().SetStyle(
      0, 1, MakeFormat([](TXc12XFEditor& E) { E.SetNumberFormat(u"[Blue]0.0;[Red]-0.0;0;\"<\"@\">\""); }));
  uint32_t color = 0;
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 1, &color)), "-1234567.1");
  EXPECT_EQ(color, 0xFF0000u);
  EXPECT_TRUE(!Sheet().GetIsDateTime(0, 1));
  Sheet().SetAsString(0, 2, u"text");
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 2, &color)), "text");
  EXPECT_EQ(color, 0xFF000000u);
  // A text shows through the fourth section; AsString is unchanged.
  Sheet().Xc12Sheet()->Cells().SetStyle(0, 2, Sheet().CellFormatIndex(0, 1));
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 2)), "<text>");
  EXPECT_EQ(U8(Sheet().AsString(0, 2)), "text");
  // A custom date code is a date by the mask's own test.
  Sheet().Xc12Sheet()->Cells().SetStyle(0, 0, MakeFormat([](TXc12XFEditor& E) { E.SetNumberFormat(u"yyyy-mm-dd hh:mm"); }));
  EXPECT_TRUE(Sheet().GetIsDateTime(0, 0));
  EXPECT_EQ(U8(Sheet().AsFmtString(0, 0)), "1903-05-18 12:00");
}

TEST_F(TWorksheet, FormulasCompileAndDecode) {
  Sheet().SetAsInteger(0, 0, 2);
  Sheet().SetAsFormula(1, 0, u"=SUM(A1:A2)*2");
  EXPECT_EQ(Sheet().CellType(1, 0), xctFloatFormula);
  EXPECT_EQ(U8(Sheet().AsFormula(1, 0)), "SUM(A1:A2)*2");
  EXPECT_EQ(U8(Sheet().AsFormulaRef(u"B1")), "SUM(A1:A2)*2");
  Sheet().SetAsNumFormulaValue(1, 0, 4);
  EXPECT_EQ(Sheet().AsFloat(1, 0), 4);
  EXPECT_EQ(U8(Sheet().AsString(1, 0)), "4");
  Book.SetShowFormulas(true);
  EXPECT_EQ(U8(Sheet().AsString(1, 0)), "SUM(A1:A2)*2");
  Book.SetShowFormulas(false);
  // The rows of an array constant stay rows.
  Sheet().SetAsFormula(3, 0, u"=SUM({1,2;3,4})");
  EXPECT_EQ(U8(Sheet().AsFormula(3, 0)), "SUM({1,2;3,4})");
  // Text that does not compile is reported and stores nothing.
  Sheet().SetAsFormula(2, 0, u"SUM(1");
  EXPECT_TRUE(Sheet().AsEmpty(2, 0));
  const std::vector<std::string> reported = Recorded();
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported[0], "E4007: Missing right parenthesis \"SUM(1\"");
  // Without a list the error raises.
  Book.Errors().SetSaveToList(false);
  EXPECT_EQ(MessageOf<EXLSErrorReport>([&] { Sheet().SetAsFormula(2, 0, u"Nowhere!A1"); }),
            "E4016: Unknown sheet name \"Nowhere\"");
  EXPECT_TRUE(Sheet().AsEmpty(2, 0));
  // Cached values of a cell that is no formula cannot be set.
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().SetAsNumFormulaValue(0, 0, 1); }), "Cell is not formula");
}

// This program links the BIFF encoder and the formula engine together: text
// that stops halfway through is reported by the formula engine's own
// tokenizer (once two classes shared one name there, and the linker kept one
// destructor for both, so these crashed).
TEST_F(TWorksheet, UnfinishedFormulasAreReportedAndStoreNothing) {
  for (const char16_t* text : {u"SUM(1,", u"SUM(", u"1+", u"(", u"=IF(A1,", u"{1,2", u"\"open", u"A1:"}) {
    SCOPED_TRACE(U8(text));
    Sheet().SetAsFormula(4, 4, text);
    EXPECT_TRUE(Sheet().AsEmpty(4, 4));
    EXPECT_FALSE(Recorded().empty());
  }
  Sheet().SetAsFormula(4, 4, u"SUM(1,2)");
  EXPECT_EQ(U8(Sheet().AsFormula(4, 4)), "SUM(1,2)");
}

TEST_F(TWorksheet, ReferenceTexts) {
  Sheet().SetAsStringRef(u"B3", u"b3");
  Sheet().SetAsIntegerRef(u"$C$4", 7);
  EXPECT_EQ(U8(Sheet().AsString(1, 2)), "b3");
  EXPECT_EQ(Sheet().AsIntegerRef(u"C4"), 7);
  EXPECT_EQ(Sheet().CellTypeRef(u"C$4"), xctFloat);
  EXPECT_TRUE(Recorded().empty());
  // A reference that does not parse writes nothing and records 3004...
  for (const char16_t* bad : {u"", u"3B", u"A0", u"XFE1", u"A1048577", u"Sheet1!A1"}) {
    Sheet().SetAsStringRef(bad, u"lost");
    EXPECT_EQ(Recorded(), std::vector<std::string>{"W3004: Invalid cell reference \"" + U8(bad) + "\""});
    // ...and reads as a missing cell.
    EXPECT_EQ(U8(Sheet().AsStringRef(bad)), "");
    EXPECT_TRUE(Sheet().AsEmptyRef(bad));
  }
  EXPECT_EQ(Sheet().LastRow(), 3);
  EXPECT_EQ(MessageOf<EXLSException>([&] { Sheet().AsBooleanRef(u"?"); }), "Cell is missing/is of wrong type");
}

TEST_F(TWorksheet, Variants) {
  EXPECT_EQ(Sheet().AsVariant(0, 0), TXLSVariant::Integer(0));
  Sheet().SetAsVariant(0, 0, TXLSVariant::Boolean(true));
  Sheet().SetAsVariant(1, 0, TXLSVariant::Integer(-5));
  Sheet().SetAsVariant(2, 0, TXLSVariant::Date(45000));
  Sheet().SetAsVariant(3, 0, TXLSVariant::String(u"s"));
  // A 64-bit value keeps its size (no 32-bit cut).
  Sheet().SetAsVariant(4, 0, TXLSVariant::Integer(9000000000LL, xvtInt64));
  Sheet().SetAsError(5, 0, errNum);
  EXPECT_EQ(Sheet().AsVariant(0, 0), TXLSVariant::Boolean(true));
  EXPECT_EQ(Sheet().AsVariant(1, 0), TXLSVariant::Float(-5));
  EXPECT_EQ(FormatOf(2, 0).NumFmt()->Index(), 14);
  EXPECT_EQ(Sheet().AsVariant(3, 0), TXLSVariant::String(u"s"));
  EXPECT_EQ(Sheet().AsFloat(4, 0), 9e9);
  EXPECT_EQ(Sheet().AsVariant(5, 0), TXLSVariant::String(u"#NUM!"));
  // One dimension goes down, two go over columns and rows.
  TXLSVariant column = TXLSVariant::Array({{1, 3}});
  for (int32_t i = 1; i <= 3; ++i) column.Item({i}) = TXLSVariant::Integer(i * 10);
  Sheet().SetAsVariant(0, 10, column);
  EXPECT_EQ(Sheet().AsInteger(0, 12), 30);
  TXLSVariant grid = TXLSVariant::Array({{0, 2}, {5, 3}});
  grid.Item({1, 7}) = TXLSVariant::String(u"corner");
  Sheet().SetAsVariant(3, 20, grid);
  EXPECT_EQ(U8(Sheet().AsString(4, 22)), "corner");
  EXPECT_TRUE(Sheet().AsEmpty(3, 20));
  EXPECT_TRUE(Recorded().empty());
  Sheet().SetAsVariant(0, 30, TXLSVariant::Array({{0, 1}, {0, 1}, {0, 1}}));
  EXPECT_EQ(Recorded(), std::vector<std::string>{"W3005: Invalid cell value"});
  EXPECT_TRUE(Sheet().AsEmpty(0, 30));
}

TEST_F(TWorksheet, HyperlinksAndArrays) {
  Sheet().SetAsHyperlink(1, 1, u"www.example.com");
  Sheet().SetAsHyperlink(2, 1, u"mailto:a@b.c");
  EXPECT_EQ(U8(Sheet().AsHyperlink(1, 1)), "http://www.example.com");
  EXPECT_EQ(U8(Sheet().AsHyperlinkRef(u"C2")), "mailto:a@b.c");
  Sheet().SetAsHyperlink(1, 1, u"WWW.other.org");
  EXPECT_EQ(U8(Sheet().AsHyperlink(1, 1)), "http://WWW.other.org");
  EXPECT_EQ(Sheet().Xc12Sheet()->Hyperlinks().Count(), 2);
  EXPECT_EQ(U8(Sheet().AsHyperlink(0, 0)), "");
  // Columns and rows apart by the manager's separators (French: "\\" and ";").
  TXLSSpreadsheet french(TFormatSettings::French());
  TXLSWorksheet& fr = *french[0];
  fr.SetAsInteger(0, 0, 1);
  fr.SetAsString(1, 0, u"b");
  fr.SetAsBoolean(0, 1, false);
  EXPECT_EQ(U8(fr.GetAsArray(0, 0, 1, 1, 100)), "{\"1\"\\\"b\";\"FALSE\"\\\"\"}");
  // No cell is added once the text is longer than the limit.
  EXPECT_EQ(U8(fr.GetAsArray(0, 0, 1, 1, 4)), "{\"1\"\\\"b\"}");
}

TEST_F(TWorksheet, SheetNames) {
  Book.Add();
  const std::u16string forty(40, u'x');
  Sheet().SetName(forty);
  EXPECT_EQ(Sheet().Name(), forty.substr(0, 31));
  Sheet().SetName(u"SHEET2");
  EXPECT_EQ(Recorded(), std::vector<std::string>{"W3003: There is already a sheet with name \"SHEET2\""});
  EXPECT_EQ(Sheet().Name(), forty.substr(0, 31));
  // A change of letter case of its own name is no clash.
  Book[1]->SetName(u"SHEET2");
  EXPECT_EQ(U8(Book[1]->Name()), "SHEET2");
  for (const char16_t* bad : {u"", u"a:b", u"a/b", u"a?", u"[x]", u"'quoted'"}) {
    Book[1]->SetName(bad);
    EXPECT_EQ(Recorded(), std::vector<std::string>{"E4011: Invalid sheet name"});
    EXPECT_EQ(U8(Book[1]->Name()), "SHEET2");
  }
  EXPECT_EQ(Book.SheetByName(u"sheet2"), Book[1]);
  EXPECT_EQ(Book.SheetByName(u"Sheet3"), nullptr);
}

TEST_F(TWorksheet, TheUsedAreaNeverHidesACell) {
  EXPECT_EQ(Sheet().LastRow(), -1);
  EXPECT_EQ(Sheet().FirstCol(), -1);
  Sheet().SetAsString(3, 5, u"x");
  EXPECT_EQ(Sheet().FirstCol(), 3);
  EXPECT_EQ(Sheet().LastCol(), 3);
  EXPECT_EQ(Sheet().FirstRow(), 5);
  EXPECT_EQ(Sheet().LastRow(), 5);
  // A recorded area smaller than the cells: the cells win; a larger one stays.
  Sheet().Xc12Sheet()->SetDimension(MakeCellArea(4, 0, 4, 2));
  EXPECT_EQ(Sheet().FirstRow(), 0);
  EXPECT_EQ(Sheet().LastRow(), 5);
  EXPECT_EQ(Sheet().FirstCol(), 3);
  EXPECT_EQ(Sheet().LastCol(), 4);
  // Reading the used area leaves the recorded one alone.
  EXPECT_EQ(Sheet().Xc12Sheet()->Dimension(), MakeCellArea(4, 0, 4, 2));
  Sheet().SetAsString(9, 40, u"further");
  EXPECT_EQ(Sheet().LastRow(), 40);
  EXPECT_EQ(Sheet().LastCol(), 9);
  Sheet().Xc12Sheet()->Cells().DeleteCell(3, 5);
  Sheet().Xc12Sheet()->Cells().DeleteCell(9, 40);
  EXPECT_TRUE(Sheet().IsEmpty());
  EXPECT_EQ(Sheet().LastRow(), 0);
  EXPECT_EQ(Sheet().LastCol(), 0);
  // The extended form leaves blanks out.
  Sheet().SetAsBlank(0, 0);
  Sheet().SetAsInteger(2, 3, 1);
  Sheet().SetAsBlank(8, 8);
  Sheet().CalcDimensionsEx();
  EXPECT_EQ(Sheet().Xc12Sheet()->Dimension(), MakeCellArea(2, 3, 2, 3));
  Sheet().CalcDimensions();
  EXPECT_EQ(Sheet().Xc12Sheet()->Dimension(), MakeCellArea(0, 0, 8, 8));
}

TEST_F(TWorksheet, PlainProperties) {
  EXPECT_EQ(Sheet().Zoom(), 100);
  Sheet().SetZoom(150);
  EXPECT_EQ(Sheet().Zoom(), 150);
  EXPECT_EQ(Sheet().ZoomPreview(), 100);
  EXPECT_EQ(Sheet().DefaultRowHeight(), 300);
  Sheet().SetDefaultRowHeight(255);
  EXPECT_EQ(Sheet().DefaultRowHeight(), 255);
  Sheet().SetTopRow(10);
  Sheet().SetLeftCol(3);
  EXPECT_EQ(Sheet().TopRow(), 10);
  EXPECT_EQ(Sheet().LeftCol(), 3);
  Sheet().SetOptions(xsoGridLines | xsoShowZeros);
  EXPECT_EQ(Sheet().Options(), xsoGridLines | xsoShowZeros);
  Sheet().SetWorkspaceOptions(xwoFitToPage | xwoRowSumsBelow);
  EXPECT_EQ(Sheet().WorkspaceOptions(), xwoFitToPage | xwoRowSumsBelow);
  EXPECT_EQ(Sheet().TabColor(), 0xFFFFFFFFu);
  Sheet().SetTabColor(0x00FF00);
  EXPECT_EQ(Sheet().TabColor(), 0x00FF00u);
  Sheet().SetVisibility(x12vHidden);
  EXPECT_EQ(Sheet().Visibility(), x12vHidden);
  Sheet().SetIgnoreErrorNumbersAsText(true);
  ASSERT_EQ(Sheet().Xc12Sheet()->IgnoredErrors().Count(), 1);
  const TXc12IgnoredError& ignored = *Sheet().Xc12Sheet()->IgnoredErrors()[0];
  EXPECT_TRUE(ignored.NumberStoredAsText());
  EXPECT_EQ(ignored.Sqref()[0]->Row2(), 1048575);
  EXPECT_EQ(ignored.Sqref()[0]->Col2(), 16383);
  // Protection: locked cells count only in a protected sheet.
  Sheet().SetAsInteger(0, 0, 1);
  EXPECT_FALSE(Sheet().IsCellLocked(0, 0));
  Sheet().Xc12Sheet()->SheetProtection().SetPasswordAsString(u"pw");
  Sheet().Xc12Sheet()->SheetProtection().SetSheet(true);
  EXPECT_TRUE(Sheet().IsCellLocked(0, 0));
  Sheet().Xc12Sheet()->Cells().SetStyle(0, 0, MakeFormat([](TXc12XFEditor& E) { E.SetProtectionLocked(false); }));
  EXPECT_FALSE(Sheet().IsCellLocked(0, 0));
}

}  // namespace
}  // namespace xls
