// The package: which parts exist, in which order they are created and
// stored, and the worksheet and chart-sheet parts with the parts that hang
// from them.

#include "workbook/xlsx/XLSWriteXLSX.h"

#include <cstdint>
#include <vector>

#include "gen/workbook/core/XpgDocPropsApp.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSXCells.h"
#include "workbook/xlsx/XLSWriteXLSXKeptParts.h"
#include "workbook/xlsx/XLSWriteXLSXPivot.h"
#include "workbook/xlsx/XLSWriteXLSXObjects.h"
#include "workbook/xlsx/XLSWriteXLSXSheet.h"
#include "workbook/xlsx/XLSWriteXLSXStrings.h"
#include "workbook/xlsx/XLSWriteXLSXStyles.h"
#include "workbook/xlsx/XLSWriteXLSXWorkbook.h"

namespace xls {

TXLSWriteXLSX::TXLSWriteXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : FContext(AManager, AFormulas), FObjects(std::make_unique<TXLSWriteXLSXObjects>(FContext)) {}

TXLSWriteXLSX::~TXLSWriteXLSX() = default;

std::string TXLSWriteXLSX::MakeVmlDrawing(TXc12DataWorksheet& ASheet) {
  return TXLSWriteXLSXObjects::MakeVmlDrawing(ASheet);
}

void TXLSWriteXLSX::SaveToStream(TStream& AStream) {
  TXc12FileData& data = FContext.Manager->FileData();
  TOPC_XLSX& opc = data.OPC();
  FContext.BeginSave();
  data.BeginSaveToStream(AStream);
  {
    const auto onFailure = OnScopeFailure([&] {
      // The package is left closed and empty, so that the workbook can be
      // read or written again; the stream holds an unfinished archive.
      FContext.XML->Root()->Clear();
      try {
        opc.Close();
      } catch (...) {
        // The save's fault is the one that goes on; the rest is undone still.
      }
      opc.Clear();
      FContext.CurrSheet = nullptr;
      FContext.OPCSheet = nullptr;
    });
    opc.CreateWorkbook(data.HasMacros());
    // The sheet drawings put their pictures into this package, each once.
    TXc12GraphicManager& pictures = FContext.Manager->GrManager();
    pictures.SetXLSOPC(&opc);
    pictures.BeforeWrite();
    const auto unbind = OnScopeExit([&] { pictures.SetXLSOPC(nullptr); });
    WriteAppProperties();
    TXLSWriteXLSXStyles(FContext).Write();
    // The tables are written with their sheets, naming their cache by id.
    TXLSWriteXLSXPivots(FContext).Enumerate();
    TXc12DataWorksheets& sheets = FContext.Manager->Worksheets();
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < sheets.Count(); ++i) {
      TXc12DataWorksheet& sheet = *sheets.Items(i);
      if (sheet.KeptPart()) {
        FContext.SheetIds.emplace_back();
        kept.push_back(i);
      } else if (sheet.IsChartSheet()) {
        WriteChartsheet(sheet);
      } else {
        WriteWorksheet(sheet);
      }
    }
    // Kept sheets come after the sheets the writer makes, whose part names
    // are fixed: a kept part whose name one of those took goes beside it.
    for (const int32_t i : kept) FContext.SheetIds[static_cast<size_t>(i)] =
        TXLSWriteXLSXKeptParts(FContext).WriteKeptSheet(*sheets.Items(i));
    TXLSWriteXLSXStrings(FContext).Write();
    if (!FContext.Manager->Workbook().Connections().Empty()) {
      TOPCItem* item = opc.CreateConnections();
      TMemoryStream stream;
      FContext.Manager->Workbook().Connections().SaveToStream(stream);
      opc.ItemWrite(item, stream);
      opc.ItemClose(item);
    }
    // The kept caches first: they keep their names, the caches written
    // from the model take free ones.
    TXLSWriteXLSXKeptParts(FContext).WriteKeptWorkbookParts(true);
    TXLSWriteXLSXPivots(FContext).WriteCaches();
    TXLSWriteXLSXWorkbook(FContext).Write();
    TXLSWriteXLSXKeptParts(FContext).WriteKeptWorkbookParts(false);
    opc.Close();
  }
  FContext.CurrSheet = nullptr;
  FContext.OPCSheet = nullptr;
}

