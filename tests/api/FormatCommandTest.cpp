// The formatting command on a workbook in memory: what one application does
// to cells, missing cells, rows and columns, the reuse of equal formats, the
// use counts every path keeps, strings with font runs that other cells share,
// border edges by position, queued commands, named defaults and row growth.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>

#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

// Applies commands to a workbook in memory and checks both the formats that cells, rows and
// columns end up with and the use count each format keeps. Snapshot records references and use
// counts together, and ExpectUsesFollowReferences later compares how far each has moved since.
// Prepare the sheet first, then take the snapshot, then run BeginEdit, set the parts and apply;
// cells written directly after the snapshot would be judged as the command's work. The fixture
// itself opens no edit, so each test names its sheet.
class TFormatCommand : public ::testing::Test {
protected:
  // This first snapshot is the baseline for tests that start from the empty sheet and take none of
  // their own. It runs in the body, when all members, the two maps included, already exist.
  TFormatCommand() : Cmd(Book.Manager()) { Snapshot(); }

  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSCellMMU& Cells() { return Sheet().Xc12Sheet()->Cells(); }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  TXc12XF& XFOf(int32_t ACol, int32_t ARow) { return *Styles().XFs().Items(Cells().GetStyle(ACol, ARow)); }
  uint32_t FontRGB(const TXc12XF& AXF) { return Xc12ColorToRGB(Styles().Palette(), AXF.Font()->Color(), 0); }
  int32_t XFCount() {
    int32_t n = 0;
    // The list can hold null slots, so its Count is not the number of formats. Each comparison
    // adds 0 or 1.
    for (int32_t i = 0; i < Styles().XFs().Count(); ++i) n += Styles().XFs().Items(i) != nullptr;
    return n;
  }

  // How many cells, rows and column records refer to each format.
  std::map<int32_t, int64_t> References() {
    std::map<int32_t, int64_t> refs;
    TXLSCellMMU& cells = Cells();
    // Starting one before row 0 lets the first step land on row 0.
    cells.BeginIterateRow(-1);
    while (cells.IterateNextRow()) {
      // A row record is one reference whatever its format, the default 0 included. A row created
      // for a new cell must therefore show up as a use of its format as well.
      ++refs[cells.IterRow()->Style()];
      cells.BeginIterateCol();
      while (cells.IterateNextCol()) ++refs[cells.IterGetStyleIndex()];
    }
    const TXc12Columns& cols = Sheet().Xc12Sheet()->Columns();
    // One record can span many columns but holds its format once, so it counts as one reference,
    // not one per column. Null records and records without a format add nothing.
    for (int32_t i = 0; i < cols.Count(); ++i)
      if (cols.Items(i) && cols.Items(i)->Style()) ++refs[cols.Items(i)->Style()->Index()];
    return refs;
  }
  std::map<int32_t, int64_t> UseCounts() {
    std::map<int32_t, int64_t> uses;
    for (int32_t i = 0; i < Styles().XFs().Count(); ++i)
      if (TXc12XF* xf = Styles().XFs().Items(i)) uses[i] = xf->RefCount();
    return uses;
  }
  void Snapshot() {
    // Both maps must come from the same moment, or the differences taken later would not be
    // comparable.
    FRefs = References();
    FUses = UseCounts();
  }
  // Every format gained exactly as many uses as it gained references.
  void ExpectUsesFollowReferences() {
    // Only changes are compared, because a format may have uses that are not cells, rows or
    // columns. If one cell moves from format 0 to a new format 5, format 0 must show -1 on both
    // sides and format 5 must show +1 on both.
    std::map<int32_t, int64_t> refs = References(), uses = UseCounts();
    for (const auto& [index, count] : uses) {
      // A format that is missing from the snapshot started at 0. Testing with count first keeps
      // operator[] from inserting an entry into the stored baseline.
      const int64_t gained = count - (FUses.count(index) ? FUses[index] : 0);
      const int64_t referenced = (refs.count(index) ? refs[index] : 0) - (FRefs.count(index) ? FRefs[index] : 0);
      EXPECT_EQ(gained, referenced) << "format " << index;
    }
  }

