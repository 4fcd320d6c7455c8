// The kept parts: each written back below the part it belongs to, by the
// relationship id and content type it was read with, under its own name
// unless a part of the writer's took that name.

#include "workbook/xlsx/XLSWriteXLSXKeptParts.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <string_view>

#include "gen/workbook/core/XpgContentTypes.h"
#include "platform/CaseMap.h"
#include "platform/NumberText.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DefaultTheme.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotTableDefinitions.h"
#include "workbook/xlsx/XLSWriteXLSX.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSXNamespaceScope.h"

namespace xls {

namespace {

bool IsSheetPartType(std::u16string_view AType) { return AType == kOPCRelWorksheet || AType == kOPCRelChartsheet; }

// A kept part whose name the writer took goes beside it: "x.xml" becomes
// "x_2.xml", "x_3.xml" and so on (ANumber below 2: the name itself).
std::u16string NumberedBeside(const std::u16string& ATarget, int32_t ANumber) {
  if (ANumber < 2) return ATarget;
  const size_t slash = ATarget.rfind(u'/');
  size_t dot = ATarget.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) dot = ATarget.size();
  return ATarget.substr(0, dot) + u"_" + IntToText(ANumber) + ATarget.substr(dot);
}

// A slicer or timeline cache names the sheets of its pivot tables by sheet
// id (tabId), the ids the sheets were read with; the writer numbers the
// sheets by their place. AXml with each such id the map changes turned into
// the written one; empty when none changes.
std::string WithSheetIdsRenumbered(std::string_view AXml, const std::map<int32_t, int32_t>& AIds) {
  constexpr std::string_view kName = "tabId";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string out;
  size_t copied = 0;
  for (size_t at = AXml.find(kName); at != std::string_view::npos; at = AXml.find(kName, at + 1)) {
    if (at == 0 || !blank(AXml[at - 1])) continue;
    size_t i = at + kName.size();
    while (i < AXml.size() && blank(AXml[i])) ++i;
    if (i >= AXml.size() || AXml[i] != '=') continue;
    ++i;
    while (i < AXml.size() && blank(AXml[i])) ++i;
    if (i >= AXml.size() || (AXml[i] != '"' && AXml[i] != '\'')) continue;
    const char quote = AXml[i];
    const size_t first = i + 1;
    size_t last = first;
    int64_t value = 0;
    while (last < AXml.size() && last - first < 10 && AXml[last] >= '0' && AXml[last] <= '9')
      value = value * 10 + (AXml[last++] - '0');
    if (last == first || last >= AXml.size() || AXml[last] != quote || value > INT32_MAX) continue;
    const auto written = AIds.find(static_cast<int32_t>(value));
    if (written == AIds.end() || written->first == written->second) continue;
    out.append(AXml.substr(copied, first - copied));
    out += std::to_string(written->second);
    copied = last;
  }
  if (copied == 0) return {};
  out.append(AXml.substr(copied));
  return out;
}

}  // namespace

std::u16string TXLSWriteXLSXKeptParts::WriteKeptSheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  TOPCItem* workbook = opc.Workbook();
  const TXLSSavedFileData& part = *ASheet.KeptPart();
  if (!ASheet.Cells().IsEmpty())
    FContext.Manager->Errors()->Warning(u"Sheet \"" + ASheet.Name() +
                                            u"\" is of a kind that is written back as it was read; " +
                                    u"the cells set in it are not written",
                                kWarnKeptSheetCells);
  std::u16string id = part.Id();
  if (!id.empty() && workbook->Find(id)) id.clear();  // taken: the next free id
  // The part keeps its name unless a part of the writer's took it; then it
  // takes a free one beside it (the workbook names it by relationship id).
  const std::u16string& target = part.Target();
  const auto nameOf = [&](int32_t ANumber) { return NumberedBeside(target, ANumber); };
  int32_t number = 1;
  while (workbook->FindByTarget(nameOf(number))) ++number;
  TOPCItem* item = opc.ItemCreate(workbook, part.Type_(), nameOf(number), {}, id);
  const auto taken = [&] {
    return opc.NameTaken(item->AbsoluteTarget()) || workbook->FindByTarget(item->Target()) != item;
  };
  while (taken()) item->SetTarget(nameOf(++number));
  const std::u16string name = item->AbsoluteTarget();
  FContext.KeptNames.insert(name);
  if (part.Content().empty())
    AddKeptDefaultType(name);
  else
    opc.ContentTypes()->AddOverride(u"/" + name, part.Content());
  if (part.Data()) opc.ItemWrite(item, *part.Data());
  opc.ItemClose(item);
  if (part.Childs()) WriteKeptList(*part.Childs(), item);
  return item->Id();
}

