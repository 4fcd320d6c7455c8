#include "workbook/model/SheetEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/LineEditCases.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::kLineEditCases;
using test::TLineEditCase;

TLineEdit EditOf(const TLineEditCase& C, bool ARows, int64_t AMax) {
  return TLineEdit{ARows, TLineEditCase::OnGrid(C.At, AMax), C.Delta(AMax), AMax};
}

// The whole-line table on the sheet's rows and columns and on the smaller
// grid of the 97 formats.
TEST(LineEdit, SpansFollowTheTableOnEveryGrid) {
  for (const auto& [rows, max] : {std::pair{true, int64_t{XLS_MAXROW}}, std::pair{false, int64_t{XLS_MAXCOL}},
                                  std::pair{true, int64_t{XLS_MAXROW97}}, std::pair{false, int64_t{XLS_MAXCOL97}}}) {
    for (const TLineEditCase& c : kLineEditCases) {
      SCOPED_TRACE(c.Describe(max) + (rows ? " rows" : " columns"));
      const TLineEdit edit = EditOf(c, rows, max);
      int64_t first = TLineEditCase::OnGrid(c.First, max), last = TLineEditCase::OnGrid(c.Last, max);
      ASSERT_EQ(edit.MapSpan(first, last), c.Kept);
      if (!c.Kept) continue;
      EXPECT_EQ(first, TLineEditCase::OnGrid(c.WantFirst, max));
      EXPECT_EQ(last, TLineEditCase::OnGrid(c.WantLast, max));
      // An area maps its changed axis only.
      TXLSCellArea area = MakeCellArea(3, 3, 3, 3);
      (rows ? area.Row1 : area.Col1) = static_cast<int32_t>(TLineEditCase::OnGrid(c.First, max));
      (rows ? area.Row2 : area.Col2) = static_cast<int32_t>(TLineEditCase::OnGrid(c.Last, max));
      ASSERT_TRUE(edit.MapArea(area));
      EXPECT_EQ(rows ? area.Row1 : area.Col1, first);
      EXPECT_EQ(rows ? area.Row2 : area.Col2, last);
      EXPECT_EQ(rows ? area.Col1 : area.Row1, 3);
    }
  }
}

// A small grid as the list of its lines' former numbers (-1 for a new
// line); an edit is applied to the list, so where a line went is found by
// looking, not computed.
class TLineGrid {
public:
  explicit TLineGrid(int64_t AMax) : FMax(AMax) {
    for (int64_t i = 0; i <= AMax; ++i) FLines.push_back(i);
  }
  void Apply(const TLineEdit& AEdit) {
    if (AEdit.Delta > 0)
      FLines.insert(FLines.begin() + AEdit.At, static_cast<size_t>(AEdit.Delta), -1);
    else
      FLines.erase(FLines.begin() + AEdit.At, FLines.begin() + AEdit.Last() + 1);
    if (static_cast<int64_t>(FLines.size()) > FMax + 1) FLines.resize(static_cast<size_t>(FMax + 1));
  }
  std::optional<int64_t> Find(int64_t AOld) const {
    const auto it = std::find(FLines.begin(), FLines.end(), AOld);
    if (it == FLines.end()) return std::nullopt;
    return it - FLines.begin();
  }
  // The lines from the first to the last survivor of AFirst..ALast; with
  // AWithNew also the new lines among them.
  std::optional<std::pair<int64_t, int64_t>> Span(int64_t AFirst, int64_t ALast, bool AWithNew) const {
    std::optional<std::pair<int64_t, int64_t>> out;
    for (int64_t i = 0; i < static_cast<int64_t>(FLines.size()); ++i) {
      const int64_t old = FLines[static_cast<size_t>(i)];
      if ((old >= AFirst && old <= ALast) || (old < 0 && AWithNew)) out = out ? std::pair{out->first, i} : std::pair{i, i};
    }
    return out;
  }

private:
  int64_t FMax;
  std::vector<int64_t> FLines;
};

