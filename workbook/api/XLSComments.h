#pragma once
// The cell comments (notes) of a sheet as the API shows them: a list of
// wrappers over the sheet's data-model comment list, with lookup by cell, a
// default author, the fonts of a new note's author heading and body, and
// the text a new note gets. The wrapper at index i always stands for the
// data-model comment at index i; when something else changed the data
// list (a reader, a cleared sheet), the wrappers are made again for it.
//
// A new note's text separates the author heading from the body by a
// carriage return (code 13): "Ann:\rCheck".
//
// Every change made through this API marks the comment changed (a comment
// made again because the data list changed under the API counts as
// changed too), so that a writer that keeps notes as it read them can tell
// an untouched note from an edited one. SourceId is free for such a writer
// to remember which note of the file a comment came from.
//
// The notes are an object on their sheet's grid (TSheetObject, registered by
// the sheet that owns them): a note goes with its cell when lines are
// inserted or deleted (a note on a deleted line goes), when cells are moved
// with their values or notes, and when a block is deleted with its notes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/SheetObjectList.h"

namespace xls {

class TXc12Comment;
class TXc12Comments;
class TXc12DataStyleSheet;
class TXc12Font;
class TXc12Manager;
class TXLSComments;

// A font of new notes: name, point size, bold, italic.
struct TXLSCommentFont {
  std::u16string Name;
  int32_t Size = 0;
  bool Bold = false;
  bool Italic = false;
};

class TXLSComment {
public:
  TXLSComment(TXc12Comment* AXc12Comment, TXLSComments* AOwner) : FOwner(AOwner), FXc12Comment(AXc12Comment) {}
  TXLSComment(const TXLSComment&) = delete;
  TXLSComment& operator=(const TXLSComment&) = delete;

  // Zero-based; the data model remembers the first position ever set, by
  // which it moves a note shape kept from the file.
  int32_t Col() const;
  void SetCol(int32_t AValue);
  int32_t Row() const;
  void SetRow(int32_t AValue);
  // The author's name; empty without an author. Setting finds the name in
  // the sheet's author list (ASCII letter case ignored) or adds it.
  std::u16string Author() const;
  void SetAuthor(const std::u16string& AValue);
  // Setting drops the font runs and the phonetic runs.
  const std::u16string& PlainText() const;
  void SetPlainText(const std::u16string& AValue);
  // The text after the heading "Author:" when it begins with that heading
  // (the carriage return after it stays), else the whole text.
  std::u16string PlainTextNoAuthor() const;
  bool Visible() const { return true; }
  // Kept for callers; it has no effect.
  bool AutoVisible() const { return FAutoVisible; }
  void SetAutoVisible(bool AValue) { FAutoVisible = AValue; }

  TXc12Comment* Xc12Comment() const { return FXc12Comment; }
  TXLSComments* Owner() const { return FOwner; }

  // Set by every change through the API (and on a new comment); cleared
  // only by SetChanged(false).
  bool Changed() const { return FChanged; }
  void SetChanged(bool AValue) { FChanged = AValue; }
  // -1 unless a writer set it; copies and new comments start at -1.
  int32_t SourceId() const { return FSourceId; }
  void SetSourceId(int32_t AValue) { FSourceId = AValue; }

private:
  TXLSComments* FOwner;
  TXc12Comment* FXc12Comment;
  bool FAutoVisible = false;
  bool FChanged = true;
  int32_t FSourceId = -1;
};

class TXLSComments : public TSheetObject {
public:
  // One wrapper for each comment already in AXc12Comments, in list order.
  TXLSComments(TXc12Manager* AManager, TXc12Comments* AXc12Comments);
  ~TXLSComments() override;
  TXLSComments(const TXLSComments&) = delete;
  TXLSComments& operator=(const TXLSComments&) = delete;

  void FollowEdit(const TSheetEdit& AEdit) override;

  int32_t Count() const;
  // EListError outside 0..Count - 1.
  TXLSComment* Items(int32_t AIndex) const;
  TXLSComment* operator[](int32_t AIndex) const { return Items(AIndex); }

