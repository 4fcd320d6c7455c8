// Clearing a whole sheet and making a sheet a copy of another one, within a
// workbook and across workbooks: what stays, what goes, what is mapped into
// the target workbook (formats, texts, names, differential formats), and
// that the results save and read back (openpyxl for .xlsx, xlrd for .xls).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSelection.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbookOptions.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MakeTempDir;
using test::RunPython;

// Makes a bold format in the book's own style sheet, starting from no existing format, and returns
// its index. The number format is set only when one is given.
int32_t BoldFormat(TXLSSpreadsheet& ABook, const char16_t* ANumFmt = nullptr) {
  TXc12XFEditor& editor = ABook.Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontStyle(TXc12FontStyles{xfsBold});
  if (ANumFmt) editor.SetNumberFormat(ANumFmt);
  return editor.EndEdit()->Index();
}

// Compiles the definition before storing it, so the sheets and names it mentions must exist by
// then. ALocal is a sheet index for a name local to that sheet, or -1 for one of the whole
// workbook. A failed ASSERT leaves only this helper; the calling test runs on.
void DefineName(TXLSSpreadsheet& ABook, const char16_t* AName, int32_t ALocal, const char16_t* AFormula) {
  TXc12DefinedName* name = ABook.Names().Add(AName, ALocal);
  std::vector<TXLSPtgs> code;
  ASSERT_GT(ABook.Formulas()->EncodeFormula(AFormula, code, ALocal), 0) << U8(AFormula);
  name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
  ABook.Names().UpdateSimpleName(*name);
}

// A sheet holding one of everything a whole-sheet operation deals with.
void FillSheet(TXLSSpreadsheet& ABook, int32_t AIndex) {
  TXLSWorksheet& ws = *ABook[AIndex];
  // The title, the blank cell, row 4 and a column all take this one format, so a copy or a clear
  // has to deal with it in each of these places.
  const int32_t bold = BoldFormat(ABook, u"0.00");
  ws.Xc12Sheet()->Cells().StoreString(0, 0, bold, u"Title");
  ws.SetAsFloat(1, 1, 2.5);
  ws.SetAsBoolean(2, 1, true);
  ws.SetAsError(3, 1, errDiv0);
  ws.Xc12Sheet()->Cells().StoreBlank(4, 1, bold);
  ws.SetAsFormula(1, 2, u"B2*2");
  // The result is stored by hand, since nothing calculates here: B2 holds 2.5, so B2*2 gives 5.
  // Tests can then tell a copied result from a recalculated one.
  ws.SetAsNumFormulaValue(1, 2, 5);
  // Heights are in twentieths of a point, so 720 is 36 points.
  ws.Xc12Sheet()->Cells().AddRow(3, bold)->SetHeight(720);
  ws.Xc12Sheet()->Columns().Add(ABook.Manager()->StyleSheet().XFs().Items(bold))->SetMin(5);
  ABook.Manager()->StyleSheet().XFEditor().UseStyle(bold);
  // The arguments run first column, first row, last column, last row, all counted from zero: this
  // is A1:C1, and the filter area below, 0, 6, 2, 9, is A7:C10.
  ws.Xc12Sheet()->MergedCells().Add(MakeCellArea(0, 0, 2, 0));
  ws.SetAsHyperlink(0, 5, u"https://example.org/");
  ws.Comments().Add(1, 1, u"Ann", u"a note");
  TXc12DataValidation* dv = ws.Xc12Sheet()->DataValidations().AddDV();
  dv->Sqref().Add(1, 1);
  dv->SetType_(x12dvtWhole);
  dv->SetFormula1(u"0");
  dv->SetFormula2(u"9");
  TXc12ConditionalFormatting* cf = ws.Xc12Sheet()->ConditionalFormatting().AddCF();
  cf->SQRef().Add(u"B2:B3");
  TXc12CfRule* rule = cf->CfRules().Add();
  rule->SetType_(x12ctExpression);
  rule->SetFormulas(0, u"B2>1");
  // The differential format is made in the workbook's style sheet and the rule only refers to it.
  // A copied rule must therefore refer to an entry of its own workbook's list, which the tests
  // check through Owner().
  TXc12DXF* dxf = ABook.Manager()->StyleSheet().DXFs().Add();
  dxf->AddFont()->SetStyle(TXc12FontStyles{xfsItalic});
  rule->SetDXF(dxf);
  rule->SetPriority(1);
  ws.Xc12Sheet()->Autofilter().SetRef(MakeCellArea(0, 6, 2, 9));
  ws.Pane().SetPaneType(ptFrozen);
  ws.Pane().SetSplitRowY(1);
  ws.Protection().SetPassword(u"pw");
  ws.Xc12Sheet()->PageSetup().SetPaperSize(psLetter);
  // The print area is a built-in name local to this sheet, and its definition spells out the
  // sheet's name. Copying it to another sheet therefore means rewriting the text as well as the
  // index. The quoted form keeps it compilable for any sheet name.
  DefineName(ABook, u"_xlnm.Print_Area", AIndex, (ws.Xc12Sheet()->QuotedName() + u"!$A$1:$C$3").c_str());
}

