// A chart's data references (c:f of c:strRef, c:numRef, c:multiLvlStrRef)
// bound to a workbook's cells: a chart document made over the workbook's
// picture store and read from XML, its references bound as the end of a
// load binds them, then the workbook edited through the API (a sheet
// renamed or deleted, rows and columns inserted and deleted) and the c:f
// texts the chart writes checked. Texts the workbook can not bind go back
// as read. Also the lifetimes of the ranges against charts, sheets and
// workbooks freed in any order.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/chartml/XpgChartRefs.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {
namespace refs {

using namespace chartml;
using test::XpgLoad;

// A bar chart of one series whose name (c:tx, a string reference),
// categories (a multi-level string reference) and values (a numeric
// reference with a cache) each refer to AF.
std::string ChartPart(std::string_view AF) {
  const std::string f = "<c:f>" + std::string(AF) + "</c:f>";
  return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
         "<c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/>"
         "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
         "<c:tx><c:strRef>" + f + "</c:strRef></c:tx>"
         "<c:cat><c:multiLvlStrRef>" + f + "</c:multiLvlStrRef></c:cat>"
         "<c:val><c:numRef>" + f + "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/>"
         "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>x</c:v></c:pt></c:numCache></c:numRef></c:val>"
         "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart></c:chartSpace>";
}

std::string Saved(TXPGDocXLSXChart& AChart) {
  TMemoryStream stream;
  AChart.SaveToStream(stream);
  return std::string(stream.Bytes());
}

void CollectRefs(const TXPGBase& AElement, std::vector<std::string>& ARefs) {
  if (const auto* ref = dynamic_cast<const TXPGChartRefBase*>(&AElement)) ARefs.push_back(Utf16ToUtf8(ref->RefText()));
  AElement.ForEachChild([&](TXPGBase& AChild) { CollectRefs(AChild, ARefs); }, nullptr);
}

// The texts of every c:f the chart writes, in document order, as a chart
// read outside a workbook reads them.
std::vector<std::string> WrittenRefs(TXPGDocXLSXChart& AChart) {
  TXPGDocXLSXChart written;
  XpgLoad(written, Saved(AChart));
  std::vector<std::string> refs;
  CollectRefs(*written.Root(), refs);
  return refs;
}

// A workbook of the sheets "Data", "Other", "Sales 2020" and "Year's end".
struct TBook {
  TXLSSpreadsheet Book;

