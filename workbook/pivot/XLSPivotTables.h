#pragma once
// A sheet's pivot reports: tables made from a source range with a header
// row, laid out in compact form in the sheet's cells and saved with the
// workbook as a pivot table definition over a pivot cache.
//
// CreateTable makes the cache (one field per source column) and the table
// definition; the caller places fields as report filters, row labels,
// column labels and data values and calls Make, which computes the report
// from the source cells and writes it into the destination: report filters
// on top (name and selection, then a blank row), the header block (caption,
// "Column Labels" or, for two or more values without them, "Values", the
// column items; "Row Labels" and the values' captions in its last row:
// without column labels and with one value the block is that row), one row per
// row item (nested levels indented by 3 per level, group rows bold, first
// level groups with a coloured bottom border), the grand-total row and
// column, and a subtotal column after each column group of every level but
// the innermost. Every value cell is computed from the source rows that
// match it, with its data value's function; an error cell among them makes
// the value #VALUE! for every function but Count, which counts it, and a
// sample statistic (StdDev, Var) of one number is #DIV/0!.
//
// Source rows take part when every field's filter holds the row's value.
// Texts that differ only in letter case are one item; label cells that
// hold nothing (absent, blank or an empty text) make one item, captioned
// "(blank)" and sorted last; an error label cell is its error's item. Items
// sort as TXLSPivotItemValues says, texts by the collation of the
// workbook's settings. A report filter on one value that no row holds
// shows that value over an empty report.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/pivot/XLSPivotFields.h"
#include "workbook/pivot/XLSPivotRCItem.h"
#include "workbook/pivot/XLSPivotTableResult.h"

namespace xls {

class TXc12Manager;
class TXLSRelCells;
class TCT_pivotTableDefinition;
class TCT_pivotTableDefinitions;
class TCT_PivotCacheDefinitions;
class TXLSPivotTables;

// A format given to report cells; -1 colours and indent 0 leave that part
// as it is.
struct TXLSPivotCellFormat {
  int32_t Color = -1;
  int32_t BorderBottomColor = -1;
  int32_t Indent = 0;
  bool Bold = false;
};

// Formats the cells of the owning sheet (the sheet API supplies it).
class TXLSPivotFormatter {
public:
  virtual ~TXLSPivotFormatter() = default;
  virtual void Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, const TXLSPivotCellFormat& AFormat) = 0;
};

class TXLSPivotTable {
public:
  TXLSPivotTable(TXLSPivotTables* AOwner, ::xls::TCT_pivotTableDefinition* ATableDef, std::unique_ptr<TXLSRelCells> ADestRef);
  ~TXLSPivotTable();
  TXLSPivotTable(const TXLSPivotTable&) = delete;
  TXLSPivotTable& operator=(const TXLSPivotTable&) = delete;

  std::u16string Name() const;
  ::xls::TCT_pivotTableDefinition* TableDef() const { return FTableDef; }
  TXLSPivotFields& Fields() { return FFields; }
  TXLSPivotFieldsDest& ReportFilter() { return FReportFilter; }
  TXLSPivotFieldsDest& ColumnLabels() { return FColumnLabels; }
  TXLSPivotFieldsDest& RowLabels() { return FRowLabels; }
  TXLSPivotFieldsDest& DataValues() { return FDataValues; }
  // The definition's rowGrandTotals (a grand-total column, when there are
  // column labels) and colGrandTotals (the grand-total row).
  bool RowsGrandTotals() const;
  void SetRowsGrandTotals(bool AValue);
  bool ColsGrandTotals() const;
  void SetColsGrandTotals(bool AValue);
  const TXLSPivotTableResult& PivResult() const { return FPivResult; }
  // The cells the last Make wrote (owned); before it, the first cell.
  TXLSRelCells* DestRef() const { return FDestRef.get(); }
  // The cells of the table without its report filters: owned by the table
  // definition, whose location refers to them, so that the table follows the
  // sheet's edits whether or not this object lives on.
  TXLSRelCells* BodyRef() const { return FBodyRef; }
  // The source range: the one the cache's worksheet source owns.
  TXLSRelCells* SrcRef() const;
  // Colours, as RGB values of the formatting commands: of the header block,
  // the total row and first-level borders, and of the column subtotal
  // columns.
  int32_t ColorCols() const { return FColorCols; }
  void SetColorCols(int32_t AValue) { FColorCols = AValue; }
  int32_t ColorSubtotals() const { return FColorSubs; }
  void SetColorSubtotals(int32_t AValue) { FColorSubs = AValue; }
  // True until a Make has completed.
  bool Dirty() const { return FDirty; }
  const TXLSPivotRCItem& Rows() const { return *FRows; }
  const TXLSPivotRCItem& Cols() const { return *FCols; }

