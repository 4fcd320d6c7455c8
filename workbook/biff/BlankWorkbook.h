#pragma once
// The blank BIFF8 workbook a book switched to .xls starts from, built here
// from the record templates of a new workbook: one empty sheet "Sheet1",
// code page 1200, four fonts Arial 10 pt, the built-in set of 21 cell
// formats (15 of the outline styles, the default cell format, 5 of the
// number styles) and 6 styles, columns 8 characters wide and rows 255
// twips high.

#include <string>

namespace xls {

// The workbook stream (BOF to the last EOF).
std::string BlankWorkbookStream();
// A compound file holding it as the stream "Workbook".
std::string BlankWorkbookFile();

}  // namespace xls
