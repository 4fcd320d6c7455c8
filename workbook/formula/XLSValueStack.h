#pragma once
// The operand stack of one evaluator, with every conversion between kinds
// of values (text to number, Boolean to number, empty to 0, a reference or
// an area to one cell), the readers with which worksheet functions take
// their arguments, the operators, and the iterator that walks arguments
// cell by cell.
//
// The function call protocol: the dispatcher calls SetResult(count); the
// function reads its arguments from the last to the first (PopRes and the
// typed readers) and pushes exactly one result, which lands in the slot of
// the first argument. A typed reader that fails has already pushed the
// error as the result and answers false: the function returns at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FormatSettings.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSNumberScratch.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TXc12Manager;
class TXLSCellMMU;
class TXLSRangeIndexes;
class TXLSMatrix;
class TValueStack;

// The longest text a formula makes (that a cell holds); a longer result of
// a concatenation is #VALUE!.
constexpr size_t XLS_MAXTEXTLEN = 32767;

// Walks a value element by element: a plain value or reference once, an
// area row by row over its part inside the sheet's used area, an area list
// area by area (each clipped to its own sheet's used area), an array row by
// row. A cell of an area comes as a reference to that cell (xfrtRef, with
// its coordinates and content), so functions can tell it from a value typed
// into the formula; array elements come as plain values. A linked iterator
// walks a second value in step; Next moves the whole chain, and skipping
// (hidden rows of the walked sheet, errors with IgnoreError) skips the whole
// step so that the chain stays in step.
class TValStackIterator {
public:
  explicit TValStackIterator(TValueStack& AOwner);
  ~TValStackIterator();
  TValStackIterator(const TValStackIterator&) = delete;
  TValStackIterator& operator=(const TValStackIterator&) = delete;

  void BeginIterate(const TXLSFormulaValue& AValue, bool AHaltOnError);
  void BeginIterate(const TXLSFormulaValue& AValue1, const TXLSFormulaValue& AValue2, bool AHaltOnError);
  bool Next();
  // Next until every current element (linked ones included) is a float.
  bool NextFloat();
  // Next until every current element is a float, a Boolean or a string.
  bool NextFloatA();
  // Next until this element is not empty and a linked one is a float.
  bool NextNotEmpty();
  // A float its value, a Boolean 1 or 0, anything else 0.
  double AsFloatA() const;
  // True when this element, or else one of the linked chain, is an error.
  bool HasError(TXc12CellError& AError) const;
  void Clear();

  const TXLSFormulaValue& Result() const { return FResult; }
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  bool IgnoreHidden() const { return FIgnoreHidden; }
  void SetIgnoreHidden(bool AValue) { FIgnoreHidden = AValue; }
  bool IgnoreError() const { return FIgnoreError; }
  void SetIgnoreError(bool AValue) { FIgnoreError = AValue; }
  // Leaves out cells whose formula calls SUBTOTAL or AGGREGATE, so that
  // those functions do not count the subtotals of the ranges they cover.
  bool IgnoreSubtotals() const { return FIgnoreSubtotals; }
  void SetIgnoreSubtotals(bool AValue) { FIgnoreSubtotals = AValue; }
  // Leaves out the hidden rows inside the area of the walked sheet's
  // filter: the rows the filter hides, which subtotals never count.
  bool IgnoreFiltered() const { return FIgnoreFiltered; }
  void SetIgnoreFiltered(bool AValue) { FIgnoreFiltered = AValue; }
  // An area is walked over the cells that exist only: missing cells are not
  // visited, and a walk costs the cells of the range, not its positions.
  // Cleared by BeginIterate; NextFloat and NextFloatA of an iterator without
  // a linked chain walk this way anyway, missing cells being no numbers.
  void SetExistingOnly(bool AValue) { FExistingOnly = AValue; }
  TValStackIterator* Linked() const { return FLinked.get(); }
  // True when no setting leaves a cell out: a walk of an area may then go
  // straight over the store's cells (TValueStack::ForEachCellIn).
  bool TakesEveryCell() const { return !FIgnoreHidden && !FIgnoreError && !FIgnoreSubtotals && !FIgnoreFiltered; }

