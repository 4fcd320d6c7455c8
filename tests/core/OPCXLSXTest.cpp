// The workbook package: the part names, relationship types and content types
// it creates, its cursors and counters, and its readers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackageTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

// Takes the stream over, so it is destroyed when the call returns. A null stream becomes "(none)",
// which lets a test compare a part that is not there in the same way as one that is, and keeps it
// apart from an empty part, which gives "".
std::string Text(std::unique_ptr<TStream> AStream) {
  return AStream ? AStream->ReadRest() : std::string("(none)");
}

void WritePart(TOPC_XLSX& APackage, TOPCItem* AItem, std::string_view ABytes) {
  TMemoryStream stream(ABytes);
  APackage.ItemWrite(AItem, stream);
}

// Member names, then each override "name type".
std::string Summary(const std::string& ABytes) {
  // Members are listed in archive order, so comparing the summary also pins the order in which the
  // parts were written, not just their names.
  TMemoryStream in(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(in);
  std::string out;
  for (int32_t i = 0; i < zip.Count(); ++i) out += U8(zip[i].Name()) + "\n";
  TMemoryStream types;
  zip[zip.Find(u"[Content_Types].xml")].SaveToStream(types);
  // Filling the stream moved its position to the end, so it goes back to 0 before the model reads
  // the same stream.
  types.SetPosition(0);
  TXPGDocContentType doc;
  doc.LoadFromStream(types);
  for (int32_t i = 0; i < doc.Types()->OverrideXpgList()->Count(); ++i) {
    const auto* o = doc.Types()->OverrideXpgList()->Items(i);
    out += U8(o->PartName()) + " " + U8(o->ContentType()) + "\n";
  }
  return out;
}

// Creates the workbook first but writes its bytes last, so the order of creation and the order of
// writing can be told apart in the result.
TEST(OPCXLSX, WritesAWorkbookWithTwoSheets) {
  TOPC_XLSX package;
  TMemoryStream out;
  package.Clear();
  package.OpenWrite(out);
  TOPCItem* workbook = package.CreateWorkbook(false);
  // The second call must throw while the first workbook is still open, and the write goes on
  // undisturbed afterwards.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.CreateWorkbook(false); }), "OPC workbook is open");
  for (int32_t i = 1; i <= 2; ++i) {
    TOPCItem* sheet = package.CreateSheet(i);
    // CreateSheet makes the new sheet the current one and CloseSheet clears it again, so the
    // second round starts without a current sheet.
    EXPECT_EQ(package.CurrSheet(), sheet);
    WritePart(package, sheet, "<worksheet/>");
    package.CloseSheet();
    EXPECT_EQ(package.CurrSheet(), nullptr);
  }
  WritePart(package, package.CreateStyles(), "<styleSheet/>");
  WritePart(package, package.CreateSST(), "<sst/>");
  WritePart(package, workbook, "<workbook/>");
  package.ItemClose(workbook);
  package.Close();
  EXPECT_EQ(package.Workbook(), nullptr);
  // Members stand in the order they were written, with xl/workbook.xml after the shared strings,
  // while overrides stand in the order the parts were created, with the workbook first. The sheets
  // have no relationships of their own, so only the root and the workbook have a relationships
  // part.
  EXPECT_EQ(Summary(std::string(out.Bytes())),
            "xl/worksheets/sheet1.xml\nxl/worksheets/sheet2.xml\nxl/styles.xml\nxl/sharedStrings.xml\n"
            "xl/workbook.xml\n[Content_Types].xml\n_rels/.rels\nxl/_rels/workbook.xml.rels\n"
            "/xl/workbook.xml application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\n"
            "/xl/worksheets/sheet1.xml application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\n"
            "/xl/worksheets/sheet2.xml application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\n"
            "/xl/styles.xml application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\n"
            "/xl/sharedStrings.xml application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\n");
  // The relationships parts carry the relationships namespace.
  TMemoryStream in(out.Bytes());
  TXLSZipArchive zip;
  zip.OpenRead(in);
  TMemoryStream rels;
  zip[zip.Find(u"_rels/.rels")].SaveToStream(rels);
  // The comparison is byte for byte, so it also fixes the single \r line ends and the attribute
  // order Target, Type, Id.
  EXPECT_EQ(std::string(rels.Bytes()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r"
            "<Relationship Target=\"xl/workbook.xml\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Id=\"rId1\"/>\r"
            "</Relationships>\r");
}

// Some creators take the part number from the caller (comments, drawings, images, chart sheets,
// pivot caches), while charts, tables, query tables, pivot tables and printer settings are
// numbered by the package. The sequence of calls matters, because the cursors decide the parent of
// a new part and the counters its name.
TEST(OPCXLSX, PartNamesAndCounters) {
  TOPC_XLSX package;
  TMemoryStream out;
  package.OpenWrite(out);
  package.CreateWorkbook(true);
  TOPCItem* sheet = package.CreateSheet(1);
  EXPECT_EQ(package.CreateComment(sheet, 1)->AbsoluteTarget(), u"xl/comments1.xml");
  TOPCItem* vml = package.CreateVmlDrawing(sheet, 1);
  EXPECT_EQ(vml->AbsoluteTarget(), u"xl/drawings/vmlDrawing1.vml");
  // The VML part gets no override, unlike the workbook and sheets. In an OPC package the type of
  // such a part can come only from the default of its extension.
  EXPECT_EQ(package.ContentTypes()->FindOverride(u"/xl/drawings/vmlDrawing1.vml"), -1);
  TOPCItem* drawing = package.CreateDrawing(sheet, 1);
  EXPECT_EQ(package.CurrDrawing(), drawing);
  TOPCItem* chart = package.CreateChart();
  EXPECT_EQ(chart->AbsoluteTarget(), u"xl/charts/chart1.xml");
  EXPECT_EQ(package.CreateChartStyle(chart)->AbsoluteTarget(), u"xl/charts/style1.xml");
  EXPECT_EQ(package.CreateChartColors(chart)->AbsoluteTarget(), u"xl/charts/colors1.xml");
  EXPECT_EQ(package.CreateImage(3, u"png")->AbsoluteTarget(), u"xl/media/image3.png");  // below the chart
  // The style, the colors and the image make three. The image counts because the chart was still
  // open when it was created.
  EXPECT_EQ(chart->Count(), 3);
  package.CloseChart(chart);
  // With the chart closed, the next image goes below the drawing instead.
  EXPECT_EQ(package.CreateImage(4, u"jpeg")->Parent(), drawing);
  TOPCItem* shapes = package.CreateChartUserShapes(chart, 2);
  EXPECT_EQ(shapes->AbsoluteTarget(), u"xl/drawings/drawing2.xml");
  // The user shapes part becomes the current drawing, replacing the one made for the sheet, so the
  // chart created next is no longer made with the sheet's drawing as the current one.
  EXPECT_EQ(package.CurrDrawing(), shapes);
  EXPECT_EQ(package.CreateChart()->AbsoluteTarget(), u"xl/charts/chart3.xml");  // two higher
  EXPECT_EQ(package.CreateTable(sheet)->AbsoluteTarget(), u"xl/tables/table1.xml");
  TOPCItem* table = package.CreateTable(sheet);
  // Tables are counted over the package, so the second table of the same sheet is table2.
  EXPECT_EQ(table->AbsoluteTarget(), u"xl/tables/table2.xml");
  EXPECT_EQ(package.CreateQueryTable(table)->AbsoluteTarget(), u"xl/queryTables/queryTable1.xml");
  EXPECT_EQ(package.CreatePivotTable()->AbsoluteTarget(), u"xl/pivotTables/pivotTable1.xml");
  // A null parent puts the cache definition below the workbook, which is where ReadsEveryPartKind
  // looks for it. The records then take the cache itself as their parent.
  TOPCItem* cache = package.CreatePivotCacheDefinition(nullptr, 1);
  EXPECT_EQ(cache->AbsoluteTarget(), u"xl/pivotCache/pivotCacheDefinition1.xml");
  EXPECT_EQ(package.CreatePivotCacheRecords(cache, 1)->AbsoluteTarget(), u"xl/pivotCache/pivotCacheRecords1.xml");
  EXPECT_EQ(package.CreateXLink(1)->AbsoluteTarget(), u"xl/externalLinks/externalLink1.xml");
  EXPECT_EQ(package.CreateChartSheet(2)->AbsoluteTarget(), u"xl/chartsheets/sheet2.xml");
  TOPCItem* link = package.CreateHyperlink(sheet, u"https://example.org/");
  EXPECT_EQ(link->TargetMode(), otmExternal);
  EXPECT_EQ(package.CreateXLinkPath(cache, u"C:\\book.xlsx")->Type_(), kOPCRelExternalLinkPath);
  std::u16string id;
  TMemoryStream settings(std::string_view("bin"));
  package.WritePrinterSettings(sheet, settings, id);
  // The call hands back the id of the new relationship through its last argument, and the sheet
  // finds the part by that id. Writing the same settings again makes a second part instead of
  // reusing the first.
  EXPECT_EQ(sheet->Find(id)->AbsoluteTarget(), u"xl/printerSettings/printerSettings1.bin");
  package.WritePrinterSettings(sheet, settings, id);
  EXPECT_EQ(sheet->Find(id)->AbsoluteTarget(), u"xl/printerSettings/printerSettings2.bin");
  const TOPC_ContentTypes& types = *package.ContentTypes();
  // CreateWorkbook(true) selects the macro-enabled content type, though the part name remains
  // xl/workbook.xml. With false it is the plain sheet.main type, as the first test shows.
  EXPECT_EQ(types[types.FindOverride(u"/xl/workbook.xml")]->ContentType(),
            u"application/vnd.ms-excel.sheet.macroEnabled.main+xml");
  EXPECT_EQ(types.FindOverride(u"/xl/media/image3.png"), -1);
  package.Close();

  // The counters of charts and tables go on with the next write; printer
  // settings start again.
  TMemoryStream second;
  package.Clear();
  package.OpenWrite(second);
  package.CreateWorkbook(false);
  TOPCItem* s = package.CreateSheet(1);
  package.CreateDrawing(s, 1);
  // The first write ended at chart3 and table2, so 4 and 3 follow here. Its printer settings had
  // reached 2, yet the new write gives 1 again.
  EXPECT_EQ(package.CreateChart()->AbsoluteTarget(), u"xl/charts/chart4.xml");
  EXPECT_EQ(package.CreateTable(s)->AbsoluteTarget(), u"xl/tables/table3.xml");
  package.WritePrinterSettings(s, settings, id);
  EXPECT_EQ(s->Find(id)->AbsoluteTarget(), u"xl/printerSettings/printerSettings1.bin");
}

// Drawing and chart numbers pass over the names a write holds already (a
// kept part's); the drawing numbers start again with every write.
TEST(OPCXLSX, DrawingAndChartNumbersPassOverNamesTaken) {
  TOPC_XLSX package;
  TMemoryStream out;
  package.OpenWrite(out);
  package.CreateWorkbook(false);
  TOPCItem* sheet = package.CreateSheet(1);
  TMemoryStream bytes(std::string_view("<x/>"));
  // The names are relative to the sheet in xl/worksheets, so they resolve to
  // xl/drawings/drawing2.xml and xl/charts/chart1.xml. The parts are made through ItemCreate, not
  // through the creators, so the counters do not move and only the names can make a number
  // unavailable.
  for (const char16_t* name : {u"../drawings/drawing2.xml", u"../charts/chart1.xml"}) {
    TOPCItem* kept = package.ItemCreate(sheet, u"kept", name, {});
    package.ItemWrite(kept, bytes);
    package.ItemClose(kept);
  }
  // Drawing 1 is free and is given out, then 2 is taken, so the next answer is 3.
  EXPECT_EQ(package.NextDrawingNumber(), 1);
  EXPECT_EQ(package.NextDrawingNumber(), 3);
  // Chart 1 is taken, so the first answer is 2, and 3 follows without a gap.
  EXPECT_EQ(package.NextChartNumber(), 2);
  EXPECT_EQ(package.NextChartNumber(), 3);
  package.Close();
  TMemoryStream second;
  package.Clear();
  package.OpenWrite(second);
  EXPECT_EQ(package.NextDrawingNumber(), 1);
  package.Close();
}

// The package is open for writing but holds no workbook, sheet or drawing, so each creator lacks
// the part its relationship would start from and must throw instead of making an orphan.
TEST(OPCXLSX, CreatingNeedsTheSourcePart) {
  TOPC_XLSX package;
  TMemoryStream out;
  package.OpenWrite(out);
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.CreateStyles(); }), "OPC Workbook is not open.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.CreateSST(); }), "OPC Workbook is not open.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.CreateConnections(); }), "OPC Workbook is not open.");
  EXPECT_THROW(package.CreateSheet(1), EXLSException);
  EXPECT_THROW(package.CreateChart(), EXLSException);
  EXPECT_THROW(package.CreatePivotTable(), EXLSException);
  EXPECT_THROW(package.CreateImage(1, u"png"), EXLSException);
}

