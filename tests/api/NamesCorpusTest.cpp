// The defined names of the corpus packages: read, compiled after the read
// and written again, they are the names openpyxl sees in the original, and
// a name openpyxl takes for one cell or area of one sheet is a simple name
// here whose cells the workbook reaches.

#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

// "name|scope|definition" per name of a package, sorted; the definition
// without blanks (formula text may be spaced either way). A last line
// "simple|name" for each name that is one cell or area of one sheet.
std::vector<std::string> OpenpyxlNameLines(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import sys, re, warnings, zipfile, openpyxl\n"
      "warnings.simplefilter('ignore')\n"
      "try:\n"
      "    z = zipfile.ZipFile(sys.argv[1])\n"
      "    book = [n for n in z.namelist() if n.endswith('workbook.xml')]\n"
      "    if not book or b'definedName' not in z.read(book[0]): sys.exit(0)\n"
      "    wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
      "except Exception:\n"
      "    sys.exit(3)\n"
      "out = []\n"
      "dn = wb.defined_names\n"
      "items = [(d, d.localSheetId) for d in dn.definedName] if hasattr(dn, 'definedName') else \\\n"
      "    [(d, None) for d in dn.values()] + [(d, i) for i, ws in enumerate(wb.worksheets) for d in "
      "ws.defined_names.values()]\n"
      "for d, local in items:\n"
      "    text = (d.attr_text or '').replace(' ', '')\n"
      "    out.append('%s|%s|%s' % (d.name, local, text))\n"
      "    if re.fullmatch(r\"('[^']+(?:''[^']*)*'|[A-Za-z_][\\w.]*)!\\$[A-Z]+\\$\\d+(:\\$[A-Z]+\\$\\d+)?\", text):\n"
      "        out.append('simple|%s|%s' % (d.name, local))\n"
      "for o in sorted(out): print(o)\n",
      {AFile.string()});
  if (r.ExitCode != 0) return {"openpyxl failed"};
  return SplitLines(r.Output);
}

TEST(NamesCorpus, NamesSurviveAReadAndAWriteAndSimpleNamesAreKnown) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_names_corpus");
  int32_t files = 0, simple = 0;
  for (const std::string& path : CorpusPackages()) {
    const std::filesystem::path file = CorpusDir() / path;
    const std::vector<std::string> oracle = OpenpyxlNameLines(file);
    if (oracle.empty() || oracle[0] == "openpyxl failed") continue;
    SCOPED_TRACE(path);
    TXLSSpreadsheet book;
    book.Errors().SetSaveToList(true);
    try {
      book.LoadFromFile(PathToText(file));
    } catch (const EXLSException&) {
      continue;  // the package tests deal with what is refused
    }
    const std::filesystem::path out = dir / "again.xlsx";
    book.SaveToFile(PathToText(out), xvExcel2007);
    const std::vector<std::string> again = OpenpyxlNameLines(out);
    EXPECT_EQ(again, oracle);
    for (const std::string& line : oracle) {
      if (line.rfind("simple|", 0) != 0) continue;
      const size_t bar = line.find('|', 7);
      const std::string name = line.substr(7, bar - 7);
      if (line.substr(bar + 1) != "None") continue;  // Find sees workbook-level names
      const TXLSName* found = book.Names().Find(U16(name));
      ASSERT_NE(found, nullptr) << name;
      EXPECT_TRUE(found->SimpleName() == xsntRef || found->SimpleName() == xsntArea) << name;
      ++simple;
    }
    ++files;
  }
  EXPECT_GT(files, 3);
  EXPECT_GT(simple, 0);
}

}  // namespace
}  // namespace xls