  TXLSSpreadsheet Book;
  TXLSCmdFormat Cmd;
  std::map<int32_t, int64_t> FRefs, FUses;
};

TEST_F(TFormatCommand, RedFontOnOneCellMakesOneFormatAndRepeatingReusesIt) {
  Sheet().SetAsString(19, 4, u"T5");
  Sheet().SetAsString(19, 5, u"T6");
  Snapshot();
  const int32_t before = XFCount();
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().Color().SetRGB(0xFF0000);
  Cmd.Apply(19, 4, 19, 4);
  const TXc12XF& red = XFOf(19, 4);
  EXPECT_NE(red.Index(), 0);
  EXPECT_EQ(FontRGB(red), 0xFF0000u);
  // Everything else as the default format has it.
  const TXc12XF& def = *Styles().XFs().DefaultXF();
  EXPECT_TRUE(red.Alignment().Equal(def.Alignment()));
  EXPECT_EQ(red.Protection(), def.Protection());
  // Fill, border and number format are compared by pointer: the parts not touched must be the
  // default's own list items. The font had to become a new item, so its name and size are compared
  // by value.
  EXPECT_EQ(red.Fill(), def.Fill());
  EXPECT_EQ(red.Border(), def.Border());
  EXPECT_EQ(red.NumFmt(), def.NumFmt());
  EXPECT_EQ(red.Font()->Name(), def.Font()->Name());
  EXPECT_EQ(red.Font()->Size(), def.Font()->Size());
  EXPECT_EQ(Cells().GetStyle(19, 5), 0) << "the neighbour keeps its format";
  // One edit on one cell costs exactly one new format.
  EXPECT_EQ(XFCount(), before + 1);

  // Again on the same cell and on another one: no new format.
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().Color().SetRGB(0xFF0000);
  // Merging red into a format that is already red gives an equal format, so the cell keeps the one
  // it has. T6 starts from the default and arrives at the same format by the search for an equal
  // one.
  Cmd.Apply(19, 4);
  Cmd.Apply(19, 5);
  EXPECT_EQ(XFCount(), before + 1);
  EXPECT_EQ(Cells().GetStyle(19, 5), red.Index());
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, EveryKindOfCellKeepsItsValue) {
  Sheet().SetAsFloat(0, 0, 2.5);
  Sheet().SetAsString(0, 1, u"text");
  Sheet().SetAsBoolean(0, 2, true);
  Sheet().SetAsError(0, 3, errNA);
  Sheet().SetAsFormula(0, 4, u"A1*2");
  Sheet().SetAsBlank(0, 5);
  Snapshot();
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().Color().SetRGB(0xFF0000);
  // Six kinds of stored cell in one area: the style must change in each while its value, text,
  // error code or formula stays.
  Cmd.Apply(0, 0, 0, 5);
  for (int32_t r = 0; r <= 5; ++r) EXPECT_EQ(FontRGB(XFOf(0, r)), 0xFF0000u) << r;
  EXPECT_EQ(Sheet().AsFloat(0, 0), 2.5);
  EXPECT_EQ(Sheet().AsString(0, 1), u"text");
  EXPECT_TRUE(Sheet().AsBoolean(0, 2));
  EXPECT_EQ(Sheet().AsError(0, 3), errNA);
  EXPECT_EQ(Sheet().AsFormula(0, 4), u"A1*2");
  EXPECT_EQ(Sheet().CellType(0, 5), xctBlank);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, MissingCellsBecomeStyledBlanksOnlyWhenAsked) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().SetBold(true);
  Cmd.Apply(2, 2);
  EXPECT_EQ(Cells().CellType(Cells().FindCell(2, 2)), xctBlank);
  EXPECT_TRUE(XFOf(2, 2).Font()->Style().Contains(xfsBold));

  // The edit stays open after an Apply, so the bold setting still holds and only the handling of
  // missing cells changes.
  Cmd.SetAddBlank(false);
  Cmd.Apply(3, 3);
  // A null Data pointer is how FindCell reports that no cell is stored there.
  EXPECT_EQ(Cells().FindCell(3, 3).Data, nullptr);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, AreaBoundsAreOrderedAndClamped) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Fill().BackgroundColor().SetRGB(0xFFFF00);
  // The corners come in reverse order: columns 5 and 2 become 2 to 5, and rows 7 and 3 become 3 to
  // 7. The loop looks one cell further on every side, so a bound that is off by one shows up.
  Cmd.Apply(5, 7, 2, 3);  // C4:F8
  for (int32_t r = 2; r <= 8; ++r)
    for (int32_t c = 1; c <= 6; ++c) {
      const bool inside = c >= 2 && c <= 5 && r >= 3 && r <= 7;
      EXPECT_EQ(Cells().FindCell(c, r).Data != nullptr, inside) << c << "," << r;
    }
  // Wholly outside the sheet: nothing, and no error.
  Cmd.Apply(20000, 0, 20001, 5);
  Cmd.Apply(0, 2000000, 3, 2000001);
  EXPECT_EQ(Cells().FindCell(16383, 0).Data, nullptr);
  EXPECT_EQ(Cells().FindCell(0, 1048575).Data, nullptr);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, TheWholeSheetAsAnAreaFormatsColumnsAndStoredCellsOnly) {
  Sheet().SetAsFloat(0, 0, 1);
  // The very last cell of the sheet, which proves that stored cells are reached up to both limits.
  Sheet().SetAsFloat(16383, 1048575, 2);
  Snapshot();
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().SetItalic(true);
  // Cut to the sheet, this is 16384 by 1048576 cells, over 17 billion, so filling the gaps with
  // blanks is out of the question even though blanks are normally added. The columns carry the
  // format for the empty cells.
  Cmd.Apply(0, 0, 20000, 2000000);
  EXPECT_TRUE(XFOf(0, 0).Font()->Style().Contains(xfsItalic));
  EXPECT_TRUE(XFOf(16383, 1048575).Font()->Style().Contains(xfsItalic));
  EXPECT_EQ(Cells().FindCell(1, 0).Data, nullptr) << "no blank cells made";
  TXLSColumn& col = Sheet().Columns()[100];
  ASSERT_NE(col.Record(), nullptr);
  EXPECT_TRUE(col.XF()->Font()->Style().Contains(xfsItalic));
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, ApplyWithoutASheetRaises) {
  // No BeginEdit has run, and that alone leaves the command without a sheet. The message is
  // compared word for word.
  EXPECT_EQ(MessageOf<EXLSException>([&] { Cmd.Apply(0, 0, 1, 1); }), "No worksheet defined fo Apply");
}

