#pragma once
// The typed face of a sheet drawing: text boxes, notes, basic shapes, auto
// shapes and pictures, each item a thin handle on one top-level
// client-anchored shape of the sheet's Escher drawing. An item made through
// a collection creates its shape in the drawing; an item filed from a read
// binds the shape the drawing already holds. Edits go straight to the
// shape, so the drawing is written anew at the next save.
//
// An item never outlives its shape silently: a handle whose shape left the
// drawing some other way raises instead of touching freed memory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NumberText.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {

class TEscherDrawing;
class TFormulaHandler;
class TMSOShape;
class TShapeClientAnchor;
class TXc12Fonts;
class TXc12Manager;
class TDrwCollection;
class TSheet;
class TStream;

// The longest text a text box or note takes; longer texts are cut.
inline constexpr int32_t kMaxDrwText = 32767;

// A handle on one top-level client-anchored shape: its cell anchor, flips
// and shape id.
class TDrwAnchor {
public:
  TDrwAnchor(TDrwCollection* ACollection, int32_t AId) : FCollection(ACollection), FID(AId) {}
  virtual ~TDrwAnchor() = default;
  TDrwAnchor(const TDrwAnchor&) = delete;
  TDrwAnchor& operator=(const TDrwAnchor&) = delete;

  // The shape; raises EXLSException when it is no longer in the drawing.
  TShapeClientAnchor& Shape() const;
  bool HasShape() const;
  virtual void SetShape(TShapeClientAnchor* AShape) { FShape = AShape; }
  // The collection's running item id.
  int32_t ID() const { return FID; }
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string_view AValue) { FName = AValue; }
  // The name an item gets when it joins its collection.
  virtual void SetDefaultName(std::u16string_view AValue) { FName = AValue; }
  std::u16string GetDisplayName() const { return FName; }
  bool FileAdd() const { return FFileAdd; }

  int32_t Col1() const;
  void SetCol1(int32_t AValue);
  int32_t Row1() const;
  void SetRow1(int32_t AValue);
  int32_t Col2() const;
  void SetCol2(int32_t AValue);
  int32_t Row2() const;
  void SetRow2(int32_t AValue);
  // Offsets as fractions of the cell (the file keeps 1/1024 of a column,
  // 1/256 of a row); setting clamps to 0..1, NaN gives 1.
  double Col1Offset() const;
  void SetCol1Offset(double AValue);
  double Row1Offset() const;
  void SetRow1Offset(double AValue);
  double Col2Offset() const;
  void SetCol2Offset(double AValue);
  double Row2Offset() const;
  void SetRow2Offset(double AValue);
  bool FlipHorizontal() const;
  void SetFlipHorizontal(bool AValue);
  bool FlipVertical() const;
  void SetFlipVertical(bool AValue);
  uint32_t SpId() const;

protected:
  friend class TDrwCollection;
  // The drawing and the formula handler of the collection.
  TEscherDrawing& Drawing() const;
  TFormulaHandler* FormulaHandler() const;

  TDrwCollection* FCollection;
  int32_t FID;
  std::u16string FName;
  bool FFileAdd = false;
  TShapeClientAnchor* FShape = nullptr;
};

// What the shapes without a control share: colours, rotation, macro,
// moving with the cells.
class TDrwCustom : public TDrwAnchor {
public:
  using TDrwAnchor::TDrwAnchor;

  // The macro is not read back from the shape.
  std::u16string MacroName() const { return {}; }
  // Assigns the procedure of that name: an existing procedure name is
  // reused, else a procedure name is defined. A defined name of that text
  // that is no procedure raises EXLSException.
  virtual void SetMacroName(std::u16string_view AValue);
  // Degrees, 16.16 fixed point in the file; 0 without a rotation. Setting
  // raises "Rotation must be between -180 and 180" outside that range.
  double Rotation() const;
  void SetRotation(double AValue);
  // Colour properties; -1 when absent. Setting changes a present property
  // only.
  int32_t LineColor() const;
  void SetLineColor(int32_t AValue);
  int32_t FillColor() const;
  void SetFillColor(int32_t AValue);
  bool MoveWithCells() const;
  void SetMoveWithCells(bool AValue);
};

