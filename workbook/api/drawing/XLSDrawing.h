#pragma once
// The drawing of a worksheet: the pictures, shapes, text boxes, word art
// and charts of the sheet, found and added through the sheet's DrawingML drawing part
// (TXPGDocXLSXDrawing), whose two-cell anchors hold them. The drawing keeps
// lists of small API objects, each pointing at one anchor.
//
// Units: an anchor keeps its offsets in EMU (914400 per inch). A pixel count
// p is 914400 * p div dpi EMU, an EMU value e is e * dpi div 914400 pixels
// (64-bit, truncating), with the style sheet's horizontal pixels per inch
// for columns and its vertical ones for rows. Column widths and row heights
// in pixels come from the sheet's column and row accessors (SetProps).
//
// Pictures a BIFF workbook holds live in its drawing records: after a read
// the facade sets BIFFDrawing and turns each BIFF picture into a drawing
// picture with InsertImage97; a picture inserted through the API is told to
// OnAddImage97, so that a BIFF-backed book can add its BIFF picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "workbook/api/drawing/XLSDrawingCharts.h"
#include "workbook/api/drawing/XLSDrawingImages.h"
#include "workbook/api/drawing/XLSDrawingShapes.h"

namespace xls {

class TDrawingObjects;
class TDrwPicture;
class TStream;
class TXc12Manager;
class TXLSColumns;
class TXLSErrorManager;
class TXLSDrwShapeProperies;
class TXLSRows;

namespace drawingml {
class TCT_Drawing;
class TCT_TwoCellAnchor;
class TXPGDocXLSXDrawing;
}  // namespace drawingml

class TXLSDrawing {
public:
  // Called with the new anchor whenever the API inserts a picture.
  using TOnAddImage97 = std::function<void(drawingml::TCT_TwoCellAnchor* AAnchor)>;

  // The shape id a drawing starts from.
  static constexpr int32_t kFirstShapeId = 1000;

  // None is owned: the workbook's data (its picture store and style sheet),
  // the sheet's drawing document, the error manager (may be nullptr).
  TXLSDrawing(TXc12Manager* AManager, drawingml::TXPGDocXLSXDrawing* ADrawing, TXLSErrorManager* AErrors);
  ~TXLSDrawing();
  TXLSDrawing(const TXLSDrawing&) = delete;
  TXLSDrawing& operator=(const TXLSDrawing&) = delete;

  // The sheet's column and row accessors (not owned), which give the pixel
  // sizes of the cells.
  void SetProps(TXLSColumns* AColumns, TXLSRows* ARows);
  // Makes the object lists again from the drawing part's anchors: a
  // picture with a blip is a picture, a shape flagged as text box a text
  // box, another shape with a preset geometry a shape, a graphic frame
  // holding a chart document a chart.
  void AfterRead();
  // Empties the picture, shape, word-art and chart lists (text boxes and
  // the anchors stay, and the anchors are written). The largest shape id
  // stays, as the anchors keep their ids.
  void Clear();
  // Removes, from the last to the first, every anchor whose object starts
  // at or right of column ACol1 and at or below row ARow1 and ends at or
  // left of ACol2 and at or above ARow2, with its API object: a two-cell
  // anchor by its corner cells, a one-cell anchor from its cell and an
  // absolute one from its position, both as far as their sizes reach in
  // the sheet's pixel sizes.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  // Loads the picture file into the store (JPEG, PNG, GIF, EMF, WMF by the
  // extension; a BMP becomes a PNG; the same file again reuses the stored
  // picture) and anchors it at cell (ACol, ARow), AColOffset and ARowOffset
  // into the cell as fractions of its size (clamped to 0..1), AScale times
  // the picture's pixel size. A picture the store cannot load raises
  // EXLSException "Image file is not valid" (the store says why as a
  // warning); a file that cannot be opened raises the stream's error; a
  // cell outside the sheet or a scale that is not a positive number raises
  // EXLSException.
  TXLSDrawingImage* InsertImage(const std::u16string& AFilename, int32_t ACol, int32_t ARow, double AColOffset = 0,
                                double ARowOffset = 0, double AScale = 1);
  // The same from a stream, the type from AImageName's extension; a picture
  // stored under that name already is reused.
  TXLSDrawingImage* InsertImage(const std::u16string& AImageName, TStream& AImageStream, int32_t ACol, int32_t ARow,
                                double AColOffset = 0, double ARowOffset = 0, double AScale = 1);
  // A picture of a BIFF drawing, anchored as APicture97's anchor says (its
  // offsets are fractions of the cells). nullptr when the store cannot load
  // the picture (the store's warning says why). OnAddImage97 is not called.
  TXLSDrawingImage* InsertImage97(const std::u16string& AImageName, TStream& AImageStream, TDrwPicture* APicture97);
  // A new editor of AImage, owned by the caller.
  std::unique_ptr<TXLSDrawingEditorImage> EditImage(TXLSDrawingImage* AImage);