TEST_F(TFormatCommand, OutlinePresetDrawsTheAreasOuterLinesOnly) {
  // B2 has a format of its own that must survive.
  Cmd.BeginEdit(&Sheet());
  Cmd.Border().SetStyle(cbsDouble);
  Cmd.Border().SetSide(cbsTop, true);
  // Applied to B2 alone, before the snapshot, so this format belongs to the baseline.
  Cmd.Apply(1, 1);
  Snapshot();

  Cmd.BeginEdit(&Sheet());
  Cmd.Border().SetStyle(cbsThin);
  Cmd.Border().Preset(cbspOutline);
  Cmd.Apply(0, 0, 2, 2);
  struct TCase {
    const char* Cell;
    int32_t Col, Row;
    TXc12CellBorderStyle Top, Left, Right, Bottom;
  };
  // A line goes to a cell only where its edge is also the area's edge: A1 gets top and left, B1
  // only top. B2 touches no outer edge and keeps its double top. All four edges are checked, so a
  // line drawn inside the area would show.
  const TCase cases[] = {
      {"A1", 0, 0, cbsThin, cbsThin, cbsNone, cbsNone},   {"B1", 1, 0, cbsThin, cbsNone, cbsNone, cbsNone},
      {"C1", 2, 0, cbsThin, cbsNone, cbsThin, cbsNone},   {"A2", 0, 1, cbsNone, cbsThin, cbsNone, cbsNone},
      {"B2", 1, 1, cbsDouble, cbsNone, cbsNone, cbsNone}, {"C2", 2, 1, cbsNone, cbsNone, cbsThin, cbsNone},
      {"A3", 0, 2, cbsNone, cbsThin, cbsNone, cbsThin},   {"B3", 1, 2, cbsNone, cbsNone, cbsNone, cbsThin},
      {"C3", 2, 2, cbsNone, cbsNone, cbsThin, cbsThin},
  };
  for (const TCase& c : cases) {
    const TXc12Border& b = *XFOf(c.Col, c.Row).Border();
    EXPECT_EQ(b.Top().Style(), c.Top) << c.Cell;
    EXPECT_EQ(b.Left().Style(), c.Left) << c.Cell;
    EXPECT_EQ(b.Right().Style(), c.Right) << c.Cell;
    EXPECT_EQ(b.Bottom().Style(), c.Bottom) << c.Cell;
  }
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, InsideLinesFallOnBottomAndRightEdgesOfInnerCells) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Border().SetStyle(cbsThin);
  Cmd.Border().Preset(cbspInside);
  Cmd.Apply(0, 0, 1, 1);
  // In a two by two area the line between A1 and B1 is looked for on A1's right edge, and the one
  // between A1 and A2 on A1's bottom edge. B1's right and A2's bottom lie on the outside and stay
  // empty.
  EXPECT_EQ(XFOf(0, 0).Border()->Bottom().Style(), cbsThin);
  EXPECT_EQ(XFOf(0, 0).Border()->Right().Style(), cbsThin);
  EXPECT_EQ(XFOf(1, 0).Border()->Right().Style(), cbsNone);
  EXPECT_EQ(XFOf(0, 1).Border()->Bottom().Style(), cbsNone);
  EXPECT_EQ(XFOf(1, 1).Border()->Right().Style(), cbsNone);
}

