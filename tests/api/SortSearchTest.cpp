// The worksheet's sort of a block of rows and its resumable text search.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSRange.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

// A cell as a short text: "n:2", "s:b", "b:TRUE", "e:#DIV/0!", "blank",
// "-" for no cell.
std::string Show(const TXLSWorksheet& ws, int32_t ACol, int32_t ARow) {
  // A formula cell shows the same prefix as a plain cell of its result kind, so a sorted column
  // compares by value whether or not a formula holds it. A type not named here falls to the
  // default and shows as an error.
  switch (ws.CellType(ACol, ARow)) {
    case xctNone: return "-";
    case xctBlank: return "blank";
    case xctFloat: case xctFloatFormula: return "n:" + U8(ws.AsString(ACol, ARow));
    case xctString: case xctStringFormula: return "s:" + U8(ws.AsString(ACol, ARow));
    case xctBoolean: case xctBooleanFormula: return "b:" + U8(ws.AsString(ACol, ARow));
    default: return "e:" + U8(ws.AsString(ACol, ARow));
  }
}

// Both row bounds are inclusive and zero-based: rows 0 to 2 give three entries, with "-" standing
// for a gap so that positions in the list match rows.
std::vector<std::string> Column(const TXLSWorksheet& ws, int32_t ACol, int32_t ARow1, int32_t ARow2) {
  std::vector<std::string> out;
  for (int32_t r = ARow1; r <= ARow2; ++r) out.push_back(Show(ws, ACol, r));
  return out;
}

// Writes "n:..", "s:..", "b:..", "e" (#DIV/0!), "blank" or "-" down a column.
void Fill(TXLSWorksheet& ws, int32_t ACol, int32_t ARow, const std::vector<std::string>& AValues) {
  // Each value takes one row. A "-" matches no branch, so nothing is written and whatever the cell
  // held before stays; the row still advances, which is how the tests leave gaps.
  for (const std::string& v : AValues) {
    // A search backwards from position 0 can match at the start alone, so this tests for a prefix;
    // the rest of the text is the value.
    if (v.rfind("n:", 0) == 0) ws.SetAsFloat(ACol, ARow, std::stod(v.substr(2)));
    else if (v.rfind("s:", 0) == 0) ws.SetAsString(ACol, ARow, U16(v.substr(2)));
    else if (v == "b:TRUE" || v == "b:FALSE") ws.SetAsBoolean(ACol, ARow, v == "b:TRUE");
    else if (v == "e") ws.SetAsError(ACol, ARow, errDiv0);
    else if (v == "blank") ws.SetAsBlank(ACol, ARow);
    ++ARow;
  }
}

