// Cell comments through the API: notes added, found, replaced and deleted
// by cell; the text and font runs of a new note with and without a default
// author; notes from simple tags; authors; the sheet operations that copy,
// move or clear notes; and an .xlsx round trip read back by openpyxl.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/richtext/XLSFontRunBuilder.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "platform/StringList.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::MessageOf;

// A run as "index:name size[b][i][u][#rrggbb]".
std::string RunText(const TXc12FontRun& ARun) {
  const TXc12Font& f = *ARun.Font;
  // The size is cut to a whole number, so 8.5 would print as 8.
  std::string s = std::to_string(ARun.Index) + ":" + U8(f.Name()) + " " + std::to_string(static_cast<int>(f.Size()));
  if (f.Style().Contains(xfsBold)) s += "b";
  if (f.Style().Contains(xfsItalic)) s += "i";
  if (f.Underline() != xulNone) s += "u";
  // Only the low 24 bits are shown, so 0xFFFF0000 prints as "#ff0000". When they are zero nothing
  // is added, and a black run has no colour part.
  const uint32_t rgb = f.Color().ARGB & 0xFFFFFF;
  if (rgb != 0 && f.Color().ARGB != 0xF0000000) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", rgb);
    s += buf;
  }
  return s;
}

std::string RunsText(const TXc12DynFontRunArray& ARuns) {
  std::string s;
  for (const TXc12FontRun& r : ARuns) s += (s.empty() ? "" : " | ") + RunText(r);
  return s;
}

std::string RunsOf(const TXLSComment& AComment) { return RunsText(AComment.Xc12Comment()->FontRuns()); }

// Notes gives the API's wrappers and Data the model's own list for the same sheet, so a test can
// inspect or change the model behind the wrappers. The tests use sheet 0 straight away, as a new
// workbook already has one sheet; those that need a second one call Book.Add first.
class TComments : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet(int32_t AIndex = 0) { return *Book[AIndex]; }
  TXLSComments& Notes(int32_t AIndex = 0) { return Sheet(AIndex).Comments(); }
  TXc12Comments& Data(int32_t AIndex = 0) { return Sheet(AIndex).Xc12Sheet()->Comments(); }
  // "COL,ROW=text" of every note, in list order.
  std::string List(int32_t AIndex = 0) {
    std::string s;
    TXLSComments& notes = Notes(AIndex);
    for (int32_t i = 0; i < notes.Count(); ++i) {
      const TXLSComment& c = *notes[i];
      // Every listing also checks that wrapper i points at comment i of the model, so each test
      // that calls List proves the two lists are still in step.
      EXPECT_EQ(c.Xc12Comment(), Data(AIndex)[i]) << "wrapper " << i << " stands for another comment";
      s += (s.empty() ? "" : " ") + std::to_string(c.Col()) + "," + std::to_string(c.Row()) + "=" +
           U8(c.PlainTextNoAuthor());
    }
    return s;
  }
  TXLSSpreadsheet Book;
};

TEST_F(TComments, ANoteWithoutDefaultAuthorHasItsTextAndOnePlainRun) {
  TXLSComment* c = Notes().Add(0, 0, u"x");
  EXPECT_EQ(U8(c->PlainText()), "x");
  EXPECT_EQ(RunsOf(*c), "0:Tahoma 8");
  EXPECT_EQ(U8(c->Author()), "");
  // The sheet's author list gains one author with an empty name, once.
  Notes().Add(1, 0, u"y");
  ASSERT_EQ(Data().Authors().Count(), 1);
  EXPECT_EQ(U8(Data().Authors()[0]->Name()), "");
  // The default note shape and the fixed box.
  const TXc12Comment& d = *c->Xc12Comment();
  EXPECT_NE(d.VML(), nullptr);
  EXPECT_EQ(d.Col1(), 1);
  EXPECT_EQ(d.Col2(), 4);
  EXPECT_EQ(d.Row1(), 1);
  EXPECT_EQ(d.Row2(), 6);
  EXPECT_TRUE(c->Visible());
  c->SetAutoVisible(true);
  EXPECT_TRUE(c->AutoVisible());
  EXPECT_EQ(U8(c->PlainText()), "x");
}

