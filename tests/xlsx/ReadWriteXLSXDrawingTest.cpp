// Sheet drawings read into the drawing model and written from it: the
// pictures go into the picture store once, whatever else the drawing
// relates to (charts with their style, colour and user-shapes parts,
// hyperlinks) comes back under new part names reachable from the same
// anchors, a second read and write gives the same parts, and faulty
// drawings and pictures are reported with their sheet while the rest is
// read.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "ChartPackageSupport.h"
#include "WriteXLSXTestSupport.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/xlsx/XLSReadXLSXDrawing.h"

namespace xls::test {
namespace {

const std::string kDrawingXdrNs = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const std::string kDrawingDmlNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kDrawnPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\rIHDR", 8) + "picture one";
const std::string kDrawnJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture two";

std::string AnchorMarker(const std::string& ATag, int AColumn, int ARow) {
  return "<xdr:" + ATag + "><xdr:col>" + std::to_string(AColumn) + "</xdr:col><xdr:colOff>9525</xdr:colOff><xdr:row>" +
         std::to_string(ARow) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + ATag + ">";
}

// A two-cell anchor with a picture whose blip names AEmbed.
std::string PictureAnchor(int AColumn, int ARow, const std::string& AEmbed, const std::string& ALink = "",
                          const std::string& ABlip = "") {
  return "<xdr:twoCellAnchor editAs=\"oneCell\">" + AnchorMarker("from", AColumn, ARow) +
         AnchorMarker("to", AColumn + 2, ARow + 3) +
         "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(ARow + 2) + "\" name=\"Picture " +
         std::to_string(ARow) + "\">" + ALink +
         "</xdr:cNvPr><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
         "<xdr:blipFill><a:blip r:embed=\"" +
         AEmbed + "\">" + ABlip +
         "</a:blip><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
         "<a:ext cx=\"952500\" cy=\"571500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
         "</xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
}

// A two-cell anchor with a graphic frame showing the chart AId names.
std::string ChartAnchor(int AColumn, int ARow, const std::string& AId) {
  return "<xdr:twoCellAnchor>" + AnchorMarker("from", AColumn, ARow) + AnchorMarker("to", AColumn + 5, ARow + 10) +
         "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"9\" name=\"Chart 1\"/>"
         "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" "
         "cy=\"0\"/></xdr:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "chart\"><c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
         AId + "\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>";
}

std::string WsDrXml(const std::string& AAnchors) {
  return kHead + "<xdr:wsDr xmlns:xdr=\"" + kDrawingXdrNs + "\" xmlns:a=\"" + kDrawingDmlNs + "\" xmlns:r=\"" + kRelNs + "\">" +
         AAnchors + "</xdr:wsDr>";
}

std::string DrawnSheetXml() {
  return kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
         "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData><drawing r:id=\"rId1\"/></worksheet>";
}

// AParts with AWith added: each part of AWith takes the place of the part
// of its name, or is added; one of the bytes "-" takes it out.
TPartList WithParts(TPartList AParts, const TPartList& AWith) {
  for (const auto& part : AWith) {
    auto at = std::find_if(AParts.begin(), AParts.end(), [&](const auto& APart) { return APart.first == part.first; });
    if (at != AParts.end())
      at->second = part.second;
    else
      AParts.push_back(part);
  }
  AParts.erase(std::remove_if(AParts.begin(), AParts.end(), [](const auto& APart) { return APart.second == "-"; }),
               AParts.end());
  return AParts;
}

// Two sheets A and B with a drawing each; AParts adds parts or takes the
// place of those given here.
std::string DrawingPackage(const TPartList& AParts) {
  TPartList parts = {
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                       "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
                       "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/drawings/drawing1.xml", "drawing+xml") +
                       OverrideXml("/xl/drawings/drawing2.xml", "drawing+xml") +
                       OverrideXml("/xl/drawings/drawing9.xml", "drawingml.chartshapes+xml") +
                       OverrideXml("/xl/charts/chart1.xml", "drawingml.chart+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A", "B"})},
      {"xl/_rels/workbook.xml.rels",
       RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId2", "worksheet", "worksheets/sheet2.xml"}})},
      {"xl/worksheets/sheet1.xml", DrawnSheetXml()},
      {"xl/worksheets/_rels/sheet1.xml.rels", RelsXml({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
      {"xl/worksheets/sheet2.xml", DrawnSheetXml()},
      {"xl/worksheets/_rels/sheet2.xml.rels", RelsXml({{"rId1", "drawing", "../drawings/drawing2.xml"}})},
      {"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 2, "rId1"))},
      {"xl/drawings/_rels/drawing1.xml.rels", RelsXml({{"rId1", "image", "../media/image1.png"}})},
      {"xl/drawings/drawing2.xml", WsDrXml(PictureAnchor(0, 0, "rId1"))},
      {"xl/drawings/_rels/drawing2.xml.rels", RelsXml({{"rId1", "image", "../media/image1.png"}})},
      {"xl/media/image1.png", kDrawnPng},
  };
  return ZipOf(WithParts(std::move(parts), AParts));
}

// A chart of the first drawing, with its style, colours and user shapes,
// whose own picture only the user shapes show.
TPartList ChartParts() {
  const std::string chart = kHead +
                            "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                            "xmlns:r=\"" +
                            kRelNs + "\"><c:chart><c:plotArea><c:layout/></c:plotArea></c:chart>"
                                     "<c:userShapes r:id=\"rId3\"/></c:chartSpace>";
  return {
      {"xl/charts/chart1.xml", chart},
      {"xl/charts/_rels/chart1.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2011/relationships/chartStyle\" "
       "Target=\"style1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"http://schemas.microsoft.com/office/2011/relationships/chartColorStyle\" "
       "Target=\"colors1.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"" +
           kRelTypes + "chartUserShapes\" Target=\"../drawings/drawing9.xml\"/></Relationships>"},
      {"xl/charts/style1.xml", kHead + "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/"
                                       "chartStyle\" id=\"201\"/>"},
      {"xl/charts/colors1.xml", kHead + "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/"
                                        "chartStyle\" meth=\"cycle\" id=\"10\"/>"},
      {"xl/drawings/drawing9.xml",
       kHead + "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" xmlns:r=\"" + kRelNs +
           "\"><cdr:relSizeAnchor xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\">"
           "<cdr:pic><cdr:blipFill><a:blip xmlns:a=\"" +
           kDrawingDmlNs + "\" r:embed=\"rId1\"/></cdr:blipFill></cdr:pic></cdr:relSizeAnchor></c:userShapes>"},
      {"xl/drawings/_rels/drawing9.xml.rels", RelsXml({{"rId1", "image", "../media/image3.png"}})},
      {"xl/media/image3.png", kDrawnPng + " three"},
  };
}

// What an oracle prints of AFile (after AOption when given); an oracle
// that fails fails the test.
std::string OracleView(const std::string& AScript, const std::string& AOption, const std::filesystem::path& AFile) {
  std::vector<std::string> args;
  if (!AOption.empty()) args.push_back(AOption);
  args.push_back(AFile.string());
  const TCommandResult r = RunOracle(AScript, args);
  EXPECT_EQ(r.ExitCode, 0) << AScript << " " << AFile << ":\n" << r.Output;
  return r.Output;
}

std::string OracleView(const std::string& AScript, const std::filesystem::path& AFile) {
  return OracleView(AScript, {}, AFile);
}

// Part AName of the package APackage written into ADir: its path.
std::string ZipMemberToFile(const std::filesystem::path& APackage, const std::string& AName,
                            const std::filesystem::path& ADir) {
  const std::filesystem::path path = ADir / std::filesystem::path(AName).filename();
  WriteFileBytes(path, ZipMember(ReadFileBytes(APackage), AName));
  return path.string();
}

std::string DrawingPartsView(const std::filesystem::path& AFile) {
  return OracleView("xlsx_drawing_parts.py", AFile);
}

// The reports of a kind ("W" warnings, "H" hints) of a read.
std::vector<std::string> ReportsOf(const TXlsxWriteBook& ABook, const char* AKind) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < ABook.Messages.Count(); ++i)
    if (const std::string text = U8(ABook.Messages.Strings(i)); text.starts_with(AKind)) out.push_back(text);
  return out;
}

// The warnings of a read (hints left out: a drawing kept as read is one).
std::vector<std::string> ReportsOf(const TXlsxWriteBook& ABook) { return ReportsOf(ABook, "W"); }

drawingml::TXPGDocXLSXDrawing& DrawingOf(TXlsxWriteBook& ABook, int32_t AIndex) {
  return dynamic_cast<drawingml::TXPGDocXLSXDrawing&>(ABook.Sheet(AIndex).Drawing());
}

// The graphic data of the graphic frame of anchor AIndex.
drawingml::TCT_GraphicalObjectData& FrameData(drawingml::TXPGDocXLSXDrawing& ADrawing, int32_t AIndex) {
  drawingml::TCT_GraphicalObjectFrame* frame = ADrawing.AnchorObjects(AIndex)->GraphicFrame();
  EXPECT_NE(frame, nullptr);
  return *frame->A_Graphic()->A_GraphicData();
}

// Sheet A shows one picture part under two relationships and a JPEG, one
// picture links to a web page, and a chart; sheet B shows the first
// picture again.
TEST(ReadWriteXLSXDrawing, PicturesAreStoredOnceAndTheRestComesBackUnderNewNames) {
  TPartList parts = ChartParts();
  parts.push_back({"xl/drawings/drawing1.xml",
                   WsDrXml(PictureAnchor(1, 2, "rId1", "<a:hlinkClick r:id=\"rId3\"/>") +
                              PictureAnchor(4, 2, "rId2") + ChartAnchor(8, 2, "rId5") +
                              PictureAnchor(1, 8, "rId4"))});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels",
                   RelsXml({{"rId1", "image", "../media/image1.png"},
                            {"rId2", "image", "../media/image1.png"},
                            {"rId3", "hyperlink", "https://example.com/", "External"},
                            {"rId4", "image", "../media/image2.jpeg"},
                            {"rId5", "chart", "../charts/chart1.xml"}})});
  parts.push_back({"xl/media/image2.jpeg", kDrawnJpeg});
  const std::string package = DrawingPackage(parts);

