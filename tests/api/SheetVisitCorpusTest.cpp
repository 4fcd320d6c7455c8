// Visiting every cell of a sheet through the typed getters gives the same
// type and values whatever the order: row by row, column by column, or at
// random. The store answers the cell it found last without a second lookup
// and walks on along a row; neither may show one cell's value at another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {
namespace {

using namespace test;

struct TSeen {
  TXLSCellType Type;
  double Float;
  std::u16string Text;
  bool operator==(const TSeen& AOther) const {
    // Bit for bit, so that NaNs compare too.
    return Type == AOther.Type && std::memcmp(&Float, &AOther.Float, sizeof Float) == 0 && Text == AOther.Text;
  }
};

void PrintTo(const TSeen& ASeen, std::ostream* AOut) {
  *AOut << "type " << ASeen.Type << ", " << ASeen.Float << ", \"" << U8(ASeen.Text) << "\"";
}

TEST(SheetVisitCorpus, RowByRowColumnByColumnAndRandomVisitsAgree) {
  XLS_REQUIRE_CORPUS();
  // Numbers, texts, Booleans, errors, formulas with cached results, rich
  // text, gaps; in both formats.
  for (const char* name : {"poi/external_name.xls", "sheetjs-test_files/ErrorTypes.xls", "poi/29982.xls",
                           "closedxml/functions-excel-2010.xlsx", "sheetjs-test_files/formula_stress_test.xlsx"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(CorpusDir() / name));
    int64_t cells = 0;
    for (int32_t s = 0; s < book.Count(); ++s) {
      TXLSWorksheet& sheet = *book[s];
      // One column and one row beyond the used area: cells that are not there.
      const int32_t cols = sheet.LastCol() + 2, rows = sheet.LastRow() + 2;
      if (cols <= 1 || rows <= 1) continue;
      auto seen = [&](int32_t c, int32_t r) {
        // The type first, then the values, as a reading program asks.
        const TXLSCellType type = sheet.CellType(c, r);
        return TSeen{type, sheet.AsFloat(c, r), sheet.AsString(c, r)};
      };
      std::vector<TSeen> byRow(static_cast<size_t>(cols) * rows);
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) byRow[static_cast<size_t>(r) * cols + c] = seen(c, r);
      for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
          ASSERT_EQ(seen(c, r), byRow[static_cast<size_t>(r) * cols + c]) << "column " << c << " row " << r;
      std::vector<size_t> order(byRow.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), std::mt19937(7));
      for (const size_t i : order) {
        const int32_t c = static_cast<int32_t>(i % cols), r = static_cast<int32_t>(i / cols);
        // Alone too: a value asked without its type first.
        ASSERT_EQ(sheet.AsString(c, r), byRow[i].Text) << "column " << c << " row " << r;
        ASSERT_EQ(seen(c, r), byRow[i]) << "column " << c << " row " << r;
      }
      cells += std::count_if(byRow.begin(), byRow.end(), [](const TSeen& v) { return v.Type != xctNone; });
    }
    EXPECT_GT(cells, 0);
  }
}

}  // namespace
}  // namespace xls
