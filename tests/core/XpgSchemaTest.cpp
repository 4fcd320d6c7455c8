// The schema runtime on two synthetic models (tests/core/schema): every
// read, count and write rule as XML-in/XML-out cases, the profiles, the API
// of the generated classes, the hooks and the bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gen/tests/core/XpgSchemaTest.h"
#include "gen/tests/core/XpgSchemaTestAlt.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "support/XpgModelTestSupport.h"

namespace xls {
namespace {

using namespace xls::xpgtest;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

// The document's warnings, one per line.
using TWarnings = test::TXpgWarnings;

void Load(TXPGDocument& ADoc, std::string_view AXml) { test::XpgLoad(ADoc, AXml); }

std::string Save(TXPGDocument& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  return std::string(stream.Bytes());
}

// The written part after the declaration, with each CR (and CR LF) as one
// line feed, for readable expectations.
std::string Body(const std::string& ABytes) {
  EXPECT_TRUE(ABytes.starts_with(kDeclaration)) << ABytes;
  std::string out;
  for (size_t i = kDeclaration.size(); i < ABytes.size(); ++i) {
    if (ABytes[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < ABytes.size() && ABytes[i + 1] == '\n') ++i;
    } else {
      out.push_back(ABytes[i]);
    }
  }
  return out;
}

struct TCase {
  const char* Name;
  const char* In;
  const char* Out;
  const char* Warnings;
};

// Reading a part and writing it back.
const TCase kCases[] = {
    {"defaults are not written", R"(<sheet name="a" title="Untitled" count="0" index="2147483632" visible="true"
       locked="false" scale="NaN" shape="circle" ratio="0"/>)",
     "<sheet name=\"a\"/>\n", ""},
    {"a required attribute is written even when empty", "<sheet/>", "<sheet name=\"\"/>\n", ""},
    {"values are written in schema order whatever the order read",
     R"(<sheet size="4294967295" count="-5" name="n" big="-9000000000000000000" huge="18446744073709551615"
       visible="0" locked="1" ratio="0.25" scale="1" when="2020-03-01T08:05:09Z" colour="darkBlue"
       shape="square" rgb="ff00ff" r:id="rId7" index="0" title=""/>)",
     "<sheet name=\"n\" title=\"\" count=\"-5\" index=\"0\" size=\"4294967295\" big=\"-9000000000000000000\" "
     "huge=\"18446744073709551615\" visible=\"0\" locked=\"1\" ratio=\"0.25\" scale=\"1\" "
     "when=\"2020-03-01T08:05:09Z\" colour=\"darkBlue\" shape=\"square\" rgb=\"00FF00FF\" r:id=\"rId7\"/>\n",
     ""},
    {"enumeration texts are matched ignoring case and written as the schema spells them",
     R"(<sheet colour="DARKBLUE" shape="Two-Cell"/>)", "<sheet name=\"\" colour=\"darkBlue\" shape=\"two-cell\"/>\n",
     ""},
    {"an unknown enumeration text leaves the value unset with a warning",
     R"(<sheet name="a" colour="purple" shape="hexagon"/>)", "<sheet name=\"a\"/>\n",
     "Row 0: Unknown Attribute colour \"purple\"\nRow 0: Unknown Attribute shape \"hexagon\"\n"},
    {"numbers that do not convert read as 0, booleans as their default, each reported",
     R"(<sheet name="a" count="x" size="-1" big="1e3" visible="maybe" locked="yes" ratio="1,5"/>)",
     "<sheet name=\"a\" size=\"4294967295\"/>\n",
     "Row 0: Bad Value count \"x\"\nRow 0: Bad Value size \"-1\"\nRow 0: Bad Value big \"1e3\"\n"
     "Row 0: Bad Value visible \"maybe\"\nRow 0: Bad Value locked \"yes\"\nRow 0: Bad Value ratio \"1,5\"\n"},
    {"an unknown attribute is reported; namespace declarations and attributes of other namespaces are kept, not "
     "reported",
     R"(<sheet xmlns:foo="urn:foo" xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"
       mc:Ignorable="foo" name="a" foo:bar="1" width="2"/>)",
     "<sheet xmlns:foo=\"urn:foo\"\n"
     "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"\n"
     "mc:Ignorable=\"foo\"\nfoo:bar=\"1\"\nwidth=\"2\" name=\"a\"/>\n",
     "Row 0: Unknown Attribute width\n"},
    {"an unknown element is reported once and skipped whole",
     R"(<sheet name="a"><bogus name="b" count="3"><header>x</header><bogus/></bogus><note>n</note></sheet>)",
     "<sheet name=\"a\">\n<note>n</note>\n</sheet>\n", "Row 0: Unknown Element bogus\n"},
    {"an unknown attribute of a child is reported and skipped",
     R"(<sheet name="a"><frame width="3" height="4"/></sheet>)",
     "<sheet name=\"a\">\n<frame width=\"3\"/>\n</sheet>\n", "Row 0: Unknown Attribute height\n"},
    {"simple children: read from their text, written when not at their default, in schema order",
     R"(<sheet name="a"><weight>1.5</weight><stamp>2020-03-01T08:05:09Z</stamp><level>0</level>
       <flag>TRUE</flag><tint>green</tint><note>hi &amp; bye</note></sheet>)",
     "<sheet name=\"a\">\n<note>hi &amp; bye</note>\n<flag>1</flag>\n<tint>green</tint>\n"
     "<stamp>2020-03-01T08:05:09Z</stamp>\n</sheet>\n",
     ""},
    {"a simple child takes no attributes or children",
     R"(<sheet name="a"><note xml:space="preserve" lang="fr">x<b>y</b></note></sheet>)",
     "<sheet name=\"a\">\n<note>x</note>\n</sheet>\n", "Row 0: Unknown Attribute lang\nRow 0: Unknown Element b\n"},
    {"an unknown enumeration text of a simple child is reported as the element",
     R"(<sheet name="a"><tint>pink</tint></sheet>)", "<sheet name=\"a\"/>\n", "Row 0: Unknown Element tint \"pink\"\n"},
    {"single children: content and attributes; read but empty means not written",
     R"(<sheet name="a"><header align="square">Top</header><footer/></sheet>)",
     "<sheet name=\"a\">\n<header align=\"square\">Top</header>\n</sheet>\n", ""},
    {"white space is the content of an element without children", R"(<sheet name="a"><header>  </header></sheet>)",
     "<sheet name=\"a\">\n<header>  </header>\n</sheet>\n", ""},
    {"a required child is written even when absent, a marker whenever present",
     R"(<sheet name="a"><col><c/></col><frame/><empty/></sheet>)",
     "<sheet name=\"a\">\n<empty/>\n<col>\n<c/>\n<frame/>\n</col>\n</sheet>\n", ""},
    {"values tracked by presence are written whatever they hold",
     R"(<sheet name="a"><choice><i>0</i><b>false</b><s></s></choice></sheet>)",
     "<sheet name=\"a\">\n<choice>\n<i>0</i>\n<b>0</b>\n<s></s>\n</choice>\n</sheet>\n", ""},
    {"list items are all written, an empty one as an empty tag",
     R"(<sheet name="a"><row r="1"><c ref="A1">x</c><c/></row><row/><col/><col min="2" max="3"/></sheet>)",
     "<sheet name=\"a\">\n<row r=\"1\">\n<c ref=\"A1\">x</c>\n<c/>\n</row>\n<row r=\"0\"/>\n<col/>\n"
     "<col min=\"2\" max=\"3\"/>\n</sheet>\n",
     ""},
    {"value lists keep their items in order; items that do not convert are skipped with a warning",
     R"(<sheet name="a"><num>-9000000000000000000</num><tag>b</tag><num>x</num><unum>18446744073709551615</unum>
       <yes>t</yes><yes>maybe</yes><real>0.5</real><real>z</real><day>2021-12-31T23:59:59Z</day>
       <word>4294967295</word><word>4294967296</word><tag>a</tag></sheet>)",
     "<sheet name=\"a\">\n<tag>b</tag>\n<tag>a</tag>\n<num>-9000000000000000000</num>\n"
     "<unum>18446744073709551615</unum>\n<yes>true</yes>\n<real>0.5</real>\n<day>2021-12-31T23:59:59Z</day>\n"
     "<word>4294967295</word>\n</sheet>\n",
     "Row 0: Unknown Element num \"x\"\nRow 0: Unknown Element yes \"maybe\"\nRow 0: Unknown Element real \"z\"\n"
     "Row 0: Unknown Element word \"4294967296\"\n"},
    {"a group's children are read and written at the group's place",
     R"(<sheet name="a"><hint>h</hint><memo>m</memo><row r="1"/></sheet>)",
     "<sheet name=\"a\">\n<row r=\"1\"/>\n<memo>m</memo>\n<hint>h</hint>\n</sheet>\n", ""},
    {"an extension list is kept as it was read",
     R"(<sheet name="a" xmlns:x14="urn:x14"><extLst><ext uri="{A}" xmlns:p="urn:p"><x14:id a="1&lt;2">t</x14:id>
       <p:empty/></ext><ext uri="{B}"/></extLst></sheet>)",
     "<sheet xmlns:x14=\"urn:x14\" name=\"a\">\n<extLst>\n<ext uri=\"{A}\" xmlns:p=\"urn:p\">\n"
     "<x14:id a=\"1&lt;2\">t</x14:id>\n<p:empty/>\n</ext>\n<ext uri=\"{B}\"/>\n</extLst>\n</sheet>\n",
     ""},
    {"alternate content is kept at the place it was read",
     R"(<sheet name="a"><row r="1"/><mc:AlternateContent xmlns:mc="urn:mc"><mc:Choice Requires="x"><row r="9"/>
       </mc:Choice><mc:Fallback><row r="8"/></mc:Fallback></mc:AlternateContent><row r="2"/><note>n</note>
       <mc:AlternateContent><mc:Choice/></mc:AlternateContent></sheet>)",
     "<sheet name=\"a\">\n<note>n</note>\n<mc:AlternateContent>\n<mc:Choice/>\n</mc:AlternateContent>\n"
     "<row r=\"1\"/>\n<mc:AlternateContent xmlns:mc=\"urn:mc\">\n<mc:Choice Requires=\"x\">\n<row r=\"9\"/>\n"
     "</mc:Choice>\n<mc:Fallback>\n<row r=\"8\"/>\n</mc:Fallback>\n</mc:AlternateContent>\n<row r=\"2\"/>\n"
     "</sheet>\n",
     ""},
    {"a wildcard keeps every element the class does not know", R"(<any id="q"><foo a="1"><bar/></foo><baz>t</baz></any>)",
     "<any id=\"q\">\n<foo a=\"1\">\n<bar/>\n</foo>\n<baz>t</baz>\n</any>\n", ""},
    {"an unknown document element is skipped; the primary one is written empty", R"(<book><sheet name="x"/></book>)",
     "<sheet name=\"\"/>\n", "Row 0: Unknown Element book\n"},
    {"layout white space between elements is not content",
     "<sheet name=\"a\">\n  <header align=\"square\">\n    </header>\n  <row r=\"1\">\n  </row>\n</sheet>\n",
     "<sheet name=\"a\">\n<header align=\"square\">\n    </header>\n<row r=\"1\"/>\n</sheet>\n", ""},
};