TEST_F(TFormatCommand, ACellSharingItsFormatLeavesTheOthersAlone) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Number().SetFormat(u"0.000");
  Cmd.Apply(0, 0, 0, 2);
  const int32_t shared = Cells().GetStyle(0, 0);
  ASSERT_EQ(Cells().GetStyle(0, 1), shared);
  Snapshot();

  Cmd.BeginEdit(&Sheet());
  Cmd.Font().Color().SetRGB(0xFF0000);
  // Three cells share one format here. Changing it in place would colour all of them, so the
  // middle cell must move to a new format while the other two keep their index.
  Cmd.Apply(0, 1);
  EXPECT_EQ(Cells().GetStyle(0, 0), shared);
  EXPECT_EQ(Cells().GetStyle(0, 2), shared);
  EXPECT_NE(Cells().GetStyle(0, 1), shared);
  // The new format starts from the shared one, so the number format set earlier comes along.
  EXPECT_EQ(XFOf(0, 1).NumFmt()->Value(), u"0.000");
  EXPECT_EQ(FontRGB(XFOf(0, 0)), 0u);
  ExpectUsesFollowReferences();
}

// A part the command sets is found or added in its list and flagged as
// applied on top of the base's flags; every other part is the base's own
// item. Setting the protection flags the alignment too.
TEST_F(TFormatCommand, SetPartsAreFlaggedAndTheOthersStayTheBasesItems) {
  // The base is built by hand with parts of its own. If the command took an untouched part from
  // the default format instead of from the base, the pointer comparisons below would notice.
  TXc12XF* base = Styles().XFs().AddOrGetFree();
  TXc12Font* baseFont = Styles().Fonts().Add();
  baseFont->SetSize(9);
  TXc12Border* baseBorder = Styles().Borders().Add();
  baseBorder->Left().SetStyle(cbsThin);
  base->SetFont(baseFont);
  base->SetBorder(baseBorder);
  base->SetFill(Styles().Fills()[1]);
  base->SetNumFmt(Styles().NumFmts()[10]);
  // Only the font is flagged, although the other parts are set too. The flag must survive in every
  // case, also where the command does not touch the font, hence the Include further down.
  base->SetApply({eafFont});
  struct TCase {
    const char* Name;
    std::function<void(TXLSCmdFormat&)> Set;
    TXc12ApplyFormats Flags;
  };
  const TCase cases[] = {
      {"number format", [](TXLSCmdFormat& c) { c.Number().SetFormat(u"0.000"); }, {eafNumberFormat}},
      {"font", [](TXLSCmdFormat& c) { c.Font().Color().SetRGB(0xFF0000); }, {eafFont}},
      {"fill", [](TXLSCmdFormat& c) { c.Fill().BackgroundColor().SetRGB(0xFFFF00); }, {eafFill}},
      {"border", [](TXLSCmdFormat& c) { c.Border().SetStyle(cbsThick); c.Border().SetSide(cbsBottom, true); },
       {eafBorder}},
      {"alignment", [](TXLSCmdFormat& c) { c.Alignment().SetIndent(2); }, {eafAlignment}},
      {"protection", [](TXLSCmdFormat& c) { c.Protection().SetHidden(true); }, {eafAlignment, eafProtection}},
  };
  const int32_t rows = static_cast<int32_t>(std::size(cases));
  // Every row starts from the same base, so each case sees it unchanged by the cases before.
  for (int32_t r = 0; r < rows; ++r) Cells().StoreFloat(0, r, base->Index(), r);
  Snapshot();
  for (int32_t r = 0; r < rows; ++r) {
    const TCase& c = cases[r];
    SCOPED_TRACE(c.Name);
    Cmd.BeginEdit(&Sheet());
    c.Set(Cmd);
    Cmd.Apply(0, r);
    const TXc12XF& xf = XFOf(0, r);
    // The rows below still use the base, so the command must produce another format instead of
    // editing this one.
    ASSERT_NE(&xf, base);
    TXc12ApplyFormats expected = c.Flags;
    expected.Include(eafFont);
    EXPECT_EQ(xf.Apply(), expected);
    // Works for each kind of part and its list. An untouched part must be the very object the base
    // has; a changed one must be another object that its list holds at the index it reports. A
    // failed ASSERT leaves only the lambda, so the remaining parts are still checked.
    const auto expectPart = [&](const auto* APart, const auto* ABasePart, const auto& AList, TXc12ApplyFormat AFlag) {
      if (!c.Flags.Contains(AFlag)) {
        EXPECT_EQ(APart, ABasePart) << "unchanged part " << int(AFlag);
        return;
      }
      EXPECT_NE(APart, ABasePart) << "changed part " << int(AFlag);
      ASSERT_GE(APart->Index(), 0);
      ASSERT_LT(APart->Index(), AList.Count());
      EXPECT_EQ(AList.Items(APart->Index()), APart);
    };
    expectPart(xf.NumFmt(), base->NumFmt(), Styles().NumFmts(), eafNumberFormat);
    expectPart(xf.Font(), baseFont, Styles().Fonts(), eafFont);
    expectPart(xf.Fill(), base->Fill(), Styles().Fills(), eafFill);
    // Alignment and protection have no list to search, so only the flags compared above cover
    // them.
    expectPart(xf.Border(), baseBorder, Styles().Borders(), eafBorder);
  }
  // Row 3 is the border case, counting from 0, so a case inserted before it moves this row.
  // Borders merge side by side: the left line comes from the base, the bottom one from the
  // command.
  EXPECT_EQ(XFOf(0, 3).Border()->Left().Style(), cbsThin);
  EXPECT_EQ(XFOf(0, 3).Border()->Bottom().Style(), cbsThick);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, FontRunsOfASharedStringChangeForTheFormattedCellOnly) {
  TXc12Font* bold = Styles().Fonts().Add();
  bold->Assign(*Styles().Fonts().DefaultFont());
  bold->SetStyle({xfsBold});
  TXc12DataSST& sst = Book.Manager()->SST();
  // The second run starts at character 6, after the six characters of "plain ", so the word "bold"
  // has its own font.
  const int32_t s = sst.AddFormattedString(u"plain bold", {{0, Styles().Fonts().DefaultFont()}, {6, bold}});
  Cells().StoreString(0, 0, 0, s);
  // Both cells point at the same string entry, so recolouring its runs in place would change the
  // second cell as well.
  Cells().StoreString(1, 0, 0, s);
  Snapshot();

  Cmd.BeginEdit(&Sheet());
  Cmd.Font().Color().SetRGB(0xFF0000);
  Cmd.Apply(0, 0);
  auto runsOf = [&](int32_t ACol) {
    // Finds the string through the cell each time, because the formatted cell may point at another
    // entry after the apply.
    return TXc12DataSST::GetFontRuns(sst.Items(Cells().GetStringSST(Cells().FindCell(ACol, 0))));
  };
  const TXc12DynFontRunArray changed = runsOf(0), kept = runsOf(1);
  ASSERT_EQ(changed.size(), 2u);
  ASSERT_EQ(kept.size(), 2u);
  // Colouring the cell's own font is not enough, since runs carry their own fonts: each run needs
  // a red version of the font it had.
  EXPECT_EQ(Xc12ColorToRGB(Styles().Palette(), changed[0].Font->Color(), 0), 0xFF0000u);
  EXPECT_EQ(Xc12ColorToRGB(Styles().Palette(), changed[1].Font->Color(), 0), 0xFF0000u);
  EXPECT_TRUE(changed[1].Font->Style().Contains(xfsBold)) << "the run keeps its own style";
  EXPECT_EQ(kept[1].Font, bold) << "the other cell's string is untouched";
  // The bold font object is shared too, so it must not have turned red itself.
  EXPECT_EQ(Xc12ColorToRGB(Styles().Palette(), bold->Color(), 0), 0u);
  EXPECT_EQ(Sheet().AsString(0, 0), u"plain bold");
  EXPECT_EQ(Cells().GetStyle(1, 0), 0);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, QueuedCommandsRunOnceAtTheNextApply) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Commands().Add(xcfcFontBold);
  // The type of the value counts: colours and the indent are passed as int32_t, the font size as a
  // double. These colours are in RGB order, as the checks below show.
  Cmd.Commands().Add(xcfcCellColor, int32_t{0x00FF00});
  Cmd.Commands().Add(xcfcFontSize, 14.0);
  Cmd.Commands().Add(xcfcIndent, int32_t{2});
  Cmd.Commands().Add(xcfcBorderBottomColor, int32_t{0x0000FF});
  Cmd.Apply(0, 0);
  // Apply runs the queue and empties it, so a second Apply would not run the same commands again.
  EXPECT_EQ(Cmd.Commands().Count(), 0);
  const TXc12XF& xf = XFOf(0, 0);
  // Bold is added to the styles the default font already has instead of replacing them.
  EXPECT_EQ(xf.Font()->Style(), Styles().Fonts().DefaultFont()->Style() + TXc12FontStyles{xfsBold});
  EXPECT_EQ(xf.Font()->Size(), 14.0);
  EXPECT_EQ(xf.Fill()->PatternType(), efpSolid);
  EXPECT_EQ(Xc12ColorToRGB(Styles().Palette(), xf.Fill()->FgColor(), 0), 0x00FF00u);
  EXPECT_EQ(xf.Alignment().Indent(), 2);
  // No style was queued: the border colour command brings a medium line with it, whereas a side
  // set with a colour alone draws none.
  EXPECT_EQ(xf.Border()->Bottom().Style(), cbsMedium);
  EXPECT_EQ(xf.Border()->Bottom().ColorRGB(Styles().Palette()), 0x0000FFu);

  // A value of the wrong type stops the apply with the value's message.
  Cmd.Commands().Add(xcfcFontSize, int32_t{12});
  EXPECT_EQ(MessageOf<EXLSException>([&] { Cmd.Apply(1, 1); }), "Wrong value type");
  // Reading is as strict as applying: a bool is not converted to an integer.
  EXPECT_EQ(MessageOf<EXLSException>([&] { Cmd.Commands().Add(xcfcFontBold, true)->AsInteger(); }),
            "Wrong value type");
}

