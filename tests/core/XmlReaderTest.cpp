// The XML tokenizer: decoding, events, errors, namespace prefixes, chunk
// borders, stop and resume, and pyexpat as the oracle on parts written by
// openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgReadXML.h"
#include "workbook/core/XpgValues.h"

namespace xls::test {
namespace {

std::string Esc(std::u16string_view AText) {
  std::string out;
  AppendEscaped(out, AText);
  return out;
}

// Runs a callback at every start tag (and end tag), for checks inside events.
class TProbeReader : public TXpgReadXML {
public:
  std::function<void(TProbeReader&)> OnBegin, OnEnd, OnDeclaration;
  using TXpgReadXML::LoadFromStream;
  int64_t Load(std::string_view AXml) {
    TPointerMemoryStream stream(AXml);
    return LoadFromStream(stream, false);
  }

protected:
  void BeginTag() override {
    if (OnBegin) OnBegin(*this);
  }
  void EndTag() override {
    if (OnEnd) OnEnd(*this);
  }
  void Declaration() override {
    TXpgReadXML::Declaration();
    if (OnDeclaration) OnDeclaration(*this);
  }
};

// A stream over bytes whose reads end where a policy says: the reader must
// give the same events wherever its input is cut.
class TChoppedStream : public TStream {
public:
  TChoppedStream(std::string_view AData, std::function<int64_t(int64_t APos, int64_t ACount)> APolicy)
      : FData(AData), FPolicy(std::move(APolicy)) {}
  int64_t Read(void* ABuffer, int64_t ACount) override {
    const int64_t rest = static_cast<int64_t>(FData.size()) - FPos;
    int64_t n = std::min<int64_t>({ACount, rest, FPolicy(FPos, ACount)});
    if (n <= 0) return 0;
    std::memcpy(ABuffer, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { throw EStreamError("read only"); }
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override {
    FPos = AOrigin == soBeginning ? AOffset : AOrigin == soCurrent ? FPos + AOffset : Size() + AOffset;
    return FPos;
  }
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t) override { throw EStreamError("read only"); }
  int64_t Position() const override { return FPos; }

private:
  std::string_view FData;
  std::function<int64_t(int64_t, int64_t)> FPolicy;
  int64_t FPos = 0;
};

// A worksheet part of about ABytes with every construct the tokenizer
// handles: entities, references, CDATA, comments, multi-byte text, CR LF,
// both quotes, white space inside tags, empty elements, trailing blanks.
std::string GeneratedSheet(size_t ABytes) {
  std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- generated -->\r\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
  for (int row = 1; xml.size() < ABytes; ++row) {
    const std::string r = std::to_string(row);
    xml += "<row r=\"" + r + "\" spans=\"1:5\" x14ac:dyDescent=\"0.25\">";
    xml += "<c r=\"A" + r + "\" t=\"s\"><v>" + r + "</v></c>";
    xml += "<c r='B" + r +
           "' t=\"inlineStr\"><is><t xml:space=\"preserve\"> a &amp; b &lt;\xC3\xA9&gt; \xE6\x97\xA5 \xF0\x9F\x98\x80 "
           "_x000D_ &#x1F600;&#65; </t></is></c>";
    xml += "<c r = \"C" + r + "\" ><f>SUM(A1:B2)&gt;0</f><v>1.5</v></c>";
    xml += "<c\tr=\"D" + r + "\"\nt=\"str\"><v><![CDATA[x<y>&z]]> tail</v></c><c r=\"E" + r + "\" />";
    if (row % 50 == 0) xml += "<!-- comment " + r + " -->\r\n<c r=\"F" + r + "\"><v>line1\r\nline2</v></c>";
    xml += "</row>\r\n";
  }
  xml += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>\r\n  \n";
  return xml;
}

const std::string& Sheet4MB() {
  static const std::string sheet = GeneratedSheet(4u << 20);
  return sheet;
}

// A digest of the events (FNV-1a), cheaper than their text for many runs;
// with FromRow, only the events from the row of that number on count.
class TEventDigest : public TXpgReadXML {
public:
  uint64_t Hash = 1469598103934665603ull;
  int64_t Events = 0;
  int32_t FromRow = 0;

protected:
  void BeginTag() override {
    if (FromRow > 0) {
      if (!QNameIs("row") || XmlStrToIntDef(Attributes().Values(0), 0) < FromRow) return;
      FromRow = 0;
    }
    Mix('S');
    Mix(QName());
    for (int32_t i = 0; i < Attributes().Count(); ++i) {
      Mix(Attributes().Attributes(i));
      Mix(Attributes().Values(i));
    }
    Mix(Text());
  }
  void EndTag() override {
    if (FromRow > 0) return;
    Mix('E');
    Mix(QName());
  }
  void Comment() override {
    if (FromRow > 0) return;
    Mix('C');
    Mix(CommentText());
  }

private:
  void Mix(char16_t c) {
    Hash = (Hash ^ c) * 1099511628211ull;
    ++Events;
  }
  void Mix(std::u16string_view s) {
    for (const char16_t c : s) Hash = (Hash ^ c) * 1099511628211ull;
    Hash = (Hash ^ 0xFFFF) * 1099511628211ull;
  }
};

uint64_t Digest(TStream& AStream, int32_t AFromRow = 0) {
  TEventDigest reader;
  reader.FromRow = AFromRow;
  reader.LoadFromStream(AStream, false);
  return reader.Hash;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kTailPositions = 64;  // the instrumented build is many times slower
#else
constexpr int64_t kTailPositions = 300;
#endif

// ---------------------------------------------------------------------------

TEST(XmlReader, DecodesTextAndAttributes) {
  struct TCase {
    const char* Xml;
    const char* Events;
  };
  const TCase cases[] = {
      {"<a>a&amp;b&lt;c</a>", "S a\nT a&b<c\nE a\n"},
      {"<a>x&foo;y</a>", "S a\nT xy\nE a\n"},  // unknown entity removed
      {"<a>&#65;&#x41;&#X42;&quot;&apos;&gt;</a>", "S a\nT AAB\"'>\nE a\n"},
      {"<a>&#x1F600;</a>", "S a\nT \\ud83d\\ude00\nE a\n"},         // surrogate pair
      {"<a>&#xZZ;|&#1114112;|&#;</a>", "S a\nT _|_|_\nE a\n"},      // no code point: '_'
      {"<a>x & y; a&b &amp</a>", "S a\nT x & y; a&b &amp\nE a\n"},  // stray '&' kept
      {"<a>_x0009_|_x0041_|_x005F_x0041_|_x41_</a>", "S a\nT \\u0009|A|_x0041_|_x41_\nE a\n"},
      {"<a>_xD83D__xDE00_</a>", "S a\nT \\ud83d\\ude00\nE a\n"},
      {"<a>l1\r\nl2\rl3\nl4</a>", "S a\nT l1\\u000al2\\u000al3\\u000al4\nE a\n"},
      {"<a>x<![CDATA[<&amp;>\r\n_x0041_]]>y</a>", "S a\nT x<&amp;>\\u000aAy\nE a\n"},
      {"<a>x<!--c-->y<?pi z?>z<b/>after</a>", "S a\nT xyz\nC c\nS b\nE b\nE a\n"},
      {"<a> </a>", "S a\nT  \nE a\n"},
      {"<a>\xC3\xA9\xE2\x82\xAC\xFF</a>", "S a\nT \\u00e9\\u20ac\\ufffd\nE a\n"},  // bad UTF-8 byte: U+FFFD
      {"<a v=\"a&amp;b&#9;c&#10;d\" w='x\ty\r\nz' u=\"_x0041_&#x41;\"/>",
       "S a\nA v=a&b\\u0009c\\u000ad\nA w=x y z\nA u=AA\nE a\n"},
      {"<a v = \"1\"\tw\n=\n'2'/>", "S a\nA v=1\nA w=2\nE a\n"},  // blanks around '='
      {"<a v=\"'\" w='\"'/>", "S a\nA v='\nA w=\"\nE a\n"},
      {"<c>5</c>", "S c\nT 5\nE c\n"},
      {"<a/>", "S a\nE a\n"},
      {"<a x=\"1\"/>", "S a\nA x=1\nE a\n"},
      {"<a ></a >", "S a\nE a\n"},
      {"<!DOCTYPE a [ <!ENTITY e \"boom\"> <!-- ] > --> ]><a>&e;</a>", "S a\nE a\n"},  // skipped, never expanded
  };
  for (const auto& c : cases) EXPECT_EQ(ReadEvents(c.Xml), c.Events) << c.Xml;
}

TEST(XmlReader, TextIsKnownAtTheStartTagAndOnlyThere) {
  TProbeReader reader;
  std::vector<std::string> seen;
  reader.OnBegin = [&](TProbeReader& r) {
    seen.push_back("B " + Esc(r.QName()) + "=" + Esc(r.Text()) + (r.HasText() ? "+" : "-"));
  };
  reader.OnEnd = [&](TProbeReader& r) { seen.push_back("E " + Esc(r.QName()) + (r.HasText() ? "+" : "-")); };
  reader.Load("<r><v>1</v> mixed <w/><x></x><y> </y></r>");
  const std::vector<std::string> want{"B r=-", "B v=1+", "E v-",   "B w=-", "E w-",
                                      "B x=-", "E x-",   "B y= +", "E y-",  "E r-"};
  EXPECT_EQ(seen, want);
}

TEST(XmlReader, NamesAndHashes) {
  TProbeReader reader;
  int calls = 0;
  reader.OnBegin = [&](TProbeReader& r) {
    if (r.Tag() != u"gsLst") return;
    ++calls;
    EXPECT_EQ(r.QName(), u"a:gsLst");
    EXPECT_EQ(r.Namespace(), u"a");
    EXPECT_TRUE(r.QNameIs("a:gsLst"));
    EXPECT_FALSE(r.QNameIs("a:gsLsT"));
    EXPECT_EQ(r.QNameHashA(), 680u);
    EXPECT_EQ(r.QNameHashB(), 0x82f3bbc8u);
    EXPECT_EQ(r.QNameHashC(), 0x22bf8670u);
    EXPECT_EQ(r.QNameHashD(), 0xb7fbeea1u);
    EXPECT_STREQ(r.QNameP(), "a:gsLst");
    EXPECT_STREQ(r.QNameT(), "g");
    EXPECT_TRUE(r.CmpTag(u"gsLst"));
    EXPECT_FALSE(r.CmpTag(u"gsLs"));
    EXPECT_EQ(r.NameHashA(u"a:"), 680u);
    TXpgXMLAttributeList& at = r.Attributes();
    ASSERT_EQ(at.Count(), 2);
    EXPECT_EQ(at.Attributes(0), u"r:id");
    EXPECT_EQ(at.GetHashA(0), 377u);
    EXPECT_EQ(at.GetHashB(0), 0xa4781ff3u);
    EXPECT_EQ(at.GetHashC(0), 0x40bb2f3du);
    EXPECT_EQ(at.GetHashD(0), 0xaae05db1u);
    EXPECT_TRUE(at.NameIs(0, "r:id"));
    EXPECT_EQ(at.RawValue(1), "a&amp;b");
    EXPECT_EQ(r.FindAttribute(u"v"), u"a&amp;b");
    EXPECT_EQ(r.FindAttribute(u"w"), u"");
  };
  reader.Load(
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<a:gsLst r:id=\"rId1\" v=\"a&amp;b\"/></a:theme>");
  EXPECT_EQ(calls, 1);
}

TEST(XmlReader, EqualByteSumsAreToldApartByTheName) {
  // "ab" and "ba" share every byte sum; the exact comparison decides.
  TProbeReader reader;
  std::vector<std::pair<uint32_t, bool>> seen;
  reader.OnBegin = [&](TProbeReader& r) {
    if (r.Tag() != u"root") seen.emplace_back(r.QNameHashA(), r.QNameIs("ab"));
  };
  reader.Load("<root><ab/><ba/></root>");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, seen[1].first);
  EXPECT_TRUE(seen[0].second);
  EXPECT_FALSE(seen[1].second);
}

TEST(XmlReader, SkipNamespaceDropsThePrefix) {
  TProbeReader reader;
  reader.SetSkipNamespace(true);
  reader.SetMapNamespaces(false);
  std::vector<std::tuple<std::u16string, uint32_t, uint32_t, uint32_t, uint32_t>> seen;
  reader.OnBegin = [&](TProbeReader& r) {
    seen.emplace_back(r.QName(), r.QNameHashA(), r.QNameHashB(), r.QNameHashC(), r.QNameHashD());
  };
  reader.Load("<x:sheetData xmlns:x=\"urn:x\"><x:row/><row/></x:sheetData>");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(std::get<0>(seen[1]), u"row");
  EXPECT_EQ(seen[1], seen[2]);
  EXPECT_EQ(std::get<1>(seen[1]), 344u);
}

TEST(XmlReader, AttributeListLookups) {
  TProbeReader reader;
  int checked = 0;
  reader.OnBegin = [&](TProbeReader& r) {
    TXpgXMLAttributeList& at = r.Attributes();
    if (r.Tag() != u"e") return;
    ++checked;
    std::u16string v;
    EXPECT_TRUE(at.Find(u"s", v));
    EXPECT_EQ(v, u"padded");  // blanks and controls trimmed
    EXPECT_EQ(at.Find(u"n"), 1);
    EXPECT_EQ(at.Find(u"missing"), -1);
    EXPECT_EQ(at.AsString(u"missing"), u"");
    EXPECT_EQ(at.AsStringDef(u"missing", u"dflt"), u"dflt");
    EXPECT_EQ(at.AsIntegerDef(u"n", 0), -12);
    EXPECT_EQ(at.AsIntegerDef(u"max", 0), 2147483647);
    EXPECT_EQ(at.AsIntegerDef(u"s", 7), 7);
    EXPECT_TRUE(at.AsBoolDef(u"b", false));
    EXPECT_TRUE(at.AsBoolDef(u"s", true));
    EXPECT_EQ(at.AsXmlText2(5), u"q=\"a&quot;b&amp;&lt;&#10;\"");
    at.BeginSnatch();
    EXPECT_EQ(at.AsEnumDef(u"k", {u"left", u"center", u"right"}, -1), 2);
    EXPECT_EQ(at.AsEnumDef(u"s", {u"left", u"center"}, -1), -1);
    EXPECT_EQ(at.EnumError(), u"padded");
    EXPECT_EQ(at.EnumError(), u"");
    TStringList collected;
    at.CollectPrefixed(u"x", collected);
    ASSERT_EQ(collected.Count(), 2);
    EXPECT_EQ(collected[0], u"xr:uid={1}");
    EXPECT_EQ(collected[1], u"x14ac:dy=0.2");
    TStringList bad;
    at.EndSnatch(bad);
    ASSERT_EQ(bad.Count(), 4);  // the entries no lookup took while snatching
    EXPECT_EQ(bad[0], u"n");
    EXPECT_EQ(bad[1], u"max");
    EXPECT_EQ(bad[2], u"b");
    EXPECT_EQ(bad[3], u"q");
    EXPECT_EQ(at.Flag(0), 1);
    at.ClearNamespace();
    EXPECT_EQ(at.Attributes(6), u"uid");
    EXPECT_EQ(at.GetHashA(6), XmlNameHashA({}, "uid"));
    at.Add(u"p:extra", u"v");
    EXPECT_EQ(at.Count(), 9);
    EXPECT_EQ(at.GetHashA(8), XmlNameHashA("p", "extra"));
    at.ClearNamespace();
    EXPECT_EQ(at.Attributes(8), u"extra");
    EXPECT_THROW(at.Attributes(9), EListError);
  };
  reader.Load(
      "<r><e s=\" \tpadded\n\" n=\"-12\" max=\"unbounded\" b=\"TRUE\" k=\"right\" q='a\"b&amp;&lt;&#10;' "
      "xr:uid=\"{1}\" x14ac:dy=\"0.2\"/></r>");
  EXPECT_EQ(checked, 1);
}

TEST(XmlReader, AttributeListAddAndAssign) {
  TXpgXMLAttributeList source;
  for (int i = 0; i < 600; ++i) source.Add(u"n" + std::u16string(1, char16_t(u'a' + i % 26)), u"v");
  source.Add(u"x:last", u"a\"b");
  TXpgXMLAttributeList copy;
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 601);
  EXPECT_EQ(copy.Attributes(600), u"x:last");
  EXPECT_EQ(copy.GetHashB(600), XmlNameHashB("x", "last"));
  EXPECT_EQ(copy.AsXmlText2(600), u"x:last=\"a&quot;b\"");
  EXPECT_EQ(copy.AsString(u"x:last"), u"a\"b");
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
}

TEST(XmlReader, DeclarationAndEncoding) {
  EXPECT_EQ(ReadEvents("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"), "S a\nE a\n");
  EXPECT_EQ(ReadEvents("<?xml version=\"1.0\"?><a/>"), "S a\nE a\n");
  EXPECT_EQ(ReadEvents("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>"),
            "ERROR Unsupported encoding of xml: \"windows-1252\". Must be utf-8");
  EXPECT_EQ(ReadEvents("\xFF\xFE<\0a\0/\0>\0"), "ERROR Unsupported encoding of xml: \"UTF-16\". Must be utf-8");
  EXPECT_EQ(ReadEvents("\xEF\xBB\xBF<a/>"), "S a\nE a\n");
  TProbeReader reader;
  std::vector<std::u16string> seen;
  reader.OnDeclaration = [&](TProbeReader& r) { seen.push_back(r.Tag() + u"|" + r.FindAttribute(u"progid")); };
  reader.Load("<?xml version=\"1.0\"?><?mso-application progid=\"Excel.Sheet\"?><a/>");
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"xml|", u"mso-application|Excel.Sheet"}));
}

