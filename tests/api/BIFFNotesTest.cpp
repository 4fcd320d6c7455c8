// The notes of .xls workbooks through the facade: read as comments (checked
// against xlrd), written back untouched byte for byte, and changed, deleted
// and added through the comments API; comments a .xls sheet cannot hold
// give warnings instead of notes on the wrong cell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "BIFFNotesTestSupport.h"
#include "biff/BiffReadTestSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSBIFFNotes.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

using namespace test;

std::filesystem::path Fixture(const char* AName) { return SourceDir() / "tests" / "fixtures" / "drawings" / AName; }

// A copy of the fixture in ADir, to be read and saved in place.
std::filesystem::path CopyOf(const char* AName, const std::filesystem::path& ADir) {
  const std::filesystem::path to = ADir / AName;
  std::filesystem::copy_file(Fixture(AName), to, std::filesystem::copy_options::overwrite_existing);
  return to;
}

// The recorded warnings of a code.
std::vector<std::string> Warnings(TXLSSpreadsheet& ABook, int32_t ACode) {
  std::vector<std::string> out;
  TStringList* list = ABook.Errors().ErrorList();
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->Objects(i) == ACode) out.push_back(U8(list->Strings(i)));
  return out;
}

// The records of the note of a cell in a workbook stream: its NOTE record,
// and the OBJ, TXO and text CONTINUE records of its object.
std::vector<std::string> NoteRecordsOf(const std::string& AStream, int32_t ASheet, int32_t ACol, int32_t ARow) {
  const std::vector<std::vector<std::string>> subs = DrawingRecords(AStream);
  if (ASheet + 1 >= static_cast<int32_t>(subs.size())) return {};
  const std::vector<std::string>& recs = subs[static_cast<size_t>(ASheet) + 1];
  auto hexWord = [](int32_t AValue) {
    static const char* const kHex = "0123456789abcdef";
    std::string s;
    for (int32_t b : {AValue & 0xFF, (AValue >> 8) & 0xFF}) {
      s += kHex[b >> 4];
      s += kHex[b & 15];
    }
    return s;
  };
  std::string objId;
  std::vector<std::string> out;
  for (const std::string& r : recs)
    if (r.rfind("28:" + hexWord(ARow) + hexWord(ACol), 0) == 0) {
      objId = r.substr(3 + 12, 4);
      out.push_back(r);
    }
  if (objId.empty()) return {};
  // ftCmo: id 0x15, length 0x12, object type, object id.
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].rfind("93:15001200", 0) != 0 || recs[i].substr(3 + 12, 4) != objId) continue;
    out.push_back(recs[i]);
    for (size_t j = i + 1; j < recs.size() && recs[j].rfind("93:", 0) != 0 && recs[j].rfind("28:", 0) != 0; ++j)
      if (recs[j].rfind("236:", 0) != 0) out.push_back(recs[j]);
  }
  return out;
}

TEST(BIFFNotes, ReadAsCommentsAsXlrdReadsThem) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  for (const char* name : {"notes_pictures.xls", "mixed_txo.xls"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Fixture(name)));
    EXPECT_EQ(CommentLines(book), XlrdNotes(Fixture(name), false));
    for (int32_t s = 0; s < book.Count(); ++s)
      for (int32_t i = 0; i < book[s]->Comments().Count(); ++i) {
        const TXLSComment& c = *book[s]->Comments()[i];
        EXPECT_FALSE(c.Changed());
        EXPECT_GT(c.SourceId(), 0);
        EXPECT_GT(c.Xc12Comment()->Count(), 0) << "the runs of the note";
        for (const TXc12FontRun& run : c.Xc12Comment()->FontRuns()) EXPECT_NE(run.Font, nullptr);
      }
  }
  // The note shown all the time is shown in the model's shape too.
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Fixture("notes_pictures.xls")));
  const TXLSComment* shown = book[0]->Comments().Find(1, 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown->Xc12Comment()->VML()->Attributes().FindValue(u"style").find(u"visibility:visible"),
            std::u16string::npos);
  const TXLSComment* hidden = book[0]->Comments().Find(1, 4);
  ASSERT_NE(hidden, nullptr);
  EXPECT_NE(hidden->Xc12Comment()->VML()->Attributes().FindValue(u"style").find(u"visibility:hidden"),
            std::u16string::npos);
}

