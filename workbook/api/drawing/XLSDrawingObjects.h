#pragma once
// The API objects of a sheet's drawing. The drawing part of the sheet holds
// the anchors; an API object only points at one. TXLSDrwTwoPosShape is the
// geometry every two-cell object shares: its corner cells, and the offsets
// inside them as fractions of the cell's pixel size (the anchor keeps them
// in EMU).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace xls {

class TXLSDrawing;
class TXPGBase;

// The two directions of a sheet: along the columns (widths, horizontal
// pixels per inch) or along the rows (heights, vertical ones).
enum TXLSDrawingAxis : uint8_t { xdaColumns, xdaRows };

namespace drawingml {
class TCT_TwoCellAnchor;
}  // namespace drawingml

class TXLSDrawingObject {
public:
  explicit TXLSDrawingObject(TXLSDrawing* AOwner) : FOwner(AOwner) {}
  virtual ~TXLSDrawingObject() = default;
  TXLSDrawingObject(const TXLSDrawingObject&) = delete;
  TXLSDrawingObject& operator=(const TXLSDrawingObject&) = delete;

  TXLSDrawing* Owner() const { return FOwner; }

protected:
  TXLSDrawing* FOwner;
};

// An owning list of drawing objects. Clear and Delete free the API objects
// only: their anchors stay in the drawing part and are written with it.
class TXLSDrawingObjects : public TXLSDrawingObject {
public:
  using TXLSDrawingObject::TXLSDrawingObject;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }
  // EListError outside the list.
  void Delete(int32_t AIndex);
  // Frees every object bound to one of the anchors (of any kind), keeping
  // the order of the others.
  virtual void DeleteAnchored(const std::unordered_set<const TXPGBase*>& AAnchors);

protected:
  // EListError outside the list.
  TXLSDrawingObject* GetItem(int32_t AIndex) const;
  TXLSDrawingObject* Append(std::unique_ptr<TXLSDrawingObject> AItem);
  // A new object of the list's kind T (a two-cell object) bound to
  // AAnchor, last in the list.
  template <class T>
  T* AddAnchored(drawingml::TCT_TwoCellAnchor* AAnchor);
  // The first object in list order (each of the list's kind T) whose corner
  // cells hold the cell; nullptr without.
  template <class T>
  T* FindHit(int32_t ACol, int32_t ARow) const;

  std::vector<std::unique_ptr<TXLSDrawingObject>> FItems;
};

class TXLSDrwTwoPosShape : public TXLSDrawingObject {
public:
  using TXLSDrawingObject::TXLSDrawingObject;

  drawingml::TCT_TwoCellAnchor* Anchor() const { return FAnchor; }
  // The anchor of the drawing part that holds the object, whatever its
  // kind; nullptr without.
  virtual const TXPGBase* HoldingAnchor() const;
  // Binds the object to an anchor of the owner's drawing part.
  virtual void SetAnchor(drawingml::TCT_TwoCellAnchor* AAnchor) { FAnchor = AAnchor; }

  // The corner cells, zero-based, read and written as they stand.
  int32_t Col1() const { return Cell(false, xdaColumns); }
  void SetCol1(int32_t AValue) { SetCell(false, xdaColumns, AValue); }
  int32_t Row1() const { return Cell(false, xdaRows); }
  void SetRow1(int32_t AValue) { SetCell(false, xdaRows, AValue); }
  int32_t Col2() const { return Cell(true, xdaColumns); }
  void SetCol2(int32_t AValue) { SetCell(true, xdaColumns, AValue); }
  int32_t Row2() const { return Cell(true, xdaRows); }
  void SetRow2(int32_t AValue) { SetCell(true, xdaRows, AValue); }
  // The position inside a corner cell as a fraction of its pixel width or
  // height: 0 in a column or row of no width or height. Written values are
  // clamped to 0..1 (NaN counts as 0).
  double Col1Offs() const { return Offs(false, xdaColumns); }
  void SetCol1Offs(double AValue) { SetOffs(false, xdaColumns, AValue); }
  double Row1Offs() const { return Offs(false, xdaRows); }
  void SetRow1Offs(double AValue) { SetOffs(false, xdaRows, AValue); }
  double Col2Offs() const { return Offs(true, xdaColumns); }
  void SetCol2Offs(double AValue) { SetOffs(true, xdaColumns, AValue); }
  double Row2Offs() const { return Offs(true, xdaRows); }
  void SetRow2Offs(double AValue) { SetOffs(true, xdaRows, AValue); }
  // The same by corner (AEnd: the end corner) and axis; the offset in EMU
  // as the anchor keeps it. Without an anchor raise EXLSException.
  int32_t Cell(bool AEnd, TXLSDrawingAxis AAxis) const;
  void SetCell(bool AEnd, TXLSDrawingAxis AAxis, int32_t AValue);
  double Offs(bool AEnd, TXLSDrawingAxis AAxis) const;
  void SetOffs(bool AEnd, TXLSDrawingAxis AAxis, double AValue);
  int32_t OffsetEMU(bool AEnd, TXLSDrawingAxis AAxis) const;
  void SetOffsetEMU(bool AEnd, TXLSDrawingAxis AAxis, int64_t AValue);
  // Sets the four corner cells from an A1 area ("B2:D8"; one cell is an
  // area of one cell); the offsets stay. Text that is no area raises
  // EXLSException.
  void SetArea(const std::u16string& AArea);
  // The cell lies in the object's corner cells.
  bool Hit(int32_t ACol, int32_t ARow) const;
  // The object's width (xdaColumns) or height (xdaRows) in pixels, through
  // the owner's column widths and row heights: the start cell from its
  // offset on, the cells between, the end cell up to its offset. A hidden
  // column or row counts its width or height, as it does wherever the
  // drawing measures cells. An offset counts at most its cell's size; an
  // end before the start gives 0. A corner cell off the sheet raises
  // EXLSException.
  int32_t PixelSize(TXLSDrawingAxis AAxis) const;

protected:
  // Called after every change of a corner cell or offset, which all go
  // through SetCell and SetOffsetEMU: an object that has a second model
  // to keep in step follows the anchor here.
  virtual void AnchorMoved() {}

private:
  drawingml::TCT_TwoCellAnchor* FAnchor = nullptr;
};

template <class T>
T* TXLSDrawingObjects::AddAnchored(drawingml::TCT_TwoCellAnchor* AAnchor) {
  auto item = std::make_unique<T>(FOwner);
  item->SetAnchor(AAnchor);
  return static_cast<T*>(Append(std::move(item)));
}

template <class T>
T* TXLSDrawingObjects::FindHit(int32_t ACol, int32_t ARow) const {
  for (const std::unique_ptr<TXLSDrawingObject>& item : FItems) {
    auto* object = static_cast<T*>(item.get());
    if (object->Hit(ACol, ARow)) return object;
  }
  return nullptr;
}

}  // namespace xls
