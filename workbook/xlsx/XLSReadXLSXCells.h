#pragma once
// The reader of a worksheet part's cell data: rows, cells and columns into
// the sheet's cell store, one element at a time as the model hands them
// over, or whole rows straight from the part's bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/XLSCellRef.h"
#include "workbook/xlsx/XLSReadXLSXContext.h"
#include "workbook/xlsx/XLSReadXLSXSharedFormulas.h"

namespace xls {

class TXc12DataWorksheet;
class TXLSXReadStrings;
class TXLSXSheetDataReader;

namespace xlsx {
class TXPGDocXLSX;
class TCT_Cell;
class TCT_Row;
class TCT_Col;
}  // namespace xlsx

class TXLSXReadCells : public TXLSXReadPart {
public:
  TXLSXReadCells(TXLSXReadContext& AContext, TXLSXReadStrings& AStrings)
      : TXLSXReadPart(AContext), FStrings(AStrings) {}

  void BeginSheetCells();
  // Sets the document's cell, row and column events for the sheet; with
  // ARawRows (and not a direct read) the reader of rows straight from the
  // bytes, which must outlive the document.
  // APartBytes: the size of the sheet's part as its stream tells it (0:
  // unknown), for the row reader's estimate of the texts to come.
  std::unique_ptr<TXLSXSheetDataReader> HookSheetData(xlsx::TXPGDocXLSX& ADoc, const TXc12DataWorksheet& ASheet,
                                                      bool ARawRows, int64_t APartBytes = 0);
  // The part's cells are read (or its reading failed).
  void EndSheetCells() { FRowElement = nullptr; }
  // A row read straight from the bytes: its cells first (TakeRawCells, in
  // one or more runs), then the row (StoreRow). Only while TakesRawRows;
  // otherwise the row must go through the model.
  bool TakesRawRows() const;
  void TakeRawCells(std::span<const TXLSXRawCell> ACells);
  // The row reader expects about ACount more inline texts in the sheet.
  void ExpectInlineTexts(int32_t ACount);
  void StoreRow(const TXLSXRowValues& ARow);
  // Called as every row is stored (read either way), so that the reader
  // can tell how far into the part it is; none by default.
  void SetOnRowStored(std::function<void()> AEvent) { FOnRowStored = std::move(AEvent); }

private:
  bool CellPosition(const xlsx::TCT_Cell& ACell, int32_t& ACol, int32_t& ARow);
  bool CellPosition(std::u16string_view ARef, int32_t& ACol, int32_t& ARow);
  // The same for a cell read straight from the part's bytes (its reference
  // no longer than the raw reader lets through, or decoded already).
  bool CellPosition(const TXLSXRawCell& ACell, int32_t& ACol, int32_t& ARow);
  // The cell format index s of a cell, checked.
  int32_t CellStyle(uint32_t AS, int32_t ACol, int32_t ARow);
  // A cell format index of the file that names a format; 0 (with a
  // warning) otherwise.
  int32_t CheckXF(uint32_t AIndex, std::u16string_view AWhere);
  bool XFExists(uint32_t AIndex) const;
  void ReadCell(const xlsx::TCT_Cell& ACell);
  void ReadCellDirect(const xlsx::TCT_Cell& ACell);
  // A row element of a direct read: rows carry nothing there, but cells
  // without "r" count from them.
  void ReadRowDirect(const xlsx::TCT_Row& ARow);
  void ReadRow(const xlsx::TCT_Row& ARow);
  void ReadColumn(const xlsx::TCT_Col& ACol);
  void StoreFormulaCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
  void StoreArrayChild(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle,
                       const TXLSArrayFormulaAreas::TItem& AArea);
  // The cached value of a formula cell into the formula buffer.
  void TakeFormulaValue(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow);
  void StoreValueCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle);
  // A cell of type AType (a TST_CellType) with value text AV, no inline text.
  void StoreValue(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AType, std::u16string_view AV);
  TXc12CellError ReadErrorValue(std::u16string_view AText, int32_t ACol, int32_t ARow);
  // ISO 8601 text of a "d" cell as a serial number of the workbook's date
  // system; false when it is no date.
  bool ReadDateValue(std::u16string_view AText, double& AValue) const;
  // Compiles formula text of the current sheet; false (text kept) when it
  // does not compile or there is no formula service.
  bool EncodeFormula(const std::u16string& AText, int32_t ACol, int32_t ARow, std::vector<TXLSPtgs>& APtgs);

  TXLSXReadStrings& FStrings;
  TXLSSharedFormulaList FSharedFormulas;
  TXLSArrayFormulaAreas FArrayFormulas;
  // The position of the last cell and row read (for elements without "r").
  int32_t FLastCol = -1;
  int32_t FLastRow = -1;
  int32_t FRowOfCells = -1;
  // The row element whose cells are being read (its attributes are known
  // before its cells).
  const xlsx::TCT_Row* FRowElement = nullptr;
  // The texts of the inline strings of a row read straight from the bytes
  // (kept for their room; a row is at most kLongestRow bytes).
  std::vector<std::u16string> FInlineTexts;
  std::function<void()> FOnRowStored;
};

}  // namespace xls
