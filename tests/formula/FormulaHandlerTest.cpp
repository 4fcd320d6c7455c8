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
    table->SetRef(MakeCellArea(0, 0, 1, 9));
    for (const char16_t* name : {u"Item", u"Qty"}) {
      TXc12TableColumn* col = table->TableColumns().Add();
      col->SetId(table->TableColumns().Count());
      col->SetName(name);
    }
    Manager.Workbook().DefinedNames().Add(u"Rate", -1);
    Manager.Workbook().DefinedNames().Add(bnPrintArea, 0);
    Manager.XLinks().AddXBook(u"C:\\x\\Other.xlsx", {u"Jan", u"Feb"});
    Handler = std::make_unique<TXLSFormulaHandler>(Manager);
  }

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
  EXPECT_EQ(RoundTrip(u"'data sheet'!A1+Sheet1!B2"), "'Data Sheet'!A1+Sheet1!B2");
  EXPECT_EQ(RoundTrip(u"Rate*2"), "Rate*2");
  EXPECT_EQ(RoundTrip(u"SUM(_xlnm.Print_Area)"), "SUM(_xlnm.Print_Area)");
  EXPECT_EQ(RoundTrip(u"SUM(Sheet1!_xlnm.Print_Area)", 1), "SUM(Sheet1!_xlnm.Print_Area)");
  EXPECT_EQ(RoundTrip(u"SUM(Sales[Qty])"), "SUM(Sales[Qty])");
  EXPECT_EQ(RoundTrip(u"[1]Feb!A1"), "[1]Feb!A1");
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), 7, false)), "A1");
  // A name the workbook lacks is added to it, so the text survives.
  EXPECT_EQ(RoundTrip(u"Missing+1"), "Missing+1");
  const TXc12DefinedNames& names = Manager.Workbook().DefinedNames();
  EXPECT_EQ(names.FindId(u"MISSING", -1), names.Count() - 1);
  EXPECT_EQ(names.Items(names.Count() - 1)->PtgsSz(), 0);
}

TEST_F(TModelFixture, LocaleNotationOfTheManager) {
  std::vector<TXLSPtgs> code;
  ASSERT_GT(Handler->EncodeFormula(u"SUM({1\\2;3,5\\4};1,5)", code, 0, -1, -1, false), 0);
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), false)),
            "SUM({1\\2;3,5\\4};1,5)");
  EXPECT_EQ(U8(Handler->DecodeFormula(nullptr, 0, code.data(), static_cast<int32_t>(code.size()), true)),
            "SUM({1,2;3.5,4},1.5)");
  // The strict mode set by the last call stays.
  ASSERT_GT(Handler->EncodeFormula(u"1,5", code, 0), 0);
  EXPECT_EQ(HexOf(code), "1F 00 00 00 00 00 00 F8 3F");
  Handler->EncodeFormula(u"1", code, 0, -1, -1, true);
  EXPECT_EQ(test::MessageOf<EXLSErrorReport>([&] { Handler->EncodeFormula(u"SUM(1;2)", code, 0); }),
            "E4007: Missing right parenthesis \"SUM(1;2)\"");
}

TEST_F(TModelFixture, FreeOperationsOnTheModel) {
  std::vector<TXLSPtgs> code;
  ASSERT_EQ(EncodeFormulaText(Manager, u"SUM('Data Sheet'!A1:B2,0.5)", code, 0), 27);
  EXPECT_EQ(U8(DecodeFormulaText(Manager, nullptr, 0, code.data(), static_cast<int32_t>(code.size()))),
            "SUM('Data Sheet'!A1:B2;0,5)");
}

TEST_F(TModelFixture, TheCellStoresDecodeThroughTheService) {
  TXLSCellMMU& cells = Manager.Worksheets().Items(0)->Cells();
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
  EXPECT_EQ(Handler->EncodeFormula(u"Nowhere!A1", code, 0), 0);
  EXPECT_TRUE(code.empty());
  EXPECT_EQ(Handler->EncodeFormula(u"SUM(1", code, 0), 0);
  ASSERT_GE(Errors.ErrorList()->Count(), 2);
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(0)), "E4016: Unknown sheet name \"Nowhere\"");
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(1)), "E4007: Missing right parenthesis \"SUM(1\"");
  Errors.SetSaveToList(false);
  // Ignored errors (a hyperlink's address): no code either.
  Errors.SetIgnoreErrors(true);
  EXPECT_EQ(EncodeFormulaText(Handler->Context(), u"Nowhere!A1", code, -1), 0);
  EXPECT_EQ(EncodeFormulaText(Handler->Context(), u"Sheet1!A1", code, -1), 8);
  Errors.SetIgnoreErrors(false);
  EXPECT_EQ(Handler->EncodeFormula(u"   ", code, 0), 0);
}

TEST_F(TModelFixture, FormulasThatCannotBeCompiledWhileReading) {
  std::vector<TXLSPtgs> code;
  Errors.SetSaveToList(true);
  EXPECT_TRUE(Handler->EncodeFormulaOnRead(u"SUM(A1:B2)", code, 0, 2, 3));
  EXPECT_FALSE(code.empty());
  for (const char16_t* bad : {u"Nowhere!A1", u"SUM(1", u"ROUND(1)", u"{1,2;3}"}) {
    EXPECT_FALSE(Handler->EncodeFormulaOnRead(bad, code, 0, 2, 3)) << U8(bad);
    EXPECT_TRUE(code.empty());
  }
  EXPECT_EQ(Errors.ErrorCount(), 0);
  EXPECT_EQ(Errors.WarningCount(), 4);
  EXPECT_EQ(U8(Errors.ErrorList()->Strings(0)),
            "W4000: Formula \"Nowhere!A1\" in cell Sheet1!C4 is kept as text: "
            "E4016: Unknown sheet name \"Nowhere\"");
  // Without a list nothing raises either.
  Errors.SetSaveToList(false);
  EXPECT_NO_THROW(Handler->EncodeFormulaOnRead(std::u16string(2000, u'('), code, 0, 0, 0));
}

}  // namespace
}  // namespace xls
