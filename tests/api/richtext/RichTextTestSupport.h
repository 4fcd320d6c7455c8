#pragma once
// Fonts made for rich-text tests, and the HTML of a workbook's cells
// compared, through the oracle richtext_html_runs.py, with the runs an
// independent reader (xlrd for .xls, the package's own XML for .xlsx)
// finds in the same file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls::test {

// A font of its own (not in any style sheet).
inline std::unique_ptr<TXc12Font> MakeRichTextFont(const std::u16string& AName, double ASize, bool ABold,
                                                   bool AItalic, uint32_t ARGB, TXc12Underline AUnderline = xulNone) {
  auto font = std::make_unique<TXc12Font>();
  font->SetName(AName);
  font->SetSize(ASize);
  TXc12FontStyles style;
  if (ABold) style.Include(xfsBold);
  if (AItalic) style.Include(xfsItalic);
  font->SetStyle(style);
  font->SetUnderline(AUnderline);
  font->SetColor(RGBToXc12Color(ARGB));
  return font;
}

struct TRichTextCellKey {
  int32_t Sheet, Row, Col;
};

// Every text cell whose string has font runs, sheet by sheet, at most
// AMaxCells of them.
inline std::vector<TRichTextCellKey> FormattedTextCells(TXLSSpreadsheet& ABook, size_t AMaxCells) {
  std::vector<TRichTextCellKey> keys;
  for (int32_t s = 0; s < ABook.Count() && keys.size() < AMaxCells; ++s) {
    TXLSWorksheet& ws = *ABook[s];
    ws.BeginIterate();
    while (ws.IterateNext() && keys.size() < AMaxCells) {
      int32_t col, row;
      ws.IteratePos(col, row);
      TXLSCellMMU& cells = ws.Xc12Sheet()->Cells();
      const TXLSCellItem cell = cells.FindCell(col, row);
      if (cell.Data == nullptr || cells.CellType(cell) != xctString) continue;
      TXc12DynFontRunArray runs;
      int32_t count = 0;
      cells.GetString(cell, runs, count);
      if (count > 0) keys.push_back({s, row, col});
    }
  }
  return keys;
}

// Dumps the HTML of the cells of ALoaded (read from ABook) with the fonts
// its spans name into ADumpPath, runs the oracle and answers its result.
inline TCommandResult CompareHTMLWithReader(const std::filesystem::path& ABook, TXLSSpreadsheet& ALoaded,
                                            const std::vector<TRichTextCellKey>& ACells,
                                            const std::filesystem::path& ADumpPath) {
  TXc12Fonts& fonts = ALoaded.Manager()->StyleSheet().Fonts();
  auto fontLine = [](const TXc12Font& f) {
    char color[16];
    std::snprintf(color, sizeof color, "%06X", f.Color().ARGB & 0xFFFFFF);
    return U8(f.Name()) + "\t" + (f.Style().Contains(xfsBold) ? "1" : "0") + "\t" +
           (f.Style().Contains(xfsItalic) ? "1" : "0") + "\t" + color;
  };
  std::string dump;
  for (int32_t i = 0; i < fonts.Count(); ++i)
    if (const TXc12Font* f = fonts[i]) dump += "FONT\t" + U8(f->CSSSelector()) + "\t" + fontLine(*f) + "\n";
  for (const TRichTextCellKey& key : ACells) {
    TXLSWorksheet& ws = *ALoaded[key.Sheet];
    const std::string ref = std::to_string(key.Sheet) + ":" + std::to_string(key.Row) + ":" + std::to_string(key.Col);
    std::unique_ptr<TXLSFormattedText> text;
    if (!ws.MakeFormattedText(key.Col, key.Row, text) || !text->FirstFont()) {
      ADD_FAILURE() << "no formatted text with a cell font at " << ref;
      continue;
    }
    dump += "CELLFONT\t" + ref + "\t" + fontLine(*text->FirstFont()) + "\n";
    // Line breaks and tabs of the HTML kept apart from the dump's own.
    std::string html;
    for (char c : U8(ws.AsHTML(key.Col, key.Row)))
      html += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r")
              : c == '\t' ? std::string("\\t") : std::string(1, c);
    dump += "CELL\t" + ref + "\t" + html + "\n";
  }
  std::ofstream(ADumpPath, std::ios::binary) << dump;
  return RunOracle("richtext_html_runs.py", {ABook.string(), ADumpPath.string()});
}

}  // namespace xls::test
