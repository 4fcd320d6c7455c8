// The sheet list: unique names, inserting and deleting sheets with the
// sheet references of formulas and names following, cells reached through
// defined names, copying and moving cells, rows and columns between sheets
// and from another workbook, and the default paper size of new sheets.

#include <gtest/gtest.h>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

// The number tried first is the sheet count plus one, and it goes up until a name is free. With
// one sheet, renamed to "Sheet2", the next one tries 2, finds it taken and gets 3.
TEST(Workbook, NewSheetsGetTheFirstFreeNumberedName) {
  TXLSSpreadsheet book;
  book.Clear(0);
  EXPECT_EQ(U8(book.Add()->Name()), "Sheet1");
  // One sheet already carries the next name.
  book[0]->SetName(u"Sheet2");
  EXPECT_EQ(U8(book.Add()->Name()), "Sheet3");
  book.SetDefaultName(u"Feuil");
  EXPECT_EQ(U8(book.Add()->Name()), "Feuil3");
  book.SetDefaultName(u"");
  EXPECT_EQ(U8(book.DefaultName()), "Sheet");
  // Three sheets exist, so the two inserted ones get 4 and 5. The numbers come from the count, not
  // from the position they are inserted at.
  book.Insert(1, 2);
  ASSERT_EQ(book.Count(), 5);
  EXPECT_EQ(U8(book[1]->Name()), "Sheet4");
  EXPECT_EQ(U8(book[2]->Name()), "Sheet5");
  for (int32_t i = 0; i < book.Count(); ++i) EXPECT_EQ(book[i]->Index(), i);
}

TEST(Workbook, NoUniqueNameAfterAThousandAndOneTries) {
  TXLSSpreadsheet book;
  book.Clear(0);
  // Every candidate from the count on is taken.
  for (int32_t i = 0; i < 255; ++i) book.Add();
  // The names become "Sheet1000" to "Sheet1254", so 256, the count plus one, is still free. A
  // numbering that followed the highest number in use would give "Sheet1255".
  for (int32_t i = 0; i < 255; ++i) book[i]->SetName(u"Sheet" + U16(std::to_string(1000 + i)));
  EXPECT_EQ(U8(book.Add()->Name()), "Sheet256");
  // A book of 1,001 sheets whose names take every candidate of the next
  // sheet: "S1002" to "S2002".
  TXLSSpreadsheet full;
  full.Clear(0);
  full.SetDefaultName(u"S");
  TXc12DataWorksheets& sheets = full.Manager()->Worksheets();
  // The sheets go straight into the model, past the API's own naming, and AfterRead then brings
  // the API's sheet list in line with it. The order matters: before that call the book does not
  // know these sheets.
  for (int32_t i = 0; i < 1001; ++i) sheets.Add(-1)->SetName(u"S" + U16(std::to_string(1002 + i)));
  full.AfterRead();
  EXPECT_EQ(MessageOf<EXLSException>([&] { full.Add(); }), "Can not create unique worksheet name");
  // The failed sheet is not left behind.
  EXPECT_EQ(full.Count(), 1001);
  // The book's list and the model's list are checked separately, because a failed Add has to leave
  // both as they were.
  EXPECT_EQ(sheets.Count(), 1001);
}