TEST_F(TComments, TheAuthorOfTheFourArgumentAddStaysTheDefault) {
  Notes().Add(2, 3, u"Bob", u"Hi");
  EXPECT_EQ(U8(Notes().DefaultAuthor()), "Bob");
  TXLSComment* c = Notes().Add(0, 0, u"x");
  EXPECT_EQ(U8(c->Author()), "Bob");
  EXPECT_EQ(c->PlainText(), u"Bob:\rx");
  // The heading is the author, a colon and a carriage return. "Bob:" takes indexes 0 to 3, so the
  // plain run starts at 4, on the carriage return itself.
  EXPECT_EQ(RunsOf(*c), "0:Tahoma 8b | 4:Tahoma 8");
  // Both notes share one author.
  EXPECT_EQ(Data().Authors().Count(), 1);
  // The text after the heading keeps the carriage return; a text that does
  // not start with the heading is given whole.
  EXPECT_EQ(c->PlainTextNoAuthor(), u"\rx");
  c->SetPlainText(u"Bo:\rx");
  EXPECT_EQ(c->PlainTextNoAuthor(), u"Bo:\rx");
  EXPECT_EQ(RunsOf(*c), "") << "a new plain text drops the runs";
}

TEST_F(TComments, SetFontsReplaceTheDefaultsUntilCleared) {
  TXLSComments& notes = Notes();
  notes.SetDefaultAuthor(u"Ann");
  // The two flags are bold, then italic: false, true gives "10i" here and true, false gives "9b"
  // for the text font.
  notes.HeadingFont(u"Arial", 10, false, true);
  notes.Font(u"Verdana", 9, true, false);
  EXPECT_EQ(RunsOf(*notes.Add(0, 0, u"a")), "0:Arial 10i | 4:Verdana 9b");
  notes.ClearHeadingFont();
  notes.ClearFont();
  // Null means that no font has been set. Add then falls back to Tahoma 8, with a bold heading.
  EXPECT_EQ(notes.Font(), nullptr);
  EXPECT_EQ(RunsOf(*notes.Add(0, 1, u"b")), "0:Tahoma 8b | 4:Tahoma 8");
}

TEST_F(TComments, AddingToACellThatHasANoteReplacesItAtTheEnd) {
  TXLSComments& notes = Notes();
  notes.Add(0, 0, u"a");
  notes.Add(1, 1, u"b");
  notes.Add(0, 0, u"c");
  EXPECT_EQ(List(), "1,1=b 0,0=c");
  // The note is replaced here as well, not edited in place: the one at 1,1 goes from index 0 to
  // the end, so an index taken before the call no longer fits.
  notes.SetAsPlainText(1, 1, u"d");
  EXPECT_EQ(List(), "0,0=c 1,1=d");
  EXPECT_EQ(U8(notes.AsPlainText(1, 1)), "d");
  EXPECT_EQ(U8(notes.AsPlainText(5, 5)), "");
  EXPECT_EQ(notes.Find(0, 0), notes[0]);
  EXPECT_EQ(notes.Find(5, 5), nullptr);
  EXPECT_EQ(notes.FindIndex(1, 1), 1);
  // Column and row must both match: 1,0 shares its column with one note and its row with the
  // other, and still finds neither.
  EXPECT_EQ(notes.FindIndex(1, 0), -1);
}

TEST_F(TComments, DeletingByIndexCellAndArea) {
  TXLSComments& notes = Notes();
  // The order matters. A loop that stepped forward while deleting would remove 3,3 and 1,1 but
  // pass over 2,2, which slides into the place just visited.
  const std::pair<int, int> cells[] = {{3, 3}, {4, 2}, {1, 1}, {2, 2}, {0, 5}};
  for (const auto& [col, row] : cells) notes.Add(col, row, u"n");
  // The area is first column, first row, last column, last row, with both corners included. 4,2 is
  // outside by its column alone.
  notes.Delete(1, 1, 3, 3);
  EXPECT_EQ(List(), "4,2=n 0,5=n");
  notes.Delete(9, 9);  // no note there
  notes.Delete(0, 5);
  EXPECT_EQ(List(), "4,2=n");
  // One argument is a list index, two are a column and a row. With a single note left, index 1 is
  // just past the end and must throw without touching the list.
  EXPECT_THROW(notes.Delete(1), EListError);
  EXPECT_THROW(notes.Items(-1), EListError);
  EXPECT_EQ(List(), "4,2=n");
  notes.Delete(0);
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_EQ(Data().Count(), 0);
}

