// Workbooks the facade writes as .xlsx packages after reading a .xls made by
// python3-xlwt, or after formulas were entered through the API: the page
// header and footer of a .xls are the sheet's header and footer on every
// page (not first-page texts that show on no page), and an entered formula
// that was never calculated is written without a result, so that openpyxl
// reads no value for it and the reading application calculates it (in a
// .xls, which must hold a value, it is marked to be calculated on opening).

#include <gtest/gtest.h>

#include <regex>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

class TConvertXLSX : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    Dir = MakeTempDir("api_convert_xlsx");
  }
  std::filesystem::path Dir;
};

TEST_F(TConvertXLSX, TheHeaderAndFooterOfAnXlsShowOnEveryPage) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path xls = Dir / "hf.xls", xlsx = Dir / "hf.xlsx";
  WriteXlwtBook(xls,
                "ws = wb.add_sheet('S')\n"
                "ws.header_str = b'&CTitle'\n"
                "ws.footer_str = b'&RPage &P'\n"
                "ws.write(0, 0, 1)\n");
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(xls));
  book.SaveToFile(PathToText(xlsx), xvExcel2007);
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['S']\n"
      "print(ws.oddHeader.center.text, '|', ws.oddFooter.right.text, '|', ws.firstHeader.center.text,\n"
      "      '|', ws.HeaderFooter.differentFirst)\n",
      {xlsx.string()});
  EXPECT_EQ(r.Output, "Title | Page &P | None | None\n");
}

TEST_F(TConvertXLSX, AFormulaNeverCalculatedHasNoResult) {
  const std::filesystem::path xlsx = Dir / "formula.xlsx";
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsFloat(0, 0, 2);
  ws.SetAsFormula(1, 0, u"A1*3");
  ws.SetAsFormula(2, 0, u"A1+1");
  ws.SetAsNumFormulaValue(2, 0, 3);  // a result given: it is kept
  book.SaveToFile(PathToText(xlsx));
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "for data_only in (False, True):\n"
      "    ws = openpyxl.load_workbook(sys.argv[1], data_only=data_only).active\n"
      "    print(ws['A1'].value, ws['B1'].value, ws['C1'].value)\n",
      {xlsx.string()});
  EXPECT_EQ(r.Output,
            "2 =A1*3 =A1+1\n"
            "2 None 3\n");
}

TEST_F(TConvertXLSX, AFormulaNeverCalculatedIsCalculatedWhenTheXlsIsOpened) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path xls = Dir / "formula.xls";
  WriteXlwtBook(xls, "ws = wb.add_sheet('S')\nws.write(0, 0, 2)\n");
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(xls));
  TXLSWorksheet& ws = *book[0];
  ws.SetAsFormula(1, 0, u"A1*3");
  ws.SetAsFormula(2, 0, u"A1+1");
  ws.SetAsNumFormulaValue(2, 0, 3);  // a result given: shown as it is
  book.Write();
  const TCommandResult r = RunOracle("formula_records.py", {"options", xls.string()});
  EXPECT_EQ(r.Output, "2\n0\n");
}

}  // namespace
}  // namespace xls
