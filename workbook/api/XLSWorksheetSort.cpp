// Sorting the rows of a sheet area and searching the sheet's texts.
//
// The sort reads each stored cell of the area once into a small key (kind
// rank and a number; a text's number is its place among the area's
// distinct texts), orders the row indexes with a stable O(n log n) sort,
// then writes back only the rows that move: every cost follows the cells
// that exist, never the area's size.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// Kind ranks: lower sorts first when ascending.
enum TSortRank : uint8_t { srNumber, srText, srBoolean, srError, srBlank, srNone };

struct TSortKey {
  uint8_t Rank = srNone;
  // The number, the text's place among the area's texts, or 0/1.
  double Value = 0;
};

struct TSortSecondKey {
  int32_t Col;
  TSortKey Key;
};

int SortCompareKeys(const TSortKey& A, const TSortKey& B) {
  if (A.Rank != B.Rank) return A.Rank < B.Rank ? -1 : 1;
  if (A.Rank > srBoolean) return 0;
  // The store keeps not-a-number bit for bit: it sorts after every number
  // and ties with itself, so that the order stays a strict weak one.
  const bool aNaN = std::isnan(A.Value), bNaN = std::isnan(B.Value);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  return A.Value < B.Value ? -1 : A.Value > B.Value ? 1 : 0;
}

// The distinct texts of the sorted area, each read once and ranked once.
class TSortTextPool {
public:
  TSortTextPool(TXLSCellMMU& ACells, bool ACaseSensitive) : FCells(ACells), FCaseSensitive(ACaseSensitive) {}

  // The pool index of a shared string / of a formula's text result.
  int32_t OfShared(int32_t AIndex, const TXLSCellItem& ACell) {
    const auto [it, added] = FShared.try_emplace(AIndex, static_cast<int32_t>(FTexts.size()));
    if (added) Add(FCells.GetString(ACell));
    return it->second;
  }
  int32_t OfText(const std::u16string& AText) {
    const auto [it, added] = FOwn.try_emplace(AText, static_cast<int32_t>(FTexts.size()));
    if (added) Add(AText);
    return it->second;
  }
  // The rank of every pool index: texts that compare equal share one.
  std::vector<int32_t> Ranks() const {
    std::vector<int32_t> order(FTexts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
    std::sort(order.begin(), order.end(), [&](int32_t A, int32_t B) { return FTexts[A] < FTexts[B]; });
    std::vector<int32_t> ranks(FTexts.size());
    int32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (i > 0 && FTexts[order[i - 1]] < FTexts[order[i]]) ++rank;
      ranks[order[i]] = rank;
    }
    return ranks;
  }

private:
  void Add(const std::u16string& AText) { FTexts.push_back(FCaseSensitive ? AText : UnicodeUpperCase(AText)); }

  TXLSCellMMU& FCells;
  bool FCaseSensitive;
  // Compared by code unit (u16string's own order).
  std::vector<std::u16string> FTexts;
  std::unordered_map<int32_t, int32_t> FShared;
  std::unordered_map<std::u16string, int32_t> FOwn;
};

// The key of a stored cell; a text's Value is its pool index until ranked.
TSortKey SortKeyOf(TXLSCellMMU& ACells, const TXLSCellItem& ACell, TSortTextPool& APool) {
  TSortKey key;
  const TXLSCellValue value = ACells.Value(ACell);
  switch (value.Kind()) {
    case xcvNumber: key = {srNumber, value.Number()}; break;
    case xcvText: {
      const int32_t index = value.SSTIndex();
      key = {srText, static_cast<double>(index >= 0 ? APool.OfShared(index, ACell) : APool.OfText(value.Text()))};
      break;
    }
    case xcvBoolean: key = {srBoolean, value.Boolean() ? 1.0 : 0.0}; break;
    case xcvError: key.Rank = srError; break;
    case xcvBlank: key.Rank = srBlank; break;
    case xcvEmpty: break;
  }
  return key;
}

// A detached copy of a cell that moves, with its column.
struct TSortMovedCell {
  int32_t Col;
  TXLSCellItem Copy;
};

// A row header that only says what a new row says anyway.
bool SortPlainRowHeader(const TXLSMMURowHeader& AHeader) {
  return AHeader.Options() == 0 && AHeader.Style() == 0 && AHeader.OutlineLevel() == 0;
}

}  // namespace

// ---- Sort ----------------------------------------------------------------------------------