  TXlsxWriteBook book(true);
  book.Read(package);
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  EXPECT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 4);
  EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 1);
  const TXc12GraphicImages& store = book.Manager.GrManager().Images();
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Items(0)->Bytes(), kDrawnPng);
  EXPECT_EQ(store.Items(0)->RefCount(), 3);
  EXPECT_EQ(store.Items(1)->Bytes(), kDrawnJpeg);

  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_roundtrip");
  WriteFileBytes(dir / "in.xlsx", package);
  const std::string written = book.SaveBytes();
  WriteFileBytes(dir / "out.xlsx", written);
  // Every name once: the sheet drawings and the user shapes count on one
  // counter; the pictures of the store are stored once.
  std::vector<std::string> names = ZipNames(written);
  std::vector<std::string> shown;
  std::copy_if(names.begin(), names.end(), std::back_inserter(shown), [](const std::string& AName) {
    return (AName.starts_with("xl/drawings/") || AName.starts_with("xl/charts/") || AName.starts_with("xl/media/")) &&
           !AName.ends_with(".rels");
  });
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"xl/charts/chart1.xml", "xl/charts/colors1.xml", "xl/charts/style1.xml",
                                             "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml",
                                             "xl/drawings/drawing3.xml", "xl/media/image1.png",
                                             "xl/media/image2.jpeg", "xl/media/image3.png"}));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  const std::string view = DrawingPartsView(dir / "in.xlsx");
  EXPECT_EQ(CountOf(view, "\tembed\timage:"), 4) << view;
  EXPECT_EQ(CountOf(view, "external:https://example.com/"), 1) << view;
  EXPECT_EQ(CountOf(view, "\tid\tchart:"), 1) << view;
  EXPECT_EQ(DrawingPartsView(dir / "out.xlsx"), view);
  EXPECT_EQ(PackageFaults(dir / "out.xlsx"), std::vector<std::string>{});
  // The chart comes back with its parts, under the drawing of sheet A.
  const std::string rels = ZipMember(written, "xl/drawings/_rels/drawing1.xml.rels");
  EXPECT_NE(rels.find("Id=\"rId5\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"../charts/chart1.xml\""), std::string::npos) << rels;
  EXPECT_EQ(ZipMember(written, "xl/charts/style1.xml"), ZipMember(package, "xl/charts/style1.xml"));

  // Read and written again: the same parts.
  TXlsxWriteBook again(true);
  again.Read(written);
  EXPECT_EQ(ReportsOf(again), std::vector<std::string>{});
  const std::string second = again.SaveBytes();
  EXPECT_EQ(ZipNames(second), names);
  for (const std::string& name : names)
    if (name.starts_with("xl/")) {
      EXPECT_EQ(ZipMember(second, name), ZipMember(written, name)) << name;
    }

  if (OracleAvailable(HavePythonModule("openpyxl"), "python3-openpyxl is not installed")) {
    const std::string before = OracleView("openpyxl_pictures.py", dir / "in.xlsx");
    EXPECT_EQ(CountOf(before, "\n"), 4) << before;
    EXPECT_EQ(OracleView("openpyxl_pictures.py", dir / "out.xlsx"), before);
  }
}

// A picture whose SVG twin its extension list names (XML the model keeps
// as read) by a relationship of its own, and whose PNG a second picture
// and that list both name: the kept XML's ids still lead to their
// pictures, and the store's picture is related under an id of its own.
TEST(ReadWriteXLSXDrawing, PicturesNamedByKeptXmlKeepTheirRelationships) {
  const std::string svg = "<a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
                          "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"";
  const std::string package = DrawingPackage({
      {"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 2, "rId1", "", svg + "rId2\"/></a:ext></a:extLst>") +
                                           PictureAnchor(1, 8, "rId1", "", svg + "rId1\"/></a:ext></a:extLst>"))},
      {"xl/drawings/_rels/drawing1.xml.rels",
       RelsXml({{"rId1", "image", "../media/image1.png"}, {"rId2", "image", "../media/image2.svg"}})},
      {"xl/media/image2.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
  });
  TXlsxWriteBook book(true);
  book.Read(package);
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  EXPECT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 2);
  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_svg");
  WriteFileBytes(dir / "in.xlsx", package);
  const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
  const std::string view = DrawingPartsView(dir / "in.xlsx");
  EXPECT_EQ(CountOf(view, "\tembed\timage:"), 5) << view;
  EXPECT_EQ(DrawingPartsView(out), view);
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
}

