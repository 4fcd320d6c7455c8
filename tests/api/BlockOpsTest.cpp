// The block operations of a sheet: copies and moves of cell areas (overlap,
// formulas, objects), deletes with their options, row and column inserts
// and deletes with everything tied to the cells following, arrays of values
// and random fills; and bad input refused with the saved workbook unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

// Runs block operations on an in-memory workbook that is new for each test, then compares text
// renderings of what is left with wanted strings. A test fills cells by A1 reference, calls an
// operation with zero-based numbers, column before row and both corners inclusive, and reads the
// result through Cells, Merged or the sheet's own collections. Tests that loop over a table of
// cases clear the shared Book at the start of each pass, except the one on refused input, which
// relies on nothing having changed.
class TBlockOps : public ::testing::Test {
protected:
  // Keeps reported errors and warnings in a list, from which Recorded() later hands them to a
  // test.
  TBlockOps() { Book.Errors().SetSaveToList(true); }
  TXLSWorksheet& Sheet(int32_t AIndex = 0) { return *Book[AIndex]; }
  TXc12DataWorksheet& Data(int32_t AIndex = 0) { return *Sheet(AIndex).Xc12Sheet(); }
  // "A1=1 B2=x" of every cell holding a value (formulas by their text).
  std::string Cells(int32_t AIndex = 0) {
    // Cells come out in the store's order, row by row and left to right, whatever order they were
    // entered in. Wanted strings must be written in that order.
    TXLSWorksheet& ws = Sheet(AIndex);
    TXLSCellMMU& cells = ws.Xc12Sheet()->Cells();
    std::string out;
    cells.BeginIterate(0);
    // Positions are gathered first and read afterwards, because the walk's cursor belongs to the
    // cell store itself; no read happens while it is under way.
    std::vector<std::pair<int32_t, int32_t>> found;
    while (cells.IterateNext()) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
    for (const auto& [col, row] : found) {
      // A cell that holds a format but no value is left out, so emptied cells that stay formatted
      // do not show up in the text.
      if (ws.CellType(col, row) == xctBlank) continue;
      const bool formula = cells.IsFormula(col, row);
      // A formula gets an equals sign of its own after the separating one, since AsFormula gives
      // its text without it: D1*2 in C1 reads "C1==D1*2", while a plain 4 reads "C1=4".
      out += (out.empty() ? "" : " ") + U8(CellToA1Text(col, row)) + "=" +
             (formula ? "=" + U8(ws.AsFormula(col, row)) : U8(ws.AsString(col, row)));
    }
    return out;
  }
  // Areas are listed in the order the collection holds them, not by position, so an area added by
  // a copy comes after older ones.
  std::string Merged(int32_t AIndex = 0) {
    std::string out;
    TXc12MergedCells& m = Data(AIndex).MergedCells();
    for (int32_t i = 0; i < m.Count(); ++i) out += (out.empty() ? "" : " ") + U8(m[i]->AsString());
    return out;
  }
  std::vector<std::string> Recorded() { return test::TakeRecorded(Book); }
  // Makes a bold format in the workbook's style sheet and returns its index, to be given to
  // SetStyle and compared with CellFormatIndex. A test that clears the book asks for the index
  // again after each Clear.
  int32_t Bold() {
    TXc12XFEditor& editor = Book.Manager()->StyleSheet().XFEditor();
    editor.BeginEdit(nullptr);
    editor.SetFontStyle({xfsBold});
    return editor.EndEdit()->Index();
  }
  // Adds the name first, then encodes the formula into tokens and hands them over;
  // UpdateSimpleName comes last because it works on a name that has its tokens. The assertion ends
  // this helper only, not the calling test: on a failed encoding the test is marked failed but
  // runs on with a name that has no tokens.
  void Define(const char16_t* AName, const char16_t* AFormula) {
    TXc12DefinedName* name = Book.Names().Add(AName, -1);
    std::vector<TXLSPtgs> code;
    ASSERT_GT(Book.Formulas()->EncodeFormula(AFormula, code, -1), 0);
    name->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    Book.Names().UpdateSimpleName(*name);
  }
  void Fill(const std::vector<std::pair<const char16_t*, const char16_t*>>& ACells, int32_t AIndex = 0) {
    for (const auto& [ref, value] : ACells) {
      // Only a leading equals sign makes a formula. Everything else goes in through the string
      // setter, digits such as "4" included, and an empty text takes that branch too, as its first
      // character is the terminator.
      if (value[0] == u'=')
        Sheet(AIndex).SetAsFormulaRef(ref, value);
      else
        Sheet(AIndex).SetAsStringRef(ref, value);
    }
  }
  TXLSSpreadsheet Book;
};

// Asks for values alone: no adjusting of references and no notes option. The tests using it
// therefore show what an operation does without being asked.
const TCopyCellsOptions kValues{ccoCopyValues};

// ---- Copy and move ------------------------------------------------------------------------------

