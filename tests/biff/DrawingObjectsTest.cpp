// The typed drawing objects and form controls of a sheet: what they read
// from files LibreOffice made, what they change in the shapes, and what a
// workbook written with objects added shows to LibreOffice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/ControlObjects.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

// Fixtures are looked up from the source directory, so the tests don't depend on the directory
// they are started in.
std::filesystem::path DrawingFixture(const char* AName) { return SourceDir() / "tests" / "fixtures" / "drawings" / AName; }

// Texts are compared as UTF-8 so that they can stand beside narrow literals, including accented
// ones such as "Zoë Ünal", and so that a failed check prints readable text.
std::string DrawingU8(const std::u16string& AText) { return Utf16ToUtf8(AText); }

// The ftMacro body of a shape's OBJ sub-records; empty without one.
std::vector<uint8_t> MacroOf(const TMSOShape& AShape) {
  // A negative index means there is no such sub-record, so it is tested before Items is asked. The
  // empty result makes a caller's size check fail before it indexes into the bytes.
  const int32_t at = AShape.OBJ().FindRecord(kFtMacro);
  return at < 0 ? std::vector<uint8_t>{} : AShape.OBJ().Items(at)->Data;
}

// Runs AAction, which must raise EXLSException with AMessage.
template <class TAction>
void ExpectDrawingRaises(TAction AAction, const char* AMessage) {
  // ADD_FAILURE records the failure without throwing, so an action that returns normally is
  // reported here and the test goes on. An exception of a type other than EXLSException is not
  // caught and fails the whole test. The message is compared in full, not as a part.
  try {
    AAction();
    ADD_FAILURE() << "no exception, expected: " << AMessage;
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), AMessage);
  }
}

// Reads a little-endian word: the bytes 34 12 give 0x1234. The at() calls throw when the word
// would reach past the end, so a formula that is too short fails the test instead of reading stray
// memory.
uint16_t WordAt(const std::vector<uint8_t>& ABytes, size_t AAt) {
  return static_cast<uint16_t>(ABytes.at(AAt) | (ABytes.at(AAt + 1) << 8));
}

// ---- Objects read from files ------------------------------------------------------------------

TEST(DrawingObjects, ControlsReadFromLibreOfficesFileKeepKindsLinksRangesAndCaptions) {
  // The workbook owns all that is looked at below; the references to the sheet and its controls
  // are good only while wb lives.
  TReadWorkbook wb;
  wb.ReadFile(DrawingFixture("controls.xls"));
  TSheet& sheet = wb.XLS->Sheets().GetSheet(0);
  TControlObjects& c = sheet.ControlObjects();
  // The option button and the scroll bar stay in the drawing only.
  EXPECT_EQ(sheet.EscherDrawing().ShapeCount(), 6);
  // These counts are asserted, not just expected, because element 0 of each of the four
  // collections is used further down.
  ASSERT_EQ(c.ListBoxes().Count(), 1);
  ASSERT_EQ(c.ComboBoxes().Count(), 1);
  ASSERT_EQ(c.Buttons().Count(), 1);
  ASSERT_EQ(c.CheckBoxes().Count(), 1);
  EXPECT_EQ(c.RadioButtons().Count(), 0);
  EXPECT_EQ(sheet.DrawingObjects().Notes().Count() + sheet.DrawingObjects().Texts().Count() +
                sheet.DrawingObjects().Pictures().Count(),
            0);

  // Box can point to either kind of control because a combo box converts to a list box pointer.
  // The loop therefore runs the same checks on both through the shared interface.
  struct TList {
    TControlListBox* Box;
    const char* Name;
    const char* Dest;
    const char* Source;
  };
  for (const TList& l : {TList{&c.ListBoxes()[0], "ListBox 0", "$C$1", "$A$1:$A$4"},
                         TList{&c.ComboBoxes()[0], "ComboBox 0", "$C$2", "$A$1:$A$4"}}) {
    SCOPED_TRACE(l.Name);
    EXPECT_EQ(DrawingU8(l.Box->Name()), l.Name);
    EXPECT_TRUE(l.Box->FileAdd());
    EXPECT_EQ(DrawingU8(l.Box->DestCell()), l.Dest);
    EXPECT_EQ(DrawingU8(l.Box->SourceArea()), l.Source);
  }
  EXPECT_EQ(DrawingU8(c.Buttons()[0].Text()), "Press");
  EXPECT_EQ(DrawingU8(c.Buttons()[0].MacroName()), "");
  EXPECT_EQ(DrawingU8(c.CheckBoxes()[0].Text()), "Check me");
  EXPECT_EQ(DrawingU8(c.CheckBoxes()[0].DestCell()), "$C$4");
  // LibreOffice's own conversion of the file shows the box as "unknown".
  EXPECT_EQ(c.CheckBoxes()[0].State(), cchTristate);
  // The list box lies at C..E of the first rows as LibreOffice placed it.
  EXPECT_EQ(c.ListBoxes()[0].SpId(), sheet.EscherDrawing().Shapes(0).SpId());
  // The controls write their OBJ records themselves; their shapes still
  // tell the object type, from the object.
  std::vector<int32_t> types;
  // This goes over all six shapes, so the two without an item in a collection are also checked for
  // an object that owns its OBJ data. The pointer is asserted because the next line uses it.
  for (int32_t i = 0; i < sheet.EscherDrawing().ShapeCount(); ++i) {
    const TMSOShape& shape = sheet.EscherDrawing().Shapes(i);
    ASSERT_NE(shape.ShpInterface(), nullptr);
    EXPECT_TRUE(shape.ShpInterface()->OwnsObjData());
    types.push_back(shape.ObjType());
  }
  // The order of the shapes in the drawing is not tested here, so the types are sorted. The
  // expected list has to stay in ascending order of the constants.
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<int32_t>{kObjButton, kObjCheckBox, kObjOptionButton, kObjScrollBar, kObjListBox,
                                         kObjDropDown}));
}

