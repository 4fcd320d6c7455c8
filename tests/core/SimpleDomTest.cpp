// The small DOM: building from reader events, writing back, node and
// attribute operations, deep trees.
#include <gtest/gtest.h>

#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/core/XpgValues.h"

namespace xls::test {
namespace {

const std::u16string kDomDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

std::u16string Nested(int ADepth) {
  std::u16string xml;
  for (int i = 0; i < ADepth; ++i) xml += u"<e>";
  xml += u"x";
  for (int i = 0; i < ADepth; ++i) xml += u"</e>";
  return xml;
}

TEST(SimpleDom, LoadFindAndSave) {
  TXpgSimpleDOM dom;
  EXPECT_TRUE(dom.Empty());
  dom.LoadFromString(u"<a x=\"1\"><b>t</b><c/></a>");
  ASSERT_FALSE(dom.Empty());
  EXPECT_EQ(dom.Root()->QName(), u"__ROOT__");
  TXpgDOMNode* a = dom.Root()->Find(u"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Attributes().FindValue(u"x"), u"1");
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(dom.Root()->Find(u"a/b")->Content(), u"t");
  EXPECT_EQ(dom.Root()->Find(u"a/d", false), nullptr);
  const std::string message = MessageOf<EXLSException>([&] { dom.Root()->Find(u"a/d", true); });
  EXPECT_EQ(message, "XML error: Can not find expected node \"d\"");
  EXPECT_EQ(dom.SaveToString(), kDomDeclaration + u"<a x=\"1\">\r<b>t</b>\r<c/>\r</a>\r");
}

TEST(SimpleDom, ContentAndAttributesAsRead) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(
      u"<r><t> \t padded \r\n</t><u a=\"one\r\ntwo\tthree&#10;four&#13;&#10;five\"/>"
      u"<v>kept<w/>dropped</v></r>");
  EXPECT_EQ(dom.Root()->GetContent(u"r/t"), u"padded");
  EXPECT_EQ(dom.Root()->Find(u"r/u")->Attributes().FindValue(u"a"), u"one two three four five");
  EXPECT_EQ(dom.Root()->GetContent(u"r/v"), u"kept");
  TXpgSimpleDOM preserving;
  preserving.SetPreserveSpaces(true);
  preserving.LoadFromString(u"<r><t> x </t></r>");
  EXPECT_EQ(preserving.Root()->GetContent(u"r/t"), u" x ");
}

TEST(SimpleDom, LoadFromBufferTakesTheLeadingText) {
  TXpgSimpleDOM dom;
  const uint8_t bytes[] = {'<', 'x', '/', '>', 0, 255, '<', 'y', '/', '>'};
  EXPECT_EQ(dom.LoadFromBuffer(bytes, sizeof(bytes)), 4);
  EXPECT_NE(dom.Root()->Find(u"x"), nullptr);
  EXPECT_EQ(dom.Root()->Count(), 1);
  EXPECT_EQ(dom.LoadFromBuffer(bytes, 0), 0);
  EXPECT_TRUE(dom.Empty());
}

TEST(SimpleDom, LoadingReplacesAndFailuresKeepThePartialTree) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(u"<a><b/></a>");
  dom.LoadFromString(u"<z/>");
  EXPECT_EQ(dom.Root()->Count(), 1);
  EXPECT_EQ(dom.Root()->Items(0)->QName(), u"z");
  EXPECT_THROW(dom.LoadFromString(u"<a><b></a>"), EXLSException);
  ASSERT_EQ(dom.Root()->Count(), 1);
  EXPECT_NE(dom.Root()->Find(u"a/b"), nullptr);
  dom.LoadFromString(u"<ok/>");  // the document stays usable
  EXPECT_EQ(dom.Root()->Items(0)->QName(), u"ok");
}

TEST(SimpleDom, NodeNavigationAndSearch) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(u"<r><i id=\"1\" k=\"a b\"><j>1</j></i><i id=\"2\"><j>2</j><j>3</j></i><x/></r>");
  TXpgDOMNode* r = dom.Root()->Find(u"r");
  TXpgDOMNode* first = r->Items(0);
  EXPECT_EQ(first->Index(), 0);
  EXPECT_EQ(first->NextSibling(), r->Items(1));
  EXPECT_EQ(first->PrevSibling(), nullptr);
  EXPECT_EQ(r->Items(2)->NextSibling(), nullptr);
  EXPECT_EQ(dom.Root()->Index(), -1);
  EXPECT_EQ(first->Parent(), r);
  const TXpgDOMNodeList all = dom.Root()->FindAll(u"r/i/j");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->Content() + all[1]->Content() + all[2]->Content(), u"123");
  EXPECT_TRUE(dom.Root()->FindAll(u"r/q/j").empty());
  EXPECT_EQ(r->FindChildWithAttrValue(u"id", u"2"), r->Items(1));
  EXPECT_EQ(r->FindChildWithAttrValue(u"id", u""), r->Items(2));  // an absent attribute counts as empty
  TXpgDOMNode* found = nullptr;
  EXPECT_EQ(r->Find({u"q", u"x", u"i"}, found), 1);
  EXPECT_EQ(found, r->Items(2));
  EXPECT_EQ(r->Find({u"q"}, found), -1);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(MessageOf<EXLSException>([&] { r->Find({u"q"}, found, true); }), "Can not find expected node");
  EXPECT_EQ(r->CheckChild(u"x"), r->Items(2));
  TXpgDOMNode* made = r->CheckChild(u"y");
  EXPECT_EQ(r->Count(), 4);
  EXPECT_EQ(made->QName(), u"y");
  EXPECT_TRUE(first->Attributes().EqualValue(u"k", u"pre", u"preb"));
  EXPECT_FALSE(first->Attributes().EqualValue(u"k", u"pre", u"prea b"));
  EXPECT_EQ(first->CheckAttribute(u"id", u"9")->Value(), u"1");
  EXPECT_EQ(first->CheckAttribute(u"new", u"9")->Value(), u"9");
}