void TXLSWriteXLSX::WriteAppProperties() {
  TXPGDocDocPropsApp& app = FContext.Manager->FileData().DocPropsApp();
  docpropsapp::TCT_Properties* props = app.Properties();
  props->Clear();
  props->SetApplication(u"Microsoft Excel");
  props->SetAppVersion(u"12.000");
  const TXc12DataWorksheets& sheets = FContext.Manager->Worksheets();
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
  FContext.Manager->FileData().OPC().AddDocPropsApp(stream);
}

void TXLSWriteXLSX::WriteSheetParts(TXc12DataWorksheet& ASheet, std::u16string& ADrawingId, std::u16string& AVmlId,
                                    std::u16string& APrinterSettingsId) {
  TXc12FileData& data = FContext.Manager->FileData();
  TOPC_XLSX& opc = data.OPC();
  TXLSWriteXLSXKeptParts(FContext).WriteKeptSheetParts(ASheet);
  // Before the sheet's other new parts, so that a table gets back the
  // relationship id it was read with.
  TXLSWriteXLSXPivots(FContext).WriteSheetTables(ASheet);
  // A drawing part kept as read (one the drawing model could not hold) is
  // the sheet's drawing; otherwise the drawing is written from the model.
  // A kept VML drawing is the one of the headers and footers (the notes'
  // VML is read into the sheet's tree); the background picture is the one
  // the sheet recorded (the settings take it).
  TOPCItemList list;
  if (FContext.OPCSheet->FindByType(kOPCRelDrawing, list, true)) {
    ADrawingId = list[0]->Id();
    if (ASheet.Drawing().HasData())
      FContext.Manager->Errors()->Warning(u"Sheet \"" + ASheet.Name() +
                                              u"\" keeps the drawing part it was read with, which the drawing "
                                              u"model could not read; the pictures added to it are not written",
                                          kWarnKeptDrawing);
  } else if (ASheet.Drawing().HasData()) {
    ADrawingId = WriteDrawing(ASheet);
  }
  if (FContext.OPCSheet->FindByType(kOPCRelVmlDrawing, list, true)) FContext.KeptVmlId = list[0]->Id();
  AVmlId = FObjects->WriteVmlDrawing(ASheet);
  if (TMemoryStream* settings = ASheet.PageSetup().PrinterSettings(); settings && settings->Size() > 0)
    opc.WritePrinterSettings(FContext.OPCSheet, *settings, APrinterSettingsId);
}

std::u16string TXLSWriteXLSX::WriteDrawing(TXc12DataWorksheet& ASheet) {
  TXc12FileData& data = FContext.Manager->FileData();
  TOPC_XLSX& opc = data.OPC();
  TXLSSavedFileDataSheet* kept = ASheet.RId().empty() ? nullptr : data.SavedSheet(ASheet.RId());
  // The sheet relates a drawing it was read with by the id it had, as its
  // other kept relationships keep theirs, unless that id is taken.
  std::u16string rId = kept ? kept->DrawingRId() : std::u16string();
  if (!rId.empty() && FContext.OPCSheet->Find(rId)) rId.clear();
  TOPCItem* item = opc.CreateDrawing(FContext.OPCSheet, opc.NextDrawingNumber(), rId);
  const auto onFailure = OnScopeFailure([&] { opc.CloseDrawing(); });
  // The parts the drawing was read with come first, under the ids its
  // elements name them by; its pictures then take the next free ids.
  if (kept) TXLSWriteXLSXKeptParts(FContext).WriteKeptList(kept->DrawingData(), item, true);
  auto* doc = dynamic_cast<TXPGDocXLSXDrawing*>(&ASheet.Drawing());
  if (doc) WriteCharts(*doc, *item);
  // No element is written with an id whose relationship was not written
  // (objects that came without the parts they name): such ids are emptied,
  // and what cannot stand without them is left out.
  if (doc) {
    const TXPGDocXLSXDrawing::TDropped dropped =
        doc->DropRelationshipIds([&](std::u16string_view AId, drawingml::TDrawingRelIdKind AKind) {
          return AKind == drawingml::drkPictureEmbed || item->Find(AId);
        });
    if (dropped.Ids > 0)
      FContext.Manager->Errors()->Warning(u"Sheet \"" + ASheet.Name() + u"\": " + IntToText(dropped.Ids) +
                                              u" relationship ids of the drawing lead to no part written; " +
                                              IntToText(dropped.Objects) + u" of its objects are left out",
                                          kWarnPart);
  }
  // Written straight into the package's compressor, as the sheets are: a
  // drawing of many objects is tens of megabytes of XML, which a buffer of
  // the whole part would copy again at each growth. The pictures it shows
  // are written after it (their parts and ids are the same).
  {
    TXc12GraphicManager& pictures = FContext.Manager->GrManager();
    pictures.DeferImageBytes(true);
    const auto onPicturesFailure = OnScopeFailure([&] { pictures.BeforeWrite(); });
    TStream* stream = opc.ItemCreateStream(item);
    ASheet.Drawing().SaveToStream(*stream, false);
    opc.ItemCloseStream(item, stream);
    pictures.DeferImageBytes(false);
  }
  const std::u16string id = item->Id();
  opc.CloseDrawing();
  return id;
}

