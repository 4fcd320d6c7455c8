/*
 * Compiles formula text into byte code and compares the result, written as hex, with literal
 * bytes; refused formulas are compared by their error message. A fixture holds a small test
 * workbook and the handler working on it, so a test can change sheets, names or tables and encode
 * again to see the effect. In the expected strings operands come before their operators, and
 * numbers of several bytes have the low byte first. The last tests go the other way and turn byte
 * code, own or of the 97 format, back into sheet areas.
 */
#include <gtest/gtest.h>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

using test::BytesOf;
using test::HexOf;

// Context must stay declared before Handler, because members are built in that order and the
// handler is given the context. The positions of the four sheets, 0 to 3, are the sheet numbers in
// the expected bytes.
struct TEncoderFixture : ::testing::Test {
  test::TTestFormulaContext Context{{u"Sheet1", u"Sheet2", u"My Sheet", u"Sheet4"}};
  TXLSFormulaHandler Handler{Context, TFormatSettings::French()};

  // The order of these calls fixes numbers the tests rely on: Table1 is table 0, the workbook-wide
  // Total is name 0 and the Total local to Sheet2 is name 1. An entry added in between would shift
  // them.
  TEncoderFixture() {
    // Table1 on Sheet1 B2:D6: header row 2, data 3..6, columns Item, Qty, Price.
    Context.AddTable(0, u"Table1", MakeCellArea(1, 1, 3, 5), {u"Item", u"Qty", u"Price"});
    // Table2 on Sheet2 A1:B4 with a totals row.
    Context.AddTable(1, u"Table2", MakeCellArea(0, 0, 1, 3), {u"Name", u"Qty's"}, 1, 1);
    // Formulas reach this book as [1] or as [Book.xlsx]; the byte code counts from zero and stores
    // it as 0.
    Context.Books.push_back({u"C:\\Data\\Book.xlsx", {u"Sheet1", u"Other Sheet"}});
    Context.AddDefinedName(u"Total");
    Context.AddDefinedName(u"Total", 1);
  }

  // AStrict reads the notation with commas and a decimal point, otherwise the handler's French one
  // applies. ACol and ARow of -1 mean that no cell is given, and a table reference without a table
  // name, such as [Qty], then fails.
  std::string Encode(std::u16string_view AText, bool AStrict = true, int32_t ASheet = 0, int32_t ACol = -1,
                     int32_t ARow = -1) {
    std::vector<TXLSPtgs> ptgs;
    const int32_t size = Handler.EncodeFormula(std::u16string(AText), ptgs, ASheet, ACol, ARow, AStrict);
    EXPECT_EQ(size, static_cast<int32_t>(ptgs.size()));
    return HexOf(ptgs);
  }
  // The result is empty when nothing is raised, so comparing it with "" asserts that the formula
  // is accepted. Tests that expect an EXLSException call MessageOf themselves.
  std::string ErrorOf(std::u16string_view AText, bool AStrict = true, int32_t ASheet = 0) {
    return test::MessageOf<EXLSErrorReport>([&] { Encode(AText, AStrict, ASheet); });
  }
};

TEST_F(TEncoderFixture, WorkedExamples) {
  // The area token 86 holds first and last row in four bytes each, then first and last column in
  // two: 0, 1, 0, 1. 89 is the integer 3, and 82 calls function 4 with 2 arguments.
  EXPECT_EQ(Encode(u"SUM(A1:B2,3)"), "86 00 00 00 00 01 00 00 00 00 00 01 00 89 03 00 00 00 82 02 04 00");
  // A dollar sign sets the top bit of its row or column: $B$2 is row 1 and column 1, stored as
  // 80000001 and 8001 in hex.
  EXPECT_EQ(Encode(u"\"A\"&$B$2"), "8A 01 00 41 00 84 01 00 00 80 01 80 08");
  EXPECT_EQ(Encode(u"PI()*2"), "81 13 00 89 02 00 00 00 05");
  // The elements come first, row by row; 80 then gives the shape, columns in two bytes and rows in
  // four.
  EXPECT_EQ(Encode(u"{1,2;3,4}"),
            "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 89 04 00 00 00 80 02 00 02 00 00 00");
  // The same formulas in French notation give the same byte code.
  EXPECT_EQ(Encode(u"SUM(A1:B2;3)", false), Encode(u"SUM(A1:B2,3)"));
  // The comma is the decimal sign here, so columns are parted by a backslash and rows by a
  // semicolon.
  EXPECT_EQ(Encode(u"{1\\2;3\\4}", false), Encode(u"{1,2;3,4}"));
  EXPECT_EQ(Encode(u"1,5", false), Encode(u"1.5"));
}