// Random edits of small grids against the moved lines themselves: a line
// goes where it went, a span covers its surviving lines (plus the whole-line
// rules of the table), a corner lands on a line's start when its line went.
TEST(LineEdit, RandomEditsMatchTheLinesThatMoved) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 4000; ++round) {
    const int64_t max = std::uniform_int_distribution<int64_t>(0, 12)(random);
    const int64_t at = std::uniform_int_distribution<int64_t>(0, max)(random);
    const bool insert = random() % 2 == 0;
    const int64_t delta = insert ? std::uniform_int_distribution<int64_t>(1, max + 1 - at)(random)
                                 : -std::uniform_int_distribution<int64_t>(1, max + 1 - at)(random);
    const TLineEdit edit{true, at, delta, max};
    TLineGrid grid(max);
    grid.Apply(edit);
    int64_t a = std::uniform_int_distribution<int64_t>(0, max)(random);
    int64_t b = std::uniform_int_distribution<int64_t>(0, max)(random);
    if (a > b) std::swap(a, b);
    SCOPED_TRACE("grid 0.." + std::to_string(max) + " at " + std::to_string(at) + " delta " + std::to_string(delta) +
                 " span " + std::to_string(a) + ".." + std::to_string(b));

    int64_t line = a;
    const auto where = grid.Find(a);
    ASSERT_EQ(edit.MapLine(line), where.has_value());
    if (where) {
      EXPECT_EQ(line, *where);
    }

    int32_t corner = static_cast<int32_t>(a);
    EXPECT_EQ(edit.MapCorner(corner), where.has_value());
    EXPECT_EQ(corner, where ? *where : (insert ? max : at));

    // Lines inserted inside the span belong to it.
    auto want = grid.Span(a, b, insert && a < at && at <= b);
    if (insert && a == 0 && b == max) want = std::pair{int64_t{0}, max};
    if (want && !insert && b == max && a < b) want->second = max;
    int64_t first = a, last = b;
    ASSERT_EQ(edit.MapSpan(first, last), want.has_value());
    if (want) {
      EXPECT_EQ(std::pair(first, last), *want);
    }
  }
}

// The table against LibreOffice's adjustment of a formula's reference, on
// rows and on columns.
TEST(LineEdit, TableIsLibreOfficesReferenceAdjustment) {
  XLS_REQUIRE_PYTHON_MODULE("uno");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path cases = test::MakeTempDir("line_edits") / "cases.txt";
  std::string text;
  std::vector<std::pair<bool, const TLineEditCase*>> asked;
  for (const bool rows : {true, false}) {
    const int64_t max = rows ? XLS_MAXROW : XLS_MAXCOL;
    for (const TLineEditCase& c : kLineEditCases) {
      text += std::string(rows ? "R " : "C ") + std::to_string(TLineEditCase::OnGrid(c.First, max)) + " " +
              std::to_string(TLineEditCase::OnGrid(c.Last, max)) + " " +
              std::to_string(TLineEditCase::OnGrid(c.At, max)) + " " + std::to_string(c.Delta(max)) + "\n";
      asked.emplace_back(rows, &c);
    }
  }
  test::WriteFileBytes(cases, text);
  const test::TCommandResult lo = test::RunOracle("lo_line_edits.py", {cases.string()}, 900);
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  const std::vector<std::string> lines = test::SplitLines(lo.Output);
  ASSERT_EQ(lines.size(), asked.size() + 1) << lo.Output;
  ASSERT_EQ(lines[0], "GRID " + std::to_string(XLS_MAXROW + 1) + " " + std::to_string(XLS_MAXCOL + 1))
      << "the office's sheets are not the size of ours";
  for (size_t i = 0; i < asked.size(); ++i) {
    const auto& [rows, c] = asked[i];
    const int64_t max = rows ? XLS_MAXROW : XLS_MAXCOL;
    SCOPED_TRACE(c->Describe(max) + (rows ? " rows" : " columns"));
    const std::string want = c->Kept ? std::to_string(TLineEditCase::OnGrid(c->WantFirst, max)) + " " +
                                           std::to_string(TLineEditCase::OnGrid(c->WantLast, max))
                                     : "LOST";
    EXPECT_EQ(lines[i + 1], want);
  }
}

}  // namespace
}  // namespace xls
