#pragma once
// Orders formula cells so that every cell comes after the cells it depends
// on, and finds the circular references among them: a topological sort over
// the cells in their order, with a loop tracer that reports one loop at a
// time and breaks it by removing one relation.
//
// Everything is iterative (no recursion depth grows with the input), and the
// nodes live in flat arrays linked by index, so that a million formulas cost
// a few tens of bytes each.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "workbook/model/XLSCellRef.h"

namespace xls {

// "0!A1->0!B2": each cell as its sheet index, "!" and its A1 text.
std::u16string CompactRefsAsText(std::span<const TXLS3dCompactRef> ARefs);

// The position of ARef in the sorted ACells (the first cell not below it,
// the size when none is), searched outward from AHint in steps that
// double: a cell near the hint costs a few comparisons, any other a binary
// search.
size_t FindInSorted(const std::vector<TXLS3dCompactRef>& ACells, const TXLS3dCompactRef& ARef, size_t AHint);

// One dependency list: entry 0 is a formula cell, the others the formula
// cells it depends on, in the order found, duplicates allowed.
class TDepRefsItem {
public:
  TDepRefsItem() = default;
  explicit TDepRefsItem(const TXLS3dCompactRef& ADep) { FData.push_back(ADep); }
  void AddRef(const TXLS3dCompactRef& ARef) { FData.push_back(ARef); }
  // Gives back the room not used.
  void EndAddRefs() { FData.shrink_to_fit(); }
  int32_t Count() const { return static_cast<int32_t>(FData.size()); }
  const TXLS3dCompactRef& Items(int32_t AIndex) const { return FData.at(static_cast<size_t>(AIndex)); }
  std::span<const TXLS3dCompactRef> Refs() const { return FData; }
  std::u16string AsText() const { return CompactRefsAsText(FData); }

private:
  std::vector<TXLS3dCompactRef> FData;
};

// A list of dependency lists. The lists are stored one after another in one
// array: a list costs its entries and one offset.
class TDepRefsItems {
public:
  // Starts a new list holding ADep.
  void Add(const TXLS3dCompactRef& ADep);
  // Appends a copy of a list (an empty one is skipped).
  void Add(const TDepRefsItem& AList);
  // Appends to the last list.
  void AddRef(const TXLS3dCompactRef& ARef);
  // Drops the last list.
  void DeleteLast();
  // Gives back the room not used.
  void EndAddRefs();
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FStarts.size()); }
  // The entries of all lists together.
  size_t RefCount() const { return FRefs.size(); }
  std::span<const TXLS3dCompactRef> Items(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseIndex(AIndex);
    const size_t first = FStarts[static_cast<size_t>(AIndex)];
    const size_t last = AIndex + 1 < Count() ? FStarts[static_cast<size_t>(AIndex) + 1] : FRefs.size();
    return std::span<const TXLS3dCompactRef>(FRefs.data() + first, last - first);
  }
  std::span<const TXLS3dCompactRef> Last() const { return Items(Count() - 1); }
  // Every list's text followed by a carriage return and line feed.
  std::u16string AsText() const;

private:
  [[noreturn]] static void RaiseIndex(int32_t AIndex);

  std::vector<TXLS3dCompactRef> FRefs;
  std::vector<uint32_t> FStarts;
};

// At most this many cells of one loop are kept for its text; the loop's
// length is kept beside it.
constexpr int32_t XLS_LOOP_MAXCELLS = 100;

class TTopoSort {
public:
  // Sorts the cells of the lists: list e0, e1 .. en gives the relations "e0
  // depends on ei". True when there is no loop. Then Output holds every
  // cell of a relation, a cell always before the cells it depends on. False
  // when there are loops: Circular holds one list per loop found (each cell
  // depends on the next, the last on the first; a loop is broken by
  // removing the relation from its last cell to its first), and Output holds
  // only the cells neither on a loop nor depending on one, in the same
  // order. A cell that refers to itself is a loop of that one cell.
  bool Sort(const TDepRefsItems& AList);
  void Clear();

  int32_t OutputCount() const { return static_cast<int32_t>(FOutput.size()); }
  const TXLS3dCompactRef& Output(int32_t AIndex) const;
  const TDepRefsItems& Circular() const { return FCircular; }
  // The number of cells of loop AIndex (its list holds at most
  // XLS_LOOP_MAXCELLS of them).
  int32_t CircularLength(int32_t AIndex) const { return FCircularLengths.at(static_cast<size_t>(AIndex)); }
  // Output from last to first, each cell's A1 text without its sheet,
  // joined by "->".
  std::u16string AsText() const;

private:
  // One cell. Items are numbered in the order of their cells.
  struct TTopoItem {
    TXLS3dCompactRef Dep;
    int32_t Next = -1;   // the next in the output queue
    int32_t Count = 0;   // relations still pointing here (dependents not yet output)
    int32_t Top = -1;    // first successor record
    bool Output = false;
  };
  // "Owner depends on Suc"; Suc -1 once the relation was removed.
  struct TSuccessor {
    int32_t Suc;
    int32_t Next;
  };

  // Makes an item of every cell of a relation, in the order of the cells.
  void MakeItems(const TDepRefsItems& AList);
  // Outputs the queued items and every item whose count drops to 0 meanwhile.
  void RunQueue(int32_t& AHead, int32_t& ATail, int32_t& ARemaining);
  void Enqueue(int32_t AItem, int32_t& AHead, int32_t& ATail);
  // Finds and breaks the loops among the items not yet output (AOrder:
  // every item, in the order of their cells).
  void BreakLoops(const std::vector<int32_t>& AOrder, int32_t& ARemaining);

  std::vector<TTopoItem> FItems;
  std::vector<TSuccessor> FSuccs;
  std::vector<int32_t> FOutput;
  TDepRefsItems FCircular;
  std::vector<int32_t> FCircularLengths;
};

}  // namespace xls
