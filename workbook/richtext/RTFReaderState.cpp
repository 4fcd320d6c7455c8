#include "workbook/richtext/RTFReaderState.h"

#include "workbook/richtext/RTFDestinations.h"

namespace xls {

TRTFStack::TRTFStack() = default;
TRTFStack::~TRTFStack() { Clear(); }

TRTFStackItem& TRTFStack::Push() {
  TRtfDestination* curr = CurrDest();
  FItems.push_back(std::make_unique<TRTFStackItem>());
  FItems.back()->FCurrDest = curr;
  return *FItems.back();
}

std::unique_ptr<TRTFStackItem> TRTFStack::Pop() {
  std::unique_ptr<TRTFStackItem> item = std::move(FItems.back());
  FItems.pop_back();
  return item;
}

TRtfIDEST TRTFStack::PeekDestTypeL2() const {
  const TRTFStackItem* item = PeekL2();
  return item && item->FDest ? item->FDest->Type_() : idestNil;
}

void TRTFStack::SetTOSDest(TRtfDestination* ADest, std::unique_ptr<TRtfDestination> AOwned) {
  TRTFStackItem* top = Top();
  top->FDest = ADest;
  top->FOwnedDest = std::move(AOwned);
  top->FCurrDest = ADest;
}

void TRTFStack::Clear() {
  // Innermost first: a destination may point at an enclosing one.
  while (!FItems.empty()) FItems.pop_back();
}

void TRtfTableStack::Push(TRTDocTableCell* ACell) {
  auto item = std::make_unique<TRtfTableStackItem>();
  item->Assign(*FCurrItem);
  item->FCell = ACell;
  FItems.push_back(std::move(item));
  // A row definition read before a table's first cell is that table's own
  // (a top-level table); before a nested table's first cell it is the
  // enclosing table's, and the nested table's comes later.
  if (ACell) FCurrItem->Clear();
}

TRTDocTableCell* TRtfTableStack::Pop() {
  std::unique_ptr<TRtfTableStackItem> item = std::move(FItems.back());
  FItems.pop_back();
  FCurrItem->Assign(*item);
  return item->FCell;
}

}  // namespace xls