// A drawing whose chart lost the part it names (its kept parts gone, as
// for objects that came from elsewhere): the writer leaves the chart out
// with a warning instead of naming a relationship it does not write.
TEST(ReadWriteXLSXDrawing, AnObjectWhosePartIsNotWrittenIsLeftOut) {
  TPartList parts = ChartParts();
  parts.push_back({"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 2, "rId1") + ChartAnchor(4, 2, "rId5"))});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels",
                   RelsXml({{"rId1", "image", "../media/image1.png"}, {"rId5", "chart", "../charts/chart1.xml"}})});
  TXlsxWriteBook book(true);
  book.Read(DrawingPackage(parts));
  ASSERT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 2);
  book.Manager.FileData().SavedSheet(u"rId1")->DrawingData().Clear();
  // The chart the frame owns goes too: its reference names nothing now.
  FrameData(DrawingOf(book, 0), 1).SetChartDocument(nullptr);
  const std::filesystem::path out = book.SaveFile(MakeTempDir("xlsx_drawing_lost") / "out.xlsx");
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{"W2007: Sheet \"A\": 1 relationship ids of the drawing lead "
                                                      "to no part written; 1 of its objects are left out"});
  EXPECT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 1);
  const std::string view = DrawingPartsView(out);
  EXPECT_EQ(CountOf(view, "\tembed\timage:"), 2) << view;  // the pictures of both sheets
  EXPECT_EQ(CountOf(view, "none"), 0) << view;
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
}

// 100,000 anchors: half hold pictures whose parts are missing, the other
// half content parts whose part is then not written. The read leaves the
// pictures out, the write the content parts, each in one pass over the
// anchors (taken out one by one, the time grew with the square of their
// number); the pictures that stay keep their order.
TEST(ReadWriteXLSXDrawing, ManyObjectsLeftOutGoInOnePass) {
  constexpr int kAnchors = 100000;
  std::string anchors;
  for (int i = 0; i < kAnchors; ++i) {
    anchors += "<xdr:twoCellAnchor>" + AnchorMarker("from", 0, i) + AnchorMarker("to", 1, i + 1);
    if (i % 2)
      anchors += "<xdr:contentPart r:id=\"rId5\"/>";
    else
      anchors += "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
                 "<a:blip r:embed=\"" +
                 std::string(i % 1000 ? "rId7" : "rId1") + "\"/></xdr:blipFill><xdr:spPr/></xdr:pic>";
    anchors += "<xdr:clientData/></xdr:twoCellAnchor>";
  }
  TPartList parts = ChartParts();
  parts.push_back({"xl/drawings/drawing1.xml", WsDrXml(anchors)});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels",
                   RelsXml({{"rId1", "image", "../media/image1.png"}, {"rId5", "chart", "../charts/chart1.xml"}})});
  TXlsxWriteBook book(true);
  book.Read(DrawingPackage(parts));
  const std::vector<std::string> read = ReportsOf(book);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read[0], "W2007: Sheet \"A\": the picture rId7 of the drawing has no relationship; it is left out");
  EXPECT_EQ(DrawingOf(book, 0).Anchors().Count(), kAnchors / 2 + kAnchors / 1000);

  book.Messages.Clear();
  book.Manager.FileData().SavedSheet(u"rId1")->DrawingData().Clear();
  const std::string written = book.SaveBytes();
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{"W2007: Sheet \"A\": 50000 relationship ids of the drawing "
                                                      "lead to no part written; 50000 of its objects are left out"});
  TXlsxWriteBook again(true);
  again.Read(written);
  EXPECT_EQ(ReportsOf(again), std::vector<std::string>{});
  const TXPGChoiceList& kept = DrawingOf(again, 0).Anchors();
  ASSERT_EQ(kept.Count(), kAnchors / 1000);
  for (int32_t i = 0; i < kept.Count(); ++i) {
    const auto* anchor = static_cast<const drawingml::TCT_TwoCellAnchor*>(kept.GetItems(i));
    EXPECT_EQ(anchor->From()->Row(), i * 1000);
    EXPECT_NE(anchor->Objects()->Pic(), nullptr);
  }
}

// Pictures as xlsxwriter writes them (PNG, JPEG, GIF and EMF; moving and
// sizing with their cells, moving only, neither), beside a sheet with a
// chart, a text box and a picture: the objects lead to the same parts
// after a write, openpyxl reads the same pictures, and a second read and
// write changes no drawing, chart or picture part.
TEST(ReadWriteXLSXDrawing, XlsxwriterPicturesComeBackAtTheirAnchors) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_xlsxwriter");
  const std::filesystem::path in = dir / "in.xlsx";
  const TCommandResult made = RunOracle("make_xlsxwriter_drawings.py", {in.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  const std::string package = ReadFileBytes(in);

  TXlsxWriteBook book(true);
  book.Read(package);
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  EXPECT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 5);
  EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 3);  // the chart, the text box, the JPEG
  EXPECT_EQ(book.Messages.Count(), 0) << U8(book.Messages.Text());
  const TXc12GraphicImages& store = book.Manager.GrManager().Images();
  ASSERT_EQ(store.Count(), 4);
  EXPECT_EQ(store.Items(0)->RefCount(), 2);  // the PNG, shown twice
  EXPECT_EQ(store.Items(3)->ImageType(), x12itEMF);

  const std::string written = book.SaveBytes();
  const std::filesystem::path out = dir / "out.xlsx";
  WriteFileBytes(out, written);
  const std::string view = DrawingPartsView(in);
  EXPECT_EQ(CountOf(view, "\tembed\timage:"), 6) << view;
  EXPECT_EQ(CountOf(view, "\tid\tchart:"), 1) << view;
  EXPECT_EQ(DrawingPartsView(out), view);
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});

  TXlsxWriteBook again(true);
  again.Read(written);
  const std::string second = again.SaveBytes();
  for (const std::string& name : ZipNames(written))
    if (name.starts_with("xl/drawings/") || name.starts_with("xl/charts/") || name.starts_with("xl/media/")) {
      EXPECT_EQ(ZipMember(second, name), ZipMember(written, name)) << name;
    }

  if (OracleAvailable(HavePythonModule("openpyxl"), "python3-openpyxl is not installed")) {
    const std::string before = OracleView("openpyxl_pictures.py", in);
    EXPECT_EQ(CountOf(before, "\n"), 6) << before;
    EXPECT_EQ(OracleView("openpyxl_pictures.py", out), before);
  }
}

