// Parts carried through unread (drawings, images, pivot tables and their
// caches), read from a small package and written again: a part that two
// parts relate to is stored once, a part one part relates to under two ids
// keeps both relationships, a kept image keeps the content type its
// extension had, and the workbook still names the pivot caches its pivot
// tables use.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

std::string Drawing() {
  return kHead +
         "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
         kRelNs + "\"><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9525\" cy=\"9525\"/><xdr:pic>"
                  "<xdr:blipFill><a:blip r:embed=\"rId1\"/></xdr:blipFill></xdr:pic><xdr:clientData/>"
                  "</xdr:absoluteAnchor></xdr:wsDr>";
}

// Two sheets whose drawings show the same JPEG (extension "jpg", typed by a
// default only), and a pivot table on the second sheet whose cache (id 3)
// hangs from the workbook under rId9 and from the pivot table.
std::string SharedPartsPackage() {
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"JPG\" ContentType=\"image/jpeg\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/drawings/drawing1.xml", "drawing+xml") +
                       OverrideXml("/xl/drawings/drawing2.xml", "drawing+xml") +
                       OverrideXml("/xl/pivotTables/pivotTable1.xml", "spreadsheetml.pivotTable+xml") +
                       OverrideXml("/xl/pivotCache/pivotCacheDefinition1.xml",
                                   "spreadsheetml.pivotCacheDefinition+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml",
       WorkbookXml({"A", "B"}, "<pivotCaches><pivotCache cacheId=\"3\" r:id=\"rId9\"/></pivotCaches>")},
      {"xl/_rels/workbook.xml.rels",
       RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                {"rId2", "worksheet", "worksheets/sheet2.xml"},
                {"rId9", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/worksheets/sheet1.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                       "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                       "<drawing r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", RelsXml({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
      {"xl/worksheets/sheet2.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                       "\"><sheetData/><drawing r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet2.xml.rels",
       RelsXml({{"rId1", "drawing", "../drawings/drawing2.xml"},
                {"rId2", "pivotTable", "../pivotTables/pivotTable1.xml"}})},
      {"xl/drawings/drawing1.xml", Drawing()},
      {"xl/drawings/_rels/drawing1.xml.rels", RelsXml({{"rId1", "image", "../media/image1.jpg"}})},
      {"xl/drawings/drawing2.xml", Drawing()},
      {"xl/drawings/_rels/drawing2.xml.rels", RelsXml({{"rId1", "image", "../media/image1.jpg"}})},
      {"xl/media/image1.jpg", std::string("\xFF\xD8\xFF\xE0 not really a picture", 26)},
      {"xl/pivotTables/pivotTable1.xml", kHead + "<pivotTableDefinition xmlns=\"" + kMainNs +
                                             "\" name=\"P\" cacheId=\"3\" dataCaption=\"Values\">"
                                             "<location ref=\"A3:B5\" firstHeaderRow=\"1\" firstDataRow=\"1\" "
                                             "firstDataCol=\"1\"/></pivotTableDefinition>"},
      {"xl/pivotTables/_rels/pivotTable1.xml.rels",
       RelsXml({{"rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml"}})},
      {"xl/pivotCache/pivotCacheDefinition1.xml",
       kHead + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" recordCount=\"0\"><cacheSource type=\"worksheet\">"
                                                            "<worksheetSource ref=\"A1:A2\" sheet=\"A\"/></cacheSource>"
                                                            "<cacheFields count=\"0\"/></pivotCacheDefinition>"},
  });
}

// Sheet 1 has a note, whose VML part the writer makes anew as
// xl/drawings/vmlDrawing1.vml; sheet 2 has a header picture whose VML part,
// kept unread, was called xl/drawings/vmlDrawing1.vml in the package read.
std::string CollidingNamesPackage() {
  const std::string vmlNs = "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"vml\" ContentType=\"" + kTypes + "vmlDrawing\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/comments1.xml", "spreadsheetml.comments+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A", "B"})},
      {"xl/_rels/workbook.xml.rels",
       RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId2", "worksheet", "worksheets/sheet2.xml"}})},
      {"xl/worksheets/sheet1.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                       "\"><sheetData/><legacyDrawing r:id=\"rId2\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       RelsXml({{"rId1", "comments", "../comments1.xml"}, {"rId2", "vmlDrawing", "../drawings/vmlDrawing2.vml"}})},
      {"xl/comments1.xml", kHead + "<comments xmlns=\"" + kMainNs +
                               "\"><authors><author>Me</author></authors><commentList><comment ref=\"A1\" "
                               "authorId=\"0\"><text><t>Note</t></text></comment></commentList></comments>"},
      {"xl/drawings/vmlDrawing2.vml", "<xml " + vmlNs +
                                          "><v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><x:ClientData "
                                          "ObjectType=\"Note\"><x:Row>0</x:Row><x:Column>0</x:Column></x:ClientData>"
                                          "</v:shape></xml>"},
      {"xl/worksheets/sheet2.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                       "\"><sheetData/><legacyDrawingHF r:id=\"rId1\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet2.xml.rels", RelsXml({{"rId1", "vmlDrawing", "../drawings/vmlDrawing1.vml"}})},
      {"xl/drawings/vmlDrawing1.vml", "<xml " + vmlNs + "><v:shape id=\"LH\"/></xml>"},
  });
}

