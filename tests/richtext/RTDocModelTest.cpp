// The rich-text document model: property sets with their masters and
// defaults, copying sets, borders and border lists, the document structure,
// styles, resolved fonts and paragraphs, and the integer list.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Exception.h"
#include "workbook/richtext/RTDocBorders.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocFormatData.h"
#include "workbook/richtext/RTDocProps.h"

namespace xls {
namespace {

// Returns the message of the EXLSException that ACall raises, or an empty string if it raises
// nothing, so a missing error shows up as a failed comparison. Exceptions of other types pass
// through and fail the test.
std::string RTDocModelErrorOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const EXLSException& e) {
    return e.what();
  }
  return "";
}

// ---- Property sets ----

TEST(RTDocPropsTest, AccessOfAnotherKindIsInvalid) {
  // Six entries, one of each kind, under the ids 1 to 6. GetItems takes a position while the Add
  // and Find methods take an id, so id 1 is item 0, and so on in the order of adding.
  TRTDocProps props;
  props.AddBoolean(1, true);
  props.AddInteger(2, 7);
  props.AddFloat(3, 1.5);
  props.AddString(4, u"x");
  TRTDocDocPropBorder style;  // any object will do as a referenced one
  props.AddObject(5, &style);
  props.AddOwnedObject(6, std::make_unique<TRTDocDocPropBorder>());
  // Each call asks for a kind other than the stored one. Nothing is converted, not even an integer
  // to a float: reading, adding and finding all raise the same error.
  struct {
    const char* What;
    std::function<void()> Call;
  } cases[] = {
      {"boolean read as integer", [&] { props.GetItems(0)->AsInteger(); }},
      {"integer read as float", [&] { props.GetItems(1)->AsFloat(); }},
      {"float read as string", [&] { props.GetItems(2)->AsString(); }},
      {"string read as boolean", [&] { props.GetItems(3)->AsBoolean(); }},
      {"object read as owned object", [&] { props.GetItems(4)->AsOwnedObject(); }},
      {"owned object read as object", [&] { props.GetItems(5)->AsObject(); }},
      {"add integer to a boolean id", [&] { props.AddInteger(1, 3); }},
      {"add string to a float id", [&] { props.AddString(3, u"y"); }},
      {"add owned object to an object id", [&] { props.AddOwnedObject(5, nullptr); }},
      {"find float of an integer id", [&] {
         // Left unset on purpose, as the call has to raise before there is a value to read. An id
         // of the wrong kind is an error here, not a "not found".
         double v;
         props.FindFloat(2, v);
       }},
      {"find object of a string id", [&] {
         TRTDocObject* o;
         props.FindObject(4, o);
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(RTDocModelErrorOf(c.Call), "Invalid RTDoc Prop") << c.What;
  // The failed additions changed nothing.
  EXPECT_EQ(props.Count(), 6);
  // Items 0 and 2 were the targets of failed additions and must still hold their first values.
  EXPECT_TRUE(props.GetItems(0)->AsBoolean());
  EXPECT_EQ(props.GetItems(2)->AsFloat(), 1.5);
  // Adding an existing id of the same kind sets the value in place.
  EXPECT_EQ(props.AddInteger(2, 9), props.GetItems(1));
  EXPECT_EQ(props.GetItems(1)->AsInteger(), 9);
  // 6 is one past the last position.
  EXPECT_THROW(props.GetItems(6), EListError);
}

TEST(RTDocPropsTest, GettersFallBackToTheMasterOneLevelThenToTheDefaults) {
  TRTDocLogDocEditor doc;
  // AddCHPX gives the run an empty property set linked to the document's master, so all values
  // read below come from behind the set.
  TRTDocCHP* chp = doc.Paras()->AppendPara()->Runs()->Add(u"a")->AddCHPX();
  EXPECT_EQ(chp->Master(), doc.MasterCHP());
  EXPECT_EQ(chp->FontName(), u"Arial");
  EXPECT_EQ(chp->Size(), 10);
  EXPECT_EQ(chp->FillColor(), 0xFFFFFFu);
  EXPECT_EQ(chp->Color(), 0u);
  EXPECT_EQ(chp->UnderlineColor(), 0u);
  EXPECT_EQ(chp->Underline(), axcuNone);
  EXPECT_FALSE(chp->Bold() || chp->Italic() || chp->StrikeTrough());
  EXPECT_EQ(chp->Style(), nullptr);

  // The master is changed after chp was made and chp sees it at once, because the getter asks the
  // master at each call. A value of the set's own still wins, as with Calibri below.
  doc.MasterCHP()->SetFontName(u"Courier");
  doc.MasterCHP()->SetBold(true);
  TRTDocCHP* other = doc.Paras()->AppendPara()->Runs()->Add(u"b")->AddCHPX();
  other->SetFontName(u"Calibri");
  EXPECT_EQ(chp->FontName(), u"Courier");
  EXPECT_TRUE(chp->Bold());
  EXPECT_EQ(other->FontName(), u"Calibri");
  EXPECT_EQ(chp->Count(), 0) << "the lookup does not copy into the set";

  // One level only: the master's master is not consulted.
  TRTDocCHP top;
  top.SetSize(30);
  TRTDocCHP middle(&top);
  TRTDocCHP bottom(&middle);
  EXPECT_EQ(middle.Size(), 30);
  // bottom asks middle, which holds no size of its own, and then takes the default of 10. The 30
  // in top is out of reach, although middle itself sees it.
  EXPECT_EQ(bottom.Size(), 10);
  // This lookup takes its default from the caller, so it gives neither Arial nor an empty name
  // when no set holds the id.
  EXPECT_EQ(bottom.FindStringDef(TRTDocCHP::kIdFontName, u"dflt"), u"dflt");

  TRTDocPAP pap(doc.MasterPAP());
  EXPECT_EQ(pap.Alignment(), axptaLeft);
  EXPECT_EQ(pap.Color(), 0xFFFFFFu);
  EXPECT_EQ(pap.LineSpacing(), 1);
  EXPECT_EQ(pap.IndentLeft() + pap.IndentRight() + pap.IndentFirstLine() + pap.IndentHanging() +
                pap.SpaceBefore() + pap.SpaceAfter(),
            0);
  // The default cell margins differ by direction: 5.6 at the left and right, 0 at the top and
  // bottom.
  TRTDocTAP tap(doc.MasterTAP());
  EXPECT_EQ(tap.CellMargLeft(), 5.6);
  EXPECT_EQ(tap.CellMargRight(), 5.6);
  EXPECT_EQ(tap.CellMargTop(), 0);
  EXPECT_EQ(tap.CellMargBottom(), 0);
  // A border getter gives null when neither the set nor its master has one, so callers have to
  // check before use.
  EXPECT_EQ(tap.BorderInsideVert(), nullptr);
}

TEST(RTDocPropsTest, SettersStoreUnderTheirIds) {
  TRTDocCHP chp;
  chp.SetSubSuperscript(axcssSuperscript);
  EXPECT_EQ(chp.SubSuperscript(), axcssSuperscript);
  EXPECT_EQ(chp.FillColor(), 0xFFFFFFu) << "sub/superscript is not the fill colour";
  chp.SetColor(0xFF0000);
  chp.SetUnderline(axcuDouble);
  chp.SetSize(14);
  // Ids and kinds in the order the setters ran: sub/superscript, colour, underline, size. Colours
  // and enumerations are stored as integers and the size as a float. Code that reads entries by id
  // depends on both numbers and kinds.
  struct {
    int32_t Id;
    TRTDocPropType Kind;
  } expected[] = {{16, aptInteger}, {12, aptInteger}, {14, aptInteger}, {19, aptFloat}};
  // The FillColor read above added no entry, or there would be five.
  ASSERT_EQ(chp.Count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(chp.GetItems(i)->Id(), expected[i].Id);
    EXPECT_EQ(chp.GetItems(i)->Type_(), expected[i].Kind);
  }
  // Colours keep all 32 bits (the "no colour" value included).
  chp.SetUnderlineColor(kRTDocNoColor);
  EXPECT_EQ(chp.UnderlineColor(), kRTDocNoColor);

  TRTDocLogDocEditor doc;
  TRTDocCharStyle* style = doc.Styles()->AddChar(u"Emphasis");
  chp.SetStyle(style);
  EXPECT_EQ(chp.Style(), style);
  // A style is stored as a plain reference. It belongs to the document's style list, and the
  // property set must not delete it.
  EXPECT_EQ(chp.GetItems(chp.Find(20))->Type_(), aptObject);
  // Setting a null style removes the entry instead of storing a null, so the getter can fall back
  // to the master again.
  chp.SetStyle(nullptr);
  EXPECT_EQ(chp.Find(20), -1);

  TRTDocPAP pap;
  pap.SetStyle(doc.Styles()->AddPara(u"Heading"));
  EXPECT_NE(pap.Find(13), -1);
  pap.SetStyle(nullptr);
  EXPECT_EQ(pap.Find(13), -1);
  pap.Remove(99);  // an absent id is no error
}

TEST(RTDocPropsTest, AddedBordersAreOwnedAndReused) {
  TRTDocCHP master;
  TRTDocCHP chp(&master);
  // Sits in the master, where other sets can see it. If AddBorder on chp returned this one,
  // changing it would change the look of each set that shares the master.
  TRTDocDocPropBorder* masterBorder = master.AddBorder();
  EXPECT_EQ(chp.Border(), masterBorder) << "the getter falls back to the master";
  TRTDocDocPropBorder* b = chp.AddBorder();
  EXPECT_NE(b, masterBorder) << "adding never hands out the master's shared border";
  EXPECT_EQ(b->Style(), stbSingle);
  // A second call finds the set's own border and returns it, so pointers from the first call stay
  // good.
  EXPECT_EQ(chp.AddBorder(), b);
  // Unlike the style, the border is owned by the set and goes away with it.
  EXPECT_EQ(chp.GetItems(chp.Find(21))->Type_(), aptOwnedObject);

  TRTDocPAP pap;
  TRTDocDocPropBorder* sides[] = {pap.AddBorderLeft(), pap.AddBorderTop(), pap.AddBorderRight(),
                                  pap.AddBorderBottom()};
  for (auto* s : sides) EXPECT_EQ(s->Style(), stbSingle);
  EXPECT_EQ(pap.BorderTop(), sides[1]);
  // Items keep the order of adding, so the fourth side added, the bottom one, is item 3 and
  // carries id 17.
  EXPECT_EQ(pap.GetItems(3)->Id(), 17);

  TRTDocTAP tap;
  // Table borders start as stbNil, while those of characters and paragraphs start as stbSingle.
  // SetDefaultBorders is what makes the table's outer sides visible.
  EXPECT_EQ(tap.AddBorderLeft()->Style(), stbNil);
  tap.SetDefaultBorders();
  for (auto* s : {tap.BorderLeft(), tap.BorderTop(), tap.BorderRight(), tap.BorderBottom()}) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Style(), stbSingle);
    EXPECT_EQ(s->Width(), 0.5);
    EXPECT_EQ(s->Color(), 0u);
    EXPECT_EQ(s->Space(), 0);
  }
  // The left border from before was reused, not added twice, and the inside borders were left out:
  // four entries, one per outer side.
  EXPECT_EQ(tap.Count(), 4);
}

TEST(RTDocPropsTest, AssignCopiesScalarsDuplicatesBordersAndSharesStyles) {
  TRTDocLogDocEditor doc;
  TRTDocCharStyle* style = doc.Styles()->AddChar(u"Strong");
  TRTDocCHP source(doc.MasterCHP());
  source.SetBold(true);
  source.SetSize(13.5);
  source.SetFontName(u"Courier New");
  source.SetColor(0x0000FF);
  source.SetStyle(style);
  // The arguments are colour, style, space and width, so this border is 2 wide with a space of 1.
  source.AddBorder()->SetVals(0xFF00, stbDouble, 1, 2);

  TRTDocCHP target;
  // Must be gone after Assign, which replaces the contents of the set and does not merge the two.
  target.SetItalic(true);  // emptied first
  target.Assign(source);
  EXPECT_EQ(target.Master(), nullptr) << "the master is not copied";
  ASSERT_EQ(target.Count(), source.Count());
  for (int32_t i = 0; i < source.Count(); ++i) {
    EXPECT_EQ(target.GetItems(i)->Id(), source.GetItems(i)->Id());
    EXPECT_EQ(target.GetItems(i)->Type_(), source.GetItems(i)->Type_());
  }
  EXPECT_FALSE(target.Italic());
  EXPECT_TRUE(target.Bold());
  EXPECT_EQ(target.Size(), 13.5);
  EXPECT_EQ(target.FontName(), u"Courier New");
  EXPECT_EQ(target.Color(), 0x0000FFu);
  EXPECT_EQ(target.Style(), style) << "styles are shared";
  ASSERT_NE(target.Border(), nullptr);
  EXPECT_NE(target.Border(), source.Border()) << "borders are duplicated";
  EXPECT_TRUE(target.Border()->Equal(*source.Border()));
  // Widening the copy's border to 9 must leave the source at 2, which proves that they are two
  // objects.
  target.Border()->SetWidth(9);
  EXPECT_EQ(source.Border()->Width(), 2);

  // The copy outlives its source (no shared ownership of the border).
  {
    TRTDocPAP temp;
    temp.AddBorderBottom()->SetVals(0xFF, stbThick, 0, 1);
    TRTDocPAP copy;
    copy.Assign(temp);
    // Destroys the border owned by temp. The copy has to keep its own, or the next line would read
    // freed memory.
    temp.Clear();
    EXPECT_EQ(copy.BorderBottom()->Style(), stbThick);
  }
  // Assign empties its target first, so without a check for the same object this call would lose
  // everything.
  target.Assign(target);  // self-assignment keeps everything
  EXPECT_EQ(target.Count(), source.Count());
}

// ---- Borders ----

TEST(RTDocBordersTest, BorderValues) {
  TRTDocDocPropBorder b;
  EXPECT_EQ(b.Style(), stbNil);
  EXPECT_EQ(b.Color(), 0u);
  EXPECT_EQ(b.Width() + b.Space(), 0);
  EXPECT_FALSE(b.Assigned());
  // Clear does not bring back the state of a new border: the style becomes stbNone instead of
  // stbNil and the colour becomes kRTDocNoColor instead of 0. Neither state counts as assigned.
  b.Clear();
  EXPECT_EQ(b.Style(), stbNone);
  EXPECT_EQ(b.Color(), kRTDocNoColor);
  EXPECT_FALSE(b.Assigned());
  b.SetVals(0x123456, stbDotted, 1.5, 0.75);
  EXPECT_TRUE(b.Assigned());
  // The margin is space and width together: 1.5 + 0.75 = 2.25.
  EXPECT_EQ(b.Margin(), 2.25);
  // Red goes into the high byte: 0x12, 0x34, 0x56 give 0x123456.
  b.ColorRGB(0x12, 0x34, 0x56);
  EXPECT_EQ(b.Color(), 0x123456u);
  TRTDocDocPropBorder c;
  c.Assign(b);
  EXPECT_TRUE(c.Equal(b));
  c.SetSpace(0);
  EXPECT_FALSE(c.Equal(b));
  // These values are fixed as numbers, so that inserting a style in the middle of the enumeration
  // shows up here.
  EXPECT_EQ(stbInset, 26);
  EXPECT_EQ(stbApples, 27);
  EXPECT_EQ(stbZigZagStitch, 190);
}

TEST(RTDocBordersTest, ContainersAndTheirSides) {
  // With these flags the container has its four sides from the start; with the flags of box below
  // it starts without any.
  TRTDocDocPropBorders owning(true, false);
  EXPECT_TRUE(owning.AllAssigned());
  EXPECT_TRUE(owning.AllEqual()) << "four new (nil) sides are equal";
  // Removes the sides whose style is stbNil, which for untouched sides means all four.
  owning.DeleteNil();
  EXPECT_FALSE(owning.Assigned());

  TRTDocDocPropBorders box(false, true);
  EXPECT_FALSE(box.Assigned());
  box.AddTop()->SetVals(1, stbSingle, 0, 1);
  EXPECT_TRUE(box.Assigned());
  EXPECT_FALSE(box.AllAssigned());
  // Adds the missing sides and keeps the top one. That is why giving the other three the top's
  // values is enough for AllEqual further down.
  box.AddAll();
  EXPECT_EQ(box.Left()->Style(), stbNil);
  EXPECT_FALSE(box.AllEqual());
  for (auto* s : {box.Left(), box.Right(), box.Bottom()}) s->SetVals(1, stbSingle, 0, 1);
  EXPECT_TRUE(box.AllEqual());

  TRTDocDocPropBorders copy(false, true);
  copy.AddBottom();
  // The right side is now missing in the source, and Assign has to carry over that gap as well as
  // the sides that exist.
  box.SetRight(nullptr);
  copy.Assign(box);
  EXPECT_NE(copy.Top(), box.Top());
  EXPECT_TRUE(copy.Top()->Equal(*box.Top()));
  EXPECT_EQ(copy.Right(), nullptr);
  // Acts on the copy's own border, so DeleteNil drops the top there and leaves the left one alone.
  copy.Top()->SetStyle(stbNil);
  copy.DeleteNil();
  EXPECT_EQ(copy.Top(), nullptr);
  EXPECT_NE(copy.Left(), nullptr);
  copy.Clear();
  EXPECT_FALSE(copy.Assigned());
}

TEST(RTDocBordersTest, ListFillsOneContainerPerFourSides) {
  TRTDocDocPropBordersList list;
  // This getter changes the list: with nothing added yet, it creates a container with a top border
  // and returns that.
  TRTDocDocPropBorder* added = list.LastAdded();
  ASSERT_EQ(list.Count(), 1) << "reading LastAdded of an empty list appends a container";
  EXPECT_EQ(list.Last()->Top(), added);

  TRTDocDocPropBordersList sides;
  EXPECT_EQ(sides.Last(), nullptr);
  EXPECT_FALSE(sides.LastAllAssigned());
  sides.AddLeft();
  sides.AddTop();
  sides.AddRight();
  TRTDocDocPropBorder* bottom = sides.AddBottom();
  EXPECT_EQ(sides.LastAdded(), bottom);
  EXPECT_TRUE(sides.LastAllAssigned());
  // The first container has all four sides, so a further side opens a second one. Sides added in
  // rounds of four thus fall into one container per round, with no call needed to mark the end of
  // a round.
  TRTDocDocPropBorder* left = sides.AddLeft();
  ASSERT_EQ(sides.Count(), 2);
  EXPECT_TRUE(sides.GetItems(0)->AllAssigned());
  EXPECT_EQ(sides.GetItems(1)->Left(), left);
  EXPECT_EQ(sides.GetItems(1)->Top(), nullptr);
  EXPECT_EQ(sides.GetItems(1)->Right(), nullptr);
  EXPECT_EQ(sides.GetItems(1)->Bottom(), nullptr);
  EXPECT_EQ(sides.LastAdded(), left);
  // A side given twice in a row fills the same container.
  EXPECT_EQ(sides.AddLeft(), left);

  TRTDocDocPropBordersList copy;
  copy.Assign(sides);
  ASSERT_EQ(copy.Count(), 2);
  // The containers are copied in depth, so the copy's left border is another object.
  EXPECT_NE(copy.GetItems(1)->Left(), left);
  EXPECT_THROW(copy.GetItems(2), EListError);
}

TEST(RTDocBordersTest, TableAndCellBorderProps) {
  TRTDocTableCellProps cell;
  EXPECT_EQ(cell.FillColor(), kRTDocNoColor);
  EXPECT_FALSE(cell.HasBorders());
  EXPECT_FALSE(cell.HasMargs());
  EXPECT_FALSE(cell.Borders()->OwnsBorders() || cell.Borders()->DestroyBorders());
  // One call sets the four outer sides to the same values, again in the order colour, style,
  // space, width.
  cell.AddBorders(0xFF, stbDashed, 1, 0.5);
  EXPECT_TRUE(cell.HasBorders());
  EXPECT_EQ(cell.Borders()->Right()->Style(), stbDashed);
  EXPECT_EQ(cell.AddBorderTop(0x1, stbSingle, 0, 2), cell.Borders()->Top());
  // Inside and diagonal borders are kept apart from the four in Borders(), so Assign has to copy
  // them separately. Those never added must stay null in the copy.
  cell.AddBorderInsideH()->SetVals(2, stbDouble, 0, 1);
  cell.AddBorderTr2bl()->SetVals(3, stbDotted, 0, 1);
  cell.SetMargTop(4);
  EXPECT_TRUE(cell.HasMargs());
  cell.SetFillColor(0x00FF00);

  TRTDocTableCellProps copy;
  copy.Assign(cell);
  EXPECT_TRUE(copy.Borders()->Top()->Equal(*cell.Borders()->Top()));
  EXPECT_NE(copy.Borders()->Top(), cell.Borders()->Top());
  EXPECT_EQ(copy.BorderInsideH()->Style(), stbDouble);
  EXPECT_EQ(copy.BorderInsideV(), nullptr);
  EXPECT_EQ(copy.BorderTr2bl()->Style(), stbDotted);
  EXPECT_EQ(copy.BorderTl2br(), nullptr);
  EXPECT_EQ(copy.FillColor(), 0x00FF00u);
  EXPECT_EQ(copy.MargTop(), 4);
}

// ---- Document structure ----

TEST(RTDocDocumentTest, ParagraphListsTablesAndPlainText) {
  TRTDocLogDocEditor doc;
  TRTDocLogParas* body = doc.Paras();
  EXPECT_EQ(body->Last(), nullptr);
  // Last looks for the last paragraph, going into a table if need be, while _Last returns the last
  // item itself, be it paragraph or table. With a filled table at the end, they give the paragraph
  // of its last cell and the table.
  EXPECT_EQ(body->_Last(), nullptr);

  TRTDocLogPara* p = body->AppendPara();
  p->Runs()->Add(u"Hello ");
  p->Runs()->AddTab();
  p->Runs()->AddBreak(acrbtLineBreak);
  TRTDocHyperlink* link = doc.Hyperlinks()->Add(u"http://example.com/");
  auto chpx = std::make_unique<TRTDocCHP>(doc.MasterCHP());
  // Taken before the move, so that the test can show the run adopted this very object and made no
  // copy.
  TRTDocCHP* chpxRaw = chpx.get();
  TRTDocCharRunHyperlink* hl = p->Runs()->AddHyperlink(std::move(chpx), link);
  hl->SetText(u"link");
  EXPECT_EQ(hl->CHPX(), chpxRaw);
  EXPECT_EQ(hl->Hyperlink()->Address(), u"http://example.com/");
  EXPECT_EQ(p->Runs()->First()->Type_(), acrtText);
  EXPECT_EQ(p->Runs()->GetItems(1)->Type_(), acrtTab);
  EXPECT_EQ(p->Runs()->GetItems(2)->Type_(), acrtBreak);
  EXPECT_EQ(p->Runs()->GetItems(3)->Type_(), acrtHyperlink);
  EXPECT_EQ(p->PlainText(), u"Hello link") << "tab and break runs add no text";
  EXPECT_EQ(p->PAPX(), nullptr);
  EXPECT_EQ(p->AddPAPX()->Master(), doc.MasterPAP());
  // A second AddPAPX returns the existing set. Callers can use it as "get or create" without
  // losing properties.
  EXPECT_EQ(p->AddPAPX(), p->PAPX());
  EXPECT_EQ(p->TabStops(), nullptr);
  TRTDocTabStop* tab = p->AddTabStops()->Add(atsaRight, 72);
  EXPECT_EQ(tab->Leader(), atslNone);
  EXPECT_EQ(p->TabStops()->Last(), tab);

  TRTDocTable* table = body->AddTable();
  EXPECT_EQ(table->TAPX()->Master(), doc.MasterTAP());
  EXPECT_EQ(table->LastCell(), nullptr);
  EXPECT_EQ(table->LastPara(), nullptr);
  EXPECT_EQ(body->Last(), nullptr) << "a table without rows has no last paragraph";
  // Two rows of two cells, filled in reading order, so that the plain text must come out as
  // "abcd".
  const char16_t* texts[2][2] = {{u"a", u"b"}, {u"c", u"d"}};
  for (auto& rowTexts : texts) {
    TRTDocTableRow* row = table->Add();
    EXPECT_EQ(row->Table(), table);
    for (const char16_t* t : rowTexts) {
      TRTDocTableCell* cell = row->Add();
      EXPECT_EQ(cell->Row(), row);
      EXPECT_EQ(cell->Props(), nullptr);
      cell->Paras()->AppendPara()->Runs()->Add(t);
      EXPECT_EQ(cell->Paras()->Last()->AddPAPX()->Master(), doc.MasterPAP()) << "cells share the root data";
    }
  }
  // Second row, second cell: the paragraph holding "d".
  TRTDocLogPara* lastInTable = table->GetItems(1)->GetCells(1)->Paras()->GetPara(0);
  EXPECT_EQ(body->Last(), lastInTable);
  EXPECT_EQ(table->LastPara(), lastInTable);
  EXPECT_EQ(table->LastCell(), table->GetItems(1)->Last());
  EXPECT_EQ(body->_Last(), table);
  EXPECT_EQ(table->Count(), 2);

  body->AppendPara()->Runs()->Add(u"!");
  // Paragraphs, rows and cells are joined without any separator.
  EXPECT_EQ(doc.PlainText(), u"Hello linkabcd!");
  EXPECT_EQ(table->PlainText(), u"abcd");
  EXPECT_EQ(table->GetItems(0)->PlainText(), u"ab");

  // Item 1 is the table and item 0 a paragraph. Asking for the wrong kind raises and does not
  // return null.
  EXPECT_EQ(RTDocModelErrorOf([&] { body->GetPara(1); }), "Item is not para");
  EXPECT_EQ(RTDocModelErrorOf([&] { body->GetTable(0); }), "Item is not table");
  EXPECT_THROW(body->GetItems(3), EListError);
  EXPECT_THROW(table->GetItems(2), EListError);
  EXPECT_THROW(p->Runs()->GetItems(-1), EListError);

  // The caller owns this paragraph, although it already knows body as its parent. The count of 3
  // is the first paragraph, the table and the paragraph with "!".
  std::unique_ptr<TRTDocLogPara> loose = body->CreatePara();
  EXPECT_EQ(body->Count(), 3) << "CreatePara does not append";
  EXPECT_EQ(loose->Parent(), body);

  doc.Styles()->AddPara(u"Body");
  doc.SEP()->SetPageWidth(595);
  // Empties the body only. Hyperlinks, styles and the page setup survive, so a document can be
  // filled again with the same styles and page size.
  doc.Clear();
  EXPECT_EQ(body->Count(), 0);
  EXPECT_EQ(doc.Hyperlinks()->Count(), 1);
  EXPECT_EQ(doc.Styles()->Count(), 1);
  EXPECT_EQ(doc.SEP()->PageWidth(), 595);
}

TEST(RTDocDocumentTest, PageOrientation) {
  TRTDocSEP sep;
  EXPECT_FALSE(sep.Landscape());
  sep.SetPageWidth(595);
  sep.SetPageHeight(842);
  EXPECT_FALSE(sep.Landscape());
  // Swaps width and height, 595 x 842 becoming 842 x 595. The swap happens only when the
  // orientation changes, so repeated calls are harmless.
  sep.SetLandscape(true);
  EXPECT_EQ(sep.PageWidth(), 842);
  EXPECT_EQ(sep.PageHeight(), 595);
  EXPECT_TRUE(sep.Landscape());
  sep.SetLandscape(true);  // already so: no swap back
  EXPECT_EQ(sep.PageWidth(), 842);
  sep.SetLandscape(false);
  EXPECT_EQ(sep.PageWidth(), 595);
}

TEST(RTDocDocumentTest, StyleIdsNamesAndLifetime) {
  TRTDocLogDocEditor doc;
  TRTDocStyles* styles = doc.Styles();
  TRTDocStyle* a = styles->AddPara(u"Normal");
  TRTDocStyle* b = styles->AddPara(u"Normal");
  TRTDocStyle* c = styles->AddChar(u"Normal");
  EXPECT_EQ(a->Id(), u"Normal");
  EXPECT_EQ(b->Id(), u"Normal1");
  // Each counter is appended to the last id tried, not to the name: "Normal" is taken, "Normal1"
  // is taken, and adding 2 gives "Normal12". Ids are unique across kinds, so a character style
  // also steps aside for paragraph styles.
  EXPECT_EQ(c->Id(), u"Normal12");
  EXPECT_EQ(c->Name(), u"Normal");
  EXPECT_EQ(c->Styles(), styles);
  EXPECT_EQ(a->Type_(), astPara);
  EXPECT_EQ(c->Type_(), astCharRun);
  EXPECT_EQ(static_cast<TRTDocCharStyle*>(c)->CHPX()->Master(), doc.MasterCHP());
  EXPECT_EQ(static_cast<TRTDocParaStyle*>(a)->PAPX()->Master(), doc.MasterPAP());
  EXPECT_EQ(styles->IndexOfId(u"Normal1"), 1);
  EXPECT_EQ(styles->GetItems(2), c);

  // Names are compared without regard to case, and only among styles of the given kind. If several
  // match, the first one added is returned, which is a and not b in the next line.
  EXPECT_EQ(styles->FindByName(u"NORMAL", astCharRun), c);
  EXPECT_EQ(styles->FindByName(u"normal", astPara), a);
  EXPECT_EQ(styles->FindByName(u"Normal", astTable), nullptr);
  EXPECT_EQ(styles->FindByName(u"Norma", astPara), nullptr);

  std::vector<std::pair<std::u16string, TRTDocStyle*>> all;
  // Pairs each style with its id and not its name, since two of them share the name "Normal".
  styles->GetAllStyles(all);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].first, u"Normal1");
  EXPECT_EQ(all[1].second, b);

  // Styles referred to by property sets stay valid after the id list is
  // emptied.
  TRTDocLogPara* p = doc.Paras()->AppendPara();
  p->AddPAPX()->SetStyle(a);
  // Frees the ids, so the next "Normal" gets no counter, but keeps the style objects alive: the
  // paragraph still holds a plain pointer to one of them.
  styles->Clear();
  EXPECT_EQ(styles->Count(), 0);
  EXPECT_EQ(p->PAPX()->Style()->Name(), u"Normal");
  EXPECT_EQ(styles->AddPara(u"Normal")->Id(), u"Normal");
}