// A faulty picture or relationship leaves its object out with one warning
// that names the sheet and the fault, however often the drawing names it; a
// drawing the model cannot read stays as it was read. What is sound
// survives: the good picture of sheet A with its anchor, the cells, sheet
// B's drawing, and a package written whole.
TEST(ReadWriteXLSXDrawing, FaultyDrawingsAreReportedAndTheRestIsRead) {
  const std::string twoPictures = WsDrXml(PictureAnchor(1, 1, "rId1") + PictureAnchor(1, 9, "rId2"));
  const TPartList twoRelations = {{"xl/drawings/_rels/drawing1.xml.rels",
                                   RelsXml({{"rId1", "image", "../media/image1.png"},
                                            {"rId2", "image", "../media/image2.png"}})}};
  std::string deep = "<xdr:twoCellAnchor>" + AnchorMarker("from", 0, 0) + AnchorMarker("to", 1, 1);
  for (int i = 0; i < 10000; ++i) deep += "<xdr:grpSp>";
  for (int i = 0; i < 10000; ++i) deep += "</xdr:grpSp>";
  deep += "<xdr:clientData/></xdr:twoCellAnchor>";
  // 100,000 small anchors showing the picture AId names.
  const auto many = [](const std::string& AId) {
    std::string out;
    for (int i = 0; i < 100000; ++i)
      out += "<xdr:twoCellAnchor>" + AnchorMarker("from", i % 50, i / 50) +
             AnchorMarker("to", i % 50 + 1, i / 50 + 1) +
             "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"P\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>"
             "<a:blip r:embed=\"" +
             AId + "\"/></xdr:blipFill><xdr:spPr/></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
    return out;
  };
  const auto withParts = [](TPartList AParts, const TPartList& AMore) {
    AParts.insert(AParts.end(), AMore.begin(), AMore.end());
    return AParts;
  };
  // Past the size the model takes a part of: spaces between the anchors.
  const std::string huge =
      WsDrXml(PictureAnchor(1, 1, "rId1") + std::string(TXLSXReadDrawing::kMaxModelledBytes, ' '));
  struct TCase {
    const char* Name;
    TPartList Parts;
    const char* Warning;  // a fragment of the one warning, "" for none
    int32_t Anchors;      // of sheet A's model; -1: its part is kept as read
  };
  const TCase cases[] = {
      {"an r:embed without relationship",
       {{"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 1, "rId1") + PictureAnchor(1, 9, "rId7"))}},
       "Sheet \"A\": the picture rId7 of the drawing has no relationship; it is left out",
       1},
      {"a picture of 0 bytes",
       withParts(twoRelations, {{"xl/drawings/drawing1.xml", twoPictures}, {"xl/media/image2.png", ""}}),
       "Sheet \"A\": the picture rId2 of the drawing names the part \"xl/media/image2.png\", which holds no picture; "
       "it is left out",
       1},
      {"a picture that is none",
       withParts(twoRelations,
                 {{"xl/drawings/drawing1.xml", twoPictures}, {"xl/media/image2.png", "<html>not found</html>"}}),
       "Sheet \"A\": the picture rId2 of the drawing names the part \"xl/media/image2.png\", which holds no picture; "
       "it is left out",
       1},
      {"a picture part the package lacks",
       withParts(twoRelations, {{"xl/drawings/drawing1.xml", twoPictures}}),
       "Sheet \"A\": the picture rId2 of the drawing names the part \"xl/media/image2.png\", which cannot be read",
       1},
      {"100,000 anchors showing a part that is no picture",
       withParts(twoRelations, {{"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 1, "rId1") + many("rId2"))},
                                {"xl/media/image2.png", "<html>not found</html>"}}),
       "Sheet \"A\": the picture rId2 of the drawing names the part \"xl/media/image2.png\", which holds no picture; "
       "it is left out",
       1},
      {"100,000 anchors showing a part the package lacks",
       withParts(twoRelations, {{"xl/drawings/drawing1.xml", WsDrXml(many("rId2") + PictureAnchor(1, 1, "rId1"))}}),
       "Sheet \"A\": the picture rId2 of the drawing names the part \"xl/media/image2.png\", which cannot be read",
       1},
      {"a chart relationship that leads nowhere",
       {{"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 1, "rId1") + ChartAnchor(4, 1, "rId2"))},
        {"xl/drawings/_rels/drawing1.xml.rels",
         RelsXml({{"rId1", "image", "../media/image1.png"}, {"rId2", "chart", "../charts/chart7.xml"}})}},
       "Sheet \"A\": the drawing's relationship rId2 leads to the part \"xl/charts/chart7.xml\", which the package "
       "does not hold; it is left out",
       1},
      {"a hyperlink id without relationship",
       {{"xl/drawings/drawing1.xml",
         WsDrXml(PictureAnchor(1, 1, "rId1", "<a:hlinkClick r:id=\"rId8\"/>") + ChartAnchor(4, 1, "rId9"))}},
       "Sheet \"A\": the drawing names 2 relationship ids that lead to nothing the package holds; 1 of its objects "
       "are left out with them",
       1},
      {"a drawing part that is not well-formed",
       {{"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 1, "rId1")).substr(0, 400)}},
       "Sheet \"A\": the drawing part \"xl/drawings/drawing1.xml\" is no well-formed drawing",
       -1},
      {"a group nested 10,000 deep",
       {{"xl/drawings/drawing1.xml", WsDrXml(deep)}},
       "Sheet \"A\": the drawing part \"xl/drawings/drawing1.xml\" is no well-formed drawing (XML error: schema "
       "elements nested deeper than 1000); it is kept as read",
       -1},
      {"100,000 anchors", {{"xl/drawings/drawing1.xml", WsDrXml(many("rId1"))}}, "", 100000},
      {"a drawing part of 64 MB", {{"xl/drawings/drawing1.xml", huge}},
       "Sheet \"A\": the drawing part \"xl/drawings/drawing1.xml\" is too large to be read into the drawing model; "
       "it is kept as read",
       -1},
  };
  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_faults");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string package = DrawingPackage(c.Parts);
    TXlsxWriteBook book(true);
    ASSERT_NO_THROW(book.Read(package));
    const std::vector<std::string> reports = ReportsOf(book);
    if (*c.Warning) {
      ASSERT_EQ(reports.size(), 1u) << U8(book.Messages.Text());
      EXPECT_NE(reports[0].find(c.Warning), std::string::npos) << reports[0];
    } else {
      EXPECT_EQ(reports, std::vector<std::string>{});
    }
    EXPECT_EQ(book.Cells(0).GetFloat(0, 0), 7);
    EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 1);  // sheet B reads on
    // The good picture, once, whatever became of the faulty one.
    const TXc12GraphicImages& store = book.Manager.GrManager().Images();
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Items(0)->Bytes(), kDrawnPng);
    if (c.Anchors >= 0) {
      ASSERT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), c.Anchors);
    }
    const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
    const std::string written = ReadFileBytes(out);
    if (c.Anchors == -1) {
      EXPECT_EQ(ZipMember(written, "xl/drawings/drawing1.xml"), ZipMember(package, "xl/drawings/drawing1.xml"));
      continue;
    }
    EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
    // The written drawing holds every anchor kept; where the good picture
    // is all that is left of sheet A, it shows at its anchor, and no
    // picture written lacks its part.
    EXPECT_EQ(CountOf(ZipMember(written, "xl/drawings/drawing1.xml"), "<xdr:twoCellAnchor"), c.Anchors);
    if (c.Anchors == 1) {
      const std::string view = DrawingPartsView(out);
      EXPECT_NE(view.find("A\t0\ttwoCellAnchor\t1,9525,1,0\tembed\timage:"), std::string::npos) << view;
      EXPECT_EQ(CountOf(view, "\tembed\tnone\n"), 0) << view;
    }
  }
}

// An element the drawing model does not know would be lost on writing: a
// drawing that holds one is kept as read, whole, with a hint and no
// warning. Whatever else the model reports (an unknown attribute, a value
// that does not convert, even one whose text reads "Unknown Element") is a
// warning, and the drawing is read into the model: the kind of the report
// decides, not its text. Sheet B's drawing is read into the model in every
// case.
TEST(ReadWriteXLSXDrawing, ADrawingWithAnUnknownElementIsKeptAsRead) {
  const auto picture = [](const std::string& AFrom, const std::string& ATo) {
    std::string anchor = PictureAnchor(1, 1, "rId1");
    anchor.replace(anchor.find(AFrom), AFrom.size(), ATo);
    return WsDrXml(anchor);
  };
  struct TCase {
    const char* Name;
    std::string Drawing;
    const char* Hint;     // a fragment of the hint of a drawing kept as read; "" when it is read
    const char* Warning;  // a fragment of the one warning, "" for none
  };
  const TCase cases[] = {
      {"an unknown element of the anchor", picture("<xdr:clientData/>", "<xdr:unheardOf/><xdr:clientData/>"),
       "Sheet \"A\": the drawing part \"xl/drawings/drawing1.xml\" holds content the drawing model does not read "
       "(Row 0: Unknown Element xdr:unheardOf); it is kept as read",
       ""},
      {"an unknown element deep in a shape", picture("<a:avLst/>", "<a:avLst/><a:unheardOf><a:gd/></a:unheardOf>"),
       "(Row 0: Unknown Element a:unheardOf); it is kept as read", ""},
      {"an unknown attribute", picture("<xdr:pic>", "<xdr:pic unheardOf=\"1\">"), "",
       "Row 0: Unknown Attribute unheardOf"},
      {"a value whose text reads as an unknown element",
       picture("<xdr:row>1</xdr:row>", "<xdr:row>Unknown Element</xdr:row>"), "",
       "Bad Value xdr:row \"Unknown Element\""},
  };
  const std::filesystem::path dir = MakeTempDir("xlsx_drawing_unknown");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string package = DrawingPackage({{"xl/drawings/drawing1.xml", c.Drawing}});
    TXlsxWriteBook book(true);
    book.Errors.SetIgnoreXMLWarnings(false);  // the model's reports
    ASSERT_NO_THROW(book.Read(package));
    const std::vector<std::string> hints = ReportsOf(book, "H");
    const std::vector<std::string> warnings = ReportsOf(book);
    if (*c.Warning) {
      ASSERT_EQ(warnings.size(), 1u) << U8(book.Messages.Text());
      EXPECT_NE(warnings[0].find(c.Warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_EQ(warnings, std::vector<std::string>{});
    }
    EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 1);
    const std::string written = ReadFileBytes(book.SaveFile(dir / "out.xlsx"));
    const std::string drawing = ZipMember(written, "xl/drawings/drawing1.xml");
    if (*c.Hint) {
      ASSERT_EQ(hints.size(), 1u) << U8(book.Messages.Text());
      EXPECT_NE(hints[0].find(c.Hint), std::string::npos) << hints[0];
      EXPECT_EQ(drawing, c.Drawing);
    } else {
      EXPECT_EQ(hints, std::vector<std::string>{});
      EXPECT_EQ(DrawingOf(book, 0).TwoCellAnchors().Count(), 1);
      EXPECT_EQ(CountOf(drawing, "<xdr:twoCellAnchor"), 1);
      EXPECT_EQ(CountOf(drawing, "unheardOf"), 0);
    }
    EXPECT_EQ(PackageFaults(dir / "out.xlsx"), std::vector<std::string>{});
  }
}

// A drawing of sheet A with a picture (anchor 0) and the chart of
// ChartParts (anchor 1), AParts in place of those parts.
std::string ChartDrawingPackage(const TPartList& AParts = {}) {
  TPartList parts = ChartParts();
  parts.push_back({"xl/drawings/drawing1.xml", WsDrXml(PictureAnchor(1, 1, "rId1") + ChartAnchor(4, 1, "rId5"))});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels",
                   RelsXml({{"rId1", "image", "../media/image1.png"}, {"rId5", "chart", "../charts/chart1.xml"}})});
  return DrawingPackage(WithParts(std::move(parts), AParts));
}

