#pragma once
// Helpers of the workbook API's tests: workbooks written by python3-xlwt,
// the oracle dump of ../shared/tools/cellsdump, openpyxl's view of a
// package and the wbtool program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls::test {

// The reports the error manager recorded so far, each as its text
// ("W3004: ..."); the list is emptied for the next step of a test.
inline std::vector<std::string> TakeRecorded(TXLSSpreadsheet& ABook) {
  std::vector<std::string> lines;
  TStringList* list = ABook.Errors().ErrorList();
  for (int32_t i = 0; i < list->Count(); ++i) lines.push_back(U8(list->Strings(i)));
  list->Clear();
  return lines;
}

// A new filter column of the sheet's autofilter for the column AColId.
inline TXLSAutofilterColumn& AddFilterColumn(TXLSWorksheet& ws, int32_t AColId) {
  auto* column = dynamic_cast<TXLSAutofilterColumn*>(ws.Autofilter().FilterColumns().Add());
  if (!column) throw EXLSException("The autofilter made a filter column of a foreign class");
  column->SetColId(AColId);
  return *column;
}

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

// The cells openpyxl sees, one "SHEET!A1=ascii(value)" line each (openpyxl
// goes by the extension: the file is read under an .xlsx name).
inline std::string OpenpyxlCells(const std::filesystem::path& AFile) {
  const TCommandResult r = RunPython(
      "import io, sys, openpyxl\n"
      "wb = openpyxl.load_workbook(io.BytesIO(open(sys.argv[1], 'rb').read()))\n"
      "for ws in wb.worksheets:\n"
      "    for key in sorted(ws._cells):\n"
      "        c = ws._cells[key]\n"
      "        if c.value is not None: print('%s!%s=%s' % (ws.title, c.coordinate, ascii(c.value)))\n",
      {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// wbtool with the arguments (each quoted); stderr joins stdout when asked.
inline TCommandResult Wbtool(const std::vector<std::string>& AArgs, bool AWithErrors = false) {
  std::string cmd = ShellQuote(WbtoolPath().string());
  for (const std::string& a : AArgs) cmd += " " + ShellQuote(a);
  return RunCommand(cmd + (AWithErrors ? " 2>&1" : " 2>/dev/null"));
}

// A copy of the package AFrom at ATo whose part APart is cut to its first
// half (no longer XML); fails the running test when it cannot be made.
inline void CopyWithPartCutShort(const std::filesystem::path& AFrom, const std::filesystem::path& ATo,
                                 const std::string& APart) {
  const TCommandResult r = RunPython(
      "import sys, zipfile\n"
      "src = zipfile.ZipFile(sys.argv[1])\n"
      "with zipfile.ZipFile(sys.argv[2], 'w') as dst:\n"
      "    for i in src.infolist():\n"
      "        data = src.read(i.filename)\n"
      "        if i.filename == sys.argv[3]: data = data[:len(data) // 2]\n"
      "        dst.writestr(i.filename, data)\n",
      {AFrom.string(), ATo.string(), APart});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
}

}  // namespace xls::test
