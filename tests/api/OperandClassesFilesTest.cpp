// Formulas whose results depend on the form an operand is handed over in
// (a value, a reference, an array), typed as text in an .xlsx and carried
// in .xls files: the .xls the engine writes (the operand classes of its
// formula encoder) and the one LibreOffice writes (its own). Every copy
// calculates to the results a desktop program's cached values showed for
// these formulas, and LibreOffice, recalculating the engine's .xls from the
// classes it holds, agrees except where its own rules differ.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

// Sheet1: E1:E7 1, 1, 2, 3, 5, 5, 5; F1:F3 0.54, -0.03, 8 and G1:G3 2, 3,
// 2; H1:H5 10 to 50; MMULT's cells I1 2, J1 3, K1:K3 5, 6, 7, I2 8, J2 9;
// C1 FALSE. Data: A1:A5 x, y, x, z, x and B1:B5 1 to 5.
constexpr const char* kMakeBook =
    "import sys, openpyxl\n"
    "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
    "data = wb.create_sheet('Data')\n"
    "for i, v in enumerate([1, 1, 2, 3, 5, 5, 5]): ws.cell(row=1 + i, column=5, value=v)\n"
    "for i in range(3):\n"
    "    ws.cell(row=1 + i, column=6, value=[0.54, -0.03, 8][i]); ws.cell(row=1 + i, column=7, value=[2, 3, 2][i])\n"
    "for i in range(5):\n"
    "    ws.cell(row=1 + i, column=8, value=10 * (i + 1))\n"
    "    data.cell(row=1 + i, column=1, value='xyxzx'[i]); data.cell(row=1 + i, column=2, value=i + 1)\n"
    "ws['I1'] = 2; ws['J1'] = 3; ws['K1'] = 5; ws['K2'] = 6; ws['K3'] = 7; ws['I2'] = 8; ws['J2'] = 9\n"
    "ws['C1'] = False\n"
    "ws['A1'] = '=VLOOKUP(1,PI(),1)'\n"
    "ws['A2'] = '=AVERAGE(ABS(IF((FREQUENCY(E1:E7,E1:E7)-1)>0,1)))'\n"
    "ws['A3'] = '=MMULT(IF(C1,I1:J1,K1:K3),IF(C1,K1:K2,I2:K2))'\n"
    "ws['A4'] = '=SUMPRODUCT((Data!A1:A20=\"x\")*(Data!B1:B20>1),H1:H20)'\n"
    "ws['L10'] = '=LOG(F1:F3,G1:G3)'; ws.formula_attributes['L10'] = {'t': 'array', 'ref': 'L10:L12'}\n"
    "wb.save(sys.argv[1])\n";

struct TCase {
  const char* Cell;
  const char* Expected;    // as test::CachedValueText writes it
  const char* LibreOffice;  // as lo_recalc_values.py prints it; "" where it has no one answer
};

// The cached values of the desktop program; LibreOffice's own results.
const TCase kCases[] = {
    // A single value is a lookup table of one element; LibreOffice refuses
    // it with its error Err:504 (#VALUE! in the files it writes).
    {"A1", "#N/A", "Err:504"},
    // IF decides by the first element of FREQUENCY's array (2 - 1 > 0).
    // LibreOffice answers 1 or 0 on different runs over the same file (one
    // run in three or four gives 0, threaded calculation off or not): its
    // answer proves nothing here.
    {"A2", "1", ""},
    // The argument IF picks is taken whole: K1:K3 times I2:K2 starts with
    // 5 * 8.
    {"A3", "40", "40.0"},
    // The computed arrays and the range given alone are cut alike.
    {"A4", "80", "80.0"},
    // LOG's base element by element; LibreOffice answers its
    // invalid-argument error Err:502 for the negative number (#VALUE! in the
    // files it writes).
    {"L10", "-0.8889686876112561", "-0.8889686876112561"},
    {"L11", "#NUM!", "Err:502"},
    {"L12", "3", "3.0"},
};

struct OperandClassesFiles : ::testing::Test {
  std::filesystem::path Dir = test::MakeTempDir("operand_classes");