TEST_F(TEncoderFixture, FrenchNotationGivesTheSameCode) {
  // The edge cases in French notation: the same byte code, and decoding it
  // for display gives the French text back.
  struct TCase {
    // Both fields hold the same formula. A comma inside a quoted text is no separator and stays as
    // it is, as "a,b" in the last case shows.
    const char16_t* Strict;
    const char16_t* French;
  };
  for (const TCase& c : {
           TCase{u"SUM(A1:B2,3)", u"SUM(A1:B2;3)"},
           TCase{u"SUM()", u"SUM()"},
           TCase{u"IF(,1,2)", u"IF(;1;2)"},
           TCase{u"IF(A1,1,)", u"IF(A1;1;)"},
           TCase{u"(A1,B1)+SUM(C1,D1)", u"(A1;B1)+SUM(C1;D1)"},
           TCase{u"1+2*3", u"1+2*3"},
           TCase{u"-2^2", u"-2^2"},
           TCase{u"2.5+2147483648", u"2,5+2147483648"},
           TCase{u"{1,2;3,4}", u"{1\\2;3\\4}"},
           TCase{u"{0.5,-1.5}", u"{0,5\\-1,5}"},
           TCase{u"Table1[[#Headers],[Qty]]", u"Table1[[#Headers];[Qty]]"},
           TCase{u"Table1[Qty]+1", u"Table1[Qty]+1"},
           TCase{u"FOO(1,2)", u"FOO(1;2)"},
           TCase{u"A1:C1048576", u"A1:C1048576"},
           TCase{u"'My Sheet'!A1:B2", u"'My Sheet'!A1:B2"},
           TCase{u"A1:Sheet2!B2", u"A1:Sheet2!B2"},
           TCase{u"IF(A1 > 0.5, \"a,b\", Total)", u"IF(A1 > 0,5; \"a,b\"; Total)"},
       }) {
    const std::string code = Encode(c.Strict);
    EXPECT_EQ(Encode(c.French, false), code) << U8(c.French);
    const auto bytes = BytesOf(code);
    // The text is rebuilt from the bytes, so details such as the spaces in A1 > 0,5 must be held
    // in the code for it to match.
    EXPECT_EQ(U8(Handler.DecodeFormula(nullptr, 0, bytes.data(), static_cast<int32_t>(bytes.size()), false)),
              U8(c.French));
  }
  EXPECT_EQ(ErrorOf(u"{1\\2;3}", false), "E4022: Array constant columns not the same on each row");
  // Inside plain brackets the semicolon forms a union, which takes references, and A1+1 gives a
  // value.
  EXPECT_EQ(ErrorOf(u"(A1+1;B1)", false), "E4018: Invalid use of operator");
}

TEST_F(TEncoderFixture, OperatorOrder) {
  // 1+2*3 gives 1, 2, 3, *, +; (1+2)*3 gives 1, 2, +, (), 3, *.
  EXPECT_EQ(Encode(u"1+2*3"), "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 05 03");
  EXPECT_EQ(Encode(u"(1+2)*3"), "89 01 00 00 00 89 02 00 00 00 03 15 89 03 00 00 00 05");
  // Powers group from the left: this is (2^3)^2 = 64, not 2^9 = 512.
  EXPECT_EQ(Encode(u"2^3^2"), "89 02 00 00 00 89 03 00 00 00 07 89 02 00 00 00 07");
  // The sign binds tighter than the power: 13 negates the 2 before 07 squares it, which gives 4
  // and not -4.
  EXPECT_EQ(Encode(u"-2^2"), "89 02 00 00 00 13 89 02 00 00 00 07");
  // 09 comes right after B1 and C1 and takes those two; 0B then compares A1 with the outcome. So <
  // binds tighter than =.
  EXPECT_EQ(Encode(u"A1=B1<C1"),
            "84 00 00 00 00 00 00 84 00 00 00 00 01 00 84 00 00 00 00 02 00 09 0B");
  EXPECT_EQ(Encode(u"50%"), "89 32 00 00 00 14");
}

