#pragma once
// Sorting a list of numbers in ascending order. A long list is sorted by
// the bits of its numbers (a radix sort), several times faster than by
// comparisons; a short one by comparisons. Either gives the order that
// std::sort gives by operator<, with -0.0 placed before 0.0 (they compare
// equal, so any order of the two is one std::sort may give). NaNs, which
// compare with nothing, go to the ends: those with the sign bit set first,
// the others last.

#include <vector>

namespace xls {

// AScratch: room the sort may use (its contents are lost), so that a
// caller holding a list already in memory spares the sort fresh memory,
// whose page faults cost as much as a pass of the sort.
void SortNumbers(std::vector<double>& AValues, std::vector<double>& AScratch);
void SortNumbers(std::vector<double>& AValues);

}  // namespace xls
