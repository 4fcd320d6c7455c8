#pragma once
// Small utilities shared by the whole data model.

#include <cstdint>

namespace xls {

// Adjusts the span of row or column indexes First..Last for the deletion of
// the indexes A..B (A <= B). Answers false, changing nothing, when the span is
// deleted whole; otherwise a span before the deletion stays, one after it
// moves back by the number deleted, and one that overlaps it shrinks.
bool AdjustSpanForDelete(int32_t& AFirst, int32_t& ALast, int32_t A, int32_t B);

}  // namespace xls