class XpgSchemaCase : public testing::TestWithParam<TCase> {};

TEST_P(XpgSchemaCase, ReadsAndWritesBack) {
  const TCase& c = GetParam();
  TXPGDocTest doc;
  TWarnings warnings;
  warnings.Attach(doc);
  Load(doc, c.In);
  const std::string first = Save(doc);
  EXPECT_EQ(Body(first), c.Out) << c.Name;
  EXPECT_EQ(warnings.Text, c.Warnings) << c.Name;
  // What is written reads back to the same thing.
  TXPGDocTest again;
  Load(again, first);
  EXPECT_EQ(Save(again), first) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, XpgSchemaCase, testing::ValuesIn(kCases), [](const auto& AInfo) {
  std::string name;
  for (const char* p = AInfo.param.Name; *p; ++p) name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
});

// Texts at and beyond the range of every value kind: a value in range reads
// as itself; anything else reads as the model's rule says (0, a boolean's
// default, an unsigned 32-bit value's two's complement) and is reported,
// never taken silently as another number.
TEST(XpgSchema, ValuesOutOfRangeAreReported) {
  const std::string digits(100000, '9');
  struct TValueCase {
    std::string Attribute, Text, Written;  // Written: the attribute as written back, "" for none
    bool Reported;
  };
  const TValueCase cases[] = {
      {"count", "2147483647", "count=\"2147483647\"", false},
      {"count", " -2147483648 ", "count=\"-2147483648\"", false},
      {"count", "2147483648", "", true},
      {"count", "-2147483649", "", true},
      {"count", digits, "", true},
      {"count", "1e400", "", true},
      {"size", "4294967295", "size=\"4294967295\"", false},
      {"size", "4294967296", "", true},
      {"size", "-1", "size=\"4294967295\"", true},
      {"size", "-4294967296", "", true},
      {"big", "-9223372036854775808", "big=\"-9223372036854775808\"", false},
      {"big", "9223372036854775808", "", true},
      {"big", "-9223372036854775809", "", true},
      {"huge", "18446744073709551615", "huge=\"18446744073709551615\"", false},
      {"huge", "18446744073709551616", "", true},
      {"huge", "-1", "", true},
      {"ratio", "1e308", "ratio=\"1E+308\"", false},
      {"ratio", "1e400", "", true},
      {"ratio", "-1e400", "", true},
      {"ratio", "1e-400", "", false},  // too small: zero, the value's nearest double
      {"ratio", "INF", "ratio=\"INF\"", false},
      {"ratio", "1" + digits, "", true},
      {"rgb", "FFFFFFFF", "rgb=\"FFFFFFFF\"", false},
      {"rgb", "1FFFFFFFF", "", true},
      {"visible", "2", "", true},
      {"when", "20200301", "", true},
      {"colour", digits, "", true},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.Attribute + "=" + c.Text.substr(0, 40));
    TXPGDocTest doc;
    TWarnings warnings;
    warnings.Attach(doc);
    Load(doc, "<sheet name=\"a\" " + c.Attribute + "=\"" + c.Text + "\"/>");
    const std::string body = Body(Save(doc));
    EXPECT_EQ(body, c.Written.empty() ? "<sheet name=\"a\"/>\n" : "<sheet name=\"a\" " + c.Written + "/>\n");
    EXPECT_EQ(!warnings.Text.empty(), c.Reported) << warnings.Text;
    EXPECT_LT(warnings.Text.size(), 200u);  // a report quotes only the start of a huge text
  }
  // Simple-typed child elements follow the same rules.
  TXPGDocTest doc;
  TWarnings warnings;
  warnings.Attach(doc);
  Load(doc, "<sheet name=\"a\"><level>" + digits + "</level><weight>1e999</weight><stamp>x</stamp></sheet>");
  EXPECT_EQ(doc.Sheet()->Level(), 0);
  EXPECT_EQ(doc.Sheet()->Weight(), 0);
  EXPECT_EQ(warnings.Text, "Row 0: Bad Value level \"" + std::string(64, '9') +
                               "...\"\nRow 0: Bad Value weight \"1e999\"\nRow 0: Bad Value stamp \"x\"\n");
}