TEST(BIFFNotes, UntouchedNotesKeepTheirDrawingRecords) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("api_biff_notes_untouched");
  for (const char* name : {"notes_pictures.xls", "mixed_txo.xls", "controls.xls"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = CopyOf(name, dir);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(file));
    // Looking at the comments changes nothing.
    for (int32_t s = 0; s < book.Count(); ++s) CommentLines(book);
    book.SaveToFile(PathToText(file));
    EXPECT_EQ(DrawingRecords(WorkbookStreamOf(file)), DrawingRecords(WorkbookStreamOf(Fixture(name))));
    EXPECT_EQ(XlrdNotes(file), XlrdNotes(Fixture(name)));
  }
}

class TBIFFNotesEdit : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
    Dir = MakeTempDir("api_biff_notes_edit");
    File = CopyOf("notes_pictures.xls", Dir);
    Book.LoadFromFile(PathToText(File));
    Book.Errors().SetSaveToList(true);
  }

  // The note of the cell in the saved file as our BIFF reader reads it
  // (ARaw holds it); nullptr when there is none.
  TDrwNote* SavedNote(TReadWorkbook& ARaw, int32_t ACol, int32_t ARow) {
    ARaw.ReadFile(File);
    TDrwNotes& notes = ARaw.XLS->GetSheet(0).DrawingObjects().Notes();
    const int32_t index = notes.FindByColRow(ACol, ARow);
    return index >= 0 ? &notes[index] : nullptr;
  }

  std::filesystem::path Dir, File;
  TXLSSpreadsheet Book;
};

