#pragma once
// The drawn shapes of a sheet's drawing as the API shows them: preset
// shapes, text boxes and word art, each standing for the anchor that holds
// a DrawingML shape (xdr:sp); and the editors of a shape's properties and
// of a text box's text.
//
// On a book read from a BIFF file the text boxes are the text objects of
// the sheet's BIFF drawing: Items gives one shared object that reads and
// writes the BIFF text at the index last asked for, or the text box the
// API added with that text object.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "gen/workbook/drawingml/XpgDrawingEnums.h"
#include "workbook/api/drawing/XLSDrawingObjects.h"

namespace xls {

class TDrwText;
class TXLSDrwShapeProperies;
class TXLSDrwTextBody;

namespace drawingml {
class TCT_NonVisualDrawingShapeProps;
class TCT_OneCellAnchor;
class TCT_Shape;
class TCT_TextBody;
}  // namespace drawingml

// The shape an anchor holds; nullptr when it holds none.
drawingml::TCT_Shape* AnchoredShape(const drawingml::TCT_TwoCellAnchor* AAnchor);
// Gives a new shape its non-visual properties: the id and the name, and
// the shape's own properties, which it answers.
drawingml::TCT_NonVisualDrawingShapeProps* NameShape(drawingml::TCT_Shape& AShape, int32_t AId,
                                                     const std::u16string& AName);

class TXLSDrawingShape : public TXLSDrwTwoPosShape {
public:
  using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

  // The preset type the shape was inserted with; a shape read keeps
  // ststLine here, whatever its geometry.
  drawingml::TST_ShapeType ShapeType() const { return FShapeType; }
  void SetShapeType(drawingml::TST_ShapeType AValue) { FShapeType = AValue; }

private:
  drawingml::TST_ShapeType FShapeType = drawingml::ststLine;
};

class TXLSDrawingShapes : public TXLSDrawingObjects {
public:
  using TXLSDrawingObjects::TXLSDrawingObjects;

  // EListError outside the list.
  TXLSDrawingShape* Items(int32_t AIndex) const { return static_cast<TXLSDrawingShape*>(GetItem(AIndex)); }
  TXLSDrawingShape* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new shape object bound to AAnchor, last in the list.
  TXLSDrawingShape* Add(drawingml::TCT_TwoCellAnchor* AAnchor) { return AddAnchored<TXLSDrawingShape>(AAnchor); }
};

class TXLSDrawingTextBox : public TXLSDrwTwoPosShape {
public:
  using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

  // With a BIFF drawing the text of the BIFF text object the text box
  // stands for (BIFFText); otherwise, or when that object has left the
  // BIFF drawing, the anchored shape's text (empty, and writing does
  // nothing, without a text body). Paragraphs are joined by carriage
  // returns. Writing writes both where the text box has both (one the API
  // added to a BIFF book).
  std::u16string PlainText() const;
  void SetPlainText(const std::u16string& AValue);
  // Sets the corner cells, with offsets 0.
  void SetCorners(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // The index of the BIFF text object the text box stands for. A text box
  // the API added to a BIFF book has an object of its own, whose index
  // follows the deletions of the objects before it (-1 once it has left
  // the BIFF drawing); setting makes the text box stand for the object at
  // that index instead.
  int32_t CurrIndex() const;
  void SetCurrIndex(int32_t AValue);
  // That BIFF text object; nullptr without a BIFF drawing or when the text
  // box's own object has left it. An index outside the BIFF texts raises
  // EListError.
  TDrwText* BIFFText() const;

protected:
  // A text box with a BIFF text object of its own moves that object with
  // its anchor: the .xls file is written from the BIFF drawing.
  void AnchorMoved() override;

private:
  friend class TXLSDrawingTextBoxes;
  // Makes the text box stand for the BIFF text object of that item id and
  // puts the object where the anchor is.
  void BindBIFFText(int32_t AId);

  int32_t FCurrIndex = 0;
  // The item id of the text box's own BIFF text object; -1 without.
  int32_t FBIFFId = -1;
};

class TXLSDrawingTextBoxes : public TXLSDrawingObjects {
public:
  using TXLSDrawingObjects::TXLSDrawingObjects;

