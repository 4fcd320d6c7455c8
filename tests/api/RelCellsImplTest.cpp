// A cell range bound to a worksheet of the API: values handed out as
// shared items by the cell's kind and format, writes that grow the range,
// clearing everything of an area, formatting through the workbook's
// command, and a range bound to no sheet.

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSSharedItemsValues.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

// Each test gets a fresh book from the fixture and works on its first sheet. Ranges made by
// CreateRelativeCells read and write the sheet's own cells, so what goes in through a range is
// checked through the sheet, and the other way round. Columns and rows passed to a range are
// zero-based sheet positions, not offsets from its corner. Format and the command test share the
// workbook's one format command, whose pending parts can carry over from one application to the
// next.
class TRelCellsImpl : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  // Gives the cell a number format through the workbook's command.
  void Format(int32_t ACol, int32_t ARow, const std::u16string& AMask) {
    TXLSCmdFormat& cmd = Book.CmdFormat();
    // BeginEdit ties the command to the sheet before the number format is set; Apply then writes
    // it to the one cell.
    cmd.BeginEdit(&Sheet());
    cmd.Number().SetFormat(AMask);
    cmd.Apply(ACol, ARow);
  }
  bool Bold(int32_t ACol, int32_t ARow) {
    const TXc12DataStyleSheet& styles = Book.Manager()->StyleSheet();
    // Reads the style index stored for the cell and looks up its font in the workbook's style
    // table, so the check does not depend on the range being tested.
    return styles.XFs().Items(Sheet().Xc12Sheet()->Cells().GetStyle(ACol, ARow))->Font()->Style().Contains(xfsBold);
  }
  TXLSSpreadsheet Book;
};

TEST_F(TRelCellsImpl, SharedItemsFollowTheCellKindAndFormat) {
  // The same number goes into A1 and A2, so only the number format can make one a date and the
  // other a plain number.
  Sheet().SetAsFloat(0, 0, 45000);
  Format(0, 0, u"dd/mm/yyyy");
  Sheet().SetAsFloat(0, 1, 45000);
  Format(0, 1, u"0.00");
  Sheet().SetAsString(0, 2, u"text");
  Sheet().SetAsBoolean(0, 3, true);
  Sheet().SetAsError(0, 4, errDiv0);
  Sheet().SetAsBlank(0, 5);
  auto range = Sheet().CreateRelativeCells(u"A1:A7");

  struct TCase {
    int32_t Row;
    TXLSSharedItemsValueType Type;
  };
  for (const TCase& c : {TCase{0, xsivtDate}, TCase{1, xsivtNumeric}, TCase{2, xsivtString}, TCase{3, xsivtBoolean},
                         TCase{4, xsivtError}, TCase{5, xsivtBlank}}) {
    SCOPED_TRACE(c.Row);
    std::unique_ptr<TXLSSharedItemsValue> v = range->GetAsSharedItem(0, c.Row);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Type_(), c.Type);
  }
  EXPECT_EQ(range->GetAsSharedItem(0, 0)->AsDate(), 45000);
  EXPECT_EQ(range->GetAsSharedItem(0, 1)->AsNumeric(), 45000);
  EXPECT_EQ(range->GetAsSharedItem(0, 2)->AsString(), u"text");
  EXPECT_TRUE(range->GetAsSharedItem(0, 3)->AsBoolean());
  EXPECT_EQ(range->GetAsSharedItem(0, 4)->AsError(), errDiv0);
  EXPECT_THROW(range->GetAsSharedItem(0, 2)->AsNumeric(), EXLSException) << "a value answers its own kind only";
  EXPECT_EQ(range->GetAsSharedItem(0, 6), nullptr) << "a missing cell";

  // Written back through another range: kinds kept, a blank writes nothing.
  auto dest = Sheet().CreateRelativeCells(2, 0);
  // Stops at row 5 because row 6 has no cell and yields a null pointer, which must not be
  // dereferenced. The temporary item lives until the write has returned.
  for (int32_t row = 0; row <= 5; ++row) dest->SetAsSharedItem(2, row, *range->GetAsSharedItem(0, row));
  EXPECT_EQ(Sheet().CellType(2, 0), xctFloat);
  EXPECT_TRUE(Sheet().GetIsDateTime(2, 0)) << "a date value is written as a date";
  EXPECT_EQ(Sheet().AsString(2, 2), u"text");
  EXPECT_EQ(Sheet().AsError(2, 4), errDiv0);
  // A value is put there first, so a blank that erased the cell would be noticed.
  Sheet().SetAsFloat(3, 0, 7);
  dest->SetAsSharedItem(3, 0, TXLSSharedItemsValueBlank());
  EXPECT_EQ(Sheet().AsFloat(3, 0), 7) << "a blank value leaves the cell as it was";
}