// openpyxl's view of one sheet: cells, merged areas, hyperlinks,
// validations, conditional formats, filter, pane, protection, print area.
std::string OpenpyxlSheetFacts(const std::filesystem::path& AFile, int32_t ASheet) {
  // Cells without a value are skipped, so blanks that carry only a format do not show up. Sorting
  // the merged areas and links makes the text independent of their order in the file, and ascii()
  // keeps the output plain. If the script fails, the check below reports it and the output is
  // still returned to the caller.
  const test::TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[int(sys.argv[2])]\n"
      "for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "        if c.value is not None: print('cell %s=%s' % (c.coordinate, ascii(c.value)))\n"
      "print('merged', sorted(str(m) for m in ws.merged_cells.ranges))\n"
      "print('links', sorted((c.coordinate, c.hyperlink.target)\n"
      "                      for row in ws.iter_rows() for c in row if c.hyperlink))\n"
      "print('validations', len(ws.data_validations.dataValidation))\n"
      "print('condfmts', sum(len(c.rules) for c in ws.conditional_formatting))\n"
      "print('filter', ws.auto_filter.ref)\n"
      "print('frozen', ws.freeze_panes)\n"
      "print('protected', ws.protection.sheet)\n"
      "print('printarea', ws.print_area)\n",
      {AFile.string(), std::to_string(ASheet)});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST(SheetAssign, ClearLeavesAnEmptySheetThatSavesAndReadsBack) {
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  book.Add();
  FillSheet(book, 0);
  book[1]->SetAsString(0, 0, u"kept");
  // This formula reads the sheet about to be cleared. Clearing empties cells but does not remove
  // the sheet, so the reference has to survive as it is.
  book[1]->SetAsFormula(0, 1, u"Sheet1!B2+1");
  // The string slot, the use count and the name are taken before the clear, because afterwards the
  // cell that leads to the first two is gone.
  TXc12DataSST& sst = *book[0]->Xc12Sheet()->Cells().SST();
  const int32_t titleSlot = book[0]->Xc12Sheet()->Cells().GetStringSST(book[0]->Xc12Sheet()->Cells().FindCell(0, 0));
  const int32_t xfUses = book.Manager()->StyleSheet().XFs().Items(book[0]->CellFormatIndex(0, 0))->RefCount();
  const std::u16string name = book[0]->Name();

  book[0]->Clear();
  TXLSWorksheet& ws = *book[0];
  EXPECT_EQ(ws.Name(), name);
  EXPECT_TRUE(ws.IsEmpty());
  EXPECT_EQ(ws.Xc12Sheet()->Dimension(), MakeCellArea(0, 0, 0, 0));
  EXPECT_EQ(ws.Xc12Sheet()->Cells().FindRow(3), nullptr);
  EXPECT_EQ(ws.Xc12Sheet()->Columns().Count(), 0);
  EXPECT_EQ(ws.MergedCells().Count(), 0);
  EXPECT_EQ(ws.Hyperlinks().Count(), 0);
  EXPECT_EQ(ws.Comments().Count(), 0);
  EXPECT_EQ(ws.Validations().Count(), 0);
  EXPECT_EQ(ws.ConditionalFormats().Count(), 0);
  EXPECT_FALSE(ws.Autofilter().Active());
  EXPECT_EQ(ws.Pane().SplitRowY(), 0);
  EXPECT_FALSE(ws.Protection().Sheet());
  EXPECT_EQ(book.Names().FindBuiltIn(bnPrintArea, 0), nullptr);
  // What the cells, the row and the column held is given back: the bold
  // format keeps only the uses it had elsewhere, the title text none.
  EXPECT_LT(book.Manager()->StyleSheet().XFs().Items(BoldFormat(book, u"0.00"))->RefCount(), xfUses);
  // The slot has to be a real one before it is looked up; a negative result would mean that the
  // title was not held as a shared string.
  ASSERT_GE(titleSlot, 0);
  EXPECT_EQ(sst.Items(titleSlot), nullptr);
  // The other sheet is untouched and its formula still reads the sheet.
  EXPECT_EQ(U8(book[1]->AsFormula(0, 1)), "Sheet1!B2+1");

  const std::filesystem::path dir = MakeTempDir("sheet_clear");
  book.SaveToFile(PathToText(dir / "cleared.xlsx"), xvExcel2007);
  book.SaveToFile(PathToText(dir / "cleared.xls"), xvExcel97);
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // The whole output is compared, not parts of it, so a single leftover value would add a "cell"
  // line and fail the test.
  EXPECT_EQ(OpenpyxlSheetFacts(dir / "cleared.xlsx", 0),
            "merged []\nlinks []\nvalidations 0\ncondfmts 0\nfilter None\nfrozen None\nprotected False\n"
            "printarea None\n");
  EXPECT_NE(OpenpyxlSheetFacts(dir / "cleared.xlsx", 1).find("cell A1='kept'"), std::string::npos);
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(dir / "cleared.xls"));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back[0]->IsEmpty());
  EXPECT_EQ(U8(back[1]->AsString(0, 0)), "kept");
  EXPECT_EQ(U8(back[1]->AsFormula(0, 1)), "Sheet1!B2+1");
}

