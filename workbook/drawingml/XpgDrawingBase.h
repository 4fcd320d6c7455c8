#pragma once
// The hand-written parts of the DrawingML model that its generated classes
// build on: the document base that knows the workbook's picture store, the
// picture reference's binding to a stored picture, and the list of two-cell
// anchors with the operations the workbook API places pictures with.

#include <cstdint>
#include <string>

#include "workbook/core/XpgBase.h"

namespace xls {
class TXc12GraphicImage;
class TXc12GraphicManager;
}  // namespace xls

namespace xls::drawingml {

class TCT_TwoCellAnchor;

// A DrawingML document over the workbook's picture store (not owned; may be
// nullptr, then no picture can be written). NS is the prefix of the part's
// elements after a load or save ("xdr" for a sheet drawing).
class TXPGDocDrawingBase : public TXPGDocument {
public:
  TXPGDocDrawingBase(const TXpgClassDesc& ARootDesc, TXc12GraphicManager* AGrManager)
      : TXPGDocument(ARootDesc), FGrManager(AGrManager) {}

  TXc12GraphicManager* GrManager() const { return FGrManager; }
  const std::u16string& NS() const { return FNS; }

protected:
  std::u16string FNS;

private:
  TXc12GraphicManager* FGrManager;
};

// The picture store of an element's document; nullptr when the element
// belongs to no DrawingML document or the document has no store.
TXc12GraphicManager* XpgGrManager(const TXPGBase& AElement);

// a:blip. The picture it shows is a picture of the store (not owned): the
// reference holds one use of it, which it gives back to its document's
// store when it shows another picture or none, or goes with whatever holds
// it, so that the store frees a picture with its last use (without a store
// the use stays).
class TXPGDrawingBlipBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  ~TXPGDrawingBlipBase() override;

  TXc12GraphicImage* Image() const { return FImage; }
  // Shows AValue, whose use whoever binds it has counted already; the use
  // of the picture shown before is given back.
  void SetImage(TXc12GraphicImage* AValue);
  // The generic copy, and the source's picture: a copy that shows a
  // picture it did not show before is one more use of it, and gives the
  // use of the one it showed back. A source without picture leaves the
  // binding here as it is.
  void Assign(const TXPGBase& ASource) override;
  // Shows no picture any more: its use is given back.
  void Clear() override;

private:
  TXc12GraphicImage* FImage = nullptr;
};

// The two-cell anchors of a drawing. An anchor that is taken out of the
// list (Delete, Clear) goes with its picture reference, which gives the
// picture's use back to the store.
class TCT_TwoCellAnchorXpgList : public TXpgListOf<TCT_TwoCellAnchor> {
public:
  using TXpgListOf<TCT_TwoCellAnchor>::TXpgListOf;

  // A new last anchor with both corners at column 0, row 0, offsets 0.
  TCT_TwoCellAnchor* Add();
  // A new last anchor from (ACol1, ARow1) to (ACol2, ARow2), offsets 0;
  // the corners are taken as they are (zero-based, not checked).
  TCT_TwoCellAnchor* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
};

// The stored picture that an anchor's picture shows, or nullptr.
TXc12GraphicImage* AnchorImage(const TCT_TwoCellAnchor& AAnchor);

}  // namespace xls::drawingml
