// Formulas without a cached result (written by programs that do not
// calculate, or entered and never calculated) are written without one: no
// <v>, so that the reading application calculates them, while formulas
// with a result keep it. Checked in the cell store, in the package and
// with openpyxl (the formula text; with data_only no value) and, where
// installed, LibreOffice (which calculates what has no result).

#include <gtest/gtest.h>

#include <fstream>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

// A1 2; B1 =A1*3 without a result; C1 =A1+1 with the result 3; D1 a text
// formula whose result is the empty text; E1 =B1+1 without a result, as an
// error cell would have it; F1 =A1>1 with a Boolean result.
std::string FormulasPackage() {
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml(OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"S"})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs +
           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><f>A1*3</f></c>"
           "<c r=\"C1\"><f>A1+1</f><v>3</v></c><c r=\"D1\" t=\"str\"><f>\"\"&amp;\"\"</f><v></v></c>"
           "<c r=\"E1\" t=\"e\"><f>B1+1</f></c><c r=\"F1\" t=\"b\"><f>A1&gt;1</f><v>1</v></c></row>"
           "</sheetData></worksheet>"},
  });
}

// The <c> element of a cell in a sheet part.
std::string CellXml(const std::string& ASheet, const std::string& ARef) {
  const size_t begin = ASheet.find("<c r=\"" + ARef + "\"");
  if (begin == std::string::npos) return "";
  const size_t close = ASheet.find('>', begin);
  if (close == std::string::npos) return "";
  if (ASheet[close - 1] == '/') return ASheet.substr(begin, close + 1 - begin);
  const size_t end = ASheet.find("</c>", close);
  return end == std::string::npos ? "" : ASheet.substr(begin, end + 4 - begin);
}

bool StoredHasResult(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
  const TXLSCellItem item = ACells.FindCell(ACol, ARow);
  EXPECT_TRUE(ACells.IsFormula(item));
  ACells.RetriveFormula(item);
  return ACells.FormulaHelper().HasResult();
}

TEST(WriteXLSXFormulaResult, TheCellStoreKnowsAFormulaWithoutAResult) {
  TXlsxWriteBook book;
  book.Read(FormulasPackage());
  TXLSCellMMU& cells = book.Cells();
  EXPECT_FALSE(StoredHasResult(cells, 1, 0));
  EXPECT_TRUE(StoredHasResult(cells, 2, 0));
  EXPECT_TRUE(StoredHasResult(cells, 3, 0)) << "the empty text is a result";
  EXPECT_FALSE(StoredHasResult(cells, 4, 0));
  EXPECT_TRUE(StoredHasResult(cells, 5, 0));
  // Without a result the value reads as 0.
  EXPECT_EQ(cells.GetFormulaValFloat(cells.FindCell(1, 0)), 0.0);

  // A result stored later, in place or by changing its kind, is one.
  cells.AddFormulaVal(1, 0, 6.0);
  EXPECT_TRUE(StoredHasResult(cells, 1, 0));
  cells.AddFormulaVal(4, 0, u"");
  EXPECT_TRUE(StoredHasResult(cells, 4, 0));
  // A formula stored without a result keeps the mark, whatever its kind
  // (C1's, a number, stored again at H1); a result of another kind clears it.
  cells.RetriveFormula(cells.FindCell(2, 0));
  cells.FormulaHelper().SetCol(7);
  cells.FormulaHelper().SetRow(0);
  cells.FormulaHelper().SetHasResult(false);
  cells.StoreFormula();
  EXPECT_FALSE(StoredHasResult(cells, 7, 0));
  cells.AddFormulaVal(7, 0, true);
  EXPECT_TRUE(StoredHasResult(cells, 7, 0));
}

TEST(WriteXLSXFormulaResult, AFormulaWithoutAResultIsWrittenWithoutOne) {
  TXlsxWriteBook book;
  book.Read(FormulasPackage());
  const std::string bytes = book.SaveBytes();
  const std::string sheet = ZipMember(bytes, "xl/worksheets/sheet1.xml");
  for (const char* ref : {"B1", "E1"}) {
    const std::string cell = CellXml(sheet, ref);
    EXPECT_NE(cell.find("<f>"), std::string::npos) << cell;
    EXPECT_EQ(cell.find("<v"), std::string::npos) << cell;
    EXPECT_EQ(cell.find(" t=\""), std::string::npos) << cell;
  }
  EXPECT_NE(CellXml(sheet, "C1").find("<v>3</v>"), std::string::npos) << sheet;
  EXPECT_NE(CellXml(sheet, "D1").find("t=\"str\""), std::string::npos) << sheet;
  EXPECT_NE(CellXml(sheet, "F1").find("<v>1</v>"), std::string::npos) << sheet;

  const std::filesystem::path dir = MakeTempDir("write_formula_result");
  const std::filesystem::path file = dir / "formulas.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});

  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "for data_only in (False, True):\n"
      "    ws = openpyxl.load_workbook(sys.argv[1], data_only=data_only)['S']\n"
      "    print([ws[c].value for c in ('A1', 'B1', 'C1', 'E1', 'F1')])\n",
      {file.string()});
  EXPECT_EQ(r.Output,
            "[2, '=A1*3', '=A1+1', '=B1+1', '=A1>1']\n"
            "[2, None, 3, None, True]\n");

  if (!OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed: its calculation is not checked"))
    return;
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "csv", dir / "lo"));
  std::ifstream csv(dir / "lo" / "formulas.csv");
  std::string line;
  std::getline(csv, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // LibreOffice calculates the formulas that have no result.
  EXPECT_EQ(line, "2,6,3,,7,TRUE");
}

}  // namespace
}  // namespace xls::test