// Each case fills column A from row 0, sorts it as a one-column area and reads it back. Ascending
// puts numbers before texts, Booleans, errors and blanks; descending is the exact reverse, blanks
// first.
TEST(Sort, KindsAndValuesInBothDirections) {
  struct TCase {
    const char* Name;
    std::vector<std::string> In;
    bool Ascending, CaseSensitive;
    std::vector<std::string> Want;
  };
  // The blank is a formatted cell: the last key of the block is a cell.
  const TCase cases[] = {
      {"two rows", {"n:5", "n:3"}, true, false, {"n:3", "n:5"}},
      {"kinds ascending", {"blank", "e", "b:TRUE", "s:b", "n:2"}, true, false,
       {"n:2", "s:b", "b:TRUE", "e:#DIV/0!", "blank"}},
      {"kinds descending", {"n:2", "s:b", "b:TRUE", "e", "blank"}, false, false,
       {"blank", "e:#DIV/0!", "b:TRUE", "s:b", "n:2"}},
      {"numbers", {"n:10", "n:-2.5", "n:0", "n:1E+300", "n:-1E+300"}, true, false,
       {"n:-1E+300", "n:-2.5", "n:0", "n:10", "n:1E+300"}},
      {"Booleans", {"b:TRUE", "b:FALSE", "b:TRUE"}, true, false, {"b:FALSE", "b:TRUE", "b:TRUE"}},
      // Case-insensitive: a and A tie and keep their order.
      {"texts ignoring case", {"s:b", "s:A", "s:B", "s:a", "s:ab"}, true, false,
       {"s:A", "s:a", "s:ab", "s:b", "s:B"}},
      {"texts by code unit", {"s:b", "s:A", "s:B", "s:a", "s:ab"}, true, true,
       {"s:A", "s:B", "s:a", "s:ab", "s:b"}},
      {"letters beyond ASCII ignoring case", {"s:\xc3\xa9t\xc3\xa9", "s:\xc3\x89T\xc3\x89", "s:Z"}, true, false,
       {"s:Z", "s:\xc3\xa9t\xc3\xa9", "s:\xc3\x89T\xc3\x89"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    TXLSWorksheet& ws = *book[0];
    Fill(ws, 0, 0, c.In);
    // The sort takes an inclusive last row, so five values give 4.
    const int32_t last = static_cast<int32_t>(c.In.size()) - 1;
    ws.Sort(0, 0, 0, last, c.Ascending, c.CaseSensitive);
    EXPECT_EQ(Column(ws, 0, 0, last), c.Want);
  }
}

TEST(Sort, FormulasSortByTheirCachedResult) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsString(0, 0, u"x");
  ws.SetAsFormula(0, 1, u"1+1");
  // The cached result is set by hand, because the sort goes by this stored number: 2 places the
  // formula before the 3 in row 2, and both before the text.
  ws.SetAsNumFormulaValue(0, 1, 2);
  ws.SetAsFloat(0, 2, 3);
  ws.Sort(0, 0, 0, 2, true, false);
  EXPECT_EQ(Column(ws, 0, 0, 2), (std::vector<std::string>{"n:2", "n:3", "s:x"}));
  EXPECT_EQ(U8(ws.AsFormula(0, 0)), "1+1");  // moved unchanged
}

// Rows are compared by column A, then by B where A is equal. Of rows 1 to 5, the two with 1 come
// first (row 2, then row 5), then the two with 2 (row 3 with "x", then row 1 with "z"), then row
// 4, which has no key.
TEST(Sort, TiesGoToTheFollowingColumnsAndOuterRowsStay) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  // Rows 0 and 6 have no key cell: they stay, as does column D outside
  // the area.
  Fill(ws, 0, 0, {"-", "n:2", "n:1", "n:2", "-", "n:1", "-"});
  Fill(ws, 1, 0, {"s:top", "s:z", "s:y", "s:x", "s:gap", "-", "s:bottom"});
  Fill(ws, 2, 0, {"-", "-", "n:9", "-", "-", "n:8", "-"});
  Fill(ws, 3, 0, {"s:d0", "s:d1", "s:d2", "s:d3", "s:d4", "s:d5", "s:d6"});
  // The area covers columns A to C and rows 0 to 6, but the rows that move run from the first key
  // cell to the last, here rows 1 to 5.
  ws.Sort(0, 0, 2, 6, true, false);
  // Key 1: B "y" against no cell (a cell first); key 2: "x" before "z";
  // the row without a key cell between them goes last of the block.
  EXPECT_EQ(Column(ws, 0, 0, 6), (std::vector<std::string>{"-", "n:1", "n:1", "n:2", "n:2", "-", "-"}));
  EXPECT_EQ(Column(ws, 1, 0, 6), (std::vector<std::string>{"s:top", "s:y", "-", "s:x", "s:z", "s:gap", "s:bottom"}));
  EXPECT_EQ(Column(ws, 2, 0, 6), (std::vector<std::string>{"-", "n:9", "n:8", "-", "-", "-", "-"}));
  EXPECT_EQ(Column(ws, 3, 0, 6), (std::vector<std::string>{"s:d0", "s:d1", "s:d2", "s:d3", "s:d4", "s:d5", "s:d6"}));
}

