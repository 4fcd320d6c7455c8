#pragma once
// The model classes of a worksheet's settings, declared for the headers that
// only pass them by reference (the .xlsx reader and writer of those
// settings), so that they need not include the model's sheet headers.

namespace xls {

class TXc12DataWorksheet;
class TXc12AutoFilter;
class TXc12SortState;
class TXc12PageSetup;
class TXc12PageMargins;
class TXc12PrintOptions;
class TXc12HeaderFooter;
class TXc12PageBreaks;
class TXc12Pane;
class TXc12Selection;

}  // namespace xls