  TBook() {
    Book.Clear(0);
    for (const char16_t* name : {u"Data", u"Other", u"Sales 2020", u"Year's end"}) Book.Add()->SetName(name);
  }
  TXLSWorksheet& Sheet(int32_t AIndex) { return *Book.Items(AIndex); }
  TXc12GraphicManager* Store() { return &Book.Manager()->GrManager(); }
  int32_t Listed() { return Book.Manager()->Ranges().Listed().Count(); }
  // A chart over the workbook's store read from a part whose references
  // are AF.
  std::unique_ptr<TXPGDocXLSXChart> Chart(std::string_view AF) {
    auto chart = std::make_unique<TXPGDocXLSXChart>(Store());
    XpgLoad(*chart, ChartPart(AF));
    return chart;
  }
};

using TEdit = std::function<void(TBook&)>;

struct TRefCase {
  const char* Name;
  const char* Read;     // the c:f text read
  TEdit Edit;           // what is done to the workbook after the load
  const char* Written;  // the c:f text then written
};

// Failures name the case, not its bytes.
void PrintTo(const TRefCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

void NoEdit(TBook&) {}
void InsertRowsAbove(TBook& A) { A.Sheet(0).InsertRows(0, 2); }

// 5,000 characters of the marks a reference is made of, in no order that
// makes one.
const std::string kGarbage = [] {
  const std::string marks = "Data!$B$2:'(),;=#REF! \"x\"9Z";
  std::string text;
  for (size_t i = 0; text.size() < 5000; ++i) text += marks[(i * 7 + i / 31) % marks.size()];
  return text;
}();

// Sheet "Data" (index 0) is the one edited; the data lies in B2:B6.
const TRefCase kRefCases[] = {
    // Bound, and written as read while no edit touches them.
    {"AreaAsRead", "Data!$B$2:$B$6", NoEdit, "Data!$B$2:$B$6"},
    {"QuotedAsRead", "'Data'!$B$2:$B$6", NoEdit, "'Data'!$B$2:$B$6"},
    {"SheetNameCaseAsRead", "DATA!$B$2:$B$6", NoEdit, "DATA!$B$2:$B$6"},
    {"RelativeAsRead", "Data!C5", NoEdit, "Data!C5"},
    {"OneCellAreaAsRead", "data!B2:B2", NoEdit, "data!B2:B2"},
    {"QuotedNameWithBlank", "'Sales 2020'!$A$2:$A$7", NoEdit, "'Sales 2020'!$A$2:$A$7"},
    {"QuotedNameWithApostrophe", "'Year''s end'!$C$3", NoEdit, "'Year''s end'!$C$3"},
    // A renamed sheet gives its new name, quoted only where it needs it.
    {"SheetRenamed", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).SetName(u"Bob's Q1"); },
     "'Bob''s Q1'!$B$2:$B$6"},
    {"SheetWithApostropheRenamed", "'Year''s end'!$C$3", [](TBook& A) { A.Sheet(3).SetName(u"Summary"); },
     "Summary!$C$3"},
    // Lines inserted above, inside, below; columns before and after. A
    // reference moved keeps the marks it was read with; one left where it
    // was keeps its text.
    {"RowsInsertedAbove", "'Data'!$B$2:$B$6", InsertRowsAbove, "Data!$B$4:$B$8"},
    {"RowsInsertedAboveOneCell", "Data!$C$5", InsertRowsAbove, "Data!$C$7"},
    {"RowsInsertedAboveRelative", "data!B2:B2", InsertRowsAbove, "Data!B4:B4"},
    {"RowsInsertedAboveMixed", "'Data'!$B2:B$6", InsertRowsAbove, "Data!$B4:B$8"},
    {"RowsInsertedInside", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).InsertRows(3, 1); }, "Data!$B$2:$B$7"},
    {"RowsInsertedBelow", "'Data'!$B$2:$B$6", [](TBook& A) { A.Sheet(0).InsertRows(6, 4); }, "'Data'!$B$2:$B$6"},
    {"ColumnsInsertedBefore", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).InsertColumns(0, 3); },
     "Data!$E$2:$E$6"},
    {"ColumnsInsertedAfter", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).InsertColumns(2, 3); },
     "Data!$B$2:$B$6"},
    // Whole columns stay whole, and are written so.
    {"WholeColumnsMove", "Data!$B:$C", [](TBook& A) { A.Sheet(0).InsertColumns(0, 1); }, "Data!$C:$D"},
    // Rows deleted above, from the data, all of it; columns all of it.
    {"RowDeletedAbove", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).DeleteRows(0, 0); }, "Data!$B$1:$B$5"},
    {"RowsDeletedFromTheData", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).DeleteRows(3, 9); }, "Data!$B$2:$B$3"},
    {"AllRowsDeleted", "Data!$B$2:$B$6", [](TBook& A) { A.Sheet(0).DeleteRows(0, 7); }, "Data!#REF!"},
    {"ItsColumnDeleted", "'Year''s end'!$C$3", [](TBook& A) { A.Sheet(3).DeleteColumns(1, 2); },
     "'Year''s end'!#REF!"},
    {"SheetDeleted", "Data!$B$2:$B$6", [](TBook& A) { A.Book.Delete(0, 1); }, "#REF!"},
    // A reference to another sheet than the edited one stays; one to a
    // later sheet follows when an earlier one is deleted.
    {"OtherSheetUnchangedByRows", "Other!$A$1:$A$3", InsertRowsAbove, "Other!$A$1:$A$3"},
    {"OtherSheetUnchangedByDelete", "Other!$A$1:$A$3", [](TBook& A) { A.Sheet(0).DeleteRows(0, 9); },
     "Other!$A$1:$A$3"},
    {"LaterSheetAfterEarlierDeleted", "Other!$A$1:$A$3",
     [](TBook& A) {
       A.Book.Delete(0, 1);
       A.Sheet(0).InsertRows(0, 1);
     },
     "Other!$A$2:$A$4"},
    // Texts the workbook can not bind go back exactly as read, whatever
    // happens to the sheets they name.
    {"AnotherWorkbook", "[1]Data!$B$2:$B$6", InsertRowsAbove, "[1]Data!$B$2:$B$6"},
    {"AnotherWorkbookQuoted", "'[book.xlsx]Data'!$B$2", InsertRowsAbove, "'[book.xlsx]Data'!$B$2"},
    {"MissingSheet", "Nowhere!$A$1", InsertRowsAbove, "Nowhere!$A$1"},
    {"DefinedName", "Total", InsertRowsAbove, "Total"},
    {"SheetScopedName", "Data!Total", InsertRowsAbove, "Data!Total"},
    {"SeveralAreasInParentheses", "(Data!$A$1,Data!$A$3)", InsertRowsAbove, "(Data!$A$1,Data!$A$3)"},
    {"SeveralAreas", "Data!$A$1,Data!$A$3", InsertRowsAbove, "Data!$A$1,Data!$A$3"},
    {"AreaOverTwoSheets", "Data!$A$1:Other!$A$3", InsertRowsAbove, "Data!$A$1:Other!$A$3"},
    {"NoAreaAfterTheSheet", "Data!", InsertRowsAbove, "Data!"},
    {"UnclosedQuote", "'Data!$A$1", InsertRowsAbove, "'Data!$A$1"},
    // No reference at all: a formula, cut short or whole, and garbage.
    {"UnfinishedFormula", "=SUM(", InsertRowsAbove, "=SUM("},
    {"FormulaOverAnArea", "SUM(Data!$B$2:$B$6)", InsertRowsAbove, "SUM(Data!$B$2:$B$6)"},
    {"Garbage", kGarbage.c_str(), InsertRowsAbove, kGarbage.c_str()},
    // Areas past the sheet's last row or column, or with a row number no
    // integer holds.
    {"RowPastTheSheet", "Data!$A$1:$A$1048577", InsertRowsAbove, "Data!$A$1:$A$1048577"},
    {"ColumnPastTheSheet", "Data!$XFE$1", InsertRowsAbove, "Data!$XFE$1"},
    {"RowNumberOverflows", "Data!$A$1:$A$99999999999999999999", InsertRowsAbove, "Data!$A$1:$A$99999999999999999999"},
};