  // The cases' cells of the first sheet of ABook after a calculation.
  static std::map<std::string, std::string> Calculated(TXLSSpreadsheet& ABook) {
    ABook.Calculate();
    std::map<std::string, std::string> values;
    for (const TCase& c : kCases) {
      int32_t col = 0, row = 0;
      EXPECT_TRUE(A1TextToCell(U16(c.Cell), col, row));
      TXLSFormulaValue v;
      ReadCellValue(&ABook[0]->Xc12Sheet()->Cells(), col, row, v);
      values[c.Cell] = test::CachedValueText(v);
    }
    return values;
  }
  static std::map<std::string, std::string> Calculated(const std::filesystem::path& AFile) {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(AFile));
    return Calculated(book);
  }
  static std::map<std::string, std::string> Expected(bool AArrayFormula = true) {
    std::map<std::string, std::string> values;
    for (const TCase& c : kCases)
      if (AArrayFormula || c.Cell[0] != 'L') values[c.Cell] = c.Expected;
    return values;
  }
  void MakeXlsx() {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    const test::TCommandResult made = test::RunPython(kMakeBook, {(Dir / "in.xlsx").string()});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }
  // The workbook of kMakeBook made through the API as an .xls workbook:
  // its cell formulas are compiled by the 97 format's encoder, the array
  // formula is given as text (the writer compiles it). Saved as ours.xls.
  std::filesystem::path OursXls(std::map<std::string, std::string>* ABeforeSaving = nullptr) {
    TXLSSpreadsheet book;
    book.SetVersion(xvExcel97);
    TXLSWorksheet& s = *book[0];
    TXLSWorksheet& data = *book.Add();
    data.SetName(u"Data");
    const double e[] = {1, 1, 2, 3, 5, 5, 5};
    for (int32_t i = 0; i < 7; ++i) s.SetAsFloat(4, i, e[i]);
    const double f[] = {0.54, -0.03, 8}, g[] = {2, 3, 2};
    for (int32_t i = 0; i < 3; ++i) {
      s.SetAsFloat(5, i, f[i]);
      s.SetAsFloat(6, i, g[i]);
    }
    for (int32_t i = 0; i < 5; ++i) {
      s.SetAsFloat(7, i, 10.0 * (i + 1));
      data.SetAsString(0, i, std::u16string(1, u"xyxzx"[i]));
      data.SetAsFloat(1, i, i + 1);
    }
    for (const auto& [ref, value] : {std::pair{u"I1", 2.0}, {u"J1", 3.0}, {u"K1", 5.0}, {u"K2", 6.0}, {u"K3", 7.0},
                                     {u"I2", 8.0}, {u"J2", 9.0}})
      s.SetAsFloatRef(ref, value);
    s.SetAsBooleanRef(u"C1", false);
    s.SetAsFormulaRef(u"A1", u"VLOOKUP(1,PI(),1)");
    s.SetAsFormulaRef(u"A2", u"AVERAGE(ABS(IF((FREQUENCY(E1:E7,E1:E7)-1)>0,1)))");
    s.SetAsFormulaRef(u"A3", u"MMULT(IF(C1,I1:J1,K1:K3),IF(C1,K1:K2,I2:K2))");
    s.SetAsFormulaRef(u"A4", u"SUMPRODUCT((Data!A1:A20=\"x\")*(Data!B1:B20>1),H1:H20)");
    TXLSCellMMU& cells = s.Xc12Sheet()->Cells();
    for (int32_t row = 9; row <= 11; ++row) {
      TXLSFormulaHelper& h = cells.FormulaHelper();
      h.Clear();
      h.SetCol(11);
      h.SetRow(row);
      h.SetStyle(0);
      if (row == 9) {
        h.SetFormulaType(xcftArray);
        h.SetTargetRef(11, 9, 11, 11);
        h.SetHasApply(true);
        h.SetFormula(u"LOG(F1:F3,G1:G3)");
      } else {
        h.SetFormulaType(xcftArrayChild);
        h.SetParentCol(11);
        h.SetParentRow(9);
      }
      h.SetAsFloat(0);
      cells.StoreFormula();
    }
    if (ABeforeSaving) *ABeforeSaving = Calculated(book);
    book.SaveToFile(PathToText(Dir / "ours.xls"), xvExcel97);
    return Dir / "ours.xls";
  }
};

TEST_F(OperandClassesFiles, FormulasOfAnXlsxGivenAsText) {
  MakeXlsx();
  EXPECT_EQ(Calculated(Dir / "in.xlsx"), Expected());
}

// The cell formulas are run from the tokens the engine's encoder makes
// before the workbook is saved; all of them after it is read back.
TEST_F(OperandClassesFiles, FormulasOfTheEnginesXls) {
  std::map<std::string, std::string> before;
  const std::filesystem::path file = OursXls(&before);
  before.erase("L10");
  before.erase("L11");
  before.erase("L12");
  EXPECT_EQ(before, Expected(false));
  EXPECT_EQ(Calculated(file), Expected());
}

TEST_F(OperandClassesFiles, FormulasOfLibreOfficesXls) {
  MakeXlsx();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(Dir / "in.xlsx").string()}, "xls:MS Excel 97", Dir / "lo"));
  EXPECT_EQ(Calculated(Dir / "lo" / "in.xls"), Expected());
}

TEST_F(OperandClassesFiles, LibreOfficeReadsTheClassesTheEngineWrites) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const test::TCommandResult lo = test::RunOracle("lo_recalc_values.py", {OursXls().string()});
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  std::map<std::string, std::string> got;
  for (const std::string& line : test::SplitLines(lo.Output)) {
    const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos || line.substr(0, tab1) != "Sheet1") continue;
    got[line.substr(tab1 + 1, tab2 - tab1 - 1)] = line.substr(tab2 + 1);
  }
  for (const TCase& c : kCases) {
    if (*c.LibreOffice) {
      EXPECT_EQ(got[c.Cell], c.LibreOffice) << c.Cell;
    }
  }
}

}  // namespace
}  // namespace xls
