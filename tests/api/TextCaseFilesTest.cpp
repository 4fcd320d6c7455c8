// Upper and lower case of letters beyond Latin-1, in the text functions and
// in everything that compares texts without regard to case (sheet and
// defined names, lookup keys, criteria): a workbook typed as an .xlsx, the
// engine's calculation against LibreOffice's recalculation of the same
// file. Greek shows the faults best: the final sigma, the tonos and the
// dialytika letters lie outside the plain alphabet of each case.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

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

// Sheet1 B1:C3 a lookup table, a sheet named Τιμές with 7 in A1 and a
// defined name ποσό for Sheet1!C3; the formulas of kCases go down column A.
constexpr const char* kMakeBook =
    "import sys, json, openpyxl\n"
    "from openpyxl.workbook.defined_name import DefinedName\n"
    "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
    "wb.create_sheet('\\u03a4\\u03b9\\u03bc\\u03ad\\u03c2')['A1'] = 7\n"
    "for r, (b, c) in enumerate([('\\u0386\\u03a3', 1), ('\\u03ac\\u03c2', 2), ('x', 3)], 1):\n"
    "    ws.cell(row=r, column=2, value=b); ws.cell(row=r, column=3, value=c)\n"
    "name = DefinedName('\\u03c0\\u03bf\\u03c3\\u03cc', attr_text='Sheet1!$C$3')\n"
    "try:\n"
    "    wb.defined_names[name.name] = name\n"
    "except (TypeError, AttributeError):\n"
    "    wb.defined_names.append(name)\n"
    "for r, f in enumerate(json.load(open(sys.argv[2], encoding='utf-8')), 1): ws.cell(row=r, column=1, value=f)\n"
    "wb.save(sys.argv[1])\n";

struct TCase {
  const char* Formula;
  const char* Engine;       // as test::CachedValueText writes it
  const char* LibreOffice;  // as lo_recalc_values.py prints it
};

const TCase kCases[] = {
    {"=UPPER(\"ς\")", "\"Σ\"", "Σ"},
    {"=UPPER(\"ά\")", "\"Ά\"", "Ά"},
    {"=UPPER(\"ϊ\")", "\"Ϊ\"", "Ϊ"},
    {"=UPPER(\"άέήίόύώϋ σας\")", "\"ΆΈΉΊΌΎΏΫ ΣΑΣ\"", "ΆΈΉΊΌΎΏΫ ΣΑΣ"},
    {"=UPPER(\"ёжé\")", "\"ЁЖÉ\"", "ЁЖÉ"},
    // A capital sigma that ends a word lowers to the final sigma.
    {"=LOWER(\"ΣΑΣ\")", "\"σας\"", "σας"},
    {"=LOWER(\"Σ\")", "\"σ\"", "σ"},
    {"=LOWER(\"ΆΈΪΫ\")", "\"άέϊϋ\"", "άέϊϋ"},
    {"=PROPER(\"σας λέξη\")", "\"Σας Λέξη\"", "Σας Λέξη"},
    {"=PROPER(\"ΣΑΣ\")", "\"Σας\"", "Σας"},
    {"=PROPER(\"άλφα-βήτα ΩΜΈΓΑ\")", "\"Άλφα-Βήτα Ωμέγα\"", "Άλφα-Βήτα Ωμέγα"},
    {"=SEARCH(\"Σ\",\"αβς\")", "3", "3.0"},
    {"=SEARCH(\"Ά\",\"βά\")", "2", "2.0"},
    {"=SEARCH(\"ϊ?\",\"αΪβ\")", "2", "2.0"},
    {"=SEARCH(\"Ά*ς\",\"γάβΣ\")", "2", "2.0"},
    {"=EXACT(\"ς\",\"Σ\")", "FALSE", "0.0"},
    {"=B1=B2", "TRUE", "1.0"},
    {"=MATCH(\"ΆΣ\",B1:B3,0)", "1", "1.0"},
    {"=MATCH(\"άς\",{\"x\",\"ΆΣ\"},0)", "2", "2.0"},
    {"=VLOOKUP(\"ΆΣ\",B2:C3,2,FALSE)", "2", "2.0"},
    {"=COUNTIF(B1:B3,\"ΆΣ\")", "2", "2.0"},
    {"='ΤΙΜΈΣ'!A1", "7", "7.0"},
    {"=ΠΟΣΌ*2", "6", "6.0"},
};

std::string JsonFormulas() {
  std::string json = "[";
  for (const TCase& c : kCases) {
    if (json.size() > 1) json += ",";
    json += "\"";
    for (const char* p = c.Formula; *p; ++p) {
      if (*p == '"' || *p == '\\') json += '\\';
      json += *p;
    }
    json += "\"";
  }
  return json + "]";
}

struct TextCaseFiles : ::testing::Test {
  std::filesystem::path Dir = test::MakeTempDir("text_case");
  std::filesystem::path Book = Dir / "in.xlsx";

  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    test::WriteFileBytes(Dir / "formulas.json", JsonFormulas());
    const test::TCommandResult made = test::RunPython(kMakeBook, {Book.string(), (Dir / "formulas.json").string()});
    ASSERT_EQ(made.ExitCode, 0) << made.Output;
  }
};

TEST_F(TextCaseFiles, EngineCalculatesAsCased) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Book));
  book.Calculate();
  for (size_t i = 0; i < std::size(kCases); ++i) {
    TXLSFormulaValue v;
    ReadCellValue(&book[0]->Xc12Sheet()->Cells(), 0, static_cast<int32_t>(i), v);
    EXPECT_EQ(test::CachedValueText(v), kCases[i].Engine) << kCases[i].Formula;
  }
}

TEST_F(TextCaseFiles, LibreOfficeAgrees) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const test::TCommandResult lo = test::RunOracle("lo_recalc_values.py", {Book.string()});
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  std::map<std::string, std::string> got;
  for (const std::string& line : test::SplitLines(lo.Output)) {
    const std::vector<std::string> f = test::SplitTabs(line);
    if (f.size() == 3 && f[0] == "Sheet1") got[f[1]] = f[2];
  }
  for (size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(got["A" + std::to_string(i + 1)], kCases[i].LibreOffice) << kCases[i].Formula;
}

}  // namespace
}  // namespace xls
