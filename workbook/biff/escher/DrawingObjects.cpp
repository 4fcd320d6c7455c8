/*
 * Gives typed handles on the client-anchored shapes of one sheet's drawing, together with the
 * collections that hold them. A handle keeps a pointer to its shape, and most access goes through
 * Shape(), which first confirms that the drawing still lists it; the call then works on the
 * anchor, the property table, the OBJ sub-records or the text object. Collections have the drawing
 * create shapes through NewShape() and delete them by shape id, while AddFromFile sorts shapes
 * that were read into pictures, charts, notes and texts. Assigning a macro also reaches
 * workbook-wide state: a procedure name is found or defined before the reference to it goes into
 * the OBJ data.
 */
#include "workbook/biff/escher/DrawingObjects.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/JoinedMessage.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// A fraction of a cell clamped to 0..1 (NaN: the whole cell) in AUnits.
uint32_t CellFraction(double AValue, double AUnits) {
  // NaN has to go first: std::clamp would pass it through, and converting NaN to an integer is
  // undefined. With 1024 units, 0.25 gives 256 and 1.7 is clamped to 1 and gives 1024.
  if (std::isnan(AValue)) AValue = 1;
  AValue = std::clamp(AValue, 0.0, 1.0);
  // The default rounding mode rounds ties to even.
  return static_cast<uint32_t>(std::nearbyint(AValue * AUnits));
}

// A colour or margin property: its value, ADefault when absent.
int32_t PropertyValue(const TOPT& AOPT, uint16_t AId, int32_t ADefault) { return AOPT.FindValue(AId, ADefault); }

// Changes a property only where the shape has it.
void UpdatePresent(TOPT& AOPT, uint16_t AId, int32_t AValue) {
  // An absent property stays absent, and the caller is not told that nothing changed.
  if (AOPT.Find(AId) >= 0) AOPT.UpdateValue(AId, AValue);
}

// A set bit means the shape stays put, so the flag is the inverse of MoveWithCells.
constexpr uint32_t kAnchorNoMove = 0x0002;

struct TAutoShapeCode {
  TAutoShapeType Type;
  int32_t ShapeType;
};
// Searched in both directions by TDrwAutoShape. Each type and each code must occur once, or a type
// that was set would read back as another.
constexpr TAutoShapeCode kAutoShapeCodes[] = {
    {astSun, 183},          {astMoon, 184},          {astLeftArrow, 66},          {astDownArrow, 67},
    {astUpArrow, 68},       {astLeftRightArrow, 69}, {astUpDownArrow, 70},        {astQuadArrow, 76},
    {astLeftArrowCallout, 77}, {astRightArrowCallout, 78}, {astUpArrowCallout, 79}, {astDownArrowCallout, 80},
    {astLeftRightArrowCallout, 81}, {astUpDownArrowCallout, 82}, {astQuadArrowCallout, 83}};

}  // namespace

// ---- Shared helpers ----------------------------------------------------------------------------

TShapeClientAnchor* TopLevelClientShape(TEscherDrawing& ADrawing, TMSOShape& AShape) {
  // The shape is identified by its address in the drawing's own list. One that is not listed gives
  // null, and so does a listed one that is no TShapeClientAnchor.
  if (AShape.IsGroup()) return nullptr;
  for (int32_t i = 0; i < ADrawing.ShapeCount(); ++i)
    if (&ADrawing.Shapes(i) == &AShape) return dynamic_cast<TShapeClientAnchor*>(&AShape);
  return nullptr;
}

namespace {

// Applied only to a name about to be defined; a name that already exists is judged by its
// procedure flag instead. The prefix is compared without regard to case because Excel reserves
// "_xlnm." for its built-in names, so "_xlnm.Print_Area" is refused here.
void CheckProcedureText(std::u16string_view AName) {
  if (AName.empty()) throw EXLSException("Name is empty");
  if (AName.size() > 255) throw EXLSException("Name is too long");
  if (UnicodeUpperCase(AName.substr(0, std::min<size_t>(AName.size(), 6))) == u"_XLNM.")
    throw EXLSException(u"The name " + std::u16string(AName) + u" is not a procedure");
}

[[noreturn]] void RaiseNoProcedure(std::u16string_view AName) {
  // A second NAME of the same text would be refused by any reader.
  throw EXLSException(u"The name " + std::u16string(AName) + u" is not a procedure");
}

}  // namespace

