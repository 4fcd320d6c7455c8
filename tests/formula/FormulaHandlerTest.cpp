/*
 * Checks the formula handler on a small workbook model: text is encoded to byte code, decoded
 * again and compared as text or as hex. Each test gets a fresh fixture, but within a test the
 * manager, the error manager and the handler are shared, so the notation and the error settings of
 * one call carry over to the next. The later tests compare code moved from one cell to another
 * with what a plain parse gives at the second cell.
 */
#include <gtest/gtest.h>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/PlainClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSManagerFormulaContext.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DataXLinks.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::HexOf;

// The order of the members matters: the manager takes the addresses of the factory and the error
// manager, and the handler is built on the manager, so destruction in reverse order removes each
// user before what it uses.
struct TModelFixture : ::testing::Test {
  test::TPlainClassFactory Factory;
  TXLSErrorManager Errors;
  TXc12Manager Manager{&Factory, &Errors, TFormatSettings::French()};
  std::unique_ptr<TXLSFormulaHandler> Handler;

  TModelFixture() {
    Manager.CreateMembers();
    Manager.Worksheets().Add(-1)->SetName(u"Sheet1");
    Manager.Worksheets().Add(-1)->SetName(u"Data Sheet");
    TXc12Table* table = Manager.Worksheets().Items(1)->Tables().Add();
    table->SetName(u"Sales");
    // Columns 0 to 1 and rows 0 to 9, which matches the two columns added below.
    table->SetRef(MakeCellArea(0, 0, 1, 9));
    for (const char16_t* name : {u"Item", u"Qty"}) {
      TXc12TableColumn* col = table->TableColumns().Add();
      // The count already includes the new column, so the ids are 1 and 2.
      col->SetId(table->TableColumns().Count());
      col->SetName(name);
    }
    Manager.Workbook().DefinedNames().Add(u"Rate", -1);
    // The print area belongs to the first sheet, unlike Rate, which is added with -1 and is found
    // from the workbook as a whole.
    Manager.Workbook().DefinedNames().Add(bnPrintArea, 0);
    Manager.XLinks().AddXBook(u"C:\\x\\Other.xlsx", {u"Jan", u"Feb"});
    Handler = std::make_unique<TXLSFormulaHandler>(Manager);
  }

  // Returns the strict text and checks on the way that encoding this text again gives the same
  // bytes. The -1 pair stands for a formula without a cell. EXPECT_EQ records a difference but
  // lets the test go on.
  std::string RoundTrip(std::u16string_view AText, int32_t ASheet = 0) {
    std::vector<TXLSPtgs> first, second;
    Handler->EncodeFormula(std::u16string(AText), first, ASheet, -1, -1, true);
    const std::u16string text =
        Handler->DecodeFormula(nullptr, ASheet, first.data(), static_cast<int32_t>(first.size()), true);
    Handler->EncodeFormula(text, second, ASheet, -1, -1, true);
    EXPECT_EQ(HexOf(first), HexOf(second)) << U8(text);
    return U8(text);
  }
};