TEST(XmlReader, CommentsAreReported) {
  EXPECT_EQ(ReadEvents("<!-- note --><a><!--\r\nx--></a>"), "C  note \nS a\nC \\u000ax\nE a\n");
}

TEST(XmlReader, BadInputGivesAClearError) {
  struct TCase {
    std::string Xml;
    const char* Error;
  };
  const TCase cases[] = {
      {"<a><b></a>", "end tag \"a\" does not match start tag \"b\""},
      {"<a></a></b>", "end tag \"b\" without a start tag"},
      {"<a>", "Unexpected end of file in XML"},
      {"<a><b>text", "Unexpected end of file in XML"},
      {"<ab", "Unexpected end of file in XML"},
      {"<a x=\"1></a>", "Unexpected end of file in XML"},
      {"<a x=1></a>", "attribute value without quotes"},
      {"<a x></a>", "attribute \"x\" has no value"},
      {"<a \"x\"></a>", "invalid character"},
      {"<!-- never closed", "Unexpected end of file in XML"},
      {"<a><![CDATA[ x</a>", "Unexpected end of file in XML"},
      {"<?xml version=\"1.0\"", "Unexpected end of file in XML"},
      {"hello", "Syntax error in XML: can not find \"<\""},
      {"<a/>junk", "Syntax error in XML: can not find \"<\""},
      {"< a/>", "invalid tag"},
      {"<a></ >", "invalid end tag"},
      {"<a>\n\n<b></c></a>", "(line 3)"},
      {"<1a/>", "invalid name \"1a\""},
      {"<x:!r/>", "invalid name \"x:!r\""},
      {"<x:/>", "invalid name"},
      {"<a 1b=\"1\"/>", "invalid attribute name \"1b\""},
  };
  for (const auto& c : cases) {
    const std::string events = ReadEvents(c.Xml);
    EXPECT_TRUE(events.starts_with("ERROR")) << c.Xml;
    EXPECT_NE(events.find(c.Error), std::string::npos) << c.Xml << " gave " << events;
  }
}

