#include "workbook/api/drawing/XLSDrwText.h"

#include <algorithm>
#include <cmath>

#include "gen/workbook/drawingml/XpgDrawingText.h"
#include "platform/Exception.h"
#include "workbook/drawingml/XpgDrawingText.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

using drawingml::TCT_RegularTextRun;
using drawingml::TCT_TextBody;
using drawingml::TCT_TextCharacterProperties;
using drawingml::TCT_TextField;
using drawingml::TCT_TextLineBreak;
using drawingml::TCT_TextParagraph;

namespace {

constexpr char16_t kCR = 13;

// The run properties of a run, break or field; nullptr when it has none.
TCT_TextCharacterProperties* RunProps(const TXPGBase& ARun) {
  if (const auto* r = dynamic_cast<const TCT_RegularTextRun*>(&ARun)) return r->RPr();
  if (const auto* br = dynamic_cast<const TCT_TextLineBreak*>(&ARun)) return br->RPr();
  if (const auto* fld = dynamic_cast<const TCT_TextField*>(&ARun)) return fld->A_RPr();
  return nullptr;
}

}  // namespace

// ---- TXLSDrwTextFont -----------------------------------------------------------------------------

TXLSDrwTextFont::TXLSDrwTextFont(TCT_TextCharacterProperties* AProps, TXPGDocBase* AOwner) : FProps(AProps) {
  if (!FProps) {
    FOwnedProps.reset(TXPGBase::NewWithSlots<TCT_TextCharacterProperties>(AOwner));
    FProps = FOwnedProps.get();
  }
}

TXLSDrwTextFont::~TXLSDrwTextFont() = default;

std::u16string TXLSDrwTextFont::Name() const {
  const drawingml::TCT_TextFont* latin = FProps->Latin();
  return latin ? latin->Typeface() : std::u16string();
}

void TXLSDrwTextFont::SetName(const std::u16string& AValue) { FProps->Create_Latin()->SetTypeface(AValue); }

double TXLSDrwTextFont::Size() const { return FProps->Sz() / 100.0; }

void TXLSDrwTextFont::SetSize(double AValue) {
  const double hundredths = std::nearbyint(AValue * 100);
  FProps->SetSz(static_cast<int32_t>(std::clamp(std::isnan(hundredths) ? 0.0 : hundredths, 0.0, 400000.0)));
}

bool TXLSDrwTextFont::Bold() const { return FProps->B(); }
void TXLSDrwTextFont::SetBold(bool AValue) { FProps->SetB(AValue); }
bool TXLSDrwTextFont::Italic() const { return FProps->I(); }
void TXLSDrwTextFont::SetItalic(bool AValue) { FProps->SetI(AValue); }
drawingml::TST_TextUnderlineType TXLSDrwTextFont::Underline() const { return FProps->U(); }
void TXLSDrwTextFont::SetUnderline(drawingml::TST_TextUnderlineType AValue) { FProps->SetU(AValue); }

uint32_t TXLSDrwTextFont::Color() const {
  if (FColorSet) return FColor;
  const drawingml::TCT_SRgbColor* rgb = drawingml::SolidRGB(FProps->FillProperties());
  return rgb ? RGBToTColor(drawingml::RGBOf(*rgb)) : 0;
}

void TXLSDrwTextFont::SetColor(uint32_t AValue) {
  FColor = AValue;
  FColorSet = true;
  drawingml::SetRGB(*FProps->FillProperties()->Create_SolidFill()->ColorChoice(), TColorToRGB(AValue));
}

bool TXLSDrwTextFont::Assigned() const { return FProps->CheckAssigned() > 0; }

// ---- TXLSDrwTextRun ------------------------------------------------------------------------------

TXLSDrwTextRun::TXLSDrwTextRun(TCT_TextParagraph* AParagraph, TXPGBase* ARun) : FParagraph(AParagraph), FRun(ARun) {
  if (auto* r = dynamic_cast<TCT_RegularTextRun*>(FRun)) r->Create_RPr();
  else if (auto* br = dynamic_cast<TCT_TextLineBreak*>(FRun)) br->Create_RPr();
  WrapFont();
}

