#pragma once
// Formulas entered one cell after another are mostly the same formula at
// another place (=B1*C1 in row 1, =B2*C2 in row 2 ...). The cache keeps the
// byte code of the last formula compiled for a cell together with the
// relative form of its text (the text with every relative cell coordinate
// written as an offset from the formula's cell). A text whose relative form
// is the same gets that byte code moved by the distance between the cells,
// without parsing.
//
// Only what can be proven equal is reused: the text is read by a cautious
// scan that gives up (the caller parses) on anything it cannot classify as
// surely a reference or surely no reference (whole-column ranges, tables,
// external books, references followed by more name characters); and only
// byte code whose meaning depends on nothing but its text and cell is kept
// (operators, constants, built-in functions, references to the own sheet):
// no defined names, other sheets or tables, whose numbering changes with the
// workbook.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/formula/XLSPtgs.h"

namespace xls {

class TXLSFormulaHandler;

class TXLSRelativeFormulaCache {
public:
  // The relative form of AText at (ACol, ARow) into AForm; false when the
  // text holds something the scan does not classify surely.
  static bool RelativeForm(std::u16string_view AText, int32_t ACol, int32_t ARow, std::u16string& AForm);
  // True when the code depends on nothing but its text and cell.
  static bool Reusable(const TXLSPtgs* APtgs, int32_t APtgsSize);

  // The byte code of AText at (ACol, ARow) from the remembered formula when
  // the relative forms agree (and the text was given in the same syntax):
  // its size, or 0 (APtgs untouched) when the text must be parsed. A miss
  // keeps the text's form for Remember.
  int32_t Reuse(std::u16string_view AText, int32_t ACol, int32_t ARow, bool AStrict, std::vector<TXLSPtgs>& APtgs,
                const TXLSFormulaHandler& AHandler);
  // The code just compiled for the text of the last Reuse miss; forgotten
  // instead when it is not reusable or the text had no relative form.
  void Remember(int32_t ACol, int32_t ARow, bool AStrict, const TXLSPtgs* APtgs, int32_t APtgsSize);
  void Clear();

private:
  std::u16string FForm;     // the remembered formula's relative form
  std::u16string FPending;  // the form of the last text that missed
  bool FPendingValid = false;
  std::vector<TXLSPtgs> FPtgs;
  int32_t FCol = 0;
  int32_t FRow = 0;
  bool FStrict = false;
  bool FValid = false;
};

}  // namespace xls