// Returns the zero-based index of the procedure name and puts the external-sheet index in
// AExtSheet. With a manager and a name callback the workbook's defined names are used, otherwise
// the handler's internal names. On both paths an existing name must be a procedure, and a missing
// one is checked and then defined. AExtSheet is assigned last, so an exception leaves it
// untouched.
int32_t ProcedureNameIndex(TFormulaHandler& AHandler, TXc12Manager* AManager, std::u16string_view AName,
                           int32_t ATabCount, int32_t& AExtSheet) {
  int32_t index = -1;
  if (AManager && AHandler._OnName()) {
    // The workbook's names, in the order the NAME records are written.
    TXc12DefinedNames& names = AManager->Workbook().DefinedNames();
    // The callback fills in index; a value that is still negative afterwards counts as not found.
    AHandler._OnName()(AName, index);
    if (index >= 0 && !names.Items(index)->VbProcedure()) RaiseNoProcedure(AName);
    if (index < 0) {
      CheckProcedureText(AName);
      TXc12DefinedName* name = names.Add(AName, -1);
      name->SetFunction_(true);
      name->SetVbProcedure(true);
      // The index is asked for again instead of being derived from the number of names, because
      // references must use the numbering of the callback.
      AHandler._OnName()(AName, index);
      if (index < 0) throw EXLSException(u"Can not find Name " + std::u16string(AName));
    }
  } else {
    TInternalNames& names = AHandler.InternalNames();
    index = names.FindName(AName);
    if (index >= 0 && !names.Items(index).IsVBProcedure()) RaiseNoProcedure(AName);
    if (index < 0) {
      // Checked before the name is added: taking a name away again would
      // shift the name references of every formula and control.
      CheckProcedureText(AName);
      TInternalName* name = names.Add();
      name->SetName(AName);
      TNameOptions options = name->NameOptions();
      options.Include(noVBProcedure);
      name->SetNameOptions(options);
      // The new name is taken to be the last one: after adding to 4 names, the index is 4.
      index = names.Count() - 1;
    }
  }
  // At least one sheet is passed on, even when the tab count is 0.
  AExtSheet = AHandler.ExternalNames().AddSelf(0xFFFE, std::max(ATabCount, 1));
  return index;
}

// Takes the handler, manager and sheet count from the collection. Without an owning sheet the
// manager is null and the count is 1, which leads to the internal names.
int32_t ProcedureNameIndex(TDrwCollection& ACollection, std::u16string_view AName, int32_t& AExtSheet) {
  TFormulaHandler* handler = ACollection.FormulaHandler();
  if (!handler) throw EXLSException("The drawing has no defined names");
  TSheets* sheets = ACollection.GetOwner() ? ACollection.GetOwner()->Collection() : nullptr;
  return ProcedureNameIndex(*handler, sheets ? sheets->Manager() : nullptr, AName, sheets ? sheets->Count() : 1,
                            AExtSheet);
}

// Reads the layout that TDrwCustom::SetMacroName writes: the token at byte 6 and the name index in
// the word at 9, hence the minimum of 11 bytes. The mask drops the class bits of the token, so
// 0x39, 0x59 and 0x79 all match 0x19. Other data gives an empty text.
std::u16string MacroNameOf(TDrwCollection& ACollection, const std::vector<uint8_t>& AMacro) {
  TFormulaHandler* handler = ACollection.FormulaHandler();
  if (AMacro.size() < 11 || (AMacro[6] & 0x1F) != 0x19 || !handler) return {};
  // The stored index is one-based: 5 stands for index 4, and 0 becomes -1, which the range test on
  // the internal names below turns into an empty text.
  const int32_t index = ObjWord(AMacro, 9) - 1;
  std::u16string text;
  if (handler->OnNameText()) return handler->OnNameText()(index, text) ? text : std::u16string();
  const TInternalNames& names = handler->InternalNames();
  return index >= 0 && index < names.Count() ? names.Items(index).FormulaText() : std::u16string();
}