  // The next iterator of the chain, made when there is none.
  TValStackIterator* AddLinked();

private:
  void Start(const TXLSFormulaValue& AValue, bool AHaltOnError);
  // Moves this iterator alone to its next element; false at the end.
  bool Advance(bool AExistingOnly);
  bool Step(bool AExistingOnly);
  // Walks a rectangle clipped to the used area of ACells; false when
  // nothing of it is left.
  bool SetRect(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  bool NextInRect(bool AExistingOnly);
  bool InHiddenRow() const;
  bool InSubtotalCell() const;
  bool InFilteredRow() const;
  // The store of the cell being visited (of a reference or an area).
  TXLSCellMMU* VisitedCells() const;

  TValueStack& FOwner;
  TXLSCellArea FWalk;  // the rectangle being walked, inside the used area
  TXLSCellMMU* FWalkCells = nullptr;
  bool FInRect = false;
  bool FHaveRect = false;
  bool FIgnoreHidden = false;
  bool FIgnoreError = false;
  bool FIgnoreSubtotals = false;
  bool FIgnoreFiltered = false;
  bool FExistingOnly = false;
  TXLSFormulaValue FFV;
  int32_t FCol = 0;
  int32_t FRow = 0;
  int32_t FIndex = 0;
  TXLSFormulaValue FResult;
  bool FDone = true;
  bool FHaltOnError = false;
  bool FStarted = false;
  std::unique_ptr<TValStackIterator> FLinked;
};

class TValueStack {
public:
  // AFormat: the number, date and Boolean texts conversions use; the
  // manager's settings when null.
  explicit TValueStack(TXc12Manager& AManager, const TFormatSettings* AFormat = nullptr);
  ~TValueStack();
  TValueStack(const TValueStack&) = delete;
  TValueStack& operator=(const TValueStack&) = delete;

  // Prepares the stack for one formula and frees the garbage of the last.
  void Clear(bool AIsArrayRes, int32_t ASheetIndex, int32_t ACol, int32_t ARow);

