// A document written as RTF and read back is the same document: every
// character with the formatting it resolves to, tabs and breaks, hyperlink
// addresses, and the tables with their cells and widths. The reader keeps
// the body between tables as one paragraph with a CR at each paragraph
// end, so paragraphs are compared as their characters and ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocFormatData.h"
#include "workbook/richtext/RTDocReadRTF.h"
#include "workbook/richtext/RTDocWriteRTF.h"

namespace xls {
namespace {

// One character (or tab, break or paragraph end) with what it looks like.
struct TRoundTripChar {
  // Holds the character itself or a marker: tab, U+000A for a line break, U+000C for other breaks,
  // CR for a paragraph end, U+001F for the end of a table cell.
  char16_t C;
  // For text this is the resolved format plus the place; markers carry the place alone, so the
  // formatting of a tab or a break is not compared.
  std::string Look;
  bool operator==(const TRoundTripChar&) const = default;
};

// The cast prints the code unit as a number. std::hex sticks to the stream, so std::dec is put
// back for whatever the caller prints next.
std::ostream& operator<<(std::ostream& AOut, const TRoundTripChar& AChar) {
  return AOut << "U+" << std::hex << static_cast<int>(AChar.C) << std::dec << " " << AChar.Look;
}

// Builds a string from the effective formatting, so a property the run sets itself and the same
// value taken from the master compare as equal.
std::string RoundTripLook(const TRTDocLogDocEditor& ADoc, const TRTDocCharRun& ARun, const std::string& AWhere) {
  TRTDocFontDataDoc font;
  font.Clear();
  // The master set goes in first and the run's own set second, so the run's values win where both
  // have one.
  font.Apply(*ADoc.MasterCHP());
  if (ARun.CHPX()) font.Apply(*ARun.CHPX());
  std::ostringstream look;
  look << U8(font.Name()) << "|" << font.Size() << "|" << font.Bold() << font.Italic() << font.StrikeOut() << "|u"
       << font.Underline() << "|c" << std::hex << font.Color() << std::dec << "|s" << font.SubSuperscript();
  // The address is part of the look, so a link that came back as plain text, or with another
  // address, differs even if its font is the same.
  if (ARun.Type_() == acrtHyperlink) {
    const TRTDocHyperlink* link = static_cast<const TRTDocCharRunHyperlink&>(ARun).Hyperlink();
    look << "|link " << (link ? U8(link->URL()) : "?");
  }
  look << "|" << AWhere;
  return look.str();
}

// Walks the paragraphs in order and recurses into table cells. AWhere grows with each level, for
// example "t0r1c2w108" for the third cell of the second row of the first table, 108 wide. Position
// and width are thereby compared along with the text.
void RoundTripFlatten(const TRTDocLogDocEditor& ADoc, const TRTDocLogParas& AParas, const std::string& AWhere,
                      bool ABody, int& ATables, std::vector<TRoundTripChar>& AOut) {
  for (int32_t i = 0; i < AParas.Count(); ++i) {
    if (AParas.GetItems(i)->Type_() == alptTable) {
      const TRTDocTable* table = AParas.GetTable(i);
      // The number is taken before the cells are visited, and the counter is shared by reference,
      // so a table nested in a cell gets the next number and later tables go on from there.
      const int number = ATables++;
      for (int32_t r = 0; r < table->Count(); ++r) {
        const TRTDocTableRow* row = table->GetItems(r);
        for (int32_t c = 0; c < row->Count(); ++c) {
          const TRTDocTableCell* cell = row->GetCells(c);
          std::ostringstream where;
          where << AWhere << "t" << number << "r" << r << "c" << c << "w" << cell->Width();
          RoundTripFlatten(ADoc, *cell->Paras(), where.str(), false, ATables, AOut);
          // Written for an empty cell too, so its place and width still take part in the
          // comparison.
          AOut.push_back({u'\x1f', where.str()});  // the cell's end
        }
      }
      continue;
    }
    const TRTDocLogPara* para = AParas.GetPara(i);
    // Limits the check for a closing CR to what this paragraph added. Without it an empty
    // paragraph would take the previous paragraph's CR for its own and vanish.
    const size_t start = AOut.size();
    for (int32_t k = 0; k < para->Runs()->Count(); ++k) {
      const TRTDocCharRun* run = para->Runs()->GetItems(k);
      switch (run->Type_()) {
        case acrtTab: AOut.push_back({u'\t', AWhere}); break;
        case acrtBreak:
          AOut.push_back({static_cast<const TRTDocCharRunBreak*>(run)->BreakType() == acrbtLineBreak ? u'\n' : u'\f',
                          AWhere});
          break;
        default:
          // Plain and hyperlink runs both come here. A CR inside the text gets the place only, to
          // equal the one added below for a paragraph without its own.
          for (char16_t ch : run->Text())
            AOut.push_back(ch == u'\r' ? TRoundTripChar{u'\r', AWhere}
                                       : TRoundTripChar{ch, RoundTripLook(ADoc, *run, AWhere)});
      }
    }
    // A paragraph ends with a CR in the body, and between paragraphs in a
    // cell; one that holds its paragraph ends as text (as read) has it.
    const bool ended = AOut.size() > start && AOut.back().C == u'\r';
    // The last paragraph of a cell gets no CR because the cell's end mark follows it. A cell with
    // two paragraphs gives text, CR, text, U+001F.
    if ((ABody || i + 1 < AParas.Count()) && !ended) AOut.push_back({u'\r', AWhere});
  }
}

// The table counter starts at 0 for each document, so the same table has the same number on both
// sides.
std::vector<TRoundTripChar> RoundTripFlat(const TRTDocLogDocEditor& ADoc) {
  std::vector<TRoundTripChar> out;
  int tables = 0;
  RoundTripFlatten(ADoc, *ADoc.Paras(), "", true, tables, out);
  return out;
}

// Gives the run its own property set and returns that set, so callers can chain one setter or keep
// the pointer for several.
TRTDocCHP* RoundTripRun(TRTDocLogPara* APara, const std::u16string& AText) {
  return APara->Runs()->Add(AText)->AddCHPX();
}

TEST(RTDocRoundTrip, WriterThenReaderGivesTheSameDocument) {
  TRTDocLogDocEditor doc;
  doc.MasterCHP()->SetFontName(u"Calibri");
  doc.MasterCHP()->SetSize(11);

  TRTDocLogPara* first = doc.Paras()->AppendPara();
  first->Runs()->Add(u"master font ");
  TRTDocCHP* c = RoundTripRun(first, u"bold red Arial 14 ");
  c->SetBold(true);
  c->SetColor(0xFF0000);
  c->SetFontName(u"Arial");
  c->SetSize(14);
  c = RoundTripRun(first, u"italic struck half-point ");
  c->SetItalic(true);
  c->SetStrikeTrough(true);
  // 10.5 points are 21 half points, the unit in which RTF stores sizes.
  c->SetSize(10.5);
  const TRTDocChpUnderline kinds[] = {axcuSingle, axcuDouble, axcuWords, axcuDotted, axcuWave, axcuDashLong};
  // The runs have the same letter and colour, so only the underline kind tells them apart.
  for (TRTDocChpUnderline kind : kinds) {
    c = RoundTripRun(first, u"u");
    c->SetUnderline(kind);
    c->SetColor(0x00A050);
  }
  c = RoundTripRun(first, u"H");
  c->SetFontName(u"Courier New");
  c = RoundTripRun(first, u"2");
  c->SetSubSuperscript(axcssSubscript);
  c->SetFontName(u"Courier New");
  c = RoundTripRun(first, u"x\u00b2 caf\u00e9 \u20ac \u4e2d\u6587 {braces} back\\slash");
  // Follows a subscript run, so a subscript that the output failed to end would show up here.
  c->SetSubSuperscript(axcssNone);
  c->SetFontName(u"Times New Roman");
  first->Runs()->AddTab();
  RoundTripRun(first, u"after tab")->SetColor(0x0000FF);
  first->Runs()->AddBreak(acrbtLineBreak);
  RoundTripRun(first, u"next line")->SetColor(0x0000FF);

  TRTDocLogPara* second = doc.Paras()->AppendPara();
  RoundTripRun(second, u"see ")->SetItalic(true);
  auto linkLook = std::make_unique<TRTDocCHP>(doc.MasterCHP());
  linkLook->SetUnderline(axcuSingle);
  linkLook->SetColor(0x0000FF);
  second->Runs()->AddHyperlink(std::move(linkLook), doc.Hyperlinks()->Add(u"https://example.org/a?b=1"))
      ->SetText(u"the link");
  RoundTripRun(second, u" then text");

  TRTDocTable* table = doc.Paras()->AddTable();
  table->TAPX()->SetDefaultBorders();
  for (int r = 0; r < 2; ++r) {
    TRTDocTableRow* row = table->Add();
    for (int k = 0; k < 3; ++k) {
      TRTDocTableCell* cell = row->Add();
      // Widths of 36, 72 and 108 differ by column, so a swapped or shifted width changes the place
      // string.
      cell->SetWidth(36.0 * (k + 1));
      TRTDocCHP* look = RoundTripRun(cell->Paras()->AppendPara(), u"r" + std::u16string(1, u'1' + r) +
                                                                         u"c" + std::u16string(1, u'1' + k));
      look->SetBold(k == 1);
      // Only the last cell has two paragraphs, which covers a paragraph end inside a cell.
      if (r == 1 && k == 2) RoundTripRun(cell->Paras()->AppendPara(), u"second paragraph")->SetItalic(true);
    }
  }
  RoundTripRun(doc.Paras()->AppendPara(), u"after the table")->SetFontName(u"Georgia");

  TMemoryStream rtf;
  TRTDocWriteRTF(&doc).SaveToStream(rtf);
  rtf.Seek(0, soBeginning);
  TRTDocLogDocEditor back;
  TRTDocReadRTF(&back).LoadFromStream(rtf);
  back.MasterCHP()->SetFontName(u"Calibri");  // the master set is the document's, not the file's
  back.MasterCHP()->SetSize(11);

  const std::vector<TRoundTripChar> expected = RoundTripFlat(doc);
  const std::vector<TRoundTripChar> got = RoundTripFlat(back);
  // Runs to the longer length, so both lost and surplus characters are reported. The assertions
  // stop at the first one, since after it the two sides are out of step.
  for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
    ASSERT_LT(i, got.size()) << "missing from " << expected[i];
    ASSERT_LT(i, expected.size()) << "more: " << got[i];
    ASSERT_EQ(got[i], expected[i]) << "character " << i << "\n" << std::string(reinterpret_cast<const char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
  }
  // The looks already compare addresses; the count also shows that the reader added no second
  // entry for the one link.
  ASSERT_EQ(back.Hyperlinks()->Count(), 1);
  EXPECT_EQ(U8(back.Hyperlinks()->GetItems(0)->URL()), "https://example.org/a?b=1");
}

}  // namespace
}  // namespace xls