TEST(SheetAssign, WithinOneWorkbookTheTargetBecomesACopy) {
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  book.Add();
  book.Add();
  FillSheet(book, 0);
  // The formula mixes a reference to a third sheet with one to its own sheet. Its text must not
  // change in the copy: Sheet3!A1 still means the third sheet, while B3 now means the copy's own
  // cell.
  book[0]->SetAsFormula(2, 2, u"Sheet3!A1+B3");
  book[2]->SetAsInteger(0, 0, 7);
  TXLSWorksheet& target = *book[1];
  // Leftovers the source does not have: a text in I9 and a merged area F6:G7. Both must be gone
  // after Assign, so the merged count of 1 below can only be the source's A1:C1.
  target.SetAsString(8, 8, u"old");
  target.Xc12Sheet()->MergedCells().Add(MakeCellArea(5, 5, 6, 6));

  target.Assign(*book[0]);
  EXPECT_TRUE(target.AsEmpty(8, 8));
  EXPECT_EQ(U8(target.Name()), "Sheet2");
  // One cell of each kind: text, number, boolean, error and formatted blank. Within one workbook
  // both sheets use the same style sheet, so the format indexes must be equal; across workbooks
  // only the content can be compared.
  for (const auto& [col, row] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}) {
    EXPECT_EQ(target.CellType(col, row), book[0]->CellType(col, row));
    EXPECT_EQ(U8(target.AsString(col, row)), U8(book[0]->AsString(col, row)));
    EXPECT_EQ(target.CellFormatIndex(col, row), book[0]->CellFormatIndex(col, row));
  }
  EXPECT_EQ(U8(target.AsFormula(1, 2)), "B2*2");
  EXPECT_EQ(target.AsFloat(1, 2), 5);
  EXPECT_EQ(U8(target.AsFormula(2, 2)), "Sheet3!A1+B3");
  ASSERT_NE(target.Xc12Sheet()->Cells().FindRow(3), nullptr);
  EXPECT_EQ(target.Xc12Sheet()->Cells().FindRow(3)->Height(), 720);
  EXPECT_EQ(target.Xc12Sheet()->Columns().Count(), 1);
  ASSERT_EQ(target.MergedCells().Count(), 1);
  EXPECT_EQ(target.MergedCells()[0]->Col2(), 2);
  EXPECT_EQ(U8(target.AsHyperlink(0, 5)), "https://example.org/");
  EXPECT_EQ(target.Comments().Count(), 1);
  EXPECT_EQ(target.Validations().Count(), 1);
  ASSERT_EQ(target.ConditionalFormats().Count(), 1);
  EXPECT_EQ(target.ConditionalFormats()[0]->CfRules()[0]->DXF()->Owner(), &book.Manager()->StyleSheet().DXFs());
  EXPECT_EQ(target.Autofilter().Ref(), MakeCellArea(0, 6, 2, 9));

  // A sheet assigned to itself and a sheet copied onto itself stay as they
  // are; the workbook saves and reads back the same.
  target.Assign(target);
  book.CopySheet(1, 1);
  EXPECT_EQ(U8(target.AsString(0, 0)), "Title");
  const std::filesystem::path dir = MakeTempDir("sheet_assign_within");
  book.SaveToFile(PathToText(dir / "book.xls"), xvExcel97);
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(dir / "book.xls"));
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(U8(back[1]->AsString(0, 0)), "Title");
  EXPECT_EQ(U8(back[1]->AsFormula(2, 2)), "Sheet3!A1+B3");
  EXPECT_EQ(back[1]->Xc12Sheet()->MergedCells().Count(), 1);
}

