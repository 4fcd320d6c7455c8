// RTF written by LibreOffice Writer, read by our reader: documents made in
// the test as HTML with known runs, converted to RTF by LibreOffice, must
// read into the same text (compared with LibreOffice's own text export of
// that RTF) and into runs whose properties are those the HTML gave.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

std::string LoUtf8(const std::u16string& AText) { return Utf16ToCodePage(kCodePageUtf8, AText); }

// The document's text as lines: paragraph ends (CR) and table cells end
// lines, as in a plain-text export.
void LoCollectLines(const TRTDocLogParas& AParas, std::vector<std::string>& ALines) {
  for (int32_t i = 0; i < AParas.Count(); ++i) {
    TRTDocLogParaItem* item = AParas.GetItems(i);
    if (item->Type_() == alptTable) {
      auto* table = static_cast<TRTDocTable*>(item);
      for (int32_t r = 0; r < table->Count(); ++r)
        for (int32_t c = 0; c < table->GetItems(r)->Count(); ++c)
          LoCollectLines(*table->GetItems(r)->GetCells(c)->Paras(), ALines);
      continue;
    }
    std::u16string line;
    const std::u16string text = item->PlainText();
    for (char16_t ch : text) {
      if (ch == u'\r') {
        ALines.push_back(LoUtf8(line));
        line.clear();
      } else {
        line += ch;
      }
    }
    if (!line.empty()) ALines.push_back(LoUtf8(line));
  }
}

