// The document RTF writer: the exact bytes of small documents, the escaping
// of text and names, hyperlink fields and table borders; and the RTF of a
// document with formatted runs, accented and CJK text, a table and a
// hyperlink opened by LibreOffice Writer, whose HTML and text output must
// show the same text with the same formatting of every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "tests/support/TestSupport.h"
#include "workbook/api/richtext/RTDocDocument.h"
#include "workbook/api/richtext/RTDocWriteRTF.h"

namespace xls {
namespace {

// Each call uses a writer of its own, so one document can be written twice in a test and a change
// between the two calls shows up in the second result.
std::string RTDocWriteRTFBytes(TRTDocLogDocEditor& ADoc) {
  TMemoryStream stream;
  TRTDocWriteRTF writer(&ADoc);
  writer.SaveToStream(stream);
  // Saving leaves the position at the end of the stream; without going back to the start, there
  // would be nothing left to read.
  stream.SetPosition(0);
  return stream.ReadRest();
}

// Ends inside the open font table, so every expected text built on it has to go on with the font
// entries and the brace that closes the table. The group opened by \rtf1 is closed by the last
// brace of the document.
const std::string kRTDocWriteRTFHeader =
    "{\\rtf1\\fbidis\\ansi\\ansicpg0\\uc1\\deff0\\fet2\r\n"
    "{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}{\\fonttbl\r\n";
// Stands after the font, colour and style tables and before the first paragraph. The tests that
// compare whole outputs include it, so a change of this text in the writer must be made here too.
const std::string kRTDocWriteRTFGenerators =
    "{\\*\\generator XLSSpreadsheet_6.01.10}{\\generator XLSSpreadsheet_6.01.10;}";

// The run returned has no properties of its own; calling AddCHPX on it gives it a set. The two
// kinds are written differently: "\plain\f0\fs20" without a set, but colour, underline colour,
// size and then font with one.
TRTDocCharRun* RTDocWriteRTFRun(TRTDocLogPara* APara, const std::u16string& AText) {
  return APara->Runs()->Add(AText);
}

// Compares the whole output, so the order of the tables and of the keywords counts as well. Sizes
// are written in half points (10 gives \fs20, 11 gives \fs22). Fonts are numbered from 0 but
// colours from 1, because the empty first entry of the colour table stands for the automatic
// colour.
TEST(RTDocWriteRTFTest, TwoFormattedRunsByteForByte) {
  TRTDocLogDocEditor doc;
  TRTDocLogPara* p = doc.Paras()->AppendPara();
  TRTDocCHP* hello = RTDocWriteRTFRun(p, u"Hello ")->AddCHPX();
  hello->SetFontName(u"Arial");
  hello->SetSize(10);
  hello->SetBold(true);
  // Colours are given as RRGGBB: this one becomes \red255\green0\blue0 and, as the first colour
  // met, \cf1.
  hello->SetColor(0xFF0000);
  TRTDocCHP* world = RTDocWriteRTFRun(p, u"World")->AddCHPX();
  world->SetFontName(u"Calibri");
  world->SetSize(11);
  world->SetItalic(true);
  world->SetColor(0x0000FF);
  EXPECT_EQ(RTDocWriteRTFBytes(doc),
            kRTDocWriteRTFHeader +
                "{\\f0\\fnil\\fcharset0 Arial;}\r\n"
                "{\\f1\\fnil\\fcharset0 Calibri;}\r\n"
                "}\r\n"
                "{\\colortbl;\\red255\\green0\\blue0;\r\n"
                "\\red0\\green0\\blue255;\r\n"
                "}\r\n" +
                kRTDocWriteRTFGenerators +
                "\\pard\r\n"
                "\\ql\\cbpat0\\plain\\b\\cf1\\ulc0\\fs20\\f0 Hello \\plain\\i\\cf2\\ulc0\\fs22\\f1 World\\par}");
}

// A document without paragraphs still lists the master font, but has no colour table, and its
// closing brace comes right after the generator groups.
TEST(RTDocWriteRTFTest, EmptyDocumentAndMasterFont) {
  TRTDocLogDocEditor doc;
  const std::string empty = kRTDocWriteRTFHeader + "{\\f0\\fnil\\fcharset0 Arial;}\r\n}\r\n" +
                            kRTDocWriteRTFGenerators + "}";
  EXPECT_EQ(RTDocWriteRTFBytes(doc), empty);

  // A run without properties in a paragraph without style: master font and
  // size only.
  doc.MasterCHP()->SetFontName(u"Courier New");
  // 9 points become \fs18. The master font takes entry \f0, so Courier New replaces Arial there
  // instead of being added after it.
  doc.MasterCHP()->SetSize(9);
  RTDocWriteRTFRun(doc.Paras()->AppendPara(), u"plain");
  const std::string bytes = RTDocWriteRTFBytes(doc);
  EXPECT_NE(bytes.find("{\\f0\\fnil\\fcharset0 Courier New;}\r\n}\r\n{\\*\\generator"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs18 plain\\par}"), std::string::npos) << bytes;
}

// One small document with the fragments its output must and must not hold. Build is a plain
// function pointer, so the lambdas in the table cannot capture anything and get all they need from
// the document passed in.
struct TRTDocWriteRTFCase {
  const char* What;
  void (*Build)(TRTDocLogDocEditor&);
  std::vector<std::string> Expected;  // in this order in the output
  // Looked for in the whole output, not just after the expected fragments.
  std::vector<std::string> Absent;
};

const TRTDocWriteRTFCase kRTDocWriteRTFCases[] = {
    {"a black run without underline",
     [](TRTDocLogDocEditor& d) {
       TRTDocCHP* c = RTDocWriteRTFRun(d.Paras()->AppendPara(), u"x")->AddCHPX();
       c->SetColor(0);
       c->SetFontName(u"Arial");
     },
     // The size is not set: the resolved font starts from 12 points.
     {"\\plain\\cf0\\ulc0\\fs24\\f0 x"},
     {"\\colortbl", "\\ul\\", "\\ulnone"}},
    {"no font named anywhere resolves to a font not listed",
     [](TRTDocLogDocEditor& d) { RTDocWriteRTFRun(d.Paras()->AppendPara(), u"x")->AddCHPX()->SetBold(true); },
     {"\\plain\\b\\cf0\\ulc0\\fs24\\f-1 x"},
     {}},
    {"escaping of specials and characters beyond 7 bits",
     [](TRTDocLogDocEditor& d) { RTDocWriteRTFRun(d.Paras()->AppendPara(), u"a\\b{c}d\u00E9\u20AC")->AddCHPX(); },
     {" a\\\\b\\{c\\}d\\u233 \\'00\\u8364 \\'00\\par"},
     {}},
    {"characters above 32767 are written unsigned",
     [](TRTDocLogDocEditor& d) { RTDocWriteRTFRun(d.Paras()->AppendPara(), u"\uFF21")->AddCHPX(); },
     {" \\u65313 \\'00"},
     {"\\u-"}},
    {"tabs and line ends inside run text",
     [](TRTDocLogDocEditor& d) { RTDocWriteRTFRun(d.Paras()->AppendPara(), u"a\tb\r\nc\nd")->AddCHPX(); },
     {" a\\tab b\\line c\\line d\\par"},
     {}},
    {"adjacent hyperlink runs share the first one's field",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       RTDocWriteRTFRun(p, u"see ");
       // The first link opens the field and the second joins it, so only the first address is
       // written. The plain run " end" closes the field, which is why the third link gets one of
       // its own. The two spaces before "end" in the expected text are the one that ends \fs20 and
       // the one in the run.
       p->Runs()->AddHyperlink(nullptr, d.Hyperlinks()->Add(u"http://a.example/"))->SetText(u"one");
       p->Runs()->AddHyperlink(nullptr, d.Hyperlinks()->Add(u"http://b.example/"))->SetText(u"two");
       RTDocWriteRTFRun(p, u" end");
       p->Runs()->AddHyperlink(nullptr, d.Hyperlinks()->Add(u"http://c.example/"))->SetText(u"three");
     },
     {"\\plain\\f0\\fs20 see {\\field{\\*\\fldinst HYPERLINK http://a.example/}{\\fldrslt "
      "\\plain\\f0\\fs20 one\\plain\\f0\\fs20 two}}\\plain\\f0\\fs20  end",
      "{\\field{\\*\\fldinst HYPERLINK http://c.example/}{\\fldrslt \\plain\\f0\\fs20 three}}\\par}"},
     {"http://b.example/"}},
    {"tab and break runs",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       // Tab and break runs are written without \plain, just font, size and their keyword.
       p->Runs()->AddTab();
       p->Runs()->AddBreak(acrbtLineBreak);
       p->Runs()->AddBreak(acrbtPageBreak);
       p->Runs()->AddBreak(acrbtColumn);
       // A separator has no keyword: it leaves only the last \f0\fs20 before \par.
       p->Runs()->AddBreak(acrbtSeparator);
     },
     {"\\cbpat0\\f0\\fs20\\tab\\f0\\fs20\\line\\f0\\fs20\\page\\f0\\fs20\\column\\f0\\fs20\\par}"},
     {}},
    {"sub- and superscript sizes are rounded to whole points",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       TRTDocCHP* c = RTDocWriteRTFRun(p, u"up")->AddCHPX();
       c->SetSubSuperscript(axcssSuperscript);
       // The reduced size is rounded before it is doubled to half points, so 6.5 gives \fs12 and
       // not \fs13, and 7.15 gives \fs14.
       c->SetSize(10);
       c->SetFontName(u"Arial");
       c->SetUnderline(axcuDouble);
       c->SetUnderlineColor(0x00FF00);
       c->SetStrikeTrough(true);
       TRTDocCHP* s = RTDocWriteRTFRun(p, u"down")->AddCHPX();
       s->SetSubSuperscript(axcssSubscript);
       s->SetSize(11);
       s->SetFontName(u"Arial");
     },
     // 10 x 0.65 = 6.5 rounds to 6; 11 x 0.65 = 7.15 to 7.
     {"\\plain\\strike\\cf0\\uldb\\ulc1\\super\\fs12\\f0 up", "\\plain\\cf0\\ulc0\\sub\\fs14\\f0 down"},
     {}},
    {"paragraph properties",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       TRTDocPAP* pap = p->AddPAPX();
       pap->SetAlignment(axptaJustify);
       pap->SetColor(0xFFFF00);
       // Distances are written in twentieths of a point: 10 gives \li200, 5.5 gives \ri110, and
       // the spaces of 2 and 4 give \sb40 and \sa80. The hanging indent turns negative (3 gives
       // \fi-60). Line spacing is a factor of 240 per line, so 1.5 gives \sl360 with \slmult1.
       pap->SetIndentLeft(10);
       pap->SetIndentRight(5.5);
       pap->SetIndentHanging(3);
       pap->SetLineSpacing(1.5);
       pap->SetSpaceBefore(2);
       pap->SetSpaceAfter(4);
       // The third value is the space to the text and the fourth the line width: 1 gives \brsp20
       // and 0.75 gives \brdrw15. The border's blue is listed after the paragraph's yellow, hence
       // \brdrcf2 beside \cbpat1.
       pap->AddBorderTop()->SetVals(0x0000FF, stbDouble, 1, 0.75);
       // A border of style none is still written, with zero width and no style keyword. Left comes
       // before top in the output although it is added later.
       pap->AddBorderLeft()->SetVals(0, stbNone, 0, 0);
       RTDocWriteRTFRun(p, u"x");
     },
     {"{\\colortbl;\\red255\\green255\\blue0;\r\n\\red0\\green0\\blue255;\r\n}",
      "\\pard\r\n\\qj\\cbpat1\\li200\\ri110\\fi-60\\sl360\\slmult1\\sb40\\sa80"
      "\\brdrl\\brdrw0\\brsp0\\brdrcf0\\brdrt\\brdrdb\\brdrw15\\brsp20\\brdrcf2\\plain\\f0\\fs20 x\\par}"},
     {}},
    {"a paragraph with own properties but no colour lists white",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       // Adding the empty set is what matters here: the paragraph of the first case has none, and
       // its output has no colour table.
       p->AddPAPX();
       RTDocWriteRTFRun(p, u"x");
     },
     // The collection asks the getter (white by default); the resolved
     // paragraph holds only what the set holds (no colour, no spacing).
     {"{\\colortbl;\\red255\\green255\\blue255;\r\n}", "\\pard\r\n\\ql\\cbpat0\\plain"},
     {}},
};

