// The column list of a sheet: widths in 1/256 of a character and their
// conversions, records split and merged as single columns change, range
// operations (widths, clearing, deleting, inserting, moving, copying), use
// counts of column formats, and the widths read back by python3-xlrd after
// an .xls save and by python3-openpyxl after an .xlsx save.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using test::MessageOf;

// Checks the column list of a sheet from two sides: tests change it through Cols(), the public
// interface, and look at the resulting records through List(), the model behind the same sheet. A
// record covers a span of columns with equal properties, so most tests compare the text from
// Records() to see where spans were split or merged. AddRecord() puts a starting span straight
// into the model. The last test stands outside the fixture: it saves workbooks and lets Python
// libraries read the widths back.
class TColumns : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSColumns& Cols() { return Sheet().Columns(); }
  TXc12Columns& List() { return Sheet().Xc12Sheet()->Columns(); }
  TXc12DataStyleSheet& Styles() { return Book.Manager()->StyleSheet(); }
  // The records as "min..max" (one column: "min"), with ":width" in 1/256
  // characters when AWidths.
  std::string Records(bool AWidths = false) {
    // Records appear in list order, so a comparison also checks their order. Rounding to whole
    // 1/256 units keeps floating-point noise out of the text: 31.25 characters print as 8000.
    std::string s;
    for (int32_t i = 0; i < List().Count(); ++i) {
      const TXc12Column* c = List().Items(i);
      if (!s.empty()) s += " ";
      s += std::to_string(c->Min());
      if (c->Max() != c->Min()) s += ".." + std::to_string(c->Max());
      if (AWidths) s += ":" + std::to_string(static_cast<int32_t>(std::lround(c->Width() * 256)));
    }
    return s;
  }
  // Bypasses the splitting and merging of the public interface, so spans go in as given. Callers
  // pass them in ascending order and without overlap.
  void AddRecord(int32_t AMin, int32_t AMax, int32_t AWidth) {
    TXc12Column* c = List().Add(Styles().XFs().DefaultXF());
    c->SetMin(AMin);
    c->SetMax(AMax);
    c->SetWidth(AWidth / 256.0);
    // The record refers to the default format, so its use is counted here by hand. Each record is
    // expected to hold one use of its format.
    Styles().XFEditor().UseStyle(Styles().XFs().DefaultXF());
  }
  // GoogleTest builds a new fixture for each test, so no columns or formats carry over from one
  // test to the next.
  TXLSSpreadsheet Book;
};

TEST_F(TColumns, WidthsOfSingleColumnsMergeIntoRecordsOfEqualColumns) {
  Cols()[0].SetWidth(4000);
  Cols()[1].SetWidth(8000);
  Cols()[2].SetWidth(8000);
  EXPECT_EQ(Records(true), "0:4000 1..2:8000");
  // Column 3 has no record and must fall back to the default width.
  const int32_t expected[] = {4000, 8000, 8000, Cols().DefaultWidth()};
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(Cols()[c].Width(), expected[c]) << c;
  for (int32_t c = 0; c < 3; ++c) EXPECT_TRUE(Cols()[c].Record()->Options().Contains(xcoCustomWidth)) << c;
  EXPECT_DOUBLE_EQ(Cols()[1].CharWidth(), 31.25);
}

TEST_F(TColumns, TheDefaultWidthOnAColumnWithoutARecordMakesNone) {
  EXPECT_EQ(Cols().DefaultWidth(), 2340);
  // Each setter gets the value the column already has by default, so none of them may create a
  // record.
  Cols()[5].SetWidth(2340);
  Cols()[5].SetHidden(false);
  Cols()[5].SetCollapsedOutline(false);
  Cols()[5].SetXF(Styles().XFs().DefaultXF());
  EXPECT_EQ(List().Count(), 0);
  EXPECT_EQ(Cols()[5].Width(), 2340);
  EXPECT_FALSE(Cols()[5].Hidden());
  EXPECT_EQ(Cols()[5].OutlineLevel(), 0);
}

