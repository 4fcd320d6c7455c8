#include "workbook/biff/CollectionMoveCopy.h"

#include <algorithm>
#include <climits>

#include "platform/Exception.h"

namespace xls {

namespace {

// A delta between two positions, held to the 32-bit range; any delta that
// large moves every area off the grid anyway.
int32_t DeltaOf(int32_t AFrom, int32_t ATo) {
  return int32_t(std::clamp<int64_t>(int64_t(ATo) - AFrom, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- TCollectionItemMoveCopy ------------------------------------------------------------

int32_t TCollectionItemMoveCopy::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

bool TCollectionItemMoveCopy::Intersect(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Intersect");
}

void TCollectionItemMoveCopy::Copy(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Copy");
}

void TCollectionItemMoveCopy::Delete(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Delete");
}

void TCollectionItemMoveCopy::Include(int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Include");
}

void TCollectionItemMoveCopy::Move(int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Move");
}

void TCollectionItemMoveCopy::Move(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Move");
}

void TCollectionItemMoveCopy::Assign(const TCollectionItemMoveCopy&) {
  throw EAbstractError("Abstract error: TCollectionItemMoveCopy.Assign");
}

// ---- TCollectionMoveCopy -------------------------------------------------------------------

TCollectionItemMoveCopy* TCollectionMoveCopy::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

void TCollectionMoveCopy::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

int32_t TCollectionMoveCopy::IndexOf(const TCollectionItemMoveCopy* AItem) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == AItem) return int32_t(i);
  return -1;
}

TCollectionItemMoveCopy* TCollectionMoveCopy::AddItem(std::unique_ptr<TCollectionItemMoveCopy> AItem) {
  AItem->FCollection = this;
  AItem->FID = FNextID++;
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

void TCollectionMoveCopy::MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                    int32_t ADestRow) {
  const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
  for (auto& item : FItems) item->Move(ACol1, ARow1, ACol2, ARow2, dc, dr);
}

void TCollectionMoveCopy::DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  for (auto& item : FItems) item->Delete(ACol1, ARow1, ACol2, ARow2);
}

void TCollectionMoveCopy::CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                    int32_t ADestRow) {
  const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
  for (auto& item : FItems) item->Copy(ACol1, ARow1, ACol2, ARow2, dc, dr);
}

void TCollectionMoveCopy::CopyList(std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1, int32_t ARow1,
                                   int32_t ACol2, int32_t ARow2) const {
  for (const auto& item : FItems)
    if (item->Intersect(ACol1, ARow1, ACol2, ARow2)) AList.push_back(item.get());
}

void TCollectionMoveCopy::InsertList(const std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1,
                                     int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol,
                                     int32_t ADestRow) {
  const int32_t dc = DeltaOf(ACol1, ADestCol), dr = DeltaOf(ARow1, ADestRow);
  for (TCollectionItemMoveCopy* source : AList) {
    TCollectionItemMoveCopy* item = Add();
    try {
      item->Assign(*source);
      item->Include(ACol1, ARow1, ACol2, ARow2);
      item->Move(dc, dr);
    } catch (...) {
      const int32_t i = IndexOf(item);
      if (i >= 0) FItems.erase(FItems.begin() + i);
      throw;
    }
  }
}

void TCollectionMoveCopy::DeleteList(const std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1,
                                     int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // By identity: IDs are only unique within one collection, so an item of
  // another sheet's list may share the ID of one of ours.
  for (TCollectionItemMoveCopy* item : AList)
    if (item && item->FCollection == this) item->Delete(ACol1, ARow1, ACol2, ARow2);
}

}  // namespace xls
