#pragma once
// Helpers of the tests of the notes of BIFF-backed workbooks: xlrd's view of
// the notes, the API's comments in the same form, and the drawing records
// of a workbook stream.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "biff/XLSWriteTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::test {

// As the oracles escape a field (oracle_text.esc).
inline std::string OracleEsc(const std::u16string& AText) {
  std::string out;
  for (char c : U8(AText)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// "sheet<TAB>A1<TAB>author<TAB>shown<TAB>text" of every note xlrd reads,
// by sheet, row and column; AShown false leaves the shown column out.
inline std::vector<std::string> XlrdNotes(const std::filesystem::path& AFile, bool AShown = true) {
  const TCommandResult r = RunOracle("xlrd_notes.py", {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(r.Output)) {
    if (line.empty()) continue;
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 5) {
      out.push_back(line);
      continue;
    }
    out.push_back(f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + (AShown ? f[3] + "\t" : "") + f[4]);
  }
  return out;
}

// The comments of the workbook in the form of XlrdNotes without the shown
// column, in xlrd's order.
inline std::vector<std::string> CommentLines(TXLSSpreadsheet& ABook) {
  std::vector<std::string> out;
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSComments& notes = ABook[s]->Comments();
    std::vector<std::tuple<int32_t, int32_t, std::string>> sheet;
    for (int32_t i = 0; i < notes.Count(); ++i) {
      const TXLSComment& c = *notes[i];
      sheet.emplace_back(c.Row(), c.Col(),
                         std::to_string(s) + "\t" + U8(CellToA1Text(c.Col(), c.Row())) + "\t" + OracleEsc(c.Author()) +
                             "\t" + OracleEsc(c.PlainText()));
    }
    std::sort(sheet.begin(), sheet.end());
    for (auto& t : sheet) out.push_back(std::get<2>(t));
  }
  return out;
}

// The drawing records of each substream of a workbook stream (MSODRAWING,
// OBJ, TXO, NOTE and the CONTINUE records that follow them), each as
// "id:body in hex".
inline std::vector<std::vector<std::string>> DrawingRecords(const std::string& AStream) {
  std::vector<std::vector<std::string>> out;
  bool inDrawing = false;
  for (const auto& [id, body] : Records(AStream)) {
    if (id == 0x0809) out.emplace_back();
    const bool drawing = id == 0x00EC || id == 0x005D || id == 0x01B6 || id == 0x001C;
    inDrawing = drawing || (id == 0x003C && inDrawing);
    if (!inDrawing || out.empty()) continue;
    static const char* const kHex = "0123456789abcdef";
    std::string line = std::to_string(id) + ":";
    for (unsigned char c : body) {
      line += kHex[c >> 4];
      line += kHex[c & 15];
    }
    out.back().push_back(std::move(line));
  }
  return out;
}

}  // namespace xls::test