TEST_F(TColumns, HidingOneColumnSplitsItsRecordAndShowingItMergesItBack) {
  AddRecord(0, 9, 3000);
  // Only column 4 differs now, so 0..9 becomes three records. The outer two keep equal properties,
  // which lets all three join again once column 4 is shown.
  Cols()[4].SetHidden(true);
  EXPECT_EQ(Records(), "0..3 4 5..9");
  EXPECT_TRUE(Cols()[4].Hidden());
  EXPECT_FALSE(Cols()[5].Hidden());
  EXPECT_EQ(Cols()[4].Width(), 3000);
  Cols()[4].SetHidden(false);
  EXPECT_EQ(Records(), "0..9");

  Cols()[9].SetOutlineLevel(2);
  // A negative level is ignored without an exception: the level stays at 2 and the split at column
  // 9 remains.
  Cols()[9].SetOutlineLevel(-1);
  EXPECT_EQ(Records(), "0..8 9");
  EXPECT_EQ(Cols()[9].OutlineLevel(), 2);
  Cols()[9].SetCollapsedOutline(true);
  EXPECT_TRUE(Cols()[9].CollapsedOutline());
  Cols()[9].SetCollapsedOutline(false);
  EXPECT_FALSE(Cols()[9].CollapsedOutline());
}

