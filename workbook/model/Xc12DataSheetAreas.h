#pragma once
// Areas of a sheet that are tied to its cells and follow them when cells
// move: the merged cells (never split) and the hyperlinks. Both lists get
// their items from the class factory, so that the API's classes live in
// them.

#include <cstdint>
#include <memory>
#include <string>

#include "workbook/model/CellAreas.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

enum TXLSHyperlinkType : uint8_t { xhltUnknown, xhltURL, xhltFile, xhltUNC, xhltWorkbook };

// An area whose four bounds are one TXLSCellArea, all 0 when new.
class TXc12RefCellArea : public TCellArea {
public:
  int32_t GetCol1() const override { return FRef.Col1; }
  int32_t GetRow1() const override { return FRef.Row1; }
  int32_t GetCol2() const override { return FRef.Col2; }
  int32_t GetRow2() const override { return FRef.Row2; }
  void SetCol1(int32_t AValue) override { FRef.Col1 = AValue; }
  void SetRow1(int32_t AValue) override { FRef.Row1 = AValue; }
  void SetCol2(int32_t AValue) override { FRef.Col2 = AValue; }
  void SetRow2(int32_t AValue) override { FRef.Row2 = AValue; }
  XC12_PROPERTY(TXLSCellArea, Ref)

protected:
  TXLSCellArea FRef{0, 0, 0, 0};
};

// One merged area.
class TXc12MergedCell : public TXc12RefCellArea {};

// The merged areas of a sheet. They follow the sheet's edits: lines
// inserted or deleted move and resize them (an area left one cell is no
// longer merged); a copied or moved block takes the areas wholly inside it
// along, over whatever merged areas lay where it lands (an area the block
// cuts stays and is warned about); a cleared block loses those inside it; a
// copied sheet's areas replace the target sheet's.
class TXc12MergedCells : public TSolidCellAreas, public TSheetObject {
public:
  using TSolidCellAreas::Add;

  explicit TXc12MergedCells(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

  // A merged area from the class factory (xcftMergedCellsMember) with the
  // area ARef, appended.
  TXc12MergedCell* Add(const TXLSCellArea& ARef);
  // The pieces the area operations make are plain merged cells.
  std::unique_ptr<TCellArea> CreateMember() override;
  TXc12MergedCell* Items(int32_t AIndex) const {
    return static_cast<TXc12MergedCell*>(TSolidCellAreas::Items(AIndex));
  }
  TXc12MergedCell* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  void FollowBlockCopy(const TSheetEdit& AEdit);

  TXLSClassFactory* FClassFactory;
};

class TXc12Hyperlink : public TXc12RefCellArea {
public:
  TXc12Hyperlink() { Clear(); }

  // Type unknown; display, address (not encoded), location and tooltip
  // empty; area unset. Target frame, screen tip and encoded type stay.
  void Clear();
  // Every field (and the bounds); a source that is no hyperlink gives only
  // its bounds.
  void Assign(const TCellArea& ASource) override;

  XC12_PROPERTY(TXLSHyperlinkType, HyperlinkType)
  XC12_PROPERTY_STR(Display)
  // The address as stored. Writing it calls AddressChanged and marks the
  // address as not percent-encoded.
  const std::u16string& RawAddress() const { return FAddress; }
  void SetRawAddress(std::u16string AValue);
  // Whether the address is in URI form (percent-encoded, file paths behind
  // "file:///"), as .xlsx targets and addresses set through the API are; a
  // path read from an .xls file is a plain path. The .xls writer decodes an
  // encoded file or network path back into the path its monikers hold.
  XC12_PROPERTY(bool, AddressEncoded)
  XC12_PROPERTY_STR(Location)
  XC12_PROPERTY_STR(Tooltip)
  XC12_PROPERTY_STR(TargetFrame)
  XC12_PROPERTY_STR(ScreenTip)
  XC12_PROPERTY(TXLSHyperlinkType, HyperlinkEnc)

protected:
  // Called after the address was written; the API's hyperlink reads the
  // address again here.
  virtual void AddressChanged() {}

private:
  TXLSHyperlinkType FHyperlinkType = xhltUnknown;
  std::u16string FDisplay;
  std::u16string FAddress;
  std::u16string FLocation;
  std::u16string FTooltip;
  std::u16string FTargetFrame;
  std::u16string FScreenTip;
  TXLSHyperlinkType FHyperlinkEnc = xhltUnknown;
  bool FAddressEncoded = false;
};

// The hyperlinks of a sheet. They go with their cells whatever a block
// operation is asked to take along: lines inserted or deleted move and
// resize them; a copied or moved block takes the part of each link inside
// it, over the links of the cells it lands on; a cleared block loses them; a
// copied sheet's links replace the target sheet's.
class TXc12Hyperlinks : public TCellAreas, public TSheetObject {
public:
  using TCellAreas::Add;

  explicit TXc12Hyperlinks(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

  // A cleared hyperlink from the class factory (xcftHyperlinksMember, with
  // this list as owner), appended.
  TXc12Hyperlink* Add() { return static_cast<TXc12Hyperlink*>(TCellAreas::Add()); }
  // Every new item, also the pieces the area operations make, comes from the
  // class factory.
  std::unique_ptr<TCellArea> CreateMember() override;
  // Empties the list, then appends a copy of every hyperlink of AHLinks.
  void Assign(const TXc12Hyperlinks& AHLinks);
  TXc12Hyperlink* Items(int32_t AIndex) const { return static_cast<TXc12Hyperlink*>(TCellAreas::Items(AIndex)); }
  TXc12Hyperlink* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  TXLSClassFactory* FClassFactory;
};

}  // namespace xls