// ---- TDrwAnchor ------------------------------------------------------------------------------

bool TDrwAnchor::HasShape() const {
  // Only addresses are compared and FShape is not dereferenced, so the question can be asked after
  // the drawing has dropped the shape.
  if (!FShape || !FCollection || !FCollection->Drawing()) return false;
  TEscherDrawing& d = *FCollection->Drawing();
  for (int32_t i = 0; i < d.ShapeCount(); ++i)
    if (&d.Shapes(i) == FShape) return true;
  return false;
}

// Each call walks the drawing's shapes, so a method that needs the shape several times should keep
// the reference, as SetMacroName does.
TShapeClientAnchor& TDrwAnchor::Shape() const {
  // The drawing owns the shapes: a handle checks that its own is still there.
  if (!HasShape()) throw EXLSException(u"The drawing object " + FName + u" has no shape");
  return *FShape;
}

// Precondition: the collection and its drawing are set. A preceding call of Shape() proves both,
// as in SetPictureId.
TEscherDrawing& TDrwAnchor::Drawing() const { return *FCollection->Drawing(); }

TFormulaHandler* TDrwAnchor::FormulaHandler() const { return FCollection->FormulaHandler(); }

int32_t TDrwAnchor::Col1() const { return static_cast<int32_t>(Shape().Anchor().Col1()); }
// The column and row setters keep the low 16 bits of the value, so the caller has to pass 0 to
// 65535.
void TDrwAnchor::SetCol1(int32_t AValue) { Shape().Anchor().SetCol1(static_cast<uint16_t>(AValue)); }
int32_t TDrwAnchor::Row1() const { return static_cast<int32_t>(Shape().Anchor().Row1()); }
void TDrwAnchor::SetRow1(int32_t AValue) { Shape().Anchor().SetRow1(static_cast<uint16_t>(AValue)); }
int32_t TDrwAnchor::Col2() const { return static_cast<int32_t>(Shape().Anchor().Col2()); }
void TDrwAnchor::SetCol2(int32_t AValue) { Shape().Anchor().SetCol2(static_cast<uint16_t>(AValue)); }
int32_t TDrwAnchor::Row2() const { return static_cast<int32_t>(Shape().Anchor().Row2()); }
void TDrwAnchor::SetRow2(int32_t AValue) { Shape().Anchor().SetRow2(static_cast<uint16_t>(AValue)); }

// Offsets are fractions of the cell: columns are stored in steps of 1/1024, rows in steps of
// 1/256. A value is rounded to the nearest step, so a column offset of 0.3 is stored as 307 and
// reads back as about 0.2998.
double TDrwAnchor::Col1Offset() const { return Shape().Anchor().Col1Offset() / 1024.0; }
void TDrwAnchor::SetCol1Offset(double AValue) { Shape().Anchor().SetCol1Offset(CellFraction(AValue, 1024)); }
double TDrwAnchor::Row1Offset() const { return Shape().Anchor().Row1Offset() / 256.0; }
void TDrwAnchor::SetRow1Offset(double AValue) { Shape().Anchor().SetRow1Offset(CellFraction(AValue, 256)); }
double TDrwAnchor::Col2Offset() const { return Shape().Anchor().Col2Offset() / 1024.0; }
void TDrwAnchor::SetCol2Offset(double AValue) { Shape().Anchor().SetCol2Offset(CellFraction(AValue, 1024)); }
double TDrwAnchor::Row2Offset() const { return Shape().Anchor().Row2Offset() / 256.0; }
void TDrwAnchor::SetRow2Offset(double AValue) { Shape().Anchor().SetRow2Offset(CellFraction(AValue, 256)); }

bool TDrwAnchor::FlipHorizontal() const { return Shape().FlipHorizontal(); }
void TDrwAnchor::SetFlipHorizontal(bool AValue) { Shape().SetFlipHorizontal(AValue); }
bool TDrwAnchor::FlipVertical() const { return Shape().FlipVertical(); }
void TDrwAnchor::SetFlipVertical(bool AValue) { Shape().SetFlipVertical(AValue); }
uint32_t TDrwAnchor::SpId() const { return Shape().SpId(); }

