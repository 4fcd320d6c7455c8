/*
 * Gives access to the pictures of a sheet's drawing through their anchors: how they follow the
 * cells, their stored image data, and their size on the sheet. Picture objects look the image up
 * through the anchor at each call, so most image queries answer an empty value when there is none,
 * while saving raises. The editor works in pixels and centimetres. It measures the anchor, turns a
 * requested size into a factor, moves the anchor's corners, then measures again so that its
 * figures match what the anchor now holds.
 */
#include "workbook/api/drawing/XLSDrawingImages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/api/drawing/XLSDrawing.h"

namespace xls {

using drawingml::TCT_TwoCellAnchor;

// ---- TXLSDrawingImage --------------------------------------------------------------------------

TDrwOptImagePositioning TXLSDrawingImage::Positioning() const {
  if (!Anchor()) throw EXLSException("The drawing object has no anchor");
  switch (Anchor()->EditAs()) {
    case drawingml::steaOneCell: return doipMoveButDoNotSize;
    case drawingml::steaAbsolute: return doipDoNotMoveOrSize;
    default: return doipMoveAndSize;
  }
}

void TXLSDrawingImage::SetPositioning(TDrwOptImagePositioning AValue) {
  if (!Anchor()) throw EXLSException("The drawing object has no anchor");
  switch (AValue) {
    case doipMoveButDoNotSize: Anchor()->SetEditAs(drawingml::steaOneCell); break;
    case doipDoNotMoveOrSize: Anchor()->SetEditAs(drawingml::steaAbsolute); break;
    default: Anchor()->SetEditAs(drawingml::steaTwoCell); break;
  }
}

TXc12GraphicImage* TXLSDrawingImage::Image() const { return Anchor() ? drawingml::AnchorImage(*Anchor()) : nullptr; }

TXc12ImageType TXLSDrawingImage::ImageType() const {
  const TXc12GraphicImage* image = Image();
  return image ? image->ImageType() : x12itUnknown;
}

std::u16string TXLSDrawingImage::ImageTypeStr() const {
  const TXc12GraphicImage* image = Image();
  return image ? image->TypeExt() : std::u16string();
}

std::u16string TXLSDrawingImage::UniqueName() const {
  const TXc12GraphicImage* image = Image();
  return image ? image->UniqueName() : std::u16string();
}

// Writes the stored image bytes as they are, with no conversion to another format.
void TXLSDrawingImage::SaveToStream(TStream& AStream) const {
  const TXc12GraphicImage* image = Image();
  if (!image) throw EXLSException("The picture has no stored image");
  AStream.WriteBuffer(image->Image(), image->ImageSize());
}

void TXLSDrawingImage::SaveToFile(const std::u16string& AFilename) const {
  // Checked before the file is opened, since fmCreate would otherwise leave an empty file behind
  // or wipe an existing one.
  if (!Image()) throw EXLSException("The picture has no stored image");
  // The extension is looked for in the file's own name: a dot in a folder
  // name does not make one.
  const size_t slash = AFilename.find_last_of(u"\\/");
  const size_t dot = AFilename.rfind(u'.');
  // In "a.b/pic" the dot is at 1 and the slash at 3, so the type text is appended. The npos test
  // is needed because no dot position is greater than npos.
  const bool hasExt = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
  const std::u16string name = hasExt ? AFilename : AFilename + u"." + ImageTypeStr();
  TFileStream file(std::filesystem::path(U8(name)), fmCreate);
  SaveToStream(file);
}

// The mark is kept on the image, not on this picture object; without an image nothing happens.
void TXLSDrawingImage::TagForWriting() {
  if (TXc12GraphicImage* image = Image()) image->SetWritten(false);
}

bool TXLSDrawingImage::IsTaggedForWriting() const {
  const TXc12GraphicImage* image = Image();
  return image && !image->Written();
}

std::unique_ptr<TRGBABitmap> TXLSDrawingImage::CreateBitmap() const {
  const TXc12GraphicImage* image = Image();
  return image ? image->CreateBitmap() : nullptr;
}

void TXLSDrawingImage::CacheBitmap() {
  if (FBitmapMade) return;
  FBitmap = CreateBitmap();
  // Set even when no bitmap came back, so a picture without one is not tried again. If
  // CreateBitmap raises, the flag stays false and the next call retries.
  FBitmapMade = true;
}

// ---- TXLSDrawingImages -------------------------------------------------------------------------

TXLSDrawingImage* TXLSDrawingImages::FindTopLeft(int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Items(i)->Col1() == ACol && Items(i)->Row1() == ARow) return Items(i);
  return nullptr;
}

