// The selections of a sheet view come back as they were read: the areas of
// sqref replace the A1 a new selection holds instead of joining it, and a
// selection without sqref keeps A1, its value by default. openpyxl reads the
// views of the package read and of the package written alike.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace xls::test {
namespace {

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Sheet F is frozen at B2 with a selection per pane; sheet P has one
// selection without sqref.
std::string SelectionsPackage() {
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
  const auto sheet = [&](const std::string& AViews) {
    return kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetViews>" + AViews +
           "</sheetViews><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
  };
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       kHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
               "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
           sheetType + "\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + sheetType +
           "\"/></Types>"},
      {"_rels/.rels", kHead + rels + "<Relationship Id=\"rId1\" Type=\"" + kRelTypes +
                          "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", kHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                              "\"><sheets><sheet name=\"F\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "<sheet name=\"P\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       kHead + rels + "<Relationship Id=\"rId1\" Type=\"" + kRelTypes +
           "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRelTypes +
           "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       sheet("<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" "
             "activePane=\"bottomRight\" state=\"frozen\"/><selection pane=\"topRight\" activeCell=\"C1\" "
             "sqref=\"C1\"/><selection pane=\"bottomLeft\" activeCell=\"A3\" sqref=\"A3\"/><selection "
             "pane=\"bottomRight\" activeCell=\"D4\" sqref=\"D4:E6 G8\"/></sheetView>")},
      {"xl/worksheets/sheet2.xml", sheet("<sheetView workbookViewId=\"0\"><selection activeCell=\"B2\"/></sheetView>")},
  };
  return ZipOf(parts);
}

std::string ReadAndWrite(const std::string& APackage, TXlsxWriteBook& ABook) {
  TMemoryStream stream(APackage);
  ABook.Manager.Clear();
  ABook.Manager.BeforeRead();
  TXLSReadXLSX reader(&ABook.Manager, ABook.Formulas.get());
  reader.LoadFromStream(stream, true);
  ABook.Manager.AfterRead();
  return ABook.SaveBytes();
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
  const std::string bytes = ReadAndWrite(SelectionsPackage(), book);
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