TEST(DrawingObjects, NotesAndPicturesReadFromLibreOfficesFile) {
  TReadWorkbook wb;
  wb.ReadFile(DrawingFixture("notes_pictures.xls"));
  TDrawingObjects& notesSheet = wb.XLS->Sheets().GetSheet(0).DrawingObjects();
  // Col and Row count from zero, so {1, 4} is the note on B5. A null Author or Text leaves that
  // part unchecked for the entry.
  struct TNote {
    int32_t Col, Row;
    const char* Author;
    bool Shown;
    const char* Text;  // nullptr: not checked here
  };
  const TNote expected[] = {{1, 1, "Ada Tester", true, nullptr},
                            {1, 4, nullptr, false, nullptr},
                            {3, 2, "Zoë Ünal", false, "Accents and more: é ü 漢"}};
  ASSERT_EQ(notesSheet.Notes().Count(), 3);
  for (const TNote& n : expected) {
    SCOPED_TRACE(std::to_string(n.Col) + "," + std::to_string(n.Row));
    // Notes are found by their cell, so the order in which the file holds them does not matter. A
    // cell without a note gives -1, which must not reach the index below.
    const int32_t i = notesSheet.Notes().FindByColRow(n.Col, n.Row);
    ASSERT_GE(i, 0);
    TDrwNote& note = notesSheet.Notes()[i];
    if (n.Author) {
      EXPECT_EQ(DrawingU8(note.Author()), n.Author);
    }
    EXPECT_EQ(note.AlwaysVisible(), n.Shown);
    if (n.Text) {
      EXPECT_EQ(DrawingU8(note.Text()), n.Text);
    }
    // A note read from the file has at least one formatting entry. Valid indexes end at the count
    // less one, so asking for the count itself is the first index that must raise.
    EXPECT_GE(note.FormattingCount(), 1);
    EXPECT_THROW(note.GetFormatting(note.FormattingCount()), EXLSException);
  }
  // The text the fixture script gave the note on B5.
  EXPECT_EQ(DrawingU8(notesSheet.Notes()[notesSheet.Notes().FindByColRow(1, 4)].Text()), "First line\nSecond line\nThird line");
  EXPECT_EQ(notesSheet.Notes().FindByColRow(0, 0), -1);

  TSheet& pictures = wb.XLS->Sheets().GetSheet(1);
  TDrawingObjects& o = pictures.DrawingObjects();
  EXPECT_EQ(o.Notes().Count(), 1);
  ASSERT_EQ(o.Pictures().Count(), 2);
  // The group of a rectangle and an ellipse is no item of any collection.
  EXPECT_EQ(o.Basics().Count() + o.AutoShapes().Count() + o.Texts().Count(), 0);
  // Picture ids count from one while names and indexes count from zero: the first picture is
  // "Picture 0", yet the ids are 1 and 2. They are sorted because which picture comes first is not
  // the point.
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < 2; ++i) ids.push_back(o.Pictures()[i].PictureId());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(DrawingU8(o.Pictures()[0].Name()), "Picture 0");
}

// ---- Properties on the shapes -----------------------------------------------------------------

struct TBook {
  TReadWorkbook Wb;
  // Each test that makes a TBook reads the fixture afresh, so it can change the objects without
  // affecting another test. What Sheet() and Names() return belongs to Wb and ends with the book.
  explicit TBook(const char* AFixture = "controls.xls") { Wb.ReadFile(DrawingFixture(AFixture)); }
  TSheet& Sheet(int32_t AIndex = 0) { return Wb.XLS->Sheets().GetSheet(AIndex); }
  // The workbook's defined names, as the NAME records are written.
  TXc12DefinedNames& Names() { return Wb.Manager.Workbook().DefinedNames(); }
};

