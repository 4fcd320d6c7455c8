#pragma once
// The autofilter of a sheet, a table or a custom view: the filtered area,
// one filter column per filtered column (values, top 10, custom, dynamic,
// colour and icon filters) and the sort state with its conditions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/StringList.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

class TXc12DXF;

enum TXc12SortBy : uint8_t { x12sbValue, x12sbCellColor, x12sbFontColor, x12sbIcon };
enum TXc12DynamicFilterType : uint8_t {
  x12dftNull, x12dftAboveAverage, x12dftBelowAverage, x12dftTomorrow, x12dftToday, x12dftYesterday,
  x12dftNextWeek, x12dftThisWeek, x12dftLastWeek, x12dftNextMonth, x12dftThisMonth, x12dftLastMonth,
  x12dftNextQuarter, x12dftThisQuarter, x12dftLastQuarter, x12dftNextYear, x12dftThisYear, x12dftLastYear,
  x12dftYearToDate, x12dftQ1, x12dftQ2, x12dftQ3, x12dftQ4, x12dftM1, x12dftM2, x12dftM3, x12dftM4,
  x12dftM5, x12dftM6, x12dftM7, x12dftM8, x12dftM9, x12dftM10, x12dftM11, x12dftM12
};
enum TXc12FilterOperator : uint8_t {
  x12foEqual, x12foLessThan, x12foLessThanOrEqual, x12foNotEqual, x12foGreaterThanOrEqual, x12foGreaterThan
};
enum TXc12CalendarType : uint8_t {
  x12ctNone, x12ctGregorian, x12ctGregorianUs, x12ctJapan, x12ctTaiwan, x12ctKorea, x12ctHijri, x12ctThai,
  x12ctHebrew, x12ctGregorianMeFrench, x12ctGregorianArabic, x12ctGregorianXlitEnglish
};
enum TXc12DateTimeGrouping : uint8_t {
  x12dtgYear, x12dtgMonth, x12dtgDay, x12dtgHour, x12dtgMinute, x12dtgSecond
};
enum TXc12SortMethod : uint8_t { x12smStroke, x12smPinYin, x12smNone };

class TXc12IconFilter {
public:
  TXc12IconFilter() = default;
  void Clear() { *this = TXc12IconFilter(); }
  void Assign(const TXc12IconFilter& ASource) { *this = ASource; }
  XC12_PROPERTY(TXc12IconSetType, IconSet)
  XC12_PROPERTY(int32_t, IconId)

private:
  TXc12IconSetType FIconSet = x12ist3Arrows;
  int32_t FIconId = -1;
};

class TXc12ColorFilter {
public:
  TXc12ColorFilter() = default;
  void Clear() { *this = TXc12ColorFilter(); }
  // The cell-colour flag; a source DXF is taken as a conditional-format rule
  // takes it (Xc12CopyDXFRef).
  void Assign(const TXc12ColorFilter& ASource);
  // An item of the style sheet's DXF list (not owned), or nullptr.
  XC12_PROPERTY(TXc12DXF*, DXF)
  XC12_PROPERTY(bool, CellColor)

private:
  TXc12DXF* FDXF = nullptr;
  bool FCellColor = true;
};

class TXc12DynamicFilter {
public:
  TXc12DynamicFilter() = default;
  // No type (255), values 0.
  void Clear() { *this = TXc12DynamicFilter(); }
  void Assign(const TXc12DynamicFilter& ASource) { *this = ASource; }
  XC12_PROPERTY(TXc12DynamicFilterType, Type_)
  XC12_PROPERTY(double, Val)
  XC12_PROPERTY(double, MaxVal)

private:
  TXc12DynamicFilterType FType_ = static_cast<TXc12DynamicFilterType>(Xc12NotGiven);
  double FVal = 0;
  double FMaxVal = 0;
};

class TXc12CustomFilter {
public:
  TXc12CustomFilter() = default;
  void Clear() { *this = TXc12CustomFilter(); }
  void Assign(const TXc12CustomFilter& ASource) { *this = ASource; }
  XC12_PROPERTY(TXc12FilterOperator, Operator)
  XC12_PROPERTY_STR(Val)
  // "=", "<", "<=", "<>", ">=", ">"; writing any other text changes nothing.
  std::u16string OperatorAsString() const;
  void SetOperatorAsString(std::u16string_view AValue);

private:
  TXc12FilterOperator FOperator = x12foEqual;
  std::u16string FVal;
};