class TCustomDrwText : public TDrwCustom {
public:
  using TDrwCustom::TDrwCustom;

  // The shape's name property when it holds text, else the item's own name.
  std::u16string TextName() const;
  void SetTextName(std::u16string_view AValue);
  // Texts and notes keep it as their own text name too.
  void SetDefaultName(std::u16string_view AValue) override {
    FName = AValue;
    FTextName = AValue;
  }
  std::u16string Text() const;
  // Cut to its first 32767 characters.
  void SetText(std::u16string_view AValue);
  // Margins in centimetres (-1 / 360000 when the property is absent);
  // setting changes a present property only.
  double MarginLeft() const { return Margin(0x0081); }
  void SetMarginLeft(double AValue) { SetMargin(0x0081, AValue); }
  double MarginTop() const { return Margin(0x0082); }
  void SetMarginTop(double AValue) { SetMargin(0x0082, AValue); }
  double MarginRight() const { return Margin(0x0083); }
  void SetMarginRight(double AValue) { SetMargin(0x0083, AValue); }
  double MarginBottom() const { return Margin(0x0084); }
  void SetMarginBottom(double AValue) { SetMargin(0x0084, AValue); }
  // The content, 8-bit text in the Windows ANSI code page (1252), becomes
  // the text; only as much is read as the text can hold.
  void LoadFromFile(const std::filesystem::path& AFileName);
  void LoadFromStream(TStream& AStream);
  int32_t FormattingCount() const;
  // Raises "Index out of range." outside 0..FormattingCount() - 1.
  TRecTXORUN GetFormatting(int32_t AIndex) const;

protected:
  TShapeOutsideMsoBaseText& TextObject() const;

private:
  double Margin(uint16_t AId) const;
  void SetMargin(uint16_t AId, double AValue);

  std::u16string FTextName;
};

class TDrwText : public TCustomDrwText {
public:
  using TCustomDrwText::TCustomDrwText;
};

class TDrwNote : public TCustomDrwText {
public:
  using TCustomDrwText::TCustomDrwText;

  // Raises "Notes can not have macros assigned".
  void SetMacroName(std::u16string_view AValue) override;
  int32_t CellCol() const;
  void SetCellCol(int32_t AValue);
  int32_t CellRow() const;
  void SetCellRow(int32_t AValue);
  std::u16string Author() const;
  void SetAuthor(std::u16string_view AValue);
  bool AlwaysVisible() const;
  void SetAlwaysVisible(bool AValue);

private:
  TShapeOutsideMsoNote& Note() const;
};

enum TBasicShapeType : uint8_t { bstLine, bstArrow, bstEllipse, bstRectangle };

enum TAutoShapeType : uint8_t {
  astSun,
  astMoon,
  astLeftArrow,
  astDownArrow,
  astUpArrow,
  astLeftRightArrow,
  astUpDownArrow,
  astQuadArrow,
  astLeftArrowCallout,
  astRightArrowCallout,
  astUpArrowCallout,
  astDownArrowCallout,
  astLeftRightArrowCallout,
  astUpDownArrowCallout,
  astQuadArrowCallout
};

class TDrwBasic : public TDrwCustom {
public:
  using TDrwCustom::TDrwCustom;

  TBasicShapeType ShapeType() const;
  // Rebuilds the shape's property table for the kind.
  void SetShapeType(TBasicShapeType AValue);
};

class TDrwAutoShape : public TDrwCustom {
public:
  using TDrwCustom::TDrwCustom;

  // A shape type outside the table reads as astSun.
  TAutoShapeType ShapeType() const;
  void SetShapeType(TAutoShapeType AValue);
  // Any shape type 1..187; others are ignored.
  void SetAutoShapeTypeInteger(int32_t AValue);
};

class TDrwPicture : public TDrwCustom {
public:
  using TDrwCustom::TDrwCustom;

  // The 1-based picture of the drawing group; -1 without a reference.
  int32_t PictureId() const;
  // Raises "Picture Id out of range." for an id beyond the group's
  // pictures (0: no picture).
  void SetPictureId(int32_t AValue);
  std::u16string PictureName() const;
  // The first picture of that file name (letter case ignored); raises
  // "Can not find picture: " and the name when there is none.
  void SetPictureName(std::u16string_view AValue);
};