// ---- TDrwCustom ------------------------------------------------------------------------------

void TDrwCustom::SetMacroName(std::u16string_view AValue) {
  TShapeClientAnchor& shape = Shape();
  TBaseRecordStorage& obj = shape.OBJ();
  // A shape whose object writes its own OBJ record has no sub-records here.
  if (obj.Count() == 0 || obj.Items(obj.Count() - 1)->RecId != kFtEnd)
    throw EXLSException(u"The drawing object " + Name() + u" can not have a macro assigned");
  int32_t xti = 0;
  // Comes after the test of the sub-records because this call may define a name in the workbook,
  // which a refused shape must not leave behind.
  const int32_t index = ProcedureNameIndex(*FCollection, AValue, xti);
  // Byte 0 counts the 7 token bytes at 6 to 12: the token code, the external-sheet index at 7, the
  // name index at 9 and two zero bytes. Byte 13 stays zero. The name index is stored one-based, so
  // index 4 is written as 5.
  std::vector<uint8_t> body(14, 0);
  body[0] = 7;
  body[6] = xptg97NameX;
  SetObjWord(body, 7, static_cast<uint16_t>(xti));
  SetObjWord(body, 9, static_cast<uint16_t>(index + 1));
  const int32_t at = obj.FindRecord(kFtMacro);
  if (at >= 0) {
    obj.UpdateRec(at, static_cast<int32_t>(body.size()), body.data());
  } else {
    // ftEnd stays last.
    obj.UpdateRec(obj.Count() - 1, static_cast<int32_t>(body.size()), body.data());
    // The old end record has just taken the body and is now retagged as the macro record; a new,
    // empty end record follows it.
    obj.Items(obj.Count() - 1)->RecId = kFtMacro;
    obj.AddRec({kFtEnd, 0}, nullptr);
  }
  shape.MakeMacro();
}

double TDrwCustom::Rotation() const {
  const TOPT& opt = Shape().OPT();
  if (opt.Find(kOptRotation) < 0) return 0;
  // 16.16 fixed point.
  return opt.FindValue(kOptRotation, 0) / 65536.0;
}

void TDrwCustom::SetRotation(double AValue) {
  if (std::isnan(AValue) || AValue < -180 || AValue > 180)
    throw EXLSException("Rotation must be between -180 and 180");
  TOPT& opt = Shape().OPT();
  // 45 degrees become 2949120. The limit of 180 gives 11796480, well within 32 bits.
  const auto value = static_cast<int32_t>(std::lround(AValue * 65536.0));
  const int32_t at = opt.Find(kOptRotation);
  if (at >= 0) {
    // In the Escher format the value of a complex property is the length of data stored apart from
    // it, so a number must not be written over it.
    if (opt.GetComplex(at)) throw EXLSException("The rotation of the shape is no number");
    opt.SetValue(at, value);
  } else {
    opt.AddValue(kOptRotation, value);
    opt.SetItemCount();
  }
}

// For both colours, -1 reports that the shape lacks the property. Setting the colour then has no
// effect, and it still reads as -1.
int32_t TDrwCustom::LineColor() const { return PropertyValue(Shape().OPT(), kOptLineColor, -1); }
void TDrwCustom::SetLineColor(int32_t AValue) { UpdatePresent(Shape().OPT(), kOptLineColor, AValue); }
int32_t TDrwCustom::FillColor() const { return PropertyValue(Shape().OPT(), kOptFillColor, -1); }
void TDrwCustom::SetFillColor(int32_t AValue) { UpdatePresent(Shape().OPT(), kOptFillColor, AValue); }

bool TDrwCustom::MoveWithCells() const { return (Shape().Anchor().Options() & kAnchorNoMove) == 0; }

void TDrwCustom::SetMoveWithCells(bool AValue) {
  // Returns quietly without a shape, whereas the getter throws through Shape().
  if (!HasShape()) return;
  TMSOObjCLIENTANCHOR& a = FShape->Anchor();
  // Only this one bit changes: options of 3 become 1 for true, and options of 1 become 3 for
  // false.
  a.SetOptions(AValue ? a.Options() & ~kAnchorNoMove : a.Options() | kAnchorNoMove);
}

