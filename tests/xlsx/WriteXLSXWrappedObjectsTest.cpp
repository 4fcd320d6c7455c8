// Controls and OLE objects read in alternate content, and the background
// picture, through a read -> write copy of small packages: a block whose
// namespaces or relationships the copy could not hold is written in its
// plain form (or left out) instead of as broken XML, and the background
// picture is the one the sheet names, never a kept image that only a
// heuristic took for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

const std::string kMcNs = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
const std::string kX14Ns = "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"";
const std::string kXdrNs = "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"";

// One sheet whose element ends with AObjects; its document element adds
// ARootNs. The sheet relates to an ActiveX control (rId2), a form control's
// properties (rId3), two images (rId4, rId5) and an embedded package
// (rId6), less the ids in ADropped.
std::string Package(const std::string& ARootNs, const std::string& AObjects,
                    const std::vector<std::string>& ADropped = {}) {
  std::vector<std::vector<std::string>> rels;
  for (const std::vector<std::string>& r : std::vector<std::vector<std::string>>{
           {"rId2", "control", "../activeX/activeX1.xml"},
           {"rId3", "ctrlProp", "../ctrlProps/ctrlProp1.xml"},
           {"rId4", "image", "../media/image1.emf"},
           {"rId5", "image", "../media/image2.png"},
           {"rId6", "package", "../embeddings/Document1.docx"}})
    if (std::find(ADropped.begin(), ADropped.end(), r[0]) == ADropped.end()) rels.push_back(r);
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
                       "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                       "<Default Extension=\"docx\" ContentType=\"" + kTypes + "wordprocessingml.document\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       "<Override PartName=\"/xl/activeX/activeX1.xml\" "
                       "ContentType=\"application/vnd.ms-office.activeX+xml\"/>"
                       "<Override PartName=\"/xl/ctrlProps/ctrlProp1.xml\" "
                       "ContentType=\"application/vnd.ms-excel.controlproperties+xml\"/>")},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A"})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\" " +
                                       ARootNs + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" +
                                       AObjects + "</worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", RelsXml(rels)},
      {"xl/activeX/activeX1.xml", kHead + "<ax:ocx xmlns:ax=\"http://schemas.microsoft.com/office/2006/activeX\" "
                                          "ax:classid=\"{978C9E23-D4B0-11CE-BF2D-00AA003F40D0}\"/>"},
      {"xl/ctrlProps/ctrlProp1.xml",
       kHead + "<formControlPr xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
               "objectType=\"Button\"/>"},
      {"xl/media/image1.emf", std::string("\x01\x00\x00\x00 preview", 12)},
      {"xl/media/image2.png", std::string("\x89PNG\r\n\x1A\n background", 19)},
      {"xl/embeddings/Document1.docx", std::string("PK\x05\x06", 4) + std::string(18, '\0')},
  });
}

const std::string kAnchor =
    "<anchor moveWithCells=\"1\"><from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
    "<xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>4</xdr:row>"
    "<xdr:rowOff>0</xdr:rowOff></to></anchor>";

// An ActiveX control with its preview (rId4) in the choice, and a form
// control that only the choice holds.
const std::string kControls =
    "<controls><mc:AlternateContent><mc:Choice Requires=\"x14\"><control shapeId=\"1025\" r:id=\"rId2\" "
    "name=\"CommandButton1\"><controlPr defaultSize=\"0\" r:id=\"rId4\">" +
    kAnchor +
    "</controlPr></control></mc:Choice><mc:Fallback><control shapeId=\"1025\" r:id=\"rId2\" name=\"CommandButton1\"/>"
    "</mc:Fallback></mc:AlternateContent><mc:AlternateContent><mc:Choice Requires=\"x14\"><control shapeId=\"1026\" "
    "r:id=\"rId3\" name=\"Button 2\"><controlPr defaultSize=\"0\" print=\"0\">" +
    kAnchor + "</controlPr></control></mc:Choice></mc:AlternateContent></controls>";

struct TCopy {
  std::string Sheet;     // the copy's sheet part, without its line breaks
  std::string Messages;  // the warnings of the read
  std::vector<std::string> Faults;
};

TCopy ReadAndWrite(const std::string& APackage, const std::string& ATag, bool ALint = true) {
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(APackage);
  const std::filesystem::path file = MakeTempDir(ATag) / "copy.xlsx";
  WriteFileBytes(file, bytes);
  TCopy copy{ZipMember(bytes, "xl/worksheets/sheet1.xml"), U8(book.Messages.Text()), PackageFaults(file)};
  std::erase_if(copy.Sheet, [](char c) { return c == '\n' || c == '\r'; });
  // Every XML member is well-formed (the binary ones are no XML).
  if (ALint && HaveXmllint())
    for (const std::string& fault : XmllintFaults(bytes, ATag + "_lint"))
      if (!fault.starts_with("xl/media/") && !fault.starts_with("xl/embeddings/")) copy.Faults.push_back(fault);
  return copy;
}