TEST(RTDocDocumentTest, TooManyStylesOfOneNameRaise) {
  TRTDocLogDocEditor doc;
  std::string error;
  int created = 0;
  // The bound lies above the limit of 1001 and only keeps the loop finite should the error never
  // come.
  for (int i = 0; i < 1100 && error.empty(); ++i) {
    error = RTDocModelErrorOf([&] { doc.Styles()->AddChar(u"S"); });
    if (error.empty()) ++created;
  }
  EXPECT_EQ(error, "Can not create style id");
  EXPECT_EQ(created, 1001) << "the name and 1000 counters";
  // The failed addition left nothing behind in the list.
  EXPECT_EQ(doc.Styles()->Count(), 1001);
}

// ---- Resolved formats ----

TEST(RTDocFormatDataTest, FontDataFromCharacterProperties) {
  TRTDocFontDataDoc font;
  // Font data has defaults of its own, Times New Roman at 12, unlike the Arial at 10 that a
  // character property set answers with.
  EXPECT_EQ(font.Name(), u"Times New Roman");
  EXPECT_EQ(font.Size(), 12);
  EXPECT_EQ(font.Border(), nullptr);

  // At size 20 a raised or lowered text shrinks to 13 and moves by the other 7. The offset is
  // negative for superscript and positive for subscript.
  struct {
    const char* What;
    TRTDocChpSubSuperscript Kind;
    double Size, Offset;
  } cases[] = {{"superscript", axcssSuperscript, 13, -7}, {"subscript", axcssSubscript, 13, 7},
               {"neither", axcssNone, 20, 0}};
  for (const auto& c : cases) {
    TRTDocCHP chp;
    chp.SetSize(20);
    chp.SetSubSuperscript(c.Kind);
    TRTDocFontDataDoc f;
    f.Apply(chp);
    EXPECT_DOUBLE_EQ(f.Size(), c.Size) << c.What;
    EXPECT_DOUBLE_EQ(f.SubSuperOffs(), c.Offset) << c.What;
  }

  // Only the set's own properties apply; the master is the caller's step.
  TRTDocCHP master;
  master.SetFontName(u"Courier");
  master.SetItalic(true);
  TRTDocCHP chp(&master);
  chp.SetBold(true);
  chp.SetColor(0xFF0000);
  chp.SetFillColor(0xFFFF00);
  chp.SetUnderline(axcuWave);
  chp.SetUnderlineColor(0x00FF00);
  chp.SetStrikeTrough(true);
  TRTDocFontDataDoc f;
  // Although chp would answer true for Italic through its master, Apply copies just the entries
  // the set itself holds. A caller who wants the master's values has to apply the master too.
  f.Apply(chp);
  EXPECT_TRUE(f.Bold());
  EXPECT_FALSE(f.Italic());
  EXPECT_TRUE(f.StrikeOut());
  EXPECT_EQ(f.Name(), u"Times New Roman");
  EXPECT_EQ(f.Color(), 0xFF0000u);
  EXPECT_EQ(f.FillColor(), 0xFFFF00u);
  EXPECT_EQ(f.Underline(), axcuWave);
  EXPECT_EQ(f.ULColor(), 0x00FF00u);
  // Each Apply lays the values of one set over what is there, so the order of the calls decides
  // which set wins.
  f.Apply(master);
  EXPECT_EQ(f.Name(), u"Courier");
  EXPECT_TRUE(f.Italic());
  f.Clear();
  EXPECT_FALSE(f.Bold());
  EXPECT_EQ(f.Name(), u"Times New Roman");

  TRTDocCHP wrong;
  // Sizes are stored as floats, so an integer under this id makes Apply raise instead of
  // converting it.
  wrong.AddInteger(TRTDocCHP::kIdSize, 3);
  EXPECT_EQ(RTDocModelErrorOf([&] { f.Apply(wrong); }), "Invalid RTDoc Prop");
}

