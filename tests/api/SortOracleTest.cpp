// The sort against LibreOffice: 100,000 rows of mixed kinds sorted by two
// keys (and the row number as a third, so that neither order depends on how
// ties are broken) give the same order of rows in both, apart from the
// kinds sort-known-differences.tsv lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls::test {
namespace {

constexpr int32_t kRows = 100000;

enum class TKind { Number, Text, Boolean, Error, Empty };

struct TSortRow {
  TKind Kinds[2];
};

// Deterministic mixed data in A and B, the row number (1-based) in C.
std::vector<TSortRow> FillSortData(TXLSWorksheet& ws) {
  static const char16_t* const kWords[] = {u"apple", u"b", u"kiwi", u"a1", u"a10", u"z", u"pear", u"ab"};
  uint64_t seed = 0x2545F4914F6CDD1DULL;
  const auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(seed >> 33);
  };
  std::vector<TSortRow> rows(kRows);
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < 2; ++c) {
      const uint32_t x = next();
      // The block's first and last key cells are numbers, so that every row
      // takes part in both sorts.
      uint32_t pick = x % 10;
      if (c == 0 && (r == 0 || r == kRows - 1)) pick = 0;
      TKind& kind = rows[r].Kinds[c];
      if (pick < 4) {
        kind = TKind::Number;
        ws.SetAsFloat(c, r, (static_cast<int32_t>((x >> 8) % 15) - 7) * 0.5);
      } else if (pick < 6) {
        kind = TKind::Text;
        ws.SetAsString(c, r, kWords[(x >> 8) % 8]);
      } else if (pick == 6) {
        kind = TKind::Boolean;
        ws.SetAsBoolean(c, r, (x >> 8) % 2 == 1);
      } else if (pick == 7) {
        kind = TKind::Error;
        ws.SetAsError(c, r, (x >> 8) % 2 ? errDiv0 : errNA);
      } else {
        kind = TKind::Empty;
      }
    }
    ws.SetAsFloat(2, r, r + 1);
  }
  return rows;
}

const char* KindName(TKind AKind) { return AKind == TKind::Boolean ? "boolean" : "error"; }

// The listed kinds: "boolean", "error".
std::set<TKind> KnownDifferentKinds(const TKnownDifferences& AKnown) {
  std::set<TKind> kinds;
  for (const TKnownDifferences::TEntry& e : AKnown.Entries()) {
    if (e.Fields[0] == KindName(TKind::Boolean)) kinds.insert(TKind::Boolean);
    else if (e.Fields[0] == KindName(TKind::Error)) kinds.insert(TKind::Error);
    else ADD_FAILURE() << "unknown kind in sort-known-differences.tsv: " << e.Fields[0];
  }
  return kinds;
}

// The row numbers of an order whose keys hold none of the kinds left out.
std::vector<std::string> Kept(const std::vector<std::string>& AOrder, const std::vector<TSortRow>& ARows,
                              const std::set<TKind>& ALeftOut) {
  std::vector<std::string> kept;
  for (const std::string& id : AOrder) {
    const int32_t row = std::stoi(id) - 1;
    if (row < 0 || row >= kRows) continue;
    const TSortRow& r = ARows[static_cast<size_t>(row)];
    if (!ALeftOut.count(r.Kinds[0]) && !ALeftOut.count(r.Kinds[1])) kept.push_back(id);
  }
  return kept;
}

TEST(SortOracle, TwoKeysOfMixedKindsInLibreOfficesOrder) {
  XLS_REQUIRE_PYTHON_MODULE("uno");
  XLS_REQUIRE_TOOL(HaveLibreOffice(), "LibreOffice (soffice) is not installed");
  const std::filesystem::path file = MakeTempDir("sort_oracle") / "mixed.xlsx";
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  const std::vector<TSortRow> rows = FillSortData(ws);
  book.SaveToFile(PathToText(file), xvExcel2007);

  ws.Sort(0, 0, 2, kRows - 1, true, false);
  std::vector<std::string> ours;
  for (int32_t r = 0; r < kRows; ++r) ours.push_back(U8(ws.AsString(2, r)));

  const TCommandResult lo = RunOracle("lo_sort.py", {file.string(), "3", std::to_string(kRows), "0,1,2", "2"}, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  const std::vector<std::string> theirs = SplitLines(lo.Output);
  ASSERT_FALSE(!theirs.empty() && theirs[0] == "NO-BOOK") << "LibreOffice does not open the workbook written";
  ASSERT_EQ(theirs.size(), ours.size());

  TKnownDifferences list("tests/api/sort-known-differences.tsv", 1);
  const std::set<TKind> known = KnownDifferentKinds(list);
  const std::vector<std::string> a = Kept(ours, rows, known), b = Kept(theirs, rows, known);
  EXPECT_GT(a.size(), kRows / 3u);
  EXPECT_EQ(a, b) << Differences(a, b, "ours", "LibreOffice");
  // Each listed kind still makes a difference: a stale entry fails.
  for (TKind kind : known) {
    std::set<TKind> others = known;
    others.erase(kind);
    if (Kept(ours, rows, others) != Kept(theirs, rows, others)) list.SetMet(KindName(kind));
  }
  list.ExpectAllMet();
}

}  // namespace
}  // namespace xls::test