// The target workbook: its own names (one of them also in the source with
// another definition) and the sheets the source's formulas name.
struct TAcross {
  TXLSSpreadsheet Source;
  TXLSSpreadsheet Target;
  // The order matters: the Rates sheet and the name Rate must exist before Tax and the formulas
  // that use them are compiled. Source and target differ on purpose in what Rate and Rates!A1
  // give, so a result shows which workbook it was computed from.
  TAcross() {
    Source.Add();
    Source[1]->SetName(u"Rates");
    Source[1]->SetAsFloat(0, 0, 0.25);
    FillSheet(Source, 0);
    DefineName(Source, u"Rate", -1, u"Rates!$A$1");
    DefineName(Source, u"Tax", -1, u"Rate*2");
    DefineName(Source, u"Here", 0, u"Sheet1!$B$2");
    Source[0]->SetAsFormula(5, 0, u"Rate*B2+Tax");
    // In the source Rate is 0.25 and Tax is twice that, so Rate*B2+Tax is 0.25 * 2.5 + 0.5 =
    // 1.125.
    Source[0]->SetAsNumFormulaValue(5, 0, 1.125);
    Source[0]->SetAsFormula(5, 1, u"Rates!A1");
    Source[0]->SetAsNumFormulaValue(5, 1, 0.25);
    Source[0]->SetAsFormula(5, 2, u"Here");
    Source[0]->SetAsNumFormulaValue(5, 2, 2.5);
    // The target is a BIFF-backed book, so that it saves as .xls too.
    Target.SetVersion(xvExcel97);
    Target.Add();
    Target.Add();
    Target[0]->SetName(u"Copy");
    Target[1]->SetName(u"Rates");
    Target[1]->SetAsFloat(0, 0, 0.5);
    Target[1]->SetAsFloat(0, 1, 9);
    Target[2]->SetAsString(0, 0, u"other");
    // The target's Rate points to A2, which holds 9, where the source's points to A1.
    DefineName(Target, u"Rate", -1, u"Rates!$A$2");
    DefineName(Target, u"Mine", -1, u"Rates!$A$1");
  }
};

