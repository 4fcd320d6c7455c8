// The items of the pivot tables of the corpus's packages, read through the
// workbook: the cache value each row and column item stands for
// (GetRowItemValue, GetColItemValue) as openpyxl reads it from the package
// (tests/oracles/openpyxl_pivot_items.py), the items that stand for none,
// and two items of a field exchanged: the package written holds them in
// each other's place, the report's items then stand for each other's
// values, and wbtool pivots lists the tables as it did.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "gen/workbook/pivot/XpgPivotTable.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/OracleText.h"
#include "support/TestSupport.h"
#include "tests/xlsx/PivotPackagesTestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSSharedItemsValues.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// A value as the oracle prints it.
std::string ValueText(const TXLSSharedItemsValueBase* AValue) {
  if (!AValue) return "-";
  switch (AValue->Type_()) {
    case xsivtBlank: return "m";
    case xsivtNumeric: return "n:" + PyRepr(AValue->AsNumeric());
    case xsivtBoolean: return AValue->AsBoolean() ? "b:1" : "b:0";
    case xsivtError: return "e:" + Esc(AValue->AsIdString());
    case xsivtString: return "s:" + Esc(AValue->AsString());
    case xsivtDate: return "d:" + PyRepr(AValue->AsDate());
  }
  return "?";
}

struct TTable {
  std::string Head;  // the sheet's name and the table's, as the oracle's lines start
  TCT_pivotTableDefinition* Table;
};

std::vector<TTable> Tables(TXLSSpreadsheet& ABook) {
  std::vector<TTable> out;
  TXc12DataWorksheets& sheets = ABook.Manager()->Worksheets();
  for (int32_t s = 0; s < sheets.Count(); ++s) {
    auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&sheets.Items(s)->PivotTables());
    for (int32_t t = 0; tables && t < tables->Count(); ++t)
      out.push_back({Esc(sheets.Items(s)->Name()) + "\t" + Esc(tables->Items(t)->Definition()->Name()),
                     tables->Items(t)});
  }
  return out;
}

// The x of each item, "-" for one without.
std::string ItemsText(const pivot::TCT_ItemXpgList& AItems) {
  std::string out;
  for (int32_t i = 0; i < AItems.Count(); ++i)
    out += (i ? "," : "") + (AItems[i]->HasX() ? std::to_string(AItems[i]->X()) : std::string("-"));
  return out;
}