TEST(RTDocWriteRTFTest, EdgeCases) {
  // Each case gets a fresh document, so font and colour numbers start over and the expected
  // indexes hold for any order of the table.
  for (const auto& c : kRTDocWriteRTFCases) {
    TRTDocLogDocEditor doc;
    c.Build(doc);
    const std::string bytes = RTDocWriteRTFBytes(doc);
    size_t from = 0;
    for (const std::string& e : c.Expected) {
      size_t at = bytes.find(e, from);
      EXPECT_NE(at, std::string::npos) << c.What << ": " << e << "\nin\n" << bytes;
      // The search goes on behind the fragment just found, which checks the order. After a miss
      // the position stays where it was, so the remaining fragments are still checked and
      // reported.
      if (at != std::string::npos) from = at + e.size();
    }
    for (const std::string& a : c.Absent)
      EXPECT_EQ(bytes.find(a), std::string::npos) << c.What << ": " << a << "\nin\n" << bytes;
  }
}

TEST(RTDocWriteRTFTest, FontAndStyleNamesKeepEveryCharacter) {
  TRTDocLogDocEditor doc;
  TRTDocLogPara* p = doc.Paras()->AppendPara();
  RTDocWriteRTFRun(p, u"a")->AddCHPX()->SetFontName(u"Caf\u00E9 Sans");
  RTDocWriteRTFRun(p, u"b")->AddCHPX()->SetFontName(u"\u5B8B\u4F53");
  RTDocWriteRTFRun(p, u"c")->AddCHPX()->SetFontName(u"Odd{Name}");
  // The style names no font and no size, so its entry shows \f-1 and the 12 points (\fs24) that
  // resolving starts from. Its green is the only colour of the document and becomes \cf1.
  TRTDocCharStyle* style = doc.Styles()->AddChar(u"Z\u00FCge \u0141");
  style->CHPX()->SetBold(true);
  style->CHPX()->SetColor(0x00FF00);
  doc.Styles()->AddPara(u"Body");  // paragraph styles are not written
  TRTDocCHP* styled = RTDocWriteRTFRun(p, u"d")->AddCHPX();
  // The run refers to the style by \cs0 and does not repeat the style's bold and colour: it is
  // written with \cf0 and without \b.
  styled->SetStyle(style);
  const std::string bytes = RTDocWriteRTFBytes(doc);
  EXPECT_NE(bytes.find("{\\f1\\fnil\\fcharset0 Caf\xE9 Sans;}"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("{\\f2\\fnil\\fcharset0 \\u23435 \\'00\\u20307 \\'00;}"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("{\\f3\\fnil\\fcharset0 Odd\\{Name\\};}"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("{\\stylesheet\r\n{\\*\\cs0 \\b\\cf1\\ulc0\\fs24\\f-1 Z\xFCge \\u321 \\'00;}\r\n}"
                       "{\\*\\generator"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("\\plain\\cf0\\ulc0\\fs24\\cs0\\f-1 d\\par"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("Body"), std::string::npos);
}

// Spells out two whole rows, because the border keywords of a cell depend on its place in the
// table: outer edges come from the table's frame, edges between rows from the inside lines.
TEST(RTDocWriteRTFTest, TableRowsAndCellBorders) {
  TRTDocLogDocEditor doc;
  TRTDocTable* table = doc.Paras()->AddTable();
  table->TAPX()->SetDefaultBorders();
  const char16_t* texts[2][2] = {{u"A1", u"B1"}, {u"A2", u"B2"}};
  for (auto& rowTexts : texts) {
    TRTDocTableRow* row = table->Add();
    for (const char16_t* t : rowTexts) {
      TRTDocTableCell* cell = row->Add();
      // 50.4 points are 1008 twentieths for \clwWidth. \cellx is the right edge counted from the
      // start of the row, in whole points: 50.4 becomes 50 (1000) and 100.8 becomes 101 (2020).
      cell->SetWidth(50.4);
      cell->Paras()->AppendPara()->Runs()->Add(t);
    }
  }
  // 18 points give \trrh360. The first row has no height set and so no \trrh at all.
  table->GetItems(1)->SetAHeight(18);
  // With two paragraphs in the cell, the first ends in \par and only the last one in \cell.
  table->GetItems(1)->GetCells(1)->Paras()->AppendPara()->Runs()->Add(u"more");
  // The cell's own setting goes before the table's inside line: B1 ends its borders with a bare
  // \clbrdrb, where A1 has \clbrdrb\brdrs.
  table->GetItems(0)->GetCells(1)->AddProps()->AddBorderInsideH()->SetVals(0, stbNone, 0, 0);
  // The root of a merged area is written as \clvmgf and a cell that continues it as \clvmrg, each
  // just before the cell's width.
  table->GetItems(1)->GetCells(0)->SetFlags({atcfMergedRoot});
  table->GetItems(1)->GetCells(1)->SetFlags({atcfMergedLast});
  // What follows the side keyword of an outer border; inside lines carry \brdrs alone.
  const std::string outer = "\\brdrs\\brdrs\\brdrw10\\brsp0\\brdrcf0";
  const std::string bytes = RTDocWriteRTFBytes(doc);
  const std::string expected =
      // First row: sides and top, then sides and the inside horizontal line.
      "{\\pard\\intbl\\trowd\\trftsWidth3"
      "\\clbrdrl" + outer + "\\clbrdrr\\brdrs\\clbrdrt" + outer +
      "\\clbrdrl" + outer + "\\clbrdrr\\brdrs\\clbrdrb\\brdrs"
      "\\clftsWidth3\\clwWidth1008\\cellx1000"
      "\\clbrdrr" + outer + "\\clbrdrt" + outer +
      "\\clbrdrr" + outer + "\\clbrdrb"
      "\\clftsWidth3\\clwWidth1008\\cellx2020"
      "\\intbl\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs20 A1\\cell"
      "\\intbl\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs20 B1\\cell\\row\r\n}"
      // Last row: sides and bottom.
      "{\\pard\\intbl\\trowd\\trftsWidth3\\trrh360"
      "\\clbrdrl" + outer + "\\clbrdrr\\brdrs\\clbrdrb" + outer +
      "\\clvmgf\\clftsWidth3\\clwWidth1008\\cellx1000"
      "\\clbrdrr" + outer + "\\clbrdrb" + outer +
      "\\clvmrg\\clftsWidth3\\clwWidth1008\\cellx2020"
      "\\intbl\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs20 A2\\cell"
      "\\intbl\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs20 B2\\par"
      "\\intbl\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs20 more\\cell\\row\r\n}}";
  // Compares from the first row to the end of the document. The header also holds \pard, but not
  // directly after an opening brace, so the search cannot stop there.
  EXPECT_EQ(bytes.substr(bytes.find("{\\pard")), expected);
}

TEST(RTDocWriteRTFTest, SaveToFileReplacesTheFile) {
  const std::filesystem::path dir = test::MakeTempDir("rtdoc_write_file");
  const std::filesystem::path file = dir / "out.rtf";
  // The old content is far longer than an empty document, so a file that was overwritten without
  // being cut would keep a tail of x and fail the comparison.
  test::WriteFileBytes(file, std::string(5000, 'x'));
  TRTDocLogDocEditor doc;
  TRTDocWriteRTF(&doc).SaveToFile(U16(file.string()));
  EXPECT_EQ(test::ReadFileBytes(file), RTDocWriteRTFBytes(doc));
  // A missing folder is not created; saving into it throws.
  EXPECT_THROW(TRTDocWriteRTF(&doc).SaveToFile(U16((dir / "missing" / "x.rtf").string())), EXLSException);
}

}  // namespace
}  // namespace xls
