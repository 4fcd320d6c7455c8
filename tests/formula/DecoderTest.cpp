/*
 * Checks the formula decoder by feeding it compiled formulas, written as hex strings, and
 * comparing the text it produces. Two forms of text matter: the file form, with commas, points and
 * numbered books, and the display form, which here follows French settings with semicolons and
 * decimal commas. Most tests decode fixed bytes. Others start from text, encode it, decode it and
 * encode it again, so that encoder and decoder must agree. The tests share one fixture whose
 * sheets, tables, books and names are addressed by their position, so the expected texts depend on
 * the order in which these were added.
 */
#include <gtest/gtest.h>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

using test::BytesOf;
using test::HexOf;

struct TDecoderFixture : ::testing::Test {
  // Sheet bytes in the tokens are zero-based positions in this list: 01 is My Sheet and 05 is A1.
  // Context must stay declared before Handler, because members are built in declaration order and
  // Handler's initialiser uses it.
  test::TTestFormulaContext Context{{u"Data", u"My Sheet", u"It's", u"Sheet4", u"2019", u"A1"}};
  TXLSFormulaHandler Handler{Context, TFormatSettings::French()};

  // Everything is added after Handler has been built and is still found by it, so tests may go on
  // extending Context in their bodies. Table1 lies on sheet 0 and Table2 on sheet 1; Local is a
  // name that belongs to sheet 1.
  TDecoderFixture() {
    Context.AddTable(0, u"Table1", MakeCellArea(1, 1, 3, 5), {u"Item", u"Qty", u"Price"});
    Context.AddTable(1, u"Table2", MakeCellArea(0, 0, 1, 3), {u"Name", u"Qty's"}, 1, 1);
    Context.Books.push_back({u"C:\\Data\\Book.xlsx", {u"Sheet1", u"Other Sheet"}});
    Context.AddDefinedName(u"Total");
    Context.AddDefinedName(u"Local", 1);
  }

  // Passes no cell store, so tokens that must look up another cell cannot be decoded through this
  // helper. The default is the display form.
  std::string Decode(const std::string& AHex, bool AFile = false, int32_t ASheet = 0) {
    const auto code = BytesOf(AHex);
    return U8(Handler.DecodeFormula(nullptr, ASheet, code.data(), static_cast<int32_t>(code.size()), AFile));
  }
  // Decodes in file form and returns the text of the EXLSException raised, so a test can tell one
  // failure from another.
  std::string DecodeError(const std::string& AHex) {
    return test::MessageOf<EXLSException>([&] { Decode(AHex, true); });
  }
  // Encodes strict text, decodes it in file form and encodes that again:
  // the text and both byte codes.
  std::string RoundTrip(std::u16string_view AText, int32_t ASheet = 0, bool AStrict = true) {
    std::vector<TXLSPtgs> first, second;
    Handler.EncodeFormula(std::u16string(AText), first, ASheet, 2, 3, AStrict);
    // AStrict picks the notation on both sides: strict text goes with the file form, and false
    // goes with the French display form. Mixing them would make the second encoding read commas
    // and semicolons wrongly.
    const std::u16string text =
        Handler.DecodeFormula(nullptr, ASheet, first.data(), static_cast<int32_t>(first.size()), AStrict);
    Handler.EncodeFormula(text, second, ASheet, 2, 3, AStrict);
    // The text may be normalised on the way, but its meaning may not change: A:C comes back as
    // A1:C1048576, and both must compile to the same bytes.
    EXPECT_EQ(HexOf(first), HexOf(second)) << U8(AText) << " -> " << U8(text);
    return U8(text);
  }
};

