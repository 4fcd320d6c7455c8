#pragma once
// The pictures of a BIFF-backed workbook as the API's drawing pictures.
//
// After a read every picture object of a sheet's BIFF drawing that refers
// to a picture of the drawing group becomes a drawing picture of that
// sheet, at the BIFF anchor, its bytes in the workbook's picture store (a
// DIB as a PNG of the same pixels, a WMF with its placeable header). The
// BIFF picture objects stay: a save writes them back as they were read.
//
// A picture the API inserts into a sheet of a BIFF-backed book gets its
// BIFF picture and picture object too, so that the .xls file shows it.

#include <cstdint>

namespace xls {

class TBIFF5;
class TXLSWorkbook;
class TXLSWorksheet;

namespace drawingml {
class TCT_TwoCellAnchor;
}

// Binds every sheet's drawing to its BIFF drawing objects and converts the
// BIFF pictures into drawing pictures of the sheets of AWorkbook.
void BIFFPicturesToDrawings(TBIFF5& ABIFF, TXLSWorkbook& AWorkbook);
// The BIFF picture and picture object of a picture the API just anchored on
// sheet ASheetIndex; EXLSException when the .xls file cannot hold it (a
// GIF, a cell outside the .xls grid).
void DrawingPictureToBIFF(TBIFF5& ABIFF, TXLSWorksheet& ASheet, int32_t ASheetIndex,
                          const drawingml::TCT_TwoCellAnchor& AAnchor);

}  // namespace xls
