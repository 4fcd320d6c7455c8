#include "workbook/formula/XLSCircPtgsStack.h"

#include "platform/Exception.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

void TCircPtgsStack::Need(int32_t ACount) const {
  if (ACount < 0 || ACount > Count()) throw EXLSException("Empty stack");
}

void TCircPtgsStack::Push(int32_t ASlot) {
  auto item = std::make_unique<TCircPtgsItem>();
  item->Add(ASlot);
  FItems.push_back(std::move(item));
}

void TCircPtgsStack::PushIgnore() { FItems.push_back(nullptr); }

void TCircPtgsStack::OpIgnore() {
  Need(2);
  FItems.pop_back();
}

void TCircPtgsStack::Op() { Merge(2); }

void TCircPtgsStack::Merge(int32_t ACount) {
  Need(ACount);
  if (ACount == 0) {
    PushIgnore();
    return;
  }
  const size_t first = FItems.size() - static_cast<size_t>(ACount);
  for (size_t i = first + 1; i < FItems.size(); ++i) {
    if (!FItems[i]) continue;
    if (!FItems[first]) FItems[first] = std::make_unique<TCircPtgsItem>();
    FItems[first]->Add(*FItems[i]);
  }
  FItems.resize(first + 1);
}

void TCircPtgsStack::FuncIgnore(int32_t AArgCount) {
  Need(AArgCount);
  FItems.resize(FItems.size() - static_cast<size_t>(AArgCount));
  PushIgnore();
}

void TCircPtgsStack::Func(int32_t AFuncId, int32_t AArgCount) {
  Need(AArgCount);
  const size_t first = FItems.size() - static_cast<size_t>(AArgCount);
  auto notRead = [this](size_t AIndex) {
    if (FItems[AIndex] && FFoundIgnoreCircularEvent) FFoundIgnoreCircularEvent(*FItems[AIndex]);
  };
  const bool lookup =
      AFuncId == kFuncLookup || AFuncId == kFuncHLookup || AFuncId == kFuncVLookup;
  if (lookup && AArgCount >= 2) {
    // The lookup value and the index keep their references: only the table
    // (and the vectors of LOOKUP) is read without depending on it.
    const size_t last = AFuncId == kFuncLookup ? FItems.size() - 1 : first + 1;
    for (size_t i = first + 1; i <= last; ++i) notRead(i);
  }
  if (FirstArgumentIsPlaceOnly(AFuncId, AArgCount)) notRead(first);
  std::unique_ptr<TCircPtgsItem> answer;
  if (AFuncId == kFuncIndex && AArgCount >= 1) {
    if (FItems[first] && FFoundPickedEvent) FFoundPickedEvent(*FItems[first]);
    answer = std::move(FItems[first]);
  } else if ((AFuncId == kFuncChoose || AFuncId == kFuncIf) && AArgCount >= 2) {
    for (size_t i = first + 1; i < FItems.size(); ++i) {
      if (!FItems[i]) continue;
      if (!answer) answer = std::make_unique<TCircPtgsItem>();
      answer->Add(*FItems[i]);
    }
  }
  FItems.resize(first);
  FItems.push_back(std::move(answer));
}

}  // namespace xls