// Every report carries its kind beside its text, and the kind is what the
// model found, whatever the name or value the text quotes reads as: a value
// that reads "Unknown Element" is a bad value. Callers that act on a kind
// (the drawing reader keeps a drawing with an unknown element as read)
// test the kind, never the text.
TEST(XpgSchema, ReportsCarryTheirKind) {
  const auto attach = [](TXPGDocBase& ADoc, std::vector<std::string>& AReports) {
    ADoc.Errors()->SetOnError([&AReports](TXpgPErrors* AErrors) {
      static constexpr const char* kKinds[] = {"unknown attribute", "unknown element", "bad value",
                                               "missing attribute", "duplicate value"};
      AReports.push_back(std::string(kKinds[AErrors->LastErrorKind()]) + ": " + U8(AErrors->LastErrorText()));
    });
  };
  std::vector<std::string> reports;
  TXPGDocTest doc;
  attach(doc, reports);
  Load(doc, R"(<sheet name="a" width="2" count="Unknown Element"><bogus name="Unknown Attribute"/>)"
            R"(<frame height="4"/><tint>pink</tint><num>x</num><level>Unknown Element</level></sheet>)");
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "unknown attribute: Row 0: Unknown Attribute width",
                         "bad value: Row 0: Bad Value count \"Unknown Element\"",
                         "unknown element: Row 0: Unknown Element bogus",
                         "unknown attribute: Row 0: Unknown Attribute height",
                         // An enumeration text or a list item that is no value reads as the element.
                         "unknown element: Row 0: Unknown Element tint \"pink\"",
                         "unknown element: Row 0: Unknown Element num \"x\"",
                         "bad value: Row 0: Bad Value level \"Unknown Element\"",
                     }));

  // A required value that nothing set, written as a valid value.
  reports.clear();
  xpgtestalt::TXPGDocTestAlt alt;
  attach(alt, reports);
  alt.Box()->Create_Tag_();
  Save(alt);
  EXPECT_EQ(reports, (std::vector<std::string>{"missing attribute: Row 0: Missing Attribute id \"0\"",
                                               "missing attribute: Row 0: Missing Attribute kind \"on\"",
                                               "missing attribute: Row 0: Missing Attribute size \"0\""}));
}

TEST(XpgSchema, ConstructionSetsDefaultsAndEagerChildren) {
  TXPGDocTest doc;
  TCT_Sheet* sheet = doc.Sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Title(), u"Untitled");
  EXPECT_EQ(sheet->Index(), 2147483632);
  EXPECT_TRUE(sheet->Visible());
  EXPECT_TRUE(std::isnan(sheet->Scale()));
  EXPECT_EQ(sheet->Shape(), stsCircle);
  EXPECT_EQ(static_cast<int>(sheet->Colour()), 255);
  EXPECT_EQ(sheet->Weight(), 1.5);
  EXPECT_NE(sheet->Header(), nullptr);
  EXPECT_EQ(sheet->Footer(), nullptr);
  EXPECT_NE(sheet->RowXpgList(), nullptr);
  EXPECT_EQ(sheet->ColXpgList(), nullptr);
  EXPECT_NE(sheet->Extra(), nullptr);
  EXPECT_EQ(sheet->Extra()->Memo(), nullptr);
  EXPECT_EQ(sheet->ElementCount(), 23);
  EXPECT_EQ(sheet->AttributeCount(), 16);
  EXPECT_FALSE(sheet->Assigned());
}

// Classes made by hand for the failures of construction: a leaf that
// counts how often it is destroyed, a class whose factory fails, a parent
// whose constructor makes a counted leaf, then the failing child, and a
// holder of a counted leaf.
namespace failing {

int GDestroyed = 0;

extern const TXpgClassDesc kLeafDesc, kFailingDesc, kParentDesc, kHolderDesc;

struct TLeaf : TXPGBase {
  static constexpr const TXpgClassDesc& kDesc = kLeafDesc;
  explicit TLeaf(TXPGDocBase* AOwner) : TXPGBase(AOwner, kLeafDesc) {}
  ~TLeaf() override { ++GDestroyed; }
};

// Its base stands (slots and leaf made) when its own constructor fails.
struct TFailsAfterItsBase : TXPGBase {
  static constexpr const TXpgClassDesc& kDesc = kHolderDesc;
  explicit TFailsAfterItsBase(TXPGDocBase* AOwner) : TXPGBase(AOwner, kHolderDesc) {
    throw EXLSException(u"no element");
  }
};

TXPGBase* NewLeaf(TXPGDocBase* AOwner) { return new TLeaf(AOwner); }
TXPGBase* NewFailing(TXPGDocBase*) { throw EXLSException(u"no element"); }

const TXpgModelDesc kModel{"failing", {}, {}, ""};
const TXpgFieldDesc kParentChildren[] = {
    {"leaf", u"leaf", 0, xnkElement, xvkString, 0, 0, nullptr, &kLeafDesc, 0, u"", 0, nullptr, 0},
    {"late", u"late", 0, xnkElement, xvkString, 0, 1, nullptr, &kFailingDesc, 0, u"", 0, nullptr, 0},
};
const TXpgClassDesc kLeafDesc{"TLeaf", &kModel, 0, {}, {}, 1, 0, 0, 0, 0, 0, 0, false, NewLeaf, nullptr, false, nullptr, 0};
const TXpgClassDesc kFailingDesc{"TFailing", &kModel, 0, {}, {}, 0, 0, 0, 0, 0, 0, 0, false, NewFailing, nullptr,
                                 false, nullptr, 0};
const TXpgClassDesc kParentDesc{"TParent", &kModel, 0, {}, kParentChildren, 1, 0, 2, 0, 0, 0, 0, false, nullptr,
                                nullptr, false, nullptr, 0};
const TXpgClassDesc kHolderDesc{"THolder", &kModel, 0, {}, std::span(kParentChildren, 1), 1, 0, 1, 0, 0, 0, 0, false,
                                nullptr, nullptr, false, nullptr, 0};

}  // namespace failing