// The chart a graphic frame shows is read into the chart model, which the
// frame owns; its user shapes into a drawing document of user shapes,
// which the chart owns; its style and colour parts, and the picture the
// user shapes show, are kept with the chart and its user shapes, not with
// the sheet. The write takes the chart and its user shapes from the models
// (a change made there is in the parts written) and relates the kept parts
// below the new chart and user-shapes parts under the ids they name them
// by.
TEST(ReadWriteXLSXDrawing, AChartIsReadIntoTheModelAndWrittenFromIt) {
  // The chart's area shows a picture of its own too.
  TPartList parts = ChartParts();
  std::string& rels = parts[1].second;
  rels.insert(rels.find("</Relationships>"),
              "<Relationship Id=\"rId4\" Type=\"" + kRelTypes + "image\" Target=\"../media/image5.png\"/>");
  std::string& chartXml = parts[0].second;
  chartXml.insert(chartXml.find("<c:userShapes"),
                  "<c:spPr><a:blipFill xmlns:a=\"" + kDrawingDmlNs +
                      "\"><a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></c:spPr>");
  parts.push_back({"xl/media/image5.png", kDrawnPng + " five"});
  const std::string package = ChartDrawingPackage(parts);
  TXlsxWriteBook book(true);
  book.Read(package);
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 0);
  TXPGDocXLSXChart* chart = chartml::GraphicChart(FrameData(drawing, 1));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chartml::GraphicChart(*drawing.AnchorObjects(1)->GraphicFrame()), chart);
  const TXLSSavedFileDataList& related = chart->RelatedParts();
  ASSERT_EQ(related.Count(), 3);
  EXPECT_EQ(related[2]->Type_(), kOPCRelImage);
  EXPECT_EQ(related[0]->Id(), u"rId1");
  EXPECT_EQ(related[0]->Type_(), kOPCRelChartStyle);
  EXPECT_EQ(related[1]->Type_(), kOPCRelChartColorStyle);
  drawingml::TXPGDocXLSXDrawing* shapes = chart->Drawing();
  ASSERT_NE(shapes, nullptr);
  ASSERT_EQ(shapes->RelSizeAnchors().Count(), 1);
  const drawingml::TCT_Picture* pic = shapes->RelSizeAnchors()[0]->Objects()->Pic();
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->BlipFill()->Blip()->R_Embed(), u"rId1");
  EXPECT_EQ(pic->GetImage(), nullptr);  // kept with the user shapes, not in the store
  ASSERT_EQ(shapes->RelatedParts().Count(), 1);  // the user shapes' picture
  EXPECT_EQ(shapes->RelatedParts()[0]->Id(), u"rId1");
  EXPECT_EQ(book.Manager.FileData().SavedSheet(u"rId1")->DrawingData().FindByType(kOPCRelChart), nullptr);
  chart->ChartSpace()->Create_Style()->SetVal(42);
  shapes->RelSizeAnchors()[0]->From()->SetX(0.25);

  const std::filesystem::path dir = MakeTempDir("xlsx_chart_model");
  WriteFileBytes(dir / "in.xlsx", package);
  const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  const std::string written = ReadFileBytes(out);
  const std::string part = ZipMember(written, "xl/charts/chart1.xml");
  EXPECT_NE(part.find("<c:style val=\"42\""), std::string::npos) << part;
  EXPECT_NE(part.find("<c:userShapes r:id=\"rId3\""), std::string::npos) << part;
  EXPECT_NE(part.find("r:embed=\"rId4\""), std::string::npos) << part;
  const std::string before = OracleView("xlsx_chart_parts.py", dir / "in.xlsx");
  EXPECT_EQ(CountOf(before, "rId4=image:"), 1) << before;
  EXPECT_EQ(CountOf(before, "rId1=chartStyle:"), 1) << before;
  EXPECT_EQ(CountOf(before, "rId3=chartUserShapes:"), 1) << before;
  EXPECT_EQ(OracleView("xlsx_chart_parts.py", out), before);
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
  EXPECT_EQ(ZipMember(written, "xl/charts/style1.xml"), ZipMember(package, "xl/charts/style1.xml"));
  EXPECT_EQ(ZipMember(written, "xl/charts/colors1.xml"), ZipMember(package, "xl/charts/colors1.xml"));
  // The user shapes part is the model's: the change, the picture under its
  // id, and the corners the schema requires.
  std::string user;
  for (const auto& [name, bytes] : ZipParts(written))
    if (name.starts_with("xl/drawings/drawing") && bytes.find("<c:userShapes ") != std::string::npos) user = bytes;
  std::erase(user, '\r');  // the writer's line ends between elements
  EXPECT_NE(user.find("<cdr:from><cdr:x>0.25</cdr:x><cdr:y>0</cdr:y></cdr:from>"), std::string::npos) << user;
  EXPECT_NE(user.find("r:embed=\"rId1\""), std::string::npos) << user;
}