TEST_F(TEncoderFixture, FunctionsAndMissingArguments) {
  // 82 carries an argument count and can therefore say 0. PI below uses 81, which has no count
  // because the function fixes it.
  EXPECT_EQ(Encode(u"SUM()"), "82 00 04 00");
  EXPECT_EQ(Encode(u"PI()"), "81 13 00");
  // F1 stands for an argument left empty and is counted, so IF still gets 3.
  EXPECT_EQ(Encode(u"IF(,1,2)"), "F1 89 01 00 00 00 89 02 00 00 00 82 03 01 00");
  EXPECT_EQ(Encode(u"IF(A1,1,)"), "84 00 00 00 00 00 00 89 01 00 00 00 F1 82 03 01 00");
  // A function without a number is written by name: F2, the argument count, the length in
  // characters and the UTF-16 text.
  EXPECT_EQ(Encode(u"FOO(1)"), "89 01 00 00 00 F2 01 03 00 46 00 4F 00 4F 00");
  // A known function loses its prefix and is stored by number, 0333 in hex. XLOOKUP below is
  // written by name and keeps the prefix, 13 characters in all.
  EXPECT_EQ(Encode(u"_xlfn.STDEV.S(1)"), "89 01 00 00 00 82 01 33 03");
  EXPECT_EQ(Encode(u"_xlfn.XLOOKUP()"),
            "F2 00 0D 00 5F 00 78 00 6C 00 66 00 6E 00 2E 00 58 00 4C 00 4F 00 4F 00 4B 00 55 00 50 00");
  // LOG10 could also be read as a cell address; the opening bracket makes it a function.
  EXPECT_EQ(Encode(u"LOG10(100)"), "89 64 00 00 00 81 17 00");
  // Add-in functions are called by name, prefix and all.
  EXPECT_EQ(Encode(u"_xll.F(1,\"a\")"),
            "89 01 00 00 00 8A 01 00 61 00 F2 02 06 00 5F 00 78 00 6C 00 6C 00 2E 00 46 00");
  EXPECT_EQ(Encode(u"TRUE()"), "81 22 00");
  // Fixed-count functions get their count checked.
  EXPECT_EQ(ErrorOf(u"ROUND(1)"), "E4020: Missing argument for function \"ROUND\"");
  EXPECT_EQ(ErrorOf(u"ROUND(1,2,3)"), "E4021: To many arguments for function \"ROUND\"");
  EXPECT_EQ(ErrorOf(u"PI(1)"), "E4021: To many arguments for function \"PI\"");
  EXPECT_EQ(ErrorOf(u"T.DIST(1,2)"), "E4020: Missing argument for function \"T.DIST\"");
  EXPECT_EQ(ErrorOf(u"T.DIST(1,2,TRUE)"), "");
  EXPECT_EQ(ErrorOf(u"LOGNORM.DIST(1,2,3,TRUE)"), "");
  // An argument count beyond the byte that holds it.
  std::u16string many = u"SUM(1";
  // The loop brings the list to 1 + 255 = 256 arguments, one more than a byte can count.
  for (int i = 0; i < 255; ++i) many += u",1";
  EXPECT_EQ(ErrorOf(many + u")"), "E4021: To many arguments for function \"SUM\"");
}