TEST(SheetAssign, AcrossWorkbooksFormatsTextsAndNamesAreMappedNotShared) {
  TAcross books;
  TXLSSpreadsheet& target = books.Target;
  const int32_t namesBefore = target.Names().Count();
  target[0]->Assign(*books.Source[0]);
  TXLSWorksheet& ws = *target[0];
  TXc12DataStyleSheet& styles = target.Manager()->StyleSheet();

  // Formats: equal in content, held by this style sheet.
  const int32_t xf = ws.CellFormatIndex(0, 0);
  // The index is checked against the target's own list before it is used to look anything up
  // there.
  ASSERT_LT(xf, styles.XFs().Count());
  EXPECT_TRUE(styles.XFs().Items(xf)->Font()->Style().Contains(xfsBold));
  EXPECT_EQ(U8(ws.CellFormat(0, 0).NumberFormat()), "0.00");
  ASSERT_NE(ws.Xc12Sheet()->Cells().FindRow(3), nullptr);
  EXPECT_EQ(ws.Xc12Sheet()->Cells().FindRow(3)->Height(), 720);
  EXPECT_TRUE(styles.XFs().Items(ws.Xc12Sheet()->Cells().FindRow(3)->Style())->Font()->Style().Contains(xfsBold));
  ASSERT_EQ(ws.Xc12Sheet()->Columns().Count(), 1);
  // Compares pointers, not content: the column must hold the very entry that the target's style
  // sheet has at that index. An equal format still owned by the source would fail here.
  EXPECT_EQ(ws.Xc12Sheet()->Columns()[0]->Style(), styles.XFs().Items(ws.Xc12Sheet()->Columns()[0]->Style()->Index()));
  const TXc12DXF* dxf = ws.ConditionalFormats()[0]->CfRules()[0]->DXF();
  ASSERT_NE(dxf, nullptr);
  EXPECT_EQ(dxf->Owner(), &styles.DXFs());
  EXPECT_TRUE(dxf->Font()->Style().Contains(xfsItalic));
  // Texts in this workbook's shared strings.
  TXLSCellItem cell = ws.Xc12Sheet()->Cells().FindCell(0, 0);
  const int32_t sst = ws.Xc12Sheet()->Cells().GetStringSST(cell);
  ASSERT_GE(sst, 0);
  EXPECT_EQ(U8(ws.Xc12Sheet()->Cells().SST()->ItemText(sst)), "Title");

  // Names: the target's own stay, the source's missing ones come, compiled.
  EXPECT_EQ(U8(target.Names().Find(u"Rate")->Content()), "Rates!$A$2");
  EXPECT_EQ(U8(target.Names().Find(u"Mine")->Content()), "Rates!$A$1");
  const TXLSName* tax = target.Names().Find(u"Tax");
  ASSERT_NE(tax, nullptr);
  EXPECT_NE(tax->Ptgs(), nullptr);
  // Here is local to the source's sheet, so it must arrive local to the target sheet, with Sheet1
  // in its definition replaced by Copy.
  const int32_t here = target.Names().FindIdInSheet(u"Here", 0);
  ASSERT_GE(here, 0);
  EXPECT_EQ(U8(target.Names()[here]->Content()), "Copy!$B$2");
  const TXc12DefinedName* area = target.Names().FindBuiltIn(bnPrintArea, 0);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(U8(static_cast<const TXLSName*>(area)->Content()), "Copy!$A$1:$C$3");
  // The three new names are Tax, Here and the print area. Rate is not counted, since the target
  // already had one and keeps its own definition.
  EXPECT_EQ(target.Names().Count(), namesBefore + 3);

  // Formulas: compiled here, against this workbook's sheets and names, with
  // the source's cached results until calculated.
  for (const int32_t row : {0, 1, 2}) EXPECT_TRUE(ws.Xc12Sheet()->Cells().IsFormulaCompiled(5, row)) << row;
  EXPECT_EQ(U8(ws.AsFormula(5, 0)), "Rate*B2+Tax");
  // Still the source's result, although Rate already means 9 here; only Calculate replaces it.
  EXPECT_EQ(ws.AsFloat(5, 0), 1.125);
  EXPECT_EQ(U8(ws.AsFormula(5, 1)), "Rates!A1");
  target.Calculate();
  // With the target's Rate of 9, Tax becomes 18 and the formula gives 9 * 2.5 + 18 = 40.5. Tax
  // came from the source but follows the target's Rate.
  EXPECT_EQ(ws.AsFloat(5, 0), 9 * 2.5 + 18);
  EXPECT_EQ(ws.AsFloat(5, 1), 0.5);
  EXPECT_EQ(ws.AsFloat(5, 2), 2.5);
  EXPECT_EQ(U8(target[2]->AsString(0, 0)), "other");

  // Nothing points into the source any more: it goes, and the target saves.
  books.Source.Clear();
  const std::filesystem::path dir = MakeTempDir("sheet_assign_across");
  target.SaveToFile(PathToText(dir / "target.xlsx"), xvExcel2007);
  target.SaveToFile(PathToText(dir / "target.xls"), xvExcel97);
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::string facts = OpenpyxlSheetFacts(dir / "target.xlsx", 0);
  // openpyxl counts from one, so the hyperlink set at column 0, row 5 is listed at A6 and the
  // formulas in column 5 at F1 and F2.
  for (const char* expected :
       {"cell A1='Title'", "cell F1='=Rate*B2+Tax'", "cell F2='=Rates!A1'", "merged ['A1:C1']", "validations 1",
        "condfmts 1", "filter A7:C10", "links [('A6', 'https://example.org/')]", "printarea ['$A$1:$C$3']"})
    EXPECT_NE(facts.find(expected), std::string::npos) << expected << "\n" << facts;
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(dir / "target.xls"));
  EXPECT_EQ(U8(back[0]->AsFormula(5, 0)), "Rate*B2+Tax");
  EXPECT_EQ(U8(back[0]->AsFormula(5, 1)), "Rates!A1");
  EXPECT_EQ(back[0]->AsFloat(5, 0), 40.5);
}

