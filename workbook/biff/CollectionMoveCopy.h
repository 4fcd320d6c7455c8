#pragma once
// Collections of area-bound items of the BIFF side of a sheet (conditional
// formats, data validations): each item follows copied, moved and deleted
// cells through six operations, and the collection hands every edit of the
// sheet to all of its items.

#include <cstdint>
#include <memory>
#include <vector>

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

// An owning collection of move/copy items.
class TCollectionMoveCopy {
public:
  TCollectionMoveCopy() = default;
  TCollectionMoveCopy(const TCollectionMoveCopy&) = delete;
  TCollectionMoveCopy& operator=(const TCollectionMoveCopy&) = delete;
  virtual ~TCollectionMoveCopy() = default;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Raises EListError for an index outside the collection.
  TCollectionItemMoveCopy* GetItems(int32_t AIndex) const;
  virtual void Clear() { FItems.clear(); }
  // Removes and frees the item at an index.
  void Delete(int32_t AIndex);
  int32_t IndexOf(const TCollectionItemMoveCopy* AItem) const;

  // Makes and appends an item of the concrete collection.
  virtual TCollectionItemMoveCopy* Add() = 0;

  // Every item's Move of the rectangle with the delta that takes its
  // top-left cell to (ADestCol, ADestRow).
  void MoveLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
  void DeleteLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Every item's Copy with the delta that takes (ACol1, ARow1) to (ADestCol, ADestRow).
  void CopyLocal(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
  // For copying to another sheet: appends to AList every item that
  // intersects the rectangle.
  void CopyList(std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                int32_t ARow2) const;
  // For every item of AList: a new item (Add) takes over the source
  // (Assign), keeps only the rectangle (Include) and moves by the delta that
  // takes (ACol1, ARow1) to (ADestCol, ADestRow). A new item whose Assign or
  // edits raise is removed again.
  void InsertList(const std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                  int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
  // Every item of AList that belongs to this collection gets Delete of the rectangle.
  void DeleteList(const std::vector<TCollectionItemMoveCopy*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                  int32_t ARow2);

protected:
  // Gives the item its collection and ID and appends it.
  TCollectionItemMoveCopy* AddItem(std::unique_ptr<TCollectionItemMoveCopy> AItem);

  std::vector<std::unique_ptr<TCollectionItemMoveCopy>> FItems;

private:
  int32_t FNextID = 0;
};

}  // namespace xls
