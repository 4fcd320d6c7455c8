// The package: which parts exist, in which order they are created and
// stored, and the worksheet and chart-sheet parts with the parts that hang
// from them.

#include "workbook/xlsx/XLSWriteXLSX.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_set>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgDocPropsApp.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DefaultTheme.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr std::u16string_view kMainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::u16string_view kRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The cacheId of a pivot table part (an attribute of its root element), or
// -1. Only the start of the part is looked at.
int32_t PivotTableCacheId(TStream& AData) {
  std::string head(static_cast<size_t>(std::min<int64_t>(AData.Size(), 4096)), '\0');
  const int64_t position = AData.Position();
  AData.SetPosition(0);
  head.resize(static_cast<size_t>(AData.Read(head.data(), static_cast<int64_t>(head.size()))));
  AData.SetPosition(position);
  const size_t at = head.find(" cacheId=\"");
  if (at == std::string::npos) return -1;
  int64_t value = 0;
  size_t i = at + 10;
  for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && value <= INT32_MAX; ++i)
    value = value * 10 + (head[i] - '0');
  if (i == at + 10 || i >= head.size() || head[i] != '"' || value > INT32_MAX) return -1;
  return static_cast<int32_t>(value);
}

bool IsSheetPartType(std::u16string_view AType) { return AType == kOPCRelWorksheet || AType == kOPCRelChartsheet; }

}  // namespace

TXLSWriteXLSX::TXLSWriteXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas), FXML(std::make_unique<xlsx::TXPGDocXLSX>()) {
  if (!FManager) throw EXLSException("No workbook to write");
  xlsx::TCT_Worksheet* sheet = FXML->Worksheet();
  sheet->MergeCells()->SetOnWriteMergeCell([this](TXPGBase* AElement, bool& AWrite) { WriteMergedCell(AElement, AWrite); });
  sheet->Hyperlinks()->SetOnWriteHyperlink([this](TXPGBase* AElement, bool& AWrite) { WriteHyperlink(AElement, AWrite); });
}

TXLSWriteXLSX::~TXLSWriteXLSX() = default;

void TXLSWriteXLSX::SaveToStream(TStream& AStream) {
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  FSheetIds.clear();
  FWrittenSheetIds.clear();
  FKeptPivotTables.clear();
  FKeptPivotCaches.clear();
  FKeptNames.clear();
  data.BeginSaveToStream(AStream);
  {
    const auto onFailure = OnScopeFailure([&] {
      // The package is left closed and empty, so that the workbook can be
      // read or written again; the stream holds an unfinished archive.
      FXML->Root()->Clear();
      try {
        opc.Close();
      } catch (...) {
      }
      opc.Clear();
      FCurrSheet = nullptr;
      FOPCSheet = nullptr;
    });
    opc.CreateWorkbook(data.HasMacros());
    WriteAppProperties();
    WriteStyles();
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < sheets.Count(); ++i) {
      TXc12DataWorksheet& sheet = *sheets.Items(i);
      if (sheet.KeptPart()) {
        FSheetIds.emplace_back();
        kept.push_back(i);
      } else if (sheet.IsChartSheet()) {
        WriteChartsheet(sheet);
      } else {
        WriteWorksheet(sheet);
      }
    }
    // Kept sheets come after the sheets the writer makes, whose part names
    // are fixed: a kept part whose name one of those took goes beside it.
    for (const int32_t i : kept) FSheetIds[static_cast<size_t>(i)] = WriteKeptSheet(*sheets.Items(i));
    WriteSharedStrings();
    if (!FManager->Workbook().Connections().Empty()) {
      TOPCItem* item = opc.CreateConnections();
      TMemoryStream stream;
      FManager->Workbook().Connections().SaveToStream(stream);
      opc.ItemWrite(item, stream);
      opc.ItemClose(item);
    }
    WriteKeptWorkbookParts(true);
    WriteWorkbook();
    WriteKeptWorkbookParts(false);
    opc.Close();
  }
  FCurrSheet = nullptr;
  FOPCSheet = nullptr;
}

void TXLSWriteXLSX::WriteAppProperties() {
  TXPGDocDocPropsApp& app = FManager->FileData().DocPropsApp();
  docpropsapp::TCT_Properties* props = app.Properties();
  props->Clear();
  props->SetApplication(u"Microsoft Excel");
  props->SetAppVersion(u"12.000");
  const TXc12DataWorksheets& sheets = FManager->Worksheets();
  docpropsapp::TCT_Vector* pairs = props->HeadingPairs()->Vt_Vector();
  pairs->SetBaseType(docpropsapp::stvbtVariant);
  pairs->SetSize(2);
  docpropsapp::TCT_VariantXpgList* variants = pairs->CreateTCT_VariantXpgList();
  variants->Add()->SetVt_Lpstr(u"Worksheets");
  variants->Add()->SetVt_I4(sheets.Count());
  docpropsapp::TCT_Vector* titles = props->TitlesOfParts()->Vt_Vector();
  titles->SetBaseType(docpropsapp::stvbtLpstr);
  titles->SetSize(sheets.Count());
  titles->Vt_LpstrXpgList()->Clear();
  for (int32_t i = 0; i < sheets.Count(); ++i) titles->Vt_LpstrXpgList()->Add(sheets.Items(i)->Name());
  TMemoryStream stream;
  app.SaveToStream(stream);
  FManager->FileData().OPC().AddDocPropsApp(stream);
}