class TXc12CustomFilters {
public:
  void Clear();
  void Assign(const TXc12CustomFilters& ASource);
  XC12_PROPERTY(bool, Assigned)
  XC12_MEMBER(TXc12CustomFilter, Filter1)
  XC12_MEMBER(TXc12CustomFilter, Filter2)
  bool And_() const { return FAnd; }
  void SetAnd_(bool AValue) { FAnd = AValue; }

private:
  bool FAssigned = false;
  TXc12CustomFilter FFilter1;
  TXc12CustomFilter FFilter2;
  bool FAnd = false;
};

class TXc12Top10 {
public:
  TXc12Top10() = default;
  void Clear() { *this = TXc12Top10(); }
  void Assign(const TXc12Top10& ASource) { *this = ASource; }
  XC12_PROPERTY(bool, Assigned)
  XC12_PROPERTY(bool, Top)
  XC12_PROPERTY(bool, Percent)
  XC12_PROPERTY(double, Val)
  XC12_PROPERTY(double, FilterVal)

private:
  bool FAssigned = false;
  bool FTop = true;
  bool FPercent = false;
  double FVal = 0;
  double FFilterVal = 0;
};

class TXc12DateGroupItem {
public:
  TXc12DateGroupItem() = default;
  void Clear() { *this = TXc12DateGroupItem(); }
  void Assign(const TXc12DateGroupItem& ASource) { *this = ASource; }
  XC12_PROPERTY(int32_t, Year)
  XC12_PROPERTY(int32_t, Month)
  XC12_PROPERTY(int32_t, Day)
  XC12_PROPERTY(int32_t, Hour)
  XC12_PROPERTY(int32_t, Minute)
  XC12_PROPERTY(int32_t, Second)
  XC12_PROPERTY(TXc12DateTimeGrouping, DateTimeGrouping)

private:
  int32_t FYear = 0;
  int32_t FMonth = 0;
  int32_t FDay = 0;
  int32_t FHour = 0;
  int32_t FMinute = 0;
  int32_t FSecond = 0;
  TXc12DateTimeGrouping FDateTimeGrouping = x12dtgYear;
};

class TXc12DateGroupItems : public TXc12ObjectList<TXc12DateGroupItem> {
public:
  void Assign(const TXc12DateGroupItems& ASource) { AssignItems(ASource); }
};

class TXc12Filters {
public:
  void Clear();
  void Assign(const TXc12Filters& ASource);
  XC12_PROPERTY(bool, Blank)
  XC12_PROPERTY(TXc12CalendarType, CalendarType)
  // The values filtered on.
  XC12_MEMBER(TStringList, Filter)
  XC12_MEMBER(TXc12DateGroupItems, DateGroupItems)

private:
  bool FBlank = false;
  TXc12CalendarType FCalendarType = x12ctNone;
  TStringList FFilter;
  TXc12DateGroupItems FDateGroupItems;
};

class TXc12FilterColumn {
public:
  TXc12FilterColumn() { Clear(); }
  virtual ~TXc12FilterColumn() = default;
  TXc12FilterColumn(const TXc12FilterColumn&) = delete;
  TXc12FilterColumn& operator=(const TXc12FilterColumn&) = delete;

  // Column id 0, buttons shown, every filter cleared.
  void Clear();
  void Assign(const TXc12FilterColumn& ASource);
  XC12_PROPERTY(int32_t, ColId)
  XC12_PROPERTY(bool, HiddenButton)
  XC12_PROPERTY(bool, ShowButton)
  XC12_MEMBER(TXc12Filters, Filters)
  XC12_MEMBER(TXc12Top10, Top10)
  XC12_MEMBER(TXc12CustomFilters, CustomFilters)
  XC12_MEMBER(TXc12DynamicFilter, DynamicFilter)
  XC12_MEMBER(TXc12ColorFilter, ColorFilter)
  XC12_MEMBER(TXc12IconFilter, IconFilter)

private:
  int32_t FColId;
  bool FHiddenButton;
  bool FShowButton;
  TXc12Filters FFilters;
  TXc12Top10 FTop10;
  TXc12CustomFilters FCustomFilters;
  TXc12DynamicFilter FDynamicFilter;
  TXc12ColorFilter FColorFilter;
  TXc12IconFilter FIconFilter;
};