TEST(Workbook, InsertAndDeleteMoveTheSheetReferencesOfFormulasAndNames) {
  TXLSSpreadsheet book;
  book.Add();
  book.Add();
  // The value 3 marks the sheet: as long as the name reads 3, it still points to the same sheet,
  // whatever index that sheet has by then.
  book[2]->SetAsInteger(0, 0, 3);
  book[0]->SetAsFormula(1, 1, u"Sheet3!A1+Sheet1!B2");
  book[1]->SetAsFormula(0, 0, u"Sheet3!A1");
  TXc12DefinedName* name = book.Names().Add(u"Target", -1);
  std::vector<TXLSPtgs> code;
  // A name is filled in three steps: the text is compiled to tokens, the name takes the tokens,
  // and UpdateSimpleName runs last, since it works on the tokens already set.
  ASSERT_GT(book.Formulas()->EncodeFormula(u"Sheet3!$A$1", code, -1), 0);
  name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
  book.Names().UpdateSimpleName(*name);
  EXPECT_EQ(name->SheetIndex(), 2);
  EXPECT_EQ(U8(book.Names().Find(u"target")->Content()), "Sheet3!$A$1");

  // One sheet in front moves Sheet3 from index 2 to 3. The formula texts stay the same because the
  // references follow the sheet and not its index.
  book.Insert(0, 1);
  ASSERT_EQ(U8(book[0]->Name()), "Sheet4");
  EXPECT_EQ(U8(book[1]->AsFormula(1, 1)), "Sheet3!A1+Sheet1!B2");
  EXPECT_EQ(name->SheetIndex(), 3);
  EXPECT_EQ(book.GetNameAsFloat(u"Target"), 3);

  // This removes Sheet4 and Sheet1. Sheet3 goes from index 3 to 1, and the formula checked next is
  // the one on Sheet2, since the other went with Sheet1.
  book.Delete(0, 2);
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(U8(book[0]->Name()), "Sheet2");
  EXPECT_EQ(U8(book[0]->AsFormula(0, 0)), "Sheet3!A1");
  EXPECT_EQ(name->SheetIndex(), 1);
  EXPECT_EQ(book.GetNameAsFloat(u"Target"), 3);
  // Sheet indexes follow the list and the cell stores follow their sheets.
  EXPECT_EQ(book[1]->Index(), 1);
  EXPECT_EQ(book[1]->Xc12Sheet()->Cells().SheetIndex(), 1);
  // Out of the list: nothing, or an index error.
  book.Delete(5, 1);
  book.Insert(-1, 1);
  book.Insert(0, 0);
  EXPECT_EQ(book.Count(), 2);
  // With two sheets, index 2 would append and 3 is past that. The Delete below starts inside the
  // list but runs over its end, which raises, while a start beyond the end, as in Delete(5, 1)
  // above, is ignored.
  EXPECT_THROW(book.Insert(3, 1), EListError);
  EXPECT_THROW(book.Delete(1, 2), EListError);
}

TEST(Workbook, CellsThroughDefinedNames) {
  TXLSSpreadsheet book;
  book.Add();
  auto define = [&](const char16_t* AName, const char16_t* AFormula) {
    TXc12DefinedName* name = book.Names().Add(AName, -1);
    std::vector<TXLSPtgs> code;
    // A failed ASSERT here leaves only the lambda, not the test, so the checks below would still
    // run with the name half defined.
    ASSERT_GT(book.Formulas()->EncodeFormula(AFormula, code, -1), 0);
    name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    book.Names().UpdateSimpleName(*name);
  };
  define(u"Price", u"Sheet2!$B$2");
  define(u"Block", u"Sheet2!$C$3:$D$9");
  define(u"Sum", u"SUM(Sheet2!$B$2:$B$4)");
  // A simple name is one that refers to a single cell or one area. The lookup ignores letter case,
  // and a name that does not exist answers false instead of raising.
  EXPECT_TRUE(book.GetNameIsSimpeName(u"price"));
  EXPECT_TRUE(book.GetNameIsSimpeName(u"Block"));
  EXPECT_FALSE(book.GetNameIsSimpeName(u"Sum"));
  EXPECT_FALSE(book.GetNameIsSimpeName(u"Nothing"));
  book.SetNameAsFloat(u"Price", 9.5);
  EXPECT_EQ(book[1]->AsFloat(1, 1), 9.5);
  EXPECT_EQ(book.GetNameAsFloat(u"Price"), 9.5);
  EXPECT_EQ(U8(book.GetNameAsString(u"Price")), "9.5");
  // A name for an area reads and writes its top left cell, here C3, which is column 2, row 2. The
  // Boolean set next replaces this text in the same cell.
  book.SetNameAsString(u"Block", u"first cell");
  EXPECT_EQ(U8(book[1]->AsString(2, 2)), "first cell");
  book.SetNameAsBoolean(u"Block", true);
  EXPECT_TRUE(book.GetNameAsBoolean(u"Block"));
  book.SetNameAsFormula(u"Price", u"1+2");
  EXPECT_EQ(U8(book.GetNameAsFormula(u"Price")), "1+2");
  // Other names read as nothing and write nothing.
  book.SetNameAsFloat(u"Sum", 1);
  book.SetNameAsString(u"Nothing", u"x");
  EXPECT_EQ(book.GetNameAsFloat(u"Sum"), 0);
  EXPECT_EQ(U8(book.GetNameAsString(u"Nothing")), "");
  EXPECT_EQ(book.GetNameAsError(u"Nothing"), errUnknown);
  // The write through "Sum" above must not have touched the definition of the name either.
  EXPECT_EQ(U8(book.Names().Find(u"Sum")->Content()), "SUM(Sheet2!$B$2:$B$4)");
}

