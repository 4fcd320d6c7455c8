// The corpus workbooks with hyperlinks, read and saved again in their own
// format: every link comes back as it was, by our reader (kind, address,
// display text, tooltip, location) and by an independent one (xlrd for
// .xls, openpyxl for packages).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSHyperlinks.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls::test {
namespace {

// Picks the catalogue entries of the given formats whose feature text contains "hyperlink"
// anywhere. Password-protected files are left out because HlinkCheckResave loads each file without
// giving a password. An empty result is possible here, and both tests refuse it.
std::vector<TCatalogueEntry> HlinkCorpusFiles(const std::vector<std::string>& AFormats) {
  std::vector<TCatalogueEntry> files;
  for (const TCatalogueEntry& e : Catalogue(AFormats))
    if (e.Features.find("hyperlink") != std::string::npos && e.Password.empty()) files.push_back(e);
  return files;
}

// Every link of every sheet, as our model holds it.
std::vector<std::string> HlinkModelFacts(TXLSSpreadsheet& ABook) {
  // The facts follow sheet order and then list order, and they are later compared as whole
  // vectors, so a link that merely changes its place in the list also counts as a difference.
  std::vector<std::string> facts;
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSHyperlinks& links = ABook[s]->Hyperlinks();
    for (int32_t i = 0; i < links.Count(); ++i) {
      const TXLSHyperlink& l = *links[i];
      // The column comes before the row and both count from 0: a link on cell A1 of Sheet1 starts
      // "Sheet1 0,0:0,0 type=".
      facts.push_back(U8(ABook[s]->Name()) + " " + std::to_string(l.Col1()) + "," + std::to_string(l.Row1()) + ":" +
                      std::to_string(l.Col2()) + "," + std::to_string(l.Row2()) +
                      " type=" + std::to_string(l.HyperlinkType()) + " address=" + U8(l.Address()) +
                      " display=" + U8(l.Description()) + " tooltip=" + U8(l.ToolTip()) +
                      " location=" + U8(l.Location()));
    }
  }
  return facts;
}

// Hands the file to the script as sys.argv[1] and returns its non-empty output lines in printed
// order, repeated ones included. A failing script marks the test failed but does not stop it, so
// the caller still compares whatever was printed.
std::vector<std::string> HlinkOracleLines(const std::string& AScript, const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(AScript, {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << AFile << ": " << r.Output;
  std::vector<std::string> lines;
  for (const std::string& l : SplitLines(r.Output))
    if (!l.empty()) lines.push_back(l);
  return lines;
}

// ascii() escapes line breaks and non-ASCII characters, so each link stays on one line whatever
// its texts hold. Unlike in the model's facts, rows come before columns here.
const char* const kHlinkXlrdScript =
    "import sys, xlrd\n"
    "book = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
    "for sh in book.sheets():\n"
    "    for l in sh.hyperlink_list:\n"
    "        print(ascii((sh.name, l.frowx, l.fcolx, l.lrowx, l.lcolx, l.type, l.url_or_path, l.textmark,\n"
    "                     l.desc, l.quicktip)))\n";

// openpyxl hangs links on cells, so the script walks the cells. Their keys are (row, column)
// pairs, and sorting them makes the output independent of the order in which the package lists its
// links.
const char* const kHlinkOpenpyxlScript =
    "import io, sys, openpyxl\n"
    "wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))\n"
    "for ws in wb.worksheets:\n"
    "    for key in sorted(ws._cells):\n"
    "        h = ws._cells[key].hyperlink\n"
    "        if h is not None:\n"
    "            print(ascii((ws.title, key, h.ref, h.target, h.location, h.tooltip, h.display)))\n";

// Reads AFile, saves it under AOut in the same format, reads that again:
// our model's links and the oracle's must be the same on both sides.
void HlinkCheckResave(const std::filesystem::path& AFile, const std::filesystem::path& AOut,
                      const std::string& AOracle) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AFile));
  // Taken before the save, so that a change the save itself makes to the book cannot slip into the
  // expected facts.
  const std::vector<std::string> before = HlinkModelFacts(book);
  // Without this, two empty lists would compare equal and the check would pass without having seen
  // a link.
  EXPECT_FALSE(before.empty()) << "the catalogue says the file has hyperlinks";
  book.SaveToFile(PathToText(AOut));
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(AOut));
  EXPECT_EQ(HlinkModelFacts(back), before);
  // The oracle reads the source file itself, not our model of it, so a link that our reader drops
  // on both loads still shows up as missing from the resaved file.
  const std::vector<std::string> original = HlinkOracleLines(AOracle, AFile);
  const std::vector<std::string> resaved = HlinkOracleLines(AOracle, AOut);
  EXPECT_EQ(Differences(original, resaved, "original", "resaved", 8), "");
  EXPECT_EQ(original.size(), resaved.size());
}

TEST(HyperlinksCorpus, XlsLinksSurviveAResave) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("hlink_corpus_xls");
  const std::vector<TCatalogueEntry> files = HlinkCorpusFiles({"xls-biff8"});
  // An empty selection would let the loop below pass without checking anything.
  ASSERT_FALSE(files.empty()) << "no BIFF8 workbook with hyperlinks in the catalogue";
  for (const TCatalogueEntry& e : files) {
    SCOPED_TRACE(e.Path);
    // Only the file name is kept, so every result lies directly in the temporary directory,
    // whatever folder the entry's path names.
    const std::filesystem::path out = dir / std::filesystem::path(e.Path).filename();
    HlinkCheckResave(CorpusDir() / e.Path, out, kHlinkXlrdScript);
  }
}

TEST(HyperlinksCorpus, PackageLinksSurviveAResave) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("hlink_corpus_xlsx");
  const std::vector<TCatalogueEntry> files = HlinkCorpusFiles({"xlsx", "xlsm"});
  ASSERT_FALSE(files.empty()) << "no package with hyperlinks in the catalogue";
  for (const TCatalogueEntry& e : files) {
    SCOPED_TRACE(e.Path);
    // The name keeps its extension, so an .xlsm workbook is saved under an .xlsm name again.
    const std::filesystem::path out = dir / std::filesystem::path(e.Path).filename();
    HlinkCheckResave(CorpusDir() / e.Path, out, kHlinkOpenpyxlScript);
  }
}

}  // namespace
}  // namespace xls::test