// Filter columns come from the class factory (xcftAutofilterColumn).
class TXc12FilterColumns : public TXc12ObjectList<TXc12FilterColumn> {
public:
  explicit TXc12FilterColumns(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}
  TXc12FilterColumn* Add();
  // The first column whose ColId is ACol, or nullptr.
  TXc12FilterColumn* Find(int32_t ACol) const;
  // Frees the first column whose ColId is ACol; false when there is none.
  bool Remove(int32_t ACol);
  void Assign(const TXc12FilterColumns& ASource);

private:
  TXLSClassFactory* FClassFactory;
};

class TXc12SortCondition {
public:
  TXc12SortCondition() = default;
  // Ascending by value over A1, no custom list, DXF id -1, icon 3 arrows / 0.
  void Clear() { *this = TXc12SortCondition(); }
  void Assign(const TXc12SortCondition& ASource) { *this = ASource; }
  XC12_PROPERTY(bool, Descending)
  XC12_PROPERTY(TXc12SortBy, SortBy)
  XC12_PROPERTY(TXLSCellArea, Ref)
  XC12_PROPERTY_STR(CustomList)
  XC12_PROPERTY(int32_t, DxfId)
  XC12_PROPERTY(TXc12IconSetType, IconSet)
  XC12_PROPERTY(int32_t, IconId)

private:
  bool FDescending = false;
  TXc12SortBy FSortBy = x12sbValue;
  TXLSCellArea FRef = MakeCellArea(0, 0, 0, 0);
  std::u16string FCustomList;
  int32_t FDxfId = -1;
  TXc12IconSetType FIconSet = x12ist3Arrows;
  int32_t FIconId = 0;
};

class TXc12SortConditions : public TXc12ObjectList<TXc12SortCondition> {
public:
  void Assign(const TXc12SortConditions& ASource) { AssignItems(ASource); }
};

// A new sort state has the stroke method and an area of zeros; Clear gives
// no method and an unset area. The sheet's follows the sheet's edits by
// itself, a table's or a filter's with its owner: lines inserted or deleted
// move and resize its area and its conditions' (an area left with nothing
// keeps its bounds), and a move of cells that holds its whole area takes it
// along.
class TXc12SortState : public TSheetObject {
public:
  TXc12SortState() = default;
  void Clear();
  void Assign(const TXc12SortState& ASource);
  void FollowEdit(const TSheetEdit& AEdit) override;
  XC12_PROPERTY(bool, ColumnSort)
  XC12_PROPERTY(bool, CaseSensitive)
  XC12_PROPERTY(TXc12SortMethod, SortMethod)
  XC12_PROPERTY(TXLSCellArea, Ref)
  XC12_MEMBER(TXc12SortConditions, SortConditions)

private:
  bool FColumnSort = false;
  bool FCaseSensitive = false;
  TXc12SortMethod FSortMethod = x12smStroke;
  TXLSCellArea FRef{0, 0, 0, 0};
  TXc12SortConditions FSortConditions;
};

// A filter over an area of a sheet (the sheet's own, or a table's). The
// sheet's follows the sheet's edits by itself, a table's with its table:
// lines inserted or deleted move and resize its area and its sort state's
// (a sort area left with nothing keeps its bounds); a filter whose area goes
// is cleared. A move of cells that holds the filter's whole area takes the
// filter along, its sort state with it.
class TXc12AutoFilter : public TSheetObject {
public:
  explicit TXc12AutoFilter(TXLSClassFactory* AClassFactory);
  virtual ~TXc12AutoFilter() = default;
  TXc12AutoFilter(const TXc12AutoFilter&) = delete;
  TXc12AutoFilter& operator=(const TXc12AutoFilter&) = delete;

  // No columns, the sort state cleared, the area unset.
  void Clear();
  // Clears itself, then copies the columns, the sort state and the area.
  void Assign(const TXc12AutoFilter& AAutoFilter);
  // The area's first column and row are both 0 or more.
  bool Active() const { return FRef.Col1 >= 0 && FRef.Row1 >= 0; }
  void FollowEdit(const TSheetEdit& AEdit) override;

  XC12_MEMBER(TXc12FilterColumns, FilterColumns)
  XC12_MEMBER(TXc12SortState, SortState)
  XC12_PROPERTY(TXLSCellArea, Ref)
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  TXc12FilterColumns FFilterColumns;
  TXc12SortState FSortState;
  TXLSCellArea FRef;
};

}  // namespace xls