void TXLSWorksheet::Sort(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, bool AAscending,
                         bool ACaseSensitive) {
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  if (ACol1 < 0 || ARow1 < 0 || ACol2 >= FOwner->MaxColCount() || ARow2 >= FOwner->MaxRowCount())
    throw EXLSException("Sort area is outside the sheet");

  // The rows from the first to the last one with a key cell.
  int32_t first = -1, last = -1;
  for (int32_t row = FCells->NextRowWithVector(ARow1); row >= 0 && row <= ARow2;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
    if (!FCells->FindCell(ACol1, row).Data) continue;
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0 || first >= last) return;

  const int64_t areaCells = int64_t{ACol2 - ACol1 + 1} * (ARow2 - ARow1 + 1);
  const bool progress = areaCells > 10000;
  if (progress)
    FManager->BeginProgress(xptSortCells,
                            static_cast<int32_t>(std::min<int64_t>(areaCells / 2, std::numeric_limits<int32_t>::max())));
  TScopeExit endProgress([&] {
    if (progress) FManager->EndProgress();
  });

  // Keys of every row first..last: the key column's, then the following
  // columns' stored cells in column order.
  const int32_t count = last - first + 1;
  TSortTextPool pool(*FCells, ACaseSensitive);
  std::vector<TSortKey> keys(static_cast<size_t>(count));
  std::vector<int32_t> secondOffs;
  std::vector<TSortSecondKey> seconds;
  if (ACol2 > ACol1) secondOffs.assign(static_cast<size_t>(count) + 1, 0);
  for (int32_t row = FCells->NextRowWithVector(first); row >= 0 && row <= last;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
    const size_t i = static_cast<size_t>(row - first);
    int32_t col = ACol1;
    for (TXLSCellItem cell = FCells->NextCellItemInRow(row, col); cell.Data && col <= ACol2;
         cell = ++col <= ACol2 ? FCells->NextCellItemInRow(row, col) : TXLSCellItem()) {
      const TSortKey key = SortKeyOf(*FCells, cell, pool);
      if (col == ACol1)
        keys[i] = key;
      else
        seconds.push_back({col, key});
    }
    if (!secondOffs.empty()) secondOffs[i + 1] = static_cast<int32_t>(seconds.size());
  }
  // Rows without a vector hold no second key: their end is their start.
  for (size_t i = 1; i < secondOffs.size(); ++i) secondOffs[i] = std::max(secondOffs[i], secondOffs[i - 1]);
  const std::vector<int32_t> ranks = pool.Ranks();
  const auto rankText = [&](TSortKey& AKey) {
    if (AKey.Rank == srText) AKey.Value = ranks[static_cast<size_t>(AKey.Value)];
  };
  for (TSortKey& key : keys) rankText(key);
  for (TSortSecondKey& second : seconds) rankText(second.Key);

  const auto compareSeconds = [&](int32_t A, int32_t B) {
    if (secondOffs.empty()) return 0;
    int32_t a = secondOffs[A], b = secondOffs[B];
    const int32_t aEnd = secondOffs[A + 1], bEnd = secondOffs[B + 1];
    const TSortKey none;
    while (a < aEnd || b < bEnd) {
      int c;
      if (b >= bEnd || (a < aEnd && seconds[a].Col < seconds[b].Col)) {
        c = SortCompareKeys(seconds[a++].Key, none);
      } else if (a >= aEnd || seconds[b].Col < seconds[a].Col) {
        c = SortCompareKeys(none, seconds[b++].Key);
      } else {
        c = SortCompareKeys(seconds[a++].Key, seconds[b++].Key);
      }
      if (c) return c;
    }
    return 0;
  };
  // The keys travel with their rows through the sort, so that comparing
  // two rows reads no memory far away unless their keys tie.
  struct TEntry {
    TSortKey Key;
    int32_t Row;
  };
  std::vector<TEntry> entries(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) entries[i] = {keys[i], i};
  std::vector<TSortKey>().swap(keys);
  std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& A, const TEntry& B) {
    int c = SortCompareKeys(A.Key, B.Key);
    if (c == 0) c = compareSeconds(A.Row, B.Row);
    return AAscending ? c < 0 : c > 0;
  });
  // order[k]: the row (relative to first) that ends up at first + k.
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) order[k] = entries[k].Row;
  std::vector<TEntry>().swap(entries);
  if (progress) FManager->WorkProgress(static_cast<int32_t>(std::min<int64_t>(areaCells / 4, std::numeric_limits<int32_t>::max())));

  // Detached copies of the area's cells of every row that moves, by row.
  std::vector<int32_t> cellOffs(static_cast<size_t>(count) + 1, 0);
  std::vector<TSortMovedCell> moved;
  std::vector<std::pair<int32_t, TXLSMMURowHeader>> headers;
  TScopeExit freeCopies([&] {
    for (TSortMovedCell& m : moved) FCells->FreeCell(m.Copy);
  });
  for (int32_t row = FCells->NextRowWithVector(first); row >= 0 && row <= last;
       row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
    const int32_t i = row - first;
    if (order[i] != i) {
      if (const TXLSMMURowHeader* header = FCells->FindRow(row); header && !SortPlainRowHeader(*header))
        headers.emplace_back(row, *header);
      std::vector<int32_t> cols;
      for (int32_t col = FCells->NextCellInRow(row, ACol1); col >= 0 && col <= ACol2;
           col = col < XLS_MAXCOL ? FCells->NextCellInRow(row, col + 1) : -1)
        cols.push_back(col);
      for (int32_t col : cols) moved.push_back({col, FCells->CopyCell(col, row)});
    }
    cellOffs[static_cast<size_t>(i) + 1] = static_cast<int32_t>(moved.size());
  }
  for (size_t i = 1; i < cellOffs.size(); ++i) cellOffs[i] = std::max(cellOffs[i], cellOffs[i - 1]);

  // Each moving row takes its new cells first and then loses the old ones
  // nothing replaced, so that a row keeps its header while it holds cells.
  for (int32_t k = 0; k < count; ++k) {
    const int32_t source = order[k];
    if (source == k) continue;
    const int32_t row = first + k;
    int32_t in = cellOffs[source];
    const int32_t inEnd = cellOffs[source + 1];
    for (int32_t n = in; n < inEnd; ++n) FCells->InsertCell(moved[n].Col, row, moved[n].Copy);
    for (int32_t old = cellOffs[k]; old < cellOffs[k + 1]; ++old) {
      const int32_t col = moved[old].Col;
      while (in < inEnd && moved[in].Col < col) ++in;
      if (in < inEnd && moved[in].Col == col) continue;
      FCells->DeleteCell(col, row);
    }
  }
  // A row that lost every cell lost its header with its last cell.
  for (const auto& [row, header] : headers) {
    if (FCells->FindRow(row)) continue;
    TXLSMMURowHeader* restored = FCells->AddRow(row, header.Style());
    restored->SetOptions(header.Options());
    restored->SetOutlineLevel(header.OutlineLevel());
    restored->SetHeight(header.Height());
  }
}