// An element that fails to be made frees what it made before the failure
// (the children its constructor made, its slots, its memory) and lets the
// next element be made as usual; the failure reaches the caller. Under the
// sanitizers (scripts/run-sanitized) a slot block or pooled block left
// behind shows as a leak.
TEST(XpgSchema, AnElementThatFailsToBeMadeFreesWhatItMade) {
  using namespace failing;
  GDestroyed = 0;
  EXPECT_THROW(std::unique_ptr<TXPGBase>(new TXPGBase(nullptr, kParentDesc)), EXLSException);  // a child fails
  EXPECT_EQ(GDestroyed, 1);
  EXPECT_THROW(std::unique_ptr<TXPGBase>(TXPGBase::NewWithSlots<TFailsAfterItsBase>(nullptr)), EXLSException);
  EXPECT_EQ(GDestroyed, 2);
  const std::unique_ptr<TXPGBase> leaf(XpgNewElement<TLeaf>(nullptr));
  EXPECT_EQ(&leaf->Desc(), &kLeafDesc);
  const std::unique_ptr<TXPGBase> plain(new TLeaf(nullptr));  // its slots apart, not those of the failed element
  EXPECT_EQ(&plain->Desc(), &kLeafDesc);
}

TEST(XpgSchema, OnDemandChildrenAreMadeOrReplaced) {
  TXPGDocTest doc;
  TCT_Sheet* sheet = doc.Sheet();
  TCT_Header* footer = sheet->Create_Footer();
  EXPECT_EQ(sheet->Create_Footer(), footer);
  footer->SetContent(u"old");
  TCT_Header* fresh = sheet->CreateTCT_Header();  // 1.105 form: a new one in place of the one held
  EXPECT_EQ(sheet->Footer(), fresh);
  EXPECT_TRUE(fresh->Content().empty());
  TCT_ColXpgList* cols = sheet->Create_ColXpgList();
  cols->Add()->SetMin(3);
  EXPECT_EQ(sheet->ColXpgList()->Items(0)->Min(), 3);
  EXPECT_EQ(sheet->CreateTCT_ColXpgList()->Count(), 0);
}

TEST(XpgSchema, BuiltTreesWrite) {
  TXPGDocTest doc;
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns", u"urn:t");
  TCT_Sheet* sheet = doc.Sheet();
  sheet->SetName(u"s<1>");
  sheet->SetHuge(UINT64_MAX);
  sheet->SetRgb(static_cast<int32_t>(0xFF102030));
  sheet->Header()->SetContent(u"H");
  TCT_Row* row = sheet->RowXpgList()->Add();
  row->SetR(2);
  row->CXpgList()->Add()->SetText(u"v");
  sheet->Create_Choice()->SetB(false);
  sheet->TagXpgList()->Add(u"t");
  sheet->NumXpgList()->Add(int64_t{-1});
  sheet->ExtLst()->Add(u"extLst")->Add(u"ext")->AddAttribute(u"uri", u"{U}");
  EXPECT_EQ(Body(Save(doc)),
            "<sheet xmlns=\"urn:t\" name=\"s&lt;1&gt;\" huge=\"18446744073709551615\" rgb=\"FF102030\">\n"
            "<header>H</header>\n<choice>\n<b>0</b>\n</choice>\n<row r=\"2\">\n<c>v</c>\n</row>\n<tag>t</tag>\n"
            "<num>-1</num>\n<extLst>\n<ext uri=\"{U}\"/>\n</extLst>\n</sheet>\n");
}

TEST(XpgSchema, CheckAssignedCountsWhatHoldsData) {
  TXPGDocTest doc;
  Load(doc, R"(<sheet name="a" count="2"><header/><row/><row r="1"><c/></row><tag>x</tag><empty/></sheet>)");
  TCT_Sheet* sheet = doc.Sheet();
  EXPECT_TRUE(sheet->Available());
  EXPECT_TRUE(sheet->Header()->Available());
  // 2 attributes; rows: the empty one counts 1, the other its r and its
  // item; one tag; the marker.
  EXPECT_EQ(sheet->CheckAssigned(), 2 + 1 + 2 + 1 + 1);
  EXPECT_FALSE(sheet->Available());
  EXPECT_TRUE(sheet->Assigneds().Contains(xaAttributes));
  EXPECT_TRUE(sheet->Assigneds().Contains(xaElements));
  EXPECT_FALSE(sheet->Header()->Assigned());
  EXPECT_TRUE(sheet->RowXpgList()->Assigned());
  sheet->Header()->SetContent(u"c");
  EXPECT_EQ(sheet->Header()->CheckAssigned(), 1);
  EXPECT_TRUE(sheet->Header()->Assigneds().Contains(xaContent));
}

TEST(XpgSchema, ClearReturnsToTheCreatedState) {
  TXPGDocTest doc;
  Load(doc, R"(<sheet xmlns:a="urn:a" name="a" title="t" colour="red"><footer>f</footer><row r="1"/><col/>
    <tag>x</tag><extLst><ext/></extLst><choice><i>1</i></choice><hint>h</hint><memo/>
    <mc:AlternateContent/></sheet>)");
  doc.Root()->Clear();
  TCT_Sheet* sheet = doc.Sheet();
  EXPECT_TRUE(sheet->Name().empty());
  EXPECT_EQ(sheet->Title(), u"Untitled");
  EXPECT_EQ(static_cast<int>(sheet->Colour()), 255);
  EXPECT_EQ(sheet->Footer(), nullptr);
  EXPECT_EQ(sheet->ColXpgList(), nullptr);
  EXPECT_EQ(sheet->Choice(), nullptr);
  EXPECT_EQ(sheet->RowXpgList()->Count(), 0);
  EXPECT_EQ(sheet->TagXpgList()->Count(), 0);
  EXPECT_EQ(sheet->ExtLst()->Count(), 0);
  EXPECT_EQ(sheet->KeptElementCount(), 0);
  EXPECT_TRUE(sheet->Extra()->Hint().empty());
  EXPECT_EQ(sheet->Extra()->Memo(), nullptr);
  EXPECT_EQ(doc.Root()->RootAttributes()->Count(), 0);
  EXPECT_FALSE(sheet->Assigned());
  EXPECT_EQ(Body(Save(doc)), "<sheet name=\"\"/>\n");

  // Presence goes with Clear too.
  TCT_Choice* choice = sheet->Create_Choice();
  choice->SetI(0);
  EXPECT_TRUE(choice->HasI());
  choice->Clear();
  EXPECT_FALSE(choice->HasI());
}

