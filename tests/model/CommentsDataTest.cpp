/*
 * Exercises cell comments and their list: default note shapes, positions, anchors, authors, font
 * runs and copies between workbooks. A comment remembers the first column and row it was given,
 * and UpdateVML shifts the anchor of its kept shape by the distance from there to the current
 * cell. Font runs count uses of fonts held by a style sheet, and a font leaves the sheet with its
 * last use, so the tests watch both the use counts and the number of fonts. A list points to its
 * style sheet, which therefore has to be created first and freed last.
 */
#include "workbook/model/Xc12DataComments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

// The value is returned as a string of its own, so it stays valid after the node is freed. The
// workbook copy test depends on that for the source shape's id.
std::u16string Attr(const TXpgDOMNode* ANode, std::u16string_view AName) {
  return ANode->Attributes().FindValue(AName);
}

// A comment of the list at a cell, as a reader places it.
TXc12Comment* NoteAt(TXc12Comments& AList, int32_t ACol, int32_t ARow) {
  TXc12Comment* note = AList.Add();
  // These first calls also fix the original position, so a later SetCol or SetRow on the same
  // comment counts as a move.
  note->SetCol(ACol);
  note->SetRow(ARow);
  return note;
}

// Adding a font counts no use of it. The count starts at 0 and grows when runs are assigned or
// UseFont is called.
TXc12Font* AddFont(TXc12DataStyleSheet& AStyles, const char16_t* AName, double ASize) {
  TXc12Font* font = AStyles.Fonts().Add();
  font->SetName(AName);
  font->SetSize(ASize);
  return font;
}