  // A new empty comment, appended.
  TXLSComment* Add();
  // The note of the cell (replacing one it had; the new one is last) by
  // the default author, with the default note shape, the box anchored from
  // column 1, row 1 to column 4, row 6, and two font runs: the heading in
  // the heading font (Tahoma 8 bold unless set) and the body in the body
  // font (Tahoma 8 unless set). Without a default author the text is AText
  // alone with one run.
  TXLSComment* Add(int32_t ACol, int32_t ARow, const std::u16string& AText);
  // AAuthor becomes the default author, then as above.
  TXLSComment* Add(int32_t ACol, int32_t ARow, const std::u16string& AAuthor, const std::u16string& AText);
  // Appends a copy of every comment of AComments; existing comments stay.
  void Assign(const TXLSComments& AComments);
  // Appends a copy of a data-model comment of any sheet or workbook. Its
  // note shape takes an id of this list, so that two shapes of one sheet
  // never share an id.
  TXLSComment* AddCopy(const TXc12Comment& ASource);
  void Clear();
  // Column widths do not move notes; kept for the column list's event.
  void ColWidthChanged(int32_t /*ACol1*/, int32_t /*ACol2*/) {}
  // EListError outside 0..Count - 1, nothing changed.
  void Delete(int32_t AIndex);
  // The comment of the cell, if any.
  void Delete(int32_t ACol, int32_t ARow);
  // Every comment whose cell lies in the area, bounds included.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The first comment of the cell in list order; nullptr or -1 when none.
  TXLSComment* Find(int32_t ACol, int32_t ARow) const;
  int32_t FindIndex(int32_t ACol, int32_t ARow) const;

  // The body and heading fonts of new notes; absent (nullptr) until set.
  void Font(const std::u16string& AName, int32_t ASize, bool ABold, bool AItalic);
  void HeadingFont(const std::u16string& AName, int32_t ASize, bool ABold, bool AItalic);
  const TXLSCommentFont* Font() const { return FFont.get(); }
  const TXLSCommentFont* HeadingFont() const { return FHeadingFont.get(); }
  void ClearFont() { FFont.reset(); }
  void ClearHeadingFont() { FHeadingFont.reset(); }

  const std::u16string& DefaultAuthor() const { return FAuthor; }
  void SetDefaultAuthor(std::u16string AValue) { FAuthor = std::move(AValue); }

  // The plain text of the cell's note, or empty; setting adds a note as
  // Add(ACol, ARow, AValue).
  std::u16string AsPlainText(int32_t ACol, int32_t ARow) const;
  void SetAsPlainText(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  // Reading gives nothing; setting adds a note (replacing one the cell had)
  // whose text and font runs come from text with simple tags, the heading
  // "Author:" in bold before it when there is a default author. A
  // malformed tag is error 6005.
  std::u16string AsSimpleTags(int32_t /*ACol*/, int32_t /*ARow*/) const { return {}; }
  void SetAsSimpleTags(int32_t ACol, int32_t ARow, const std::u16string& AValue);

  TXc12Comments* Xc12Comments() const { return FXc12Comments; }
  TXc12Manager* Manager() const { return FManager; }

private:
  // Makes the wrappers match the data list again when it changed under
  // the API; wrappers of comments still there are kept.
  void Sync() const;
  // Steps shared by the note-making operations: the cell's old note gone,
  // a new one with the default shape, cell and author.
  TXLSComment* NewNote(int32_t ACol, int32_t ARow);
  // The notes of the area moved by (ADeltaCol, ADeltaRow) with their cells.
  void MoveBlock(const TXLSCellArea& AArea, int32_t ADeltaCol, int32_t ADeltaRow);

  TXc12Manager* FManager;
  TXc12DataStyleSheet* FStyleSheet;
  TXc12Comments* FXc12Comments;
  std::u16string FAuthor;
  mutable std::vector<std::unique_ptr<TXLSComment>> FItems;
  std::unique_ptr<TXLSCommentFont> FHeadingFont;
  std::unique_ptr<TXLSCommentFont> FFont;
};

}  // namespace xls
