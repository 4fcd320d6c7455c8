// The sheet settings of a package through the facade: a package whose
// sheet carries pivot selections in its view (with fields given as 0 and
// fields not given), sheet protection and protected ranges (with the hashes of
// the newer password schemes, as the workbook protection does), header and
// footer texts with blanks at their ends, scenarios, auto filter and sort state,
// data consolidation, custom
// views (with printer settings of their own), phonetic properties, custom properties, cell watches, ignored
// errors, smart tags, a background picture, OLE objects and controls (form
// controls and objects in alternate content among them, whose preview
// pictures are images of the sheet too) and web publish items, in a
// workbook whose write reservation has a newer password hash, is read
// and written again, and each element of the copy is compared with the
// original by Python's xml.etree (tests/oracles/sheet_settings_roundtrip.py).

#include <gtest/gtest.h>

#include <map>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorkbookOptions.h"

namespace xls {
namespace {

using namespace test;

const char* const kScript = "sheet_settings_roundtrip.py";

class TSheetSettingsXLSX : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = MakeTempDir("api_sheet_settings");
    Original = Dir / "original.xlsx";
    Copy = Dir / "copy.xlsx";
    const TCommandResult r = RunOracle(kScript, {"build", Original.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Original));
    book.SaveToFile(PathToText(Copy));
  }
  std::filesystem::path Dir, Original, Copy;
};

// Each element: "same" when the copy holds it as the original does (less
// the OLE object whose binary part is not carried through; a pageSetup's
// printer settings by their content type and bytes); cell watches are read
// but never written.
TEST_F(TSheetSettingsXLSX, EveryElementComesBackAsItWas) {
  struct TCase {
    const char* Tag;
    const char* Expected;
  };
  const TCase cases[] = {
      {"sheetViews", "same"},
      {"sheetCalcPr", "same"},
      {"sheetProtection", "same"},
      {"protectedRanges", "same"},
      {"scenarios", "same"},
      {"autoFilter", "same"},
      {"sortState", "same"},
      {"dataConsolidate", "same"},
      {"customSheetViews", "same"},
      {"pageSetup", "same"},
      {"phoneticPr", "same"},
      {"customProperties", "same"},
      {"cellWatches", "cellWatches: missing in the copy"},
      {"ignoredErrors", "same"},
      {"smartTags", "same"},
      {"picture", "same"},
      {"oleObjects", "same"},
      {"controls", "same"},
      {"webPublishItems", "same"},
      {"headerFooter", "same"},
      {"workbook:workbookProtection", "same"},
      {"workbook:fileSharing", "same"},
  };
  std::vector<std::string> args = {"compare", Original.string(), Copy.string()};
  for (const TCase& c : cases) args.push_back(c.Tag);
  const TCommandResult r = RunOracle(kScript, args);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, std::string> seen;
  for (const std::string& line : SplitLines(r.Output)) {
    const bool workbook = line.starts_with("workbook\t");
    if (!workbook && !line.starts_with("Settings\t")) continue;
    const size_t tab = line.find('\t', 9);  // both prefixes have 9 characters
    if (tab != std::string::npos) seen[(workbook ? "workbook:" : "") + line.substr(9, tab - 9)] = line.substr(tab + 1);
  }
  for (const TCase& c : cases) EXPECT_EQ(seen[c.Tag], c.Expected) << c.Tag;
}

// Every r:id of the copy's sheet names the part it named in the original:
// kept parts keep their ids (the previews in alternate content included),
// and the OLE object whose binary part is not carried through is left out
// rather than naming the part (the printer settings) that took its id. The
// copy is a sound package that openpyxl opens.
TEST_F(TSheetSettingsXLSX, RelationshipIdsNameTheirOriginalParts) {
  const TCommandResult r = RunOracle(kScript, {"compare", Original.string(), Copy.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> ids;
  for (const std::string& line : SplitLines(r.Output))
    if (line.starts_with("rid\tSettings\t")) ids.push_back(line.substr(13));
  EXPECT_EQ(ids, (std::vector<std::string>{"customPr\trId1\tsame", "picture\trId6\tsame", "oleObject\trId3\tsame",
                                           "objectPr\trId8\tsame", "oleObject\trId3\tsame", "control\trId2\tsame",
                                           "control\trId7\tsame", "control\trId10\tsame", "controlPr\trId9\tsame",
                                           "control\trId10\tsame"}));

  const TCommandResult check = RunOracle("xlsx_package_check.py", {Copy.string()});
  EXPECT_EQ(check.ExitCode, 0);
  EXPECT_EQ(check.Output, "");

  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TCommandResult opened = RunPython(
      "import sys, warnings, openpyxl\nwarnings.simplefilter('ignore')\n"
      "ws = openpyxl.load_workbook(sys.argv[1])['Settings']\nprint(ws['A1'].value, ws['B2'].value)\n",
      {Copy.string()});
  EXPECT_EQ(opened.ExitCode, 0) << opened.Output;
  EXPECT_EQ(opened.Output, "1 4\n");
}

// The hash of a newer password scheme lives beside the 16-bit one: a .xls
// keeps its 16-bit hash as before, and a new password replaces both (a
// stale newer hash would still open the sheet with the old password).
TEST_F(TSheetSettingsXLSX, PasswordHashesStayWithTheirFormat) {
  uint16_t hash = 0;
  {
    TXLSSpreadsheet book;
    book.SetVersion(xvExcel97);
    book[0]->SetAsString(0, 0, u"Locked");
    book[0]->Protection().SetPassword(u"abc");
    hash = book[0]->Protection().PasswordHash();
    book.SaveToFile(PathToText(Dir / "protected.xls"), xvExcel97);
  }
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Dir / "protected.xls"));
    EXPECT_NE(hash, 0);
    EXPECT_EQ(book[0]->Protection().PasswordHash(), hash);
    EXPECT_TRUE(book[0]->Protection().Sheet());
  }
  const std::filesystem::path renewed = Dir / "renewed.xlsx";
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(Original));
    book[0]->Protection().SetPassword(u"abc");
    book.SaveToFile(PathToText(renewed));
  }
  const TCommandResult r = RunPython(
      "import sys, zipfile, xml.etree.ElementTree as ET\n"
      "M = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
      "p = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml')).find(M + 'sheetProtection')\n"
      "print(' '.join(sorted(k for k in p.attrib if k in ('password', 'algorithmName', 'hashValue', "
      "'saltValue', 'spinCount'))))\n",
      {renewed.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output, "password\n");
}

}  // namespace
}  // namespace xls
