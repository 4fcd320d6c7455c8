#pragma once
// The one place where cell formats change. To give a cell another font size,
// say, a caller opens an edit on the cell's format, sets what it wants and
// closes the edit; the editor answers a format that already has exactly that
// formatting, or a new one built from the old format with the changed parts.
// Parts are likewise shared and found by value. The editor also keeps the
// use counts of formats and fonts and compacts unused items now and then.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXc12DataStyleSheet;

// A run of rich text: the font applies from character Index (0-based) on.
struct TXc12FontRun {
  int32_t Index = 0;
  TXc12Font* Font = nullptr;
};
using TXc12DynFontRunArray = std::vector<TXc12FontRun>;

class TXc12XFEditor {
public:
  // How many counted edits pass between two compactions.
  static constexpr int32_t kCompactInterval = 25;

  explicit TXc12XFEditor(TXc12DataStyleSheet* AStyleSheet);
  ~TXc12XFEditor();
  TXc12XFEditor(const TXc12XFEditor&) = delete;
  TXc12XFEditor& operator=(const TXc12XFEditor&) = delete;

  // Opens an edit of AXF (nullptr: the default format). An edit of a given
  // format counts towards compaction; AXF itself is kept.
  void BeginEdit(TXc12XF* AXF);
  // Closes the edit and answers the format to use. No use count changes: the
  // caller counts the answer with UseStyle and releases the old format.
  TXc12XF* EndEdit();

  // One more use of a cell format and of its four parts. An index outside
  // the list or at an empty slot raises EListError.
  void UseStyle(int32_t AIndex);
  void UseStyle(TXc12XF* AXF) { CountStyle(AXF, 1); }
  // The same for a style format.
  void UseStyleStyle(int32_t AIndex);
  // UseStyle on the default format, which it answers.
  TXc12XF* UseDefault();
  // One use less of the format and its four parts.
  void FreeStyle(int32_t AIndex);
  void FreeStyle(TXc12XF* AXF) { CountStyle(AXF, -1); }
  void DecStyle(int32_t AIndex);

  void UseFont(TXc12Font* AFont);
  // One use of the font of every run; runs without a font are skipped.
  void UseFonts(const TXc12DynFontRunArray& AFonts);
  // The first font of the list equal to AFont, else the default font; the
  // answer's use is counted either way, so that freeing the run later
  // releases exactly what was counted.
  TXc12Font* UseRequiredFont(const TXc12Font& AFont);
  // One use less. A font whose count becomes 0 is deleted from the list at
  // once unless it is locked, a cell or style format still refers to it, or
  // a locked font follows it (that one would move).
  void FreeFont(TXc12Font* AFont);
  void FreeFonts(const TXc12DynFontRunArray& AFonts);
  void FreeFonts(const TXc12FontRun* AFonts, int32_t ACount);

  // Counts one edit; every kCompactInterval-th call removes unused formats
  // and parts (see the source for the rules).
  void CompactStyles();
  int32_t CompactCount() const { return FCompactCount; }
  void SetCompactCount(int32_t AValue) { FCompactCount = AValue; }
  // Locks every number format, font, fill and border present.
  void LockAll();
  // Forgets the open edit (the style sheet's lists were cleared).
  void Reset();