// ---- TCustomDrwText --------------------------------------------------------------------------

TShapeOutsideMsoBaseText& TCustomDrwText::TextObject() const {
  // A shape without an interface object ends in the same exception, since dynamic_cast of null
  // gives null.
  auto* text = dynamic_cast<TShapeOutsideMsoBaseText*>(Shape().ShpInterface());
  if (!text) throw EXLSException(u"The drawing object " + Name() + u" has no text");
  return *text;
}

std::u16string TCustomDrwText::TextName() const {
  // A name stored in the shape wins over the one kept in the handle.
  std::u16string s = Shape().OPT().FindString(kOptName);
  return s.empty() ? FTextName : s;
}

void TCustomDrwText::SetTextName(std::u16string_view AValue) {
  TOPT& opt = Shape().OPT();
  // A missing or empty name property is not created here. The new name is then held by this handle
  // alone, where TextName() finds it.
  if (!opt.FindString(kOptName).empty()) opt.UpdateString(kOptName, AValue);
  FTextName = AValue;
}

std::u16string TCustomDrwText::Text() const { return TextObject().Text(); }

void TCustomDrwText::SetText(std::u16string_view AValue) {
  // Longer text is cut at kMaxDrwText UTF-16 units without an error.
  TextObject().SetText(AValue.substr(0, std::min<size_t>(AValue.size(), kMaxDrwText)));
}

// The stored integer counts 360000 to one unit of the result, so 91440 reads as 0.254. Without the
// property the result is -1/360000, a tiny negative number and not -1.
double TCustomDrwText::Margin(uint16_t AId) const { return PropertyValue(Shape().OPT(), AId, -1) / 360000.0; }

void TCustomDrwText::SetMargin(uint16_t AId, double AValue) {
  // NaN has no meaningful result from lround, so the margin is left as it was. A value of 0.25 is
  // stored as 90000.
  if (std::isnan(AValue)) return;
  UpdatePresent(Shape().OPT(), AId, static_cast<int32_t>(std::lround(AValue * 360000.0)));
}

void TCustomDrwText::LoadFromFile(const std::filesystem::path& AFileName) {
  TFileStream stream(AFileName, fmOpenRead);
  LoadFromStream(stream);
}

void TCustomDrwText::LoadFromStream(TStream& AStream) {
  // One byte a character: what lies beyond the longest text is not read.
  std::string bytes(kMaxDrwText, '\0');
  int64_t got = 0;
  // Read may deliver fewer bytes than asked for, so the loop goes on until the buffer is full or a
  // read yields nothing. A negative result ends it too, and what has arrived by then becomes the
  // text.
  while (got < kMaxDrwText) {
    const int64_t n = AStream.Read(bytes.data() + got, kMaxDrwText - got);
    if (n <= 0) break;
    got += n;
  }
  bytes.resize(static_cast<size_t>(got));
  SetText(CodePageToUtf16(kCodePageWindows1252, bytes));
}

int32_t TCustomDrwText::FormattingCount() const { return static_cast<int32_t>(TextObject().TXORuns().size()); }

// Returns a copy of the run: changing it does not alter the text object.
TRecTXORUN TCustomDrwText::GetFormatting(int32_t AIndex) const {
  const auto& runs = TextObject().TXORuns();
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(runs.size())) throw EXLSException("Index out of range.");
  return runs[static_cast<size_t>(AIndex)];
}

// ---- TDrwNote --------------------------------------------------------------------------------

TShapeOutsideMsoNote& TDrwNote::Note() const {
  auto* note = dynamic_cast<TShapeOutsideMsoNote*>(Shape().ShpInterface());
  if (!note) throw EXLSException(u"The drawing object " + Name() + u" is no note");
  return *note;
}

void TDrwNote::SetMacroName(std::u16string_view) { throw EXLSException("Notes can not have macros assigned"); }
int32_t TDrwNote::CellCol() const { return Note().CellCol(); }
void TDrwNote::SetCellCol(int32_t AValue) { Note().SetCellCol(AValue); }
int32_t TDrwNote::CellRow() const { return Note().CellRow(); }
void TDrwNote::SetCellRow(int32_t AValue) { Note().SetCellRow(AValue); }
std::u16string TDrwNote::Author() const { return Note().Author(); }
void TDrwNote::SetAuthor(std::u16string_view AValue) { Note().SetAuthor(AValue); }
bool TDrwNote::AlwaysVisible() const { return (Note().Options() & 0x0002) != 0; }