// A drawn object copied (the model's copy of an element) holds a chart of
// its own, with copies of the chart's parts: a change to the source's chart
// is not in the copy's, and the write gives each its own chart part with
// its own style, colour and user-shapes parts.
TEST(ReadWriteXLSXDrawing, ACopiedChartFrameHoldsAChartOfItsOwn) {
  const std::string package = ChartDrawingPackage();
  TXlsxWriteBook book(true);
  book.Read(package);
  drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 0);
  drawing.TwoCellAnchors().Add(10, 1, 15, 11);
  drawing.AnchorObjects(2)->Assign(*drawing.AnchorObjects(1));
  TXPGDocXLSXChart* source = chartml::GraphicChart(FrameData(drawing, 1));
  TXPGDocXLSXChart* copy = chartml::GraphicChart(FrameData(drawing, 2));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->RelatedParts().Count(), 2);
  ASSERT_NE(copy->Drawing(), nullptr);
  EXPECT_NE(copy->Drawing(), source->Drawing());
  EXPECT_EQ(copy->Drawing()->RelatedParts().Count(), 1);
  source->ChartSpace()->Create_Style()->SetVal(7);
  EXPECT_EQ(copy->ChartSpace()->Style(), nullptr);
  source->Drawing()->RelSizeAnchors().Delete(0);
  EXPECT_EQ(copy->Drawing()->RelSizeAnchors().Count(), 1);

  const std::filesystem::path dir = MakeTempDir("xlsx_chart_copy");
  WriteFileBytes(dir / "in.xlsx", package);
  const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  const std::string written = ReadFileBytes(out);
  const std::vector<std::string> charts = SplitLines(OracleView("xlsx_chart_parts.py", out));
  ASSERT_EQ(charts.size(), 2u);
  const std::vector<std::string> first = SplitTabs(charts[0]), second = SplitTabs(charts[1]);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  EXPECT_NE(first[2], second[2]);  // two chart parts
  EXPECT_EQ(first[3], second[3]);  // with the same kept parts
  EXPECT_EQ(first[3], SplitTabs(OracleView("xlsx_chart_parts.py", dir / "in.xlsx"))[3]);
  EXPECT_NE(ZipMember(written, first[2]).find("<c:style val=\"7\""), std::string::npos);
  EXPECT_EQ(ZipMember(written, second[2]).find("<c:style "), std::string::npos);
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
}

// A chart part the model cannot hold stays kept as read, with a warning
// naming the sheet; a chart relationship to a missing part takes its frame
// out; user shapes that are no XML, or an id of the chart that leads
// nowhere, go with the element that names them; an element the model does
// not know is reported and kept. The rest of the workbook is read: the
// cells, the picture, sheet B's drawing, and a package written whole.
TEST(ReadWriteXLSXDrawing, FaultyChartsAreReportedAndTheRestIsRead) {
  const std::string space = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                            "xmlns:r=\"" + kRelNs + "\">";
  const std::string chart = "<c:chart><c:plotArea><c:layout/></c:plotArea></c:chart>";
  enum TOutcome { Modelled, KeptAsRead, LeftOut };
  struct TCase {
    const char* Name;
    TPartList Parts;
    const char* Warning;  // a fragment of the one warning
    TOutcome Outcome;
    const char* Written;  // a fragment the chart written holds ("" for none); "!x": does not hold x
  };
  const TCase cases[] = {
      {"a chart part that is not XML",
       {{"xl/charts/chart1.xml", kHead + space + "<c:chart><c:plotArea"}},
       "Sheet \"A\": the chart part \"xl/charts/chart1.xml\" is no well-formed chart (",
       KeptAsRead, ""},
      {"a chart part whose document element is no c:chartSpace",
       {{"xl/charts/chart1.xml", kHead + "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/"
                                         "chart\"/>"}},
       "Sheet \"A\": the chart part \"xl/charts/chart1.xml\" holds no c:chartSpace; it is kept as read",
       KeptAsRead, ""},
      {"a chart part over the size bound",
       {{"xl/charts/chart1.xml",
         kHead + space + chart + std::string(TXLSXReadDrawing::kMaxChartBytes, ' ') + "</c:chartSpace>"}},
       "Sheet \"A\": the chart part \"xl/charts/chart1.xml\" is too large to be read into the chart model; it is "
       "kept as read",
       KeptAsRead, ""},
      {"a chart relationship to a missing part",
       {{"xl/charts/chart1.xml", "-"}},
       "Sheet \"A\": the drawing's relationship rId5 leads to the part \"xl/charts/chart1.xml\", which the package "
       "does not hold; it is left out",
       LeftOut, ""},
      {"user shapes that are not XML",
       {{"xl/drawings/drawing9.xml", kHead + "<c:userShapes xmlns:c=\"x\"><cdr:relSizeAnchor"}},
       "Sheet \"A\": the user shapes \"../drawings/drawing9.xml\" of the chart part \"xl/charts/chart1.xml\" are no "
       "well-formed XML; they are left out",
       Modelled, "!userShapes"},
      {"an id of the chart without its relationship",
       {{"xl/charts/chart1.xml", kHead + space + chart + "<c:userShapes r:id=\"rId9\"/></c:chartSpace>"}},
       "Sheet \"A\": the chart part \"xl/charts/chart1.xml\" names the relationship id \"rId9\", which leads to no "
       "part; its c:userShapes is left out",
       Modelled, "!userShapes"},
      {"a picture fill whose picture has no relationship",
       {{"xl/charts/chart1.xml", kHead + space + chart + "<c:spPr><a:blipFill xmlns:a=\"" + kDrawingDmlNs +
                                     "\"><a:blip r:embed=\"rId8\"/></a:blipFill></c:spPr><c:userShapes "
                                     "r:id=\"rId3\"/></c:chartSpace>"}},
       "Sheet \"A\": the chart part \"xl/charts/chart1.xml\" names the relationship id \"rId8\", which leads to no "
       "part; its picture is left out",
       Modelled, "!rId8"},
      {"an element the chart model does not know",
       {{"xl/charts/chart1.xml", kHead + space +
                                     "<c:chart><c:plotArea><c:layout/><c:unheardOf/></c:plotArea></c:chart>"
                                     "<c:userShapes r:id=\"rId3\"/></c:chartSpace>"}},
       "Unknown Element c:unheardOf", Modelled, "<c:unheardOf/>"},
  };
  const std::filesystem::path dir = MakeTempDir("xlsx_chart_faults");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string package = ChartDrawingPackage(c.Parts);
    TXlsxWriteBook book(true);
    book.Errors.SetIgnoreXMLWarnings(false);  // the model's reports
    ASSERT_NO_THROW(book.Read(package));
    // One warning, beside what the chart model reports of the XML it read.
    std::string reports;
    int32_t warnings = 0;
    for (const std::string& report : ReportsOf(book)) {
      reports += report + "\n";
      if (!report.starts_with("W2001: XML read error")) ++warnings;
    }
    EXPECT_NE(reports.find(c.Warning), std::string::npos) << reports;
    EXPECT_LE(warnings, 1) << reports;
    EXPECT_EQ(book.Cells(0).GetFloat(0, 0), 7);
    EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 1);  // sheet B reads on
    drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 0);
    ASSERT_EQ(drawing.TwoCellAnchors().Count(), c.Outcome == LeftOut ? 1 : 2);
    EXPECT_NE(drawing.AnchorObjects(0)->Pic(), nullptr);
    if (c.Outcome != LeftOut) {
      EXPECT_EQ(chartml::GraphicChart(FrameData(drawing, 1)) != nullptr, c.Outcome == Modelled);
    }
    book.Messages.Clear();
    const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
    EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
    const std::string written = ReadFileBytes(out);
    if (c.Outcome == KeptAsRead) {
      EXPECT_EQ(ZipMember(written, "xl/charts/chart1.xml"), ZipMember(package, "xl/charts/chart1.xml"));
      continue;
    }
    EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
    const std::string view = OracleView("xlsx_chart_parts.py", out);
    EXPECT_EQ(CountOf(view, "\n"), c.Outcome == LeftOut ? 0 : 1) << view;
    if (c.Outcome == LeftOut) continue;
    EXPECT_TRUE(view.ends_with("\t-\n")) << view;  // no id without its relationship
    const std::string part = ZipMember(written, "xl/charts/chart1.xml");
    if (c.Written[0] == '!') {
      EXPECT_EQ(part.find(c.Written + 1), std::string::npos) << part;
    } else if (c.Written[0]) {
      EXPECT_NE(part.find(c.Written), std::string::npos) << part;
    }
  }
}

