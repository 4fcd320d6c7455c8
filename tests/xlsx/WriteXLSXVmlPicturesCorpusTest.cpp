// Workbooks of ../shared/corpus whose VML drawings show pictures (the icons
// of embedded OLE objects), read and written again: every id the VML
// names leads to the same bytes as in the original.

#include <gtest/gtest.h>

#include <algorithm>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

std::string VmlPictures(const std::filesystem::path& APath) {
  const TCommandResult r = RunOracle("xlsx_vml_pictures.py", {APath.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

TEST(WriteXLSXVmlPicturesCorpus, OleObjectIconsComeBackUnderTheirIds) {
  XLS_REQUIRE_CORPUS();
  const std::filesystem::path dir = MakeTempDir("write_vml_corpus");
  for (const char* name : {"poi/ExcelWithAttachments.xlsm", "closedxml/tdf111974.xlsm"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path original = CorpusDir() / name;
    TXlsxWriteBook book;
    std::string stem = name;
    std::replace(stem.begin(), stem.end(), '/', '_');
    const std::filesystem::path file = dir / stem;
    WriteFileBytes(file, book.ReadAndWrite(ReadFileBytes(original)));

    const std::string before = VmlPictures(original);
    EXPECT_GE(CountOf(before, "sha1:"), 4) << before;
    EXPECT_EQ(CountOf(before, "missing"), 0) << before;
    EXPECT_EQ(VmlPictures(file), before);
    EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace xls::test