void TXLSWorksheet::Sort(bool AAscending, bool ACaseSensitive) {
  const TCellAreas* areas = SelectedAreas();
  if (!areas || areas->Count() != 1) {
    FManager->Errors()->Warning(u"Sort", kWarnMultipleAreas);
    return;
  }
  const TCellArea& a = *areas->Items(0);
  Sort(a.Col1(), a.Row1(), a.Col2(), a.Row2(), AAscending, ACaseSensitive);
}

const TCellAreas* TXLSWorksheet::SelectedAreas() const {
  const TXc12Selections& selections = View()->Selection();
  if (selections.Count() == 0) return nullptr;
  // The active pane's selection, else the first one.
  const TXc12PaneEnum active = View()->Pane().ActivePane();
  for (int32_t i = 0; i < selections.Count(); ++i)
    if (selections.Items(i)->Pane() == active) return &selections.Items(i)->SQRef();
  return &selections.Items(0)->SQRef();
}

// ---- Search --------------------------------------------------------------------------------

void TXLSWorksheet::BeginFindText() {
  CalcDimensions();
  FCurrFindPos = -1;
  FCurrFindCol = 0;
  FCurrFindRow = 0;
}

bool TXLSWorksheet::FindText(const std::u16string& AText, bool ACaseInsensitive) {
  if (AText.empty()) throw EXLSException("The text to find is empty");
  const std::u16string wanted = ACaseInsensitive ? UnicodeUpperCase(AText) : AText;
  const auto cellText = [&](int32_t ACol, int32_t ARow) {
    const std::u16string text = AsString(ACol, ARow);
    return ACaseInsensitive ? UnicodeUpperCase(text) : text;
  };
  const TXLSCellArea area = UsedArea();
  int32_t startCol = FCurrFindCol;
  if (FCurrFindPos > 0) {
    // The rest of the last hit's cell, from one character after the hit.
    const size_t at = cellText(FCurrFindCol, FCurrFindRow).find(wanted, static_cast<size_t>(FCurrFindPos));
    if (at != std::u16string::npos) {
      FCurrFindPos = static_cast<int32_t>(at) + 1;
      return true;
    }
    ++startCol;
  }
  FCurrFindPos = -1;
  if (area.Row2 >= 0 && area.Col2 >= 0) {
    bool firstRow = true;
    for (int32_t row = FCells->NextRowWithVector(std::max(FCurrFindRow, 0)); row >= 0 && row <= area.Row2;
         row = row < XLS_MAXROW ? FCells->NextRowWithVector(row + 1) : -1) {
      const int32_t from = firstRow && row == FCurrFindRow ? startCol : area.Col1;
      firstRow = false;
      for (int32_t col = FCells->NextCellInRow(row, std::max(from, 0)); col >= 0 && col <= area.Col2;
           col = col < XLS_MAXCOL ? FCells->NextCellInRow(row, col + 1) : -1) {
        const size_t at = cellText(col, row).find(wanted);
        if (at == std::u16string::npos) continue;
        FCurrFindCol = col;
        FCurrFindRow = row;
        FCurrFindPos = static_cast<int32_t>(at) + 1;
        return true;
      }
    }
  }
  // Past the last cell: later calls find nothing until BeginFindText.
  FCurrFindRow = XLS_MAXROW;
  FCurrFindCol = XLS_MAXCOL + 1;
  return false;
}

void TXLSWorksheet::GetFindData(int32_t& ACol, int32_t& ARow, int32_t& APos, std::u16string& AText) const {
  if (FCurrFindPos <= 0) throw EXLSException("There is no text found");
  ACol = FCurrFindCol;
  ARow = FCurrFindRow;
  APos = FCurrFindPos;
  AText = AsString(ACol, ARow);
}

}  // namespace xls
