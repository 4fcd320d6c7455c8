// The selections of a sheet view come back as they were read: the areas of
// sqref replace the A1 a new selection holds instead of joining it, and a
// selection without sqref keeps A1, its value by default. openpyxl reads the
// views of the package read and of the package written alike.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

// Sheet F is frozen at B2 with a selection per pane; sheet P has one
// selection without sqref.
std::string SelectionsPackage() {
  const auto sheet = [&](const std::string& AViews) {
    return kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetViews>" + AViews +
           "</sheetViews><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
  };
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml(OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"F", "P"})},
      {"xl/_rels/workbook.xml.rels",
       RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId2", "worksheet", "worksheets/sheet2.xml"}})},
      {"xl/worksheets/sheet1.xml",
       sheet("<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" "
             "activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"topRight\" activeCell=\"C1\" "
             "sqref=\"C1\"/><selection pane=\"bottomLeft\" activeCell=\"A3\" sqref=\"A3\"/><selection "
             "pane=\"bottomRight\" activeCell=\"D4\" sqref=\"D4:E6 G8\"/></sheetView>")},
      {"xl/worksheets/sheet2.xml", sheet("<sheetView workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView>")},
  });
}

// What openpyxl reads of the selections of every sheet.
std::string OpenpyxlSelections(const std::filesystem::path& AFile) {
  return RunPython(
             "import sys, openpyxl\n"
             "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
             "    for s in ws.sheet_view.selection:\n"
             "        print(ws.title, s.pane, s.activeCell, s.sqref)\n",
             {AFile.string()})
      .Output;
}

TEST(WriteXLSXSelection, SelectionsComeBackAsTheyWereRead) {
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(SelectionsPackage());
  const TXc12Selections& frozen = book.Sheet(0).SheetViews()[0]->Selection();
  ASSERT_EQ(frozen.Count(), 3);
  EXPECT_EQ(frozen.Items(2)->SQRef().Count(), 2) << "D4:E6 and G8, without A1";
  EXPECT_EQ(book.Sheet(1).SheetViews()[0]->Selection().Items(0)->SQRef().Count(), 1);

  const std::string sheet = ZipMember(bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("sqref=\"D4:E6 G8\""), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("sqref=\"C1\""), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("A1 "), std::string::npos) << sheet;

  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("write_selection");
  WriteFileBytes(dir / "original.xlsx", SelectionsPackage());
  WriteFileBytes(dir / "written.xlsx", bytes);
  const std::string before = OpenpyxlSelections(dir / "original.xlsx");
  EXPECT_EQ(before,
            "F topRight C1 C1\n"
            "F bottomLeft A3 A3\n"
            "F bottomRight D4 D4:E6 G8\n"
            "P None B2 A1\n");
  EXPECT_EQ(OpenpyxlSelections(dir / "written.xlsx"), before);
}

}  // namespace
}  // namespace xls::test