TEST_F(TDecoderFixture, WorkedExamples) {
  // Token 86 holds first row, last row, first column and last column, here 0, 1, 0 and 1, giving
  // A1:B2. Token 89 pushes the integer 3, and 82 takes two arguments for function 4, SUM.
  const std::string sum = "86 00 00 00 00 01 00 00 00 00 00 01 00 89 03 00 00 00 82 02 04 00";
  EXPECT_EQ(Decode(sum, true), "SUM(A1:B2,3)");
  EXPECT_EQ(Decode(sum, false), "SUM(A1:B2;3)");
  // The top bit of a row or column marks it absolute. Row 80000001 and column 8001 are both index
  // 1 with that bit set, hence $B$2.
  EXPECT_EQ(Decode("8A 01 00 41 00 84 01 00 00 80 01 80 08", true), "\"A\"&$B$2");
  EXPECT_EQ(Decode("81 13 00 89 02 00 00 00 05", true), "PI()*2");
  // The four values are pushed row by row before token 80 gathers them as two by two. In French
  // display the columns are parted by a backslash, since the comma is the decimal sign.
  const std::string array = "89 01 00 00 00 89 02 00 00 00 89 03 00 00 00 89 04 00 00 00 80 02 00 02 00 00 00";
  EXPECT_EQ(Decode(array, true), "{1,2;3,4}");
  EXPECT_EQ(Decode(array, false), "{1\\2;3\\4}");
}

TEST_F(TDecoderFixture, TokenTexts) {
  EXPECT_EQ(Decode("84 01 00 00 80 01 80"), "$B$2");
  EXPECT_EQ(Decode("84 00 00 00 80 00 80"), "$A$1");
  EXPECT_EQ(Decode("86 00 00 00 00 FF FF 0F 00 00 00 02 00"), "A1:C1048576");
  // An index past the defined names gives an error text instead of an exception. A name local to a
  // sheet, as below, gets a sheet prefix only when it is decoded for another sheet.
  EXPECT_EQ(Decode("83 FF FF"), "#NAME?");
  EXPECT_EQ(Decode("83 00 00"), "Total");
  EXPECT_EQ(Decode("83 01 00", false, 0), "'My Sheet'!Local");
  EXPECT_EQ(Decode("83 01 00", false, 1), "Local");
  // For these tokens the byte after the address chooses the error shown: 04 gives #REF!, 07 gives
  // #N/A and 02 gives #DIV/0!.
  EXPECT_EQ(Decode("B0 00 00 00 00 00 00 04"), "#REF!");
  EXPECT_EQ(Decode("B2 00 00 00 00 00 00 00 00 00 00 00 00 07"), "#N/A");
  EXPECT_EQ(Decode("B1 00 00 00 00 00 00 04 04"), "#REF!");
  EXPECT_EQ(Decode("B3 00 00 00 00 00 00 00 00 00 00 00 00 02 04"), "#DIV/0!");
  EXPECT_EQ(Decode("87 05 00 00 00 05 00"), "#REF!");
  EXPECT_EQ(Decode("88 00 00 00 00 00 00 00 00 00 00 00 00"), "#REF!");
  EXPECT_EQ(Decode("8A 03 00 61 00 22 00 62 00"), "\"a\"\"b\"");
  EXPECT_EQ(Decode("8A 00 00"), "\"\"");
  EXPECT_EQ(Decode("1C 00"), "_ERROR_ERROR_");
  // Token A0 carries a count of spaces and stands before the operand it precedes, so both spaces
  // land after the plus sign.
  EXPECT_EQ(Decode("89 01 00 00 00 A0 02 89 02 00 00 00 03"), "1+  2");
  EXPECT_EQ(Decode(""), "???");
  EXPECT_EQ(Decode("1F 00 00 00 00 00 00 E0 3F", false), "0,5");
  EXPECT_EQ(Decode("1F 00 00 00 00 00 00 E0 3F", true), "0.5");
  EXPECT_EQ(Decode("84 00 00 00 00 00 00 84 00 00 00 00 01 00 10 15", false), "(A1;B1)");
  // The intersection operator is itself written as spaces, and its token holds how many: 02 gives
  // two.
  EXPECT_EQ(Decode("84 00 00 00 00 00 00 84 00 00 00 00 01 00 0F 02"), "A1  B1");
  // F1 pushes an empty argument. It takes a place on the stack, so IF still finds its three
  // arguments.
  EXPECT_EQ(Decode("F1 89 01 00 00 00 89 02 00 00 00 82 03 01 00", true), "IF(,1,2)");
}