TEST_F(TBIFFNotesEdit, ChangedDeletedAndAddedCommentsReachTheNotes) {
  const std::vector<std::string> before = XlrdNotes(File);
  ASSERT_EQ(before.size(), 4u);
  const std::string original = WorkbookStreamOf(File);
  TXLSComments& notes = Book[0]->Comments();
  // B5 gets a new text, D3 goes, C10 and E1 are new (E1 with runs).
  notes.Find(1, 4)->SetPlainText(u"Changed text");
  notes.Delete(3, 2);
  notes.Add(2, 9, u"New Author", u"Added");
  notes.SetAsSimpleTags(4, 0, u"<b>bold</b> and plain");
  Book.SaveToFile(PathToText(File));
  // xlrd's order: by sheet, row, column (B2, D3, B5 before).
  EXPECT_EQ(XlrdNotes(File), (std::vector<std::string>{
                                 "0\tE1\tNew Author\t0\tNew Author:\\rbold and plain",
                                 before[0],  // B2, shown, untouched
                                 "0\tB5\t" + SplitTabs(before[2])[2] + "\t0\tChanged text",
                                 "0\tC10\tNew Author\t0\tNew Author:\\rAdded",
                                 before[3],  // the other sheet's note
                             }));
  // The untouched note keeps its records byte for byte; the other sheet's
  // drawing is not touched at all.
  const std::string copy = WorkbookStreamOf(File);
  EXPECT_EQ(NoteRecordsOf(copy, 0, 1, 1), NoteRecordsOf(original, 0, 1, 1));
  EXPECT_FALSE(NoteRecordsOf(original, 0, 1, 1).empty());
  EXPECT_TRUE(NoteRecordsOf(copy, 0, 3, 2).empty());
  EXPECT_EQ(DrawingRecords(copy)[2], DrawingRecords(original)[2]);
  EXPECT_TRUE(Warnings(Book, kWarnNoteNotWritten).empty());

  // Our reader sees the runs of E1 as the API made them: the heading and
  // "bold" in a bold font, the rest plain.
  const TXc12DynFontRunArray& made = notes.Find(4, 0)->Xc12Comment()->FontRuns();
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(File));
  const TXLSComment* tagged = again[0]->Comments().Find(4, 0);
  ASSERT_NE(tagged, nullptr);
  const TXc12DynFontRunArray& runs = tagged->Xc12Comment()->FontRuns();
  ASSERT_EQ(runs.size(), made.size());
  ASSERT_EQ(runs.size(), 3u);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Index, made[i].Index);
    EXPECT_EQ(runs[i].Font->Style().Contains(xfsBold), i < 2);
    EXPECT_EQ(U8(runs[i].Font->Name()), U8(made[i].Font->Name()));
  }
  EXPECT_EQ(runs[2].Index, static_cast<int32_t>(std::u16string(u"New Author:\rbold").size()));
  // The runs as the TXO record holds them: three and the closing run at
  // the end of the text.
  TReadWorkbook raw;
  const TDrwNote* e1 = SavedNote(raw, 4, 0);
  ASSERT_NE(e1, nullptr);
  ASSERT_EQ(e1->FormattingCount(), 4);
  EXPECT_EQ(e1->GetFormatting(3).CharIndex, tagged->PlainText().size());
  EXPECT_NE(e1->GetFormatting(1).FontIndex, e1->GetFormatting(2).FontIndex);

  // B5's new text, set without runs, keeps the font the note had.
  TReadWorkbook source, saved;
  source.ReadFile(Fixture("notes_pictures.xls"));
  TDrwNotes& was = source.XLS->GetSheet(0).DrawingObjects().Notes();
  ASSERT_GE(was.FindByColRow(1, 4), 0);
  const TDrwNote* b5 = SavedNote(saved, 1, 4);
  ASSERT_NE(b5, nullptr);
  ASSERT_EQ(b5->FormattingCount(), 2);
  EXPECT_EQ(b5->GetFormatting(0).FontIndex, was[was.FindByColRow(1, 4)].GetFormatting(0).FontIndex);

  // A second save writes the same notes again, the new ones included.
  const std::filesystem::path second = Dir / "second.xls";
  again.SaveToFile(PathToText(second));
  EXPECT_EQ(DrawingRecords(WorkbookStreamOf(second)), DrawingRecords(WorkbookStreamOf(File)));
}

TEST_F(TBIFFNotesEdit, AMovedCommentTakesItsBoxAlong) {
  TXLSComment* note = Book[0]->Comments().Find(1, 1);
  note->SetCol(5);
  note->SetRow(20);
  Book.SaveToFile(PathToText(File));
  const std::vector<std::string> after = XlrdNotes(File);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[2].substr(0, 9), "0\tF21\tAda") << after[2];
  TReadWorkbook raw;
  const TDrwNote* moved = SavedNote(raw, 5, 20);
  ASSERT_NE(moved, nullptr);
  EXPECT_GE(moved->Col1(), 5);
  EXPECT_GE(moved->Row1(), 18);
  EXPECT_TRUE(moved->AlwaysVisible());
}