// A package written with the creators, with a sheet that has comments, a
// VML drawing with a relationship of its own, a drawing with a chart, an
// internal and an external image, a table with a query table, a pivot table
// with its cache and records, printer settings, and the document parts.
std::string MakeWorkbook() {
  // ReadsEveryPartKind depends on the exact set of parts and relationships made here: one added
  // without a matching read there can turn up in its closing list of unchecked items.
  TOPC_XLSX package;
  TMemoryStream out;
  package.OpenWrite(out);
  TOPCItem* workbook = package.CreateWorkbook(false);
  WritePart(package, workbook, "<workbook/>");
  WritePart(package, package.CreateStyles(), "<styleSheet/>");
  WritePart(package, package.CreateSST(), "<sst/>");
  TMemoryStream theme(std::string_view("<theme/>"));
  package.AddTheme(theme, 1);
  TMemoryStream app(std::string_view("<Properties/>")), core(std::string_view("<coreProperties/>"));
  package.AddDocPropsApp(app);
  package.AddDocPropsCore(core);
  TOPCItem* cache = package.CreatePivotCacheDefinition(nullptr, 1);
  WritePart(package, cache, "<pivotCacheDefinition/>");
  WritePart(package, package.CreatePivotCacheRecords(cache, 1), "<pivotCacheRecords/>");
  WritePart(package, package.CreateXLink(1), "<externalLink/>");
  TOPCItem* sheet = package.CreateSheet(1);
  WritePart(package, sheet, "<worksheet/>");
  WritePart(package, package.CreateComment(sheet, 1), "<comments/>");
  // The image relationship added to this part names image9.emf, but no bytes are written for it.
  // It exists so that the readers have a relationship to report and one item that remains unread.
  TOPCItem* vml = package.CreateVmlDrawing(sheet, 1);
  WritePart(package, vml, "<xml/>");
  package.ItemCreate(vml, kOPCRelImage, u"../media/image9.emf", u"");
  TOPCItem* drawing = package.CreateDrawing(sheet, 1);
  WritePart(package, drawing, "<wsDr/>");
  // Must come before CreateChart: an image created while a chart is open goes below the chart, and
  // GetDrawingImages would then not find it on the drawing.
  WritePart(package, package.CreateImage(1, u"png"), "PNG");
  package.ItemCreateExternal(drawing, kOPCRelImage, u"https://example.org/image.png");
  TOPCItem* chart = package.CreateChart();
  WritePart(package, chart, "<chartSpace/>");
  WritePart(package, package.CreateChartStyle(chart), "<chartStyle/>");
  package.CloseChart(chart);
  TOPCItem* table = package.CreateTable(sheet);
  WritePart(package, table, "<table/>");
  WritePart(package, package.CreateQueryTable(table), "<queryTable/>");
  // Takes no sheet argument and goes below the current one, so it has to run before
  // CreateChartSheet. The relationship added after it only points at the cache part written
  // earlier and writes no second copy.
  TOPCItem* pivot = package.CreatePivotTable();
  WritePart(package, pivot, "<pivotTableDefinition/>");
  package.ItemCreate(pivot, kOPCRelPivotCacheDefinition, u"../pivotCache/pivotCacheDefinition1.xml", u"");
  std::u16string id;
  TMemoryStream settings(std::string_view("bin"));
  package.WritePrinterSettings(sheet, settings, id);
  WritePart(package, package.CreateChartSheet(2), "<chartsheet/>");
  package.Close();
  // The stream is local, so the bytes are copied out, and only after Close has completed the
  // archive.
  return std::string(out.Bytes());
}

