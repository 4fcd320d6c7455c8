// The shared-strings part and rich text (shared strings and comment texts).

#include "workbook/xlsx/XLSWriteXLSXStrings.h"

#include <algorithm>
#include <cstdint>

#include "workbook/core/OPCXLSX.h"
#include "platform/ScopeGuard.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSWriteXLSXStyles.h"

namespace xls {

void TXLSWriteXLSXStrings::WriteRichText(const std::u16string& AText, const std::vector<TXc12FontRun>& ARuns,
                                  xlsx::TCT_Rst& AElement) {
  if (ARuns.empty()) {
    AElement.SetT(AText);
    return;
  }
  // Run starts from a file or an edit are not trusted: each piece runs from
  // its start to the next one's, within the text and never backwards.
  const int32_t length = static_cast<int32_t>(AText.size());
  int32_t start = std::clamp(ARuns[0].Index, 0, length);
  for (size_t i = 0; i < ARuns.size(); ++i) {
    int32_t end = length;
    if (i + 1 < ARuns.size()) end = std::clamp(ARuns[i + 1].Index, start, length);
    // A run left without characters is not written (unless the text is
    // empty and it is the only one).
    if (end == start && (i > 0 || length > 0)) continue;
    xlsx::TCT_RElt* run = AElement.RXpgList()->Add();
    if (ARuns[i].Font) TXLSWriteXLSXStyles::WriteRunFont(*ARuns[i].Font, *run->RPr());
    run->SetT(AText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    start = end;
  }
}

void TXLSWriteXLSXStrings::Write() {
  TXc12DataSST& sst = FContext.Manager->SST();
  if (sst.TotalCount() <= 0) return;
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  TOPCItem* item = opc.CreateSST();
  TStringXpgList* attributes = FContext.XML->Root()->RootAttributes();
  TXLSWriteXLSXContext::AddRootNamespaces(*attributes, false);
  xlsx::TCT_Sst* element = FContext.XML->Sst();
  element->Clear();
  // count: the references from cells (the sheets are written by now);
  // uniqueCount: the items, one for every slot of the table.
  element->SetCount_(static_cast<int32_t>(std::min<int64_t>(FContext.SharedStringRefs, INT32_MAX)));
  element->SetUniqueCount(sst.TotalCount());
  FCurrCount = sst.TotalCount();
  FCurrIndex = 0;
  element->SetOnWriteSi(
      [this](TXPGBase* AItem, bool& AWrite) { WriteStringItem(*static_cast<xlsx::TCT_Rst*>(AItem), AWrite); });
  {
    const auto onFailure = OnScopeFailure([&] { element->SetOnWriteSi(nullptr); });
    TStream* stream = opc.ItemCreateStream(item);
    FContext.XML->SaveToStream(*stream, xlsx::TCT_Sst::kDesc);
    opc.ItemCloseStream(item, stream);
  }
  element->SetOnWriteSi(nullptr);
  opc.ItemClose(item);
  element->Clear();
  attributes->Clear();
}

void TXLSWriteXLSXStrings::WriteStringItem(xlsx::TCT_Rst& AItem, bool& AWriteElement) {
  AWriteElement = FCurrIndex < FCurrCount;
  if (!AWriteElement) return;
  const TXLSString* entry = FContext.Manager->SST().Items(FCurrIndex++);
  if (!entry) return;  // a freed slot: an empty string keeps the positions
  // 8-bit text is Latin-1: GetText widens each byte to the unit of the same
  // value.
  const std::u16string text = TXc12DataSST::GetText(entry);
  if ((entry->Options & kXLSStringFormatted) == 0) {
    AItem.SetT(text);
    return;
  }
  std::vector<TXc12FontRun> runs = TXc12DataSST::GetFontRuns(entry);
  if (runs.empty() || runs[0].Index > 0) runs.insert(runs.begin(), TXc12FontRun{0, nullptr});
  WriteRichText(text, runs, AItem);
}

}  // namespace xls