void TXLSDrwTextRun::WrapFont() {
  TCT_TextCharacterProperties* props = RunProps(*FRun);
  if (props) FFont = std::make_unique<TXLSDrwTextFont>(props);
  else FFont.reset();
}

int32_t TXLSDrwTextRun::Index() const {
  const TXPGChoiceList& runs = *FParagraph->TextRuns();
  for (int32_t i = 0; i < runs.Count(); ++i)
    if (runs.GetItems(i) == FRun) return i;
  throw EXLSException("The text run is no longer in its paragraph");
}

bool TXLSDrwTextRun::IsLineBreak() const { return dynamic_cast<const TCT_TextLineBreak*>(FRun) != nullptr; }

std::u16string TXLSDrwTextRun::Text() const {
  if (const auto* r = dynamic_cast<const TCT_RegularTextRun*>(FRun)) return r->T();
  if (IsLineBreak()) return std::u16string(1, kCR);
  return {};
}

void TXLSDrwTextRun::SetText(const std::u16string& AValue) {
  const int32_t at = Index();
  // The conversions replace the element, keeping its run properties.
  if (!AValue.empty() && AValue.front() == kCR) {
    drawingml::ConvertToBreak(*FParagraph, at);
  } else {
    drawingml::ConvertToRun(*FParagraph, at);
    static_cast<TCT_RegularTextRun*>(FParagraph->TextRuns()->GetItems(at))->SetT(AValue);
  }
  FRun = FParagraph->TextRuns()->GetItems(at);
  WrapFont();
}

TXLSDrwTextFont* TXLSDrwTextRun::AddFont() {
  if (FFont) return FFont.get();
  if (auto* fld = dynamic_cast<TCT_TextField*>(FRun)) fld->Create_A_RPr();
  WrapFont();
  return FFont.get();
}

// ---- TXLSDrwTextRuns -----------------------------------------------------------------------------

TXLSDrwTextRuns::TXLSDrwTextRuns(TXLSDrwTextPara* AParent, TCT_TextParagraph* AParagraph)
    : FParent(AParent), FParagraph(AParagraph) {
  const TXPGChoiceList& runs = *FParagraph->TextRuns();
  for (int32_t i = 0; i < runs.Count(); ++i)
    FItems.push_back(std::make_unique<TXLSDrwTextRun>(FParagraph, runs.GetItems(i)));
}

TXLSDrwTextRun* TXLSDrwTextRuns::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSDrwTextRun* TXLSDrwTextRuns::AddText(const std::u16string& AText) {
  const TXLSDrwTextFont* last = FParent->Body() ? FParent->Body()->Paras().LastFont() : nullptr;
  TCT_RegularTextRun* run = drawingml::AppendText(*FParagraph, AText);
  TCT_TextCharacterProperties* props = run->Create_RPr();
  if (last) props->AssignFont(*last->Props());
  FItems.push_back(std::make_unique<TXLSDrwTextRun>(FParagraph, run));
  return FItems.back().get();
}

TXLSDrwTextRun* TXLSDrwTextRuns::AddLineBreak(const TXLSDrwTextRun* ARun) {
  TCT_TextLineBreak* br = FParagraph->Add_Br();
  TCT_TextCharacterProperties* props = br->Create_RPr();
  if (ARun && ARun->Font()) props->Assign(*ARun->Font()->Props());
  FItems.push_back(std::make_unique<TXLSDrwTextRun>(FParagraph, br));
  return FItems.back().get();
}

void TXLSDrwTextRuns::Clear() {
  FItems.clear();
  FParagraph->TextRuns()->Clear();
}

void TXLSDrwTextRuns::Delete(int32_t AIndex) {
  TXLSDrwTextRun* run = Items(AIndex);
  TXPGChoiceList& runs = *FParagraph->TextRuns();
  for (int32_t i = 0; i < runs.Count(); ++i) {
    if (runs.GetItems(i) != run->Run()) continue;
    runs.Delete(i);
    break;
  }
  FItems.erase(FItems.begin() + AIndex);
}

