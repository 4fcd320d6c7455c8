// The package level of the .xlsx reader: the order of the parts, the sheets
// one by one, and what is kept unread.

#include "workbook/xlsx/XLSReadXLSX.h"

#include <algorithm>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXDrawing.h"
#include "workbook/xlsx/XLSXSheetDataReader.h"

namespace xls {

TXLSReadXLSX::TXLSReadXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager),
      FContext(AManager, AFormulas),
      FStyles(FContext),
      FStrings(FContext, FStyles),
      FWorkbook(FContext),
      FCells(FContext, FStrings),
      FSettings(FContext, FStyles),
      FObjects(FContext, FStyles, FStrings, FSettings),
      FPivots(FContext) {
  if (!FManager) throw EXLSException("XLSX reader: no workbook to read into");
}

TXLSReadXLSX::~TXLSReadXLSX() = default;

namespace {

// The steps of a load's progress: finer than any bar shows.
constexpr int32_t kProgressSteps = 1000;

// A part read wholly into memory, so that it outlives the package.
std::unique_ptr<TStream> CopyOfStream(TStream& ASource) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(ASource, 0);
  copy->SetPosition(0);
  return copy;
}

}  // namespace

void TXLSReadXLSX::LoadFromStream(TStream& AZIPStream, bool AReadSheets) {
  FContext.Reset();
  FObjects.Reset();
  FPivots.Reset();
  FRawRowsTaken = 0;
  FVBA.reset();
  FProgressSheets = 0;
  FProgressSheet = 0;
  FProgressStep = 0;
  const bool progress = AReadSheets && FManager->OnProgress();
  if (progress) FManager->BeginProgress(xptReadFile, kProgressSteps);
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  data.LoadFromStream(AZIPStream);
  {
    const auto onFailure = OnScopeFailure([&] { opc.Close(); });
    for (const std::u16string& part : opc.LeftOutRelationships())
      FContext.Warn(kWarnPart, u"The relationships part \"" + part +
                                   u"\" holds a relationship without Id or Target; it is left out");
    FStyles.ReadStyles();
    FStrings.ReadSharedStrings();
    if (std::unique_ptr<TStream> connections = opc.ReadConnections())
      FManager->Workbook().Connections().LoadFromStream(*connections);
    FWorkbook.ReadWorkbook();
    if (AReadSheets) {
      // Every cache before any sheet, so that each table finds its cache.
      FPivots.ReadCaches(FWorkbook.PivotCacheEntries());
      ReadSheets();
      FPivots.Finish();
    } else {
      SkipUnreadSheets();
    }
    if (FExtractVBA)
      if (std::unique_ptr<TStream> vba = opc.ReadVBA()) FVBA = CopyOfStream(*vba);
    data.ReadUnusedData();
    FContext.ReportUnlistedWarnings();
  }
  opc.Close();
  if (progress) FManager->EndProgress();
}

void TXLSReadXLSX::LoadSheetNamesFromStream(TStream& AZIPStream, std::vector<std::u16string>& AList) {
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  data.LoadFromStream(AZIPStream);
  {
    const auto onFailure = OnScopeFailure([&] { opc.Close(); });
    FWorkbook.ReadWorkbook();
  }
  opc.Close();
  const TXc12Sheets& sheets = FManager->Workbook().Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) AList.push_back(sheets.Items(i)->Name());
}

void TXLSReadXLSX::SkipUnreadSheets() {
  // The parts of sheets that are not read are not kept either: a kept part
  // needs its sheet to be written below. A sheet entry may name a kind of
  // sheet of its own.
  TOPCItem* workbook = FManager->FileData().OPC().Workbook();
  if (!workbook) return;
  for (int32_t i = 0; i < workbook->Count(); ++i) {
    TOPCItem* item = workbook->GetItems(i);
    if (IsOPCSheetType(item->Type_())) item->CheckoutAll();
  }
  const TXc12Sheets& entries = FManager->Workbook().Sheets();
  for (int32_t i = 0; i < entries.Count(); ++i)
    if (TOPCItem* item = workbook->Find(entries.Items(i)->RId()); item && !item->CheckedOut()) item->CheckoutAll();
}

TOPCItem* TXLSReadXLSX::UnmodelledSheetPart(const std::u16string& ARId) const {
  TOPCItem* workbook = FManager->FileData().OPC().Workbook();
  TOPCItem* item = workbook ? workbook->Find(ARId) : nullptr;
  if (!item || item->Type_() == kOPCRelWorksheet || item->Type_() == kOPCRelChartsheet) return nullptr;
  return item;
}

std::unique_ptr<TXLSSavedFileData> TXLSReadXLSX::KeepSheetPart(TOPCItem& APart) {
  TOPC_ContentTypes& types = *FManager->FileData().OPC().ContentTypes();
  std::unique_ptr<TStream> data = ReadKeptPart(FContext, APart);
  if (!data) return nullptr;
  auto root = std::make_unique<TXLSSavedFileData>(APart.Type_(), APart.Target(),
                                                  types.ReadContentTypeOf(APart.AbsoluteTarget()), std::move(data),
                                                  APart.Id());
  // The part's own bytes name its relationships by id, so all of them go
  // with it, whatever they lead to.
  if (APart.Count() > 0) KeepRelatedParts(FContext, APart, *root->AddChilds());
  APart.CheckoutAll();
  return root;
}

