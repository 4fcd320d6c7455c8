#pragma once
// The shared-formula masters and the array-formula and data-table areas of
// the sheet being read, and the values of a row or a cell as the raw row
// reader hands them over.

#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

// One shared-formula master of the sheet being read: the master cell, the
// area its formula applies to and its byte code.
class TXLSSharedFormula {
public:
  int32_t FCol = 0;
  int32_t FRow = 0;
  TXLSCellArea FApplyArea;
  std::vector<TXLSPtgs> FPtgs;

  int32_t PtgsSize() const { return static_cast<int32_t>(FPtgs.size()); }
  // A copy of the byte code for a child to adjust.
  std::vector<TXLSPtgs> CopyPtgs() const { return FPtgs; }
};

// The masters of one sheet by their shared-formula index si. A hash map, not
// a list grown up to si: a file's si is any 32-bit number.
class TXLSSharedFormulaList {
public:
  // A new master at si (replacing one read before with that si).
  void Insert(uint32_t ASi, int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs, int32_t APtgsSize,
              const TXLSCellArea& AApplyArea);
  // The master of si, or nullptr.
  TXLSSharedFormula* Items(uint32_t ASi) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  std::unordered_map<uint32_t, std::unique_ptr<TXLSSharedFormula>> FItems;
};

// The array-formula and data-table areas of the sheet being read, for
// telling the cells inside them (children, which carry only their cached
// value) from other cells. Only the areas that reach the row being read are
// searched: rows come in ascending order, so an area whose last row lies
// behind is dropped. The areas kept never overlap, so those that span one
// row are ordered by column and found by binary search.
class TXLSArrayFormulaAreas {
public:
  // Kind 1 an array formula, 0 a data table.
  struct TItem {
    TXLSCellArea Area;
    int32_t MasterCol;
    int32_t MasterRow;
    int32_t Kind;
  };

  // False (nothing added) when the area overlaps one kept already.
  bool Add(const TXLSCellArea& AArea, int32_t AMasterCol, int32_t AMasterRow, int32_t AKind);
  // The area holding the cell, or nullptr.
  const TItem* Find(int32_t ACol, int32_t ARow);
  bool Empty() const { return FItems.empty(); }
  void Clear();

private:
  void DropBefore(int32_t ARow);

  std::vector<TItem> FItems;  // ordered by Col1; rows overlap, columns do not
  int32_t FMinRow2 = INT32_MAX;
};

// The values of a row element, whichever way it was read.
struct TXLSXRowValues {
  uint32_t R = 0;  // 1-based; 0 when the element has none
  uint32_t S = 0;
  bool CustomFormat = false;
  bool HasHt = false;
  double Ht = 0;
  bool Hidden = false;
  bool CustomHeight = false;
  bool Collapsed = false;
  bool ThickTop = false;
  bool ThickBot = false;
  bool Ph = false;
  int32_t OutlineLevel = 0;
};

// A value cell read straight from the part's bytes: reference, style, type
// (a TST_CellType) and value text, each as written and needing no decoding.
// An inline string's one text element (InlineText) comes as written, to be
// decoded as the model decodes it.
struct TXLSXRawCell {
  std::string_view Ref;
  // The position Ref names when the row reader decoded it on the way
  // (0-based); Col < 0: decode Ref.
  int32_t Col = -1;
  int32_t Row = -1;
  uint32_t S = 0;
  int32_t Type = 0;
  std::string_view V;
  bool InlineText = false;
  bool KeepBlanks = false;  // the text element has xml:space
  std::string_view Text;
};

}  // namespace xls