// ---- TXLSDrwTextPara -----------------------------------------------------------------------------

TXLSDrwTextPara::TXLSDrwTextPara(TXLSDrwTextBody* ABody, TCT_TextParagraph* AParagraph)
    : FBody(ABody), FPara(AParagraph), FRuns(std::make_unique<TXLSDrwTextRuns>(this, AParagraph)) {}

std::u16string TXLSDrwTextPara::PlainText() const {
  std::u16string text;
  for (int32_t i = 0; i < FRuns->Count(); ++i) text += FRuns->Items(i)->Text();
  return text;
}

void TXLSDrwTextPara::SetPlainText(const std::u16string& AValue) {
  Clear();
  AddText(AValue);
}

TXLSDrwTextAlign TXLSDrwTextPara::Align() const {
  const drawingml::TCT_TextParagraphProperties* props = FPara->PPr();
  if (!props) return xdtaLeft;
  return static_cast<TXLSDrwTextAlign>(std::min<int32_t>(props->Algn(), xdtaDistributed));
}

void TXLSDrwTextPara::SetAlign(TXLSDrwTextAlign AValue) {
  FPara->Create_PPr()->SetAlgn(static_cast<drawingml::TST_TextAlignType>(AValue));
}

void TXLSDrwTextPara::Clear() {
  FRuns->Clear();
  FPara->Clear();
}

TXLSDrwTextRun* TXLSDrwTextPara::AddLineBreak() {
  return FRuns->AddLineBreak(FRuns->Count() > 0 ? FRuns->Items(FRuns->Count() - 1) : nullptr);
}

// ---- TXLSDrwTextParas ----------------------------------------------------------------------------

TXLSDrwTextParas::TXLSDrwTextParas(TXLSDrwTextBody* AParent, TCT_TextBody* ABody) : FParent(AParent), FBody(ABody) {
  drawingml::TCT_TextParagraphXpgList& paras = *FBody->Create_Paras();
  for (int32_t i = 0; i < paras.Count(); ++i) FItems.push_back(std::make_unique<TXLSDrwTextPara>(FParent, paras[i]));
}

TXLSDrwTextPara* TXLSDrwTextParas::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSDrwTextPara* TXLSDrwTextParas::Add() {
  FItems.push_back(std::make_unique<TXLSDrwTextPara>(FParent, FBody->Create_Paras()->Add()));
  return FItems.back().get();
}

void TXLSDrwTextParas::Clear() {
  FItems.clear();
  FBody->Create_Paras()->Clear();
}

TXLSDrwTextFont* TXLSDrwTextParas::LastFont() const {
  for (auto para = FItems.rbegin(); para != FItems.rend(); ++para) {
    const TXLSDrwTextRuns& runs = (*para)->Runs();
    for (int32_t i = runs.Count() - 1; i >= 0; --i)
      if (TXLSDrwTextFont* font = runs.Items(i)->Font()) return font;
  }
  return FParent && FParent->DefaultFont().Assigned() ? &FParent->DefaultFont() : nullptr;
}

// ---- TXLSDrwTextBody -----------------------------------------------------------------------------

TXLSDrwTextBody::TXLSDrwTextBody(TCT_TextBody* ABody) : FBody(ABody) {
  if (!FBody) throw EXLSException("No text body to wrap");
  FParas = std::make_unique<TXLSDrwTextParas>(this, FBody);
  FDefaultFont = std::make_unique<TXLSDrwTextFont>(nullptr, FBody->Owner());
}

TXLSDrwTextBody::~TXLSDrwTextBody() = default;

std::u16string TXLSDrwTextBody::PlainText() const {
  std::u16string text;
  for (int32_t i = 0; i < FParas->Count(); ++i) {
    if (i > 0) text += kCR;
    text += FParas->Items(i)->PlainText();
  }
  return text;
}

void TXLSDrwTextBody::SetPlainText(const std::u16string& AValue) {
  FParas->Clear();
  FParas->Add()->SetPlainText(AValue);
}

}  // namespace xls
