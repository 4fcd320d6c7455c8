#pragma once
// A map from 64-bit keys to non-negative 32-bit numbers in one flat table
// (open addressing, linear probing, at most half full): what a pivot
// report looks up once or more per source row (the child of a tree node by
// its value, a computed cell by its row and column item), with no memory
// of its own per entry.

#include <cstdint>
#include <vector>

namespace xls {

class TXLSPivotIdMap {
public:
  static uint64_t KeyOf(int32_t AHigh, int32_t ALow) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(AHigh)) << 32) | static_cast<uint32_t>(ALow);
  }

  // The number of AKey, or -1.
  int32_t Find(uint64_t AKey) const {
    if (FSlots.empty()) return -1;
    for (size_t i = Home(AKey);; i = (i + 1) & FMask) {
      const TSlot& slot = FSlots[i];
      if (slot.Value < 0) return -1;
      if (slot.Key == AKey) return slot.Value;
    }
  }
  // The number of AKey; when it has none, AValue is given it and answered.
  int32_t Add(uint64_t AKey, int32_t AValue) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    for (size_t i = Home(AKey);; i = (i + 1) & FMask) {
      TSlot& slot = FSlots[i];
      if (slot.Value < 0) {
        slot = {AKey, AValue};
        ++FCount;
        return AValue;
      }
      if (slot.Key == AKey) return slot.Value;
    }
  }
  size_t Count() const { return FCount; }
  void Clear() {
    FSlots = {};
    FMask = 0;
    FCount = 0;
  }

private:
  struct TSlot {
    uint64_t Key = 0;
    int32_t Value = -1;
  };

  size_t Home(uint64_t AKey) const {
    // A multiplicative mix, so that keys of consecutive ids spread.
    AKey ^= AKey >> 29;
    AKey *= 0xBF58476D1CE4E5B9ULL;
    AKey ^= AKey >> 32;
    return static_cast<size_t>(AKey) & FMask;
  }
  void Grow() {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 16 : old.size() * 2, TSlot{});
    FMask = FSlots.size() - 1;
    for (const TSlot& slot : old)
      if (slot.Value >= 0)
        for (size_t i = Home(slot.Key);; i = (i + 1) & FMask)
          if (FSlots[i].Value < 0) {
            FSlots[i] = slot;
            break;
          }
  }

  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
};

}  // namespace xls
