// The notes of the corpus as the sheets' note collections hold them after a
// whole workbook read, against xlrd's reading of the same files.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "EscherDrawingTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/DrawingObjects.h"

namespace xls::test {
namespace {

// Cell, author, shown and text of every note filed in the sheets' note
// collections, as xlrd_notes.py prints them without the sheet index.
std::vector<std::string> FiledNotes(TBIFF5& AXLS) {
  std::vector<std::string> lines;
  for (int32_t s = 0; s < AXLS.Sheets().Count(); ++s) {
    TDrwNotes& notes = AXLS.Sheets().GetSheet(s).DrawingObjects().Notes();
    for (int32_t i = 0; i < notes.Count(); ++i) {
      const TDrwNote& n = notes[i];
      lines.push_back(CellName(n.CellCol(), n.CellRow()) + "\t" + Escaped(n.Author()) + "\t" +
                      (n.AlwaysVisible() ? "1" : "0") + "\t" + Escaped(n.Text()));
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(DrawingObjectsCorpus, FiledNotesEqualXlrds) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  TKnownDifferences known = DrawingKnownDifferences();
  std::set<std::string> compared;
  int files = 0, notes = 0;
  for (const auto& file : DrawingCorpusFiles()) {
    const std::string name = std::filesystem::path(file).filename().string();
    // A drawing the engine refuses files no notes: the drawing tests see
    // to that difference.
    if (known.Has(name + "\tread")) continue;
    SCOPED_TRACE(file);
    TReadWorkbook wb;
    try {
      wb.ReadFile(file);
    } catch (const EXLSException&) {
      continue;  // what the workbook reader refuses is the reader tests' business
    }
    // Before BIFF8 notes are no drawing objects.
    if (wb.XLS->ReadVersion() != xvExcel97) continue;
    const auto xlrd = RunOracleOnFile("xlrd_notes.py", file);
    if (xlrd.ExitCode != 0) continue;
    std::vector<std::string> theirs;
    for (const std::string& line : SplitLines(xlrd.Output)) {
      if (line.empty()) continue;
      theirs.push_back(line.substr(line.find('\t') + 1));
    }
    std::sort(theirs.begin(), theirs.end());
    const std::vector<std::string> ours = FiledNotes(*wb.XLS);
    compared.insert(name);
    if (ours != theirs && !known.Has(name + "\tnotes"))
      ADD_FAILURE() << Differences(ours, theirs, "engine", "xlrd", 8);
    ++files;
    notes += static_cast<int>(ours.size());
  }
  known.ExpectAllMet([&](const TKnownDifferences::TEntry& AEntry) {
    return AEntry.Fields[1] == "notes" && compared.count(AEntry.Fields[0]) != 0;
  });
  EXPECT_GT(files, 0);
  EXPECT_GT(notes, 0);
  RecordProperty("notes", notes);
}

}  // namespace
}  // namespace xls::test