TEST_F(TColumns, RangeOperations) {
  struct TCase {
    const char* Name;
    std::vector<std::array<int32_t, 3>> Before;  // min, max, width
    std::function<void(TXLSColumns&)> Op;
    const char* After;
  };
  // Each case gives the records before, one operation and the expected text. Deleting 3..5 moves
  // 6..10 down to 3..7, and the two equal neighbours stay separate, while copying 0..1 to 2 does
  // merge into 0..3. Inserting three columns at 2 moves 5..6 to 8..9 and pushes 16382..16383 off
  // the sheet, whose last column is 16383. Moving 0..1 to 4 replaces the record at 5. Copying to
  // 16383 keeps only the first of the two columns, as the second would land on 16384.
  const TCase cases[] = {
      {"width inside a record", {{0, 10, 2340}}, [](TXLSColumns& C) { C.SetColWidth(2, 5, 3000); },
       "0..1:2340 2..5:3000 6..10:2340"},
      {"width between records", {{0, 0, 2340}, {25, 25, 2340}}, [](TXLSColumns& C) { C.SetColWidth(2, 3, 3000); },
       "0:2340 2..3:3000 25:2340"},
      {"width after every record", {{0, 0, 5000}}, [](TXLSColumns& C) { C.SetColWidth(4, 6, 3000); },
       "0:5000 4..6:3000"},
      {"the default width after every record", {{0, 0, 5000}}, [](TXLSColumns& C) { C.SetColWidth(4, 6, 2340); },
       "0:5000"},
      {"clear", {{0, 10, 3000}}, [](TXLSColumns& C) { C.ClearColumns(2, 4); }, "0..1:3000 5..10:3000"},
      {"delete", {{0, 10, 3000}}, [](TXLSColumns& C) { C.DeleteColumns(3, 5); }, "0..2:3000 3..7:3000"},
      {"insert", {{5, 6, 3000}, {16382, 16383, 4000}}, [](TXLSColumns& C) { C.InsertColumns(2, 3); },
       "8..9:3000"},
      {"insert cuts a straddling record", {{0, 4, 3000}}, [](TXLSColumns& C) { C.InsertColumns(2, 3); },
       "0..1:3000 5..7:3000"},
      {"move", {{0, 1, 3000}, {5, 5, 4000}}, [](TXLSColumns& C) { C.MoveColumns(0, 1, 4); }, "4..5:3000"},
      {"copy", {{0, 1, 3000}}, [](TXLSColumns& C) { C.CopyColumns(0, 1, 2); }, "0..3:3000"},
      {"copy past the last column", {{0, 1, 3000}}, [](TXLSColumns& C) { C.CopyColumns(0, 1, 16383); },
       "0..1:3000 16383:3000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases share one sheet, so the records of the previous case have to go first.
    List().Clear();
    for (const auto& r : c.Before) AddRecord(r[0], r[1], r[2]);
    c.Op(Cols());
    EXPECT_EQ(Records(true), c.After);
  }
}

TEST_F(TColumns, BadRangesRaiseAndChangeNothing) {
  AddRecord(0, 3, 3000);
  // Covers a reversed range, a negative start, an end or index one past the last column 16383, and
  // a target beyond it. The range error must also come up when the style argument is null.
  const std::function<void()> calls[] = {
      [&] { Cols().ClearColumns(5, 2); },        [&] { Cols().SetColWidth(-1, 2, 100); },
      [&] { Cols().DeleteColumns(0, 16384); },   [&] { Cols()[16384]; },
      [&] { Cols().MoveColumns(0, 1, 20000); },  [&] { Cols().BeginSetStyle(3, 1, nullptr); },
  };
  for (const auto& call : calls) EXPECT_EQ(MessageOf<EXLSException>(call), "Invalid columns");
  // The width has a lower and an upper limit. The character width is held to them too: 1e9
  // characters times 256 would not even fit in 32 bits.
  const std::function<void()> widths[] = {
      [&] { Cols()[1].SetWidth(-1); },          [&] { Cols()[1].SetWidth(70000); },
      [&] { Cols().SetColWidth(0, 1, -256); },  [&] { Cols()[1].SetCharWidth(1e9); },
  };
  for (const auto& call : widths) EXPECT_EQ(MessageOf<EXLSException>(call), "Invalid column width");
  // One comparison after all the failed calls is enough, since a partial change by any of them
  // would show in the record.
  EXPECT_EQ(Records(true), "0..3:3000");
}

TEST_F(TColumns, EachRecordHoldsOneUseOfItsFormat) {
  TXc12XFEditor& editor = Styles().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontColorRGB(0x00FF00);
  TXc12XF* green = editor.EndEdit();
  // Later counts are compared with this value, so uses that exist before any column has the format
  // do not matter.
  const int32_t base = green->RefCount();
  Cols()[2].SetXF(green);
  Cols()[3].SetXF(green);  // merges with column 2: still one record
  EXPECT_EQ(Records(), "2..3");
  EXPECT_EQ(green->RefCount(), base + 1);
  // Column 2 no longer equals column 3, so the shared record becomes two and the new one takes a
  // use of its own.
  Cols()[2].SetWidth(5000);  // splits: two records
  EXPECT_EQ(green->RefCount(), base + 2);
  Cols().ClearColumns(0, 10);
  EXPECT_EQ(green->RefCount(), base);
}

TEST_F(TColumns, PixelAndPointWidthsFollowTheStandardDigitWidth) {
  const int32_t w = Styles().StdFontWidth();
  // The expected values below divide by the digit width, so zero must stop the test here.
  ASSERT_GT(w, 0);
  Cols()[0].SetWidth(2560);  // ten characters
  // The division 128 / w is an integer one. With a digit width of 7 it gives 18, and 2578 / 256 *
  // 7 = 70.49 is cut to 70. PixelWidth2 adds 5 pixels of padding and rounds: 9.995 * 7 + 5 =
  // 74.965 gives 75.
  EXPECT_EQ(Cols()[0].PixelWidth(), static_cast<int32_t>((2560 + 128 / w) / 256.0 * w));
  EXPECT_EQ(Cols()[0].PixelWidth2(), static_cast<int32_t>(std::nearbyint((10 * 100 - 0.5) / 100 * w + 5)));
  // The way back takes off the 5 pixels of padding first, so ten digits plus 5 make exactly ten
  // characters, or 2560.
  Cols()[1].SetPixelWidth(10 * w + 5);
  EXPECT_EQ(Cols()[1].Width(), 2560);
  EXPECT_EQ(Cols().DefaultPixelWidth(), static_cast<int32_t>(std::nearbyint((2340 / 256.0 * 100 - 0.5) / 100 * w + 5)));
}

TEST_F(TColumns, WidthChangesAreReportedWithTheRecordsSpan) {
  std::vector<std::pair<int32_t, int32_t>> calls;
  Cols().SetOnColWidthChange([&](TXLSColumns&, int32_t A, int32_t B) { calls.emplace_back(A, B); });
  Cols()[3].SetWidth(3000);
  // Column 4 now equals column 3 and joins its record, so the report names the merged span 3..4
  // and not the column that was set.
  Cols()[4].SetWidth(3000);
  Cols()[4].SetCharWidth(20);  // no report
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(3, 3));
  EXPECT_EQ(calls[1], std::make_pair(3, 4));
}

TEST_F(TColumns, InsertingKeepsTheFormatOfTheColumnBefore) {
  AddRecord(1, 1, 5000);
  // The new columns 2 and 3 take over the width of column 1 and merge with it into 1..3.
  Cols().InsertColumnsKeepFmt(2, 2);
  EXPECT_EQ(Records(true), "1..3:5000");
  // A default column before the inserted ones passes nothing on.
  Cols().InsertColumnsKeepFmt(6, 2);
  EXPECT_EQ(Records(true), "1..3:5000");
  // There is no column before column 0 to copy from, so the records just move up by one.
  Cols().InsertColumnsKeepFmt(0, 1);
  EXPECT_EQ(Records(true), "2..4:5000");
}