TEST_F(TModelFixture, EncodesAndDecodesAgainstTheModel) {
  std::vector<TXLSPtgs> code;
  EXPECT_EQ(Handler->EncodeFormula(u"A1", code, 0), 7);
  // Sheet names are found regardless of case, and the decoded text takes the spelling of the
  // model.
  EXPECT_EQ(RoundTrip(u"'data sheet'!A1+Sheet1!B2"), "'Data Sheet'!A1+Sheet1!B2");
  EXPECT_EQ(RoundTrip(u"Rate*2"), "Rate*2");
  EXPECT_EQ(RoundTrip(u"SUM(_xlnm.Print_Area)"), "SUM(_xlnm.Print_Area)");
  // Seen from the second sheet, the first sheet's print area needs its sheet prefix, and the
  // prefix must survive the round trip.
  EXPECT_EQ(RoundTrip(u"SUM(Sheet1!_xlnm.Print_Area)", 1), "SUM(Sheet1!_xlnm.Print_Area)");
  EXPECT_EQ(RoundTrip(u"SUM(Sales[Qty])"), "SUM(Sales[Qty])");
  EXPECT_EQ(RoundTrip(u"[1]Feb!A1"), "[1]Feb!A1");
  // RoundTrip works on vectors of its own, so code still holds the seven bytes of A1 from the
  // first call.
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), 7, false)), "A1");
  // A name the workbook lacks is added to it, so the text survives.
  EXPECT_EQ(RoundTrip(u"Missing+1"), "Missing+1");
  const TXc12DefinedNames& names = Manager.Workbook().DefinedNames();
  // The added name is the last one, is found in another case, and has no byte code of its own.
  EXPECT_EQ(names.FindId(u"MISSING", -1), names.Count() - 1);
  EXPECT_EQ(names.Items(names.Count() - 1)->PtgsSz(), 0);
}

TEST_F(TModelFixture, LocaleNotationOfTheManager) {
  std::vector<TXLSPtgs> code;
  // In French notation the backslash separates columns, the semicolon separates rows and
  // arguments, and the comma is the decimal sign. The array is therefore 1, 2 over 3.5, 4, as the
  // strict text below shows.
  ASSERT_GT(Handler->EncodeFormula(u"SUM({1\\2;3,5\\4};1,5)", code, 0, -1, -1, false), 0);
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), false)),
            "SUM({1\\2;3,5\\4};1,5)");
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), true)),
            "SUM({1,2;3.5,4},1.5)");
  // The strict mode set by the last call stays.
  ASSERT_GT(Handler->EncodeFormula(u"1,5", code, 0), 0);
  // The eight bytes after the first are 1.5 as a little-endian double, which proves that the comma
  // was read as a decimal sign without the mode being passed again.
  EXPECT_EQ(HexOf(code), "1F 00 00 00 00 00 00 F8 3F");
  // Made for its last argument: it switches to strict mode, where the semicolon no longer
  // separates arguments, so the next call, which passes no mode, must fail.
  Handler->EncodeFormula(u"1", code, 0, -1, -1, true);
  EXPECT_EQ(test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeFormula(u"SUM(1;2)", code, 0); }),
            "E4007: Missing right parenthesis \"SUM(1;2)\"");
}

TEST_F(TModelFixture, FreeOperationsOnTheModel) {
  std::vector<TXLSPtgs> code;
  // The two free functions differ in notation: encoding takes the strict text with 0.5 and a
  // comma, decoding returns the locale form with 0,5 and a semicolon.
  ASSERT_EQ(EncodeFormulaText(Manager, u"SUM('Data Sheet'!A1:B2,0.5)", code, 0), 27);
  EXPECT_EQ(U8(DecodeFormulaText(Manager, nullptr, 0, code.data(), static_cast<int32_t>(code.size()))),
            "SUM('Data Sheet'!A1:B2;0,5)");
}

TEST_F(TModelFixture, TheCellStoresDecodeThroughTheService) {
  TXLSCellMMU& cells = Manager.Worksheets().Items(0)->Cells();
  // The cell store keeps byte code and needs this decoder to turn it into text, so it is set
  // before the text is asked for.
  cells.SetFormulaDecoder(Handler.get());
  std::vector<TXLSPtgs> code;
  Handler->EncodeFormula(u"SUM('Data Sheet'!A1:A3)/2", code, 0, -1, -1, true);
  cells.AddFormula(0, 0, 0, code.data(), static_cast<int32_t>(code.size()), 0.0);
  EXPECT_EQ(U8(cells.DecodeFormulaText(cells.FindCell(0, 0))), "SUM('Data Sheet'!A1:A3)/2");
}

