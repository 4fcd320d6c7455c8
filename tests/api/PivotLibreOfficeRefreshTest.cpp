// A refresh in LibreOffice against the cells a package holds, value by
// value under the same labels (row members, column members, data field),
// whatever the layout of either report: for a package with a report in
// its cells and row and column items (made with openpyxl), for LibreOffice's
// own package, and for the engine's read and written copy of each; and a
// wrong value in the cells named by its labels.

#include <gtest/gtest.h>

#include "PivotRefreshTestSupport.h"

namespace xls::test {
namespace {

const char* const kKnown = "tests/xlsx/pivot-refresh-known-differences.tsv";

// The made packages and both oracles' maps of them and of their copies,
// from one LibreOffice for the whole program; made by the first test that
// asks.
struct TMadeRun {
  std::string Absent;
  TPivotRefreshRun Run;
  std::filesystem::path OpenpyxlTables;  // make_pivot_openpyxl.py's package, without report cells
};

TMadeRun& MadeRun() {
  static TMadeRun made = [] {
    TMadeRun out;
    const std::filesystem::path dir = MakeTempDir("api_pivot_refresh");
    const std::filesystem::path report = dir / "made" / "pivot_report.xlsx";
    const std::filesystem::path wrong = dir / "made" / "pivot_report_wrong.xlsx";
    std::vector<TPivotPackage> made = MadePivotPackages(dir / "made", out.Absent);
    for (const auto& [path, args] : {std::pair{report, std::vector<std::string>{report.string()}},
                                     std::pair{wrong, std::vector<std::string>{wrong.string(), "--wrong"}}}) {
      const TCommandResult r = RunOracle("make_pivot_report_openpyxl.py", args);
      EXPECT_EQ(r.ExitCode, 0) << path << ": " << r.Output;
    }
    std::vector<TPivotPackage> compared = {{"make_pivot_report_openpyxl.py", report}};
    for (const TPivotPackage& p : made) {
      if (p.Label == "make_pivot_openpyxl.py")
        out.OpenpyxlTables = p.Path;
      else
        compared.push_back(p);
    }
    std::vector<std::filesystem::path> more = {wrong};
    if (!out.OpenpyxlTables.empty()) more.push_back(out.OpenpyxlTables);
    out.Run = RunPivotRefreshes(compared, more, dir);
    return out;
  }();
  return made;
}

#define XLS_REQUIRE_PIVOT_REFRESH()            \
  XLS_REQUIRE_LIBREOFFICE();                   \
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");       \
  XLS_REQUIRE_PYTHON_MODULE("uno")

TEST(PivotLibreOfficeRefresh, MadeReportsAndTheirCopiesMeetTheRefresh) {
  XLS_REQUIRE_PIVOT_REFRESH();
  TMadeRun& made = MadeRun();
  ASSERT_EQ(made.Absent, "");
  ASSERT_EQ(made.Run.Pairs.size(), 2u);
  // openpyxl's nested report and its copy; LibreOffice's own three tables
  // keep no row or column items (listed).
  EXPECT_EQ(ExpectRefreshesMeetCells(made.Run, kKnown), 2);
  const TPivotReports& report = made.Run.Maps.Held["pivot_report.xlsx"];
  ASSERT_EQ(report.Tables.size(), 1u);
  EXPECT_EQ(report.Tables[0].Values.size(), 18u) << "nine report rows of two data fields";
}

TEST(PivotLibreOfficeRefresh, AWrongCellIsNamedByItsLabels) {
  XLS_REQUIRE_PIVOT_REFRESH();
  TMadeRun& made = MadeRun();
  const TPivotReports& shown = made.Run.Maps.Shown["pivot_report_wrong.xlsx"];
  const TPivotReports& held = made.Run.Maps.Held["pivot_report_wrong.xlsx"];
  ASSERT_EQ(shown.Tables.size(), 1u);
  ASSERT_EQ(held.Tables.size(), 1u);
  EXPECT_EQ(ReportMapDifference(shown.Tables[0], held.Tables[0]),
            "\n    LibreOffice gives 1.0, the file holds 2.0 at [[\"south\", \"pears\"]\t[]\t0]");
}

// openpyxl writes no report cells and no row or column items: there is
// nothing in its package for a refresh to meet.
TEST(PivotLibreOfficeRefresh, OpenpyxlPackageHoldsNoReport) {
  XLS_REQUIRE_PIVOT_REFRESH();
  TMadeRun& made = MadeRun();
  ASSERT_FALSE(made.OpenpyxlTables.empty());
  const TPivotReports& held = made.Run.Maps.Held[made.OpenpyxlTables.filename().string()];
  const TPivotReports& shown = made.Run.Maps.Shown[made.OpenpyxlTables.filename().string()];
  EXPECT_EQ(held.Tables.size(), 14u);
  for (const TPivotReport& t : held.Tables) EXPECT_EQ(t.Note, "no items") << t.Name;
  // LibreOffice does compute the reports.
  EXPECT_EQ(shown.Tables.size(), 14u);
  int32_t values = 0;
  for (const TPivotReport& t : shown.Tables) values += static_cast<int32_t>(t.Values.size());
  EXPECT_GT(values, 0);
}

TEST(PivotRefreshMaps, ValuesAlikeWithinTheTolerance) {
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"135125.44", "135125.4400000001", true}, {"1.0", "1", true},  {"0.0", "1e-12", true},
      {"1.0", "1.00001", false},                {"2.0", "1.0", false}, {"east", "east", true},
      {"east", "East", false},                  {"", "0.0", false},    {"1.0", "1.0x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameReportValue(c.A, c.B), c.Same) << c.A << " / " << c.B;
}

// LibreOffice renames a table whose name another has, in the order it reads
// them: tables of one sheet left unpaired by name pair in the order of their
// top-left cells, and a table on no other side is named.
TEST(PivotRefreshMaps, RenamedTablesPairByPlace) {
  const auto reports = [](const std::string& ALines) { return ParsePivotReports(ALines)["f"]; };
  const TPivotReports shown = reports(
      "f\tS\tPivotTable1\tcells\t1\tB3\nf\tS\tPivotTable1\t[]\t[]\t0\t1.0\n"
      "f\tT\tDataPilot2\tcells\t1\tA20\nf\tT\tDataPilot2\t[]\t[]\t0\t2.0\n"
      "f\tT\tDataPilot3\tcells\t1\tC2\nf\tT\tDataPilot3\t[]\t[]\t0\t3.0\n"
      "f\tU\tOnly\tno report\tA1\n");
  const TPivotReports held = reports(
      "f\tS\tPivotTable1\tcells\t1\tB4\nf\tS\tPivotTable1\t[]\t[]\t0\t1.0\n"
      "f\tT\tPivotTable1\tcells\t1\tA21\nf\tT\tPivotTable1\t[]\t[]\t0\t2.0\n"
      "f\tT\tPivotTable2\tcells\t1\tC3\nf\tT\tPivotTable2\t[]\t[]\t0\t3.0\n");
  std::vector<std::string> pairs;
  for (const auto& [a, b] : PairPivotReports(shown, held))
    pairs.push_back((a ? a->Name : "-") + "=" + (b ? b->Name : "-") + ":" +
                    (a && b && ReportMapDifference(*a, *b).empty() ? "alike" : "apart"));
  EXPECT_EQ(pairs, (std::vector<std::string>{"PivotTable1=PivotTable1:alike", "DataPilot3=PivotTable2:alike",
                                             "DataPilot2=PivotTable1:alike", "Only=-:apart"}));
}

}  // namespace
}  // namespace xls::test
