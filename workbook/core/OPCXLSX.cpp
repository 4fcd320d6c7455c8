/*
 * Names, creates, finds and reads the parts of an .xlsx package on top of TOPCContainer, which
 * does the actual opening, writing and closing. Parts form a tree: the workbook hangs off the
 * root, sheets and shared parts off the workbook, and drawings, tables and charts further down.
 * The current sheet, drawing, chart and table are shared state: a create or open call sets them,
 * later calls use them as owner, and a close call drops them. A sheet must therefore be current
 * before its pivot tables are handled, and a drawing before its charts. Targets are mostly written
 * relative to the owning part.
 */
#include "workbook/core/OPCXLSX.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/NumberText.h"

namespace xls {

namespace {

// Content types handed to Create for the parts written below. The first two are alternatives for
// the same workbook part; charts and chart shapes use kOPC constants instead.
constexpr std::u16string_view kTypeWorkbook = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::u16string_view kTypeWorkbookMacro = u"application/vnd.ms-excel.sheet.macroEnabled.main+xml";
constexpr std::u16string_view kTypeStyles = u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr std::u16string_view kTypeSST =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr std::u16string_view kTypeConnections =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.connections+xml";
constexpr std::u16string_view kTypeWorksheet =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr std::u16string_view kTypeChartsheet =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.Chartsheet+xml";
constexpr std::u16string_view kTypeExternalLink =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml";
constexpr std::u16string_view kTypePivotCacheDefinition =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml";
constexpr std::u16string_view kTypePivotCacheRecords =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml";
constexpr std::u16string_view kTypeComments =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
constexpr std::u16string_view kTypeDrawing = u"application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::u16string_view kTypeTable = u"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
constexpr std::u16string_view kTypeQueryTable =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.queryTable+xml";
constexpr std::u16string_view kTypePivotTable =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml";
constexpr std::u16string_view kTypeChartStyle = u"application/vnd.ms-office.chartstyle+xml";
constexpr std::u16string_view kTypeChartColors = u"application/vnd.ms-office.chartcolorstyle+xml";
constexpr std::u16string_view kTypeExtendedProperties =
    u"application/vnd.openxmlformats-officedocument.extended-properties+xml";
constexpr std::u16string_view kTypeCoreProperties = u"application/vnd.openxmlformats-package.core-properties+xml";
constexpr std::u16string_view kTypeTheme = u"application/vnd.openxmlformats-officedocument.theme+xml";

// APattern with its "%d" replaced by the number and its "%s" by AText.
std::u16string Numbered(std::u16string_view APattern, int64_t ANumber, std::u16string_view AText = {}) {
  std::u16string out;
  for (size_t i = 0; i < APattern.size(); ++i) {
    if (APattern[i] == u'%' && i + 1 < APattern.size() && APattern[i + 1] == u'd') {
      out += IntToText(ANumber);
      // Steps over the letter after the percent sign; without this the "d" would be copied as
      // well.
      ++i;
    } else if (APattern[i] == u'%' && i + 1 < APattern.size() && APattern[i + 1] == u's') {
      out += AText;
      ++i;
    } else {
      out.push_back(APattern[i]);
    }
  }
  return out;
}

// Fills "%s" in the message with AId. The number is fixed at 0, so these messages should carry no
// "%d". Being noreturn, it lets callers use a pointer after a null check that ends here.
[[noreturn]] void Raise(std::u16string_view AMessage, std::u16string_view AId = {}) {
  throw EXLSException(Numbered(AMessage, 0, AId));
}

}  // namespace

TOPC_XLSX::TOPC_XLSX() {
  ContentTypes()->SetXLSXMode(true);
  SetAutoCheckout(true);
  SetXmlns(std::u16string(kOPCRelationshipsNamespace));
}

TOPC_XLSX::~TOPC_XLSX() = default;

// The pointers refer to items of the tree that the base class manages, so they are dropped
// together with it. FResultList holds item pointers too and is emptied for the same reason.
void TOPC_XLSX::Clear() {
  TOPCContainer::Clear();
  FResultList.Clear();
  FWorkbook = FCurrSheet = FCurrChart = FCurrDrawing = FCurrTable = nullptr;
}

// Accepts a package only if exactly one item of the office document type is found; zero or several
// raise an exception with a message of its own for each case.
void TOPC_XLSX::OpenRead(TStream& AStream, bool AUseAlternateZip) {
  TOPCContainer::OpenRead(AStream, AUseAlternateZip);
  Root()->FindByType(kOPCRelOfficeDocument, FResultList, true);
  // A package without its one workbook is closed again, so that the next
  // one can be read.
  if (FResultList.Count() != 1) {
    Close();
    throw EXLSException(FResultList.Count() == 0 ? "Can not find workbook in OPC" : "More than one workbook in OPC");
  }
  // Must be taken out of the list now, because the next search reuses FResultList.
  FWorkbook = FResultList[0];
  if (Root()->FindByType(kOPCRelCalcChain, FResultList, true)) FResultList[0]->Checkout();
}

// Both counters restart for each package written, so the first NextDrawingNumber call tries
// drawing1.xml and the first printer settings part is printerSettings1.bin.
void TOPC_XLSX::OpenWrite(TStream& AStream, bool AUseAlternateZip) {
  TOPCContainer::OpenWrite(AStream, AUseAlternateZip);
  FPrinterSettingsCount = 0;
  FDrawingCount = 0;
}

// Pivot table numbering and the reserved names belong to one package, so they must not carry over
// to the next. With the count at 0, CreatePivotTable starts looking at number 1 again.
void TOPC_XLSX::Close() {
  TOPCContainer::Close();
  FWorkbook = nullptr;
  FPivotTableCount = 0;
  FReservedNames.clear();
}

// ---------------------------------------------------------------------------
// Creating parts

TOPCItem* TOPC_XLSX::Create(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                            std::u16string_view AContentType, std::u16string_view AId) {
  return ItemCreate(AOwner, AType, ATarget, AContentType, AId);
}

// Only one workbook can be current; a second call before Close or Clear throws. The macro flag
// changes the content type alone, and the part is named xl/workbook.xml either way.
TOPCItem* TOPC_XLSX::CreateWorkbook(bool AMacroEnabled) {
  if (FWorkbook) throw EXLSException("OPC workbook is open");
  FWorkbook = Create(Root(), kOPCRelOfficeDocument, u"xl/workbook.xml",
                     AMacroEnabled ? kTypeWorkbookMacro : kTypeWorkbook);
  return FWorkbook;
}

// The target is relative to the workbook part in xl/, so this part ends up as xl/styles.xml.
// Shared strings and connections follow the same pattern, and all three need CreateWorkbook to
// have run.
TOPCItem* TOPC_XLSX::CreateStyles() {
  if (!FWorkbook) throw EXLSException("OPC Workbook is not open.");
  return Create(FWorkbook, kOPCRelStyles, u"styles.xml", kTypeStyles);
}

TOPCItem* TOPC_XLSX::CreateSST() {
  if (!FWorkbook) throw EXLSException("OPC Workbook is not open.");
  return Create(FWorkbook, kOPCRelSharedStrings, u"sharedStrings.xml", kTypeSST);
}

TOPCItem* TOPC_XLSX::CreateConnections() {
  if (!FWorkbook) throw EXLSException("OPC Workbook is not open.");
  return Create(FWorkbook, kOPCRelConnections, u"connections.xml", kTypeConnections);
}

// Makes the new sheet current, which CreatePivotTable and CloseSheet depend on. The number is
// taken as given, without looking for a free one, so the caller must keep the numbers distinct.
TOPCItem* TOPC_XLSX::CreateSheet(int32_t AIndex) {
  FCurrSheet = Create(FWorkbook, kOPCRelWorksheet, Numbered(u"worksheets/sheet%d.xml", AIndex), kTypeWorksheet);
  return FCurrSheet;
}

// Shares FCurrSheet with ordinary worksheets, so CloseSheet ends either kind. The numbering is
// separate because the folder differs: worksheets/sheet1.xml and chartsheets/sheet1.xml can both
// exist.
TOPCItem* TOPC_XLSX::CreateChartSheet(int32_t AIndex) {
  FCurrSheet = Create(FWorkbook, kOPCRelChartsheet, Numbered(u"chartsheets/sheet%d.xml", AIndex), kTypeChartsheet);
  return FCurrSheet;
}

TOPCItem* TOPC_XLSX::CreateXLink(int32_t AIndex) {
  return Create(FWorkbook, kOPCRelExternalLink, Numbered(u"externalLinks/externalLink%d.xml", AIndex),
                kTypeExternalLink);
}

// AIndex is only the lowest number to try. If pivotCacheDefinition1.xml and
// pivotCacheDefinition2.xml are taken, a call with 1 creates number 3. Without an owner the
// definition is attached to the workbook.
TOPCItem* TOPC_XLSX::CreatePivotCacheDefinition(TOPCItem* AOwner, int32_t AIndex) {
  const int32_t n = FreeNumber(u"xl/pivotCache/pivotCacheDefinition%d.xml", AIndex);
  return Create(AOwner ? AOwner : FWorkbook, kOPCRelPivotCacheDefinition,
                Numbered(u"pivotCache/pivotCacheDefinition%d.xml", n), kTypePivotCacheDefinition);
}

// The target has no folder because it is relative to the definition that owns it: from
// xl/pivotCache/ it resolves to the same path that the free number was searched under. The records
// number is searched on its own and can differ from the definition's.
TOPCItem* TOPC_XLSX::CreatePivotCacheRecords(TOPCItem* AOwner, int32_t AIndex) {
  const int32_t n = FreeNumber(u"xl/pivotCache/pivotCacheRecords%d.xml", AIndex);
  return Create(AOwner, kOPCRelPivotCacheRecords, Numbered(u"pivotCacheRecords%d.xml", n), kTypePivotCacheRecords);
}

// Sheets lie one folder below xl/, so "../comments2.xml" from xl/worksheets/ resolves to
// xl/comments2.xml. The other targets starting with "../" work the same way.
TOPCItem* TOPC_XLSX::CreateComment(TOPCItem* AOwner, int32_t AIndex) {
  return Create(AOwner, kOPCRelComments, Numbered(u"../comments%d.xml", AIndex), kTypeComments);
}

TOPCItem* TOPC_XLSX::CreateVmlDrawing(TOPCItem* AOwner, int32_t AIndex) {
  return Create(AOwner, kOPCRelVmlDrawing, Numbered(u"../drawings/vmlDrawing%d.vml", AIndex), {});
}

// Makes the drawing current, so that CreateChart attaches charts to it and CreateImage can attach
// pictures. NextDrawingNumber supplies a number that is not yet taken.
TOPCItem* TOPC_XLSX::CreateDrawing(TOPCItem* AOwner, int32_t AIndex, std::u16string_view AId) {
  FCurrDrawing = Create(AOwner, kOPCRelDrawing, Numbered(u"../drawings/drawing%d.xml", AIndex), kTypeDrawing, AId);
  return FCurrDrawing;
}

// Tables are numbered across the whole workbook and not per sheet: the counter goes up with each
// call, whichever sheet owns the table.
TOPCItem* TOPC_XLSX::CreateTable(TOPCItem* AOwner) {
  if (!AOwner) throw EXLSException("OPC: no source part for a table");
  return Create(AOwner, kOPCRelTable, Numbered(u"../tables/table%d.xml", ++FTableCount), kTypeTable);
}

TOPCItem* TOPC_XLSX::CreateQueryTable(TOPCItem* AOwner) {
  if (!AOwner) throw EXLSException("OPC: no source part for a query table");
  return Create(AOwner, kOPCRelQueryTable, Numbered(u"../queryTables/queryTable%d.xml", ++FQueryTableCount),
                kTypeQueryTable);
}

TOPCItem* TOPC_XLSX::CreatePivotTable(std::u16string_view AId) {
  if (!FCurrSheet) throw EXLSException("OPC: no source part for a pivot table");
  // The search uses the full path inside the package, while the target below is relative to the
  // sheet. Both must name the same file, so change the two patterns together. Starting after the
  // last number used avoids testing the earlier ones again.
  FPivotTableCount = FreeNumber(u"xl/pivotTables/pivotTable%d.xml", FPivotTableCount + 1);
  // An id must be unique among the relationships of one sheet. If the requested one is already
  // used there, it is dropped and Create is called without it, so callers should take the id from
  // the returned item.
  if (!AId.empty() && FCurrSheet->Find(AId)) AId = {};
  return Create(FCurrSheet, kOPCRelPivotTable, Numbered(u"../pivotTables/pivotTable%d.xml", FPivotTableCount),
                kTypePivotTable, AId);
}

// Needs a current drawing, and makes the chart current so that images created next belong to the
// chart.
TOPCItem* TOPC_XLSX::CreateChart() {
  if (!FCurrDrawing) throw EXLSException("OPC: no source part for a chart");
  FCurrChart = Create(FCurrDrawing, kOPCRelChart, Numbered(u"../charts/chart%d.xml", ++FChartCount), kOPCTypeChart);
  return FCurrChart;
}

// Uses the chart counter as it stands instead of raising it. Called right after CreateChart made
// chart4.xml, it names the part style4.xml; the colors part below pairs up in the same way.
TOPCItem* TOPC_XLSX::CreateChartStyle(TOPCItem* AOwner) {
  return Create(AOwner, kOPCRelChartStyle, Numbered(u"style%d.xml", FChartCount), kTypeChartStyle);
}

TOPCItem* TOPC_XLSX::CreateChartColors(TOPCItem* AOwner) {
  return Create(AOwner, kOPCRelChartColorStyle, Numbered(u"colors%d.xml", FChartCount), kTypeChartColors);
}

// The shapes part takes its name from the same drawing%d.xml series as CreateDrawing, so the two
// must not be given the same number. It also replaces the current drawing, which means
// CloseDrawing will then close this part.
TOPCItem* TOPC_XLSX::CreateChartUserShapes(TOPCItem* AOwner, int32_t AIndex) {
  TOPCItem* item =
      Create(AOwner, kOPCRelChartUserShapes, Numbered(u"../drawings/drawing%d.xml", AIndex), kOPCTypeChartShapes);
  ++FChartCount;
  FCurrDrawing = item;
  return item;
}

// An open chart wins over the drawing around it. CloseChart must therefore run before pictures
// meant for the drawing itself are added, or they would be attached to the chart.
TOPCItem* TOPC_XLSX::CreateImage(int32_t AIndex, std::u16string_view AImageExt) {
  return Create(FCurrChart ? FCurrChart : FCurrDrawing, kOPCRelImage,
                Numbered(u"../media/image%d.%s", AIndex, AImageExt), {});
}

// Returns the first number from AFrom upwards whose name is not taken, never below 1. If AFrom is
// 0 and only number 1 is in use, the result is 2. The pattern has to contain "%d"; otherwise each
// try tests the same name and a taken one would loop without end.
int32_t TOPC_XLSX::FreeNumber(std::u16string_view APattern, int32_t AFrom, std::u16string_view AText) {
  int32_t n = std::max(AFrom, 1);
  while (NameTaken(Numbered(APattern, n, AText))) ++n;
  return n;
}

// A name counts as taken if it is reserved or already present in the zip. With no zip open, only
// the reserved names are checked.
bool TOPC_XLSX::NameTaken(const std::u16string& AName) {
  return FReservedNames.count(AName) > 0 || (Zip() && Zip()->Find(AName) >= 0);
}

// Stores the number it found, so the next call starts one higher even if no part has been created
// under this number yet.
int32_t TOPC_XLSX::NextDrawingNumber() {
  FDrawingCount = FreeNumber(u"xl/drawings/drawing%d.xml", FDrawingCount + 1);
  return FDrawingCount;
}

int32_t TOPC_XLSX::NextChartNumber() {
  FChartCount = FreeNumber(u"xl/charts/chart%d.xml", FChartCount + 1);
  return FChartCount;
}

// For parts whose content is complete in one stream and that need no children afterwards: the item
// is closed before returning and never becomes current.
void TOPC_XLSX::WriteOnce(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                          std::u16string_view AContentType, TStream& AStream) {
  TOPCItem* item = Create(AOwner, AType, ATarget, AContentType);
  ItemWrite(item, AStream);
  ItemClose(item);
}

void TOPC_XLSX::AddDocPropsApp(TStream& AStream) {
  WriteOnce(Root(), kOPCRelExtendedProperties, u"docProps/app.xml", kTypeExtendedProperties, AStream);
}

void TOPC_XLSX::AddDocPropsCore(TStream& AStream) {
  WriteOnce(Root(), kOPCRelCoreProperties, u"docProps/core.xml", kTypeCoreProperties, AStream);
}

void TOPC_XLSX::AddTheme(TStream& AStream, int32_t AIndex) {
  WriteOnce(FWorkbook, kOPCRelTheme, Numbered(u"theme/theme%d.xml", AIndex), kTypeTheme, AStream);
}

// Hands back the relationship id through AId, so that the caller can refer to the part. The item
// stays valid after ItemClose, which is why its id can still be read here.
void TOPC_XLSX::WritePrinterSettings(TOPCItem* AOwner, TStream& AStream, std::u16string& AId) {
  ++FPrinterSettingsCount;
  TOPCItem* item = Create(AOwner, kOPCRelPrinterSettings,
                          Numbered(u"../printerSettings/printerSettings%d.bin", FPrinterSettingsCount), {});
  ItemWrite(item, AStream);
  ItemClose(item);
  AId = item->Id();
}

// The target lies outside the package, so only a relationship is made and there is no part to
// write. CreateXLinkPath does the same for the file behind an external link.
TOPCItem* TOPC_XLSX::CreateHyperlink(TOPCItem* AOwner, std::u16string_view ATarget) {
  return ItemCreateExternal(AOwner, kOPCRelHyperlink, ATarget);
}

TOPCItem* TOPC_XLSX::CreateXLinkPath(TOPCItem* AOwner, std::u16string_view AFilename) {
  return ItemCreateExternal(AOwner, kOPCRelExternalLinkPath, AFilename);
}

// Does nothing when no sheet is open, so calling it twice is harmless. Dropping the pointer keeps
// later calls from attaching parts to a closed sheet; the drawing and table versions work alike.
void TOPC_XLSX::CloseSheet() {
  if (FCurrSheet) ItemClose(FCurrSheet);
  FCurrSheet = nullptr;
}

void TOPC_XLSX::CloseDrawing() {
  if (FCurrDrawing) ItemClose(FCurrDrawing);
  FCurrDrawing = nullptr;
}

void TOPC_XLSX::CloseTable() {
  if (FCurrTable) ItemClose(FCurrTable);
  FCurrTable = nullptr;
}

// Takes the item as a parameter because charts opened with FindAndOpenChart are not stored in
// FCurrChart. The current chart is forgotten whichever item is passed, so CreateImage falls back
// to the drawing.
void TOPC_XLSX::CloseChart(TOPCItem* AItem) {
  ItemClose(AItem);
  FCurrChart = nullptr;
}

// ---------------------------------------------------------------------------
// Reading parts

std::unique_ptr<TStream> TOPC_XLSX::ReadSingle(TOPCItem* AOwner, std::u16string_view AType) {
  TOPCItem* item = ItemOpenRead(AOwner, AType);
  if (!item) return nullptr;
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  ItemClose(item);
  return stream;
}

// Counterpart of ReadSingle for parts that are referred to by id: here a missing part is an error,
// reported with the text in AMissing.
std::unique_ptr<TStream> TOPC_XLSX::ReadById(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId,
                                             const std::u16string& AMissing) {
  TOPCItem* item = ItemOpenRead(AOwner, AType, AId);
  if (!item) throw EXLSException(AMissing);
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  ItemClose(item);
  return stream;
}

// FWorkbook stays set after its item is closed, because styles, shared strings, sheets and caches
// are all looked up through it. If no workbook is found it becomes null.
std::unique_ptr<TStream> TOPC_XLSX::ReadWorkbook() {
  FWorkbook = ItemOpenRead(Root(), kOPCRelOfficeDocument);
  if (!FWorkbook) return nullptr;
  std::unique_ptr<TStream> stream = ItemOpenStream(FWorkbook);
  ItemClose(FWorkbook);
  return stream;
}

std::unique_ptr<TStream> TOPC_XLSX::ReadStyles() { return ReadSingle(FWorkbook, kOPCRelStyles); }
std::unique_ptr<TStream> TOPC_XLSX::ReadSST() { return ReadSingle(FWorkbook, kOPCRelSharedStrings); }
std::unique_ptr<TStream> TOPC_XLSX::ReadTheme() { return ReadSingle(FWorkbook, kOPCRelTheme); }
std::unique_ptr<TStream> TOPC_XLSX::ReadConnections() { return ReadSingle(FWorkbook, kOPCRelConnections); }
std::unique_ptr<TStream> TOPC_XLSX::ReadVBA() {
  // Looks the item up directly instead of through ItemOpenRead, so the checked-out mark is cleared
  // by hand below rather than by ItemClose. No workbook or no macro project gives null.
  TOPCItem* item = FWorkbook ? FWorkbook->FindByType(kOPCRelVbaProject) : nullptr;
  if (!item) return nullptr;
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  item->SetCheckedOut(false);
  return stream;
}
std::unique_ptr<TStream> TOPC_XLSX::ReadDocPropsApp() { return ReadSingle(Root(), kOPCRelExtendedProperties); }
std::unique_ptr<TStream> TOPC_XLSX::ReadDocPropsCore() { return ReadSingle(Root(), kOPCRelCoreProperties); }

std::unique_ptr<TStream> TOPC_XLSX::ReadXLink(std::u16string_view AId) {
  return ReadById(FWorkbook, kOPCRelExternalLink, AId, u"Can not find ExternalLink in OPC");
}

std::unique_ptr<TStream> TOPC_XLSX::ReadPivotCacheDefinition(std::u16string_view AId) {
  return ReadById(FWorkbook, kOPCRelPivotCacheDefinition, AId,
                  Numbered(u"Can not find pivotCacheDefintion %s in OPC", 0, AId));
}

// Two ids from different scopes: AOwnerId names the definition among the workbook's relationships,
// AId the records among the definition's own.
std::unique_ptr<TStream> TOPC_XLSX::ReadPivotCacheRecords(std::u16string_view AOwnerId, std::u16string_view AId) {
  TOPCItem* definition = FWorkbook ? FWorkbook->Find(AOwnerId) : nullptr;
  // Find goes by id alone and could return a sheet or a style part, so the type is checked before
  // the item is used as owner.
  if (!definition || definition->Type_() != kOPCRelPivotCacheDefinition)
    Raise(u"Can not find pivotCacheDefintion %s in OPC", AOwnerId);
  return ReadById(definition, kOPCRelPivotCacheRecords, AId,
                  Numbered(u"Can not find pivotCacheRecords %s in OPC", 0, AId));
}

// Leaves the item open and current, unlike the single reads above, since drawings, tables, printer
// settings and pivot tables are then looked up through it. CloseSheet ends this; chart sheets work
// the same way.
std::unique_ptr<TStream> TOPC_XLSX::OpenAndReadSheet(std::u16string_view AId) {
  TOPCItem* item = ItemOpenRead(FWorkbook, kOPCRelWorksheet, AId);
  if (!item) throw EXLSException("Can not find worksheet in OPC");
  FCurrSheet = item;
  return ItemOpenStream(item);
}

std::unique_ptr<TStream> TOPC_XLSX::OpenAndReadChartSheet(std::u16string_view AId) {
  TOPCItem* item = ItemOpenRead(FWorkbook, kOPCRelChartsheet, AId);
  if (!item) throw EXLSException("Can not find worksheet in OPC");
  FCurrSheet = item;
  return ItemOpenStream(item);
}

// An unknown id, a chart sheet and a worksheet without comments all give null. The sheet is found
// by id, so it need not be the current one.
std::unique_ptr<TStream> TOPC_XLSX::ReadComments(std::u16string_view ASheetId) {
  TOPCItem* sheet = FWorkbook ? FWorkbook->Find(ASheetId) : nullptr;
  if (!sheet || sheet->Type_() != kOPCRelWorksheet) return nullptr;
  return ReadSingle(sheet, kOPCRelComments);
}

std::unique_ptr<TStream> TOPC_XLSX::ReadPrinterSettings(std::u16string_view AId) {
  // Printer settings are a convenience: an id that names some other part
  // (a stale one), an external target or a member the package lacks reads
  // as none instead of failing the sheet.
  const TOPCItem* named = FCurrSheet ? FCurrSheet->Find(AId) : nullptr;
  if (!named || named->Type_() != kOPCRelPrinterSettings || named->TargetMode() != otmInternal || !Zip() ||
      Zip()->Find(named->AbsoluteTarget()) < 0)
    return nullptr;
  TOPCItem* item = ItemOpenRead(FCurrSheet, kOPCRelPrinterSettings, AId);
  if (!item) return nullptr;
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  ItemClose(item);
  return stream;
}

std::unique_ptr<TStream> TOPC_XLSX::ReadPivotTable(std::u16string_view AId) {
  TOPCItem* item = ItemOpenRead(FCurrSheet, kOPCRelPivotTable, AId);
  if (!item) Raise(u"Can not find pivotTable %s in OPC", AId);
  // Its cache and records are read through it.
  item->CheckoutAll();
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  ItemClose(item);
  return stream;
}

// Adds one "type&target" entry to ARels for each relationship of the drawing, so that the caller
// can resolve pictures without the item. The text before the "&" is the full relationship type,
// the rest the target as stored. Existing entries in the list are kept.
std::unique_ptr<TStream> TOPC_XLSX::ReadVmlDrawing(std::u16string_view AId, TStringList& ARels) {
  TOPCItem* item = ItemOpenRead(FCurrSheet, kOPCRelVmlDrawing, AId);
  if (!item) Raise(u"Can not find VmlDrawing %s in OPC", AId);
  for (int32_t i = 0; i < item->Count(); ++i)
    ARels.Add(item->GetItems(i)->Type_() + u"&" + item->GetItems(i)->Target());
  std::unique_ptr<TStream> stream = ItemOpenStream(item);
  ItemClose(item);
  return stream;
}

// The table stays open and current because ReadQueryTable finds its part through it. Call
// CloseTable once both have been read.
std::unique_ptr<TStream> TOPC_XLSX::ReadTable(std::u16string_view AId) {
  TOPCItem* item = ItemOpenRead(FCurrSheet, kOPCRelTable, AId);
  if (!item) throw EXLSException("Can not find Table in OPC");
  FCurrTable = item;
  return ItemOpenStream(item);
}

std::unique_ptr<TStream> TOPC_XLSX::ReadQueryTable() { return ReadSingle(FCurrTable, kOPCRelQueryTable); }

std::unique_ptr<TStream> TOPC_XLSX::OpenAndReadDrawing(std::u16string_view AId) {
  // Assigned even when nothing is found, so a drawing left from an earlier sheet cannot be
  // mistaken for this one's.
  FCurrDrawing = ItemOpenRead(FCurrSheet, kOPCRelDrawing, AId);
  if (!FCurrDrawing) return nullptr;
  return ItemOpenStream(FCurrDrawing);
}

// Images are looked up in the current drawing. A linked image has no data in the package: it
// returns null with ATarget emptied, whereas an id that is not found throws.
std::unique_ptr<TStream> TOPC_XLSX::ReadDrawingMedia(std::u16string_view AId, std::u16string& ATarget) {
  TOPCItem* item = ItemOpenRead(FCurrDrawing, kOPCRelImage, AId);
  if (!item) throw EXLSException("Can not find Image in OPC");
  std::unique_ptr<TStream> stream;
  if (item->TargetMode() == otmExternal) {
    ATarget.clear();
  } else {
    ATarget = item->Target();
    stream = ItemOpenStream(item);
  }
  ItemClose(item);
  return stream;
}

std::unique_ptr<TStream> TOPC_XLSX::ReadChart(std::u16string_view AId) {
  return ReadById(FCurrDrawing, kOPCRelChart, AId, u"Can not find Chart in OPC");
}

// Returns the chart still open, for use as the owner in ReadChartStyle and ReadChartColors. The
// caller ends it with CloseChart. ReadChart is the shorter way when only the chart's own stream is
// wanted.
TOPCItem* TOPC_XLSX::FindAndOpenChart(std::u16string_view AId) {
  TOPCItem* item = ItemOpenRead(FCurrDrawing, kOPCRelChart, AId);
  if (!item) throw EXLSException("Can not find Chart in OPC");
  return item;
}

std::unique_ptr<TStream> TOPC_XLSX::ReadChartStyle(TOPCItem* AChart, std::u16string_view AId) {
  return ReadById(AChart, kOPCRelChartStyle, AId, Numbered(u"Can not find chart style %s in OPC", 0, AId));
}

std::unique_ptr<TStream> TOPC_XLSX::ReadChartColors(TOPCItem* AChart, std::u16string_view AId) {
  return ReadById(AChart, kOPCRelChartColorStyle, AId, Numbered(u"Can not find chart colors %s in OPC", 0, AId));
}

// Opens the stream of an item the caller already has; closing that item is left to the caller.
std::unique_ptr<TStream> TOPC_XLSX::ReadAny(TOPCItem* AItem) {
  return ItemOpenStream(AItem);
}

// ---------------------------------------------------------------------------
// Look-ups

TOPCItem* TOPC_XLSX::FindSheet(int32_t AIndex) const {
  return FWorkbook ? FWorkbook->FindByTarget(Numbered(u"worksheets/sheet%d.xml", AIndex)) : nullptr;
}

TOPCItem* TOPC_XLSX::FindSheetBin(int32_t AIndex) const {
  return FWorkbook ? FWorkbook->FindByTarget(Numbered(u"worksheets/sheet%d.bin", AIndex)) : nullptr;
}

// Gives an empty string when the owner is null or has no part of this type, so callers can test
// for absence without handling an exception.
std::u16string TOPC_XLSX::SingleId(TOPCItem* AOwner, std::u16string_view AType) const {
  const TOPCItem* item = AOwner ? AOwner->FindByType(AType) : nullptr;
  return item ? item->Id() : std::u16string();
}

std::u16string TOPC_XLSX::FindDrawingId(TOPCItem* AOPCSheet) const { return SingleId(AOPCSheet, kOPCRelDrawing); }

std::u16string TOPC_XLSX::FindVmlDrawingId(TOPCItem* AOPCSheet) const {
  return SingleId(AOPCSheet, kOPCRelVmlDrawing);
}

std::u16string TOPC_XLSX::FindPrinterSettingsId(TOPCItem* AOPCSheet) const {
  return SingleId(AOPCSheet, kOPCRelPrinterSettings);
}

// Searches for the VML drawing with this number, not for an image part. The pattern has to stay
// the same as in CreateVmlDrawing, as the targets are compared as text.
std::u16string TOPC_XLSX::FindPictureId(TOPCItem* AOPCSheet, int32_t AIndex) const {
  const TOPCItem* item = AOPCSheet ? AOPCSheet->FindByTarget(Numbered(u"../drawings/vmlDrawing%d.vml", AIndex)) : nullptr;
  return item ? item->Id() : std::u16string();
}

// Compares the target only and does not check that the part is a table, so ATarget must be written
// the way the relationship stores it.
std::u16string TOPC_XLSX::FindTableId(TOPCItem* AOPCSheet, std::u16string_view ATarget) const {
  const TOPCItem* item = AOPCSheet ? AOPCSheet->FindByTarget(ATarget) : nullptr;
  return item ? item->Id() : std::u16string();
}

// An unknown sheet throws here, while SheetIsChartSheet simply answers false for one.
std::u16string TOPC_XLSX::FindSheetItemTarget(std::u16string_view ASheetId, std::u16string_view AItemId) const {
  const TOPCItem* sheet = FWorkbook ? FWorkbook->Find(ASheetId) : nullptr;
  if (!sheet) throw EXLSException("Can not find worksheet in OPC");
  return sheet->FindTarget(AItemId);
}

bool TOPC_XLSX::SheetIsChartSheet(std::u16string_view AId) const {
  const TOPCItem* sheet = FWorkbook ? FWorkbook->Find(AId) : nullptr;
  return sheet && sheet->Type_() == kOPCRelChartsheet;
}

// Adds the ids of the current sheet's pivot tables to the list, each usable with ReadPivotTable.
// The result tells whether the list holds anything, so entries present before the call count as
// well.
bool TOPC_XLSX::GetSheetPivotTables(TStringList& AList) const {
  if (FCurrSheet)
    for (int32_t i = 0; i < FCurrSheet->Count(); ++i)
      if (FCurrSheet->GetItems(i)->Type_() == kOPCRelPivotTable) AList.Add(FCurrSheet->GetItems(i)->Id());
  return AList.Count() > 0;
}

// Same approach for the current drawing; the ids collected fit ReadDrawingMedia as long as that
// drawing stays current.
bool TOPC_XLSX::GetDrawingImages(TStringList& AList) const {
  if (FCurrDrawing)
    for (int32_t i = 0; i < FCurrDrawing->Count(); ++i)
      if (FCurrDrawing->GetItems(i)->Type_() == kOPCRelImage) AList.Add(FCurrDrawing->GetItems(i)->Id());
  return AList.Count() > 0;
}

}  // namespace xls