TEST(RTDocFormatDataTest, ParagraphDataWithStyleChain) {
  TRTDocLogDocEditor doc;
  TRTDocParaStyle* base = doc.Styles()->AddPara(u"Base");
  base->PAPX()->SetAlignment(axptaRight);
  base->PAPX()->SetSpaceAfter(6);
  base->PAPX()->SetIndentLeft(10);
  TRTDocParaStyle* derived = doc.Styles()->AddPara(u"Derived");
  derived->SetBasedOn(base);
  derived->PAPX()->SetAlignment(axptaCenter);
  TRTDocCharStyle* chars = doc.Styles()->AddChar(u"Chars");
  // The chain now runs from Chars over Derived to Base. Chars has no paragraph properties, but the
  // lookup must go on through it.
  chars->SetBasedOn(derived);  // a character style in the chain adds nothing

  TRTDocLogPara* p = doc.Paras()->AppendPara();
  TRTDocParaData empty;
  // Without a PAPX nothing is applied at all, not even the master's values, so the colour stays 0
  // and does not become white.
  p->SetupParaData(empty);
  EXPECT_EQ(empty.Color(), 0u) << "a paragraph without own properties stays all zero";
  EXPECT_EQ(empty.LineSpacing(), 0);
  EXPECT_FALSE(empty.Borders()->Assigned());

  TRTDocPAP* pap = p->AddPAPX();
  pap->SetStyle(chars);
  pap->SetIndentLeft(20);
  pap->SetColor(kRTDocNoColor);
  TRTDocDocPropBorder* border = pap->AddBorderBottom();
  TRTDocParaData data;
  // Base is laid down first, then Derived, then the paragraph's own set. The alignment is
  // Derived's centre over Base's right, the space after is Base's 6, and the indent is the
  // paragraph's 20 over Base's 10.
  p->SetupParaData(data);
  EXPECT_EQ(data.Alignment(), axptaCenter);
  EXPECT_EQ(data.SpaceAfter(), 6);
  EXPECT_EQ(data.IndentLeft(), 20);
  EXPECT_EQ(data.Color(), 0xFFFFFFu) << "no colour ends as white";
  // The data points into the paragraph's set, so it must not be used after that set or its border
  // is gone.
  EXPECT_EQ(data.Borders()->Bottom(), border) << "borders are referenced, not copied";
  EXPECT_EQ(data.LineSpacing(), 0) << "only properties the sets hold apply";
  EXPECT_FALSE(data.HasBorders());
  EXPECT_EQ(data.MargHoriz() + data.MargLeft() + data.MargRight(), 0);

  // A based-on loop ends.
  base->SetBasedOn(derived);
  TRTDocParaData looped;
  looped.Apply(derived);
  EXPECT_EQ(looped.Alignment(), axptaCenter);
}

