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
#include <vector>

#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSNameCodeCache.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TXc12Manager;
class TXLSCellMMU;
class TXLSFormulaContext;
class TXLSUserFuncData;

// A function called by a name outside the function table.
using TUserFunctionEvent = std::function<void(const std::u16string& AName, TXLSUserFuncData& AData)>;
// The value of an external-value token (its item id).
using TAxGDIFormulaValueEvent = std::function<double(uint32_t AItemId)>;

// Nested evaluation (names within names, INDIRECT of names, the formulas of
// a data table) stops with #REF! past this depth.
constexpr int32_t XLS_EVAL_MAXDEPTH = 64;
// Names met while one formula runs (each cell of a data table counts as a
// formula of its own); past this, a name gives #REF!. Names that use other
// names twice would otherwise double the work at every level.
constexpr int32_t XLS_EVAL_MAXNAMES = 1 << 16;
// Tokens run, calls made and array elements made for one formula, nested
// code and every cell of an array formula or data table included; past
// this the evaluation raises "Formula needs too many steps" (a stored cell
// gets an error value).
constexpr int64_t XLS_EVAL_MAXSTEPS = int64_t{1} << 24;
// A data table calculates each cell of its body by putting its input values
// into the input cells and running the formulas between them and the
// margin formula again: at most this many formula cells are looked at to
// find those formulas, and at most this many formulas run for one table.
// Past either the table keeps its values, with kWarnDataTableTooLarge.
constexpr int32_t XLS_DATATABLE_MAXCHAIN = 100000;
constexpr int64_t XLS_DATATABLE_MAXWORK = int64_t{1} << 20;

class TXLSFormulaEvaluator {
public:
  // AContext answers the 97 format's external-sheet list and external
  // names; may be null.
  TXLSFormulaEvaluator(TXc12Manager& AManager, TXLSFormulaContext* AContext = nullptr);
  ~TXLSFormulaEvaluator();
  TXLSFormulaEvaluator(const TXLSFormulaEvaluator&) = delete;
  TXLSFormulaEvaluator& operator=(const TXLSFormulaEvaluator&) = delete;

  // The value of the code at the cell. With ATargetArea the formula is an
  // array formula (or a data table when the code is one): every result is
  // spread over the area (a single row or column repeated, #N/A where the
  // result has no element), the other cells receive their elements and the
  // answer is the first element; an area of more than XLS_ARRAY_MAXITEMS
  // cells gives #NUM! and one outside the sheet #REF!, before anything
  // runs. Never answers NaN or an infinity, an array or a list of areas.
  // Malformed byte code raises EXLSException, and so does an evaluation
  // started while another runs (from a user function's handler).
  TXLSFormulaValue Evaluate(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                            int32_t APtgsSize, const TXLSFormulaArea* ATargetArea);
  // The same as text (an error as its text).
  std::u16string EvaluateStr(int32_t ASheetIndex, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs,
                             int32_t APtgsSize, const TXLSFormulaArea* ATargetArea);

  TValueStack& Stack() { return *FStack; }
  TXc12Manager& Manager() const { return FManager; }
  bool Volatile() const { return FVolatile; }
  void SetVolatile() { FVolatile = true; }
  // True when the last evaluation called a function this engine cannot
  // compute (no implementation yet, a function called by name without a
  // handler, an external value without one): its #N/A says nothing about
  // the formula, so a calculation keeps the value the file stored. A data
  // table too large to calculate counts as such too.
  bool Unimplemented() const { return FUnimplemented; }
  int32_t SheetIndex() const { return FSheetIndex; }
  // How many runs of byte code are nested now: 1 in a formula's own run,
  // more inside a name, INDIRECT or a data table's evaluations.
  int32_t Depth() const { return FDepth; }
  // The cells an array formula fills; null outside one.
  const TXLSFormulaArea* TargetArea() const { return FTargetArea; }
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  // True while the code being run holds the 97 format's tokens.
  bool IsExcel97() const { return FIsExcel97; }
  const TUserFunctionEvent& OnUserFunction() const { return FUserFuncEvent; }
  void SetOnUserFunction(TUserFunctionEvent AValue) { FUserFuncEvent = std::move(AValue); }
  const TAxGDIFormulaValueEvent& OnGDIValue() const { return FEvGDIValue; }
  void SetOnGDIValue(TAxGDIFormulaValueEvent AValue) { FEvGDIValue = std::move(AValue); }
  // While set (a calculation sets it), the areas of references made only
  // when the formula runs are appended to AReads: the answers of OFFSET
  // and INDIRECT, the areas the range operator spans, and an answer of
  // INDEX that holds the formula's own cell. One that ROW, COLUMN, ROWS,
  // COLUMNS, AREAS, ISREF or OFFSET (as its base) takes at once, reading no
  // cell of it, is taken back. Null: nothing is noted.
  void SetDynamicReads(std::vector<TXLS3dCellArea>* AReads) { FDynamicReads = AReads; }
  // The state of the generator RAND draws from (XLSFuncMath.cpp), the
  // workbook's own: never seeded by the engine, it starts at 0.
  uint32_t& RandSeed() { return FRandSeed; }

