/*
 * Gives access to a sheet's notes through wrapper objects, one for each comment in the model's
 * list and kept at the same index. The model's list holds the data and can change on its own, so
 * Sync pairs the wrappers with it again when a mismatch shows. New notes pass through NewNote,
 * which replaces the one on the cell, and then get their text before their font runs. Fonts used
 * by runs are counted in the style sheet. FollowEdit moves or deletes notes when the cells beneath
 * them do.
 */
#include "workbook/api/XLSComments.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/api/richtext/XLSFontRunBuilder.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

constexpr char16_t kCR = 13;

// The note's box, in cells, whatever the cell it belongs to.
constexpr int32_t kBoxCol1 = 1, kBoxCol2 = 4, kBoxRow1 = 1, kBoxRow2 = 6;

}  // namespace

// ---- TXLSComment ----------------------------------------------------------------------------------

int32_t TXLSComment::Col() const { return FXc12Comment->Col(); }

void TXLSComment::SetCol(int32_t AValue) {
  FXc12Comment->SetCol(AValue);
  FChanged = true;
}

int32_t TXLSComment::Row() const { return FXc12Comment->Row(); }

void TXLSComment::SetRow(int32_t AValue) {
  FXc12Comment->SetRow(AValue);
  FChanged = true;
}

std::u16string TXLSComment::Author() const {
  const TXc12Author* author = FXc12Comment->Author();
  return author ? author->Name() : std::u16string();
}

// Reuses the list's author of that name when there is one, so notes by the same author share an
// entry.
void TXLSComment::SetAuthor(const std::u16string& AValue) {
  TXc12Authors& authors = FXc12Comment->Owner()->Authors();
  TXc12Author* author = authors.Find(AValue);
  if (author == nullptr) author = authors.Add(AValue);
  FXc12Comment->SetAuthor(author);
  FChanged = true;
}

const std::u16string& TXLSComment::PlainText() const { return FXc12Comment->Text(); }

void TXLSComment::SetPlainText(const std::u16string& AValue) {
  // Font runs index into the text, so the old ones go before the text is replaced.
  FXc12Comment->ClearFontRuns();
  FXc12Comment->SetText(AValue);
  FChanged = true;
}

// Takes off the name and colon when the text starts with them: "Ann:Hi" by Ann gives "Hi". Text
// that starts otherwise, or is shorter than the prefix, comes back whole.
std::u16string TXLSComment::PlainTextNoAuthor() const {
  const std::u16string prefix = Author() + u":";
  const std::u16string& text = PlainText();
  if (text.compare(0, prefix.size(), prefix) == 0) return text.substr(prefix.size());
  return text;
}

// ---- TXLSComments ---------------------------------------------------------------------------------

TXLSComments::TXLSComments(TXc12Manager* AManager, TXc12Comments* AXc12Comments)
    : FManager(AManager), FStyleSheet(&AManager->StyleSheet()), FXc12Comments(AXc12Comments) {
  FItems.reserve(static_cast<size_t>(FXc12Comments->Count()));
  for (int32_t i = 0; i < FXc12Comments->Count(); ++i)
    FItems.push_back(std::make_unique<TXLSComment>(FXc12Comments->Items(i), this));
}

TXLSComments::~TXLSComments() = default;

// Pairs FItems with the model's list again, index by index. Wrappers of comments still listed are
// reused, so pointers handed out for them stay valid, while the others are destroyed together with
// kept. When all pairs already match, nothing is rebuilt.
void TXLSComments::Sync() const {
  const int32_t n = FXc12Comments->Count();
  if (static_cast<int32_t>(FItems.size()) == n) {
    int32_t i = 0;
    while (i < n && FItems[static_cast<size_t>(i)]->Xc12Comment() == FXc12Comments->Items(i)) ++i;
    if (i == n) return;
  }
  std::unordered_map<TXc12Comment*, std::unique_ptr<TXLSComment>> kept;
  for (auto& item : FItems) kept.emplace(item->Xc12Comment(), std::move(item));
  std::vector<std::unique_ptr<TXLSComment>> items;
  items.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    TXc12Comment* comment = FXc12Comments->Items(i);
    auto found = kept.find(comment);
    if (found != kept.end() && found->second) {
      items.push_back(std::move(found->second));
    } else {
      items.push_back(std::make_unique<TXLSComment>(comment, const_cast<TXLSComments*>(this)));
    }
  }
  FItems = std::move(items);
}