TEST_F(TEncoderFixture, UnionsAndIntersections) {
  EXPECT_EQ(Encode(u"(A1,B1)"), "84 00 00 00 00 00 00 84 00 00 00 00 01 00 10 15");
  // The same comma has two meanings: in the plain brackets it is the union 10, in SUM's list it
  // parts arguments, so the call counts 2.
  EXPECT_EQ(Encode(u"(A1,B1)+SUM(C1,D1)"),
            "84 00 00 00 00 00 00 84 00 00 00 00 01 00 10 15 84 00 00 00 00 02 00 84 00 00 00 00 03 00 82 02 04 00 03");
  EXPECT_EQ(ErrorOf(u"(A1+1,B1)"), "E4018: Invalid use of operator");
  // A space between two references is the intersection operator 0F, not layout kept in an A0
  // token.
  EXPECT_EQ(Encode(u"A1 B1"), "84 00 00 00 00 00 00 84 00 00 00 00 01 00 0F 01");
}

TEST_F(TEncoderFixture, Numbers) {
  // This is the largest signed 32-bit integer and still fits token 89; one more is written as an
  // eight-byte double after 1F.
  EXPECT_EQ(Encode(u"2147483647"), "89 FF FF FF 7F");
  EXPECT_EQ(Encode(u"2147483648"), "1F 00 00 00 00 00 00 E0 41");
  EXPECT_EQ(Encode(u"2.5"), "1F 00 00 00 00 00 00 04 40");
  EXPECT_EQ(Encode(u"\"\""), "8A 00 00");
  EXPECT_EQ(Encode(u"#N/A"), "1C 07");
  EXPECT_EQ(Encode(u"FALSE"), "1D 00");
}

TEST_F(TEncoderFixture, ArraysMustBeRectangular) {
  EXPECT_EQ(ErrorOf(u"{1,2;3}"), "E4022: Array constant columns not the same on each row");
  // Six elements in two rows, but not three in each.
  EXPECT_EQ(ErrorOf(u"{1,2,3,4;5,6}"), "E4022: Array constant columns not the same on each row");
  EXPECT_EQ(Encode(u"{1;2}"), "89 01 00 00 00 89 02 00 00 00 80 01 00 02 00 00 00");
}

TEST_F(TEncoderFixture, References) {
  // Whole columns are an ordinary area over rows 0 to 1048575 (FFFFF in hex); whole rows, below,
  // run over columns 0 to 16383 (3FFF).
  EXPECT_EQ(Encode(u"A:C"), "86 00 00 00 00 FF FF 0F 00 00 00 02 00");
  EXPECT_EQ(Encode(u"2:3"), "86 01 00 00 00 02 00 00 00 00 00 FF 3F");
  EXPECT_EQ(Encode(u"$B$2"), "84 01 00 00 80 01 80");
  EXPECT_EQ(Encode(u"Sheet2!A1:B2"), "A6 00 00 00 00 01 00 00 00 00 00 01 00 01");
  EXPECT_EQ(Encode(u"'My Sheet'!B1"), "A2 00 00 00 00 01 00 02");
  EXPECT_EQ(Encode(u"sheet2!A1"), "A2 00 00 00 00 00 00 01");
  // The sheet belongs to the second cell alone, so the cells stay two operands joined by the range
  // operator 11 instead of forming one area token.
  EXPECT_EQ(Encode(u"A1:Sheet2!B2"), "84 00 00 00 00 00 00 A2 01 00 00 00 01 00 01 11");
  EXPECT_EQ(Encode(u"Sheet1:Sheet4!A1"), "A3 00 00 00 00 00 00 00 03");
  // A reference into another workbook adds a two-byte book number ahead of the sheet byte. The
  // next case ends in 00 00 01: book 0, sheet 1.
  EXPECT_EQ(Encode(u"[1]Sheet1!A1"), "A4 00 00 00 00 00 00 00 00 00");
  EXPECT_EQ(Encode(u"'[Book.xlsx]Other Sheet'!A1:B2"), "A8 00 00 00 00 01 00 00 00 00 00 01 00 00 00 01");
  EXPECT_EQ(Encode(u"'[1]Sheet1:Other Sheet'!A1"), "A5 00 00 00 00 00 00 00 00 00 01");
  // An error constant behind a sheet name keeps its error code, and the sheet is dropped.
  EXPECT_EQ(Encode(u"Sheet2!#REF!"), "1C 04");
  // Areas over a sheet range, of this workbook and of another: the bounds,
  // then the sheets (and the workbook).
  EXPECT_EQ(Encode(u"Sheet1:Sheet4!A1:B2"), "A7 00 00 00 00 01 00 00 00 00 00 01 00 00 03");
  EXPECT_EQ(Encode(u"'[1]Sheet1:Other Sheet'!$A:$B"), "A9 00 00 00 00 FF FF 0F 00 00 80 01 80 00 00 00 01");
  EXPECT_EQ(Encode(u"[1]Sheet1!#DIV/0!"), "1C 02");
  // Behind a sheet name TRUE is looked up as a name and not taken as the Boolean.
  EXPECT_EQ(ErrorOf(u"Sheet2!TRUE"), "E4019: Unknown name \"TRUE\"");
  EXPECT_EQ(ErrorOf(u"Nowhere!A1"), "E4016: Unknown sheet name \"Nowhere\"");
  EXPECT_EQ(ErrorOf(u"[2]Sheet1!A1"), "E4012: Invalid workbook name");
  EXPECT_EQ(ErrorOf(u"[1]Nowhere!A1"), "E4016: Unknown sheet name \"Nowhere\"");
}

