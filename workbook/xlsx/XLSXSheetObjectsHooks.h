#pragma once
// The lists of OLE objects and of controls of a sheet. Writers wrap such an
// object in a block of alternate content: a choice that adds the object's
// properties and anchor (for a form control, the only place they are), and
// a plain fallback. Besides its plain items, a list writes blocks kept
// whole from a read, each at its place among the plain items.
//
// The generated classes TCT_OleObjects and TCT_Controls
// (XpgXLSXSheetLayout.h) derive from this base; their overrides are in
// XLSXSheetObjectsHooks.cpp.

#include <cstdint>
#include <string_view>
#include <vector>

#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

class TXLSXWrappedItemsBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  // A block to write in front of plain item APosition (after the last one
  // for the item count). The block is not owned: it must outlive the
  // writing. Blocks at one position are written in the order added.
  void AddWrapped(int32_t APosition, const TXPGAnyElement* ABlock);
  int32_t WrappedCount() const { return static_cast<int32_t>(FWrapped.size()); }

protected:
  // The generic flags and count, with the blocks counted as elements.
  int32_t CountWrapped(int32_t AGeneric);
  // The plain items of AItems (elements named AName) with the blocks at
  // their places; the generic writing when there are no blocks.
  void WriteWithWrapped(TXpgWriteXML& AWriter, const TXPGBaseObjectList* AItems, std::u16string_view AName);
  void ClearWrapped() { FWrapped.clear(); }

private:
  struct TWrapped {
    int32_t Position;
    const TXPGAnyElement* Block;
  };
  std::vector<TWrapped> FWrapped;
};

}  // namespace xls::xlsx