int32_t TXLSComments::Count() const { return FXc12Comments->Count(); }

// Compares the count and this one slot, so a lookup needs no pass over the list while the two
// agree.
TXLSComment* TXLSComments::Items(int32_t AIndex) const {
  TXc12Comment* comment = FXc12Comments->Items(AIndex);
  if (static_cast<int32_t>(FItems.size()) != Count() || FItems[static_cast<size_t>(AIndex)]->Xc12Comment() != comment)
    Sync();
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSComment* TXLSComments::Add() {
  // The lists must agree before the append, or the new wrapper would not sit at the index of its
  // comment.
  Sync();
  TXc12Comment* comment = FXc12Comments->Add();
  FItems.push_back(std::make_unique<TXLSComment>(comment, this));
  return FItems.back().get();
}

// Replaces a note already on the cell. SetDefault runs before the cell and author are set, so its
// values cannot overwrite them.
TXLSComment* TXLSComments::NewNote(int32_t ACol, int32_t ARow) {
  const int32_t old = FindIndex(ACol, ARow);
  if (old >= 0) Delete(old);
  TXLSComment* result = Add();
  result->Xc12Comment()->SetDefault();
  result->SetCol(ACol);
  result->SetRow(ARow);
  // An empty default author still gives the note an author, with an empty
  // name, as the files expect one per note.
  result->SetAuthor(FAuthor);
  return result;
}

TXLSComment* TXLSComments::Add(int32_t ACol, int32_t ARow, const std::u16string& AText) {
  TXLSComment* result = NewNote(ACol, ARow);
  // The text comes before the runs because SetPlainText clears them.
  result->SetPlainText(FAuthor.empty() ? AText : FAuthor + u":" + kCR + AText);
  TXc12Comment& comment = *result->Xc12Comment();
  comment.SetCol1(kBoxCol1);
  comment.SetCol2(kBoxCol2);
  comment.SetRow1(kBoxRow1);
  comment.SetRow2(kBoxRow2);
  TXc12Fonts& fonts = FStyleSheet->Fonts();
  TXc12XFEditor& editor = FStyleSheet->XFEditor();
  auto addRun = [&](int32_t AIndex, TXc12Font* AFont) {
    TXc12FontRun& run = comment.AddFontRun();
    run.Index = AIndex;
    run.Font = AFont;
    editor.UseFont(AFont);
  };
  int32_t bodyAt = 0;
  if (!FAuthor.empty()) {
    addRun(0, FHeadingFont ? fonts.MakeCommentFont(FHeadingFont->Name, FHeadingFont->Size, FHeadingFont->Bold,
                                                   FHeadingFont->Italic)
                           : fonts.MakeCommentFont(true));
    // The heading run covers the name and colon, and the body run starts at the line break after
    // them. For the author Ann the heading takes positions 0..3 and the body run starts at 4.
    bodyAt = static_cast<int32_t>(FAuthor.size()) + 1;
  }
  addRun(bodyAt, FFont ? fonts.MakeCommentFont(FFont->Name, FFont->Size, FFont->Bold, FFont->Italic)
                       : fonts.MakeCommentFont(false));
  return result;
}

TXLSComment* TXLSComments::Add(int32_t ACol, int32_t ARow, const std::u16string& AAuthor, const std::u16string& AText) {
  // The author stays set, so it also heads notes added later without one.
  FAuthor = AAuthor;
  return Add(ACol, ARow, AText);
}

// Appends to the notes already here, without looking for notes on the same cells.
void TXLSComments::Assign(const TXLSComments& AComments) {
  // Taken first: assigning a list to itself copies each comment once.
  const int32_t n = AComments.Count();
  for (int32_t i = 0; i < n; ++i) AddCopy(*AComments.FXc12Comments->Items(i));
}

TXLSComment* TXLSComments::AddCopy(const TXc12Comment& ASource) {
  TXLSComment* result = Add();
  TXc12Comment& copy = *result->Xc12Comment();
  copy.Assign(ASource);
  // The copied shape comes with the source's id, so it is given a new one from NextShapeId.
  if (TXpgDOMNode* shape = copy.VML()) shape->Attributes().Update(u"id", u"vodka_" + IntToText(FXc12Comments->NextShapeId()));
  return result;
}

void TXLSComments::Clear() {
  FItems.clear();
  FXc12Comments->Clear();
}

void TXLSComments::Delete(int32_t AIndex) {
  // Called for its effect: it brings the two lists into step, so the erasures below remove the
  // same note from both.
  Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  FXc12Comments->Delete(AIndex);
}

void TXLSComments::Delete(int32_t ACol, int32_t ARow) {
  const int32_t index = FindIndex(ACol, ARow);
  if (index >= 0) Delete(index);
}

// Line edits, block moves that include values or notes, and block deletions with xdoComments act
// on the notes here. A block copy that is not a move changes nothing in this list.
void TXLSComments::FollowEdit(const TSheetEdit& AEdit) {
  std::visit(TSheetEditVisitor{
                 [&](const TLineEdit& AChange) {
                   // Notes on deleted lines go; the others move.
                   for (int32_t i = Count() - 1; i >= 0; --i) {
                     TXLSComment& note = *Items(i);
                     int64_t line = AChange.Rows ? note.Row() : note.Col();
                     // MapLine updates line to its new position and answers false for a deleted
                     // one. Going from the last note down keeps the indexes still to visit valid
                     // after a deletion.
                     if (!AChange.MapLine(line)) {
                       Delete(i);
                       continue;
                     }
                     if (AChange.Rows)
                       note.SetRow(static_cast<int32_t>(line));
                     else
                       note.SetCol(static_cast<int32_t>(line));
                   }
                 },
                 [&](const TBlockCopyEdit& ACopy) {
                   if (ACopy.Move && (ACopy.Options.Contains(ccoCopyValues) || ACopy.Options.Contains(ccoCopyNotes)))
                     MoveBlock(ACopy.Source, ACopy.DeltaCol, ACopy.DeltaRow);
                 },
                 [&](const TBlockDeleteEdit& ADelete) {
                   const TXLSCellArea& s = ADelete.Source;
                   if (ADelete.Options.Contains(xdoComments)) Delete(s.Col1, s.Row1, s.Col2, s.Row2);
                 },
                 // The workbook copies the notes itself: their fonts may have
                 // to be found in another style sheet.
                 [](const TSheetCopyEdit&) {},
             },
             AEdit.Kind);
}

void TXLSComments::MoveBlock(const TXLSCellArea& AArea, int32_t ADeltaCol, int32_t ADeltaRow) {
  // A note goes with its cell, and replaces the note of the cell it lands
  // on as the moved value replaces the value there. Notes on cells the
  // move does not land on stay, moved notes or not, so overlapping areas
  // come out right. A .xls read keeps each note with its comment, so the
  // notes of that side follow at the save.
  const auto inArea = [&](const TXLSComment& ANote) {
    return ANote.Col() >= AArea.Col1 && ANote.Col() <= AArea.Col2 && ANote.Row() >= AArea.Row1 &&
           ANote.Row() <= AArea.Row2;
  };
  // Notes inside the area are spared even on a landing cell, as they move away themselves. With an
  // area in columns 0..1 shifted by 1, the note at 0 lands on 1, the one at 1 goes to 2, and a
  // note from outside at 2 is deleted.
  std::vector<std::pair<int32_t, int32_t>> landing;
  for (int32_t i = 0; i < Count(); ++i) {
    const TXLSComment& note = *Items(i);
    if (inArea(note)) landing.emplace_back(note.Col() + ADeltaCol, note.Row() + ADeltaRow);
  }
  if (landing.empty()) return;
  std::sort(landing.begin(), landing.end());
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TXLSComment& note = *Items(i);
    if (!inArea(note) && std::binary_search(landing.begin(), landing.end(), std::pair{note.Col(), note.Row()}))
      Delete(i);
  }
  std::vector<TXLSComment*> moved;
  for (int32_t i = 0; i < Count(); ++i)
    if (inArea(*Items(i))) moved.push_back(Items(i));
  for (TXLSComment* note : moved) {
    note->SetCol(note->Col() + ADeltaCol);
    note->SetRow(note->Row() + ADeltaRow);
  }
}

