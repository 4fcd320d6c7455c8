// The worksheet source of a pivot cache and the location of a pivot table
// read from a package follow the workbook's edits: a renamed sheet, lines
// inserted or deleted before the area and cells moved move what is written,
// as they move the cells; a source the workbook cannot bind (another
// sheet's name, a defined name) goes back as read. A table whose cells are
// all deleted goes, with a warning, and so does a table's sheet; a copy of
// the sheet holds the report's cells but no table.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "PivotLocationTestSupport.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "xlsx/PivotPackagesTestSupport.h"
#include "xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

// A package whose sheet "Data" holds a source area A1:B3 and whose sheet
// "Report" holds one pivot table at B3:C6 (its report's cells with it,
// "Row Labels" first) over the cache with ASource as its worksheetSource's
// attributes.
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
      "\" name=\"P\" cacheId=\"3\" dataCaption=\"Values\"><location ref=\"B3:C6\" firstHeaderRow=\"1\" "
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
  const std::string report =
      kHead + "<worksheet xmlns=\"" + kMainNs +
      "\"><sheetData><row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>Row Labels</t></is></c><c r=\"C3\" "
      "t=\"inlineStr\"><is><t>Sum of V</t></is></c></row><row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t>x</t>"
      "</is></c><c r=\"C4\"><v>1</v></c></row><row r=\"5\"><c r=\"B5\" t=\"inlineStr\"><is><t>y</t></is></c>"
      "<c r=\"C5\"><v>2</v></c></row><row r=\"6\"><c r=\"B6\" t=\"inlineStr\"><is><t>Grand Total</t></is></c>"
      "<c r=\"C6\"><v>3</v></c></row></sheetData></worksheet>";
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


// The package of one table over Data!A1:B3 read into ABook, which records
// its reports from now on.
void LoadFixture(TXLSSpreadsheet& ABook) {
  ABook.Errors().SetSaveToList(true);
  TMemoryStream in(PackageWithSource("ref=\"A1:B3\" sheet=\"Data\""));
  ABook.LoadFromStream(in);
}

// How many tables use the book's one cache.
int32_t CacheUses(const TXLSSpreadsheet& ABook) {
  auto& caches = dynamic_cast<TCT_PivotCacheDefinitions&>(ABook.Manager()->Workbook().PivotCaches());
  return caches.Count() == 1 ? caches.Items(0)->UsageCount() : -1;
}

// The book saved as a package into a file of its own.
std::filesystem::path SavedFile(TXLSSpreadsheet& ABook, const std::string& ATag) {
  const std::filesystem::path file = MakeTempDir("api_pivot_location") / (ATag + ".xlsx");
  ABook.SaveToFile(U16(file.string()), xvExcel2007);
  return file;
}

// Whether one of the reports recorded so far holds AText (the list is
// emptied).
bool Reported(TXLSSpreadsheet& ABook, const std::string& AText) {
  for (const std::string& line : TakeRecorded(ABook))
    if (line.find(AText) != std::string::npos) return true;
  return false;
}

