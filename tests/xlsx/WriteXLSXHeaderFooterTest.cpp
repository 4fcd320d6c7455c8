// The headerFooter element of a sheet: first-page texts are written as such
// only with differentFirst="1". Without a different first page they are
// the sheet's header and footer as a .xls gives them (one for every page),
// written as oddHeader / oddFooter unless the sheet has those already.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

struct THeaderCase {
  const char* Name;
  bool DifferentFirst;
  const char16_t* OddHeader;
  const char16_t* FirstHeader;
  const char16_t* FirstFooter;
  const char* Expected;  // the headerFooter element written
};

const THeaderCase kCases[] = {
    {"as a .xls gives them", false, u"", u"&CTitle", u"&RPage &P", "<headerFooter><oddHeader>&amp;CTitle</oddHeader>"
                                                                  "<oddFooter>&amp;RPage &amp;P</oddFooter></headerFooter>"},
    {"first page of its own", true, u"&LAll", u"&CFirst", u"",
     "<headerFooter differentFirst=\"1\"><oddHeader>&amp;LAll</oddHeader><firstHeader>&amp;CFirst</firstHeader>"
     "</headerFooter>"},
    {"first-page text besides the sheet's own", false, u"&LAll", u"&CFirst", u"",
     "<headerFooter><oddHeader>&amp;LAll</oddHeader></headerFooter>"},
    {"none", false, u"", u"", u"", "<headerFooter/>"},
};

// The element as written, line breaks and blanks before ">" and "/>"
// left out.
std::string HeaderFooterXml(const std::string& ASheet) {
  const size_t begin = ASheet.find("<headerFooter");
  if (begin == std::string::npos) return "";
  size_t end = ASheet.find("</headerFooter>", begin);
  end = end == std::string::npos ? ASheet.find("/>", begin) + 2 : end + 15;
  return std::regex_replace(ASheet.substr(begin, end - begin), std::regex("[\r\n]| +(?=/?>)"), "");
}

TEST(WriteXLSXHeaderFooter, FirstPageTextsNeedADifferentFirstPage) {
  for (const THeaderCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    TXlsxWriteBook book;
    TXc12HeaderFooter& hf = book.AddSheet(u"S").HeaderFooter();
    hf.SetDifferentFirst(c.DifferentFirst);
    hf.SetOddHeader(c.OddHeader);
    hf.SetFirstHeader(c.FirstHeader);
    hf.SetFirstFooter(c.FirstFooter);
    const std::string sheet = ZipMember(book.SaveBytes(), "xl/worksheets/sheet1.xml");
    const std::string written = HeaderFooterXml(sheet);
    // An element without content may be left out altogether.
    if (std::string(c.Expected) == "<headerFooter/>" && written.empty()) continue;
    EXPECT_EQ(written, c.Expected) << sheet;
  }
}

TEST(WriteXLSXHeaderFooter, OpenpyxlSeesTheHeaderOfEveryPage) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXlsxWriteBook book;
  TXc12HeaderFooter& hf = book.AddSheet(u"S").HeaderFooter();
  hf.SetFirstHeader(u"&CTitle");
  hf.SetFirstFooter(u"&RPage &P");
  const std::filesystem::path file = MakeTempDir("write_header_footer") / "hf.xlsx";
  book.SaveFile(file);
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['S']\n"
      "print(ws.oddHeader.center.text, '|', ws.oddFooter.right.text, '|', ws.HeaderFooter.differentFirst,\n"
      "      '|', ws.firstHeader.center.text)\n",
      {file.string()});
  EXPECT_EQ(r.Output, "Title | Page &P | None | None\n");
}

}  // namespace
}  // namespace xls::test
