#include "workbook/api/drawing/XLSDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/biff/DrawingObjects.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using drawingml::TCT_TwoCellAnchor;

namespace {

constexpr int64_t kEMUPerInch = 914400;

int64_t RoundPixels(double AValue) { return static_cast<int64_t>(std::nearbyint(AValue)); }

double ClampFraction(double AValue) { return AValue > 0 ? std::min(AValue, 1.0) : 0.0; }  // NaN counts as 0

int32_t EMU32(int64_t AEMU) { return static_cast<int32_t>(std::clamp<int64_t>(AEMU, 0, INT32_MAX)); }

void SetCorner(drawingml::TCT_Marker& AMarker, int32_t ACol, int64_t AColEMU, int32_t ARow, int64_t ARowEMU) {
  AMarker.SetCol(ACol);
  AMarker.SetColOff(EMU32(AColEMU));
  AMarker.SetRow(ARow);
  AMarker.SetRowOff(EMU32(ARowEMU));
}

void CheckCell(int32_t ACol, int32_t ARow) {
  if (ACol < 0 || ACol > XLS_MAXCOL || ARow < 0 || ARow > XLS_MAXROW)
    throw EXLSException(u"Invalid cell for a picture: column " + IntToText(ACol) + u", row " + IntToText(ARow));
}

// The shape id of the object an anchor holds, or -1.
int64_t AnchoredShapeId(const TCT_TwoCellAnchor& AAnchor) {
  const drawingml::TCT_Picture* pic = AAnchor.Objects()->Pic();
  const drawingml::TCT_PictureNonVisual* nv = pic ? pic->NvPicPr() : nullptr;
  const drawingml::TCT_NonVisualDrawingProps* props = nv ? nv->CNvPr() : nullptr;
  return props ? static_cast<int64_t>(props->Id()) : -1;
}

}  // namespace

TXLSDrawing::TXLSDrawing(TXc12Manager* AManager, drawingml::TXPGDocXLSXDrawing* ADrawing, TXLSErrorManager* AErrors)
    : FManager(AManager), FDocument(ADrawing), FErrors(AErrors), FImages(this) {
  if (!FManager || !FDocument) throw EXLSException("A drawing needs the workbook and the sheet's drawing document");
}

TXLSDrawing::~TXLSDrawing() = default;

void TXLSDrawing::SetProps(TXLSColumns* AColumns, TXLSRows* ARows) {
  FColumns = AColumns;
  FRows = ARows;
}

drawingml::TCT_Drawing* TXLSDrawing::Xc12Drw() const { return FDocument->WsDr(); }

TXc12GraphicImages& TXLSDrawing::Store() const { return FManager->GrManager().Images(); }

void TXLSDrawing::AfterRead() {
  FImages.Clear();
  FMaxShapeId = kFirstShapeId;
  // The drawing's anchors are walked in one pass: indexes into the view of
  // the two-cell anchors would walk the list once per anchor.
  const TXPGChoiceList& anchors = FDocument->Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    auto* anchor = static_cast<TCT_TwoCellAnchor*>(anchors.ItemOfKind(i, drawingml::TCT_Drawing::kAnchors_TwoCellAnchor));
    if (!anchor) continue;
    const int64_t id = AnchoredShapeId(*anchor);
    if (id > FMaxShapeId) FMaxShapeId = static_cast<int32_t>(std::min<int64_t>(id, INT32_MAX));
    const drawingml::TCT_Picture* pic = anchor->Objects()->Pic();
    if (pic && pic->BlipFill() && pic->BlipFill()->Blip()) FImages.Add(anchor);
  }
}

void TXLSDrawing::Clear() {
  FImages.Clear();
  FMaxShapeId = kFirstShapeId;
}

void TXLSDrawing::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TXPGChoiceList& anchors = FDocument->Anchors();
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    const auto* anchor =
        static_cast<const TCT_TwoCellAnchor*>(anchors.ItemOfKind(i, drawingml::TCT_Drawing::kAnchors_TwoCellAnchor));
    if (!anchor) continue;
    const drawingml::TCT_Marker& from = *anchor->From();
    const drawingml::TCT_Marker& to = *anchor->To_();
    if (from.Col() < ACol1 || from.Row() < ARow1 || to.Col() > ACol2 || to.Row() > ARow2) continue;
    // The picture object goes first: nothing may use the anchor after it.
    if (const int32_t at = FImages.IndexOfAnchor(anchor); at >= 0) FImages.Delete(at);
    anchors.Delete(i);
  }
}