// One picture that three parts kept unread each name under two ids: the
// drawing of a worksheet, the worksheet's VML drawing (a picture shape and
// a button filled with it) and the drawing of a dialog sheet.
std::string TwoIdsPackage() {
  const std::string twoPictures =
      kHead +
      "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
      kRelNs + "\">" + [] {
        std::string anchors;
        for (const char* id : {"rId1", "rId2"})
          anchors += std::string("<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"9525\" cy=\"9525\"/>"
                                 "<xdr:pic><xdr:blipFill><a:blip r:embed=\"") +
                     id + "\"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:absoluteAnchor>";
        return anchors;
      }() + "</xdr:wsDr>";
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
      "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\"><v:imagedata o:relid=\"rId7\" o:title=\"\"/>"
      "<x:ClientData ObjectType=\"Pict\"><x:Anchor>2, 0, 2, 0, 4, 0, 6, 0</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1027\" type=\"#_x0000_t201\"><v:fill o:relid=\"rId8\" type=\"frame\"/>"
      "<x:ClientData ObjectType=\"Button\"><x:Anchor>5, 0, 2, 0, 7, 0, 6, 0</x:Anchor></x:ClientData></v:shape></xml>";
  const std::vector<std::vector<std::string>> twoImages = {{"rId1", "image", "../media/image1.png"},
                                                           {"rId2", "image", "../media/image1.png"}};
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                       "<Default Extension=\"vml\" ContentType=\"" + kTypes + "vmlDrawing\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/dialogsheets/sheet1.xml", "spreadsheetml.dialogsheet+xml") +
                       OverrideXml("/xl/drawings/drawing1.xml", "drawing+xml") +
                       OverrideXml("/xl/drawings/drawing2.xml", "drawing+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A", "D"})},
      {"xl/_rels/workbook.xml.rels",
       RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId2", "dialogsheet", "dialogsheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                       "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                       "<drawing r:id=\"rId1\"/><legacyDrawing r:id=\"rId2\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", RelsXml({{"rId1", "drawing", "../drawings/drawing1.xml"},
                                                       {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"}})},
      {"xl/drawings/drawing1.xml", twoPictures},
      {"xl/drawings/_rels/drawing1.xml.rels", RelsXml(twoImages)},
      {"xl/drawings/vmlDrawing1.vml", vml},
      {"xl/drawings/_rels/vmlDrawing1.vml.rels",
       RelsXml({{"rId7", "image", "../media/image1.png"}, {"rId8", "image", "../media/image1.png"}})},
      {"xl/dialogsheets/sheet1.xml", kHead + "<dialogsheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                         "\"><drawing r:id=\"rId1\"/></dialogsheet>"},
      {"xl/dialogsheets/_rels/sheet1.xml.rels", RelsXml({{"rId1", "drawing", "../drawings/drawing2.xml"}})},
      {"xl/drawings/drawing2.xml", twoPictures},
      {"xl/drawings/_rels/drawing2.xml.rels", RelsXml(twoImages)},
      {"xl/media/image1.png", std::string("\x89PNG\r\n\x1A\n not really a picture", 29)},
  });
}

TEST(WriteXLSXKeptParts, APartNamedUnderTwoIdsKeepsBoth) {
  const std::string bytes = TXlsxWriteBook().ReadAndWrite(TwoIdsPackage());
  const std::vector<std::string> names = ZipNames(bytes);
  EXPECT_EQ(std::count(names.begin(), names.end(), "xl/media/image1.png"), 1);
  // Every id a part names (r:embed, o:relid) leads to a relationship of it,
  // and every relationship to a member.
  const std::filesystem::path file = MakeTempDir("write_two_ids") / "two_ids.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

// LibreOffice writes a sheet that shows one picture twice so: the picture
// once, the drawing relating to it under one id per picture.
TEST(WriteXLSXKeptParts, LibreOfficeShowsBothPicturesOfTheRewrite) {
  const std::filesystem::path fixture = SourceDir() / "tests/fixtures/drawings/shared_picture.xlsx";
  const std::filesystem::path dir = MakeTempDir("write_shared_picture");
  const std::filesystem::path file = dir / "rewritten.xlsx";
  WriteFileBytes(file, TXlsxWriteBook().ReadAndWrite(ReadFileBytes(fixture)));
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});

  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({fixture.string(), file.string()}, "ods", dir / "lo"));
  // The images of its conversions that hold a picture of the document.
  const auto pictures = [&](const char* AOds) {
    const std::string content = ZipMember(ReadFileBytes(dir / "lo" / AOds), "content.xml");
    const std::regex image("<draw:image [^>]*xlink:href=\"Pictures/");
    return std::distance(std::sregex_iterator(content.begin(), content.end(), image), std::sregex_iterator());
  };
  EXPECT_EQ(pictures("shared_picture.ods"), 2);
  EXPECT_EQ(pictures("rewritten.ods"), 2);
}