TEST_F(TColumns, OutlineGroupsOfColumnsCollapseAndExpand) {
  for (int32_t c = 1; c <= 3; ++c) Cols()[c].SetOutlineLevel(1);
  // The column right after the group, here 4, carries the collapsed mark, while the grouped
  // columns 1..3 are the ones hidden.
  Cols().ToggleGrouped(4);
  EXPECT_TRUE(Cols()[4].CollapsedOutline());
  for (int32_t c = 1; c <= 3; ++c) EXPECT_TRUE(Cols()[c].Hidden()) << c;
  EXPECT_FALSE(Cols()[0].Hidden());
  Cols().ToggleGrouped(4);
  EXPECT_FALSE(Cols()[4].CollapsedOutline());
  for (int32_t c = 1; c <= 3; ++c) EXPECT_FALSE(Cols()[c].Hidden()) << c;
  Cols().ToggleGroupedAll(1);
  for (int32_t c = 1; c <= 3; ++c) EXPECT_TRUE(Cols()[c].Hidden()) << c;
  EXPECT_TRUE(Cols()[4].CollapsedOutline());
}

TEST_F(TColumns, AssignSharesTheFormatsAndCountsTheirUses) {
  TXc12XFEditor& editor = Styles().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontColorRGB(0x0000FF);
  TXc12XF* blue = editor.EndEdit();
  Cols()[3].SetXF(blue);
  const int32_t uses = blue->RefCount();
  // The second sheet belongs to the same workbook, so its columns can refer to the same format
  // object. The copied record adds one use and no new format.
  TXLSWorksheet& other = *Book.Add();
  other.Columns().Assign(List());
  EXPECT_EQ(other.Xc12Sheet()->Columns().Count(), 1);
  EXPECT_EQ(blue->RefCount(), uses + 1);
}

// The wizard's error export: 4000 and 8000 read back as xlrd and openpyxl
// see them (the .xls record holds the width in 1/255, the .xlsx part in
// characters).
TEST(ColumnsFiles, WidthsReadBackAfterXlsAndXlsxSaves) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = test::MakeTempDir("columns_files");
  const auto fill = [](TXLSSpreadsheet& ABook) {
    ABook[0]->SetAsString(0, 0, u"Code");
    ABook[0]->Columns()[0].SetWidth(4000);
    ABook[0]->Columns()[1].SetWidth(8000);
    ABook[0]->Columns()[2].SetWidth(8000);
  };
  {
    TXLSSpreadsheet xls;
    xls.SetVersion(xvExcel97);
    fill(xls);
    xls.SaveToFile(PathToText(dir / "widths.xls"), xvExcel97);
  }
  {
    TXLSSpreadsheet xlsx;
    xlsx.SetVersion(xvExcel2007);
    fill(xlsx);
    xlsx.SaveToFile(PathToText(dir / "widths.xlsx"), xvExcel2007);
  }
  // xlrd fills colinfo_map only when formatting_info is on. The widths come back in 1/256 of a
  // character, scaled by 255/256: 8000 gives 7968.75, rounded to 7969.
  const test::TCommandResult xlrd = test::RunPython(
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
      "print(' '.join('%d:%d' % (c, s.colinfo_map[c].width) for c in range(3)))\n",
      {(dir / "widths.xls").string()});
  ASSERT_EQ(xlrd.ExitCode, 0) << xlrd.Output;
  // 4000 / 256 characters x 255, rounded.
  EXPECT_EQ(test::SplitLines(xlrd.Output).at(0), "0:3984 1:7969 2:7969");
  const test::TCommandResult opx = test::RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "d = ws.column_dimensions\n"
      "print(' '.join('%s:%r:%s' % (k, d[k].width, d[k].customWidth) for k in ('A', 'B', 'C')))\n",
      {(dir / "widths.xlsx").string()});
  ASSERT_EQ(opx.ExitCode, 0) << opx.Output;
  // openpyxl keys a span of columns by its first column.
  const std::string line = test::SplitLines(opx.Output).at(0);
  // Columns B and C are saved as one span, which openpyxl lists under B, so the text for C is cut
  // off before comparing. The widths are plain characters: 4000 / 256 = 15.625.
  EXPECT_EQ(line.substr(0, line.find(" C:")), "A:15.625:True B:31.25:True");
}

}  // namespace
}  // namespace xls