// User shapes the drawing model cannot hold whole (an element it does not
// know, a document element of a sheet drawing) stay kept as read with the
// chart, with a hint and no warning, and are written back byte for byte;
// an id of the user shapes that leads nowhere goes with a warning, and the
// user shapes are read into the model. The chart is read into its model in
// every case, and the package written has no id without its relationship.
TEST(ReadWriteXLSXDrawing, UserShapesTheModelCannotHoldAreKeptAsRead) {
  const std::string head = kHead + "<c:userShapes xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                                    "xmlns:r=\"" + kRelNs + "\"><cdr:relSizeAnchor xmlns:cdr=\"http://schemas.openxml"
                                    "formats.org/drawingml/2006/chartDrawing\">";
  const std::string picture = "<cdr:pic><cdr:blipFill><a:blip xmlns:a=\"" + kDrawingDmlNs +
                              "\" r:embed=\"rId1\"/></cdr:blipFill></cdr:pic>";
  const std::string tail = "</cdr:relSizeAnchor></c:userShapes>";
  struct TCase {
    const char* Name;
    std::string Shapes;
    const char* Hint;     // a fragment of the hint of user shapes kept as read; "" when they are read
    const char* Warning;  // a fragment of the one warning, "" for none
  };
  const TCase cases[] = {
      {"an element the model does not know", head + "<cdr:unheardOf/>" + picture + tail,
       "Sheet \"A\": the user shapes \"xl/drawings/drawing9.xml\" of the chart part \"xl/charts/chart1.xml\" hold "
       "content the drawing model does not read (Row 0: Unknown Element cdr:unheardOf); they are kept as read",
       ""},
      {"a sheet drawing's document element",
       kHead + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>",
       "hold no c:userShapes; they are kept as read", ""},
      {"a picture without its relationship", head + std::string(picture).replace(picture.find("rId1"), 4, "rId7") + tail,
       "",
       "Sheet \"A\": the user shapes \"xl/drawings/drawing9.xml\" name 1 relationship ids that lead to nothing the "
       "package holds; 0 of their objects are left out with them"},
  };
  const std::filesystem::path dir = MakeTempDir("xlsx_user_shapes_kept");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string package = ChartDrawingPackage({{"xl/drawings/drawing9.xml", c.Shapes}});
    TXlsxWriteBook book(true);
    ASSERT_NO_THROW(book.Read(package));
    const std::vector<std::string> hints = ReportsOf(book, "H");
    const std::vector<std::string> warnings = ReportsOf(book);
    TXPGDocXLSXChart* chart = chartml::GraphicChart(FrameData(DrawingOf(book, 0), 1));
    ASSERT_NE(chart, nullptr);
    const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
    const std::string written = ReadFileBytes(out);
    EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
    const std::string view = OracleView("xlsx_chart_parts.py", out);
    EXPECT_TRUE(view.ends_with("\t-\n")) << view;  // no id without its relationship
    const std::vector<std::string> shapes = SplitLines(OracleView("xlsx_chart_parts.py", "--user-shapes", out));
    ASSERT_EQ(shapes.size(), 1u);
    const std::string part = ZipMember(written, SplitTabs(shapes[0]).back());
    if (*c.Hint) {
      ASSERT_EQ(hints.size(), 1u) << U8(book.Messages.Text());
      EXPECT_NE(hints[0].find(c.Hint), std::string::npos) << hints[0];
      EXPECT_EQ(warnings, std::vector<std::string>{});
      EXPECT_EQ(chart->Drawing(), nullptr);
      EXPECT_NE(chart->RelatedParts().FindByType(kOPCRelChartUserShapes), nullptr);
      EXPECT_EQ(part, c.Shapes);
    } else {
      EXPECT_EQ(hints, std::vector<std::string>{});
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find(c.Warning), std::string::npos) << warnings[0];
      ASSERT_NE(chart->Drawing(), nullptr);
      EXPECT_EQ(chart->RelatedParts().FindByType(kOPCRelChartUserShapes), nullptr);
      EXPECT_EQ(part.find("r:embed"), std::string::npos) << part;
      EXPECT_NE(part.find("<cdr:pic>"), std::string::npos) << part;
    }
  }
}

// A program draws over a chart that had no user shapes: a text box of the
// chart's new user shapes goes into a user-shapes part of its own, which
// the chart part names, and LibreOffice shows it over the chart.
TEST(ReadWriteXLSXDrawing, AProgramDrawsOverAChart) {
  int64_t points = 6;
  TXlsxWriteBook book(true);
  book.Read(OneChartPackage(CachedPointsChart("c:", "6", 0, points, 1 << 20)));
  TXPGDocXLSXChart* chart =
      chartml::GraphicChart(*DrawingOf(book, 0).AnchorObjects(0)->GraphicFrame());
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(chart->Drawing(), nullptr);
  drawingml::TCT_RelSizeAnchor* anchor = chart->Create_Drawing().RelSizeAnchors().Add();
  anchor->AddTextBox(u"Drawn by a program");
  anchor->From()->SetX(0.1);
  anchor->To_()->SetX(0.6);
  const std::filesystem::path dir = MakeTempDir("xlsx_user_shapes_new");
  const std::filesystem::path out = book.SaveFile(dir / "drawn.xlsx");
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
  const std::string view = OracleView("xlsx_chart_parts.py", out);
  EXPECT_EQ(CountOf(view, "=chartUserShapes:"), 1) << view;
  EXPECT_TRUE(view.ends_with("\t-\n")) << view;  // c:userShapes names the relationship
  const std::vector<std::string> shapes = SplitLines(OracleView("xlsx_chart_parts.py", "--user-shapes", out));
  ASSERT_EQ(shapes.size(), 1u);
  const TCommandResult valid = RunOracle("chart_schema_validate.py", {ZipMemberToFile(out, SplitTabs(shapes[0])[1], dir)});
  EXPECT_EQ(valid.ExitCode, 0) << valid.Output;
  if (!OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed")) return;
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "ods", dir / "ods", 300));
  const std::string facts = OracleView("lo_chart_facts.py", "--shapes", dir / "ods" / "drawn.ods");
  EXPECT_NE(facts.find("custom-shape TextBox "), std::string::npos) << facts;
  EXPECT_NE(facts.find("\"Drawn by a program\""), std::string::npos) << facts;
}

