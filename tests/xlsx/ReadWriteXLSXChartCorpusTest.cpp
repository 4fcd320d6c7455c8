// Every package with charts, of ../shared/corpus, made at test time
// (tests/oracles/make_chart_types_xlsxwriter.py, make_chart_kinds_openpyxl.py,
// make_chart_sheet.py) and written by LibreOffice (those made and .xls
// workbooks with charts: ChartPackagesTestSupport.h), read and written by
// the engine, the charts through the chart model:
// - each chart part that a sheet drawing shows (chart sheets' too), and
//   each user-shapes part of such a chart, comes back with the same
//   infoset, after the normalisation of the chart part round trip
//   (tests/oracles/dml_compare.py; its accepted differences,
//   tests/chartml/chart-part-known-differences.tsv, are accepted here);
// - with the same related parts (style, colours, user shapes and what they
//   relate to, embedded data) under the same relationship ids, and no id
//   in the chart without its relationship (tests/oracles/xlsx_chart_parts.py);
// - openpyxl reads the copy of a package it reads with the same chart kinds
//   and series references (tests/oracles/openpyxl_charts.py);
// - a second read and write changes no chart part;
// - LibreOffice reads the same chart objects over the same ranges, with
//   the same shapes drawn over them, in the package and in its copy (both
//   converted to .ods, the charts' facts read by
//   tests/oracles/lo_chart_facts.py), or the package is in
//   tests/xlsx/chart-libreoffice-known-differences.tsv with the reason.
// No chart (nor drawing) is kept as read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>

#include "ChartPackagesTestSupport.h"
#include "WriteXLSXTestSupport.h"
#include "support/KnownDifferences.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

std::string Oracle(const std::string& AScript, const fs::path& AFile, bool& AFailed) {
  const TCommandResult r = RunOracle(AScript, {AFile.string()});
  AFailed = r.ExitCode != 0;
  return r.Output;
}

// The lines of xlsx_chart_parts.py without the chart part's name.
std::string WithoutPartNames(const std::string& ALines) {
  std::string out;
  for (const std::string& line : SplitLines(ALines)) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() == 5) f[2] = "*";
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "\t" : "") + f[i];
    out += "\n";
  }
  return out;
}

std::string ChartPartBytes(const std::string& APackage) {
  std::string out;
  for (const auto& [name, bytes] : ZipParts(APackage))
    if (name.starts_with("xl/charts/")) out += name + " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
  return out;
}

