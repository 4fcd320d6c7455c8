#pragma once
// The function calls of a formula: the argument checks, the registered
// implementations, the functions called by name, and the calls taken
// element by element. Made for each call, on the state of the evaluator that
// runs the formula; used by the evaluator's own files only.

#include <cstdint>
#include <string>

#include "workbook/formula/XLSFormulaEvaluatorRun.h"

namespace xls {

class TXLSFunctionCalls {
public:
  using TRun = TXLSFormulaEvaluator::TRun;

  explicit TXLSFunctionCalls(TXLSFormulaEvaluator& AEval) : FEval(AEval) {}

  // The call a token asks for: an add-in or newer function behind function
  // 255 of the 97 format, element by element where the formula or its
  // arguments want it, else the function itself.
  void CallFunction(TRun& ARun, int32_t AFuncId, int32_t AArgCount, bool AFixed);
  // The row of the function table; "Unknown function id" outside it, the
  // evaluation being marked first as one that calls a function this engine
  // cannot compute (a file's id of a function the table lacks).
  const TXc12FuncData& FuncRow(int32_t AFuncId);
  // The evaluator's services of the same names.
  void DoFunctionFixed(int32_t AFuncId);
  void DoFunctionVar(int32_t AFuncId, int32_t AArgCount);
  void CallUserFunction(const std::u16string& AName, int32_t AArgCount);
  // One call per cell of the target area, each with that cell's elements of
  // the arguments taken element by element (ARow null: a function called by
  // name).
  // AArraysOnly (outside array formulas): only the arrays given for value
  // arguments are taken element by element; areas are passed whole.
  void EvaluateElementwise(const TXc12FuncData* ARow, const std::u16string& AUserName, int32_t AArgCount,
                           bool AFixed, bool AArraysOnly = false);

private:
  void CallAddInFunction(TRun& ARun, int32_t AArgCount);
  bool CheckArgCount(const TXc12FuncData& ARow, int32_t AArgCount);
  // Runs the registered implementation on the arguments on top of the
  // stack (no count check).
  void RunFunction(const TXc12FuncData& ARow, int32_t AArgCount, bool AFixed);
  // Outside array formulas, the arguments of AFuncId that take arrays, and
  // those in which a 97 file gives references array class, are computed
  // again from their code, element by element.
  void ComputeArrayArgs(TRun& ARun, int32_t AFuncId, int32_t AArgCount);
  // True when an array stands where the function takes a value.
  bool ValueArgHasArray(const TXc12FuncData& ARow, int32_t AArgCount) const;
  // True when, in the 97 format's code, one of the AArgCount values on top
  // of the stack holds a reference of array class.
  bool ArrayClassArgs(const TRun& ARun, int32_t AArgCount) const;
  // The operand class a 97 file gives the function token being run (value
  // class for anything else).
  static uint8_t FunctionTokenClass97(const TRun& ARun);

  TXLSFormulaEvaluator& FEval;
};

}  // namespace xls
