// The pivot parts read from XML and written back, element by element: the
// values of a cache record, of shared items, of group items and of
// tuple-cache entries in document order, enumeration texts the model does
// not know reported and read as the type's first value, numbers in their
// shortest text, error texts as read, extension lists and unknown elements
// kept, and counts that are only values.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "support/XpgModelTestSupport.h"

namespace xls {
namespace {

using namespace pivot;
using test::TXpgCase;
using test::TXpgWarnings;
using test::XpgLoad;
using test::XpgSavedFlat;

constexpr std::string_view kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// The root element of a case's text and of its writing gets the namespace
// declaration: the cases show what is inside.
std::string Declared(std::string_view AXml) {
  std::string xml(AXml);
  const size_t end = xml.find_first_of(" />", 1);
  return xml.insert(end, " " + std::string(kMain));
}

#define DEF_OPEN "<pivotTableDefinition name=\"P\" cacheId=\"1\" dataCaption=\"Values\">"
#define LOC "<location ref=\"A3:B7\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
#define LOC_W "<location ref=\"A3:B7\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/>"
#define DEF_OPEN_W "<pivotTableDefinition name=\"P\" cacheId=\"1\" dataCaption=\"Values\">"

const TXpgCase kCases[] = {
    {"RecordValuesKeepTheirOrder",
     "<pivotCacheRecords count=\"2\"><r><n v=\"1\"/><x v=\"0\"/><s v=\"a\"/><x v=\"2\"/></r>"
     "<r><m/><b v=\"1\"/><e v=\"#N/A\"/><d v=\"2020-01-31T00:00:00\"/><x v=\"1\"/></r></pivotCacheRecords>",
     "<pivotCacheRecords count=\"2\"><r><n v=\"1\"/><x v=\"0\"/><s v=\"a\"/><x v=\"2\"/></r>"
     "<r><m/><b v=\"1\"/><e v=\"#N/A\"/><d v=\"2020-01-31T00:00:00Z\"/><x v=\"1\"/></r></pivotCacheRecords>"},
    {"SharedAndGroupItemsKeepTheirOrder",
     "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"S\"/></cacheSource>"
     "<cacheFields count=\"1\"><cacheField name=\"F\" numFmtId=\"0\"><sharedItems count=\"3\"><s v=\"b\"/><n v=\"2\"/>"
     "<m/></sharedItems><fieldGroup base=\"0\"><groupItems count=\"3\"><s v=\"a\"/><n v=\"1\"/><s v=\"c\"/>"
     "</groupItems></fieldGroup></cacheField></cacheFields></pivotCacheDefinition>",
     "<pivotCacheDefinition><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"S\"/></cacheSource>"
     "<cacheFields count=\"1\"><cacheField name=\"F\" numFmtId=\"0\"><sharedItems count=\"3\"><s v=\"b\"/>"
     "<n v=\"2\"/><m/></sharedItems><fieldGroup base=\"0\"><groupItems count=\"3\"><s v=\"a\"/><n v=\"1\"/>"
     "<s v=\"c\"/></groupItems></fieldGroup></cacheField></cacheFields></pivotCacheDefinition>"},
    {"TupleCacheEntriesKeepTheirOrder",
     "<pivotCacheDefinition><cacheSource type=\"external\"/><cacheFields count=\"0\"/><tupleCache>"
     "<entries count=\"3\"><s v=\"x\"/><n v=\"4\"/><e v=\"#VALUE!\"/></entries></tupleCache></pivotCacheDefinition>",
     "<pivotCacheDefinition><cacheSource type=\"external\"/><cacheFields count=\"0\"/><tupleCache>"
     "<entries count=\"3\"><s v=\"x\"/><n v=\"4\"/><e v=\"#VALUE!\"/></entries></tupleCache></pivotCacheDefinition>"},
    // A text the enumeration does not hold is reported and reads as its
    // first value, which is written; the read goes on.
    {"UnknownEnumerationTextReadsAsTheFirstValue",
     DEF_OPEN LOC "<pivotFields count=\"2\"><pivotField axis=\"axisDiagonal\" showAll=\"0\"/>"
     "<pivotField sortType=\"sideways\" dataField=\"1\"/></pivotFields></pivotTableDefinition>",
     DEF_OPEN_W LOC_W "<pivotFields count=\"2\"><pivotField axis=\"axisRow\" showAll=\"0\"/>"
     "<pivotField dataField=\"1\" sortType=\"manual\"/></pivotFields></pivotTableDefinition>",
     "Row 0: Unknown Attribute axis \"axisDiagonal\"\nRow 0: Unknown Attribute sortType \"sideways\"\n"},
    {"NumbersInTheirShortestText",
     "<pivotCacheRecords count=\"1\"><r><n v=\"0.1000000000000000055511151231257827\"/><n v=\"1.0E+2\"/>"
     "<n v=\"3.8194444444444448E-2\"/><n v=\"-0\"/><n v=\"2.5E-7\"/></r></pivotCacheRecords>",
     "<pivotCacheRecords count=\"1\"><r><n v=\"0.1\"/><n v=\"100\"/><n v=\"0.03819444444444445\"/><n v=\"0\"/>"
     "<n v=\"2.5E-07\"/></r></pivotCacheRecords>"},
    // Error texts are kept as read, also those of later versions.
    {"ErrorTextsAsRead",
     "<pivotCacheRecords count=\"1\"><r><e v=\"#SPILL!\"/><e v=\"#CALC!\"/><e v=\"#DIV/0!\"/><e v=\"#BOGUS\"/></r>"
     "</pivotCacheRecords>",
     "<pivotCacheRecords count=\"1\"><r><e v=\"#SPILL!\"/><e v=\"#CALC!\"/><e v=\"#DIV/0!\"/><e v=\"#BOGUS\"/></r>"
     "</pivotCacheRecords>"},
    {"ExtensionListsKeptAsRead",
     DEF_OPEN LOC "<extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" "
     "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:pivotTableDefinition "
     "hideValuesRow=\"1\"/></ext></extLst></pivotTableDefinition>",
     DEF_OPEN_W LOC_W "<extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" "
     "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:pivotTableDefinition "
     "hideValuesRow=\"1\"/></ext></extLst></pivotTableDefinition>"},
    // An element the model does not know is reported and kept at its place;
    // its attributes are its own, not its parent's.
    {"UnknownElementKeptWithItsOwnAttributes",
     DEF_OPEN LOC "<bogus name=\"Q\" dataCaption=\"Z\"><inner/></bogus></pivotTableDefinition>",
     DEF_OPEN_W LOC_W "<bogus name=\"Q\" dataCaption=\"Z\"><inner/></bogus></pivotTableDefinition>",
     "Row 0: Unknown Element bogus\n"},
    // Counts are values: a huge one allocates nothing and is written as read.
    {"CountsAreOnlyValues",
     "<pivotCacheRecords count=\"4294967295\"><r><x v=\"4294967295\"/></r></pivotCacheRecords>",
     "<pivotCacheRecords count=\"4294967295\"><r><x v=\"4294967295\"/></r></pivotCacheRecords>"},
    // A record's value that holds more than its value (flags, a caption,
    // member properties, tuples, an attribute of another namespace), and a
    // record with an attribute of another namespace, come back whole among
    // the plain values around them.
    {"RecordValuesHoldingMoreThanTheirValueKeptWhole",
     "<pivotCacheRecords xmlns:y=\"urn:y\" count=\"3\"><r><n v=\"1\" u=\"1\"/><s v=\"a\" c=\"cap\"/><x v=\"0\"/></r>"
     "<r><m in=\"3\"/><b v=\"0\" f=\"1\"/><d v=\"2020-01-01T00:00:00\" cp=\"1\"><x v=\"1\"/></d><e v=\"#N/A\">"
     "<tpls c=\"1\"><tpl fld=\"0\" item=\"1\"/></tpls></e></r><r y:q=\"z\"><n v=\"2\"/></r>"
     "<r><n v=\"3\" y:k=\"w\"/><s v=\"a\"/></r></pivotCacheRecords>",
     "<pivotCacheRecords xmlns:y=\"urn:y\" count=\"3\"><r><n v=\"1\" u=\"1\"/><s v=\"a\" c=\"cap\"/><x v=\"0\"/></r>"
     "<r><m in=\"3\"/><b v=\"0\" f=\"1\"/><d v=\"2020-01-01T00:00:00Z\" cp=\"1\"><x v=\"1\"/></d><e v=\"#N/A\">"
     "<tpls c=\"1\"><tpl fld=\"0\" item=\"1\"/></tpls></e></r><r y:q=\"z\"><n v=\"2\"/></r>"
     "<r><n v=\"3\" y:k=\"w\"/><s v=\"a\"/></r></pivotCacheRecords>"},
    // Unknown elements before, between and after the records, and inside
    // one, are reported and kept where they stood; an empty record stays.
    {"EmptyRecordsAndUnknownElementsKeepTheirPlace",
     "<pivotCacheRecords count=\"4\"><bogus a=\"1\"/><r><x v=\"0\"/></r><r/><bogus2/><r><n v=\"3\"/><zz/><s v=\"a\"/></r>"
     "<r/><bogus3/><extLst><ext uri=\"{X}\"><a/></ext></extLst></pivotCacheRecords>",
     "<pivotCacheRecords count=\"4\"><bogus a=\"1\"/><r><x v=\"0\"/></r><r/><bogus2/><r><n v=\"3\"/><zz/>"
     "<s v=\"a\"/></r><r/><bogus3/><extLst><ext uri=\"{X}\"><a/></ext></extLst></pivotCacheRecords>",
     "Row 0: Unknown Element bogus\nRow 0: Unknown Element bogus2\nRow 0: Unknown Element zz\n"
     "Row 0: Unknown Element bogus3\n"},
    // A record value whose text is no value of its kind reads as 0 and is
    // reported; one without its value is written with 0.
    {"RecordValueTextsOfAnotherKindReadAsZero",
     "<pivotCacheRecords count=\"1\"><r><n v=\"abc\"/><x v=\"-1\"/><b v=\"maybe\"/><s/><n/><x/><d/></r>"
     "</pivotCacheRecords>",
     "<pivotCacheRecords count=\"1\"><r><n v=\"0\"/><x v=\"4294967295\"/><b v=\"0\"/><s v=\"\"/><n v=\"0\"/>"
     "<x v=\"0\"/><d v=\"1899-12-30T00:00:00Z\"/></r></pivotCacheRecords>",
     "Row 0: Bad Value v \"abc\"\nRow 0: Bad Value v \"-1\"\nRow 0: Bad Value v \"maybe\"\n"},
    // Whole numbers past 2^53, the smallest and the special doubles, texts
    // that need escaping, a date with a time.
    {"RecordNumbersAndTextsAtTheirEdges",
     "<pivotCacheRecords count=\"2\"><r><n v=\"9007199254740992\"/><n v=\"-9007199254740992\"/>"
     "<n v=\"9007199254740994\"/><n v=\"4294967296\"/><n v=\"-1.5\"/><n v=\"1e-320\"/><n v=\"NaN\"/><n v=\"INF\"/></r>"
     "<r><n v=\"-0\"/><n v=\"1e300\"/><n v=\"-12345678901\"/><n v=\"0.1\"/><s v=\"&lt;&amp;&quot;&#x1F600;\"/>"
     "<d v=\"1899-12-30T06:00:00\"/><e v=\"#BOGUS\"/><m/></r></pivotCacheRecords>",
     "<pivotCacheRecords count=\"2\"><r><n v=\"9.007199254740992E+15\"/><n v=\"-9.007199254740992E+15\"/>"
     "<n v=\"9.007199254740994E+15\"/><n v=\"4294967296\"/><n v=\"-1.5\"/><n v=\"1E-320\"/><n v=\"NaN\"/>"
     "<n v=\"INF\"/></r><r><n v=\"0\"/><n v=\"1E+300\"/><n v=\"-12345678901\"/><n v=\"0.1\"/>"
     "<s v=\"&lt;&amp;&quot;\xF0\x9F\x98\x80\"/><d v=\"1899-12-30T06:00:00Z\"/><e v=\"#BOGUS\"/><m/></r>"
     "</pivotCacheRecords>"},
    // Attributes without a default in the schema are written when read,
    // whatever their value; required ones always.
    {"ValuesWithoutDefaultWrittenAsRead",
     DEF_OPEN "<location ref=\"A1\" firstHeaderRow=\"0\" firstDataRow=\"0\" firstDataCol=\"0\"/>"
     "<rowItems count=\"1\"><i><x/></i></rowItems><pivotTableStyleInfo showRowHeaders=\"0\" showColStripes=\"1\"/>"
     "</pivotTableDefinition>",
     DEF_OPEN_W "<location ref=\"A1\" firstHeaderRow=\"0\" firstDataRow=\"0\" firstDataCol=\"0\"/>"
     "<rowItems count=\"1\"><i><x/></i></rowItems><pivotTableStyleInfo showRowHeaders=\"0\" showColStripes=\"1\"/>"
     "</pivotTableDefinition>"},
};

// The declaration goes on the root of the text read; the writing keeps it,
// and the cases show the writing without it.
std::string DeclaredCaseText(std::string_view AXml) { return Declared(AXml); }

class TPivotPartCases : public testing::TestWithParam<TXpgCase> {};

TEST_P(TPivotPartCases, ReadAndWritten) {
  test::XpgExpectRoundTrip<TXPGDocPivot>(GetParam(), kMain, DeclaredCaseText);
}

INSTANTIATE_TEST_SUITE_P(Pivot, TPivotPartCases, testing::ValuesIn(kCases), test::TXpgCaseName());

// Two items of a pivot field exchanged are written in each other's place,
// each with what it holds; an index outside the items raises and changes
// nothing.
TEST(TPivotItems, ExchangedItemsAreWrittenInEachOthersPlace) {
  TXPGDocPivot doc;
  XpgLoad(doc, Declared(DEF_OPEN LOC "<pivotFields count=\"1\"><pivotField axis=\"axisRow\"><items count=\"4\">"
                                     "<item x=\"0\"/><item h=\"1\" x=\"1\"/><item x=\"2\"/><item t=\"default\"/>"
                                     "</items></pivotField></pivotFields></pivotTableDefinition>"));
  TCT_ItemXpgList& items =
      *doc.PivotTableDefinition()->PivotFields()->PivotFieldXpgList()->Items(0)->Items()->ItemXpgList();
  items.Exchange(0, 2);
  items.Exchange(3, 3);
  EXPECT_THROW(items.Exchange(0, 4), EListError);
  EXPECT_THROW(items.Exchange(-1, 1), EListError);
  EXPECT_EQ(XpgSavedFlat(doc, kMain),
            DEF_OPEN_W LOC_W "<pivotFields count=\"1\"><pivotField axis=\"axisRow\"><items count=\"4\"><item x=\"2\"/>"
                             "<item h=\"1\" x=\"1\"/><item x=\"0\"/><item t=\"default\"/></items></pivotField>"
                             "</pivotFields></pivotTableDefinition>");
}

}  // namespace
}  // namespace xls