TEST(ReadWriteXLSXChartCorpus, ChartsComeBackThroughTheModelWithTheirParts) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const fs::path dir = MakeTempDir("xlsx_chart_corpus");
  std::string absent;
  const std::vector<TChartPackage> packages = ChartPackages(dir, absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  const bool openpyxl =
      OracleAvailable(HavePythonModule("openpyxl"), "python3-openpyxl is not installed: its charts are not compared");
  TKnownDifferences known("tests/chartml/chart-part-known-differences.tsv", 2);
  int32_t charts = 0, compared = 0, userShapes = 0;
  std::string report, accepted;
  for (const TChartPackage& p : packages) {
    SCOPED_TRACE(p.Label);
    const std::string input = ReadFileBytes(p.Path);
    const TTwoWrites writes = ReadAndWriteTwice(input, "it is kept as read");
    if (writes.ReadFailed) {
      // A package the engine refuses whole (a damaged archive) has no
      // chart to compare.
      std::cout << p.Label << ": " << writes.Problems;
      continue;
    }
    std::string problems = writes.Problems;
    const std::string& first = writes.First;
    const std::string& second = writes.Second;
    if (!first.empty() && !second.empty()) {
      ++compared;
      const fs::path out = dir / "out.xlsx";
      WriteFileBytes(out, first);
      if (ChartPartBytes(second) != ChartPartBytes(first)) problems += "a second read and write changes the charts\n";
      bool failedIn = false, failedOut = false;
      const std::string before = Oracle("xlsx_chart_parts.py", p.Path, failedIn);
      const std::string after = Oracle("xlsx_chart_parts.py", out, failedOut);
      if (failedIn || failedOut) {
        problems += "xlsx_chart_parts.py fails: " + (failedIn ? before : after) + "\n";
      } else {
        if (WithoutPartNames(after) != WithoutPartNames(before))
          problems += "the charts relate to other parts:\n- " + before + "+ " + after;
        // The infosets: each chart part of the original against the part
        // that took its place in the copy.
        const std::vector<std::string> in = SplitLines(before), copied = SplitLines(after);
        std::map<std::string, std::string> outPartOf;
        for (size_t i = 0; i < in.size() && i < copied.size(); ++i) {
          const std::vector<std::string> a = SplitTabs(in[i]), b = SplitTabs(copied[i]);
          if (a.size() == 5 && b.size() == 5 && a[2] != "none" && b[2] != "none") outPartOf.emplace(a[2], b[2]);
        }
        // The user shapes of each chart, against those of the chart that
        // took its place.
        std::map<std::string, std::string> shapesIn, shapesOut;
        for (const auto& [from, into] : {std::pair<const fs::path*, std::map<std::string, std::string>*>{&p.Path, &shapesIn},
                                         {&out, &shapesOut}}) {
          const TCommandResult r = RunOracle("xlsx_chart_parts.py", {"--user-shapes", from->string()});
          EXPECT_EQ(r.ExitCode, 0) << r.Output;
          for (const std::string& line : SplitLines(r.Output))
            if (const std::vector<std::string> f = SplitTabs(line); f.size() == 2) into->emplace(f[0], f[1]);
        }
        for (const auto& [chart, shapes] : shapesIn) {
          const auto to = outPartOf.find(chart);
          const auto copy = to == outPartOf.end() ? shapesOut.end() : shapesOut.find(to->second);
          if (copy == shapesOut.end()) {
            problems += "  the user shapes " + shapes + " of " + chart + " are not in the copy\n";
            continue;
          }
          outPartOf.emplace(shapes, copy->second);
        }
        const fs::path fragments = dir / "fragments", written = dir / "written";
        fs::remove_all(fragments);
        fs::remove_all(written);
        fs::create_directories(written);
        const TCommandResult cut = RunOracle("dml_fragments.py", {"--kinds", "c:chartSpace,c:userShapes",
                                                                  fragments.string(), "in=" + p.Path.string()});
        EXPECT_EQ(cut.ExitCode, 0) << cut.Output;
        const std::vector<std::pair<std::string, std::string>> parts = ZipParts(first);
        for (const std::string& line : SplitLines(ReadFileBytes(fragments / "index.tsv"))) {
          const std::vector<std::string> f = SplitTabs(line);
          const auto to = f.size() == 5 ? outPartOf.find(f[3]) : outPartOf.end();
          if (to == outPartOf.end()) continue;  // a chart no drawing shows, user shapes no chart of one
          const auto part = std::find_if(parts.begin(), parts.end(), [&](const auto& A) { return A.first == to->second; });
          if (part == parts.end()) continue;
          WriteFileBytes(written / f[0], part->second);
          ++(f[1] == "c:userShapes" ? userShapes : charts);
        }
        const TCommandResult compare = RunOracle("dml_compare.py", {fragments.string(), written.string()});
        EXPECT_EQ(compare.ExitCode, 0) << compare.Output;
        for (const std::string& line : SplitLines(compare.Output)) {
          const std::vector<std::string> f = SplitTabs(line);
          if (f.size() != 7) {
            problems += "dml_compare.py: " + line + "\n";
            continue;
          }
          if (known.Has(f[1] + "\t" + f[5]))
            accepted += "  " + p.Label + " " + f[3] + ": " + f[5] + "\n";
          else
            problems += "  " + f[3] + ": " + f[5] + " at " + f[6] + "\n";
        }
      }
      for (const std::string& fault : PackageFaults(out)) problems += "package fault: " + fault + "\n";
      if (openpyxl) {
        const std::string read = Oracle("openpyxl_charts.py", p.Path, failedIn);
        const std::string reread = Oracle("openpyxl_charts.py", out, failedOut);
        if (!failedIn && (failedOut || reread != read))
          problems += "openpyxl reads other charts:\n- " + read + "+ " + reread;
      }
    }
    if (!problems.empty()) report += p.Label + ":\n" + problems;
  }
  std::cout << "compared " << compared << " packages, " << charts << " chart parts, " << userShapes
            << " user-shapes parts\naccepted differences:\n"
            << accepted;
  if (!absent.empty()) std::cout << "not searched: " << absent << "\n";
  EXPECT_EQ(report, "");
  if (absent.empty()) {
    EXPECT_GT(charts, 30);
    EXPECT_GE(userShapes, 4);  // the oracle's three and LibreOffice's
  }
  fs::remove_all(dir);
}

