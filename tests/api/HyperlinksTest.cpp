// The API's hyperlinks: how an address set through the API is classified
// and stored, what the list answers, what is refused, that links read from
// files keep their kind and texts, and the links as openpyxl, xlrd and
// LibreOffice read them from the .xlsx and .xls files the engine writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSHyperlinks.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

const char* HlinkTypeName(TXLSHyperlinkType AType) {
  switch (AType) {
    case xhltURL: return "url";
    case xhltFile: return "file";
    case xhltUNC: return "unc";
    case xhltWorkbook: return "workbook";
    default: return "unknown";
  }
}

// A book whose first sheet has a second sheet "Sheet2" to refer to.
class Hyperlinks : public ::testing::Test {
protected:
  void SetUp() override {
    FBook.Add();
    ASSERT_EQ(U8(FBook[1]->Name()), "Sheet2");
  }
  TXLSHyperlinks& Links() { return FBook[0]->Hyperlinks(); }

  TXLSSpreadsheet FBook;
};

struct THlinkCase {
  const char16_t* In;
  const char16_t* Stored;
  TXLSHyperlinkType Type;
  const char16_t* ToolTip;  // after the classification (it starts as "tip")
};

TEST_F(Hyperlinks, AddressesAreClassifiedAndEncoded) {
  const THlinkCase cases[] = {
      // A query: the path before the "?" stays as it is, each value is
      // encoded, names and separators stay; a parameter without "=" is
      // encoded whole, a value after the last "=" only.
      {u"http://example.com/my docs/find?q=two words&lang=en&a b&x=y=z w",
       u"http://example.com/my docs/find?q=two%20words&lang=en&a%20b&x=y=z%20w", xhltURL, u"tip"},
      // No query: the whole text is encoded.
      {u"https://example.com/my docs/a#frag", u"https://example.com/my%20docs/a%23frag", xhltURL, u"tip"},
      {u"www.example.com/a b", u"www.example.com/a%20b", xhltURL, u"tip"},
      {u"WWW.Example.com", u"WWW.Example.com", xhltURL, u"tip"},
      {u"mailto:jo@example.com", u"mailto:jo@example.com", xhltURL, u"tip"},
      {u"MailTo:jo smith@example.com", u"MailTo:jo smith@example.com", xhltURL, u"tip"},
      {u"C:\\Data\\my file.xls", u"file:///C:\\Data\\my%20file.xls", xhltFile, u"tip"},
      {u"d:report[1].xls", u"file:///d:report%5B1%5D.xls", xhltFile, u"tip"},
      {u"file:///C:/x y.txt", u"file:///C:/x%20y.txt", xhltURL, u"tip"},
      {u"\\\\server\\share\\a b.xls", u"file:///\\\\server\\share\\a%20b.xls", xhltUNC, u"tip"},
      {u"Sheet2!B3", u"Sheet2!B3", xhltWorkbook, u"#Sheet2!B3"},
      {u"'Sheet2'!$C$10", u"'Sheet2'!$C$10", xhltWorkbook, u"#'Sheet2'!$C$10"},
      // Not a reference the workbook has: a relative file.
      {u"Nowhere!B3", u"Nowhere!B3", xhltFile, u"tip"},
      {u"docs\\q&a; notes.txt", u"docs\\q%26a%3B%20notes.txt", xhltFile, u"tip"},
      // "%" stays only before two hexadecimal digits.
      {u"http://x/100%25 %zz %4 %", u"http://x/100%25%20%25zz%20%254%20%25", xhltURL, u"tip"},
      {u"http://x/a%2", u"http://x/a%252", xhltURL, u"tip"},
      {u"ftp://x/$+,@^`{}~\x7f", u"ftp://x/%24%2B%2C%40%5E%60%7B%7D%7E%7F", xhltURL, u"tip"},
      {u"http://x/\u00e9t\u00e9 caf\u00e9", u"http://x/\u00e9t\u00e9%20caf\u00e9", xhltURL, u"tip"},
  };
  for (const THlinkCase& c : cases) {
    SCOPED_TRACE(U8(c.In));
    TXLSHyperlink* link = Links().Add();
    link->SetToolTip(u"tip");
    link->SetAddress(c.In);
    EXPECT_EQ(U8(link->Address()), U8(c.Stored));
    EXPECT_STREQ(HlinkTypeName(link->HyperlinkType()), HlinkTypeName(c.Type));
    EXPECT_EQ(link->HyperlinkEnc(), link->HyperlinkType());
    EXPECT_EQ(U8(link->ToolTip()), U8(c.ToolTip));
    // A stored address given again is stored the same: nothing is encoded
    // twice. File and network paths, once behind "file:///", are web
    // addresses the second time.
    link->SetAddress(std::u16string(c.Stored));
    EXPECT_EQ(U8(link->Address()), U8(c.Stored));
    const TXLSHyperlinkType again = c.Type == xhltFile && std::u16string_view(c.Stored).starts_with(u"file:///")
                                        ? xhltURL
                                        : (c.Type == xhltUNC ? xhltURL : c.Type);
    EXPECT_STREQ(HlinkTypeName(link->HyperlinkType()), HlinkTypeName(again));
  }
}