TEST_F(TDecoderFixture, SheetAndBookPrefixes) {
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 00"), "Data!A1");
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 01"), "'My Sheet'!A1");
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 02"), "'It''s'!A1");
  // Quotes are needed not only for spaces and apostrophes: a name that starts with a digit or
  // reads like a cell address, such as the sheet named A1, would otherwise be parsed as something
  // else.
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 04"), "'2019'!A1");
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 05"), "'A1'!A1");
  // The context has six sheets, so index 9 names none and the whole reference becomes #REF!.
  EXPECT_EQ(Decode("A2 00 00 00 00 00 00 09"), "#REF!");
  EXPECT_EQ(Decode("A3 00 00 00 00 00 00 00 03"), "Data:Sheet4!A1");
  // If either sheet of a span needs quotes, one pair encloses the whole span, not the single name.
  EXPECT_EQ(Decode("A7 00 00 00 00 01 00 00 00 00 00 01 00 00 01"), "'Data:My Sheet'!A1:B2");
  // After the address come a two-byte book index and a sheet byte. Book 0 is written as [1] in
  // files and by its file name on display.
  EXPECT_EQ(Decode("A4 00 00 00 80 00 80 00 00 00", true), "[1]Sheet1!$A$1");
  EXPECT_EQ(Decode("A4 00 00 00 80 00 80 00 00 00", false), "[Book.xlsx]Sheet1!$A$1");
  EXPECT_EQ(Decode("A8 00 00 00 00 01 00 00 00 00 00 01 00 00 00 01", true), "'[1]Other Sheet'!A1:B2");
  EXPECT_EQ(Decode("A5 00 00 00 00 00 00 00 00 00 01", true), "'[1]Sheet1:Other Sheet'!A1");
  EXPECT_EQ(Decode("A4 00 00 00 00 00 00 05 00 00", true), "#REF!");
  // A link whose file name has no name of its own is written by number.
  Context.Books.push_back({u"http://broken-link/", {u"Sheet1"}});
  EXPECT_EQ(Decode("A4 00 00 00 00 00 00 01 00 00", false), "[2]Sheet1!A1");
  EXPECT_EQ(RoundTrip(u"[2]Sheet1!A1", 0, false), "[2]Sheet1!A1");
}

TEST_F(TDecoderFixture, FunctionsInFileAndDisplayForm) {
  // The function id is the two bytes 33 03, low byte first. The _xlfn. prefix belongs to the file
  // form alone, and not every function gets it: IFERROR below has none there either.
  EXPECT_EQ(Decode("89 01 00 00 00 82 01 33 03", true), "_xlfn.STDEV.S(1)");
  EXPECT_EQ(Decode("89 01 00 00 00 82 01 33 03", false), "STDEV.S(1)");
  EXPECT_EQ(Decode("89 01 00 00 00 89 02 00 00 00 82 02 47 03", true), "IFERROR(1,2)");
  // Token F2 spells the function name out in the code, after an argument count of 1 and a length
  // of 3, so no function id is looked up.
  EXPECT_EQ(Decode("89 01 00 00 00 F2 01 03 00 46 00 4F 00 4F 00", true), "FOO(1)");
  // Files keep every digit a number needs; the display shows 15.
  EXPECT_EQ(Decode("1F 34 33 33 33 33 33 D3 3F", true), "0.30000000000000004");
  EXPECT_EQ(Decode("1F 34 33 33 33 33 33 D3 3F", false), "0,3");
}

TEST_F(TDecoderFixture, Tables) {
  EXPECT_EQ(RoundTrip(u"Table1[Qty]+1"), "Table1[Qty]+1");
  EXPECT_EQ(RoundTrip(u"Table1"), "Table1[]");
  EXPECT_EQ(RoundTrip(u"Table1[[#Headers],[Qty]]"), "Table1[[#Headers],[Qty]]");
  EXPECT_EQ(RoundTrip(u"Table1[[#This Row],[Item]:[Qty]]"), "Table1[[#This Row],[Item]:[Qty]]");
  EXPECT_EQ(RoundTrip(u"Table1[#Totals]"), "Table1[#Totals]");
  EXPECT_EQ(RoundTrip(u"SUM(Table2[Qty''s])"), "SUM(Table2[Qty''s])");
  EXPECT_EQ(RoundTrip(u"Table2[[#Totals],[Qty''s]]", 0), "Table2[[#Totals],[Qty''s]]");
  EXPECT_EQ(RoundTrip(u"Table2[Name]&Table1[Item]", 1), "Table2[Name]&Table1[Item]");
  // RoundTrip compiles for the cell at 2, 3, which lies inside Table1 on sheet 0. That is why a
  // column without a table name resolves to Table1, and why the name appears in the result.
  EXPECT_EQ(RoundTrip(u"[Qty]*2"), "Table1[Qty]*2");
  Context.AddTable(0, u"T", MakeCellArea(5, 5, 6, 9), {u"Qty", u"#"});
  EXPECT_EQ(RoundTrip(u"T[[#Headers];[Qty]]", 0, false), "T[[#Headers];[Qty]]");
  // A # in a column name needs an apostrophe before it, or it would read as the start of a keyword
  // such as #Headers.
  EXPECT_EQ(RoundTrip(u"T['#]", 0), "T['#]");
}