  // Empties the item trees and the result.
  void Clear();
  // Empties the four placing lists and the result.
  void ClearReport();
  // Computes and writes the report; EXLSException, with the sheet as it
  // was, when the table lost its definition or cache, the source has no
  // data row, or the report would reach off the sheet or over its source or
  // another table of the sheet. A table that no Make laid out yet (one
  // CreateTable made) is then taken out of the lists, the sheet's and the
  // workbook's as they were before it was made (this object stays alive,
  // and refuses a Make); until a first Make succeeds it is not saved.
  // Answers true.
  bool Make();

private:
  struct TLayout;
  // The definition is still one of the sheet's.
  bool Listed() const;
  void BuildItems(TLayout& ALayout);
  void PlanLayout(TLayout& ALayout);
  void WriteCells(const TLayout& ALayout);
  void UpdateDefinition(const TLayout& ALayout);
  void UpdateCache(const TLayout& ALayout);
  // FuncName of the function the layout computes, " of ", DisplayName.
  std::u16string Caption(const TLayout& ALayout, int32_t AData) const;

  TXLSPivotTables* FOwner;
  ::xls::TCT_pivotTableDefinition* FTableDef;
  TXLSPivotFields FFields;
  TXLSPivotFieldsDest FReportFilter, FColumnLabels, FRowLabels, FDataValues;
  std::unique_ptr<TXLSRelCells> FDestRef;
  TXLSRelCells* FBodyRef = nullptr;
  std::unique_ptr<TXLSPivotRCItem> FRows, FCols;
  TXLSPivotTableResult FPivResult;
  int32_t FColorCols = 0xB9E6FD;
  int32_t FColorSubs = 0xC0C0C0;
  bool FDirty = true;
  bool FWritten = false;
};

class TXLSPivotTables {
public:
  // AOwnerRef: a range bound to the owning sheet (owned); it names the
  // sheet whose pivot-table list and cells the reports use. AFormatter
  // formats its cells (nullptr: the reports are written unformatted).
  TXLSPivotTables(TXc12Manager* AManager, std::unique_ptr<TXLSRelCells> AOwnerRef,
                  std::unique_ptr<TXLSPivotFormatter> AFormatter);
  ~TXLSPivotTables();
  TXLSPivotTables(const TXLSPivotTables&) = delete;
  TXLSPivotTables& operator=(const TXLSPivotTables&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSPivotTable* GetItems(int32_t AIndex) const;
  // A report over a definition of the sheet's list, appended.
  TXLSPivotTable* Add(::xls::TCT_pivotTableDefinition* ATableDef, std::unique_ptr<TXLSRelCells> ADestRef);
  // The first report whose written cells hold the cell, or nullptr.
  TXLSPivotTable* Hit(int32_t ACol, int32_t ARow) const;
  // A new report named PivotTable<n> (n: the count of reports with it) over
  // a new cache of ASourceRef's cells, to be written from ADestRef's first
  // cell; both ranges are taken over. EXLSException, with nothing changed,
  // for a range that is missing, bound to no sheet or off the sheet, a
  // destination on another sheet than this list's, a source of fewer than
  // two rows (a header row and data) or with a header cell that is empty
  // or white space only. The fields are named as PivotCacheAddFields says:
  // headers longer than field names may be are cut, with a warning.
  TXLSPivotTable* CreateTable(std::unique_ptr<TXLSRelCells> ASourceRef, std::unique_ptr<TXLSRelCells> ADestRef);
  // A report over a table read from a file: its row, column, filter and
  // data fields (with their functions) as the definition places them, the
  // items it hides as filters, written from its location (less the filter
  // rows above it) at the next Make. EXLSException for a table without a
  // cache or location, or whose cache other tables share.
  TXLSPivotTable* EditTable(::xls::TCT_pivotTableDefinition* ATableDef);

  TXLSPivotFormatter* Formatter() const { return FFormatter.get(); }
  // The order of the workbook's texts, which the reports' items follow.
  TTextCollation Collation() const;
  // The sheet's definitions and the workbook's caches.
  TCT_pivotTableDefinitions& SheetTables() const;
  TCT_PivotCacheDefinitions& Caches() const;
  // ARange, now among the workbook's ranges that follow the sheets' edits
  // (TWorkbookRanges: lines inserted or deleted, cells moved, sheets renamed
  // or deleted); still owned by the caller.
  std::unique_ptr<TXLSRelCells> Followed(std::unique_ptr<TXLSRelCells> ARange) const;

private:
  friend class TXLSPivotTable;
  // Takes the report out of the list (alive while the list is), its table
  // out of the sheet's and its cache, when no other table uses it, out of
  // the workbook's.
  void Withdraw(TXLSPivotTable* ATable);

  TXc12Manager* FManager;
  std::unique_ptr<TXLSRelCells> FOwnerRef;
  std::unique_ptr<TXLSPivotFormatter> FFormatter;
  std::vector<std::unique_ptr<TXLSPivotTable>> FItems;
  std::vector<std::unique_ptr<TXLSPivotTable>> FGone;
};

}  // namespace xls