// A copy holds the source's values, children, lists, value lists and raw
// and alternate content, in place of what it held.
TEST(XpgSchema, ACopyWritesWhatTheSourceWrites) {
  const std::string xml =
      R"(<sheet name="a" title="t" count="-3" size="7" big="-9000000000" huge="18446744073709551615" visible="0" )"
      R"(ratio="0.25" when="2020-01-02T03:04:05" colour="blue" rgb="FF00FF00" r:id="rId1"><note>n</note>)"
      R"(<level>0</level><tint>green</tint><header align="square">h</header><frame width="5"/><empty/>)"
      R"(<choice><b>0</b></choice><self name="inner"><row r="9"/></self><row r="1"><c ref="A1">x y</c><c/></row>)"
      R"(<row r="2"/><col min="1"><c>z</c></col><tag>one two</tag><tag>three</tag><num>-5</num><yes>1</yes>)"
      R"(<real>2.5</real><word>4294967295</word><memo>m</memo><hint>h</hint><extLst><ext uri="u"><x a="1">t</x>)"
      R"(</ext></extLst><mc:AlternateContent><mc:Choice Requires="x"><q/></mc:Choice></mc:AlternateContent></sheet>)";
  TXPGDocTest source;
  Load(source, xml);
  const std::string expected = Save(source);
  for (const char* part : {"<real>2.5</real>", "<word>4294967295</word>", "ref=\"A1\">x y</c>",
                           "<tag>one two</tag>", "<x a=\"1\">t</x>", "<mc:Choice Requires=\"x\">", "name=\"inner\""})
    EXPECT_NE(expected.find(part), std::string::npos) << part << " in " << expected;
  TXPGDocTest target;
  Load(target, R"(<sheet name="b" count="4"/>)");
  target.Sheet()->Assign(*source.Sheet());
  EXPECT_EQ(Save(target), expected);
  EXPECT_EQ(Save(source), expected) << "the source is unchanged";
  EXPECT_THROW(target.Sheet()->Assign(*source.Sheet()->Header()), EXLSException);
}

// The children that a new element would hold nothing in (header, a content
// element without required values, and the group TEG_Extra) are made only
// when read or asked for; made or not, the element reads, counts, writes,
// clears and copies the same.
TEST(XpgSchema, ChildrenAreMadeOnlyWhenUsed) {
  constexpr uint16_t kHeader = 6, kExtra = 21;
  TXPGDocTest doc;
  Load(doc, R"(<sheet name="a" count="2"><row r="1"/></sheet>)");
  TCT_Sheet* sheet = doc.Sheet();
  EXPECT_FALSE(sheet->HoldsChild(kHeader));
  EXPECT_FALSE(sheet->HoldsChild(kExtra));
  const int32_t held = sheet->CheckAssigned();
  const std::string unused = Save(doc);
  ASSERT_NE(sheet->Header(), nullptr);
  EXPECT_TRUE(sheet->HoldsChild(kHeader));
  EXPECT_EQ(sheet->Extra()->Memo(), nullptr);
  EXPECT_TRUE(sheet->HoldsChild(kExtra));
  EXPECT_EQ(sheet->CheckAssigned(), held);
  EXPECT_EQ(Save(doc), unused);

  // A group is made with the first of its children read, not before.
  TXPGDocTest grouped;
  Load(grouped, R"(<sheet name="a"><hint>h</hint></sheet>)");
  EXPECT_TRUE(grouped.Sheet()->HoldsChild(kExtra));
  EXPECT_FALSE(grouped.Sheet()->HoldsChild(kHeader));
  EXPECT_EQ(grouped.Sheet()->Extra()->Hint(), u"h");
  EXPECT_NE(Save(grouped).find("<hint>h</hint>"), std::string::npos);

  // Clear keeps what was made, as the constructor's children were kept.
  TCT_Header* header = sheet->Header();
  header->SetContent(u"x");
  sheet->Clear();
  EXPECT_EQ(sheet->Header(), header);
  EXPECT_TRUE(header->Content().empty());
}

// A child never made stands for a new one: a copy from it resets the one
// the target holds, as a copy from a source whose child was made does.
TEST(XpgSchema, ACopyOfChildrenNeverMadeIsACopyOfNewOnes) {
  const char* target = R"(<sheet name="t"><header align="square">h</header><hint>x</hint></sheet>)";
  TXPGDocTest unmade, made, fromUnmade, fromMade;
  Load(unmade, R"(<sheet name="s"/>)");
  Load(made, R"(<sheet name="s"/>)");
  made.Sheet()->Header();
  made.Sheet()->Extra();
  Load(fromUnmade, target);
  Load(fromMade, target);
  fromUnmade.Sheet()->Assign(*unmade.Sheet());
  fromMade.Sheet()->Assign(*made.Sheet());
  EXPECT_EQ(Save(fromUnmade), Save(fromMade));
  EXPECT_EQ(Save(fromUnmade), Save(unmade));
  EXPECT_TRUE(fromUnmade.Sheet()->Header()->Content().empty());
  EXPECT_TRUE(fromUnmade.Sheet()->Extra()->Hint().empty());
}

