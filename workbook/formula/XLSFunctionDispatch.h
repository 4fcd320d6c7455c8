#pragma once
// Which implementation each worksheet-function id reaches. Two tables, one
// for functions compiled with a fixed argument count and one for those with
// a variable count; an id the function table knows but no family
// implements answers #N/A. Each family of functions registers its entries.

#include <array>
#include <cstdint>

#include "workbook/formula/XLSExcelFuncNames.h"

namespace xls {

class TValueStack;
class TXLSFormulaEvaluator;
class TXLSRangeIndexes;

// One call: the stack has had SetResult(ArgCount); the implementation reads
// its arguments and pushes exactly one result.
struct TXLSFuncCall {
  TValueStack& Stack;
  TXLSFormulaEvaluator& Evaluator;
  int32_t FuncId;
  int32_t ArgCount;

  // The ranges this calculation keeps, for a read in this call; null
  // outside a calculation and inside a nested evaluation (a data table's
  // runs change cells that are constants otherwise).
  TXLSRangeIndexes* KeptRanges() const;
};
using TXLSFuncImpl = void (*)(TXLSFuncCall& ACall);

class TXLSFuncTable {
public:
  // A fixed-count function (Min = Max in the function table) or one whose
  // count varies; an id outside the table, a form that does not match it
  // or an id given twice raises EXLSException.
  void AddFixed(int32_t AFuncId, TXLSFuncImpl AImpl);
  void AddVar(int32_t AFuncId, TXLSFuncImpl AImpl);
  // In the table the function's form calls for: a function whose argument
  // count cannot vary is compiled as a fixed-count call.
  void Add(int32_t AFuncId, TXLSFuncImpl AImpl);
  // The implementation of the id in the fixed or the variable table; null
  // when none.
  TXLSFuncImpl Find(int32_t AFuncId, bool AFixed) const;

private:
  std::array<TXLSFuncImpl, XLS_FUNC_MAXID + 1> FFixed{};
  std::array<TXLSFuncImpl, XLS_FUNC_MAXID + 1> FVar{};
};

// The one table, filled by the families on first use (thread-safe). INDIRECT
// (148) is the evaluator's own routine and is registered with the table.
const TXLSFuncTable& XLSFuncTable();

// Registration of each family (one file pair per family).
void RegisterLogicalFunctions(TXLSFuncTable& ATable);
void RegisterMathFunctions(TXLSFuncTable& ATable);
void RegisterDateFunctions(TXLSFuncTable& ATable);
void RegisterConditionalFunctions(TXLSFuncTable& ATable);
void RegisterMatrixFunctions(TXLSFuncTable& ATable);
void RegisterStatisticsFunctions(TXLSFuncTable& ATable);
void RegisterOrderStatsFunctions(TXLSFuncTable& ATable);
void RegisterAggregateFunctions(TXLSFuncTable& ATable);
void RegisterLookupFunctions(TXLSFuncTable& ATable);
void RegisterFinancialFunctions(TXLSFuncTable& ATable);
void RegisterDatabaseFunctions(TXLSFuncTable& ATable);
// The distributions, with the paired-data, test and regression functions.
void RegisterDistributionFunctions(TXLSFuncTable& ATable);
void RegisterTextFunctions(TXLSFuncTable& ATable);

}  // namespace xls