TEST(CommentsData, DefaultNoteShapesAreNumberedFromOne) {
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  TXc12Comment* first = notes.Add();
  TXc12Comment* second = notes.Add();
  // The number is taken when the default shape is made, not when the comment is added. That is why
  // a second SetDefault on the first comment moves on to 3.
  first->SetDefault();
  second->SetDefault();
  ASSERT_NE(first->VML(), nullptr);
  EXPECT_EQ(Attr(first->VML(), u"id"), u"vodka_1");
  EXPECT_EQ(Attr(second->VML(), u"id"), u"vodka_2");
  first->SetDefault();
  EXPECT_EQ(Attr(first->VML(), u"id"), u"vodka_3") << "the counter is never reset";

  // The whole shape, as the VML part writes it.
  TXpgSimpleDOM dom;
  // The shape is copied into a node below an empty document's root, because the text can only be
  // saved from a whole document.
  dom.Root()->Insert(std::make_unique<TXpgDOMNode>(nullptr))->Assign(*second->VML());
  const std::u16string text = dom.SaveToString();
  const std::u16string expected =
      u"<v:shape id=\"vodka_2\" type=\"#_x0000_t202\" "
      u"style=\"position:absolute;width:120pt;height:59.25pt;visibility:hidden\" fillcolor=\"#ffffe1\" "
      u"o:insetmode=\"auto\">";
  // The expected text ends with the opening tag, so this covers the attributes and their order;
  // the children are checked one by one below.
  EXPECT_NE(text.find(expected), std::u16string::npos) << U8(text);
  // The length is given because the text holds a zero character after the #, which would otherwise
  // end it. The 6 units are #, the zero, t, 2, 0 and 2; in the saved text the zero appears as
  // _x0000_.
  EXPECT_EQ(Attr(second->VML(), u"type"), std::u16string_view(u"#\0t202", 6)) << "held unescaped";
  const TXpgDOMNode* shape = second->VML();
  ASSERT_EQ(shape->Count(), 5);
  const char16_t* childNames[] = {u"v:fill", u"v:shadow", u"v:path", u"v:textbox", u"x:ClientData"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(shape->Items(i)->QName(), childNames[i]);
  EXPECT_EQ(Attr(shape->Items(0), u"color2"), u"#ffffe1");
  EXPECT_EQ(shape->Items(1)->Attributes().AsText(), u"on=\"t\" color=\"black\" obscured=\"t\" ");
  EXPECT_EQ(Attr(shape->Items(2), u"o:connecttype"), u"none");
  EXPECT_EQ(Attr(shape->Items(3)->Items(0), u"style"), u"text-align:left");
  const TXpgDOMNode* data = shape->Items(4);
  EXPECT_EQ(Attr(data, u"ObjectType"), u"Note");
  EXPECT_EQ(data->GetContent(u"x:AutoFill"), u"False");
  // This comment was never placed at a cell, and its shape still states row 1 and column 1.
  EXPECT_EQ(data->GetContent(u"x:Row"), u"1");
  EXPECT_EQ(data->GetContent(u"x:Column"), u"1");
  EXPECT_NE(data->Find(u"x:MoveWithCells"), nullptr);
  EXPECT_NE(data->Find(u"x:SizeWithCells"), nullptr);

  // Every list numbers its own shapes: the ids must differ within one VML part.
  TXc12Comments other(&styles);
  other.Add()->SetDefault();
  EXPECT_EQ(Attr(other[0]->VML(), u"id"), u"vodka_1");
}

TEST(CommentsData, FirstPositionIsRememberedOnce) {
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  TXc12Comment* note = notes.Add();
  // An original position of -1 means none has been set yet; the first SetCol or SetRow replaces
  // it, and later calls leave it alone.
  EXPECT_EQ(note->OrigCol(), -1);
  EXPECT_EQ(note->OrigRow(), -1);
  EXPECT_EQ(note->Color(), 0xFFFFE1u);
  note->SetCol(2);
  note->SetRow(4);
  note->SetCol(7);
  note->SetRow(9);
  EXPECT_EQ(note->OrigCol(), 2);
  EXPECT_EQ(note->OrigRow(), 4);
  // The reference is a one-cell area at the current position, and Find goes by that position too,
  // not by the remembered one.
  EXPECT_EQ(note->Ref(), MakeCellArea(7, 9, 7, 9));
  EXPECT_EQ(notes.Find(7, 9), note);
  EXPECT_EQ(notes.Find(2, 4), nullptr);
}

// A kept note shape with an anchor, as read from a file.
std::unique_ptr<TXpgDOMNode> KeptShape(const std::u16string& AAnchor) {
  // The node has no parent, so the caller owns it until SetVML takes it over. Row 4 and column 2
  // agree with the cell at which the tests place the comment.
  auto shape = std::make_unique<TXpgDOMNode>(nullptr);
  shape->SetQName(u"v:shape");
  TXpgDOMNode* data = shape->AddChild(u"x:ClientData");
  data->AddChild(u"x:Anchor", AAnchor);
  data->AddChild(u"x:Row", u"4");
  data->AddChild(u"x:Column", u"2");
  return shape;
}

TEST(CommentsData, UpdateVMLMovesTheAnchorWithTheComment) {
  // Of the eight anchor values, those at 0 and 4 are columns and those at 2 and 6 are rows; the
  // other four are offsets and stay as they are. With 2,15,3,10,4,15,7,4, the columns 2 and 4
  // become 4 and 6, and the rows 3 and 7 become 6 and 10. A rewritten anchor has plain commas,
  // whatever separated the values before.
  struct TCase {
    const char* What;
    std::u16string Anchor;
    // In the case with large values, 99999999999 counts as 0 and becomes 2, while 2147483647 is
    // still read and becomes 2147483650. The sum therefore needs more than 32 bits.
    std::u16string Expected;
  };
  // Read at C5 (column 2, row 4), moved to E8: 2 columns and 3 rows on.
  const TCase cases[] = {
      {"blanks after commas", u"2, 15, 3, 10, 4, 15, 7, 4", u"4,15,6,10,6,15,10,4"},
      {"line breaks around", u"\n    2, 15, 3, 10, 4, 15, 7, 4\n   ", u"4,15,6,10,6,15,10,4"},
      {"plain commas", u"2,15,3,10,4,15,7,4", u"4,15,6,10,6,15,10,4"},
      {"blanks only", u"2 15 3 10\t4 15 7 4", u"4,15,6,10,6,15,10,4"},
      {"a value that is no number counts 0", u"x, 15, 3, 10, 4, 15, 7, 4", u"2,15,6,10,6,15,10,4"},
      {"seven values stay", u"2, 15, 3, 10, 4, 15, 7", u"2, 15, 3, 10, 4, 15, 7"},
      {"nine values stay", u"2, 15, 3, 10, 4, 15, 7, 4, 1", u"2, 15, 3, 10, 4, 15, 7, 4, 1"},
      {"an empty anchor stays", u"", u""},
      {"values beyond 32 bits count 0", u"99999999999, 1, 2147483647, 1, 4, 1, 7, 1", u"2,1,2147483650,1,6,1,10,1"},
  };
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  for (const TCase& c : cases) {
    TXc12Comment* note = NoteAt(notes, 2, 4);
    note->SetVML(KeptShape(c.Anchor));
    note->SetCol(4);
    note->SetRow(7);
    note->UpdateVML();
    const TXpgDOMNode* data = note->VML()->Find(u"x:ClientData");
    EXPECT_EQ(data->GetContent(u"x:Anchor"), c.Expected) << c.What;
    // Column and row are brought up to date even in the cases where the anchor doesn't have eight
    // values and keeps its text.
    EXPECT_EQ(data->GetContent(u"x:Column"), u"4") << c.What;
    EXPECT_EQ(data->GetContent(u"x:Row"), u"7") << c.What;
  }
}

TEST(CommentsData, UpdateVMLLeavesWhatItDoesNotFind) {
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  TXc12Comment* none = NoteAt(notes, 1, 1);
  none->UpdateVML();  // no shape: nothing happens
  EXPECT_EQ(none->VML(), nullptr);

  TXc12Comment* bare = NoteAt(notes, 1, 1);
  auto shape = std::make_unique<TXpgDOMNode>(nullptr);
  shape->SetQName(u"v:shape");
  // The shape has a child but no client data. UpdateVML has nowhere to write and must not add the
  // missing element, so the count stays at 1.
  shape->AddChild(u"v:fill");
  bare->SetVML(std::move(shape));
  bare->SetCol(5);
  bare->UpdateVML();
  EXPECT_EQ(bare->VML()->Count(), 1);

  // Not moved: the anchor keeps its form.
  TXc12Comment* still = NoteAt(notes, 2, 4);
  still->SetVML(KeptShape(u"2, 15, 3, 10, 4, 15, 7, 4"));
  still->UpdateVML();
  EXPECT_EQ(still->VML()->Find(u"x:ClientData")->GetContent(u"x:Anchor"), u"2, 15, 3, 10, 4, 15, 7, 4");
}

TEST(CommentsData, AuthorsMatchIgnoringAsciiCase) {
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  TXc12Author* admin = notes.Authors().Add(u"admin");
  notes.Authors().Add(u"\u00E9lise");
  EXPECT_EQ(notes.Authors().Find(u"ADMIN"), admin);
  EXPECT_EQ(notes.Authors().Find(u"\u00C9LISE"), nullptr) << "only ASCII letters fold";
  EXPECT_EQ(notes.Authors().Find(u"nobody"), nullptr);
  // Copy gives back the same object, so an author is shared and not duplicated.
  EXPECT_EQ(admin->Copy(), admin);
  TXc12Author other;
  other.SetName(u"ADMIN");
  EXPECT_TRUE(admin->Equal(other));
  // Names that compare equal must hash alike, or a lookup by hash would miss an author that
  // differs only in case.
  EXPECT_EQ(admin->Hash(), other.Hash());
  EXPECT_EQ(notes.Authors().Count(), 2) << "the author list has no default items";
}

TEST(CommentsData, RunsHoldOneUseOfTheirFonts) {
  TXc12DataStyleSheet styles;
  // Taken before the font is added, so a return to this number shows that the font has left the
  // sheet.
  const int32_t fonts = styles.Fonts().Count();
  TXc12Font* bold = AddFont(styles, u"Tahoma", 9);
  {
    TXc12Comments notes(&styles);
    TXc12Comment* note = notes.Add();
    // Two runs with the same font count as two uses.
    note->AssignFontRuns({{0, bold}, {4, bold}});
    EXPECT_EQ(bold->RefCount(), 2);
    EXPECT_EQ(note->Count(), 2);
    EXPECT_EQ(note->Items(1).Index, 4);
    EXPECT_THROW(note->Items(2), EListError);
    // Releasing the old runs before taking the new ones would bring the count to 0 and remove the
    // font while it is still needed.
    note->AssignFontRuns(note->FontRuns());  // its own runs: counts stay
    EXPECT_EQ(bold->RefCount(), 2);
    note->PhoneticRuns().push_back({0, 1, u"k"});
    // Clears the phonetic runs as well and gives up both uses of the font. The pointer in bold is
    // dead from here on, which is why a new font is made below.
    note->ClearFontRuns();
    EXPECT_EQ(note->Count(), 0);
    EXPECT_TRUE(note->PhoneticRuns().empty());
    EXPECT_EQ(styles.Fonts().Count(), fonts) << "the unused font was removed";

    bold = AddFont(styles, u"Tahoma", 9);
    TXc12FontRun& run = note->AddFontRun();
    run.Index = 0;
    run.Font = bold;
    // A run filled in by hand doesn't count its font. The use is added here so that it balances
    // the one given up when the comment is deleted.
    styles.XFEditor().UseFont(bold);
    notes.Delete(0);
    EXPECT_EQ(styles.Fonts().Count(), fonts) << "freeing the comment released the run's font";
  }
}

TEST(CommentsData, AssignTakesFontsAuthorsAndShapeIntoItsOwnWorkbook) {
  // Source list and style sheet live on the heap so that they can be freed before the copy is
  // checked.
  auto sourceStyles = std::make_unique<TXc12DataStyleSheet>();
  auto source = std::make_unique<TXc12Comments>(sourceStyles.get());
  TXc12Font* red = AddFont(*sourceStyles, u"Arial", 12);
  red->SetColor(RGBToXc12Color(0xFF0000));
  TXc12Font* plain = AddFont(*sourceStyles, u"Verdana", 8);
  TXc12Comment* note = NoteAt(*source, 2, 4);
  // A second column makes the current one 3 and leaves the original at 2, so the copy has to carry
  // both.
  note->SetCol(3);
  note->SetText(u"Hello world");
  note->AssignFontRuns({{0, red}, {6, plain}});
  note->PhoneticRuns().push_back({1, 2, u"ph"});
  note->SetAuthor(source->Authors().Add(u"Ann"));
  note->SetGUID(u"{G}");
  note->SetDefault();
  note->SetAuthorId(3);
  note->SetCol1(1);
  note->SetRow2Offs(9);
  note->SetColor(0x123456);

  TXc12DataStyleSheet targetStyles;
  TXc12Font* ownPlain = AddFont(targetStyles, u"Verdana", 8);
  targetStyles.XFEditor().UseFont(ownPlain);  // a use elsewhere keeps it in the list
  const int32_t targetFonts = targetStyles.Fonts().Count();
  TXc12Comments target(&targetStyles);
  // Bob takes index 0, so the copied author must be appended at index 1 and can't match by
  // position alone.
  target.Authors().Add(u"Bob");
  target.Assign(*source);
  ASSERT_EQ(target.Count(), 1);
  ASSERT_EQ(target.Authors().Count(), 2);
  TXc12Comment* copy = target[0];
  // The source workbook goes away; the copy must not depend on it.
  const TXpgDOMNode* sourceShape = note->VML();
  const std::u16string sourceId = Attr(sourceShape, u"id");
  // The list goes first, because its comments still give up their fonts in the style sheet while
  // they are being freed.
  source.reset();
  sourceStyles.reset();

  EXPECT_EQ(copy->Col(), 3);
  EXPECT_EQ(copy->OrigCol(), 2);
  EXPECT_EQ(copy->OrigRow(), 4);
  EXPECT_EQ(copy->Text(), u"Hello world");
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Items(0).Index, 0);
  EXPECT_EQ(copy->Items(1).Index, 6);
  // An equal font of the target is taken; a missing one is added there.
  EXPECT_EQ(copy->Items(1).Font, ownPlain);
  // One use comes from the call above and one from the copied run.
  EXPECT_EQ(ownPlain->RefCount(), 2);
  TXc12Font* newRed = copy->Items(0).Font;
  EXPECT_EQ(newRed->Owner(), &targetStyles.Fonts());
  EXPECT_EQ(newRed->Name(), u"Arial");
  EXPECT_EQ(newRed->Size(), 12);
  EXPECT_TRUE(Xc12ColorIsRGBValue(newRed->Color(), 0xFF0000));
  EXPECT_EQ(newRed->RefCount(), 1);
  // Only the Arial font was missing in the target; Verdana was found there and not added again.
  EXPECT_EQ(targetStyles.Fonts().Count(), targetFonts + 1);
  ASSERT_EQ(copy->PhoneticRuns().size(), 1u);
  EXPECT_EQ(copy->PhoneticRuns()[0].Text, u"ph");
  ASSERT_NE(copy->Author(), nullptr);
  EXPECT_EQ(copy->Author(), target.Authors()[1]);
  EXPECT_EQ(copy->Author()->Name(), u"Ann");
  EXPECT_EQ(copy->GUID(), u"{G}");
  ASSERT_NE(copy->VML(), nullptr);
  EXPECT_EQ(Attr(copy->VML(), u"id"), sourceId);
  EXPECT_EQ(copy->AuthorId(), 3);
  EXPECT_EQ(copy->Col1(), 1);
  EXPECT_EQ(copy->Row2Offs(), 9);
  EXPECT_EQ(copy->Color(), 0x123456u);

  target.Delete(0);
  EXPECT_EQ(targetStyles.Fonts().Count(), targetFonts) << "the added font is released with the copy";
  EXPECT_EQ(ownPlain->RefCount(), 1);
}

TEST(CommentsData, AssignWithinOneListSharesTheAuthor) {
  TXc12DataStyleSheet styles;
  TXc12Comments notes(&styles);
  TXc12Comment* note = notes.Add();
  note->SetAuthor(notes.Authors().Add(u"Ann"));
  TXc12Comment* copy = notes.Add();
  // Source and copy belong to the same list, so the existing author is used and none is added.
  copy->Assign(*note);
  EXPECT_EQ(copy->Author(), note->Author());
  EXPECT_EQ(notes.Authors().Count(), 1);

  // Setting a temporary author number clears the pointer to the author.
  note->SetTempAuthorId(5);
  EXPECT_EQ(note->Author(), nullptr);
  EXPECT_EQ(note->TempAuthorId(), 5);
  // Clear frees the comments and empties the author list too, so note and copy must not be used
  // after it.
  notes.Clear();
  EXPECT_EQ(notes.Count(), 0);
  EXPECT_EQ(notes.Authors().Count(), 0);
}

}  // namespace
}  // namespace xls
