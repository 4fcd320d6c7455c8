// The sheet settings of packages of ../shared/corpus through the facade:
// protection, header and footer texts (blanks at their ends kept and
// marked), custom views, phonetic properties, OLE objects (plain and wrapped in
// alternate content), ActiveX controls and custom properties come back as
// the original held them, every r:id of a sheet names the part it named,
// and no element naming a part appears that the original did not have (a
// preview picture of an OLE object is no sheet background).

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
      // and in their custom views.
      {"closedxml/tdf111974.xlsm", {"customSheetViews", "phoneticPr", "headerFooter", "sheetProtection"}},
      {"poi/ExcelWithAttachments.xlsm", {"oleObjects"}},
      // Every OLE object of this file has a binary part, which is not
      // carried through: no oleObjects, and no picture in their place.
      {"poi/bug64512_embed.xlsx", {}},
      {"openpyxl/vba-test.xlsm", {"controls"}},
      {"openpyxl/vba+comments.xlsm", {}},
      {"closedxml/TemplateWithTableSourcePivotTables.xlsx", {"customProperties"}},
      {"phpspreadsheet/issue.4248.xlsx", {"phoneticPr"}},
  };
  const std::filesystem::path dir = MakeTempDir("api_sheet_settings_corpus");
  const std::string script = ReadFileBytes(SourceDir() / "tests/xlsx/oracles/sheet_settings_roundtrip.py");
  for (const TCorpusCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::filesystem::path original = CorpusDir() / c.File;
    const std::filesystem::path copy = dir / (std::filesystem::path(c.File).stem().string() + ".xlsx");
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(original));
    book.SaveToFile(PathToText(copy));
    const TCommandResult r =
        RunPython(script, {"compare", original.string(), copy.string(), "workbook:workbookProtection",
                           "sheetProtection", "protectedRanges", "headerFooter", "scenarios",
                           "dataConsolidate", "customSheetViews", "phoneticPr", "customProperties", "ignoredErrors",
                           "smartTags", "oleObjects", "controls", "webPublishItems"});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::set<std::string> compared;
    for (const std::string& line : SplitLines(r.Output)) {
      if (line.empty()) continue;
      EXPECT_TRUE(line.ends_with("\tsame")) << line;
      const std::vector<std::string> fields = [&] {
        std::vector<std::string> out;
        for (size_t at = 0;;) {
          const size_t tab = line.find('\t', at);
          out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
          if (tab == std::string::npos) return out;
          at = tab + 1;
        }
      }();
      if (fields.size() == 3) compared.insert(fields[1]);
    }
    for (const std::string& tag : c.Tags) EXPECT_TRUE(compared.count(tag)) << tag << " was not compared";
  }
}

}  // namespace
}  // namespace xls
