// The workbook options, the window data of the first book view and the
// protection of a sheet, over their data-model records.

#include <gtest/gtest.h>

#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbookOptions.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

// Each test changes a setting through a wrapper built over data-model records and then reads the
// records, or changes a record and reads the wrapper, so both sides must agree. Most settings show
// in the record at once. Right-to-left is held by the options and reaches the sheet views only in
// the step before writing.
TEST(Options, NegatedAndMappedCalculationFlags) {
  TXc12CalcPr calc;
  TXc12WorkbookPr wb;
  TXLSOptionsDialog o(calc, wb);
  // Stored negated: true here gives FullPrecision false, just as SetUncalced(true) gives
  // CalcCompleted false.
  o.SetPrecisionAsDisplayed(true);
  EXPECT_FALSE(calc.FullPrecision());
  o.SetUncalced(true);
  EXPECT_FALSE(calc.CalcCompleted());
  o.SetR1C1Mode(true);
  EXPECT_EQ(calc.RefMode(), x12rmR1C1);
  EXPECT_TRUE(o.R1C1Mode());
  o.SetR1C1Mode(false);
  EXPECT_EQ(calc.RefMode(), x12rmA1);
  o.SetMaxIterations(42);
  EXPECT_EQ(o.CalcCount(), 42);
  o.SetDate1904(true);
  EXPECT_TRUE(wb.Date1904());
  // Set to true first, so that the false read after Clear shows a reset.
  o.SetSaveRecalc(true);
  o.Clear();
  EXPECT_FALSE(o.SaveRecalc());
}

TEST(Options, RightToLeftReachesEverySheetViewOnlyOnceWritten) {
  TXLSSpreadsheet book;
  book.Add();
  TXc12Manager& m = *book.Manager();
  TXLSOptionsDialog o(m.Workbook().CalcPr(), m.Workbook().WorkbookPr());
  // Set on the view itself while the option is still unset: PrepareWrite must then leave each view
  // as it was, false on sheet 0 and true on sheet 1.
  m.Worksheets().Items(1)->SheetViews().Items(0)->SetRightToLeft(true);
  o.PrepareWrite(m.Worksheets());
  EXPECT_FALSE(m.Worksheets().Items(0)->SheetViews().Items(0)->RightToLeft());
  EXPECT_TRUE(m.Worksheets().Items(1)->SheetViews().Items(0)->RightToLeft());
  o.SetRightToLeft(true);
  o.PrepareWrite(m.Worksheets());
  for (int32_t s = 0; s < m.Worksheets().Count(); ++s)
    EXPECT_TRUE(m.Worksheets().Items(s)->SheetViews().Items(0)->RightToLeft()) << s;
}

TEST(Options, TheWorkbooksOwnOptionsApplyOnEverySave) {
  TXLSSpreadsheet book;
  book.Add();
  book.OptionsDialog().SetRightToLeft(true);
  book.WorkbookData().SetSelectedTab(1);
  TXc12Manager& m = *book.Manager();
  // Runs the step before saving without writing a file; it has to apply the book's own options, as
  // PrepareWrite is not called here.
  book.BeforeWrite();
  for (int32_t s = 0; s < m.Worksheets().Count(); ++s)
    EXPECT_TRUE(m.Worksheets().Items(s)->SheetViews().Items(0)->RightToLeft()) << s;
  EXPECT_EQ(m.Workbook().BookViews().Items(0)->ActiveTab(), 1);
}

TEST(Options, WindowOptionsMapToTheBookView) {
  TXc12BookViews views;
  TXLSWorkbookData d(views);
  // The set states the whole choice: the scroll bars, left out of it, are turned off.
  d.SetOptions({woHidden, woTabs});
  const TXc12BookView& v = *views.Items(0);
  EXPECT_EQ(v.Visibility(), x12vHidden);
  EXPECT_TRUE(v.ShowSheetTabs());
  EXPECT_FALSE(v.ShowHorizontalScroll());
  EXPECT_FALSE(v.ShowVerticalScroll());
  // Two visibilities read back as the one option woHidden, so the mapping cannot be reversed
  // exactly.
  views.Items(0)->SetVisibility(x12vVeryHidden);
  EXPECT_TRUE(d.Options().Contains(woHidden));
  d.SetSelectedTab(3);
  d.SetWidth(800);
  EXPECT_EQ(v.ActiveTab(), 3);
  EXPECT_EQ(v.WindowWidth(), 800);
}

TEST(Options, APasswordProtectsTheSheetUnlessItIsEmpty) {
  TXc12SheetProtection data;
  TXLSSheetProtection p(data);
  // The hash is stored even for an empty text, but Sheet and Objects stay false.
  p.SetPassword(u"");
  EXPECT_EQ(data.Password(), PasswordHash16(std::u16string_view(u"")));
  EXPECT_FALSE(p.Sheet());
  EXPECT_FALSE(p.Objects());
  p.SetPassword(u"secret");
  EXPECT_EQ(p.PasswordHash(), PasswordHash16(std::u16string_view(u"secret")));
  EXPECT_TRUE(p.Sheet());
  EXPECT_TRUE(p.Objects());
  EXPECT_TRUE(p.Scenarios());
  p.SetFormatCells(false);
  EXPECT_FALSE(data.FormatCells());
  // Clear does not turn every flag off: the hash becomes 0 and Sheet false, while FormatCells,
  // made false above, returns to true.
  p.Clear();
  EXPECT_EQ(data.Password(), 0);
  EXPECT_FALSE(p.Sheet());
  EXPECT_TRUE(p.FormatCells());
}

}  // namespace
}  // namespace xls