TEST_F(TDecoderFixture, RoundTripsInBothNotations) {
  struct TCase {
    const char16_t* Text;
    const char* Normalised;
  };
  // The second text shows what is normalised: function names go to upper case, whole columns and
  // rows become full areas, and a space before a comma is dropped while one after it stays.
  for (const TCase& c : {
           TCase{u"SUM(A1:B2,3)", "SUM(A1:B2,3)"},
           TCase{u"sum(a1:b2, 3)", "SUM(A1:B2, 3)"},
           TCase{u"A:C", "A1:C1048576"},
           TCase{u"$2:$3", "A$2:XFD$3"},
           TCase{u"'My Sheet'!A1+Data!$B$2", "'My Sheet'!A1+Data!$B$2"},
           TCase{u"SUM(Data:Sheet4!A1)", "SUM(Data:Sheet4!A1)"},
           TCase{u"SUM('Data:My Sheet'!A1)", "SUM('Data:My Sheet'!A1)"},
           TCase{u"'[1]Other Sheet'!A1", "'[1]Other Sheet'!A1"},
           TCase{u"IF(A1 > 0 , \"x\", )", "IF(A1 > 0, \"x\", )"},
           TCase{u" A1 + B1", " A1 + B1"},
           TCase{u"TODAY() < DATE(2024,11,15)", "TODAY() < DATE(2024,11,15)"},
           TCase{u"-A1%", "-A1%"},
           TCase{u"((1))", "((1))"},
           TCase{u"{1,-2;\"a\",TRUE}", "{1,-2;\"a\",TRUE}"},
           TCase{u"(A1,B1:C2) D1", "(A1,B1:C2) D1"},
           TCase{u"1E+20+0.1", "1E+20+0.1"},
           TCase{u"STDEV.S(1)", "_xlfn.STDEV.S(1)"},
           TCase{u"_xlfn.IFERROR(1,2)", "IFERROR(1,2)"},
           TCase{u"_xlfn.XLOOKUP(1,A:A,B:B)", "_xlfn.XLOOKUP(1,A1:A1048576,B1:B1048576)"},
           TCase{u"TRUE()+TRUE", "TRUE()+TRUE"},
           TCase{u"Nothing*2", "Nothing*2"},
           TCase{u"Data!A1:Data!B2", "Data!A1:Data!B2"},
       })
    EXPECT_EQ(RoundTrip(c.Text), c.Normalised) << U8(c.Text);
  // French: the display form reads back in locale mode.
  EXPECT_EQ(RoundTrip(u"SOMME(1,5;2)", 0, false), "SOMME(1,5;2)");
  EXPECT_EQ(RoundTrip(u"SUM({1\\2;3,5\\4};A1)", 0, false), "SUM({1\\2;3,5\\4};A1)");
  EXPECT_EQ(RoundTrip(u"(A1;B1)", 0, false), "(A1;B1)");
}