void TDrwNote::SetAlwaysVisible(bool AValue) {
  TShapeOutsideMsoNote& n = Note();
  // The complement is computed as an int, so the result is narrowed back to 16 bits. Option bits
  // other than the visibility bit are kept.
  n.SetOptions(static_cast<uint16_t>(AValue ? n.Options() | 0x0002 : n.Options() & ~0x0002));
}

// ---- TDrwBasic -------------------------------------------------------------------------------

TBasicShapeType TDrwBasic::ShapeType() const {
  // Lines and arrows share one shape code and differ only in the arrow head property. A code that
  // is none of the three reads as a line.
  const TShapeClientAnchor& s = Shape();
  switch (s.ShapeType()) {
    case kSptRectangle: return bstRectangle;
    case kSptEllipse: return bstEllipse;
    case kSptLine: return s.OPT().FindValue(kOptArrowHead, 0) == 1 ? bstArrow : bstLine;
    default: return bstLine;
  }
}

void TDrwBasic::SetShapeType(TBasicShapeType AValue) {
  TShapeClientAnchor& s = Shape();
  TOPT& opt = s.OPT();
  // The whole property table is rebuilt, so rotation, colours and other properties set earlier are
  // lost. Set the type first and the rest afterwards.
  opt.Clear();
  if (AValue == bstEllipse || AValue == bstRectangle) {
    s.SetShapeType(AValue == bstEllipse ? kSptEllipse : kSptRectangle);
    opt.AddValue(kOptTextBooleans, 0x00080008);
    opt.AddValue(kOptFillColor, 0x0800000D);
    opt.AddValue(kOptFillBooleans, 0x00100010);
    opt.AddValue(kOptLineColor, 0x08000040);
  } else {
    s.SetShapeType(kSptLine);
    opt.AddValue(kOptTextBooleans, 0x00080008);
    opt.AddValue(kOptShapePath, 4);
    opt.AddValue(kOptGeometryBooleans, 0x00010000);
    opt.AddValue(kOptFillBooleans, 0x00100000);
    opt.AddValue(kOptLineColor, 0x08000040);
    // This is the value by which ShapeType() tells an arrow from a line.
    opt.AddValue(kOptArrowHead, AValue == bstArrow ? 1 : 0);
    opt.AddValue(kOptLineBooleans, 0x00100010);
  }
  opt.SetItemCount();
}

// ---- TDrwAutoShape ---------------------------------------------------------------------------

TAutoShapeType TDrwAutoShape::ShapeType() const {
  // A code that is not in the table reads as astSun, so that result does not prove the shape is a
  // sun.
  const int32_t t = Shape().ShapeType();
  for (const TAutoShapeCode& c : kAutoShapeCodes)
    if (c.ShapeType == t) return c.Type;
  return astSun;
}

void TDrwAutoShape::SetShapeType(TAutoShapeType AValue) {
  // A type that is not in the table leaves the shape unchanged.
  for (const TAutoShapeCode& c : kAutoShapeCodes)
    if (c.Type == AValue) Shape().SetShapeType(c.ShapeType);
}

void TDrwAutoShape::SetAutoShapeTypeInteger(int32_t AValue) {
  // Values outside 1 to 187 are ignored. A valid code may still be missing from the table: after
  // setting 5, ShapeType() gives astSun.
  if (AValue >= 1 && AValue <= 187) Shape().SetShapeType(AValue);
}

// ---- TDrwPicture -----------------------------------------------------------------------------

int32_t TDrwPicture::PictureId() const { return Shape().OPT().FindValue(kOptPib, -1); }

