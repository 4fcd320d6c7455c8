// The document RTF writer: the exact bytes of small documents, the escaping
// of text and names, hyperlink fields and table borders; and the RTF of a
// document with formatted runs, accented and CJK text, a table and a
// hyperlink opened by LibreOffice Writer, whose HTML and text output must
// show the same text with the same formatting of every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "tests/support/KnownDifferences.h"
#include "tests/support/TestSupport.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocWriteRTF.h"

namespace xls {
namespace {

// The position goes back to the start before ReadRest, which returns what lies from the current
// position on.
std::string RTDocWriteRTFBytes(TRTDocLogDocEditor& ADoc) {
  TMemoryStream stream;
  TRTDocWriteRTF writer(&ADoc);
  writer.SaveToStream(stream);
  stream.SetPosition(0);
  return stream.ReadRest();
}

// Ends inside the open font table group, so an expectation built on it must go on with the font
// entries and close the group with "}".
const std::string kRTDocWriteRTFHeader =
    "{\\rtf1\\fbidis\\ansi\\ansicpg0\\uc1\\deff0\\fet2\r\n"
    "{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}{\\fonttbl\r\n";
// The generator is written twice, as an ignorable \* group and as a plain one. Both follow the
// font table and, where present, the colour table and stylesheet.
const std::string kRTDocWriteRTFGenerators =
    "{\\*\\generator XLSSpreadsheet_6.01.10}{\\generator XLSSpreadsheet_6.01.10;}";

// The run has no property set until the caller uses AddCHPX(), and that choice shows in the
// output. Without a set it is written with font and size only, as \plain\f0\fs20; with one, text
// colour and underline colour are written too.
TRTDocCharRun* RTDocWriteRTFRun(TRTDocLogPara* APara, const std::u16string& AText) {
  return APara->Runs()->Add(AText);
}

TEST(RTDocWriteRTFTest, TwoFormattedRunsByteForByte) {
  TRTDocLogDocEditor doc;
  TRTDocLogPara* p = doc.Paras()->AppendPara();
  TRTDocCHP* hello = RTDocWriteRTFRun(p, u"Hello ")->AddCHPX();
  hello->SetFontName(u"Arial");
  hello->SetSize(10);
  hello->SetBold(true);
  // Colours are 0xRRGGBB, so this is \red255\green0\blue0. It becomes \cf1, as the first semicolon
  // of \colortbl makes an empty entry 0; the blue below is \cf2. Fonts count from 0, so Arial is
  // \f0 and Calibri \f1.
  hello->SetColor(0xFF0000);
  TRTDocCHP* world = RTDocWriteRTFRun(p, u"World")->AddCHPX();
  world->SetFontName(u"Calibri");
  world->SetSize(11);
  world->SetItalic(true);
  world->SetColor(0x0000FF);
  // Sizes are in half points: 10 gives \fs20 and 11 gives \fs22. The last brace closes the group
  // that the header opened.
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

// The font table starts with the master font even if there is no text: Arial while none is set,
// Courier New once the test names it.
TEST(RTDocWriteRTFTest, EmptyDocumentAndMasterFont) {
  TRTDocLogDocEditor doc;
  const std::string empty = kRTDocWriteRTFHeader + "{\\f0\\fnil\\fcharset0 Arial;}\r\n}\r\n" +
                            kRTDocWriteRTFGenerators + "}";
  EXPECT_EQ(RTDocWriteRTFBytes(doc), empty);

  // A run without properties in a paragraph without style: master font and
  // size only.
  doc.MasterCHP()->SetFontName(u"Courier New");
  // 9 points become \fs18.
  doc.MasterCHP()->SetSize(9);
  RTDocWriteRTFRun(doc.Paras()->AppendPara(), u"plain");
  const std::string bytes = RTDocWriteRTFBytes(doc);
  EXPECT_NE(bytes.find("{\\f0\\fnil\\fcharset0 Courier New;}\r\n}\r\n{\\*\\generator"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\\pard\r\n\\ql\\cbpat0\\plain\\f0\\fs18 plain\\par}"), std::string::npos) << bytes;
}

// One document and what its RTF must and must not contain. The expected strings are fragments, so
// a case need not repeat the header and the font table.
struct TRTDocWriteRTFCase {
  // Names the case in failure messages, as all cases run within one test.
  const char* What;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*Build)(TRTDocLogDocEditor&);
  std::vector<std::string> Expected;  // in this order in the output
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
       // The plain run " end" closes the shared field, so the third link opens one of its own. The
       // links get no property set (nullptr) and are therefore written with the master font and
       // size.
       TRTDocLogPara* p = d.Paras()->AppendPara();
       RTDocWriteRTFRun(p, u"see ");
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
       // Each of these runs repeats font and size without \plain. The separator break has no
       // control word of its own, so only its \f0\fs20 remains before \par.
       TRTDocLogPara* p = d.Paras()->AppendPara();
       p->Runs()->AddTab();
       p->Runs()->AddBreak(acrbtLineBreak);
       p->Runs()->AddBreak(acrbtPageBreak);
       p->Runs()->AddBreak(acrbtColumn);
       p->Runs()->AddBreak(acrbtSeparator);
     },
     {"\\cbpat0\\f0\\fs20\\tab\\f0\\fs20\\line\\f0\\fs20\\page\\f0\\fs20\\column\\f0\\fs20\\par}"},
     {}},
    {"sizes in half points, sub- and superscript at the size they are set in",
     [](TRTDocLogDocEditor& d) {
       TRTDocLogPara* p = d.Paras()->AppendPara();
       TRTDocCHP* c = RTDocWriteRTFRun(p, u"up")->AddCHPX();
       c->SetSubSuperscript(axcssSuperscript);
       c->SetSize(10);
       c->SetFontName(u"Arial");
       c->SetUnderline(axcuDouble);
       c->SetUnderlineColor(0x00FF00);
       c->SetStrikeTrough(true);
       TRTDocCHP* s = RTDocWriteRTFRun(p, u"down")->AddCHPX();
       s->SetSubSuperscript(axcssSubscript);
       s->SetSize(11);
       s->SetFontName(u"Arial");
       RTDocWriteRTFRun(p, u"half")->AddCHPX()->SetSize(10.5);
     },
     // Readers shrink sub- and superscript themselves.
     {"\\plain\\strike\\cf0\\uldb\\ulc1\\super\\fs20\\f0 up", "\\plain\\cf0\\ulc0\\sub\\fs22\\f0 down",
      "\\plain\\cf0\\ulc0\\fs21\\f-1 half"},
     {}},
    {"paragraph properties",
     [](TRTDocLogDocEditor& d) {
       // Lengths are written in twips, 20 to the point: an indent of 10 gives \li200, 5.5 gives
       // \ri110, and the hanging indent of 3 turns negative as \fi-60. Line spacing is a multiple
       // of 240, so 1.5 gives \sl360 with \slmult1.
       TRTDocLogPara* p = d.Paras()->AppendPara();
       TRTDocPAP* pap = p->AddPAPX();
       pap->SetAlignment(axptaJustify);
       pap->SetColor(0xFFFF00);
       pap->SetIndentLeft(10);
       pap->SetIndentRight(5.5);
       pap->SetIndentHanging(3);
       pap->SetLineSpacing(1.5);
       pap->SetSpaceBefore(2);
       pap->SetSpaceAfter(4);
       // Spacing comes before width in SetVals: 1 gives \brsp20 and 0.75 gives \brdrw15. The
       // background is collected first as colour 1, so this blue is colour 2.
       pap->AddBorderTop()->SetVals(0x0000FF, stbDouble, 1, 0.75);
       // A border of style stbNone is still written, with zero width and spacing but no style
       // word. Left precedes top in the output whatever the order they were added in.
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
       p->AddPAPX();
       RTDocWriteRTFRun(p, u"x");
     },
     // The collection asks the getter (white by default); the resolved
     // paragraph holds only what the set holds (no colour, no spacing).
     {"{\\colortbl;\\red255\\green255\\blue255;\r\n}", "\\pard\r\n\\ql\\cbpat0\\plain"},
     {}},
};

// Each case starts from a new document, so no font, colour or hyperlink of one case can shift the
// numbers in the next.
TEST(RTDocWriteRTFTest, EdgeCases) {
  for (const auto& c : kRTDocWriteRTFCases) {
    TRTDocLogDocEditor doc;
    c.Build(doc);
    const std::string bytes = RTDocWriteRTFBytes(doc);
    size_t from = 0;
    for (const std::string& e : c.Expected) {
      size_t at = bytes.find(e, from);
      EXPECT_NE(at, std::string::npos) << c.What << ": " << e << "\nin\n" << bytes;
      // The next search starts behind this match, which enforces the order. After a miss the
      // position stays, so the remaining fragments are still looked for.
      if (at != std::string::npos) from = at + e.size();
    }
    for (const std::string& a : c.Absent)
      EXPECT_EQ(bytes.find(a), std::string::npos) << c.What << ": " << a << "\nin\n" << bytes;
  }
}

TEST(RTDocWriteRTFTest, FontAndStyleNamesKeepEveryCharacter) {
  TRTDocLogDocEditor doc;
  TRTDocLogPara* p = doc.Paras()->AppendPara();
  // The master font takes \f0, so the three fonts named by these runs are listed as \f1 to \f3 in
  // the order of the runs.
  RTDocWriteRTFRun(p, u"a")->AddCHPX()->SetFontName(u"Caf\u00E9 Sans");
  RTDocWriteRTFRun(p, u"b")->AddCHPX()->SetFontName(u"\u5B8B\u4F53");
  RTDocWriteRTFRun(p, u"c")->AddCHPX()->SetFontName(u"Odd{Name}");
  // The first character style is written as \cs0. Its green is the only colour collected, hence
  // \cf1 in its definition.
  TRTDocCharStyle* style = doc.Styles()->AddChar(u"Z\u00FCge \u0141");
  style->CHPX()->SetBold(true);
  style->CHPX()->SetColor(0x00FF00);
  doc.Styles()->AddPara(u"Body");  // paragraph styles are not written
  TRTDocCHP* styled = RTDocWriteRTFRun(p, u"d")->AddCHPX();
  // The run is expected to refer to the style by \cs0 only: the style's bold and green are not
  // copied into the run's own properties, which stay at \cf0 without \b.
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

// Each row is one group that holds the definitions of all its cells first and their contents after
// them, closed by \row. \cellx is a cell's right edge measured along the row, so it grows from
// 1000 to 2020 while the width stays the same.
TEST(RTDocWriteRTFTest, TableRowsAndCellBorders) {
  TRTDocLogDocEditor doc;
  TRTDocTable* table = doc.Paras()->AddTable();
  table->TAPX()->SetDefaultBorders();
  const char16_t* texts[2][2] = {{u"A1", u"B1"}, {u"A2", u"B2"}};
  for (auto& rowTexts : texts) {
    TRTDocTableRow* row = table->Add();
    for (const char16_t* t : rowTexts) {
      TRTDocTableCell* cell = row->Add();
      // 50.4 points are 1008 twips, the \clwWidth1008 of each cell.
      cell->SetWidth(50.4);
      cell->Paras()->AppendPara()->Runs()->Add(t);
    }
  }
  // 18 points give \trrh360. The first row has no height set and so has no \trrh.
  table->GetItems(1)->SetAHeight(18);
  // Within a cell \par ends the paragraphs before the last one, and \cell ends the last.
  table->GetItems(1)->GetCells(1)->Paras()->AppendPara()->Runs()->Add(u"more");
  // Overrides the table's inside line for B1 alone. Its \clbrdrb is therefore expected without a
  // style word, where A1 has \clbrdrb\brdrs.
  table->GetItems(0)->GetCells(1)->AddProps()->AddBorderInsideH()->SetVals(0, stbNone, 0, 0);
  // The root flag comes out as \clvmgf and the last flag as \clvmrg. Both cells keep their own
  // definition, width and text.
  table->GetItems(1)->GetCells(0)->SetFlags({atcfMergedRoot});
  table->GetItems(1)->GetCells(1)->SetFlags({atcfMergedLast});
  // The default line at the table's outer edges, 10 twips or half a point wide in colour 0. Edges
  // between cells get a bare \brdrs instead.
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
      "\\pard\r\n\\intbl\\ql\\cbpat0\\plain\\f0\\fs20 A1\\cell"
      "\\pard\r\n\\intbl\\ql\\cbpat0\\plain\\f0\\fs20 B1\\cell\\row\r\n}"
      // Last row: sides and bottom.
      "{\\pard\\intbl\\trowd\\trftsWidth3\\trrh360"
      "\\clbrdrl" + outer + "\\clbrdrr\\brdrs\\clbrdrb" + outer +
      "\\clvmgf\\clftsWidth3\\clwWidth1008\\cellx1000"
      "\\clbrdrr" + outer + "\\clbrdrb" + outer +
      "\\clvmrg\\clftsWidth3\\clwWidth1008\\cellx2020"
      "\\pard\r\n\\intbl\\ql\\cbpat0\\plain\\f0\\fs20 A2\\cell"
      "\\pard\r\n\\intbl\\ql\\cbpat0\\plain\\f0\\fs20 B2\\par"
      "\\pard\r\n\\intbl\\ql\\cbpat0\\plain\\f0\\fs20 more\\cell\\row\r\n}}";
  // Compares from the first row group to the end of the document. The header's \pard words do not
  // stand directly after a brace, so they are not found here.
  EXPECT_EQ(bytes.substr(bytes.find("{\\pard")), expected);
}

TEST(RTDocWriteRTFTest, SaveToFileReplacesTheFile) {
  const std::filesystem::path dir = test::MakeTempDir("rtdoc_write_file");
  const std::filesystem::path file = dir / "out.rtf";
  // The old content is far longer than the RTF of an empty document, so a file that was
  // overwritten but not cut short would keep a tail of x and fail the comparison.
  test::WriteFileBytes(file, std::string(5000, 'x'));
  TRTDocLogDocEditor doc;
  TRTDocWriteRTF(&doc).SaveToFile(U16(file.string()));
  EXPECT_EQ(test::ReadFileBytes(file), RTDocWriteRTFBytes(doc));
  // The directory does not exist, and saving must throw rather than create it or fail silently.
  EXPECT_THROW(TRTDocWriteRTF(&doc).SaveToFile(U16((dir / "missing" / "x.rtf").string())), EXLSException);
}

}  // namespace
}  // namespace xls