TEST_F(TFormatCommand, RowsAndColumnsCountOneUsePerTarget) {
  // This cell lies inside the rows formatted first, and the next one inside the columns formatted
  // afterwards.
  Sheet().SetAsFloat(1, 3, 5);
  Sheet().SetAsFloat(7, 9, 6);
  Snapshot();
  Cmd.BeginEdit(&Sheet());
  Cmd.Fill().BackgroundColor().SetRGB(0xFF00FF);
  Cmd.ApplyRows(2, 4);
  // Rows 2 to 4 and the stored cell in row 3 now refer to the new format, which makes four
  // references, so its use count must have risen by four too.
  ExpectUsesFollowReferences();
  for (int32_t r = 2; r <= 4; ++r) {
    ASSERT_NE(Cells().FindRow(r), nullptr) << r;
    EXPECT_NE(Cells().FindRow(r)->Style(), 0) << r;
  }
  EXPECT_EQ(XFOf(1, 3).Fill()->PatternType(), efpSolid);
  EXPECT_EQ(Cells().FindCell(2, 3).Data, nullptr) << "rows make no blanks";

  Cmd.ApplyCols(6, 8);
  // Still measured from the first snapshot, so this covers the row and the column step together.
  ExpectUsesFollowReferences();
  EXPECT_EQ(XFOf(7, 9).Fill()->PatternType(), efpSolid);
  EXPECT_EQ(Sheet().Columns()[6].XF()->Fill()->PatternType(), efpSolid);
  // The column just past the range must not even get a record.
  EXPECT_EQ(Sheet().Columns()[9].Record(), nullptr);

  // Repeating changes no format and no count.
  const int32_t formats = XFCount();
  // The targets already have the result, so any use taken again must be matched by one released,
  // leaving no net change.
  Cmd.ApplyCols(6, 8);
  Cmd.ApplyRows(2, 4);
  EXPECT_EQ(XFCount(), formats);
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, ApplySheetCoversTheColumnsOfTheFileFormat) {
  // The last column counted from 0: 256 columns in the older format, 16384 in the newer one.
  const std::pair<TExcelVersion, int32_t> cases[] = {{xvExcel97, 255}, {xvExcel2007, 16383}};
  for (const auto& [version, last] : cases) {
    TXLSSpreadsheet book;
    book.Manager()->SetVersion(version);
    TXLSCmdFormat cmd(book.Manager());
    cmd.BeginEdit(book[0]);
    cmd.Font().SetBold(true);
    cmd.ApplySheet();
    const TXc12Columns& cols = book[0]->Xc12Sheet()->Columns();
    // One record covers the whole width, not one for each column.
    ASSERT_EQ(cols.Count(), 1);
    EXPECT_EQ(cols.Items(0)->Min(), 0);
    EXPECT_EQ(cols.Items(0)->Max(), last);
  }
}