// Columns are stored in steps of 1/1024 of a cell and rows in steps of 1/256. The getter divides
// the stored step again, so a value between two steps reads back as the rounded one.
TEST(DrawingObjects, AnchorOffsetsAreCellFractionsClampedAndRoundedToEven) {
  TBook b;
  TDrwBasic& shape = *b.Sheet().DrawingObjects().Basics().Add();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    bool Column;
    double Value;
    uint32_t Stored;
    double Read;
  };
  // Halves go to the even step: 2.5 becomes 2, 3.5 becomes 4 and, for rows, 0.5 becomes 0. Values
  // outside 0 to 1 are clamped, as 1.5 to 1024 and 7 to 256. NaN, which no ordinary comparison
  // catches, ends at the upper limit.
  const TCase cases[] = {{true, 1.5, 1024, 1.0},           {true, -0.2, 0, 0.0},   {true, nan, 1024, 1.0},
                         {true, 2.5 / 1024, 2, 2 / 1024.}, {true, 3.5 / 1024, 4, 4 / 1024.},
                         {false, 0.5, 128, 0.5},           {false, 0.5 / 256, 0, 0.0}, {false, 7, 256, 1.0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Value) + (c.Column ? " column" : " row"));
    if (c.Column) {
      // Both ends of the anchor get the same value, so the stored checks cover the two setters.
      // The getters are split: Col1Offset is read back for columns, Row2Offset for rows.
      shape.SetCol1Offset(c.Value);
      shape.SetCol2Offset(c.Value);
      EXPECT_EQ(shape.Shape().Anchor().Col1Offset(), c.Stored);
      EXPECT_EQ(shape.Shape().Anchor().Col2Offset(), c.Stored);
      EXPECT_DOUBLE_EQ(shape.Col1Offset(), c.Read);
    } else {
      shape.SetRow1Offset(c.Value);
      shape.SetRow2Offset(c.Value);
      EXPECT_EQ(shape.Shape().Anchor().Row1Offset(), c.Stored);
      EXPECT_EQ(shape.Shape().Anchor().Row2Offset(), c.Stored);
      EXPECT_DOUBLE_EQ(shape.Row2Offset(), c.Read);
    }
  }
  // The anchor's option bit has the opposite sense of the property: 2 is set when the shape does
  // not move with its cells.
  shape.SetMoveWithCells(false);
  EXPECT_FALSE(shape.MoveWithCells());
  EXPECT_EQ(shape.Shape().Anchor().Options() & 2, 2u);
  shape.SetMoveWithCells(true);
  EXPECT_TRUE(shape.MoveWithCells());
  // The default depends on the kind of object: a picture just added does not move with the cells.
  EXPECT_FALSE(b.Sheet().DrawingObjects().Pictures().Add()->MoveWithCells());
}