  // A preset shape from (ACol1, ARow1) to (ACol2, ARow2), the offsets
  // fractions of those cells (clamped to 0..1), with the theme's look
  // (accent1 fill, darker accent1 line, lt1 text). Each shape gets an id
  // of its own above the drawing's largest and the name "Shape %d" with
  // its number in the shape list. A cell outside the sheet raises
  // EXLSException.
  TXLSDrawingShape* InsertShape(drawingml::TST_ShapeType AShapeType, int32_t ACol1, int32_t ARow1,
                                double ACol1Offset, double ARow1Offset, int32_t ACol2, int32_t ARow2,
                                double ACol2Offset, double ARow2Offset);
  // A text box over the cells (ACol1, ARow1) to (ACol2, ARow2), offsets 0,
  // holding AText as one paragraph of one run.
  TXLSDrawingTextBox* InsertTextBox(const std::u16string& AText, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                    int32_t ARow2);
  // The same over an A1 area ("B2:D8"); text that is no area raises
  // EXLSException.
  TXLSDrawingTextBox* InsertTextBox(const std::u16string& AText, const std::u16string& AArea);
  // Word art holding AText in one centred paragraph of ASize points, bold,
  // in the theme's accent colour: a one-cell anchor at (ACol, ARow), the
  // offsets fractions of that cell (clamped to 0..1), sized for the text,
  // its shape growing with the text in the programs that show it. A cell
  // outside the sheet or a size that is not a positive number raises
  // EXLSException.
  TXLSDrawingWordArt* InsertWordArt(const std::u16string& AText, int32_t ACol, int32_t ARow, double AColOffset = 0,
                                    double ARowOffset = 0, double ASize = 36);
  // An editor of the shape's properties, owned by the caller; for an object
  // whose anchor holds no shape, error 3102 and nullptr.
  std::unique_ptr<TXLSDrawingEditorShape> EditShape(TXLSDrwTwoPosShape* AShape);
  // An editor of the text box's text; for one whose anchor holds no shape
  // with a text body, error 3101 and nullptr.
  std::unique_ptr<TXLSDrawingEditorTextBox> EditTextBox(TXLSDrawingTextBox* ATextBox);
  // A new editor of the chart's data references, owned by the caller; for
  // an object that holds no chart, error 3103 and nullptr.
  std::unique_ptr<TXLSDrawingEditorChart> EditChart(TXLSDrawingChart* AChart);
  // Standalone shape properties with a line, freed with the wrapper.
  std::unique_ptr<TXLSDrwShapeProperies> CreateShapeProps();
  // A cell outside the sheet raises EXLSException naming AWhat ("a
  // picture").
  static void CheckCell(int32_t ACol, int32_t ARow, const char16_t* AWhat);
  // A shape id no shape of the drawing has: one above the largest so far.
  int32_t NextShapeId();