// The package holds no pivot part, and the workbook and its sheets name
// none; its parts and relationships are sound.
void ExpectNoPivotParts(const std::filesystem::path& AFile) {
  const std::string bytes = ReadFileBytes(AFile);
  for (const std::string& name : ZipNames(bytes)) {
    EXPECT_EQ(name.find("pivot"), std::string::npos) << name;
    if (name.ends_with(".rels") || name == "xl/workbook.xml" || name == "[Content_Types].xml") {
      EXPECT_EQ(ZipMember(bytes, name).find("pivot"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(PackageFaults(AFile), std::vector<std::string>{});
}

using TBookEdit = std::function<void(TXLSSpreadsheet&)>;

TEST(PivotLocationFollows, EditsOfTheTablesSheetMoveTheLocationWritten) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  struct TCase {
    const char* Name;
    TBookEdit Edit;
    const char* Corner;  // pivot_corners.py's line of the table written
    bool Warned;         // the table's area was cut or widened
  };
  const TCase cases[] = {
      {"no edit", [](TXLSSpreadsheet&) {}, "1\tB3:C6\tRow Labels", false},
      {"rows inserted above", [](TXLSSpreadsheet& b) { b[1]->InsertRows(0, 2); }, "1\tB5:C8\tRow Labels", false},
      {"a column inserted left", [](TXLSSpreadsheet& b) { b[1]->InsertColumns(1, 1); }, "1\tC3:D6\tRow Labels",
       false},
      {"a row deleted above", [](TXLSSpreadsheet& b) { b[1]->DeleteRows(0, 0); }, "1\tB2:C5\tRow Labels", false},
      {"a column deleted left", [](TXLSSpreadsheet& b) { b[1]->DeleteColumns(0, 0); }, "1\tA3:B6\tRow Labels",
       false},
      {"lines inserted below and right",
       [](TXLSSpreadsheet& b) {
         b[1]->InsertRows(6, 4);
         b[1]->InsertColumns(3, 2);
       },
       "1\tB3:C6\tRow Labels", false},
      {"the sheet renamed, then a row inserted above",
       [](TXLSSpreadsheet& b) {
         b[1]->SetName(u"Q1 Report's");
         b[1]->InsertRows(0, 1);
       },
       "1\tB4:C7\tRow Labels", false},
      {"rows inserted on the source's sheet", [](TXLSSpreadsheet& b) { b[0]->InsertRows(0, 5); },
       "1\tB3:C6\tRow Labels", false},
      {"the report's cells moved", [](TXLSSpreadsheet& b) { b[1]->MoveCells(1, 2, 2, 5, 4, 9, CopyAllCells); },
       "1\tE10:F13\tRow Labels", false},
      {"its rows moved down", [](TXLSSpreadsheet& b) { b[1]->MoveRows(0, 7, 20); }, "1\tB23:C26\tRow Labels", false},
      {"its columns moved right", [](TXLSSpreadsheet& b) { b[1]->MoveColumns(1, 2, 5); }, "1\tF3:G6\tRow Labels",
       false},
      {"cells beside it moved", [](TXLSSpreadsheet& b) { b[1]->MoveCells(4, 0, 6, 9, 8, 20, CopyAllCells); },
       "1\tB3:C6\tRow Labels", false},
      // Lines edited through the table resize it; part of it moved leaves it.
      {"a row inserted inside", [](TXLSSpreadsheet& b) { b[1]->InsertRows(4, 1); }, "1\tB3:C7\tRow Labels", true},
      {"a row deleted inside", [](TXLSSpreadsheet& b) { b[1]->DeleteRows(3, 3); }, "1\tB3:C5\tRow Labels", true},
      {"its first column moved away", [](TXLSSpreadsheet& b) { b[1]->MoveCells(1, 2, 1, 5, 6, 2, CopyAllCells); },
       "1\tB3:C6\t", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    LoadFixture(book);
    ASSERT_EQ(TakeRecorded(book), std::vector<std::string>{});
    c.Edit(book);
    EXPECT_EQ(Reported(book, "The pivot table \"P\""), c.Warned);
    EXPECT_EQ(PivotCorners(SavedFile(book, "edit")), std::vector<std::string>{c.Corner});
  }
}

// Other programs refuse a report over cells that are gone: deleting every
// row or column of a table deletes the table, and its cache with it when no
// other table uses that.
TEST(PivotLocationFollows, ATableWhoseCellsAreAllDeletedGoesWithAWarning) {
  const std::pair<const char*, TBookEdit> cases[] = {
      {"its rows", [](TXLSSpreadsheet& b) { b[1]->DeleteRows(2, 5); }},
      {"rows around it", [](TXLSSpreadsheet& b) { b[1]->DeleteRows(0, 20); }},
      {"its columns", [](TXLSSpreadsheet& b) { b[1]->DeleteColumns(1, 2); }},
      {"its rows, then lines inserted and cells moved where it stood",
       [](TXLSSpreadsheet& b) {
         b[1]->DeleteRows(2, 5);
         b[1]->InsertRows(0, 3);
         b[1]->MoveCells(0, 0, 5, 9, 1, 1, CopyAllCells);
       }},
  };
  for (const auto& [name, edit] : cases) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    LoadFixture(book);
    EXPECT_EQ(CacheUses(book), 1);
    edit(book);
    EXPECT_TRUE(Reported(book, "every cell of it was deleted"));
    EXPECT_EQ(CacheUses(book), 0);
    ExpectNoPivotParts(SavedFile(book, "deleted"));
  }
}

// A copy of the sheet holds the report's cells but no table; the table's
// sheet deleted takes the table along; the source's sheet deleted leaves
// the source as read, with a warning.
TEST(PivotLocationFollows, SheetCopiesAndDeletionsLeaveNothingStale) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  {
    SCOPED_TRACE("the report's sheet copied, then deleted");
    TXLSSpreadsheet book;
    LoadFixture(book);
    book.Add();
    book.CopySheet(1, 2);
    EXPECT_EQ(book[2]->AsString(1, 2), u"Row Labels");
    book[2]->InsertRows(0, 4);
    book[2]->DeleteRows(6, 9);
    EXPECT_EQ(PivotCorners(SavedFile(book, "copied")), std::vector<std::string>{"1\tB3:C6\tRow Labels"});
    TXLSSpreadsheet other;
    other.CopySheet(book, 1, 0);
    EXPECT_EQ(other[0]->AsString(1, 2), u"Row Labels");
    ExpectNoPivotParts(SavedFile(other, "copied-across"));
    EXPECT_EQ(CacheUses(book), 1);
    book.Delete(1, 1);
    EXPECT_EQ(CacheUses(book), 0);
    book[1]->InsertRows(0, 2);
    ExpectNoPivotParts(SavedFile(book, "report-deleted"));
  }
  {
    SCOPED_TRACE("the source's sheet deleted");
    TXLSSpreadsheet book;
    LoadFixture(book);
    book.Delete(0, 1);
    book[0]->InsertRows(0, 1);
    const std::filesystem::path file = SavedFile(book, "source-deleted");
    EXPECT_TRUE(Reported(book, "is on no sheet of the workbook"));
    EXPECT_EQ(WrittenSource(ReadFileBytes(file)), "ref=\"A1:B3\" sheet=\"Data\"");
    EXPECT_EQ(PivotCorners(file), std::vector<std::string>{"0\tB4:C7\tRow Labels"});
  }
}

TEST(PivotLocationFollows, MadePackagesMoveTheirTablesWithLinesInserted) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_pivot_location_made");
  std::string absent;
  const std::vector<TPivotPackage> packages = MadePivotPackages(dir, absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(packages.empty()) << "no oracle made a package: " << absent;
  EXPECT_GE(ExpectTablesMoveWithInsertedLines(packages, dir), 3);
}

}  // namespace
}  // namespace xls::test
