#pragma once
// The built-in functions of BIFF8 formulas, indexed by their function
// number (0..380), as the formula tokens tFunc and tFuncVar carry it.
//
// Each row gives the name, the argument counts and how each argument is
// compiled: the operand class (reference, value or array) and how the
// classes of the tokens inside the argument are converted, which decides
// whether a calculation reads a range as a whole, takes one value from
// it, or works on it as an array. Rows marked Macro are commands and
// functions of macro sheets: formulas are read with them (their names and
// fixed counts are needed to decode), and the encoder writes them only in
// defined names. The rows come from the one function table
// (workbook/model/XLSFunctions.def), which the formula engine reads too.

#include <array>
#include <cstdint>
#include <string_view>

namespace xls {

// Operand classes of formula tokens, added to a token's base id.
constexpr uint8_t kPtgClassRef = 0x20;
constexpr uint8_t kPtgClassValue = 0x40;
constexpr uint8_t kPtgClassArray = 0x60;

// How the classes inside an argument are converted: keep them, force value,
// force array, repeat the conversion around the call, or repeat it only for
// references.
enum TParamConv : uint8_t { pcOrg, pcVal, pcArr, pcRpt, pcRpx };

struct TExcelFunctions {
  uint16_t Id = 0;  // the function number; equals the row's index
  uint8_t Min = 0;  // fewest arguments
  uint8_t Max = 0;  // most arguments; 99: no limit of its own
  std::u16string_view Name;
  // Entry i is the class of argument i (kPtgClass...), 0 = the class of the
  // argument before; arguments after the sixth take the sixth's class. A
  // value class argument reads a reference as a single value.
  std::array<uint8_t, 6> ArgClass{};
  std::array<TParamConv, 6> ArgConv{};  // the conversion of argument i, as ArgClass
  uint8_t ReturnClass = kPtgClassValue;  // the class the function's own token is written with
  bool Volatile = false;                 // calculated again on every change
  bool Macro = false;                    // macro-sheet only

  bool IsFixed() const { return Min == Max; }
  // The class and conversion of argument AIndex (0-based); kPtgClassValue
  // and pcRpt for a function whose row gives none.
  uint8_t ClassOfArg(int32_t AIndex) const;
  TParamConv ConvOfArg(int32_t AIndex) const;
};

constexpr int32_t kExcelFunctionCount = 381;

extern const std::array<TExcelFunctions, kExcelFunctionCount> ExcelFunctionTable;

// The row of function number AId, nullptr outside the table.
const TExcelFunctions* ExcelFunctionById(int32_t AId);
// The number of the function named AName (exact comparison with the
// upper-case table names), -1 when none.
int32_t FindExcelFunction(std::u16string_view AName);

}  // namespace xls