TEST_F(TDecoderFixture, MalformedCode) {
  EXPECT_EQ(DecodeError("00"), "Illegal ptgs 00");
  EXPECT_EQ(DecodeError("89 01 00 00 00 85"), "Unknown Ptg \"85\"");
  EXPECT_EQ(DecodeError("FD 01 00 00 00"), "Unknown Ptg \"FD\"");
  EXPECT_EQ(DecodeError("81 37 00"), "Unknown function id \"55\"");
  EXPECT_EQ(DecodeError("82 01 37 00"), "Unknown function id \"55\"");
  EXPECT_EQ(DecodeError("03"), "Empty decode stack");
  // The call claims five arguments with nothing pushed; the array in the next line claims huge
  // dimensions. Both must stop at the empty stack.
  EXPECT_EQ(DecodeError("82 05 04 00"), "Empty decode stack");
  EXPECT_EQ(DecodeError("80 FF FF FF FF FF 7F"), "Empty decode stack");
  EXPECT_EQ(DecodeError("84 00 00"), "Truncated ptgs");
  // B8 refers to the formula of another cell, and DecodeError supplies no cells to look in.
  EXPECT_EQ(DecodeError("B8 00 00 00 00 00 00"), "Decode formula with ACells = Nil");
  EXPECT_EQ(DecodeError("FF 1E 01 00"), "No decoder for formulas of the 97 format");
  std::string many;
  // The loop runs to MaxCount inclusive, so it pushes one item more than the stack holds.
  for (int32_t i = 0; i <= TStringStack::MaxCount; ++i) many += "F1 ";
  EXPECT_EQ(DecodeError(many), "Out of decode stack");
}

TEST_F(TDecoderFixture, ArrayChildrenAndDataTables) {
  TXc12DataStyleSheet styles;
  TXc12DataSST sst(&styles);
  TXLSCellMMU cells(0, nullptr, &sst, &styles);
  const auto master = BytesOf("84 00 00 00 00 00 00 89 01 00 00 00 03");
  cells.AddFormula(1, 1, 0, master.data(), static_cast<int32_t>(master.size()), 0.0);
  cells.AddFormula(2, 2, 0, u"SUM(A1)", 0.0);
  // Unlike the fixture's Decode, this passes the cell store, which the tokens below need to find
  // the formula they refer to.
  auto decode = [&](const std::string& AHex) {
    const auto code = BytesOf(AHex);
    return U8(Handler.DecodeFormula(&cells, 0, code.data(), static_cast<int32_t>(code.size()), true));
  };
  // Children name the first cell of their array: its text.
  EXPECT_EQ(decode("B8 01 00 01 00 00 00"), "A1+1");
  EXPECT_EQ(decode("B9 01 00 01 00 00 00"), "A1+1");
  // The cell referred to was stored as text, not as compiled code, and its text comes back as it
  // is.
  EXPECT_EQ(decode("BB 02 00 02 00 00 00"), "SUM(A1)");
  EXPECT_EQ(decode("B8 05 00 05 00 00 00"), "#REF!");
  // The cell stores ask the service for the text of compiled formulas.
  cells.SetFormulaDecoder(&Handler);
  TXLSCellItem item;
  ASSERT_TRUE(cells.FindCell(1, 1, item));
  EXPECT_EQ(U8(cells.DecodeFormulaText(item)), "A1+1");
  // A data table: row input, column input, or both.
  EXPECT_EQ(decode("BA 04 01 00 01 00 00 00 02 80 03 00 00 80"), "TABLE(B2,$C$4)");
  // In this token the column comes before the row, the reverse of token 84. Option 08 puts the
  // single input cell first, 00 puts it second, and 04 uses both cells.
  EXPECT_EQ(decode("BA 08 01 00 01 00 00 00 00 00 00 00 00 00"), "TABLE(B2,)");
  EXPECT_EQ(decode("BA 00 01 00 01 00 00 00 00 00 00 00 00 00"), "TABLE(,B2)");
  EXPECT_EQ(decode("BA 06 01 00 01 00 00 00 02 80 03 00 00 80"), "TABLE(B2,#REF!)");
}

TEST_F(TDecoderFixture, WrappedFormulasGoToThe97Decoder) {
  // The callback returns what it was given, so the expected text proves each argument: first byte
  // 255, size 4 with that byte included, sheet 2, and the comma of the file form.
  Handler.SetOnDecodeBIFFFormula([](const TXLSPtgs* APtgs, int32_t ASize, int32_t ASheet, char16_t AListSep) {
    return u"97:" + U16(std::to_string(APtgs[0])) + u":" + U16(std::to_string(ASize)) + u":" +
           U16(std::to_string(ASheet)) + AListSep;
  });
  EXPECT_EQ(Decode("FF 1E 01 00", true, 2), "97:255:4:2,");
  EXPECT_EQ(Decode("FE 00 00 1E 01 00", false, 1), "97:254:6:1;");
}

}  // namespace
}  // namespace xls