TEST(Sort, CellsMoveWithFormatsAndRowsKeepTheirHeights) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsFloat(0, 0, 3);
  ws.SetAsFloat(0, 1, 1);
  ws.SetAsFloat(0, 2, 2);
  ws.Range(0, 0, 0, 0).SetNumberFormat(u"0.00%");
  const int32_t percent = ws.CellFormatIndex(0, 0);
  // The percent format must differ from index 0, or the check below that row 0 is back at the
  // default would prove nothing.
  ASSERT_NE(percent, 0);
  // Row 0's only cell leaves it; its height stays with the row.
  ws.Rows()[0].SetHeight(600);
  ws.Rows()[2].SetHeight(900);
  ws.Sort(0, 0, 0, 2, true, false);
  EXPECT_EQ(Column(ws, 0, 0, 2), (std::vector<std::string>{"n:1", "n:2", "n:3"}));
  // The 3 went from row 0 to row 2 and took its format along.
  EXPECT_EQ(ws.CellFormatIndex(0, 2), percent);
  EXPECT_EQ(ws.CellFormatIndex(0, 0), 0);
  EXPECT_EQ(ws.Rows()[0].Height(), 600);
  EXPECT_EQ(ws.Rows()[2].Height(), 900);

  // A sheet-wide area with a handful of cells: the work follows the cells.
  ws.Sort(0, 0, 16383, 1048575, false, false);
  // 16383 and 1048575 are the last column and row of an xlsx sheet, so this is also the largest
  // area accepted; one more in either is refused in the next test.
  EXPECT_EQ(Column(ws, 0, 0, 2), (std::vector<std::string>{"n:3", "n:2", "n:1"}));
}

TEST(Sort, AreaOutsideTheSheetRaisesAndChangesNothing) {
  const std::filesystem::path dir = MakeTempDir("sort_refused");
  struct TCase {
    int32_t C1, R1, C2, R2;
    bool Biff;
  };
  // Each case breaks one bound. The BIFF pair would fit an xlsx sheet, so these two show that the
  // limit follows the version of the book.
  const TCase cases[] = {
      {-1, 0, 0, 2, false}, {0, -5, 0, 2, false}, {0, 0, 16384, 2, false}, {0, 0, 0, 1048576, false},
      {0, 0, 256, 2, true},  // a BIFF-backed book has 256 columns
      {0, 0, 0, 65536, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.C1 << "," << c.R1 << "," << c.C2 << "," << c.R2 << (c.Biff ? " biff" : ""));
    TXLSSpreadsheet book;
    // The version is set before the sheet is fetched and filled, so that the sort checks against
    // the limits of that format.
    if (c.Biff) book.SetVersion(xvExcel97);
    TXLSWorksheet& ws = *book[0];
    Fill(ws, 0, 0, {"n:3", "n:1", "n:2"});
    try {
      ws.Sort(c.C1, c.R1, c.C2, c.R2, true, false);
      ADD_FAILURE() << "no exception";
    } catch (const EXLSException& E) {
      EXPECT_STREQ(E.what(), "Sort area is outside the sheet");
    }
    // The sheet is checked after a save and a load, so an area refused halfway through would show
    // in the file as well. The extension goes with the version of the book.
    const std::filesystem::path out = dir / (c.Biff ? "refused.xls" : "refused.xlsx");
    book.SaveToFile(PathToText(out));
    TXLSSpreadsheet back;
    back.LoadFromFile(PathToText(out));
    EXPECT_EQ(Column(*back[0], 0, 0, 2), (std::vector<std::string>{"n:3", "n:1", "n:2"}));
  }
}

TEST(Sort, WithoutAreaSortsTheOneSelectedArea) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  Fill(ws, 1, 0, {"n:3", "n:1", "n:2"});
  // A view is added where the sheet has none, since the selection that the sort reads lives in the
  // view.
  TXc12SheetView* view = ws.Xc12Sheet()->SheetViews().Count() > 0 ? ws.Xc12Sheet()->SheetViews()[0]
                                                                     : ws.Xc12Sheet()->SheetViews().Add();
  TXc12Selection* selection = view->Selection().Add();

  // No area, then two areas: warning 6004, nothing sorted.
  for (int32_t areas : {0, 2}) {
    SCOPED_TRACE(areas);
    // Clearing first makes the number of areas exactly that of this round.
    selection->SQRef().Clear();
    // The two areas are the same B1:B3. Equal areas are still counted as two, so the sort is
    // declined.
    for (int32_t i = 0; i < areas; ++i) selection->SQRef().Add(1, 0, 1, 2);
    // Warnings go to a list that can be read here, and the list is emptied each round so that a
    // count of 1 means this sort.
    book.Errors().SetSaveToList(true);
    book.Errors().Clear();
    ws.Sort(true, false);
    const TStringList* list = book.Errors().ErrorList();
    ASSERT_EQ(list->Count(), 1);
    // The list keeps the warning's number beside its text.
    EXPECT_EQ(list->Objects(0), 6004);
    EXPECT_EQ(U8(list->Strings(0)), "W6004: Sort can not be performed on multiple selected areas");
    EXPECT_EQ(Column(ws, 1, 0, 2), (std::vector<std::string>{"n:3", "n:1", "n:2"}));
  }
  selection->SQRef().Clear();
  selection->SQRef().Add(1, 0, 1, 2);
  ws.Sort(true, false);
  EXPECT_EQ(Column(ws, 1, 0, 2), (std::vector<std::string>{"n:1", "n:2", "n:3"}));
}

