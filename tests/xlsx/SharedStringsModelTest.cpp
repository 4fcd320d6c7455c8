// The shared-strings and comments parts: items stream through one reused
// object and the read and write events; rich text reads and writes its runs,
// phonetic runs and the blanks around its texts.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;
using namespace xls::xlsx;

// Every si of an sst part, each as the dump of the reused item.
std::vector<std::string> ReadItems(const std::string& AContent, std::string* AWarnings = nullptr) {
  TXPGDocXLSX doc;
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  std::vector<std::string> items;
  doc.Sst()->SetOnReadSi([&items](TXPGBase* A) { items.push_back(DumpTree(*A)); });
  LoadPart(doc, "<sst>" + AContent + "</sst>");
  return items;
}

// The items of an sst part, read and written again with counts 1.
std::string RewriteItems(const std::string& AContent) {
  TXPGDocXLSX in;
  TStreamedItems items;
  in.Sst()->SetOnReadSi([&items](TXPGBase* A) { Capture(items, A); });
  LoadPart(in, "<sst>" + AContent + "</sst>");
  TXPGDocXLSX out;
  size_t next = 0;
  out.Sst()->SetCount_(1);
  out.Sst()->SetOnWriteSi([&](TXPGBase* A, bool& AWrite) {
    if (next >= items.Items.size()) return;
    A->Assign(*items.Items[next++]);
    AWrite = true;
  });
  std::string body = Body(SavePart(out, TCT_Sst::kDesc));
  const std::string head = "<sst count=\"1\">\r", tail = "</sst>\r";
  EXPECT_TRUE(body.starts_with(head) && body.ends_with(tail)) << body;
  return body.substr(head.size(), body.size() - head.size() - tail.size());
}

TCT_Rst* Si(TXPGBase* A) {
  return static_cast<TCT_Rst*>(A);
}

