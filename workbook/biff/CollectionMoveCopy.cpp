#include "workbook/biff/CollectionMoveCopy.h"

#include "platform/Exception.h"

namespace xls {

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
  MoveItems(ACol1, ARow1, ACol2, ARow2, DeltaOf(ACol1, ADestCol), DeltaOf(ARow1, ADestRow));
}

}  // namespace xls