// Cells, rows and columns moved within the sheet take their notes to the
// cells their values went to, in both saved formats: D3 onto B5 (whose
// note it replaces as its value does), row 2 to row 8, then column B to F.
TEST_F(TBIFFNotesEdit, MovedCellsRowsAndColumnsTakeTheirNotes) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::vector<std::string> before = XlrdNotes(File);
  ASSERT_EQ(before.size(), 4u);  // B2, D3 and B5, and A1 of the other sheet
  TXLSWorksheet& ws = *Book[0];
  ws.MoveCells(3, 2, 3, 2, 1, 4, TCopyCellsOptions{ccoCopyValues});
  ws.MoveRows(1, 1, 7);
  ws.MoveColumns(1, 1, 5);
  // xlrd's lines of D3's and B2's notes, at their new cells.
  const auto at = [](const std::string& ALine, const char* ACell) {
    std::vector<std::string> f = SplitTabs(ALine);
    return f[0] + "\t" + ACell + "\t" + f[2] + "\t" + f[3] + "\t" + f[4];
  };
  const std::filesystem::path xlsx = Dir / "moved.xlsx";
  Book.SaveToFile(PathToText(xlsx), xvExcel2007);
  Book.SaveToFile(PathToText(File));
  EXPECT_EQ(XlrdNotes(File), (std::vector<std::string>{at(before[1], "F5"), at(before[0], "F8"), before[3]}));
  EXPECT_EQ(RunOracle("xlrd_dump.py", {"values", File.string(), "F5", "F8"}).Output, "cell 3 cell 2\n");
  EXPECT_TRUE(Warnings(Book, kWarnNoteNotWritten).empty());

  // openpyxl: "sheet cell author" of every note of the package.
  std::vector<std::string> notes;
  for (const std::string& line : SplitLines(RunOracle("openpyxl_dump.py", {"facts", xlsx.string()}).Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() == 5 && f[0] == "comment") notes.push_back(f[1] + " " + f[2] + " " + f[4]);
  }
  EXPECT_EQ(notes, (std::vector<std::string>{"Notes F5 " + SplitTabs(before[1])[2], "Notes F8 " + SplitTabs(before[0])[2],
                                             "Pictures A1 " + SplitTabs(before[3])[2]}));
  EXPECT_EQ(RunOracle("openpyxl_dump.py", {"values", xlsx.string(), "F5", "F8"}).Output, "cell 3 cell 2\n");
}

// Comments a .xls sheet cannot hold: never a note on another cell, never a
// crash, always a warning that names the cell.
TEST_F(TBIFFNotesEdit, WhatANoteCannotHoldIsRefusedOrClippedWithAWarning) {
  struct TCase {
    int32_t Col, Row;
    size_t TextLength, AuthorLength;
    int32_t Warning;
    const char* Message;  // the start of the warning after "W<code>: "
    const char* Cell;     // where xlrd finds the note; "" for none
    size_t Written;       // the characters xlrd reads
  };
  const TCase cases[] = {
      {0, 65536, 4, 0, kWarnNoteNotWritten, "Sheet \"Notes\": the comment of cell A65537 lies beyond", "", 0},
      {256, 0, 4, 0, kWarnNoteNotWritten, "Sheet \"Notes\": the comment of cell IW1 lies beyond", "", 0},
      {-1, 3, 4, 0, kWarnNoteNotWritten, "Sheet \"Notes\": the comment at column -1, row 3 lies beyond", "", 0},
      {255, 65535, 4, 0, 0, "", "IV65536", 4},
      {6, 6, 100000, 0, kWarnNoteClipped, "Sheet \"Notes\": the comment of cell G7 has 100000 characters", "G7", 32767},
      {7, 7, 10, 5000, kWarnNoteClipped, "Sheet \"Notes\": the comment of cell H8 has an author of 5000 characters",
       "H8", 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Col) + "," + std::to_string(c.Row));
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Fixture("notes_pictures.xls")));
    book.Errors().SetSaveToList(true);
    TXLSComments& notes = book[0]->Comments();
    TXLSComment* comment = notes.Add();
    comment->SetCol(c.Col);
    comment->SetRow(c.Row);
    comment->SetAuthor(std::u16string(c.AuthorLength, u'a'));
    comment->SetPlainText(std::u16string(c.TextLength, u'x'));
    const std::filesystem::path out = Dir / "bad.xls";
    book.SaveToFile(PathToText(out));
    const std::vector<std::string> warnings = Warnings(book, c.Warning);
    if (c.Warning == 0) {
      EXPECT_EQ(book.Errors().ErrorList()->Count(), 0);
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].substr(0, 7 + std::string(c.Message).size()),
                "W" + std::to_string(c.Warning) + ": " + c.Message);
    }
    const std::vector<std::string> seen = XlrdNotes(out);
    EXPECT_EQ(seen.size(), *c.Cell ? 5u : 4u);
    for (const std::string& line : seen) {
      const std::vector<std::string> f = SplitTabs(line);
      ASSERT_EQ(f.size(), 5u);
      // The three notes of the sheet keep their cells: nothing wrapped onto them.
      if (f[0] != "0" || f[1] == "B2" || f[1] == "B5" || f[1] == "D3") continue;
      EXPECT_EQ(f[1], c.Cell);
      EXPECT_EQ(f[4].size(), c.Written);
      EXPECT_EQ(f[2].size(), std::min<size_t>(c.AuthorLength, 4106));
    }
  }
}