TEST_F(TComments, AuthorsAreFoundByNameOrAdded) {
  TXLSComment* a = Notes().Add();
  // Add without arguments names no cell and replaces nothing, so both bare notes exist side by
  // side.
  TXLSComment* b = Notes().Add();
  a->SetAuthor(u"Zoe");
  b->SetAuthor(u"zoe");  // ASCII letter case ignored
  // The pointers are compared, not the names: both notes must refer to one author object. The
  // later change to Yann must leave that object alone, as the first note still uses it.
  EXPECT_EQ(a->Xc12Comment()->Author(), b->Xc12Comment()->Author());
  b->SetAuthor(u"Yann");
  EXPECT_EQ(Data().Authors().Count(), 2);
  EXPECT_EQ(U8(b->Author()), "Yann");
  // A bare note: no author, no text, nothing else set.
  EXPECT_EQ(U8(Notes().Add()->Author()), "");
}

TEST_F(TComments, ColumnAndRowAreKeptAndTheFirstPositionRemembered) {
  TXLSComment* c = Notes().Add(2, 3, u"t");
  c->SetCol(7);
  c->SetRow(9);
  EXPECT_EQ(c->Col(), 7);
  EXPECT_EQ(c->Row(), 9);
  EXPECT_EQ(c->Xc12Comment()->OrigCol(), 2);
  EXPECT_EQ(c->Xc12Comment()->OrigRow(), 3);
  // Find goes by the present position, 7,9, and not by the remembered 2,3.
  EXPECT_EQ(Notes().Find(7, 9), c);
}

TEST_F(TComments, EveryChangeThroughTheAPIMarksTheNote) {
  TXLSComment* c = Notes().Add(0, 0, u"t");
  EXPECT_TRUE(c->Changed());
  EXPECT_EQ(c->SourceId(), -1);
  const std::function<void(TXLSComment&)> edits[] = {
      [](TXLSComment& C) { C.SetCol(1); },
      [](TXLSComment& C) { C.SetRow(1); },
      [](TXLSComment& C) { C.SetAuthor(u"A"); },
      [](TXLSComment& C) { C.SetPlainText(u"p"); },
  };
  for (const auto& edit : edits) {
    // The mark is cleared before each edit. Otherwise the one left by Add or by the edit before
    // would hide an edit that sets none.
    c->SetChanged(false);
    edit(*c);
    EXPECT_TRUE(c->Changed());
  }
  c->SetChanged(false);
  c->SetAutoVisible(true);
  (void)c->PlainText();
  EXPECT_FALSE(c->Changed()) << "reading and AutoVisible change nothing";
}

