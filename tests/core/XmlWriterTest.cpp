// The XML writer: its exact output, its escaping, the round trip of every
// UTF-16 code unit through writer and reader, and pyexpat reading what it
// writes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgReadXML.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls::test {
namespace {

// The declaration ends in a bare carriage return, the same line break the writer puts after tags,
// so the expected bytes in these tests use \r and never \n for it.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

// The bytes a sequence of writer calls produces after the declaration.
std::string Written(const std::function<void(TXpgWriteXML&)>& ACalls) {
  TMemoryStream stream;
  TXpgWriteXML writer;
  // A target has to be set before any tag is written. The bytes are read below while the writer
  // still lives and without a flush, so each call must have reached the stream by the time it
  // returns.
  writer.SaveToStream(stream);
  ACalls(writer);
  std::string bytes(stream.Bytes());
  EXPECT_TRUE(bytes.starts_with(kDeclaration));
  return bytes.substr(kDeclaration.size());
}

TEST(XmlWriter, ExactOutput) {
  struct TCase {
    std::function<void(TXpgWriteXML&)> Calls;
    std::string Bytes;
  };
  const TCase cases[] = {
      {[](TXpgWriteXML& w) {
         // Attributes are gathered first and go out with the tag that follows them, in the order
         // they were added.
         w.AddAttribute(u"Id", u"rId1");
         w.AddAttribute(u"Target", u"a&b");
         w.SimpleTag(u"Relationship");
       },
       "<Relationship Id=\"rId1\" Target=\"a&amp;b\"/>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t", u"x<y"); }, "<t>x&lt;y</t>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t", u"a\tb\nc\rd"); }, "<t>a\tb\nc&#13;d</t>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t", u"\"'>&"); }, "<t>&quot;&apos;&gt;&amp;</t>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t", u""); }, "<t></t>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTag(u"t"); }, "<t/>\r"},
      {[](TXpgWriteXML& w) {
         // Pending text is used up by one tag: the first v carries the 5, the second comes out as
         // an empty tag.
         w.SetText(u"5");
         w.SimpleTag(u"v");
         w.SimpleTag(u"v");
       },
       "<v>5</v>\r<v/>\r"},
      {[](TXpgWriteXML& w) {
         // BeginTag breaks the line after the opening tag, so text set afterwards starts on a new
         // line, just before its closing tag: <c>, \r, x, </c>. EndTag takes no name; the
         // innermost open tag is closed.
         w.AddAttribute(u"r", u"1");
         w.BeginTag(u"row");
         w.BeginTag(u"c");
         w.SetText(u"x");
         w.EndTag();
         w.EndTag();
       },
       "<row r=\"1\">\r<c>\rx</c>\r</row>\r"},
      {[](TXpgWriteXML& w) {
         // EmptyTag neither writes nor drops pending attributes, so a="1" waits for the next tag.
         // SetAttributes adds raw text behind it, which brings its own leading space.
         w.AddAttribute(u"a", u"1");
         w.EmptyTag(u"e");
         w.SetAttributes(u" xmlns=\"urn:x\"");
         w.SimpleTag(u"f");
       },
       "<e/>\r<f a=\"1\" xmlns=\"urn:x\"/>\r"},
      {[](TXpgWriteXML& w) {
         // In an attribute, tab and line feed need character references too, because a parser
         // turns the bare characters into spaces. In text only the carriage return needs one,
         // since line end handling would make it a line feed.
         w.AddAttribute(u"v", u"t\tl\nc\r\"<");
         w.SimpleTag(u"e");
       },
       "<e v=\"t&#9;l&#10;c&#13;&quot;&lt;\"/>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t", u"_x0041_|_x12|_x1234|_X0041_|_x004"); },
       "<t>_x005F_x0041_|_x12|_x005F_x1234|_X0041_|_x004</t>\r"},
      {[](TXpgWriteXML& w) {
         // XML 1.0 allows none of these code units, so each is written as _xHHHH_. The letter
         // between the two surrogates keeps them from forming a valid pair.
         w.SimpleTextTag(u"t", std::u16string{0x01, 0xD800, u'a', 0xDC00, 0xFFFE, 0xFFFF});
       },
       "<t>_x0001__xD800_a_xDC00__xFFFE__xFFFF_</t>\r"},
      {[](TXpgWriteXML& w) { w.SimpleTextTag(u"t\u00e9", u"\u00e9\u20ac\U0001F600"); },
       "<t\xC3\xA9>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</t\xC3\xA9>\r"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Written(cases[i].Calls), cases[i].Bytes) << "case " << i;
}

TEST(XmlWriter, FaultsAreReported) {
  TMemoryStream stream;
  TXpgWriteXML writer;
  writer.SaveToStream(stream);
  EXPECT_EQ(MessageOf<EXLSException>([&] { writer.EndTag(); }), "Empty stack");
  TXpgWriteXML unset;
  EXPECT_THROW(unset.SimpleTag(u"a"), EStreamError);
  // A failing target stream passes its error on.
  TPointerMemoryStream readOnly("");
  // A new writer is needed here, as the first one already has its target.
  TXpgWriteXML failing;
  EXPECT_THROW(failing.SaveToStream(readOnly), EStreamError);
}

// Reads back the text of every <t> and the value v of every <t>.
class TTextCollector : public TXpgReadXML {
public:
  std::vector<std::u16string> Texts, Values;

protected:
  // The text is taken at the opening tag, so this relies on the reader having it ready by then.
  // Texts and Values grow together, which keeps equal indexes on the same element.
  void BeginTag() override {
    if (!QNameIs("t")) return;
    Texts.push_back(Text());
    Values.push_back(Attributes().Count() ? Attributes().Values(0) : u"");
  }
};

