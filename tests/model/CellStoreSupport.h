#pragma once
// A cell store over a real style sheet and shared-string table, with a few
// cell formats of its own and the use counts they had before any cell.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls::test {

class TCellStoreFixture : public ::testing::Test {
public:
  static constexpr int32_t kFormats = 5;  // XF 0 and four more

protected:
  TCellStoreFixture() {
    for (int32_t i = 1; i < kFormats; ++i) {
      Styles.XFEditor().BeginEdit(nullptr);
      Styles.XFEditor().SetFontSize(12 + i);
      TXc12XF* xf = Styles.XFEditor().EndEdit();
      Styles.XFEditor().UseStyle(xf);  // held by the fixture, so the slot is never reused
      EXPECT_EQ(xf->Index(), i);
    }
    for (int32_t i = 0; i < kFormats; ++i) Baseline.push_back(XFCount(i));
  }

  int32_t XFCount(int32_t AIndex) const { return Styles.XFs()[AIndex]->RefCount(); }
  // Uses of each format beyond the baseline.
  std::vector<int32_t> XFUses() const {
    std::vector<int32_t> uses;
    for (int32_t i = 0; i < kFormats; ++i) uses.push_back(XFCount(i) - Baseline[static_cast<size_t>(i)]);
    return uses;
  }
  // Uses of a shared string, -1 for a freed slot.
  int32_t StringCount(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= SST.TotalCount()) return -1;
    const TXLSString* s = SST.Items(AIndex);
    return s ? static_cast<int32_t>(s->RefCount) : -1;
  }
  uint8_t Code(int32_t ACol, int32_t ARow) { return static_cast<uint8_t>(Cells.FindCell(ACol, ARow).XLate); }
  void Check() { ASSERT_TRUE(Cells.CheckIntegrity(nullptr)); }

  TXc12DataStyleSheet Styles;
  TXc12DataSST SST{&Styles};
  TXLSCellMMU Cells{0, nullptr, &SST, &Styles};
  std::vector<int32_t> Baseline;
};

}  // namespace xls::test