  // ---- Services of the function dispatch and the functions.
  // The arguments stand on the stack, the last on top; each call replaces
  // them with exactly one value. An id outside the function table raises
  // "Unknown function id "<id>""; a registered function that raises
  // becomes an error value plus a warning.
  void DoFunctionFixed(int32_t AFuncId);
  // A count outside the function's range is reported as error 4020 or 4021
  // (which raises with the default error manager; otherwise the call gives
  // #VALUE!).
  void DoFunctionVar(int32_t AFuncId, int32_t AArgCount);
  // INDIRECT(text [, a1]).
  void DoIndirect(int32_t AArgCount);
  // Pushes the value of a defined name given as text, seen from sheet
  // ASheetIndex (#REF! when there is none).
  void EvaluateNameText(const std::u16string& AName, int32_t ASheetIndex);
  // A function called by name: its handler's answer, #NAME? when the
  // handler sets none, #N/A without a handler.
  void CallUserFunction(const std::u16string& AName, int32_t AArgCount);

private:
  struct TRun;
  class TDepthGuard;
  // The function calls work on the evaluator's state.
  friend class TXLSFunctionCalls;

  // ---- Running byte code.
  void Execute(TRun& ARun);
  // Counts steps; raises past XLS_EVAL_MAXSTEPS.
  void Step(int64_t ACount = 1);
  void ExecuteToken(TRun& ARun);
  // The operators and the constants both forms share; false for any other
  // code.
  bool ExecuteShared(TRun& ARun, uint8_t ACode);
  void ExecuteToken97(TRun& ARun);
  // Runs a name's or a data-table cell's code on the stack, leaving exactly
  // one value; #REF! past the depth bound, and for a name past the count
  // bound.
  void ExecuteNested(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode, bool ANameMode);
  TRun MakeRun(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode, bool ANameMode) const;
  // MakeRun on a run whose lists keep their room (a formula's own run).
  void StartRun(TRun& ARun, const TXLSPtgs* APtgs, int32_t APtgsSize, bool AArrayMode, bool ANameMode) const;