  // Setters of the open edit. Each records whether it changed its part; a
  // value equal to the current one changes nothing.
  void SetFontName(const std::u16string& AValue);  // compared without regard to case
  void SetFontCharset(int32_t AValue);
  void SetFontFamily(int32_t AValue);
  void SetFontColorRGB(uint32_t AValue);
  void SetFontSize(double AValue);  // not a finite number: EXLSException
  void SetFontStyle(TXc12FontStyles AValue);
  void SetFontSubSuperScript(TXc12SubSuperscript AValue);
  void SetFontUnderline(TXc12Underline AValue);
  // The first change of the fill makes it a solid pattern fill before the
  // value is stored.
  void SetFillColor(const TXc12Color& AValue);
  void SetFillBgColor(const TXc12Color& AValue);
  void SetFillColorRGB(uint32_t AValue);
  void SetFillBgColorRGB(uint32_t AValue);
  void SetFillPattern(TXc12FillPattern AValue);
  // A code that is empty after trimming spaces is ignored.
  void SetNumberFormat(const std::u16string& AValue);
  void SetBorderLeftColor(const TXc12Color& AValue) { SetLineColor(FCmpBorder->Left(), AValue); }
  void SetBorderLeftColorRGB(uint32_t AValue) { SetLineColorRGB(FCmpBorder->Left(), AValue); }
  void SetBorderLeftStyle(TXc12CellBorderStyle AValue) { SetLineStyle(FCmpBorder->Left(), AValue); }
  void SetBorderTopColor(const TXc12Color& AValue) { SetLineColor(FCmpBorder->Top(), AValue); }
  void SetBorderTopColorRGB(uint32_t AValue) { SetLineColorRGB(FCmpBorder->Top(), AValue); }
  void SetBorderTopStyle(TXc12CellBorderStyle AValue) { SetLineStyle(FCmpBorder->Top(), AValue); }
  void SetBorderRightColor(const TXc12Color& AValue) { SetLineColor(FCmpBorder->Right(), AValue); }
  void SetBorderRightColorRGB(uint32_t AValue) { SetLineColorRGB(FCmpBorder->Right(), AValue); }
  void SetBorderRightStyle(TXc12CellBorderStyle AValue) { SetLineStyle(FCmpBorder->Right(), AValue); }
  void SetBorderBottomColor(const TXc12Color& AValue) { SetLineColor(FCmpBorder->Bottom(), AValue); }
  void SetBorderBottomColorRGB(uint32_t AValue) { SetLineColorRGB(FCmpBorder->Bottom(), AValue); }
  void SetBorderBottomStyle(TXc12CellBorderStyle AValue) { SetLineStyle(FCmpBorder->Bottom(), AValue); }
  void SetBorderDiagColor(const TXc12Color& AValue) { SetLineColor(FCmpBorder->Diagonal(), AValue); }
  void SetBorderDiagColorRGB(uint32_t AValue) { SetLineColorRGB(FCmpBorder->Diagonal(), AValue); }
  void SetBorderDiagStyle(TXc12CellBorderStyle AValue) { SetLineStyle(FCmpBorder->Diagonal(), AValue); }
  void SetProtectionLocked(bool AValue) { SetProtection(cpLocked, AValue); }
  void SetProtectionHidden(bool AValue) { SetProtection(cpHidden, AValue); }
  void SetAlignHoriz(TXc12HorizAlignment AValue);
  void SetAlignVert(TXc12VertAlignment AValue);
  void SetAlignRotation(int32_t AValue);
  void SetAlignOptions(TXc12AlignmentOptions AValue);
  void SetAlignIndent(int32_t AValue);
  void SetAlignRelIndent(int32_t AValue);
  void SetAlignReadingOrder(TXc12ReadOrder AValue);

private:
  static void Mark(bool& AFlag, bool ADiffers) {
    if (!AFlag && ADiffers) AFlag = true;
  }
  void FillChange(bool ADiffers);
  void SetLineColor(TXc12BorderPr& ALine, const TXc12Color& AValue);
  void SetLineColorRGB(TXc12BorderPr& ALine, uint32_t AValue);
  void SetLineStyle(TXc12BorderPr& ALine, TXc12CellBorderStyle AValue);
  void SetProtection(TXc12CellProtection AItem, bool AValue);
  TXc12XF* CellXF(int32_t AIndex) const;
  TXc12XF* StyleXF(int32_t AIndex) const;
  // Once per cell stored or freed, in line: the five counts by hand,
  // without a list of them to walk.
  static void CountStyle(TXc12XF* AXF, int32_t ADelta) {
    if (AXF == nullptr) return;
    const auto count = [ADelta](TXLSStyleObject* AItem) {
      if (AItem == nullptr) return;
      if (ADelta > 0)
        AItem->IncRefCount();
      else
        AItem->DecRefCount();
    };
    count(AXF);
    count(AXF->NumFmt());
    count(AXF->Font());
    count(AXF->Fill());
    count(AXF->Border());
  }
  bool FontReferenced(const TXc12Font* AFont) const;

  TXc12DataStyleSheet* FStyles;
  std::unique_ptr<TXc12XF> FScratchXF;
  std::unique_ptr<TXc12NumberFormat> FScratchNumFmt;
  std::unique_ptr<TXc12Font> FScratchFont;
  std::unique_ptr<TXc12Fill> FScratchFill;
  std::unique_ptr<TXc12Border> FScratchBorder;
  TXc12XF* FOrigXF = nullptr;
  TXc12XF* FCmpXF;
  TXc12NumberFormat* FCmpNumFmt;
  TXc12Font* FCmpFont;
  TXc12Fill* FCmpFill;
  TXc12Border* FCmpBorder;
  bool FProtectChanged = false;
  bool FAlignChanged = false;
  bool FNumFmtChanged = false;
  bool FFontChanged = false;
  bool FFillChanged = false;
  bool FBorderChanged = false;
  int32_t FCompactCount = 0;
};

}  // namespace xls
