// The RTF reader on hand-written documents: text, runs and their
// properties, code pages and Unicode, fields, tables, styles, and bad input
// of every kind (errors keep what was read; huge or deep input stays
// bounded).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"
#include "workbook/richtext/RTFKeywords.h"

namespace xls {
namespace {

// Loads ARtf into a fresh document and hands that document back even when loading fails, so a test
// can look at what was read before the error. With AError null the exception goes on to the test
// and fails it. Otherwise AError gets the message, or is emptied on success. The stream reads
// straight from the bytes of ARtf, which therefore has to outlive the load.
std::unique_ptr<TRTDocLogDocEditor> ReadRtf(const std::string& ARtf, std::string* AError = nullptr) {
  auto doc = std::make_unique<TRTDocLogDocEditor>();
  TRTDocReadRTF reader(doc.get());
  TPointerMemoryStream stream(ARtf.data(), static_cast<int64_t>(ARtf.size()));
  try {
    reader.LoadFromStream(stream);
    if (AError) AError->clear();
  } catch (const EXLSException& e) {
    if (!AError) throw;
    *AError = e.what();
  }
  return doc;
}

// Expected texts in the table tests are UTF-8 literals, so the UTF-16 text of the document is
// converted before comparing.
std::string Utf8(const std::u16string& AText) { return Utf16ToCodePage(kCodePageUtf8, AText); }

// Passes no error string, so a document that does not load cleanly throws here instead of yielding
// a partial text.
std::string PlainText(const std::string& ARtf) { return Utf8(ReadRtf(ARtf)->PlainText()); }

// Paragraphs and tables share one index in Paras(), so AIndex also counts the tables that come
// before the paragraph.
TRTDocLogPara* BodyPara(TRTDocLogDocEditor& ADoc, int32_t AIndex) { return ADoc.Paras()->GetPara(AIndex); }

TEST(RTDocReadRTF, KeywordTableHasEveryWordOnce) {
  ASSERT_EQ(RtfKeywordCount(), 245);
  // Looking up the word of entry i has to lead back to i. If a word stood in the table twice, both
  // entries would look up the same text and at least one of them would get the wrong index.
  for (int32_t i = 0; i < RtfKeywordCount(); ++i) EXPECT_EQ(RtfFindKeyword(RtfKeyword(i).Keyword), i);
  // The other tests write \ansi in their headers although the table does not hold it: an unknown
  // word without \* is passed over and reading goes on.
  EXPECT_EQ(RtfFindKeyword("ansi"), -1);
}

TEST(RTDocReadRTF, RunsTakeTheCharacterPropertiesInForce) {
  auto doc = ReadRtf(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\f1\\fs20 a\\b b\\b0\\cf1 c\\par d}");
  // \par starts no new paragraph object. It shows up as "\r" at the head of the next run, which is
  // why the last run is "\rd" and the count here stays 1.
  ASSERT_EQ(doc->Paras()->Count(), 1);
  TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
  ASSERT_EQ(runs->Count(), 4);
  EXPECT_EQ(runs->GetItems(0)->Text(), u"a");
  EXPECT_EQ(runs->GetItems(0)->CHPX()->FontName(), u"Courier New");
  // \fs counts half points: \fs20 gives 20 / 2 = 10.0.
  EXPECT_EQ(runs->GetItems(0)->CHPX()->Size(), 10.0);
  EXPECT_FALSE(runs->GetItems(0)->CHPX()->Bold());
  EXPECT_EQ(runs->GetItems(1)->Text(), u"b");
  EXPECT_TRUE(runs->GetItems(1)->CHPX()->Bold());
  EXPECT_EQ(runs->GetItems(2)->Text(), u"c");
  EXPECT_FALSE(runs->GetItems(2)->CHPX()->Bold());
  // The color table starts with an empty entry, the lone ";", which takes index 0. \cf1 is
  // therefore the red entry after it.
  EXPECT_EQ(runs->GetItems(2)->CHPX()->Color(), 0xFF0000u);
  EXPECT_EQ(runs->GetItems(3)->Text(), u"\rd");
  // The color set by \cf1 carries over \par. The break still begins a run of its own although no
  // property changed.
  EXPECT_EQ(runs->GetItems(3)->CHPX()->Color(), 0xFF0000u);
}

// Text decoding: bytes through the code page, \uN with its fallback
// skipped as \ucN says, control symbols, skipped and kept groups.
TEST(RTDocReadRTF, TextDecoding) {
  struct TCase {
    const char* Rtf;
    const char* Text;  // UTF-8
  } cases[] = {
      {"{\\rtf1 \\'e9}", "\u00e9"},
      {"{\\rtf1 \\'80}", "\u20ac"},  // Windows-1252 by default
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c0}", "\u0410"},
      {"{\\rtf1\\ansi\\ansicpg1252 caf\xe9}", "caf\u00e9"},  // raw 8-bit bytes too
      {"{\\rtf1 \\u8364\\'80}", "\u20ac"},
      {"{\\rtf1 \\u233\\'e9}", "\u00e9"},
      {"{\\rtf1 \\u233 \\'00}", "\u00e9"},
      {"{\\rtf1 \\u-3913?}", "\uf0b7"},  // ? is the fallback of \uc1
      {"{\\rtf1\\uc0 \\u-3913?}", "\uf0b7?"},
      {"{\\rtf1\\uc2 \\u20013\\'d6\\'d0x}", "\u4e2dx"},
      {"{\\rtf1 {\\uc2\\u20013}\\'e9}", "\u4e2d\u00e9"},  // \uc ends with its group
      {"{\\rtf1 {\\uc5\\u233 ab}cd}", "\u00e9cd"},        // a skip count ends at "}"
      {"{\\rtf1 \\u-10179\\'3f\\u-8704\\'3f}", "\U0001F600"},
      {"{\\rtf1 \\u}", ""},
      {"{\\rtf1 a;b}", "a;b"},
      {"{\\rtf1 \\ldblquote x\\rdblquote \\{\\}\\\\}", "\"x\"{}\\"},
      {"{\\rtf1 a\\~b\\-c\\_d}", "abcd"},
      {"{\\rtf1 {\\*\\unknownword text}x}", "x"},
      {"{\\rtf1 {\\unknownword text}}", "text"},
      {"{\\rtf1 {\\*\\blob\\bin3 {}}}x}", "x"},  // binary data in a skipped group
      {"{\\rtf1 {\\info{\\title T}}{\\header H}{\\*\\pn x}body}", "body"},
      {"{\\rtf1 {\\pict\\pngblip\\picw10\\pich10 89504e47}x}", "x"},
      {"{\\rtf1 a\\verylongcontrolwordthatnoonehaseverseenbefore b}", "ab"},
      {"{\\rtf1 {\\*\\fldinst HYPERLINK x}{\\fldrslt z}y}", "y"},  // field parts outside a field
      {"{\\rtf1 a{\\*\\atnid JD}{\\*\\atnauthor John}\\chatn{\\*\\annotation{\\*\\atnref 1}"
       "{\\*\\atndate 1}note\\par more}b}", "ab"},
      {"{\\rtf1 {\\field\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt r}}s}", "rs"},
  };
  for (const TCase& c : cases) EXPECT_EQ(PlainText(c.Rtf), c.Text) << c.Rtf;
}

TEST(RTDocReadRTF, DoubleByteCodePage) {
  // Support for code page 932 depends on the platform, so the test is skipped rather than failed
  // where it is missing.
  if (!CodePageSupported(932)) GTEST_SKIP() << "code page 932 is not available";
  // The two escapes \'82 and \'a0 form one character, so the reader has to hold the lead byte
  // until the next byte arrives. The x after them is a character of its own.
  EXPECT_EQ(PlainText("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0x}"), "\u3042x");
  // A lead byte cut off by a group end gives one replacement character.
  EXPECT_EQ(PlainText("{\\rtf1\\ansi\\ansicpg932 {\\'82}x}"), "\ufffdx");
}

TEST(RTDocReadRTF, CharacterProperties) {
  struct TCase {
    const char* Keywords;
    TRTDocChpUnderline Underline;
    bool Strike;
    TRTDocChpSubSuperscript Script;
  } cases[] = {
      {"\\uldash", axcuDash, false, axcssNone},       {"\\ul", axcuSingle, false, axcssNone},
      {"\\ul\\ul0", axcuNone, false, axcssNone},      {"\\uldb\\ulnone", axcuNone, false, axcssNone},
      {"\\ulw", axcuWords, false, axcssNone},         {"\\ululdbwave", axcuWavyDouble, false, axcssNone},
      {"\\strike", axcuNone, true, axcssNone},        {"\\strike\\strike0", axcuNone, false, axcssNone},
      {"\\super", axcuNone, false, axcssSuperscript}, {"\\sub\\nosupersub", axcuNone, false, axcssNone},
      {"\\up6", axcuNone, false, axcssSuperscript},   {"\\dn", axcuNone, false, axcssSubscript},
      {"\\dn4\\dn0", axcuNone, false, axcssNone},    {"\\super\\up0", axcuNone, false, axcssNone},
  };
  for (const auto& c : cases) {
    auto doc = ReadRtf(std::string("{\\rtf1\\b0") + c.Keywords + " x}");
    TRTDocCharRun* run = BodyPara(*doc, 0)->Runs()->GetItems(0);
    // Holds for the rows whose words cancel out as well: the run must have a property object, and
    // the checks below read the defaults from it.
    ASSERT_NE(run->CHPX(), nullptr) << c.Keywords;
    EXPECT_EQ(run->CHPX()->Underline(), c.Underline) << c.Keywords;
    EXPECT_EQ(run->CHPX()->StrikeTrough(), c.Strike) << c.Keywords;
    EXPECT_EQ(run->CHPX()->SubSuperscript(), c.Script) << c.Keywords;
  }
}

TEST(RTDocReadRTF, GroupsRestoreTheStateAndBordersAreCopied) {
  auto doc = ReadRtf(
      "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}{\\b\\chbrdr\\brdrdb\\brdrw30\\brdrcf1 in}out"
      "{\\i\\fs30 it}\\pard\\brdrt\\brdrs p}");
  TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
  // The runs are "in", "out", "it" and "p". Leaving a group brings back the character properties
  // from before its "{", so "out" and "p" are free of bold and italic.
  ASSERT_EQ(runs->Count(), 4);
  TRTDocCHP* in = runs->GetItems(0)->CHPX();
  EXPECT_TRUE(in->Bold());
  ASSERT_NE(in->Border(), nullptr);
  EXPECT_EQ(in->Border()->Style(), stbDouble);
  // Border widths are in twips, twenty to a point: \brdrw30 gives 30 / 20 = 1.5.
  EXPECT_EQ(in->Border()->Width(), 1.5);
  EXPECT_EQ(in->Border()->Color(), 0x0000FFu);
  // Nothing of the group leaks out of it.
  EXPECT_EQ(runs->GetItems(1)->Text(), u"out");
  // A run without character properties of its own has a null CHPX, so callers must test the
  // pointer before they use it.
  EXPECT_EQ(runs->GetItems(1)->CHPX(), nullptr);
  EXPECT_EQ(runs->GetItems(2)->CHPX()->Size(), 15.0);
  EXPECT_TRUE(runs->GetItems(2)->CHPX()->Italic());
  // The body is one paragraph whose properties are those at its creation:
  // the later paragraph border is read but does not reach it.
  EXPECT_EQ(runs->GetItems(3)->Text(), u"p");
  EXPECT_EQ(doc->Paras()->Count(), 1);

  // A number after a style word names no style: the style stays.
  auto bordered = ReadRtf("{\\rtf1\\brdrt\\brdrs\\brdrs466\\brdrb\\brdrdot\\brdrs-1 p}");
  // Here the border words come before the first text, so they are in force when the paragraph is
  // created and do reach it, unlike the border in the document above.
  TRTDocPAP* pap = BodyPara(*bordered, 0)->PAPX();
  ASSERT_NE(pap, nullptr);
  ASSERT_NE(pap->BorderTop(), nullptr);
  EXPECT_EQ(pap->BorderTop()->Style(), stbSingle);
  ASSERT_NE(pap->BorderBottom(), nullptr);
  // Were the number in \brdrs-1 simply ignored, the word would turn the dotted border into a
  // single one.
  EXPECT_EQ(pap->BorderBottom()->Style(), stbDotted);
}

TEST(RTDocReadRTF, ParagraphPropertiesTabsAndBreaks) {
  auto doc = ReadRtf(
      "{\\rtf1\\margl1440\\margr720\\qc\\li400\\ri200\\fi-300\\sb120\\sa60\\sl360"
      "\\tqr\\tldot\\tx2880\\tx720 a\\tab b\\line c\\page d}");
  // Page margins and paragraph distances are twips turned into points by dividing by 20:
  // \margl1440 gives 72.0, \li400 gives 20.0 and \sb120 gives 6.0.
  EXPECT_EQ(doc->SEP()->MargLeft(), 72.0);
  EXPECT_EQ(doc->SEP()->MargRight(), 36.0);
  TRTDocLogPara* para = BodyPara(*doc, 0);
  TRTDocPAP* pap = para->PAPX();
  ASSERT_NE(pap, nullptr);
  EXPECT_EQ(pap->Alignment(), axptaCenter);
  EXPECT_EQ(pap->IndentLeft(), 20.0);
  EXPECT_EQ(pap->IndentRight(), 10.0);
  // \fi-300 is a negative first line indent. It is stored with the sign turned, as a hanging
  // indent of 300 / 20 = 15.0.
  EXPECT_EQ(pap->IndentHanging(), 15.0);
  EXPECT_EQ(pap->SpaceBefore(), 6.0);
  EXPECT_EQ(pap->SpaceAfter(), 3.0);
  // Line spacing is a multiple of a single line of 240 twips: \sl360 gives 360 / 240 = 1.5.
  EXPECT_EQ(pap->LineSpacing(), 1.5);
  ASSERT_NE(para->TabStops(), nullptr);
  ASSERT_EQ(para->TabStops()->Count(), 2);
  // Tab stops keep the order of the document and are not sorted: \tx2880 (144.0 points) stays
  // ahead of \tx720.
  EXPECT_EQ(para->TabStops()->GetItems(0)->Position(), 144.0);
  EXPECT_EQ(para->TabStops()->GetItems(0)->Alignment(), atsaRight);
  EXPECT_EQ(para->TabStops()->GetItems(0)->Leader(), atslDot);
  // \tqr and \tldot hold for the next \tx only. The second stop falls back to left aligned without
  // a leader.
  EXPECT_EQ(para->TabStops()->GetItems(1)->Alignment(), atsaLeft);
  EXPECT_EQ(para->TabStops()->GetItems(1)->Leader(), atslNone);
  TRTDocCharRuns* runs = para->Runs();
  ASSERT_EQ(runs->Count(), 7);
  // Tabs and breaks are runs of their own and split the text around them: a, tab, b, line break,
  // c, page break, d.
  const TRTDocCharRunType types[] = {acrtText, acrtTab, acrtText, acrtBreak, acrtText, acrtBreak, acrtText};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(runs->GetItems(i)->Type_(), types[i]) << i;
  // The cast relies on the type check in the loop above: a run of type acrtBreak is a
  // TRTDocCharRunBreak.
  EXPECT_EQ(static_cast<TRTDocCharRunBreak*>(runs->GetItems(3))->BreakType(), acrbtLineBreak);
  EXPECT_EQ(static_cast<TRTDocCharRunBreak*>(runs->GetItems(5))->BreakType(), acrbtPageBreak);
  // Tab and break runs add nothing to the plain text.
  EXPECT_EQ(doc->PlainText(), u"abcd");
}

TEST(RTDocReadRTF, HyperlinkFields) {
  // The instruction is RTF text itself, so a field switch such as \o is written there with an
  // escaped backslash, which makes four backslashes in the C++ literal. The rows show that the
  // word HYPERLINK matches in any case, that quotes keep an address with spaces together, that a
  // switch after the address leaves it alone, and that with \l the anchor serves as the address.
  struct TCase {
    const char* Instruction;
    const char16_t* Address;
  } cases[] = {
      {"HYPERLINK \"http://example.com/x\"", u"http://example.com/x"},
      {" hyperlink http://example.com/y ", u"http://example.com/y"},
      {"HYPERLINK \"file name.doc\"", u"file name.doc"},
      {"HYPERLINK \"http://example.com/z\" \\\\o \"tip text\"", u"http://example.com/z"},
      {"HYPERLINK \\\\l \"anchor\"", u"anchor"},
  };
  for (const auto& c : cases) {
    auto doc = ReadRtf(std::string("{\\rtf1 before {\\field{\\*\\fldinst ") + c.Instruction +
                       "}{\\fldrslt {\\ul link}}} after}");
    SCOPED_TRACE(c.Instruction);
    ASSERT_EQ(doc->Hyperlinks()->Count(), 1);
    EXPECT_EQ(doc->Hyperlinks()->GetItems(0)->Address(), c.Address);
    TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
    // The whole field becomes one run between the text before and after it. The instruction itself
    // must not turn up as text.
    ASSERT_EQ(runs->Count(), 3);
    ASSERT_EQ(runs->GetItems(1)->Type_(), acrtHyperlink);
    EXPECT_EQ(runs->GetItems(1)->Text(), u"link");
    EXPECT_EQ(runs->GetItems(1)->CHPX()->Underline(), axcuSingle);
    // Compares pointers: the run refers to the very object in the document's hyperlink list, not
    // to a copy.
    EXPECT_EQ(static_cast<TRTDocCharRunHyperlink*>(runs->GetItems(1))->Hyperlink(), doc->Hyperlinks()->GetItems(0));
    EXPECT_EQ(runs->GetItems(2)->Type_(), acrtText);
    EXPECT_EQ(runs->GetItems(2)->Text(), u" after");
  }
  // Other fields keep their result as plain text.
  auto page = ReadRtf("{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}");
  // PAGE makes no hyperlink, so its result "3" is kept and nothing else.
  EXPECT_EQ(page->Hyperlinks()->Count(), 0);
  EXPECT_EQ(page->PlainText(), u"3");
}

TEST(RTDocReadRTF, Tables) {
  auto doc = ReadRtf("{\\rtf1\\trowd\\cellx1440\\cellx2880 a\\cell b\\cell\\row}");
  // The table is the only entry: no empty paragraph is left before or after it.
  ASSERT_EQ(doc->Paras()->Count(), 1);
  TRTDocTable* table = doc->Paras()->GetTable(0);
  ASSERT_EQ(table->Count(), 1);
  TRTDocTableRow* row = table->GetItems(0);
  ASSERT_EQ(row->Count(), 2);
  // \cellx gives the right edge of a cell, so a width is the distance to the edge before it: 1440
  // / 20 = 72.0, then (2880 - 1440) / 20 = 72.0.
  EXPECT_EQ(row->GetCells(0)->Width(), 72.0);
  EXPECT_EQ(row->GetCells(1)->Width(), 72.0);
  EXPECT_EQ(row->GetCells(0)->PlainText(), u"a");
  EXPECT_EQ(row->GetCells(1)->PlainText(), u"b");

  // Body text before a row definition stays in the body.
  auto before = ReadRtf("{\\rtf1 intro\\trowd\\cellx1440 a\\cell\\row}");
  // The row definition closes the running paragraph, so the table becomes entry 1 next to the text
  // at entry 0.
  ASSERT_EQ(before->Paras()->Count(), 2);
  EXPECT_EQ(before->Paras()->GetPara(0)->PlainText(), u"intro");
  EXPECT_EQ(before->Paras()->GetTable(1)->PlainText(), u"a");

  // Fills, borders, height, two rows, then the body again.
  auto styled = ReadRtf(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
      "\\trowd\\trrh400\\clcbpat1\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrdb\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx1000"
      "\\clshdrawnil\\cellx3000\\pard\\intbl x\\cell y\\cell\\row"
      "\\trowd\\cellx500\\pard\\intbl z\\cell\\row\\pard after}");
  ASSERT_EQ(styled->Paras()->Count(), 2);
  TRTDocTable* t = styled->Paras()->GetTable(0);
  // Two rows in a row, each with its own \trowd, belong to the same table. \pard without \intbl
  // then leads back to the body.
  ASSERT_EQ(t->Count(), 2);
  TRTDocTableRow* r0 = t->GetItems(0);
  EXPECT_EQ(r0->AHeight(), 20.0);
  ASSERT_NE(r0->GetCells(0)->Props(), nullptr);
  EXPECT_EQ(r0->GetCells(0)->Props()->FillColor(), 0xFF0000u);
  ASSERT_NE(r0->GetCells(0)->Props()->Borders()->Top(), nullptr);
  EXPECT_EQ(r0->GetCells(0)->Props()->Borders()->Top()->Width(), 1.0);
  EXPECT_EQ(r0->GetCells(0)->Props()->Borders()->Left()->Style(), stbDouble);
  // Fill and borders belong to the cell closed by the next \cellx and are not handed on. The
  // second cell has only \clshdrawnil, which leaves it without properties.
  EXPECT_EQ(r0->GetCells(1)->Props(), nullptr);
  EXPECT_EQ(r0->GetCells(1)->Width(), 100.0);
  // Each \trowd measures its edges from zero again, so 500 / 20 = 25.0 does not depend on the row
  // above.
  EXPECT_EQ(t->GetItems(1)->GetCells(0)->Width(), 25.0);
  EXPECT_EQ(t->PlainText(), u"xyz");
  EXPECT_EQ(styled->Paras()->GetPara(1)->PlainText(), u"after");
}

TEST(RTDocReadRTF, NestedTable) {
  // In a nested row the cell texts come first and the \cellx widths only afterwards, inside
  // \nesttableprops, so the reader has to hold the cells until \nestrow. \itap gives the table
  // level of the text: 2 for x and y, 1 again for b, which lands in the second outer cell behind
  // the nested table.
  auto doc = ReadRtf(
      "{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell\\pard\\intbl\\itap2 x\\nestcell y\\nestcell"
      "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx3000\\nestrow}{\\nonesttables\\par}"
      "\\itap1 b\\cell\\row\\pard after}");
  ASSERT_EQ(doc->Paras()->Count(), 2);
  TRTDocTableRow* row = doc->Paras()->GetTable(0)->GetItems(0);
  ASSERT_EQ(row->Count(), 2);
  EXPECT_EQ(row->GetCells(0)->PlainText(), u"a");
  TRTDocLogParas* inner = row->GetCells(1)->Paras();
  ASSERT_EQ(inner->Count(), 2);
  TRTDocTableRow* nested = inner->GetTable(0)->GetItems(0);
  ASSERT_EQ(nested->Count(), 2);
  EXPECT_EQ(nested->GetCells(0)->PlainText(), u"x");
  EXPECT_EQ(nested->GetCells(1)->PlainText(), u"y");
  // The width came after the text of its cell and still reaches it: (3000 - 1000) / 20 = 100.0.
  EXPECT_EQ(nested->GetCells(1)->Width(), 100.0);
  // The \par inside \nonesttables is meant for readers without nested tables. Had it been read, a
  // "\r" would stand in this text.
  EXPECT_EQ(inner->GetPara(1)->PlainText(), u"b");
  EXPECT_EQ(row->GetCells(1)->Width(), 100.0);
  EXPECT_EQ(doc->Paras()->GetPara(1)->PlainText(), u"after");
}

TEST(RTDocReadRTF, StyleSheetGeneratorAndCharacterStyles) {
  auto doc = ReadRtf(
      "{\\rtf1{\\stylesheet{\\s0\\sbasedon222 Normal;}{\\*\\cs10\\additive\\b Strong Emphasis;}{\\*\\ts11 Table;}}"
      "{\\*\\generator Writer 7.0;}{\\cs10 x}y}");
  // The sheet spells the name "Normal"; the lookup finds it in lower case too.
  EXPECT_NE(doc->Styles()->FindByName(u"normal", astPara), nullptr);
  TRTDocStyle* strong = doc->Styles()->FindByName(u"Strong Emphasis", astCharRun);
  ASSERT_NE(strong, nullptr);
  // The paragraph style and the character style make two; the table style \ts11 is not added.
  EXPECT_EQ(doc->Styles()->Count(), 2);
  TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
  ASSERT_EQ(runs->Count(), 2);
  // The run points at the style object from the sheet, and the link ends with the group that holds
  // \cs10.
  EXPECT_EQ(runs->GetItems(0)->CHPX()->Style(), strong);
  EXPECT_EQ(runs->GetItems(1)->CHPX(), nullptr);
  EXPECT_EQ(doc->PlainText(), u"xy");

  // Generator() belongs to the reader, which ReadRtf does not hand out, so this part drives a
  // reader directly. The closing ";" is not part of the name.
  TRTDocLogDocEditor other;
  TRTDocReadRTF reader(&other);
  const std::string rtf = "{\\rtf1{\\*\\generator Writer 7.0;}x}";
  TPointerMemoryStream stream(rtf.data(), static_cast<int64_t>(rtf.size()));
  reader.LoadFromStream(stream);
  EXPECT_EQ(reader.Generator(), u"Writer 7.0");
}

TEST(RTDocReadRTF, ErrorsKeepWhatWasRead) {
  struct TCase {
    std::string Rtf;
    int Code;
    const char16_t* Text;
  } cases[] = {
      {"{\\rtf1 abc}}", 1, u"abc"},
      {"{\\rtf1 abc", 3, u"abc"},
      {"{\\rtf1 {\\b abc}", 3, u"abc"},
      {"{\\rtf1 a\\'zz}", 4, u"a"},
      {"{\\rtf1 a\\'e}", 4, u"a"},
      {"{\\rtf1 a\\", 7, u"a"},
      {"{\\rtf1 a\\fs-", 7, u"a"},
      {"{\\rtf1 a\\fs99999999999 b}", 8, u"a"},
      {"{\\rtf1 a\\fs2147483648 b}", 8, u"a"},
      {"{\\rtf1 a\\bin2147483648 b}", 8, u"a"},
      {"{\\rtf1 a\\bin2147483647 bcd", 3, u"abcd"},  // the data ends with the stream
      {"{\\rtf1 a\\intbl\\itap65 b}", 2, u"a"},
      {"{\\rtf1 \\u", 3, u""},
      {"{\\rtf1 \\u123", 3, u"{"},
      {"{\\rtf1 \\uc5\\u233 ab", 3, u"\u00e9"},
  };
  for (const TCase& c : cases) {
    std::string error;
    auto doc = ReadRtf(c.Rtf, &error);
    EXPECT_EQ(error, "Error while reading RTF document (" + std::to_string(c.Code) + ")") << c.Rtf;
    // Everything before the faulty spot must be in the document, including text still pending when
    // the error struck.
    EXPECT_EQ(doc->PlainText(), c.Text) << c.Rtf;
  }
  // The extreme parameters that fit are read.
  EXPECT_EQ(PlainText("{\\rtf1\\fs-2147483648\\fs2147483647 x}"), "x");
}

TEST(RTDocReadRTF, DeepNestingIsBoundedAndNeedsNoRecursion) {
  const int depth = 100000;
  std::string rtf = "{\\rtf1\\b ";
  // None of the inner groups changes a property, so bold has to pass down through all the levels
  // to x.
  rtf += std::string(depth, '{') + "x" + std::string(depth, '}') + "y}";
  auto doc = ReadRtf(rtf);
  EXPECT_EQ(doc->PlainText(), u"xy");
  TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
  EXPECT_TRUE(runs->GetItems(0)->CHPX()->Bold());

  const int tooDeep = TRTDocReadRTF::kMaxGroupDepth + 1;
  std::string error;
  // The extra leading "{" takes the depth past the limit as well, so the error is the nesting one
  // and not the end of the stream.
  ReadRtf("{" + std::string(tooDeep, '{'), &error);
  EXPECT_EQ(error, "Error while reading RTF document (2)");
  // Open groups at the end of the stream are freed without recursion.
  ReadRtf(std::string(TRTDocReadRTF::kMaxGroupDepth - 2, '{') + "{\\fonttbl{\\f1", &error);
  EXPECT_EQ(error, "Error while reading RTF document (3)");
}

TEST(RTDocReadRTF, HugeFontTable) {
  const int fonts = 1000000;
  std::string rtf = "{\\rtf1{\\fonttbl";
  // The longest entry, "{\f999999 F999999;}", has 19 characters, so 20 for each font plus 64 for
  // the rest is enough to avoid growing the string.
  rtf.reserve(static_cast<size_t>(fonts) * 20 + 64);
  for (int i = 0; i < fonts; ++i) rtf += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
  // Picks the last id, an early one and one just past the end. With a million entries, a search
  // through the whole list for each new font would take far too long.
  rtf += "}\\f999999 x\\f5 y\\f1000000 z}";
  auto doc = ReadRtf(rtf);
  TRTDocCharRuns* runs = BodyPara(*doc, 0)->Runs();
  ASSERT_EQ(runs->Count(), 3);
  EXPECT_EQ(runs->GetItems(0)->CHPX()->FontName(), u"F999999");
  EXPECT_EQ(runs->GetItems(1)->CHPX()->FontName(), u"F5");
  EXPECT_EQ(runs->GetItems(2)->CHPX()->FontName(), u"Arial");  // unknown id

  // The first entry of an id wins; repeats cost nothing.
  std::string repeated = "{\\rtf1{\\fonttbl{\\f1 First;}";
  for (int i = 0; i < fonts; ++i) repeated += "{\\f1 Again;}";
  repeated += "}\\f1 x}";
  auto again = ReadRtf(repeated);
  EXPECT_EQ(BodyPara(*again, 0)->Runs()->GetItems(0)->CHPX()->FontName(), u"First");
}

// A stream that makes an RTF document holding a picture of ASize hex
// digits as it is read, so the test holds none of it in memory.
class TRtfPictureStream : public TStream {
public:
  explicit TRtfPictureStream(int64_t AHexDigits) : FHexDigits(AHexDigits) {}
  // Works out each byte from its position: the head, then the digits, then the tail. The loop
  // stops at Size(), so a read at the end returns 0 and one across it returns fewer bytes than
  // asked for.
  int64_t Read(void* ABuffer, int64_t ACount) override {
    auto* out = static_cast<uint8_t*>(ABuffer);
    int64_t n = 0;
    while (n < ACount && FPos < Size()) {
      if (FPos < static_cast<int64_t>(kHead.size())) {
        out[n] = static_cast<uint8_t>(kHead[static_cast<size_t>(FPos)]);
      } else if (FPos < static_cast<int64_t>(kHead.size()) + FHexDigits) {
        const int64_t i = FPos - static_cast<int64_t>(kHead.size());
        // Puts a line break after every 128 digits, as picture data often has. The breaks count
        // towards FHexDigits, so the real number of digits is slightly lower.
        out[n] = (i % 129 == 128) ? '\n' : static_cast<uint8_t>("0123456789abcdef"[i % 16]);
      } else {
        out[n] = static_cast<uint8_t>(kTail[static_cast<size_t>(FPos - static_cast<int64_t>(kHead.size()) - FHexDigits)]);
      }
      ++n;
      ++FPos;
    }
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t AOffset, TSeekOrigin) override { return FPos = AOffset; }
  int64_t Size() const override { return static_cast<int64_t>(kHead.size() + kTail.size()) + FHexDigits; }
  void SetSize(int64_t) override {}
  int64_t Position() const override { return FPos; }

private:
  // The space at the end closes \pich100; without it the first digits would be read as part of its
  // number. The head leaves three groups open, and kTail closes the two picture groups before "b"
  // and the document after it.
  inline static const std::string kHead = "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip\\picw100\\pich100 ";
  inline static const std::string kTail = "}}b}";
  int64_t FHexDigits;
  int64_t FPos = 0;
};

TEST(RTDocReadRTF, HundredMegabytePictureIsCountedNotKept) {
  TRtfPictureStream stream(100LL * 1024 * 1024);
  TRTDocLogDocEditor doc;
  TRTDocReadRTF reader(&doc);
  reader.LoadFromStream(stream);
  // Text on both sides of the picture shows that the reader found the end of the skipped groups
  // again.
  EXPECT_EQ(doc.PlainText(), u"ab");
}

TEST(RTDocReadRTF, LoadFromFileAndReuse) {
  const auto dir = test::MakeTempDir("rtf_reader_file");
  const auto path = dir / "doc.rtf";
  test::WriteFileBytes(path, "{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0 hello}");
  TRTDocLogDocEditor doc;
  TRTDocReadRTF reader(&doc);
  reader.LoadFromFile(path.u16string());
  // A load through a file must give the same result as one through a stream.
  EXPECT_EQ(doc.PlainText(), u"hello");
  // A second load replaces the paragraphs; the font table stays.
  const std::string second = "{\\rtf1\\f0 again}";
  TPointerMemoryStream stream(second.data(), static_cast<int64_t>(second.size()));
  reader.LoadFromStream(stream);
  EXPECT_EQ(doc.PlainText(), u"again");
  // The second document has no font table, so \f0 can only come from the first load. With the
  // table cleared, the id would be unknown and fall back to Arial.
  EXPECT_EQ(doc.Paras()->GetPara(0)->Runs()->GetItems(0)->CHPX()->FontName(), u"Courier New");
}

}  // namespace
}  // namespace xls