TEST_F(TComments, SimpleTagsGiveTheRunsAndReadBackEmpty) {
  TXLSComments& notes = Notes();
  notes.SetAsSimpleTags(0, 0, u"x<b>y</b>z");
  TXLSComment* c = notes.Find(0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(U8(c->PlainText()), "xyz");
  // Run indexes count characters of the text without its tags: x is 0, y is 1 and z is 2. The base
  // font is Calibri 11 here, not the Tahoma 8 of Add.
  EXPECT_EQ(RunsOf(*c), "0:Calibri 11 | 1:Calibri 11b | 2:Calibri 11");
  EXPECT_EQ(U8(notes.AsSimpleTags(0, 0)), "");
  // With a default author: a bold heading, and the tags taken out of the
  // value as well (the runs index the text as stored).
  notes.SetDefaultAuthor(u"A<n");
  notes.SetAsSimpleTags(1, 0, u"<i>it</i> <c:FF0000>red");
  c = notes.Find(1, 0);
  EXPECT_EQ(c->PlainText(), u"A<n:\rit red");
  // "A<n:" and the carriage return fill indexes 0 to 4, so the value starts at 5. "it" ends before
  // 7, the blank has a plain run of its own, and "red" starts at 8. The "<" in the author's name
  // is kept as text and not read as a tag.
  EXPECT_EQ(RunsOf(*c), "0:Calibri 11b | 5:Calibri 11i | 7:Calibri 11 | 8:Calibri 11#ff0000");
  EXPECT_EQ(U8(c->Author()), "A<n");
}

TEST_F(TComments, ANoteFromTagsHoldsOneUseOfEachRunsFont) {
  TXc12Fonts& fonts = Book.Manager()->StyleSheet().Fonts();
  const int32_t before = fonts.Count();
  Notes().SetAsSimpleTags(0, 0, u"<s:20>big");
  const TXc12Font* font = Notes()[0]->Xc12Comment()->FontRuns()[0].Font;
  // The count must be exactly one, the run's own use. A use left over from building the note would
  // keep the font in the style sheet after the note is deleted.
  EXPECT_EQ(font->RefCount(), 1);
  EXPECT_EQ(fonts.Count(), before + 1);
  // Freeing the note frees the font no cell uses.
  Notes().Delete(0);
  EXPECT_EQ(fonts.Count(), before);
}

TEST_F(TComments, AMalformedTagIsError6005AndKeepsTheCellsNote) {
  Notes().Add(0, 0, u"old");
  // The tags must be read before the old note is removed. Deleting first would lose the cell's
  // note when the exception comes.
  EXPECT_EQ(MessageOf<EXLSException>([&] { Notes().SetAsSimpleTags(0, 0, u"a<s:x>b"); }), "E6005: Invalid simple tag \"<s:x>\"");
  EXPECT_EQ(U8(Notes().AsPlainText(0, 0)), "old");
}

TEST_F(TComments, WrappersFollowTheDataListWhenItChangesUnderThem) {
  Notes().Add(0, 0, u"a");
  Notes().Add(1, 0, u"b");
  // The data model clears and refills the list itself (as a reader or a
  // cleared sheet does): the wrappers are made again, never left dangling.
  Data().Clear();
  EXPECT_EQ(Notes().Count(), 0);
  TXc12Comment* d = Data().Add();
  // Only the column is set; the row stays 0, which is why the note is listed at 4,0.
  d->SetCol(4);
  d->SetText(u"direct");
  ASSERT_EQ(Notes().Count(), 1);
  EXPECT_EQ(U8(Notes()[0]->PlainText()), "direct");
  // A wrapper made for a comment that was added directly to the model starts out marked as
  // changed.
  EXPECT_TRUE(Notes()[0]->Changed());
  EXPECT_EQ(Notes().Find(4, 0), Notes()[0]);
  Notes().Add(5, 0, u"api");
  EXPECT_EQ(List(), "4,0=direct 5,0=api");
}

TEST_F(TComments, CopyingASheetReplacesTheDestinationsNotes) {
  Book.Add();
  Notes(0).Add(0, 0, u"Ann", u"first");
  // The Add before this one left Ann as the default author of the sheet, so this note gets her
  // heading too. That is why both texts are listed with a leading carriage return.
  Notes(0).Add(2, 4, u"second");
  Notes(1).Add(9, 9, u"gone");
  Book.CopySheet(0, 1);
  EXPECT_EQ(List(1), "0,0=\rfirst 2,4=\rsecond");
  EXPECT_EQ(U8(Notes(1)[0]->Author()), "Ann");
  EXPECT_NE(Data(1).Authors()[0], Data(0).Authors()[0]) << "each sheet has its own author list";
  EXPECT_EQ(RunsOf(*Notes(1)[0]), "0:Tahoma 8b | 4:Tahoma 8");
  // Assign appends, the source's notes stay.
  Notes(1).Assign(Notes(0));
  // Assign does not replace by cell as Add does: the two notes copied again stand beside the two
  // already at the same cells.
  EXPECT_EQ(Notes(1).Count(), 4);
  EXPECT_EQ(Notes(0).Count(), 2);
}

TEST_F(TComments, CopiedNotesTakeShapeIdsOfTheirNewSheet) {
  Book.Add();
  Notes(0).Add(0, 0, u"a");
  Notes(0).Add(1, 0, u"b");
  Notes(1).Add(5, 5, u"own");
  // The arguments are the source sheet, its first column and row, its last column and row, then
  // the target sheet, column and row.
  Book.CopyCells(0, 0, 0, 1, 0, 1, 0, 1, CopyAllCells);
  Notes(1).Assign(Notes(1));  // a list copied onto itself, too
  std::set<std::u16string> ids;
  for (int32_t i = 0; i < Notes(1).Count(); ++i) {
    const TXpgDOMNode* shape = Notes(1)[i]->Xc12Comment()->VML();
    ASSERT_NE(shape, nullptr);
    ids.insert(shape->Attributes().FindValue(u"id"));
  }
  // One own note and two copied ones make three, and the list assigned to itself makes six. The
  // set drops equal ids, so its size is six only if every shape has an id of its own.
  EXPECT_EQ(ids.size(), 6u) << List(1);
}

TEST_F(TComments, CopyingASheetFromAnotherWorkbookTakesItsNotes) {
  TXLSSpreadsheet other;
  other[0]->SetAsString(0, 0, u"v");
  other[0]->Comments().Add(0, 0, u"Kim", u"from elsewhere");
  Notes().Add(3, 3, u"old");
  Book.CopySheet(other, 0, 0);
  EXPECT_EQ(List(), "0,0=\rfrom elsewhere");
  EXPECT_EQ(U8(Notes()[0]->Author()), "Kim");
  // The runs' fonts belong to this workbook's style sheet.
  const TXc12Font* f = Notes()[0]->Xc12Comment()->FontRuns()[0].Font;
  // Find must answer the very object the run points at. A run still pointing into the other
  // workbook would be left without its font once that workbook is freed.
  EXPECT_EQ(Book.Manager()->StyleSheet().Fonts().Find(*f), f);
}

TEST_F(TComments, MovingCellsToAnotherSheetOrWithinOneTakesTheirNotes) {
  Book.Add();
  Notes(0).Add(1, 1, u"in");
  Notes(0).Add(5, 5, u"out");
  Notes(1).Add(11, 11, u"replaced");
  // The block 0,0 to 2,2 goes to 10,10, so the note at 1,1 lands on 11,11 and replaces the one
  // there. The note at 5,5 is outside the block and stays.
  Book.MoveCells(0, 0, 0, 2, 2, 1, 10, 10, CopyAllCells);
  EXPECT_EQ(List(0), "5,5=out");
  EXPECT_EQ(List(1), "11,11=in");
  // Moving columns carries them too (over the rows that hold cells), and
  // so does a move within one sheet.
  Sheet(0).SetAsString(5, 5, u"cell");
  // Column 5 of sheet 0 goes to column 0 of sheet 1 and the row is kept, so 5,5 becomes 0,5.
  Book.MoveColumns(0, 5, 5, 1, 0);
  EXPECT_EQ(List(0), "");
  EXPECT_EQ(List(1), "11,11=in 0,5=out");
  Book.MoveCells(1, 0, 0, 3, 8, 1, 20, 20, CopyAllCells);
  EXPECT_EQ(List(1), "11,11=in 20,25=out");
}

TEST_F(TComments, CopyingCellsKeepsTheSourceNotesAndDropsThoseOffTheSheet) {
  Book.Add();
  Notes(0).Add(0, 0, u"a");
  Notes(0).Add(0, 1048575, u"last row");
  // Rows count from 0 and 1048575 is the last. The copy goes one row down, so the second note
  // would need row 1048576 and is dropped.
  Book.CopyCells(0, 0, 0, 0, 1048575, 1, 0, 1, CopyAllCells);
  EXPECT_EQ(List(0), "0,0=a 0,1048575=last row");
  EXPECT_EQ(List(1), "0,1=a");
  // Without the notes option nothing goes.
  Book.CopyCells(0, 0, 0, 0, 0, 1, 3, 3, CopyAllCells - TCopyCellsOptions{ccoCopyNotes});
  EXPECT_EQ(Notes(1).Find(3, 3), nullptr);
}

TEST_F(TComments, DeletingASheetAndItsNotesLeavesTheOthers) {
  Book.Add();
  Notes(0).Add(0, 0, u"zero");
  Notes(1).Add(0, 0, u"one");
  // The second argument is a number of sheets, not a last index: one sheet goes and the next moves
  // up to index 0.
  Book.Delete(0, 1);
  ASSERT_EQ(Book.Count(), 1);
  EXPECT_EQ(List(0), "0,0=one");
}

// ---- Round trip through a package --------------------------------------------------------------

// The notes openpyxl reads: "SHEET!A1 author text" lines, text escaped.
std::string OpenpyxlNotes(const std::filesystem::path& AFile) {
  const test::TCommandResult r = test::RunOracle("openpyxl_dump.py", {"facts", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::string out;
  for (const std::string& line : test::SplitLines(r.Output)) {
    if (line.rfind("comment\t", 0) != 0) continue;
    const std::vector<std::string> f = test::SplitTabs(line);
    // The fields are tag, sheet, cell, text and author. A text longer than 60 bytes is given by
    // its size alone, which keeps a failure message readable.
    if (f.size() == 5) out += f[1] + "!" + f[2] + " " + f[4] + " " + (f[3].size() > 60 ? std::to_string(f[3].size()) + " chars" : f[3]) + "\n";
  }
  return out;
}

TEST(TCommentsXLSX, NotesWithAuthorsTextAndRunsGoThroughAPackage) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("api_comments");
  TXLSSpreadsheet book;
  book.Add()->SetName(u"Two");
  book[0]->SetAsString(0, 0, u"cell");
  TXLSComments& notes = book[0]->Comments();
  notes.Add(0, 0, u"Ann", u"Check \u00e9");
  // The four-argument Add made Ann the default author. Emptying it gives the next note neither an
  // author nor a heading.
  notes.SetDefaultAuthor(u"");
  notes.Add(3, 9, u"no author");
  notes.SetDefaultAuthor(u"Bob");
  notes.SetAsSimpleTags(1, 2, u"plain <b>bold</b>");
  // A note far longer than a BIFF text record, which a package holds.
  book[1]->Comments().Add(16383, 1048575, u"Zed", std::u16string(100000, u'z'));
  const std::filesystem::path out = dir / "notes.xlsx";
  book.SaveToFile(PathToText(out));
  // openpyxl reads an empty author as None.
  EXPECT_EQ(OpenpyxlNotes(out),
            "Sheet1!A1 Ann Ann:\\rCheck \u00e9\n"
            "Sheet1!B3 Bob Bob:\\rplain bold\n"
            "Sheet1!D10 None no author\n"
            "Two!XFD1048576 Zed 100006 chars\n");
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  TXLSComments& read = again[0]->Comments();
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.Find(0, 0)->PlainText(), u"Ann:\rCheck \u00e9");
  EXPECT_EQ(U8(read.Find(0, 0)->Author()), "Ann");
  EXPECT_EQ(RunsOf(*read.Find(0, 0)), "0:Tahoma 8b | 4:Tahoma 8");
  EXPECT_EQ(U8(read.Find(1, 2)->PlainText()), "Bob:\rplain bold");
  // The heading with its carriage return takes 5 characters and "plain " another 6, so the bold
  // word starts at 11.
  EXPECT_EQ(RunsOf(*read.Find(1, 2)), "0:Calibri 11b | 5:Calibri 11 | 11:Calibri 11b");
  const TXLSComment* big = again[1]->Comments().Find(16383, 1048575);
  ASSERT_NE(big, nullptr);
  // Only "Zed:" is cut off; the carriage return stays in front of the 100000 letters.
  EXPECT_EQ(big->PlainTextNoAuthor().size(), 100001u);
}

TEST(TCommentsXLSX, ANoteOutsideTheSheetIsLeftOutWithAWarning) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("api_comments_outside");
  TXLSSpreadsheet book;
  // Keeps the warnings in ErrorList, where they can be read after the save.
  book.Errors().SetSaveToList(true);
  TXLSComments& notes = book[0]->Comments();
  notes.Add(-1, 0, u"before");
  // Columns run from 0 to 16383, so this is the first one past the edge.
  notes.Add(16384, 2, u"beyond");
  notes.Add(1, 1, u"kept");
  EXPECT_EQ(notes.Count(), 3) << "the API places a note anywhere";
  const std::filesystem::path out = dir / "outside.xlsx";
  book.SaveToFile(PathToText(out));
  EXPECT_EQ(OpenpyxlNotes(out), "Sheet1!B2 None kept\n");
  TStringList* errors = book.Errors().ErrorList();
  ASSERT_EQ(errors->Count(), 2);
  EXPECT_EQ(U8(errors->Strings(0)),
            "W2009: Sheet \"Sheet1\": the comment at column -1, row 0 lies outside the sheet and is not written");
  EXPECT_EQ(U8(errors->Strings(1)),
            "W2009: Sheet \"Sheet1\": the comment at column 16384, row 2 lies outside the sheet and is not written");
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  EXPECT_EQ(again[0]->Comments().Count(), 1);
}