void TXLSReadXLSX::ReadSheets() {
  TXc12Sheets& entries = FManager->Workbook().Sheets();
  TXc12DataWorksheets& sheets = FManager->Worksheets();
  TOPC_XLSX& opc = FManager->FileData().OPC();
  const int32_t first = sheets.Count();
  for (int32_t i = 0; i < entries.Count(); ++i) {
    const TXc12Sheet& entry = *entries.Items(i);
    // A sheet of another kind is kept as its part. An entry that names a
    // part some reader took already (no sheet at all), an external target
    // or a part that cannot be read has nothing to keep.
    std::unique_ptr<TXLSSavedFileData> kept;
    if (TOPCItem* part = UnmodelledSheetPart(entry.RId())) {
      if (!part->CheckedOut() && part->TargetMode() == otmInternal) kept = KeepSheetPart(*part);
      if (!kept) {
        FContext.Warn(kWarnPart, u"Sheet \"" + entry.Name() + u"\" names the part \"" + part->Target() +
                                     u"\", which is no sheet part the package holds; the sheet is left out");
        continue;
      }
      FManager->Errors()->Hint(u"Sheet \"" + entry.Name() + u"\" is of a kind that is not read (" + part->Type_() +
                                   u"); its part is kept as it is",
                               kWarnPart);
    }
    TXc12DataWorksheet* sheet = sheets.Add(entry.SheetId() > 0 ? entry.SheetId() : -1);
    sheet->SetName(entry.Name());
    sheet->SetState(entry.State());
    sheet->SetRId(entry.RId());
    sheet->SetKeptPart(std::move(kept));
  }
  for (int32_t i = first; i < sheets.Count(); ++i)
    if (!sheets.Items(i)->KeptPart()) ++FProgressSheets;
  for (int32_t i = first; i < sheets.Count(); ++i) {
    TXc12DataWorksheet& sheet = *sheets.Items(i);
    FContext.CurrSheet = &sheet;
    FManager->FileData().AddSaveSheet(sheet.RId());
    if (sheet.KeptPart()) continue;
    sheet.SetIsChartSheet(opc.SheetIsChartSheet(sheet.RId()));
    if (sheet.IsChartSheet())
      FObjects.ReadChartsheet(sheet);
    else
      ReadWorksheet(sheet);
    ReportSheetProgress(1);
    ++FProgressSheet;
  }
  FContext.CurrSheet = nullptr;
  entries.Clear();
}

void TXLSReadXLSX::ReadWorksheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  FCells.BeginSheetCells();
  std::unique_ptr<TStream> stream = opc.OpenAndReadSheet(ASheet.RId());
  {
    const auto onFailure = OnScopeFailure([&] {
      FCells.EndSheetCells();
      opc.CloseSheet();
    });
    std::unique_ptr<TXLSXSheetDataReader> raw;  // outlives the document that points at it
    auto doc = std::make_unique<TXPGDocXLSX>();
    FContext.HookErrors(*doc);
    xlsx::TCT_Worksheet* ws = doc->Worksheet();
    raw = FCells.HookSheetData(*doc, ASheet, FRawRows, stream->Size());
    // The rows tell how far the part is read: its bytes up to the window the
    // XML reader holds.
    const int64_t partBytes = stream->Size();
    if (FManager->OnProgress() && partBytes > 0) {
      TStream* part = stream.get();
      FCells.SetOnRowStored([this, part, partBytes] {
        ReportSheetProgress(static_cast<double>(part->Position()) / static_cast<double>(partBytes));
      });
    }
    const auto unhook = OnScopeExit([this] { FCells.SetOnRowStored(nullptr); });
    ws->MergeCells()->SetOnReadMergeCell([this](TXPGBase* AItem) { FObjects.ReadMergedCell(*AItem); });
    ws->Hyperlinks()->SetOnReadHyperlink([this](TXPGBase* AItem) { FObjects.ReadHyperlink(*AItem); });
    doc->LoadFromStream(*stream);
    FCells.SetOnRowStored(nullptr);
    stream.reset();
    if (raw) FRawRowsTaken += raw->RowsTaken();

    FSettings.ReadSheetSettings(*ws, ASheet);
    FObjects.ReadSheetObjects(*ws, ASheet);
    FObjects.ReadTables(*ws, ASheet);
    FObjects.ReadExtensions(*ws, ASheet);
    if (ws->LegacyDrawing()->Available()) FObjects.ReadVmlDrawing(*ws->LegacyDrawing(), ASheet);
    if (ws->Drawing()->Available()) FObjects.ReadDrawing(ws->Drawing()->R_Id(), ASheet);
    if (TOPCItem* item = opc.CurrSheet()) FPivots.ReadSheetTables(ASheet, *item);
  }
  FCells.EndSheetCells();
  opc.CloseSheet();
  FObjects.ReadComments(ASheet);
  FObjects.NoteVmlDrawingMade(ASheet);
}

void TXLSReadXLSX::ReportSheetProgress(double AShare) {
  if (!FManager->OnProgress() || FProgressSheets <= 0) return;
  const double done = (FProgressSheet + std::clamp(AShare, 0.0, 1.0)) / FProgressSheets;
  const int32_t step = std::min(kProgressSteps, static_cast<int32_t>(done * kProgressSteps));
  if (step <= FProgressStep) return;
  FProgressStep = step;
  FManager->WorkProgress(step);
}

}  // namespace xls
