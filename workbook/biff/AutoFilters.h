#pragma once
// The autofilter of the BIFF side of a sheet: FILTERMODE, AUTOFILTERINFO and
// one AUTOFILTER record per filtered column, with the tests that tell
// whether a value passes a column's filter. The filtered area is the sheet's
// built-in name _FilterDatabase. Each filter is tied to the drop-down box of
// its column, a form control that the sheet's controls make and remove
// (through the two events below, while the sheet has no controls of its
// own the filters have no box).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/XLSCellRef.h"

namespace xls {

class TInternalName;
class TXc12DefinedNames;
class TInternalNames;
class TSheet;
class TXLSStream;

enum TAutoFilterOperator : uint8_t {
  afoUnassigned,
  afoLess,
  afoEqual,
  afoLessEqual,
  afoGreater,
  afoNotEqual,
  afoGreaterEqual
};
enum TAutoFilterType : uint8_t { aftAndFilter, aftOrFilter };

// Value kinds of a condition.
enum TAutoFilterDataType : uint8_t {
  afdtNone,
  afdtFloat,
  afdtString,
  afdtBoolean,
  afdtError,
  afdtBlank,
  afdtNonBlank
};

struct TAutoFilterCondData {
  TAutoFilterOperator CompOperator = afoUnassigned;
  std::u16string vString;
  TAutoFilterDataType DataType = afdtNone;
  double vFloat = 0;
  bool vBoolean = false;
  TXc12CellError vError = errUnknown;
};

class TAutoFilterCondition {
public:
  TAutoFilterOperator CompOperator() const { return FData.CompOperator; }
  void SetCompOperator(TAutoFilterOperator AValue) { FData.CompOperator = AValue; }
  // Reading a value of another kind gives 0, false or empty text; setting
  // one makes the condition of that kind.
  double FloatValue() const;
  void SetFloatValue(double AValue);
  // At most 255 characters are kept.
  std::u16string StringValue() const;
  void SetStringValue(std::u16string_view AValue);
  bool BooleanValue() const;
  void SetBooleanValue(bool AValue);
  TXc12CellError ErrorValue() const;
  void SetErrorValue(TXc12CellError AValue);
  bool BlankValue() const { return FData.DataType == afdtBlank; }
  void SetBlankValue();
  bool NonBlankValue() const { return FData.DataType == afdtNonBlank; }
  void SetNonBlankValue();
  const TAutoFilterCondData& ConditionData() const { return FData; }
  // Empty text and no operator.
  void Clear();

private:
  friend class TAutoFilter;
  TAutoFilterCondData FData;
};

class TAutoFilters;

// The filter of one column.
class TAutoFilter {
public:
  explicit TAutoFilter(TAutoFilters* AParent = nullptr) : FParent(AParent) {}

  TAutoFilters* Parent() const { return FParent; }
  // The id of the column's drop-down box; -1 when it has none.
  int32_t Id() const { return FId; }
  void SetId(int32_t AValue) { FId = AValue; }
  // The column within the filtered area.
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t AValue) { FIndex = AValue; }
  // The option word of the record (join, simple and top-N bits), kept as read.
  uint16_t Options() const { return FOptions; }
  // And or Or of the two conditions: bit 0 of the option word.
  TAutoFilterType FilterType() const { return FFilterType; }
  void SetFilterType(TAutoFilterType AValue);
  TAutoFilterCondition& Condition1() { return FCondition1; }
  TAutoFilterCondition& Condition2() { return FCondition2; }
  const TAutoFilterCondition& Condition1() const { return FCondition1; }
  const TAutoFilterCondition& Condition2() const { return FCondition2; }
  // Both conditions empty, without operator.
  void Clear();

  // Whether a cell value passes: false when condition 1 has no operator;
  // condition 1 alone when condition 2 has none; else both joined by the
  // filter type.
  bool FilterBlankValue() const;
  bool FilterBooleanValue(bool AValue) const;
  bool FilterErrorValue(TXc12CellError AValue) const;
  bool FilterFloatValue(double AValue) const;
  bool FilterStringValue(std::u16string_view AValue) const;

  // An AUTOFILTER record body (EBIFFDataError when it is shorter than it
  // announces).
  void LoadFromRecord(std::span<const uint8_t> ABody);
  // The AUTOFILTER record body.
  std::vector<uint8_t> RecordBody() const;

private:
  template <class TTest>
  bool Filter(TTest ATest) const;

  TAutoFilters* FParent;
  int32_t FId = -1;
  int32_t FIndex = 0;
  uint16_t FOptions = 0;
  TAutoFilterType FFilterType = aftAndFilter;
  TAutoFilterCondition FCondition1, FCondition2;
};