// The angle is stored as a signed number with 16 fraction bits, that is, degrees times 65536. So
// 45.5 gives 0x002D8000, with 0x2D for 45 and 0x8000 for the half, and -90.25 gives -0x005A4000.
// Both limits, 180 and -180, are allowed.
TEST(DrawingObjects, RotationIsFixedPointAndBounded) {
  TBook b;
  TDrwAutoShape& shape = *b.Sheet().DrawingObjects().AutoShapes().Add();
  EXPECT_EQ(shape.Rotation(), 0);
  struct TCase {
    double Degrees;
    int32_t Stored;
  };
  for (const TCase& c : {TCase{45, 0x002D0000}, TCase{45.5, 0x002D8000}, TCase{-90.25, -0x005A4000},
                         TCase{180, 0x00B40000}, TCase{-180, -0x00B40000}}) {
    SCOPED_TRACE(c.Degrees);
    shape.SetRotation(c.Degrees);
    EXPECT_EQ(shape.Shape().OPT().FindValue(kOptRotation, 0), c.Stored);
    EXPECT_DOUBLE_EQ(shape.Rotation(), c.Degrees);
    // Rotation stays the first property: readers take them in id order.
    EXPECT_EQ(shape.Shape().OPT().GetId(0) & 0x3FFF, kOptRotation);
  }
  // NaN is in the list because it compares false with both limits and would slip through a plain
  // range test. After each refusal the angle must still be -180, the last value the loop above
  // stored.
  for (double bad : {180.01, -181.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    ExpectDrawingRaises([&] { shape.SetRotation(bad); }, "Rotation must be between -180 and 180");
    EXPECT_DOUBLE_EQ(shape.Rotation(), -180);
  }
}

TEST(DrawingObjects, ShapeTypesColoursMarginsAndTexts) {
  TBook b;
  TDrawingObjects& o = b.Sheet().DrawingObjects();
  TDrwBasic& basic = *o.Basics().Add();
  EXPECT_EQ(DrawingU8(basic.Name()), "Basic 0");
  // Each type brings its own set of properties, so the two counts of the property table must agree
  // again after every switch. The line comes last, which makes the next step a change from a shape
  // without a fill back to one that has it.
  for (TBasicShapeType t : {bstRectangle, bstEllipse, bstArrow, bstLine}) {
    SCOPED_TRACE(int(t));
    basic.SetShapeType(t);
    EXPECT_EQ(basic.ShapeType(), t);
    EXPECT_EQ(basic.Shape().OPT().ItemCount(), basic.Shape().OPT().Count());
  }
  // The fill property is back after the line, with the ellipse's default colour, before a colour
  // of the test's own is set.
  basic.SetShapeType(bstEllipse);
  EXPECT_EQ(basic.Shape().ObjType(), kObjOval);
  EXPECT_EQ(basic.FillColor(), 0x0800000D);
  basic.SetFillColor(0x000000FF);
  EXPECT_EQ(basic.FillColor(), 0x000000FF);
  basic.SetShapeType(bstLine);
  // A line has no fill property, and setting one adds none.
  basic.SetFillColor(0x00FF0000);
  // -1 is the answer for a shape that has no fill property; it is no stored colour.
  EXPECT_EQ(basic.FillColor(), -1);

  TDrwAutoShape& auto1 = *o.AutoShapes().Add();
  auto1.SetShapeType(astQuadArrowCallout);
  EXPECT_EQ(auto1.Shape().ShapeType(), 83);
  EXPECT_EQ(auto1.ShapeType(), astQuadArrowCallout);
  // A number that is not accepted leaves the type as it was, without an exception, so the shape
  // still has type 83.
  auto1.SetAutoShapeTypeInteger(188);
  EXPECT_EQ(auto1.Shape().ShapeType(), 83);
  // The integer is a position in the TAutoShapeType values, not the shape type the drawing stores:
  // 5 selects the sun, whereas 83 above is the stored type of the callout.
  auto1.SetAutoShapeTypeInteger(5);
  EXPECT_EQ(auto1.ShapeType(), astSun);

  TDrwText& text = *o.Texts().Add();
  EXPECT_EQ(DrawingU8(text.TextName()), "Text 0");
  // A text longer than 32767 characters is cut to that length; no exception is raised.
  text.SetText(std::u16string(40000, u'x'));
  EXPECT_EQ(text.Text().size(), 32767u);
  // Loaded text is 8-bit Windows text, and no more is read than fits.
  TMemoryStream latin(std::string("caf\xE9 \x80") + std::string(40000, 'y'));
  // The stream holds 40006 bytes. The first six become "café €", since 0xE9 is é and 0x80 is the
  // euro sign in Windows-1252; taken as Latin-1, 0x80 would be a control character. The cut at
  // 32767 applies here as well.
  text.LoadFromStream(latin);
  EXPECT_EQ(text.Text().substr(0, 6), u"caf\u00E9 \u20AC");
  EXPECT_EQ(text.Text().size(), 32767u);
  // A missing margin property gives -1, and that value goes through the same division by 360000 as
  // a real margin. The result is a tiny negative number and not zero.
  EXPECT_DOUBLE_EQ(text.MarginLeft(), -1 / 360000.0);
  text.SetMarginLeft(0.25);
  EXPECT_DOUBLE_EQ(text.MarginLeft(), -1 / 360000.0);  // no such property: nothing set
}

TEST(DrawingObjects, PicturesReferToTheGroupsPictures) {
  TBook b("notes_pictures.xls");
  TDrwPicture& p = *b.Sheet(1).DrawingObjects().Pictures().Add();
  // The sheet already has two pictures from the file, "Picture 0" and "Picture 1", so the next
  // name ends in 2. The new picture starts with id 0, which stands for no picture.
  EXPECT_EQ(DrawingU8(p.Name()), "Picture 2");
  EXPECT_EQ(p.PictureId(), 0);
  p.SetPictureId(2);
  EXPECT_EQ(p.PictureId(), 2);
  // The workbook has two pictures, so 0 to 2 are accepted and 3 is the first id too high. A
  // refused id must leave the earlier choice in place.
  for (int32_t bad : {-1, 3, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(p.SetPictureId(bad), EXLSException);
    EXPECT_EQ(p.PictureId(), 2);
  }
  ExpectDrawingRaises([&] { p.SetPictureName(u"nowhere.png"); }, "Can not find picture: nowhere.png");
  // Id 0 takes the reference away again, and the name is empty then, not an error.
  p.SetPictureId(0);
  EXPECT_EQ(DrawingU8(p.PictureName()), "");
}

// ---- Macros -------------------------------------------------------------------------------------

TEST(DrawingObjects, MacrosReuseOneProcedureNameThroughTheSelfReference) {
  TBook b;
  TSheet& sheet = b.Sheet();
  TControlObjects& c = sheet.ControlObjects();
  // The tests below count from here: the name the first macro adds has index namesBefore in the
  // list, and namesBefore + 1 in the formulas, where names are numbered from one.
  const int32_t namesBefore = b.Names().Count();
  c.Buttons()[0].SetMacroName(u"Module1.Run");
  TControlButton& second = *c.Buttons().Add();
  // Procedure names match without regard to case, so this adds no second name. The spelling that
  // came first stays, and the second button reads back "Module1.Run".
  second.SetMacroName(u"module1.run");
  TDrwBasic& shape = *sheet.DrawingObjects().Basics().Add();
  shape.SetMacroName(u"Module1.Run");
  ASSERT_EQ(b.Names().Count(), namesBefore + 1);
  EXPECT_TRUE(b.Names().Items(namesBefore)->VbProcedure());
  EXPECT_EQ(DrawingU8(c.Buttons()[0].MacroName()), "Module1.Run");
  EXPECT_EQ(DrawingU8(second.MacroName()), "Module1.Run");

  // Every macro refers to that name through the workbook's self reference.
  const int32_t xti = b.Wb.XLS->FormulaHandler().ExternalNames().AddSelf(0xFFFE, 1);
  // A control keeps its macro formula in the object behind its shape, while the basic shape keeps
  // it in an ftMacro sub-record of its OBJ data. The loop checks that both hold the same layout.
  const auto* button =
      dynamic_cast<const TShapeOutsideMsoBaseTextMacro*>(second.Shape().ShpInterface());
  ASSERT_NE(button, nullptr);
  for (const std::vector<uint8_t>& m : {button->MacroFormula(), MacroOf(shape.Shape())}) {
    // The formula takes 14 bytes: the token 0x39 at offset 6, the reference index in bytes 7 and
    // 8, and the name's number in bytes 9 and 10. The size is asserted first because m[6] is read
    // without a range check.
    ASSERT_EQ(m.size(), 14u);
    EXPECT_EQ(m[6], 0x39);
    EXPECT_EQ(WordAt(m, 7), xti);
    EXPECT_EQ(WordAt(m, 9), namesBefore + 1);
  }
  // The basic shape's ftMacro stands before its ftEnd.
  const TBaseRecordStorage& obj = shape.Shape().OBJ();
  EXPECT_EQ(obj.Items(obj.Count() - 1)->RecId, kFtEnd);
  EXPECT_EQ(obj.Items(obj.Count() - 2)->RecId, kFtMacro);
  // Setting a macro again replaces the ftMacro sub-record; a second one would raise the count to
  // 4.
  shape.SetMacroName(u"Module1.Run");
  EXPECT_EQ(obj.Count(), 3);

  // A defined name that is no procedure is refused and nothing is added.
  b.Names().Add(u"Area1", -1);
  // Counted after "Area1" was added, so that a name left behind by one of the refused calls would
  // show.
  const int32_t names = b.Names().Count();
  EXPECT_THROW(c.Buttons()[0].SetMacroName(u"Area1"), EXLSException);
  for (const char16_t* bad : {u"", u"_xlnm.Print_Area"}) EXPECT_THROW(c.Buttons()[0].SetMacroName(bad), EXLSException);
  EXPECT_EQ(b.Names().Count(), names);
  EXPECT_EQ(DrawingU8(c.Buttons()[0].MacroName()), "Module1.Run");

  TDrwNote& note = *sheet.DrawingObjects().Notes().Add();
  ExpectDrawingRaises([&] { note.SetMacroName(u"Module1.Run"); }, "Notes can not have macros assigned");

  // Names inserted before it shift the macros of the controls.
  sheet.NameIndexChanged(2);
  EXPECT_EQ(WordAt(button->MacroFormula(), 9), namesBefore + 3);
  EXPECT_EQ(WordAt(MacroOf(shape.Shape()), 9), namesBefore + 3);
}

// ---- Linked cells and source ranges -------------------------------------------------------------

TEST(DrawingObjects, LinkedCellsAndSourceRanges) {
  // The second sheet has no controls of its own, so the list box added here is number 0. The
  // fixture's sheets are called Notes and Pictures, which the references below rely on.
  TBook b("notes_pictures.xls");
  TControlObjects& c = b.Sheet(1).ControlObjects();
  TControlListBox& list = *c.ListBoxes().Add();
  EXPECT_EQ(DrawingU8(list.Name()), "ListBox 0");
  // New list boxes link to no cell until asked.
  EXPECT_EQ(DrawingU8(list.DestCell()), "");
  // The two getters differ when nothing is set: the linked cell reads as empty, but the source
  // area raises.
  ExpectDrawingRaises([&] { (void)list.SourceArea(); }, "No source area assigned");
  struct TRef {
    bool Area;  // source range, else linked cell
    const char* Set;
    const char* Read;  // nullptr: refused
  };
  // What is set comes back absolute, with needless quotes dropped. IV65536 is the last cell of a
  // sheet with 256 columns and 65536 rows; IW1 is one column too far and A65537 one row too far.
  // The good source ranges must come before the bad ones: the bad cases first read the old value,
  // and SourceArea raises while none is assigned.
  const TRef refs[] = {{false, "C5", "$C$5"},
                       {false, "$B$7", "$B$7"},
                       {false, "B$2", "$B$2"},
                       {false, "IV65536", "$IV$65536"},
                       {false, "ZZZ0", nullptr},
                       {false, "IW1", nullptr},
                       {false, "A65537", nullptr},
                       {false, "XFD1048576", nullptr},
                       {false, "", nullptr},
                       {false, "A1:B2", nullptr},
                       {true, "A1:A10", "$A$1:$A$10"},
                       {true, "$B$2:C3", "$B$2:$C$3"},
                       {true, "Notes!A1:A4", "Notes!$A$1:$A$4"},
                       {true, "'Pictures'!B1:B3", "Pictures!$B$1:$B$3"},
                       {true, "Nosuch!A1:A2", nullptr},
                       {true, "A1:IV70000", nullptr},
                       {true, "A1:IW2", nullptr},
                       {true, "junk", nullptr}};
  for (const TRef& t : refs) {
    SCOPED_TRACE(t.Set);
    const auto get = [&] { return DrawingU8(t.Area ? list.SourceArea() : list.DestCell()); };
    const auto set = [&] { t.Area ? list.SetSourceArea(U16(t.Set)) : list.SetDestCell(U16(t.Set)); };
    if (t.Read) {
      set();
      EXPECT_EQ(get(), t.Read);
    } else {
      // The old text is kept so that a refused reference is shown to have changed nothing, not
      // even half of the range.
      const std::string before = get();
      ExpectDrawingRaises(set, t.Area ? "Invalid area reference" : "Invalid cell reference");
      EXPECT_EQ(get(), before);
    }
  }
  // An autofilter's drop-down has no cell link.
  TControlComboBox& arrow = *c.ComboBoxes().AddAutoFilter();
  EXPECT_EQ(DrawingU8(arrow.Name()), "ComboBox Autofilter 0");
  EXPECT_THROW(arrow.SetDestCell(u"A1"), EXLSException);
}

// ---- Lifetime -----------------------------------------------------------------------------------

TEST(DrawingObjects, ClearingCollectionsTakesTheShapesAlongAndStaleHandlesRaise) {
  TBook b;
  TSheet& sheet = b.Sheet();
  TEscherDrawing& d = sheet.EscherDrawing();
  TControlObjects& c = sheet.ControlObjects();
  // Three controls join the six shapes of the fixture, which makes nine.
  c.CheckBoxes().Add();
  c.RadioButtons().Add();
  c.ComboBoxes().Add();
  // Element 0 is the button just added, because the option button read from the file is no item of
  // the collection.
  TControlRadioButton& radio = c.RadioButtons()[0];
  radio.SetState(ccsChecked);
  EXPECT_EQ(radio.State(), ccsChecked);
  EXPECT_EQ(DrawingU8(radio.Text()), "RadioButton");
  EXPECT_EQ(d.ShapeCount(), 9);
  // Clear removes seven shapes, the four items read from the file and the three added, so two of
  // the nine remain.
  c.Clear();
  // The option button and scroll bar read from the file were never items.
  EXPECT_EQ(d.ShapeCount(), 2);
  EXPECT_EQ(c.ListBoxes().Count() + c.ComboBoxes().Count() + c.Buttons().Count() + c.CheckBoxes().Count() +
                c.RadioButtons().Count(),
            0);

  TDrwText& text = *sheet.DrawingObjects().Texts().Add();
  const uint32_t spid = text.SpId();
  // The shape is deleted through the drawing, behind the collection's back. The item stays in the
  // collection without a shape, and using it must raise instead of reaching for the deleted one.
  d.DeleteShape(spid);
  EXPECT_FALSE(text.HasShape());
  EXPECT_THROW(text.SetText(u"gone"), EXLSException);
  EXPECT_THROW((void)text.Col1(), EXLSException);
  // An item that has lost its shape can still be deleted from the collection. After that the
  // collection is empty, so index 0 is out of range.
  sheet.DrawingObjects().Texts().Delete(0);
  EXPECT_EQ(sheet.DrawingObjects().Texts().Count(), 0);
  EXPECT_THROW(sheet.DrawingObjects().Texts().Delete(0), EListError);
}

TEST(DrawingObjects, AnAutofilterMakesOneNamedDropDownPerColumnAndTakesThemAway) {
  TBook b;
  TSheet& sheet = b.Sheet();
  const int32_t shapes = sheet.EscherDrawing().ShapeCount();
  TControlComboBoxes& boxes = sheet.ControlObjects().ComboBoxes();
  // The arguments are first column, first row, last column, last row: columns 0 to 2 with the
  // arrows in row 5. That makes three drop-downs beside the one from the file.
  sheet.Autofilters().Add(0, 5, 2, 9);
  ASSERT_EQ(boxes.Count(), 4);
  // Starts at 1 because box 0 is the fixture's own drop-down, so box i belongs to column i - 1.
  // The filter column and its box are tied together by the id.
  for (int32_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DrawingU8(boxes[i].Name()), "ComboBox Autofilter " + std::to_string(boxes[i].ID()));
    EXPECT_EQ(boxes[i].Col1(), i - 1);
    EXPECT_EQ(boxes[i].Row1(), 5);
    EXPECT_EQ(sheet.Autofilters()[i - 1]->Id(), boxes[i].ID());
  }
  EXPECT_EQ(sheet.EscherDrawing().ShapeCount(), shapes + 3);
  // Clearing the filters takes away just the boxes they made; the drop-down from the file keeps
  // its shape.
  sheet.Autofilters().Clear();
  EXPECT_EQ(boxes.Count(), 1);
  EXPECT_EQ(sheet.EscherDrawing().ShapeCount(), shapes);
}

// ---- Written and read back ----------------------------------------------------------------------

// Adds to the sheet "Controls" a drop-down and a list box on the colours in
// A1:A4 (the list box's range names its sheet), a note and a rotated shape.
void AddObjects(TSheet& ASheet) {
  // Rows count from zero, so row 8 is the row of the linked cell D9, and row 11 below that of D12.
  // The two controls lie apart from each other.
  TControlComboBox& drop = *ASheet.ControlObjects().ComboBoxes().Add();
  drop.SetRow1(8);
  drop.SetRow2(9);
  drop.SetSourceArea(u"A1:A4");
  drop.SetDestCell(u"D9");
  TControlListBox& list = *ASheet.ControlObjects().ListBoxes().Add();
  list.SetRow1(11);
  list.SetRow2(15);
  list.SetSourceArea(u"Controls!A1:A4");
  list.SetDestCell(u"D12");
  TDrwNote& note = *ASheet.DrawingObjects().Notes().Add();
  // Column 5 and row 6, counted from zero, put the note on F7.
  note.SetCellCol(5);
  note.SetCellRow(6);
  note.SetAuthor(u"Grace Writer");
  note.SetText(u"Added through the objects");
  TDrwAutoShape& shape = *ASheet.DrawingObjects().AutoShapes().Add();
  shape.SetRotation(45.5);
  // A quarter of a cell is stored as 256 of 1024 steps, which is the value looked for after
  // reading back.
  shape.SetCol1Offset(0.25);
}

// The fixture with the objects added, written into ADir; its path.
std::filesystem::path WrittenWithObjectsAdded(const std::filesystem::path& ADir) {
  TBook b;
  AddObjects(b.Sheet());
  // Write takes no path, so the file name must be set before it is called.
  b.Wb.XLS->SetFilename(PathToText(ADir / "added.xls"));
  b.Wb.XLS->Write();
  return ADir / "added.xls";
}

TEST(DrawingObjects, ObjectsAddedAreWrittenAndReadBack) {
  // The workbook that wrote the file is gone when this call returns, so everything checked below
  // comes from the file alone.
  const std::filesystem::path file = WrittenWithObjectsAdded(MakeTempDir("drawing-objects-added"));
  TReadWorkbook back;
  // Must come before ReadFile: the errors have to be collected while the file is read, or the
  // empty list below would prove nothing.
  back.Errors.SetSaveToList(true);
  back.ReadFile(file);
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0);
  TSheet& sheet = back.XLS->Sheets().GetSheet(0);
  TControlObjects& c = sheet.ControlObjects();
  // Items read first keep their places: index 0 is the fixture's control and index 1 the added
  // one.
  ASSERT_EQ(c.ComboBoxes().Count(), 2);
  ASSERT_EQ(c.ListBoxes().Count(), 2);
  EXPECT_EQ(DrawingU8(c.ComboBoxes()[1].DestCell()), "$D$9");
  EXPECT_EQ(DrawingU8(c.ComboBoxes()[1].SourceArea()), "$A$1:$A$4");
  EXPECT_EQ(DrawingU8(c.ListBoxes()[1].DestCell()), "$D$12");
  EXPECT_EQ(DrawingU8(c.ListBoxes()[1].SourceArea()), "Controls!$A$1:$A$4");
  // What was read stays as it was.
  EXPECT_EQ(DrawingU8(c.ListBoxes()[0].SourceArea()), "$A$1:$A$4");
  EXPECT_EQ(DrawingU8(c.Buttons()[0].Text()), "Press");
  TDrawingObjects& o = sheet.DrawingObjects();
  ASSERT_EQ(o.Notes().Count(), 1);
  EXPECT_EQ(o.Notes()[0].CellCol(), 5);
  EXPECT_EQ(o.Notes()[0].CellRow(), 6);
  EXPECT_EQ(DrawingU8(o.Notes()[0].Author()), "Grace Writer");
  EXPECT_EQ(DrawingU8(o.Notes()[0].Text()), "Added through the objects");
  // Auto shapes read from a file stay in the drawing only: find it there.
  bool rotated = false;
  // The shape is known by its stored type 183, the type an auto shape gets when none is set. The
  // flag is needed because a drawing without such a shape would otherwise pass with no check made.
  for (int32_t i = 0; i < sheet.EscherDrawing().ShapeCount(); ++i) {
    const TMSOShape& s = sheet.EscherDrawing().Shapes(i);
    if (s.ShapeType() == 183) {
      rotated = true;
      EXPECT_EQ(s.OPT().FindValue(kOptRotation, 0) / 65536.0, 45.5);
      EXPECT_EQ(s.ClientAnchor()->Col1Offset(), 256u);
    }
  }
  EXPECT_TRUE(rotated);
}