TEST_F(TBlockOps, OverlappingCopiesAndMovesReadTheSourceBeforeWriting) {
  // No single walking order suits all these cases. Copying A1:A3 down to A2 must give A3=c and
  // A4=e; writing A2 before reading it would spread a down the column. Copying A2:B3 up to A1 has
  // the same trouble when walked from the bottom.
  struct TCase {
    const char* Name;
    int32_t C1, R1, C2, R2, DestCol, DestRow;
    bool Move;
    const char* Want;
  };
  // The source is A1:B3 holding a..f by rows; A9 and X20 are outside it.
  const TCase cases[] = {
      {"copy down by one", 0, 0, 0, 2, 0, 1, false, "A1=a B1=b A2=a B2=d A3=c B3=f A4=e A9=z X20=y"},
      {"copy up by one", 0, 1, 1, 2, 0, 0, false, "A1=c B1=d A2=e B2=f A3=e B3=f A9=z X20=y"},
      {"copy right by one", 0, 0, 1, 0, 1, 0, false, "A1=a B1=a C1=b A2=c B2=d A3=e B3=f A9=z X20=y"},
      {"copy left by one", 1, 0, 1, 2, 0, 0, false, "A1=b B1=b A2=d B2=d A3=f B3=f A9=z X20=y"},
      {"move down and right", 0, 0, 1, 2, 1, 1, true, "B2=a C2=b B3=c C3=d B4=e C4=f A9=z X20=y"},
      {"move up over a cell", 0, 2, 1, 2, 0, 8, true, "A1=a B1=b A2=c B2=d A9=e B9=f X20=y"},
      {"copy past the last row", 0, 0, 1, 2, 0, 1048574, false,
       "A1=a B1=b A2=c B2=d A3=e B3=f A9=z X20=y A1048575=a B1048575=b A1048576=c B1048576=d"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Book.Clear(1);
    Fill({{u"A1", u"a"}, {u"B1", u"b"}, {u"A2", u"c"}, {u"B2", u"d"}, {u"A3", u"e"}, {u"B3", u"f"}, {u"X20", u"y"},
          {u"A9", u"z"}});
    // A copy may run over the sheet's end while a move may not. With three source rows and the
    // target at index 1048574, two rows fit, so a to d arrive and e and f are dropped;
    // BadInputIsRefusedAndTheSavedWorkbookIsUnchanged expects an exception from such a move.
    if (c.Move)
      Sheet().MoveCells(c.C1, c.R1, c.C2, c.R2, c.DestCol, c.DestRow, kValues);
    else
      Sheet().CopyCells(c.C1, c.R1, c.C2, c.R2, c.DestCol, c.DestRow, kValues);
    EXPECT_EQ(Cells(), c.Want);
  }
}

TEST_F(TBlockOps, CopiedFormulasMoveTheirReferencesMovedOnesOnlyWhenAsked) {
  // A1 goes one row down to A2. A copy shifts the relative B1 to B2 and leaves $B$1 alone, unless
  // the start row is locked. A move keeps the text as it was unless ccoAdjustCells is given, which
  // shifts it as a copy would.
  struct TCase {
    const char* Name;
    bool Move;
    TCopyCellsOptions Options;
    const char* Want;
  };
  const TCase cases[] = {
      {"copy", false, kValues, "=B2+$B$1"},
      {"copy locking the rows", false, {ccoCopyValues, ccoLockStartRow}, "=B1+$B$1"},
      {"copy as values", false, {ccoCopyValues, ccoCopyClearFormulas}, "7"},
      {"move", true, kValues, "=B1+$B$1"},
      {"move adjusting", true, {ccoCopyValues, ccoAdjustCells}, "=B2+$B$1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Book.Clear(1);
    Sheet().SetAsFormula(0, 0, u"=B1+$B$1");
    // Stores 7 as the formula's result without calculating, so it has to follow the formula's
    // entry. The case that copies as values has this number to take.
    Sheet().SetAsNumFormulaValue(0, 0, 7);
    if (c.Move)
      Sheet().MoveCells(0, 0, 0, 0, 0, 1, c.Options);
    else
      Sheet().CopyCells(0, 0, 0, 0, 0, 1, c.Options);
    // The equals sign is added for formulas only, so a wanted "7" also proves that A2 holds a
    // plain value and no formula.
    const std::string a2 = Sheet().Xc12Sheet()->Cells().IsFormula(0, 1) ? "=" + U8(Sheet().AsFormula(0, 1)) : U8(Sheet().AsString(0, 1));
    EXPECT_EQ(a2, c.Want);
    EXPECT_EQ(Sheet().AsEmpty(0, 0), c.Move);
  }
}

TEST_F(TBlockOps, CopyingAnEmptyCellLeavesTheTargetAndTheWorkbookLevelCopyOnOneSheetDoesTheSame) {
  Fill({{u"A1", u"a"}, {u"B2", u"keep"}, {u"B3", u"keep too"}});
  Sheet().CopyCells(0, 0, 0, 1, 1, 1, kValues);  // A2 is empty
  EXPECT_EQ(Cells(), "A1=a B2=a B3=keep too");
  // The arguments are source sheet, source area, target sheet and target cell. A1:A2 goes to B3,
  // where a replaces "keep too"; the move then takes A1 to D4 and leaves A1 empty.
  Book.CopyCells(0, 0, 0, 0, 1, 0, 1, 2, kValues);
  Book.MoveCells(0, 0, 0, 0, 0, 0, 3, 3, kValues);
  EXPECT_EQ(Cells(), "B2=a B3=a D4=a");
}

TEST_F(TBlockOps, CopiesAndMovesCarryMergedAreasHyperlinksValidationsAndConditionalFormats) {
  Fill({{u"A1", u"a"}, {u"C5", u"c"}});
  Data().MergedCells().Add(MakeCellArea(0, 0, 1, 0));       // A1:B1
  Data().MergedCells().Add(MakeCellArea(0, 9, 0, 10));      // A10:A11, in the way of the copy
  Data().MergedCells().Add(MakeCellArea(2, 3, 3, 3));       // C4:D4, cut by the area: stays
  TXc12Hyperlink* link = Data().Hyperlinks().Add();
  link->SetRawAddress(u"https://example.org/");
  link->SetAsRecArea(MakeCellArea(0, 1, 0, 1));             // A2
  TXc12DataValidation* dv = Data().DataValidations().AddDV();
  dv->Sqref().Add(MakeCellArea(0, 0, 0, 99));               // A1:A100
  dv->SetFormula1(u"1");
  TXc12ConditionalFormatting* cf = Data().ConditionalFormatting().AddCF();
  cf->SQRef().Add(MakeCellArea(1, 0, 1, 1));                // B1:B2

  // The target is A10:C13. The merged A10:A11 lies wholly inside it and gives way to the copy of
  // A1:B1. C4:D4 reaches one column beyond the source, so it is not copied and one warning is
  // recorded, while the rest of the copy goes ahead.
  Sheet().CopyCells(0, 0, 2, 3, 0, 9, CopyLineCells);       // A1:C4 to A10
  EXPECT_EQ(Cells(), "A1=a C5=c A10=a");
  EXPECT_EQ(Merged(), "A1:B1 C4:D4 A10:B10");
  const std::vector<std::string> warnings = Recorded();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Can not change part of a merged cell"), std::string::npos) << warnings[0];
  ASSERT_EQ(Data().Hyperlinks().Count(), 2);
  EXPECT_EQ(U8(Data().Hyperlinks()[1]->AsString()), "A11");
  EXPECT_EQ(U8(Data().Hyperlinks()[1]->RawAddress()), "https://example.org/");
  // The destination cells belong to the copied validation only.
  ASSERT_EQ(Data().DataValidations().Count(), 2);
  // A1:A100 meets the source in A1:A4, which lands on A10:A13. Those four rows are cut out of the
  // old validation, leaving it in two pieces, so no cell is covered by both.
  EXPECT_EQ(U8(Data().DataValidations()[0]->Sqref().DelimitedText()), "A1:A9 A14:A100");
  EXPECT_EQ(U8(Data().DataValidations()[1]->Sqref().DelimitedText()), "A10:A13");
  ASSERT_EQ(Data().ConditionalFormatting().Count(), 2);
  EXPECT_EQ(U8(Data().ConditionalFormatting()[1]->SQRef().DelimitedText()), "B10:B11");

  // Everything shifts by five columns and eleven rows: the link from A11 to F22, the validation
  // from A10:A13 to F21:F24. The moved objects keep index 1 in their lists, as a move relocates
  // them and leaves no second set behind.
  Sheet().MoveCells(0, 9, 2, 12, 5, 20, CopyLineCells);     // A10:C13 to F21
  EXPECT_EQ(Cells(), "A1=a C5=c F21=a");
  EXPECT_EQ(Merged(), "A1:B1 C4:D4 F21:G21");
  EXPECT_EQ(U8(Data().Hyperlinks()[1]->AsString()), "F22");
  EXPECT_EQ(U8(Data().DataValidations()[1]->Sqref().DelimitedText()), "F21:F24");
  EXPECT_EQ(U8(Data().ConditionalFormatting()[1]->SQRef().DelimitedText()), "G21:G22");
}

TEST_F(TBlockOps, WholeColumnsAndRowsCopyAndMoveWithTheirRecordsAndHeaders) {
  Fill({{u"B2", u"b"}, {u"C3", u"c"}});
  Sheet().Columns().SetColWidth(1, 1, 5000);
  Sheet().Xc12Sheet()->Cells().AddRow(1, 0)->SetHeight(600);
  Sheet().CopyColumns(1, 2, 4);
  EXPECT_EQ(Cells(), "B2=b E2=b C3=c F3=c");
  EXPECT_EQ(Sheet().Columns().GetColWidth(4), 5000);
  Sheet().MoveRows(1, 2, 5);
  EXPECT_EQ(Cells(), "B6=b E6=b C7=c F7=c");
  ASSERT_NE(Sheet().Xc12Sheet()->Cells().FindRow(5), nullptr);
  EXPECT_EQ(Sheet().Xc12Sheet()->Cells().FindRow(5)->Height(), 600);
  // The row left behind may have no header at all or one with another height; either is accepted,
  // as long as the 600 has gone with the move.
  const TXLSMMURowHeader* old = Sheet().Xc12Sheet()->Cells().FindRow(1);
  EXPECT_TRUE(!old || old->Height() != 600);
  // E6 and F7 land on A6 and B7, and the width of E goes to A. B6 keeps its b although it is in
  // the target, because the F6 moved over it is empty.
  Sheet().MoveColumns(4, 5, 0);
  EXPECT_EQ(Cells(), "A6=b B6=b B7=c C7=c");
  EXPECT_EQ(Sheet().Columns().GetColWidth(0), 5000);
  Sheet().CopyRows(5, 5, 5);  // onto itself: nothing
  EXPECT_EQ(Cells(), "A6=b B6=b B7=c C7=c");
}

// A note goes with its cell's value when cells, rows or columns move within
// the sheet, replacing the note of a cell it lands on; copies leave notes
// where they are.
TEST_F(TBlockOps, MovedCellsTakeTheirNotesAlong) {
  // A note follows a value that moves, with or without the notes option. Moving just the shapes
  // moves no values and so no notes. A note on a cell without a value moves too: shifting A2:D4 up
  // one row takes nd from D4 to D3.
  struct TCase {
    const char* Name;
    std::function<void(TXLSWorksheet&)> Edit;
    const char* Cells;
    const char* Notes;
  };
  // Takes the notes option out of the full set, so the first case shows that a move carries notes
  // without being asked to.
  const TCopyCellsOptions noNotes = CopyAllCells - TCopyCellsOptions{ccoCopyNotes};
  // A1 and A2 hold a and b with the notes na and nb; C3 holds c with nc;
  // D4 has the note nd and no value.
  const TCase cases[] = {
      {"cells onto a noted cell", [&](TXLSWorksheet& S) { S.MoveCells(0, 0, 0, 1, 2, 1, noNotes); },
       "C2=a C3=b", "C2=na C3=nb D4=nd"},
      {"cells with the notes option", [](TXLSWorksheet& S) { S.MoveCells(0, 0, 0, 1, 2, 1, CopyAllCells); },
       "C2=a C3=b", "C2=na C3=nb D4=nd"},
      {"cells over themselves", [](TXLSWorksheet& S) { S.MoveCells(0, 0, 0, 1, 0, 1, kValues); },
       "A2=a A3=b C3=c", "A2=na A3=nb C3=nc D4=nd"},
      {"cells up over themselves", [](TXLSWorksheet& S) { S.MoveCells(0, 1, 3, 3, 0, 0, kValues); },
       "A1=b C2=c", "A1=nb C2=nc D3=nd"},
      {"rows", [](TXLSWorksheet& S) { S.MoveRows(0, 1, 2); }, "A3=a C3=c A4=b", "A3=na C3=nc A4=nb D4=nd"},
      {"columns", [](TXLSWorksheet& S) { S.MoveColumns(0, 0, 3); }, "D1=a D2=b C3=c", "D1=na D2=nb C3=nc D4=nd"},
      {"only the shapes", [](TXLSWorksheet& S) { S.MoveCells(0, 0, 0, 1, 2, 1, {ccoCopyShapes}); },
       "A1=a A2=b C3=c", "A1=na A2=nb C3=nc D4=nd"},
      {"a copy", [](TXLSWorksheet& S) { S.CopyCells(0, 0, 0, 1, 2, 1, CopyAllCells); },
       "A1=a A2=b C2=a C3=b", "A1=na A2=nb C3=nc D4=nd"},
      {"copied rows", [](TXLSWorksheet& S) { S.CopyRows(0, 1, 2); },
       "A1=a A2=b A3=a C3=c A4=b", "A1=na A2=nb C3=nc D4=nd"},
  };
  const auto notes = [&] {
    std::vector<std::tuple<int32_t, int32_t, std::string>> found;
    for (int32_t i = 0; i < Sheet().Comments().Count(); ++i) {
      const TXLSComment& c = *Sheet().Comments()[i];
      found.emplace_back(c.Row(), c.Col(), U8(CellToA1Text(c.Col(), c.Row())) + "=" + U8(c.PlainText()));
    }
    // The tuples start with row and then column, so sorting gives the same order as Cells(),
    // however an edit has reordered the list of notes.
    std::sort(found.begin(), found.end());
    std::string out;
    for (const auto& f : found) out += (out.empty() ? "" : " ") + std::get<2>(f);
    return out;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Book.Clear(1);
    Fill({{u"A1", u"a"}, {u"A2", u"b"}, {u"C3", u"c"}});
    TXLSComments& list = Sheet().Comments();
    list.Add(0, 0, u"na");
    list.Add(0, 1, u"nb");
    list.Add(2, 2, u"nc");
    list.Add(3, 3, u"nd");
    c.Edit(Sheet());
    EXPECT_EQ(Cells(), c.Cells);
    EXPECT_EQ(notes(), c.Notes);
  }
}

// ---- Delete and clear ---------------------------------------------------------------------------

TEST_F(TBlockOps, DeleteCellsOptionsDecideWhatGoes) {
  // C1 and C2 bound an area in the first row. A1 is bold, B1 has the note and A1:B1 is merged, so
  // each flag tells whether one of these outlived the delete. Removing values takes the merged
  // area along but leaves the note, which goes only with xdoComments.
  struct TCase {
    const char* Name;
    int32_t C1, C2;
    TXLSDeleteOptions Options;
    const char* Cells;
    bool FormatKept, NoteKept, MergedKept;
  };
  const TCase cases[] = {
      {"formats alone change nothing", 0, 3, {xdoFormats}, "A1=a B1=b", true, true, true},
      {"values keep the formats", 0, 3, {xdoCellValues}, "", true, true, false},
      {"values and formats", 0, 3, {xdoCellValues, xdoFormats}, "", false, true, false},
      {"notes only", 0, 3, {xdoComments}, "A1=a B1=b", true, false, true},
      // Full-width rows honour the options like any area.
      {"full-width rows, formats alone", 0, 16383, {xdoFormats}, "A1=a B1=b", true, true, true},
      {"full-width rows, values", 0, 16383, {xdoCellValues}, "", true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Book.Clear(1);
    const int32_t bold = Bold();
    Fill({{u"A1", u"a"}, {u"B1", u"b"}});
    Sheet().Xc12Sheet()->Cells().SetStyle(0, 0, bold);
    Sheet().Comments().Add(1, 0, u"note");
    Data().MergedCells().Add(MakeCellArea(0, 0, 1, 0));
    Sheet().DeleteCells(c.C1, 0, c.C2, 0, c.Options);
    EXPECT_EQ(Cells(), c.Cells);
    EXPECT_EQ(Sheet().CellFormatIndex(0, 0) == bold, c.FormatKept);
    EXPECT_EQ(Sheet().Comments().Count() == 1, c.NoteKept);
    EXPECT_EQ(Data().MergedCells().Count() == 1, c.MergedKept);
  }
}

TEST_F(TBlockOps, ClearRowsRemovesCellsNotesAndHeights) {
  Fill({{u"A3", u"x"}, {u"B4", u"y"}, {u"A5", u"z"}});
  Sheet().Comments().Add(0, 2, u"note");
  Sheet().Comments().Add(0, 4, u"kept");
  Sheet().Xc12Sheet()->Cells().AddRow(3, 0)->SetHeight(900);
  // Clears rows 3 and 4 in place, without closing the gap: z is still in A5 and its note still on
  // row index 4, where DeleteRows would have pulled both up.
  Sheet().ClearRows(2, 3);
  EXPECT_EQ(Cells(), "A5=z");
  ASSERT_EQ(Sheet().Comments().Count(), 1);
  EXPECT_EQ(Sheet().Comments()[0]->Row(), 4);
  const TXLSMMURowHeader* header = Sheet().Xc12Sheet()->Cells().FindRow(3);
  EXPECT_TRUE(!header || header->Height() != 900);
  Sheet().ClearColumns(0, 16383);
  Sheet().ClearData();
  EXPECT_EQ(Cells(), "");
  EXPECT_EQ(Sheet().Comments().Count(), 0);
}

// ---- Insert and delete rows and columns --------------------------------------------------------

TEST_F(TBlockOps, InsertedRowsAndColumnsTakeTheFormatsBeforeThem) {
  const int32_t bold = Bold();
  Fill({{u"B4", u"b"}, {u"D4", u"d"}, {u"B5", u"below"}});
  Sheet().Xc12Sheet()->Cells().SetStyle(1, 3, bold);  // B4
  Sheet().Xc12Sheet()->Cells().SetStyle(3, 3, bold);  // D4
  // The two new rows have indexes 4 and 5, and "below" moves from B5 to B7. Their formats come
  // from row 4, the row just above the insertion.
  Sheet().InsertRows(4, 2);                 // at row 5
  EXPECT_EQ(Cells(), "B4=b D4=d B7=below");
  // Blank here means a cell with a format and no value, empty means no cell. B and D copy the bold
  // cells of row 4; C has no cell there, so none is made in the new rows.
  for (int32_t row : {4, 5}) {
    EXPECT_TRUE(Sheet().AsBlank(1, row));
    EXPECT_EQ(Sheet().CellFormatIndex(1, row), bold);
    EXPECT_EQ(Sheet().CellFormatIndex(3, row), bold);
    EXPECT_TRUE(Sheet().AsEmpty(2, row));
  }
  Sheet().InsertColumns(2, 1);  // at column C: B4..B6 are bold
  EXPECT_EQ(Sheet().CellFormatIndex(2, 3), bold);
  // Column B is not bold at row 7, so the new C7 may be missing or carry format 0; both count as
  // unformatted.
  EXPECT_TRUE(Sheet().AsEmpty(2, 6) || Sheet().CellFormatIndex(2, 6) == 0);
  EXPECT_EQ(U8(Sheet().AsString(4, 3)), "d");
}

TEST_F(TBlockOps, RowAndColumnChangesAdjustFormulasOfEverySheetAndNames) {
  Book.Add();
  Fill({{u"D1", u"4"}, {u"E1", u"=D1*2"}, {u"A5", u"=SUM(A1:A4)"}, {u"F1", u"=B1"}});
  Fill({{u"A1", u"=Sheet1!D1+Sheet1!A5"}, {u"B1", u"=D1"}}, 1);
  Define(u"Block", u"Sheet1!$A$2:$D$4");

  // D1 and E1 slide to B1 and C1. The formula from F1 referred to the deleted B1 and turns into
  // #REF!. On the second sheet only references naming Sheet1 change: its own D1 stays as it is.
  Sheet().DeleteColumns(1, 2);  // B:C
  EXPECT_EQ(Cells(), "B1=4 C1==B1*2 D1==#REF! A5==SUM(A1:A4)");
  EXPECT_EQ(Cells(1), "A1==Sheet1!B1+Sheet1!A5 B1==D1");
  EXPECT_EQ(U8(Book.Names().Find(u"Block")->Content()), "Sheet1!$A$2:$B$4");

  // Row 3 is inside A1:A4, so the sum grows to A1:A7 and moves from A5 to A8; the name grows from
  // rows 2 to 4 to rows 2 to 7.
  Sheet().InsertRows(2, 3);  // at row 3
  EXPECT_EQ(Cells(), "B1=4 C1==B1*2 D1==#REF! A8==SUM(A1:A7)");
  EXPECT_EQ(Cells(1), "A1==Sheet1!B1+Sheet1!A8 B1==D1");
  EXPECT_EQ(U8(Book.Names().Find(u"Block")->Content()), "Sheet1!$A$2:$B$7");

  Sheet().DeleteRows(0, 0);
  EXPECT_EQ(Cells(1), "A1==#REF!+Sheet1!A7 B1==D1");
  Sheet().InsertColumns(1, 2);  // inside the name's columns: it widens
  EXPECT_EQ(U8(Book.Names().Find(u"Block")->Content()), "Sheet1!$A$1:$D$6");
  EXPECT_EQ(Cells(1), "A1==#REF!+Sheet1!A7 B1==D1");
  EXPECT_EQ(Cells(), "A7==SUM(A1:A6)");
}

TEST_F(TBlockOps, RowChangesCarryEveryAreaBoundObject) {
  Fill({{u"A1", u"a"}});
  Data().MergedCells().Add(MakeCellArea(0, 2, 1, 4));   // A3:B5
  Data().MergedCells().Add(MakeCellArea(0, 9, 1, 9));   // A10:B10
  TXc12Hyperlink* link = Data().Hyperlinks().Add();
  link->SetRawAddress(u"https://example.org/");
  link->SetAsRecArea(MakeCellArea(2, 6, 2, 6));          // C7
  Data().DataValidations().AddDV()->Sqref().Add(MakeCellArea(3, 0, 3, 9));          // D1:D10
  Data().ConditionalFormatting().AddCF()->SQRef().Add(MakeCellArea(4, 5, 4, 5));    // E6
  Data().Autofilter().SetRef(MakeCellArea(0, 0, 3, 8));  // A1:D9
  Sheet().Comments().Add(5, 7, u"note");                 // F8

  // What lies at or below row 4 moves down by two, such as the link from C7 to C9, and what spans
  // that row grows, such as D1:D10 to D1:D12.
  Sheet().InsertRows(3, 2);  // at row 4: inside A3:B5, widening it
  EXPECT_EQ(Merged(), "A3:B7 A12:B12");
  EXPECT_EQ(U8(Data().Hyperlinks()[0]->AsString()), "C9");
  EXPECT_EQ(U8(Data().DataValidations()[0]->Sqref().DelimitedText()), "D1:D12");
  EXPECT_EQ(U8(Data().ConditionalFormatting()[0]->SQRef().DelimitedText()), "E8");
  EXPECT_EQ(U8(CellAreaToA1Text(Data().Autofilter().Ref())), "A1:D11");
  EXPECT_EQ(Sheet().Comments()[0]->Row(), 9);

  // Objects wholly inside the deleted rows disappear, and a conditional format goes with its last
  // area. Areas that reach in are cut: D1:D12 and the filter A1:D11 both end at row 7.
  Sheet().DeleteRows(7, 11);  // rows 8..12: the link cell C9, E8, F10 and A12:B12 go
  EXPECT_EQ(Merged(), "A3:B7");
  EXPECT_EQ(Data().Hyperlinks().Count(), 0);
  EXPECT_EQ(Data().ConditionalFormatting().Count(), 0);
  EXPECT_EQ(U8(Data().DataValidations()[0]->Sqref().DelimitedText()), "D1:D7");
  EXPECT_EQ(U8(CellAreaToA1Text(Data().Autofilter().Ref())), "A1:D7");
  EXPECT_EQ(Sheet().Comments().Count(), 0);

  Sheet().DeleteColumns(0, 0);  // A3:B7 keeps one column: still merged
  EXPECT_EQ(Merged(), "A3:A7");
  Sheet().DeleteRows(3, 6);     // A3 alone is no merged area
  EXPECT_EQ(Merged(), "");
}

TEST_F(TBlockOps, ArrayFormulasMoveWholeAndAreNeverCut) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = test::MakeTempDir("blockops_array") / "array.xlsx";
  // The script sets the array formula through openpyxl's ArrayFormula class where it can be
  // imported, and through the sheet's formula attributes otherwise.
  const test::TCommandResult made = test::RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.Workbook(); ws = wb.active\n"
      "for r in range(1, 4): ws.cell(r, 1, r)\n"
      "try:\n"
      "    from openpyxl.worksheet.formula import ArrayFormula\n"
      "    ws['B1'] = ArrayFormula('B1:B3', '=A1:A3*2')\n"
      "except ImportError:\n"
      "    ws['B1'] = '=A1:A3*2'\n"
      "    ws.formula_attributes['B1'] = {'t': 'array', 'ref': 'B1:B3'}\n"
      "wb.save(sys.argv[1])\n",
      {file.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  Book.LoadFromFile(PathToText(file));
  Book.Calculate();  // fills the array's other cells
  const auto arrayArea = [&](int32_t ACol, int32_t ARow) {
    TXLSFormulaArea a;
    if (!Sheet().Xc12Sheet()->Cells().GetFormulaTargetArea(Sheet().Xc12Sheet()->Cells().FindCell(ACol, ARow), a)) return std::string("none");
    return U8(AreaToA1Text(a.Col1, a.Row1, a.Col2, a.Row2));
  };
  // Each call would split B1:B3: a row pushed in below B1, a delete that takes B3 and leaves the
  // rest, a copy of two of its three cells. The area is read again after each refusal to show that
  // nothing had been changed before the exception.
  for (const auto& cut : std::vector<std::function<void()>>{
           [&] { Sheet().InsertRows(1, 1); }, [&] { Sheet().DeleteRows(2, 5); },
           [&] { Sheet().CopyCells(1, 0, 1, 1, 4, 4, kValues); }}) {
    EXPECT_EQ(MessageOf<EXLSException>(cut), "Can not change part of an array");
    EXPECT_EQ(arrayArea(1, 0), "B1:B3");
  }
  Sheet().InsertRows(0, 2);                                  // the array is now B3:B5
  // A3:B5 goes to D3:E5, numbers and array together, and adjusting turns A3:A5 into D3:D5. The
  // calculation that follows must give 2, 4 and 6 from the new place, for example 2*(2-1) = 2 at
  // row index 2.
  Sheet().MoveCells(0, 2, 1, 4, 3, 2, {ccoCopyValues, ccoAdjustCells});  // and E3:E5 over D3:D5
  Book.Calculate();
  for (int32_t row = 2; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Sheet().AsFloat(4, row), 2.0 * (row - 1));
    EXPECT_TRUE(Sheet().AsEmpty(1, row));
  }
  EXPECT_EQ(arrayArea(4, 2), "E3:E5");
  EXPECT_EQ(U8(Sheet().AsFormula(4, 2)), "D3:D5*2");
}

// ---- Values and random numbers -------------------------------------------------------------------

TEST_F(TBlockOps, ArraysOfValuesAndRandomNumbers) {
  // The start cell is given as column, then row; Row methods write to the right and Col methods
  // downwards. Values already there are not shifted: x and y stay in B1 and C1 while the later
  // calls write.
  Sheet().InsertStringRowValues(1, 0, {u"x", u"y"});
  Sheet().InsertFloatColValues(0, 1, {1.5, 2});
  Sheet().InsertRowValues(3, 3, {TXLSVariant::String(u"s"), TXLSVariant::Boolean(true)});
  Sheet().InsertColValues(5, 5, {TXLSVariant::Float(3)});
  EXPECT_EQ(Cells(), "B1=x C1=y A2=1.5 A3=2 D4=s E4=TRUE F6=3");
  Sheet().FillRandom(u"H1:J20", 6);
  for (int32_t row = 0; row < 20; ++row)
    for (int32_t col = 7; col <= 9; ++col) {
      const double v = Sheet().AsFloat(col, row);
      // The upper bound is exclusive, so 6 allows 0 to 5. The range is tested before the cast,
      // which keeps the conversion to an integer within what the type can hold; equality with the
      // cast value then proves a whole number.
      EXPECT_TRUE(v >= 0 && v <= 5 && v == static_cast<int32_t>(v)) << v;
    }
}

// ---- Bad input ----------------------------------------------------------------------------------

TEST_F(TBlockOps, BadInputIsRefusedAndTheSavedWorkbookIsUnchanged) {
  Book.Add();
  // The last two cells sit in the sheet's last row and last column, so inserting even one row or
  // column would push one of them off.
  Fill({{u"A1", u"1"}, {u"B2", u"=A1+1"}, {u"C1048576", u"last row"}, {u"XFD3", u"last col"}});
  Fill({{u"A1", u"=Sheet1!B2"}}, 1);
  Data().MergedCells().Add(MakeCellArea(0, 4, 1, 5));
  const std::filesystem::path dir = test::MakeTempDir("blockops_refused");
  const std::filesystem::path before = dir / "before.xlsx";
  Book.SaveToFile(PathToText(before), xvExcel2007);
  // Loads a saved file into a workbook of its own and lists the cells and merged areas of every
  // sheet, with formulas as bare text. Formats, notes and other objects are not part of the
  // comparison.
  const auto dump = [](const std::filesystem::path& AFile) {
    TXLSSpreadsheet copy;
    copy.LoadFromFile(PathToText(AFile));
    std::string out;
    for (int32_t s = 0; s < copy.Count(); ++s) {
      TXLSWorksheet& ws = *copy[s];
      std::vector<std::pair<int32_t, int32_t>> found;
      ws.Xc12Sheet()->Cells().BeginIterate(0);
      while (ws.Xc12Sheet()->Cells().IterateNext()) found.emplace_back(ws.Xc12Sheet()->Cells().IterCellCol(), ws.Xc12Sheet()->Cells().IterCellRow());
      for (const auto& [c, r] : found)
        out += U8(CellToA1Text(c, r)) + "=" +
               U8(ws.Xc12Sheet()->Cells().IsFormula(c, r) ? ws.AsFormula(c, r) : ws.AsString(c, r)) + " ";
      TXc12MergedCells& m = ws.Xc12Sheet()->MergedCells();
      for (int32_t i = 0; i < m.Count(); ++i) out += U8(m[i]->AsString()) + " ";
    }
    return out;
  };
  const std::string want = dump(before);
  // Makes sure the reference text has real content, since two empty dumps would compare equal and
  // prove nothing.
  ASSERT_NE(want.find("B2=A1+1"), std::string::npos) << want;
  struct TCase {
    const char* Name;
    std::function<void()> Call;
    const char* Message;
  };
  // The highest valid indexes are 16383 for columns and 1048575 for rows, and several cases go one
  // beyond them. The absurd row count is one where start plus count, 5 + 2147483647, no longer
  // fits 32 bits, and it gets a message of its own. In the moves past the end the first row or
  // column would still fit.
  const TCase cases[] = {
      {"rows pushing a cell off the sheet", [&] { Sheet().InsertRows(0, 1); }, "Can not shift cells off the sheet"},
      {"an absurd row count", [&] { Sheet().InsertRows(5, 2147483647); }, "Too many rows to insert"},
      {"a negative row", [&] { Sheet().InsertRows(-1, 2); }, "Cell is outside sheet limits"},
      {"columns pushing a cell off", [&] { Sheet().InsertColumns(3, 1); }, "Can not shift cells off the sheet"},
      {"an absurd column count", [&] { Sheet().InsertColumns(0, 2147483647); }, "Too many columns to insert"},
      {"a move past the last row", [&] { Sheet().MoveCells(0, 0, 1, 1, 0, 1048575, kValues); },
       "Cells can not be moved past the end of the sheet"},
      {"a move past the last column", [&] { Sheet().MoveColumns(0, 1, 16383); },
       "Cells can not be moved past the end of the sheet"},
      {"rows moved past the end", [&] { Sheet().MoveRows(0, 5, 1048574); },
       "Cells can not be moved past the end of the sheet"},
      {"a negative source", [&] { Sheet().CopyCells(-1, 0, 2, 2, 5, 5, kValues); }, "Area is outside sheet limits"},
      {"a destination off the sheet", [&] { Sheet().CopyCells(0, 0, 2, 2, 16384, 0, kValues); },
       "Cell is outside sheet limits"},
      {"deleted rows past the sheet", [&] { Sheet().DeleteRows(5, 1048576); }, "Rows are outside sheet limits"},
      {"deleted columns before the sheet", [&] { Sheet().DeleteColumns(-3, 2); }, "Columns are outside sheet limits"},
      {"a cleared area off the sheet", [&] { Sheet().ClearCells(0, 0, 16384, 3); }, "Area is outside sheet limits"},
      {"values past the last column", [&] { Sheet().InsertFloatRowValues(16383, 0, {1, 2}); },
       "The values reach past the end of the sheet"},
      {"a random fill of no area", [&] { Sheet().FillRandom(u"nonsense", 5); }, "Invalid area"},
      {"a random fill bound of 0", [&] { Sheet().FillRandom(u"A1:B2", 0); },
       "The upper bound of random numbers must be 1 or more"},
      {"a random fill of the whole sheet", [&] { Sheet().FillRandom(u"A:XFD", 5); }, "Area is too large to fill"},
  };
  // The book is not rebuilt between cases, so a change left by one refused call would show up in
  // its own comparison and in those after it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf<EXLSException>(c.Call), c.Message);
    const std::filesystem::path after = dir / "after.xlsx";
    Book.SaveToFile(PathToText(after), xvExcel2007);
    EXPECT_EQ(dump(after), want);
  }
  // Counts of 0 or less and reversed deletes do nothing at all.
  Sheet().InsertRows(3, 0);
  Sheet().InsertColumns(3, -5);
  // The last row comes before the first here, which counts as an empty range and not as an error:
  // an exception would fail the test, as nothing catches it.
  Sheet().DeleteRows(4, 2);
  Sheet().DeleteColumns(9, 1);
  Book.SaveToFile(PathToText(dir / "after.xlsx"), xvExcel2007);
  EXPECT_EQ(dump(dir / "after.xlsx"), want);
}

TEST_F(TBlockOps, WholeSheetOperationsOnASmallSheetCostItsCells) {
  // Nothing here walks the million rows or sixteen thousand columns: each
  // call finishes at once on a ten-row sheet (timed in the benchmarks).
  for (int32_t r = 0; r < 10; ++r) Sheet().SetAsFloat(0, r, r);
  // The numbers go from A to D, are copied to F and moved on to H. Deleting formats leaves the
  // values, and clearing starts at column I, just right of H.
  Sheet().InsertColumns(0, 3);
  Sheet().CopyColumns(3, 3, 5);
  Sheet().MoveColumns(5, 5, 7);
  Sheet().DeleteCells(0, 0, 16383, 1048575, {xdoFormats});
  Sheet().ClearColumns(8, 16383);
  // The insert and the delete cancel out: indexes 0 to 99999 are the 100000 rows just added. The 9
  // is therefore back in row 10, in D and in H.
  Sheet().InsertRows(0, 100000);
  Sheet().DeleteRows(0, 99999);
  EXPECT_EQ(Sheet().AsFloat(3, 9), 9);
  EXPECT_EQ(Sheet().AsFloat(7, 9), 9);
  Sheet().ClearCells(0, 0, 16383, 1048575);
  EXPECT_EQ(Cells(), "");
}

}  // namespace
}  // namespace xls
