// The sheet drawings of the corpus workbooks with drawings, pictures,
// notes or controls, and of the drawing fixtures: read with the engine and
// compared with an independent walker of the drawing records (shapes,
// types, OBJ types, nesting) and with xlrd's notes; then written, read
// again and compared once more; a second write gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "EscherDrawingTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {
namespace {

using test::CellName;
using test::Escaped;
using test::Describe;
using test::Hex;

// A negative OBJ type is written as "-", because these lines are compared as text with the
// walker's output.
std::string ObjTypeText(const TMSOShape& AShape) {
  return AShape.ObjType() >= 0 ? std::to_string(AShape.ObjType()) : "-";
}

// Goes depth first: a group's own line comes before those of its children, which carry ADepth + 1.
// The test compares the lines in this order, so changing the traversal breaks the match even when
// the shapes are the same.
void WalkLines(const TShapeGroup& AGroup, int ASheet, int ADepth, std::vector<std::string>& ALines) {
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    const TMSOShape& s = AGroup.Items(i);
    ALines.push_back(std::to_string(ASheet) + "\t" + std::to_string(ADepth) + "\t" + std::to_string(s.SpId()) + "\t" +
                     std::to_string(s.ShapeType()) + "\t" + ObjTypeText(s) + "\t" + (s.IsGroup() ? "group" : "shape"));
    if (s.IsGroup()) WalkLines(static_cast<const TShapeGroup&>(s), ASheet, ADepth + 1, ALines);
  }
}

// The walker's lines of one drawing.
std::vector<std::string> Walk(const TEscherDrawing& ADrawing, int ASheet) {
  std::vector<std::string> shapes;
  WalkLines(ADrawing.Group(), ASheet, 0, shapes);
  // The count covers nested shapes too, since WalkLines flattens the tree. The heading is one line
  // per drawing, which is why the test subtracts 1 when it totals the shapes.
  std::vector<std::string> lines{"sheet\t" + std::to_string(ASheet) + "\t" + std::to_string(shapes.size())};
  lines.insert(lines.end(), shapes.begin(), shapes.end());
  return lines;
}

// xlrd's note lines of one drawing (AWorksheet: xlrd's index of the sheet).
std::vector<std::string> Notes(const TEscherDrawing& ADrawing, int AWorksheet) {
  // The numeric row and column lead the sort key, so A2 comes before A10; sorting on the text
  // alone would reverse them.
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::string>> notes;
  for (int32_t i = 0; i < ADrawing.ShapeCount(); ++i) {
    const auto* note = dynamic_cast<const TShapeOutsideMsoNote*>(ADrawing.Shapes(i).ShpInterface());
    if (!note) continue;
    notes.push_back({{note->CellRow(), note->CellCol()},
                     std::to_string(AWorksheet) + "\t" + CellName(note->CellCol(), note->CellRow()) + "\t" +
                         Escaped(note->Author()) + "\t" + ((note->Options() & 2) ? "1" : "0") + "\t" +
                         Escaped(note->Text())});
  }
  std::sort(notes.begin(), notes.end());
  std::vector<std::string> lines;
  for (auto& n : notes) lines.push_back(n.second);
  return lines;
}

struct TSheetDrawing {
  int Sheet = 0;      // substream index, as the walker counts
  int Worksheet = -1; // index among the worksheets, as xlrd counts
  std::unique_ptr<TEscherDrawing> Drawing;
  std::vector<uint8_t> Original;  // the drawing's records as read, notes left out
  std::vector<uint8_t> Unchanged; // written right after the read, notes left out
};

struct TWorkbookDrawings {
  // The drawings in Sheets are built with a pointer to Group. Declared before them, it is
  // destroyed after them; keep this order.
  TEscherGroup Group;
  std::vector<TSheetDrawing> Sheets;
  std::string Error;  // the first fault met
  // Stays false for a file that doesn't open as xvExcel97, and the test then passes over the
  // workbook.
  bool Biff8 = false;
};

