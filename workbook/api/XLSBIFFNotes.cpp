#include "workbook/api/XLSBIFFNotes.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/NumberText.h"
#include "workbook/api/XLSComments.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSWriteII.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/biff/escher/ShapeObjectText.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr int32_t kMaxNoteCol = 255;
constexpr int32_t kMaxNoteRow = 65535;
// The NOTE record holds the author after 11 bytes, two bytes a character,
// and must fit one record: it has no continuation.
constexpr size_t kMaxNoteAuthor = (kMaxRecordSize97 - 11) / 2;
// The NOTE options bit of a note shown all the time.
constexpr uint16_t kNoteShown = 0x0002;

// A font index nobody wrote gives the default font, as cells do.
TXc12Font* NoteFont(const TBIFFFontNumbers& AFonts, const TXc12Fonts& AList, uint16_t AFileIndex) {
  TXc12Font* font = AFonts.ModelFont(AFileIndex);
  return font ? font : AList.Items(0);
}

TShapeOutsideMsoNote* NoteObject(const TDrwNote& ANote) {
  return ANote.HasShape() ? dynamic_cast<TShapeOutsideMsoNote*>(ANote.Shape().ShpInterface()) : nullptr;
}

// What a comment remembers of its note: the note shape's id, unique in
// the workbook and kept by every save.
int32_t SourceIdOf(const TDrwNote& ANote) {
  return static_cast<int32_t>(std::min<uint32_t>(ANote.SpId(), std::numeric_limits<int32_t>::max()));
}

std::u16string Where(const TSheet& ASheet, int32_t ACol, int32_t ARow) {
  std::u16string text = u"Sheet \"" + ASheet.Name() + u"\": the comment ";
  if (ACol >= 0 && ARow >= 0) return text + u"of cell " + CellToA1Text(ACol, ARow);
  return text + u"at column " + IntToText(int64_t{ACol}) + u", row " + IntToText(int64_t{ARow});
}

// The data-model comment shows the note as the file had it: the cells of
// its box and whether it is always shown.
void TakeBox(const TDrwNote& ANote, const TShapeOutsideMsoNote& AObject, TXc12Comment& AComment) {
  AComment.SetDefault();
  AComment.SetCol1(ANote.Col1());
  AComment.SetRow1(ANote.Row1());
  AComment.SetCol2(ANote.Col2());
  AComment.SetRow2(ANote.Row2());
  if ((AObject.Options() & kNoteShown) == 0) return;
  TXpgDOMNode* shape = AComment.VML();
  if (shape == nullptr) return;
  std::u16string style = shape->Attributes().FindValue(u"style");
  const size_t at = style.find(u"visibility:hidden");
  if (at != std::u16string::npos) style.replace(at, 17, u"visibility:visible");
  shape->Attributes().Update(u"style", style);
  if (TXpgDOMNode* data = shape->Find(u"x:ClientData")) data->AddChild(u"x:Visible");
}

// The formatting runs of a note for the comment's runs over AText: each
// run where its font starts, the first at 0 (in font ADefaultFont where the
// comment has no run there), and the closing run the TXO record ends with.
std::vector<TRecTXORUN> NoteRuns(const TXc12Comment& AComment, const std::u16string& AText, const TBIFFFontNumbers& AFonts,
                                 uint16_t ADefaultFont, bool& AClipped) {
  std::vector<TRecTXORUN> runs;
  for (const TXc12FontRun& run : AComment.FontRuns()) {
    if (run.Index < 0 || run.Index >= static_cast<int32_t>(AText.size())) continue;
    const TRecTXORUN r{static_cast<uint16_t>(run.Index), AFonts.FileIndex(run.Font), 0};
    if (runs.empty() && r.CharIndex > 0) runs.push_back({0, ADefaultFont, 0});
    // A run that starts where the last one did replaces it.
    if (!runs.empty() && runs.back().CharIndex >= r.CharIndex) runs.back().FontIndex = r.FontIndex;
    else runs.push_back(r);
  }
  if (runs.empty()) runs.push_back({0, ADefaultFont, 0});
  if (runs.size() > kMaxTXORuns - 1) {
    runs.resize(kMaxTXORuns - 1);
    AClipped = true;
  }
  runs.push_back({static_cast<uint16_t>(AText.size()), 0, 0});
  return runs;
}

// Cuts AText to at most ALength characters, never between the two halves
// of a surrogate pair.
void Clip(std::u16string& AText, size_t ALength) {
  if (ALength > 0 && ALength < AText.size() && AText[ALength - 1] >= 0xD800 && AText[ALength - 1] <= 0xDBFF) --ALength;
  AText.resize(ALength);
}