class ChartReferences : public testing::TestWithParam<TRefCase> {};

TEST_P(ChartReferences, FollowTheWorkbook) {
  const TRefCase& c = GetParam();
  TBook book;
  const auto chart = book.Chart(c.Read);
  book.Book.Manager()->Ranges().BindListed();
  c.Edit(book);
  const std::string expected = c.Written;
  // The name, the categories and the values: three kinds of reference.
  EXPECT_EQ(WrittenRefs(*chart), (std::vector<std::string>{expected, expected, expected}));
}

INSTANTIATE_TEST_SUITE_P(Edits, ChartReferences, testing::ValuesIn(kRefCases), test::TXpgCaseName());

TEST(ChartReferencesBinding, BoundAtTheEndOfTheLoad) {
  TBook book;
  const auto chart = book.Chart("Data!$B$2:$C$2");
  // Read but not yet bound: the text stands.
  EXPECT_EQ(WrittenRefs(*chart)[0], "Data!$B$2:$C$2");
  book.Sheet(0).InsertColumns(0, 1);
  EXPECT_EQ(WrittenRefs(*chart)[0], "Data!$B$2:$C$2");
  book.Book.Manager()->Ranges().BindListed();
  book.Sheet(0).InsertColumns(0, 1);
  EXPECT_EQ(WrittenRefs(*chart), (std::vector<std::string>(3, "Data!$C$2:$D$2")));
  // The cache is written as read: nothing refreshes it from the cells.
  EXPECT_NE(Saved(*chart).find("<c:v>x</c:v>"), std::string::npos);
  // A second binding leaves bound ranges as they are.
  book.Book.Manager()->Ranges().BindListed();
  EXPECT_EQ(WrittenRefs(*chart)[0], "Data!$C$2:$D$2");
}

TEST(ChartReferencesBinding, WithoutAStoreTheTextStays) {
  TBook book;
  TXPGDocXLSXChart chart;
  XpgLoad(chart, ChartPart("Data!B2:B6"));
  book.Book.Manager()->Ranges().BindListed();
  book.Sheet(0).InsertRows(0, 5);
  EXPECT_EQ(WrittenRefs(chart), (std::vector<std::string>{"Data!B2:B6", "Data!B2:B6", "Data!B2:B6"}));
  EXPECT_EQ(book.Listed(), 0);
}

TEST(ChartReferencesBinding, ClearAndASecondFormulaReplaceTheRange) {
  TBook book;
  // Two c:f in one reference: the second one's text is the reference's.
  const std::string part = ChartPart("Data!$A$1");
  std::string twice = part;
  const std::string first = "<c:f>Data!$A$1</c:f>";
  twice.replace(twice.find(first), first.size(), first + "<c:f>Other!$B$1</c:f>");
  TXPGDocXLSXChart chart(book.Store());
  XpgLoad(chart, twice);
  EXPECT_EQ(book.Listed(), 3);
  book.Book.Manager()->Ranges().BindListed();
  book.Sheet(1).InsertRows(0, 1);
  EXPECT_EQ(WrittenRefs(chart), (std::vector<std::string>{"Other!$B$2", "Data!$A$1", "Data!$A$1"}));
  chart.Root()->Clear();
  EXPECT_EQ(book.Listed(), 0);
}