void TDrwPicture::SetPictureId(int32_t AValue) {
  TShapeClientAnchor& s = Shape();
  TEscherGroup* group = Drawing().EscherGroup();
  // Picture ids are one-based positions in the group, with 0 for none: three pictures allow 0 to
  // 3.
  const int32_t count = group ? group->Pictures().Count() : 0;
  // Without pictures in the group only "no picture" can be referred to.
  if (AValue < 0 || AValue > count) throw EXLSException("Picture Id out of range.");
  std::u16string name;
  if (AValue > 0) {
    // A value above 0 has passed the range test, so the count is at least 1 and group cannot be
    // null here.
    const std::u16string& file = group->Pictures().Items(AValue - 1).Filename();
    // Only the part after the last slash or backslash is kept: "pics/logo.png" gives "logo.png".
    const size_t cut = file.find_last_of(u"/\\");
    name = cut == std::u16string::npos ? file : file.substr(cut + 1);
  }
  TOPT& opt = s.OPT();
  // An existing name is overwritten even with an empty one, so the name of the previous picture
  // does not stay behind. An empty name is never added as a new property.
  if (opt.Find(kOptPibName) >= 0)
    opt.UpdateString(kOptPibName, name);
  else if (!name.empty())
    opt.AddString(kOptPibName, name);
  if (opt.Find(kOptPib) >= 0)
    opt.UpdateValue(kOptPib, AValue);
  else
    opt.AddValue(kOptPib, AValue, true);
  opt.SetItemCount();
}

std::u16string TDrwPicture::PictureName() const { return Shape().OPT().FindString(kOptPibName); }

void TDrwPicture::SetPictureName(std::u16string_view AValue) {
  TEscherGroup* group = Drawing().EscherGroup();
  // The match is against the stored file name in full, including any folders, without regard to
  // case. The first match wins, and its position plus one is the id.
  const std::u16string upper = UnicodeUpperCase(AValue);
  if (group)
    for (int32_t i = 0; i < group->Pictures().Count(); ++i)
      if (UnicodeUpperCase(group->Pictures().Items(i).Filename()) == upper) return SetPictureId(i + 1);
  throw EXLSException(u"Can not find picture: " + std::u16string(AValue));
}

// ---- Collections -----------------------------------------------------------------------------

TDrwAnchor& TDrwCollection::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FItems[static_cast<size_t>(AIndex)];
}

void TDrwCollection::Delete(int32_t AIndex) {
  TDrwAnchor& item = GetItems(AIndex);
  // The shape is deleted while the handle still exists, because the handle supplies the shape id.
  // If the drawing no longer has the shape, only the handle goes. Later items move down by one
  // index.
  if (item.HasShape() && FDrawing) FDrawing->DeleteShape(item.FShape->SpId());
  FItems.erase(FItems.begin() + AIndex);
}

// Works from the end, so no remaining handle has to move up during the removal.
void TDrwCollection::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

void TDrwCollection::DeleteById(int32_t AId) {
  // Stops at the first match, since Delete shifts the items behind it. An unknown id changes
  // nothing.
  for (int32_t i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)]->ID() == AId) return Delete(i);
}

// Compares the stored pointers only and does not ask the drawing whether the shape is still
// listed.
TDrwAnchor* TDrwCollection::FindByShape(const TMSOShape* AShape) const {
  for (const auto& item : FItems)
    if (item->FShape == AShape) return item.get();
  return nullptr;
}

// The NewShape() overrides only choose the kind of shape; the drawing creates and owns it.
TShapeClientAnchor* TDrwTexts::NewShape() { return FDrawing->AddTextBox(); }

TShapeClientAnchor* TDrwNotes::NewShape() { return FDrawing->AddNote(); }

int32_t TDrwNotes::FindByColRow(int32_t ACol, int32_t ARow) const {
  for (int32_t i = 0; i < Count(); ++i) {
    const TDrwNote& n = GetDrwNote(i);
    // HasShape() must be tested first: CellCol() and CellRow() throw for a handle that lost its
    // shape, which would end the search instead of skipping that note.
    if (n.HasShape() && n.CellCol() == ACol && n.CellRow() == ARow) return i;
  }
  return -1;
}

TShapeClientAnchor* TDrwBasics::NewShape() { return FDrawing->AddBasic(); }

TShapeClientAnchor* TDrwAutoShapes::NewShape() { return FDrawing->AddAutoShape(); }