TEST(SheetAssign, AFormulaNamingASheetTheTargetLacksStaysTextWithAWarning) {
  TAcross books;
  // With its Rates sheet renamed, the target has nothing that Rates!A1 in F2 could refer to. F1
  // uses only names and a cell of its own sheet, so it still compiles.
  books.Target[1]->SetName(u"Elsewhere");
  TXLSErrorManager& errors = *books.Target.Manager()->Errors();
  // Warnings are compared with the count before the copy, so any that were there earlier do not
  // matter.
  const int32_t warnings = errors.WarningCount();
  books.Target[0]->Assign(*books.Source[0]);
  TXLSWorksheet& ws = *books.Target[0];
  EXPECT_FALSE(ws.Xc12Sheet()->Cells().IsFormulaCompiled(5, 1));
  EXPECT_EQ(U8(ws.AsFormula(5, 1)), "Rates!A1");
  // The uncompiled formula keeps the source's last result, 0.25, next to its text.
  EXPECT_EQ(ws.AsFloat(5, 1), 0.25);
  EXPECT_GT(errors.WarningCount(), warnings);
  // The cells that do compile are compiled all the same.
  EXPECT_TRUE(ws.Xc12Sheet()->Cells().IsFormulaCompiled(5, 0));
}

TEST(SheetAssign, CopySheetFromAnotherWorkbookBringsTheSheetObjects) {
  TAcross books;
  TXLSSpreadsheet& target = books.Target;
  // U21 lies outside everything the source holds. Unlike Assign, CopySheet does not empty the
  // target first, so this text must still be there afterwards.
  target[0]->SetAsString(20, 20, u"outside the source");
  target.CopySheet(books.Source, 0, 0);
  TXLSWorksheet& ws = *target[0];
  EXPECT_EQ(U8(ws.AsString(20, 20)), "outside the source");
  EXPECT_EQ(U8(ws.AsString(0, 0)), "Title");
  EXPECT_EQ(ws.MergedCells().Count(), 1);
  EXPECT_EQ(U8(ws.AsHyperlink(0, 5)), "https://example.org/");
  EXPECT_EQ(ws.Comments().Count(), 1);
  EXPECT_EQ(ws.Validations().Count(), 1);
  ASSERT_EQ(ws.ConditionalFormats().Count(), 1);
  EXPECT_EQ(ws.ConditionalFormats()[0]->CfRules()[0]->DXF()->Owner(), &target.Manager()->StyleSheet().DXFs());
  ASSERT_NE(ws.Xc12Sheet()->Cells().FindRow(3), nullptr);
  EXPECT_EQ(ws.Xc12Sheet()->Cells().FindRow(3)->Height(), 720);
  EXPECT_TRUE(ws.Xc12Sheet()->Cells().IsFormulaCompiled(5, 0));
  EXPECT_NE(target.Names().Find(u"Tax"), nullptr);
  EXPECT_EQ(U8(target.Names().Find(u"Rate")->Content()), "Rates!$A$2");
  // Copied cells of a block move their formulas by the distance.
  target.CopyCells(books.Source, 0, 1, 1, 1, 2, 0, 10, 10);
  // B2:B3 is copied to K11, nine columns and nine rows on. The formula of B3 lands in K12, and its
  // reference B2 moves by the same distance to K11.
  EXPECT_EQ(U8(ws.AsFormula(10, 11)), "K11*2");
}