// The oracle's lines, made from the workbook's tables.
std::vector<std::string> EngineLines(TXLSSpreadsheet& ABook) {
  std::vector<std::string> lines;
  for (const TTable& t : Tables(ABook)) {
    const pivot::TCT_pivotTableDefinition& def = *t.Table->Definition();
    if (const pivot::TCT_PivotFields* fields = def.PivotFields())
      for (int32_t f = 0; f < fields->PivotFieldXpgList()->Count(); ++f)
        if (const pivot::TCT_Items* items = fields->PivotFieldXpgList()->Items(f)->Items();
            items && items->ItemXpgList()->Count() > 0)
          lines.push_back(t.Head + "\titems\t" + std::to_string(f) + "\t" + ItemsText(*items->ItemXpgList()));
    const int32_t rows = def.RowItems() ? def.RowItems()->IXpgList()->Count() : 0;
    const int32_t cols = def.ColItems() ? def.ColItems()->IXpgList()->Count() : 0;
    for (int32_t i = 0; i < rows; ++i)
      lines.push_back(t.Head + "\trow\t" + std::to_string(i) + "\t" + ValueText(t.Table->GetRowItemValue(i)));
    for (int32_t i = 0; i < cols; ++i)
      lines.push_back(t.Head + "\tcol\t" + std::to_string(i) + "\t" + ValueText(t.Table->GetColItemValue(i)));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> OracleLines(const fs::path& APackage) {
  const TCommandResult r = RunOracle("openpyxl_pivot_items.py", {APackage.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return SplitLines(r.Output);
}

std::string WbtoolPivots(const fs::path& APackage) {
  const TCommandResult r = RunCommand(ShellQuote(XLS_WBTOOL) + " pivots " + ShellQuote(APackage.string()));
  EXPECT_EQ(r.ExitCode, 0) << APackage;
  return r.Output;
}

int32_t CountValues(const std::vector<std::string>& ALines) {
  return static_cast<int32_t>(std::count_if(ALines.begin(), ALines.end(), [](const std::string& l) {
    return (l.find("\trow\t") != std::string::npos || l.find("\tcol\t") != std::string::npos) && !l.ends_with("\t-");
  }));
}

#define XLS_REQUIRE_PIVOT_PACKAGES(APackages)                                                            \
  XLS_REQUIRE_CORPUS();                                                                                  \
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");                                                                 \
  const std::vector<TPivotPackage> APackages = CorpusPivotPackages();                                   \
  ASSERT_GE(APackages.size(), 3u) << "the corpus holds fewer packages with pivot tables than it did"

TEST(PivotItemsCorpus, EachItemStandsForTheValueOpenpyxlReads) {
  XLS_REQUIRE_PIVOT_PACKAGES(packages);
  int32_t tables = 0, values = 0;
  for (const TPivotPackage& p : packages) {
    SCOPED_TRACE(p.Label);
    TXLSSpreadsheet book;
    book.LoadFromFile(U16(p.Path.string()));
    const std::vector<std::string> lines = EngineLines(book);
    EXPECT_EQ(lines, OracleLines(p.Path));
    values += CountValues(lines);
    for (const TTable& t : Tables(book)) {
      ++tables;
      const pivot::TCT_pivotTableDefinition& def = *t.Table->Definition();
      const int32_t rows = def.RowItems() ? def.RowItems()->IXpgList()->Count() : 0;
      const int32_t cols = def.ColItems() ? def.ColItems()->IXpgList()->Count() : 0;
      for (const int32_t outside : {-1, rows, rows + 1000}) EXPECT_EQ(t.Table->GetRowItemValue(outside), nullptr);
      for (const int32_t outside : {-1, cols}) EXPECT_EQ(t.Table->GetColItemValue(outside), nullptr);
    }
  }
  EXPECT_GE(tables, 16);
  // Text, numbers and missing values among them.
  EXPECT_GE(values, 30);
}

// The first pivot field of the table with two items or more, or nullptr.
pivot::TCT_ItemXpgList* FieldToExchange(const TCT_pivotTableDefinition& ATable, int32_t& AField) {
  const pivot::TCT_PivotFields* fields = ATable.Definition()->PivotFields();
  for (AField = 0; fields && AField < fields->PivotFieldXpgList()->Count(); ++AField)
    if (pivot::TCT_Items* items = fields->PivotFieldXpgList()->Items(AField)->Items();
        items && items->ItemXpgList()->Count() >= 2)
      return items->ItemXpgList();
  return nullptr;
}

TEST(PivotItemsCorpus, ExchangedItemsAreWrittenInEachOthersPlace) {
  XLS_REQUIRE_PIVOT_PACKAGES(packages);
  const fs::path dir = MakeTempDir("pivot_items_exchanged");
  int32_t exchanged = 0, changedValues = 0;
  for (const TPivotPackage& p : packages) {
    SCOPED_TRACE(p.Label);
    TXLSSpreadsheet book;
    book.LoadFromFile(U16(p.Path.string()));
    const std::vector<std::string> before = EngineLines(book);
    for (const TTable& t : Tables(book)) {
      int32_t field = 0;
      pivot::TCT_ItemXpgList* items = FieldToExchange(*t.Table, field);
      if (!items) continue;
      const std::string was = ItemsText(*items);
      // Outside the items: raised, nothing moved.
      EXPECT_THROW(items->Exchange(0, items->Count()), EListError);
      EXPECT_THROW(items->Exchange(-1, 1), EListError);
      EXPECT_EQ(ItemsText(*items), was);
      const pivot::TCT_Item* first = items->Items(0);
      const pivot::TCT_Item* second = items->Items(1);
      items->Exchange(1, 0);
      EXPECT_EQ(items->Items(0), second);
      EXPECT_EQ(items->Items(1), first);
      ++exchanged;
    }
    const std::vector<std::string> after = EngineLines(book);
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
      if (before[i] != after[i] && before[i].find("\titems\t") == std::string::npos) ++changedValues;

    const fs::path written = dir / (p.Path.stem().string() + "-exchanged.xlsx");
    book.SaveToFile(U16(written.string()));
    // The items in their new order, and the values the items stand for
    // with them, in the package written.
    EXPECT_EQ(OracleLines(written), after);
    EXPECT_EQ(WbtoolPivots(written), WbtoolPivots(p.Path));
  }
  EXPECT_GE(exchanged, 3);
  // The report's items name the items by their place: exchanged, the rows
  // and columns of the first two stand for each other's values.
  EXPECT_GE(changedValues, 4);
}

// Row item 0 of the table "GPD" stands for "Nitro" (row field 0, its item
// 0, shared item 2); each case breaks one link of that chain.
struct TNoValueCase {
  const char* Name;
  std::function<void(TCT_pivotTableDefinition&)> Break;
};

const TNoValueCase kNoValueCases[] = {
    {"ItemPastTheCachesValues",
     [](TCT_pivotTableDefinition& T) {
       const int32_t values = T.Cache()->Definition()->CacheFields()->CacheFieldXpgList()->Items(0)->SharedItems()
                                  ->Store()->ValueList().Count();
       T.Definition()->PivotFields()->PivotFieldXpgList()->Items(0)->Items()->ItemXpgList()->Items(0)->SetX(
           static_cast<uint32_t>(values));
     }},
    {"MemberPastTheFieldsItems",
     [](TCT_pivotTableDefinition& T) {
       T.Definition()->RowItems()->IXpgList()->Items(0)->XXpgList()->Items(0)->SetV(40);
     }},
    {"ItemWithoutMembers",
     [](TCT_pivotTableDefinition& T) { T.Definition()->RowItems()->IXpgList()->Items(0)->XXpgList()->Clear(); }},
    {"RepeatedFieldsPastTheRowFields",
     [](TCT_pivotTableDefinition& T) { T.Definition()->RowItems()->IXpgList()->Items(0)->SetR(2); }},
    {"DataValuesField",
     [](TCT_pivotTableDefinition& T) { T.Definition()->RowFields()->FieldXpgList()->Items(0)->SetX(-2); }},
    {"BlankLine",
     [](TCT_pivotTableDefinition& T) { T.Definition()->RowItems()->IXpgList()->Items(0)->SetT(pivot::stitBlank); }},
    {"GroupedField",
     [](TCT_pivotTableDefinition& T) {
       T.Cache()->Definition()->CacheFields()->CacheFieldXpgList()->Items(0)->Create_FieldGroup()->Create_GroupItems();
     }},
    {"TableWithoutCache", [](TCT_pivotTableDefinition& T) { T.SetCache(nullptr); }},
};

class TPivotItemNoValue : public testing::TestWithParam<TNoValueCase> {};

TEST_P(TPivotItemNoValue, StandsForNoValue) {
  XLS_REQUIRE_CORPUS();
  TXLSSpreadsheet book;
  book.LoadFromFile(U16((CorpusDir() / "sheetjs-test_files/formula_stress_test.xlsx").string()));
  const std::vector<TTable> tables = Tables(book);
  ASSERT_EQ(tables.size(), 1u);
  TCT_pivotTableDefinition& table = *tables[0].Table;
  ASSERT_EQ(ValueText(table.GetRowItemValue(0)), "s:Nitro");
  // A subtotal stands for the item it totals.
  EXPECT_EQ(ValueText(table.GetColItemValue(1)), "n:8.0");
  GetParam().Break(table);
  EXPECT_EQ(table.GetRowItemValue(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Links, TPivotItemNoValue, testing::ValuesIn(kNoValueCases),
                         [](const testing::TestParamInfo<TNoValueCase>& AInfo) { return AInfo.param.Name; });

}  // namespace
}  // namespace xls::test