// ---- Search ---------------------------------------------------------------------------------

struct THit {
  // Column and row are zero-based, the position in the text is one-based: "ab" in "xab" is at 2.
  // Text is the whole text of the cell, not the part that matched.
  int32_t Col, Row, Pos;
  std::string Text;
  bool operator==(const THit&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const THit& AHit) {
  return AOut << "(" << AHit.Col << "," << AHit.Row << ") @" << AHit.Pos << " " << AHit.Text;
}

// Starts the search afresh, then takes one hit per call until FindText returns false. The hit's
// data is read right after each success, as it describes the latest hit. The limit of 100 ends the
// loop should a search fail to advance.
std::vector<THit> AllHits(TXLSWorksheet& ws, const std::u16string& AText, bool ACaseInsensitive) {
  std::vector<THit> hits;
  ws.BeginFindText();
  while (ws.FindText(AText, ACaseInsensitive) && hits.size() < 100) {
    THit hit;
    std::u16string text;
    ws.GetFindData(hit.Col, hit.Row, hit.Pos, text);
    hit.Text = U8(text);
    hits.push_back(hit);
  }
  return hits;
}

// Hits come row by row and from left to right within a row, whatever order the cells were written
// in. The search goes on one character after the start of the last hit, which is why "aa" is found
// twice in "aaa", at 1 and 2.
TEST(FindText, HitsInOrderAndResumesInTheCell) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsString(3, 1, u"abab");
  ws.SetAsString(1, 1, u"xab");  // the same row, further left
  ws.SetAsString(0, 4, u"AB");
  ws.SetAsFloat(2, 3, 12.5);
  ws.SetAsString(5, 0, u"aaa");

  EXPECT_EQ(AllHits(ws, u"ab", false),
            (std::vector<THit>{{1, 1, 2, "xab"}, {3, 1, 1, "abab"}, {3, 1, 3, "abab"}}));
  EXPECT_EQ(AllHits(ws, u"ab", true),
            (std::vector<THit>{{1, 1, 2, "xab"}, {3, 1, 1, "abab"}, {3, 1, 3, "abab"}, {0, 4, 1, "AB"}}));
  // A number is searched in its text; overlapping hits are found.
  EXPECT_EQ(AllHits(ws, u"2.5", false), (std::vector<THit>{{2, 3, 2, "12.5"}}));
  EXPECT_EQ(AllHits(ws, u"aa", false), (std::vector<THit>{{5, 0, 1, "aaa"}, {5, 0, 2, "aaa"}}));
  // This run also leaves the search at its end, on which the next check depends: "a" occurs in
  // three cells, yet without a new BeginFindText it is not found.
  EXPECT_TRUE(AllHits(ws, u"zz", true).empty());
  // After the last hit the search stays at its end.
  EXPECT_FALSE(ws.FindText(u"a", false));
}

TEST(FindText, NoHitAndEmptyTextRaise) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsString(0, 0, u"text");
  ws.BeginFindText();
  // The outputs need no initial values, since the call is expected to raise before they are read.
  const auto data = [&] {
    int32_t c, r, p;
    std::u16string t;
    ws.GetFindData(c, r, p, t);
  };
  // Beginning a search is not yet a hit, so asking for its data raises; the same holds below after
  // a search that found nothing.
  EXPECT_EQ(MessageOf<EXLSException>(data), "There is no text found");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ws.FindText(u"", false); }), "The text to find is empty");
  EXPECT_FALSE(ws.FindText(u"none", false));
  EXPECT_EQ(MessageOf<EXLSException>(data), "There is no text found");
  // An empty sheet finds nothing.
  TXLSSpreadsheet empty;
  empty[0]->BeginFindText();
  EXPECT_FALSE(empty[0]->FindText(u"a", true));
}

}  // namespace
}  // namespace xls::test
