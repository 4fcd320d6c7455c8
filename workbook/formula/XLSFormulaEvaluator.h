#pragma once
// Computes the value of a formula: executes its byte code (or the 97
// format's tokens behind the 0xFF/0xFE wrapper) at a cell on the value
// stack, resolving references, names, tables, array constants and function
// calls, and fills the cells of an array formula or a data table.
//
// One bad cell never aborts a calculation: a problem with the data becomes
// an error value; a failure inside a function becomes an error value in the
// cell plus a warning. Only malformed byte code raises.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

class TXc12Manager;
class TXLSFormulaContext;
class TXLSUserFuncData;

// A function called by a name outside the function table.
using TUserFunctionEvent = std::function<void(const std::u16string& AName, TXLSUserFuncData& AData)>;
// The value of an external-value token (its item id).
using TAxGDIFormulaValueEvent = std::function<double(uint32_t AItemId)>;

// Nested evaluation (names within names, INDIRECT of names) stops with an
// error value past this depth.
constexpr int32_t XLS_EVAL_MAXDEPTH = 64;

class TXLSFormulaEvaluator {
public:
  // AContext answers the 97 format's external-sheet list; may be null.
  TXLSFormulaEvaluator(TXc12Manager& AManager, TXLSFormulaContext* AContext = nullptr);
  ~TXLSFormulaEvaluator();
  TXLSFormulaEvaluator(const TXLSFormulaEvaluator&) = delete;
  TXLSFormulaEvaluator& operator=(const TXLSFormulaEvaluator&) = delete;

  // The value of the code at the cell; an array result fills ATargetArea
  // (when given) and answers its first element.
  TXLSFormulaValue Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                            int32_t APtgsSize, const TXLSFormulaArea* ATargetArea);
  // The same as text (an error as its text).
  std::u16string EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                             int32_t APtgsSize, const TXLSFormulaArea* ATargetArea);

  TValueStack& Stack() { return *FStack; }
  TXc12Manager& Manager() const { return FManager; }
  bool Volatile() const { return FVolatile; }
  void SetVolatile() { FVolatile = true; }
  int32_t SheetIndex() const { return FSheetIndex; }
  const TUserFunctionEvent& OnUserFunction() const { return FUserFuncEvent; }
  void SetOnUserFunction(TUserFunctionEvent AValue) { FUserFuncEvent = std::move(AValue); }
  const TAxGDIFormulaValueEvent& OnGDIValue() const { return FEvGDIValue; }
  void SetOnGDIValue(TAxGDIFormulaValueEvent AValue) { FEvGDIValue = std::move(AValue); }

  // ---- Services of the function dispatch and the functions.
  void DoFunctionFixed(int32_t AFuncId);
  void DoFunctionVar(int32_t AFuncId, int32_t AArgCount);
  void DoIndirect(int32_t AArgCount);
  // Pushes the value of a defined name given as text (errRef when none).
  void EvaluateNameText(const std::u16string& AName, int32_t ASheetIndex);
  void CallUserFunction(const std::u16string& AName, int32_t AArgCount);

private:
  class TExecution;

  TXc12Manager& FManager;
  TXLSFormulaContext* FContext;
  int32_t FSheetIndex = 0;
  int32_t FCol = 0;
  int32_t FRow = 0;
  const TXLSFormulaArea* FTargetArea = nullptr;
  TUserFunctionEvent FUserFuncEvent;
  std::unique_ptr<TValueStack> FStack;
  bool FVolatile = false;
  bool FIsExcel97 = false;
  int32_t FDepth = 0;
  TAxGDIFormulaValueEvent FEvGDIValue;
};

}  // namespace xls