void TXLSWriteXLSX::WriteKeptList(TXLSSavedFileDataList& AList, TOPCItem* AOwner) {
  for (int32_t i = 0; i < AList.Count(); ++i) WriteKeptPart(*AList[i], AOwner);
}

void TXLSWriteXLSX::WriteKeptWorkbookParts(bool APivotCaches) {
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  TXLSSavedFileDataList& workbook = data.SavedWorkbook();
  for (int32_t i = 0; i < workbook.Count(); ++i) {
    // Every sheet is written from the model; a sheet part kept besides
    // would be a second copy that no sheet of the workbook names (its own
    // kept parts went with the sheet).
    if (IsSheetPartType(workbook[i]->Type_())) continue;
    if ((workbook[i]->Type_() == kOPCRelPivotCacheDefinition) == APivotCaches)
      WriteKeptPart(*workbook[i], opc.Workbook());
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

void TXLSWriteXLSX::WriteKeptPart(TXLSSavedFileData& APart, TOPCItem* AOwner) {
  // A part the writer made itself under the same name wins.
  if (AOwner->FindByTarget(APart.Target())) return;
  TOPC_XLSX& opc = FManager->FileData().OPC();
  std::u16string id = APart.Id();
  if (!id.empty() && AOwner->Find(id)) id.clear();  // taken: the next free id
  if (APart.External()) {
    opc.ItemClose(opc.ItemCreateExternal(AOwner, APart.Type_(), APart.Target(), id));
    return;
  }
  TOPCItem* item = opc.ItemCreate(AOwner, APart.Type_(), APart.Target(), APart.Content(), id);
  std::u16string name = item->AbsoluteTarget();
  const auto isStored = [&] { return opc.Zip() && opc.Zip()->Find(name) >= 0; };
  bool stored = isStored();
  if (stored && !FKeptNames.count(name)) {
    // The writer stored a part of its own under that name (the notes'
    // VML of an earlier sheet, say): the kept part takes a free name beside
    // it; its source names it by relationship id, never by name.
    const std::u16string target = APart.Target();
    const size_t slash = target.rfind(u'/');
    size_t dot = target.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) dot = target.size();
    for (int32_t n = 2; stored; ++n) {
      item->SetTarget(target.substr(0, dot) + u"_" + IntToText(n) + target.substr(dot));
      name = item->AbsoluteTarget();
      stored = isStored();
    }
    if (!APart.Content().empty()) opc.ContentTypes()->AddOverride(u"/" + name, APart.Content());
  }
  if (!stored) {
    FKeptNames.insert(name);
    if (APart.Content().empty()) AddKeptDefaultType(name);
    if (APart.Data()) opc.ItemWrite(item, *APart.Data());
  }
  opc.ItemClose(item);
  if (!stored && APart.Childs()) WriteKeptList(*APart.Childs(), item);
  if (APart.Type_() == kOPCRelPivotCacheDefinition && AOwner == opc.Workbook()) {
    FKeptPivotCaches.emplace_back(name, item->Id());
  } else if (APart.Type_() == kOPCRelPivotTable && !stored && APart.Data()) {
    TOPCItemList caches;
    const int32_t cacheId = PivotTableCacheId(*APart.Data());
    if (cacheId >= 0 && item->FindByType(kOPCRelPivotCacheDefinition, caches, true))
      FKeptPivotTables.emplace_back(cacheId, caches[0]->AbsoluteTarget());
  }
}

void TXLSWriteXLSX::AddKeptDefaultType(const std::u16string& AName) {
  const size_t dot = AName.rfind(u'.');
  if (dot == std::u16string::npos || AName.find(u'/', dot) != std::u16string::npos) return;
  const std::u16string extension = AName.substr(dot + 1);
  TOPC_ContentTypes& types = *FManager->FileData().OPC().ContentTypes();
  if (types.FindDefault(extension) >= 0) return;
  // The type the package read gave the extension; extensions compare
  // without regard to letter case.
  const auto lower = [](std::u16string AText) {
    for (char16_t& c : AText)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return AText;
  };
  std::u16string type = u"application/octet-stream";
  const contenttypes::TCT_DefaultXpgList* defaults = FManager->FileData().ContentType().Types()->DefaultXpgList();
  for (int32_t i = 0; i < defaults->Count(); ++i)
    if (lower(defaults->Items(i)->Extension()) == lower(extension)) {
      type = defaults->Items(i)->ContentType();
      break;
    }
  types.AddDefault(extension, type);
}

void TXLSWriteXLSX::WritePivotCaches(xlsx::TCT_Workbook& AElement) {
  std::vector<std::pair<int32_t, std::u16string>> caches;
  for (const auto& table : FKeptPivotTables) {
    const int32_t cacheId = table.first;
    const std::u16string& name = table.second;
    const auto definition = std::find_if(FKeptPivotCaches.begin(), FKeptPivotCaches.end(),
                                         [&](const auto& AItem) { return AItem.first == name; });
    if (definition == FKeptPivotCaches.end()) continue;
    // One entry per cache, however many pivot tables use it; a cache id
    // names one cache only.
    if (std::none_of(caches.begin(), caches.end(), [&](const auto& AItem) { return AItem.first == cacheId; }))
      caches.emplace_back(cacheId, definition->second);
  }
  std::sort(caches.begin(), caches.end());
  for (const auto& [cacheId, id] : caches) {
    xlsx::TCT_PivotCache* cache = AElement.PivotCaches()->PivotCacheXpgList()->Add();
    cache->SetCacheId(cacheId);
    cache->SetR_Id(id);
  }
}

bool TXLSWriteXLSX::SheetHasRelationship(const std::u16string& AId) const {
  return !AId.empty() && FOPCSheet && FOPCSheet->Find(AId) != nullptr;
}

void TXLSWriteXLSX::WriteSheetParts(TXc12DataWorksheet& ASheet, std::u16string& ADrawingId, std::u16string& AVmlId,
                                    std::u16string& APrinterSettingsId) {
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  // The parts kept for this sheet go with it wherever it now stands, by the
  // relationship id it was read with; they are created first, so they keep
  // their ids.
  if (!ASheet.RId().empty() && FWrittenSheetIds.insert(ASheet.RId()).second) {
    if (TXLSSavedFileDataSheet* kept = data.SavedSheet(ASheet.RId())) {
      WriteKeptList(kept->SheetData(), FOPCSheet);
      WriteKeptList(kept->TableData(), FOPCSheet);
    }
    // A sheet part itself kept as a workbook part (a chart sheet's) holds
    // the parts of the sheet below it.
    TXLSSavedFileDataList& workbook = data.SavedWorkbook();
    for (int32_t i = 0; i < workbook.Count(); ++i)
      if (IsSheetPartType(workbook[i]->Type_()) && workbook[i]->Id() == ASheet.RId() && workbook[i]->Childs())
        WriteKeptList(*workbook[i]->Childs(), FOPCSheet);
  }
  // A kept drawing is the sheet's drawing, a kept VML drawing the one of its
  // headers and footers (the notes' VML is read into the sheet's tree); the
  // background picture is the one the sheet recorded (the settings take
  // it).
  TOPCItemList list;
  if (FOPCSheet->FindByType(kOPCRelDrawing, list, true)) ADrawingId = list[0]->Id();
  if (FOPCSheet->FindByType(kOPCRelVmlDrawing, list, true)) FKeptVmlId = list[0]->Id();
  AVmlId = WriteVmlDrawing(ASheet);
  if (TMemoryStream* settings = ASheet.PageSetup().PrinterSettings(); settings && settings->Size() > 0)
    opc.WritePrinterSettings(FOPCSheet, *settings, APrinterSettingsId);
}

void TXLSWriteXLSX::WriteWorksheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  const int32_t n = ASheet.Index() + 1;
  FCurrSheet = &ASheet;
  FOPCSheet = opc.CreateSheet(n);
  FSheetIds.push_back(FOPCSheet->Id());
  FCurrMergeCell = 0;
  FCurrHyperlink = 0;
  FKeptVmlId.clear();
  FKeptPictureId.clear();

  std::u16string drawingId, vmlId, printerId;
  WriteSheetParts(ASheet, drawingId, vmlId, printerId);

  xlsx::TCT_Worksheet* element = FXML->Worksheet();
  xlsx::TCT_Comments* comments = FXML->Comments();
  TXLSWriteSheetData sheetData(this, comments, element->SheetData(), &ASheet);
  if (ASheet.Comments().Count() > 0) sheetData.WriteComments(*FXML, FOPCSheet);
  for (int32_t i = 0; i < ASheet.Tables().Count(); ++i) WriteTable(*ASheet.Tables().Items(i), *element->TableParts());

  TStringXpgList* attributes = FXML->Root()->RootAttributes();
  attributes->Clear();
  attributes->AddNameValue(u"xmlns", kMainNamespace);
  attributes->AddNameValue(u"xmlns:r", kRelationshipsNamespace);
  WriteSheetSettings(ASheet, *element);
  if (!drawingId.empty()) element->Drawing()->SetR_Id(drawingId);
  if (!vmlId.empty()) element->LegacyDrawing()->SetR_Id(vmlId);
  if (!FKeptVmlId.empty()) element->LegacyDrawingHF()->SetR_Id(FKeptVmlId);
  if (!FKeptPictureId.empty()) element->Picture()->SetR_Id(FKeptPictureId);
  if (!printerId.empty()) element->PageSetup()->SetR_Id(printerId);

  sheetData.Initiate();
  {
    const auto onFailure = OnScopeFailure([&] { sheetData.Finish(); });
    TStream* stream = opc.ItemCreateStream(FOPCSheet);
    FXML->SaveToStream(*stream, xlsx::TCT_Worksheet::kDesc);
    opc.ItemCloseStream(FOPCSheet, stream);
  }
  sheetData.Finish();
  opc.CloseSheet();
  element->Clear();
  FXML->Root()->RootAttributes()->Clear();
}

