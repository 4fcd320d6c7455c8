#pragma once
// What the rows of a read leave in a workbook, exactly: every cell's
// position, type, format and value (numbers bit for bit), every row
// header's format, height, options and outline level, and the messages of
// the read. For comparing the two ways the .xlsx reader takes rows (straight
// from the bytes, or through the model); used by tests and the fuzz target,
// so it needs no test framework.

#include <cstring>
#include <string>
#include <vector>

#include "platform/StringList.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {

inline std::vector<std::string> RowsDump(TXc12Manager& AManager, const TStringList& AMessages) {
  std::vector<std::string> out;
  const auto number = [](double AValue) {
    uint64_t bits = 0;
    std::memcpy(&bits, &AValue, sizeof bits);
    return std::to_string(bits);
  };
  for (int32_t s = 0; s < AManager.Worksheets().Count(); ++s) {
    TXLSCellMMU& cells = AManager.Worksheets().Items(s)->Cells();
    const std::string sheet = std::to_string(s) + " ";
    cells.BeginIterate(0);
    while (cells.IterateNext()) {
      const TXLSCellItem item = cells.IterCell();
      const TXLSCellType type = cells.CellType(item);
      std::string line = sheet + std::to_string(cells.IterCellCol()) + "," + std::to_string(cells.IterCellRow()) +
                         " t" + std::to_string(static_cast<int>(type)) + " s" + std::to_string(cells.GetStyle(item)) +
                         " ";
      switch (type) {
        case xctFloat: line += number(cells.GetFloat(item)); break;
        case xctString: line += Utf16ToUtf8(cells.GetString(item)); break;
        case xctBoolean: line += cells.GetBoolean(item) ? "TRUE" : "FALSE"; break;
        case xctError: line += std::to_string(static_cast<int>(cells.GetError(item))); break;
        case xctFloatFormula: line += number(cells.GetFormulaValFloat(item)); break;
        case xctStringFormula: line += Utf16ToUtf8(cells.GetFormulaValString(item)); break;
        case xctBooleanFormula: line += cells.GetFormulaValBoolean(item) ? "TRUE" : "FALSE"; break;
        case xctErrorFormula: line += std::to_string(static_cast<int>(cells.GetFormulaValError(item))); break;
        default: break;
      }
      if (type >= xctFloatFormula) line += " f" + std::to_string(static_cast<int>(cells.FormulaType(item)));
      out.push_back(std::move(line));
    }
    cells.BeginIterateRow(-1);
    while (cells.IterateNextRow()) {
      const TXLSMMURowHeader* h = cells.IterRow();
      out.push_back(sheet + "row " + std::to_string(cells.IterCellRow()) + " s" + std::to_string(h->Style()) + " h" +
                    std::to_string(h->Height()) + " o" + std::to_string(h->Options()) + " l" +
                    std::to_string(h->OutlineLevel()));
    }
  }
  for (int32_t i = 0; i < AMessages.Count(); ++i) out.push_back("message " + Utf16ToUtf8(AMessages.Strings(i)));
  return out;
}

}  // namespace xls::test
