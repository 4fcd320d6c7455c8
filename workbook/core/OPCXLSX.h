#pragma once
// The package of a workbook (.xlsx, .xlsm): the OPC package with one
// operation per part kind. Readers ask for a part by relationship id or type
// and get a stream over its bytes; writers create a part under its source
// part with its fixed name pattern, relationship type and content type,
// write its bytes and close it. A small cursor of current parts (workbook,
// sheet, drawing, chart, table) spares the readers and writers of nested
// parts from passing their source part, and counters number the parts the
// package names itself (charts, tables, query tables, pivot tables: they go
// on counting across writes with the same object; printer settings and
// drawings start again at every OpenWrite). Sheet drawings and chart user
// shapes share one counter of drawing parts, and a number whose name the
// package written holds already (a kept part's) is passed over, so that no
// two parts of a write take one name.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/Stream.h"
#include "platform/StringList.h"
#include "workbook/core/OPCPackage.h"

namespace xls {

// Relationship types of a workbook package.
inline constexpr std::u16string_view kOPCRelOfficeDocument =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::u16string_view kOPCRelExtendedProperties =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::u16string_view kOPCRelCoreProperties =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::u16string_view kOPCRelCalcChain =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr std::u16string_view kOPCRelChartsheet =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
// Sheet kinds the workbook model does not hold: their parts are kept.
inline constexpr std::u16string_view kOPCRelDialogsheet =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet";
inline constexpr std::u16string_view kOPCRelMacrosheet =
    u"http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet";
inline constexpr std::u16string_view kOPCRelIntlMacrosheet =
    u"http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet";
// The sheet kinds a workbook's relationships name (its sheet entries may
// name still others).
inline bool IsOPCSheetType(std::u16string_view AType) {
  return AType == kOPCRelWorksheet || AType == kOPCRelChartsheet || AType == kOPCRelDialogsheet ||
         AType == kOPCRelMacrosheet || AType == kOPCRelIntlMacrosheet;
}
// A workbook's slicer cache or timeline cache, which name pivot caches by
// id and the sheets of their tables by sheet id.
inline bool IsOPCSlicerOrTimelineCacheType(std::u16string_view AType) {
  return AType.ends_with(u"/slicerCache") || AType.ends_with(u"/timelineCache");
}
inline constexpr std::u16string_view kOPCRelStyles =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::u16string_view kOPCRelSharedStrings =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::u16string_view kOPCRelTheme =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::u16string_view kOPCRelConnections =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/connections";
inline constexpr std::u16string_view kOPCRelVbaProject = u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
// The signature parts of a macro project start so (plain, "Agile" and "V3").
inline constexpr std::u16string_view kOPCRelVbaProjectSignature =
    u"http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature";
inline constexpr std::u16string_view kOPCRelExternalLink =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLink";
inline constexpr std::u16string_view kOPCRelExternalLinkPath =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/externalLinkPath";
inline constexpr std::u16string_view kOPCRelHyperlink =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr std::u16string_view kOPCRelComments =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
inline constexpr std::u16string_view kOPCRelVmlDrawing =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
inline constexpr std::u16string_view kOPCRelDrawing =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr std::u16string_view kOPCRelImage =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::u16string_view kOPCRelChart =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
// The content type of a chart part.
inline constexpr std::u16string_view kOPCTypeChart = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
inline constexpr std::u16string_view kOPCRelChartStyle = u"http://schemas.microsoft.com/office/2011/relationships/chartStyle";
inline constexpr std::u16string_view kOPCRelChartColorStyle =
    u"http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
inline constexpr std::u16string_view kOPCRelChartUserShapes =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes";
// The content type of a chart's user-shapes part.
inline constexpr std::u16string_view kOPCTypeChartShapes =
    u"application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";
inline constexpr std::u16string_view kOPCRelTable =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
inline constexpr std::u16string_view kOPCRelQueryTable =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/queryTable";
inline constexpr std::u16string_view kOPCRelPivotTable =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable";
inline constexpr std::u16string_view kOPCRelPivotCacheDefinition =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition";
inline constexpr std::u16string_view kOPCRelPivotCacheRecords =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheRecords";
inline constexpr std::u16string_view kOPCRelPrinterSettings =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings";

class TOPC_XLSX : public TOPCContainer {
public:
  TOPC_XLSX();
  ~TOPC_XLSX() override;

