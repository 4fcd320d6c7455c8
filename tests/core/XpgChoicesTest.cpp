// Repeated choices of the schema runtime (tests/core/schema/SchemaChoices.xpg):
// items of several kinds kept in one list in document order through reading,
// building, copying and writing; and the values that are a number or a guide
// name.

#include <gtest/gtest.h>

#include <string>

#include "gen/tests/core/XpgSchemaChoices.h"
#include "platform/Exception.h"
#include "support/XpgModelTestSupport.h"

namespace xls::choices_test {

using namespace xls::xpgchoice;
using test::XpgLoad;

// The part without its declaration and the writer's line breaks.
std::string Saved(TXPGDocument& ADoc) {
  return test::XpgSavedFlat(ADoc);
}

const test::TXpgCase kCases[] = {
    {"mixed kinds keep their document order, around the fields before and after",
     R"(<path w="4"><note x="9" y="9"/><close/><arcTo r="wd2" ang="0" sweep="5400000"/><moveTo><pt x="0" y="h"/></moveTo>)"
     R"(<curveTo><pt x="1" y="2"/><pt x="3" y="4"/></curveTo><close/><head x="l" y="t"/><arcTo r="1" ang="2"/></path>)",
     R"(<path w="4"><head x="l" y="t"/><close/><arcTo r="wd2" ang="0" sweep="5400000"/><moveTo><pt x="0" y="h"/></moveTo>)"
     R"(<curveTo><pt x="1" y="2"/><pt x="3" y="4"/></curveTo><close/><arcTo r="1" ang="2"/><note x="9" y="9"/></path>)",
     ""},
    {"an item that holds nothing is still written, as an empty tag", "<path><moveTo/><close/><moveTo/></path>",
     "<path><moveTo/><close/><moveTo/></path>", ""},
    {"an unknown element among the items is reported and skipped with its content",
     R"(<path><close/><x:curve a="1"><moveTo/></x:curve><moveTo><pt x="1" y="1"/></moveTo></path>)",
     R"(<path><close/><moveTo><pt x="1" y="1"/></moveTo></path>)", "Row 0: Unknown Element x:curve\n"},
    {"alternate content between items stays at its place",
     R"(<path><close/><mc:AlternateContent><mc:Choice Requires="v"><v:q/></mc:Choice></mc:AlternateContent>)"
     R"(<arcTo r="1" ang="1"/></path>)",
     R"(<path><close/><mc:AlternateContent><mc:Choice Requires="v"><v:q/></mc:Choice></mc:AlternateContent>)"
     R"(<arcTo r="1" ang="1"/></path>)",
     ""},
    // A number is held as a number (written in its decimal form), anything
    // else as a guide name exactly as read; an angle beyond 32 bits is no
    // angle, so it stays the text it was.
    {"numbers and guide names",
     R"(<path><arcTo r=" +0042 " ang="-5400000" sweep="adj1"/><arcTo r="-9223372036854775808" ang="2147483648" sweep="1.5"/>)"
     R"(<arcTo r="9223372036854775808" ang="*/ w 1 2"/></path>)",
     R"(<path><arcTo r="42" ang="-5400000" sweep="adj1"/><arcTo r="-9223372036854775808" ang="2147483648" sweep="1.5"/>)"
     R"(<arcTo r="9223372036854775808" ang="*/ w 1 2"/></path>)",
     ""},
    {"a child written whenever it is there, alone or not", "<path><mark/></path>", "<path><mark/></path>", ""},
    {"a child written whenever it is there, among others", "<path><close/><mark/><head x=\"1\" y=\"2\"/></path>",
     "<path><head x=\"1\" y=\"2\"/><mark/><close/></path>", ""},
    {"an optional value read empty is not written", R"(<path><arcTo r="0" ang="0" sweep=""/></path>)",
     R"(<path><arcTo r="0" ang="0"/></path>)", ""},
};

class XpgChoicesCase : public testing::TestWithParam<test::TXpgCase> {};

TEST_P(XpgChoicesCase, ReadsAndWritesBack) {
  test::XpgExpectRoundTrip<TXPGDocChoices>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, XpgChoicesCase, testing::ValuesIn(kCases), test::TXpgCaseName());

TEST(XpgChoices, ItemsAreAddedInsertedAndDeletedByKind) {
  TXPGDocChoices doc;
  TCT_Path* path = doc.Path();
  TXPGChoiceList* segments = path->Segments();
  ASSERT_NE(segments, nullptr);
  EXPECT_EQ(segments->KindCount(), 4);
  EXPECT_EQ(segments->KindName(TCT_Path::kSegments_CurveTo), u"curveTo");
  TCT_Point* to = path->Add_MoveTo()->Create_Pt();
  to->SetX(TST_AdjCoordinate{u"", 0, 12});
  to->SetY(TST_AdjCoordinate{u"b", 1, 0});
  path->Add_Close();
  TCT_Arc* arc = path->Insert_ArcTo(1);
  arc->SetR(TST_AdjCoordinate{u"wd2", 1, 0});
  arc->SetAng(TST_AdjAngle{u"", 0, -60000});
  TCT_Point* control = path->Insert_CurveTo(0)->PtXpgList()->Add();
  control->SetX(TST_AdjCoordinate{u"", 0, 0});
  control->SetY(TST_AdjCoordinate{u"", 0, -1});
  ASSERT_EQ(segments->Count(), 4);
  EXPECT_EQ(segments->Kind(0), TCT_Path::kSegments_CurveTo);
  EXPECT_EQ(segments->Kind(2), TCT_Path::kSegments_ArcTo);
  EXPECT_EQ(path->Segments_ArcTo(2), arc);
  EXPECT_EQ(path->Segments_MoveTo(2), nullptr);  // another kind
  EXPECT_EQ(arc->R(), (TST_AdjCoordinate{u"wd2", 1, 0}));
  EXPECT_EQ(arc->Ang(), (TST_AdjAngle{u"", 0, -60000}));
  EXPECT_EQ(arc->Sweep().nVal, -1);
  EXPECT_EQ(Saved(doc),
            R"(<path><curveTo><pt x="0" y="-1"/></curveTo><moveTo><pt x="12" y="b"/></moveTo>)"
            R"(<arcTo r="wd2" ang="-60000"/><close/></path>)");
  segments->Delete(0);
  EXPECT_EQ(segments->Kind(0), TCT_Path::kSegments_MoveTo);
  EXPECT_THROW(segments->Delete(3), EListError);
  EXPECT_THROW(path->Insert_Close(4), EListError);
  EXPECT_THROW(segments->AddItem(4), EListError);
  EXPECT_THROW(segments->Kind(-1), EListError);
  EXPECT_EQ(segments->Count(), 3);
  path->Clear();
  EXPECT_EQ(segments->Count(), 0);
  EXPECT_EQ(Saved(doc), "<path/>");
}

TEST(XpgChoices, CheckAssignedCountsEveryItem) {
  TXPGDocChoices doc;
  XpgLoad(doc, R"(<path><close/><moveTo><pt x="1" y="2"/></moveTo><curveTo><pt x="1" y="1"/><pt x="2" y="2"/></curveTo></path>)");
  // close 1 (written though empty), the move's point 2, the curve's two points 4.
  EXPECT_EQ(doc.Path()->CheckAssigned(), 1 + 2 + 4);
  EXPECT_TRUE(doc.Path()->Segments()->Assigned());
  EXPECT_TRUE(doc.Path()->Assigneds().Contains(xaElements));
}

// A copy writes what the original writes, shares no object with it and
// holds its own raw XML and alternate content; a copy onto an element that
// holds items appends after them, as the lists do.
TEST(XpgChoices, AssignCopiesEveryKindInOrder) {
  const char* xml =
      R"(<path w="7"><head x="a" y="0"/><arcTo r="1" ang="adj"/><mc:AlternateContent><mc:Choice Requires="v"/>)"
      R"(</mc:AlternateContent><moveTo><pt x="w" y="0"/></moveTo><close/><note x="1" y="1"/>)"
      R"(<extLst><ext uri="{X}"><deep><deeper a="1">t</deeper></deep></ext></extLst></path>)";
  TXPGDocChoices source;
  XpgLoad(source, xml);
  const std::string original = Saved(source);
  TXPGDocChoices target;
  target.Path()->Assign(*source.Path());
  EXPECT_EQ(Saved(target), original);
  source.Path()->Segments_MoveTo(1)->Pt()->SetX(TST_AdjCoordinate{u"h", 1, 0});
  source.Path()->ExtLst()->Clear();
  source.Path()->Clear();
  EXPECT_EQ(Saved(target), original);

  TXPGDocChoices twice;
  XpgLoad(twice, "<path><close/></path>");
  TXPGDocChoices small;
  XpgLoad(small, R"(<path><moveTo><pt x="1" y="2"/></moveTo></path>)");
  twice.Path()->Assign(*small.Path());
  EXPECT_EQ(Saved(twice), R"(<path><close/><moveTo><pt x="1" y="2"/></moveTo></path>)");

  EXPECT_THROW(twice.Path()->Assign(*small.Path()->Segments_MoveTo(0)), EXLSException);
}

}  // namespace xls::choices_test
