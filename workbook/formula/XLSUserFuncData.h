#pragma once
// What a handler of a function called by name (a name outside the function
// table) sees: the call's arguments, to be read one value at a time or cell
// by cell, and the result it sets. The object lives for one call.
//
// Arguments are indexed from 0, the last written argument first: in
// MYFUNC(a, b, c), c has index 0 and a index 2. Every operation that takes
// an index raises "Index out of range" for an index outside 0..ArgCount-1.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/formula/XLSFormulaValue.h"

namespace xls {

class TValueStack;

class TXLSUserFuncData {
public:
  // No arguments; the result is #NAME? until the handler sets one.
  TXLSUserFuncData();
  explicit TXLSUserFuncData(std::vector<TXLSFormulaValue> AArgs);
  TXLSUserFuncData(const TXLSUserFuncData&) = delete;
  TXLSUserFuncData& operator=(const TXLSUserFuncData&) = delete;

  // Moves the top ACount values of the stack into the arguments (the top
  // one at index 0).
  void TakeArgs(TValueStack& AStack, int32_t ACount);

  int32_t ArgCount() const { return static_cast<int32_t>(FArgs.size()); }
  // The kind of the value (of the referenced cell for a reference;
  // xfvtUnknown for an area or an array).
  TXLSFormulaValueType GetArgType(int32_t AIndex) const;
  TXLSFormulaRefType GetRefType(int32_t AIndex) const;
  // 1 for a plain value or a reference; the size of an area, a 3-D area or
  // an array; 0 for anything else.
  int32_t GetCols(int32_t AIndex) const { return Extent(AIndex, true); }
  int32_t GetRows(int32_t AIndex) const { return Extent(AIndex, false); }
  // An area's bounds in sheet coordinates; 0, 0, Width-1, Height-1 for an
  // array; zeros for a plain value or a reference. A list of areas raises
  // "Argument is N/A".
  void Dimensions(int32_t AIndex, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;

  // One value. A plain value answers its payload when it has that kind,
  // else 0, FALSE, #N/A or the empty text; a reference reads its cell (a
  // number or a formula's cached number; a Boolean cell; an error cell, else
  // errUnknown; a text cell). An area, list or array raises "Argument is not
  // a single cell".
  double GetAsFloat(int32_t AIndex) const;
  bool GetAsBoolean(int32_t AIndex) const;
  TXc12CellError GetAsError(int32_t AIndex) const;
  std::u16string GetAsString(int32_t AIndex) const;

  // One cell of an area (ACol, ARow in sheet coordinates, as Dimensions
  // gives them) or one element of an array (counted from 0); a plain value
  // or a reference answers as above wherever asked. A 3-D area or a list of
  // areas raises "Argument is N/A".
  double GetAreaAsFloat(int32_t AIndex, int32_t ACol, int32_t ARow) const;
  bool GetAreaAsBoolean(int32_t AIndex, int32_t ACol, int32_t ARow) const;
  TXc12CellError GetAreaAsError(int32_t AIndex, int32_t ACol, int32_t ARow) const;
  std::u16string GetAreaAsString(int32_t AIndex, int32_t ACol, int32_t ARow) const;

  void SetResultAsFloat(double AValue) { FResult = TXLSFormulaValue::Float(AValue); }
  void SetResultAsBoolean(bool AValue) { FResult = TXLSFormulaValue::Boolean(AValue); }
  void SetResultAsError(TXc12CellError AValue) { FResult = TXLSFormulaValue::Error(AValue); }
  void SetResultAsString(const std::u16string& AValue) { FResult = TXLSFormulaValue::String(AValue); }
  const TXLSFormulaValue& Result() const { return FResult; }

private:
  const TXLSFormulaValue& Arg(int32_t AIndex) const;
  int32_t Extent(int32_t AIndex, bool ACols) const;
  // The argument as one value: the plain value itself, or a reference (its
  // cell, on the store given); raises for anything else.
  const TXLSFormulaValue& Single(int32_t AIndex) const;
  // True with the cell store of an area argument; false for a value that
  // answers as a single value or an array. Raises for a 3-D area, a list and
  // a cell outside the sheet.
  bool AreaCell(int32_t AIndex, int32_t ACol, int32_t ARow, TXLSCellMMU*& ACells) const;
  const TXLSArrayItem* ArrayOf(int32_t AIndex) const;

  std::vector<TXLSFormulaValue> FArgs;
  TXLSFormulaValue FResult;
};

}  // namespace xls
