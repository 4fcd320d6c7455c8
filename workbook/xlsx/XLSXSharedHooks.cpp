// The hand-written behaviour of the shared SpreadsheetML types: the font
// properties (a bare element means true or a single underline) and the
// writing of rich text (t is always written, with xml:space "preserve" where
// blanks at its ends would otherwise be lost).

#include "workbook/xlsx/XLSXSharedHooks.h"

#include "gen/workbook/xlsx/XpgXLSXShared.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/XLSUtils.h"

namespace xls::xlsx {

namespace {

bool IsEdgeBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

TXPGBase* XLSXTakeFontProperty(TXPGBase* AParent, TXPGBase* AChild) {
  if (!AChild || AChild == AParent) return AChild;
  AChild->Clear();
  if (&AChild->Desc() == &TCT_BooleanProperty::kDesc)
    static_cast<TCT_BooleanProperty*>(AChild)->SetVal(true);
  else if (&AChild->Desc() == &TCT_UnderlineProperty::kDesc)
    static_cast<TCT_UnderlineProperty*>(AChild)->SetVal(stuvSingle);
  AChild->SetAssigneds(TXpgAssigneds{xaRead});
  return AChild;
}

void XLSXWriteTextElement(TXpgWriteXML& AWriter, std::u16string_view AName, std::u16string_view AText) {
  if (AText.empty()) {
    AWriter.SimpleTag(AName);
    return;
  }
  if (IsEdgeBlank(AText.front()) || IsEdgeBlank(AText.back())) AWriter.AddAttribute(u"xml:space", u"preserve");
  AWriter.SimpleTextTag(AName, AText);
}

// ---------------------------------------------------------------------------
// Font properties

void TCT_BooleanProperty::AssignAttributes(TXpgXMLAttributeList& AAttributes) {
  for (int32_t i = 0; i < AAttributes.Count(); ++i) {
    if (AAttributes.NameIs(i, "val")) {
      // Any text that is no Boolean leaves the property on, as a bare element does.
      SetVal(XmlStrToBoolDef(AAttributes.Values(i), true));
    } else if (TXpgPErrors* errors = Owner() ? Owner()->Errors() : nullptr) {
      errors->Error(xemUnknownAttribute, AAttributes.Attributes(i), 0);
    }
  }
}

void TCT_BooleanProperty::WriteAttributes(TXpgWriteXML& /*AWriter*/) {
  // Only a true property is written, as the bare element.
}

void TCT_UnderlineProperty::WriteAttributes(TXpgWriteXML& AWriter) {
  if (Val() != stuvSingle && Val() != stuvNone) TXPGBase::WriteAttributes(AWriter);
}

TXPGBase* TCT_RPrElt::HandleElement(TXPGReader& AReader) {
  return XLSXTakeFontProperty(this, HandleChild(AReader));
}

// ---------------------------------------------------------------------------
// Rich text

// Escapes never end in a blank, so the literal blanks are the outermost,
// and a CR LF pair of the file is one line end of the decoded text.
std::u16string_view XLSXTrimLayoutBlanks(std::u16string_view AText, std::string_view ARaw) {
  const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  size_t lead = 0, trail = 0;
  size_t i = 0;
  while (i < ARaw.size() && blank(ARaw[i])) {
    i += ARaw[i] == '\r' && i + 1 < ARaw.size() && ARaw[i + 1] == '\n' ? 2 : 1;
    ++lead;
  }
  size_t j = ARaw.size();
  while (j > i && blank(ARaw[j - 1])) {
    j -= ARaw[j - 1] == '\n' && j >= 2 + i && ARaw[j - 2] == '\r' ? 2 : 1;
    ++trail;
  }
  size_t from = std::min(lead, AText.size());
  size_t to = AText.size() - std::min(trail, AText.size() - from);
  return AText.substr(from, to - from);
}

TXPGBase* TCT_Rst::HandleElement(TXPGReader& AReader) {
  if (!AReader.QNameIs("t")) return HandleChild(AReader);
  // Without xml:space the blanks and line ends around the text are layout.
  if (AReader.Attributes().Find(u"xml:space") >= 0)
    SetT(AReader.Text());
  else
    SetT(std::u16string(XLSXTrimLayoutBlanks(AReader.Text(), AReader.RawText())));
  return this;
}

void TCT_Rst::Write(TXpgWriteXML& AWriter) {
  XLSXWriteTextElement(AWriter, u"t", T());
  RXpgList()->Write(AWriter, u"r");
  RPhXpgList()->Write(AWriter, u"rPh");
  WriteChildElement(AWriter, PhoneticPr(), u"phoneticPr", false);
}

void TCT_RElt::Write(TXpgWriteXML& AWriter) {
  WriteChildElement(AWriter, RPr(), u"rPr", false);
  XLSXWriteTextElement(AWriter, u"t", T());
}

}  // namespace xls::xlsx
