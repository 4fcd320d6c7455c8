#pragma once
// A small in-memory workbook for the evaluator's tests: a manager with a few
// sheets ("Sheet1", "Sheet2", ...) and helpers that put numbers, texts,
// Booleans, errors, blanks and formula cells with cached results at A1
// positions, and hide rows. Every store recomputes the sheet's used area, as
// reading a file does, so that walks over whole columns see it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "support/PlainClassFactory.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/CellAreas.h"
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
    TXLSMMURowHeader* header = Cells(ASheet).FindRow(ARow);
    if (!header) header = Cells(ASheet).AddRow(ARow, 0);  // AddRow would reset a header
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

// An array from rows of plain values ({{1, 2}, {3, 4}} is two rows);
// values of no scalar kind leave their element unset.
inline std::unique_ptr<TXLSArrayItem> ArrayOf(const std::vector<std::vector<TXLSFormulaValue>>& ARows) {
  const int32_t height = static_cast<int32_t>(ARows.size());
  const int32_t width = height ? static_cast<int32_t>(ARows[0].size()) : 0;
  auto array = std::make_unique<TXLSArrayItem>(width, height);
  for (int32_t r = 0; r < height; ++r)
    for (int32_t c = 0; c < width && c < static_cast<int32_t>(ARows[static_cast<size_t>(r)].size()); ++c)
      array->Add(c, r, ARows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  return array;
}

// A workbook and a value stack working on it, with values made from A1
// text. Arrays made here belong to the fixture and outlive the stack's Clear.
struct TEvalStackFixture {
  TEvalTestWorkbook Book;
  TValueStack Stack{Book.Manager};
  std::vector<std::unique_ptr<TXLSArrayItem>> Arrays;

  // Prepares the stack for a formula at a cell of the first sheet.
  void At(std::u16string_view ARef, bool AArrayFormula = false) {
    int32_t col = 0, row = 0;
    TEvalTestWorkbook::Pos(ARef, col, row);
    Stack.Clear(AArrayFormula, 0, col, row);
  }
  // An area ("A1:B3", "A:A") of a sheet.
  TXLSFormulaValue Area(std::u16string_view ARef, int32_t ASheet = 0) {
    TXLSFormulaValue v;
    if (!A1TextToArea(ARef, v.Col1, v.Row1, v.Col2, v.Row2))
      throw EXLSException("Bad area reference in test: " + U8(ARef));
    v.RefType = xfrtArea;
    v.Cells = &Book.Cells(ASheet);
    return v;
  }
  // A reference to one cell with its content.
  TXLSFormulaValue Ref(std::u16string_view ARef, int32_t ASheet = 0) {
    int32_t col = 0, row = 0;
    TEvalTestWorkbook::Pos(ARef, col, row);
    return CellRefValue(&Book.Cells(ASheet), col, row);
  }
  TXLSFormulaValue Array(const std::vector<std::vector<TXLSFormulaValue>>& ARows) {
    Arrays.push_back(ArrayOf(ARows));
    TXLSFormulaValue v;
    v.RefType = xfrtArray;
    v.vSource = Arrays.back().get();
    return v;
  }
};

// A value as short text for comparisons: 5, "abc", TRUE, #N/A, empty; a
// reference with its content (B2:5), an area (A1:B3), an area list
// ((A1:B2,C3)), an array row by row ({1,2;3,4}).
inline std::string ValueText(const TXLSFormulaValue& AValue) {
  const auto scalar = [](const TXLSFormulaValue& v) -> std::string {
    switch (v.ValType) {
      case xfvtFloat: return U8(FloatToShortestText(v.vFloat));
      case xfvtBoolean: return v.vBool ? "TRUE" : "FALSE";
      case xfvtError: return U8(XLSErrorText(v.vErr));
      case xfvtString: return "\"" + U8(v.vStr) + "\"";
      case xfvtUnknown: return "empty";
      default: return "kind" + std::to_string(v.ValType);
    }
  };
  switch (AValue.RefType) {
    case xfrtNone: return scalar(AValue);
    case xfrtRef: return U8(CellToA1Text(AValue.Col1, AValue.Row1)) + ":" + scalar(AValue);
    case xfrtArea: return U8(AreaToA1Text(AValue.Col1, AValue.Row1, AValue.Col2, AValue.Row2));
    case xfrtAreaList: {
      std::string text = "(";
      for (int32_t i = 0; i < AValue.AreaList()->Count(); ++i)
        text += (i ? "," : "") + U8(AValue.AreaList()->Items(i)->AsString());
      return text + ")";
    }
    case xfrtArray:
    case xfrtArrayArg: {
      const TXLSArrayItem& a = *AValue.Array();
      std::string text = "{";
      for (int32_t r = 0; r < a.Height(); ++r)
        for (int32_t c = 0; c < a.Width(); ++c)
          text += (c ? "," : r ? ";" : "") + scalar(a.GetAsFormulaValue(c, r));
      return text + "}";
    }
    default: return "reftype" + std::to_string(AValue.RefType);
  }
}

}  // namespace xls::test
