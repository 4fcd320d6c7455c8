#pragma once
// The check both clipboard fuzz targets make: a paste of arbitrary bytes
// into a sheet that holds one marker cell either succeeds or raises
// EXLSException with the sheet as it was. Anything else aborts.
#include <cstdlib>

#include "workbook/api/XLSSpreadsheet.h"

namespace xls::test {

template <typename TPaste>
void FuzzPasteAllOrNothing(TPaste APaste) {
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  TXLSWorksheet& sheet = *book[0];
  sheet.SetAsString(200, 300, u"marker");
  try {
    APaste(book);
  } catch (const EXLSException&) {
    sheet.CalcDimensions();
    if (sheet.FirstRow() != 300 || sheet.FirstCol() != 200) std::abort();
  }
}

}  // namespace xls::test