TEST(XmlReader, DocumentedRecoveries) {
  EXPECT_EQ(ReadEvents(""), "");
  EXPECT_EQ(ReadEvents("<a"), "");                                           // fewer than 3 bytes: no event at all
  EXPECT_EQ(ReadEvents("   \r\n "), "ERROR Unexpected end of file in XML");  // no element at all
  EXPECT_EQ(ReadEvents("<?xml version=\"1.0\"?>"), "ERROR Unexpected end of file in XML");
  EXPECT_EQ(ReadEvents("junk<a/>  "), "S a\nE a\n");                // bytes before the first tag are skipped
  EXPECT_EQ(ReadEvents("<:a :b=\"1\"/>"), "S :a\nA :b=1\nE :a\n");  // a leading ':' starts no prefix
  TProbeReader reader;
  EXPECT_EQ(reader.Load(""), 0);
  EXPECT_EQ(reader.Load("<a/>"), 4);
}

TEST(XmlReader, EveryTruncationFailsCleanly) {
  const std::string xml =
      "<?xml version=\"1.0\"?><!-- c --><r a=\"1\" b='&amp;'><x>t&#65;<![CDATA[d]]></x><y/><z>\xE6\x97\xA5</z></r>";
  for (size_t n = 3; n < xml.size(); ++n) {
    const std::string events = ReadEvents(xml.substr(0, n));
    EXPECT_TRUE(events.starts_with("ERROR")) << n << ": " << events;
  }
  EXPECT_FALSE(ReadEvents(xml).starts_with("ERROR"));
}

