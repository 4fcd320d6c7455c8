#pragma once
// The comparisons of wbtool charts with its oracles, for the tests on
// packages made at test time and on the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "support/KnownDifferences.h"

namespace xls::test {

// wbtool charts on a package prints what tests/oracles/package_charts.py
// reads in the package's XML, line for line; answers wbtool's lines.
inline std::vector<std::string> ExpectChartsAsTheXMLSays(const std::filesystem::path& APackage) {
  const TCommandResult oracle = RunOracle("package_charts.py", {APackage.string()});
  const TCommandResult ours = Wbtool({"charts", APackage.string()});
  EXPECT_EQ(ours.ExitCode, oracle.ExitCode);
  EXPECT_EQ(ours.Output, oracle.Output);
  return SplitLines(ours.Output);
}

// A reference with the quotes taken off every sheet name that needs none
// in a package's references (letters, digits, underscores and periods, not
// starting with a digit): the engine quotes any name that is not letters
// and digits alone, LibreOffice only where a reader needs them.
inline std::string LooseQuotes(const std::string& AText) {
  std::string out;
  for (size_t i = 0; i < AText.size();) {
    const size_t close = AText[i] == '\'' ? AText.find("'!", i + 1) : std::string::npos;
    if (close != std::string::npos && close > i + 1 && !std::isdigit(static_cast<unsigned char>(AText[i + 1])) &&
        std::all_of(AText.begin() + static_cast<std::ptrdiff_t>(i) + 1, AText.begin() + static_cast<std::ptrdiff_t>(close),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; })) {
      out += AText.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      out += AText[i++];
    }
  }
  return out;
}

// What of a chart a round trip through LibreOffice keeps: kinds, series
// and references. The title goes; a series name only counts when it is a
// reference (LibreOffice writes no literal names to a package); the cell is
// left out (LibreOffice has no chart sheets: it makes one a worksheet with
// the chart anchored in it).
inline std::vector<std::string> KindsSeriesAndReferences(const std::string& AOutput) {
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(AOutput)) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 6) continue;
    if (f[2] == "chart") f.pop_back();
    if (f.size() == 7 && f[2] == "series" && f[6].find('!') == std::string::npos) f[6].clear();
    f.erase(f.begin() + 1);
    std::string joined;
    for (const std::string& field : f) joined += (joined.empty() ? "" : "\t") + LooseQuotes(field);
    out.push_back(joined);
  }
  return out;
}

// wbtool charts on each .xls workbook gives the chart kinds, series and
// references that the package reader finds in LibreOffice's .xlsx of the
// workbook (one LibreOffice pass for all, into AOutDir), or the workbook
// is listed in AKnownFile (key: the workbook's file name) with the reason;
// and on that .xlsx the lines the package reader prints.
inline void ExpectBiffChartsAsLibreOfficeReadsThem(const std::vector<std::filesystem::path>& ABooks,
                                                   const std::filesystem::path& AOutDir,
                                                   const std::string& AKnownFile) {
  std::vector<std::string> files;
  for (const std::filesystem::path& book : ABooks) files.push_back(book.string());
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(files, "xlsx", AOutDir, 900));
  TKnownDifferences known(AKnownFile, 1);
  int32_t charts = 0;
  for (const std::filesystem::path& book : ABooks) {
    SCOPED_TRACE(book.filename().string());
    const std::filesystem::path converted = AOutDir / (book.stem().string() + ".xlsx");
    ASSERT_TRUE(std::filesystem::exists(converted));
    // LibreOffice's package is one more package wbtool charts reads as
    // its XML says.
    ExpectChartsAsTheXMLSays(converted);
    const TCommandResult ours = Wbtool({"charts", book.string()});
    ASSERT_EQ(ours.ExitCode, 0);
    const TCommandResult oracle = RunOracle("package_charts.py", {converted.string()});
    ASSERT_EQ(oracle.ExitCode, 0);
    const std::vector<std::string> a = KindsSeriesAndReferences(ours.Output);
    const std::vector<std::string> b = KindsSeriesAndReferences(oracle.Output);
    for (const std::string& line : a) charts += line.find("\tchart\t") != std::string::npos;
    if (a == b || known.Has(book.filename().string())) continue;
    ADD_FAILURE() << Differences(a, b, "wbtool", "LibreOffice's package", 20);
  }
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    for (const std::filesystem::path& book : ABooks)
      if (book.filename().string() == AEntry.Fields[0]) return true;
    return false;
  });
  EXPECT_GT(charts, 0);
}

}  // namespace xls::test
