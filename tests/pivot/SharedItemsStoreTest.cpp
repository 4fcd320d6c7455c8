// The value store behind a cache field's shared items: the values read from
// a part, each at its place (repeats kept and reported), the unused flags,
// the counts and extremes of what was added, and the element's attributes,
// kept as read for a field read from a part and derived from the kinds
// present for a field filled from cells.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "support/XpgModelTestSupport.h"

namespace xls::shared_items_store_test {
namespace {

using namespace pivot;
using test::TXpgCase;

constexpr std::string_view kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A definition of one field whose sharedItems are AItems.
std::string Field(std::string_view AItems) {
  return "<pivotCacheDefinition " + std::string(kMain) + "><cacheFields count=\"1\"><cacheField name=\"F\" numFmtId=\"0\">" +
         std::string(AItems) + "</cacheField></cacheFields></pivotCacheDefinition>";
}

// The sharedItems element of the written part.
std::string WrittenItems(TXPGDocPivot& ADoc) {
  const std::string text = test::XpgSavedFlat(ADoc);
  const size_t from = text.find("<sharedItems");
  if (from == std::string::npos) return {};
  size_t to = text.find("</sharedItems>", from);
  to = to == std::string::npos ? text.find("/>", from) + 2 : to + 14;
  return text.substr(from, to - from);
}

TXLSSharedItemsValuesHash& Store(TXPGDocPivot& ADoc) {
  return *ADoc.PivotCacheDefinition()->CacheFields()->CacheFieldXpgList()->Items(0)->SharedItems()->Store();
}

const TXpgCase kReadCases[] = {
    // Records and group items refer to a value by its index: a repeat keeps
    // its place and is reported.
    {"RepeatedValueKeptAtItsPlace", "<sharedItems count=\"4\"><s v=\"a\"/><n v=\"1\"/><s v=\"a\"/><n v=\"1\"/></sharedItems>",
     "<sharedItems count=\"4\"><s v=\"a\"/><n v=\"1\"/><s v=\"a\"/><n v=\"1\"/></sharedItems>",
     "Row 0: Duplicate Value s \"a\"\nRow 0: Duplicate Value n \"1\"\n"},
    {"UnusedFlagsKept", "<sharedItems count=\"2\"><s v=\"a\" u=\"1\"/><m u=\"1\"/></sharedItems>",
     "<sharedItems count=\"2\"><s v=\"a\" u=\"1\"/><m u=\"1\"/></sharedItems>"},
    // A bad Boolean is reported; the workbook still reads.
    {"BadBooleanIsReported", "<sharedItems count=\"2\"><b v=\"maybe\"/><b v=\"1\" u=\"yes\"/></sharedItems>",
     "<sharedItems count=\"2\"><b v=\"0\"/><b v=\"1\" u=\"0\"/></sharedItems>",
     "Row 0: Bad Value v \"maybe\"\nRow 0: Bad Value u \"yes\"\n"},
    {"DistinctErrorsOfLaterVersions", "<sharedItems count=\"3\"><e v=\"#SPILL!\"/><e v=\"#CALC!\"/><e v=\"#N/A\"/></sharedItems>",
     "<sharedItems count=\"3\"><e v=\"#SPILL!\"/><e v=\"#CALC!\"/><e v=\"#N/A\"/></sharedItems>"},
    // The values stand in the records: the flags read are all there is.
    {"FlagsWithoutValuesKept",
     "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" minValue=\"1\" maxValue=\"9\"/>",
     "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" minValue=\"1\" maxValue=\"9\"/>"},
    // Flags read with values are kept too, even where they say otherwise.
    {"FlagsReadWithValuesKept", "<sharedItems containsBlank=\"1\" count=\"9\"><s v=\"a\"/></sharedItems>",
     "<sharedItems containsBlank=\"1\" count=\"9\"><s v=\"a\"/></sharedItems>"},
};

class TSharedItemsRead : public testing::TestWithParam<TXpgCase> {};

TEST_P(TSharedItemsRead, WrittenAsRead) {
  const TXpgCase& c = GetParam();
  TXPGDocPivot doc;
  test::TXpgWarnings warnings;
  warnings.Attach(doc);
  test::XpgLoad(doc, Field(c.In));
  EXPECT_EQ(WrittenItems(doc), c.Out);
  EXPECT_EQ(warnings.Text, c.Warnings);
  TXPGDocPivot again;
  const std::string first = test::XpgSavedFlat(doc);
  test::XpgLoad(again, first);
  EXPECT_EQ(test::XpgSavedFlat(again), first) << "a second write is the same";
}

INSTANTIATE_TEST_SUITE_P(Pivot, TSharedItemsRead, testing::ValuesIn(kReadCases), test::TXpgCaseName());

TEST(SharedItemsStore, ReadValuesStandAtTheirIndex) {
  TXPGDocPivot doc;
  test::XpgLoad(doc, Field("<sharedItems><s v=\"b\" u=\"1\"/><n v=\"2.5\"/><m/><s v=\"b\"/><d v=\"2023-03-15T00:00:00\"/>"
                           "<b v=\"1\"/><e v=\"#SPILL!\"/><n v=\"-4\"/></sharedItems>"));
  const TXLSSharedItemsValuesHash& store = Store(doc);
  const TXLSUniqueSharedItemsValues& list = store.ValueList();
  ASSERT_EQ(list.Count(), 8);
  EXPECT_TRUE(store.Used());
  EXPECT_EQ(store.Count(), 8);
  EXPECT_EQ(list[0]->AsString(), u"b");
  EXPECT_TRUE(list[0]->Unused());
  EXPECT_FALSE(list[3]->Unused()) << "the repeat has a flag of its own";
  EXPECT_EQ(list[1]->AsNumeric(), 2.5);
  EXPECT_EQ(list[2]->Type_(), xsivtBlank);
  EXPECT_EQ(list[4]->AsDate(), 45000);
  EXPECT_TRUE(list[5]->AsBoolean());
  EXPECT_EQ(list[6]->AsIdString(), u"#SPILL!");
  EXPECT_EQ(list.FindValue(TXLSSharedItemsValueString(u"b")), 0);
  EXPECT_EQ(store.StringCount(), 2);
  EXPECT_EQ(store.NumericCount(), 2);
  EXPECT_EQ(store.IntegerCount(), 1);
  EXPECT_EQ(store.MinValue(), -4);
  EXPECT_EQ(store.MaxValue(), 2.5);
  EXPECT_EQ(store.MinDate(), 45000);

  // An unused flag set on a value goes to its element.
  list[1]->SetUnused(true);
  list[0]->SetUnused(false);
  EXPECT_EQ(WrittenItems(doc),
            "<sharedItems><s v=\"b\" u=\"0\"/><n v=\"2.5\" u=\"1\"/><m/><s v=\"b\"/>"
            "<d v=\"2023-03-15T00:00:00Z\"/><b v=\"1\"/><e v=\"#SPILL!\"/><n v=\"-4\"/></sharedItems>");
}

TEST(SharedItemsStore, CountsAndExtremes) {
  TXLSSharedItemsValuesHash store;
  store.SetUsed(true);
  for (double v : {3.5, 2147483647.0, 2147483648.0, -2147483647.0, -2147483648.0, 3.5}) store.AddFloat(v);
  EXPECT_EQ(store.NumericCount(), 5) << "the repeat of 3.5 is no new value";
  EXPECT_EQ(store.IntegerCount(), 2) << "whole numbers within -2147483647..2147483647";
  EXPECT_EQ(store.MinValue(), -2147483648.0);
  EXPECT_EQ(store.MaxValue(), 2147483648.0);
  EXPECT_TRUE(store.IsNumeric());
  EXPECT_FALSE(store.CanSort());

  TXLSSharedItemsValuesHash negatives;
  negatives.SetUsed(true);
  for (double v : {-5.0, -1.0, -3.0}) negatives.AddFloat(v);
  EXPECT_EQ(negatives.MaxValue(), -1) << "the largest of negative values";
  EXPECT_EQ(negatives.MinValue(), -5);

  TXLSSharedItemsValuesHash texts;
  texts.SetUsed(true);
  texts.AddString(std::u16string(300, u'x'));
  texts.AddString(u"short");
  EXPECT_TRUE(texts.LongText()) << "stays set once a long text was added";
  texts.AddString(u"third");
  texts.AddFloat(1);
  EXPECT_TRUE(texts.CanSort()) << "three texts of four values";
  EXPECT_FALSE(texts.IsNumeric());
  texts.Clear();
  EXPECT_FALSE(texts.LongText());
  EXPECT_EQ(texts.Count(), 0);
  EXPECT_TRUE(texts.Used()) << "Clear keeps the store in use";

  // Not in use, the values stand in the records: only numbers and dates are
  // counted, every time.
  TXLSSharedItemsValuesHash records;
  records.AddFloat(2);
  records.AddFloat(2);
  records.AddDateTime(45000);
  records.AddString(u"x");
  records.AddBoolean(true);
  EXPECT_EQ(records.NumericCount(), 2);
  EXPECT_EQ(records.DateCount(), 1);
  EXPECT_EQ(records.StringCount(), 0);
  EXPECT_EQ(records.ValueList().Count(), 0);
  EXPECT_EQ(records.Count(), 0);
}

// Filled from cells, the element writes its values and flags from the store.
TEST(SharedItemsStore, FlagsDerivedFromTheKindsFilled) {
  struct TCase {
    const char* Name;
    void (*Fill)(TCT_SharedItems&);
    const char* Written;
  };
  const TCase cases[] = {
      {"whole numbers",
       [](TCT_SharedItems& S) {
         S.UpdateNum(1);
         S.UpdateNum(2);
         S.UpdateNum(1);
       },
       "<sharedItems containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" containsInteger=\"1\" "
       "minValue=\"1\" maxValue=\"2\" count=\"2\"><n v=\"1\"/><n v=\"2\"/></sharedItems>"},
      {"texts only",
       [](TCT_SharedItems& S) {
         S.UpdateString(u"b");
         S.UpdateString(u"a");
       },
       "<sharedItems count=\"2\"><s v=\"b\"/><s v=\"a\"/></sharedItems>"},
      {"numbers and a blank",
       [](TCT_SharedItems& S) {
         S.UpdateNum(1.5);
         S.UpdateBlank();
       },
       "<sharedItems containsString=\"0\" containsBlank=\"1\" containsNumber=\"1\" minValue=\"1.5\" maxValue=\"1.5\" "
       "count=\"2\"><n v=\"1.5\"/><m/></sharedItems>"},
      {"text and number",
       [](TCT_SharedItems& S) {
         S.UpdateString(u"x");
         S.UpdateNum(3);
       },
       "<sharedItems containsMixedTypes=\"1\" containsNumber=\"1\" containsInteger=\"1\" minValue=\"3\" maxValue=\"3\" "
       "count=\"2\"><s v=\"x\"/><n v=\"3\"/></sharedItems>"},
      {"dates",
       [](TCT_SharedItems& S) {
         S.UpdateDate(45001);
         S.UpdateDate(45000);
       },
       "<sharedItems containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\" "
       "minDate=\"2023-03-15T00:00:00Z\" maxDate=\"2023-03-16T00:00:00Z\" count=\"2\"><d v=\"2023-03-16T00:00:00Z\"/>"
       "<d v=\"2023-03-15T00:00:00Z\"/></sharedItems>"},
      {"blank only",
       [](TCT_SharedItems& S) { S.UpdateBlank(); },
       "<sharedItems containsNonDate=\"0\" containsString=\"0\" containsBlank=\"1\" count=\"1\"><m/></sharedItems>"},
      {"Booleans and a long text",
       [](TCT_SharedItems& S) {
         S.UpdateBoolean(true);
         S.UpdateBoolean(false);
         S.UpdateString(std::u16string(256, u'y'));
       },
       nullptr},
      // A range of a header only: nothing to write.
      {"nothing", [](TCT_SharedItems&) {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXPGDocPivot doc;
    // Read with flags and values that the fill replaces.
    test::XpgLoad(doc, Field("<sharedItems containsBlank=\"1\" count=\"7\"><s v=\"old\"/></sharedItems>"));
    TCT_SharedItems& items = *doc.PivotCacheDefinition()->CacheFields()->CacheFieldXpgList()->Items(0)->SharedItems();
    items.BeginFill(2);
    c.Fill(items);
    const std::string written = WrittenItems(doc);
    if (c.Written) {
      EXPECT_EQ(written, c.Written);
    } else {
      EXPECT_NE(written.find("containsMixedTypes=\"1\""), std::string::npos) << written;
      EXPECT_NE(written.find("count=\"3\" longText=\"1\""), std::string::npos) << written;
      EXPECT_NE(written.find("<b v=\"1\"/><b v=\"0\"/><s v=\"yyy"), std::string::npos) << written;
    }
    TXPGDocPivot again;
    const std::string first = test::XpgSavedFlat(doc);
    test::XpgLoad(again, first);
    EXPECT_EQ(test::XpgSavedFlat(again), first) << "what was derived reads and writes back the same";
  }
}

}  // namespace
}  // namespace xls::shared_items_store_test
