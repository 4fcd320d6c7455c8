// The package level of the .xlsx reader: the order of the parts, the sheets
// one by one, what is kept unread, and the plumbing of warnings.

#include "workbook/xlsx/XLSReadXLSX.h"

#include <algorithm>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSXSheetDataReader.h"

namespace xls {

// ---------------------------------------------------------------------------
// Shared formulas and array areas

void TXLSSharedFormulaList::Insert(uint32_t ASi, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                                   int32_t APtgsSize, const TXLSCellArea& AApplyArea) {
  auto item = std::make_unique<TXLSSharedFormula>();
  item->FCol = ACol;
  item->FRow = ARow;
  item->FApplyArea = AApplyArea;
  if (APtgs && APtgsSize > 0) item->FPtgs.assign(APtgs, APtgs + APtgsSize);
  FItems[ASi] = std::move(item);
}

TXLSSharedFormula* TXLSSharedFormulaList::Items(uint32_t ASi) const {
  const auto at = FItems.find(ASi);
  return at == FItems.end() ? nullptr : at->second.get();
}

void TXLSArrayFormulaAreas::Clear() {
  FItems.clear();
  FMinRow2 = INT32_MAX;
}

void TXLSArrayFormulaAreas::DropBefore(int32_t ARow) {
  if (ARow <= FMinRow2) return;
  std::erase_if(FItems, [ARow](const TItem& AItem) { return AItem.Area.Row2 < ARow; });
  FMinRow2 = INT32_MAX;
  for (const TItem& item : FItems) FMinRow2 = std::min(FMinRow2, item.Area.Row2);
}

bool TXLSArrayFormulaAreas::Add(const TXLSCellArea& AArea, int32_t AMasterCol, int32_t AMasterRow, int32_t AKind) {
  // The master lies inside its area, so every area kept spans the row being
  // read and their columns never overlap.
  if (AMasterCol < AArea.Col1 || AMasterCol > AArea.Col2 || AMasterRow < AArea.Row1 || AMasterRow > AArea.Row2)
    return false;
  DropBefore(AMasterRow);
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), AArea.Col1,
                                   [](const TItem& AItem, int32_t ACol) { return AItem.Area.Col2 < ACol; });
  if (at != FItems.end() && at->Area.Col1 <= AArea.Col2) return false;
  FItems.insert(at, TItem{AArea, AMasterCol, AMasterRow, AKind});
  FMinRow2 = std::min(FMinRow2, AArea.Row2);
  return true;
}

const TXLSArrayFormulaAreas::TItem* TXLSArrayFormulaAreas::Find(int32_t ACol, int32_t ARow) {
  if (FItems.empty()) return nullptr;
  DropBefore(ARow);
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), ACol,
                                   [](const TItem& AItem, int32_t C) { return AItem.Area.Col2 < C; });
  if (at == FItems.end() || at->Area.Col1 > ACol || at->Area.Row1 > ARow || at->Area.Row2 < ARow) return nullptr;
  return &*at;
}

// ---------------------------------------------------------------------------
// The reader

TXLSReadXLSX::TXLSReadXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : FManager(AManager), FFormulas(AFormulas) {
  if (!FManager) throw EXLSException("XLSX reader: no workbook to read into");
}

TXLSReadXLSX::~TXLSReadXLSX() = default;

void TXLSReadXLSX::HookErrors(TXPGDocBase& ADoc) {
  ADoc.Errors()->SetOnError([this](TXpgPErrors* AErrors) {
    FManager->Errors()->Warning(AErrors->LastErrorText(), kWarnXMLRead);
  });
}

void TXLSReadXLSX::Warn(int32_t ACode, const std::u16string& AText) {
  // A damaged sheet may repeat one fault a million times: the first ones
  // are reported with their place, the rest only counted.
  constexpr int32_t kReported = 100;
  const int32_t n = ++FWarnCounts[ACode];
  if (n <= kReported) FManager->Errors()->Warning(AText, ACode);
}

