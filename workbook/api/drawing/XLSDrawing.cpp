#include "workbook/api/drawing/XLSDrawing.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/drawing/XLSDrwShapeProps.h"
#include "workbook/api/drawing/XLSDrwText.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using chartml::TCT_ChartSpace;
using drawingml::TCT_TwoCellAnchor;

namespace {

int64_t RoundPixels(double AValue) { return static_cast<int64_t>(std::nearbyint(AValue)); }

double ClampFraction(double AValue) { return AValue > 0 ? std::min(AValue, 1.0) : 0.0; }  // NaN counts as 0

int32_t EMU32(int64_t AEMU) { return static_cast<int32_t>(std::clamp<int64_t>(AEMU, 0, INT32_MAX)); }

void SetCorner(drawingml::TCT_Marker& AMarker, int32_t ACol, int64_t AColEMU, int32_t ARow, int64_t ARowEMU) {
  AMarker.SetCol(ACol);
  AMarker.SetColOff(EMU32(AColEMU));
  AMarker.SetRow(ARow);
  AMarker.SetRowOff(EMU32(ARowEMU));
}

// Word art: a shape whose text body's properties hold a 3-D scene.
bool IsWordArt(const drawingml::TCT_Shape* AShape) {
  const drawingml::TCT_TextBody* body = AShape ? AShape->TxBody() : nullptr;
  return body && body->BodyPr() && body->BodyPr()->Scene3d();
}

bool IsTextBox(const drawingml::TCT_Shape& AShape) {
  const drawingml::TCT_ShapeNonVisual* nv = AShape.NvSpPr();
  return nv && nv->CNvSpPr() && nv->CNvSpPr()->TxBox();
}

}  // namespace

TXLSDrawing::TXLSDrawing(TXc12Manager* AManager, drawingml::TXPGDocXLSXDrawing* ADrawing, TXLSErrorManager* AErrors)
    : FManager(AManager),
      FDocument(ADrawing),
      FErrors(AErrors),
      FImages(this),
      FShapes(this),
      FTextBoxes(this),
      FWordArts(this),
      FCharts(AErrors, this) {
  if (!FManager || !FDocument) throw EXLSException("A drawing needs the workbook and the sheet's drawing document");
}

TXLSDrawing::~TXLSDrawing() = default;

void TXLSDrawing::CheckCell(int32_t ACol, int32_t ARow, const char16_t* AWhat) {
  if (ACol < 0 || ACol > XLS_MAXCOL || ARow < 0 || ARow > XLS_MAXROW)
    throw EXLSException(u"Invalid cell for " + std::u16string(AWhat) + u": column " + IntToText(ACol) + u", row " +
                        IntToText(ARow));
}

void TXLSDrawing::SetProps(TXLSColumns* AColumns, TXLSRows* ARows) {
  FColumns = AColumns;
  FRows = ARows;
}

drawingml::TCT_Drawing* TXLSDrawing::Xc12Drw() const { return FDocument->WsDr(); }

TXc12GraphicImages& TXLSDrawing::Store() const { return FManager->GrManager().Images(); }