// Walks the workbook stream the way the sheet reader does: the drawing
// group at MSODRAWINGGROUP, each sheet's drawing at its first MSODRAWING,
// the NOTE records to the sheet's drawing.
void ReadDrawings(const std::filesystem::path& AFile, TWorkbookDrawings& AWorkbook) {
  TXLSStream s;
  if (s.OpenStorageRead(AFile) != xvExcel97) return;
  AWorkbook.Biff8 = true;
  // The first outer BOF, that of the globals, raises substream to -1, so the first sheet is 0. For
  // globals, a chart sheet and a worksheet, substream runs -1, 0, 1 and worksheets -1, -1, 0. A
  // BOF nested in a sheet only raises depth, and the depth == 1 tests below keep its records out.
  int substream = -2, worksheets = -1, depth = 0;
  TSheetDrawing* current = nullptr;
  TBIFFHeader h;
  try {
    while (s.ReadHeader(h) == 4) {
      std::vector<uint8_t> body;
      if (IsBOFId(h.RecID)) {
        body.resize(h.Length);
        s.Read(body.data(), h.Length);
        if (depth++ == 0) {
          ++substream;
          current = nullptr;
          // Bytes 2 and 3 of the BOF body hold the substream type, low byte first: 10 00 gives
          // 0x0010, a worksheet.
          if (substream >= 0 && body.size() >= 4 && (body[2] | (body[3] << 8)) == 0x0010) ++worksheets;
        }
        continue;
      }
      if (h.RecID == kRecFILEPASS) {
        AWorkbook.Biff8 = false;  // encrypted: not read here
        return;
      }
      if (h.RecID == kRecEOF) {
        --depth;
        s.Seek(h.Length, 1);
        continue;
      }
      if (depth == 1 && substream == -1 && h.RecID == kRecMSODRAWINGGROUP) {
        s.BeginCONTINUERead();
        AWorkbook.Group.LoadFromStream(s);
        s.EndCONTINUERead();
        continue;
      }
      if (depth == 1 && substream >= 0 && h.RecID == kRecMSODRAWING && !current) {
        AWorkbook.Sheets.push_back(
            {substream, worksheets, std::make_unique<TEscherDrawing>(&AWorkbook.Group, nullptr, nullptr), {}, {}});
        // A later push_back may move the elements, but this pointer is never used across one: each
        // outer BOF clears it, and only a sheet without a drawing so far adds an entry.
        current = &AWorkbook.Sheets.back();
        // The 4 header bytes are already consumed, so stepping back makes Original begin with the
        // record header, as SplitRecords needs: with Pos at 1004 the copy starts at 1000.
        const int64_t start = s.Pos() - 4;
        s.BeginCONTINUERead();
        current->Drawing->LoadFromStream(s, h);
        s.EndCONTINUERead();
        const std::string_view bytes = s.Memory().substr(static_cast<size_t>(start), static_cast<size_t>(s.Pos() - start));
        current->Original.assign(bytes.begin(), bytes.end());
        continue;
      }
      if (depth == 1 && h.RecID == kRecNOTE && current) {
        body.resize(h.Length);
        s.Read(body.data(), h.Length);
        test::ApplyNote(*current->Drawing, body);
        continue;
      }
      s.Seek(h.Length, 1);
    }
  } catch (const EXLSException& e) {
    AWorkbook.Error = e.what();
  }
  // Written before the picture references are renumbered: nothing changed.
  for (auto& sheet : AWorkbook.Sheets) {
    try {
      // SaveToStream also writes the notes, while Original ends where the drawing's load stopped.
      // The trailing NOTE records are dropped so that the two can be compared byte for byte.
      auto records = test::SplitRecords(
          test::Written([&](TXLSStream& w) { sheet.Drawing->SaveToStream(w); }));
      while (!records.empty() && records.back().Id == kRecNOTE) records.pop_back();
      sheet.Unchanged = test::JoinRecords(records);
    } catch (const EXLSException& e) {
      if (AWorkbook.Error.empty()) AWorkbook.Error = e.what();
    }
  }
  std::vector<int32_t> blips;
  AWorkbook.Group.Pictures().GetBlipIds(blips);
  for (auto& sheet : AWorkbook.Sheets) {
    try {
      sheet.Drawing->AssignBlipIds(blips);
      sheet.Drawing->SetBlipRefCount();
    } catch (const EXLSException& e) {
      // An earlier error is kept, so a fault from the read isn't hidden by one that follows from
      // it here.
      if (AWorkbook.Error.empty()) AWorkbook.Error = e.what();
    }
  }
}

// Unlike Unchanged, this includes the NOTE records, and it reflects the blip ids assigned at the
// end of ReadDrawings.
std::vector<uint8_t> Saved(TEscherDrawing& ADrawing) {
  return test::Written([&](TXLSStream& s) { ADrawing.SaveToStream(s); });
}

