#pragma once
// A small in-memory workbook for the evaluator's tests: a manager with a few
// sheets ("Sheet1", "Sheet2", ...) and helpers that put numbers, texts,
// Booleans, errors, blanks and formula cells with cached results at A1
// positions, and hide rows. Every store recomputes the sheet's used area, as
// reading a file does, so that walks over whole columns see it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/Unicode.h"
#include "support/PlainClassFactory.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {

class TEvalTestWorkbook {
public:
  explicit TEvalTestWorkbook(int32_t ASheetCount = 3, const TFormatSettings& AFormat = TFormatSettings::Invariant())
      : Manager(&Factory, &Errors, AFormat) {
    Manager.CreateMembers();
    for (int32_t i = 0; i < ASheetCount; ++i)
      Manager.Worksheets().Add(-1)->SetName(u"Sheet" + U16(std::to_string(i + 1)));
  }

  TPlainClassFactory Factory;
  TXLSErrorManager Errors;
  TXc12Manager Manager;

  TXLSCellMMU& Cells(int32_t ASheet = 0) { return Manager.Worksheets().Items(ASheet)->Cells(); }

  // "B3" to zero-based column and row; a bad reference fails the test by
  // raising.
  static void Pos(std::u16string_view ARef, int32_t& ACol, int32_t& ARow) {
    if (!A1TextToCell(ARef, ACol, ARow)) throw EXLSException("Bad cell reference in test: " + U8(ARef));
  }

  void Num(std::u16string_view ARef, double AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.StoreFloat(col, row, 0, AValue); });
  }
  void Str(std::u16string_view ARef, const std::u16string& AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.StoreString(col, row, 0, AValue); });
  }
  void Bool(std::u16string_view ARef, bool AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.StoreBoolean(col, row, 0, AValue); });
  }
  void Err(std::u16string_view ARef, TXc12CellError AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.StoreError(col, row, 0, AValue); });
  }
  // A formatted cell without a value.
  void Blank(std::u16string_view ARef, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.StoreBlank(col, row, 0); });
  }

  // Formula cells held as text ("0") with a cached result: a reference to
  // them sees the result, never the formula.
  void FormulaNum(std::u16string_view ARef, double AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.AddFormula(col, row, 0, u"0", AValue); });
  }
  void FormulaStr(std::u16string_view ARef, const std::u16string& AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.AddFormula(col, row, 0, u"0", AValue); });
  }
  void FormulaBool(std::u16string_view ARef, bool AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.AddFormula(col, row, 0, u"0", AValue); });
  }
  void FormulaErr(std::u16string_view ARef, TXc12CellError AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) { c.AddFormula(col, row, 0, u"0", AValue); });
  }
  // A compiled formula (byte code) with a cached number.
  void FormulaPtgs(std::u16string_view ARef, const std::vector<TXLSPtgs>& ACode, double AValue, int32_t ASheet = 0) {
    Put(ARef, ASheet, [&](TXLSCellMMU& c, int32_t col, int32_t row) {
      c.AddFormula(col, row, 0, ACode.data(), static_cast<int32_t>(ACode.size()), AValue);
    });
  }

  // Hides a zero-based row (its header is made when missing).
  void HideRow(int32_t ARow, int32_t ASheet = 0) {
    TXLSMMURowHeader* header = Cells(ASheet).AddRow(ARow, 0);
    TXLSRowOptions options = header->RowOptions();
    options.Include(xroHidden);
    header->SetRowOptions(options);
  }

private:
  template <class F>
  void Put(std::u16string_view ARef, int32_t ASheet, F AStore) {
    int32_t col = 0, row = 0;
    Pos(ARef, col, row);
    TXLSCellMMU& cells = Cells(ASheet);
    AStore(cells, col, row);
    cells.CalcDimensions();
  }
};

}  // namespace xls::test