// What the copy's controls element holds, in a table of packages that
// differ in what the copy can carry of the blocks.
TEST(WriteXLSXWrappedObjects, ABlockIsWrittenWholeOnlyWhereItStaysSound) {
  struct TCase {
    const char* Name;
    std::string RootNs;
    std::vector<std::string> Dropped;
    std::vector<std::string> Present;  // texts the copy's sheet holds
    std::vector<std::string> Absent;   // texts it does not
    const char* Warning;               // part of a warning of the read, or ""
  };
  const TCase cases[] = {
      // The prefixes only the document element declares go with each block.
      {"declared on the document element",
       kMcNs + " " + kX14Ns + " " + kXdrNs,
       {},
       {"<mc:AlternateContent " + kMcNs, "<controlPr defaultSize=\"0\" r:id=\"rId4\"", "<xdr:col>3</xdr:col>",
        "name=\"Button 2\"><controlPr", "<mc:Fallback><control shapeId=\"1025\""},
       {},
       ""},
      // xdr is declared nowhere: a block written whole would not be
      // namespace-well-formed, so the ActiveX control is written plainly
      // and the form control, which has no plain form, is left out.
      {"a prefix declared nowhere",
       kMcNs + " " + kX14Ns,
       {},
       {"<controls><control shapeId=\"1025\" r:id=\"rId2\" name=\"CommandButton1\"/></controls>"},
       {"AlternateContent", "xdr:"},
       "\"xdr\""},
      // The preview's relationship is gone: the block would name nothing.
      {"a preview without its relationship",
       kMcNs + " " + kX14Ns + " " + kXdrNs,
       {"rId4"},
       {"<control shapeId=\"1025\" r:id=\"rId2\" name=\"CommandButton1\"/>", "name=\"Button 2\"><controlPr"},
       {"r:id=\"rId4\""},
       ""},
      // The form control's properties part is gone: the control goes.
      {"a form control without its part",
       kMcNs + " " + kX14Ns + " " + kXdrNs,
       {"rId3"},
       {"name=\"CommandButton1\"><controlPr"},
       {"Button 2", "rId3"},
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCopy copy = ReadAndWrite(Package(c.RootNs, kControls, c.Dropped), "write_wrapped");
    for (const std::string& text : c.Present) EXPECT_NE(copy.Sheet.find(text), std::string::npos) << text;
    for (const std::string& text : c.Absent) EXPECT_EQ(copy.Sheet.find(text), std::string::npos) << text;
    if (*c.Warning) {
      EXPECT_NE(copy.Messages.find(c.Warning), std::string::npos) << copy.Messages;
    }
    EXPECT_EQ(copy.Faults, std::vector<std::string>{});
  }
}

// A sheet of form controls only may hold its whole controls element in
// alternate content: each control comes back in a block of its own, with
// its fallback form where the fallback has one.
TEST(WriteXLSXWrappedObjects, AControlsElementInAlternateContentComesBack) {
  const std::string objects =
      "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls><control shapeId=\"1026\" r:id=\"rId3\" "
      "name=\"Button 2\"><controlPr defaultSize=\"0\" print=\"0\">" +
      kAnchor +
      "</controlPr></control><mc:AlternateContent><mc:Choice Requires=\"x14\"><control shapeId=\"1025\" "
      "r:id=\"rId2\" name=\"CommandButton1\"><controlPr defaultSize=\"0\" r:id=\"rId4\">" +
      kAnchor +
      "</controlPr></control></mc:Choice></mc:AlternateContent></controls></mc:Choice><mc:Fallback><controls>"
      "<control shapeId=\"1026\" r:id=\"rId3\" name=\"Button 2\"/></controls></mc:Fallback></mc:AlternateContent>";
  const TCopy copy = ReadAndWrite(Package(kMcNs + " " + kX14Ns + " " + kXdrNs, objects), "write_wrapped_list");
  for (const std::string& text :
       {std::string("<controls><mc:AlternateContent " + kMcNs), std::string("name=\"Button 2\"><controlPr"),
        std::string("</mc:Choice><mc:Fallback><control shapeId=\"1026\" r:id=\"rId3\" name=\"Button 2\"/>"),
        std::string("name=\"CommandButton1\"><controlPr defaultSize=\"0\" r:id=\"rId4\"")})
    EXPECT_NE(copy.Sheet.find(text), std::string::npos) << text << "\n" << copy.Sheet;
  EXPECT_EQ(CountOf(copy.Sheet, "<control "), 3);  // one with its fallback
  EXPECT_EQ(copy.Faults, std::vector<std::string>{});
}

// An OLE object in alternate content keeps its properties, anchor and
// preview like a control; a block nested far deeper than any real one is
// copied and written without recursion.
TEST(WriteXLSXWrappedObjects, OleObjectsAndDeepBlocksComeBackWhole) {
  std::string deep;
  for (int i = 0; i < 9000; ++i) deep += "<x14:a>";
  deep += "deep";
  for (int i = 0; i < 9000; ++i) deep += "</x14:a>";
  const std::string objects =
      "<oleObjects><mc:AlternateContent><mc:Choice Requires=\"x14\"><oleObject progId=\"Package\" shapeId=\"1027\" "
      "r:id=\"rId6\"><objectPr defaultSize=\"0\" r:id=\"rId4\">" +
      kAnchor + deep +
      "</objectPr></oleObject></mc:Choice><mc:Fallback><oleObject progId=\"Package\" shapeId=\"1027\" r:id=\"rId6\"/>"
      "</mc:Fallback></mc:AlternateContent></oleObjects>";
  // (xmllint refuses such depths; the package checker reads them.)
  const TCopy copy = ReadAndWrite(Package(kMcNs + " " + kX14Ns + " " + kXdrNs, objects), "write_wrapped_ole", false);
  EXPECT_NE(copy.Sheet.find("<objectPr defaultSize=\"0\" r:id=\"rId4\""), std::string::npos) << copy.Sheet.substr(0, 2000);
  EXPECT_NE(copy.Sheet.find(">deep<"), std::string::npos);
  EXPECT_EQ(CountOf(copy.Sheet, "<x14:a>"), 9000);
  EXPECT_EQ(copy.Faults, std::vector<std::string>{});
}

// The background is the picture the sheet names: a kept image the sheet
// does not name as its background (an orphan, or a control's preview) is
// not made one, and the named one is written even beside controls.
TEST(WriteXLSXWrappedObjects, TheBackgroundIsThePictureTheSheetNames) {
  const std::string allNs = kMcNs + " " + kX14Ns + " " + kXdrNs;
  struct TCase {
    const char* Name;
    std::string Objects;
    const char* Picture;  // the copy's picture element, or "" for none
  };
  const TCase cases[] = {
      {"an image that is no background", "", ""},
      {"a background beside controls with a preview", "<picture r:id=\"rId5\"/>" + kControls,
       "<picture r:id=\"rId5\"/>"},
      {"a background alone", "<picture r:id=\"rId5\"/>", "<picture r:id=\"rId5\"/>"},
      {"a background that names no image", "<picture r:id=\"rId2\"/>", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCopy copy = ReadAndWrite(Package(allNs, c.Objects), "write_background");
    if (*c.Picture) {
      EXPECT_NE(copy.Sheet.find(c.Picture), std::string::npos) << copy.Sheet;
    } else {
      EXPECT_EQ(copy.Sheet.find("<picture"), std::string::npos) << copy.Sheet;
    }
    EXPECT_EQ(copy.Faults, std::vector<std::string>{});
  }
}

// A chart sheet keeps the background picture it names as well.
TEST(WriteXLSXWrappedObjects, AChartSheetKeepsItsBackground) {
  const std::string package = ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"png\" ContentType=\"image/png\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/chartsheets/sheet1.xml", "spreadsheetml.chartsheet+xml") +
                       OverrideXml("/xl/drawings/drawing1.xml", "drawing+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"Chart"})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "chartsheet", "chartsheets/sheet1.xml"}})},
      {"xl/chartsheets/sheet1.xml", kHead + "<chartsheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                                        "\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                                        "<drawing r:id=\"rId1\"/><picture r:id=\"rId2\"/></chartsheet>"},
      {"xl/chartsheets/_rels/sheet1.xml.rels",
       RelsXml({{"rId1", "drawing", "../drawings/drawing1.xml"}, {"rId2", "image", "../media/image1.png"}})},
      {"xl/drawings/drawing1.xml",
       kHead + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>"},
      {"xl/media/image1.png", std::string("\x89PNG\r\n\x1A\n background", 19)},
  });
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(package);
  std::string sheet;
  for (const std::string& name : ZipNames(bytes))
    if (name.starts_with("xl/chartsheets/") && name.ends_with(".xml")) sheet = ZipMember(bytes, name);
  EXPECT_NE(sheet.find("<picture r:id=\"rId2\""), std::string::npos) << sheet;
  const std::filesystem::path file = MakeTempDir("write_chart_background") / "copy.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

}  // namespace
}  // namespace xls::test