namespace xls {
namespace {

// ---- LibreOffice Writer as the independent reader ----

// One run of the test document as LibreOffice should show it.
struct TRTDocWriteRTFOracleRun {
  // The defaults below are those of plain black Arial at 10 points. Color is 0xRRGGBB, Size is in
  // points, and an empty Href means the run is not a link.
  std::u16string Text;
  bool Bold = false, Italic = false, Underline = false;
  uint32_t Color = 0;
  std::u16string Font = u"Arial";
  double Size = 10;
  std::string Href;
};

// The paragraphs (and table cells, in_table) of the test document.
struct TRTDocWriteRTFOracleBlock {
  // True for a cell's content. Consecutive cells belong to one table of two columns, filled row by
  // row.
  bool InTable;
  std::vector<TRTDocWriteRTFOracleRun> Runs;
};

// The single source for both sides of the LibreOffice test: the document is built from these
// blocks, and the converted text and HTML are compared with them by position. Changing their order
// or number changes both.
std::vector<TRTDocWriteRTFOracleBlock> RTDocWriteRTFOracleBlocks() {
  std::vector<TRTDocWriteRTFOracleBlock> blocks;
  // The emoji lies beyond 16 bits and takes two code units in a u16string, so it also covers the
  // escaping of a surrogate pair.
  blocks.push_back({false,
                    {
                        {u"Bold Arial ", true, false, false, 0, u"Arial", 10, ""},
                        {u"Italic Courier ", false, true, false, 0, u"Courier New", 14, ""},
                        {u"Underlined red ", false, false, true, 0xFF0000, u"Arial", 10, ""},
                        {u"Blue large ", false, false, false, 0x0000FF, u"Arial", 14, ""},
                        {u"Accented caf\u00E9 \u00E0 \u00E7 \u20AC \U0001F600 ", false, false, false, 0, u"Arial", 10, ""},
                        {u"Braces {x} and \\ back ", true, true, false, 0x008000, u"Courier New", 10, ""},
                        {u"CJK \u4E2D\u6587", false, false, false, 0, u"Arial", 10, ""},
                        // Font names beyond 7 bits: one in Windows-1252, one only as \u escapes.
                        {u" Named caf\u00E9 font ", false, false, false, 0, u"Caf\u00E9 Sans", 10, ""},
                        {u"Named CJK font", false, false, false, 0, u"\u5B8B\u4F53", 10, ""},
                    }});
  blocks.push_back({false,
                    {
                        {u"Visit ", false, false, false, 0, u"Arial", 12, ""},
                        {u"the example site", false, false, true, 0x0000FF, u"Arial", 12, "http://example.com/page"},
                    }});
  for (const char16_t* cell : {u"Cell A1", u"Cell B1", u"Cell A2", u"Cell B2"})
    blocks.push_back({true, {{cell, false, false, false, 0, u"Arial", 12, ""}}});
  blocks.push_back({false, {{u"After the table", false, false, false, 0x800080, u"Times New Roman", 9, ""}}});
  return blocks;
}

// Builds the document of those blocks: the runs of the first two blocks as
// paragraphs (the second one's last run a hyperlink), the four cells as a
// 2x2 table with default borders, the last block as a paragraph after it.
void RTDocWriteRTFOracleDocument(TRTDocLogDocEditor& ADoc, const std::vector<TRTDocWriteRTFOracleBlock>& ABlocks) {
  // Sets each of the six properties even when it is off or black, so the expected formatting does
  // not depend on what the master set holds.
  auto fill = [&](TRTDocCHP* chp, const TRTDocWriteRTFOracleRun& r) {
    chp->SetBold(r.Bold);
    chp->SetItalic(r.Italic);
    chp->SetUnderline(r.Underline ? axcuSingle : axcuNone);
    chp->SetColor(r.Color);
    chp->SetFontName(r.Font);
    chp->SetSize(r.Size);
  };
  auto addRuns = [&](TRTDocLogPara* para, const TRTDocWriteRTFOracleBlock& block) {
    for (const auto& r : block.Runs) {
      if (r.Href.empty()) {
        fill(para->Runs()->Add(r.Text)->AddCHPX(), r);
        continue;
      }
      // A hyperlink run takes its property set when it is added, so the set is filled first; after
      // the move chp is empty.
      auto chp = std::make_unique<TRTDocCHP>(ADoc.MasterCHP());
      fill(chp.get(), r);
      para->Runs()->AddHyperlink(std::move(chp), ADoc.Hyperlinks()->Add(U16(r.Href)))->SetText(r.Text);
    }
  };
  // Created at the first cell and kept for all later ones, so the block list can describe only one
  // table, even if a paragraph stood between two groups of cells.
  TRTDocTable* table = nullptr;
  int cellIndex = 0;
  for (const auto& block : ABlocks) {
    if (!block.InTable) {
      addRuns(ADoc.Paras()->AppendPara(), block);
      continue;
    }
    if (table == nullptr) {
      table = ADoc.Paras()->AddTable();
      table->TAPX()->SetDefaultBorders();
    }
    // Cells 0 and 2 start a new row, while 1 and 3 go into the row that is last at that moment.
    if (cellIndex++ % 2 == 0) table->Add();
    TRTDocTableCell* cell = table->Rows()->Last()->Add();
    cell->SetWidth(72);
    addRuns(cell->Paras()->AppendPara(), block);
  }
}

// Strips spaces at both ends only, not tabs or line ends. Text that is all spaces or empty has no
// first other character and gives an empty string, without reaching substr.
std::u16string RTDocWriteRTFTrim(const std::u16string& AText) {
  size_t b = AText.find_first_not_of(u' ');
  size_t e = AText.find_last_not_of(u' ');
  return b == std::u16string::npos ? std::u16string() : AText.substr(b, e - b + 1);
}

// Needs LibreOffice and python3. One saved RTF file is converted twice: the text output proves the
// characters and the split into paragraphs and cells, the HTML output the formatting of each run.
TEST(RTDocWriteRTFTest, LibreOfficeReadsTheSameTextAndRuns) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_TOOL(!test::SystemPython().empty(), "no python3 for the HTML oracle");
  const std::filesystem::path dir = test::MakeTempDir("rtdoc_write_lo");
  const std::vector<TRTDocWriteRTFOracleBlock> blocks = RTDocWriteRTFOracleBlocks();
  TRTDocLogDocEditor doc;
  RTDocWriteRTFOracleDocument(doc, blocks);
  const std::filesystem::path rtf = dir / "doc.rtf";
  TRTDocWriteRTF(&doc).SaveToFile(U16(rtf.string()));