TEST_F(TFormatCommand, ReplaceModeStartsFromTheDefaultFormat) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().SetBold(true);
  Cmd.Apply(0, 0, 1, 0);
  Cmd.BeginEdit(&Sheet());
  Cmd.SetMode(xcfmReplace);
  Cmd.Font().SetItalic(true);
  Cmd.Apply(0, 0, 1, 0);
  // Bold came from the earlier command and not from the default format, so it goes. A merge would
  // have left the text bold and italic.
  EXPECT_FALSE(XFOf(0, 0).Font()->Style().Contains(xfsBold));
  EXPECT_TRUE(XFOf(0, 0).Font()->Style().Contains(xfsItalic));
  // Both cells start from the same default and so must share one format.
  EXPECT_EQ(Cells().GetStyle(0, 0), Cells().GetStyle(1, 0));
}

TEST_F(TFormatCommand, ReplaceModeWithBordersGivesEachPositionItsLinesOnly) {
  // Every cell first gets a double line all round, which replace mode drops.
  Cmd.BeginEdit(&Sheet());
  Cmd.Border().SetStyle(cbsDouble);
  Cmd.Border().Preset(cbspOutline);
  for (int32_t r = 0; r <= 2; ++r)
    for (int32_t c = 0; c <= 2; ++c) Cmd.Apply(c, r);
  Cmd.BeginEdit(&Sheet());
  Cmd.SetMode(xcfmReplace);
  Cmd.Border().SetStyle(cbsThin);
  Cmd.Border().Preset(cbspOutline);
  Cmd.Apply(0, 0, 2, 2);
  const TXc12Border& corner = *XFOf(0, 0).Border();
  EXPECT_EQ(corner.Top().Style(), cbsThin);
  EXPECT_EQ(corner.Left().Style(), cbsThin);
  // The corner's right edge is inside the area: it gets no thin line, and the double one from
  // before must be gone.
  EXPECT_EQ(corner.Right().Style(), cbsNone);
  EXPECT_EQ(corner.Bottom().Style(), cbsNone);
  // With nothing to draw and nothing kept, the middle cell comes back to the shared default border
  // itself.
  EXPECT_EQ(XFOf(1, 1).Border(), Styles().Borders().DefaultBorder());
  EXPECT_EQ(XFOf(2, 2).Border()->Bottom().Style(), cbsThin);
  EXPECT_EQ(XFOf(2, 2).Border()->Right().Style(), cbsThin);
  // Replace mode cannot use a single format for the whole area once borders are set, as the corner
  // and the cell beside it need different lines.
  EXPECT_NE(Cells().GetStyle(0, 0), Cells().GetStyle(1, 0));
}

