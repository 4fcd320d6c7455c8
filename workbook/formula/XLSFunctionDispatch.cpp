/*
 * Maps a function id and the kind of its call token, fixed or variable argument count, to the code
 * that computes it. The table is filled once, on the first call of XLSFuncTable, and is read-only
 * from then on. Each entry is checked against the function table as it goes in, so a mismatch
 * throws while the table is built, not when a formula runs.
 */
#include "workbook/formula/XLSFunctionDispatch.h"

#include <string>

#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// A registration must match the function table: a fixed-count token
// reaches functions whose Min equals Max, a variable-count token all others,
// and no id has two implementations.
void CheckRegistration(int32_t AFuncId, bool AFixed, const TXLSFuncImpl* AFixedTable, const TXLSFuncImpl* AVarTable,
                       TXLSFuncImpl AImpl) {
  const std::string id = std::to_string(AFuncId);
  if (!AImpl) throw EXLSException("No implementation given for function id " + id);
  const TXc12FuncData* row =
      (AFuncId >= 0 && AFuncId <= XLS_FUNC_MAXID) ? XLSExcelFuncNames().Items(AFuncId) : nullptr;
  // Must precede the lookups below, which index both arrays with the id unchecked.
  if (!row) throw EXLSException("Unknown function id \"" + id + "\"");
  // A row with Min 1 and Max 2 passes only through AddVar; AddFixed throws for it.
  if ((row->Min == row->Max) != AFixed)
    throw EXLSException("Function id " + id + (AFixed ? " has a variable argument count" : " has a fixed argument count"));
  if (AFixedTable[AFuncId] || AVarTable[AFuncId]) throw EXLSException("Function id " + id + " registered twice");
}

void Indirect(TXLSFuncCall& ACall) { ACall.Evaluator.DoIndirect(ACall.ArgCount); }

TXLSFuncTable MakeTable() {
  TXLSFuncTable table;
  // INDIRECT resolves reference text with the evaluator's own state.
  table.AddVar(kFuncIndirect, Indirect);
  RegisterLogicalFunctions(table);
  RegisterMathFunctions(table);
  RegisterDateFunctions(table);
  RegisterConditionalFunctions(table);
  RegisterMatrixFunctions(table);
  RegisterStatisticsFunctions(table);
  RegisterOrderStatsFunctions(table);
  RegisterAggregateFunctions(table);
  RegisterLookupFunctions(table);
  RegisterFinancialFunctions(table);
  RegisterDatabaseFunctions(table);
  RegisterDistributionFunctions(table);
  RegisterTextFunctions(table);
  return table;
}

}  // namespace

void TXLSFuncTable::AddFixed(int32_t AFuncId, TXLSFuncImpl AImpl) {
  CheckRegistration(AFuncId, true, FFixed.data(), FVar.data(), AImpl);
  FFixed[static_cast<size_t>(AFuncId)] = AImpl;
}

void TXLSFuncTable::AddVar(int32_t AFuncId, TXLSFuncImpl AImpl) {
  CheckRegistration(AFuncId, false, FFixed.data(), FVar.data(), AImpl);
  FVar[static_cast<size_t>(AFuncId)] = AImpl;
}

void TXLSFuncTable::Add(int32_t AFuncId, TXLSFuncImpl AImpl) {
  if (XLSExcelFuncNames().FixedArgs(AFuncId))
    AddFixed(AFuncId, AImpl);
  else
    AddVar(AFuncId, AImpl);
}

// An id registered for one kind gives null when asked for as the other. RunFunction turns null
// into #N/A and marks the evaluation as unimplemented.
TXLSFuncImpl TXLSFuncTable::Find(int32_t AFuncId, bool AFixed) const {
  if (AFuncId < 0 || AFuncId > XLS_FUNC_MAXID) return nullptr;
  return AFixed ? FFixed[static_cast<size_t>(AFuncId)] : FVar[static_cast<size_t>(AFuncId)];
}

// Null when evaluations are nested deeper than one level, so callers must manage without the
// indexes.
TXLSRangeIndexes* TXLSFuncCall::KeptRanges() const {
  return Evaluator.Depth() <= 1 ? Stack.RangeIndexes() : nullptr;
}

const TXLSFuncTable& XLSFuncTable() {
  // If MakeTable throws, the static stays uninitialized and the next call builds the table again.
  static const TXLSFuncTable table = MakeTable();
  return table;
}

}  // namespace xls