void TXLSWriteXLSX::WriteCharts(TXPGDocXLSXDrawing& ADoc, TOPCItem& ADrawing) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  for (drawingml::TCT_GraphicalObjectData* data : ADoc.ChartHolders()) {
    TXPGDocXLSXChart* chart = chartml::GraphicChart(*data);
    if (!chart) continue;
    // Related by the id the frame named it by, as the drawing's kept parts
    // keep theirs, unless that id is taken.
    std::u16string id = data->Chart()->R_Id();
    if (!id.empty() && ADrawing.Find(id)) id.clear();
    TOPCItem* item = opc.ItemCreate(&ADrawing, kOPCRelChart,
                                    u"../charts/chart" + IntToText(opc.NextChartNumber()) + u".xml", kOPCTypeChart, id);
    // The parts the chart was read with come first, under the ids its
    // elements name them by; style, colours and user shapes are named from
    // the package's counters as the chart is.
    TXLSWriteXLSXKeptParts(FContext).WriteKeptList(chart->RelatedParts(), item, true);
    if (drawingml::TXPGDocXLSXDrawing* shapes = chart->Drawing()) {
      chartml::TCT_ChartSpace* space = chart->ChartSpace();
      const std::u16string named = space->UserShapes() ? space->UserShapes()->R_Id() : std::u16string();
      space->Create_UserShapes()->SetR_Id(WriteUserShapes(*shapes, named, *item));
    }
    TMemoryStream stream;
    chart->SaveToStream(stream);
    opc.ItemWrite(item, stream);
    opc.ItemClose(item);
    data->Chart()->SetR_Id(item->Id());
  }
}

std::u16string TXLSWriteXLSX::WriteUserShapes(drawingml::TXPGDocXLSXDrawing& AShapes, std::u16string_view AId,
                                              TOPCItem& AChartItem) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  // Related by the id the chart named them by, unless a part kept with
  // the chart took it; named like the drawings.
  std::u16string id(AId);
  if (!id.empty() && AChartItem.Find(id)) id.clear();
  TOPCItem* item = opc.ItemCreate(&AChartItem, kOPCRelChartUserShapes,
                                  u"../drawings/drawing" + IntToText(opc.NextDrawingNumber()) + u".xml",
                                  kOPCTypeChartShapes, id);
  // The parts the user shapes were read with, under the ids their
  // elements name them by; an id whose part is not written goes, with
  // what cannot stand without it.
  TXLSWriteXLSXKeptParts(FContext).WriteKeptList(AShapes.RelatedParts(), item, true);
  const TXPGDocXLSXDrawing::TDropped dropped = AShapes.DropRelationshipIds(
      [&](std::u16string_view AIdOf, drawingml::TDrawingRelIdKind) { return item->Find(AIdOf) != nullptr; });
  if (dropped.Ids > 0)
    FContext.Manager->Errors()->Warning(u"The user shapes \"" + item->AbsoluteTarget() + u"\" name " +
                                            IntToText(dropped.Ids) + u" relationship ids that lead to no part written; " +
                                            IntToText(dropped.Objects) + u" of their objects are left out",
                                        kWarnPart);
  TMemoryStream stream;
  AShapes.WriteUserShapes(stream);
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);
  return item->Id();
}