  // An office that failed on its own skips the test; one that could not
  // convert lacks its Writer.
  const test::TConversion html = test::ConvertWithLibreOffice({rtf.string()}, "html", dir / "html", 300);
  if (!html.GaveUp.empty()) XLS_SKIP_OUTSIDE_FAILURE(html.Program, html.GaveUp);
  const test::TConversion txt = test::ConvertWithLibreOffice({rtf.string()}, "txt:Text", dir / "txt", 300);
  if (!txt.GaveUp.empty()) XLS_SKIP_OUTSIDE_FAILURE(txt.Program, txt.GaveUp);
  XLS_REQUIRE_TOOL(html && txt && std::filesystem::exists(dir / "html/doc.html") &&
                       std::filesystem::exists(dir / "txt/doc.txt"),
                   "LibreOffice cannot convert RTF to HTML and text (install libreoffice-writer-nogui)");

  // The text output: one line per paragraph and per table cell.
  std::string text = test::ReadFileBytes(dir / "txt/doc.txt");
  // A UTF-8 byte order mark would otherwise count as part of the first line.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  for (std::string line : test::SplitLines(text)) {
    // Lines may end in CR LF, and splitting can leave the CR behind.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<std::string> expectedLines;
  for (const auto& block : blocks) {
    std::u16string t;
    // Untrimmed, so the spaces at the ends of runs must survive in the text output, unlike in the
    // HTML comparison below.
    for (const auto& r : block.Runs) t += r.Text;
    expectedLines.push_back(U8(t));
  }
  EXPECT_EQ(lines, expectedLines);

