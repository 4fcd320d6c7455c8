// The worksheet source of a pivot cache read from a package follows the
// workbook's edits: a renamed sheet and rows inserted above the area move
// the source written, as they move the cells; a source the workbook cannot
// bind (another sheet's name, a defined name) goes back as read.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

// A package whose sheet "Data" holds a source area A1:B3 and whose sheet
// "Report" holds one pivot table over the cache with ASource as its
// worksheetSource's attributes.
std::string PackageWithSource(const std::string& ASource) {
  const std::string cache =
      kHead + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
      "\" recordCount=\"2\"><cacheSource type=\"worksheet\"><worksheetSource " + ASource +
      "/></cacheSource><cacheFields count=\"2\"><cacheField name=\"K\" numFmtId=\"0\"><sharedItems count=\"2\">"
      "<s v=\"x\"/><s v=\"y\"/></sharedItems></cacheField><cacheField name=\"V\" numFmtId=\"0\"><sharedItems "
      "containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" minValue=\"1\" maxValue=\"2\"/>"
      "</cacheField></cacheFields></pivotCacheDefinition>";
  const std::string table =
      kHead + "<pivotTableDefinition xmlns=\"" + kMainNs +
      "\" name=\"P\" cacheId=\"3\" dataCaption=\"Values\"><location ref=\"A1:B4\" firstHeaderRow=\"1\" "
      "firstDataRow=\"1\" firstDataCol=\"1\"/><pivotFields count=\"2\"><pivotField axis=\"axisRow\" showAll=\"0\">"
      "<items count=\"3\"><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/></items></pivotField><pivotField "
      "dataField=\"1\" showAll=\"0\"/></pivotFields><rowFields count=\"1\"><field x=\"0\"/></rowFields>"
      "<dataFields count=\"1\"><dataField name=\"Sum of V\" fld=\"1\" baseField=\"0\" baseItem=\"0\"/></dataFields>"
      "</pivotTableDefinition>";
  const std::string data = kHead + "<worksheet xmlns=\"" + kMainNs +
                           "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>K</t></is></c><c r=\"B1\" "
                           "t=\"inlineStr\"><is><t>V</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is>"
                           "<t>x</t></is></c><c r=\"B2\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" t=\"inlineStr\">"
                           "<is><t>y</t></is></c><c r=\"B3\"><v>2</v></c></row></sheetData></worksheet>";
  const std::string report = kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetData/></worksheet>";
  const std::string types =
      OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
      OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
      OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml") +
      OverrideXml("/xl/pivotTables/pivotTable1.xml", "spreadsheetml.pivotTable+xml") +
      OverrideXml("/xl/pivotCache/pivotCacheDefinition1.xml", "spreadsheetml.pivotCacheDefinition+xml");
  return ZipOf({{"[Content_Types].xml", ContentTypesXml(types)},
                {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
                {"xl/workbook.xml", WorkbookXml({"Data", "Report"},
                                                "<pivotCaches><pivotCache cacheId=\"3\" r:id=\"rId3\"/></pivotCaches>")},
                {"xl/_rels/workbook.xml.rels",
                 RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                          {"rId2", "worksheet", "worksheets/sheet2.xml"},
                          {"rId3", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition1.xml"}})},
                {"xl/worksheets/sheet1.xml", data},
                {"xl/worksheets/sheet2.xml", report},
                {"xl/worksheets/_rels/sheet2.xml.rels",
                 RelsXml({{"rId1", "pivotTable", "../pivotTables/pivotTable1.xml"}})},
                {"xl/pivotTables/pivotTable1.xml", table},
                {"xl/pivotCache/pivotCacheDefinition1.xml", cache}});
}

// The worksheetSource element written, its attributes as they stand.
std::string WrittenSource(const std::string& APackage) {
  const std::string part = ZipMember(APackage, "xl/pivotCache/pivotCacheDefinition1.xml");
  std::smatch m;
  if (!std::regex_search(part, m, std::regex("<worksheetSource ([^/>]*?)\\s*/>"))) return "(none)\n" + part;
  return m[1].str();
}

TEST(PivotSourceFollows, RenamedSheetsAndInsertedRowsMoveTheSourceWritten) {
  struct TCase {
    const char* Source;    // the worksheetSource read
    bool Edit;             // sheet "Data" renamed "Sales 2026" and two rows inserted at its top
    const char* Expected;  // the worksheetSource written
  };
  const TCase cases[] = {
      {"ref=\"A1:B3\" sheet=\"Data\"", false, "ref=\"A1:B3\" sheet=\"Data\""},
      {"ref=\"A1:B3\" sheet=\"Data\"", true, "ref=\"A3:B5\" sheet=\"Sales 2026\""},
      // Names the workbook cannot bind go back as read, edits or not.
      {"ref=\"A1:B3\" sheet=\"Elsewhere\"", true, "ref=\"A1:B3\" sheet=\"Elsewhere\""},
      {"name=\"Sales\"", true, "name=\"Sales\""},
      {"ref=\"A1:B3\" sheet=\"Data\" r:id=\"rId9\"", true, "ref=\"A1:B3\" sheet=\"Data\" r:id=\"rId9\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + (c.Edit ? " (edited)" : ""));
    TMemoryStream in(PackageWithSource(c.Source));
    TXLSSpreadsheet book;
    book.LoadFromStream(in);
    EXPECT_EQ(book[0]->AsFloat(1, 2), 2);
    if (c.Edit) {
      book[0]->SetName(u"Sales 2026");
      book[0]->InsertRows(0, 2);
      EXPECT_EQ(book[0]->AsFloat(1, 4), 2);
    }
    TMemoryStream out;
    book.SaveToStream(out, xvExcel2007);
    EXPECT_EQ(WrittenSource(std::string(out.Bytes())), c.Expected);
  }
}

}  // namespace
}  // namespace xls::test