TEST_F(Hyperlinks, WorkbookTargetIsTheCellOfAWorkbookLink) {
  struct {
    const char16_t* Address;
    bool Found;
    int32_t Col, Row;
  } const cases[] = {
      {u"Sheet2!B3", true, 1, 2},
      {u"'Sheet2'!$C$10", true, 2, 9},
      {u"B7", true, 1, 6},
      {u"Sheet2!B3:C4", false, 0, 0},  // an area is no single cell
      {u"http://example.com/", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Address));
    TXLSHyperlink* link = Links().Add();
    link->SetAddress(c.Address);
    int32_t col = -5, row = -5;
    EXPECT_EQ(link->GetWorkbookTarget(col, row), c.Found);
    if (c.Found) {
      EXPECT_EQ(col, c.Col);
      EXPECT_EQ(row, c.Row);
    }
  }
}

TEST_F(Hyperlinks, ListFindsTheFirstLinkHoldingACell) {
  TXLSHyperlink* wide = Links().Add();
  EXPECT_EQ(wide->HyperlinkType(), xhltUnknown);
  EXPECT_TRUE(wide->Address().empty());
  EXPECT_EQ(wide->SheetIndex(), -1);
  wide->SetCol1(1), wide->SetRow1(1), wide->SetCol2(3), wide->SetRow2(4);
  TXLSHyperlink* inner = Links().Add();
  inner->SetCol1(2), inner->SetRow1(2), inner->SetCol2(2), inner->SetRow2(2);
  EXPECT_EQ(Links().Find(2, 2), wide);
  EXPECT_EQ(Links().Find(3, 4), wide);
  EXPECT_EQ(Links().Find(4, 4), nullptr);
  EXPECT_EQ(Links().Items(1), inner);
  EXPECT_THROW(Links().Items(2), EXLSException);
  EXPECT_THROW(Links().Items(-1), EXLSException);
}

// The reference test silences the error manager for its compile only: the
// flag comes back as it was, and nothing is raised or recorded.
TEST_F(Hyperlinks, ReferenceTestLeavesTheErrorManagerAsItWas) {
  TXLSErrorManager& errors = *FBook.Manager()->Errors();
  for (bool ignoring : {false, true}) {
    SCOPED_TRACE(ignoring);
    errors.SetIgnoreErrors(ignoring);
    const int32_t before = errors.ErrorCount();
    TXLSHyperlink* link = Links().Add();
    ASSERT_NO_THROW(link->SetAddress(u"1+ ) not a (reference"));
    EXPECT_EQ(link->HyperlinkType(), xhltFile);
    EXPECT_EQ(errors.IgnoreErrors(), ignoring);
    EXPECT_EQ(errors.ErrorCount(), before);
  }
  errors.SetIgnoreErrors(false);
  // Errors are raised again afterwards.
  std::vector<TXLSPtgs> ptgs;
  EXPECT_THROW(EncodeFormulaText(*FBook.Manager(), u"1+)", ptgs, -1), EXLSException);
}

TEST_F(Hyperlinks, OverlongAndControlCharacterAddressesAreRefused) {
  const std::u16string longest(TXLSHyperlink::kMaxAddress - 7, u'a');
  struct {
    std::u16string Address;
    const char* Message;  // empty: accepted
  } const cases[] = {
      {u"http://" + longest, ""},
      {u"http://" + longest + u"b", "Hyperlink address longer than 2048 characters"},
      {std::u16string(10000, u'x'), "Hyperlink address longer than 2048 characters"},
      // Within the limit as given, beyond it once every blank is "%20".
      {u"http://x/" + std::u16string(1000, u' '), "Hyperlink address longer than 2048 characters once encoded"},
      {u"http://x/a\nb", "Hyperlink address holds a control character"},
      {u"C:\\a\tb.xls", "Hyperlink address holds a control character"},
      {std::u16string(u"http://x/a\0b", 12), "Hyperlink address holds a control character"},
  };
  TXLSWorksheet& ws = *FBook[0];
  ws.SetAsHyperlink(0, 0, u"http://kept.example.com/");
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Address.substr(0, 40)));
    EXPECT_EQ(MessageOf<EXLSException>([&] { ws.SetAsHyperlink(5, 5, c.Address); }), c.Message);
    if (!*c.Message) continue;
    // A refused address changes nothing: the list keeps its links, an
    // existing link its address.
    EXPECT_EQ(MessageOf<EXLSException>([&] { ws.SetAsHyperlink(0, 0, c.Address); }), c.Message);
    EXPECT_EQ(U8(ws.AsHyperlink(0, 0)), "http://kept.example.com/");
  }
  // The kept link and the one the accepted address made.
  EXPECT_EQ(Links().Count(), 2);
  EXPECT_EQ(ws.AsHyperlink(5, 5).size(), TXLSHyperlink::kMaxAddress);
}