void TXLSDrawing::AfterRead() {
  FImages.Clear();
  FShapes.Clear();
  FTextBoxes.Clear();
  FWordArts.Clear();
  FCharts.Clear();
  // Every object counts for the largest shape id, those kept as read too
  // (a form control's shape in alternate content): a new shape takes none
  // of their ids. The largest leaves room for the ids the API gives after it.
  FMaxShapeId = std::max<int32_t>(
      kFirstShapeId, static_cast<int32_t>(std::min<uint32_t>(FDocument->LargestObjectId(), INT32_MAX / 2)));
  // The drawing's anchors are walked in one pass: indexes into the view of
  // the two-cell anchors would walk the list once per anchor. Pictures,
  // text boxes and shapes are found in two-cell anchors, word art in
  // one-cell anchors.
  const TXPGChoiceList& anchors = FDocument->Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    if (auto* oneCell = static_cast<drawingml::TCT_OneCellAnchor*>(
            anchors.ItemOfKind(i, drawingml::TCT_Drawing::kAnchors_OneCellAnchor))) {
      if (IsWordArt(oneCell->Objects()->Sp())) FWordArts.Add(oneCell);
      continue;
    }
    auto* anchor = static_cast<TCT_TwoCellAnchor*>(anchors.ItemOfKind(i, drawingml::TCT_Drawing::kAnchors_TwoCellAnchor));
    if (!anchor) continue;
    const drawingml::TCT_Picture* pic = anchor->Objects()->Pic();
    if (pic && pic->BlipFill() && pic->BlipFill()->Blip()) {
      FImages.Add(anchor);
    } else if (const drawingml::TCT_GraphicalObjectFrame* frame = anchor->Objects()->GraphicFrame()) {
      // A chart kept as read, which the chart model could not hold, is no
      // chart of the list.
      if (chartml::GraphicChart(*frame)) FCharts.Add(anchor);
    } else if (const drawingml::TCT_Shape* shape = AnchoredShape(anchor)) {
      if (IsTextBox(*shape)) FTextBoxes.AddRead(anchor);
      else if (shape->SpPr() && shape->SpPr()->Geometry()->PrstGeom()) FShapes.Add(anchor);
    }
  }
}

void TXLSDrawing::Clear() {
  FImages.Clear();
  FShapes.Clear();
  FWordArts.Clear();
  FCharts.Clear();
  // The largest shape id stays: the anchors stay in the drawing part with
  // their ids, and a new shape must take none of them.
}

int32_t TXLSDrawing::NextShapeId() {
  if (FMaxShapeId == INT32_MAX) throw EXLSException("The drawing has no shape id left");
  return ++FMaxShapeId;
}

namespace {

// The pixel edges of the sheet's columns or rows from the first up to just
// past the last of an area: Edge(i) is where column or row i starts. An
// object placed by a size or a position rather than by an end cell (a
// one-cell or an absolute anchor) is measured against them.
class TAreaEdges {
public:
  TAreaEdges(const TXLSDrawing& ADrawing, TXLSDrawingAxis AAxis, int32_t AFirst, int32_t ALast)
      : FFirst(AFirst), FLast(ALast), FLastOfSheet(ALast == (AAxis == xdaColumns ? XLS_MAXCOL : XLS_MAXROW)) {
    FEdges.reserve(static_cast<size_t>(ALast) + 2);
    int64_t edge = 0;
    for (int32_t i = 0; i <= ALast; ++i) {
      FEdges.push_back(edge);
      edge += ADrawing.CellPixels(AAxis, i);
    }
    FEdges.push_back(edge);
  }

  // The start edge of column or row AIndex, 0..last of the area + 1.
  int64_t Edge(int32_t AIndex) const { return FEdges[static_cast<size_t>(AIndex)]; }
  // A run of pixels from AStart to AEnd starts in the area's first column or
  // row or after it, and ends in its last or before (anything past the
  // sheet's end ends in its last column or row).
  bool Holds(int64_t AStart, int64_t AEnd) const {
    return AStart >= Edge(FFirst) && AStart < Edge(FLast + 1) && (AEnd < Edge(FLast + 1) || FLastOfSheet);
  }

private:
  int32_t FFirst, FLast;
  bool FLastOfSheet;
  std::vector<int64_t> FEdges;
};

// EMU from a file in pixels, held within a range that no sum of sheet
// sizes overflows.
int64_t FilePixels(int64_t AEMU, int32_t ADpi) {
  return static_cast<int64_t>(std::clamp(static_cast<double>(AEMU) * ADpi / kEMUPerInch, -1e15, 1e15));
}

}  // namespace