  // ---- Operands.
  // A coordinate of own byte code: flags removed, or in name mode a
  // relative one taken from the formula's cell.
  int32_t ResolveCol(uint16_t AField, bool ANameMode) const;
  int32_t ResolveRow(uint32_t AField, bool ANameMode) const;
  // The same for the 97 format (relative flags in the column field;
  // AOffsets: relative parts are offsets from the formula's cell).
  void Resolve97(uint16_t ARowField, uint16_t AColField, bool AOffsets, int32_t& ACol, int32_t& ARow) const;
  void PushCell(int32_t ASheet, int32_t ACol, int32_t ARow);
  // #REF! for a sheet or an area outside the workbook; a sheet range gives
  // a list of areas.
  void PushAreaChecked(int32_t ASheet1, int32_t ASheet2, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // One cell of one sheet as a reference, anything else as an area.
  void PushAreaOrCell(int32_t ASheet1, int32_t ASheet2, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // An area of own byte code from its four fields (flags included).
  void PushOwnArea(uint32_t ARow1, uint32_t ARow2, uint16_t ACol1, uint16_t ACol2, int32_t ASheet1, int32_t ASheet2,
                   bool ANameMode);
  void PushOwnArea(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool ANameMode);
  // An area of the 97 format from its 8-byte field.
  void PushArea97(const TXLSPtgs* AField, int32_t ASheet1, int32_t ASheet2, bool AOffsets);
  // A name of the 97 format's code (1-based), and the function it names,
  // noted for a call of function 255.
  void PushName97(TRun& ARun, int32_t AIndex);
  void NoteFunctionName(TRun& ARun, const std::u16string& AName);
  void PushExternalCell(const TXLSPtgs* AToken);
  void PushExternalText(const TXLSPtgs* AToken);
  // A defined name by its position (0-based); AIs97: met in the 97 format's code.
  void PushDefinedName(int32_t AIndex, bool AArrayMode, bool AIs97);
  void PushArrayConstant(const TXLSPtgs* AToken);
  void PushArray97(TRun& ARun);
  void PushTable(const TXLSPtgs* AToken);
  void PushTableSpecial(const TXLSPtgs* AToken);
  void CombineTableItems(int32_t ACount, int32_t ASheet);
  // Sheet of a table token's sheet field: below 256 that sheet, otherwise
  // the formula's own.
  int32_t TableSheet(uint16_t AField) const;
  void UnaryOperator(uint8_t ACode, bool AArrayMode);
  // True when the operator on the top ACount values works element by
  // element: in array mode, or when one of them is an array.
  bool ArrayOperands(const TRun& ARun, int32_t ACount);

  // The area of a reference or area value for FDynamicReads; false for any
  // other value.
  bool DynamicArea(const TXLSFormulaValue& AValue, TXLS3dCellArea& AArea) const;
  // Notes the area of AValue in FDynamicReads (AOwnCellOnly: only when it
  // holds the formula's cell).
  void NoteDynamicRead(const TXLSFormulaValue& AValue, bool AOwnCellOnly = false);
  // Takes back the area noted last when it is AValue's: a function took it
  // for where it is or its size.
  void DropDynamicRead(const TXLSFormulaValue& AValue);

  // Notes where the value(s) the token just run left on the stack start
  // (ABefore: the run's values before the token).
  void NoteOperands(TRun& ARun, int32_t ABefore, int32_t AConstPos);

  // ---- Arrays and results.
  int32_t TargetWidth() const;
  int32_t TargetHeight() const;
  // An array for an area, array or single value, covering at most the part
  // a target of AWidth x AHeight can use; owned by the stack's garbage.
  TXLSArrayItem* ValueToArray(const TXLSFormulaValue& AValue, int32_t AWidth, int32_t AHeight);
  // Writes the elements of AResult into the target area (ElementAt); the
  // formula's own cell only with AWriteFirst (a data table).
  void FillTargetArea(const TXLSFormulaValue& AResult, bool AWriteFirst);

  // ---- Data tables (XLSFormulaEvaluatorDataTable.cpp).
  struct TDataTable;
  struct TDataTableStep;
  void EvaluateDataTable(const TXLSPtgs* AToken);
  // The input cells and the body of the table token at the target area.
  TDataTable DataTableLayout(const TXLSPtgs* AToken) const;
  // Finds the formulas each margin cell runs; false when the table is too
  // large to calculate (XLS_DATATABLE_MAXCHAIN, XLS_DATATABLE_MAXWORK).
  bool FindDataTableRuns(TDataTable& ATable, TXLSCellMMU* ACells);
  // The body's values: every cell's formulas run with its input values
  // (the cells they write are not given back here).
  std::unique_ptr<TXLSArrayItem> RunDataTableBody(const TDataTable& ATable, TXLSCellMMU& ACells);
  TXLSFormulaValue RunDataTableStep(const TDataTableStep& AStep);

  TXc12Manager& FManager;
  TXLSFormulaContext* FContext;
  int32_t FSheetIndex = 0;
  int32_t FCol = 0;
  int32_t FRow = 0;
  const TXLSFormulaArea* FTargetArea = nullptr;
  TUserFunctionEvent FUserFuncEvent;
  std::unique_ptr<TValueStack> FStack;
  bool FVolatile = false;
  bool FUnimplemented = false;
  bool FIsExcel97 = false;
  // An array formula runs (not a data table, whose cells are formulas of
  // their own).
  bool FArrayFormula = false;
  int32_t FDepth = 0;
  int32_t FNamesRun = 0;
  int64_t FSteps = 0;
  bool FRunning = false;
  // The run of the formula evaluated last: its lists keep their room for
  // the next formula.
  std::unique_ptr<TRun> FTopRun;
  TAxGDIFormulaValueEvent FEvGDIValue;
  TXLSNameCodeCache FNameCodes;
  std::vector<TXLS3dCellArea>* FDynamicReads = nullptr;
  uint32_t FRandSeed = 0;
};

}  // namespace xls