// A series of a million cached points. As charts write it (36 MB) the
// part is over the bound of what the chart model reads: it is kept as read,
// byte for byte. With the chart namespace as the default one, the most
// points the bound lets in (over half a million) are read into the model
// and each written back. A point count of 2^31-1 and indexes near
// 4,000,000,000 are values kept with the three points there are, not
// sizes. Each time the rest of the workbook is read and the package is
// written whole.
TEST(ReadWriteXLSXDrawing, ChartsOfAMillionCachedPointsOrOfHugeCounts) {
  constexpr int64_t kBound = TXLSXReadDrawing::kMaxChartBytes;
  struct TCase {
    const char* Name;
    const char* Prefix;
    const char* Count;
    uint64_t First;
    int64_t Points;
    bool Modelled;
  };
  const TCase cases[] = {
      {"a million points", "c:", "1000000", 0, 1000000, false},
      {"as many points as the bound lets in", "", "1000000", 0, 1000000, true},
      {"a count of 2^31-1 and indexes near 4,000,000,000", "c:", "2147483647", 3999999998, 3, true},
  };
  const std::filesystem::path dir = MakeTempDir("xlsx_chart_points");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t points = c.Points;
    const bool upToTheBound = c.Modelled && c.Points == 1000000;
    const std::string chart = CachedPointsChart(c.Prefix, c.Count, c.First, points,
                                                upToTheBound ? kBound : std::numeric_limits<int64_t>::max());
    ASSERT_EQ(chart.size() > static_cast<size_t>(kBound), !c.Modelled);
    if (upToTheBound)
      EXPECT_GT(points, 500000);
    else
      ASSERT_EQ(points, c.Points);
    const std::string package = ChartDrawingPackage({{"xl/charts/chart1.xml", chart}});
    TXlsxWriteBook book(true);
    book.Errors.SetIgnoreXMLWarnings(false);
    ASSERT_NO_THROW(book.Read(package));
    const std::vector<std::string> reports = ReportsOf(book);
    if (c.Modelled) {
      EXPECT_EQ(reports, std::vector<std::string>{});
    } else {
      EXPECT_EQ(reports, std::vector<std::string>{"W2007: Sheet \"A\": the chart part \"xl/charts/chart1.xml\" is too "
                                                  "large to be read into the chart model; it is kept as read"});
    }
    EXPECT_EQ(book.Cells(0).GetFloat(0, 0), 7);
    EXPECT_EQ(DrawingOf(book, 1).TwoCellAnchors().Count(), 1);
    drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 0);
    ASSERT_EQ(drawing.TwoCellAnchors().Count(), 2);
    EXPECT_NE(drawing.AnchorObjects(0)->Pic(), nullptr);
    ASSERT_EQ(chartml::GraphicChart(FrameData(drawing, 1)) != nullptr, c.Modelled);

    book.Messages.Clear();
    const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
    EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
    // The package checker's parse of a part of many megabytes would take
    // most of the test's time: the packages of few points show the package
    // sound (the rest of it does not change with the points), the chart
    // parts are checked below.
    if (c.Points < 1000) {
      EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
    }
    const std::string written = ReadFileBytes(out);
    std::string part = ZipMember(written, "xl/charts/chart1.xml");
    if (!c.Modelled) {
      EXPECT_TRUE(part == chart);
      continue;
    }
    std::erase(part, '\r');  // the writer's line ends
    // Every point, in its order, with its index and value.
    EXPECT_EQ(CountOf(part, "<c:pt "), points);
    EXPECT_NE(part.find("<c:ptCount val=\"" + std::string(c.Count) + "\""), std::string::npos);
    const size_t last = part.rfind("<c:pt ");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(part.find("<c:pt idx=\"" + std::to_string(c.First + static_cast<uint64_t>(points - 1)) + "\""), last);
    EXPECT_EQ(part.find("<c:v>" + std::to_string((points - 1) % 10) + "</c:v></c:pt></c:numCache>", last),
              part.find('>', last) + 1);
  }
}

// A drawing of 150 pictures whose offsets are no numbers, and a chart of a
// quarter of a million points whose indexes are no numbers: each bad value
// is reported apart, the first hundred of the load listed, the rest only
// counted (listed one by one, they took more memory than the chart). The
// pictures and the points are read and written, each with the value the
// schema gives one that has none.
TEST(ReadWriteXLSXDrawing, ManyBadValuesListTheFirstHundred) {
  constexpr int kPictures = 150;
  std::string anchors;
  for (int i = 0; i < kPictures; ++i) {
    std::string anchor = PictureAnchor(0, i, "rId1");
    const std::string offset = "<a:off x=\"0\"";
    anchor.replace(anchor.find(offset), offset.size(), "<a:off x=\"x" + std::to_string(i) + "\"");
    anchors += anchor;
  }
  int64_t points = 1000000;
  const std::string numbered = CachedPointsChart("", "1000000", 0, points, TXLSXReadDrawing::kMaxChartBytes / 2);
  std::string chart;
  size_t from = 0;
  for (size_t at = numbered.find("<pt idx=\""); at != std::string::npos; at = numbered.find("<pt idx=\"", at + 1)) {
    chart.append(numbered, from, at + 9 - from).push_back('x');
    from = at + 9;
  }
  chart.append(numbered, from);
  ASSERT_GT(points, 250000);
  TXlsxWriteBook book(true);
  book.Errors.SetIgnoreXMLWarnings(false);
  book.Read(ChartDrawingPackage({{"xl/charts/chart1.xml", chart},
                                 {"xl/drawings/drawing1.xml", WsDrXml(anchors + ChartAnchor(4, 1, "rId5"))}}));
  const std::vector<std::string> reports = ReportsOf(book);
  ASSERT_EQ(reports.size(), 101u);
  EXPECT_EQ(reports[0], "W2001: XML read error: \"Row 0: Bad Value x \"x0\"\"");
  EXPECT_EQ(reports[99], "W2001: XML read error: \"Row 0: Bad Value x \"x99\"\"");
  EXPECT_EQ(reports[100], "W2001: XML read error: \"XLSX read: further " + std::to_string(kPictures - 100 + points) +
                              " warnings of this kind were not listed\"");
  drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 0);
  ASSERT_EQ(drawing.Anchors().Count(), kPictures + 1);
  ASSERT_NE(chartml::GraphicChart(FrameData(drawing, kPictures)), nullptr);
  book.Messages.Clear();
  const std::string written = book.SaveBytes();
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  EXPECT_EQ(CountOf(ZipMember(written, "xl/drawings/drawing1.xml"), "<a:off x=\"0\""), kPictures + 1);
  EXPECT_EQ(CountOf(ZipMember(written, "xl/charts/chart1.xml"), "<c:pt idx=\"0\""), points);
}

// A chart sheet's chart (in the graphic frame of its drawing) is read into
// the chart model as a worksheet's is, and openpyxl reads the copy's chart
// as the original's.
TEST(ReadWriteXLSXDrawing, AChartSheetReadsItsChartIntoTheModel) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("xlsx_chart_sheet");
  const std::filesystem::path in = dir / "in.xlsx";
  const TCommandResult made = RunOracle("make_chart_sheet.py", {in.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXlsxWriteBook book(true);
  book.Read(ReadFileBytes(in));
  EXPECT_EQ(ReportsOf(book), std::vector<std::string>{});
  ASSERT_EQ(U8(book.Sheet(1).Name()), "Chart");
  drawingml::TXPGDocXLSXDrawing& drawing = DrawingOf(book, 1);
  ASSERT_EQ(drawing.Anchors().Count(), 1);
  ASSERT_NE(drawing.AnchorObjects(0)->GraphicFrame(), nullptr);
  EXPECT_NE(chartml::GraphicChart(*drawing.AnchorObjects(0)->GraphicFrame()), nullptr);
  const std::filesystem::path out = book.SaveFile(dir / "out.xlsx");
  const std::string before = OracleView("openpyxl_charts.py", in);
  EXPECT_EQ(CountOf(before, "\tbarChart\t"), 1) << before;
  EXPECT_EQ(OracleView("openpyxl_charts.py", out), before);
  EXPECT_EQ(OracleView("xlsx_chart_parts.py", out), OracleView("xlsx_chart_parts.py", in));
  EXPECT_EQ(PackageFaults(out), std::vector<std::string>{});
}

}  // namespace
}  // namespace xls::test
