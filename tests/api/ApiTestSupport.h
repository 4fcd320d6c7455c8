#pragma once
// Helpers of the workbook API's tests: workbooks written by python3-xlwt,
// the oracle dump of ../shared/tools/cellsdump and the wbtool program.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {

// The wbtool of this build, or the one named by XLS_WBTOOL_PATH.
inline std::filesystem::path WbtoolPath() {
  const char* path = std::getenv("XLS_WBTOOL_PATH");
  return path && *path ? std::filesystem::path(path) : std::filesystem::path(XLS_WBTOOL);
}

// Runs a script with an xlwt workbook `wb` (xlwt imported), then saves it
// to the path given; fails the test when python fails.
inline void WriteXlwtBook(const std::filesystem::path& APath, const std::string& ABody) {
  const TCommandResult r = RunPython("import sys, xlwt\nwb = xlwt.Workbook()\n" + ABody + "\nwb.save(sys.argv[1])\n",
                                     {APath.string()});
  ASSERT_EQ(r.ExitCode, 0) << "xlwt failed on " << APath;
}

// wbtool with the arguments (each quoted); stderr joins stdout when asked.
inline TCommandResult Wbtool(const std::vector<std::string>& AArgs, bool AWithErrors = false) {
  std::string cmd = ShellQuote(WbtoolPath().string());
  for (const std::string& a : AArgs) cmd += " " + ShellQuote(a);
  return RunCommand(cmd + (AWithErrors ? " 2>&1" : " 2>/dev/null"));
}

}  // namespace xls::test
