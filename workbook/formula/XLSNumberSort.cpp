// Sorting numbers by their bits.

#include "workbook/formula/XLSNumberSort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/LargeBuffer.h"

namespace xls {

namespace {

// Below this many numbers a sort by comparisons costs less than the
// passes and tables of the radix sort.
constexpr size_t kRadixFrom = 4096;
// Digits of 11 bits: six passes at most, tables that stay in the cache.
constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;
constexpr uint64_t kSign = uint64_t{1} << 63;

// The bits of a number as an unsigned key in the numbers' order: a
// positive number with its sign bit set, a negative one with every bit
// flipped (a larger magnitude is then a smaller key).
uint64_t KeyOf(uint64_t ABits) { return ABits & kSign ? ~ABits : ABits | kSign; }
uint64_t BitsOf(uint64_t AKey) { return AKey & kSign ? AKey & ~kSign : ~AKey; }

// The keys live in the lists' own memory, copied in and out as bytes: a
// key need not be a number that survives being read as one.
uint64_t Load(const double* AAt) {
  uint64_t bits = 0;
  std::memcpy(&bits, AAt, sizeof bits);
  return bits;
}

void Store(double* AAt, uint64_t ABits) { std::memcpy(AAt, &ABits, sizeof ABits); }

}  // namespace

void SortNumbers(std::vector<double>& AValues, std::vector<double>& AScratch) {
  const size_t n = AValues.size();
  if (n < kRadixFrom) {
    std::sort(AValues.begin(), AValues.end());
    return;
  }
  double* values = AValues.data();
  std::vector<std::array<size_t, size_t{1} << kDigitBits>> counts(kDigits);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t key = KeyOf(Load(values + i));
    Store(values + i, key);
    for (int d = 0; d < kDigits; ++d) ++counts[static_cast<size_t>(d)][(key >> (d * kDigitBits)) & kDigitMask];
  }
  ReserveLarge(AScratch, n);
  AScratch.resize(n);
  double* from = values;
  double* to = AScratch.data();
  const uint64_t first = Load(values);
  for (int d = 0; d < kDigits; ++d) {
    auto& count = counts[static_cast<size_t>(d)];
    const int shift = d * kDigitBits;
    // A digit that every key shares moves nothing: integers, for one, end
    // in bits that are all 0.
    if (count[(first >> shift) & kDigitMask] == n) continue;
    size_t at = 0;
    for (size_t& c : count) {
      const size_t here = c;
      c = at;
      at += here;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint64_t key = Load(from + i);
      Store(to + count[(key >> shift) & kDigitMask]++, key);
    }
    std::swap(from, to);
  }
  for (size_t i = 0; i < n; ++i) Store(values + i, BitsOf(Load(from + i)));
}

void SortNumbers(std::vector<double>& AValues) {
  std::vector<double> scratch;
  SortNumbers(AValues, scratch);
}

}  // namespace xls