TShapeClientAnchor* TDrwPictures::NewShape() { return FDrawing->AddPicture(); }

TDrwPicture* TDrwPictures::Add() {
  TDrwPicture* p = TDrwItems::Add();
  // The flag lives in the anchor of the shape, so it can be set only after the base Add has run.
  p->SetMoveWithCells(false);
  return p;
}

// The list comes from the virtual Collections(). A derived class with a further collection must
// return it there, or Clear() and Forget() pass it over.
void TSheetObjects::Clear() {
  for (TDrwCollection* c : Collections()) c->Clear();
}

void TSheetObjects::Forget() {
  for (TDrwCollection* c : Collections()) c->Forget();
}

// ---- TDrawingObjects -------------------------------------------------------------------------

TDrawingObjects::TDrawingObjects(TSheet* AOwner, TXc12Fonts* AFonts, TFormulaHandler* AFormulaHandler,
                                 TEscherDrawing* ADrawing)
    : TSheetObjects(AOwner, ADrawing, AFormulaHandler),
      FTexts(AOwner, ADrawing, AFormulaHandler),
      FNotes(AOwner, ADrawing, AFormulaHandler, AFonts),
      FBasics(AOwner, ADrawing, AFormulaHandler),
      FAutoShapes(AOwner, ADrawing, AFormulaHandler),
      FPictures(AOwner, ADrawing, AFormulaHandler),
      FCharts(std::make_unique<TDrwCharts>(AOwner, ADrawing, AFormulaHandler, AFonts)) {}

// Defined here because deleting through the unique_ptr needs the complete TDrwCharts type.
TDrawingObjects::~TDrawingObjects() = default;

std::vector<TDrwCollection*> TDrawingObjects::Collections() {
  return {&FTexts, &FNotes, &FBasics, &FAutoShapes, &FPictures, FCharts.get()};
}

bool TDrawingObjects::AddFromFile(TMSOShape& AShape) {
  // Without a drawing, or for a shape that is grouped or not listed in it, nothing is filed and
  // the result is false.
  TShapeClientAnchor* shape = FDrawing ? TopLevelClientShape(*FDrawing, AShape) : nullptr;
  if (!shape) return false;
  // Basic and auto shapes read from a file stay in the drawing only.
  if (shape->ShapeType() == kSptPictureFrame) {
    FPictures.AddFromFile(shape);
    return true;
  }
  if (auto* chart = dynamic_cast<TShapeOutsideMsoChart*>(shape->ShpInterface())) {
    // A chart kept raw has no records to bind to: it is not filed.
    if (!chart->Record()) return false;
    // Only EXLSException is held back, so one chart that cannot be bound does not stop the reading
    // of the sheet. Other exceptions travel on to the caller.
    try {
      FCharts->AddFromFile(shape);
    } catch (const EXLSException& e) {
      // Records the objects cannot stand on: the chart stays as read.
      const TSheets* sheets = FOwner ? FOwner->Collection() : nullptr;
      const TBIFF5* workbook = sheets ? sheets->GetOwner() : nullptr;
      // The warning needs the whole chain of sheet, workbook, manager and error list. If a link is
      // missing, the chart is skipped without a message.
      if (workbook && workbook->Manager() && workbook->Manager()->Errors())
        workbook->Manager()->Errors()->Warning(
            JoinedMessage(u"Chart " + U16(std::to_string(chart->ObjId())) + u" of sheet \"" + FOwner->Name() +
                              u"\" is kept as read",
                          e.Message()),
            kWarnChartNotBound);
    }
    // True is returned after a failed binding as well, so the result does not prove that a chart
    // handle exists.
    return true;
  }
  if (shape->ShapeType() == kSptTextBox && shape->HasTextInterface()) {
    // Notes have the text box shape code too, so the class of the object behind the shape decides.
    // The test for a note comes first because everything else here is filed as plain text.
    if (dynamic_cast<TShapeOutsideMsoNote*>(shape->ShpInterface()))
      FNotes.AddFromFile(shape);
    else
      FTexts.AddFromFile(shape);
    return true;
  }
  return false;
}

}  // namespace xls
