#pragma once
// Where the pivot tables of a package stand after the engine inserted lines
// above and left of every sheet's cells and wrote the package again, read
// by tests/oracles/pivot_corners.py (the package's XML and openpyxl):
// each table moved by the lines inserted, and the cell its location starts
// at shows what it showed before.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellRef.h"
#include "xlsx/PivotPackagesTestSupport.h"

namespace xls::test {

// pivot_corners.py on a package: "SHEET\tLOCATION\tTEXT" per table.
inline std::vector<std::string> PivotCorners(const std::filesystem::path& APackage) {
  const TCommandResult r = RunOracle("pivot_corners.py", {APackage.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return SplitLines(r.Output);
}

// A corners line with its location moved by ACols columns and ARows rows;
// a location that is no area stays as it is.
inline std::string MovedCorner(const std::string& ALine, int32_t ACols, int32_t ARows) {
  std::vector<std::string> fields = SplitTabs(ALine);
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  if (fields.size() < 2 || !A1TextToArea(U16(fields[1]), c1, r1, c2, r2)) return ALine;
  fields[1] = U8(c1 == c2 && r1 == r2 ? CellToA1Text(c1 + ACols, r1 + ARows)
                                      : AreaToA1Text(c1 + ACols, r1 + ARows, c2 + ACols, r2 + ARows));
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

// Each package read, two columns inserted at the left and three rows at the
// top of every sheet, written into ADir: every table stands three rows
// lower and two columns further right, over the same first cell's text.
// Answers the tables seen.
inline int32_t ExpectTablesMoveWithInsertedLines(const std::vector<TPivotPackage>& APackages,
                                                 const std::filesystem::path& ADir) {
  int32_t tables = 0;
  for (const TPivotPackage& p : APackages) {
    SCOPED_TRACE(p.Label);
    const std::vector<std::string> before = PivotCorners(p.Path);
    tables += static_cast<int32_t>(before.size());
    std::vector<std::string> expected;
    for (const std::string& line : before) expected.push_back(MovedCorner(line, 2, 3));
    const std::filesystem::path written = ADir / (p.Path.stem().string() + "-lines-inserted.xlsx");
    TXLSSpreadsheet book;
    book.LoadFromFile(U16(p.Path.string()));
    for (int32_t i = 0; i < book.Count(); ++i) {
      book[i]->InsertRows(0, 3);
      book[i]->InsertColumns(0, 2);
    }
    book.SaveToFile(U16(written.string()), xvExcel2007);
    EXPECT_EQ(PivotCorners(written), expected);
  }
  return tables;
}

}  // namespace xls::test