std::vector<std::string> LoNonEmptyLines(std::string AText) {
  if (AText.rfind("\xEF\xBB\xBF", 0) == 0) AText.erase(0, 3);
  std::vector<std::string> lines;
  for (std::string line : test::SplitLines(AText)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// One character of the body with the properties of its run.
struct TLoChar {
  char16_t Char;
  const TRTDocCharRun* Run;
};

void LoCollectChars(const TRTDocLogParas& AParas, std::vector<TLoChar>& AChars) {
  for (int32_t i = 0; i < AParas.Count(); ++i) {
    TRTDocLogParaItem* item = AParas.GetItems(i);
    if (item->Type_() == alptTable) {
      auto* table = static_cast<TRTDocTable*>(item);
      for (int32_t r = 0; r < table->Count(); ++r)
        for (int32_t c = 0; c < table->GetItems(r)->Count(); ++c) {
          LoCollectChars(*table->GetItems(r)->GetCells(c)->Paras(), AChars);
          AChars.push_back({u'\t', nullptr});
        }
      continue;
    }
    TRTDocCharRuns* runs = static_cast<TRTDocLogPara*>(item)->Runs();
    for (int32_t k = 0; k < runs->Count(); ++k)
      for (char16_t ch : runs->GetItems(k)->Text()) AChars.push_back({ch, runs->GetItems(k)});
  }
}

// The committed list of known differences (lines "id<TAB>reason"); the
// reader's ids start with "reader:", the writer's test has the others.
bool IsReaderDifference(const test::TKnownDifferences::TEntry& AEntry) {
  return AEntry.Fields[0].rfind("reader:", 0) == 0;
}

// What the HTML says of one stretch of text; unset fields are not checked.
struct TLoExpect {
  std::u16string Text;
  int Bold = -1, Italic = -1, Underline = -1;
  int64_t Color = -1;
  std::u16string Font{};
  std::u16string Link{};
};

class RTFLibreOfficeRead : public ::testing::Test {
protected:
  // Writes AHtml, has LibreOffice Writer make RTF and text of it; reads the
  // RTF into FDoc. An office that gave up is noted: the caller skips.
  bool Convert(const std::string& AHtml) {
    FDir = test::MakeTempDir("rtf_lo_read");
    test::WriteFileBytes(FDir / "doc.html", AHtml);
    if (!test::ConvertedOrNoted(
            test::ConvertWithLibreOffice({(FDir / "doc.html").string()}, "rtf:Rich Text Format", FDir / "rtf")))
      return false;
    const fs::path rtf = FDir / "rtf" / "doc.rtf";
    if (!fs::exists(rtf)) return false;
    if (!test::ConvertedOrNoted(test::ConvertWithLibreOffice({rtf.string()}, "txt:Text", FDir / "txt"))) return false;
    FLoText = test::ReadFileBytes(FDir / "txt" / "doc.txt");
    FReader = std::make_unique<TRTDocReadRTF>(&FDoc);
    FReader->LoadFromFile(rtf.u16string());
    return true;
  }

  void CheckText() {
    std::vector<std::string> ours;
    LoCollectLines(*FDoc.Paras(), ours);
    std::vector<std::string> lines;
    for (const std::string& l : ours) {
      std::string t = l;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) lines.push_back(t);
    }
    EXPECT_EQ(lines, LoNonEmptyLines(FLoText));
  }

  void CheckRuns(const std::vector<TLoExpect>& AExpect) {
    std::vector<TLoChar> chars;
    LoCollectChars(*FDoc.Paras(), chars);
    std::u16string all;
    for (const TLoChar& c : chars) all += c.Char;
    for (const TLoExpect& e : AExpect) {
      SCOPED_TRACE(LoUtf8(e.Text));
      const size_t at = all.find(e.Text);
      ASSERT_NE(at, std::u16string::npos);
      for (size_t i = at; i < at + e.Text.size(); ++i) {
        // Spaces may stand in neighbouring runs; tabs mark cell ends.
        if (e.Text[i - at] == u' ' || e.Text[i - at] == u'\t') continue;
        const TRTDocCharRun* run = chars[i].Run;
        ASSERT_NE(run, nullptr);
        TRTDocCHP plain(FDoc.MasterCHP());
        const TRTDocCHP& chp = run->CHPX() ? *run->CHPX() : plain;
        if (e.Bold >= 0) {
          EXPECT_EQ(chp.Bold(), e.Bold == 1) << i - at;
        }
        if (e.Italic >= 0) {
          EXPECT_EQ(chp.Italic(), e.Italic == 1) << i - at;
        }
        if (e.Underline >= 0) {
          EXPECT_EQ(chp.Underline(), e.Underline == 1 ? axcuSingle : axcuNone) << i - at;
        }
        if (e.Color >= 0) {
          EXPECT_EQ(chp.Color(), static_cast<uint32_t>(e.Color)) << i - at;
        }
        if (!e.Font.empty()) {
          EXPECT_EQ(LoUtf8(chp.FontName()), LoUtf8(e.Font)) << i - at;
        }
        if (!e.Link.empty()) {
          ASSERT_EQ(run->Type_(), acrtHyperlink) << i - at;
          EXPECT_EQ(LoUtf8(static_cast<const TRTDocCharRunHyperlink*>(run)->Hyperlink()->Address()), LoUtf8(e.Link));
        } else {
          EXPECT_EQ(run->Type_(), acrtText) << i - at;
        }
      }
    }
  }

  fs::path FDir;
  std::string FLoText;
  TRTDocLogDocEditor FDoc;
  std::unique_ptr<TRTDocReadRTF> FReader;
};

TEST_F(RTFLibreOfficeRead, RunsTextTablesAndLinks) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>\n"
      "<p><span style=\"font-family:'Arial'\">Plain Arial </span><b><span style=\"font-family:'Arial'\">bold "
      "part</span></b> then <i><span style=\"font-family:'Courier New'\">italic courier</span></i></p>\n"
      "<p><u>underlined</u> <span style=\"color:#ff0000\">red text</span> <span style=\"color:#0000ff\"><b><i>blue "
      "bold italic</i></b></span> <span style=\"color:#008000\">green</span></p>\n"
      "<p>accents \xC3\xA9 \xC3\xA0 \xC3\xA7 and CJK \xE4\xB8\xAD\xE6\x96\x87 text</p>\n"
      "<table border=\"1\"><tr><td>c11</td><td><b>c12 bold</b></td></tr>"
      "<tr><td>\xC3\xA9t\xC3\xA9</td><td>c22</td></tr></table>\n"
      "<p>see <a href=\"http://example.com/page?a=1\">the link</a> here</p>\n"
      "</body></html>\n";
  const bool converted = Convert(html);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_TRUE(converted) << "LibreOffice could not convert " << FDir;
  CheckText();
  CheckRuns({
      {.Text = u"Plain Arial", .Bold = 0, .Italic = 0, .Underline = 0, .Font = u"Arial"},
      {.Text = u"bold part", .Bold = 1, .Italic = 0, .Font = u"Arial"},
      {.Text = u"italic courier", .Bold = 0, .Italic = 1, .Font = u"Courier New"},
      {.Text = u"underlined", .Bold = 0, .Underline = 1},
      {.Text = u"red text", .Bold = 0, .Color = 0xFF0000},
      {.Text = u"blue bold italic", .Bold = 1, .Italic = 1, .Color = 0x0000FF},
      {.Text = u"green", .Color = 0x008000},
      {.Text = u"accents \u00e9 \u00e0 \u00e7 and CJK \u4e2d\u6587 text", .Bold = 0, .Italic = 0},
      {.Text = u"c11\tc12 bold\t\u00e9t\u00e9\tc22\t"},
      {.Text = u"c12 bold", .Bold = 1},
      {.Text = u"the link", .Link = u"http://example.com/page?a=1"},
      {.Text = u" here", .Bold = 0},
  });
  // A 2 x 2 table, with the cell widths LibreOffice wrote.
  int tables = 0;
  for (int32_t i = 0; i < FDoc.Paras()->Count(); ++i) {
    if (FDoc.Paras()->GetItems(i)->Type_() != alptTable) continue;
    ++tables;
    TRTDocTable* table = FDoc.Paras()->GetTable(i);
    ASSERT_EQ(table->Count(), 2);
    for (int32_t r = 0; r < 2; ++r) {
      ASSERT_EQ(table->GetItems(r)->Count(), 2);
      for (int32_t c = 0; c < 2; ++c) EXPECT_GT(table->GetItems(r)->GetCells(c)->Width(), 0.0);
    }
  }
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(FReader->Generator().rfind(u"LibreOffice", 0), 0u);
}

