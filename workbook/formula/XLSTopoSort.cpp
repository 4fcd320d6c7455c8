#include "workbook/formula/XLSTopoSort.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "platform/Exception.h"

namespace xls {

std::u16string CompactRefsAsText(std::span<const TXLS3dCompactRef> ARefs) {
  std::u16string text;
  for (size_t i = 0; i < ARefs.size(); ++i) {
    if (i > 0) text += u"->";
    for (char c : std::to_string(ARefs[i].SheetId)) text += static_cast<char16_t>(c);
    text += u'!';
    text += CellToA1Text(ARefs[i].Col, ARefs[i].Row);
  }
  return text;
}

// ---- TDepRefsItems ---------------------------------------------------------------------------------

void TDepRefsItems::Add(const TXLS3dCompactRef& ADep) {
  if (FRefs.size() >= std::numeric_limits<uint32_t>::max()) throw EXLSException("Too many formula references");
  FStarts.push_back(static_cast<uint32_t>(FRefs.size()));
  FRefs.push_back(ADep);
}

void TDepRefsItems::Add(const TDepRefsItem& AList) {
  if (AList.Count() == 0) return;
  Add(AList.Items(0));
  for (int32_t i = 1; i < AList.Count(); ++i) AddRef(AList.Items(i));
}

void TDepRefsItems::AddRef(const TXLS3dCompactRef& ARef) {
  if (FStarts.empty()) throw EXLSException("No dependency list to add to");
  if (FRefs.size() >= std::numeric_limits<uint32_t>::max()) throw EXLSException("Too many formula references");
  FRefs.push_back(ARef);
}

void TDepRefsItems::DeleteLast() {
  if (FStarts.empty()) return;
  FRefs.resize(FStarts.back());
  FStarts.pop_back();
}

void TDepRefsItems::EndAddRefs() {
  FRefs.shrink_to_fit();
  FStarts.shrink_to_fit();
}

void TDepRefsItems::Clear() {
  FRefs = {};
  FStarts = {};
}

void TDepRefsItems::RaiseIndex(int32_t AIndex) {
  throw EXLSException("List index out of bounds (" + std::to_string(AIndex) + ")");
}

std::u16string TDepRefsItems::AsText() const {
  std::u16string text;
  for (int32_t i = 0; i < Count(); ++i) text += CompactRefsAsText(Items(i)) + u"\r\n";
  return text;
}

// ---- TTopoSort ------------------------------------------------------------------------------------------

void TTopoSort::Clear() {
  FItems = {};
  FSuccs = {};
  FOutput = {};
  FCircular.Clear();
  FCircularLengths = {};
}

const TXLS3dCompactRef& TTopoSort::Output(int32_t AIndex) const {
  return FItems.at(static_cast<size_t>(FOutput.at(static_cast<size_t>(AIndex)))).Dep;
}

std::u16string TTopoSort::AsText() const {
  std::u16string text;
  for (int32_t i = OutputCount() - 1; i >= 0; --i) {
    text += CellToA1Text(Output(i).Col, Output(i).Row);
    if (i > 0) text += u"->";
  }
  return text;
}

namespace {

// The order of cells (sheet, row, column) as one number: comparing two
// cells costs one comparison.
inline uint64_t OrderKey(const TXLS3dCompactRef& ARef) {
  return (uint64_t{ARef.SheetId} << 48) | (uint64_t{static_cast<uint32_t>(ARef.Row) ^ 0x80000000u} << 16) | ARef.Col;
}

inline bool Before(const TXLS3dCompactRef& A, const TXLS3dCompactRef& B) { return OrderKey(A) < OrderKey(B); }

// The position in a sorted sequence of ACount cells (ACellAt(i) the cell
// at i) of the first cell not below ARef, searched outward from AHint.
template <class TCellAt>
size_t FindNear(size_t ACount, TCellAt ACellAt, const TXLS3dCompactRef& ARef, size_t AHint) {
  const size_t n = ACount;
  if (n == 0) return 0;
  AHint = std::min(AHint, n - 1);
  const uint64_t key = OrderKey(ARef);
  const auto below = [&ACellAt, key](size_t AAt) { return OrderKey(ACellAt(AAt)) < key; };
  // The first position in [ALo, AHi) not below ARef (AHi when none is).
  const auto search = [&below](size_t ALo, size_t AHi) {
    while (ALo < AHi) {
      const size_t mid = ALo + (AHi - ALo) / 2;
      if (below(mid))
        ALo = mid + 1;
      else
        AHi = mid;
    }
    return ALo;
  };
  if (below(AHint)) {
    // The answer lies right of the hint.
    size_t lo = AHint + 1, hi = lo, step = 1;
    while (hi < n && below(hi)) {
      lo = hi + 1;
      hi += step;
      step <<= 1;
    }
    return search(lo, std::min(hi, n));
  }
  // The hint's cell is not below ARef: the answer is the hint or left of it.
  size_t hi = AHint, step = 1;
  while (hi > 0) {
    const size_t probe = hi >= step ? hi - step : 0;
    if (below(probe)) return search(probe + 1, hi);
    hi = probe;
    step <<= 1;
  }
  return 0;
}

}  // namespace

size_t FindInSorted(const std::vector<TXLS3dCompactRef>& ACells, const TXLS3dCompactRef& ARef, size_t AHint) {
  return FindNear(ACells.size(), [&ACells](size_t AAt) -> const TXLS3dCompactRef& { return ACells[AAt]; }, ARef, AHint);
}

void TTopoSort::MakeItems(const TDepRefsItems& AList) {
  // The cells of the relations: the first cells of the lists that have
  // more than one entry, and every other entry.
  std::vector<TXLS3dCompactRef> cells;
  auto listsOf = [&AList](auto AEach) {
    size_t entry = 0;
    for (int32_t l = 0; l < AList.Count(); ++l) {
      const std::span<const TXLS3dCompactRef> refs = AList.Items(l);
      AEach(refs, entry);
      entry += refs.size();
    }
  };
  // A calculation chain gives its lists in the order of their first
  // cells: those are then in order already, and the other entries, which
  // are mostly such cells too, are looked for among them near the list's
  // own; what is not found joins them. Lists in any other order are sorted
  // whole.
  bool ordered = true;
  listsOf([&](std::span<const TXLS3dCompactRef> ARefs, size_t) {
    if (ARefs.size() < 2) return;
    if (!cells.empty() && Before(ARefs[0], cells.back())) ordered = false;
    if (ordered && (cells.empty() || Before(cells.back(), ARefs[0]))) cells.push_back(ARefs[0]);
  });
  if (ordered) {
    std::vector<TXLS3dCompactRef> others;
    size_t at = 0;
    listsOf([&](std::span<const TXLS3dCompactRef> ARefs, size_t) {
      if (ARefs.size() < 2) return;
      at = FindInSorted(cells, ARefs[0], at);
      for (size_t e = 1; e < ARefs.size(); ++e) {
        const size_t k = FindInSorted(cells, ARefs[e], at);
        if (k == cells.size() || !(cells[k] == ARefs[e])) others.push_back(ARefs[e]);
      }
    });
    if (!others.empty()) {
      std::sort(others.begin(), others.end(), Before);
      others.erase(std::unique(others.begin(), others.end()), others.end());
      const size_t heads = cells.size();
      cells.insert(cells.end(), others.begin(), others.end());
      std::inplace_merge(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(heads), cells.end(), Before);
    }
  } else {
    cells.clear();
    listsOf([&](std::span<const TXLS3dCompactRef> ARefs, size_t) {
      if (ARefs.size() >= 2) cells.insert(cells.end(), ARefs.begin(), ARefs.end());
    });
    std::sort(cells.begin(), cells.end(), Before);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  }
  if (cells.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EXLSException("Too many formula cells");
  FItems.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) FItems[i].Dep = cells[i];
}

void TTopoSort::Enqueue(int32_t AItem, int32_t& AHead, int32_t& ATail) {
  FItems[static_cast<size_t>(AItem)].Next = -1;
  if (ATail < 0)
    AHead = AItem;
  else
    FItems[static_cast<size_t>(ATail)].Next = AItem;
  ATail = AItem;
}

void TTopoSort::RunQueue(int32_t& AHead, int32_t& ATail, int32_t& ARemaining) {
  while (AHead >= 0) {
    const int32_t x = AHead;
    TTopoItem& item = FItems[static_cast<size_t>(x)];
    AHead = item.Next;
    if (AHead < 0) ATail = -1;
    item.Next = -1;
    item.Output = true;
    FOutput.push_back(x);
    --ARemaining;
    for (int32_t r = item.Top; r >= 0; r = FSuccs[static_cast<size_t>(r)].Next) {
      const int32_t suc = FSuccs[static_cast<size_t>(r)].Suc;
      if (suc >= 0 && --FItems[static_cast<size_t>(suc)].Count == 0) Enqueue(suc, AHead, ATail);
    }
  }
}

bool TTopoSort::Sort(const TDepRefsItems& AList) {
  Clear();
  MakeItems(AList);
  FSuccs.reserve(AList.RefCount() - static_cast<size_t>(AList.Count()));
  // Each cell's item is found among the items, which are in the order of
  // their cells, near the item of the list's first cell.
  const auto cellAt = [this](size_t AAt) -> const TXLS3dCompactRef& { return FItems[AAt].Dep; };
  size_t at = 0;
  for (int32_t l = 0; l < AList.Count(); ++l) {
    const std::span<const TXLS3dCompactRef> refs = AList.Items(l);
    if (refs.size() < 2) continue;
    at = FindNear(FItems.size(), cellAt, refs[0], at);
    const int32_t j = static_cast<int32_t>(at);
    bool self = false;
    for (size_t e = 1; e < refs.size(); ++e) {
      const int32_t k = static_cast<int32_t>(FindNear(FItems.size(), cellAt, refs[e], at));
      // A formula that refers to itself is a loop of one cell; once is
      // enough to report it.
      if (j == k) {
        if (self) continue;
        self = true;
      }
      if (FSuccs.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EXLSException("Too many formula references");
      ++FItems[static_cast<size_t>(k)].Count;
      FSuccs.push_back({k, FItems[static_cast<size_t>(j)].Top});
      FItems[static_cast<size_t>(j)].Top = static_cast<int32_t>(FSuccs.size() - 1);
    }
  }
  int32_t remaining = static_cast<int32_t>(FItems.size());
  FOutput.reserve(FItems.size());
  int32_t head = -1, tail = -1;
  for (size_t x = 0; x < FItems.size(); ++x)
    if (FItems[x].Count == 0) Enqueue(static_cast<int32_t>(x), head, tail);
  RunQueue(head, tail, remaining);
  if (remaining == 0) return true;
  std::vector<int32_t> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int32_t>(i);
  BreakLoops(order, remaining);
  return false;
}

// Every item left has a dependent left. Starting at the first item left in
// tree order, the search follows dependents (each item on the path depends
// on the one before it) until it meets an item already on the path: a loop.
// It removes one relation of the loop, outputs what that frees, and goes on
// from the path that remains, so every item and relation is passed a
// bounded number of times.
void TTopoSort::BreakLoops(const std::vector<int32_t>& AOrder, int32_t& ARemaining) {
  const size_t n = FItems.size();
  // The dependents of each item, in tree order: the successor records that
  // point to it, and whose record each one is.
  std::vector<int32_t> owner(FSuccs.size());
  std::vector<int32_t> depStart(n + 1, 0);
  for (int32_t x : AOrder)
    for (int32_t r = FItems[static_cast<size_t>(x)].Top; r >= 0; r = FSuccs[static_cast<size_t>(r)].Next) {
      owner[static_cast<size_t>(r)] = x;
      ++depStart[static_cast<size_t>(FSuccs[static_cast<size_t>(r)].Suc) + 1];
    }
  for (size_t i = 1; i <= n; ++i) depStart[i] += depStart[i - 1];
  std::vector<int32_t> depList(FSuccs.size());
  std::vector<int32_t> depPos(depStart.begin(), depStart.end() - 1);
  for (int32_t x : AOrder)
    for (int32_t r = FItems[static_cast<size_t>(x)].Top; r >= 0; r = FSuccs[static_cast<size_t>(r)].Next)
      depList[static_cast<size_t>(depPos[static_cast<size_t>(FSuccs[static_cast<size_t>(r)].Suc)]++)] = r;
  depPos.assign(depStart.begin(), depStart.end() - 1);

  std::deque<int32_t> path;
  std::vector<int64_t> seq(n, -1);  // position on the path plus base, -1 off it
  int64_t base = 0;
  std::vector<int32_t> seeds;
  size_t cursor = 0;
  int32_t head = -1, tail = -1;
  while (ARemaining > 0) {
    if (path.empty()) {
      while (FItems[static_cast<size_t>(AOrder[cursor])].Output) ++cursor;
      seq[static_cast<size_t>(AOrder[cursor])] = base;
      path.push_back(AOrder[cursor]);
    }
    const int32_t x = path.back();
    int32_t r = -1;
    for (int32_t& pos = depPos[static_cast<size_t>(x)]; pos < depStart[static_cast<size_t>(x) + 1]; ++pos) {
      const int32_t rr = depList[static_cast<size_t>(pos)];
      if (FSuccs[static_cast<size_t>(rr)].Suc >= 0 && !FItems[static_cast<size_t>(owner[static_cast<size_t>(rr)])].Output) {
        r = rr;
        break;
      }
    }
    if (r < 0) throw EXLSException("The search for circular references lost a relation");
    const int32_t k = owner[static_cast<size_t>(r)];
    if (seq[static_cast<size_t>(k)] < 0) {
      seq[static_cast<size_t>(k)] = base + static_cast<int64_t>(path.size());
      path.push_back(k);
      continue;
    }
    const size_t i = static_cast<size_t>(seq[static_cast<size_t>(k)] - base);
    const size_t m = path.size() - 1;
    TDepRefsItem loop;
    int32_t removed, target;
    int32_t length;
    if (i == 0) {
      // The loop closes at its start: it reads from the start, and the
      // relation from the second item to the first is removed.
      const int32_t p0 = path.front();
      length = static_cast<int32_t>(m + 1);
      loop.AddRef(FItems[static_cast<size_t>(p0)].Dep);
      for (size_t j = m; j >= 1 && loop.Count() < XLS_LOOP_MAXCELLS; --j)
        loop.AddRef(FItems[static_cast<size_t>(path[j])].Dep);
      removed = depList[static_cast<size_t>(depPos[static_cast<size_t>(p0)])];
      target = p0;
      // The path without that relation: the start moves to the end, after
      // the item it depends on.
      path.pop_front();
      ++base;
      seq[static_cast<size_t>(p0)] = base + static_cast<int64_t>(path.size());
      path.push_back(p0);
    } else {
      length = static_cast<int32_t>(m - i + 1);
      for (size_t j = m; j >= i && loop.Count() < XLS_LOOP_MAXCELLS; --j)
        loop.AddRef(FItems[static_cast<size_t>(path[j])].Dep);
      removed = r;
      target = path.back();
    }
    FCircular.Add(loop);
    FCircularLengths.push_back(length);
    seeds.push_back(target);
    FSuccs[static_cast<size_t>(removed)].Suc = -1;
    if (--FItems[static_cast<size_t>(target)].Count == 0) {
      Enqueue(target, head, tail);
      RunQueue(head, tail, ARemaining);
    }
    // What was output leaves the end of the path (an item is output only
    // after the items that depend on it).
    while (!path.empty() && FItems[static_cast<size_t>(path.back())].Output) {
      seq[static_cast<size_t>(path.back())] = -1;
      path.pop_back();
    }
  }

  // The cells on a loop and every cell depending on one are left out of the
  // output; the order of the rest holds, since none of their relations was
  // removed.
  std::vector<bool> tainted(n, false);
  std::vector<int32_t> work;
  for (int32_t s : seeds)
    if (!tainted[static_cast<size_t>(s)]) {
      tainted[static_cast<size_t>(s)] = true;
      work.push_back(s);
    }
  while (!work.empty()) {
    const int32_t x = work.back();
    work.pop_back();
    for (int32_t pos = depStart[static_cast<size_t>(x)]; pos < depStart[static_cast<size_t>(x) + 1]; ++pos) {
      const int32_t d = owner[static_cast<size_t>(depList[static_cast<size_t>(pos)])];
      if (!tainted[static_cast<size_t>(d)]) {
        tainted[static_cast<size_t>(d)] = true;
        work.push_back(d);
      }
    }
  }
  std::erase_if(FOutput, [&](int32_t AItem) { return tainted[static_cast<size_t>(AItem)]; });
}

}  // namespace xls
