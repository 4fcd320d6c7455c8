// The package layer and the package part models on packages that openpyxl
// and LibreOffice write here and now, checked against Python's zipfile and
// XML parser, openpyxl and LibreOffice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PackageTestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using namespace xls::test;

class OPCRealPackages : public testing::Test {
protected:
  static void SetUpTestSuite() {
    Dir = MakeTempDir("opc-real");
    if (!HavePythonModule("openpyxl")) return;
    const fs::path made = Dir / "openpyxl.xlsx";
    Made = RunOracle("make_package_workbook.py", {made.string()});
    if (Made.ExitCode == 0 && fs::exists(made)) Openpyxl = made.string();
    if (Openpyxl.empty() || !HaveLibreOffice()) return;
    Conversion = ConvertWithLibreOffice({Openpyxl}, "xlsx", Dir / "lo", 300);
    Converted = Conversion && fs::exists(Dir / "lo" / "openpyxl.xlsx");
    if (!Converted) return;
    fs::rename(Dir / "lo" / "openpyxl.xlsx", Dir / "libreoffice.xlsx");  // names of their own for the CSV
    Libre = (Dir / "libreoffice.xlsx").string();
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  // The packages available here: openpyxl's, and LibreOffice's where it is
  // installed.
  static std::vector<std::string> Packages() {
    std::vector<std::string> out;
    if (!Openpyxl.empty()) out.push_back(Openpyxl);
    if (!Libre.empty()) out.push_back(Libre);
    return out;
  }

  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    ASSERT_EQ(Made.ExitCode, 0) << Made.Output;
    ASSERT_FALSE(Openpyxl.empty()) << "openpyxl wrote no workbook";
    // LibreOffice there, a conversion that failed is a failure; an office
    // that failed on its own skips every test of the suite.
    if (OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed: its package is not checked")) {
      if (!Conversion.GaveUp.empty()) XLS_SKIP_OUTSIDE_FAILURE(Conversion.Program, Conversion.GaveUp);
      ASSERT_TRUE(Converted) << "LibreOffice did not convert " << Openpyxl << ": " << Conversion.Said;
    }
  }

  static inline TCommandResult Made;
  static inline TConversion Conversion;
  static inline bool Converted = false;
  static inline fs::path Dir;
  static inline std::string Openpyxl;
  static inline std::string Libre;
};

TEST_F(OPCRealPackages, PartsResaveToTheExpectedBytes) {
  EXPECT_GE(CheckModelParts(Packages()), 6 * static_cast<int32_t>(Packages().size()));
}

TEST_F(OPCRealPackages, OpenIntoTheFullPartTree) {
  const std::map<std::string, std::vector<std::string>> oracle = TreeOracle(Packages());
  for (const std::string& path : Packages()) {
    SCOPED_TRACE(path);
    TFileStream in(path, fmOpenRead);
    TOPC_XLSX package;
    package.OpenRead(in);
    EXPECT_GE(ExpectSameTree(package, oracle.at(path)), 8);
    // The hyperlink is an external relationship of the first sheet.
    TOPCItemList links;
    ASSERT_TRUE(package.Workbook()->FindByType(kOPCRelWorksheet, links, true));
    TOPCItemList hyperlinks;
    ASSERT_TRUE(links[0]->FindByType(kOPCRelHyperlink, hyperlinks, true));
    EXPECT_EQ(hyperlinks[0]->TargetMode(), otmExternal);
    EXPECT_EQ(hyperlinks[0]->Name(), u"https://example.org/a?b=1&c=2");
  }
}

TEST_F(OPCRealPackages, UntouchedCopiesReadTheSame) {
  std::vector<std::string> all, copies;
  for (const std::string& path : Packages()) {
    const std::string copy = (Dir / ("copy-" + std::to_string(copies.size()) + ".xlsx")).string();
    CopyPackage(path, copy);
    copies.push_back(copy);
    all.push_back(path);
  }
  all.insert(all.end(), copies.begin(), copies.end());
  std::map<std::string, std::string> values = CellValues(all);
  const std::vector<std::string> packages = Packages();
  for (size_t i = 0; i < packages.size(); ++i) {
    ASSERT_FALSE(values[packages[i]].starts_with("ERROR")) << packages[i];
    EXPECT_NE(values[packages[i]].find("FR0029"), std::string::npos);
    EXPECT_EQ(values[copies[i]], values[packages[i]]) << packages[i];
  }
  XLS_REQUIRE_LIBREOFFICE();
  const auto before = SofficeCsv(Dir, "csv-before", packages);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  const auto after = SofficeCsv(Dir, "csv-after", copies);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_EQ(before.size(), packages.size());
  ASSERT_EQ(after.size(), copies.size());
  for (size_t i = 0; i < packages.size(); ++i) EXPECT_EQ(after.at(copies[i]), before.at(packages[i])) << packages[i];
}

}  // namespace
}  // namespace xls
