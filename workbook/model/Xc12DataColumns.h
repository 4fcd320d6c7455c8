#pragma once
// The column ranges of a sheet: width, format, outline level and options of
// each run of columns that differs from the default.

#include <cstdint>
#include <memory>

#include "platform/EnumSet.h"
#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

class TXc12XF;

enum TXc12ColumnOption : uint8_t { xcoHidden, xcoBestFit, xcoCustomWidth, xcoPhonetic, xcoCollapsed };
using TXc12ColumnOptions = TEnumSet<TXc12ColumnOption>;

// Where a column range lies against a column's span (see TXc12Column::Hit).
enum TXc12ColumnHit : uint8_t {
  xchLess, xchCol2, xchCol1Match, xchMatch, xchTargetInside, xchCol2Match, xchInside, xchCol1, xchGreater
};

class TXc12Column : public TXc12Data {
public:
  TXc12Column() { Clear(); }
  // All 0, no style, no options.
  void Clear();
  // The six values; the style is shared, not copied.
  void Assign(const TXc12Column& ASource);
  // Widths, style object, outline level and options equal.
  bool EqualProps(const TXc12Column& ACol) const;
  // EqualProps and the same span.
  bool Equal(const TXc12Column& ACol) const;
  // xchLess before the span, xchGreater after it, else xchInside.
  TXc12ColumnHit Hit(int32_t ACol) const;
  // The range ACol1..ACol2 against the span Min..Max; a reversed range that
  // no case catches raises EXLSException "Column hit error".
  TXc12ColumnHit Hit(int32_t ACol1, int32_t ACol2) const;

  XC12_PROPERTY(int32_t, Min)
  XC12_PROPERTY(int32_t, Max)
  XC12_PROPERTY(double, Width)
  // A cell format of the style sheet (not owned), or nullptr.
  XC12_PROPERTY(TXc12XF*, Style)
  XC12_PROPERTY(int32_t, OutlineLevel)
  XC12_PROPERTY(TXc12ColumnOptions, Options)

private:
  int32_t FMin;
  int32_t FMax;
  double FWidth;
  TXc12XF* FStyle;
  int32_t FOutlineLevel;
  TXc12ColumnOptions FOptions;
};

// A slot of the list may be empty (nullptr) after NilAndDelete.
class TXc12Columns : public TXc12ObjectList<TXc12Column> {
public:
  // A cleared column with the style, appended.
  TXc12Column* Add(TXc12XF* AStyle = nullptr);
  // Appends the column after giving it the style.
  TXc12Column* Add(std::unique_ptr<TXc12Column> ACol, TXc12XF* AStyle);
  // Frees the column at the position and leaves its slot empty; the count
  // does not change.
  void NilAndDelete(int32_t AIndex);
  // Removes the empty slots.
  void Pack();
  XC12_PROPERTY(double, DefColWidth)

private:
  double FDefColWidth = 0;
};

}  // namespace xls
