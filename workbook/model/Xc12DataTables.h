#pragma once
// The tables (list objects) of a sheet and their columns. The formula
// engine's structured references find tables and columns by name here. The
// tables follow the sheet's edits by themselves: lines inserted or deleted
// move and resize a table's area, its filter and its sort state, columns
// inserted or deleted inside a table add or remove its table columns; a
// table whose area goes is deleted. A move of cells that holds a whole table
// takes the table along.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataList.h"
#include "workbook/model/SheetEdit.h"

namespace xls {

enum TXc12TableType : uint8_t { x12ttWorksheet, x12ttXml, x12ttQueryTable };
enum TXc12TotalsRowFunction : uint8_t {
  x12trfNone, x12trfSum, x12trfMin, x12trfMax, x12trfAverage, x12trfCount, x12trfCountNums,
  x12trfStdDev, x12trfVar, x12trfCustom
};
enum TXc12XmlDataType : uint8_t {
  x12xdtString, x12xdtNormalizedString, x12xdtToken, x12xdtByte, x12xdtUnsignedByte, x12xdtBase64Binary,
  x12xdtHexBinary, x12xdtInteger, x12xdtPositiveInteger, x12xdtNegativeInteger, x12xdtNonPositiveInteger,
  x12xdtNonNegativeInteger, x12xdtInt, x12xdtUnsignedInt, x12xdtLong, x12xdtUnsignedLong, x12xdtShort,
  x12xdtUnsignedShort, x12xdtDecimal, x12xdtFloat, x12xdtDouble, x12xdtBoolean, x12xdtTime, x12xdtDateTime,
  x12xdtDuration, x12xdtDate, x12xdtGMonth, x12xdtGYear, x12xdtGYearMonth, x12xdtGDay, x12xdtGMonthDay,
  x12xdtName, x12xdtQName, x12xdtNCName, x12xdtAnyURI, x12xdtLanguage, x12xdtID, x12xdtIDREF, x12xdtIDREFS,
  x12xdtENTITY, x12xdtENTITIES, x12xdtNOTATION, x12xdtNMTOKEN, x12xdtNMTOKENS, x12xdtAnyType
};

class TXc12TableFormula : public TXc12Data {
public:
  void Clear() {
    FArray = false;
    FContent.clear();
  }
  XC12_PROPERTY(bool, Array)
  XC12_PROPERTY_STR(Content)

private:
  bool FArray = false;
  std::u16string FContent;
};

class TXc12XmlColumnPr : public TXc12Data {
public:
  void Clear();
  XC12_PROPERTY(int32_t, MapId)
  XC12_PROPERTY_STR(Xpath)
  XC12_PROPERTY(bool, Denormalized)
  XC12_PROPERTY(TXc12XmlDataType, XmlDataType)

private:
  int32_t FMapId = 0;
  std::u16string FXpath;
  bool FDenormalized = false;
  TXc12XmlDataType FXmlDataType = x12xdtString;
};

class TXc12TableStyleInfo : public TXc12Data {
public:
  void Clear();
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY(bool, ShowFirstColumn)
  XC12_PROPERTY(bool, ShowLastColumn)
  XC12_PROPERTY(bool, ShowRowStripes)
  XC12_PROPERTY(bool, ShowColumnStripes)

private:
  std::u16string FName;
  bool FShowFirstColumn = false;
  bool FShowLastColumn = false;
  bool FShowRowStripes = false;
  bool FShowColumnStripes = false;
};

class TXc12TableColumn : public TXc12Data {
public:
  TXc12TableColumn() { Clear(); }
  void Clear();
  // The 1-based column id.
  XC12_PROPERTY(int32_t, Id)
  XC12_PROPERTY_STR(UniqueName)
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY(TXc12TotalsRowFunction, TotalsRowFunction)
  XC12_PROPERTY_STR(TotalsRowLabel)
  XC12_PROPERTY(int32_t, QueryTableFieldId)
  XC12_PROPERTY_STR(HeaderRowDxfId)
  XC12_PROPERTY_STR(DataDxfId)
  XC12_PROPERTY_STR(TotalsRowDxfId)
  XC12_PROPERTY_STR(HeaderRowCellStyle)
  XC12_PROPERTY_STR(DataCellStyle)
  XC12_PROPERTY_STR(TotalsRowCellStyle)
  XC12_MEMBER(TXc12TableFormula, CalculatedColumnFormula)
  XC12_MEMBER(TXc12TableFormula, TotalsRowFormula)
  XC12_MEMBER(TXc12XmlColumnPr, XmlColumnPr)

private:
  int32_t FId;
  std::u16string FUniqueName;
  std::u16string FName;
  TXc12TotalsRowFunction FTotalsRowFunction;
  std::u16string FTotalsRowLabel;
  int32_t FQueryTableFieldId;
  std::u16string FHeaderRowDxfId;
  std::u16string FDataDxfId;
  std::u16string FTotalsRowDxfId;
  std::u16string FHeaderRowCellStyle;
  std::u16string FDataCellStyle;
  std::u16string FTotalsRowCellStyle;
  TXc12TableFormula FCalculatedColumnFormula;
  TXc12TableFormula FTotalsRowFormula;
  TXc12XmlColumnPr FXmlColumnPr;
};

class TXc12TableColumns : public TXc12ObjectList<TXc12TableColumn> {
public:
  // The columns of a table whose columns stood from AOldCol1 and now stand
  // over ANewRef follow their cells through an edit of the sheet's columns:
  // a column whose cells are deleted goes, and a column inserted inside the
  // table gets a new table column with an id and a name ("Column<n>") no
  // other column has. A list that did not match the old width (one column
  // per cell column) is left as it is.
  void FollowColumns(const TLineEdit& ALines, const TXLSCellArea& AOldRef, const TXLSCellArea& ANewRef);
};

class TXc12Table : public TXc12Data {
public:
  explicit TXc12Table(TXLSClassFactory* AClassFactory);