void TXLSDrawing::Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, XLS_MAXCOL);
  ARow2 = std::min(ARow2, XLS_MAXROW);
  if (ACol1 > ACol2 || ARow1 > ARow2) return;
  const auto inArea = [&](const drawingml::TCT_Marker& AMarker) {
    return AMarker.Col() >= ACol1 && AMarker.Row() >= ARow1 && AMarker.Col() <= ACol2 && AMarker.Row() <= ARow2;
  };
  // Only an anchor that is not of two cells needs the pixel edges: they
  // are measured once, when the first such anchor is met.
  std::unique_ptr<TAreaEdges> cols, rows;
  const auto measure = [&] {
    if (cols) return;
    cols = std::make_unique<TAreaEdges>(*this, xdaColumns, ACol1, ACol2);
    rows = std::make_unique<TAreaEdges>(*this, xdaRows, ARow1, ARow2);
  };
  const int32_t dpiX = DpiX(), dpiY = DpiY();
  TXPGChoiceList& anchors = FDocument->Anchors();
  std::unordered_set<const TXPGBase*> gone;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    const TXPGBase* item = anchors.GetItems(i);
    bool inside = false;
    switch (anchors.Kind(i)) {
      case drawingml::TCT_Drawing::kAnchors_TwoCellAnchor: {
        const auto& anchor = static_cast<const TCT_TwoCellAnchor&>(*item);
        inside = inArea(*anchor.From()) && inArea(*anchor.To_());
        break;
      }
      case drawingml::TCT_Drawing::kAnchors_OneCellAnchor: {
        // From its start cell, as large as its size says.
        const auto& anchor = static_cast<const drawingml::TCT_OneCellAnchor&>(*item);
        const drawingml::TCT_Marker& from = *anchor.From();
        if (!inArea(from)) break;
        measure();
        const int64_t x = cols->Edge(from.Col()) + FilePixels(from.ColOff(), dpiX);
        const int64_t y = rows->Edge(from.Row()) + FilePixels(from.RowOff(), dpiY);
        inside = cols->Holds(x, x + FilePixels(anchor.Ext()->Cx(), dpiX)) &&
                 rows->Holds(y, y + FilePixels(anchor.Ext()->Cy(), dpiY));
        break;
      }
      case drawingml::TCT_Drawing::kAnchors_AbsoluteAnchor: {
        // At its position on the sheet, as large as its size says.
        const auto& anchor = static_cast<const drawingml::TCT_AbsoluteAnchor&>(*item);
        measure();
        const int64_t x = FilePixels(anchor.Pos()->X(), dpiX), y = FilePixels(anchor.Pos()->Y(), dpiY);
        inside = cols->Holds(x, x + FilePixels(anchor.Ext()->Cx(), dpiX)) &&
                 rows->Holds(y, y + FilePixels(anchor.Ext()->Cy(), dpiY));
        break;
      }
      default: break;
    }
    if (inside) gone.insert(item);
  }
  if (gone.empty()) return;
  // The API objects go first: nothing may use the anchors after them. One
  // pass over each list keeps a drawing of many objects quick.
  for (TXLSDrawingObjects* list :
       std::initializer_list<TXLSDrawingObjects*>{&FImages, &FShapes, &FTextBoxes, &FWordArts, &FCharts})
    list->DeleteAnchored(gone);
  for (int32_t i = anchors.Count() - 1; i >= 0; --i)
    if (gone.contains(anchors.GetItems(i))) anchors.Delete(i);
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
  CheckCell(ACol, ARow, u"a picture");
  const int32_t count = Store().Count();
  TXc12GraphicImage* image = Store().LoadFromFile(AFilename);
  if (!image) throw EXLSException("Image file is not valid");
  return InsertStored(image, Store().Count() == count, ACol, ARow, AColOffset, ARowOffset, AScale);
}

