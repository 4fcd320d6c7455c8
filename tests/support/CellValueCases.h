#pragma once
// The one table of cell values every reader of a cell's value must agree on:
// a number, a date, a text, an empty text, a blank, an error and a Boolean,
// each as a constant and as a formula's cached result (a formula never
// gives a blank), and no cell at all. The cell store's value, the API's
// typed getters, the ranges' shared items and the pivot cache and labels
// are each checked against it.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellValue.h"

namespace xls::test {

struct TCellValueCase {
  const char* Name;
  bool Formula;
  TXLSCellValueKind Kind;
  double Number = 0;  // a number's or a date's value
  bool Date = false;  // the cell's format shows a date
  std::u16string Text{};
  TXc12CellError Error = errUnknown;
  bool Boolean = false;
};

inline const std::vector<TCellValueCase>& CellValueCases() {
  static const std::vector<TCellValueCase> cases = {
      {"number", false, xcvNumber, 2.5},
      {"number formula", true, xcvNumber, 2.5},
      {"date", false, xcvNumber, 45000, true},
      {"date formula", true, xcvNumber, 45000, true},
      {"text", false, xcvText, 0, false, u"pear"},
      {"text formula", true, xcvText, 0, false, u"pear"},
      {"empty text", false, xcvText, 0, false, u""},
      {"empty text formula", true, xcvText, 0, false, u""},
      {"blank", false, xcvBlank},
      {"error", false, xcvError, 0, false, u"", errDiv0},
      {"error formula", true, xcvError, 0, false, u"", errNA},
      {"Boolean", false, xcvBoolean, 0, false, u"", errUnknown, true},
      {"Boolean formula", true, xcvBoolean, 0, false, u"", errUnknown, true},
      {"no cell", false, xcvEmpty},
  };
  return cases;
}

// Puts the case's cell at ACol, ARow with the format AXF (a date format for
// a date case): a formula as its text with the case's value cached.
inline void PutCellValueCase(TXLSCellMMU& ACells, const TCellValueCase& ACase, int32_t ACol, int32_t ARow,
                             int32_t AXF) {
  if (ACase.Formula) {
    switch (ACase.Kind) {
      case xcvNumber: ACells.AddFormula(ACol, ARow, AXF, u"A1+1", ACase.Number); break;
      case xcvText: ACells.AddFormula(ACol, ARow, AXF, u"A1&\"\"", ACase.Text); break;
      case xcvError: ACells.AddFormula(ACol, ARow, AXF, u"NA()", ACase.Error); break;
      case xcvBoolean: ACells.AddFormula(ACol, ARow, AXF, u"TRUE()", ACase.Boolean); break;
      default: break;
    }
    return;
  }
  switch (ACase.Kind) {
    case xcvNumber: ACells.StoreFloat(ACol, ARow, AXF, ACase.Number); break;
    case xcvText: ACells.StoreString(ACol, ARow, AXF, ACase.Text); break;
    case xcvError: ACells.StoreError(ACol, ARow, AXF, ACase.Error); break;
    case xcvBoolean: ACells.StoreBoolean(ACol, ARow, AXF, ACase.Boolean); break;
    case xcvBlank: ACells.StoreBlank(ACol, ARow, AXF, true); break;
    default: break;
  }
}

}  // namespace xls::test
