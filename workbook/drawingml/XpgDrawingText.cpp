/*
 * Moves plain text in and out of DrawingML text bodies and changes single items of a paragraph in
 * place. Reading walks paragraphs and their items by index, asking for each item as a run, a break
 * or a field, where a null answer means another kind. Writing rebuilds the paragraph list and adds
 * one run per line through the shorter AppendText, which the longer one also builds on. The two
 * conversions insert the new item first and leave the handover of run properties and the removal
 * of the old item to ReplaceItem.
 */
#include "workbook/drawingml/XpgDrawingText.h"

#include <cmath>

#include "gen/workbook/drawingml/XpgDrawingText.h"

namespace xls::drawingml {

namespace {

// The run properties of item AIndex of a paragraph's runs (a run, a break
// or a field), or nullptr.
TCT_TextCharacterProperties* ItemRunProperties(const TCT_TextParagraph& AParagraph, int32_t AIndex) {
  if (TCT_RegularTextRun* run = AParagraph.TextRuns_R(AIndex)) return run->RPr();
  if (TCT_TextLineBreak* br = AParagraph.TextRuns_Br(AIndex)) return br->RPr();
  if (TCT_TextField* field = AParagraph.TextRuns_Fld(AIndex)) return field->A_RPr();
  return nullptr;
}

// Item AIndex replaced by ANew (just inserted before it, at AIndex), which
// takes its run properties.
void ReplaceItem(TCT_TextParagraph& AParagraph, int32_t AIndex, TCT_TextCharacterProperties* (*ACreateRPr)(TXPGBase&),
                 TXPGBase& ANew) {
  // The old item now stands at AIndex + 1. Its properties must be copied before the delete, since
  // afterwards that index means the following item. An item without properties leaves the new one
  // without them too.
  if (const TCT_TextCharacterProperties* rpr = ItemRunProperties(AParagraph, AIndex + 1)) ACreateRPr(ANew)->Assign(*rpr);
  AParagraph.TextRuns()->Delete(AIndex + 1);
}

}  // namespace

// Both objects must really be TCT_TextCharacterProperties, as the casts below are unchecked.
// Attributes are found by name in the class description, so their order there does not matter.
void TXPGTextCharacterPropertiesBase::AssignFont(const TXPGTextCharacterPropertiesBase& AOther) {
  static constexpr std::string_view kFontValues[] = {"sz",  "b",   "i",          "u",       "strike",
                                                     "kern", "cap", "spc", "normalizeH", "baseline"};
  const TXpgClassDesc& desc = Desc();
  for (int32_t i = 0; i < static_cast<int32_t>(desc.Attributes.size()); ++i)
    for (std::string_view name : kFontValues)
      if (desc.Attributes[static_cast<size_t>(i)].Name == name) CopyAttribute(AOther, i);
  const auto& other = static_cast<const TCT_TextCharacterProperties&>(AOther);
  if (const TCT_TextFont* latin = other.Latin(); latin && !latin->Typeface().empty())
    static_cast<TCT_TextCharacterProperties*>(this)->Create_Latin()->SetTypeface(latin->Typeface());
}

// A break and a paragraph end read alike: one paragraph of "a", break, "b" gives "a\nb", which
// SetPlainText would write back as two paragraphs.
std::u16string PlainText(const TCT_TextBody& ABody) {
  std::u16string text;
  const TCT_TextParagraphXpgList* paras = ABody.Paras();
  if (!paras) return text;
  for (int32_t p = 0; p < paras->Count(); ++p) {
    if (p > 0) text += u'\n';
    const TCT_TextParagraph& para = *paras->Items(p);
    const TXPGChoiceList& items = *para.TextRuns();
    for (int32_t i = 0; i < items.Count(); ++i) {
      if (const TCT_RegularTextRun* run = para.TextRuns_R(i))
        text += run->T();
      else if (const TCT_TextField* field = para.TextRuns_Fld(i))
        text += field->A_T();
      else
        text += u'\n';
    }
  }
  return text;
}

void SetPlainText(TCT_TextBody& ABody, std::u16string_view AText) {
  TCT_TextParagraphXpgList* paras = ABody.Create_Paras();
  paras->Clear();
  // The loop ends only after adding the piece behind the last line feed, so "a\n" makes two
  // paragraphs, the second with an empty run, and an empty text makes one.
  for (size_t from = 0;;) {
    const size_t end = AText.find(u'\n', from);
    AppendText(*paras->Add(), AText.substr(from, end == std::u16string_view::npos ? end : end - from));
    if (end == std::u16string_view::npos) break;
    from = end + 1;
  }
}

double MaxFontHeight(const TCT_TextBody& ABody) {
  int32_t largest = 0;
  if (const TCT_TextParagraphXpgList* paras = ABody.Paras())
    for (int32_t p = 0; p < paras->Count(); ++p) {
      const TCT_TextParagraph& para = *paras->Items(p);
      for (int32_t i = 0; i < para.TextRuns()->Count(); ++i) {
        const TCT_RegularTextRun* run = para.TextRuns_R(i);
        const TCT_TextCharacterProperties* rpr = run ? run->RPr() : nullptr;
        // Sizes are stored in hundredths of a point: of 1100, 1850 and 100000 the last is passed
        // over and the result is 18.5. Breaks and fields do not count.
        if (rpr && rpr->HasSz() && rpr->Sz() < 100000 && rpr->Sz() > largest) largest = rpr->Sz();
      }
    }
  return largest / 100.0;
}

TCT_RegularTextRun* AppendText(TCT_TextParagraph& AParagraph, std::u16string_view AText) {
  TCT_RegularTextRun* run = AParagraph.Add_R();
  run->SetT(std::u16string(AText));
  return run;
}

TCT_RegularTextRun* AppendText(TCT_TextParagraph& AParagraph, std::u16string_view AText, double ASize, bool ABold,
                               bool AItalic, bool AUnderline) {
  TCT_RegularTextRun* run = AppendText(AParagraph, AText);
  TCT_TextCharacterProperties* rpr = run->Create_RPr();
  // For example 10.5 is stored as 1050, and 10.125 gives 1012.5, which becomes 1012.
  rpr->SetSz(static_cast<int32_t>(std::nearbyint(ASize * 100)));  // the default rounding: halves to even
  // A false flag leaves the attribute unset instead of writing an explicit false.
  if (ABold) rpr->SetB(true);
  if (AItalic) rpr->SetI(true);
  if (AUnderline) rpr->SetU(sttutSng);
  return run;
}

// The text of a run or field is dropped; only its run properties pass to the break.
void ConvertToBreak(TCT_TextParagraph& AParagraph, int32_t AIndex) {
  if (AParagraph.TextRuns()->Kind(AIndex) == TCT_TextParagraph::kTextRuns_Br) return;
  TCT_TextLineBreak* br = AParagraph.Insert_Br(AIndex);
  ReplaceItem(
      AParagraph, AIndex, [](TXPGBase& ABreak) { return static_cast<TCT_TextLineBreak&>(ABreak).Create_RPr(); }, *br);
}

void ConvertToRun(TCT_TextParagraph& AParagraph, int32_t AIndex) {
  const int32_t kind = AParagraph.TextRuns()->Kind(AIndex);
  if (kind == TCT_TextParagraph::kTextRuns_R) return;
  TCT_RegularTextRun* run = AParagraph.Insert_R(AIndex);
  // The field has moved up by one through the insert, and its text must be taken before
  // ReplaceItem deletes it.
  if (const TCT_TextField* field = AParagraph.TextRuns_Fld(AIndex + 1)) run->SetT(field->A_T());
  else run->SetT(std::u16string());
  ReplaceItem(
      AParagraph, AIndex, [](TXPGBase& ARun) { return static_cast<TCT_RegularTextRun&>(ARun).Create_RPr(); }, *run);
}

}  // namespace xls::drawingml
