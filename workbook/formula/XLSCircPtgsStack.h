#pragma once
// A simulation of the evaluation stack over the tokens of one formula, used
// to find the arguments of LOOKUP, HLOOKUP and VLOOKUP calls whose
// references are no precedents of the formula (a lookup table may hold the
// formula that looks into it). An entry holds the positions of the
// reference tokens that make up one operand, or nothing for an operand
// without references.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace xls {

// Function ids of the lookups.
constexpr int32_t XLS_FUNCID_LOOKUP = 28;
constexpr int32_t XLS_FUNCID_HLOOKUP = 101;
constexpr int32_t XLS_FUNCID_VLOOKUP = 102;

class TCircPtgsItem {
public:
  void Add(int32_t ASlot) { FPtgs.push_back(ASlot); }
  void Add(const TCircPtgsItem& AItem) { FPtgs.insert(FPtgs.end(), AItem.FPtgs.begin(), AItem.FPtgs.end()); }
  int32_t Count() const { return static_cast<int32_t>(FPtgs.size()); }
  int32_t Items(int32_t AIndex) const { return FPtgs.at(static_cast<size_t>(AIndex)); }

private:
  std::vector<int32_t> FPtgs;
};

// Operations raise EXLSException "Empty stack" when the stack holds fewer
// entries than they take.
class TCircPtgsStack {
public:
  using TFoundIgnoreCircularEvent = std::function<void(const TCircPtgsItem& AItem)>;

  void SetOnFoundIgnoreCircular(TFoundIgnoreCircularEvent AValue) { FFoundIgnoreCircularEvent = std::move(AValue); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The entry AIndex from the bottom; nullptr for an operand without
  // references.
  const TCircPtgsItem* Items(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
  void Clear() { FItems.clear(); }

  // An operand made of the token at ASlot.
  void Push(int32_t ASlot);
  // An operand without references.
  void PushIgnore();
  // An operator whose result refers to nothing of its right operand.
  void OpIgnore();
  // Intersection, union and range: one operand made of both.
  void Op();
  // ACount operands become one made of all of them (a table with its items).
  void Merge(int32_t ACount);
  // A call with AArgCount arguments: they become one operand without
  // references (what a function answers is no reference of the formula's).
  void FuncIgnore(int32_t AArgCount);
  // The same; for a lookup, first the event with the argument that holds
  // the table (the second; for LOOKUP every argument after the first).
  void Func(int32_t AFuncId, int32_t AArgCount);

private:
  void Need(int32_t ACount) const;

  std::vector<std::unique_ptr<TCircPtgsItem>> FItems;
  TFoundIgnoreCircularEvent FFoundIgnoreCircularEvent;
};

}  // namespace xls
