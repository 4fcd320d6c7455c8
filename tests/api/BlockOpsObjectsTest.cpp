// The formula texts of conditional formats and data validations follow the
// cells when rows or columns are inserted or deleted and when cells are
// moved or copied: relative references stay relative to the top-left cell
// of the object's first area, absolute ones follow their cells as those of
// cell formulas do, and references from other sheets follow when they name
// the changed sheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

class TBlockOpsObjects : public ::testing::Test {
protected:
  TBlockOpsObjects() {
    Book.Errors().SetSaveToList(true);
    Book.Add();
  }
  TXLSWorksheet& Sheet(int32_t AIndex = 0) { return *Book[AIndex]; }
  TXc12DataWorksheet& Data(int32_t AIndex = 0) { return *Sheet(AIndex).Xc12Sheet(); }
  TXc12CfRule& AddRule(const char* AArea, const char16_t* AFormula, int32_t ASheet = 0) {
    TXc12ConditionalFormatting* cf = Data(ASheet).ConditionalFormatting().AddCF();
    cf->SQRef().SetDelimitedText(U16(AArea));
    TXc12CfRule* rule = cf->CfRules().Add();
    rule->SetType_(x12ctExpression);
    rule->SetFormulas(0, AFormula);
    return *rule;
  }
  TXc12DataValidation& AddList(const char* AArea, const char16_t* AFormula, int32_t ASheet = 0) {
    TXc12DataValidation* dv = Data(ASheet).DataValidations().AddDV();
    dv->Sqref().SetDelimitedText(U16(AArea));
    dv->SetType_(x12dvtList);
    dv->SetFormula1(AFormula);
    return *dv;
  }
  // "AREAS: formula" of every conditional format of a sheet, then of every
  // validation, joined by " | ".
  std::string Objects(int32_t ASheet = 0) {
    std::string out;
    const auto add = [&](const std::string& AItem) { out += (out.empty() ? "" : " | ") + AItem; };
    TXc12ConditionalFormattings& cfs = Data(ASheet).ConditionalFormatting();
    for (int32_t i = 0; i < cfs.Count(); ++i)
      add(U8(cfs[i]->SQRef().DelimitedText()) + ": " + U8(cfs[i]->CfRules()[0]->Formulas(0)));
    TXc12DataValidations& dvs = Data(ASheet).DataValidations();
    for (int32_t i = 0; i < dvs.Count(); ++i)
      add(U8(dvs[i]->Sqref().DelimitedText()) + ": " + U8(dvs[i]->Formula1()));
    return out;
  }
  TXLSSpreadsheet Book;
};

using TSheetOp = std::function<void(TXLSWorksheet&)>;

struct TLineCase {
  const char* Name;
  const char* Area;
  const char16_t* Formula;
  TSheetOp Op;
  const char* Want;  // as Objects() gives it; "" when the object is gone
};

TEST_F(TBlockOpsObjects, LineChangesRewriteRuleAndValidationFormulas) {
  const auto insRows = [](int32_t ARow, int32_t ACount) { return [=](TXLSWorksheet& A) { A.InsertRows(ARow, ACount); }; };
  const auto delRows = [](int32_t A1, int32_t A2) { return [=](TXLSWorksheet& A) { A.DeleteRows(A1, A2); }; };
  const auto insCols = [](int32_t ACol, int32_t ACount) { return [=](TXLSWorksheet& A) { A.InsertColumns(ACol, ACount); }; };
  const auto delCols = [](int32_t A1, int32_t A2) { return [=](TXLSWorksheet& A) { A.DeleteColumns(A1, A2); }; };
  const TLineCase cases[] = {
      {"rows inserted above", "A5:A10", u"$B5>10", insRows(0, 2), "A7:A12: $B7>10"},
      {"rows inserted inside", "A5:A10", u"$B5>10", insRows(6, 2), "A5:A12: $B5>10"},
      {"rows inserted at the first row", "A5:A10", u"$B5>10", insRows(4, 1), "A6:A11: $B6>10"},
      {"rows inserted below", "A5:A10", u"$B5>10", insRows(20, 3), "A5:A10: $B5>10"},
      {"rows deleted above", "A5:A10", u"$B5>10", delRows(0, 1), "A3:A8: $B3>10"},
      // The anchor row goes: the text is written for the next row, which
      // takes its place.
      {"the first row deleted", "A5:A10", u"$B5>10", delRows(4, 4), "A5:A9: $B5>10"},
      {"the first rows deleted", "A5:A10", u"B5+B6>C$1", delRows(3, 5), "A4:A7: B4+B5>C$1"},
      {"every row deleted", "A5:A10", u"$B5>10", delRows(4, 9), ""},
      {"an absolute row below", "A5:A10", u"A5>$Z$20", insRows(11, 2), "A5:A10: A5>$Z$22"},
      {"an absolute row above", "A5:A10", u"A5>$Z$1", insRows(2, 1), "A6:A11: A6>$Z$1"},
      {"an absolute row pushed down", "A5:A10", u"A5>$Z$1", insRows(0, 1), "A6:A11: A6>$Z$2"},
      {"an absolute row deleted", "A5:A10", u"A5>$Z$3", delRows(2, 2), "A4:A9: A4>#REF!"},
      {"a column inserted before", "B5:B10", u"$C5>10", insCols(0, 1), "C5:C10: $D5>10"},
      {"a column inserted between", "B5:B10", u"$D5>10", insCols(2, 2), "B5:B10: $F5>10"},
      {"the referenced column deleted", "A5:A10", u"$C5>10", delCols(2, 2), "A5:A10: #REF!>10"},
      {"a column deleted before", "C1:D4", u"AND(C1>0,$E$1)", delCols(0, 0), "B1:C4: AND(B1>0,$D$1)"},
      {"the first area deleted", "A1:A2 C5:C6", u"A1=1", delRows(0, 1), "C3:C4: C3=1"},
      {"an absolute range grows", "A1:A4", u"COUNTIF($Z$1:$Z$9,A1)>0", insRows(3, 2),
       "A1:A6: COUNTIF($Z$1:$Z$11,A1)>0"},
      {"a list range shrinks", "B2:B4", u"$Z$1:$Z$9", delRows(5, 6), "B2:B4: $Z$1:$Z$7"},
  };
  for (const TLineCase& c : cases) {
    for (const bool validation : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (validation ? " (validation)" : " (rule)"));
      Data().ConditionalFormatting().Clear();
      Data().DataValidations().Clear();
      if (validation)
        AddList(c.Area, c.Formula);
      else
        AddRule(c.Area, c.Formula);
      c.Op(Sheet());
      EXPECT_EQ(Objects(), c.Want);
    }
  }
  EXPECT_TRUE(Book.Errors().ErrorList()->Count() == 0) << U8(Book.Errors().ErrorList()->Text());
}

}  // namespace
}  // namespace xls