// The worksheet's shortcuts store the classified address.
TEST_F(Hyperlinks, WorksheetShortcutsStoreTheClassifiedAddress) {
  TXLSWorksheet& ws = *FBook[0];
  ws.MakeHyperlink(0, 0, u"www.example.com/a b", u"Example");
  ws.MakeHyperlink(0, 1, u"Sheet2!B3", u"Jump", u"Go there");
  ws.SetAsHyperlink(0, 2, u"C:\\my file.xls");
  EXPECT_EQ(U8(ws.AsHyperlink(0, 0)), "http://www.example.com/a%20b");
  EXPECT_EQ(Links().Find(0, 0)->HyperlinkType(), xhltURL);
  EXPECT_EQ(Links().Find(0, 1)->HyperlinkType(), xhltWorkbook);
  EXPECT_EQ(U8(Links().Find(0, 1)->ToolTip()), "Go there");
  EXPECT_EQ(U8(ws.AsHyperlink(0, 2)), "file:///C:\\my%20file.xls");
  EXPECT_EQ(Links().Find(0, 2)->HyperlinkType(), xhltFile);
}

// ---- Links read from files keep what the file says -------------------------------------------

// Targets no classification would leave alone (a blank, a plain path, a
// tooltip on a workbook link): read, they stay exactly as in the package.
TEST(HyperlinksRead, PackageLinksKeepTheirTextsAndKinds) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = MakeTempDir("hlink_read") / "links.xlsx";
  const TCommandResult made = RunPython(
      "import sys, openpyxl\n"
      "from openpyxl.worksheet.hyperlink import Hyperlink\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Sheet1'\n"
      "ws['A1'] = 'a'; ws['A1'].hyperlink = 'http://example.com/a b'\n"
      "ws['A2'] = 'b'; ws['A2'].hyperlink = 'C:\\\\plain path.xls'\n"
      "ws['A3'] = 'c'; ws['A3'].hyperlink = Hyperlink(ref='A3', location='Sheet1!B2', tooltip='stay', display='D')\n"
      "wb.save(sys.argv[1])\n",
      {file.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(file));
  TXLSHyperlinks& links = book[0]->Hyperlinks();
  ASSERT_EQ(links.Count(), 3);
  EXPECT_EQ(U8(links.Find(0, 0)->Address()), "http://example.com/a b");
  EXPECT_EQ(links.Find(0, 0)->HyperlinkType(), xhltURL);
  EXPECT_EQ(U8(links.Find(0, 1)->Address()), "C:\\plain path.xls");
  EXPECT_EQ(links.Find(0, 1)->HyperlinkType(), xhltFile);
  EXPECT_EQ(U8(links.Find(0, 2)->Address()), "Sheet1!B2");
  EXPECT_EQ(links.Find(0, 2)->HyperlinkType(), xhltWorkbook);
  EXPECT_EQ(U8(links.Find(0, 2)->ToolTip()), "stay");
  EXPECT_EQ(U8(links.Find(0, 2)->Description()), "D");
}

// ---- Links made through the API, read back by other programs ---------------------------------