// ---- Font runs from simple tags -------------------------------------------------------------------

class TFontRunBuilder : public ::testing::Test {
protected:
  std::string Build(const std::u16string& AText) {
    // Each text gets a builder of its own, so no open tag carries over from one case to the next.
    // The result is turned into a string before the builder goes.
    TXLSFontRunBuilder b(Book.Manager());
    b.FromSimpleTags(AText);
    return U8(b.Text()) + " / " + RunsText(b.FontRuns());
  }
  TXLSSpreadsheet Book;
};

TEST_F(TFontRunBuilder, TagsBecomeRuns) {
  // Font name and size last until changed, so "</u>" ends the underline alone and "b" is still
  // Arial 14. An empty tag "<>" stands for a literal "<". Tag letters are case-sensitive: "<B>"
  // counts as unknown. A tag with no text after it leaves no run.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"x<b>y</b>z", "xyz / 0:Calibri 11 | 1:Calibri 11b | 2:Calibri 11"},
      {u"<b>x", "x / 0:Calibri 11b"},
      {u"a<>b", "a<b / 0:Calibri 11"},
      {u"a>b<c>d", "a>b<c>d / 0:Calibri 11"},  // a ">" before the first "<": literal
      {u"<c:auto>a<c:FF0000>b", "ab / 0:Calibri 11 | 1:Calibri 11#ff0000"},
      {u"<f:Arial><s:14><u>a</u><i>b", "ab / 0:Arial 14u | 1:Arial 14i"},
      {u"<q>a<B>b", "ab / 0:Calibri 11 | 1:Calibri 11"},  // unknown tags are dropped, still ending a run
      {u"", " / "},
      {u"<b>", " / "},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Build(text), expected) << U8(text);
}

