#pragma once
// Resolved formats of the rich-text document: the font of a run and the
// format of a paragraph once the property sets (master, style, own set) have
// been applied in turn; used when writing or painting a document. Also a
// small list of integers with a comma-separated text form.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/richtext/RTDocBorders.h"
#include "workbook/richtext/RTDocProps.h"

namespace xls {

class TRTDocStyle;

class TRTDocFontData {
public:
  TRTDocFontData() { Clear(); }
  virtual ~TRTDocFontData() = default;

  // Name "Times New Roman", size 12, everything else zero, false or null.
  void Clear();
  // Leaves the data unchanged.
  void Assign(const TRTDocFontData& AFont);

  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& AValue) { FName = AValue; }
  double Size() const { return FSize; }
  void SetSize(double AValue) { FSize = AValue; }
  int32_t Rotation() const { return FRotation; }
  void SetRotation(int32_t AValue) { FRotation = AValue; }
  bool Bold() const { return FBold; }
  void SetBold(bool AValue) { FBold = AValue; }
  bool Italic() const { return FItalic; }
  void SetItalic(bool AValue) { FItalic = AValue; }
  TRTDocChpUnderline Underline() const { return FUnderline; }
  void SetUnderline(TRTDocChpUnderline AValue) { FUnderline = AValue; }
  uint32_t ULColor() const { return FULColor; }
  void SetULColor(uint32_t AValue) { FULColor = AValue; }
  double ULPos() const { return FULPos; }
  void SetULPos(double AValue) { FULPos = AValue; }
  double ULSize() const { return FULSize; }
  void SetULSize(double AValue) { FULSize = AValue; }
  uint8_t CharSet() const { return FCharSet; }
  void SetCharSet(uint8_t AValue) { FCharSet = AValue; }
  bool StrikeOut() const { return FStrikeOut; }
  void SetStrikeOut(bool AValue) { FStrikeOut = AValue; }
  double SubSuperOffs() const { return FSubSuperOffs; }
  void SetSubSuperOffs(double AValue) { FSubSuperOffs = AValue; }
  bool Superscript() const { return FSuperscript; }
  void SetSuperscript(bool AValue) { FSuperscript = AValue; }
  TRTDocChpSubSuperscript SubSuperscript() const { return FSubSuperscript; }
  void SetSubSuperscript(TRTDocChpSubSuperscript AValue) { FSubSuperscript = AValue; }
  uint32_t Color() const { return FColor; }
  void SetColor(uint32_t AValue) { FColor = AValue; }
  uint32_t FillColor() const { return FFillColor; }
  void SetFillColor(uint32_t AValue) { FFillColor = AValue; }
  TRTDocDocPropBorder* Border() const { return FBorder; }
  void SetBorder(TRTDocDocPropBorder* AValue) { FBorder = AValue; }

protected:
  std::u16string FName;
  double FSize = 0;
  int32_t FRotation = 0;
  bool FBold = false;
  bool FItalic = false;
  TRTDocChpUnderline FUnderline = axcuNone;
  uint32_t FULColor = 0;
  double FULPos = 0;
  double FULSize = 0;
  uint8_t FCharSet = 0;
  bool FStrikeOut = false;
  double FSubSuperOffs = 0;
  bool FSuperscript = false;
  TRTDocChpSubSuperscript FSubSuperscript = axcssNone;
  uint32_t FColor = 0;
  uint32_t FFillColor = 0;
  TRTDocDocPropBorder* FBorder = nullptr;
};

// Font data that can be filled from a document's character properties.
class TRTDocFontDataDoc : public TRTDocFontData {
public:
  // Applies the set's style (when it has one), then each property the set
  // itself holds, in its order; the master set is not applied (callers apply
  // it first). Sub- and superscript then scale the size to 0.65 and set the
  // offset to 0.35 of the size (downwards for subscript).
  void Apply(const TRTDocCHP& ACHP);
  // Leaves the data unchanged.
  void Apply(const TRTDocStyle* AStyle);
};

class TRTDocParaData {
public:
  TRTDocParaData();
  TRTDocParaData(const TRTDocParaData&) = delete;
  TRTDocParaData& operator=(const TRTDocParaData&) = delete;

  // Applies the set's style (with its based-on chain, oldest first), then
  // each property the set itself holds; borders are referenced, not copied.
  // A colour of "no colour" ends as white.
  void Apply(const TRTDocPAP& APAP);
  // Applies the based-on chain of the style, then (for a paragraph style)
  // its own properties.
  void Apply(const TRTDocStyle* AStyle);
  // Leaves the data unchanged.
  void Reset(const TRTDocPAP* APAP);
  // False.
  bool HasBorders() const;
  // 0.
  double MargHoriz() const;
  double MargLeft() const;
  double MargRight() const;

  TRTDocPapTextAlign Alignment() const { return FAlignment; }
  void SetAlignment(TRTDocPapTextAlign AValue) { FAlignment = AValue; }
  double IndentLeft() const { return FIndentLeft; }
  void SetIndentLeft(double AValue) { FIndentLeft = AValue; }
  double IndentRight() const { return FIndentRight; }
  void SetIndentRight(double AValue) { FIndentRight = AValue; }
  double IndentFirstLine() const { return FIndentFirstLine; }
  void SetIndentFirstLine(double AValue) { FIndentFirstLine = AValue; }
  double IndentHanging() const { return FIndentHanging; }
  void SetIndentHanging(double AValue) { FIndentHanging = AValue; }
  double LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(double AValue) { FLineSpacing = AValue; }
  double SpaceBefore() const { return FSpaceBefore; }
  void SetSpaceBefore(double AValue) { FSpaceBefore = AValue; }
  double SpaceAfter() const { return FSpaceAfter; }
  void SetSpaceAfter(double AValue) { FSpaceAfter = AValue; }
  // References to the borders of the applied sets.
  TRTDocDocPropBorders* Borders() const { return FBorders.get(); }
  uint32_t Color() const { return FColor; }
  void SetColor(uint32_t AValue) { FColor = AValue; }

private:
  void ApplyProps(const TRTDocPAP& APAP);

  TRTDocPapTextAlign FAlignment = axptaLeft;
  double FIndentLeft = 0;
  double FIndentRight = 0;
  double FIndentFirstLine = 0;
  double FIndentHanging = 0;
  double FLineSpacing = 0;
  double FSpaceBefore = 0;
  double FSpaceAfter = 0;
  std::unique_ptr<TRTDocDocPropBorders> FBorders;
  uint32_t FColor = 0;
};

// A list of 32-bit integers; its text form is the items in decimal joined
// by ",". Reading text, an empty item becomes $70000000 and an item that is
// not a number 0.
class TRTDocIntegerList {
public:
  static constexpr int32_t kEmptyItem = 0x70000000;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Add(int32_t AValue) { FItems.push_back(AValue); }
  void Assign(const TRTDocIntegerList& AList) { FItems = AList.FItems; }
  int32_t GetItems(int32_t AIndex) const;
  void SetItems(int32_t AIndex, int32_t AValue);
  // Appends AValue until the list holds ASize items.
  void SetMinSize(int32_t ASize, int32_t AValue);
  void Clear() { FItems.clear(); }
  std::u16string AsString() const;
  void SetAsString(const std::u16string& AValue);

private:
  std::vector<int32_t> FItems;
};

}  // namespace xls
