// The styles part: number formats, fonts, fills, borders, both lists of
// cell formats, cell styles, differential formats, table styles and colours,
// each written at the position the style sheet holds it, so that the
// indexes cells and rows carry stay valid.

#include "workbook/xlsx/XLSWriteXLSXStyles.h"

#include <unordered_set>

#include "workbook/core/OPCXLSX.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

namespace {

// Colours the model makes from $RRGGBB values carry no alpha; a package
// colour without alpha may be taken as transparent.
int32_t PackageRGB(uint32_t ARGB) {
  return static_cast<int32_t>((ARGB & 0xFF000000u) != 0 ? ARGB : (ARGB | 0xFF000000u));
}

void WriteBorderPr(const TXc12BorderPr& ALine, xlsx::TCT_BorderPr& AElement) {
  if (ALine.Style() != cbsNone) AElement.SetStyle(ModelToXLSX(ALine.Style()));
  // A line without a style shows nothing: its automatic colour says nothing.
  TXLSWriteXLSXStyles::WriteColor(ALine.Color(), *AElement.Color(), ALine.Style() != cbsNone);
}

void WriteProtection(TXc12CellProtections AProtection, xlsx::TCT_CellProtection& AElement) {
  AElement.SetLocked(AProtection.Contains(cpLocked));
  AElement.SetHidden(AProtection.Contains(cpHidden));
}

}  // namespace

// ---------------------------------------------------------------------------
// Element converters

namespace {

// A font of the style sheet and the font of a rich-text run carry the same
// properties; only the element that holds the face name differs.
template <typename TElement, typename TNameElement>
void WriteFontProperties(const TXc12Font& AFont, TElement& AElement, TNameElement* AName) {
  const TXc12FontStyles style = AFont.Style();
  if (AFont.Charset() != 0) AElement.Charset()->SetVal(AFont.Charset());
  if (style.Contains(xfsCondense)) AElement.Condense()->SetVal(true);
  if (style.Contains(xfsExtend)) AElement.Extend()->SetVal(true);
  if (AFont.Family() != 0) AElement.Family()->SetVal(AFont.Family());
  if (!AFont.Name().empty()) AName->SetVal(AFont.Name());
  if (style.Contains(xfsOutline)) AElement.Outline()->SetVal(true);
  if (style.Contains(xfsShadow)) AElement.Shadow()->SetVal(true);
  if (AFont.Scheme() != efsNone) AElement.Scheme()->SetVal(ModelToXLSX(AFont.Scheme()));
  if (AFont.Underline() != xulNone)
    AElement.U()->SetVal(ModelToXLSX(AFont.Underline()));
  if (AFont.SubSuperscript() != xssNone)
    AElement.VertAlign()->SetVal(ModelToXLSX(AFont.SubSuperscript()));
  if (AFont.Size() > 0) AElement.Sz()->SetVal(AFont.Size());
  if (style.Contains(xfsBold)) AElement.B()->SetVal(true);
  if (style.Contains(xfsItalic)) AElement.I()->SetVal(true);
  if (style.Contains(xfsStrikeOut)) AElement.Strike()->SetVal(true);
}

}  // namespace

void TXLSWriteXLSXStyles::WriteColor(const TXc12Color& AColor, xlsx::TCT_Color& AElement, bool AWriteAuto) {
  switch (AColor.ColorType) {
    case exctAuto:
      if (!AWriteAuto) return;
      AElement.SetAuto(true);
      break;
    case exctIndexed: AElement.SetIndexed(AColor.Indexed); break;
    case exctRgb: AElement.SetRgb(PackageRGB(AColor.OrigRGB)); break;
    case exctTheme: AElement.SetTheme(AColor.Theme); break;
    default: return;
  }
  AElement.SetTint(AColor.Tint);
}

void TXLSWriteXLSXStyles::WriteStyleFont(const TXc12Font& AFont, xlsx::TCT_Font& AElement) {
  // The model has no "no colour" for a font: automatic is the colour a
  // font without one has, so it is left out.
  WriteColor(AFont.Color(), *AElement.Color(), false);
  WriteFontProperties(AFont, AElement, AFont.Name().empty() ? nullptr : AElement.Name());
}

void TXLSWriteXLSXStyles::WriteRunFont(const TXc12Font& AFont, xlsx::TCT_RPrElt& AElement) {
  WriteColor(AFont.Color(), *AElement.Color(), false);
  WriteFontProperties(AFont, AElement, AFont.Name().empty() ? nullptr : AElement.RFont());
}

