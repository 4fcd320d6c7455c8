// The logical and information functions evaluated on real workbooks and
// compared with the values those files store (tests/support/CachedValues.h):
//
// - Apache POI's test workbooks for IF, AND, OR, NOT, the IS functions and
//   IFNA (../shared/corpus/poi), whose cached values the desktop
//   spreadsheet program computed, evaluated from the 97-format tokens the
//   reader keeps;
// - the formulas that call these functions in other workbooks of the
//   corpus, most of them saved by the desktop program (.xlsx files from the
//   byte code the reader compiles);
// - LibreOffice's per-function sheets of the logical and information
//   functions and of ERROR.TYPE (../shared/formula-cases/libreoffice), once
//   as .xls and once as .xlsx, whose cached values LibreOffice computed.
//   LibreOffice keeps the Boolean results of some formulas as the numbers
//   1 and 0; those count as equal to our Booleans (and are counted apart).
//
// Every difference that remains is in kKnownDifferences below with its
// reason; a difference not listed fails, and so does an entry whose
// difference no longer occurs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSExcelFuncNames.h"

namespace xls {
namespace {

using namespace test;
namespace fs = std::filesystem;

struct TKnownDifference {
  const char* File;  // below its folder, without the extension: both forms
  const char* Cell;  // Sheet!A1
  const char* Reason;
};

// Reasons shared by several cells.
// LibreOffice's .xls export writes 0 as the cached value of a formula whose
// result is a text (the .xlsx copy has the text).
constexpr const char* kTextStoredAsZero = "the .xls file stores 0 for the formula's text result";
constexpr const char* kComparesTextStoredAsZero =
    "compares a cell whose text result the .xls file stores as 0 (the comparison was true with the text)";
// LibreOffice has no Boolean type: its TRUE is the number 1, and it stores
// the cells of an array formula with Boolean results as numbers.
constexpr const char* kComparesBooleanAsNumber =
    "compares an array cell that LibreOffice stores as the number 1 or 0 with a Boolean; a number never equals a "
    "Boolean, and LibreOffice's TRUE is the number 1";
constexpr const char* kBooleanIsNumber =
    "TRUE is a Boolean, as in the desktop program (ISNUMBER(TRUE) is FALSE, TYPE(TRUE) 4); LibreOffice's TRUE is the "
    "number 1";
// LibreOffice's .xls export writes some formulas (error constants as
// arguments, a wrong argument count) as the constant #N/A alone.
constexpr const char* kFormulaWrittenAsNA =
    "the .xls file holds the formula as the constant #N/A; the cached value is LibreOffice's result for the formula "
    "it could not write";
// A one-cell array formula runs a function that takes single values once,
// with the first element of each argument, instead of on the whole arrays:
// SUM then adds one result where the desktop program adds the array of
// them (SUM(IF(F47:F51=F47,G47:G51)) is 100, not 800).
constexpr const char* kArrayOfOneCallPerCell =
    "in a one-cell array formula IF, NOT or ISBLANK is called once with the first elements, not on the whole "
    "arrays, so SUM adds one value instead of the array of results";
constexpr const char* kInfoOfTheMachine =
    "INFO answers only \"pig\"; the other types describe the program and the machine that calculated the file";

// The differences that remain, each with its reason.
const TKnownDifference kKnownDifferences[] = {
    {"poi/IfFunctionTestCaseData", "IF!B51", kArrayOfOneCallPerCell},
    {"poi/IfFunctionTestCaseData", "IF!B52", kArrayOfOneCallPerCell},
    {"poi/IfFunctionTestCaseData", "IF!B53", kArrayOfOneCallPerCell},
    {"poi/IfFunctionTestCaseData", "IF!B56", kArrayOfOneCallPerCell},
    {"poi/IfFunctionTestCaseData", "IF!B57", kArrayOfOneCallPerCell},
    {"poi/BooleanFunctionsTestCaseData", "Tests!B12", kArrayOfOneCallPerCell},
    {"poi/BooleanFunctionsTestCaseData", "Tests!B13", kArrayOfOneCallPerCell},
    {"sheetjs-test_files/formula_stress_test", "Information!B3", kInfoOfTheMachine},
    {"phpspreadsheet/formulas", "Sheet1!A80", kInfoOfTheMachine},
    {"libreoffice/information/info", "Sheet2!A2", kInfoOfTheMachine},
    {"libreoffice/information/info", "Sheet2!A3", kInfoOfTheMachine},
    {"libreoffice/information/info", "Sheet2!A4", kInfoOfTheMachine},
    {"libreoffice/information/info", "Sheet2!A5", kInfoOfTheMachine},
    {"libreoffice/information/info", "Sheet2!A6", kInfoOfTheMachine},
    {"libreoffice/information/isblank", "Sheet2!C11", kComparesBooleanAsNumber},
    {"libreoffice/information/isblank", "Sheet2!C12", kComparesBooleanAsNumber},
    {"libreoffice/information/iserr", "Sheet2!A2",
     "the .xls file writes the undefined name as a text constant; the cached value is the result for the name"},
    {"libreoffice/information/iserror", "Sheet2!A2",
     "the .xls file writes the undefined name as a text constant; the cached value is the result for the name"},
    {"libreoffice/information/isna", "Sheet2!C11", kComparesBooleanAsNumber},
    {"libreoffice/information/isna", "Sheet2!C12", kComparesBooleanAsNumber},
    {"libreoffice/information/isnumber", "Sheet2!A7", kBooleanIsNumber},
    {"libreoffice/information/isnumber", "Sheet2!C12", kComparesBooleanAsNumber},
    {"libreoffice/information/isnumber", "Sheet2!C13", kComparesBooleanAsNumber},
    {"libreoffice/information/isnumber", "Sheet2!C14", kComparesBooleanAsNumber},
    {"libreoffice/information/isnumber", "Sheet2!C15", kComparesBooleanAsNumber},
    {"libreoffice/information/isnumber", "Sheet2!C16", kComparesBooleanAsNumber},
    {"libreoffice/information/n", "Sheet2!A7",
     "N of an area is 0 (an area carries no number); LibreOffice takes the area's cell in the formula's row, and "
     "there is none"},
    {"libreoffice/information/na", "Sheet2!A3", kFormulaWrittenAsNA},
    {"libreoffice/information/type", "Sheet2!A2", kBooleanIsNumber},
    {"libreoffice/information/type", "Sheet2!F5", kTextStoredAsZero},
    {"libreoffice/information/type", "Sheet2!A7", kFormulaWrittenAsNA},
    {"libreoffice/information/type", "Sheet2!A15",
     "LibreOffice's TYPE of a reference to a formula cell is 8; TYPE here is that of the cell's value"},
    {"libreoffice/logical/and", "Sheet2!F5", kTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!A6", kTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!G6", kTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!C6", kComparesTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!C13", kComparesTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!C14", kComparesTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!C15", kComparesTextStoredAsZero},
    {"libreoffice/logical/if", "Sheet2!C16", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C2", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C10", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C12", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C13", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C14", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!C15", kComparesTextStoredAsZero},
    {"libreoffice/logical/iferror", "Sheet2!A16", kFormulaWrittenAsNA},
    {"libreoffice/logical/iferror", "Sheet2!A17", kFormulaWrittenAsNA},
    {"libreoffice/logical/iferror", "Sheet2!A18", kFormulaWrittenAsNA},
    {"libreoffice/logical/iferror", "Sheet2!A19",
     "a missing argument is an empty value, which the cell shows as 0; LibreOffice answers #N/A"},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A4", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A6", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!F7", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A8", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A9", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A10", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A17", kFormulaWrittenAsNA},
    {"libreoffice/spreadsheet/error.type", "Sheet2!A13",
     "A9 holds an error of LibreOffice's own (of ERROR.TYPE(#getting_data)), written as #VALUE!; LibreOffice's "
     "ERROR.TYPE of it is #N/A"},
};

// The file's key below its folder, without the extension.
std::string FileKey(const fs::path& AFolder, const fs::path& AFile) {
  return (fs::relative(AFile, AFolder).parent_path() / AFile.stem()).generic_string();
}

// Evaluates the files and checks their differences against the known list
// (the entries of the files given only).
void CheckFiles(const fs::path& AFolder, const std::vector<fs::path>& AFiles, const TCachedValueOptions& AOptions) {
  std::set<std::string> keys, seen;
  std::string unexpected;
  for (const fs::path& file : AFiles) {
    const std::string key = FileKey(AFolder, file);
    keys.insert(key);
    TXLSSpreadsheet book;
    try {
      book.LoadFromFile(PathToText(file));
    } catch (const std::exception& e) {
      ADD_FAILURE() << file << " cannot be read: " << e.what();
      continue;
    }
    const TCachedValueReport report = CompareCachedValues(*book.Manager(), *book.Formulas(), AOptions);
    std::cout << fs::relative(file, AFolder).generic_string() << ": " << report.Text();
    EXPECT_GT(report.Equal, 0) << file;
    for (const TCachedValueDifference& d : report.Differences) {
      const std::string cell = d.Sheet + "!" + d.Cell;
      bool known = false;
      for (const TKnownDifference& k : kKnownDifferences)
        if (key == k.File && cell == k.Cell) {
          known = true;
          seen.insert(key + " " + cell);
        }
      if (!known) unexpected += fs::relative(file, AFolder).generic_string() + " " + d.Text() + "\n";
    }
  }
  EXPECT_EQ(unexpected, "") << "differences from the cached values that are not known";
  for (const TKnownDifference& k : kKnownDifferences)
    if (keys.count(k.File) && !seen.count(std::string(k.File) + " " + k.Cell))
      ADD_FAILURE() << "known difference no longer occurs: " << k.File << " " << k.Cell << " (" << k.Reason << ")";
}

std::vector<int32_t> LogicalFunctionIds() {
  std::vector<int32_t> ids;
  for (const char16_t* name : {u"IF", u"AND", u"OR", u"NOT", u"TRUE", u"FALSE", u"IFERROR", u"NA", u"ISNA",
                               u"ISERROR", u"ISERR", u"ISTEXT", u"ISNUMBER", u"ISLOGICAL", u"ISNONTEXT", u"ISBLANK",
                               u"ISREF", u"N", u"TYPE", u"ERROR.TYPE", u"CELL", u"INFO"})
    ids.push_back(XLSExcelFuncNames().FindId(name));
  return ids;
}

TEST(EvaluateCorpus, PoiLogicalWorkbooks) {
  XLS_REQUIRE_CORPUS();
  const fs::path poi = CorpusDir() / "poi";
  std::vector<fs::path> files;
  for (const char* name : {"IfFunctionTestCaseData.xls", "LogicalFunctionsTestCaseData.xls",
                           "BooleanFunctionsTestCaseData.xls", "IfNaTestCaseData.xls"})
    files.push_back(poi / name);
  CheckFiles(CorpusDir(), files, {});
}

// Workbooks of the corpus that use the logical and information functions
// among others: the formulas that call them are evaluated.
TEST(EvaluateCorpus, FormulasOfTheLogicalFunctionsInOtherWorkbooks) {
  XLS_REQUIRE_CORPUS();
  std::vector<fs::path> files;
  for (const char* name : {"poi/FormulaEvalTestData_Copy.xlsx", "sheetjs-test_files/formula_stress_test.xlsx",
                           "sheetjs-test_files/ErrorTypes.xls", "sheetjs-test_files/ErrorTypes.xlsx",
                           "poi/12843-1.xls", "poi/15228.xls", "poi/44891.xls", "poi/MatchFunctionTestCaseData.xls",
                           "poi/Trend.xls", "exceldatareader/Test_LotsOfSheets.xls",
                           "exceldatareader/Test_Issue_11642_ValuesNotLoaded.xls", "phpspreadsheet/formulas.xls",
                           "phpspreadsheet/issue.4248.xlsx", "closedxml/ceiling-floor.xlsx"})
    files.push_back(CorpusDir() / name);
  TCachedValueOptions options;
  options.Functions = LogicalFunctionIds();
  CheckFiles(CorpusDir(), files, options);
}

TEST(EvaluateCorpus, LibreOfficeLogicalAndInformationSheets) {
  XLS_REQUIRE_FORMULA_CASES();
  const fs::path root = FormulaCasesDir() / "libreoffice";
  std::vector<fs::path> files;
  for (const char* folder : {"logical", "information"})
    for (const fs::directory_entry& e : fs::directory_iterator(root / folder))
      if (e.path().extension() == ".xls" || e.path().extension() == ".xlsx") files.push_back(e.path());
  for (const char* name : {"error.type.xls", "error.type.xlsx"}) files.push_back(root / "spreadsheet" / name);
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 30u);
  TCachedValueOptions options;
  options.BooleanAsNumber = true;
  CheckFiles(FormulaCasesDir(), files, options);
}

}  // namespace
}  // namespace xls
