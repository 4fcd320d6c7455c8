#pragma once
// Lists of numbers the functions gather their arguments into, kept from one
// call to the next. A function over a million cells would otherwise fill
// eight megabytes of fresh memory at every call, and the page faults of
// fresh memory cost about as much as filling it.
//
// A call takes a list for as long as it runs (a lease) and leaves it when
// the lease ends. Leases nest like the calls that hold them: each level of
// nesting has its own list, so a list in use is never handed out twice.
// While the owner holds the lists (a calculation) they keep their room
// between calls; otherwise, and when holding ends, a list grown past a
// megabyte goes back to the system.

#include <array>
#include <cstddef>
#include <vector>

namespace xls {

class TXLSNumberScratch {
public:
  // An empty list, the scratch's list of its level or, deeper than the
  // scratch keeps lists for, a list of its own.
  class TLease {
  public:
    explicit TLease(TXLSNumberScratch& AScratch);
    ~TLease();
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;

    std::vector<double>& List() { return *FList; }

  private:
    TXLSNumberScratch& FScratch;
    std::vector<double>* FList;
    std::vector<double> FOwn;  // past the levels kept
  };

  TXLSNumberScratch() = default;
  TXLSNumberScratch(const TXLSNumberScratch&) = delete;
  TXLSNumberScratch& operator=(const TXLSNumberScratch&) = delete;

  // Whether the lists keep their room after a lease ends; turning it off
  // gives large lists back.
  void SetHolding(bool AValue);
  // Leases taken and not ended.
  size_t Depth() const { return FDepth; }
  // The room the kept lists hold, in numbers.
  size_t Capacity() const;

  // Levels of nesting with a kept list; calls nested deeper use lists of
  // their own.
  static constexpr size_t kLevels = 8;
  // The most numbers a list keeps room for once it is not held (1 MB).
  static constexpr size_t kKeptNumbers = size_t{1} << 17;

private:
  // A kept list grown past kKeptNumbers gives its room back.
  static void Shrink(std::vector<double>& AList);

  std::array<std::vector<double>, kLevels> FLists;
  size_t FDepth = 0;
  bool FHolding = false;
};

}  // namespace xls