TEST_F(TModelFixture, ThreeDimensionalNamesOf97Formulas) {
  const TXLSPtgs ref97[] = {0xFF, 0x3A, 1, 0, 5, 0, 0x02, 0xC0};
  TXLS3dCellArea area;
  EXPECT_EQ(PtgsToSimpleName(Handler->Context(), ref97, 8, area), xsntNone);
  // Without this callback the same bytes give no name. It returns the index it is given as first
  // and last sheet, so the SheetIndex of 1 below is the index the code itself carries.
  Handler->ManagerContext()->SetOn3dSheets([](int32_t AIndex, int32_t& AFirst, int32_t& ALast) {
    AFirst = ALast = AIndex;
    return true;
  });
  EXPECT_EQ(PtgsToSimpleName(Handler->Context(), ref97, 8, area), xsntRef);
  EXPECT_EQ(area.SheetIndex, 1);
}

TEST_F(TModelFixture, ProblemsGoThroughTheErrorManager) {
  std::vector<TXLSPtgs> code;
  // No handler: the numbered error raises.
  EXPECT_EQ(test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeFormula(u"Nowhere!A1", code, 0); }),
            "E4016: Unknown sheet name \"Nowhere\"");
  // A list keeps it and the result is no code.
  Errors.SetSaveToList(true);
  // With a list nothing is raised, so callers must look at the returned size: 0 means that no code
  // was made.
  EXPECT_EQ(Handler->EncodeFormula(u"Nowhere!A1", code, 0), 0);
  EXPECT_TRUE(code.empty());
  EXPECT_EQ(Handler->EncodeFormula(u"SUM(1", code, 0), 0);
  // Asserts, so that the test stops before it reads entries that do not exist; further entries are
  // allowed.
  ASSERT_GE(Errors.ErrorList()->Count(), 2);
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(0)), "E4016: Unknown sheet name \"Nowhere\"");
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(1)), "E4007: Missing right parenthesis \"SUM(1\"");
  Errors.SetSaveToList(false);
  // Ignored errors (a hyperlink's address): no code either.
  Errors.SetIgnoreErrors(true);
  EXPECT_EQ(EncodeFormulaText(Handler->Context(), u"Nowhere!A1", code, -1), 0);
  // Sheet -1 means that the formula has no sheet of its own; a reference that names its sheet
  // still compiles.
  EXPECT_EQ(EncodeFormulaText(Handler->Context(), u"Sheet1!A1", code, -1), 8);
  Errors.SetIgnoreErrors(false);
  // Errors would raise again at this point, so this also shows that blank text counts as no
  // formula and not as an error.
  EXPECT_EQ(Handler->EncodeFormula(u"   ", code, 0), 0);
}

TEST_F(TModelFixture, FormulasThatCannotBeCompiledWhileReading) {
  std::vector<TXLSPtgs> code;
  Errors.SetSaveToList(true);
  // Column 2 and row 3 count from zero, which makes the cell C4 in the warning below.
  EXPECT_TRUE(Handler->EncodeFormulaOnRead(u"SUM(A1:B2)", code, 0, 2, 3));
  EXPECT_FALSE(code.empty());
  for (const char16_t* bad : {u"Nowhere!A1", u"SUM(1", u"ROUND(1)", u"{1,2;3}"}) {
    EXPECT_FALSE(Handler->EncodeFormulaOnRead(bad, code, 0, 2, 3)) << U8(bad);
    EXPECT_TRUE(code.empty());
  }
  // Each of the four bad formulas becomes one warning that wraps the error's own text, and none is
  // counted as an error.
  EXPECT_EQ(Errors.ErrorCount(), 0);
  EXPECT_EQ(Errors.WarningCount(), 4);
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(0)),
            "W4000: Formula \"Nowhere!A1\" in cell Sheet1!C4 is kept as text: "
            "E4016: Unknown sheet name \"Nowhere\"");
  // Without a list nothing raises either.
  Errors.SetSaveToList(false);
  // Two thousand open parentheses also check that deep nesting is turned down without an
  // exception, in a mode where EncodeFormula would raise.
  EXPECT_NO_THROW(Handler->EncodeFormulaOnRead(std::u16string(2000, u'('), code, 0, 0, 0));
}