TEST(SimpleDom, EditingNodes) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(u"<r><a/><b/><a/><c/><a/></r>");
  TXpgDOMNode* r = dom.Root()->Find(u"r");
  EXPECT_EQ(r->DeleteChildAll(u"a"), 3);
  EXPECT_EQ(r->Count(), 2);
  EXPECT_TRUE(r->DeleteChildFirst({u"zz", u"c"}));
  EXPECT_FALSE(r->DeleteChildFirst(u"c"));
  std::unique_ptr<TXpgDOMNode> b = r->Detach(0);
  EXPECT_EQ(b->Parent(), nullptr);
  EXPECT_EQ(r->Count(), 0);
  b->AddChild(u"s", u"text");
  b->AddChild(u"flag", true);
  b->AddChild(u"num", 0.25);
  b->AddAttribute(u"i", 42);
  b->AddAttribute(u"f", false);
  b->AddAttribute(u"s", u"x");
  r->Insert(std::move(b));
  EXPECT_EQ(r->Items(0)->Parent(), r);
  EXPECT_EQ(dom.SaveToString(),
            kDomDeclaration +
                u"<r>\r<b i=\"42\" f=\"0\" s=\"x\">\r<s>text</s>\r<flag>true</flag>\r<num>0.25</num>\r</b>\r</r>\r");
  EXPECT_THROW(r->Delete(5), EListError);
  EXPECT_THROW(r->Detach(-1), EListError);
  r->Items(0)->Clear();
  EXPECT_EQ(r->Items(0)->Count(), 0);
  EXPECT_EQ(r->Items(0)->Attributes().Count(), 3);
}

