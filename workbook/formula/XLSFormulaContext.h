#pragma once
// What the formula encoder and decoder need to know about the workbook a
// formula belongs to: its sheets, defined names, tables and external
// workbooks, and the error manager that receives problems with formula text.
// The workbook model answers through TXLSManagerFormulaContext; tests answer
// with small stubs. Lookups ignore case as the workbook does.

#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {

// One table (list object) as structured references see it.
struct TXLSFormulaTable {
  std::u16string Name;
  TXLSCellArea Ref;  // the whole table, header and totals rows included
  int32_t HeaderRowCount = 1;
  int32_t TotalsRowCount = 0;
  int32_t ColumnCount = 0;

  // The rows a special item names (a TXLSTableSpecialSpecifier; any other
  // value names the data rows): false when the table has none of them
  // (headers of a table without a header row, totals of one without a
  // totals row). The rows of "this row" are 0 and 0: the formula's row
  // stands for them.
  bool SpecialRows(int32_t ASpecial, int32_t& ARow1, int32_t& ARow2) const;
};

class TXLSFormulaContext {
public:
  virtual ~TXLSFormulaContext() = default;

  virtual TXLSErrorManager& Errors() = 0;

  // ---- Sheets of this workbook (zero-based positions).
  virtual int32_t SheetCount() const = 0;
  virtual std::u16string SheetName(int32_t AIndex) const = 0;
  // The sheet whose name equals AName ignoring case; -1 when none.
  virtual int32_t FindSheet(std::u16string_view AName) const;

  // ---- Defined names.
  // The name as a formula on sheet ASheetId sees it: a name local to that
  // sheet first (ASheetId >= 0), else the workbook-level one; -1 when none.
  virtual int32_t FindName(std::u16string_view AName, int32_t ASheetId) const = 0;
  // A live name local to ASheetId; -1 when none.
  virtual int32_t FindNameInSheet(std::u16string_view AName, int32_t ASheetId) const = 0;
  // The text of the name at AIndex as formulas write it and its local sheet
  // (-1: workbook level); false for a position without a live name.
  virtual bool GetName(int32_t AIndex, std::u16string& AName, int32_t& ALocalSheetId) const = 0;
  // Adds a name without a definition (a formula refers to a name the
  // workbook does not define yet) and answers its position; -1 when the
  // workbook cannot take one.
  virtual int32_t AddName(std::u16string_view AName, int32_t ALocalSheetId) = 0;

  // ---- Tables of a sheet.
  virtual int32_t TableCount(int32_t ASheet) const = 0;
  // False for a sheet or position without a table.
  virtual bool GetTable(int32_t ASheet, int32_t AIndex, TXLSFormulaTable& ATable) const = 0;
  // The column at position ACol of a table: its 1-based id and its name.
  virtual bool GetTableColumn(int32_t ASheet, int32_t ATable, int32_t ACol, int32_t& AId,
                              std::u16string& AName) const = 0;
  // The table of that name on the sheet; -1 when none.
  virtual int32_t FindTable(int32_t ASheet, std::u16string_view AName) const;
  // The table of that name on any sheet, ASheet's tables first; false when
  // none.
  bool FindTableAnywhere(int32_t ASheet, std::u16string_view AName, int32_t& ATableSheet, int32_t& ATable) const;
  // The first table whose area holds the cell; -1 when none.
  virtual int32_t FindTableAt(int32_t ASheet, int32_t ACol, int32_t ARow) const;
  // The position of the column named AName (escapes already removed) in the
  // table; -1 when none.
  virtual int32_t FindTableColumn(int32_t ASheet, int32_t ATable, std::u16string_view AName) const;

  // ---- External workbooks (the links of the workbook, zero-based).
  virtual int32_t XBookCount() const = 0;
  virtual std::u16string XBookFileName(int32_t ABook) const = 0;
  virtual int32_t XSheetCount(int32_t ABook) const = 0;
  virtual std::u16string XSheetName(int32_t ABook, int32_t ASheet) const = 0;
  // A whole number n in 1..count gives link n - 1; other text the link whose
  // file name without its folder equals it ignoring case; -1 when none.
  virtual int32_t FindXBook(std::u16string_view AName) const;
  virtual int32_t FindXSheet(int32_t ABook, std::u16string_view AName) const;

  // ---- The external-sheet list of formulas read from 97 files: the first
  // and last sheet of entry AIndex; false when there is no such entry.
  virtual bool Get3dSheets(int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet) const;
  // The text of external name ANameIndex (1-based) of the external-sheet
  // entry AIndex (an add-in function's name, or a name of another
  // workbook, without its file); false when there is none.
  virtual bool ExternName97(int32_t AIndex, int32_t ANameIndex, std::u16string& AName) const;
};

}  // namespace xls