  // The HTML output: every character of every run with its run's format.
  const test::TCommandResult pieces =
      test::RunOracle("html_text_runs.py", {(dir / "html/doc.html").string()}, 120);
  ASSERT_EQ(pieces.ExitCode, 0) << pieces.Output;
  // Colour and size stay strings, compared exactly as the script prints them, so the expected
  // values must be formatted the same way.
  struct TFormat {
    bool InTable, Bold, Italic, Underline;
    std::string Color, Face, Size, Href;
    bool operator==(const TFormat&) const = default;
  };
  std::vector<std::u16string> blockTexts;
  std::vector<std::vector<TFormat>> blockFormats;
  int lastBlock = -1;
  for (const std::string& line : test::SplitLines(pieces.Output)) {
    const std::vector<std::string> f = test::SplitTabs(line);
    // The ten fields are block number, in table, text, bold, italic, underline, colour, face, size
    // and address. The check comes before the fields are used by index.
    ASSERT_EQ(f.size(), 10u) << line;
    // A change of number opens a new block, so the pieces of one block have to arrive one after
    // another. The start value of -1 makes the first piece open one.
    if (std::stoi(f[0]) != lastBlock) {
      lastBlock = std::stoi(f[0]);
      blockTexts.emplace_back();
      blockFormats.emplace_back();
    }
    const std::u16string piece = U16(f[2]);
    blockTexts.back() += piece;
    // Stores one format per UTF-16 code unit, so index i means the same character in the block's
    // text and in its formats, also after a surrogate pair.
    blockFormats.back().insert(blockFormats.back().end(), piece.size(),
                               TFormat{f[1] == "1", f[3] == "1", f[4] == "1", f[5] == "1", f[6], f[7], f[8], f[9]});
  }
  // Must stop the test on a mismatch, because the loops below use the same index for both lists.
  ASSERT_EQ(blockTexts.size(), blocks.size()) << pieces.Output;