TEST(SimpleDom, AssignAndCloneAreDeepAndIndependent) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(u"<r a=\"1\">top<s><t u=\"2\">x</t></s></r>");
  TXpgDOMNode* r = dom.Root()->Find(u"r");
  std::unique_ptr<TXpgDOMNode> copy = r->Clone();
  EXPECT_EQ(copy->Parent(), dom.Root());
  r->Find(u"s/t")->SetContent(u"changed");
  r->Attributes().Update(u"a", u"9");
  EXPECT_EQ(copy->GetContent(u"s/t"), u"x");
  EXPECT_EQ(copy->Attributes().FindValue(u"a"), u"1");
  EXPECT_EQ(copy->Find(u"s/t")->Parent()->Parent(), copy.get());

  // Assign appends copies of the source's children to the target's own.
  TXpgDOMNode* s = r->Find(u"s");
  s->Assign(*r);  // from an ancestor: copies a snapshot
  EXPECT_EQ(s->QName(), u"r");
  EXPECT_EQ(s->Count(), 2);  // its own t and a copy of s
  EXPECT_EQ(s->Items(1)->QName(), u"s");
  EXPECT_EQ(s->Items(1)->Items(0)->Content(), u"changed");
  EXPECT_EQ(s->Items(1)->Count(), 1);
}

TEST(SimpleDom, TypedContentAndAttributes) {
  TXpgDOMNode node(nullptr);
  node.SetContent(u"TRUE");
  EXPECT_TRUE(node.AsBoolean());
  node.SetContent(u"1");
  EXPECT_FALSE(node.AsBoolean());
  EXPECT_EQ(node.AsInteger(), 1);
  node.SetContent(u"2.5");
  EXPECT_EQ(node.AsFloat(), 2.5);
  EXPECT_EQ(node.AsInteger(), 0);
  node.SetAsBoolean(true);
  EXPECT_EQ(node.AsString(), u"1");
  node.SetAsFloat(0.1);
  EXPECT_EQ(node.Content(), u"0.1");
  node.SetAsDateTime(43891.0);
  EXPECT_EQ(node.Content(), u"2020-03-01T00:00:00Z");
  EXPECT_EQ(MessageOf<EXLSException>([&] { node.AsDateTime(); }), "Not implemented: TryXmlStrToDateTime");

  TXpgDOMAttributes& at = node.Attributes();
  at.Add(u"n", 7);
  at.Add(u"f", 1.5);
  at.Add(u"b", true);
  at.Add(u"h", u"ffffe1");
  at.Add(u"bin", u"YW\u014Aj");  // a character beyond a byte keeps its low byte: 'J'
  at.Add(u"t", u"True");
  at.Update(u"n", 8);
  at.Update(u"u", u"new");
  EXPECT_EQ(at.FindValueInt(u"n"), 8);
  EXPECT_EQ(at.FindValueIntDef(u"h", -1), -1);
  EXPECT_EQ(at.FindValueIntDef(u"zz", -2), -2);
  EXPECT_EQ(at.FindValueFloatDef(u"f", 0), 1.5);
  EXPECT_EQ(at.FindValueHexDef(u"h", 0), 0xFFFFE1);
  EXPECT_TRUE(at.FindValueBool(u"b"));
  EXPECT_TRUE(at.FindValueBool(u"t"));
  EXPECT_FALSE(at.FindValueBool(u"zz"));
  EXPECT_EQ(at.FindValueDef(u"zz", u"d"), u"d");
  EXPECT_EQ(at.Find(u"bin")->AsBase64(), "abc");
  EXPECT_EQ(at.Find(u"n")->AsInteger(), 8);
  EXPECT_EQ(at.Find(u"h")->AsInteger(), 0);
  EXPECT_EQ(at.AsText(), u"n=\"8\" f=\"1.5\" b=\"1\" h=\"ffffe1\" bin=\"YW\u014Aj\" t=\"True\" u=\"new\" ");
  std::unique_ptr<TXpgDOMAttributes> clone = at.Clone();
  EXPECT_EQ(clone->Count(), 7);
  at.Clear();
  EXPECT_EQ(clone->FindValue(u"u"), u"new");
}

TEST(SimpleDom, DeepTreesLoadSaveCopyAndFree) {
  TXpgSimpleDOM dom;
  dom.LoadFromString(Nested(TXpgReadXML::kMaxDepth));
  const std::u16string saved = dom.SaveToString();
  EXPECT_EQ(saved.size(), kDomDeclaration.size() + 9999 * 4 + 9 + 9999 * 5);  // "<e>\r", "<e>x</e>\r", "</e>\r"
  std::unique_ptr<TXpgDOMNode> copy = dom.Root()->Clone();
  TXpgSimpleDOM again;
  again.LoadFromString(saved);
  EXPECT_EQ(again.SaveToString(), saved);
  EXPECT_THROW(dom.LoadFromString(Nested(TXpgReadXML::kMaxDepth + 1)), EXLSException);
  // A tree built by hand may be deeper still.
  TXpgDOMNode root(nullptr);
  TXpgDOMNode* node = &root;
  for (int i = 0; i < 200000; ++i) node = node->AddChild(u"d");
  std::unique_ptr<TXpgDOMNode> deepCopy = root.Clone();
  EXPECT_EQ(deepCopy->FindAll(u"d/d/d").size(), 1u);
}