  TOPCItem* Workbook() const { return FWorkbook; }
  TOPCItem* CurrSheet() const { return FCurrSheet; }
  TOPCItem* CurrDrawing() const { return FCurrDrawing; }

  // Also empties the look-up list and forgets the workbook part and the
  // other current parts.
  void Clear() override;
  // Opens the package and finds its one workbook part: none raises "Can not
  // find workbook in OPC", more than one "More than one workbook in OPC".
  void OpenRead(TStream& AStream, bool AUseAlternateZip = false) override;
  void OpenWrite(TStream& AStream, bool AUseAlternateZip = false) override;
  void Close() override;

  // Creating parts: each returns the item, in state opcsWrite.
  TOPCItem* CreateWorkbook(bool AMacroEnabled);
  TOPCItem* CreateStyles();
  TOPCItem* CreateSST();
  TOPCItem* CreateConnections();
  TOPCItem* CreateSheet(int32_t AIndex);
  TOPCItem* CreateChartSheet(int32_t AIndex);
  TOPCItem* CreateXLink(int32_t AIndex);
  // The pivot parts take the first number from AIndex (from the package's
  // counter for tables) whose name the package does not hold yet; a table
  // takes the relationship id AId when the sheet has none of that id.
  TOPCItem* CreatePivotCacheDefinition(TOPCItem* AOwner, int32_t AIndex);
  TOPCItem* CreatePivotCacheRecords(TOPCItem* AOwner, int32_t AIndex);
  TOPCItem* CreateComment(TOPCItem* AOwner, int32_t AIndex);
  TOPCItem* CreateVmlDrawing(TOPCItem* AOwner, int32_t AIndex);
  // AId: the relationship id to take (a new one when empty).
  TOPCItem* CreateDrawing(TOPCItem* AOwner, int32_t AIndex, std::u16string_view AId = {});
  TOPCItem* CreateTable(TOPCItem* AOwner);
  TOPCItem* CreateQueryTable(TOPCItem* AOwner);
  TOPCItem* CreatePivotTable(std::u16string_view AId = {});
  TOPCItem* CreateChart();
  TOPCItem* CreateChartStyle(TOPCItem* AOwner);
  TOPCItem* CreateChartColors(TOPCItem* AOwner);
  TOPCItem* CreateChartUserShapes(TOPCItem* AOwner, int32_t AIndex);
  TOPCItem* CreateImage(int32_t AIndex, std::u16string_view AImageExt);
  // The first number from AFrom (at least 1) on whose part name (APattern
  // with its "%d" the number and its "%s" AText) the package being written
  // does not hold yet.
  int32_t FreeNumber(std::u16string_view APattern, int32_t AFrom, std::u16string_view AText = {});
  // True when the package being written holds a part of that name or one
  // is reserved for it.
  bool NameTaken(const std::u16string& AName);
  // The name of a part to be written later under its own name (a kept
  // part): FreeNumber passes over it until the package is closed.
  void ReserveName(std::u16string AName) { FReservedNames.insert(std::move(AName)); }
  // The number of the next drawing part ("xl/drawings/drawing<n>.xml") and
  // chart part ("xl/charts/chart<n>.xml"): each counts on from the last
  // number of its counter (which CreateChart and CreateChartUserShapes move
  // on too) to the first whose name the package does not hold; a lower
  // number left free is not taken again. Sheet drawings and kept charts and
  // user shapes are named by them.
  int32_t NextDrawingNumber();
  int32_t NextChartNumber();

  // Parts written in one step.
  void AddDocPropsApp(TStream& AStream);
  void AddDocPropsCore(TStream& AStream);
  void AddTheme(TStream& AStream, int32_t AIndex);
  void WritePrinterSettings(TOPCItem* AOwner, TStream& AStream, std::u16string& AId);
  TOPCItem* CreateHyperlink(TOPCItem* AOwner, std::u16string_view ATarget);
  TOPCItem* CreateXLinkPath(TOPCItem* AOwner, std::u16string_view AFilename);
  void CloseSheet();
  void CloseDrawing();
  void CloseTable();
  void CloseChart(TOPCItem* AItem);