TXLSDrawingImage* TXLSDrawing::InsertImage(const std::u16string& AImageName, TStream& AImageStream, int32_t ACol,
                                           int32_t ARow, double AColOffset, double ARowOffset, double AScale) {
  CheckCell(ACol, ARow, u"a picture");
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
    CheckCell(col1, row1, u"a picture");
    CheckCell(col2, row2, u"a picture");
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

// ---- Shapes and text boxes -----------------------------------------------------------------------

TXLSDrawingShape* TXLSDrawing::InsertShape(drawingml::TST_ShapeType AShapeType, int32_t ACol1, int32_t ARow1,
                                           double ACol1Offset, double ARow1Offset, int32_t ACol2, int32_t ARow2,
                                           double ACol2Offset, double ARow2Offset) {
  CheckCell(ACol1, ARow1, u"a shape");
  CheckCell(ACol2, ARow2, u"a shape");
  const int32_t id = NextShapeId();
  TCT_TwoCellAnchor* anchor = FDocument->TwoCellAnchors().Add();
  drawingml::TCT_Shape* sp = anchor->Objects()->Create_Sp();
  TXLSDrawingShape* shape = FShapes.Add(anchor);
  shape->SetShapeType(AShapeType);
  shape->SetCol1(ACol1);
  shape->SetCol1Offs(ACol1Offset);
  shape->SetRow1(ARow1);
  shape->SetRow1Offs(ARow1Offset);
  shape->SetCol2(ACol2);
  shape->SetCol2Offs(ACol2Offset);
  shape->SetRow2(ARow2);
  shape->SetRow2Offs(ARow2Offset);

  NameShape(*sp, id, u"Shape " + IntToText(FShapes.Count()));
  sp->Create_SpPr()->Geometry()->Create_PrstGeom()->SetPrst(AShapeType);
  drawingml::TCT_ShapeStyle* style = sp->Create_Style();
  style->A_LnRef()->SetIdx(2);
  drawingml::TCT_SchemeColor* line = style->A_LnRef()->ColorChoice()->Create_SchemeClr();
  line->SetVal(drawingml::stscvAccent1);
  line->ColorTransform()->SetAsInteger(u"shade", 50000);
  style->A_FillRef()->SetIdx(1);
  style->A_FillRef()->ColorChoice()->Create_SchemeClr()->SetVal(drawingml::stscvAccent1);
  style->A_EffectRef()->SetIdx(0);
  style->A_EffectRef()->ColorChoice()->Create_SchemeClr()->SetVal(drawingml::stscvAccent1);
  style->A_FontRef()->SetIdx(drawingml::stfciMinor);
  style->A_FontRef()->ColorChoice()->Create_SchemeClr()->SetVal(drawingml::stscvLt1);
  return shape;
}

TXLSDrawingTextBox* TXLSDrawing::InsertTextBox(const std::u16string& AText, int32_t ACol1, int32_t ARow1,
                                               int32_t ACol2, int32_t ARow2) {
  CheckCell(ACol1, ARow1, u"a text box");
  CheckCell(ACol2, ARow2, u"a text box");
  TXLSDrawingTextBox* box = FTextBoxes.Add();
  box->SetCorners(ACol1, ARow1, ACol2, ARow2);
  box->SetPlainText(AText);
  return box;
}

TXLSDrawingTextBox* TXLSDrawing::InsertTextBox(const std::u16string& AText, const std::u16string& AArea) {
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (!A1TextToArea(AArea, c1, r1, c2, r2)) throw EXLSException(u"Invalid area \"" + AArea + u"\"");
  return InsertTextBox(AText, c1, r1, c2, r2);
}

TXLSDrawingWordArt* TXLSDrawing::InsertWordArt(const std::u16string& AText, int32_t ACol, int32_t ARow,
                                               double AColOffset, double ARowOffset, double ASize) {
  CheckCell(ACol, ARow, u"word art");
  if (!std::isfinite(ASize) || ASize <= 0 || ASize > 4000) throw EXLSException("Invalid word art size");
  const int32_t id = NextShapeId();
  drawingml::TCT_OneCellAnchor* anchor = FDocument->WsDr()->Add_OneCellAnchor();
  const int64_t colOff = PixelsToEMU(RoundPixels(ColPixelWidth(ACol) * ClampFraction(AColOffset)), DpiX());
  const int64_t rowOff = PixelsToEMU(RoundPixels(RowPixelHeight(ARow) * ClampFraction(ARowOffset)), DpiY());
  SetCorner(*anchor->From(), ACol, colOff, ARow, rowOff);
  // A first size for the text: about 0.6 of the size for each character
  // and 1.5 for the line, with the insets.
  constexpr auto kPoint = static_cast<double>(kEMUPerPoint);
  const auto length = static_cast<double>(std::min<size_t>(AText.size(), 1000));
  anchor->Ext()->SetCx(static_cast<int64_t>(std::nearbyint((0.6 * ASize * std::max(length, 1.0) + 14.4) * kPoint)));
  anchor->Ext()->SetCy(static_cast<int64_t>(std::nearbyint((1.5 * ASize + 7.2) * kPoint)));

  drawingml::TCT_Shape* sp = anchor->Objects()->Create_Sp();
  NameShape(*sp, id, u"WordArt " + IntToText(FWordArts.Count() + 1));
  drawingml::TCT_ShapeProperties* spPr = sp->Create_SpPr();
  spPr->Geometry()->Create_PrstGeom()->SetPrst(drawingml::ststRect);
  spPr->FillProperties()->Create_NoFill();
  drawingml::TCT_TextBody* body = sp->Create_TxBody();
  drawingml::TCT_TextBodyProperties* bodyPr = body->Create_BodyPr();
  bodyPr->SetWrap(drawingml::sttwtNone);
  bodyPr->EG_TextAutofit()->Create_A_SpAutoFit();
  drawingml::TCT_Scene3D* scene = bodyPr->Create_Scene3d();
  scene->Create_A_Camera()->SetPrst(drawingml::stpctOrthographicFront);
  scene->Create_A_LightRig()->SetRig(drawingml::stlrtThreePt);
  scene->A_LightRig()->SetDir(drawingml::stlrdT);
  TXLSDrwTextBody text(body);
  TXLSDrwTextPara* para = text.Paras().Add();
  para->SetAlign(xdtaCentre);
  TXLSDrwTextFont* font = para->AddText(AText)->Font();
  font->SetSize(ASize);
  font->SetBold(true);
  font->Props()->FillProperties()->Create_SolidFill()->ColorChoice()->Create_SchemeClr()->SetVal(
      drawingml::stscvAccent1);
  return FWordArts.Add(anchor);
}

std::unique_ptr<TXLSDrawingEditorShape> TXLSDrawing::EditShape(TXLSDrwTwoPosShape* AShape) {
  if (!AShape || !AnchoredShape(AShape->Anchor())) {
    if (FErrors) FErrors->Error(u"", kErrShapeEdit);
    return nullptr;
  }
  return std::make_unique<TXLSDrawingEditorShape>(this, AShape->Anchor());
}

std::unique_ptr<TXLSDrawingEditorTextBox> TXLSDrawing::EditTextBox(TXLSDrawingTextBox* ATextBox) {
  drawingml::TCT_Shape* shape = ATextBox ? AnchoredShape(ATextBox->Anchor()) : nullptr;
  if (!shape || !shape->TxBody()) {
    if (FErrors) FErrors->Error(u"", kErrTextBoxEdit);
    return nullptr;
  }
  return std::make_unique<TXLSDrawingEditorTextBox>(shape->TxBody());
}

std::unique_ptr<TXLSDrawingEditorChart> TXLSDrawing::EditChart(TXLSDrawingChart* AChart) {
  TCT_ChartSpace* space = AChart ? AChart->ChartSpace() : nullptr;
  if (!space || !space->Chart()) {
    if (FErrors) FErrors->Error(u"", kErrChartEdit);
    return nullptr;
  }
  return std::make_unique<TXLSDrawingEditorChart>(this, space->Chart());
}

std::unique_ptr<TXLSDrwShapeProperies> TXLSDrawing::CreateShapeProps() {
  std::unique_ptr<drawingml::TCT_ShapeProperties> spPr(
      TXPGBase::NewWithSlots<drawingml::TCT_ShapeProperties>(FDocument));
  spPr->Create_Ln();
  auto props = std::make_unique<TXLSDrwShapeProperies>(spPr.get(), FManager, true);
  spPr.release();
  return props;
}

}  // namespace xls
