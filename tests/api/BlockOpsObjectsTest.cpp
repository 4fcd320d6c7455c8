// The formula texts of conditional formats and data validations follow the
// cells when rows or columns are inserted or deleted and when cells are
// moved or copied: relative references stay relative to the top-left cell
// of the object's first area, absolute ones follow their cells as those of
// cell formulas do, and references from other sheets follow when they name
// the changed sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using TSheetOp = std::function<void(TXLSWorksheet&)>;

// One object on the first sheet, an operation, and what Objects() gives
// after it ("" when the object is gone).
struct TObjectCase {
  const char* Name;
  const char* Area;
  const char16_t* Formula;
  TSheetOp Op;
  const char* Want;
};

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
  // Each case once with a rule and once with a list validation.
  template <size_t N>
  void Check(const TObjectCase (&ACases)[N]) {
    for (const TObjectCase& c : ACases) {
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
  }
  TXLSSpreadsheet Book;
};


TEST_F(TBlockOpsObjects, LineChangesRewriteRuleAndValidationFormulas) {
  const auto insRows = [](int32_t ARow, int32_t ACount) {
    return [=](TXLSWorksheet& A) { A.InsertRows(ARow, ACount); };
  };
  const auto delRows = [](int32_t A1, int32_t A2) { return [=](TXLSWorksheet& A) { A.DeleteRows(A1, A2); }; };
  const auto insCols = [](int32_t ACol, int32_t ACount) {
    return [=](TXLSWorksheet& A) { A.InsertColumns(ACol, ACount); };
  };
  const auto delCols = [](int32_t A1, int32_t A2) { return [=](TXLSWorksheet& A) { A.DeleteColumns(A1, A2); }; };
  const TObjectCase cases[] = {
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
      // One read with no area applies nowhere; no edit takes it away.
      {"no area, rows deleted", "", u"$B5>10", delRows(0, 3), ": $B5>10"},
      {"no area, columns inserted", "", u"$B5>10", insCols(0, 2), ": $B5>10"},
  };
  Check(cases);
  EXPECT_TRUE(Book.Errors().ErrorList()->Count() == 0) << U8(Book.Errors().ErrorList()->Text());
}

TEST_F(TBlockOpsObjects, OtherSheetsThresholdsAndBadTextsFollowOrStay) {
  // On the second sheet: only the references naming the changed sheet move.
  AddRule("A1:A3", u"Sheet1!$B$5+A1>Sheet2!$B$5", 1);
  AddList("C1", u"Sheet1!$Z$1:$Z$9", 1);
  // A colour scale whose middle threshold is a formula.
  TXc12CfRule& scale = AddRule("D1:D9", u"");
  scale.SetType_(x12ctColorScale);
  scale.ColorScale().Cfvos().Add(x12ctMin, u"", true);
  scale.ColorScale().Cfvos().Add(x12ctFormula, u"$Z$4*2", true);
  scale.ColorScale().Cfvos().Add(x12ctMax, u"", true);
  // Text that does not compile stays; its area still moves.
  AddList("E2:E3", u"SUM(");

  Sheet().InsertRows(1, 2);
  EXPECT_EQ(Objects(1), "A1:A3: Sheet1!$B$7+A1>Sheet2!$B$5 | C1: Sheet1!$Z$1:$Z$11");
  EXPECT_EQ(U8(scale.ColorScale().Cfvos()[1]->Val()), "$Z$6*2");
  EXPECT_EQ(U8(Data().DataValidations()[0]->Sqref().DelimitedText()), "E4:E5");
  EXPECT_EQ(U8(Data().DataValidations()[0]->Formula1()), "SUM(");
  const std::string warnings = U8(Book.Errors().ErrorList()->Text());
  EXPECT_NE(warnings.find("SUM("), std::string::npos) << warnings;

  Sheet().DeleteColumns(1, 1);
  EXPECT_EQ(Objects(1), "A1:A3: #REF!+A1>Sheet2!$B$5 | C1: Sheet1!$Y$1:$Y$11");
}