// ---- Cell sizes and units ------------------------------------------------------------------------

int32_t TXLSDrawing::CellMeasure(TXLSDrawingAxis AAxis, int32_t AIndex, bool APixels) const {
  if (AAxis == xdaColumns) {
    if (!FColumns) throw EXLSException("The drawing has no columns");
    const TXLSColumn& column = FColumns->Items(AIndex);
    return APixels ? column.PixelWidth() : column.Width();
  }
  if (!FRows) throw EXLSException("The drawing has no rows");
  const TXLSRow& row = FRows->Items(AIndex);
  return APixels ? row.PixelHeight() : row.Height();
}

int32_t TXLSDrawing::Dpi(TXLSDrawingAxis AAxis) const {
  int32_t x = 96, y = 96;
  FManager->StyleSheet().PixelsPerInchXY(x, y);
  const int32_t dpi = AAxis == xdaColumns ? x : y;
  return dpi > 0 ? dpi : 96;
}

int64_t TXLSDrawing::PixelsToEMU(int64_t APixels, int32_t ADpi) { return kEMUPerInch * APixels / ADpi; }

int64_t TXLSDrawing::EMUToPixels(int64_t AEMU, int32_t ADpi) { return AEMU * ADpi / kEMUPerInch; }

void TXLSDrawing::EndCell(TXLSDrawingAxis AAxis, int32_t AFirst, int64_t APixels, int32_t& AEnd,
                          int64_t& AEndPixels) const {
  const int32_t last = AAxis == xdaColumns ? XLS_MAXCOL : XLS_MAXROW;
  AEnd = AFirst;
  AEndPixels = APixels;
  for (int32_t size = CellPixels(AAxis, AEnd); AEndPixels >= size && AEnd < last; size = CellPixels(AAxis, AEnd)) {
    AEndPixels -= size;
    ++AEnd;
  }
  // A picture larger than the sheet ends in the sheet's last column or row.
  AEndPixels = std::min<int64_t>(AEndPixels, CellPixels(AAxis, AEnd));
}

// ---- Inserting pictures --------------------------------------------------------------------------

TXLSDrawingImage* TXLSDrawing::InsertImage(const std::u16string& AFilename, int32_t ACol, int32_t ARow,
                                           double AColOffset, double ARowOffset, double AScale) {
  CheckCell(ACol, ARow);
  const int32_t count = Store().Count();
  TXc12GraphicImage* image = Store().LoadFromFile(AFilename);
  if (!image) throw EXLSException("Image file is not valid");
  return InsertStored(image, Store().Count() == count, ACol, ARow, AColOffset, ARowOffset, AScale);
}

TXLSDrawingImage* TXLSDrawing::InsertImage(const std::u16string& AImageName, TStream& AImageStream, int32_t ACol,
                                           int32_t ARow, double AColOffset, double ARowOffset, double AScale) {
  CheckCell(ACol, ARow);
  const int32_t count = Store().Count();
  TXc12GraphicImage* image = Store().LoadFromStream(AImageStream, AImageName);
  if (!image) throw EXLSException("Image file is not valid");
  return InsertStored(image, Store().Count() == count, ACol, ARow, AColOffset, ARowOffset, AScale);
}

TXLSDrawingImage* TXLSDrawing::InsertStored(TXc12GraphicImage* AImage, bool AReused, int32_t ACol, int32_t ARow,
                                            double AColOffset, double ARowOffset, double AScale) {
  const int32_t dpiX = DpiX(), dpiY = DpiY();
  int64_t startX = 0, startY = 0, endX = 0, endY = 0;
  int32_t endCol = ACol, endRow = ARow;
  {
    // Nothing shows a picture just loaded when the insertion fails.
    const auto onFailure = OnScopeFailure([&] {
      if (!AReused) Store().Delete(AImage);
    });
    if (!std::isfinite(AScale) || AScale <= 0) throw EXLSException("Invalid picture scale");
    const double limit = static_cast<double>(INT32_MAX);
    const int64_t width = RoundPixels(std::min(AScale * AImage->Width(), limit));
    const int64_t height = RoundPixels(std::min(AScale * AImage->Heigh(), limit));
    startX = std::min(RoundPixels(ColPixelWidth(ACol) * ClampFraction(AColOffset)), width);
    startY = std::min(RoundPixels(RowPixelHeight(ARow) * ClampFraction(ARowOffset)), height);
    EndCell(xdaColumns, ACol, width + startX, endCol, endX);
    EndCell(xdaRows, ARow, height + startY, endRow, endY);
  }
  TCT_TwoCellAnchor* anchor = FDocument->TwoCellAnchors().Add();
  SetCorner(*anchor->From(), ACol, PixelsToEMU(startX, dpiX), ARow, PixelsToEMU(startY, dpiY));
  SetCorner(*anchor->To_(), endCol, PixelsToEMU(endX, dpiX), endRow, PixelsToEMU(endY, dpiY));
  FillPicture(*anchor, *AImage, AReused);
  if (FOnAddImage97) {
    // A picture the workbook's other file cannot take is not inserted at
    // all: the anchor goes with the picture's use.
    const auto onFailure = OnScopeFailure([&] {
      TXPGChoiceList& anchors = FDocument->Anchors();
      anchors.Delete(anchors.Count() - 1);
    });
    FOnAddImage97(anchor);
  }
  return FImages.Add(anchor);
}

