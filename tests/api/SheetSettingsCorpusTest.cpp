// The sheet settings of packages of ../shared/corpus through the facade:
// protection, header and footer texts (blanks at their ends kept and
// marked), custom views (with their printer settings), pivot selections,
// phonetic properties, OLE objects and controls (plain, and wrapped in
// alternate content with their properties and anchors: form controls are
// only there), background pictures and custom properties come back as
// the original held them, every r:id of a sheet names the part it named,
// no element naming a part appears that the original did not have (a
// preview picture of an OLE object is no sheet background), and every copy
// is a sound package.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

using namespace test;

struct TCorpusCase {
  const char* File;
  std::vector<std::string> Tags;  // each must be compared at least once
};

TEST(SheetSettingsCorpus, ReadWriteKeepsTheSheetSettings) {
  XLS_REQUIRE_CORPUS();
  const TCorpusCase cases[] = {
      // Header and footer texts marked xml:space "preserve", in the sheets
      // and in their custom views; the custom views' own printer settings.
      {"closedxml/tdf111974.xlsm", {"customSheetViews", "phoneticPr", "headerFooter", "sheetProtection"}},
      {"poi/ExcelWithAttachments.xlsm", {"oleObjects"}},
      // Every OLE object of this file has a binary part, which is not
      // carried through: no oleObjects, and no picture in their place.
      {"poi/bug64512_embed.xlsx", {}},
      {"openpyxl/vba-test.xlsm", {"controls"}},
      // Form controls whose properties only the choice holds.
      {"openpyxl/vba+comments.xlsm", {"controls"}},
      // A background picture beside a drawing and a VML drawing.
      {"excelize/Book1.xlsx", {"picture"}},
      {"closedxml/TemplateWithTableSourcePivotTables.xlsx", {"customProperties"}},
      {"phpspreadsheet/issue.4248.xlsx", {"phoneticPr"}},
  };
  const std::filesystem::path dir = MakeTempDir("api_sheet_settings_corpus");
  for (const TCorpusCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::filesystem::path original = CorpusDir() / c.File;
    const std::filesystem::path copy = dir / (std::filesystem::path(c.File).stem().string() + ".xlsx");
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(original));
    book.SaveToFile(PathToText(copy));
    const TCommandResult r =
        RunOracle("sheet_settings_roundtrip.py", {"compare", original.string(), copy.string(), "workbook:workbookProtection",
                           "sheetProtection", "protectedRanges", "headerFooter", "scenarios",
                           "dataConsolidate", "customSheetViews", "phoneticPr", "customProperties", "ignoredErrors",
                           "smartTags", "picture", "oleObjects", "controls", "webPublishItems"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    const TCommandResult sound = RunOracle("xlsx_package_check.py", {copy.string()});
    EXPECT_EQ(sound.ExitCode, 0);
    EXPECT_EQ(sound.Output, "");
    std::set<std::string> compared;
    for (const std::string& line : SplitLines(r.Output)) {
      if (line.empty()) continue;
      EXPECT_TRUE(line.ends_with("\tsame")) << line;
      const std::vector<std::string> fields = SplitTabs(line);
      if (fields.size() == 3) compared.insert(fields[1]);
    }
    for (const std::string& tag : c.Tags) EXPECT_TRUE(compared.count(tag)) << tag << " was not compared";
  }
}

// The pivot table's sheet of a corpus package gains a pivot selection as
// the application writes one (the first field given as 0, the table named by
// its relationship id, other fields not given): the copy holds the same
// view, its r:id names the same pivot table, and it is a sound package that
// openpyxl opens.
TEST(SheetSettingsCorpus, PivotSelectionsComeBack) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_pivot_selection_corpus");
  const std::filesystem::path pivot = dir / "pivot.xlsx";
  const TCommandResult made = RunPython(
      "import sys, zipfile\n"
      "old = '<sheetView workbookViewId=\"0\"><selection activeCell=\"A3\" sqref=\"A3\"/></sheetView>'\n"
      "new = ('<sheetView workbookViewId=\"0\"><selection activeCell=\"A3\" sqref=\"A3\"/>'\n"
      "       '<pivotSelection pane=\"bottomRight\" showHeader=\"1\" axis=\"axisRow\" max=\"2\" activeRow=\"3\" '\n"
      "       'click=\"1\" r:id=\"rId1\"><pivotArea dataOnly=\"0\" labelOnly=\"1\" fieldPosition=\"0\">'\n"
      "       '<references count=\"1\"><reference field=\"0\" count=\"1\"><x v=\"0\"/></reference></references>'\n"
      "       '</pivotArea></pivotSelection></sheetView>')\n"
      "with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as out:\n"
      "    for item in src.infolist():\n"
      "        data = src.read(item.filename)\n"
      "        if item.filename == 'xl/worksheets/sheet2.xml':\n"
      "            text = data.decode('utf-8')\n"
      "            if old not in text: sys.exit('the sheet view is not the one expected')\n"
      "            data = text.replace(old, new).encode('utf-8')\n"
      "        out.writestr(item, data)\n",
      {(CorpusDir() / "closedxml/ChartsheetAndPivotTable.xlsx").string(), pivot.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;

  const std::filesystem::path copy = dir / "pivot_copy.xlsx";
  {
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(pivot));
    book.SaveToFile(PathToText(copy));
  }
  const TCommandResult r = RunOracle("sheet_settings_roundtrip.py",
                                     {"compare", pivot.string(), copy.string(), "sheetViews"});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> pivotSheet;
  for (const std::string& line : SplitLines(r.Output)) {
    if (line.empty()) continue;
    EXPECT_TRUE(line.ends_with("\tsame")) << line;
    if (line.starts_with("Pivot\t") || line.starts_with("rid\tPivot\t")) pivotSheet.push_back(line);
  }
  EXPECT_EQ(pivotSheet, (std::vector<std::string>{"Pivot\tsheetViews\tsame", "rid\tPivot\tpivotSelection\trId1\tsame"}));

  const TCommandResult sound = RunOracle("xlsx_package_check.py", {copy.string()});
  EXPECT_EQ(sound.ExitCode, 0);
  EXPECT_EQ(sound.Output, "");
  const TCommandResult opened = RunPython(
      "import sys, warnings, openpyxl\nwarnings.simplefilter('ignore')\n"
      "print(openpyxl.load_workbook(sys.argv[1]).sheetnames)\n",
      {copy.string()});
  EXPECT_EQ(opened.ExitCode, 0) << opened.Output;
}

}  // namespace
}  // namespace xls