// A document whose nodes are of its own class.
class TTaggedNode : public TXpgDOMNode {
public:
  using TXpgDOMNode::TXpgDOMNode;
  std::unique_ptr<TXpgDOMNode> CreateNode(TXpgDOMNode* AParent) override {
    return std::make_unique<TTaggedNode>(AParent);
  }
};
class TTaggedDom : public TXpgSimpleDOM {
protected:
  std::unique_ptr<TXpgDOMNode> CreateRoot() override {
    auto root = std::make_unique<TTaggedNode>(nullptr);
    root->SetQName(u"__ROOT__");
    return root;
  }
};

TEST(SimpleDom, SubclassesMakeTheirOwnNodes) {
  TTaggedDom dom;
  dom.LoadFromString(u"<a><b/></a>");
  EXPECT_NE(dynamic_cast<TTaggedNode*>(dom.Root()->Find(u"a/b")), nullptr);
  EXPECT_NE(dynamic_cast<TTaggedNode*>(dom.Root()->Find(u"a")->Clone().get()), nullptr);
}

TEST(SimpleDom, FilesAndStreams) {
  const auto dir = MakeTempDir("dom");
  TXpgSimpleDOM dom;
  dom.LoadFromString(
      u"<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" id=\"_x0000_s1025\" "
      u"type=\"#_x0000_t202\"><x:Row>1</x:Row></v:shape>");
  dom.SaveToFile(dir / "a.xml");
  TXpgSimpleDOM back;
  back.LoadFromFile(dir / "a.xml");
  EXPECT_EQ(back.SaveToString(), dom.SaveToString());
  // The VML identifiers come out as they were written.
  EXPECT_NE(ReadFileBytes(dir / "a.xml").find("id=\"_x0000_s1025\" type=\"#_x0000_t202\""), std::string::npos);
  TMemoryStream html;
  html.WriteBytes("<p class=a>x<br>y</p>");
  html.SetPosition(0);
  back.LoadFromStreamHtml(html);
  EXPECT_EQ(back.Root()->Find(u"p")->Attributes().FindValue(u"class"), u"a");
  std::filesystem::remove_all(dir);
}

// Lenient markup nests by its end tags: an element never closed (a <br>)
// ends with its parent, an end tag in other letter case closes its element
// and a stray one is dropped; elements left open are bounded in number.
TEST(SimpleDom, LenientMarkupNestsByItsEndTags) {
  TXpgSimpleDOM dom;
  TPointerMemoryStream html(
      "<xml><shape><div><font>a<br>b</FONT></div></zzz><data/></shape><shape id=\"2\"/></xml>");
  dom.LoadFromStreamHtml(html);
  const TXpgDOMNode* xml = dom.Root()->Find(u"xml");
  ASSERT_NE(xml, nullptr);
  ASSERT_EQ(xml->Count(), 2);
  EXPECT_EQ(xml->Items(1)->Attributes().FindValue(u"id"), u"2");
  EXPECT_NE(xml->Find(u"shape/div/font/br"), nullptr);
  EXPECT_NE(xml->Find(u"shape/data"), nullptr);
  std::string open;
  for (int i = 0; i < 20000; ++i) open += "<a></b>";
  TPointerMemoryStream deep(open);
  EXPECT_THROW(dom.LoadFromStreamHtml(deep), EXLSException);
  // A strict load after a lenient one nests as the XML says.
  dom.LoadFromString(u"<a><b/></a>");
  EXPECT_NE(dom.Root()->Find(u"a/b"), nullptr);
}

}  // namespace
}  // namespace xls::test