std::u16string TXLSWriteXLSX::WriteKeptSheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* workbook = opc.Workbook();
  const TXLSSavedFileData& part = *ASheet.KeptPart();
  if (!ASheet.Cells().IsEmpty())
    FManager->Errors()->Warning(u"Sheet \"" + ASheet.Name() + u"\" is of a kind that is written back as it was read; " +
                                    u"the cells set in it are not written",
                                kWarnKeptSheetCells);
  std::u16string id = part.Id();
  if (!id.empty() && workbook->Find(id)) id.clear();  // taken: the next free id
  // The part keeps its name unless a part of the writer's took it; then it
  // takes a free one beside it (the workbook names it by relationship id).
  const std::u16string& target = part.Target();
  const size_t slash = target.rfind(u'/');
  size_t dot = target.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) dot = target.size();
  const auto nameOf = [&](int32_t ANumber) {
    return ANumber < 2 ? target : target.substr(0, dot) + u"_" + IntToText(ANumber) + target.substr(dot);
  };
  int32_t number = 1;
  while (workbook->FindByTarget(nameOf(number))) ++number;
  TOPCItem* item = opc.ItemCreate(workbook, part.Type_(), nameOf(number), {}, id);
  const auto taken = [&] {
    return (opc.Zip() && opc.Zip()->Find(item->AbsoluteTarget()) >= 0) ||
           workbook->FindByTarget(item->Target()) != item;
  };
  while (taken()) item->SetTarget(nameOf(++number));
  const std::u16string name = item->AbsoluteTarget();
  FKeptNames.insert(name);
  if (part.Content().empty())
    AddKeptDefaultType(name);
  else
    opc.ContentTypes()->AddOverride(u"/" + name, part.Content());
  if (part.Data()) opc.ItemWrite(item, *part.Data());
  opc.ItemClose(item);
  if (part.Childs()) WriteKeptList(*part.Childs(), item);
  return item->Id();
}

