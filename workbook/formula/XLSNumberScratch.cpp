// Lists of numbers kept for the functions that gather their arguments.

#include "workbook/formula/XLSNumberScratch.h"

namespace xls {

TXLSNumberScratch::TLease::TLease(TXLSNumberScratch& AScratch) : FScratch(AScratch) {
  FList = FScratch.FDepth < kLevels ? &FScratch.FLists[FScratch.FDepth] : &FOwn;
  ++FScratch.FDepth;
  // The last call's numbers are never read again.
  FList->clear();
}

TXLSNumberScratch::TLease::~TLease() {
  --FScratch.FDepth;
  if (!FScratch.FHolding && FList != &FOwn) Shrink(*FList);
}

void TXLSNumberScratch::SetHolding(bool AValue) {
  FHolding = AValue;
  if (FHolding) return;
  // Only the levels no lease stands on.
  for (size_t i = FDepth; i < kLevels; ++i) Shrink(FLists[i]);
}

size_t TXLSNumberScratch::Capacity() const {
  size_t total = 0;
  for (const std::vector<double>& list : FLists) total += list.capacity();
  return total;
}

void TXLSNumberScratch::Shrink(std::vector<double>& AList) {
  if (AList.capacity() > kKeptNumbers) std::vector<double>().swap(AList);
}

}  // namespace xls