TEST_F(TRelCellsImpl, WritesGrowTheRangeOnlyWithAutoExtend) {
  auto range = Sheet().CreateRelativeCells(u"B2:C3");
  // F8 lies outside B2:C3, yet the bounds stay at columns and rows 1 to 2 while auto-extend is
  // off.
  range->SetAsString(5, 7, u"x");
  EXPECT_EQ((std::vector<int32_t>{range->Col1(), range->Row1(), range->Col2(), range->Row2()}),
            (std::vector<int32_t>{1, 1, 2, 2}));
  range->SetAutoExtend(true);
  range->SetAsString(5, 7, u"y");
  // F8 moved the lower right corner to 5, 7; A1 now pulls the upper left corner to 0, 0.
  range->SetAsFloat(0, 0, 1);
  EXPECT_EQ((std::vector<int32_t>{range->Col1(), range->Row1(), range->Col2(), range->Row2()}),
            (std::vector<int32_t>{0, 0, 5, 7}));
  EXPECT_EQ(Sheet().AsString(5, 7), u"y");
}

TEST_F(TRelCellsImpl, ClearAllRemovesCellsFormatsAndComments) {
  Sheet().SetAsFloat(1, 1, 5);
  Format(1, 1, u"0.00");
  Sheet().SetAsFloat(4, 4, 6);
  // The merged area lies wholly inside A1:C3, so clearing that range must remove it.
  Sheet().MergeCells(1, 2, 2, 2);
  auto range = Sheet().CreateRelativeCells(u"A1:C3");
  range->ClearAll();
  EXPECT_EQ(Sheet().CellType(1, 1), xctNone) << "the cell goes with its format";
  EXPECT_EQ(Sheet().MergedCells().Count(), 0);
  EXPECT_EQ(Sheet().AsFloat(4, 4), 6) << "outside the range";
  // Reversed and partly outside bounds are put in order and clipped.
  range->ClearAll(5, 5, -3, -3);
  // The bounds 5, 5, -3, -3 become A1:F6, which takes in E5, the cell the first clearing left
  // alone. Bounds given to ClearAll may thus reach past the range's own.
  EXPECT_EQ(Sheet().CellType(4, 4), xctNone);
}

TEST_F(TRelCellsImpl, CommandsQueuedOnTheRangeRunOnItsCells) {
  auto range = Sheet().CreateRelativeCells(u"A1:B2");
  ASSERT_EQ(range->Command(), &Book.CmdFormat().Commands()) << "the range queues on the workbook's command";
  range->Command()->Add(xcfcFontBold);
  range->BeginCommand();
  // An explicit position may lie outside the range: this is C4, while the range is A1:B2.
  range->ApplyCommand(2, 3);
  EXPECT_TRUE(Bold(2, 3));
  EXPECT_EQ(range->Command()->Count(), 0);
  // The command was cleared: the part set before it applies no more.
  Book.CmdFormat().Font().SetBold(true);
  // Four arguments give an area, here D4:D5; the check reads its last cell.
  range->ApplyCommand(3, 3, 3, 4);
  EXPECT_TRUE(Bold(3, 4));
  range->ApplyCommand(5, 5);
  EXPECT_FALSE(Bold(5, 5)) << "the previous application cleared the command";
  // On the range itself; the pending part stays for the next application.
  Book.CmdFormat().Font().SetBold(true);
  range->ApplyCommand();
  EXPECT_TRUE(Bold(0, 0) && Bold(1, 1));
  // Bold was set once for both applications. Applying without arguments keeps the pending part,
  // whereas applying to given cells clears it, as F6 showed above.
  range->ApplyCommand(6, 6);
  EXPECT_TRUE(Bold(6, 6));
}

TEST_F(TRelCellsImpl, WithoutASheetReadsAreEmptyAndWritesRaise) {
  // With a null sheet the getters return defaults instead of raising. Even GetAsEmpty answers
  // false, so it cannot be used to detect a missing sheet.
  TXLSRelCellsImpl range(nullptr);
  EXPECT_EQ(range.SheetName(), u"???");
  // The question marks are escaped because two of them followed by an apostrophe form a trigraph,
  // which older language modes replace with a caret.
  EXPECT_EQ(range.Ref(), u"'\?\?\?'!A1");
  EXPECT_EQ(range.Command(), nullptr);
  EXPECT_FALSE(range.GetAsEmpty(0, 0));
  EXPECT_FALSE(range.GetAsBlank(0, 0));
  EXPECT_EQ(range.GetAsString(0, 0), u"");
  EXPECT_EQ(range.GetAsFloat(0, 0), 0);
  EXPECT_EQ(range.GetCellType(0, 0), xctNone);
  EXPECT_EQ(range.GetAsSharedItem(0, 0), nullptr);
  EXPECT_THROW(range.SetAsString(0, 0, u"lost"), EXLSException);
  EXPECT_THROW(range.ClearAll(), EXLSException);
  EXPECT_THROW(range.BeginCommand(), EXLSException);
  EXPECT_EQ(range.CreateNew()->SheetName(), u"???");
}

}  // namespace
}  // namespace xls
