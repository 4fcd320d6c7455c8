#pragma once
// The pictures of a BIFF-backed workbook as the workbook's picture store
// sees them, both ways: a picture of the drawing group becomes a file the
// store takes (JPEG, PNG and EMF as they are, a DIB as a PNG of the same
// pixels, a WMF with the placeable header the store needs), and a picture
// the API inserts into a sheet becomes a picture of the drawing group with
// a picture object on the sheet's drawing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls {

class TBIFF5;
class TDrwPicture;
class TMSOPicture;
class TStream;
class TXLSErrorManager;

// A picture as a file for the picture store: its extension ("emf", "wmf",
// "jpg", "png") and its bytes.
struct TBIFFStorePicture {
  std::u16string Ext;
  std::string Bytes;
};

// The store's file of APicture. False, with warning kWarnPictureNotConverted
// through AErrors (may be nullptr) naming AWhere, for a PICT or any other
// type the store has none for, a DIB that does not convert, and a WMF
// whose metafile or kept header is cut short or out of range.
bool BIFFPictureForStore(const TMSOPicture& APicture, TBIFFStorePicture& AResult, TXLSErrorManager* AErrors,
                         std::u16string_view AWhere);

// The WMF's placeable header from the bounds and size kept in the drawing
// group: the bounds as they are, the units per inch from the bounds' width
// (or height) against the size in EMU. False when the bounds do not fit a
// placeable header, are empty, or give no units per inch in 1..65535.
bool WMFPlaceableHeader(const TMSOMetafileHeader& AHeader, std::string& AResult);

// "Pict<sheet>_<picture>.<ext>" with both numbers 1-based.
std::u16string BIFFPictureName(int32_t ASheet, int32_t APicture, std::u16string_view AExt);

// Receives each converted picture: the sheet's index (0-based), the
// picture's name, its bytes at position 0, and the picture object.
using TBIFFPictureSink =
    std::function<void(int32_t ASheetIndex, const std::u16string& AName, TStream& AStream, TDrwPicture& APicture)>;

// Every picture object of every sheet that refers to a picture (id above
// 0), in sheet order, numbered over all picture objects of its sheet. An id
// beyond the drawing group's pictures, and pictures the store does not
// take, give a warning and are passed over.
void ConvertBIFFPictures(TBIFF5& AXLS, const TBIFFPictureSink& ASink);

// A picture's anchor as the API holds it: corner cells (0-based) and the
// offsets into them in EMU.
struct TBIFFPictureAnchor {
  int32_t Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
  int64_t Col1Offset = 0, Row1Offset = 0, Col2Offset = 0, Row2Offset = 0;
};

// Column widths and row heights of the sheet in pixels, and the pixels per
// inch the offsets are converted with (the horizontal one serves both).
struct TBIFFCellPixels {
  std::function<int32_t(int32_t ACol)> ColumnWidth;
  std::function<int32_t(int32_t ARow)> RowHeight;
  int32_t PixelsPerInch = 96;
};

// Adds AImage (the bytes of a picture of the store, of type AType, stored
// under AName) to the drawing group, or finds the identical picture there,
// and a picture object showing it to the drawing of sheet ASheetIndex at
// AAnchor; answers the object. A placeable WMF header is left out (the
// group keeps bounds and size itself). Raises EXLSException, with nothing
// changed, for a GIF, an unknown or empty picture, a sheet index out of
// range, and an anchor outside the cells of an .xls sheet.
TDrwPicture* AddBIFFPicture(TBIFF5& AXLS, int32_t ASheetIndex, std::string_view AImage, TXc12ImageType AType,
                            std::u16string_view AName, const TBIFFPictureAnchor& AAnchor,
                            const TBIFFCellPixels& APixels);

}  // namespace xls
