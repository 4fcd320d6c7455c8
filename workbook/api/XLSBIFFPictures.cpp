/*
 * Carries pictures both ways between the BIFF sheets and the API's drawings. On the way in, API
 * and BIFF sheets are paired by index, each paired drawing is bound to its BIFF drawing objects,
 * and the converted pictures are then inserted through a callback. On the way out, the image,
 * corners, offsets and pixel measures of one anchor are gathered and handed to AddBIFFPicture.
 */
#include "workbook/api/XLSBIFFPictures.h"

#include <algorithm>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/BIFFPictureBridge.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/drawingml/XpgDrawingBase.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls {

void BIFFPicturesToDrawings(TBIFF5& ABIFF, TXLSWorkbook& AWorkbook) {
  // Sheets past the end of the shorter list are neither bound nor given pictures: with 3 API
  // sheets and 5 BIFF sheets count is 3, and the callback below drops the pictures of indexes 3
  // and 4.
  const int32_t count = std::min(AWorkbook.Count(), ABIFF.Sheets().Count());
  for (int32_t i = 0; i < count; ++i)
    AWorkbook.Items(i)->Drawing().SetBIFFDrawing(&ABIFF.Sheets().GetSheet(i).DrawingObjects());
  ConvertBIFFPictures(ABIFF, [&](int32_t ASheetIndex, const std::u16string& AName, TStream& AStream,
                                 TDrwPicture& APicture) {
    if (ASheetIndex >= count) return;
    // A picture the store cannot take says why through the store's
    // warning; the BIFF picture stays in the file either way.
    AWorkbook.Items(ASheetIndex)->Drawing().InsertImage97(AName, AStream, &APicture);
  });
}

void DrawingPictureToBIFF(TBIFF5& ABIFF, TXLSWorksheet& ASheet, int32_t ASheetIndex,
                          const drawingml::TCT_TwoCellAnchor& AAnchor) {
  const TXc12GraphicImage* image = drawingml::AnchorImage(AAnchor);
  // Thrown before ABIFF is touched, so an anchor without an image adds nothing to the BIFF book.
  if (!image) throw EXLSException("The drawing picture has no picture to write to the .xls file");
  TXLSDrawing& drawing = ASheet.Drawing();
  const drawingml::TCT_Marker& from = *AAnchor.From();
  const drawingml::TCT_Marker& to = *AAnchor.To_();
  TBIFFPictureAnchor anchor;
  anchor.Col1 = from.Col();
  anchor.Row1 = from.Row();
  anchor.Col2 = to.Col();
  anchor.Row2 = to.Row();
  // The offsets go over as the anchor holds them, with no unit conversion here.
  anchor.Col1Offset = from.ColOff();
  anchor.Row1Offset = from.RowOff();
  anchor.Col2Offset = to.ColOff();
  anchor.Row2Offset = to.RowOff();
  TBIFFCellPixels pixels;
  pixels.ColumnWidth = [&drawing](int32_t ACol) { return drawing.ColPixelWidth(ACol); };
  pixels.RowHeight = [&drawing](int32_t ARow) { return drawing.RowPixelHeight(ARow); };
  // The horizontal resolution serves both directions, as the BIFF anchor
  // was always measured.
  pixels.PixelsPerInch = drawing.DpiX();
  AddBIFFPicture(ABIFF, ASheetIndex, image->Bytes(), image->ImageType(), image->FileId(), anchor, pixels);
}

}  // namespace xls