TEST_F(TEncoderFixture, SheetIndexesBeyondTheSheetByte) {
  // Each added sheet is named after its position. S255 has the highest number one byte holds; S256
  // exists too, but its number does not fit.
  for (int i = 4; i < 300; ++i) Context.Sheets.push_back(u"S" + U16(std::to_string(i)));
  EXPECT_EQ(Encode(u"S255!A1"), "A2 00 00 00 00 00 00 FF");
  EXPECT_EQ(ErrorOf(u"S256!A1"), "E4011: Invalid sheet name");
}

TEST_F(TEncoderFixture, DefinedNames) {
  // The sheet of the formula decides: from sheet 0 Total is name 0, while on sheet 1 the local
  // name 1 hides it. Case does not matter.
  EXPECT_EQ(Encode(u"Total", true, 0), "83 00 00");
  EXPECT_EQ(Encode(u"total", true, 1), "83 01 00");
  EXPECT_EQ(Encode(u"Sheet2!Total", true, 0), "83 01 00");
  // A name the workbook does not define is added without a definition.
  EXPECT_EQ(Encode(u"Nothing+1"), "83 02 00 89 01 00 00 00 03");
  EXPECT_EQ(Context.Names[2].Name, u"Nothing");
  // The sheet in front makes the added name local to Sheet1.
  EXPECT_EQ(Encode(u"Sheet1!Other"), "83 03 00");
  EXPECT_EQ(Context.Names[3].LocalSheet, 0);
  // A workbook that cannot take names: the first form reads #NAME?, the
  // qualified one names no entry.
  Context.CanAddNames = false;
  EXPECT_EQ(Encode(u"Missing"), "1C 05");
  EXPECT_EQ(Encode(u"Sheet1!Missing"), "83 FF FF");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Encode(u"Sheet1:Sheet2!Total"); }), "Unknown name reference");
  // A name of another workbook is refused, and this workbook gains no name.
  Context.CanAddNames = true;
  // Counted after the additions above, so that only the two refused formulas can change it.
  const size_t names = Context.Names.size();
  EXPECT_EQ(ErrorOf(u"SUM([1]!Total)"), "E4019: Unknown name \"[1]!Total\"");
  EXPECT_EQ(ErrorOf(u"[1]Sheet1!Rates"), "E4019: Unknown name \"[1]Sheet1!Rates\"");
  EXPECT_EQ(Context.Names.size(), names);
}