TEST(XmlReader, NestingIsBounded) {
  const auto nested = [](int ADepth) {
    std::string xml;
    for (int i = 0; i < ADepth; ++i) xml += "<e>";
    for (int i = 0; i < ADepth; ++i) xml += "</e>";
    return xml;
  };
  TProbeReader reader;
  int starts = 0;
  reader.OnBegin = [&](TProbeReader&) { ++starts; };
  reader.Load(nested(TXpgReadXML::kMaxDepth));
  EXPECT_EQ(starts, TXpgReadXML::kMaxDepth);
  EXPECT_NE(ReadEvents(nested(TXpgReadXML::kMaxDepth + 1)).find("nested deeper than 10000"), std::string::npos);
  EXPECT_NE(ReadEvents(std::string(20000, '<') + "a/>").find("ERROR"), std::string::npos);
}

TEST(XmlReader, KnownNamespacesReadTheSameWhateverTheirPrefix) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const auto sheet = [&](const std::string& p, const std::string& r, bool defaultNs) {
    const std::string q = p.empty() ? "" : p + ":";
    return "<" + q + "worksheet " + (defaultNs ? "xmlns" : "xmlns:" + p) + "=\"" + main + "\" xmlns:" + r + "=\"" +
           rel + "\"><" + q + "sheetData><" + q + "row r=\"1\"><" + q + "c r=\"A1\"><" + q + "v>1</" + q + "v></" + q +
           "c></" + q + "row></" + q + "sheetData><" + q + "hyperlinks><" + q + "hyperlink ref=\"A1\" " + r +
           ":id=\"rId1\"/></" + q + "hyperlinks></" + q + "worksheet>";
  };
  const std::string standard = ReadEvents(sheet("", "r", true));
  EXPECT_EQ(ReadEvents(sheet("x", "r", false)), standard);
  EXPECT_EQ(ReadEvents(sheet("ss", "rel", false)), standard);
  EXPECT_NE(ReadEvents(sheet("ss", "rel", false), false), standard);  // as written without the mapping
  EXPECT_NE(standard.find("A xmlns:r="), std::string::npos);

  // A default namespace that usually has a prefix.
  const std::string drawing =
      "<wsDr xmlns=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:dml=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><twoCellAnchor><dml:off x=\"1\"/>"
      "</twoCellAnchor></wsDr>";
  EXPECT_EQ(ReadEvents(drawing),
            "S xdr:wsDr\nA xmlns:xdr=http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\n"
            "A xmlns:a=http://schemas.openxmlformats.org/drawingml/2006/main\nS xdr:twoCellAnchor\nS a:off\nA x=1\n"
            "E a:off\nE xdr:twoCellAnchor\nE xdr:wsDr\n");
  TProbeReader reader;
  std::vector<uint32_t> hashes;
  std::vector<std::string> written;
  reader.OnBegin = [&](TProbeReader& r) {
    hashes.push_back(r.QNameHashA());
    written.emplace_back(r.RawName());
  };
  reader.Load(sheet("x", "r", false));
  EXPECT_EQ(hashes[2], 344u);  // "row", not "x:row"
  EXPECT_EQ(written[2], "x:row");

  // VML with its own prefix for the spreadsheet namespace.
  EXPECT_EQ(
      ReadEvents("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:xl=\"urn:schemas-microsoft-com:office:excel\">"
                 "<v:shape><xl:ClientData ObjectType=\"Note\"/></v:shape></xml>"),
      "S xml\nA xmlns:v=urn:schemas-microsoft-com:vml\nA xmlns:x=urn:schemas-microsoft-com:office:excel\n"
      "S v:shape\nS x:ClientData\nA ObjectType=Note\nE x:ClientData\nE v:shape\nE xml\n");

  // A prefix declared twice is left as written.
  EXPECT_EQ(
      ReadEvents("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:v=\"urn:schemas-microsoft-com:office:office\">"
                 "<v:shape/></xml>"),
      "S xml\nA xmlns:v=urn:schemas-microsoft-com:vml\nA xmlns:v=urn:schemas-microsoft-com:office:office\n"
      "S v:shape\nE v:shape\nE xml\n");

  // The usual prefix taken by another namespace: names stay as written.
  EXPECT_EQ(
      ReadEvents("<x:worksheet xmlns:x=\"" + main + "\" xmlns=\"urn:other\"><x:row/><row/></x:worksheet>"),
      "S x:worksheet\nA xmlns:x=" + main + "\nA xmlns=urn:other\nS x:row\nE x:row\nS row\nE row\nE x:worksheet\n");
}