void TXLSWriteXLSXStyles::WriteFill(const TXc12Fill& AFill, xlsx::TCT_Fill& AElement) {
  if (const TXc12GradientFill* gradient = AFill.GradientFill()) {
    xlsx::TCT_GradientFill* g = AElement.GradientFill();
    for (int32_t i = 0; i < gradient->Stops().Count(); ++i) {
      const TXc12GradientStop& stop = gradient->Stops().Items(i);
      xlsx::TCT_GradientStop* s = g->StopXpgList()->Add();
      s->SetPosition(stop.Position);
      WriteColor(stop.Color, *s->Color());
    }
    if (gradient->GradientType() != gftLinear) g->SetType_(xlsx::stgtPath);
    g->SetDegree(gradient->Degree());
    g->SetLeft(gradient->Left());
    g->SetRight(gradient->Right());
    g->SetTop(gradient->Top());
    g->SetBottom(gradient->Bottom());
    return;
  }
  xlsx::TCT_PatternFill* p = AElement.PatternFill();
  const bool pattern = AFill.PatternType() != efpNone && AFill.PatternType() <= efpGray0625;
  if (pattern) p->SetPatternType(ModelToXLSX(AFill.PatternType()));
  // An automatic colour is what a pattern without a colour has (and
  // without a pattern it shows nothing); the model does not tell the two
  // apart, so it is left out.
  WriteColor(AFill.FgColor(), *p->FgColor(), false);
  WriteColor(AFill.BgColor(), *p->BgColor(), false);
  // A fill is never written empty: some readers refuse <fill/>.
  AElement.SetEmptyPatternRead(true);
}

void TXLSWriteXLSXStyles::WriteBorder(const TXc12Border& ABorder, xlsx::TCT_Border& AElement) {
  const TXc12CellBorderOptions options = ABorder.Options();
  AElement.SetDiagonalUp(options.Contains(ecboDiagonalUp));
  AElement.SetDiagonalDown(options.Contains(ecboDiagonalDown));
  AElement.SetOutline(options.Contains(ecboOutline));
  WriteBorderPr(ABorder.Left(), *AElement.Left());
  WriteBorderPr(ABorder.Right(), *AElement.Right());
  WriteBorderPr(ABorder.Top(), *AElement.Top());
  WriteBorderPr(ABorder.Bottom(), *AElement.Bottom());
  WriteBorderPr(ABorder.Diagonal(), *AElement.Diagonal());
  WriteBorderPr(ABorder.Vertical(), *AElement.Vertical());
  WriteBorderPr(ABorder.Horizontal(), *AElement.Horizontal());
}

void TXLSWriteXLSXStyles::WriteAlignment(const TXc12CellAlignment& AAlignment, xlsx::TCT_CellAlignment& AElement) {
  if (AAlignment.HorizAlignment() != chaGeneral && AAlignment.HorizAlignment() <= chaDistributed)
    AElement.SetHorizontal(ModelToXLSX(AAlignment.HorizAlignment()));
  if (AAlignment.VertAlignment() != cvaBottom && AAlignment.VertAlignment() <= cvaDistributed)
    AElement.SetVertical(ModelToXLSX(AAlignment.VertAlignment()));
  AElement.SetTextRotation(AAlignment.Rotation());
  const TXc12AlignmentOptions options = AAlignment.Options();
  AElement.SetWrapText(options.Contains(foWrapText));
  AElement.SetShrinkToFit(options.Contains(foShrinkToFit));
  AElement.SetJustifyLastLine(options.Contains(foJustifyLastLine));
  AElement.SetIndent(AAlignment.Indent());
  AElement.SetRelativeIndent(AAlignment.RelativeIndent());
  AElement.SetReadingOrder(AAlignment.ReadingOrder());
}

// ---------------------------------------------------------------------------
// The part