// A copy of a chart of the workbook binds ranges of its own to the cells
// its source names: it writes what the source writes, text as read
// included, and follows the edits made after the copy as the source does,
// to another sheet too. Freed, it takes its ranges out of the list.
TEST(ChartReferencesBinding, ACopyFollowsTheWorkbookAsTheSourceDoes) {
  TBook book;
  const auto chart = book.Chart("Data!$B$2:$B$6");
  const auto unbound = book.Chart("Nowhere!$A$1");
  book.Book.Manager()->Ranges().BindListed();
  auto asRead = std::make_unique<TXPGDocXLSXChart>(book.Store());
  asRead->Root()->Assign(*chart->Root());
  EXPECT_EQ(WrittenRefs(*asRead), (std::vector<std::string>(3, "Data!$B$2:$B$6")));
  book.Sheet(0).InsertRows(0, 1);
  TXPGDocXLSXChart copy(book.Store()), copyOfUnbound(book.Store());
  copy.Root()->Assign(*chart->Root());
  copyOfUnbound.Root()->Assign(*unbound->Root());
  EXPECT_EQ(book.Listed(), 12);  // a text no sheet has stays unbound and unlisted in the copy
  book.Sheet(0).InsertRows(0, 1);
  book.Book.MoveCells(0, 0, 0, 9, 20, 1, 2, 0, CopyAllCells);
  for (TXPGDocXLSXChart* c : {chart.get(), &copy, asRead.get()})
    EXPECT_EQ(WrittenRefs(*c), (std::vector<std::string>(3, "Other!$D$4:$D$8")));
  EXPECT_EQ(WrittenRefs(copyOfUnbound), (std::vector<std::string>(3, "Nowhere!$A$1")));
  asRead.reset();
  EXPECT_EQ(book.Listed(), 9);
}

// ---- Lifetimes ------------------------------------------------------------------------------

TEST(ChartReferencesLifetime, ChartsFreedInAnyOrder) {
  // Run under AddressSanitizer: no range is freed twice, and none that is
  // gone is reached through the workbook's list or by an edit.
  constexpr int kCharts = 12;
  for (int order = 0; order < 3; ++order) {
    std::vector<std::unique_ptr<TXPGDocXLSXChart>> charts;
    {
      TBook book;
      for (int i = 0; i < kCharts; ++i)
        charts.push_back(book.Chart(i % 3 == 0 ? "Data!$B$2:$B$6" : i % 3 == 1 ? "Other!$A$1" : "Missing!$A$1"));
      EXPECT_EQ(book.Listed(), 3 * kCharts);
      book.Book.Manager()->Ranges().BindListed();
      // Some charts go before the edits: every second one, from the last
      // or from the first.
      for (int i = 0; i < kCharts; i += 2) charts[order == 0 ? kCharts - 1 - i : i].reset();
      EXPECT_EQ(book.Listed(), 3 * kCharts / 2);
      book.Sheet(0).InsertRows(0, 1);
      book.Sheet(1).DeleteRows(0, 0);
      for (const auto& chart : charts) {
        if (!chart) continue;
        for (const std::string& ref : WrittenRefs(*chart))
          EXPECT_TRUE(ref == "Data!$B$3:$B$7" || ref == "Other!#REF!" || ref == "Missing!$A$1") << ref;
      }
      if (order == 2) {
        // The sheets go with a clear of the workbook; its list lets go of
        // the charts' ranges without freeing them.
        book.Book.Clear(1);
        EXPECT_EQ(book.Listed(), 0);
        book.Sheet(0).InsertRows(0, 3);
      }
    }
    // The charts outlive the workbook: their ranges name no sheet.
    for (const auto& chart : charts) {
      if (!chart) continue;
      for (const std::string& ref : WrittenRefs(*chart))
        EXPECT_TRUE(ref == "#REF!" || ref == "Other!#REF!" || ref == "Missing!$A$1") << ref;
      chart->Root()->Clear();
    }
    charts.clear();
  }
}

TEST(ChartReferencesLifetime, ASheetDeletedUnderManyCharts) {
  TBook book;
  std::vector<std::unique_ptr<TXPGDocXLSXChart>> charts;
  for (int i = 0; i < 8; ++i) charts.push_back(book.Chart(i % 2 ? "Data!$B$2" : "'Year''s end'!$A$1:$A$4"));
  book.Book.Manager()->Ranges().BindListed();
  book.Book.Delete(0, 1);  // Data
  book.Sheet(2).InsertRows(0, 1);  // Year's end, now third
  for (size_t i = 0; i < charts.size(); ++i) {
    const std::string expected = i % 2 ? "#REF!" : "'Year''s end'!$A$2:$A$5";
    EXPECT_EQ(WrittenRefs(*charts[i]), (std::vector<std::string>{expected, expected, expected})) << i;
  }
  // A sheet added with the deleted one's name binds nothing afterwards.
  book.Book.Add()->SetName(u"Data");
  book.Book.Manager()->Ranges().BindListed();
  EXPECT_EQ(WrittenRefs(*charts[1])[0], "#REF!");
  // The charts go after some of them were cleared, the rest with the vector.
  charts[1]->Root()->Clear();
  charts[4].reset();
  EXPECT_EQ(book.Listed(), 3 * 6);
}

}  // namespace refs
}  // namespace
}  // namespace xls