  // Reading parts: a new stream over the part's bytes (opening it checks the
  // part out), or nullptr where the part kind is optional.
  std::unique_ptr<TStream> ReadWorkbook();
  std::unique_ptr<TStream> ReadStyles();
  std::unique_ptr<TStream> ReadSST();
  std::unique_ptr<TStream> ReadTheme();
  std::unique_ptr<TStream> ReadConnections();
  // The macro project is read for its modules only: it stays unread, so
  // that the package keeps it and writes it back.
  std::unique_ptr<TStream> ReadVBA();
  std::unique_ptr<TStream> ReadDocPropsApp();
  std::unique_ptr<TStream> ReadDocPropsCore();
  std::unique_ptr<TStream> ReadXLink(std::u16string_view AId);
  std::unique_ptr<TStream> ReadPivotCacheDefinition(std::u16string_view AId);
  std::unique_ptr<TStream> ReadPivotCacheRecords(std::u16string_view AOwnerId, std::u16string_view AId);
  std::unique_ptr<TStream> OpenAndReadSheet(std::u16string_view AId);
  std::unique_ptr<TStream> OpenAndReadChartSheet(std::u16string_view AId);
  std::unique_ptr<TStream> ReadComments(std::u16string_view ASheetId);
  std::unique_ptr<TStream> ReadPrinterSettings(std::u16string_view AId);
  std::unique_ptr<TStream> ReadPivotTable(std::u16string_view AId);
  // Also adds "<type>&<target>" for every relationship of the VML part.
  std::unique_ptr<TStream> ReadVmlDrawing(std::u16string_view AId, TStringList& ARels);
  std::unique_ptr<TStream> ReadTable(std::u16string_view AId);
  std::unique_ptr<TStream> ReadQueryTable();
  std::unique_ptr<TStream> OpenAndReadDrawing(std::u16string_view AId);
  // An internal image gives its stream and its target; an external one
  // nullptr and an empty target.
  std::unique_ptr<TStream> ReadDrawingMedia(std::u16string_view AId, std::u16string& ATarget);
  std::unique_ptr<TStream> ReadChart(std::u16string_view AId);
  // The chart item of the current drawing, left open.
  TOPCItem* FindAndOpenChart(std::u16string_view AId);
  std::unique_ptr<TStream> ReadChartStyle(TOPCItem* AChart, std::u16string_view AId);
  std::unique_ptr<TStream> ReadChartColors(TOPCItem* AChart, std::u16string_view AId);
  std::unique_ptr<TStream> ReadAny(TOPCItem* AItem);

  // Look-ups (no state change).
  TOPCItem* FindSheet(int32_t AIndex) const;
  TOPCItem* FindSheetBin(int32_t AIndex) const;
  std::u16string FindDrawingId(TOPCItem* AOPCSheet) const;
  std::u16string FindVmlDrawingId(TOPCItem* AOPCSheet) const;
  std::u16string FindPrinterSettingsId(TOPCItem* AOPCSheet) const;
  std::u16string FindPictureId(TOPCItem* AOPCSheet, int32_t AIndex) const;
  std::u16string FindTableId(TOPCItem* AOPCSheet, std::u16string_view ATarget) const;
  std::u16string FindSheetItemTarget(std::u16string_view ASheetId, std::u16string_view AItemId) const;
  bool SheetIsChartSheet(std::u16string_view AId) const;
  bool GetSheetPivotTables(TStringList& AList) const;
  bool GetDrawingImages(TStringList& AList) const;

private:
  TOPCItem* Create(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                   std::u16string_view AContentType, std::u16string_view AId = {});
  std::unique_ptr<TStream> ReadSingle(TOPCItem* AOwner, std::u16string_view AType);
  std::unique_ptr<TStream> ReadById(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId,
                                    const std::u16string& AMissing);
  std::u16string SingleId(TOPCItem* AOwner, std::u16string_view AType) const;
  void WriteOnce(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                 std::u16string_view AContentType, TStream& AStream);

  TOPCItemList FResultList;
  TOPCItem* FWorkbook = nullptr;
  TOPCItem* FCurrSheet = nullptr;
  TOPCItem* FCurrChart = nullptr;
  TOPCItem* FCurrDrawing = nullptr;
  TOPCItem* FCurrTable = nullptr;
  int32_t FPrinterSettingsCount = 0;
  int32_t FChartCount = 0;
  int32_t FDrawingCount = 0;
  int32_t FTableCount = 0;
  int32_t FQueryTableCount = 0;
  int32_t FPivotTableCount = 0;
  std::set<std::u16string> FReservedNames;
};

}  // namespace xls