void TXLSWriteXLSXKeptParts::WriteKeptSheetParts(TXc12DataWorksheet& ASheet) {
  TXc12FileData& data = FContext.Manager->FileData();
  // The parts kept for this sheet go with it wherever it now stands, by the
  // relationship id it was read with; they are created first, so they keep
  // their ids.
  if (!ASheet.RId().empty() && FContext.WrittenSheetIds.insert(ASheet.RId()).second) {
    if (TXLSSavedFileDataSheet* kept = data.SavedSheet(ASheet.RId())) {
      WriteKeptList(kept->SheetData(), FContext.OPCSheet);
      WriteKeptList(kept->TableData(), FContext.OPCSheet);
    }
    // A sheet part itself kept as a workbook part (a chart sheet's) holds
    // the parts of the sheet below it.
    TXLSSavedFileDataList& workbook = data.SavedWorkbook();
    for (int32_t i = 0; i < workbook.Count(); ++i)
      if (IsSheetPartType(workbook[i]->Type_()) && workbook[i]->Id() == ASheet.RId() && workbook[i]->Childs())
        WriteKeptList(*workbook[i]->Childs(), FContext.OPCSheet);
  }
}

void TXLSWriteXLSXKeptParts::WriteKeptList(TXLSSavedFileDataList& AList, TOPCItem* AOwner, bool ARenamed) {
  for (int32_t i = 0; i < AList.Count(); ++i) WriteKeptPart(*AList[i], AOwner, ARenamed);
}

std::u16string TXLSWriteXLSXKeptParts::RenamedTarget(const TXLSSavedFileData& APart, const TOPCItem& AOwner) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  const std::u16string& type = APart.Type_();
  if (type == kOPCRelChart) return u"../charts/chart" + IntToText(opc.NextChartNumber()) + u".xml";
  if (type == kOPCRelChartUserShapes) return u"../drawings/drawing" + IntToText(opc.NextDrawingNumber()) + u".xml";
  if (type == kOPCRelChartStyle || type == kOPCRelChartColorStyle) {
    // A chart's style and colours take the chart's number.
    const std::u16string& owner = AOwner.Name();
    size_t digits = owner.find_first_of(u"0123456789");
    if (AOwner.Type_() == kOPCRelChart && digits != std::u16string::npos) {
      const size_t end = owner.find_first_not_of(u"0123456789", digits);
      return (type == kOPCRelChartStyle ? u"style" : u"colors") + owner.substr(digits, end - digits) + u".xml";
    }
  }
  return APart.Target();
}