void TXLSComments::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  int32_t i = 0;
  while (i < Count()) {
    const TXc12Comment* c = FXc12Comments->Items(i);
    // After a deletion the next note slides into index i, so i advances only when the note stays.
    if (c->Col() >= ACol1 && c->Col() <= ACol2 && c->Row() >= ARow1 && c->Row() <= ARow2) Delete(i);
    else ++i;
  }
}

// Searches the model's list directly, so the answer is right even while the wrappers are out of
// step. The first match wins, and -1 means none.
int32_t TXLSComments::FindIndex(int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < FXc12Comments->Count(); ++i) {
    const TXc12Comment* c = FXc12Comments->Items(i);
    if (c->Col() == ACol && c->Row() == ARow) return i;
  }
  return -1;
}

TXLSComment* TXLSComments::Find(int32_t ACol, int32_t ARow) const {
  const int32_t index = FindIndex(ACol, ARow);
  return index >= 0 ? Items(index) : nullptr;
}

// Add reads this font when it builds a note, so notes already made keep theirs.
void TXLSComments::Font(const std::u16string& AName, int32_t ASize, bool ABold, bool AItalic) {
  if (!FFont) FFont = std::make_unique<TXLSCommentFont>();
  *FFont = {AName, ASize, ABold, AItalic};
}