std::pair<std::vector<std::u16string>, std::vector<std::u16string>> RoundTrip(
    const std::vector<std::u16string>& ATexts) {
  TMemoryStream stream;
  TXpgWriteXML writer;
  writer.SaveToStream(stream);
  writer.BeginTag(u"root");
  for (const auto& t : ATexts) {
    // The same string goes through both escapings, the attribute's and the text's.
    writer.AddAttribute(u"v", t);
    writer.SimpleTextTag(u"t", t);
  }
  writer.EndTag();
  // Writing leaves the position at the end, and reading starts from the current position.
  stream.SetPosition(0);
  TTextCollector reader;
  reader.LoadFromStream(stream, false);
  return {reader.Texts, reader.Values};
}

TEST(XmlWriter, NoSizeLimit) {
  const std::u16string value(40000, u'v');
  const std::u16string text(32767, u'\u20ac');  // about 98 KB of UTF-8
  const std::string bytes = Written([&](TXpgWriteXML& w) {
    w.AddAttribute(u"a", value);
    w.SimpleTextTag(u"t", text);
  });
  // The euro sign takes three bytes in UTF-8: 13 + 40000 + 3 * 32767 = 138314 bytes.
  EXPECT_EQ(bytes.size(), std::string("<t a=\"\"></t>\r").size() + value.size() + 3 * text.size());
  const auto [texts, values] = RoundTrip({value + text});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0] == value + text);
  EXPECT_TRUE(values[0] == value + text);
}

TEST(XmlWriter, EveryCodeUnitReadsBackAsWritten) {
  std::u16string all;
  // The counter is wider than 16 bits because a char16_t would wrap to 0 after 0xFFFF and the loop
  // would not end.
  for (uint32_t c = 0; c <= 0xFFFF; ++c) all.push_back(static_cast<char16_t>(c));
  // Ascending order holds one valid surrogate pair, 0xDBFF before 0xDC00; reversed, every
  // surrogate stands alone.
  std::u16string reversed(all.rbegin(), all.rend());
  const auto [texts, values] = RoundTrip({all, reversed});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0] == all);
  EXPECT_TRUE(values[0] == all);
  EXPECT_TRUE(texts[1] == reversed);
  EXPECT_TRUE(values[1] == reversed);
}

TEST(XmlWriter, TrickyMixturesReadBackAsWritten) {
  // Short texts over an alphabet that forms escapes, half escapes, entities
  // and surrogates in every order.
  const std::u16string alphabet = u"_x05FAf0&;#<>\"' \t\r\n\u0001\u00e9";
  std::vector<std::u16string> texts;
  // The fixed seed makes each run produce the same texts, so a failing index can be looked up
  // again.
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    std::u16string t;
    const int n = 1 + static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) {
      // The three picks past the alphabet add the two halves of U+1F600, which may land paired,
      // alone or swapped, and 0xFFFF.
      const uint32_t pick = rng() % (alphabet.size() + 3);
      if (pick < alphabet.size())
        t.push_back(alphabet[pick]);
      else
        t.push_back(static_cast<char16_t>(pick == alphabet.size()       ? 0xD83D
                                          : pick == alphabet.size() + 1 ? 0xDE00
                                                                        : 0xFFFF));
    }
    texts.push_back(t);
  }
  const auto [readTexts, readValues] = RoundTrip(texts);
  ASSERT_EQ(readTexts.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(readTexts[i], texts[i]) << i;
    ASSERT_EQ(readValues[i], texts[i]) << i;
  }
}

TEST(XmlWriter, PyexpatReadsWhatWeWrite) {
  XLS_REQUIRE_PYTHON_MODULE("pyexpat");
  const std::vector<std::u16string> texts{u"tab\there",       u"cr\rlf\ncrlf\r\n", u"a&b<c>\"d'",
                                          u"_x0041_ literal", u"ctl\u0001\u001f",  u"\u00e9t\u00e9 \U0001F600",
                                          u"  spaced  "};
  TMemoryStream stream;
  TXpgWriteXML writer;
  writer.SaveToStream(stream);
  writer.BeginTag(u"root");
  for (const auto& t : texts) {
    writer.AddAttribute(u"v", t);
    writer.SimpleTextTag(u"t", t);
  }
  writer.EndTag();
  const auto dir = MakeTempDir("xml-writer");
  WriteFileBytes(dir / "out.xml", std::string(stream.Bytes()));
  const auto run = RunOracle("expat_texts.py", {(dir / "out.xml").string()});
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::string want;
  // One V line for the attribute, then one T line for the text, per element in document order.
  for (const auto& t : texts) {
    want += "V ";
    AppendEscaped(want, t);
    want += "\nT ";
    AppendEscaped(want, t);
    want += "\n";
  }
  EXPECT_EQ(run.Output, want);
  std::filesystem::remove_all(dir);
}

TEST(XmlWriter, SaveToFileOwnsItsFile) {
  const auto dir = MakeTempDir("xml-writer-file");
  {
    // The inner scope destroys the writer, and with it the file it holds, before the file is read
    // back.
    TXpgWriteXML writer;
    writer.SaveToFile(dir / "a.xml");
    writer.SaveToFile(dir / "b.xml");  // a target is set: nothing happens
    writer.SimpleTag(u"a");
  }
  EXPECT_EQ(ReadFileBytes(dir / "a.xml"), kDeclaration + "<a/>\r");
  EXPECT_FALSE(std::filesystem::exists(dir / "b.xml"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