// Declarations on inner elements, against lxml's resolution of the same
// documents: every element and namespaced attribute is reported under the
// usual prefix of the namespace it is in, or as written when the namespace
// is not a known one, whatever element declared it and for exactly as long
// as the declaration is in scope.
TEST(XmlReader, InnerDeclarationsAreScopedAsXmlScopesThem) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const std::string sd = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  const std::string dml = "http://schemas.openxmlformats.org/drawingml/2006/main";
  const std::string chart = "http://schemas.openxmlformats.org/drawingml/2006/chart";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
  const std::string root = "<xdr:wsDr xmlns:xdr=\"" + sd + "\" xmlns:a=\"" + dml + "\">";
  const std::vector<std::string> cases = {
      // A chart reference that declares its own namespaces, then a sibling.
      root + "<a:graphicData><c:chart xmlns:c=\"" + chart + "\" xmlns:r=\"" + rel +
          "\" r:id=\"rId2\"/><a:ext/></a:graphicData></xdr:wsDr>",
      // Relationships and charts under other prefixes on an inner element.
      root + "<a:graphicData><k:chart xmlns:k=\"" + chart + "\" xmlns:rel=\"" + rel +
          "\" rel:id=\"rId2\"><k:x rel:y=\"1\"/></k:chart><a:ext/></a:graphicData></xdr:wsDr>",
      // DrawingML main under another prefix, and as the default namespace.
      root + "<xdr:sp><xdr:spPr xmlns:d=\"" + dml + "\"><d:xfrm><d:off x=\"1\"/></d:xfrm></xdr:spPr>" +
          "<xdr:txBody><bodyPr xmlns=\"" + dml + "\"><p/></bodyPr></xdr:txBody><a:p/></xdr:sp></xdr:wsDr>",
      // A prefix that the document element maps, rebound inside to an
      // unknown namespace and to another known one, then in force again.
      "<x:wsDr xmlns:x=\"" + sd + "\" xmlns:d=\"" + dml + "\"><x:pic><x:grp xmlns:x=\"urn:other\"><x:y/></x:grp>" +
          "<x:z xmlns:x=\"" + pic + "\"><x:w/></x:z><x:after/><d:q/></x:pic></x:wsDr>",
      // The default namespace undeclared inside a part that uses it.
      "<wsDr xmlns=\"" + sd + "\"><twoCellAnchor><inner xmlns=\"\"><leaf/></inner><from/></twoCellAnchor></wsDr>",
      // A picture with its prefix bound on the element itself, empty and not.
      root + "<p:pic xmlns:p=\"" + pic + "\"/><pic:pic xmlns:pic=\"" + pic + "\"><pic:nvPicPr/></pic:pic>" +
          "<e:pic xmlns:e=\"" + pic + "\"><e:blipFill xmlns:q=\"" + rel + "\"><a:blip q:embed=\"rId1\"/>" +
          "</e:blipFill></e:pic><a:after/></xdr:wsDr>",
  };
  // The element names and namespaced attribute names the reader reports.
  class TNames : public TXpgReadXML {
  public:
    std::string Out;

  protected:
    void BeginTag() override {
      AppendEscaped(Out, QName());
      TXpgXMLAttributeList& attributes = Attributes();
      for (int32_t i = 0; i < attributes.Count(); ++i) {
        const std::u16string& name = attributes.Attributes(i);
        if (name.find(u':') == std::u16string::npos || name.starts_with(u"xmlns")) continue;
        Out += " ";
        AppendEscaped(Out, name);
      }
      Out += "\n";
    }
  };
  std::string ours;
  std::vector<std::string> args;
  for (const std::string& xml : cases) {
    TNames reader;
    TMemoryStream stream(xml);
    reader.LoadFromStream(stream);
    ours += reader.Out + "--\n";
    args.push_back(xml);
  }
  const TCommandResult oracle = RunPython(R"(
import sys
from lxml import etree
usual = {
  "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing": "xdr",
  "http://schemas.openxmlformats.org/drawingml/2006/main": "a",
  "http://schemas.openxmlformats.org/drawingml/2006/chart": "c",
  "http://schemas.openxmlformats.org/officeDocument/2006/relationships": "r",
  "http://schemas.openxmlformats.org/drawingml/2006/picture": "pic",
}
def name(uri, local, written):
  if uri is None: return local
  p = usual.get(uri, written)
  return p + ":" + local if p else local
out = []
for xml in sys.argv[1:]:
  for el in etree.fromstring(xml.encode()).iter():
    q = etree.QName(el)
    line = name(q.namespace, q.localname, el.prefix)
    for key in el.attrib:
      a = etree.QName(key)
      if a.namespace is None: continue
      written = [p for p, u in el.nsmap.items() if u == a.namespace][0]
      line += " " + name(a.namespace, a.localname, written)
    out.append(line)
  out.append("--")
print("\n".join(out))
)",
                                          args);
  ASSERT_EQ(oracle.ExitCode, 0);
  EXPECT_EQ(ours, oracle.Output);
}