TEST_F(TFormatCommand, ReplaceModeOnColumnsReachesStoredCellsOnly) {
  Sheet().SetAsFloat(3, 5, 1);
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().SetBold(true);
  Cmd.Apply(3, 5);
  Snapshot();
  Cmd.BeginEdit(&Sheet());
  Cmd.SetMode(xcfmReplace);
  Cmd.Font().SetItalic(true);
  // Columns 2 to 4 include the stored cell in column 3. Row 5 already exists, yet column 2 must
  // not get a blank there.
  Cmd.ApplyCols(2, 4);
  EXPECT_TRUE(XFOf(3, 5).Font()->Style().Contains(xfsItalic));
  EXPECT_FALSE(XFOf(3, 5).Font()->Style().Contains(xfsBold));
  EXPECT_EQ(Cells().FindCell(2, 5).Data, nullptr);
  EXPECT_TRUE(Sheet().Columns()[2].FontStyle().Contains(xfsItalic));
  ExpectUsesFollowReferences();
}

TEST_F(TFormatCommand, RowsGrowToTheLargestFontButNeverShrinkOrLoseACustomHeight) {
  Sheet().SetAsFloat(0, 0, 1);
  Sheet().SetAsFloat(0, 1, 1);
  // Heights are in twentieths of a point, so 200 is 10 points, too low for a 20-point font.
  // Without the custom flag this row would have to grow like row 0.
  Cells().FindRow(1)->SetHeight(200);
  TXLSRowOptions custom;
  custom.Include(xroCustomHeight);
  Cells().FindRow(1)->SetRowOptions(custom);
  Cmd.BeginEdit(&Sheet());
  Cmd.SetSetRowHeight(true);
  Cmd.Font().SetSize(20);
  Cmd.Apply(0, 0, 0, 1);
  EXPECT_EQ(Cells().FindRow(0)->Height(), 480);  // 24 points
  EXPECT_EQ(Cells().FindRow(1)->Height(), 200);
}

