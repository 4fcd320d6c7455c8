// The README's example program: the source the build compiled is the text
// the README shows, and the program, run on a workbook openpyxl made,
// prints the cells it reads and saves a workbook in which openpyxl finds the
// changed cell, the total's formula with its calculated value and the bar
// chart over the amounts (its series named by the header, valued by the
// amounts).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ReadmeExample, CompiledSourceIsTheReadmeText) {
  const std::string readme = ReadText(XLS_README);
  const std::string begin = "<!-- example:begin -->\n```cpp\n";
  const std::string end = "```\n<!-- example:end -->";
  const size_t from = readme.find(begin);
  ASSERT_NE(from, std::string::npos) << "README.md has no example block";
  const size_t to = readme.find(end, from);
  ASSERT_NE(to, std::string::npos) << "README.md's example block is not closed";
  EXPECT_EQ(readme.substr(from + begin.size(), to - from - begin.size()), ReadText(XLS_README_EXAMPLE_SOURCE));
}

TEST(ReadmeExample, SavedWorkbookReadsInOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("readme-example");
  const fs::path in = dir / "sales.xlsx";
  const fs::path out = dir / "sales-total.xlsx";
  const TCommandResult made = RunOracle("make_readme_input_openpyxl.py", {in.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;

  const TCommandResult run =
      RunCommand(ShellQuote(XLS_README_EXAMPLE) + " " + ShellQuote(in.string()) + " " + ShellQuote(out.string()));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(run.Output, "North: 10\nSouth: 20.5\nEast: 7\nTotal: 47.5\n");

  const TCommandResult cells = RunPython(R"(
import sys, openpyxl
f = openpyxl.load_workbook(sys.argv[1])["Sales"]
v = openpyxl.load_workbook(sys.argv[1], data_only=True)["Sales"]
print(f["B2"].value, f["A5"].value, f["B5"].value, v["B5"].value)
)",
                                         {out.string()});
  ASSERT_EQ(cells.ExitCode, 0) << cells.Output;
  EXPECT_EQ(cells.Output, "20 Total =SUM(B2:B4) 47.5\n");

  const TCommandResult charts = RunOracle("openpyxl_charts.py", {out.string()});
  ASSERT_EQ(charts.ExitCode, 0) << charts.Output;
  EXPECT_EQ(charts.Output, "Sales\t1\tbarChart\tSales!$B$1,-,Sales!$B$2:$B$4,-,-,-\n");
}

}  // namespace
}  // namespace xls::test