// A column is written as BD with the table, the column's index and its cells. BC closes the
// reference with the table, the sheet (FFFF for the formula's own), the number of items before it
// and the data rows. For Table1 these are rows 2 to 5 counted from zero, the header being row 1. A
// special such as #Headers is written as BE and comes before the columns.
TEST_F(TEncoderFixture, Tables) {
  // Table1[Qty]+1: the column, the table with one item, 1, +.
  EXPECT_EQ(Encode(u"Table1[Qty]+1"),
            "BD 00 00 01 00 86 02 00 00 00 05 00 00 00 02 00 02 00 "
            "BC 00 00 FF FF 01 86 02 00 00 00 05 00 00 00 01 00 03 00 "
            "89 01 00 00 00 03");
  EXPECT_EQ(Encode(u"Table1+1"),
            "BC 00 00 FF FF 00 86 02 00 00 00 05 00 00 00 01 00 03 00 89 01 00 00 00 03");
  // A table on another sheet names that sheet; an escaped column name.
  EXPECT_EQ(Encode(u"Table2[[#Totals],[Qty''s]]"),
            "BE 04 00 86 03 00 00 00 03 00 00 00 00 00 01 00 "
            "BD 00 00 01 00 86 01 00 00 00 02 00 00 00 01 00 01 00 "
            "BC 00 00 01 00 02 86 01 00 00 00 02 00 00 00 00 00 01 00");
  // Item and Qty joined by 11 count as one item, so with #Headers the closing token says 2.
  EXPECT_EQ(Encode(u"Table1[[#Headers],[Item]:[Qty]]"),
            "BE 03 00 86 01 00 00 00 01 00 00 00 01 00 03 00 "
            "BD 00 00 00 00 86 02 00 00 00 05 00 00 00 01 00 01 00 "
            "BD 00 00 01 00 86 02 00 00 00 05 00 00 00 02 00 02 00 11 "
            "BC 00 00 FF FF 02 86 02 00 00 00 05 00 00 00 01 00 03 00");
  // Without a table name the cell's table is meant.
  EXPECT_EQ(Encode(u"[Qty]*2", true, 0, 2, 3),
            "BD 00 00 01 00 86 02 00 00 00 05 00 00 00 02 00 02 00 "
            "BC 00 00 FF FF 01 86 02 00 00 00 05 00 00 00 01 00 03 00 89 02 00 00 00 05");
  EXPECT_EQ(ErrorOf(u"[Qty]*2"), "E4024: Unknown table \"at \"");
  EXPECT_EQ(ErrorOf(u"Nope[Qty]"), "E4024: Unknown table \"Nope\"");
  EXPECT_EQ(ErrorOf(u"Table1[Nope]"), "E4025: Unknown table columns \"Nope\"");
  EXPECT_EQ(ErrorOf(u"Table1[#Foo]"), "E4026: Unknown table special \"FOO\"");
  EXPECT_EQ(ErrorOf(u"Table1[[Qty],[#Headers]]"), "E4030: Table specials must be first in expression");
  EXPECT_EQ(ErrorOf(u"Table1[[#Headers]:[Qty]]"), "E4028: Invalid use of operator in table");
  // Whether two specials may be combined depends on the pair: #Headers with #Totals is refused,
  // #Data with #Totals is accepted, and a third one fails again.
  EXPECT_EQ(ErrorOf(u"Table1[[#Headers],[#Totals]]"), "E4026: Unknown table special \"TOTALS\"");
  EXPECT_EQ(ErrorOf(u"Table1[[#Data],[#Totals]]"), "");
  EXPECT_EQ(ErrorOf(u"Table1[[#Data],[#Headers],[#Totals]]"), "E4026: Unknown table special \"TOTALS\"");
  EXPECT_EQ(ErrorOf(u"Table1[Qty"), "E4027: Table \"Table1\" is missing end bracket\"");
  // BE covers rows 1 to 5, header included, while the closing BC still names the data rows 2 to 5.
  EXPECT_EQ(Encode(u"Table1[#All]"),
            "BE 01 00 86 01 00 00 00 05 00 00 00 01 00 03 00 "
            "BC 00 00 FF FF 01 86 02 00 00 00 05 00 00 00 01 00 03 00");
  // The formula stands in D5, but its row 4 is not written: the rows in the BE token stay 0.
  EXPECT_EQ(Encode(u"Table1[[#This Row],[Price]]", true, 0, 3, 4),
            "BE 05 00 86 00 00 00 00 00 00 00 00 01 00 03 00 "
            "BD 00 00 02 00 86 02 00 00 00 05 00 00 00 03 00 03 00 "
            "BC 00 00 FF FF 02 86 02 00 00 00 05 00 00 00 01 00 03 00");
  // No header row: #Headers is flagged and names no rows.
  Context.Tables[0].Info.HeaderRowCount = 0;
  EXPECT_EQ(Encode(u"Table1[#Headers]").substr(0, 8), "BE 03 04");
}