// The packages of the round trip above and the engine's copies of them,
// as LibreOffice reads them (its .ods): the same chart objects over the
// same ranges, with the same titles, scales and 3-D views.
TEST(ReadWriteXLSXChartCorpus, LibreOfficeReadsTheSameChartsInTheCopy) {
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("xlsx_chart_corpus_lo");
  std::string absent;
  const std::vector<TChartPackage> packages = ChartPackages(dir, absent);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  // Each package and the engine's copy of it under names of their own
  // (corpus packages of two folders may share a name), all converted in
  // one LibreOffice pass.
  const fs::path books = dir / "books";
  fs::create_directories(books);
  std::vector<std::string> files;
  std::vector<size_t> copied;
  std::string report;
  for (size_t i = 0; i < packages.size(); ++i) {
    const TChartPackage& p = packages[i];
    std::string copy;
    try {
      TXlsxWriteBook book(true);
      copy = book.ReadAndWrite(ReadFileBytes(p.Path));
    } catch (const std::exception& e) {
      // The round trip test reports a package the engine cannot read or
      // write; here it has no copy to compare.
      std::cout << p.Label << ": " << e.what() << "\n";
      continue;
    }
    const std::string stem = std::to_string(i);
    fs::copy_file(p.Path, books / (stem + "-in" + p.Path.extension().string()));
    WriteFileBytes(books / (stem + "-out.xlsx"), copy);
    files.push_back((books / (stem + "-in" + p.Path.extension().string())).string());
    files.push_back((books / (stem + "-out.xlsx")).string());
    copied.push_back(i);
  }
  const fs::path ods = dir / "ods";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(files, "ods", ods, 900));
  TKnownDifferences known("tests/xlsx/chart-libreoffice-known-differences.tsv", 2);
  int32_t charts = 0, compared = 0, shapes = 0;
  for (size_t i : copied) {
    const TChartPackage& p = packages[i];
    const std::string stem = std::to_string(i);
    if (!fs::exists(ods / (stem + "-in.ods"))) {
      // LibreOffice opens no damaged package (a fuzzer's case).
      std::cout << p.Label << ": LibreOffice writes no .ods of it\n";
      continue;
    }
    ++compared;
    // The charts' kinds, ranges, legends and titles; and apart, their
    // scales, 3-D views and walls, which LibreOffice reads in part from
    // the defaults of the application a package names.
    for (const auto& [facts, options] : {std::pair<std::string, std::vector<std::string>>{"ranges", {"--title"}},
                                         {"scales", {"--scales"}},
                                         {"shapes", {"--shapes"}}}) {
      std::vector<std::string> before, after;
      for (const auto& [side, lines] : {std::pair<const char*, std::vector<std::string>*>{"-in.ods", &before},
                                        {"-out.ods", &after}}) {
        std::vector<std::string> args = options;
        args.push_back((ods / (stem + side)).string());
        const TCommandResult r = RunOracle("lo_chart_facts.py", args);
        if (r.ExitCode != 0) report += p.Label + ": lo_chart_facts.py fails on " + args.back() + ": " + r.Output;
        *lines = SplitLines(r.Output);
      }
      if (facts == "ranges") charts += static_cast<int32_t>(before.size());
      if (facts == "shapes")
        shapes += static_cast<int32_t>(std::count_if(before.begin(), before.end(), [](const std::string& ALine) {
          return !ALine.ends_with("\t-");
        }));
      if (after != before && !known.Has(p.Label + "\t" + facts))
        report += p.Label + " (" + facts + "):\n" + Differences(before, after, "the package", "the copy", 20);
    }
  }
  std::cout << "compared " << compared << " packages, " << charts << " charts, " << shapes
            << " of them with shapes over them\n";
  if (!absent.empty()) std::cout << "not searched: " << absent << "\n";
  EXPECT_EQ(report, "");
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    return std::any_of(copied.begin(), copied.end(), [&](size_t i) { return packages[i].Label == AEntry.Fields[0]; });
  });
  if (absent.empty()) {
    EXPECT_GT(charts, 50);
    EXPECT_GE(shapes, 4);  // the oracle's package's, and LibreOffice's of it
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