// A strict part: its namespaces, declared or named as values, read as their
// transitional twins, so that its names map as a transitional part's do. A
// strict name the reader does not know stays as written.
TEST(XmlReader, StrictNamespacesReadAsTheirTransitionalTwins) {
  const auto part = [](const std::string& AHost, const std::string& AMain, const std::string& ARel,
                       const std::string& ADrawing, const std::string& AChart) {
    return "<ss:worksheet xmlns:ss=\"" + AHost + AMain + "\" xmlns:rel=\"" + AHost + ARel + "\" xmlns:dml=\"" +
           AHost + ADrawing + "\"><ss:drawing rel:id=\"rId1\"/><dml:graphicData uri=\"" + AHost + AChart +
           "\"/><ss:c t=\"http://purl.oclc.org/ooxml/unknown/main\"/></ss:worksheet>";
  };
  const std::string transitional =
      ReadEvents(part("http://schemas.openxmlformats.org/", "spreadsheetml/2006/main",
                      "officeDocument/2006/relationships", "drawingml/2006/main", "drawingml/2006/chart"));
  EXPECT_EQ(ReadEvents(part("http://purl.oclc.org/ooxml/", "spreadsheetml/main", "officeDocument/relationships",
                            "drawingml/main", "drawingml/chart")),
            transitional);
  EXPECT_NE(transitional.find("S worksheet\n"), std::string::npos) << transitional;
  EXPECT_NE(transitional.find("A r:id=rId1\n"), std::string::npos) << transitional;
}