void TXLSWriteXLSXStyles::WriteXFList(const TXc12XFs& AXFs, xlsx::TCT_XfXpgList& AList, bool ACellXfs) {
  for (int32_t i = 0; i < AXFs.Count(); ++i) {
    xlsx::TCT_Xf* element = AList.Add();
    const TXc12XF* xf = AXFs.Items(i);
    if (!xf) {  // a freed slot keeps its position
      element->SetNumFmtId(0);
      element->SetFontId(0);
      element->SetFillId(0);
      element->SetBorderId(0);
      element->SetXfId(0);
      continue;
    }
    const TXc12ApplyFormats apply = xf->Apply();
    element->SetApplyNumberFormat(apply.Contains(eafNumberFormat));
    element->SetApplyFont(apply.Contains(eafFont));
    element->SetApplyFill(apply.Contains(eafFill));
    element->SetApplyBorder(apply.Contains(eafBorder));
    element->SetApplyAlignment(apply.Contains(eafAlignment));
    element->SetApplyProtection(apply.Contains(eafProtection));
    element->SetFillId(xf->Fill() ? xf->Fill()->Index() : 0);
    element->SetBorderId(xf->Border() ? xf->Border()->Index() : 0);
    element->SetFontId(xf->Font() ? xf->Font()->Index() : 0);
    element->SetNumFmtId(xf->NumFmt() ? xf->NumFmt()->Index() : 0);
    element->SetXfId(ACellXfs && xf->XF() ? xf->XF()->Index() : 0);
    WriteAlignment(xf->Alignment(), *element->Alignment());
    WriteProtection(xf->Protection(), *element->Protection());
    element->SetQuotePrefix(xf->QuotePrefix());
    element->SetPivotButton(xf->PivotButton());
  }
}

// A differential format's number format is kept by its code only; the
// package names it by an id, which must not say General (or another
// format) for a custom code: the built-in or custom format of that code, or
// a free id.
int32_t TXLSWriteXLSXStyles::DxfNumFmtId(const std::u16string& AFormatCode, int32_t& ANextId) const {
  const TXc12NumberFormats& formats = FContext.Manager->StyleSheet().NumFmts();
  for (int32_t i = 0; i < formats.Count(); ++i) {
    const TXc12NumberFormat* format = formats.Items(i);
    if (format && format->Value() == AFormatCode) return i;
  }
  return ANextId++;
}

