#pragma once
// Collections of area-bound items of the BIFF side of a sheet (conditional
// formats, data validations): each item follows copied, moved and deleted
// cells through six operations, and the collection hands every edit of the
// sheet to all of its items.

#include <cstdint>
#include <memory>
#include <vector>

#include "workbook/model/MoveCopyList.h"

namespace xls {

class TCollectionMoveCopy;

// BIFF8 formula tokens held by an item; their size is the vector's.
using TRecPTGS = std::vector<uint8_t>;

// An item of a TCollectionMoveCopy. The operations raise EAbstractError
// unless a subclass provides them.
class TCollectionItemMoveCopy {
public:
  TCollectionItemMoveCopy() = default;
  TCollectionItemMoveCopy(const TCollectionItemMoveCopy&) = delete;
  TCollectionItemMoveCopy& operator=(const TCollectionItemMoveCopy&) = delete;
  virtual ~TCollectionItemMoveCopy() = default;

  // The collection holding the item (nullptr before it is added).
  TCollectionMoveCopy* Collection() const { return FCollection; }
  // The item's position in its collection; -1 outside one.
  int32_t Index() const;
  // An identifier unique within the collection, never handed out twice.
  int32_t ID() const { return FID; }

  virtual bool Intersect(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  virtual void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Include(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  virtual void Move(int32_t ADeltaCol, int32_t ADeltaRow);
  virtual void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADeltaCol,
                    int32_t ADeltaRow);
  // Takes over what ASource holds (used when items are copied between sheets).
  virtual void Assign(const TCollectionItemMoveCopy& ASource);

private:
  friend class TCollectionMoveCopy;
  TCollectionMoveCopy* FCollection = nullptr;
  int32_t FID = 0;
};

// An owning collection of move/copy items; the edits it hands its items are
// those of TMoveCopyItemList, and Add stays for the concrete collection.
class TCollectionMoveCopy : public TMoveCopyItemList<TCollectionItemMoveCopy> {
public:
  // Raises EListError for an index outside the collection.
  TCollectionItemMoveCopy* GetItems(int32_t AIndex) const { return ItemAt(AIndex); }
  virtual void Clear() { FItems.clear(); }
  int32_t IndexOf(const TCollectionItemMoveCopy* AItem) const;

  // Every item's Move of the rectangle with the delta that takes its
  // top-left cell to (ADestCol, ADestRow).
  void MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow);

protected:
  // Gives the item its collection and ID and appends it.
  TCollectionItemMoveCopy* AddItem(std::unique_ptr<TCollectionItemMoveCopy> AItem);

private:
  int32_t FNextID = 0;
};

}  // namespace xls