void TXLSWriteXLSXKeptParts::WriteKeptWorkbookParts(bool APivotCaches) {
  TXc12FileData& data = FContext.Manager->FileData();
  TOPC_XLSX& opc = data.OPC();
  TXLSSavedFileDataList& workbook = data.SavedWorkbook();
  const TXPGAnyElement* extensions = FContext.Manager->Workbook().Extensions();
  const std::set<std::u16string> named = extensions ? NamedRelationshipIds(*extensions) : std::set<std::u16string>();
  for (int32_t i = 0; i < workbook.Count(); ++i) {
    // Every sheet is written from the model; a sheet part kept besides
    // would be a second copy that no sheet of the workbook names (its own
    // kept parts went with the sheet).
    if (IsSheetPartType(workbook[i]->Type_())) continue;
    const bool namedByWorkbook =
        workbook[i]->Type_() == kOPCRelPivotCacheDefinition || (!workbook[i]->External() && named.count(workbook[i]->Id()));
    if (namedByWorkbook == APivotCaches) WriteKeptPart(*workbook[i], opc.Workbook());
  }
  if (APivotCaches) return;
  if (!workbook.FindByType(kOPCRelTheme)) {
    TMemoryStream theme{std::string(Xc12DefaultThemeText())};
    opc.AddTheme(theme, 1);
  }
  // Theme overrides belong to the charts that the drawing model writes
  // anew.
  TXLSSavedFileDataList& root = data.SavedRoot();
  for (int32_t i = 0; i < root.Count(); ++i)
    if (!root[i]->Target().starts_with(u"../theme/themeOverride")) WriteKeptPart(*root[i], opc.Root());
}

void TXLSWriteXLSXKeptParts::WriteKeptPart(TXLSSavedFileData& APart, TOPCItem* AOwner, bool ARenamed) {
  // A part the writer made itself under the same name wins.
  const std::u16string target = ARenamed && !APart.External() ? RenamedTarget(APart, *AOwner) : APart.Target();
  if (AOwner->FindByTarget(target)) return;
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  std::u16string id = APart.Id();
  if (!id.empty() && AOwner->Find(id)) id.clear();  // taken: the next free id
  if (APart.External()) {
    TOPCItem* item = opc.ItemCreateExternal(AOwner, APart.Type_(), target, id);
    if (!APart.Id().empty()) FContext.KeptIds[{AOwner, APart.Id()}] = item->Id();
    opc.ItemClose(item);
    APart.WriteMoreRelationships(opc, AOwner, *item);
    return;
  }
  TOPCItem* item = opc.ItemCreate(AOwner, APart.Type_(), target, APart.Content(), id);
  if (!APart.Id().empty()) FContext.KeptIds[{AOwner, APart.Id()}] = item->Id();
  std::u16string name = item->AbsoluteTarget();
  // Its own name may be reserved for it (a kept pivot table's), so only a
  // stored part takes it; a name beside it must also be free of others'
  // reservations.
  bool stored = opc.Zip() && opc.Zip()->Find(name) >= 0;
  if (stored && !FContext.KeptNames.count(name)) {
    // The writer stored a part of its own under that name (the notes'
    // VML of an earlier sheet, say): the kept part takes a free name beside
    // it; its source names it by relationship id, never by name.
    for (int32_t n = 2; stored; ++n) {
      item->SetTarget(NumberedBeside(target, n));
      name = item->AbsoluteTarget();
      stored = opc.NameTaken(name);
    }
    if (!APart.Content().empty()) opc.ContentTypes()->AddOverride(u"/" + name, APart.Content());
  }
  if (!stored) {
    FContext.KeptNames.insert(name);
    if (APart.Content().empty()) AddKeptDefaultType(name);
    if (APart.Data()) WriteKeptData(APart, *item);
  }
  opc.ItemClose(item);
  APart.WriteMoreRelationships(opc, AOwner, *item);
  if (!stored && APart.Childs()) WriteKeptList(*APart.Childs(), item, ARenamed);
  if (APart.Type_() == kOPCRelPivotCacheDefinition && AOwner == opc.Workbook()) {
    FContext.KeptPivotCaches.emplace_back(name, item->Id());
  } else if (APart.Type_() == kOPCRelPivotTable && !stored && APart.Data()) {
    TOPCItemList caches;
    const int32_t cacheId = PivotTablePartCacheId(*APart.Data());
    if (cacheId >= 0 && item->FindByType(kOPCRelPivotCacheDefinition, caches, true))
      FContext.KeptPivotTables.emplace_back(cacheId, caches[0]->AbsoluteTarget());
  }
}