TEST(WriteXLSXKeptParts, SharedPartsAreStoredOnceAndCachesStayNamed) {
  const std::string bytes = TXlsxWriteBook().ReadAndWrite(SharedPartsPackage());
  const std::vector<std::string> names = ZipNames(bytes);
  for (const char* name : {"xl/media/image1.jpg", "xl/pivotCache/pivotCacheDefinition1.xml",
                           "xl/pivotTables/pivotTable1.xml", "xl/drawings/drawing1.xml", "xl/drawings/drawing2.xml"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  EXPECT_EQ(ZipMember(bytes, "xl/media/image1.jpg"), std::string("\xFF\xD8\xFF\xE0 not really a picture", 26));
  // Both drawings still lead to the one image.
  for (const char* rels : {"xl/drawings/_rels/drawing1.xml.rels", "xl/drawings/_rels/drawing2.xml.rels"})
    EXPECT_NE(ZipMember(bytes, rels).find("Target=\"../media/image1.jpg\""), std::string::npos) << rels;

  // The image keeps the type the package gave its extension.
  const std::string types = ZipMember(bytes, "[Content_Types].xml");
  EXPECT_TRUE(std::regex_search(types, std::regex("<Default Extension=\"(jpg|JPG)\" ContentType=\"image/jpeg\"")))
      << types;

  // The workbook names the cache (renumbered from 0) under the id of its
  // relationship, and the pivot table still relates to the same part.
  const std::string workbook = ZipMember(bytes, "xl/workbook.xml");
  std::smatch cache;
  ASSERT_TRUE(std::regex_search(workbook, cache, std::regex("<pivotCache cacheId=\"0\" r:id=\"(rId[0-9]+)\"")))
      << workbook;
  const std::string workbookRels = ZipMember(bytes, "xl/_rels/workbook.xml.rels");
  EXPECT_TRUE(std::regex_search(workbookRels, std::regex("Target=\"pivotCache/pivotCacheDefinition1.xml\"[^>]*Id=\"" +
                                                         cache[1].str() + "\"")))
      << workbookRels;
  EXPECT_NE(ZipMember(bytes, "xl/pivotTables/_rels/pivotTable1.xml.rels")
                .find("Target=\"../pivotCache/pivotCacheDefinition1.xml\""),
            std::string::npos);

  const std::filesystem::path file = MakeTempDir("write_kept_parts") / "kept.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

TEST(WriteXLSXKeptParts, OpenpyxlReadsThePivotTableBack) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = MakeTempDir("write_kept_pivot") / "kept.xlsx";
  WriteFileBytes(file, TXlsxWriteBook().ReadAndWrite(SharedPartsPackage()));
  // openpyxl joins every pivot table to its cache through the workbook's
  // list and fails when the cache is missing there.
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print(wb.sheetnames, [(p.name, p.cacheId) for p in wb['B']._pivots], wb['A']['A1'].value)\n",
      {file.string()});
  EXPECT_EQ(r.Output, "['A', 'B'] [('P', 0)] 1\n");
}

TEST(WriteXLSXKeptParts, AKeptPartGivesWayToAPartOfTheWriter) {
  const std::string bytes = TXlsxWriteBook().ReadAndWrite(CollidingNamesPackage());
  // The header picture's VML is stored once, under a name of its own, and
  // sheet 2 still leads to it; the notes' VML of sheet 1 is the writer's.
  std::string header;
  for (const std::string& name : ZipNames(bytes))
    if (ZipMember(bytes, name).find("id=\"LH\"") != std::string::npos) {
      EXPECT_EQ(header, "") << "stored twice: " << name;
      header = name;
    }
  ASSERT_NE(header, "");
  EXPECT_NE(header, "xl/drawings/vmlDrawing1.vml");
  EXPECT_NE(ZipMember(bytes, "xl/drawings/vmlDrawing1.vml").find("ObjectType=\"Note\""), std::string::npos);
  const std::string rels = ZipMember(bytes, "xl/worksheets/_rels/sheet2.xml.rels");
  EXPECT_NE(rels.find("Target=\"../drawings/" + header.substr(header.rfind('/') + 1) + "\""), std::string::npos)
      << rels;
  EXPECT_NE(ZipMember(bytes, "xl/worksheets/sheet2.xml").find("<legacyDrawingHF r:id="), std::string::npos);
  const std::filesystem::path file = MakeTempDir("write_kept_names") / "names.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

}  // namespace
}  // namespace xls::test
