#pragma once
// Checks a calculation against the values a workbook file stores: every
// formula cell of every sheet is evaluated with the workbook's formula
// service and its result compared with the cell's cached value, the one
// the program that wrote the file computed.
//
// What is compared: numbers within a relative tolerance of 1e-9 or an
// absolute one of 1e-12, texts exactly, Booleans and errors by value. A
// formula that calls a function without an implementation yet (an id the
// dispatch table does not hold, or a function called by name) is counted
// as not comparable, not as a difference; so are formulas kept as text
// (not compiled), formulas without a cached value, and data tables.
//
// Evaluating never changes what is compared: a plain formula's result is
// not written anywhere. An array formula writes its result into the cells
// of its area, so the cached values of the whole area are taken before,
// the written cells compared right after, and the cached values put back
// before the next formula: every formula is evaluated against the file's
// own values (or those of a reference copy, see TCachedValueOptions), never
// against another formula's result of this run, so one wrong result does
// not make its dependents look wrong too.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSPtgs.h"

namespace xls {

class TXc12Manager;
class TXLSFormulaHandler;
class TXLSFormulaContext;

namespace test {

// ../shared/formula-cases: workbooks whose formula cells hold values
// another spreadsheet program computed (see its README).
std::filesystem::path FormulaCasesDir();
bool HaveFormulaCases();

struct TCachedValueOptions {
  double RelTolerance = 1e-9;
  double AbsTolerance = 1e-12;
  // A Boolean result equals a cached number 1 or 0 (and the reverse):
  // some programs store the Boolean results of formulas as numbers.
  // Such cells are counted apart (BooleanAsNumber).
  bool BooleanAsNumber = false;
  // When not empty, only the formulas that call one of these function ids
  // are evaluated; the others count as not selected.
  std::vector<int32_t> Functions;
  // The same workbook as another file the same program wrote (the .xlsx
  // copy of an .xls one), when the workbook's own cached values cannot be
  // trusted: LibreOffice's .xls export stores the text result of a formula
  // as 0 and writes a formula it cannot express in the 97 format as
  // something else (an error constant, a name as a text). The reference's
  // cached value of every formula cell it holds a formula in (sheets by
  // position) replaces the workbook's own before anything is evaluated, and
  // a formula the reference holds differently, or not at all, is not
  // compared.
  TXc12Manager* Reference = nullptr;
};

struct TCachedValueDifference {
  std::string Sheet;
  std::string Cell;     // A1
  std::string Formula;  // the formula's text (the top-left cell's for an array)
  std::string Expected;
  std::string Got;
  // "Sheet2!A7: ISNUMBER(TRUE()) expected TRUE, got FALSE".
  std::string Text() const;
};

struct TCachedValueReport {
  int32_t Formulas = 0;       // formula cells met (array and data table cells each)
  int32_t Compared = 0;       // cells whose value was compared
  int32_t Equal = 0;          // of those, equal
  int32_t BooleanAsNumber = 0;  // of those, equal only as Boolean and number
  int32_t NotComparable = 0;  // cells of formulas calling a function without implementation
  int32_t NotSelected = 0;    // formulas left out by TCachedValueOptions::Functions
  int32_t NotCompiled = 0;    // formulas kept as text
  int32_t NoCachedValue = 0;  // formulas stored without a result
  int32_t NotInReference = 0;  // formulas TCachedValueOptions::Reference holds differently or not at all
  // Functions without implementation and how many formulas call them.
  std::map<std::string, int32_t> MissingFunctions;
  std::vector<TCachedValueDifference> Differences;
  // The counts in one line, then each difference on a line of its own.
  std::string Text() const;
};

// The value a cell shows, as the report writes it: a number in the
// shortest form that reads back the same, a text in double quotes (its
// control characters and non-characters as \uXXXX), TRUE or FALSE, an
// error's text, "(empty)".
std::string CachedValueText(const TXLSFormulaValue& AValue);
// Whether AGot (a result) equals AExpected (a cached value) under the
// options; ABooleanAsNumber tells when only that rule made them equal.
bool SameCachedValue(const TXLSFormulaValue& AExpected, const TXLSFormulaValue& AGot,
                     const TCachedValueOptions& AOptions, bool& ABooleanAsNumber);
// Where a call by name in the 97 format (function 255) finds its name: the
// workbook's defined names and its external (add-in) names, as the
// evaluator looks them up.
struct TCallNames {
  TXc12Manager* Manager = nullptr;
  const TXLSFormulaContext* Context = nullptr;
};
// The name of the first function the code calls that has no implementation
// (own byte code and wrapped 97 tokens alike); empty when every call has
// one. A function called by name counts under its name when the name is
// not one of an implemented function (an add-in, a later function), and as
// "(function called by name)" when the name cannot be found (no ANames).
std::u16string MissingFunction(const TXLSPtgs* APtgs, int32_t APtgsSize, const TCallNames* ANames = nullptr);
// Calls ACall with the id of every function the code calls, in the order of
// the code. A function called by name has the id its name has in the
// function table (the name found through ANames in the 97 format), else -1;
// its name comes along when it is known. ACall answers false to end the
// walk.
void ForEachFunctionCall(const TXLSPtgs* APtgs, int32_t APtgsSize,
                         const std::function<bool(int32_t AId, std::u16string_view AName)>& ACall,
                         const TCallNames* ANames = nullptr);

// Evaluates every formula cell of every sheet of the workbook and compares
// it with its cached value.
TCachedValueReport CompareCachedValues(TXc12Manager& AManager, TXLSFormulaHandler& AHandler,
                                       const TCachedValueOptions& AOptions = {});

}  // namespace test
}  // namespace xls

// Skips the current test with a clear message when the formula cases are
// absent.
#define XLS_REQUIRE_FORMULA_CASES()                                                              \
  do {                                                                                           \
    if (!::xls::test::HaveFormulaCases())                                                        \
      GTEST_SKIP() << "formula cases folder " << ::xls::test::FormulaCasesDir() << " is absent"; \
  } while (0)