  // Header row count 1, no insert row, totals row count 0 (its row shown),
  // not published, a worksheet table; autofilter, sort state, columns, style
  // info and query table emptied. Id, names, comment, area, DXF ids, cell
  // styles and connection id stay.
  void Clear();
  // The cell lies in the table's area, bounds included.
  bool Hit(int32_t ACol, int32_t ARow) const;

  XC12_PROPERTY(int32_t, Id)
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(DisplayName)
  XC12_PROPERTY_STR(Comment)
  XC12_PROPERTY(TXLSCellArea, Ref)
  XC12_PROPERTY(TXc12TableType, TableType)
  XC12_PROPERTY(int32_t, HeaderRowCount)
  XC12_PROPERTY(bool, InsertRow)
  XC12_PROPERTY(bool, InsertRowShift)
  XC12_PROPERTY(int32_t, TotalsRowCount)
  XC12_PROPERTY(bool, TotalsRowShown)
  XC12_PROPERTY(bool, Published)
  XC12_PROPERTY_STR(HeaderRowDxfId)
  XC12_PROPERTY_STR(DataDxfId)
  XC12_PROPERTY_STR(TotalsRowDxfId)
  XC12_PROPERTY_STR(HeaderRowBorderDxfId)
  XC12_PROPERTY_STR(TableBorderDxfId)
  XC12_PROPERTY_STR(TotalsRowBorderDxfId)
  XC12_PROPERTY_STR(HeaderRowCellStyle)
  XC12_PROPERTY_STR(DataCellStyle)
  XC12_PROPERTY_STR(TotalsRowCellStyle)
  XC12_PROPERTY(int32_t, ConnectionId)
  XC12_MEMBER(TXc12AutoFilter, AutoFilter)
  XC12_MEMBER(TXc12SortState, SortState)
  XC12_MEMBER(TXc12TableColumns, TableColumns)
  XC12_MEMBER(TXc12TableStyleInfo, TableStyleInfo)
  // The table's query-table part, kept as it was read.
  XC12_MEMBER(TXpgSimpleDOM, QueryTable)
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  int32_t FId = 0;
  std::u16string FName;
  std::u16string FDisplayName;
  std::u16string FComment;
  TXLSCellArea FRef{0, 0, 0, 0};
  TXc12TableType FTableType = x12ttWorksheet;
  int32_t FHeaderRowCount = 1;
  bool FInsertRow = false;
  bool FInsertRowShift = false;
  int32_t FTotalsRowCount = 0;
  bool FTotalsRowShown = true;
  bool FPublished = false;
  std::u16string FHeaderRowDxfId;
  std::u16string FDataDxfId;
  std::u16string FTotalsRowDxfId;
  std::u16string FHeaderRowBorderDxfId;
  std::u16string FTableBorderDxfId;
  std::u16string FTotalsRowBorderDxfId;
  std::u16string FHeaderRowCellStyle;
  std::u16string FDataCellStyle;
  std::u16string FTotalsRowCellStyle;
  int32_t FConnectionId = 0;
  TXc12AutoFilter FAutoFilter;
  TXc12SortState FSortState;
  TXc12TableColumns FTableColumns;
  TXc12TableStyleInfo FTableStyleInfo;
  TXpgSimpleDOM FQueryTable;
};

class TXc12Tables : public TXc12ObjectList<TXc12Table>, public TSheetObject {
public:
  explicit TXc12Tables(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

  // A new table made with the list's class factory, appended.
  TXc12Table* Add() { return Append(std::make_unique<TXc12Table>(FClassFactory)); }
  // The position of the first table of that name (letter case ignored), or -1.
  int32_t Find(std::u16string_view AName) const;
  // The position of the first table whose area holds the cell, or -1.
  int32_t Find(int32_t ACol, int32_t ARow) const;
  // The name's apostrophe escapes undone ('' gives ', a lone ' is dropped):
  // the position, within its own table, of the first column of any table
  // whose name equals it (letter case ignored); -1 when none does.
  int32_t FindCol(std::u16string_view AName) const;

  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  TXLSClassFactory* FClassFactory;
};

}  // namespace xls