// The items of one kind. Clear and Delete take the shapes out of the
// drawing; Forget drops the handles only (the drawing was cleared or read
// anew by its owner).
class TDrwCollection {
public:
  TDrwCollection(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler)
      : FOwner(AOwner), FDrawing(ADrawing), FFormulaHandler(AFormulaHandler) {}
  virtual ~TDrwCollection() = default;
  TDrwCollection(const TDrwCollection&) = delete;
  TDrwCollection& operator=(const TDrwCollection&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TDrwAnchor& GetItems(int32_t AIndex) const;
  void Clear();
  void Delete(int32_t AIndex);
  // The first item of that item id; nothing when there is none.
  void DeleteById(int32_t AId);
  void Forget() {
    FItems.clear();
    FNextId = 0;
  }
  // The item bound to that shape; nullptr when none is.
  TDrwAnchor* FindByShape(const TMSOShape* AShape) const;
  TSheet* GetOwner() const { return FOwner; }
  TEscherDrawing* Drawing() const { return FDrawing; }
  TFormulaHandler* FormulaHandler() const { return FFormulaHandler; }
  bool FileAdd() const { return FFileAdd; }

protected:
  // A new item of class T bound to AShape (a shape read) or to the shape
  // ANewShape makes, named APrefix and its item id.
  template <class T, class TMake>
  T* AddItem(TShapeClientAnchor* AShape, TMake ANewShape, std::u16string_view APrefix);
  template <class T>
  T& Typed(int32_t AIndex) const {
    return static_cast<T&>(GetItems(AIndex));
  }

  TSheet* FOwner;
  TEscherDrawing* FDrawing;
  TFormulaHandler* FFormulaHandler;
  bool FFileAdd = false;
  int32_t FNextId = 0;
  std::vector<std::unique_ptr<TDrwAnchor>> FItems;
};

template <class T, class TMake>
T* TDrwCollection::AddItem(TShapeClientAnchor* AShape, TMake ANewShape, std::u16string_view APrefix) {
  FFileAdd = AShape != nullptr;
  TShapeClientAnchor* shape = AShape ? AShape : ANewShape();
  FFileAdd = false;
  auto item = std::make_unique<T>(this, FNextId++);
  item->FFileAdd = AShape != nullptr;
  item->SetShape(shape);
  item->SetDefaultName(std::u16string(APrefix) + IntToText(item->ID()));
  T* p = item.get();
  FItems.push_back(std::move(item));
  return p;
}

// The items of one class: a new item gets the shape NewShape makes in the
// drawing, an item read its shape; each is named NamePrefix and its item id.
template <class T>
class TDrwItems : public TDrwCollection {
public:
  using TDrwCollection::TDrwCollection;
  T* Add() {
    return AddItem<T>(nullptr, [this] { return NewShape(); }, NamePrefix(nullptr));
  }
  T* AddFromFile(TShapeClientAnchor* AShape) {
    return AddItem<T>(AShape, [] { return nullptr; }, NamePrefix(AShape));
  }
  T& operator[](int32_t AIndex) const { return Typed<T>(AIndex); }

protected:
  virtual TShapeClientAnchor* NewShape() = 0;
  // AShape: the shape read, nullptr for a new item.
  virtual std::u16string_view NamePrefix(const TShapeClientAnchor* AShape) const = 0;
};

class TDrwTexts : public TDrwItems<TDrwText> {
public:
  using TDrwItems::TDrwItems;
  TDrwText& GetDrwText(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Text "; }
};

class TDrwNotes : public TDrwItems<TDrwNote> {
public:
  TDrwNotes(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler, TXc12Fonts* AFonts)
      : TDrwItems(AOwner, ADrawing, AFormulaHandler), FFonts(AFonts) {}
  TDrwNote& GetDrwNote(int32_t AIndex) const { return (*this)[AIndex]; }
  // The index of the first note on that cell; -1 when none.
  int32_t FindByColRow(int32_t ACol, int32_t ARow) const;
  TXc12Fonts* Fonts() const { return FFonts; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Note "; }

private:
  TXc12Fonts* FFonts;
};

class TDrwBasics : public TDrwItems<TDrwBasic> {
public:
  using TDrwItems::TDrwItems;
  TDrwBasic& GetDrwBasic(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Basic "; }
};

class TDrwAutoShapes : public TDrwItems<TDrwAutoShape> {
public:
  using TDrwItems::TDrwItems;
  TDrwAutoShape& GetDrwAutoShape(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"AutoShape "; }
};

class TDrwPictures : public TDrwItems<TDrwPicture> {
public:
  using TDrwItems::TDrwItems;
  // A new picture does not move with the cells.
  TDrwPicture* Add();
  TDrwPicture& GetDrwPicture(int32_t AIndex) const { return (*this)[AIndex]; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Picture "; }
};

// What the drawing objects and the form controls of a sheet share: the
// sheet, its drawing, the formula service, and their collections.
class TSheetObjects {
public:
  TSheetObjects(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler)
      : FOwner(AOwner), FDrawing(ADrawing), FFormulaHandler(AFormulaHandler) {}
  virtual ~TSheetObjects() = default;
  TSheetObjects(const TSheetObjects&) = delete;
  TSheetObjects& operator=(const TSheetObjects&) = delete;