namespace {

// A part read wholly into memory, so that it outlives the package.
std::unique_ptr<TStream> CopyOfStream(TStream& ASource) {
  auto copy = std::make_unique<TMemoryStream>();
  copy->CopyFrom(ASource, 0);
  copy->SetPosition(0);
  return copy;
}

}  // namespace

void TXLSReadXLSX::LoadFromStream(TStream& AZIPStream, bool AReadSheets) {
  FTotCells = 0;
  FTotRows = 0;
  FRawRowsTaken = 0;
  FWarnCounts.clear();
  FVBA.reset();
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  data.LoadFromStream(AZIPStream);
  {
    const auto onFailure = OnScopeFailure([&] { opc.Close(); });
    ReadStyles();
    ReadSharedStrings();
    if (std::unique_ptr<TStream> connections = opc.ReadConnections())
      FManager->Workbook().Connections().LoadFromStream(*connections);
    ReadWorkbook();
    if (AReadSheets)
      ReadSheets();
    else
      SkipUnreadSheets();
    if (FExtractVBA)
      if (std::unique_ptr<TStream> vba = opc.ReadVBA()) FVBA = CopyOfStream(*vba);
    data.ReadUnusedData();
    for (const auto& [code, count] : FWarnCounts)
      if (count > 100)
        FManager->Errors()->Warning(u"XLSX read: " + std::u16string(u"further ") + XmlIntToStr(count - 100) +
                                        u" warnings of this kind were not listed",
                                    code);
  }
  opc.Close();
}