TEST(XmlReader, HtmlVariantIsLenient) {
  TXmlEventRecorder reader;
  TPointerMemoryStream html("<html><body><p class=big id = 'x' hidden>\r\nHello<br>World &nbsp;</p></body></HTML>");
  reader.LoadFromStreamHtml(html);
  EXPECT_EQ(reader.Events, "S html\nS body\nS p\nA class=big\nA id=x\nT Hello\nS br\nT World \nE p\nE body\nE HTML\n");
  TXmlEventRecorder raw;
  raw.SetHtmlRawMode(true);
  TPointerMemoryStream again("<p>\r\nx</p>");
  raw.LoadFromStreamHtml(again);
  EXPECT_EQ(raw.Events, "S p\nT \\u000ax\nE p\n");
}

TEST(XmlReader, RowCountsLineFeeds) {
  std::string xml = "<a>";
  for (int i = 0; i < 30000; ++i) xml += "\n<b>x</b>";
  xml += "\n<c/></a>";
  for (const int64_t piece : {int64_t(1) << 30, int64_t(13)}) {
    TProbeReader reader;
    int32_t row = -1;
    reader.OnBegin = [&](TProbeReader& r) {
      if (r.Tag() == u"c") row = r.Row();
    };
    TChoppedStream stream(xml, [&](int64_t, int64_t) { return piece; });
    reader.LoadFromStream(stream, false);
    EXPECT_EQ(row, 30001);
    EXPECT_EQ(reader.Col(), 0);
  }
}

TEST(XmlReader, ChunkBordersNeverChangeTheEvents) {
  const std::string& sheet = Sheet4MB();
  TPointerMemoryStream whole(sheet);
  const uint64_t reference = Digest(whole);
  const int64_t size = static_cast<int64_t>(sheet.size());

  // Every position of the tail (the last rows, the closing tags, the
  // trailing blanks) as the end of a read. A border there can only change
  // the events around it: the digest starts a few rows before the end.
  const size_t firstTailRow = sheet.find("<row r=\"", sheet.size() - 3000) + 8;
  const int32_t fromRow = std::stoi(sheet.substr(firstTailRow, 10));
  TPointerMemoryStream wholeAgain(sheet);
  const uint64_t tail = Digest(wholeAgain, fromRow);
  ASSERT_NE(tail, TEventDigest().Hash);  // the digest did start
  for (int64_t border = size - kTailPositions; border < size; ++border) {
    TChoppedStream stream(sheet, [&](int64_t APos, int64_t ACount) { return APos < border ? border - APos : ACount; });
    ASSERT_EQ(Digest(stream, fromRow), tail) << "border at " << border;
  }
  // Reads of 1 to 97 bytes all through the part.
  std::mt19937 rng(7);
  TChoppedStream random(sheet, [&](int64_t, int64_t) { return int64_t(1 + rng() % 97); });
  EXPECT_EQ(Digest(random), reference);
  // Every byte its own read, on a smaller part.
  const std::string small = GeneratedSheet(60000);
  TPointerMemoryStream smallWhole(small);
  TChoppedStream bytes(small, [](int64_t, int64_t) { return int64_t(1); });
  EXPECT_EQ(Digest(bytes), Digest(smallWhole));
}