TXLSDrawingImage* TXLSDrawing::InsertImage97(const std::u16string& AImageName, TStream& AImageStream,
                                             TDrwPicture* APicture97) {
  if (!APicture97) throw EXLSException("No BIFF picture to insert");
  const int32_t count = Store().Count();
  TXc12GraphicImage* image = Store().LoadFromStream(AImageStream, AImageName);
  if (!image) return nullptr;
  const bool reused = Store().Count() == count;
  int32_t col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  int64_t off1X = 0, off1Y = 0, off2X = 0, off2Y = 0;
  {
    // A BIFF anchor that cannot be read leaves no picture behind.
    const auto onFailure = OnScopeFailure([&] {
      if (!reused) Store().Delete(image);
    });
    col1 = APicture97->Col1();
    row1 = APicture97->Row1();
    col2 = APicture97->Col2();
    row2 = APicture97->Row2();
    CheckCell(col1, row1);
    CheckCell(col2, row2);
    const int32_t dpiX = DpiX(), dpiY = DpiY();
    off1X = PixelsToEMU(RoundPixels(ColPixelWidth(col1) * ClampFraction(APicture97->Col1Offset())), dpiX);
    off1Y = PixelsToEMU(RoundPixels(RowPixelHeight(row1) * ClampFraction(APicture97->Row1Offset())), dpiY);
    off2X = PixelsToEMU(RoundPixels(ColPixelWidth(col2) * ClampFraction(APicture97->Col2Offset())), dpiX);
    off2Y = PixelsToEMU(RoundPixels(RowPixelHeight(row2) * ClampFraction(APicture97->Row2Offset())), dpiY);
  }
  TCT_TwoCellAnchor* anchor = FDocument->TwoCellAnchors().Add();
  SetCorner(*anchor->From(), col1, off1X, row1, off1Y);
  SetCorner(*anchor->To_(), col2, off2X, row2, off2Y);
  FillPicture(*anchor, *image, reused);
  return FImages.Add(anchor);
}

void TXLSDrawing::FillPicture(TCT_TwoCellAnchor& AAnchor, TXc12GraphicImage& AImage, bool AReused) {
  drawingml::TCT_Picture* pic = AAnchor.Objects()->Create_Pic();
  pic->Clear();
  drawingml::TCT_PictureNonVisual* nv = pic->Create_NvPicPr();
  drawingml::TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
  const int32_t number = AImage.Index() + 1;
  props->SetId(static_cast<uint32_t>(number));
  props->SetName(u"Picture " + IntToText(number));
  props->SetDescr(AImage.Descr());
  nv->Create_CNvPicPr()->Create_PicLocks()->SetNoChangeAspect(true);
  drawingml::TCT_BlipFillProperties* fill = pic->Create_BlipFill();
  fill->Create_Blip()->SetImage(&AImage);
  fill->FillMode()->Create_Stretch()->Create_FillRect();
  pic->Create_SpPr()->Geometry()->Create_PrstGeom()->SetPrst(drawingml::ststRect);
  // A picture the store had already gets one more use; a new one counts
  // this anchor's use from its loading.
  if (AReused) AImage.IncRefCount();
}

std::unique_ptr<TXLSDrawingEditorImage> TXLSDrawing::EditImage(TXLSDrawingImage* AImage) {
  return std::make_unique<TXLSDrawingEditorImage>(this, AImage);
}

}  // namespace xls