// The links every test below writes, on the first sheet of a book with a
// second sheet "Sheet2".
void HlinkFillSheet(TXLSSpreadsheet& ABook) {
  if (ABook.Count() < 2) ABook.Add();
  TXLSHyperlinks& links = ABook[0]->Hyperlinks();
  auto add = [&](int32_t ARow, const std::u16string& AAddress, const std::u16string& ADescription,
                 const std::u16string& AToolTip) {
    TXLSHyperlink* link = links.Add();
    link->SetCol1(0), link->SetRow1(ARow), link->SetCol2(0), link->SetRow2(ARow);
    link->SetAddress(AAddress);
    link->SetDescription(ADescription);
    if (!AToolTip.empty()) link->SetToolTip(AToolTip);
    ABook[0]->SetAsString(0, ARow, ADescription);
  };
  add(0, u"http://example.com/find?q=two words&lang=en", u"Search", u"Find it");
  add(1, u"mailto:jo@example.com", u"Mail", u"");
  add(2, u"C:\\Data\\my file.xls", u"Local", u"");
  add(3, u"\\\\server\\share\\a b.xls", u"Share", u"On the share");
  add(4, u"Sheet2!B3", u"Jump", u"");
}

// The non-empty lines a python oracle prints about AFile.
std::set<std::string> HlinkScriptLines(const std::string& AScript, const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(AScript, {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::set<std::string> lines;
  for (const std::string& l : SplitLines(r.Output))
    if (!l.empty()) lines.insert(l);
  return lines;
}

// One line per link: cell, target, location, tooltip, display.
std::set<std::string> HlinkOpenpyxlFacts(const std::filesystem::path& AFile) {
  return HlinkScriptLines(
      "import io, sys, openpyxl\n"
      "wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))\n"
      "ws = wb.worksheets[0]\n"
      "for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "        h = c.hyperlink\n"
      "        if h is not None:\n"
      "            print(ascii((c.coordinate, h.target, h.location, h.tooltip, h.display)))\n",
      AFile);
}

TEST(HyperlinksWritten, XlsxReadByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = MakeTempDir("hlink_xlsx") / "links.xlsx";
  TXLSSpreadsheet book;
  HlinkFillSheet(book);
  book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_EQ(HlinkOpenpyxlFacts(out),
            (std::set<std::string>{
                "('A1', 'http://example.com/find?q=two%20words&lang=en', None, 'Find it', 'Search')",
                "('A2', 'mailto:jo@example.com', None, None, 'Mail')",
                "('A3', 'file:///C:\\\\Data\\\\my%20file.xls', None, None, 'Local')",
                "('A4', 'file:///\\\\\\\\server\\\\share\\\\a%20b.xls', None, 'On the share', 'Share')",
                "('A5', None, 'Sheet2!B3', '#Sheet2!B3', 'Jump')",
            }));
  // Our reader gets the same links back.
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(out));
  TXLSHyperlinks& links = back[0]->Hyperlinks();
  ASSERT_EQ(links.Count(), 5);
  EXPECT_EQ(U8(links.Find(0, 0)->Address()), "http://example.com/find?q=two%20words&lang=en");
  EXPECT_EQ(links.Find(0, 4)->HyperlinkType(), xhltWorkbook);
  EXPECT_EQ(U8(links.Find(0, 4)->Address()), "Sheet2!B3");
}

// One line per link of the first sheet: sheet, area, kind, url or path,
// text mark, description, tooltip.
std::set<std::string> HlinkXlrdFacts(const std::filesystem::path& AFile) {
  return HlinkScriptLines(
      "import sys, xlrd\n"
      "sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
      "for l in sh.hyperlink_list:\n"
      "    print(ascii((sh.name, l.frowx, l.fcolx, l.lrowx, l.lcolx, l.type, l.url_or_path, l.textmark,\n"
      "                 l.desc, l.quicktip)))\n",
      AFile);
}

TEST(HyperlinksWritten, XlsReadByXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("hlink_xls") / "links.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  HlinkFillSheet(book);
  book.SaveToFile(PathToText(out), xvExcel97);
  // The monikers of an .xls link hold plain paths: the encoded file and
  // network addresses are written decoded.
  EXPECT_EQ(HlinkXlrdFacts(out),
            (std::set<std::string>{
                "('Sheet1', 0, 0, 0, 0, 'url', 'http://example.com/find?q=two%20words&lang=en', None, 'Search', "
                "'Find it')",
                "('Sheet1', 1, 0, 1, 0, 'url', 'mailto:jo@example.com', None, 'Mail', None)",
                "('Sheet1', 2, 0, 2, 0, 'local file', 'C:\\\\Data\\\\my file.xls', None, 'Local', None)",
                "('Sheet1', 3, 0, 3, 0, 'unc', '\\\\\\\\server\\\\share\\\\a b.xls', None, 'Share', 'On the share')",
                "('Sheet1', 4, 0, 4, 0, 'workbook', None, 'Sheet2!B3', 'Jump', '#Sheet2!B3')",
            }));
  // Read back by our reader: the paths come back plain, with their kinds.
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(out));
  TXLSHyperlinks& links = back[0]->Hyperlinks();
  ASSERT_EQ(links.Count(), 5);
  EXPECT_EQ(U8(links.Find(0, 2)->Address()), "C:\\Data\\my file.xls");
  EXPECT_EQ(links.Find(0, 2)->HyperlinkType(), xhltFile);
  EXPECT_EQ(U8(links.Find(0, 3)->Address()), "\\\\server\\share\\a b.xls");
  EXPECT_EQ(links.Find(0, 3)->HyperlinkType(), xhltUNC);
}