TEST(RTDocFormatDataTest, IntegerListText) {
  TRTDocIntegerList list;
  EXPECT_EQ(list.AsString(), u"");
  list.Add(1);
  list.Add(2);
  list.Add(3);
  EXPECT_EQ(list.AsString(), u"1,2,3");
  list.SetItems(1, -20);
  EXPECT_EQ(list.AsString(), u"1,-20,3");
  // An empty field becomes kEmptyItem, and a field that is not a whole int32_t number becomes 0:
  // "12a" gives 0 and not 12, and 99999999999 is too large. An empty text has no fields, while a
  // single comma has two empty ones.
  struct {
    std::u16string Text;
    std::vector<int32_t> Items;
  } cases[] = {
      {u"4,,x", {4, TRTDocIntegerList::kEmptyItem, 0}},
      {u"", {}},
      {u"7", {7}},
      {u",", {TRTDocIntegerList::kEmptyItem, TRTDocIntegerList::kEmptyItem}},
      {u"-5,12a,99999999999", {-5, 0, 0}},
  };
  for (const auto& c : cases) {
    list.SetAsString(c.Text);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.Items.size()));
    for (int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItems(i), c.Items[i]);
  }
  list.SetAsString(u"1");
  // Fills up to three items with the value 9 and keeps the item already there.
  list.SetMinSize(3, 9);
  EXPECT_EQ(list.AsString(), u"1,9,9");
  // A minimum below the present count changes nothing; the list is not cut.
  list.SetMinSize(2, 0);
  EXPECT_EQ(list.Count(), 3);
  TRTDocIntegerList copy;
  copy.Assign(list);
  EXPECT_EQ(copy.AsString(), u"1,9,9");
  EXPECT_THROW(copy.GetItems(3), EListError);
}

}  // namespace
}  // namespace xls