void TXLSWriteXLSX::WriteWorksheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  const int32_t n = ASheet.Index() + 1;
  FContext.CurrSheet = &ASheet;
  FContext.OPCSheet = opc.CreateSheet(n);
  FContext.SheetIds.push_back(FContext.OPCSheet->Id());
  FObjects->BeginSheet();
  FContext.KeptVmlId.clear();
  FContext.KeptPictureId.clear();

  std::u16string drawingId, vmlId, printerId;
  WriteSheetParts(ASheet, drawingId, vmlId, printerId);

  xlsx::TCT_Worksheet* element = FContext.XML->Worksheet();
  xlsx::TCT_Comments* comments = FContext.XML->Comments();
  TXLSWriteSheetData sheetData(FContext, comments, element->SheetData(), &ASheet);
  if (ASheet.Comments().Count() > 0) sheetData.WriteComments(*FContext.XML, FContext.OPCSheet);
  for (int32_t i = 0; i < ASheet.Tables().Count(); ++i)
    FObjects->WriteTable(*ASheet.Tables().Items(i), *element->TableParts());

  TXLSWriteXLSXContext::AddRootNamespaces(*FContext.XML->Root()->RootAttributes(), true);
  TXLSWriteXLSXSheet(FContext).WriteSheetSettings(ASheet, *element);
  if (!drawingId.empty()) element->Drawing()->SetR_Id(drawingId);
  if (!vmlId.empty()) element->LegacyDrawing()->SetR_Id(vmlId);
  if (!FContext.KeptVmlId.empty()) element->LegacyDrawingHF()->SetR_Id(FContext.KeptVmlId);
  if (!FContext.KeptPictureId.empty()) element->Picture()->SetR_Id(FContext.KeptPictureId);
  if (!printerId.empty()) element->PageSetup()->SetR_Id(printerId);
  // The extensions name kept parts (slicers, timelines) by the ids they
  // were just written under.
  if (const TXPGAnyElement* extensions = ASheet.Extensions())
    if (std::unique_ptr<TXPGAnyElement> kept = TXLSWriteXLSXKeptParts(FContext).KeptExtensions(
            *extensions, *FContext.OPCSheet, u"sheet \"" + ASheet.Name() + u"\""))
      element->ExtLst()->Add(kept->ElementName())->Assign(*kept);

  sheetData.Initiate();
  {
    const auto onFailure = OnScopeFailure([&] { sheetData.Finish(); });
    TStream* stream = opc.ItemCreateStream(FContext.OPCSheet);
    FContext.XML->SaveToStream(*stream, xlsx::TCT_Worksheet::kDesc);
    opc.ItemCloseStream(FContext.OPCSheet, stream);
  }
  sheetData.Finish();
  opc.CloseSheet();
  element->Clear();
  FContext.XML->Root()->RootAttributes()->Clear();
}

void TXLSWriteXLSX::WriteChartsheet(TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  FContext.CurrSheet = &ASheet;
  FContext.OPCSheet = opc.CreateChartSheet(ASheet.Index() + 1);
  FContext.SheetIds.push_back(FContext.OPCSheet->Id());
  FContext.KeptVmlId.clear();
  FContext.KeptPictureId.clear();
  std::u16string drawingId, vmlId, printerId;
  WriteSheetParts(ASheet, drawingId, vmlId, printerId);

  xlsx::TCT_Chartsheet* element = FContext.XML->Chartsheet();
  TXLSWriteXLSXContext::AddRootNamespaces(*FContext.XML->Root()->RootAttributes(), true);
  FObjects->WriteChartsheetElement(ASheet, *element);
  if (!drawingId.empty()) element->Drawing()->SetR_Id(drawingId);
  if (!vmlId.empty()) element->LegacyDrawing()->SetR_Id(vmlId);
  if (!FContext.KeptVmlId.empty()) element->LegacyDrawingHF()->SetR_Id(FContext.KeptVmlId);
  if (!FContext.KeptPictureId.empty()) element->Picture()->SetR_Id(FContext.KeptPictureId);
  if (!printerId.empty()) element->PageSetup()->SetR_Id(printerId);
  TStream* stream = opc.ItemCreateStream(FContext.OPCSheet);
  FContext.XML->SaveToStream(*stream, xlsx::TCT_Chartsheet::kDesc);
  opc.ItemCloseStream(FContext.OPCSheet, stream);
  opc.CloseSheet();
  element->Clear();
  FContext.XML->Root()->RootAttributes()->Clear();
}

}  // namespace xls
