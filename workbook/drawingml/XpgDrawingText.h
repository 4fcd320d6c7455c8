#pragma once
// The hand-written operations over DrawingML text that the workbook API and
// the chart builders use to put plain text into a text body (a:txBody,
// c:rich, c:txPr) and read it back, and the font copy of run properties.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/core/XpgBase.h"

namespace xls::drawingml {

class TCT_TextBody;
class TCT_TextParagraph;
class TCT_RegularTextRun;

// a:rPr, a:defRPr, a:endParaRPr.
class TXPGTextCharacterPropertiesBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  // Takes the font of AOther (run properties too): sz, b, i, u, strike,
  // kern, cap, spc, normalizeH and baseline as they are there, unset ones
  // included, and the typeface of AOther's a:latin when it names one (an
  // a:latin here is created for it; one here stays as it is when AOther
  // names none). Language, fills, other fonts and hyperlinks stay.
  void AssignFont(const TXPGTextCharacterPropertiesBase& AOther);
};

// The text of the body: the texts of its runs and fields in document
// order, a line feed for each line break and between paragraphs. Empty
// when the body holds no paragraph.
std::u16string PlainText(const TCT_TextBody& ABody);
// Replaces the body's paragraphs by the text: one paragraph for each line
// of AText (lines end at line feeds), each with one run holding the line.
// Body properties and list style stay as they are.
void SetPlainText(TCT_TextBody& ABody, std::u16string_view AText);
// The largest run size of the body, in points: sizes of 1000 points or
// more are taken as no size. 0 when no run has a size.
double MaxFontHeight(const TCT_TextBody& ABody);

// A new last run of the paragraph holding AText.
TCT_RegularTextRun* AppendText(TCT_TextParagraph& AParagraph, std::u16string_view AText);
// The same with run properties: the size ASize in points (to the nearest
// 100th, halves to even), bold and italic when true, a single underline
// when AUnderline.
TCT_RegularTextRun* AppendText(TCT_TextParagraph& AParagraph, std::u16string_view AText, double ASize, bool ABold,
                               bool AItalic, bool AUnderline);

// Item AIndex of the paragraph's runs, breaks and fields becomes a line
// break in its place that keeps the run properties of the run or field it
// was; a break stays as it is. EListError outside the list.
void ConvertToBreak(TCT_TextParagraph& AParagraph, int32_t AIndex);
// The mirror image: item AIndex becomes a run with an empty text that keeps
// the run properties; a run stays as it is (a field keeps its text).
void ConvertToRun(TCT_TextParagraph& AParagraph, int32_t AIndex);

}  // namespace xls::drawingml