  TXc12Manager& Manager() const { return FManager; }
  const TFormatSettings& Format() const { return *FFormat; }
  void SetFormat(const TFormatSettings* AFormat);
  bool IsArrayRes() const { return FIsArrayRes; }
  void SetIsArrayRes(bool AValue) { FIsArrayRes = AValue; }
  // While an argument that takes arrays is computed in an ordinary formula:
  // areas turned into arrays are cut at the last row and column any sheet
  // of the workbook uses, so that SUMPRODUCT((A:A>0)*B:B) costs the used
  // rows, not a million elements per column. The cells cut off are empty.
  bool ClipAreas() const { return FClipAreas; }
  void SetClipAreas(bool AValue) { FClipAreas = AValue; }
  // The area cut as ClipAreas says (unchanged when it is not set, or for
  // any other value).
  TXLSFormulaValue ClippedArea(const TXLSFormulaValue& AValue) const;
  int32_t Col() const { return FCol; }
  int32_t Row() const { return FRow; }
  void SetCell(int32_t ACol, int32_t ARow) { FCol = ACol; FRow = ARow; }
  TXLSCellMMU* Cells() const { return FCells; }
  int32_t SheetIndex() const { return FSheetIndex; }
  // The cell store of a sheet of the workbook; nullptr outside.
  TXLSCellMMU* SheetCells(int32_t ASheetIndex) const;
  // The part of the rectangle inside the used area of ACells (the
  // coordinates are narrowed to it); false when there is none.
  static bool UsedPart(const TXLSCellMMU* ACells, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
  // Calls AVisit with each cell that exists in the rectangle of ACells
  // (within its used area), row by row, as a reference to that cell
  // (xfrtRef with its content), as an iterator's walk over the existing
  // cells gives them but without its per-cell work. AVisit answers false
  // to end the walk; false when it did.
  bool ForEachCellIn(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                     const std::function<bool(const TXLSFormulaValue&)>& AVisit) const;
  int32_t Count() const { return FTop + 1; }
  TValStackIterator& Iterator() {
    FIteratorUsed = true;
    return *FIterator;
  }
  // The indexes of the ranges that conditional counting, exact lookups and
  // order statistics search repeatedly, while a calculation keeps them
  // (nullptr otherwise). Turning indexing off clears them.
  TXLSRangeIndexes* RangeIndexes() const { return FRangeIndexes.get(); }
  void SetRangeIndexing(bool AValue);
  // The lists functions gather numbers into; a calculation holds them.
  TXLSNumberScratch& NumberScratch() { return FNumberScratch; }

  // ---- Push.
  void Push();  // an empty value
  void Push(double AValue);  // #NUM! for an infinity or a NaN
  void Push(bool AValue);
  void Push(TXc12CellError AValue);
  void Push(const std::u16string& AValue);
  void Push(const char16_t* AValue) { Push(std::u16string(AValue)); }
  void Push(const TXLSFormulaValue& AValue);
  // AFVValue's own error when it is a plain error, otherwise AValue.
  void Push(TXc12CellError AValue, const TXLSFormulaValue& AFVValue);
  void PushRef(int32_t ACol, int32_t ARow);
  void PushRef(int32_t ASheetIndex, int32_t ACol, int32_t ARow);
  void PushRef(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow);
  void PushArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void PushArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void PushArea(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The rectangle once on every sheet of the range, as an area list.
  void PushArea(int32_t ASheetIndex1, int32_t ASheetIndex2, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                int32_t ARow2);
  // Takes ownership (garbage list).
  void Push(std::unique_ptr<TXLSArrayItem> AArray);
  void Push(const TXLSMatrix& AMatrix);
  void PushTableSpecial(TXLSTableSpecialSpecifier ASpec, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                        int32_t ARow2);

  // Objects made during this evaluation, freed by the next Clear.
  TXLSArrayItem* AddGarbage(std::unique_ptr<TXLSArrayItem> AArray);
  TCellAreas* AddGarbage(std::unique_ptr<TCellAreas> AAreas);
  TXLSCellsSource* AddGarbage(std::unique_ptr<TXLSCellsSource> ASource);

  // ---- Pop and peek; "Empty stack" past the bottom.
  TXLSFormulaValue Pop();
  TXLSFormulaValue& Peek(int32_t ALevel) {
    if (ALevel < 0 || ALevel > FTop) RaiseEmptyStack();
    return FStack[static_cast<size_t>(FTop - ALevel)];
  }
  TXLSFormulaValue& PeekRes(int32_t ALevel);
  bool PeekFloat(int32_t ALevel, double& AValue);
  // The formula's final result. Outside an array formula an area becomes
  // its intersection cell with the formula cell (#VALUE! without one, #REF!
  // when the formula cell lies inside it) and an area list #VALUE!; an empty
  // plain result becomes the float 0. True when the result is a plain value.
  bool PopResult(TXLSFormulaValue& AValue);
  void SetTopError(TXc12CellError AError);

  // ---- The function call protocol.
  void SetResult(int32_t ACount);
  // Arguments not read yet (between the argument index and the top).
  int32_t ArgsLeft() const { return FArgIndex - FTop; }
  TXLSFormulaValue PopRes();
  bool PopResFloat(double& AValue);
  bool PopResInt(int32_t& AValue);
  bool PopResPosInt(int32_t& AValue, int32_t AOkNum);
  bool PopResBoolean(bool& AValue);
  bool PopResStr(std::u16string& AValue, bool AEmptyOk);
  bool PopResDateTime(double& AValue);
  bool PopResCellsSource(TXLSCellsSource*& ASource);
  // An array sized by CreateFV, in VectorMode, filled by FillArrayFloat
  // (AFloat) or FillArray. The caller owns it.
  std::unique_ptr<TXLSArrayItem> ValueToArray(const TXLSFormulaValue& AValue, bool AFloat) const;
  // ValueToArray of the next argument(s). The caller owns the array(s).
  std::unique_ptr<TXLSArrayItem> PopResArray(bool AFloat);
  void PopResArrays(std::unique_ptr<TXLSArrayItem>& A1, std::unique_ptr<TXLSArrayItem>& A2, bool AFloat);
  // As the readers, from the top of the stack (operators).
  std::unique_ptr<TXLSArrayItem> PopArray(bool AFloat);
  void PopArrays(std::unique_ptr<TXLSArrayItem>& AArr1, std::unique_ptr<TXLSArrayItem>& AArr2, bool AFloat);

  // ---- Conversions. Where one value is needed, an area stands for its
  // intersection cell with the formula cell (a one-cell area for its cell
  // wherever the formula is; #VALUE! without one), an array for its first
  // element, an area list for #VALUE!.
  // True when the value is not empty.
  bool ValueAsFloat(const TXLSFormulaValue& AValue, double& ANumber, TXc12CellError& AError) const {
    // A number, plain or read from a cell, as it stands: the common case.
    if ((AValue.RefType == xfrtNone || AValue.RefType == xfrtRef) && AValue.ValType == xfvtFloat) {
      ANumber = AValue.vFloat;
      AError = errUnknown;
      return true;
    }
    return AnyValueAsFloat(AValue, ANumber, AError);
  }
  TXc12CellError ValueAsBoolean(const TXLSFormulaValue& AValue, bool& ABool) const;
  TXc12CellError ValueAsString(const TXLSFormulaValue& AValue, std::u16string& AText) const;
  TXc12CellError ValueError(const TXLSFormulaValue& AValue) const;
  TXc12CellError ValueKind(const TXLSFormulaValue& AValue, TXLSFormulaValueType& AKind) const;
  // The strict conversion of integer arguments: of a cell only a number or
  // an error counts (answer false otherwise); typed texts are numbers only.
  bool ArgAsNumber(const TXLSFormulaValue& AValue, double& ANumber, TXc12CellError& AError) const;
  bool IntersectArea(const TXLSFormulaValue& AValue, int32_t& ACol, int32_t& ARow) const;
  bool AreaToRef(TXLSFormulaValue& AValue) const;
  TXc12CellError CellAsFloat(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, bool AIncludeText, bool& AEmpty,
                             double& ANumber) const;
  bool CellIsBlank(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) const;
  void FillArray(TXLSArrayItem& AArray, const TXLSFormulaValue& AValue) const;
  void FillArrayFloat(TXLSArrayItem& AArray, const TXLSFormulaValue& AValue) const;
  bool PopulateMatrix(TXLSMatrix& AMatrix, const TXLSFormulaValue& AValue);
  // Locale text to number, then date/time; false when neither.
  bool TextToFloat(std::u16string_view AText, double& AValue, bool ADates) const;
  // General format, 15 significant digits, the locale's decimal separator.
  std::u16string FloatToText(double AValue) const;

  // ---- Operators (operator codes of the byte code).
  void OpFloat(uint8_t AOperator);
  void OpConcat();
  void OpBoolean(uint8_t AOperator);
  void OpArea(uint8_t AOperator);
  void OpUnary(uint8_t AOperator);
  void OpArrayFloat(uint8_t AOperator);
  void OpArrayConcat();
  void OpArrayBoolean(uint8_t AOperator);
  void OpArrayUnary(uint8_t AOperator);

private:
  [[noreturn]] static void RaiseEmptyStack();
  void Grow();
  TXLSFormulaValue& PushSlot();
  void CheckOperands(int32_t ACount) const;
  // The one value a reference, an area or an array stands for where one
  // value is needed: an area its intersection cell, an array its first
  // element; false with the error (#VALUE!) when there is none.
  bool ScalarOf(const TXLSFormulaValue& AValue, TXLSFormulaValue& AScalar, TXc12CellError& AError) const;
  // ValueAsFloat of any value.
  bool AnyValueAsFloat(const TXLSFormulaValue& AValue, double& ANumber, TXc12CellError& AError) const;
  // A plain value as a number: ValueAsFloat's table, texts read as dates
  // too when ADates is set.
  bool ScalarAsFloat(const TXLSFormulaValue& AValue, bool ADates, double& ANumber, TXc12CellError& AError) const;
  // The final result of an area outside an array formula.
  TXLSFormulaValue AreaResult(const TXLSFormulaValue& AValue) const;
  // The results of the operators on two values.
  TXLSFormulaValue ConcatValues(const TXLSFormulaValue& ALeft, const TXLSFormulaValue& ARight) const;
  TXLSFormulaValue CompareValues(uint8_t AOperator, const TXLSFormulaValue& ALeft,
                                 const TXLSFormulaValue& ARight) const;
  TXLSFormulaValue UnaryValue(uint8_t AOperator, const TXLSFormulaValue& AValue) const;
  // A cell, an array element or a plain value as a matrix number: texts that
  // read as numbers count, other texts and empty values are 0.
  TXc12CellError MatrixNumber(const TXLSFormulaValue& AValue, double& ANumber) const;

  int32_t FTop = -1;
  int32_t FArgIndex = -1;
  TXc12Manager& FManager;
  const TFormatSettings* FFormat;
  bool FIsArrayRes = false;
  bool FClipAreas = false;
  // The last column and row used on any sheet; computed on first use after
  // Clear (-2: not yet).
  mutable int32_t FUsedCol2 = -2;
  mutable int32_t FUsedRow2 = -2;
  int32_t FCol = 0;
  int32_t FRow = 0;
  TXLSCellMMU* FCells = nullptr;
  int32_t FSheetIndex = 0;
  std::vector<std::unique_ptr<TXLSArrayItem>> FGarbageArrays;
  std::vector<std::unique_ptr<TCellAreas>> FGarbageAreas;
  std::vector<std::unique_ptr<TXLSCellsSource>> FGarbageSources;
  std::vector<TXLSFormulaValue> FStack;
  std::unique_ptr<TValStackIterator> FIterator;
  bool FIteratorUsed = true;  // handed out since the last Clear
  std::unique_ptr<TXLSRangeIndexes> FRangeIndexes;
  TXLSNumberScratch FNumberScratch;
};

}  // namespace xls
