#pragma once
// A set of values of a small enumeration (at most 64 values), one bit per
// value: the C++ form of the design's set types.

#include <cstdint>
#include <initializer_list>

namespace xls {

template <typename E>
class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> AValues) {
    for (E v : AValues) Include(v);
  }
  static constexpr TEnumSet FromBits(uint64_t ABits) {
    TEnumSet s;
    s.FBits = ABits;
    return s;
  }

  constexpr bool Contains(E AValue) const { return (FBits >> Bit(AValue)) & 1u; }
  constexpr void Include(E AValue) { FBits |= uint64_t(1) << Bit(AValue); }
  constexpr void Exclude(E AValue) { FBits &= ~(uint64_t(1) << Bit(AValue)); }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint64_t Bits() const { return FBits; }

  constexpr TEnumSet operator+(TEnumSet AOther) const { return FromBits(FBits | AOther.FBits); }
  constexpr TEnumSet operator-(TEnumSet AOther) const { return FromBits(FBits & ~AOther.FBits); }
  constexpr TEnumSet operator*(TEnumSet AOther) const { return FromBits(FBits & AOther.FBits); }
  constexpr bool operator==(const TEnumSet&) const = default;

private:
  static constexpr unsigned Bit(E AValue) { return static_cast<unsigned>(AValue) & 63u; }
  uint64_t FBits = 0;
};

}  // namespace xls