void TXLSWriteXLSXKeptParts::WriteKeptData(const TXLSSavedFileData& APart, TOPCItem& AItem) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  if (IsOPCSlicerOrTimelineCacheType(APart.Type_())) {
    std::map<int32_t, int32_t> ids;
    const TXc12DataWorksheets& sheets = FContext.Manager->Worksheets();
    for (int32_t i = 0; i < sheets.Count(); ++i) ids.emplace(sheets.Items(i)->_SheetId(), i + 1);
    APart.Data()->SetPosition(0);
    const std::string renumbered = WithSheetIdsRenumbered(APart.Data()->ReadRest(), ids);
    APart.Data()->SetPosition(0);
    if (!renumbered.empty()) {
      TMemoryStream stream{renumbered};
      opc.ItemWrite(&AItem, stream);
      return;
    }
  }
  opc.ItemWrite(&AItem, *APart.Data());
}

std::set<std::u16string> TXLSWriteXLSXKeptParts::NamedRelationshipIds(const TXPGAnyElement& AList) {
  std::set<std::u16string> ids;
  TXLSXNamespaces scope;
  WalkInScope(AList, scope, [&](const TXPGAnyElement& AItem, size_t) {
    for (int32_t i = 0; i < AItem.AttributeCount(); ++i)
      if (IsRelationshipAttribute(AItem.AttributeName(i), scope)) ids.insert(AItem.AttributeValue(i));
    return true;
  });
  return ids;
}

std::unique_ptr<TXPGAnyElement> TXLSWriteXLSXKeptParts::KeptExtensions(const TXPGAnyElement& AList,
                                                                       const TOPCItem& AOwner,
                                                                       std::u16string_view AWhere) {
  std::unique_ptr<TXPGAnyElement> out;
  for (int32_t e = 0; e < AList.Count(); ++e) {
    auto copy = std::make_unique<TXPGAnyElement>();
    copy->Assign(*AList.Items(e));
    std::u16string lost;
    TXLSXNamespaces scope;
    WalkInScope(*copy, scope, [&](TXPGAnyElement& AItem, size_t) {
      for (int32_t i = 0; i < AItem.AttributeCount(); ++i) {
        if (!IsRelationshipAttribute(AItem.AttributeName(i), scope)) continue;
        const auto written = FContext.KeptIds.find({&AOwner, AItem.AttributeValue(i)});
        if (written == FContext.KeptIds.end()) {
          lost = AItem.AttributeValue(i);
          return false;
        }
        AItem.SetAttributeValue(i, written->second);
      }
      return true;
    });
    if (!lost.empty()) {
      FContext.Manager->Errors()->Warning(u"The extension " + copy->AttributeByLocalName(u"uri") + u" of " +
                                              std::u16string(AWhere) + u" names the relationship " + lost +
                                              u", which no part written back has; it is left out",
                                          kWarnPart);
      continue;
    }
    if (!out) out = std::make_unique<TXPGAnyElement>(AList.ElementName(), std::u16string());
    out->Add(copy->ElementName())->Assign(*copy);
  }
  return out;
}

void TXLSWriteXLSXKeptParts::AddKeptDefaultType(const std::u16string& AName) {
  const size_t dot = AName.rfind(u'.');
  if (dot == std::u16string::npos || AName.find(u'/', dot) != std::u16string::npos) return;
  const std::u16string extension = AName.substr(dot + 1);
  TOPC_ContentTypes& types = *FContext.Manager->FileData().OPC().ContentTypes();
  if (types.FindDefault(extension) >= 0) return;
  // The type the package read gave the extension; extensions compare
  // without regard to letter case.
  const auto lower = [](std::u16string_view AText) { return AsciiLowerCase(AText); };
  std::u16string type = u"application/octet-stream";
  const contenttypes::TCT_DefaultXpgList* defaults =
      FContext.Manager->FileData().ContentType().Types()->DefaultXpgList();
  for (int32_t i = 0; i < defaults->Count(); ++i)
    if (lower(defaults->Items(i)->Extension()) == lower(extension)) {
      type = defaults->Items(i)->ContentType();
      break;
    }
  types.AddDefault(extension, type);
}

}  // namespace xls