TEST_F(TBlockOpsObjects, MovesAndCopiesRewriteFormulasForTheNewAnchor) {
  const TCopyCellsOptions adjusted{ccoCopyValues, ccoAdjustCells, ccoCopyCondFmt, ccoCopyValidations};
  const TCopyCellsOptions plain{ccoCopyValues, ccoCopyCondFmt, ccoCopyValidations};
  const auto move = [](int32_t C1, int32_t R1, int32_t C2, int32_t R2, int32_t DC, int32_t DR, TCopyCellsOptions O) {
    return [=](TXLSWorksheet& A) { A.MoveCells(C1, R1, C2, R2, DC, DR, O); };
  };
  const auto copy = [](int32_t C1, int32_t R1, int32_t C2, int32_t R2, int32_t DC, int32_t DR, TCopyCellsOptions O) {
    return [=](TXLSWorksheet& A) { A.CopyCells(C1, R1, C2, R2, DC, DR, O); };
  };
  const TObjectCase cases[] = {
      // Moved whole: with adjustment the references shift as a moved cell
      // formula's do; without it they test the same cells as before.
      {"moved with adjustment", "A5:A10", u"$B5>$Z$1", move(0, 4, 0, 9, 2, 14, adjusted), "C15:C20: $B15>$Z$1"},
      {"moved as is", "A5:A10", u"B5>$Z$1", move(0, 4, 0, 9, 2, 14, plain), "C15:C20: B5>$Z$1"},
      {"copied", "A5:A6", u"B5>0", copy(0, 4, 0, 5, 3, 0, plain), "A5:A6: B5>0 | D1:D2: E1>0"},
      // Part moved: the part goes to an object of its own, written for the
      // cell that moved to its anchor.
      {"part moved", "A5:A10", u"B5>0", move(0, 7, 0, 9, 2, 7, adjusted), "A5:A7: B5>0 | C8:C10: D8>0"},
      {"part moved as is", "A5:A10", u"B5>0", move(0, 7, 0, 9, 2, 7, plain), "A5:A7: B5>0 | C8:C10: B8>0"},
      // A part copied over the anchor: the object keeps its other cells,
      // its text rewritten for its new anchor.
      {"copied over the anchor", "A5:A10", u"B5>0", copy(0, 7, 0, 8, 0, 4, plain), "A7:A10: B7>0 | A5:A6: B5>0"},
      // Cells without objects take them from the cells they land on.
      {"empty cells moved onto the anchor", "A5:A10", u"B5>0", move(6, 0, 6, 0, 0, 4, plain), "A6:A10: B6>0"},
      {"empty cells copied over all", "A5:A6", u"B5>0", copy(6, 0, 6, 3, 0, 4, plain), ""},
      {"no area, cells moved", "", u"B5>0", move(0, 0, 3, 9, 2, 4, adjusted), ": B5>0"},
      {"no area, cells copied", "", u"B5>0", copy(0, 0, 3, 9, 2, 4, plain), ": B5>0"},
  };
  Check(cases);
}

// ---- Saved files read by other programs ------------------------------------------------------------