TEST(DrawingObjects, LibreOfficeShowsTheAddedDropDownListBoxAndRotatedShape) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("drawing-objects-lo");
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({WrittenWithObjectsAdded(dir).string()}, "ods", dir, 300));
  // One line per list control: element, drop-down flag, linked cell, range.
  std::vector<std::string> lines;
  for (const char* kind : {"form:listbox", "form:combobox"}) {
    const TCommandResult r = RunOracle("ods_elements.py", {(dir / "added.ods").string(), kind, "form:dropdown",
                                                           "form:linked-cell", "form:source-cell-range"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    for (const std::string& line : SplitLines(r.Output)) lines.push_back(line);
  }
  // Empty lines are dropped and the rest sorted, so the order of the controls in the document does
  // not matter.
  lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
  std::sort(lines.begin(), lines.end());
  // LibreOffice imports a drop-down as a list box that drops down.
  const std::vector<std::string> expected = {
      "listbox - Controls.C1 Controls.A1:Controls.A4",
      "listbox - Controls.D12 Controls.A1:Controls.A4",
      "listbox true Controls.C2 Controls.A1:Controls.A4",
      "listbox true Controls.D9 Controls.A1:Controls.A4",
  };
  // The lines with C1 and C2 are the fixture's own controls, those with D12 and D9 the added ones.
  // A range set without a sheet name comes out on the control's own sheet, like the one that names
  // it.
  EXPECT_EQ(lines, expected);

  // The sun turned by 45.5 degrees (clockwise: a negative angle in radians
  // for the document's counter-clockwise rotation).
  const TCommandResult shapes =
      RunOracle("ods_elements.py", {(dir / "added.ods").string(), "draw:custom-shape", "draw:transform"});
  ASSERT_EQ(shapes.ExitCode, 0) << shapes.Output;
  const size_t at = shapes.Output.find("rotate (");
  ASSERT_NE(at, std::string::npos) << shapes.Output;
  // "rotate (" has eight characters, so the number starts at at + 8. An angle of 45.5 degrees is
  // about 0.794 radians and appears as -0.794; the sign is turned and the value converted back.
  // The tolerance allows for the digits the document leaves off.
  EXPECT_NEAR(-std::strtod(shapes.Output.c_str() + at + 8, nullptr) * 180 / std::numbers::pi, 45.5, 0.01)
      << shapes.Output;
}


TEST(DrawingObjects, AnAutofilterArrowIsWrittenAndReadBackAsTheAutofiltersDropDown) {
  const std::filesystem::path dir = MakeTempDir("drawing-objects-filter");
  {
    // The inner block ends the writing workbook before the file is opened again.
    TBook b;
    // One column, 0 to 0, gives one arrow beside the fixture's drop-down, hence two boxes.
    b.Sheet().Autofilters().Add(0, 0, 0, 3);
    ASSERT_EQ(b.Sheet().ControlObjects().ComboBoxes().Count(), 2);
    b.Wb.XLS->SetFilename(PathToText(dir / "filtered.xls"));
    b.Wb.XLS->Write();
  }
  TReadWorkbook back;
  back.ReadFile(dir / "filtered.xls");
  TControlComboBoxes& boxes = back.XLS->Sheets().GetSheet(0).ControlObjects().ComboBoxes();
  ASSERT_EQ(boxes.Count(), 2);
  // The name shows that the arrow was recognised as an autofilter's drop-down on reading; an
  // ordinary one would be named like "ComboBox 0".
  EXPECT_EQ(DrawingU8(boxes[1].Name()), "ComboBox Autofilter 1");
  EXPECT_EQ(boxes[1].Col1(), 0);
  EXPECT_EQ(boxes[1].Row1(), 0);
  EXPECT_EQ(DrawingU8(boxes[1].DestCell()), "");
}


TEST(DrawingObjects, AMacroAssignedIsWrittenWithItsProcedureNameAndReadBack) {
  const std::filesystem::path dir = MakeTempDir("drawing-objects-macro");
  {
    TBook b;
    // Two controls of different kinds share one procedure, so a single NAME record must serve
    // both. The count of one after reading shows this, and that the fixture has no names of its
    // own.
    b.Sheet().ControlObjects().Buttons()[0].SetMacroName(u"Module1.Run");
    b.Sheet().ControlObjects().CheckBoxes()[0].SetMacroName(u"Module1.Run");
    b.Wb.XLS->SetFilename(PathToText(dir / "macro.xls"));
    b.Wb.XLS->Write();
  }
  TReadWorkbook back;
  back.ReadFile(dir / "macro.xls");
  const TXc12DefinedNames& names = back.Manager.Workbook().DefinedNames();
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(DrawingU8(names.Items(0)->Name()), "Module1.Run");
  // The procedure mark has to survive the file, since SetMacroName refuses a defined name without
  // it.
  EXPECT_TRUE(names.Items(0)->VbProcedure());
  TControlObjects& c = back.XLS->Sheets().GetSheet(0).ControlObjects();
  EXPECT_EQ(DrawingU8(c.Buttons()[0].MacroName()), "Module1.Run");
  EXPECT_EQ(DrawingU8(c.CheckBoxes()[0].MacroName()), "Module1.Run");
}

}  // namespace
}  // namespace xls::test