// A formula entered at one cell after another at a second cell: when the
// second text has the same relative form, its code is the first one's
// moved, and must be byte for byte what parsing it gives; everything the
// scan cannot prove alike is parsed.
TEST_F(TModelFixture, CellFormulasOfTheSameRelativeFormShareTheirParse) {
  // Columns and rows count from zero. Reused says whether the cache must move the first code to
  // the second cell or must leave the second text to the parser.
  struct TCase {
    const char16_t* First;
    int32_t Col1, Row1;
    const char16_t* Second;
    int32_t Col2, Row2;
    bool Reused;
  };
  // In the XFD1048576 case the first cell is (16382, 1048574), so the reference lies one column
  // and one row further on; from (16381, 1048573) the same distance gives XFC1048575, and the code
  // can be moved. In B2+C3 one reference moved by one row and the other by two, so no single move
  // fits.
  const TCase cases[] = {
      {u"B1*C1+D1", 0, 0, u"B2*C2+D2", 0, 1, true},
      {u"B7*C7+D7", 0, 6, u"B3*C3+D3", 0, 2, true},  // upwards
      {u"B1*C1", 0, 0, u"C1*D1", 1, 0, true},        // across
      {u"$B$1*B1+B$1*$C1", 0, 0, u"$B$1*C4+C$1*$C4", 1, 3, true},
      {u"SUM(B1:C3)/ROUND(B1,2)%", 0, 0, u"SUM(B6:C8)/ROUND(B6,2)%", 0, 5, true},
      {u"IF(B1>0,\"B1\"&LOG10(B1),#N/A)", 0, 0, u"IF(B2>0,\"B1\"&LOG10(B2),#N/A)", 0, 1, true},
      {u"SUM( B1 , 1E+3 ) - -B1", 0, 0, u"SUM( B2 , 1E+3 ) - -B2", 0, 1, true},
      {u"XFD1048576+$A$1", 16382, 1048574, u"XFC1048575+$A$1", 16381, 1048573, true},
      {u"SUM($B$1:$B1)", 2, 0, u"SUM($B$1:$B9)", 2, 8, true},
      // Different forms.
      {u"B1+C1", 0, 0, u"B2+C3", 0, 1, false},
      {u"B1&\"B1\"", 0, 0, u"B2&\"B2\"", 0, 1, false},
      {u"B1*2", 0, 0, u"B2*3", 0, 1, false},
      // Alike, but left to the parser.
      {u"Rate*B1", 0, 0, u"Rate*B2", 0, 1, false},                  // a defined name
      {u"'Data Sheet'!B1", 0, 0, u"'Data Sheet'!B2", 0, 1, false},  // another sheet
      {u"SUM(Sales[Qty])+B1", 0, 0, u"SUM(Sales[Qty])+B2", 0, 1, false},
      {u"SUM(B:B)+B1", 0, 0, u"SUM(B:B)+B2", 0, 1, false},
      {u"SUM(3:3)", 0, 0, u"SUM(3:3)", 0, 1, false},
      {u"b1+1", 0, 0, u"b2+1", 0, 1, false},
      {u"B01+1", 0, 0, u"B02+1", 0, 1, false},
      {u"SUM(B5:B$3)", 0, 4, u"SUM(B1:B$3)", 0, 0, true},
      // An area over every row or column stays so when moved, which its
      // text at the other cell does not.
      {u"SUM(B$1:B1048576)", 0, 1048575, u"SUM(B$1:B1048575)", 0, 1048574, false},
      {u"SUM($A1:XFD1)", 1, 0, u"SUM($A1:XFC1)", 0, 0, false},
      {u"LOG10 (B1)", 0, 0, u"LOG11 (B2)", 0, 1, false},
      {u"Missing1+B1", 0, 0, u"Missing1+B2", 0, 1, false},
      {u"B1+XFE1", 0, 0, u"B2+XFE1", 0, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(std::u16string(c.First) + u" -> " + c.Second));
    std::vector<TXLSPtgs> first, reused, parsed;
    // A new cache for each case, so that nothing remembered earlier can make a case pass; the next
    // check confirms that an empty one reuses nothing.
    TXLSRelativeFormulaCache cache;
    EXPECT_EQ(cache.Reuse(c.First, c.Col1, c.Row1, true, first, *Handler), 0);
    const int32_t size = Handler->EncodeFormula(c.First, first, 0, c.Col1, c.Row1, true);
    ASSERT_GT(size, 0);
    cache.Remember(c.Col1, c.Row1, true, first.data(), size);
    const int32_t got = cache.Reuse(c.Second, c.Col2, c.Row2, true, reused, *Handler);
    EXPECT_EQ(got > 0, c.Reused);
    // The parse stands first in the condition because it must run even when nothing was reused:
    // parsed is needed again at the end of the loop.
    if (Handler->EncodeFormula(c.Second, parsed, 0, c.Col2, c.Row2, true) > 0 && got > 0) {
      EXPECT_EQ(HexOf(reused), HexOf(parsed));
    }
    // The handler's own path gives what a parse gives, whatever it reuses.
    std::vector<TXLSPtgs> viaHandler;
    // The handler is shared by the cases, so this path may meet formulas left from earlier ones,
    // and the result must still equal a parse.
    Handler->EncodeCellFormula(c.First, viaHandler, 0, c.Col1, c.Row1, true);
    EXPECT_EQ(HexOf(viaHandler), HexOf(first));
    Handler->EncodeCellFormula(c.Second, viaHandler, 0, c.Col2, c.Row2, true);
    EXPECT_EQ(HexOf(viaHandler), HexOf(parsed));
  }
}