// A sheet with a rule on A5:A10 testing $B5 and a list on C1:C5 from
// $Z$1:$Z$9, written by openpyxl.
std::filesystem::path BlockObjectsFixture(const std::filesystem::path& ADir) {
  const std::filesystem::path file = ADir / "rules.xlsx";
  const test::TCommandResult r = test::RunPython(
      "import sys, openpyxl\n"
      "from openpyxl.formatting.rule import FormulaRule\n"
      "from openpyxl.styles import PatternFill\n"
      "from openpyxl.worksheet.datavalidation import DataValidation\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
      "for r in range(1, 11): ws.cell(r, 2, r * 3)\n"
      "for r in range(1, 10): ws.cell(r, 26, 'v%d' % r)\n"
      "ws.conditional_formatting.add('A5:A10', FormulaRule(formula=['$B5>10'], "
      "fill=PatternFill('solid', fgColor='FFFF00')))\n"
      "dv = DataValidation(type='list', formula1='$Z$1:$Z$9'); dv.add('C1:C5'); ws.add_data_validation(dv)\n"
      "wb.save(sys.argv[1])\n",
      {file.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return file;
}

// "CF area: formulas" and "DV area: formula1" lines as openpyxl reads them.
std::string OpenpyxlRules(const std::filesystem::path& AFile) {
  const test::TCommandResult r = test::RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for cf in ws.conditional_formatting:\n"
      "    for rule in cf.rules: print('CF %s: %s' % (cf.sqref, ' '.join(rule.formula)))\n"
      "for dv in ws.data_validations.dataValidation: print('DV %s: %s' % (dv.sqref, dv.formula1))\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST_F(TBlockOpsObjects, XlsxSavedAfterLineChangesHoldsTheMovedFormulasForOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("blockops_objects_xlsx");
  Book.LoadFromFile(PathToText(BlockObjectsFixture(dir)));
  Sheet().InsertRows(0, 2);      // rule on A7:A12, list on C3:C7 from Z3:Z11
  Sheet().DeleteRows(5, 5);      // row 6 goes: Z3:Z10
  Sheet().InsertColumns(1, 1);   // B becomes C, Z becomes AA
  const std::filesystem::path out = dir / "out.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_EQ(OpenpyxlRules(out), "CF A6:A11: $C6>10\nDV D3:D6: $AA$3:$AA$10\n");
}

// The fixture made .xls by LibreOffice, read, edited by AEdit, saved as
// .xls, and the rules of that file as LibreOffice and openpyxl read them
// (an office that gave up is noted: the caller's test skips).
std::string LibreOfficeRulesAfter(TXLSSpreadsheet& ABook, const char* ADir, const std::function<void()>& AEdit) {
  const std::filesystem::path dir = test::MakeTempDir(ADir);
  const std::filesystem::path xlsx = BlockObjectsFixture(dir);
  // Both conversions go to one folder, so that they share one profile.
  const std::filesystem::path lo = dir / "lo";
  if (!test::ConvertedOrNoted(test::ConvertWithLibreOffice({xlsx.string()}, "xls", lo)))
    return "no .xls from LibreOffice";
  ABook.LoadFromFile(PathToText(lo / "rules.xls"));
  AEdit();
  const std::filesystem::path out = dir / "out.xls";
  ABook.SaveToFile(PathToText(out), xvExcel97);
  if (!test::ConvertedOrNoted(test::ConvertWithLibreOffice({out.string()}, "xlsx", lo)))
    return "no .xlsx from LibreOffice";
  return OpenpyxlRules(lo / "out.xlsx");
}

TEST_F(TBlockOpsObjects, XlsSavedAfterInsertRowsHoldsTheMovedRulesForLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::string rules = LibreOfficeRulesAfter(Book, "blockops_objects_xls", [&] { Sheet().InsertRows(0, 2); });
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(rules, "CF A7:A12: $B7>10\nDV C3:C7: $Z$3:$Z$11\n");
}

TEST_F(TBlockOpsObjects, XlsSavedAfterLineChangesHoldsTheMovedRulesForLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::string rules = LibreOfficeRulesAfter(Book, "blockops_objects_xls_lines", [&] {
    Sheet().InsertRows(0, 2);     // rule on A7:A12, list on C3:C7 from Z3:Z11
    Sheet().DeleteRows(5, 5);     // the rule's first row goes, Z3:Z10
    Sheet().InsertColumns(1, 1);  // B becomes C, Z becomes AA
    Sheet().DeleteRows(2, 5);     // the list's rows D3:D6 go, and the list
  });
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(rules, "CF A3:A7: $C3>10\n");
}

TEST_F(TBlockOpsObjects, XlsSavedAfterMovesAndCopiesHoldsTheRulesForLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const TCopyCellsOptions adjusted{ccoCopyValues, ccoAdjustCells, ccoCopyCondFmt, ccoCopyValidations};
  const TCopyCellsOptions plain{ccoCopyValues, ccoCopyCondFmt, ccoCopyValidations};
  const std::string rules = LibreOfficeRulesAfter(Book, "blockops_objects_xls_blocks", [&] {
    // The rule's last three rows go to column C as a rule of their own.
    Sheet().MoveCells(0, 7, 0, 9, 2, 7, adjusted);
    // Two cells of the list copied down column E.
    Sheet().CopyCells(2, 0, 2, 1, 4, 9, plain);
    // Cells moved onto the list's last row take it from the list.
    Sheet().MoveCells(6, 0, 6, 0, 2, 4, plain);
  });
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  EXPECT_EQ(rules, "CF A5:A7: $B5>10\nCF C8:C10: $B8>10\nDV C1:C4: $Z$1:$Z$9\nDV E10:E11: $Z$1:$Z$9\n");
}

// A table whose columns change: the saved table has one column per cell
// column, the kept ones with their names, the new ones with new names shown
// in its header row, and its filter stays on its column.
TEST_F(TBlockOpsObjects, XlsxSavedAfterColumnEditsInsideATableHoldsItsColumnsForOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("blockops_table_columns");
  const std::filesystem::path file = dir / "table.xlsx";
  const test::TCommandResult made = test::RunPython(
      "import sys, openpyxl\n"
      "from openpyxl.worksheet.table import Table\n"
      "from openpyxl.worksheet.filters import FilterColumn, Filters\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
      "ws.append([]); ws.append([None, 'Region', 'Item', 'Qty'])\n"
      "for r in range(4): ws.append([None, 'R%d' % r, 'I%d' % r, r])\n"
      "t = Table(displayName='Sales', ref='B2:D6')\n"
      "t._initialise_columns()\n"
      "for c, name in zip(t.tableColumns, ['Region', 'Item', 'Qty']): c.name = name\n"
      "t.autoFilter.filterColumn.append(FilterColumn(colId=2, filters=Filters(filter=['2'])))\n"
      "ws.add_table(t); wb.save(sys.argv[1])\n",
      {file.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  Book.LoadFromFile(PathToText(file));
  Sheet().InsertColumns(2, 2);  // two new columns before Item: B2:F6
  Sheet().DeleteColumns(4, 4);  // Item goes: B2:E6
  const std::filesystem::path out = dir / "out.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  const test::TCommandResult read = test::RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for t in ws.tables.values():\n"
      "    print(t.ref, [(c.id, c.name) for c in t.tableColumns], [f.colId for f in t.autoFilter.filterColumn])\n"
      "print([c.value for c in ws[2]])\n",
      {out.string()});
  ASSERT_EQ(read.ExitCode, 0) << read.Output;
  EXPECT_EQ(read.Output, "B2:E6 [(2, 'Region'), (5, 'Column1'), (6, 'Column2'), (4, 'Qty')] [3]\n"
            "[None, 'Region', 'Column1', 'Column2', 'Qty']\n");
}
}  // namespace
}  // namespace xls
