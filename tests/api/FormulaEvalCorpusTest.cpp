// The evaluator on workbooks another program calculated: LibreOffice's
// per-function test sheets (../shared/formula-cases), as .xls (formulas
// held in the 97 format) and as .xlsx (compiled to own byte code when
// read). Every formula cell whose functions all have an implementation is
// evaluated through the formula service, and its value is compared with
// the value the file stores. Cells calling functions still to come are
// left out, so the comparison grows as the families land.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using namespace test;

std::filesystem::path CasesDir() { return FormulaCasesDir() / "libreoffice"; }

std::vector<std::filesystem::path> CaseFiles(const std::string& AExtension) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CasesDir()))
    if (entry.is_regular_file() && entry.path().extension() == AExtension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// LibreOffice keeps logical results as the numbers 1 and 0 and writes
// them so.
bool SameValue(const TXLSFormulaValue& AExpected, const TXLSFormulaValue& AGot) {
  TCachedValueOptions options;
  options.BooleanAsNumber = true;
  bool asNumber = false;
  return SameCachedValue(AExpected, AGot, options, asNumber);
}

// Cells whose stored value another program would not give, each with its
// reason (the workbook without its extension, the sheet and the cell; both
// copies of a workbook share the entries).
struct TKnownDifference {
  const char* Cells;  // "workbook sheet!cell ..." separated by blanks after the workbook
  const char* Reason;
};
constexpr TKnownDifference kKnownDifferences[] = {
    {"information/isblank Sheet2!C11 Sheet2!C12", "LibreOffice keeps logical values as the numbers 1 and 0: TRUE = 1"},
    {"information/isna Sheet2!C11 Sheet2!C12", "logical values as numbers"},
    {"information/isnumber Sheet2!A7 Sheet2!C12 Sheet2!C13 Sheet2!C14 Sheet2!C15 Sheet2!C16",
     "logical values as numbers: ISNUMBER(TRUE) is TRUE there"},
    {"information/type Sheet2!A2", "logical values as numbers: TYPE(TRUE) is 1 there"},
    {"text/lower Sheet2!C10", "logical values as numbers: EXACT(...) = 1"},
    {"information/n Sheet2!A7", "LibreOffice looks into an area that does not meet the formula's row"},
    {"information/type Sheet2!A15", "TYPE of a reference to a formula cell is 8 in LibreOffice"},
    {"information/info Sheet2!A2 Sheet2!A3 Sheet2!A4 Sheet2!A5 Sheet2!A6", "INFO answers for the system it runs on"},
    {"logical/iferror Sheet2!A19", "IFERROR of a missing argument is #N/A in LibreOffice"},
    {"mathematical/mod tdf113211!D2 tdf113211!D3 tdf113211!D4 tdf113211!D5 tdf113211!D6",
     "LibreOffice's own failing cases of MOD (see the cases' README)"},
    {"spreadsheet/error.type Sheet2!A13", "ERROR.TYPE of a cell LibreOffice held another error in"},
    {"spreadsheet/indirect Sheet2!A12", "INDIRECT of LibreOffice's own reference syntax (Local1.A1)"},
    {"spreadsheet/lookup Sheet2!C27", "a formula's empty result is stored as 0 but compares as empty in LibreOffice"},
    {"spreadsheet/row Sheet2!A14", "CELL(\"ROW\") without a reference: the formula's row in LibreOffice"},
    {"statistical/t.test Sheet2!C2 Sheet2!C6", "an error result LibreOffice stored as 0"},
    {"mathematical/exp Sheet2!C2", "LibreOffice compares numbers that differ in their last digits as equal"},
    {"financial/irr bug40460!F251",
     "the difference of two nearly equal cached values, which the files keep to 15 significant digits"},
    {"text/clean Sheet2!J3 Sheet2!J4 Sheet2!J5 Sheet2!J6 Sheet2!J7 Sheet2!J8 Sheet2!J9 Sheet2!J10 Sheet2!J13 "
     "Sheet2!J14 Sheet2!J16 Sheet2!J17 Sheet2!J18 Sheet2!J19 Sheet2!J20 Sheet2!J21 Sheet2!J22 Sheet2!J23 Sheet2!J24 "
     "Sheet2!J25 Sheet2!J26 Sheet2!J27 Sheet2!J28 Sheet2!J29 Sheet2!J30 Sheet2!J31 Sheet2!J32 Sheet2!J33 Sheet2!J41 "
     "Sheet2!J42 Sheet2!J51",
     "LibreOffice drops the control and non-characters of a text result when it writes it"},
};

// The known difference of the cell, nullptr when none.
const TKnownDifference* KnownDifference(const std::string& AWorkbook, const std::string& ACell) {
  for (const TKnownDifference& known : kKnownDifferences) {
    const std::string cells = std::string(" ") + known.Cells + " ";
    if (cells.find(" " + AWorkbook + " ") == 0 && cells.find(" " + ACell + " ") != std::string::npos) return &known;
  }
  return nullptr;
}

struct TFormulaCell {
  int32_t Sheet, Col, Row;
  bool Array;
  TXLSFormulaValue Expected;
  bool Compare;
};

std::string Where(const std::filesystem::path& AFile, TXc12Manager& AManager, const TFormulaCell& ACell) {
  return AFile.lexically_relative(CasesDir()).string() + " " + U8(AManager.Worksheets().Items(ACell.Sheet)->Name()) +
         "!" + U8(CellToA1Text(ACell.Col, ACell.Row));
}

// A formula's text as both copies can be compared: without the "_xlfn."
// prefixes and the parentheses of TRUE() and FALSE().
std::u16string PlainFormulaText(TXLSCellMMU& AStore, int32_t ACol, int32_t ARow) {
  std::u16string text = AStore.DecodeFormulaText(AStore.FindCell(ACol, ARow));
  for (const std::u16string_view drop : {u"_xlfn.", u"TRUE()", u"FALSE()"}) {
    const std::u16string keep = drop.back() == u')' ? std::u16string(drop.substr(0, drop.size() - 2)) : u"";
    for (size_t at = text.find(drop); at != std::u16string::npos; at = text.find(drop, at + keep.size()))
      text.replace(at, drop.size(), keep);
  }
  return text;
}

// The cached formula result of the same cell in the reference copy, when
// it holds a formula there; ASame tells whether that is the same formula.
bool CachedResult(TXc12Manager& AManager, TXLSCellMMU& AStore, int32_t ASheet, int32_t ACol, int32_t ARow,
                  TXLSFormulaValue& AValue, bool& ASame) {
  if (ASheet >= AManager.Worksheets().Count()) return false;
  TXLSCellMMU& store = AManager.Worksheets().Items(ASheet)->Cells();
  TXLSCellItem item;
  if (!store.FindCell(ACol, ARow, item) || !store.IsFormula(item)) return false;
  ReadCellValue(&store, ACol, ARow, AValue);
  // A formula LibreOffice cannot write in the 97 format is written as
  // something else (an error constant, a name made a text).
  try {
    ASame = PlainFormulaText(AStore, ACol, ARow) == PlainFormulaText(store, ACol, ARow);
  } catch (const EXLSException&) {
    ASame = false;
  }
  return true;
}

void StoreResult(TXLSCellMMU& AStore, int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
  switch (AValue.ValType) {
    case xfvtFloat: AStore.AddFormulaVal(ACol, ARow, AValue.vFloat); break;
    case xfvtBoolean: AStore.AddFormulaVal(ACol, ARow, AValue.vBool); break;
    case xfvtError: AStore.AddFormulaVal(ACol, ARow, AValue.vErr); break;
    case xfvtString: AStore.AddFormulaVal(ACol, ARow, AValue.vStr); break;
    default: break;
  }
}

// Evaluates the cells of a workbook whose functions are all implemented
// and answers how many were compared; the differences go to AFailures.
// AReference, when given, is the same workbook as a package: LibreOffice's
// .xls export stores the text results of formulas as 0, so the package's
// results are what the cells are compared with, and they replace the .xls
// copy's cached results before anything is evaluated.
int32_t CompareWorkbook(const std::filesystem::path& AFile, TXc12Manager* AReference,
                        std::vector<std::string>& AFailures, std::set<std::string>& AKnownSeen) {
  TXLSSpreadsheet book;
  book.LoadFromFile(Utf8ToUtf16(AFile.string()));
  TXc12Manager& manager = *book.Manager();
  TXLSFormulaHandler& handler = *book.Formulas();
  std::vector<TFormulaCell> cells;
  for (int32_t s = 0; s < manager.Worksheets().Count(); ++s) {
    TXLSCellMMU& store = manager.Worksheets().Items(s)->Cells();
    std::vector<TFormulaCell> sheetCells;
    store.BeginIterate(0);
    while (store.IterateNext()) {
      const TXLSCellItem& item = store.IterCell();
      if (!store.IsFormula(item)) continue;
      TFormulaCell cell{s, store.IterCellCol(), store.IterCellRow(), false, TXLSFormulaValue(), true};
      ReadCellValue(&store, cell.Col, cell.Row, cell.Expected);
      if (AReference && !CachedResult(*AReference, store, s, cell.Col, cell.Row, cell.Expected, cell.Compare))
        continue;
      sheetCells.push_back(cell);
    }
    for (TFormulaCell& cell : sheetCells) {
      StoreResult(store, cell.Col, cell.Row, cell.Expected);
      if (!cell.Compare) continue;
      TXLSCellItem item = store.FindCell(cell.Col, cell.Row);
      if (!store.IsFormulaCompiled(item)) continue;
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = store.GetFormulaPtgs(item, ptgs);
      if (size <= 0 || (ptgs[0] >= 0xB8 && ptgs[0] <= 0xBB)) continue;  // parts of arrays, data tables
      std::u16string missing;
      try {
        missing = MissingFunction(ptgs, size);
      } catch (const EXLSException& e) {
        AFailures.push_back(Where(AFile, manager, cell) + ": unreadable code: " + e.what());
        continue;
      }
      if (!missing.empty()) continue;  // a function still to come
      TXLSFormulaArea area;
      cell.Array = store.GetFormulaTargetArea(item, area);
      cells.push_back(cell);
    }
  }
  // Array formulas write their areas: they come last, so that every other
  // cell reads what the file stored.
  std::stable_partition(cells.begin(), cells.end(), [](const TFormulaCell& c) { return !c.Array; });
  int32_t compared = 0;
  for (const TFormulaCell& c : cells) {
    const TXLSFormulaValue value = handler.EvaluateCell(c.Sheet, c.Col, c.Row);
    ++compared;
    std::filesystem::path workbook = AFile.lexically_relative(CasesDir());
    workbook.replace_extension();
    const std::string cell = U8(manager.Worksheets().Items(c.Sheet)->Name()) + "!" + U8(CellToA1Text(c.Col, c.Row));
    if (SameValue(c.Expected, value)) continue;
    if (KnownDifference(workbook.generic_string(), cell)) {
      AKnownSeen.insert(workbook.generic_string() + " " + cell);
    } else {
      TXLSCellMMU& store = manager.Worksheets().Items(c.Sheet)->Cells();
      AFailures.push_back(Where(AFile, manager, c) + " " + U8(store.DecodeFormulaText(store.FindCell(c.Col, c.Row))) +
                          ": " + CachedValueText(value) + ", stored " + CachedValueText(c.Expected));
    }
  }
  return compared;
}

// Both copies of every workbook; a difference not known fails, and so does
// a known one that no longer occurs in either copy.
TEST(FormulaEvalCorpus, CellsGiveTheStoredValues) {
  XLS_REQUIRE_FORMULA_CASES();
  std::vector<std::string> failures;
  std::set<std::string> knownSeen;
  for (const std::string extension : {".xlsx", ".xls"}) {
    int32_t compared = 0;
    for (const std::filesystem::path& file : CaseFiles(extension)) {
      SCOPED_TRACE(file.string());
      std::unique_ptr<TXLSSpreadsheet> reference;
      if (extension == ".xls") {
        std::filesystem::path package = file;
        package.replace_extension(".xlsx");
        if (!std::filesystem::exists(package)) continue;
        reference = std::make_unique<TXLSSpreadsheet>();
        reference->LoadFromFile(Utf8ToUtf16(package.string()));
      }
      compared += CompareWorkbook(file, reference ? reference->Manager() : nullptr, failures, knownSeen);
    }
    // The logical and information sheets alone hold hundreds of such cells.
    EXPECT_GT(compared, 500) << extension;
  }
  std::string report;
  for (size_t i = 0; i < failures.size() && i < 200; ++i) report += failures[i] + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " cells differ:\n" << report;
  for (const TKnownDifference& known : kKnownDifferences) {
    const std::string cells = known.Cells;
    const std::string workbook = cells.substr(0, cells.find(' '));
    for (size_t at = cells.find(' '); at != std::string::npos;) {
      const size_t next = cells.find(' ', at + 1);
      const std::string cell = cells.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      EXPECT_TRUE(knownSeen.count(workbook + " " + cell)) << "known difference no longer occurs: " << workbook << " "
                                                           << cell << " (" << known.Reason << ")";
      at = next;
    }
  }
}

}  // namespace
}  // namespace xls