TEST(XmlReader, LongTokensGrowTheWindowInLinearTime) {
  // A 5 MB text in one element, in tiny reads: rescanning stays linear.
  std::string text(5u << 20, 'x');
  for (size_t i = 0; i < text.size(); i += 1000) text[i] = '\n';
  const std::string xml = "<a><t>" + text + "</t><u>" + std::string(100, 'y') + "</u></a>";
  TProbeReader reader;
  size_t length = 0;
  reader.OnBegin = [&](TProbeReader& r) {
    if (r.Tag() == u"t") length = r.Text().size();
  };
  TChoppedStream stream(xml, [](int64_t, int64_t) { return int64_t(7); });
  reader.LoadFromStream(stream, false);
  EXPECT_EQ(length, text.size());

  // A text without end is refused once it passes the bound, without
  // growing further.
  class TEndlessText : public TStream {
  public:
    int64_t Read(void* ABuffer, int64_t ACount) override {
      std::memset(ABuffer, 'x', static_cast<size_t>(ACount));
      if (FPos == 0 && ACount >= 3) std::memcpy(ABuffer, "<a>", 3);
      FPos += ACount;
      return ACount;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t, TSeekOrigin) override { return FPos; }
    int64_t Size() const override { return -1; }
    void SetSize(int64_t) override {}
    int64_t Position() const override { return FPos; }
    int64_t FPos = 0;
  } endless;
  TProbeReader bounded;
  EXPECT_EQ(MessageOf<EXLSException>([&] { bounded.LoadFromStream(endless, false); }),
            "XML error: a tag with its text is longer than 67108864 bytes");
  EXPECT_LT(endless.FPos, int64_t(200) << 20);
}

TEST(XmlReader, StopAndResumeGiveTheSameEvents) {
  const std::string sheet = GeneratedSheet(1u << 20);
  const std::string reference = ReadEvents(sheet);
  for (const bool chopped : {false, true}) {
    TXmlEventRecorder reader;
    reader.StopAfter = u"row";
    std::mt19937 rng(11);
    TChoppedStream stream(sheet, [&](int64_t, int64_t ACount) { return chopped ? int64_t(1 + rng() % 5000) : ACount; });
    int loads = 0;
    int64_t result = reader.LoadFromStream(stream, false);
    for (++loads; reader.Events.size() < reference.size() && loads < 100000; ++loads) {
      ASSERT_TRUE(reader.Events.ends_with("E row\n"));
      result = reader.LoadFromStream(stream, true);
    }
    EXPECT_EQ(reader.Events, reference);
    EXPECT_GT(loads, 1000);
    EXPECT_EQ(result, static_cast<int64_t>(sheet.size()));
  }
  // A stop requested in a start tag takes effect after its end tag; a
  // resume on another stream is refused; without a stopped load a resume
  // starts afresh.
  TXmlEventRecorder reader;
  reader.StopAfter = u"b";
  TPointerMemoryStream first("<a><b x=\"1\"/><c/><b/></a>");
  reader.LoadFromStream(first, false);
  EXPECT_EQ(reader.Events, "S a\nS b\nA x=1\nE b\n");
  TPointerMemoryStream other("<z/>");
  EXPECT_THROW(reader.LoadFromStream(other, true), EXLSException);
  reader.LoadFromStream(first, true);
  EXPECT_EQ(reader.Events, "S a\nS b\nA x=1\nE b\nS c\nE c\nS b\nE b\n");
  reader.LoadFromStream(first, true);
  EXPECT_EQ(reader.Events, "S a\nS b\nA x=1\nE b\nS c\nE c\nS b\nE b\nE a\n");
  reader.Events.clear();
  reader.StopAfter.clear();
  TPointerMemoryStream fresh("<z/>");
  reader.LoadFromStream(fresh, true);
  EXPECT_EQ(reader.Events, "S z\nE z\n");
}

TEST(XmlReader, AbortIsStickyUntilClear) {
  TProbeReader reader;
  int starts = 0;
  reader.OnBegin = [&](TProbeReader& r) {
    if (++starts == 2) r.Abort();
  };
  reader.Load("<a><b/><c/><d/></a>");
  EXPECT_EQ(starts, 2);
  reader.Load("<a/>");
  EXPECT_EQ(starts, 2);
  reader.Clear();
  reader.Load("<a/>");
  EXPECT_EQ(starts, 3);
}

TEST(XmlReader, EventsEqualPyexpatOnOpenpyxlWorkbooks) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const auto dir = MakeTempDir("xml-openpyxl");
  const auto run = RunOracle("expat_events.py", {dir.string(), "openpyxl"});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const TExpatComparison result = CompareWithExpat(dir);
  EXPECT_GE(result.Parts, 20);
  for (const auto& failure : result.Failures) ADD_FAILURE() << failure;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