// A link the model holds but an .xls record cannot (a target read from a
// package has no length limit): the save drops that link with a warning
// and writes a file the other links and xlrd read.
TEST(HyperlinksWritten, XlsLeavesOutALinkTooLongForItsRecord) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("hlink_xls_long") / "long.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  book.Errors().SetSaveToList(true);
  TXLSHyperlinks& links = book[0]->Hyperlinks();
  TXLSHyperlink* huge = links.Add();
  huge->SetRef(MakeCellArea(0, 0, 0, 0));
  huge->SetHyperlinkType(xhltURL);
  huge->SetRawAddress(u"http://example.com/" + std::u16string(5000, u'x'));
  book[0]->SetAsHyperlink(0, 1, u"http://example.com/kept");
  book.SaveToFile(PathToText(out), xvExcel97);
  const std::vector<std::string> reports = TakeRecorded(book);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("W2135"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("hyperlink at A1 is too long for an .xls file"), std::string::npos) << reports[0];
  EXPECT_EQ(HlinkXlrdFacts(out), (std::set<std::string>{"('Sheet1', 1, 0, 1, 0, 'url', "
                                                         "'http://example.com/kept', None, None, None)"}));
}

// Each field of each link: "cell<TAB>field" to the value as python's
// ascii() prints it; leading "../" of a target are left off (see the
// known-differences list).
std::map<std::string, std::string> HlinkFieldFacts(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import io, re, sys, openpyxl\n"
      "wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))\n"
      "for key in sorted(wb.worksheets[0]._cells):\n"
      "    c = wb.worksheets[0]._cells[key]; h = c.hyperlink\n"
      "    if h is None: continue\n"
      "    target = re.sub(r'^(\\.\\./)+', '', h.target) if h.target else h.target\n"
      "    for name, v in (('target', target), ('location', h.location), ('tooltip', h.tooltip),\n"
      "                    ('display', h.display)):\n"
      "        print('%s\\t%s\\t%s' % (c.coordinate, name, ascii(v)))\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> facts;
  for (const std::string& l : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(l);
    if (f.size() == 3) facts[f[0] + "\t" + f[1]] = f[2];
  }
  return facts;
}

// The .xls file goes through LibreOffice's .xlsx conversion; the links must
// be those of our own .xlsx of the book but for the differences listed in
// hyperlink-known-differences.tsv.
TEST(HyperlinksWritten, XlsConvertedByLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_TOOL(HaveLibreOffice(), "LibreOffice (soffice) is not installed");
  const std::filesystem::path dir = MakeTempDir("hlink_lo");
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  HlinkFillSheet(book);
  book.SaveToFile(PathToText(dir / "links.xls"), xvExcel97);
  book.SaveToFile(PathToText(dir / "ours.xlsx"), xvExcel2007);
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "links.xls").string()}, "xlsx", dir / "conv"));
  std::map<std::string, std::string> want = HlinkFieldFacts(dir / "ours.xlsx");
  ASSERT_EQ(want.size(), 20u);
  const std::map<std::string, std::string> theirs = HlinkFieldFacts(dir / "conv" / "links.xlsx");
  // Keyed by cell and field: LibreOffice's value, and why. A listed field
  // where LibreOffice gives the listed value, not ours, is met.
  TKnownDifferences listed("tests/api/hyperlink-known-differences.tsv", 2);
  for (const TKnownDifferences::TEntry& e : listed.Entries()) {
    const std::vector<std::string>& f = e.Fields;
    ASSERT_EQ(f.size(), 4u) << "line " << e.Line << " of " << listed.Name();
    const std::string key = listed.Key(e);
    ASSERT_TRUE(want.count(key)) << "the list names no field of a link: " << key;
    const auto lo = theirs.find(key);
    if (want[key] == f[2] || lo == theirs.end() || lo->second != f[2]) continue;
    listed.SetMet(key);
    want[key] = f[2];
  }
  EXPECT_EQ(theirs, want);
  listed.ExpectAllMet();
}

}  // namespace
}  // namespace xls::test