// Sheet names that need quotes in a reference, in the definitions the
// engine writes itself: the print area of a copied sheet and the filter of
// an .xls sheet.
TEST(SheetAssign, DefinitionsQuoteTheSheetNamesThatNeedIt) {
  const std::filesystem::path dir = MakeTempDir("sheet_assign_quotes");
  // A space, an apostrophe, a name that reads as a number, one that reads as a cell address, and a
  // plain one that needs no quotes.
  for (const char16_t* name : {u"My Sheet", u"O'Brien", u"2024", u"A1", u"Plain"}) {
    SCOPED_TRACE(U8(name));
    // Each name gets fresh workbooks, so no print area from an earlier round can be the one that
    // is found.
    TAcross books;
    books.Target[0]->SetName(name);
    books.Target[0]->Assign(*books.Source[0]);
    const TXLSName* area = static_cast<const TXLSName*>(books.Target.Names().FindBuiltIn(bnPrintArea, 0));
    ASSERT_NE(area, nullptr);
    // The definition must be compiled as well as spelled correctly; text alone would leave no
    // tokens here.
    EXPECT_NE(area->Ptgs(), nullptr);
    EXPECT_EQ(area->Content(), QuoteSheetName(name) + u"!$A$1:$C$3");
    books.Target.SaveToFile(PathToText(dir / "q.xls"), xvExcel97);
    TXLSSpreadsheet back;
    back.LoadFromFile(PathToText(dir / "q.xls"));
    // After the round trip through .xls the definition text is that of the reading side, so this
    // checks that the quoting survives both saving and loading.
    const TXc12DefinedName* read = back.Names().FindBuiltIn(bnPrintArea, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<const TXLSName*>(read)->Content(), QuoteSheetName(name) + u"!$A$1:$C$3");
  }
}

}  // namespace
}  // namespace xls