// (Col1, Row1, Col2, Row2): makes an autofilter drop-down box anchored on
// that cell range and answers its id.
using TAddFilterBoxEvent = std::function<int32_t(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2)>;
// (Id): removes the drop-down box of that id.
using TRemoveFilterBoxEvent = std::function<void(int32_t AId)>;

// The filters of a sheet, by column of the filtered area; columns without
// a filter hold nullptr.
class TAutoFilters {
public:
  TAutoFilters(TSheet* AParent, TInternalNames* AInternalNames);
  TAutoFilters(const TAutoFilters&) = delete;
  TAutoFilters& operator=(const TAutoFilters&) = delete;
  ~TAutoFilters();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The filter of a column, nullptr for none; EListError outside the list.
  TAutoFilter* Items(int32_t AIndex) const;
  TAutoFilter* operator[](int32_t AIndex) const { return Items(AIndex); }

  // Filters the area: raises "Invalid cell area" unless both corners are
  // cells of the grid; clears the list, defines the sheet's _FilterDatabase
  // name for the area and adds one filter with a drop-down box per column.
  TAutoFilter* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Removes every filter with its box and the sheet's _FilterDatabase name.
  void Clear();
  // Does nothing (a column's filter is removed with IndexClear).
  void Delete(int32_t AIndex);
  // Frees the filter of a column and leaves nullptr in its place.
  void IndexClear(int32_t AIndex);
  // Sets the filter of a column to one condition: Value as number when it
  // reads as one, else as text; an empty Value filters blanks (afoEqual) or
  // non-blanks (any other operator).
  void IndexFilterVal(int32_t AIndex, TAutoFilterOperator AOp, std::u16string_view AValue);
  // Any column has a filter.
  bool IsFiltered() const;
  // The cell lies on the header row of the filtered area (where the
  // drop-down boxes are).
  bool CellHit(int32_t ACol, int32_t ARow) const;
  // The area of the _FilterDatabase name; -1 when there is none.
  int32_t Col1() const { return Area().Col1; }
  int32_t Row1() const { return Area().Row1; }
  int32_t Col2() const { return Area().Col2; }
  int32_t Row2() const { return Area().Row2; }
  // Filters the columns from ACol on, one per condition text, over the rows
  // ARow1..ARow2. A text is an operator ("<", "<>", "<=", "=", ">", ">=";
  // none means "=") and a value: a number when it starts with a digit,
  // TRUE or FALSE in any case, else text. Raises "Invalid cell area",
  // "Missing condition" or "Missing value".
  void QuickFilter(int32_t ACol, int32_t ARow1, int32_t ARow2, const std::vector<std::u16string>& AConditions);

  // The reader met FILTERMODE or AUTOFILTERINFO (ARecId, body in ABody):
  // reads AUTOFILTERINFO (now or as the next record) and the AUTOFILTER
  // records that follow it.
  void LoadFromStream(TXLSStream& AStream, uint16_t ARecId, std::span<const uint8_t> ABody);
  // FILTERMODE when the sheet is filtered, AUTOFILTERINFO when it has an
  // autofilter, then one AUTOFILTER per column with a filter.
  void SaveToStream(TXLSStream& AStream);

  int32_t DropDownCount() const { return FDropDownCount; }
  bool LoadFromFile() const { return FLoadFromFile; }
  bool IsDynamicFilter() const { return FIsDynamicFilter; }
  // The sheet's _FilterDatabase name among the BIFF names, looked up
  // afresh; nullptr when none (a sheet of a workbook keeps it among the
  // workbook's names).
  TInternalName* InternalName() const;

  const TAddFilterBoxEvent& OnAddFilterBox() const { return FAddFilterBox; }
  void SetOnAddFilterBox(TAddFilterBoxEvent AValue) { FAddFilterBox = std::move(AValue); }
  const TRemoveFilterBoxEvent& OnRemoveFilterBox() const { return FRemoveFilterBox; }
  void SetOnRemoveFilterBox(TRemoveFilterBoxEvent AValue) { FRemoveFilterBox = std::move(AValue); }

private:
  TXLSCellArea Area() const;
  // The workbook's names when the sheet belongs to a workbook (the NAME
  // records are written from them), else nullptr and the BIFF names serve.
  TXc12DefinedNames* ModelNames() const;
  int32_t SheetIndex() const;
  // The filter at AIndex, made (and the list padded) when missing.
  TAutoFilter* Ensure(int32_t AIndex);

  TSheet* FParent;
  std::vector<std::unique_ptr<TAutoFilter>> FItems;
  int32_t FDropDownCount = 0;
  bool FLoadFromFile = false;
  bool FFilterMode = false;
  TInternalNames* FInternalNames;
  bool FIsDynamicFilter = false;
  TAddFilterBoxEvent FAddFilterBox;
  TRemoveFilterBoxEvent FRemoveFilterBox;
};

}  // namespace xls
