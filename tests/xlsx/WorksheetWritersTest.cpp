// Sheet parts written by other programs go through the model: read, write,
// read again gives the same model and the same streamed content, the second
// write is the first, and openpyxl reads the same sheets from the package
// with the parts as written as from the original.

#include <gtest/gtest.h>

#include "tests/xlsx/WorksheetTestSupport.h"

namespace xls::test {
namespace {

// The sample workbooks of xlsxwriter (normal and constant-memory mode) and
// openpyxl, in ADir.
std::vector<std::filesystem::path> WriteSamples(const std::filesystem::path& ADir) {
  const TCommandResult made = RunOracle("worksheet_samples.py", {ADir.string()});
  EXPECT_EQ(made.ExitCode, 0);
  std::vector<std::filesystem::path> out;
  for (const auto& name : SplitLines(made.Output))
    if (!name.empty()) out.push_back(ADir / name);
  return out;
}

void CheckPackages(const std::vector<std::filesystem::path>& APackages, const std::filesystem::path& ADir,
                   int32_t AMinParts) {
  int32_t parts = 0;
  std::string warnings;
  const std::filesystem::path copies = ADir / "copies";
  std::filesystem::create_directories(copies);
  const int32_t compared = CompareSheetsWithOpenpyxl(APackages, copies, {}, parts, warnings);
  EXPECT_EQ(compared, static_cast<int32_t>(APackages.size()));
  EXPECT_GE(parts, AMinParts);
  // These writers use nothing the model does not know.
  EXPECT_EQ(warnings, "");
}

TEST(WorksheetWriters, XlsxwriterAndOpenpyxlSheets) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  OracleAvailable(HavePythonModule("xlsxwriter"),
                  "python3-xlsxwriter is not installed: only openpyxl's workbook is checked");
  const std::filesystem::path dir = MakeTempDir("worksheet_writers");
  const auto samples = WriteSamples(dir);
  ASSERT_FALSE(samples.empty());
  CheckPackages(samples, dir, static_cast<int32_t>(samples.size()) * 2);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

TEST(WorksheetWriters, LibreOfficeSheets) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("worksheet_libreoffice");
  std::vector<std::string> sources;
  for (const auto& p : WriteSamples(dir))
    if (p.filename() != "xlsxwriter_constant_memory.xlsx") sources.push_back(p.string());
  ASSERT_FALSE(sources.empty());
  const std::filesystem::path converted = dir / "libreoffice";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(sources, "xlsx", converted));
  std::vector<std::filesystem::path> packages;
  for (const auto& s : sources) {
    const std::filesystem::path p = converted / std::filesystem::path(s).filename();
    ASSERT_TRUE(std::filesystem::exists(p)) << p;
    packages.push_back(p);
  }
  CheckPackages(packages, dir, static_cast<int32_t>(packages.size()) * 2);
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
