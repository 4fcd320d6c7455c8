// Whole chart parts of real packages (the corpus's, and the packages made at
// test time by python3-xlsxwriter and LibreOffice): every xl/charts/*.xml
// (and those of the packages of the chart kinds python3-xlsxwriter and
// openpyxl write, tests/oracles/make_chart_types_xlsxwriter.py and
// make_chart_kinds_openpyxl.py, and LibreOffice's package of the first)
// whose document element is
// c:chartSpace reads alone into the chart document
// and is written back with the same infoset, after the normalisation of
// tests/oracles/dml_compare.py, or its difference is in
// chart-part-known-differences.tsv. A second read and write of the written
// part gives the same bytes, and so does a copy of the chart read.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/drawingml/DrawingElementRoundTrip.h"
#include "tests/support/XpgRoundTrip.h"
#include "workbook/chartml/XPGDocXLSXChart.h"

namespace xls::chart_part_test {

using namespace xls::test;
namespace fs = std::filesystem;

// The bytes the chart document writes.
std::string Saved(TXPGDocXLSXChart& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  return std::string(stream.Bytes());
}

// The packages of the DrawingML round trips, the packages of chart kinds of
// python3-xlsxwriter and openpyxl, and LibreOffice's writing of the first
// (each made once for its script, in a cache folder named after it). An
// office that gave up making one is noted: the caller's test skips.
TDmlPackages ChartPackages() {
  TDmlPackages found = DmlPackages();
  const auto cached = [](const char* AScript, const char* AFile) {
    const fs::path script = OraclesDir() / AScript;
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "-%016zx", std::hash<std::string>{}(ReadFileBytes(script)));
    return fs::path(XLS_DML_FIXTURE_CACHE) / (fs::path(AFile).stem().string() + stamp) / AFile;
  };
  const fs::path types = cached("make_chart_types_xlsxwriter.py", "chart_types.xlsx");
  const fs::path kinds = cached("make_chart_kinds_openpyxl.py", "chart_kinds.xlsx");
  const fs::path written = types.parent_path().parent_path() / ("libreoffice-" + types.parent_path().filename().string()) /
                           types.filename();
  // The maker of APackage with the script AScript.
  const auto make = [](const fs::path& APackage, const char* AScript) {
    return [APackage, AScript](const fs::path& AFolder) {
      const TCommandResult r = RunOracle(AScript, {(AFolder / APackage.filename()).string()});
      EXPECT_EQ(r.ExitCode, 0) << AScript << ": " << r.Output;
      return r.ExitCode == 0;
    };
  };
  AddMadePackage(found, "xlsxwriter/chart_types", types, HavePythonModule("xlsxwriter"),
                 "python3-xlsxwriter is not installed", make(types, "make_chart_types_xlsxwriter.py"));
  AddMadePackage(found, "openpyxl/chart_kinds", kinds, HavePythonModule("openpyxl"),
                 "python3-openpyxl is not installed", make(kinds, "make_chart_kinds_openpyxl.py"));
  // LibreOffice writes its own chart XML (data labels' number format
  // before the labels of single points, for one).
  if (fs::exists(types))
    AddMadePackage(found, "libreoffice/chart_types", written, HaveLibreOffice(), "LibreOffice (soffice) is not installed",
                   LibreOfficeXlsxMaker(types));
  else
    found.Absent.push_back("libreoffice/chart_types: the package of chart kinds is missing");
  return found;
}

TEST(ChartPartRoundTrip, EveryChartPartOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = ChartPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  int32_t series = 0;
  std::string unstable, miscopied;
  const fs::path again = MakeTempDir("chart_part_again");
  const TDmlRoundTrip r = ExpectDmlElementsRoundTrip<TXPGDocXLSXChart>(
      "chart_parts", {"--kinds", "c:chartSpace"}, "tests/chartml/chart-part-known-differences.tsv", found,
      [&](TXPGDocXLSXChart& ADoc, const std::string& AFile) {
        chartml::TCT_PlotArea* plot = ADoc.ChartSpace()->Chart()->PlotArea();
        for (int32_t i = 0; i < plot->Charts()->Count(); ++i)
          if (chartml::TCT_BarChart* bar = plot->Charts_BarChart(i))
            series += bar->BarChartShared()->SerXpgList()->Count();
        // Written once, the part is what the model writes: a second round
        // trip changes no byte.
        if (!test::XpgSecondWriteSame(ADoc, again, fs::path(AFile).filename().string()))
          unstable += "  " + AFile + "\n";
        const std::unique_ptr<drawingml::TXPGChartDocBase> copy = ADoc.CopyChart();
        if (Saved(static_cast<TXPGDocXLSXChart&>(*copy)) != Saved(ADoc)) miscopied += "  " + AFile + "\n";
      });
  EXPECT_TRUE(unstable.empty()) << "parts whose second read and write differs from the first:\n" << unstable;
  EXPECT_TRUE(miscopied.empty()) << "parts whose copy writes other bytes than the chart read:\n" << miscopied;
  fs::remove_all(again);
  if (found.Absent.empty()) {
    EXPECT_GT(r.OfKind.at("c:chartSpace"), 40) << "the packages hold fewer chart parts than they did";
    EXPECT_GT(series, 20);
  }
}

}  // namespace xls::chart_part_test