// The syntax the text was given in is part of its form: the same text in
// the locale notation (a decimal comma here) is another formula.
TEST_F(TModelFixture, CellFormulasInTheLocaleNotationAreNotTakenForStrictOnes) {
  std::vector<TXLSPtgs> code, parsed;
  ASSERT_GT(Handler->EncodeCellFormula(u"B1*1,5", code, 0, 0, 0, false), 0);
  ASSERT_GT(Handler->EncodeCellFormula(u"B2*1,5", code, 0, 0, 1, false), 0);
  ASSERT_GT(Handler->EncodeFormula(u"B2*1,5", parsed, 0, 0, 1, false), 0);
  EXPECT_EQ(HexOf(code), HexOf(parsed));
  // The text has the form of the two before it but is given as strict. Moving the remembered code
  // would hide the error, so the message must equal that of a plain strict parse.
  EXPECT_EQ(test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeCellFormula(u"B3*1,5", code, 0, 0, 2, true); }),
            test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeFormula(u"B3*1,5", parsed, 0, 0, 2, true); }));
  // The mode the last call set stays, reused or parsed.
  ASSERT_GT(Handler->EncodeCellFormula(u"B4*2", code, 0, 0, 3, false), 0);
  // The change to strict mode between B4 and B5 must take effect, and B6, which follows in the
  // same mode and form, must leave it set. The last call passes no mode and fails on the semicolon
  // only if strict mode is still on.
  ASSERT_GT(Handler->EncodeCellFormula(u"B5*2", code, 0, 0, 4, true), 0);
  EXPECT_GT(Handler->EncodeCellFormula(u"B6*2", code, 0, 0, 5, true), 0);
  EXPECT_EQ(test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeFormula(u"SUM(1;2)", code, 0); }),
            "E4007: Missing right parenthesis \"SUM(1;2)\"");
}

}  // namespace
}  // namespace xls
