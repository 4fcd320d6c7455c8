// The compact store of a cache's records: values of every kind come back
// in the order given, with their exact values; value elements holding
// more than their value are kept whole, also in a copy that outlives its
// source; records given through the API and through the element list are
// written; and a typical record takes well under 100 bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/pivot/XLSPivotRecordStore.h"

namespace xls {
// A namespace of its own: the folder's tests are compiled in one batch.
namespace record_store_test {

using namespace pivot;
using test::XpgLoad;
using test::XpgSavedFlat;
using K = TPivotRecordKind;

constexpr std::string_view kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

std::string Part(std::string_view ABody) {
  return "<pivotCacheRecords " + std::string(kMain) + " count=\"1\">" + std::string(ABody) + "</pivotCacheRecords>";
}

// A value of a kind: ANumber is a number's or a date's value, an index, or
// a Boolean (not 0: true); AText a string's or an error's text.
TPivotRecordValue V(K AKind, double ANumber = 0, std::u16string_view AText = {}) {
  TPivotRecordValue v;
  v.Kind = AKind;
  v.Text = AText;
  if (AKind == K::Index) v.Index = static_cast<uint32_t>(ANumber);
  else if (AKind == K::Boolean) v.Boolean = ANumber != 0;
  else if (AKind == K::Number || AKind == K::Date) v.Number = ANumber;
  return v;
}

// Same kind and the same value to the bit (a negative zero, a NaN).
void ExpectSame(const TPivotRecordValue& AGot, const TPivotRecordValue& AWant, const std::string& AWhere) {
  EXPECT_EQ(AGot.Kind, AWant.Kind) << AWhere;
  uint64_t got, want;
  std::memcpy(&got, &AGot.Number, 8);
  std::memcpy(&want, &AWant.Number, 8);
  EXPECT_EQ(got, want) << AWhere << ": " << AGot.Number << " for " << AWant.Number;
  EXPECT_EQ(AGot.Index, AWant.Index) << AWhere;
  EXPECT_EQ(AGot.Boolean, AWant.Boolean) << AWhere;
  EXPECT_TRUE(AGot.Text == AWant.Text) << AWhere;
  EXPECT_EQ(AGot.Element, nullptr) << AWhere;
}

TEST(PivotRecordStore, ValuesComeBackInOrderWithTheirKindsAndValues) {
  const std::u16string longText(5000, u'q');
  const double inf = std::numeric_limits<double>::infinity();
  // Records of varied lengths, an empty one among them; kinds mixed
  // within each record.
  const std::vector<std::vector<TPivotRecordValue>> records = {
      {V(K::Number, 0), V(K::Number, -0.0), V(K::Number, 1), V(K::Number, -1), V(K::Number, 0.5)},
      {},
      {V(K::Number, 9007199254740992.0), V(K::Number, -9007199254740992.0), V(K::Number, 9007199254740994.0),
       V(K::Number, 1e300), V(K::Number, -1e-320), V(K::Number, std::nan("")), V(K::Number, inf),
       V(K::Number, -inf), V(K::Number, -12345678901.0)},
      {V(K::Index, 0), V(K::Index, 127), V(K::Index, 128), V(K::Index, std::numeric_limits<uint32_t>::max()), V(K::Boolean, true), V(K::Boolean, false),
       TPivotRecordValue{}},
      {V(K::String, 0, u"a"), V(K::String, 0, u""), V(K::Error, 0, u"#N/A"), V(K::String, 0, u"a"),
       V(K::String, 0, longText), V(K::String, 0, u"\U0001F600 \u00e9"), V(K::Date, 45000.25), V(K::Error, 0, u"a")},
  };
  TXLSPivotRecordStore store(nullptr);
  for (const auto& r : records) store.Add(r);
  ASSERT_EQ(store.Count(), static_cast<int32_t>(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    const std::vector<TPivotRecordValue> got = store.Values(static_cast<int32_t>(i));
    ASSERT_EQ(got.size(), records[i].size()) << "record " << i;
    EXPECT_EQ(store.ValueCount(static_cast<int32_t>(i)), static_cast<int32_t>(got.size()));
    for (size_t k = 0; k < got.size(); ++k)
      ExpectSame(got[k], records[i][k], "record " + std::to_string(i) + " value " + std::to_string(k));
  }
  EXPECT_THROW(store.Values(-1), EXLSException);
  EXPECT_THROW(store.Values(store.Count()), EXLSException);
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  // A text is held once, however often it stands in the records.
  const size_t before = store.MemoryBytes();
  const std::vector<TPivotRecordValue> same(1000, V(K::String, 0, longText));
  store.Add(same);
  EXPECT_LT(store.MemoryBytes() - before, longText.size() * 2 + 8000);
}

TEST(PivotRecordStore, TenThousandValuesInOneRecordReadAndWritten) {
  std::string values;
  const char* const kinds[] = {"<n v=\"1.5\"/>", "<x v=\"3\"/>", "<s v=\"t\"/>", "<b v=\"1\"/>", "<m/>"};
  for (int i = 0; i < 10000; ++i) values += kinds[i % 5];
  TXPGDocPivot doc;
  XpgLoad(doc, Part("<r>" + values + "</r>"));
  const TCT_PivotCacheRecords& records = *doc.PivotCacheRecords();
  ASSERT_EQ(records.RecordCount(), 1);
  const std::vector<TPivotRecordValue> got = records.RecordValues(0);
  ASSERT_EQ(got.size(), 10000u);
  EXPECT_EQ(got[9999].Kind, K::Missing);
  EXPECT_EQ(got[5].Number, 1.5);
  EXPECT_EQ(got[6].Index, 3u);
  const std::string written = XpgSavedFlat(doc, kMain);
  EXPECT_EQ(std::count(written.begin(), written.end(), '/'), 10000 + 2);  // each value, the two end tags
  EXPECT_NE(written.find("<x v=\"3\"/><s v=\"t\"/><b v=\"1\"/><m/><n v=\"1.5\"/>"), std::string::npos);
}

// A value that holds more than its value reports the element it is kept
// as; a copy of the records keeps copies of such elements, which are
// still written when the source is gone.
TEST(PivotRecordStore, KeptElementsAreReportedAndCopied) {
  const std::string part = Part(
      "<r><n v=\"1\" u=\"1\"/><x v=\"2\"/><s v=\"c\"><x v=\"4\"/></s></r><bogus/><r><zz/><m/></r>"
      "<extLst><ext uri=\"{X}\"/></extLst>");
  auto source = std::make_unique<TXPGDocPivot>();
  XpgLoad(*source, part);
  const std::string written = XpgSavedFlat(*source, kMain);
  const TCT_PivotCacheRecords& records = *source->PivotCacheRecords();
  ASSERT_EQ(records.RecordCount(), 2);
  const std::vector<TPivotRecordValue> first = records.RecordValues(0);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].Number, 1);
  EXPECT_NE(first[0].Element, nullptr);
  EXPECT_EQ(first[1].Element, nullptr);
  EXPECT_TRUE(first[2].Text == u"c");
  EXPECT_NE(first[2].Element, nullptr);
  EXPECT_EQ(records.Store()->RecordElement(0), nullptr);
  EXPECT_NE(records.Store()->RecordElement(1), nullptr);  // it holds an unknown element
  TXPGDocPivot copy;
  copy.PivotCacheRecords()->Assign(records);
  source.reset();
  EXPECT_EQ(XpgSavedFlat(copy, kMain), written);
  EXPECT_NE(written.find("<n v=\"1\" u=\"1\"/><x v=\"2\"/><s v=\"c\"><x v=\"4\"/></s></r><bogus/><r><zz/><m/></r>"),
            std::string::npos)
      << written;
}

// Records appended through the API and through the element list, in that
// order, are written; cleared, the element writes no record.
TEST(PivotRecordStore, RecordsGivenThroughTheApiAndTheListAreWritten) {
  TXPGDocPivot doc;
  TCT_PivotCacheRecords& records = *doc.PivotCacheRecords();
  records.SetCount_(3);
  records.AddRecord(std::vector<TPivotRecordValue>{V(K::Index, 1), V(K::Number, 2.25), V(K::String, 0, u"<a&b>"),
                                                   V(K::Date, 45000.5), V(K::Boolean, true), TPivotRecordValue{},
                                                   V(K::Error, 0, u"#REF!")});
  records.AddRecord({});
  records.RXpgList()->Add()->Add_N()->SetV(7);
  EXPECT_EQ(XpgSavedFlat(doc, kMain),
            "<pivotCacheRecords count=\"3\"><r><x v=\"1\"/><n v=\"2.25\"/><s v=\"&lt;a&amp;b&gt;\"/>"
            "<d v=\"2023-03-15T12:00:00Z\"/><b v=\"1\"/><m/><e v=\"#REF!\"/></r><r/><r><n v=\"7\"/></r>"
            "</pivotCacheRecords>");
  EXPECT_EQ(records.RecordCount(), 3);
  records.ClearRecords();
  EXPECT_EQ(XpgSavedFlat(doc, kMain), "<pivotCacheRecords count=\"3\"/>");
}

// Records of ten values of the usual kinds (indexes, whole numbers,
// fractions, a date, a Boolean, a repeated text) take well under 100 bytes
// each, spare capacity included.
TEST(PivotRecordStore, TypicalRecordsTakeWellUnderAHundredBytes) {
  TXLSPivotRecordStore store(nullptr);
  const int32_t count = 100000;
  for (int32_t i = 0; i < count; ++i) {
    const TPivotRecordValue r[] = {V(K::Index, i % 5),           V(K::Index, i % 50),           V(K::Date, 45000 + i % 365),
                                   V(K::Number, i % 500), V(K::Number, i / 100.0), V(K::Boolean, i % 2 == 0),
                                   V(K::Index, i % 7),           V(K::Number, -i),    V(K::String, 0, u"Product"),
                                   V(K::Index, i % 1000)};
    store.Add(r);
  }
  const double perRecord = static_cast<double>(store.MemoryBytes()) / count;
  EXPECT_LT(perRecord, 64) << perRecord << " bytes a record";
}

}  // namespace record_store_test
}  // namespace xls