// Moves an anchor value by ADelta, kept within 0..AMax.
uint32_t Shifted(int32_t AValue, int64_t ADelta, int32_t AMax) {
  return static_cast<uint32_t>(std::clamp<int64_t>(AValue + ADelta, 0, AMax));
}

// Writes what the comment holds into its note: cell (the box moves along),
// author, text and runs. What the records cannot hold is clipped with a
// warning.
void UpdateNote(TSheet& ASheet, TDrwNote& ANote, TShapeOutsideMsoNote& AObject, const TXLSComment& AComment,
                const TBIFFFontNumbers& AFonts, TXLSErrorManager& AErrors) {
  const int32_t col = AComment.Col(), row = AComment.Row();
  const int64_t dc = int64_t{col} - AObject.CellCol(), dr = int64_t{row} - AObject.CellRow();
  if (dc != 0 || dr != 0) {
    TMSOObjCLIENTANCHOR& a = ANote.Shape().Anchor();
    a.SetCol1(Shifted(ANote.Col1(), dc, kMaxNoteCol));
    a.SetCol2(Shifted(ANote.Col2(), dc, kMaxNoteCol));
    a.SetRow1(Shifted(ANote.Row1(), dr, kMaxNoteRow));
    a.SetRow2(Shifted(ANote.Row2(), dr, kMaxNoteRow));
    AObject.SetCellCol(col);
    AObject.SetCellRow(row);
  }
  std::u16string author = AComment.Author();
  if (author.size() > kMaxNoteAuthor) {
    AErrors.Warning(Where(ASheet, col, row) + u" has an author of " + IntToText(int64_t(author.size())) +
                        u" characters; its note keeps the first " + IntToText(int64_t(kMaxNoteAuthor)),
                    kWarnNoteClipped);
    Clip(author, kMaxNoteAuthor);
  }
  if (AObject.Author() != author) AObject.SetAuthor(author);
  std::u16string text = AComment.PlainText();
  if (text.size() > static_cast<size_t>(kMaxDrwText)) {
    AErrors.Warning(Where(ASheet, col, row) + u" has " + IntToText(int64_t(text.size())) +
                        u" characters; its note keeps the first " + IntToText(int64_t{kMaxDrwText}),
                    kWarnNoteClipped);
    Clip(text, static_cast<size_t>(kMaxDrwText));
  }
  // A text set without runs keeps the font the note began with.
  const uint16_t font = AObject.TXORuns().empty() ? 0 : AObject.TXORuns().front().FontIndex;
  bool clipped = false;
  const std::vector<TRecTXORUN> runs = NoteRuns(*AComment.Xc12Comment(), text, AFonts, font, clipped);
  if (clipped)
    AErrors.Warning(Where(ASheet, col, row) + u" has more formatting runs than a note holds; its note keeps the " +
                        u"first " + IntToText(int64_t(kMaxTXORuns - 1)),
                    kWarnNoteClipped);
  // The text records are made anew only when text or runs differ.
  if (AObject.Text() != text || AObject.TXORuns() != runs) {
    AObject.SetText(text);
    AObject.SetFormatting(runs);
  }
}

}  // namespace

void BIFFNotesToComments(TBIFF5& ABIFF, int32_t ASheetIndex, TXLSComments& AComments) {
  if (ASheetIndex < 0 || ASheetIndex >= ABIFF.Sheets().Count()) return;
  TDrwNotes& notes = ABIFF.Sheets().GetSheet(ASheetIndex).DrawingObjects().Notes();
  if (notes.Count() == 0) return;
  const TBIFFFontNumbers fonts(ABIFF);
  for (int32_t i = 0; i < notes.Count(); ++i) {
    const TDrwNote& note = notes[i];
    const TShapeOutsideMsoNote* object = NoteObject(note);
    if (object == nullptr) continue;
    TXLSComment* comment = AComments.Add();
    comment->SetCol(object->CellCol());
    comment->SetRow(object->CellRow());
    comment->SetAuthor(object->Author());
    comment->SetPlainText(object->Text());
    TXc12Comment& data = *comment->Xc12Comment();
    TakeBox(note, *object, data);
    // The closing run of the record (at the end of the text) starts no
    // characters.
    const std::u16string& text = object->Text();
    TXc12DynFontRunArray runs;
    for (const TRecTXORUN& r : object->TXORuns())
      if (r.CharIndex < text.size()) runs.push_back({r.CharIndex, NoteFont(fonts, ABIFF.Fonts(), r.FontIndex)});
    data.AssignFontRuns(runs);
    comment->SetSourceId(SourceIdOf(note));
    comment->SetChanged(false);
  }
}

