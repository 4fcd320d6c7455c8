#pragma once
// A pivot cache made from a range of cells: one cache field per column of
// the range, named by the range's first row, and each field's values taken
// from the rows below it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace xls {
class TXLSRelCells;
}  // namespace xls

namespace xls::pivot {

class TCT_PivotCacheDefinition;

// The longest field name spreadsheet programs read: longer headers are cut.
inline constexpr size_t kPivotNameLength = 255;

// The first AMax code units of AText, less half of a surrogate pair at the
// cut.
std::u16string_view PivotClipped(std::u16string_view AText, size_t AMax = kPivotNameLength);

// Makes ADefinition a cache over the cells of ARange, which its worksheet
// source owns from now on: one cache field per column, named by the text of
// the column's first cell, cut to kPivotNameLength (AClipped, when given,
// counts the headers cut); a name already taken in any letter case, the
// empty one included, gets 2, 3, ... appended, within that length (T, T2,
// T3; t after T gives t2; empty headers give 2, 3). The record count is the
// number of rows below the header. When a header is blank (white space
// only), the definition is cleared, with the range, and the answer is
// false.
bool PivotCacheAddFields(TCT_PivotCacheDefinition& ADefinition, std::unique_ptr<TXLSRelCells> ARange,
                         int32_t* AClipped = nullptr);

// Refills the values of every cache field (or of field ACol, the range's
// column of that offset) from the cells below the header: blanks, Booleans,
// texts, numbers, and numbers formatted as dates or times as dates; error
// cells add nothing. Each field's value list gets a sixteenth of the range's
// rows as hash buckets, at least 2. EXLSException for a definition bound to
// no range or a column outside it.
void PivotCacheValues(TCT_PivotCacheDefinition& ADefinition);
void PivotCacheValues(TCT_PivotCacheDefinition& ADefinition, int32_t ACol);

// Whether numbers are the most common kind among the values PivotCacheValues
// would give field ACol (TXLSSharedItemsValuesHash::IsNumeric), the
// definition left as it is. EXLSException as PivotCacheValues.
bool PivotSourceNumeric(const TCT_PivotCacheDefinition& ADefinition, int32_t ACol);

}  // namespace xls::pivot
