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

// One test, so that one LibreOffice makes its package and one refreshes
// every table (each test runs in a process of its own): the made packages
// and the engine's copies of them meet the refresh where they hold reports;
// a wrong value in the cells is named by its labels; openpyxl's own pivot
// package holds no report to meet.
TEST(PivotLibreOfficeRefresh, MadePackagesMeetTheRefreshWhereTheyHoldReports) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::filesystem::path dir = MakeTempDir("api_pivot_refresh");
  const std::filesystem::path report = dir / "made" / "pivot_report.xlsx";
  const std::filesystem::path wrong = dir / "made" / "pivot_report_wrong.xlsx";
  std::string absent;
  const std::vector<TPivotPackage> made = MadePivotPackages(dir / "made", absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_EQ(absent, "");
  ASSERT_EQ(made.size(), 2u);
  ASSERT_EQ(made[0].Label, "make_pivot_openpyxl.py");
  for (const std::vector<std::string>& args : {std::vector<std::string>{report.string()},
                                               std::vector<std::string>{wrong.string(), "--wrong"}}) {
    const TCommandResult r = RunOracle("make_pivot_report_openpyxl.py", args);
    ASSERT_EQ(r.ExitCode, 0) << args[0] << ": " << r.Output;
  }
  // make_pivot_openpyxl.py's package is refreshed but not copied.
  const std::filesystem::path tablesOnly = made[0].Path;
  TPivotRefreshRun run = RunPivotRefreshes({{"make_pivot_report_openpyxl.py", report}, made[1]},
                                           {wrong, tablesOnly}, dir);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_EQ(run.Pairs.size(), 2u);

  // openpyxl's nested report and its copy; LibreOffice's own three tables
  // keep no row or column items (listed).
  EXPECT_EQ(ExpectRefreshesMeetCells(run, kPivotRefreshKnown), 2);
  const TPivotReports& nested = run.Maps.Held["pivot_report.xlsx"];
  ASSERT_EQ(nested.Tables.size(), 1u);
  EXPECT_EQ(nested.Tables[0].Values.size(), 18u) << "nine report rows of two data fields";

  {
    SCOPED_TRACE("a wrong value");
    const TPivotReports& shown = run.Maps.Shown[wrong.filename().string()];
    const TPivotReports& held = run.Maps.Held[wrong.filename().string()];
    ASSERT_EQ(shown.Tables.size(), 1u);
    ASSERT_EQ(held.Tables.size(), 1u);
    EXPECT_EQ(ReportMapDifference(shown.Tables[0], held.Tables[0]),
              "\n    LibreOffice gives 1.0, the file holds 2.0 at [[\"south\", \"pears\"]\t[]\t0]");
  }

  // openpyxl writes no report cells and no row or column items: there is
  // nothing in its package for a refresh to meet, though LibreOffice
  // computes the reports.
  const TPivotReports& held = run.Maps.Held[tablesOnly.filename().string()];
  const TPivotReports& shown = run.Maps.Shown[tablesOnly.filename().string()];
  EXPECT_EQ(held.Tables.size(), 14u);
  for (const TPivotReport& t : held.Tables) EXPECT_EQ(t.Note, "no items") << t.Name;
  EXPECT_EQ(shown.Tables.size(), 14u);
  size_t values = 0;
  for (const TPivotReport& t : shown.Tables) values += t.Values.size();
  EXPECT_GT(values, 0u);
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
