#pragma once
// The pictures of a sheet's drawing as the API shows them: each stands for
// a two-cell anchor that holds a picture, whose a:blip refers to a picture
// of the workbook's picture store; and the editor that measures a picture
// in centimetres and resizes it from its start corner.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bitmap.h"
#include "workbook/api/drawing/XLSDrawingObjects.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls {

class TStream;

enum TDrwOptImagePositioning : uint8_t {
  doipMoveButDoNotSize,  // the anchor's editAs "oneCell"
  doipMoveAndSize,       // "twoCell"
  doipDoNotMoveOrSize,   // "absolute"
};

class TXLSDrawingImage : public TXLSDrwTwoPosShape {
public:
  using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

  TDrwOptImagePositioning Positioning() const;
  void SetPositioning(TDrwOptImagePositioning AValue);

  // The stored picture the anchor's picture shows; nullptr when its blip
  // has none.
  TXc12GraphicImage* Image() const;
  // x12itUnknown, empty texts without a stored picture.
  TXc12ImageType ImageType() const;
  // The stored picture's file extension ("png").
  std::u16string ImageTypeStr() const;
  std::u16string UniqueName() const;

  // Writes the stored picture's bytes unchanged; without a stored picture
  // raises EXLSException.
  void SaveToStream(TStream& AStream) const;
  // A file name without an extension gets "." and ImageTypeStr. The file
  // is created or replaced; failures raise.
  void SaveToFile(const std::u16string& AFilename) const;
  // The next package write writes the picture again.
  void TagForWriting();
  bool IsTaggedForWriting() const;

  // A new bitmap of the stored picture (TXc12GraphicImage::CreateBitmap),
  // owned by the caller; nullptr when the blip has no stored picture or the
  // picture gives none.
  std::unique_ptr<TRGBABitmap> CreateBitmap() const;
  // Makes Bitmap once, on the first call; later calls keep what it made
  // (nothing, for a picture that gives no bitmap).
  void CacheBitmap();
  // The bitmap CacheBitmap made, owned by the picture object; nullptr before.
  TRGBABitmap* Bitmap() const { return FBitmap.get(); }

private:
  std::unique_ptr<TRGBABitmap> FBitmap;
  bool FBitmapMade = false;
};

class TXLSDrawingImages : public TXLSDrawingObjects {
public:
  using TXLSDrawingObjects::TXLSDrawingObjects;

  // EListError outside the list.
  TXLSDrawingImage* Items(int32_t AIndex) const { return static_cast<TXLSDrawingImage*>(GetItem(AIndex)); }
  TXLSDrawingImage* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new picture object bound to AAnchor, last in the list.
  TXLSDrawingImage* Add(drawingml::TCT_TwoCellAnchor* AAnchor) { return AddAnchored<TXLSDrawingImage>(AAnchor); }

  // The first picture in list order whose corner cells hold the cell, or
  // nullptr.
  TXLSDrawingImage* Find(int32_t ACol, int32_t ARow) const { return FindHit<TXLSDrawingImage>(ACol, ARow); }
  // The first picture whose start corner is the cell, or nullptr.
  TXLSDrawingImage* FindTopLeft(int32_t ACol, int32_t ARow) const;
  // The largest end column and the largest end row over all pictures; 0 and
  // 0 without pictures.
  void MaxDimension(int32_t& ACol, int32_t& ARow) const;
};

// Measures a picture by the columns and rows it spans and resizes it,
// keeping its start corner. Owned by whoever asked for it.
class TXLSDrawingEditorImage {
public:
  TXLSDrawingEditorImage(TXLSDrawing* AOwner, TXLSDrawingImage* AImage);

  // The stored picture's own size in pixels (0 without one).
  int32_t OriginalWidth() const;
  int32_t OriginalHeight() const;
  bool KeepAspect() const { return FKeepAspect; }
  void SetKeepAspect(bool AValue) { FKeepAspect = AValue; }

  double CmWidth() const { return FCmWidth; }
  // Resizes the width by AValue / CmWidth, with KeepAspect the height too.
  void SetCmWidth(double AValue);
  double CmHeight() const { return FCmHeight; }
  // Resizes the height by AValue / CmHeight, with KeepAspect the width too.
  void SetCmHeight(double AValue);
  double InchWidth() const { return FCmWidth / 2.54; }
  void SetInchWidth(double AValue) { SetCmWidth(AValue * 2.54); }
  double InchHeight() const { return FCmHeight / 2.54; }
  void SetInchHeight(double AValue) { SetCmHeight(AValue * 2.54); }
  // Resizes both by the factor APercent (1 keeps the size).
  void Scale(double APercent);

private:
  void Measure();
  // Resizes the width (columns) or height (rows) by AFactor, keeping the
  // start corner.
  void Resize(TXLSDrawingAxis AAxis, double AFactor);

  TXLSDrawing* FOwner;
  TXLSDrawingImage* FImage;
  int32_t FPixelSize[2] = {0, 0};  // width, height
  double FCmWidth = 0;
  double FCmHeight = 0;
  bool FKeepAspect = true;
};

}  // namespace xls
