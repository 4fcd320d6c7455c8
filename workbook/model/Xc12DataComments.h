#pragma once
// The cell comments (notes) of a sheet with their authors and their legacy
// VML note shapes. A comment's rich-text runs refer to fonts of the
// workbook's style sheet and hold one use of each; freeing the comment
// releases them. A comment remembers where it was first placed, so that a
// VML shape kept from the file follows the comment when it moves.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12DataList.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

class TXc12DataStyleSheet;
class TXc12Comments;

struct TXc12PhoneticRun {
  int32_t Sb = 0;
  int32_t Eb = 0;
  std::u16string Text;
};

class TXc12Author : public TXLSStyleObject {
public:
  using TXLSStyleObject::TXLSStyleObject;

  XC12_PROPERTY_STR(Name)
  void Assign(const TXc12Author& AItem) { FName = AItem.FName; }
  // The author itself (authors are shared, never copied).
  TXc12Author* Copy() { return this; }
  // Every author hashes alike; equality is by name, ASCII letter case ignored.
  void CalcHash() override;
  bool Equal(const TXLSStyleObject& AItem) const override;

private:
  std::u16string FName;
};

class TXc12Authors : public TXLSStyleObjectListOf<TXc12Author> {
public:
  TXc12Authors() : TXLSStyleObjectListOf<TXc12Author>(256) {}
  using TXLSStyleObjectListOf<TXc12Author>::Add;
  TXc12Author* Add(std::u16string AName);
  // The first author whose name equals AName, ASCII letter case ignored, or nullptr.
  TXc12Author* Find(std::u16string_view AName) const;
  // The list has no default authors.
  void SetIsDefault() override {}
};

class TXc12Comment : public TXc12Data {
public:
  explicit TXc12Comment(TXc12Comments& AOwner);
  // Releases the fonts of the runs.
  ~TXc12Comment() override;
  TXc12Comment(const TXc12Comment&) = delete;
  TXc12Comment& operator=(const TXc12Comment&) = delete;

  // Copies cell, first position, text, runs (each font found or added in
  // this comment's style sheet, one use counted), phonetic runs, author (the
  // author of this comment's list when the source belongs to another list),
  // GUID, a copy of the VML shape, author id, anchor and colour.
  void Assign(const TXc12Comment& AComment);

  // Lengthens the runs by one and answers the new last run. The caller fills
  // it in; the font it sets must carry one use counted for this comment
  // (TXc12XFEditor::UseFont), which the comment releases when freed.
  TXc12FontRun& AddFontRun();
  // Replaces the runs by a copy of ARuns (fonts as they are), counting one
  // use of each font and releasing those of the old runs.
  void AssignFontRuns(const TXc12DynFontRunArray& ARuns);
  // Empties the font runs (releasing their fonts) and the phonetic runs.
  void ClearFontRuns();
  int32_t Count() const { return static_cast<int32_t>(FFontRuns.size()); }
  // A copy of the run; EListError outside 0..Count - 1.
  TXc12FontRun Items(int32_t AIndex) const;
  const TXc12DynFontRunArray& FontRuns() const { return FFontRuns; }
  std::vector<TXc12PhoneticRun>& PhoneticRuns() { return FPhoneticRuns; }
  const std::vector<TXc12PhoneticRun>& PhoneticRuns() const { return FPhoneticRuns; }

  // Replaces the VML shape by a new default note shape whose id carries the
  // next shape number of the comment list.
  void SetDefault();
  // Writes the cell into the shape's client data and moves its anchor by
  // the distance the comment has moved since it was first placed.
  void UpdateVML();

  TXc12Comments* Owner() const { return FOwner; }
  int32_t Col() const { return FCol; }
  // Also the first position while none is set.
  void SetCol(int32_t AValue);
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue);
  // The first column and row ever set; -1 until then.
  int32_t OrigCol() const { return FOrigCol; }
  int32_t OrigRow() const { return FOrigRow; }
  // The one-cell area of the comment.
  TXLSCellArea Ref() const { return CellAreaOfCell(FCol, FRow); }
  XC12_PROPERTY_STR(Text)
  // An author of the list's author list (not owned), or nullptr.
  TXc12Author* Author() const { return FAuthor; }
  void SetAuthor(TXc12Author* AValue);
  // The author's number, held while a reader resolves authors; setting it
  // forgets the author object.
  int32_t TempAuthorId() const { return FTempAuthorId; }
  void SetTempAuthorId(int32_t AValue);
  XC12_PROPERTY_STR(GUID)
  // The note's VML shape (owned), or nullptr.
  TXpgDOMNode* VML() const { return FVML.get(); }
  // The node becomes the comment's (a node that names a parent is copied).
  void SetVML(std::unique_ptr<TXpgDOMNode> AValue);
  XC12_PROPERTY(int32_t, AuthorId)
  XC12_PROPERTY(int32_t, Col1)
  XC12_PROPERTY(int32_t, Col1Offs)
  XC12_PROPERTY(int32_t, Row1)
  XC12_PROPERTY(int32_t, Row1Offs)
  XC12_PROPERTY(int32_t, Col2)
  XC12_PROPERTY(int32_t, Col2Offs)
  XC12_PROPERTY(int32_t, Row2)
  XC12_PROPERTY(int32_t, Row2Offs)
  XC12_PROPERTY(uint32_t, Color)

private:
  void ReleaseFontRuns();

  TXc12Comments* FOwner;
  TXc12DataStyleSheet* FStyles;
  int32_t FCol = 0;
  int32_t FRow = 0;
  int32_t FOrigCol = -1;
  int32_t FOrigRow = -1;
  std::u16string FText;
  TXc12DynFontRunArray FFontRuns;
  std::vector<TXc12PhoneticRun> FPhoneticRuns;
  TXc12Author* FAuthor = nullptr;
  int32_t FTempAuthorId = -1;
  std::u16string FGUID;
  std::unique_ptr<TXpgDOMNode> FVML;
  int32_t FAuthorId = 0;
  int32_t FCol1 = 0, FCol1Offs = 0, FRow1 = 0, FRow1Offs = 0;
  int32_t FCol2 = 0, FCol2Offs = 0, FRow2 = 0, FRow2Offs = 0;
  uint32_t FColor = 0xFFFFE1;
};

class TXc12Comments : public TXc12ObjectList<TXc12Comment> {
public:
  // AStyleSheet owns the fonts of the runs (nullptr: runs are not counted).
  explicit TXc12Comments(TXc12DataStyleSheet* AStyleSheet) : FStyles(AStyleSheet) {}
  ~TXc12Comments() override;

  // A new comment owned by the list, appended.
  TXc12Comment* Add() { return Append(std::make_unique<TXc12Comment>(*this)); }
  // The first comment of the cell, or nullptr.
  TXc12Comment* Find(int32_t ACol, int32_t ARow) const;
  // Appends a copy of every comment of AComments and a new author for every
  // author of its list; the copies refer to those new authors.
  void Assign(const TXc12Comments& AComments);
  // Frees the comments and empties the author list.
  void Clear();
  XC12_MEMBER(TXc12Authors, Authors)
  TXc12DataStyleSheet* StyleSheet() const { return FStyles; }
  // The number of the next default note shape of this list (1, 2, ...).
  // Shape ids must differ within a sheet's VML part, which holds the
  // shapes of one comment list.
  int32_t NextShapeId() { return ++FShapeCount; }

private:
  TXc12DataStyleSheet* FStyles;
  TXc12Authors FAuthors;
  int32_t FShapeCount = 0;
};

}  // namespace xls