void TXLSReadXLSX::LoadSheetNamesFromStream(TStream& AZIPStream, std::vector<std::u16string>& AList) {
  TXc12FileData& data = FManager->FileData();
  TOPC_XLSX& opc = data.OPC();
  data.LoadFromStream(AZIPStream);
  {
    const auto onFailure = OnScopeFailure([&] { opc.Close(); });
    ReadWorkbook();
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

std::unique_ptr<TStream> TXLSReadXLSX::ReadKeptPart(TOPCItem& AItem) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  auto data = std::make_unique<TMemoryStream>();
  try {
    std::unique_ptr<TStream> source = opc.ItemOpenStream(&AItem);
    data->CopyFrom(*source, 0);
  } catch (const EXLSException& e) {
    Warn(kWarnPart,
         u"The part \"" + AItem.AbsoluteTarget() + u"\" cannot be read (" + e.Message() + u"); it is left out");
    AItem.Checkout();
    return nullptr;
  }
  data->SetPosition(0);
  return data;
}

std::unique_ptr<TXLSSavedFileData> TXLSReadXLSX::KeepSheetPart(TOPCItem& APart) {
  TOPC_ContentTypes& types = *FManager->FileData().OPC().ContentTypes();
  std::unique_ptr<TStream> data = ReadKeptPart(APart);
  if (!data) return nullptr;
  auto root = std::make_unique<TXLSSavedFileData>(APart.Type_(), APart.Target(),
                                                  types.ReadContentTypeOf(APart.AbsoluteTarget()), std::move(data),
                                                  APart.Id());
  // The part's own bytes name its relationships by id, so all of them go
  // with it, whatever they lead to. The package's tree is finite and
  // bounded in depth and size (a cycle is not followed again).
  struct TPending {
    TOPCItem* Item;
    TXLSSavedFileData* Kept;
  };
  std::vector<TPending> pending{{&APart, root.get()}};
  while (!pending.empty()) {
    const TPending at = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < at.Item->Count(); ++i) {
      TOPCItem* child = at.Item->GetItems(i);
      child->Checkout();
      TXLSSavedFileDataList& list = *at.Kept->AddChilds();
      if (child->TargetMode() != otmInternal) {
        list.Add(child->Type_(), child->Target(), {}, nullptr, child->Id())->SetExternal(true);
        continue;
      }
      std::unique_ptr<TStream> bytes = ReadKeptPart(*child);
      if (!bytes) continue;
      const std::u16string content = types.ReadContentTypeOf(child->AbsoluteTarget());
      TXLSSavedFileData* kept = list.Add(child->Type_(), child->Target(), content, std::move(bytes), child->Id());
      pending.push_back({child, kept});
    }
  }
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
        Warn(kWarnPart, u"Sheet \"" + entry.Name() + u"\" names the part \"" + part->Target() +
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
  for (int32_t i = first; i < sheets.Count(); ++i) {
    TXc12DataWorksheet& sheet = *sheets.Items(i);
    FCurrSheet = &sheet;
    FManager->FileData().AddSaveSheet(sheet.RId());
    if (sheet.KeptPart()) continue;
    sheet.SetIsChartSheet(opc.SheetIsChartSheet(sheet.RId()));
    if (sheet.IsChartSheet())
      ReadChartsheet(sheet);
    else
      ReadWorksheet(sheet);
  }
  FCurrSheet = nullptr;
  entries.Clear();
}

void TXLSReadXLSX::ReadWorksheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  BeginSheetCells();
  std::unique_ptr<TStream> stream = opc.OpenAndReadSheet(ASheet.RId());
  {
    const auto onFailure = OnScopeFailure([&] {
      FRowElement = nullptr;
      opc.CloseSheet();
    });
    std::unique_ptr<TXLSXSheetDataReader> raw;  // outlives the document that points at it
    auto doc = std::make_unique<TXPGDocXLSX>();
    HookErrors(*doc);
    xlsx::TCT_Worksheet* ws = doc->Worksheet();
    xlsx::TCT_SheetData* sheetData = ws->SheetData();
    FRowElement = sheetData->Row();
    if (FManager->DirectRead()) {
      FManager->EventCell().SetSheetName(ASheet.Name());
      sheetData->Row()->SetOnReadC([this](TXPGBase* ACell) { ReadCellDirect(*static_cast<xlsx::TCT_Cell*>(ACell)); });
      sheetData->SetOnReadRow([this](TXPGBase* ARow) {
        // Rows carry nothing here, but cells without "r" count from them.
        const auto& row = *static_cast<xlsx::TCT_Row*>(ARow);
        ++FTotRows;
        if (row.R() >= 1 && row.R() <= static_cast<uint32_t>(XLS_MAXROW) + 1)
          FLastRow = static_cast<int32_t>(row.R()) - 1;
        FRowOfCells = -1;
      });
    } else {
      if (FRawRows) {
        raw = std::make_unique<TXLSXSheetDataReader>(*this, *doc->Reader(), doc->Errors());
        doc->Reader()->SetRawContent(sheetData, raw.get());
      }
      sheetData->Row()->SetOnReadC([this](TXPGBase* ACell) { ReadCell(*static_cast<xlsx::TCT_Cell*>(ACell)); });
      sheetData->SetOnReadRow([this](TXPGBase* ARow) { ReadRow(*static_cast<xlsx::TCT_Row*>(ARow)); });
      doc->SetOnReadWorksheetColsCol([this](TXPGBase* ACol) { ReadColumn(*static_cast<xlsx::TCT_Col*>(ACol)); });
    }
    ws->MergeCells()->SetOnReadMergeCell([this](TXPGBase* AItem) { ReadMergedCell(*AItem); });
    ws->Hyperlinks()->SetOnReadHyperlink([this](TXPGBase* AItem) { ReadHyperlink(*AItem); });
    doc->LoadFromStream(*stream);
    stream.reset();
    if (raw) FRawRowsTaken += raw->RowsTaken();

    ReadSheetSettings(*ws, ASheet);
    ReadSheetObjects(*ws, ASheet);
    ReadTables(*ws, ASheet);
    if (ws->LegacyDrawing()->Available()) ReadVmlDrawing(*ws->LegacyDrawing(), ASheet);
  }
  FRowElement = nullptr;
  opc.CloseSheet();
  ReadComments(ASheet);
  NoteVmlDrawingMade(ASheet);
}

}  // namespace xls