void TXLSComments::HeadingFont(const std::u16string& AName, int32_t ASize, bool ABold, bool AItalic) {
  if (!FHeadingFont) FHeadingFont = std::make_unique<TXLSCommentFont>();
  *FHeadingFont = {AName, ASize, ABold, AItalic};
}

// The author heading is part of the answer. An empty string means no note or a note without text.
std::u16string TXLSComments::AsPlainText(int32_t ACol, int32_t ARow) const {
  const int32_t index = FindIndex(ACol, ARow);
  return index >= 0 ? FXc12Comments->Items(index)->Text() : std::u16string();
}

void TXLSComments::SetAsPlainText(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  Add(ACol, ARow, AValue);
}

void TXLSComments::SetAsSimpleTags(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  // The tags are read before anything changes, so that a malformed tag
  // leaves the cell's note as it was.
  TXLSFontRunBuilder builder(FManager);
  std::u16string heading;
  if (!FAuthor.empty()) {
    // A "<" of the author's name is literal text, not a tag.
    heading = u"<b>";
    for (char16_t c : FAuthor) heading += c == u'<' ? std::u16string(u"<>") : std::u16string(1, c);
    heading += std::u16string(u":") + kCR + u"</b>";
  }
  // If reading the tags throws, the fonts of the runs built so far are released again.
  auto freeFonts = OnScopeFailure([&] { FStyleSheet->XFEditor().FreeFonts(builder.FontRuns()); });
  // The heading is read together with the value, so the run positions already allow for it.
  builder.FromSimpleTags(heading + AValue);
  freeFonts.Dismiss();
  TXLSComment* result = NewNote(ACol, ARow);
  // The text the runs index: the tags taken out of the value too.
  result->SetPlainText(builder.Text());
  // Has to follow SetPlainText, which clears the font runs.
  result->Xc12Comment()->AssignFontRuns(builder.FontRuns());
  // The comment now counts its own use of each font; the builder's go.
  FStyleSheet->XFEditor().FreeFonts(builder.FontRuns());
}

}  // namespace xls
