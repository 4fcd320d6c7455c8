#pragma once
// What every list of move/copy items does alike: the model's lists
// (TXLSMoveCopyList in CellAreas.h) and the collections of the .xls records
// (workbook/biff/CollectionMoveCopy.h) both hold area-bound items such as
// conditional formats and data validations, hand every edit of the sheet's
// cells to all of them, and take items over from another sheet's list. The
// item type needs Intersect, Copy, Delete, Include, both Moves and Assign,
// with the signatures of TXLSMoveCopyItem.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"

namespace xls {

// An owning list of move/copy items of type TItem.
template <class TItem>
class TMoveCopyItemList {
public:
  TMoveCopyItemList() = default;
  TMoveCopyItemList(const TMoveCopyItemList&) = delete;
  TMoveCopyItemList& operator=(const TMoveCopyItemList&) = delete;
  virtual ~TMoveCopyItemList() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Removes and frees the item at an index; EListError outside the list.
  void Delete(int32_t AIndex) {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    FItems.erase(FItems.begin() + AIndex);
  }

  // Makes and appends an item of the concrete list.
  virtual TItem* Add() = 0;

  void DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    for (auto& item : FItems) item->Delete(ACol1, ARow1, ACol2, ARow2);
  }
  // Every item's Copy with the delta that takes (ACol1, ARow1) to (ADestCol, ADestRow).
  void CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow) {
    const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
    for (auto& item : FItems) item->Copy(ACol1, ARow1, ACol2, ARow2, dc, dr);
  }

  // For copying to another sheet: appends to AList every item that
  // intersects the rectangle.
  void CopyList(std::vector<TItem*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const {
    for (const auto& item : FItems)
      if (item->Intersect(ACol1, ARow1, ACol2, ARow2)) AList.push_back(item.get());
  }
  // For every item of AList: a new item (Add) takes over the source
  // (Assign), keeps only the rectangle (Include) and moves by the delta
  // that takes (ACol1, ARow1) to (ADestCol, ADestRow). A new item whose
  // Assign or edits raise is removed again.
  void InsertList(const std::vector<TItem*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                  int32_t ADestCol, int32_t ADestRow) {
    const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
    for (TItem* source : AList) {
      TItem* item = Add();
      auto removeItem = OnScopeFailure([&] {
        for (size_t i = FItems.size(); i-- > 0;)
          if (FItems[i].get() == item) {
            FItems.erase(FItems.begin() + std::ptrdiff_t(i));
            break;
          }
      });
      item->Assign(*source);
      item->Include(ACol1, ARow1, ACol2, ARow2);
      item->Move(dc, dr);
    }
  }
  // Every item of AList that belongs to this list gets Delete of the
  // rectangle. Items are told apart by identity: an item of another sheet's
  // list may look like one of ours.
  void DeleteList(const std::vector<TItem*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    for (TItem* item : AList)
      for (auto& own : FItems)
        if (own.get() == item) {
          item->Delete(ACol1, ARow1, ACol2, ARow2);
          break;
        }
  }

protected:
  // The item at an index; EListError outside the list.
  TItem* ItemAt(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
    return FItems[size_t(AIndex)].get();
  }
  // Every item's Move of the rectangle by the delta.
  void MoveItems(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow) {
    for (auto& item : FItems) item->Move(ACol1, ARow1, ACol2, ARow2, ADeltaCol, ADeltaRow);
  }
  // A delta between two 32-bit positions, held to the 32-bit range; any
  // delta that large moves every area off the grid anyway.
  static int32_t DeltaOf(int32_t AFrom, int32_t ATo) {
    return int32_t(std::clamp<int64_t>(int64_t(ATo) - AFrom, INT32_MIN, INT32_MAX));
  }

  std::vector<std::unique_ptr<TItem>> FItems;
};

}  // namespace xls