  // Clears every collection with its shapes.
  void Clear();
  // Drops every handle, leaving the shapes.
  void Forget();
  TFormulaHandler* FormulaHandler() const { return FFormulaHandler; }
  TSheet* GetOwner() const { return FOwner; }

protected:
  virtual std::vector<TDrwCollection*> Collections() = 0;

  TSheet* FOwner;
  TEscherDrawing* FDrawing;
  TFormulaHandler* FFormulaHandler;
};

class TDrwCharts;

// The drawing objects of one sheet.
class TDrawingObjects : public TSheetObjects {
public:
  TDrawingObjects(TSheet* AOwner, TXc12Fonts* AFonts, TFormulaHandler* AFormulaHandler, TEscherDrawing* ADrawing);
  ~TDrawingObjects() override;

  // Files a top-level shape read from a file: a picture frame among the
  // pictures, a text box among the notes or texts by its object, a chart
  // whose records were read into a tree among the charts. True when it was
  // filed, and for a chart shape whose objects could not be bound to its
  // records (it stays in the drawing, its records as read).
  bool AddFromFile(TMSOShape& AShape);

  TDrwTexts& Texts() { return FTexts; }
  TDrwNotes& Notes() { return FNotes; }
  TDrwBasics& Basics() { return FBasics; }
  TDrwAutoShapes& AutoShapes() { return FAutoShapes; }
  TDrwPictures& Pictures() { return FPictures; }
  TDrwCharts& Charts() { return *FCharts; }

protected:
  std::vector<TDrwCollection*> Collections() override;

private:
  TDrwTexts FTexts;
  TDrwNotes FNotes;
  TDrwBasics FBasics;
  TDrwAutoShapes FAutoShapes;
  TDrwPictures FPictures;
  std::unique_ptr<TDrwCharts> FCharts;
};

// The top-level client-anchored shape AShape is, or nullptr.
TShapeClientAnchor* TopLevelClientShape(TEscherDrawing& ADrawing, TMSOShape& AShape);
// The position (0-based) of the procedure AName among the workbook's
// defined names (the model's when AManager is given, else the BIFF list of
// the formula handler), defining it when there is none, and the
// EXTERNSHEET index a macro formula refers to it through. EXLSException
// when a defined name of that text is no procedure.
int32_t ProcedureNameIndex(TFormulaHandler& AHandler, TXc12Manager* AManager, std::u16string_view AName,
                           int32_t ATabCount, int32_t& AExtSheet);
// The same for the workbook of the collection's sheet.
int32_t ProcedureNameIndex(TDrwCollection& ACollection, std::u16string_view AName, int32_t& AExtSheet);
// The name a macro formula (an ftMacro body) refers to; empty for none.
std::u16string MacroNameOf(TDrwCollection& ACollection, const std::vector<uint8_t>& AMacro);

}  // namespace xls