TEST(EscherDrawingCorpus, DrawingsMatchTheWalkerAndXlrdAndSurviveAWrite) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  test::TKnownDifferences known = test::DrawingKnownDifferences();
  // A difference fails the test unless it is listed under the bare file name, a tab and the kind,
  // such as "a.xls", tab, "shapes". The kind strings below are therefore part of the list's keys.
  const auto differs = [&](const std::string& AFile, const std::string& AKind, const std::string& AReport) {
    if (!known.Has(std::filesystem::path(AFile).filename().string() + "\t" + AKind))
      ADD_FAILURE() << AFile << ": " << AKind << "\n" << AReport;
  };
  int drawings = 0, notes = 0, shapes = 0;
  for (const auto& file : test::DrawingCorpusFiles()) {
    SCOPED_TRACE(file);
    TWorkbookDrawings book;
    ReadDrawings(file, book);
    if (!book.Biff8) continue;
    if (!book.Error.empty()) {
      differs(file, "read", book.Error);
      continue;
    }
    const auto walked = test::RunOracleOnFile("escher_walk.py", file);
    std::vector<std::string> ours, ourNotes;
    for (const auto& sheet : book.Sheets) {
      const auto lines = Walk(*sheet.Drawing, sheet.Sheet);
      ours.insert(ours.end(), lines.begin(), lines.end());
      const auto n = Notes(*sheet.Drawing, sheet.Worksheet);
      ourNotes.insert(ourNotes.end(), n.begin(), n.end());
      shapes += static_cast<int>(lines.size()) - 1;
    }
    const auto theirs = test::SplitLines(walked.Output);
    if (walked.ExitCode != 0 || ours != theirs)
      differs(file, "shapes", test::Differences(ours, theirs, "engine", "walker", 8));
    const auto xlrd = test::RunOracleOnFile("xlrd_notes.py", file);
    auto xlrdNotes = test::SplitLines(xlrd.Output);
    std::sort(xlrdNotes.begin(), xlrdNotes.end());
    // Both sides are sorted as plain text, so the order of notes doesn't matter, but a missing or
    // doubled note still shows.
    auto sortedNotes = ourNotes;
    std::sort(sortedNotes.begin(), sortedNotes.end());
    if (xlrd.ExitCode != 0)
      differs(file, "notes-oracle", xlrd.Output);
    else if (sortedNotes != xlrdNotes)
      differs(file, "notes", test::Differences(sortedNotes, xlrdNotes, "engine", "xlrd", 8));
    notes += static_cast<int>(ourNotes.size());

    // Written, read again: the same tree; written again: the same bytes.
    for (const auto& sheet : book.Sheets) {
      ++drawings;
      SCOPED_TRACE("sheet " + std::to_string(sheet.Sheet));
      std::vector<uint8_t> first;
      try {
        first = Saved(*sheet.Drawing);
      } catch (const EXLSException& e) {
        differs(file, "write", e.what());
        continue;
      }
      // The drawing is read back against a new, empty group rather than the workbook's, so nothing
      // loaded earlier can help the second read. It must outlive the drawing declared after it.
      TEscherGroup group;
      TEscherDrawing back(&group, nullptr, nullptr);
      try {
        test::ReadDrawing(back, first);
      } catch (const EXLSException& e) {
        differs(file, "reread", e.what());
        continue;
      }
      if (Describe(back) != Describe(*sheet.Drawing))
        differs(file, "reread", test::Differences(Describe(back), Describe(*sheet.Drawing), "reread", "read", 4));
      if (Hex(Saved(back)) != Hex(first)) differs(file, "rewrite", "second write differs from the first");
      // Unchanged, the drawing is written as it was read.
      if (Hex(sheet.Unchanged) != Hex(sheet.Original)) {
        const auto a = test::SplitRecords(sheet.Original), b = test::SplitRecords(sheet.Unchanged);
        // Finds the first record whose id or body differs. If one list is just the start of the
        // other, i ends at the shorter length and no byte detail follows: 5 records read and 4
        // written give "record 4 of 5".
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i].Id == b[i].Id && a[i].Body == b[i].Body) ++i;
        std::string where = "record " + std::to_string(i) + " of " + std::to_string(a.size());
        if (i < a.size() && i < b.size()) {
          size_t k = 0;
          while (k < a[i].Body.size() && k < b[i].Body.size() && a[i].Body[k] == b[i].Body[k]) ++k;
          const auto part = [k](const std::vector<uint8_t>& ABody) {
            // Shows up to 16 bytes before the difference and 24 from it on: k = 40 gives bytes 24
            // to 63, k = 5 gives 0 to 28. The std::min calls keep both ends inside a shorter body.
            const size_t from = k < 16 ? 0 : k - 16;
            return Hex({ABody.begin() + static_cast<ptrdiff_t>(std::min(from, ABody.size())),
                        ABody.begin() + static_cast<ptrdiff_t>(std::min(k + 24, ABody.size()))});
          };
          where += " ids " + std::to_string(a[i].Id) + "/" + std::to_string(b[i].Id) + " byte " + std::to_string(k) +
                   "\nread    " + part(a[i].Body) + "\nwritten " + part(b[i].Body);
        }
        differs(file, "bytes", where);
      }
    }
  }
  // LibreOffice's differences are the picture suites' to check.
  known.ExpectAllMet(
      [](const test::TKnownDifferences::TEntry& AEntry) { return AEntry.Fields[1].rfind("lo-", 0) != 0; });
  std::printf("%d drawings, %d shapes, %d notes compared\n", drawings, shapes, notes);
  // Without a lower bound the test would pass with nothing compared, for instance if the files
  // were absent or all skipped.
  EXPECT_GT(drawings, 20);
}

}  // namespace
}  // namespace xls