// Spaces become A0 and a count in front of their token. Those before an operator wait until it is
// written: in the second case the space after the first 1 ends up just before the final 03.
TEST_F(TEncoderFixture, SpacesTravelWithTheTokenTheyPrecede) {
  // Before the second operand of 1+2.
  EXPECT_EQ(Encode(u"1+  2"), "89 01 00 00 00 A0 02 89 02 00 00 00 03");
  // Before an operator, before a function, after "(" and after a comma;
  // spaces before ")" or a list separator are dropped.
  EXPECT_EQ(Encode(u"1 +SUM( 2 , 3 )"),
            "89 01 00 00 00 A0 01 89 02 00 00 00 A0 01 89 03 00 00 00 82 02 04 00 A0 01 03");
  EXPECT_EQ(Encode(u" PI()"), "A0 01 81 13 00");
  EXPECT_EQ(Encode(u"IF(A1, ,2)"), "84 00 00 00 00 00 00 A0 01 F1 89 02 00 00 00 82 03 01 00");
}

TEST_F(TEncoderFixture, FormulaTooLongForTheWorkArea) {
  // A text takes 3 + 2 * length bytes: 32763 characters need 65529 and are refused, 32762 need
  // 65527 and fit.
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Encode(u"\"" + std::u16string(32763, u'x') + u"\""); }),
            "Out of memory in Encode Formula");
  // In hex each byte takes two digits and a space, with no space after the last.
  EXPECT_EQ(Encode(u"\"" + std::u16string(32762, u'x') + u"\"").size(), (3 + 2 * 32762) * 3 - 1);
}

