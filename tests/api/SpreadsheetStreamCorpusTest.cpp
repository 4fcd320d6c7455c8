// The facade opens a file once and gives the open stream to the reader of
// its format, and reads a stream in memory where it lies: so every kind of
// stream must give what the file gives. For every workbook of the corpus,
// a memory stream holding the file, a view over its bytes held elsewhere
// and a stream on the file itself read the same workbook as LoadFromFile
// (its version, its sheets with every stored cell, the reports recorded)
// or raise the same error, and a BIFF workbook read from them saves the
// same bytes (the records and other streams kept, the macro storage
// among them).

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>

#include "ApiTestSupport.h"
#include "platform/CaseMap.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSUtils.h"

namespace xls {
namespace {

using namespace test;

std::string ErrorOr(const std::function<std::string()>& AText) {
  try {
    return AText();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

// What a read gave: the error it raised, or the version, every sheet with
// its stored cells (kind, format, value text and formula text) and the
// reports recorded.
std::string ReadOutcome(TXLSSpreadsheet& ABook, const std::function<void()>& ARead) {
  try {
    ARead();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
  std::ostringstream out;
  out << "version " << static_cast<int>(ABook.Version()) << '\n';
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSWorksheet& ws = *ABook[s];
    out << "sheet " << U8(ws.Name()) << '\n';
    ws.BeginIterate();
    while (ws.IterateNext()) {
      int32_t col = 0, row = 0;
      ws.IteratePos(col, row);
      const TXLSCellType type = ws.CellType(col, row);
      out << col << ',' << row << ' ' << static_cast<int>(type) << ' ' << ws.CellFormatIndex(col, row) << ' '
          << U8(ws.AsString(col, row));
      // A formula text that cannot be given (a macro sheet's commands)
      // shows as its error.
      if (type >= xctFloatFormula) out << " =" << ErrorOr([&] { return U8(ws.AsFormula(col, row)); });
      out << '\n';
    }
  }
  for (const std::string& line : TakeRecorded(ABook)) out << line << '\n';
  return out.str();
}

// The bytes a BIFF workbook saves (encrypted ones take a fresh salt each
// time: not compared), or the error.
std::string SavedBytes(TXLSSpreadsheet& ABook) {
  if (ABook.Version() != xvExcel97 || !ABook.Password().empty()) return "";
  try {
    TMemoryStream saved;
    ABook.SaveToStream(saved, xvExcel97);
    return std::string(saved.Bytes());
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(SpreadsheetStreamCorpus, EveryStreamReadsWhatTheFileReads) {
  XLS_REQUIRE_CORPUS();
  int32_t read = 0, refused = 0;
  for (const TCatalogueEntry& entry : Catalogue()) {
    SCOPED_TRACE(entry.Path);
    const std::filesystem::path path = CorpusDir() / entry.Path;
    const std::string bytes = ReadFileBytes(path);
    TMemoryStream memory(bytes);
    // LoadFromFile reads a file that is neither a compound file nor a
    // package as a plain record stream under a BIFF name only; from a
    // stream that is LoadFromStream97's work.
    const bool plain = DetectStreamFormat(memory) == 0;
    const std::string ext = U8(AsciiLowerCase(PathToText(path.extension())));
    if (plain && ext != ".xls" && ext != ".xlm") continue;

    TXLSSpreadsheet fromFile;
    fromFile.SetPassword(U16(entry.Password));
    const std::string expected = ReadOutcome(fromFile, [&] { fromFile.LoadFromFile(PathToText(path)); });
    const std::string expectedSave = SavedBytes(fromFile);
    (expected.starts_with("error: ") ? refused : read) += 1;

    TPointerMemoryStream view(bytes);
    TFileStream file(path, fmOpenRead);
    for (TStream* stream : std::initializer_list<TStream*>{&memory, &view, &file}) {
      SCOPED_TRACE(stream == &memory ? "memory stream" : stream == &view ? "view" : "file stream");
      TXLSSpreadsheet book;
      book.SetPassword(U16(entry.Password));
      const std::string outcome = ReadOutcome(book, [&] {
        if (plain)
          book.LoadFromStream97(*stream);
        else
          book.LoadFromStream(*stream);
      });
      EXPECT_TRUE(outcome == expected) << Differences(SplitLines(outcome), SplitLines(expected), "stream", "file");
      EXPECT_TRUE(SavedBytes(book) == expectedSave) << "the saved workbooks differ";
    }
  }
  EXPECT_GT(read, 150);
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace xls
