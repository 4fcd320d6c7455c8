#pragma once
// What lies on a sheet's grid and follows the sheet's edits by itself. Each
// kind of object (merged areas, ...) implements TSheetObject and registers
// on its sheet's TSheetObjectList when it is made; the sheet's block operations
// change the cells, then tell the list, which tells every object in turn.
// An object leaves the list when it is destroyed, and a list destroyed first
// lets its objects go, so neither ever holds a dangling pointer.

#include <cstdint>
#include <vector>

#include "workbook/model/SheetEdit.h"

namespace xls {

class TSheetObjectList;

// The order in which a sheet's objects follow an edit, first to last:
// objects placed by areas of cells and by anchors first, then formulas,
// which may read where those went.
enum TSheetObjectOrder : uint8_t {
  sooAreas,
  sooAnchors,
  sooFormulas,
};

// Which edits of its list an object is told: every one (formulas, which
// may refer to any sheet), or only those of the sheet it lies on (what
// moves with the grid: merged areas, hyperlinks, anchors, ...).
enum TSheetObjectScope : uint8_t {
  sosEveryEdit,
  sosOwnSheet,
};

class TSheetObject {
public:
  TSheetObject(const TSheetObject&) = delete;
  TSheetObject& operator=(const TSheetObject&) = delete;
  virtual ~TSheetObject();

  // Follows an edit of the sheet the object is registered on.
  virtual void FollowEdit(const TSheetEdit& AEdit) = 0;
  // The list the object is registered on; nullptr for none.
  TSheetObjectList* ObjectList() const { return FList; }

protected:
  TSheetObject() = default;

private:
  friend class TSheetObjectList;
  TSheetObjectList* FList = nullptr;
};

class TSheetObjectList {
public:
  TSheetObjectList() = default;
  TSheetObjectList(const TSheetObjectList&) = delete;
  TSheetObjectList& operator=(const TSheetObjectList&) = delete;
  ~TSheetObjectList();

  // Adds an object (not owned), after those of its order; an object
  // registered elsewhere leaves that list first. An object of sosOwnSheet
  // is told only the edits of the sheet it lies on (OnEditedSheet).
  void Register(TSheetObject& AObject, TSheetObjectOrder AOrder, TSheetObjectScope AScope = sosEveryEdit);
  void Unregister(TSheetObject& AObject);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  bool Contains(const TSheetObject& AObject) const;

  // Every registered object follows the edit, in order. An object that an
  // earlier one destroys (or unregisters) on the way is skipped.
  void Follow(const TSheetEdit& AEdit);

private:
  struct TEntry {
    TSheetObject* Object;
    TSheetObjectOrder Order;
    TSheetObjectScope Scope;
  };
  std::vector<TEntry> FItems;
};

}  // namespace xls
