// The shared-strings part into the shared-string table, and rich text (of
// shared strings, inline strings and comments) into a text with font runs.

#include "workbook/xlsx/XLSReadXLSXStrings.h"

#include <cmath>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXStyles.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

void TXLSXReadStrings::ReadSharedStrings() {
  std::unique_ptr<TStream> stream = FManager->FileData().OPC().ReadSST();
  if (!stream) return;
  auto doc = std::make_unique<TXPGDocXLSX>();
  HookErrors(*doc);
  doc->Sst()->SetOnReadSi([this](TXPGBase* ASi) { ReadStringItem(*static_cast<const xlsx::TCT_Rst*>(ASi)); });
  doc->LoadFromStream(*stream);
}

std::u16string TXLSXReadStrings::RichPlainText(const xlsx::TCT_Rst& ARst) {
  std::u16string text = ARst.T();
  for (int32_t i = 0; i < ARst.RXpgList()->Count(); ++i) text += ARst.RXpgList()->Items(i)->T();
  return text;
}

void TXLSXReadStrings::ReadStringItem(const xlsx::TCT_Rst& ASi) {
  // Every si takes the next slot, so a string's position in the part is the
  // index cells give; phonetic runs are not kept.
  std::u16string text;
  TXc12DynFontRunArray runs;
  ReadRichText(ASi, text, runs, false);
  if (text.size() > static_cast<size_t>(kXLSStringMaxLen)) {
    Warn(kWarnCellValue, u"Shared string " + XmlIntToStr(FManager->SST().TotalCount()) + u" is longer than " +
                             XmlIntToStr(kXLSStringMaxLen) + u" characters; it is cut");
    text.resize(static_cast<size_t>(kXLSStringMaxLen));
    std::erase_if(runs, [&](const TXc12FontRun& ARun) { return ARun.Index >= static_cast<int32_t>(text.size()); });
  }
  if (runs.empty())
    FManager->SST().FileAddString(text);
  else
    FManager->SST().AddFormattedString(text, runs);
}

void TXLSXReadStrings::ReadRichText(const xlsx::TCT_Rst& ARst, std::u16string& AText, TXc12DynFontRunArray& ARuns,
                                    bool APlainRunAtZero) {
  AText = ARst.T();
  ARuns.clear();
  const auto& list = *ARst.RXpgList();
  if (list.Count() == 0) {
    if (APlainRunAtZero) ARuns.push_back({0, FManager->StyleSheet().Fonts().DefaultFont()});
    return;
  }
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_RElt& run = *list.Items(i);
    // Text in front of the first run with properties belongs to no run.
    if (run.RPr()->Available())
      ARuns.push_back({static_cast<int32_t>(AText.size()), ReadRunFont(*run.RPr())});
    else if (!ARuns.empty())
      ARuns.push_back({static_cast<int32_t>(AText.size()), nullptr});
    AText += run.T();
  }
  if (APlainRunAtZero && (ARuns.empty() || ARuns.front().Index > 0))
    ARuns.insert(ARuns.begin(), {0, FManager->StyleSheet().Fonts().DefaultFont()});
}

TXc12Font* TXLSXReadStrings::ReadRunFont(const xlsx::TCT_RPrElt& ARPr) {
  TXc12Font temp;
  temp.Clear();
  temp.SetCharset(std::clamp(ARPr.Charset()->Val(), 0, 255));
  if (ARPr.Color()->Available()) temp.SetColor(FStyles.ReadColor(*ARPr.Color()));
  if (ARPr.Family()->Available()) temp.SetFamily(std::clamp(ARPr.Family()->Val(), 0, 255));
  if (ARPr.Scheme()->Available()) temp.SetScheme(XLSXToModel(ARPr.Scheme()->Val()));
  temp.SetName(ARPr.RFont()->Val());
  temp.SetUnderline(ARPr.U()->Available() ? XLSXToModel(ARPr.U()->Val()) : xulNone);
  if (ARPr.VertAlign()->Available()) temp.SetSubSuperscript(XLSXToModel(ARPr.VertAlign()->Val()));
  const double size = ARPr.Sz()->Val();
  temp.SetSize(std::isfinite(size) ? std::clamp(size, 0.0, 409.55) : 0);
  TXc12FontStyles style;
  if (ARPr.B()->Val()) style.Include(xfsBold);
  if (ARPr.I()->Val()) style.Include(xfsItalic);
  if (ARPr.Strike()->Val()) style.Include(xfsStrikeOut);
  if (ARPr.Outline()->Val()) style.Include(xfsOutline);
  if (ARPr.Shadow()->Val()) style.Include(xfsShadow);
  if (ARPr.Condense()->Val()) style.Include(xfsCondense);
  if (ARPr.Extend()->Val()) style.Include(xfsExtend);
  temp.SetStyle(style);
  // The run keeps its own font: an equal one of the style sheet, else a new
  // one added to it (the run's owner counts its use).
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  if (TXLSStyleObject* found = static_cast<TXLSStyleObjectList&>(fonts).Find(temp))
    return static_cast<TXc12Font*>(found);
  TXc12Font* font = fonts.Add();
  font->Assign(temp);
  return font;
}

}  // namespace xls