TEST_F(TFormatCommand, NamedDefaultsAreLockedAndFoundWithoutRegardToCase) {
  Cmd.BeginEdit(&Sheet());
  Cmd.Font().SetBold(true);
  TXLSDefaultFormat* first = Cmd.AddAsDefault(u"Heading");
  // The same edit continues, so the second entry is bold and 18 points, and its format differs
  // from the first.
  Cmd.Font().SetSize(18);
  TXLSDefaultFormat* second = Cmd.AddAsDefault(u"Heading");
  // A name used twice adds a second entry instead of replacing the first, and Find then returns
  // the one added first.
  EXPECT_EQ(Cmd.Defaults().Count(), 2);
  EXPECT_NE(first->XF(), second->XF());
  EXPECT_EQ(Cmd.Defaults().Find(u"heading"), first);
  EXPECT_EQ(Cmd.Defaults().Find(u"none"), nullptr);
  EXPECT_TRUE(first->XF()->Locked());
  EXPECT_TRUE(first->XF()->Font()->Locked());
  // Taken before Clear, so that the format is no longer read through an entry of the cleared list.
  TXc12XF* xf = first->XF();
  Cmd.Defaults().Clear();
  EXPECT_FALSE(xf->Locked());
  // Clearing unlocks the format itself but leaves its font locked.
  EXPECT_TRUE(xf->Font()->Locked());
}

}  // namespace
}  // namespace xls
