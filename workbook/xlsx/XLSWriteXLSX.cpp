// The package: which parts exist, in which order they are created and
// stored, and the worksheet and chart-sheet parts with the parts that hang
// from them.

#include "workbook/xlsx/XLSWriteXLSX.h"

#include <unordered_set>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgDocPropsApp.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr std::u16string_view kMainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::u16string_view kRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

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
  data.BeginSaveToStream(AStream);
  try {
    opc.CreateWorkbook(data.HasMacros());
    WriteAppProperties();
    WriteStyles();
    TXc12DataWorksheets& sheets = FManager->Worksheets();
    for (int32_t i = 0; i < sheets.Count(); ++i) {
      TXc12DataWorksheet& sheet = *sheets.Items(i);
      if (sheet.IsChartSheet())
        WriteChartsheet(sheet);
      else
        WriteWorksheet(sheet);
    }
    WriteSharedStrings();
    if (!FManager->Workbook().Connections().Empty()) {
      TOPCItem* item = opc.CreateConnections();
      TMemoryStream stream;
      FManager->Workbook().Connections().SaveToStream(stream);
      opc.ItemWrite(item, stream);
      opc.ItemClose(item);
    }
    WriteWorkbook();
    data.CommitSaveToStream();
  } catch (...) {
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
    throw;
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
  if (!ASheet.RId().empty() && FWrittenSheetIds.insert(ASheet.RId()).second)
    data.WriteUnusedDataSheet(ASheet.RId(), FOPCSheet);
  // A kept drawing is the sheet's drawing, a kept VML drawing the one of its
  // headers and footers (the notes' VML is read into the sheet's tree), a
  // kept picture its background.
  TOPCItemList list;
  if (FOPCSheet->FindByType(kOPCRelDrawing, list, true)) ADrawingId = list[0]->Id();
  if (FOPCSheet->FindByType(kOPCRelVmlDrawing, list, true)) FKeptVmlId = list[0]->Id();
  if (FOPCSheet->FindByType(kOPCRelImage, list, true)) FKeptPictureId = list[0]->Id();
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
  try {
    TStream* stream = opc.ItemCreateStream(FOPCSheet);
    FXML->SaveToStream(*stream, xlsx::TCT_Worksheet::kDesc);
    opc.ItemCloseStream(FOPCSheet, stream);
  } catch (...) {
    sheetData.Finish();
    throw;
  }
  sheetData.Finish();
  opc.CloseSheet();
  element->Clear();
  FXML->Root()->RootAttributes()->Clear();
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