// More font runs than a TXO record holds: the note keeps the first ones
// and the whole text.
TEST_F(TBIFFNotesEdit, RunsBeyondWhatANoteHoldsAreClippedWithAWarning) {
  std::u16string tags;
  for (int32_t i = 0; i < 600; ++i) tags += u"<b>x</b>y";
  Book[0]->Comments().SetAsSimpleTags(6, 6, tags);
  ASSERT_EQ(Book[0]->Comments().Find(6, 6)->Xc12Comment()->Count(), 1200);
  Book.SaveToFile(PathToText(File));
  const std::vector<std::string> warnings = Warnings(Book, kWarnNoteClipped);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "W2112: Sheet \"Notes\": the comment of cell G7 has more formatting runs than a note holds; "
                         "its note keeps the first 1027");
  TReadWorkbook raw;
  const TDrwNote* g7 = SavedNote(raw, 6, 6);
  ASSERT_NE(g7, nullptr);
  EXPECT_EQ(g7->FormattingCount(), 1028);
  EXPECT_EQ(g7->Text().size(), 1200u);
}

// A sheet whose drawing the reader kept as raw records (it could not be
// parsed) goes back as read: a comment added to it is not written, and a
// warning says so.
TEST_F(TBIFFNotesEdit, ASheetWhoseDrawingIsKeptRawTakesNoNote) {
  const std::vector<std::string> before = XlrdNotes(File);
  Book.BIFF()->GetSheet(0).DrawingState().Parsed = false;
  Book[0]->Comments().Add(6, 6, u"Lost");
  Book.SaveToFile(PathToText(File));
  const std::vector<std::string> warnings = Warnings(Book, kWarnNoteNotWritten);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "W2111: Sheet \"Notes\": its drawing is written back as it was read, so its comments (4) "
                         "are not written");
  EXPECT_EQ(XlrdNotes(File), before);
}

// A BIFF-backed workbook whose sheets have no drawing gets one for a new
// comment.
TEST(BIFFNotes, TheSameEditOfTheSameFileSavesTheSameBytes) {
  const std::filesystem::path dir = MakeTempDir("api_biff_notes_same_bytes");
  std::vector<std::string> saved;
  for (const char* name : {"first.xls", "second.xls"}) {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Fixture("notes_pictures.xls")));
    // Each new note takes a text id of its own.
    book[0]->Comments().Add(2, 9, u"New Author", u"Added");
    book[0]->Comments().Add(5, 12, u"Other", u"Another");
    const std::filesystem::path file = dir / name;
    book.SaveToFile(PathToText(file));
    saved.push_back(ReadFileBytes(file));
  }
  ASSERT_FALSE(saved[0].empty());
  EXPECT_TRUE(saved[0] == saved[1]) << "two saves of the same edit differ";
}

TEST(BIFFNotes, ACommentOnASheetWithoutDrawing) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path dir = MakeTempDir("api_biff_notes_plain");
  const std::filesystem::path file = dir / "plain.xls";
  WriteXlwtBook(file, "ws = wb.add_sheet('Plain')\nws.write(0, 0, 'x')\nwb.add_sheet('Second')\n");
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(file));
  book[1]->Comments().Add(1, 2, u"Bea", u"On the second sheet");
  book.SaveToFile(PathToText(file));
  EXPECT_EQ(XlrdNotes(file), std::vector<std::string>{"1\tB3\tBea\t0\tBea:\\rOn the second sheet"});
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(file));
  EXPECT_EQ(CommentLines(again), std::vector<std::string>{"1\tB3\tBea\tBea:\\rOn the second sheet"});
}

}  // namespace
}  // namespace xls