  // The ids of the checks known to differ, "property:run text"; those that
  // start with "reader:" are the reader's test's.
  test::TKnownDifferences known("tests/richtext/rtf-known-differences.tsv", 1);
  std::vector<std::string> differences;
  for (size_t b = 0; b < blocks.size(); ++b) {
    std::u16string expectedText;
    for (const auto& r : blocks[b].Runs) expectedText += r.Text;
    EXPECT_EQ(U8(RTDocWriteRTFTrim(blockTexts[b])), U8(RTDocWriteRTFTrim(expectedText))) << "block " << b;
    // Each run is searched for from the end of the one before it, so the text of an earlier run
    // cannot be matched again.
    size_t from = blockTexts[b].find_first_not_of(u' ');
    for (const auto& r : blocks[b].Runs) {
      const std::u16string runText = RTDocWriteRTFTrim(r.Text);
      const size_t at = blockTexts[b].find(runText, from);
      if (at == std::u16string::npos) {
        ADD_FAILURE() << "run " << U8(r.Text) << " not found in " << U8(blockTexts[b]);
        // The search position is left as it was, so one lost run does not hide the check of the
        // following ones.
        continue;
      }
      // Also the end of the range whose characters are checked below.
      from = at + runText.size();
      char color[8];
      // Six digits with leading zeros: 0x008000 becomes "008000".
      std::snprintf(color, sizeof color, "%06x", static_cast<unsigned>(r.Color));
      char size[16];
      // %g drops trailing zeros, so 10.0 becomes "10".
      std::snprintf(size, sizeof size, "%g", r.Size);
      const TFormat want{blocks[b].InTable, r.Bold, r.Italic, r.Underline, color, U8(r.Font), size, r.Href};
      // Keyed by property, so a whole run in the wrong font counts as one difference and not one
      // per character. If its characters differ among themselves, the last one's value is kept.
      std::map<std::string, std::string> seen;  // property -> what LibreOffice showed instead
      for (size_t i = at; i < from; ++i) {
        // Spaces between the words of a run are found as text, but their format is not compared.
        if (blockTexts[b][i] == u' ') continue;
        const TFormat& got = blockFormats[b][i];
        if (got.InTable != want.InTable) seen["table"] = got.InTable ? "1" : "0";
        if (got.Bold != want.Bold) seen["bold"] = got.Bold ? "1" : "0";
        if (got.Italic != want.Italic) seen["italic"] = got.Italic ? "1" : "0";
        if (got.Underline != want.Underline) seen["underline"] = got.Underline ? "1" : "0";
        if (got.Color != want.Color) seen["color"] = got.Color;
        if (got.Face != want.Face) seen["face"] = got.Face;
        if (got.Size != want.Size) seen["size"] = got.Size;
        if (got.Href != want.Href) seen["href"] = got.Href;
      }
      for (const auto& [property, got] : seen) {
        // Gives ids such as "face:Named CJK font", the form in which a known difference has to be
        // listed.
        const std::string key = property + ":" + U8(runText);
        if (!known.Has(key)) differences.push_back(key + " (LibreOffice shows " + got + ")");
      }
    }
  }
  // Checked once after all runs, so a single failure lists all the unexpected differences
  // together.
  EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
  known.ExpectAllMet(
      [](const test::TKnownDifferences::TEntry& AEntry) { return AEntry.Fields[0].rfind("reader:", 0) != 0; });
}

}  // namespace
}  // namespace xls