// The two maxima are taken separately and may come from different pictures. An empty list answers
// 0, 0, the same as pictures ending in the first cell.
void TXLSDrawingImages::MaxDimension(int32_t& ACol, int32_t& ARow) const {
  ACol = 0;
  ARow = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    ACol = std::max(ACol, Items(i)->Col2());
    ARow = std::max(ARow, Items(i)->Row2());
  }
}

// ---- TXLSDrawingEditorImage --------------------------------------------------------------------

namespace {

// In the default rounding mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
int64_t RoundImagePixels(double AValue) { return static_cast<int64_t>(std::nearbyint(AValue)); }

// Zero passes; negative, infinite and NaN factors are refused before the anchor is touched.
void CheckFactor(double AFactor) {
  if (!std::isfinite(AFactor) || AFactor < 0) throw EXLSException("Invalid picture size");
}

}  // namespace

TXLSDrawingEditorImage::TXLSDrawingEditorImage(TXLSDrawing* AOwner, TXLSDrawingImage* AImage)
    : FOwner(AOwner), FImage(AImage) {
  if (!FOwner || !FImage || !FImage->Anchor()) throw EXLSException("No picture to edit");
  Measure();
}

int32_t TXLSDrawingEditorImage::OriginalWidth() const {
  const TXc12GraphicImage* image = FImage->Image();
  return image ? image->Width() : 0;
}

int32_t TXLSDrawingEditorImage::OriginalHeight() const {
  const TXc12GraphicImage* image = FImage->Image();
  return image ? image->Heigh() : 0;
}

void TXLSDrawingEditorImage::Measure() {
  const TXLSDrawing& d = *FOwner;
  for (const TXLSDrawingAxis axis : {xdaColumns, xdaRows}) FPixelSize[axis] = FImage->PixelSize(axis);
  // Pixels per inch over 2.54 is pixels per centimetre: 192 pixels at 96 dpi are 5.08 cm.
  FCmWidth = FPixelSize[xdaColumns] / (d.DpiX() / 2.54);
  FCmHeight = FPixelSize[xdaRows] / (d.DpiY() / 2.54);
}

// Keeps the first cell and recomputes the end corner. With a width of 200 pixels, factor 1.5, a
// first column of 64 pixels and an offset of 0.25, size is 300 and start 16, so EndCell is asked
// for the cell 316 pixels from that column's edge.
void TXLSDrawingEditorImage::Resize(TXLSDrawingAxis AAxis, double AFactor) {
  TXLSDrawing& d = *FOwner;
  // Capped as a double, because the result must fit the int32_t pixel size.
  const int64_t size = RoundImagePixels(std::min(FPixelSize[AAxis] * AFactor, static_cast<double>(INT32_MAX)));
  FPixelSize[AAxis] = static_cast<int32_t>(size);
  const int32_t first = FImage->Cell(false, AAxis);
  const int32_t dpi = d.Dpi(AAxis);
  const int64_t start = std::min(RoundImagePixels(d.CellPixels(AAxis, first) * FImage->Offs(false, AAxis)), size);
  FImage->SetOffsetEMU(false, AAxis, TXLSDrawing::PixelsToEMU(start, dpi));
  int32_t end = first;
  int64_t endPixels = 0;
  d.EndCell(AAxis, first, size + start, end, endPixels);
  FImage->SetCell(true, AAxis, end);
  FImage->SetOffsetEMU(true, AAxis, TXLSDrawing::PixelsToEMU(endPixels, dpi));
}

void TXLSDrawingEditorImage::SetCmWidth(double AValue) {
  // Written as a negation so that NaN is refused along with zero; the width is the divisor below.
  if (!(FCmWidth > 0)) throw EXLSException("Invalid picture size");
  const double factor = AValue / FCmWidth;
  CheckFactor(factor);
  Resize(xdaColumns, factor);
  // Uses the same factor, so the proportions hold up to pixel rounding.
  if (FKeepAspect) Resize(xdaRows, factor);
  Measure();
}

void TXLSDrawingEditorImage::SetCmHeight(double AValue) {
  if (!(FCmHeight > 0)) throw EXLSException("Invalid picture size");
  const double factor = AValue / FCmHeight;
  CheckFactor(factor);
  if (FKeepAspect) Resize(xdaColumns, factor);
  Resize(xdaRows, factor);
  Measure();
}

// The value is a plain multiplier: 0.5 halves both sides and 1 keeps them. Both axes are scaled
// whatever FKeepAspect says.
void TXLSDrawingEditorImage::Scale(double APercent) {
  CheckFactor(APercent);
  Resize(xdaColumns, APercent);
  Resize(xdaRows, APercent);
  Measure();
}

}  // namespace xls