TEST_F(RTFLibreOfficeRead, NestedTable) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n"
      "<table border=\"1\"><tr><td>outer a</td><td><table border=\"1\"><tr><td>in 1</td><td>in 2</td></tr>"
      "</table>after inner</td></tr></table>\n<p>body end</p></body></html>\n";
  const bool converted = Convert(html);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_TRUE(converted) << "LibreOffice could not convert " << FDir;
  CheckText();
  // Writer's RTF of this HTML puts the inner table into the first outer
  // cell and ends the row with one \\cell more than it has \\cellx; Writer
  // reads it back as three cells, and so do we.
  ASSERT_GE(FDoc.Paras()->Count(), 2);
  TRTDocTable* outer = FDoc.Paras()->GetTable(0);
  ASSERT_EQ(outer->Count(), 1);
  TRTDocTableRow* row = outer->GetItems(0);
  ASSERT_EQ(row->Count(), 3);
  TRTDocLogParas* first = row->GetCells(0)->Paras();
  ASSERT_GE(first->Count(), 2);
  EXPECT_EQ(first->GetPara(0)->PlainText(), u"outer a\r");
  TRTDocTable* inner = first->GetTable(1);
  ASSERT_EQ(inner->Count(), 1);
  ASSERT_EQ(inner->GetItems(0)->Count(), 2);
  EXPECT_EQ(inner->GetItems(0)->GetCells(0)->PlainText(), u"in 1");
  EXPECT_EQ(inner->GetItems(0)->GetCells(1)->PlainText(), u"in 2");
  for (int32_t c = 0; c < 2; ++c) {
    EXPECT_GT(inner->GetItems(0)->GetCells(c)->Width(), 0.0);
    EXPECT_GT(row->GetCells(c)->Width(), inner->GetItems(0)->GetCells(c)->Width());
  }
  EXPECT_EQ(row->GetCells(1)->PlainText(), u"after inner");
  EXPECT_EQ(row->GetCells(2)->PlainText(), u"");
  EXPECT_EQ(FDoc.Paras()->GetPara(1)->PlainText(), u"body end\r");
}

TEST_F(RTFLibreOfficeRead, SizesStrikeAndScripts) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n"
      "<p><span style=\"font-size:14pt\">fourteen</span> <span style=\"font-size:8pt\">eight</span> "
      "<s>struck</s> H<sub>2</sub>O x<sup>2</sup> <span style=\"font-family:'Times New Roman'\">"
      "\xC5\x93uvre \xE2\x82\xAC \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xB4\xD0\xB0</span></p>\n"
      "</body></html>\n";
  const bool converted = Convert(html);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_TRUE(converted) << "LibreOffice could not convert " << FDir;
  CheckText();
  std::vector<TLoChar> chars;
  LoCollectChars(*FDoc.Paras(), chars);
  std::u16string all;
  for (const TLoChar& c : chars) all += c.Char;
  auto chpAt = [&](const std::u16string& AText) -> const TRTDocCHP* {
    const size_t at = all.find(AText);
    if (at == std::u16string::npos || !chars[at].Run) return nullptr;
    return chars[at].Run->CHPX();
  };
  ASSERT_NE(chpAt(u"fourteen"), nullptr);
  EXPECT_EQ(chpAt(u"fourteen")->Size(), 14.0);
  ASSERT_NE(chpAt(u"eight"), nullptr);
  EXPECT_EQ(chpAt(u"eight")->Size(), 8.0);
  ASSERT_NE(chpAt(u"struck"), nullptr);
  EXPECT_TRUE(chpAt(u"struck")->StrikeTrough());
  // LibreOffice writes sub- and superscript as lowered and raised text: a
  // reader that did not know it would read neither (a difference to list).
  test::TKnownDifferences known("tests/richtext/rtf-known-differences.tsv", 1);
  const TRTDocCHP* sub = chpAt(u"2O");
  const TRTDocCHP* super = chpAt(u"2 ");
  const TRTDocChpSubSuperscript subGot = sub ? sub->SubSuperscript() : axcssNone;
  const TRTDocChpSubSuperscript superGot = super ? super->SubSuperscript() : axcssNone;
  const bool upDnListed =
      (subGot != axcssSubscript || superGot != axcssSuperscript) && known.Has("reader:sub-super-up-dn");
  EXPECT_EQ(subGot, upDnListed ? axcssNone : axcssSubscript);
  EXPECT_EQ(superGot, upDnListed ? axcssNone : axcssSuperscript);
  known.ExpectAllMet(IsReaderDifference);
  EXPECT_NE(all.find(u"\u0153uvre \u20ac \u03b1\u03b2\u03b3 \u0434\u0430"), std::u16string::npos);
}

}  // namespace
}  // namespace xls