TEST(SharedStringsModel, StringItems) {
  struct TCase {
    const char* Name;
    std::string Input;   // the content of sst
    std::u16string T;    // the plain text read (of the first item)
    std::string Output;  // the items written back
  };
  const TCase cases[] = {
      // Blanks and line ends around a text without xml:space are layout; a
      // run text is taken as it stands.
      {"trimmed", "<si><t> a </t></si>", u"a", "<si>\r<t>a</t>\r</si>\r"},
      {"preserved", "<si><t xml:space=\"preserve\"> a </t></si>", u" a ",
       "<si>\r<t xml:space=\"preserve\"> a </t>\r</si>\r"},
      {"line feeds trimmed", "<si><t>\n\nb\r\n</t></si>", u"b", "<si>\r<t>b</t>\r</si>\r"},
      // An escaped blank or line end is content, even at the ends.
      {"escaped carriage return", "<si><t>_x000D_</t></si>", u"\r",
       "<si>\r<t xml:space=\"preserve\">&#13;</t>\r</si>\r"},
      {"escapes inside layout", "<si><t>\r\n _x000A_b&#32; \n</t></si>", u"\nb ",
       "<si>\r<t xml:space=\"preserve\">\nb </t>\r</si>\r"},
      // A text that ends in a line feed or a tab needs xml:space on writing
      // (the tab is written as it is, not escaped).
      {"line feed kept", "<si><t xml:space=\"preserve\">x\n</t></si>", u"x\n",
       "<si>\r<t xml:space=\"preserve\">x\n</t>\r</si>\r"},
      {"tabs", "<si><t xml:space=\"preserve\">\tx\t</t></si>", u"\tx\t",
       "<si>\r<t xml:space=\"preserve\">\tx\t</t>\r</si>\r"},
      // An empty string, and an si without t, are an si holding an empty t.
      {"empty", "<si><t></t></si>", u"", "<si>\r<t/>\r</si>\r"},
      {"no t", "<si/>", u"", "<si>\r<t/>\r</si>\r"},
      // A rich string: an empty t, then its runs; run texts keep their
      // blanks and are written with xml:space where needed; a run without
      // text or properties is an empty r.
      {"rich",
       "<si><r><rPr><b/><strike/><sz val=\"11\"/><color theme=\"1\"/><rFont val=\"Calibri\"/><family val=\"2\"/>"
       "<scheme val=\"minor\"/></rPr><t> bold </t></r><r><t>plain</t></r><r/></si>",
       u"",
       "<si>\r<t/>\r<r>\r<rPr>\r<rFont val=\"Calibri\"/>\r<family val=\"2\"/>\r<b/>\r<strike/>\r"
       "<color theme=\"1\"/>\r<sz val=\"11\"/>\r<scheme val=\"minor\"/>\r</rPr>\r"
       "<t xml:space=\"preserve\"> bold </t>\r</r>\r<r>\r<t>plain</t>\r</r>\r<r/>\r</si>\r"},
      // A run with properties and no text keeps an empty t; a bare u is a
      // single underline.
      {"run without text", "<si><r><rPr><u/><i/></rPr></r></si>", u"",
       "<si>\r<t/>\r<r>\r<rPr>\r<i/>\r<u/>\r</rPr>\r<t/>\r</r>\r</si>\r"},
      // Phonetic runs and properties.
      {"phonetic",
       "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>カンジ</t></rPh><phoneticPr fontId=\"1\" type=\"Hiragana\"/></si>",
       u"漢字",
       "<si>\r<t>漢字</t>\r<rPh sb=\"0\" eb=\"2\">\r<t>カンジ</t>\r</rPh>\r"
       "<phoneticPr fontId=\"1\" type=\"Hiragana\"/>\r</si>\r"},
      {"phonetic font 0", "<si><t>a</t><phoneticPr fontId=\"0\" alignment=\"noControl\"/></si>", u"a",
       "<si>\r<t>a</t>\r<phoneticPr fontId=\"0\" alignment=\"noControl\"/>\r</si>\r"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXPGDocXLSX doc;
    std::string warnings;
    CollectWarnings(doc, warnings);
    std::u16string text = u"(none)";
    doc.Sst()->SetOnReadSi([&text](TXPGBase* A) {
      if (text == u"(none)") text = Si(A)->T();
    });
    LoadPart(doc, "<sst>" + c.Input + "</sst>");
    EXPECT_EQ(U8(text), U8(c.T));
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(RewriteItems(c.Input), c.Output);
  }
}

TEST(SharedStringsModel, ReusedItemAndEvents) {
  // Each si starts from a cleared item: nothing of the previous one is left.
  TXPGDocXLSX doc;
  std::vector<std::string> seen;
  doc.Sst()->SetOnReadSi([&seen](TXPGBase* A) {
    TCT_Rst* si = Si(A);
    std::string s = U8(si->T()) + "|" + std::to_string(si->RXpgList()->Count());
    if (si->RXpgList()->Count() > 0) s += si->RXpgList()->Items(0)->RPr()->B()->Val() ? "b" : "-";
    seen.push_back(s);
  });
  LoadPart(doc, "<sst count=\"3\" uniqueCount=\"3\"><si><r><rPr><b/></rPr><t>x</t></r></si><si><t>y</t></si>"
                "<si><r><t>z</t></r></si><extLst><ext uri=\"{U}\"/></extLst></sst>");
  EXPECT_EQ(seen, (std::vector<std::string>{"|1b", "y|0", "|1-"}));
  EXPECT_EQ(doc.Sst()->UniqueCount(), 3);
  EXPECT_TRUE(doc.Sst()->ExtLst()->Available());

  // Without a write handler the sst is written with its counts only; with
  // one that answers true n times, exactly n items follow.
  EXPECT_EQ(Body(SavePart(doc, TCT_Sst::kDesc)),
            "<sst count=\"3\" uniqueCount=\"3\">\r<extLst>\r<ext uri=\"{U}\"/>\r</extLst>\r</sst>\r");
  TXPGDocXLSX out;
  out.Sst()->SetCount_(5);
  EXPECT_EQ(Body(SavePart(out, TCT_Sst::kDesc)), "<sst count=\"5\"/>\r");
  int calls = 0;
  out.Sst()->SetOnWriteSi([&calls](TXPGBase* A, bool& AWrite) {
    EXPECT_FALSE(AWrite);
    EXPECT_EQ(Si(A)->T(), u"");  // cleared before each call
    if (++calls > 4) return;
    Si(A)->SetT(u"s" + U16(std::to_string(calls)));
    AWrite = true;
  });
  EXPECT_EQ(Body(SavePart(out, TCT_Sst::kDesc)),
            "<sst count=\"5\">\r<si>\r<t>s1</t>\r</si>\r<si>\r<t>s2</t>\r</si>\r<si>\r<t>s3</t>\r</si>\r"
            "<si>\r<t>s4</t>\r</si>\r</sst>\r");
  EXPECT_EQ(calls, 5);

  // With counts 0 and no extension list the part holds nothing and is not
  // written, whatever the handler would give.
  TXPGDocXLSX none;
  none.Sst()->SetOnWriteSi([](TXPGBase*, bool& AWrite) { AWrite = true; });
  EXPECT_EQ(SavePart(none, TCT_Sst::kDesc), kXmlDeclaration);

  // Unknown elements inside an item are reported; the item still arrives.
  std::string warnings;
  EXPECT_EQ(ReadItems("<si><t>a</t><glow/></si>", &warnings).size(), 1u);
  EXPECT_EQ(warnings, "Row 0: Unknown Element glow\n");
}

TEST(CommentsModel, ReadAndWrite) {
  TXPGDocXLSX doc;
  std::vector<std::string> comments;
  doc.Comments()->CommentList()->SetOnReadComment([&comments](TXPGBase* A) {
    auto* c = static_cast<TCT_Comment*>(A);
    std::string text = U8(c->Text()->T());
    for (int32_t i = 0; i < c->Text()->RXpgList()->Count(); ++i) text += U8(c->Text()->RXpgList()->Items(i)->T());
    comments.push_back(U8(c->Ref()) + "," + std::to_string(c->AuthorId()) + "," + U8(c->Guid()) + "," + text);
  });
  LoadPart(doc, "<comments xmlns=\"" + std::string(kPartMainNs) +
                    "\"><authors><author>Ann</author><author> Bob </author></authors><commentList>"
                    "<comment ref=\"A1\" authorId=\"1\" guid=\"{G}\"><text><r><rPr><b/></rPr><t>Bob:</t></r><r>"
                    "<t xml:space=\"preserve\">\nhello</t></r></text></comment>"
                    "<comment ref=\"B2\" authorId=\"0\"><text><t>plain</t></text></comment></commentList></comments>");
  EXPECT_EQ(comments, (std::vector<std::string>{"A1,1,{G},Bob:\nhello", "B2,0,,plain"}));
  ASSERT_EQ(doc.Comments()->Authors()->AuthorXpgList()->Count(), 2);
  EXPECT_EQ(doc.Comments()->Authors()->AuthorXpgList()->Items(1), u" Bob ");

  // Authors without a write handler: an empty commentList.
  EXPECT_EQ(Body(SavePart(doc, TCT_Comments::kDesc)),
            "<comments xmlns=\"" + std::string(kPartMainNs) +
                "\"\r\n" + kRelDecl + ">\r<authors>\r<author>Ann</author>\r<author> Bob </author>\r</authors>\r<commentList/>\r"
                "</comments>\r");

  // Comments come from the handler: one with rich text, one whose text holds
  // nothing (an empty element with its attributes), one holding nothing at
  // all (skipped).
  int call = 0;
  doc.Comments()->CommentList()->SetOnWriteComment([&call](TXPGBase* A, bool& AWrite) {
    auto* c = static_cast<TCT_Comment*>(A);
    EXPECT_EQ(c->Ref(), u"");
    switch (++call) {
      case 1: {
        c->SetRef(u"C3");
        c->SetAuthorId(1);
        TCT_RElt* run = c->Text()->RXpgList()->Add();
        run->RPr()->B()->SetVal(true);
        run->SetT(u"Bob: ");
        break;
      }
      case 2: c->SetRef(u"D4"); break;
      case 3: break;
      default: return;
    }
    AWrite = true;
  });
  doc.Root()->RootAttributes()->Clear();
  EXPECT_EQ(Body(SavePart(doc, TCT_Comments::kDesc)),
            "<comments>\r<authors>\r<author>Ann</author>\r<author> Bob </author>\r</authors>\r<commentList>\r"
            "<comment ref=\"C3\" authorId=\"1\">\r<text>\r<t/>\r<r>\r<rPr>\r<b/>\r</rPr>\r"
            "<t xml:space=\"preserve\">Bob: </t>\r</r>\r</text>\r</comment>\r<comment ref=\"D4\" authorId=\"0\"/>\r"
            "</commentList>\r</comments>\r");

  // Without authors and extension list the part holds nothing: only the
  // declaration is written.
  TXPGDocXLSX empty;
  empty.Comments()->CommentList()->SetOnWriteComment([](TXPGBase* A, bool& AWrite) {
    static_cast<TCT_Comment*>(A)->SetRef(u"A1");
    AWrite = false;
  });
  EXPECT_EQ(SavePart(empty, TCT_Comments::kDesc), kXmlDeclaration);
}

}  // namespace
}  // namespace xls