TEST_F(TEncoderFixture, SimpleNames) {
  const TXLSPtgs area[] = {0xA6, 1, 0, 0, 0x80, 9, 0, 0, 0x80, 2, 0x80, 3, 0x80, 2};
  TXLS3dCellArea a;
  EXPECT_EQ(PtgsToSimpleName(Context, area, 14, a), xsntArea);
  // The fields are sheet, first and last row, first and last column; the bits set by dollar signs
  // stay in the values.
  EXPECT_EQ(a, (TXLS3dCellArea{2, int32_t(0x80000001), int32_t(0x80000009), 0x8002, 0x8003}));
  const TXLSPtgs ref[] = {0xA2, 4, 0, 0, 0, 1, 0, 0};
  EXPECT_EQ(PtgsToSimpleName(Context, ref, 8, a), xsntRef);
  EXPECT_EQ(a, (TXLS3dCellArea{0, 4, 4, 1, 1}));
  const TXLSPtgs plain[] = {0x84, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(PtgsToSimpleName(Context, plain, 7, a), xsntNone);
  // 97 tokens: the external-sheet entry must name one sheet.
  Context.Xtis = {{1, 1}, {0, 2}, {300, 300}};
  // Entry 0 of Xtis is {1, 1}, so the sheet is 1. The column keeps its flag bits and reads C002.
  const TXLSPtgs ref97[] = {0xFF, 0x3A, 0, 0, 5, 0, 0x02, 0xC0};
  EXPECT_EQ(PtgsToSimpleName(Context, ref97, 8, a), xsntRef);
  EXPECT_EQ(a, (TXLS3dCellArea{1, 5, 5, 0xC002, 0xC002}));
  // Entry 1 covers sheets 0 to 2, which makes the code no simple name but also no error; entry 2
  // below names sheet 300, which does not exist, and that is an error.
  const TXLSPtgs area97[] = {0xFE, 0, 0, 0x5B, 1, 0, 0, 0, 9, 0, 0, 0, 2, 0};
  EXPECT_EQ(PtgsToSimpleName(Context, area97, 14, a), xsntNone);
  const TXLSPtgs lost97[] = {0xFF, 0x3B, 2, 0, 0, 0, 9, 0, 0, 0, 2, 0};
  EXPECT_EQ(PtgsToSimpleName(Context, lost97, 12, a), xsntError);
  // A formula that starts with a reference (Sheet!$C$6*2) and a union of
  // two references are formulas, not one cell or area.
  const TXLSPtgs times97[] = {0xFF, 0x7A, 0, 0, 5, 0, 0x02, 0xC0, 0x1E, 2, 0, 0x05};
  EXPECT_EQ(PtgsToSimpleName(Context, times97, 12, a), xsntNone);
  const TXLSPtgs union97[] = {0xFF, 0x3A, 0, 0, 5, 0, 0x02, 0xC0, 0x3A, 0, 0, 6, 0, 0x02, 0xC0, 0x10};
  EXPECT_EQ(PtgsToSimpleName(Context, union97, 16, a), xsntNone);
}

// The areas of print areas and titles: 3-D references joined by unions, in
// own code or in the 97 format's tokens (a memory token before them,
// brackets around them); anything else is no list of areas.
TEST_F(TEncoderFixture, ListsOfAreas) {
  Context.Xtis = {{1, 1}, {0, 2}};
  std::vector<TXLSPtgs> own;
  ASSERT_GT(Handler.EncodeFormula(u"'My Sheet'!$A:$B,Sheet2!$1:$3,Sheet1!C4", own, 0), 0);
  std::vector<TXLS3dCellArea> areas;
  // Unlike PtgsToSimpleName above, the areas come back without the dollar sign bits: $A:$B gives
  // columns 0 and 1.
  ASSERT_TRUE(PtgsToAreas(Context, own.data(), static_cast<int32_t>(own.size()), areas));
  EXPECT_EQ(areas, (std::vector<TXLS3dCellArea>{
                       {2, 0, XLS_MAXROW, 0, 1}, {1, 0, 2, 0, XLS_MAXCOL}, {0, 3, 3, 2, 2}}));
  // Sheet2!$A$1:$A$65536,Sheet2!$A$1:$IV$3 as a 97 file keeps it: every row
  // and every column of that format are every one of the sheet.
  const TXLSPtgs titles97[] = {0xFF, 0x29, 0x17, 0,   0x3B, 0,   0,    0, 0,    0xFF, 0xFF, 0, 0, 0, 0,
                               0x3B, 0,    0,    0,   0,    2,   0,    0, 0,    0xFF, 0,    0x10, 0x15};
  // The memory token 29 gives the length of what follows as 17 in hex, 23 bytes: two areas of 11
  // and the union. Row FFFF and column FF widen to XLS_MAXROW and XLS_MAXCOL.
  ASSERT_TRUE(PtgsToAreas(Context, titles97, sizeof titles97, areas));
  EXPECT_EQ(areas, (std::vector<TXLS3dCellArea>{{1, 0, XLS_MAXROW, 0, 0}, {1, 0, 2, 0, XLS_MAXCOL}}));

  const struct {
    const char* What;
    std::vector<TXLSPtgs> Code;
  } refused[] = {
      {"a formula", {0xA2, 0, 0, 0, 0, 0, 0, 1, 0x89, 2, 0, 0, 0, 0x05}},
      {"a reference without a sheet", {0x84, 0, 0, 0, 0, 0, 0}},
      {"a union of one operand", {0xA2, 0, 0, 0, 0, 0, 0, 1, 0x10}},
      {"two operands without a union", {0xA2, 0, 0, 0, 0, 0, 0, 1, 0xA2, 0, 0, 0, 0, 0, 0, 1}},
      {"a sheet the workbook lacks", {0xA2, 0, 0, 0, 0, 0, 0, 9}},
      {"a 97 entry over two sheets", {0xFF, 0x3A, 1, 0, 0, 0, 0, 0}},
      {"a truncated token", {0xA6, 0, 0, 0, 0, 1, 0}},
      {"no code", {}},
  };
  // Only the return value is checked; what a refused call leaves in areas is not tested.
  for (const auto& r : refused)
    EXPECT_FALSE(PtgsToAreas(Context, r.Code.data(), static_cast<int32_t>(r.Code.size()), areas)) << r.What;
}

}  // namespace
}  // namespace xls