// Values with nothing to decode are taken as they stand, the others decoded;
// both give the same values. A Clear after a second load, or after setting
// values, still returns every value to its default.
TEST(XpgSchema, PlainAndEscapedValuesReadAlikeAndClearAfterEveryChange) {
  TXPGDocTest plain, escaped;
  Load(plain, R"(<sheet name="ab" count="007" size="4294967295" big="123456789" colour="BLUE" visible="0"
    ratio="1.5"><note>n1</note><level>42</level><flag>1</flag></sheet>)");
  Load(escaped, R"(<sheet name="&#97;b" count="&#48;07" size="429496729&#53;" big="_x0031_23456789"
    colour="BL&#85;E" visible="&#48;" ratio="1&#46;5"><note>n&#49;</note><level>4&#50;</level>
    <flag>&#49;</flag></sheet>)");
  for (TXPGDocTest* doc : {&plain, &escaped}) {
    const TCT_Sheet& sheet = *doc->Sheet();
    EXPECT_EQ(sheet.Name(), u"ab");
    EXPECT_EQ(sheet.Count_(), 7);
    EXPECT_EQ(sheet.Size(), 4294967295u);
    EXPECT_EQ(sheet.Big(), 123456789);
    EXPECT_EQ(sheet.Colour(), stcBlue);
    EXPECT_FALSE(sheet.Visible());
    EXPECT_EQ(sheet.Ratio(), 1.5);
    EXPECT_EQ(sheet.Note(), u"n1");
    EXPECT_EQ(sheet.Level(), 42);
    EXPECT_TRUE(sheet.Flag());
  }
  TCT_Sheet* sheet = plain.Sheet();
  for (int round = 0; round < 2; ++round) {
    sheet->Clear();
    EXPECT_TRUE(sheet->Name().empty());
    EXPECT_EQ(sheet->Count_(), 0);
    EXPECT_EQ(sheet->Index(), 2147483632);
    EXPECT_TRUE(sheet->Visible());
    EXPECT_EQ(sheet->Colour(), static_cast<TST_Colour>(255));
    EXPECT_TRUE(sheet->Note().empty());
    EXPECT_EQ(sheet->Level(), 0);
    EXPECT_FALSE(sheet->Flag());
    EXPECT_EQ(sheet->Header()->Align(), TCT_Header(nullptr).Align());
    // Cleared twice without a change between, then changed by setters.
    sheet->Clear();
    EXPECT_EQ(sheet->Index(), 2147483632);
    sheet->SetIndex(5);
    sheet->SetNote(u"x");
    sheet->Header()->SetAlign(stsSquare);
  }
  sheet->Clear();
  EXPECT_EQ(sheet->Index(), 2147483632);
  EXPECT_TRUE(sheet->Note().empty());
  EXPECT_EQ(sheet->Header()->Align(), TCT_Header(nullptr).Align());
}

TEST(XpgSchema, LoadingAddsToWhatTheDocumentHolds) {
  TXPGDocTest doc;
  const char* xml = R"(<sheet xmlns:a="urn:a" name="a"><row r="1"/></sheet>)";
  Load(doc, xml);
  Load(doc, xml);
  EXPECT_EQ(doc.Sheet()->RowXpgList()->Count(), 2);
  EXPECT_EQ(doc.Root()->RootAttributes()->Count(), 1);  // not declared twice
}

TEST(XpgSchema, EnumerationRegistry) {
  EXPECT_EQ(FindEnumOrdinalDef(u"stcDarkBlue"), 3);
  EXPECT_EQ(FindEnumOrdinalDef(u"STCDARKBLUE"), 3);
  EXPECT_EQ(FindEnumOrdinalDef(u"stsTwoCell"), 2);
  EXPECT_EQ(FindEnumOrdinalDef(u"stcPurple", -1), -1);
  EXPECT_EQ(XpgEnumText(kTST_Shape, 2), u"two-cell");
  EXPECT_TRUE(XpgEnumText(kTST_Shape, 3).empty());
  EXPECT_TRUE(XpgEnumText(kTST_Shape, 255).empty());
}

TEST(XpgSchema, HooksSeeEveryEndedChild) {
  TXPGDocTest doc;
  Load(doc, R"(<sheet name="a"><row r="1"><c/><c/><bogus/></row><note/><row r="2"/></sheet>)");
  EXPECT_EQ(doc.Sheet()->RowsEnded, 2);
  EXPECT_EQ(doc.Sheet()->RowXpgList()->Items(0)->ChildrenEnded, 3);
  EXPECT_TRUE(doc.Reader()->EndOfDocument());
}

TEST(XpgSchema, AStoppedLoadResumesWhereItStopped) {
  const std::string xml = R"(<sheet name="a"><row r="1"/><row r="2"><c>x</c></row><row r="3"/><note>n</note></sheet>)";
  TXPGDocTest doc;
  doc.Sheet()->StopAfterRow = true;
  TMemoryStream stream(xml);
  std::vector<int32_t> rowsSeen;
  doc.LoadFromStream(stream);
  while (!doc.Reader()->EndOfDocument()) {
    rowsSeen.push_back(doc.Sheet()->RowsEnded);
    doc.LoadFromStream(stream, true);
  }
  EXPECT_EQ(rowsSeen, (std::vector<int32_t>{1, 2, 3}));
  TXPGDocTest whole;
  Load(whole, xml);
  EXPECT_EQ(Save(doc), Save(whole));
}

TEST(XpgSchema, DeepNestingIsBounded) {
  // The model's own recursion ends the load with an error instead of
  // exhausting the stack.
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<self>";
  for (int i = 0; i < 3000; ++i) deep += "</self>";
  TXPGDocTest doc;
  const std::string message = test::MessageOf<EXLSException>([&] { Load(doc, "<sheet>" + deep + "</sheet>"); });
  EXPECT_NE(message.find("nested deeper"), std::string::npos) << message;
  // A load after the failure starts afresh.
  Load(doc, R"(<sheet name="b"><self name="c"/></sheet>)");
  EXPECT_EQ(doc.Sheet()->Self()->Name(), u"c");

  // Kept XML may nest as deep as the reader allows; it is written and freed
  // without recursion.
  std::string kept;
  for (int i = 0; i < 9000; ++i) kept += "<k>";
  for (int i = 0; i < 9000; ++i) kept += "</k>";
  TXPGDocTest raw;
  Load(raw, "<sheet name=\"a\"><extLst>" + kept + "</extLst></sheet>");
  const std::string out = Save(raw);
  TXPGDocTest again;
  Load(again, out);
  EXPECT_EQ(Save(again), out);
  EXPECT_NE(out.find("<k/>"), std::string::npos);
}

// lxml's reading of pairs of parts (read, written) in AParts: what differs
// between the two of a pair, element by element in document order, in the
// names of elements and attributes (with the attributes' values when
// AValues), and which written parts are not well-formed; empty when nothing.
std::string LxmlTreeDifferences(const std::vector<std::string>& AParts, bool AValues) {
  std::vector<std::string> args = {AValues ? "values" : "names"};
  args.insert(args.end(), AParts.begin(), AParts.end());
  const test::TCommandResult oracle = test::RunPython(R"(
import sys
from lxml import etree
def tree(xml, values):
  out = []
  for el in etree.fromstring(xml.encode()).iter():
    out.append(el.tag)
    out.append(sorted(el.attrib.items()) if values else sorted(el.attrib.keys()))
  return out
values = sys.argv[1] == "values"
args = sys.argv[2:]
for i in range(0, len(args), 2):
  try:
    read, written = tree(args[i], values), tree(args[i + 1], values)
  except etree.XMLSyntaxError as e:
    print("case", i // 2, "not well-formed:", e)
    continue
  if read != written: print("case", i // 2, read, written)
)",
                                                      args);
  EXPECT_EQ(oracle.ExitCode, 0);
  return oracle.Output;
}

// Declarations that inner elements make are not written back where they
// stood (a modelled element writes only the attributes it models): what
// the written part uses must still be declared. lxml parses the part (an
// undeclared prefix fails) and compares the namespace and local name of
// every element and attribute with the part that was read.
TEST(XpgSchema, InnerDeclarationsStayDeclaredWhenWritten) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  const std::vector<std::string> cases = {
      // Alternate content kept whole under a modelled element that declares
      // the prefixes it uses (in names and in Requires).
      "<sheet name=\"s\"><row r=\"1\" xmlns:foo=\"urn:foo\" xmlns:m=\"" + mc +
          "\"><m:AlternateContent><m:Choice Requires=\"foo\"><foo:c foo:x=\"1\"/></m:Choice>"
          "<m:Fallback><c ref=\"A1\"/></m:Fallback></m:AlternateContent><c ref=\"B1\"/></row></sheet>",
      // An extension list whose content uses prefixes of two modelled
      // ancestors, one of them rebinding a prefix of the document element.
      "<sheet name=\"s\" xmlns:x=\"urn:outer\"><self name=\"t\" xmlns:x=\"urn:inner\" xmlns:y=\"urn:y\">"
      "<extLst><x:ext y:v=\"1\"><x:deep/></x:ext></extLst></self><extLst><x:ext/></extLst></sheet>",
      // Kept content whose own attributes use many prefixes of an ancestor:
      // it takes a declaration for each.
      "<sheet name=\"s\"><self name=\"t\" xmlns:x=\"urn:x\" xmlns:p1=\"urn:1\" xmlns:p2=\"urn:2\" "
      "xmlns:p3=\"urn:3\" xmlns:p4=\"urn:4\" xmlns:p5=\"urn:5\" xmlns:p6=\"urn:6\" xmlns:p7=\"urn:7\">"
      "<extLst><x:ext p1:a=\"1\" p2:a=\"2\" p3:a=\"3\" p4:a=\"4\" p5:a=\"5\" p6:a=\"6\" p7:a=\"7\">"
      "<p1:deep/></x:ext></extLst></self></sheet>",
      // A known namespace declared inside, under another prefix, used by a
      // modelled attribute: written under its usual prefix.
      "<sheet name=\"s\"><self name=\"t\" xmlns:rel=\"" + rel + "\" rel:id=\"rId7\"/></sheet>",
      // A default namespace declared inside, kept by a wildcard.
      "<any id=\"1\"><z xmlns=\"urn:z\"><w/></z></any>",
  };
  std::vector<std::string> args;
  for (const std::string& xml : cases) {
    TXPGDocTest doc;
    Load(doc, xml);
    args.push_back(xml);
    args.push_back(Save(doc));
  }
  EXPECT_EQ(LxmlTreeDifferences(args, false), "");
  EXPECT_NE(args[7].find("xmlns:r=\"" + rel + "\""), std::string::npos) << args[7];
}

// Attributes of other namespaces than their element's are kept with it, in
// the order read, and written after the modelled ones with the declarations
// they need where the document element does not make them. lxml checks that
// the written parts are well-formed and hold the same attributes (by
// namespace and local name) with the same values as the parts read, where
// nothing was reported.
TEST(XpgSchema, AttributesOfOtherNamespacesAreKept) {
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  const std::string mcDecl = "xmlns:mc=\"" + mc + "\"";
  struct TForeignCase {
    const char* Name;
    std::string In, Out;
    const char* Warnings;
    bool NamespaceWellFormed = true;  // a part lxml reads (no undeclared prefix, no name twice)
  };
  const std::vector<TForeignCase> cases = {
      {"declared on the document element: kept in order after the modelled attributes",
       "<sheet name=\"s\" xmlns:x=\"urn:x\" " + mcDecl + " mc:Ignorable=\"x\"><frame x:b=\"2\" width=\"1\" x:a=\"3\"/>"
       "</sheet>",
       "<sheet xmlns:x=\"urn:x\"\n" + mcDecl + "\nmc:Ignorable=\"x\" name=\"s\">\n<frame width=\"1\" x:b=\"2\" x:a=\"3\"/>\n"
       "</sheet>\n",
       ""},
      {"declared on the element itself, made ignorable there",
       "<sheet name=\"s\"><frame x:w=\"2\" mc:Ignorable=\"x\" xmlns:x=\"urn:x\" " + mcDecl + " width=\"1\"/></sheet>",
       // (the markup-compatibility namespace, a known one, is declared on the
       // document element too, as modelled elements may be written under it)
       "<sheet " + mcDecl + " name=\"s\">\n<frame width=\"1\" xmlns:x=\"urn:x\" " + mcDecl +
           " x:w=\"2\" mc:Ignorable=\"x\"/>\n</sheet>\n",
       ""},
      {"declared on an ancestor that does not write it, rebinding a prefix of the document element",
       "<sheet name=\"s\" xmlns:x=\"urn:a\"><frame x:v=\"0\"/><row r=\"1\" xmlns:x=\"urn:b\"><c ref=\"A1\" x:v=\"1\"/>"
       "</row></sheet>",
       "<sheet xmlns:x=\"urn:a\" name=\"s\">\n<frame x:v=\"0\"/>\n<row r=\"1\">\n"
       "<c ref=\"A1\" xmlns:x=\"urn:b\" x:v=\"1\"/>\n</row>\n</sheet>\n",
       ""},
      {"an element that holds nothing else is written for them; a name given twice keeps the later value",
       "<sheet name=\"s\" xmlns:x=\"urn:x\"><frame x:w=\"1\" x:w=\"2\"/></sheet>",
       "<sheet xmlns:x=\"urn:x\" name=\"s\">\n<frame x:w=\"2\"/>\n</sheet>\n", "", false},
      {"an undeclared prefix and a prefix of the element's own namespace are unknown attributes",
       "<sheet xmlns=\"urn:t\" xmlns:t=\"urn:t\" name=\"s\"><frame width=\"1\" t:width=\"2\" u:v=\"3\"/></sheet>",
       "<sheet xmlns=\"urn:t\"\nxmlns:t=\"urn:t\" name=\"s\">\n<frame width=\"1\"/>\n</sheet>\n",
       "Row 0: Unknown Attribute t:width\nRow 0: Unknown Attribute u:v\n", false},
      {"a simple-typed child keeps none (its value lives in its parent)",
       "<sheet name=\"s\" xmlns:x=\"urn:x\"><note x:n=\"1\">t</note></sheet>",
       "<sheet xmlns:x=\"urn:x\" name=\"s\">\n<note>t</note>\n</sheet>\n", "Row 0: Unknown Attribute x:n\n"},
  };
  std::vector<std::string> args;
  for (const TForeignCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXPGDocTest doc;
    TWarnings warnings;
    warnings.Attach(doc);
    Load(doc, c.In);
    const std::string written = Save(doc);
    EXPECT_EQ(Body(written), c.Out);
    EXPECT_EQ(warnings.Text, c.Warnings);
    TXPGDocTest again;
    Load(again, written);
    EXPECT_EQ(Save(again), written);
    if (c.NamespaceWellFormed && *c.Warnings == 0) {
      args.push_back(c.In);
      args.push_back(written);
    }
  }

  // A copy holds them too; in another document it declares what it uses.
  TXPGDocTest source, sameDoc, otherDoc;
  Load(source, cases[0].In);
  TCT_Frame* frame = source.Sheet()->Frame();
  ASSERT_NE(frame->ForeignAttributes(), nullptr);
  EXPECT_EQ(frame->ForeignAttributes()->Count(), 2);
  source.Sheet()->Create_Frame()->Assign(*frame);  // onto itself: unchanged
  otherDoc.Sheet()->SetName(u"o");
  otherDoc.Sheet()->Create_Frame()->Assign(*frame);
  EXPECT_EQ(Body(Save(otherDoc)),
            "<sheet name=\"o\">\n<frame width=\"1\" xmlns:x=\"urn:x\" x:b=\"2\" x:a=\"3\"/>\n</sheet>\n");
  args.push_back("<sheet name=\"o\"><frame xmlns:x=\"urn:x\" width=\"1\" x:b=\"2\" x:a=\"3\"/></sheet>");
  args.push_back(Save(otherDoc));
  // Clear drops them; a copy of an element without them drops the target's.
  source.Sheet()->Frame()->Clear();
  EXPECT_EQ(source.Sheet()->Frame()->ForeignAttributes(), nullptr);
  Load(sameDoc, cases[0].In);
  sameDoc.Sheet()->Frame()->Assign(*source.Sheet()->Frame());
  EXPECT_EQ(sameDoc.Sheet()->Frame()->ForeignAttributes(), nullptr);

  // Beyond the bound on one element, the rest are reported, not kept.
  std::string many = "<sheet name=\"s\" xmlns:x=\"urn:x\"><frame";
  for (int i = 0; i < 100000; ++i) many += " x:a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  many += "/></sheet>";
  TXPGDocTest big;
  TWarnings warnings;
  warnings.Attach(big);
  Load(big, many);
  EXPECT_EQ(big.Sheet()->Frame()->ForeignAttributes()->Count(), TXPGForeignAttributes::kMaxCount);
  EXPECT_NE(warnings.Text.find("Unknown Attribute x:a99999\n"), std::string::npos);
  EXPECT_EQ(warnings.Text.find("Unknown Attribute x:a0\n"), std::string::npos);

  XLS_REQUIRE_PYTHON_MODULE("lxml");
  EXPECT_EQ(LxmlTreeDifferences(args, true), "");
}

TEST(XpgSchema, ReaderFailuresPropagate) {
  const char* bad[] = {"<sheet><row></sheet>", "<sheet name=\"a>", "<sheet>", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><sheet/>"};
  for (const char* xml : bad) {
    TXPGDocTest doc;
    EXPECT_THROW(Load(doc, xml), EXLSException) << xml;
  }
}

// --- the second profile -----------------------------------------------------

TEST(XpgSchemaProfile, PrefixedNamesAndFallbackContent) {
  using namespace xls::xpgtestalt;
  TXPGDocTestAlt doc;
  TWarnings warnings;
  warnings.Attach(doc);
  Load(doc, R"(<t:box xmlns:t="urn:t" xmlns:mc="urn:mc" id="4">
      <mc:AlternateContent><mc:Choice Requires="a"><t:item v="choice"/></mc:Choice>
        <mc:Fallback><t:item v="fallback"/>
          <mc:AlternateContent><mc:Choice><t:item v="inner choice"/></mc:Choice>
            <mc:Fallback><t:item v="inner fallback"/></mc:Fallback></mc:AlternateContent>
        </mc:Fallback></mc:AlternateContent>
      <t:item v="after"/><plain v="p"/><item v="no prefix"/></t:box>)");
  TCT_Box* box = doc.Box();
  ASSERT_EQ(box->ItemXpgList()->Count(), 3);
  EXPECT_EQ(box->ItemXpgList()->Items(0)->V(), u"fallback");
  EXPECT_EQ(box->ItemXpgList()->Items(1)->V(), u"inner fallback");
  EXPECT_EQ(box->ItemXpgList()->Items(2)->V(), u"after");
  EXPECT_EQ(box->Plain()->V(), u"p");
  EXPECT_EQ(warnings.Text, "Row 0: Unknown Element item\n");
  EXPECT_EQ(Body(Save(doc)),
            "<t:box xmlns:t=\"urn:t\"\nxmlns:mc=\"urn:mc\" id=\"4\">\n<t:item v=\"fallback\"/>\n"
            "<t:item v=\"inner fallback\"/>\n<t:item v=\"after\"/>\n<plain v=\"p\"/>\n</t:box>\n");
}

TEST(XpgSchemaProfile, RequiredAttributesMakeTheElementCount) {
  using namespace xls::xpgtestalt;
  TXPGDocTestAlt doc;
  Load(doc, R"(<t:box xmlns:t="urn:t" id="0"><t:item/></t:box>)");
  EXPECT_EQ(doc.Box()->CheckAssigned(), 1 + 1);
  EXPECT_TRUE(doc.Box()->Assigneds().Contains(xaAttributes));
  EXPECT_EQ(Body(Save(doc)), "<t:box xmlns:t=\"urn:t\" id=\"0\">\n<t:item/>\n</t:box>\n");
}

// A required value that nothing read or set is written as a valid value
// (its default, else 0, the empty text, the first enumeration text),
// reported where that replaces what the element holds; the model's marker
// of "no value" is never written for it. What was read or set is written as
// it stands.
TEST(XpgSchemaProfile, RequiredValuesNeverSetAreWrittenAsValidValuesAndReported) {
  using namespace xls::xpgtestalt;
  TXPGDocTestAlt doc;
  TWarnings warnings;
  warnings.Attach(doc);
  TCT_Tag* tag = doc.Box()->Create_Tag_();
  EXPECT_EQ(Body(Save(doc)), "<t:box id=\"0\">\n<t:tag kind=\"on\" size=\"0\" level=\"3\" label=\"\"/>\n</t:box>\n");
  // The default and the empty text are what the tag holds: written as ever.
  EXPECT_EQ(warnings.Text,
            "Row 0: Missing Attribute id \"0\"\nRow 0: Missing Attribute kind \"on\"\n"
            "Row 0: Missing Attribute size \"0\"\n");

  warnings.Text.clear();
  doc.Box()->SetId(2147483632);
  tag->SetKind(stmOff);
  tag->SetSize(-4);
  tag->SetLabel_(u"");
  EXPECT_EQ(Body(Save(doc)),
            "<t:box id=\"2147483632\">\n<t:tag kind=\"off\" size=\"-4\" level=\"3\" label=\"\"/>\n</t:box>\n");
  EXPECT_EQ(warnings.Text, "");

  TXPGDocTestAlt read;
  TWarnings readWarnings;
  readWarnings.Attach(read);
  Load(read, R"(<t:box xmlns:t="urn:t" id="7"><t:tag kind="on" size="2147483632" level="3" label="x"/></t:box>)");
  EXPECT_EQ(Body(Save(read)), "<t:box xmlns:t=\"urn:t\" id=\"7\">\n<t:tag kind=\"on\" size=\"2147483632\" level=\"3\" "
                              "label=\"x\"/>\n</t:box>\n");
  EXPECT_EQ(readWarnings.Text, "");
}

TEST(XpgSchemaProfile, ExactEnumerationsRaiseOnUnknownText) {
  using namespace xls::xpgtestalt;
  TXPGDocTestAlt doc;
  Load(doc, R"(<t:box xmlns:t="urn:t" mode="off"/>)");
  EXPECT_EQ(doc.Box()->Mode(), stmOff);
  TXPGDocTestAlt bad;
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Load(bad, R"(<t:box xmlns:t="urn:t" mode="OFF"/>)"); }),
            "Can not find enum \"stmOFF\"");
}

}  // namespace
}  // namespace xls