TEST(Workbook, MovingColumnsToAnotherSheet) {
  TXLSSpreadsheet book;
  book.Add();
  for (int32_t row = 4; row <= 9; ++row) {
    book[0]->SetAsInteger(1, row, row);
    book[0]->SetAsString(2, row, u"c" + U16(std::to_string(row)));
  }
  book[0]->SetAsInteger(3, 4, 99);  // column D stays
  // Columns 1 to 2 of sheet 0 go to sheet 1 from column 4 on, so B:C becomes E:F. The rows stay
  // the same.
  book.MoveColumns(0, 1, 2, 1, 4);
  EXPECT_TRUE(book[0]->AsEmpty(1, 4));
  EXPECT_TRUE(book[0]->AsEmpty(2, 9));
  EXPECT_EQ(book[0]->AsInteger(3, 4), 99);
  for (int32_t row = 4; row <= 9; ++row) {
    EXPECT_EQ(book[1]->AsInteger(4, row), row);
    EXPECT_EQ(U8(book[1]->AsString(5, row)), "c" + std::to_string(row));
  }
  EXPECT_EQ(book[1]->FirstCol(), 4);
  EXPECT_EQ(book[1]->LastCol(), 5);
  EXPECT_EQ(book[1]->FirstRow(), 4);
  EXPECT_EQ(book[1]->LastRow(), 9);
}

TEST(Workbook, CopyingCellsBetweenSheets) {
  TXLSSpreadsheet book;
  book.Add();
  TXLSWorksheet& src = *book[0];
  TXLSWorksheet& dest = *book[1];
  src.SetAsInteger(0, 0, 1);
  src.SetAsInteger(0, 1, 2);
  src.SetAsFormula(1, 1, u"A1+A2");
  src.SetAsFormula(2, 1, u"$A$1*2");
  // A6:D6 is one column wider than the area copied below, A1:C6, so that the clipping shows. Its
  // row 5 lands on row 15.
  src.Xc12Sheet()->MergedCells().Add(MakeCellArea(0, 5, 3, 5));
  dest.SetAsString(1, 10, u"stale");  // where the absent source cell B1 lands
  // Everything moves down by 10 rows: B2 lands on B12, and its relative A1+A2 becomes A11+A12. The
  // absolute $A$1 keeps its text.
  book.CopyCells(0, 0, 0, 2, 5, 1, 0, 10, CopyAllCells);
  EXPECT_EQ(dest.AsInteger(0, 11), 2);
  EXPECT_EQ(U8(dest.AsFormula(1, 11)), "A11+A12");
  EXPECT_EQ(U8(dest.AsFormula(2, 11)), "$A$1*2");
  EXPECT_TRUE(dest.AsEmpty(1, 10));
  // The merged area is clipped to the copied columns.
  ASSERT_EQ(dest.Xc12Sheet()->MergedCells().Count(), 1);
  const TCellArea& merged = *dest.Xc12Sheet()->MergedCells()[0];
  EXPECT_EQ(merged.Col1(), 0);
  EXPECT_EQ(merged.Col2(), 2);
  EXPECT_EQ(merged.Row1(), 15);
  // Values only: formulas become their values.
  TCopyCellsOptions values{ccoCopyValues, ccoCopyClearFormulas};
  // The result is set by hand, so the copy has a known cached value to take over without any
  // calculation.
  src.SetAsNumFormulaValue(1, 1, 3);
  book.CopyCells(0, 1, 1, 1, 1, 1, 7, 7, values);
  EXPECT_EQ(dest.CellType(7, 7), xctFloat);
  EXPECT_EQ(dest.AsFloat(7, 7), 3);
  // More than one area cannot be copied.
  book.Errors().SetSaveToList(true);
  TCellAreas areas;
  areas.Add(0, 0, 1, 1);
  areas.Add(4, 4, 5, 5);
  // The refusal is a false result plus an entry in the error list, which is why saving to the list
  // is switched on first.
  EXPECT_FALSE(book.CopyCells(0, areas, 1, 0, 0));
  EXPECT_EQ(U8(book.Errors().ErrorList()->Strings(0)), "W6004: Copy can not be performed on multiple selected areas");
  // Within one sheet, overlapping areas move as a block.
  src.SetAsInteger(5, 0, 10);
  src.SetAsInteger(5, 1, 11);
  // F1:F2 moves to F2:F3, so F2 is both source and target. Copying cell by cell from the top would
  // overwrite the 11 with 10 before it was read, and F3 would end up as 10.
  book.MoveCells(0, 5, 0, 5, 1, 0, 5, 1, CopyAllCells);
  EXPECT_TRUE(src.AsEmpty(5, 0));
  EXPECT_EQ(src.AsInteger(5, 1), 10);
  EXPECT_EQ(src.AsInteger(5, 2), 11);
}

