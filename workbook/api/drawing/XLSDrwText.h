#pragma once
// The text of a drawn shape (a:txBody) as paragraphs, runs and fonts. The
// wrappers stand over the body's elements, which they do not own; each
// wrapper list is made over the elements as they are when it is made, and
// changes through the wrappers keep both in step. A line break reads as a
// carriage return (13); a body's paragraphs are joined by one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gen/workbook/drawingml/XpgDrawingEnums.h"

namespace xls {

class TXPGBase;
class TXPGDocBase;

namespace drawingml {
class TCT_TextBody;
class TCT_TextCharacterProperties;
class TCT_TextParagraph;
}  // namespace drawingml

enum TXLSDrwTextAlign : uint8_t {
  xdtaLeft,
  xdtaCentre,
  xdtaRight,
  xdtaJustify,
  xdtaJustifyLow,
  xdtaDistributed
};

class TXLSDrwTextBody;
class TXLSDrwTextPara;

// Character properties: over a run's (not owned), or new ones owned by the
// font.
class TXLSDrwTextFont {
public:
  // AProps nullptr: the font makes and owns its properties in AOwner's
  // document.
  TXLSDrwTextFont(drawingml::TCT_TextCharacterProperties* AProps, TXPGDocBase* AOwner = nullptr);
  ~TXLSDrwTextFont();
  TXLSDrwTextFont(const TXLSDrwTextFont&) = delete;
  TXLSDrwTextFont& operator=(const TXLSDrwTextFont&) = delete;

  drawingml::TCT_TextCharacterProperties* Props() const { return FProps; }
  // The latin typeface; empty without one.
  std::u16string Name() const;
  void SetName(const std::u16string& AValue);
  // Points (the element keeps 100ths).
  double Size() const;
  void SetSize(double AValue);
  bool Bold() const;
  void SetBold(bool AValue);
  bool Italic() const;
  void SetItalic(bool AValue);
  drawingml::TST_TextUnderlineType Underline() const;
  void SetUnderline(drawingml::TST_TextUnderlineType AValue);
  // A platform colour (blue in the high byte): the value last written, else
  // the properties' solid sRGB fill, else 0. Writing gives the properties
  // that solid fill.
  uint32_t Color() const;
  void SetColor(uint32_t AValue);
  // The properties hold any value.
  bool Assigned() const;

private:
  drawingml::TCT_TextCharacterProperties* FProps;
  std::unique_ptr<drawingml::TCT_TextCharacterProperties> FOwnedProps;
  uint32_t FColor = 0;
  bool FColorSet = false;
};

// A run, a line break or a field of a paragraph.
class TXLSDrwTextRun {
public:
  TXLSDrwTextRun(drawingml::TCT_TextParagraph* AParagraph, TXPGBase* ARun);

  TXPGBase* Run() const { return FRun; }
  // nullptr for a field without run properties.
  TXLSDrwTextFont* Font() const { return FFont.get(); }
  bool IsLineBreak() const;
  // A run's text, a carriage return for a break, empty for a field.
  std::u16string Text() const;
  // A value starting with a carriage return makes the item a line break;
  // any other makes it a run holding the value.
  void SetText(const std::u16string& AValue);
  // Makes the run properties and Font when absent.
  TXLSDrwTextFont* AddFont();

private:
  int32_t Index() const;
  void WrapFont();

  drawingml::TCT_TextParagraph* FParagraph;
  TXPGBase* FRun;
  std::unique_ptr<TXLSDrwTextFont> FFont;
};

class TXLSDrwTextRuns {
public:
  TXLSDrwTextRuns(TXLSDrwTextPara* AParent, drawingml::TCT_TextParagraph* AParagraph);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSDrwTextRun* Items(int32_t AIndex) const;
  TXLSDrwTextRun* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new last run holding AText, with the font of the body's LastFont
  // (as it was before the run was added) when there is one.
  TXLSDrwTextRun* AddText(const std::u16string& AText);
  // A new last line break with the run properties of ARun (nullptr: none).
  TXLSDrwTextRun* AddLineBreak(const TXLSDrwTextRun* ARun);
  void Clear();
  // Removes the item and its element; EListError outside the list.
  void Delete(int32_t AIndex);

private:
  TXLSDrwTextPara* FParent;
  drawingml::TCT_TextParagraph* FParagraph;
  std::vector<std::unique_ptr<TXLSDrwTextRun>> FItems;
};

class TXLSDrwTextPara {
public:
  TXLSDrwTextPara(TXLSDrwTextBody* ABody, drawingml::TCT_TextParagraph* AParagraph);

  drawingml::TCT_TextParagraph* Para() const { return FPara; }
  TXLSDrwTextBody* Body() const { return FBody; }
  TXLSDrwTextRuns& Runs() const { return *FRuns; }
  // The texts of the runs joined.
  std::u16string PlainText() const;
  // Clear, then AddText of the value.
  void SetPlainText(const std::u16string& AValue);
  // xdtaLeft without paragraph properties.
  TXLSDrwTextAlign Align() const;
  void SetAlign(TXLSDrwTextAlign AValue);
  // Empties the paragraph and the run list.
  void Clear();
  TXLSDrwTextRun* AddText(const std::u16string& AText) { return FRuns->AddText(AText); }
  // A line break after the last run, with its font.
  TXLSDrwTextRun* AddLineBreak();

private:
  TXLSDrwTextBody* FBody;
  drawingml::TCT_TextParagraph* FPara;
  std::unique_ptr<TXLSDrwTextRuns> FRuns;
};

class TXLSDrwTextParas {
public:
  TXLSDrwTextParas(TXLSDrwTextBody* AParent, drawingml::TCT_TextBody* ABody);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSDrwTextPara* Items(int32_t AIndex) const;
  TXLSDrwTextPara* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new last paragraph.
  TXLSDrwTextPara* Add();
  void Clear();
  // The font of the last run (all paragraphs in order) that has one; else
  // the body's default font when it holds a value; else nullptr.
  TXLSDrwTextFont* LastFont() const;

private:
  TXLSDrwTextBody* FParent;
  drawingml::TCT_TextBody* FBody;
  std::vector<std::unique_ptr<TXLSDrwTextPara>> FItems;
};

class TXLSDrwTextBody {
public:
  explicit TXLSDrwTextBody(drawingml::TCT_TextBody* ABody);
  ~TXLSDrwTextBody();
  TXLSDrwTextBody(const TXLSDrwTextBody&) = delete;
  TXLSDrwTextBody& operator=(const TXLSDrwTextBody&) = delete;

  drawingml::TCT_TextBody* Body() const { return FBody; }
  TXLSDrwTextParas& Paras() const { return *FParas; }
  TXLSDrwTextFont& DefaultFont() const { return *FDefaultFont; }
  // Each paragraph's text, joined by carriage returns; empty without
  // paragraphs. Writing leaves one paragraph whose one run holds the whole
  // value.
  std::u16string PlainText() const;
  void SetPlainText(const std::u16string& AValue);

private:
  drawingml::TCT_TextBody* FBody;
  std::unique_ptr<TXLSDrwTextParas> FParas;
  std::unique_ptr<TXLSDrwTextFont> FDefaultFont;
};

}  // namespace xls