void TXLSWriteXLSX::WriteChartsheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  FCurrSheet = &ASheet;
  FOPCSheet = opc.CreateChartSheet(ASheet.Index() + 1);
  FSheetIds.push_back(FOPCSheet->Id());
  FKeptVmlId.clear();
  FKeptPictureId.clear();
  std::u16string drawingId, vmlId, printerId;
  WriteSheetParts(ASheet, drawingId, vmlId, printerId);

  xlsx::TCT_Chartsheet* element = FXML->Chartsheet();
  TStringXpgList* attributes = FXML->Root()->RootAttributes();
  attributes->Clear();
  attributes->AddNameValue(u"xmlns", kMainNamespace);
  attributes->AddNameValue(u"xmlns:r", kRelationshipsNamespace);
  WriteChartsheetElement(ASheet, *element);
  if (!drawingId.empty()) element->Drawing()->SetR_Id(drawingId);
  if (!vmlId.empty()) element->LegacyDrawing()->SetR_Id(vmlId);
  if (!FKeptVmlId.empty()) element->LegacyDrawingHF()->SetR_Id(FKeptVmlId);
  if (!FKeptPictureId.empty()) element->Picture()->SetR_Id(FKeptPictureId);
  if (!printerId.empty()) element->PageSetup()->SetR_Id(printerId);
  TStream* stream = opc.ItemCreateStream(FOPCSheet);
  FXML->SaveToStream(*stream, xlsx::TCT_Chartsheet::kDesc);
  opc.ItemCloseStream(FOPCSheet, stream);
  opc.CloseSheet();
  element->Clear();
  FXML->Root()->RootAttributes()->Clear();
}

}  // namespace xls