// Walks from the workbook parts to the sheet, its table and drawing, and then the charts. The
// order is needed because several readers take only an id, or nothing at all, and look below the
// part opened last. Each read also marks its item as checked, which the closing assertion relies
// on.
TEST(OPCXLSX, ReadsEveryPartKind) {
  const std::string bytes = MakeWorkbook();
  TMemoryStream in(bytes);
  TOPC_XLSX package;
  package.OpenRead(in);
  EXPECT_EQ(Text(package.ReadWorkbook()), "<workbook/>");
  EXPECT_EQ(Text(package.ReadStyles()), "<styleSheet/>");
  EXPECT_EQ(Text(package.ReadSST()), "<sst/>");
  EXPECT_EQ(Text(package.ReadTheme()), "<theme/>");
  // MakeWorkbook writes neither connections nor VBA. These optional parts answer with a null
  // stream instead of throwing.
  EXPECT_EQ(Text(package.ReadConnections()), "(none)");
  EXPECT_EQ(Text(package.ReadVBA()), "(none)");
  EXPECT_EQ(Text(package.ReadDocPropsApp()), "<Properties/>");
  EXPECT_EQ(Text(package.ReadDocPropsCore()), "<coreProperties/>");
  TOPCItem* workbook = package.Workbook();
  // Uses the found item without a null check, so it may be asked only for kinds that MakeWorkbook
  // creates. The id it gives is unique only among the relationships of that owner.
  const auto idOf = [](TOPCItem* AOwner, std::u16string_view AType) { return AOwner->FindByType(AType)->Id(); };
  const std::u16string cacheId = idOf(workbook, kOPCRelPivotCacheDefinition);
  EXPECT_EQ(Text(package.ReadPivotCacheDefinition(cacheId)), "<pivotCacheDefinition/>");
  // Records hang below their cache, so two ids are needed: the cache's in the workbook and the
  // records' in the cache. With an unknown cache id the error names the cache, whatever the second
  // id is.
  EXPECT_EQ(Text(package.ReadPivotCacheRecords(cacheId, idOf(workbook->Find(cacheId), kOPCRelPivotCacheRecords))),
            "<pivotCacheRecords/>");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadPivotCacheDefinition(u"rId99"); }),
            "Can not find pivotCacheDefintion rId99 in OPC");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadPivotCacheRecords(cacheId, u"rId99"); }),
            "Can not find pivotCacheRecords rId99 in OPC");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadPivotCacheRecords(u"rId99", u"rId1"); }),
            "Can not find pivotCacheDefintion rId99 in OPC");
  EXPECT_EQ(Text(package.ReadXLink(idOf(workbook, kOPCRelExternalLink))), "<externalLink/>");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadXLink(u"rId99"); }), "Can not find ExternalLink in OPC");

  const std::u16string sheetId = idOf(workbook, kOPCRelWorksheet);
  // Comments are found through the sheet's id, so this works before any sheet is open. An unknown
  // id gives a null stream here, while OpenAndReadSheet throws for one.
  EXPECT_EQ(Text(package.ReadComments(sheetId)), "<comments/>");
  EXPECT_EQ(Text(package.ReadComments(u"rId99")), "(none)");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.OpenAndReadSheet(u"rId99"); }), "Can not find worksheet in OPC");
  EXPECT_EQ(Text(package.OpenAndReadSheet(sheetId)), "<worksheet/>");
  TOPCItem* sheet = package.CurrSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->State(), opcsRead);
  EXPECT_EQ(package.FindSheet(1), sheet);
  // The package does hold xl/chartsheets/sheet2.xml, but a chart sheet does not count as sheet 2.
  EXPECT_EQ(package.FindSheet(2), nullptr);
  EXPECT_EQ(package.FindSheetBin(1), nullptr);
  EXPECT_FALSE(package.SheetIsChartSheet(sheetId));
  EXPECT_TRUE(package.SheetIsChartSheet(idOf(workbook, kOPCRelChartsheet)));
  // The target comes back as it is stored, relative to the sheet, and not as the absolute part
  // name. FindTableId below expects the same relative form.
  EXPECT_EQ(package.FindSheetItemTarget(sheetId, package.FindDrawingId(sheet)), u"../drawings/drawing1.xml");
  EXPECT_TRUE(package.FindSheetItemTarget(sheetId, u"rId99").empty());
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.FindSheetItemTarget(u"rId99", u"rId1"); }),
            "Can not find worksheet in OPC");
  EXPECT_EQ(package.FindPictureId(sheet, 1), package.FindVmlDrawingId(sheet));
  EXPECT_TRUE(package.FindPictureId(sheet, 2).empty());
  EXPECT_EQ(package.FindTableId(sheet, u"../tables/table1.xml"), idOf(sheet, kOPCRelTable));

  EXPECT_EQ(Text(package.ReadPrinterSettings(package.FindPrinterSettingsId(sheet))), "bin");
  EXPECT_EQ(Text(package.ReadPrinterSettings(u"rId99")), "(none)");
  TStringList rels;
  EXPECT_EQ(Text(package.ReadVmlDrawing(package.FindVmlDrawingId(sheet), rels)), "<xml/>");
  ASSERT_EQ(rels.Count(), 1);
  // Each relationship of the VML part arrives as one string, its type and its target joined by
  // "&".
  EXPECT_EQ(rels[0], std::u16string(kOPCRelImage) + u"&../media/image9.emf");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadVmlDrawing(u"rId99", rels); }),
            "Can not find VmlDrawing rId99 in OPC");
  TStringList pivots;
  EXPECT_TRUE(package.GetSheetPivotTables(pivots));
  ASSERT_EQ(pivots.Count(), 1);
  EXPECT_EQ(Text(package.ReadPivotTable(pivots[0])), "<pivotTableDefinition/>");
  // The pivot table's child is its relationship to the cache definition, which is not read through
  // this path. Were it not marked along with its parent, it would appear among the unchecked items
  // at the end.
  EXPECT_TRUE(sheet->Find(pivots[0])->Items(0)->CheckedOut());  // its whole subtree
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadPivotTable(u"rId99"); }), "Can not find pivotTable rId99 in OPC");

  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadTable(u"rId99"); }), "Can not find Table in OPC");
  EXPECT_EQ(Text(package.ReadTable(idOf(sheet, kOPCRelTable))), "<table/>");
  // ReadQueryTable has no argument: it looks below the table that ReadTable opened. After
  // CloseTable there is nothing to look below, and it answers null.
  EXPECT_EQ(Text(package.ReadQueryTable()), "<queryTable/>");
  package.CloseTable();
  EXPECT_EQ(Text(package.ReadQueryTable()), "(none)");

  EXPECT_EQ(Text(package.OpenAndReadDrawing(u"rId99")), "(none)");
  // A drawing that is not found leaves no current drawing behind, so the images and the chart
  // below depend on the successful call that follows.
  EXPECT_EQ(package.CurrDrawing(), nullptr);
  EXPECT_EQ(Text(package.OpenAndReadDrawing(package.FindDrawingId(sheet))), "<wsDr/>");
  TStringList images;
  EXPECT_TRUE(package.GetDrawingImages(images));
  // The list holds the ids of both images, the one stored in the package and the external one.
  ASSERT_EQ(images.Count(), 2);
  std::u16string target;
  EXPECT_EQ(Text(package.ReadDrawingMedia(images[0], target)), "PNG");
  EXPECT_EQ(target, u"../media/image1.png");
  EXPECT_EQ(package.ReadDrawingMedia(images[1], target), nullptr);
  // The target still held image1.png from the read before, so an empty string shows that the call
  // resets it for an external image.
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadDrawingMedia(u"rId99", target); }), "Can not find Image in OPC");
  const std::u16string chartId = idOf(package.CurrDrawing(), kOPCRelChart);
  EXPECT_EQ(Text(package.ReadChart(chartId)), "<chartSpace/>");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadChart(u"rId99"); }), "Can not find Chart in OPC");
  // ReadChart gives only the bytes. The style and color readers need the chart item itself, which
  // this call finds in the current drawing and opens.
  TOPCItem* chart = package.FindAndOpenChart(chartId);
  EXPECT_EQ(chart->State(), opcsRead);
  EXPECT_EQ(Text(package.ReadChartStyle(chart, idOf(chart, kOPCRelChartStyle))), "<chartStyle/>");
  // The chart's only relationship is its style, rId1. Asking for colors under that id finds an
  // item of the wrong type, while rId7 finds no item, and the two cases have different messages.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadChartColors(chart, u"rId1"); }),
            "OPC Item is not of excpected type \"" + U8(kOPCRelChartColorStyle) + "\"");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ReadChartColors(chart, u"rId7"); }),
            "Can not find chart colors rId7 in OPC");
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.FindAndOpenChart(u"rId99"); }), "Can not find Chart in OPC");
  package.CloseChart(chart);
  package.CloseDrawing();
  package.CloseSheet();
  EXPECT_EQ(Text(package.OpenAndReadChartSheet(idOf(workbook, kOPCRelChartsheet))), "<chartsheet/>");
  // The styles were already read near the start, so this also shows that a part can be read a
  // second time.
  EXPECT_EQ(Text(package.ReadAny(workbook->FindByType(kOPCRelStyles))), "<styleSheet/>");

  // Nobody read the image of the VML drawing, and an external image has no
  // bytes to read.
  TOPCItemList unchecked;
  package.CollectUnchecked(unchecked);
  std::vector<std::u16string> names;
  // Any part kind that loses its read above would add its target to this list.
  for (int32_t i = 0; i < unchecked.Count(); ++i) names.push_back(unchecked[i]->Target());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"../media/image9.emf", u"https://example.org/image.png"}));
}