  // Without a BIFF drawing the text box at that index (EListError outside
  // the list). With one, the index is that of a BIFF text object: the text
  // box the API added with that object, else the shared BIFF text box set
  // to that index.
  TXLSDrawingTextBox* Items(int32_t AIndex);
  TXLSDrawingTextBox* operator[](int32_t AIndex) { return Items(AIndex); }
  // A new text box: a two-cell anchor (corners at A1) holding a rectangle
  // shape flagged as text box, with a white fill, a thin line and an
  // empty text body; its id follows the drawing's largest shape id. With a
  // BIFF drawing, which is what an .xls file is written from, a new BIFF
  // text object too, which the text box stands for.
  TXLSDrawingTextBox* Add();
  // A text box object bound to an anchor read (AfterRead).
  TXLSDrawingTextBox* AddRead(drawingml::TCT_TwoCellAnchor* AAnchor);
  // Their own BIFF text objects go with the text boxes.
  void DeleteAnchored(const std::unordered_set<const TXPGBase*>& AAnchors) override;

private:
  std::unique_ptr<TXLSDrawingTextBox> FBIFFTextBox;
};

// Word art: a shape of a one-cell anchor whose text body carries a 3-D
// scene. It has no two-cell anchor: its corner cells are not to be had.
class TXLSDrawingWordArt : public TXLSDrwTwoPosShape {
public:
  using TXLSDrwTwoPosShape::TXLSDrwTwoPosShape;

  drawingml::TCT_OneCellAnchor* OneCellAnchor() const { return FOneCellAnchor; }
  void SetOneCellAnchor(drawingml::TCT_OneCellAnchor* AValue) { FOneCellAnchor = AValue; }
  const TXPGBase* HoldingAnchor() const override;
  // The word art's text (paragraphs joined by carriage returns).
  std::u16string PlainText() const;

private:
  drawingml::TCT_OneCellAnchor* FOneCellAnchor = nullptr;
};

class TXLSDrawingWordArts : public TXLSDrawingObjects {
public:
  using TXLSDrawingObjects::TXLSDrawingObjects;

  // EListError outside the list.
  TXLSDrawingWordArt* Items(int32_t AIndex) const { return static_cast<TXLSDrawingWordArt*>(GetItem(AIndex)); }
  TXLSDrawingWordArt* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXLSDrawingWordArt* Add(drawingml::TCT_OneCellAnchor* AAnchor);
};

// The properties of an anchored shape (its spPr, made when absent). A
// shape with an open preset outline (a line, an arc, a connector) has a
// line that can carry arrows.
class TXLSDrawingEditorShape {
public:
  TXLSDrawingEditorShape(TXLSDrawing* AOwner, drawingml::TCT_TwoCellAnchor* AAnchor);
  ~TXLSDrawingEditorShape();

  drawingml::TCT_TwoCellAnchor* Anchor() const { return FAnchor; }
  TXLSDrwShapeProperies& ShapeProperies() const { return *FShapeProperies; }
  // The shape's rotation in degrees, clockwise.
  double Rotation() const;
  void SetRotation(double AValue);

private:
  drawingml::TCT_TwoCellAnchor* FAnchor;
  drawingml::TCT_Shape* FShape;
  std::unique_ptr<TXLSDrwShapeProperies> FShapeProperies;
};

// The text of an anchored shape that has a text body.
class TXLSDrawingEditorTextBox {
public:
  explicit TXLSDrawingEditorTextBox(drawingml::TCT_TextBody* ABody);
  ~TXLSDrawingEditorTextBox();

  TXLSDrwTextBody& Body() const { return *FBody; }

private:
  drawingml::TCT_TextBody* FEx12Body;
  std::unique_ptr<TXLSDrwTextBody> FBody;
};

}  // namespace xls