void TXLSWriteXLSXStyles::Write() {
  TXc12DataStyleSheet& styles = FContext.Manager->StyleSheet();
  xlsx::TCT_Stylesheet* root = FContext.XML->StyleSheet();
  root->Clear();
  TStringXpgList* attributes = FContext.XML->Root()->RootAttributes();
  TXLSWriteXLSXContext::AddRootNamespaces(*attributes, false);

  TXc12NumberFormats& formats = styles.NumFmts();
  int32_t written = 0;
  for (int32_t i = 0; i < formats.Count(); ++i) {
    const TXc12NumberFormat* format = formats.Items(i);
    if (!format || !format->Assigned()) continue;
    xlsx::TCT_NumFmt* element = root->NumFmts()->NumFmtXpgList()->Add();
    element->SetNumFmtId(i);
    element->SetFormatCode(format->Value());
    ++written;
  }
  root->NumFmts()->SetCount_(written);

  root->Fonts()->SetCount_(styles.Fonts().Count());
  for (int32_t i = 0; i < styles.Fonts().Count(); ++i) {
    xlsx::TCT_Font* element = root->Fonts()->FontXpgList()->Add();
    if (const TXc12Font* font = styles.Fonts().Items(i)) WriteStyleFont(*font, *element);
  }
  root->Fills()->SetCount_(styles.Fills().Count());
  for (int32_t i = 0; i < styles.Fills().Count(); ++i) {
    xlsx::TCT_Fill* element = root->Fills()->FillXpgList()->Add();
    if (const TXc12Fill* fill = styles.Fills().Items(i))
      WriteFill(*fill, *element);
    else
      element->SetEmptyPatternRead(true);
  }
  root->Borders()->SetCount_(styles.Borders().Count());
  for (int32_t i = 0; i < styles.Borders().Count(); ++i) {
    xlsx::TCT_Border* element = root->Borders()->BorderXpgList()->Add();
    if (const TXc12Border* border = styles.Borders().Items(i)) WriteBorder(*border, *element);
  }
  root->CellStyleXfs()->SetCount_(styles.StyleXFs().Count());
  WriteXFList(styles.StyleXFs(), *root->CellStyleXfs()->XfXpgList(), false);
  root->CellXfs()->SetCount_(styles.XFs().Count());
  WriteXFList(styles.XFs(), *root->CellXfs()->XfXpgList(), true);

  root->CellStyles()->SetCount_(styles.Styles().Count());
  for (int32_t i = 0; i < styles.Styles().Count(); ++i) {
    const TXc12CellStyle* style = styles.Styles().Items(i);
    xlsx::TCT_CellStyle* element = root->CellStyles()->CellStyleXpgList()->Add();
    if (!style) {
      element->SetXfId(0);
      continue;
    }
    // A style that is no built-in one carries a negative id.
    if (style->BuiltInId() >= 0) element->SetBuiltinId(style->BuiltInId());
    element->SetCustomBuiltin(style->CustomBuiltIn());
    element->SetHidden(style->Hidden());
    element->SetILevel(style->Level());
    element->SetXfId(style->XF() ? style->XF()->Index() : 0);
    element->SetName(style->Name());
  }

  int32_t nextFormatId = std::max<int32_t>(164, formats.Count());
  root->Dxfs()->SetCount_(styles.DXFs().Count());
  for (int32_t i = 0; i < styles.DXFs().Count(); ++i) {
    const TXc12DXF* dxf = styles.DXFs().Items(i);
    xlsx::TCT_Dxf* element = root->Dxfs()->DxfXpgList()->Add();
    if (!dxf) continue;
    if (dxf->Font()) WriteStyleFont(*dxf->Font(), *element->Font());
    if (dxf->NumFmt() && !dxf->NumFmt()->Value().empty()) {
      element->NumFmt()->SetNumFmtId(DxfNumFmtId(dxf->NumFmt()->Value(), nextFormatId));
      element->NumFmt()->SetFormatCode(dxf->NumFmt()->Value());
    }
    if (dxf->Fill()) WriteFill(*dxf->Fill(), *element->Fill());
    if (dxf->Alignment()) WriteAlignment(*dxf->Alignment(), *element->Alignment());
    if (dxf->Border()) WriteBorder(*dxf->Border(), *element->Border());
    // A format without protection is not written as one that unlocks.
    if (!dxf->Protection().Empty()) WriteProtection(dxf->Protection(), *element->Protection());
  }

  TXc12TableStyles& tableStyles = styles.TableStyles();
  root->TableStyles()->SetDefaultTableStyle(tableStyles.DefaultTableStyle());
  root->TableStyles()->SetDefaultPivotStyle(tableStyles.DefaultPivotStyle());
  root->TableStyles()->SetCount_(tableStyles.Count());
  for (int32_t i = 0; i < tableStyles.Count(); ++i) {
    const TXc12TableStyle* style = tableStyles.Items(i);
    if (!style) continue;
    xlsx::TCT_TableStyle* element = root->TableStyles()->TableStyleXpgList()->Add();
    element->SetName(style->Name());
    element->SetPivot(style->Pivot());
    element->SetTable(style->Table());
    element->SetCount_(style->TableStyleElements().Count());
    for (int32_t e = 0; e < style->TableStyleElements().Count(); ++e) {
      const TXc12TableStyleElement* item = style->TableStyleElements().Items(e);
      xlsx::TCT_TableStyleElement* out = element->TableStyleElementXpgList()->Add();
      if (item->Type() != sttstNotSet) out->SetType_(ModelToXLSX(item->Type()));
      out->SetSize(item->Size());
      if (item->DXF()) out->SetDxfId(item->DXF()->Index());
    }
  }

  // The palette: the changed palette of the workbook, or else the one the
  // package brought; never both, which would list each colour twice.
  xlsx::TCT_IndexedColors* indexed = root->Colors()->IndexedColors();
  indexed->RgbColorXpgList()->Clear();
  if (FContext.Manager->PaletteChanged()) {
    for (uint32_t rgb : FContext.Manager->Palette().PaletteRGB)
      indexed->RgbColorXpgList()->Add()->SetRgb(static_cast<int32_t>(rgb));
  } else {
    for (int32_t i = 0; i < styles.InxColors().Count(); ++i)
      indexed->RgbColorXpgList()->Add()->SetRgb(static_cast<int32_t>(styles.InxColors().Items(i)->RGB()));
  }
  for (int32_t i = 0; i < styles.MruColors().Count(); ++i)
    WriteColor(styles.MruColors().Items(i)->Color(), *root->Colors()->MruColors()->ColorXpgList()->Add());

  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  TOPCItem* item = opc.CreateStyles();
  TMemoryStream stream;
  FContext.XML->SaveToStream(stream, xlsx::TCT_Stylesheet::kDesc);
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);
  root->Clear();
  attributes->Clear();
}

}  // namespace xls