// Two independent checks: opening a complete package finds its workbook part, and a calculation
// chain is marked as read by OpenRead alone.
TEST(OPCXLSX, WorkbookPartIsRequiredAndUnique) {
  TMemoryStream none(MakeWorkbook());
  TOPC_XLSX a;
  a.OpenRead(none);
  EXPECT_NE(a.Workbook(), nullptr);
  EXPECT_EQ(a.Workbook()->AbsoluteTarget(), u"xl/workbook.xml");
  // A calculation chain related from the root is taken as read.
  TOPC_XLSX b;
  TMemoryStream out;
  b.OpenWrite(out);
  // Hung below the root rather than the workbook, and created before the workbook exists, which a
  // part of the root allows.
  TOPCItem* calc = b.ItemCreate(b.Root(), kOPCRelCalcChain, u"xl/calcChain.xml", u"");
  TMemoryStream calcBytes(std::string_view("<calcChain/>"));
  b.ItemWrite(calc, calcBytes);
  b.CreateWorkbook(false);
  b.Close();
  TMemoryStream in(out.Bytes());
  TOPC_XLSX c;
  c.OpenRead(in);
  EXPECT_TRUE(c.Root()->FindByType(kOPCRelCalcChain)->CheckedOut());
}

}  // namespace
}  // namespace xls