TEST_F(TFontRunBuilder, MalformedTagsAreError6005) {
  // The message quotes the tag as written, except that a closing tag with a longer name is given
  // as "</>".
  const std::pair<std::u16string, std::string> cases[] = {
      {u"<s:x>", "<s:x>"}, {u"<c:zz>", "<c:zz>"}, {u"<f: >", "<f: >"},
      {u"</x>", "</x>"},   {u"</bold>", "</>"},   {u"<c:123456789>", "<c:123456789>"},
  };
  for (const auto& [text, tag] : cases) {
    const std::u16string& source = text;  // a lambda may not capture a structured binding (clang)
    EXPECT_EQ(MessageOf<EXLSException>([&] { Build(source); }), "E6005: Invalid simple tag \"" + tag + "\"")
        << U8(text);
  }
  // With the errors kept in a list the tag is skipped and the state stays.
  Book.Errors().SetSaveToList(true);
  // Both bad tags leave bold switched on, as "</bold>" does not close "<b>". Each still ends the
  // run before it, so there are three equal runs at 0, 1 and 2.
  EXPECT_EQ(Build(u"<b>a<s:x>b</bold>c"), "abc / 0:Calibri 11b | 1:Calibri 11b | 2:Calibri 11b");
  EXPECT_EQ(Book.Errors().ErrorList()->Count(), 2);
}

TEST_F(TFontRunBuilder, FiftyThousandTagsInALongTextAreReadInOnePass) {
  std::u16string text;
  // Each piece is one tag and two characters, so the last of the 50000 runs starts at 49999 * 2 =
  // 99998. Cutting tags out of the text one by one would shift the rest each time, and the cost
  // would grow with the square of the length.
  for (int i = 0; i < 50000; ++i) text += i % 2 ? u"</b>ab" : u"<b>ab";
  TXLSFontRunBuilder b(Book.Manager());
  b.FromSimpleTags(text);
  EXPECT_EQ(b.Text().size(), 100000u);
  EXPECT_EQ(b.FontRuns().size(), 50000u);
  EXPECT_EQ(b.FontRuns().back().Index, 99998);
}

}  // namespace
}  // namespace xls