void CommentsToBIFFNotes(TBIFF5& ABIFF, int32_t ASheetIndex, TXLSComments& AComments) {
  TXLSErrorManager& errors = *ABIFF.Manager()->Errors();
  if (ASheetIndex < 0 || ASheetIndex >= ABIFF.Sheets().Count()) {
    if (AComments.Count() > 0)
      errors.Warning(u"The comments of sheet " + IntToText(int64_t{ASheetIndex} + 1) +
                         u" have no .xls sheet to go to; they are not written",
                     kWarnNoteNotWritten);
    return;
  }
  TSheet& sheet = ABIFF.Sheets().GetSheet(ASheetIndex);
  if (!sheet.DrawingState().Parsed) {
    // A drawing that could not be read goes back as read: it takes no note.
    if (AComments.Count() > 0)
      errors.Warning(u"Sheet \"" + sheet.Name() + u"\": its drawing is written back as it was read, so its comments (" +
                         IntToText(int64_t{AComments.Count()}) + u") are not written",
                     kWarnNoteNotWritten);
    return;
  }
  TDrwNotes& notes = sheet.DrawingObjects().Notes();
  std::unordered_map<int64_t, int32_t> bySpId;
  for (int32_t i = 0; i < notes.Count(); ++i)
    if (notes[i].HasShape()) bySpId.emplace(notes[i].SpId(), i);
  std::vector<bool> kept(static_cast<size_t>(notes.Count()), false);
  std::vector<TXLSComment*> fresh;
  const TBIFFFontNumbers fonts(ABIFF);
  for (int32_t i = 0; i < AComments.Count(); ++i) {
    TXLSComment* comment = AComments[i];
    const int32_t col = comment->Col(), row = comment->Row();
    if (col < 0 || col > kMaxNoteCol || row < 0 || row > kMaxNoteRow) {
      // The NOTE record's 16-bit row would wrap to another cell.
      errors.Warning(
          Where(sheet, col, row) + u" lies beyond the 256 columns and 65,536 rows of a .xls sheet and is not written",
          kWarnNoteNotWritten);
      continue;
    }
    const auto found = comment->SourceId() >= 0 ? bySpId.find(comment->SourceId()) : bySpId.end();
    if (found == bySpId.end() || kept[static_cast<size_t>(found->second)]) {
      fresh.push_back(comment);
      continue;
    }
    kept[static_cast<size_t>(found->second)] = true;
    TDrwNote& note = notes[found->second];
    // An unchanged comment leaves its note as read, shape and all; one
    // the data model moved with its cells counts as changed.
    TShapeOutsideMsoNote* object = NoteObject(note);
    if (object && (comment->Changed() || object->CellCol() != col || object->CellRow() != row))
      UpdateNote(sheet, note, *object, *comment, fonts, errors);
    comment->SetChanged(false);
  }
  // The notes no comment stands for any more go; from the end, so that
  // the positions of the others hold.
  for (int32_t i = notes.Count() - 1; i >= 0; --i)
    if (!kept[static_cast<size_t>(i)]) notes.Delete(i);
  for (TXLSComment* comment : fresh) {
    TDrwNote& note = *notes.Add();
    TShapeOutsideMsoNote* object = NoteObject(note);
    if (object == nullptr) continue;
    // A new note's box stands beside its cell, as a note made by hand does.
    const int32_t col = comment->Col(), row = comment->Row();
    TMSOObjCLIENTANCHOR& a = note.Shape().Anchor();
    const int32_t col1 = col + 3 <= kMaxNoteCol ? col + 1 : std::max(col - 3, 0);
    const int32_t row1 = std::clamp(row - 1, 0, kMaxNoteRow - 4);
    a.SetCol1(static_cast<uint32_t>(col1));
    a.SetCol2(static_cast<uint32_t>(col1 + 2));
    a.SetRow1(static_cast<uint32_t>(row1));
    a.SetRow2(static_cast<uint32_t>(row1 + 4));
    object->SetCellCol(col);
    object->SetCellRow(row);
    UpdateNote(sheet, note, *object, *comment, fonts, errors);
    comment->SetSourceId(SourceIdOf(note));
    comment->SetChanged(false);
  }
}

}  // namespace xls