TEST(Workbook, CopyingRowsAndWholeSheets) {
  TXLSSpreadsheet book;
  book.Add();
  book.Add();
  TXLSWorksheet& src = *book[0];
  src.SetAsString(0, 2, u"row 3");
  src.SetAsInteger(4, 2, 5);
  // The height belongs to the row and not to a cell, so it shows that CopyRows takes row
  // properties along with the cells.
  src.Xc12Sheet()->Cells().AddRow(2, 0)->SetHeight(600);
  book.CopyRows(0, 2, 2, 1, 7);
  EXPECT_EQ(U8(book[1]->AsString(0, 7)), "row 3");
  EXPECT_EQ(book[1]->AsInteger(4, 7), 5);
  ASSERT_NE(book[1]->Xc12Sheet()->Cells().FindRow(7), nullptr);
  EXPECT_EQ(book[1]->Xc12Sheet()->Cells().FindRow(7)->Height(), 600);
  // Added only after CopyRows, so that the merged area on sheet 2 can come from nothing but
  // CopySheet.
  src.Xc12Sheet()->MergedCells().Add(MakeCellArea(0, 0, 1, 0));
  book.CopySheet(0, 2);
  EXPECT_EQ(U8(book[2]->AsString(0, 2)), "row 3");
  EXPECT_EQ(book[2]->Xc12Sheet()->MergedCells().Count(), 1);
  book.MoveRows(0, 2, 2, 1, 20);
  EXPECT_TRUE(src.AsEmpty(0, 2));
  EXPECT_EQ(U8(book[1]->AsString(0, 20)), "row 3");
}

TEST(Workbook, CopyingFromAnotherWorkbook) {
  TXLSSpreadsheet src;
  TXLSSpreadsheet dest;
  TXc12XFEditor& editor = src.Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontStyle(TXc12FontStyles{xfsBold});
  // This index counts in the style sheet of src only. After the copy the format has to be looked
  // up in dest's own style sheet, through the index its cell has there.
  const int32_t bold = editor.EndEdit()->Index();
  src[0]->Xc12Sheet()->Cells().StoreString(0, 0, bold, u"bold text");
  src[0]->SetAsInteger(1, 0, 4);
  src[0]->SetAsFormula(2, 0, u"B1*2");
  src[0]->SetAsNumFormulaValue(2, 0, 8);
  src[0]->SetAsError(3, 0, errNA);
  // A1:D1 lands on B5:E5, one column right and four rows down, so B1*2 becomes C5*2 in D5. The
  // cached 8 goes along.
  dest.CopyCells(src, 0, 0, 0, 3, 0, 0, 1, 4);
  EXPECT_EQ(U8(dest[0]->AsString(1, 4)), "bold text");
  const TXc12XF& xf = *dest.Manager()->StyleSheet().XFs().Items(dest[0]->CellFormatIndex(1, 4));
  EXPECT_TRUE(xf.Font()->Style().Contains(xfsBold));
  EXPECT_EQ(U8(dest[0]->AsFormula(3, 4)), "C5*2");
  EXPECT_EQ(dest[0]->AsFloat(3, 4), 8);
  EXPECT_EQ(dest[0]->AsError(4, 4), errNA);
  dest.Add();
  // A whole sheet is copied without any shift, so the formula keeps its text, unlike the one
  // above.
  dest.CopySheet(src, 0, 1);
  EXPECT_EQ(U8(dest[1]->AsFormula(2, 0)), "B1*2");
  EXPECT_EQ(dest[1]->AsInteger(1, 0), 4);
}

TEST(Workbook, NewSheetsPrintOnTheLocalePaper) {
  TFormatSettings letter = TFormatSettings::Invariant();
  letter.PaperSize = 1;
  // The settings go in through the constructor because it already creates the first sheet, which
  // must have the right paper too.
  TXLSSpreadsheet us(letter);
  EXPECT_EQ(us.DefaultPaperSize(), psLetter);
  EXPECT_EQ(us[0]->Xc12Sheet()->PageSetup().PaperSize(), psLetter);
  EXPECT_EQ(us.Add()->Xc12Sheet()->PageSetup().PaperSize(), psLetter);
  TXLSSpreadsheet a4;
  EXPECT_EQ(a4[0]->Xc12Sheet()->PageSetup().PaperSize(), psA4);
  // A paper size of 12 in the settings is not taken over: the book falls back to A4, as it does
  // with the default settings.
  letter.PaperSize = 12;
  EXPECT_EQ(TXLSSpreadsheet(letter).DefaultPaperSize(), psA4);
}

}  // namespace
}  // namespace xls