  TXLSDrawingImages& Images() { return FImages; }
  const TXLSDrawingImages& Images() const { return FImages; }
  TXLSDrawingShapes& Shapes() { return FShapes; }
  const TXLSDrawingShapes& Shapes() const { return FShapes; }
  TXLSDrawingTextBoxes& TextBoxes() { return FTextBoxes; }
  TXLSDrawingWordArts& WordArts() { return FWordArts; }
  const TXLSDrawingWordArts& WordArts() const { return FWordArts; }
  TXLSDrawingCharts& Charts() { return FCharts; }
  const TXLSDrawingCharts& Charts() const { return FCharts; }
  drawingml::TCT_Drawing* Xc12Drw() const;
  drawingml::TXPGDocXLSXDrawing* Document() const { return FDocument; }
  TXc12Manager* Manager() const { return FManager; }
  // The largest shape id the drawing part showed or the API gave;
  // kFirstShapeId without.
  int32_t MaxShapeId() const { return FMaxShapeId; }

  const TOnAddImage97& OnAddImage97() const { return FOnAddImage97; }
  void SetOnAddImage97(TOnAddImage97 AValue) { FOnAddImage97 = std::move(AValue); }
  // The sheet's BIFF drawing objects when the book was read from a BIFF
  // file, else nullptr (not owned).
  TDrawingObjects* BIFFDrawing() const { return FBIFFDrawing; }
  void SetBIFFDrawing(TDrawingObjects* AValue) { FBIFFDrawing = AValue; }

  // ---- Cell sizes and units, for the drawing objects -------------------------------------------
  // Pixel width and width in the sheet's units of a column; pixel height
  // and height in twips of a row. Without SetProps raise EXLSException.
  int32_t ColPixelWidth(int32_t ACol) const { return CellPixels(xdaColumns, ACol); }
  int32_t ColWidth(int32_t ACol) const { return CellSize(xdaColumns, ACol); }
  int32_t RowPixelHeight(int32_t ARow) const { return CellPixels(xdaRows, ARow); }
  int32_t RowHeight(int32_t ARow) const { return CellSize(xdaRows, ARow); }
  // The style sheet's pixels per inch (96 where it gives none).
  int32_t DpiX() const { return Dpi(xdaColumns); }
  int32_t DpiY() const { return Dpi(xdaRows); }
  // The same by the axis: columns or rows.
  int32_t CellPixels(TXLSDrawingAxis AAxis, int32_t AIndex) const { return CellMeasure(AAxis, AIndex, true); }
  int32_t CellSize(TXLSDrawingAxis AAxis, int32_t AIndex) const { return CellMeasure(AAxis, AIndex, false); }
  int32_t Dpi(TXLSDrawingAxis AAxis) const;
  static int64_t PixelsToEMU(int64_t APixels, int32_t ADpi);
  static int64_t EMUToPixels(int64_t AEMU, int32_t ADpi);
  // The end of a run of APixels pixels from the near edge of column or row
  // AFirst: the column or row it ends in and the pixels into it; the run
  // ends in the sheet's last column or row at the latest.
  void EndCell(TXLSDrawingAxis AAxis, int32_t AFirst, int64_t APixels, int32_t& AEnd, int64_t& AEndPixels) const;

private:
  int32_t CellMeasure(TXLSDrawingAxis AAxis, int32_t AIndex, bool APixels) const;
  TXLSDrawingImage* InsertStored(TXc12GraphicImage* AImage, bool AReused, int32_t ACol, int32_t ARow,
                                 double AColOffset, double ARowOffset, double AScale);
  // Fills the anchor's picture with AImage and counts the use.
  void FillPicture(drawingml::TCT_TwoCellAnchor& AAnchor, TXc12GraphicImage& AImage, bool AReused);
  TXc12GraphicImages& Store() const;

  TXc12Manager* FManager;
  drawingml::TXPGDocXLSXDrawing* FDocument;
  TXLSErrorManager* FErrors;
  TXLSColumns* FColumns = nullptr;
  TXLSRows* FRows = nullptr;
  TXLSDrawingImages FImages;
  TXLSDrawingShapes FShapes;
  TXLSDrawingTextBoxes FTextBoxes;
  TXLSDrawingWordArts FWordArts;
  TXLSDrawingCharts FCharts;
  int32_t FMaxShapeId = kFirstShapeId;
  TOnAddImage97 FOnAddImage97;
  TDrawingObjects* FBIFFDrawing = nullptr;
};

}  // namespace xls
