// The element runtime, part one: the document base, the element's slot
// block, construction and defaults, the slot accessors, Clear and the copy
// (Assign). Reading is in XpgBaseRead.cpp, counting and writing in
// XpgBaseWrite.cpp, the lists in XpgLists.cpp, the root element, the model
// reader and the document in XpgDocument.cpp.

#include "workbook/core/XpgBase.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/XpgBaseShared.h"

namespace xls {

namespace {

std::unique_ptr<TBaseXpgList> NewValueList(TXpgValueKind AKind) {
  switch (AKind) {
    case xvkString: return std::make_unique<TStringXpgList>();
    case xvkUInt32: return std::make_unique<TLongwordXpgList>();
    case xvkUInt64: return std::make_unique<TUInt64XpgList>();
    case xvkDouble: return std::make_unique<TExtendedXpgList>();
    case xvkDateTime: return std::make_unique<TTDateTimeXpgList>();
    case xvkBool: return std::make_unique<TBooleanXpgList>();
    default: return std::make_unique<TInt64XpgList>();
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TXPGDocBase

TXPGDocBase::TXPGDocBase() : FErrors(std::make_unique<TXpgPErrors>()) {}

TXPGDocBase::~TXPGDocBase() = default;

// ---------------------------------------------------------------------------
// TXPGBase: construction, defaults, slots

size_t TXPGBase::SlotBlockSize(const TXpgClassDesc& ADesc) {
  const size_t pointers = size_t(ADesc.ElementSlots) + ADesc.ListSlots + ADesc.ValueListSlots + ADesc.RawSlots +
                          ADesc.ChoiceSlots;
  return ADesc.StringSlots * sizeof(std::u16string) + ADesc.ScalarSlots * sizeof(int64_t) +
         pointers * sizeof(void*) + (ADesc.HasPresence ? size_t(ADesc.StringSlots) + ADesc.ScalarSlots : 0);
}

// The owning pointers of the block are std::unique_ptr objects made in place;
// the layout relies on their being one pointer each.
static_assert(sizeof(std::unique_ptr<TXPGBase>) == sizeof(void*));
// A model is mostly small elements: the base stays within the 64 bytes that
// the slot block's alignment rounds its head to.
static_assert(sizeof(void*) != 8 || sizeof(TXPGBase) <= 64);
static_assert(alignof(std::u16string) <= alignof(std::max_align_t) && alignof(int64_t) == sizeof(void*));

thread_local TXPGBase::TPendingSlots TXPGBase::FPendingSlots{};

namespace {

// What a new element of a class holds once its defaults are set and its
// children made, worked out once per class: the constructor copies the
// scalars and makes only the children listed, instead of walking every
// field of the class (a run's properties have some thirty, and a text
// holds three of them per paragraph).
struct TConstructPlan {
  std::vector<int64_t> Scalars;                     // every scalar slot's value after the defaults
  std::vector<const TXpgFieldDesc*> StringDefaults;  // string values whose default is not empty
  std::vector<const TXpgFieldDesc*> ListAttributes;  // list-typed attributes
  std::vector<const TXpgFieldDesc*> Made;            // child fields that the constructor makes
};

// What SetDefaults and the making of the children do on a new element, field
// by field.
std::unique_ptr<TConstructPlan> MakeConstructPlan(const TXpgClassDesc& ADesc) {
  auto plan = std::make_unique<TConstructPlan>();
  plan->Scalars.assign(ADesc.ScalarSlots, 0);
  const auto set = [&](const TXpgFieldDesc& f) {
    if (f.Node != xnkValue) return;
    if (!XpgInStringSlot(f.Kind))
      plan->Scalars[f.Slot] = f.Default;
    else if (!f.DefaultText.empty())
      plan->StringDefaults.push_back(&f);
  };
  for (const auto& f : ADesc.Attributes) {
    set(f);
    if (f.Node == xnkValueList) plan->ListAttributes.push_back(&f);
  }
  for (const auto& f : ADesc.Children) {
    set(f);
    switch (f.Node) {
      case xnkElement:
      case xnkGroup:
        if (!(f.Flags & (xffOnDemand | xffLazy))) plan->Made.push_back(&f);
        break;
      case xnkList:
        if (!(f.Flags & xffOnDemand)) plan->Made.push_back(&f);
        break;
      case xnkValueList:
      case xnkRaw:
      case xnkChoices: plan->Made.push_back(&f); break;
      default: break;
    }
  }
  return plan;
}

// The plan of a class: the classes' descriptors are static tables, so a
// plan is made once per class and kept for the process's life (never
// destroyed: an element held by a static object may be made or freed after
// every other object). Each thread remembers the plans it used last
// without locking.
const TConstructPlan& ConstructPlanOf(const TXpgClassDesc& ADesc) {
  struct TRecent {
    const TXpgClassDesc* Desc;
    const TConstructPlan* Plan;
  };
  static thread_local constinit std::array<TRecent, 512> tRecent{};
  TRecent& recent = tRecent[(reinterpret_cast<uintptr_t>(&ADesc) >> 4) % tRecent.size()];
  if (recent.Desc == &ADesc) [[likely]]
    return *recent.Plan;
  struct TPlans {
    std::mutex Lock;
    std::unordered_map<const TXpgClassDesc*, std::unique_ptr<TConstructPlan>> Plans;
  };
  static TPlans* plans = new TPlans;
  std::lock_guard lock(plans->Lock);
  std::unique_ptr<TConstructPlan>& plan = plans->Plans[&ADesc];
  if (!plan) plan = MakeConstructPlan(ADesc);
  recent = {&ADesc, plan.get()};
  return *plan;
}

}  // namespace

TXPGBase::TXPGBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : FOwner(AOwner), FDesc(&ADesc) {
  const TPendingSlots pending = std::exchange(FPendingSlots, TPendingSlots{});
  FPoolClass = pending.PoolClass & 0x3F;  // the allocation's, whatever the slots
  if (const size_t size = SlotBlockSize(ADesc)) {
    FSlotsInline = pending.Desc == &ADesc;
    FSlots = FSlotsInline ? pending.Block : static_cast<std::byte*>(::operator new(size));
    std::uninitialized_value_construct_n(SlotStrings(), ADesc.StringSlots);
    // The scalars take their defaults from the class's plan (CreateChildren).
    std::uninitialized_value_construct_n(SlotElements(), ADesc.ElementSlots);
    std::uninitialized_value_construct_n(SlotLists(), ADesc.ListSlots);
    std::uninitialized_value_construct_n(SlotValueLists(), ADesc.ValueListSlots);
    std::uninitialized_value_construct_n(SlotRaws(), ADesc.RawSlots);
    std::uninitialized_value_construct_n(SlotChoices(), ADesc.ChoiceSlots);
    if (ADesc.HasPresence) std::uninitialized_value_construct_n(SlotPresent(), ADesc.StringSlots + ADesc.ScalarSlots);
  }
  // Dismissed once the children stand, as in NewWithSlots (XpgBase.h).
  auto undo = OnScopeExit([this] { FreeSlots(); });
  if (FSlots) CreateChildren();
  undo.Dismiss();
}

// The object's start is asked for before it is destroyed (an element that
// is a base of a hand-written class need not start its object).
void TXPGBase::operator delete(TXPGBase* AElement, std::destroying_delete_t) {
  const uint8_t poolClass = AElement->FPoolClass;
  void* block = dynamic_cast<void*>(AElement);
  AElement->~TXPGBase();
  TXpgElementPool::Free(block, poolClass);
}

TXPGBase::~TXPGBase() {
  FKept.reset();  // as a member declared after the slots would be
  FreeSlots();
}

// The slots in the reverse order of the block.
void TXPGBase::FreeSlots() {
  if (!FSlots) return;
  std::destroy_n(SlotChoices(), FDesc->ChoiceSlots);
  std::destroy_n(SlotRaws(), FDesc->RawSlots);
  std::destroy_n(SlotValueLists(), FDesc->ValueListSlots);
  std::destroy_n(SlotLists(), FDesc->ListSlots);
  std::destroy_n(SlotElements(), FDesc->ElementSlots);
  std::destroy_n(SlotStrings(), FDesc->StringSlots);
  if (!FSlotsInline) ::operator delete(FSlots);
  FSlots = nullptr;
}

void TXPGBase::SetDefaults() {
  const auto set = [this](const TXpgFieldDesc& f) {
    if (f.Node == xnkValueList) {  // a list-typed attribute (the lists of children are emptied by Clear)
      if (FDesc->ValueListSlots && SlotValueLists()[f.Slot]) SetListAttribute(*SlotValueLists()[f.Slot], f.DefaultText);
      return;
    }
    if (f.Node != xnkValue) return;
    if (!XpgInStringSlot(f.Kind))
      SlotScalars()[f.Slot] = f.Default;
    else if (f.DefaultText.empty())
      SlotStrings()[f.Slot].clear();
    else
      SlotStrings()[f.Slot].assign(f.DefaultText);
  };
  for (const auto& f : FDesc->Attributes) set(f);
  // Lists of repeated child elements hold items of their own value kind and
  // have no default text; Clear empties them.
  for (const auto& f : FDesc->Children)
    if (f.Node != xnkValueList) set(f);
  if (FDesc->Flags & xcfContent) SlotStrings()[FDesc->StringSlots - 1].clear();
  if (FDesc->HasPresence)
    for (size_t i = 0, n = size_t(FDesc->StringSlots) + FDesc->ScalarSlots; i < n; ++i) SlotPresent()[i] = 0;
  FChanged = false;
  FHeld = 0;
}

uint64_t TXPGBase::FieldBit(const TXpgFieldDesc& AField) const {
  const auto& attributes = FDesc->Attributes;
  if (&AField >= attributes.data() && &AField < attributes.data() + attributes.size())
    return uint64_t{1} << (&AField - attributes.data());
  return uint64_t{1} << (attributes.size() + static_cast<size_t>(&AField - FDesc->Children.data()));
}

// class's plan: the same as SetDefaults (on value-initialised slots) and
// making every child field that is not made on demand or lazily.
void TXPGBase::CreateChildren() {
  const TConstructPlan& plan = ConstructPlanOf(*FDesc);
  if (!plan.Scalars.empty()) std::memcpy(SlotScalars(), plan.Scalars.data(), plan.Scalars.size() * sizeof(int64_t));
  for (const TXpgFieldDesc* f : plan.StringDefaults) SlotStrings()[f->Slot].assign(f->DefaultText);
  for (const TXpgFieldDesc* f : plan.ListAttributes) {
    SlotValueLists()[f->Slot] = std::make_unique<TStringXpgList>();
    SetListAttribute(*SlotValueLists()[f->Slot], f->DefaultText);
  }
  for (const TXpgFieldDesc* f : plan.Made) {
    switch (f->Node) {
      case xnkElement:
      case xnkGroup: SlotElements()[f->Slot].reset(f->Class->New(FOwner)); break;
      case xnkList: SlotLists()[f->Slot].reset(f->Class->NewList(FOwner)); break;
      case xnkValueList: SlotValueLists()[f->Slot] = NewValueList(f->Kind); break;
      case xnkRaw: SlotRaws()[f->Slot] = std::make_unique<TXPGAnyElements>(); break;
      case xnkChoices: SlotChoices()[f->Slot] = std::make_unique<TXPGChoiceList>(FOwner, *f); break;
      default: break;
    }
  }
}

void TXPGBase::SetStr(uint16_t ASlot, std::u16string AValue) {
  FChanged = true;
  SlotStrings()[ASlot] = std::move(AValue);
  if (FDesc->HasPresence) SlotPresent()[ASlot] = 1;
  MarkSlotHeld(ASlot);
}

void TXPGBase::CopyAttribute(const TXPGBase& ASource, int32_t AIndex) {
  if (&ASource.Desc() != FDesc) throw EXLSException(u"CopyAttribute between elements of different classes");
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= FDesc->Attributes.size()) RaiseListIndexError(AIndex);
  const TXpgFieldDesc& f = FDesc->Attributes[static_cast<size_t>(AIndex)];
  if (f.Node != xnkValue) return;
  FChanged = true;
  const size_t presence = XpgInStringSlot(f.Kind) ? f.Slot : FDesc->StringSlots + f.Slot;
  if (XpgInStringSlot(f.Kind))
    SlotStrings()[f.Slot] = ASource.SlotStrings()[f.Slot];
  else
    SlotScalars()[f.Slot] = ASource.SlotScalars()[f.Slot];
  if (FDesc->HasPresence) SlotPresent()[presence] = ASource.SlotPresent()[presence];
  if (FDesc->TracksHeld) FHeld = (FHeld & ~FieldBit(f)) | (ASource.FHeld & FieldBit(f));
}

void TXPGBase::SetInt(uint16_t ASlot, int64_t AValue) {
  FChanged = true;
  SlotScalars()[ASlot] = AValue;
  if (FDesc->HasPresence) SlotPresent()[FDesc->StringSlots + ASlot] = 1;
  MarkSlotHeld(FDesc->StringSlots + ASlot);
}

TXPGBase* TXPGBase::ChildElement(uint16_t AField) const {
  return SlotElements()[FDesc->Children[AField].Slot].get();
}

TXPGBase* TXPGBase::LazyChildElement(uint16_t AField) const {
  const TXpgFieldDesc& f = FDesc->Children[AField];
  std::unique_ptr<TXPGBase>& slot = SlotElements()[f.Slot];
  if (!slot) slot.reset(f.Class->New(FOwner));
  return slot.get();
}

TXPGBase* TXPGBase::CreateChildElement(uint16_t AField, bool AReplace) {
  const TXpgFieldDesc& f = FDesc->Children[AField];
  std::unique_ptr<TXPGBase>& slot = SlotElements()[f.Slot];
  if (!slot || AReplace) slot.reset(f.Class->New(FOwner));
  return slot.get();
}

TXPGBase* TXPGBase::CreateChoiceElement(uint16_t AField) {
  if (TXPGBase* held = ChildElement(AField)) return held;
  Clear();
  return CreateChildElement(AField, false);
}

void TXPGBase::FreeChildElement(uint16_t AField) {
  SlotElements()[FDesc->Children[AField].Slot].reset();
}

TXPGBaseObjectList* TXPGBase::ChildList(uint16_t AField) const {
  return SlotLists()[FDesc->Children[AField].Slot].get();
}

TXPGBaseObjectList* TXPGBase::CreateChildList(uint16_t AField, bool AReplace) {
  const TXpgFieldDesc& f = FDesc->Children[AField];
  std::unique_ptr<TXPGBaseObjectList>& slot = SlotLists()[f.Slot];
  if (!slot || AReplace) slot.reset(f.Class->NewList(FOwner));
  return slot.get();
}

TBaseXpgList* TXPGBase::ChildValueList(uint16_t AField) const {
  return SlotValueLists()[FDesc->Children[AField].Slot].get();
}

TXPGAnyElements* TXPGBase::ChildRaw(uint16_t AField) const {
  return SlotRaws()[FDesc->Children[AField].Slot].get();
}

TXPGChoiceList* TXPGBase::ChildChoices(uint16_t AField) const {
  return SlotChoices()[FDesc->Children[AField].Slot].get();
}

int32_t TXPGBase::KeptElementCount() const {
  return FKept ? static_cast<int32_t>(FKept->size()) : 0;
}

TXPGAnyElement* TXPGBase::KeptElement(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= KeptElementCount()) RaiseListIndexError(AIndex);
  return (*FKept)[static_cast<size_t>(AIndex)].Node.get();
}

void TXPGBase::KeptElementPlace(int32_t AIndex, int32_t& AField, int32_t& ACount) const {
  if (AIndex < 0 || AIndex >= KeptElementCount()) RaiseListIndexError(AIndex);
  const TKept& kept = (*FKept)[static_cast<size_t>(AIndex)];
  AField = kept.Field;
  ACount = kept.Count;
}

void TXPGBase::ForEachChild(const std::function<void(TXPGBase&)>& AVisit,
                            const std::function<void(TXPGAnyElement&)>& AVisitRaw) const {
  for (size_t i = 0; i < FDesc->Children.size(); ++i) {
    const auto field = static_cast<uint16_t>(i);
    switch (FDesc->Children[i].Node) {
      case xnkElement:
      case xnkGroup:
        if (TXPGBase* child = AVisit ? ChildElement(field) : nullptr) AVisit(*child);
        break;
      case xnkList:
        if (const TXPGBaseObjectList* list = AVisit ? ChildList(field) : nullptr)
          for (int32_t k = 0; k < list->Count(); ++k) AVisit(*list->GetItems(k));
        break;
      case xnkChoices:
        if (const TXPGChoiceList* list = AVisit ? ChildChoices(field) : nullptr)
          for (int32_t k = 0; k < list->Count(); ++k) AVisit(*list->GetItems(k));
        break;
      case xnkRaw:
        if (const TXPGAnyElements* raw = AVisitRaw ? ChildRaw(field) : nullptr)
          for (int32_t k = 0; k < raw->Count(); ++k) AVisitRaw(*raw->Items(k));
        break;
      default: break;
    }
  }
  if (AVisitRaw)
    for (int32_t k = 0; k < KeptElementCount(); ++k) AVisitRaw(*KeptElement(k));
}

void TXPGBase::Clear() {
  FAssignedBits = 0;
  FReadField = -1;
  FKept.reset();
  if (FForeign) FForeign->Clear();  // kept for the next use of a streamed element
  if (FChanged) SetDefaults();
  for (const auto& f : FDesc->Children) {
    switch (f.Node) {
      case xnkElement:
      case xnkGroup:
        if (f.Flags & xffOnDemand)
          SlotElements()[f.Slot].reset();
        else if (TXPGBase* child = SlotElements()[f.Slot].get())  // one made only when used is kept, as made
          child->Clear();
        break;
      case xnkList:
        if (f.Flags & xffOnDemand)
          SlotLists()[f.Slot].reset();
        else
          SlotLists()[f.Slot]->Clear();
        break;
      case xnkValueList: SlotValueLists()[f.Slot]->Clear(); break;
      case xnkRaw: SlotRaws()[f.Slot]->Clear(); break;
      case xnkChoices: SlotChoices()[f.Slot]->Clear(); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// Copying

void TXPGBase::Assign(const TXPGBase& ASource) {
  if (&ASource == this) return;
  if (ASource.FDesc != FDesc)
    throw EXLSException("Can not assign " + std::string(ASource.FDesc->Name) + " to " + std::string(FDesc->Name));
  // A choice holds one alternative: the one copied replaces whichever is here.
  if (FDesc->Flags & xcfChoice) Clear();
  for (uint16_t i = 0; i < FDesc->StringSlots; ++i) SlotStrings()[i] = ASource.SlotStrings()[i];
  for (uint16_t i = 0; i < FDesc->ScalarSlots; ++i) SlotScalars()[i] = ASource.SlotScalars()[i];
  if (FDesc->HasPresence)
    for (size_t i = 0, n = size_t(FDesc->StringSlots) + FDesc->ScalarSlots; i < n; ++i)
      SlotPresent()[i] = ASource.SlotPresent()[i];
  FChanged = true;
  for (const auto& f : FDesc->Attributes) {
    if (f.Node != xnkValueList) continue;  // a list-typed attribute takes the other's texts
    auto& mine = static_cast<TStringXpgList&>(*SlotValueLists()[f.Slot]);
    const auto& theirs = static_cast<const TStringXpgList&>(*ASource.SlotValueLists()[f.Slot]);
    mine.Clear();
    for (int32_t i = 0; i < theirs.Count(); ++i) mine.Add(theirs.Items(i));
  }
  for (const auto& f : FDesc->Children) {
    switch (f.Node) {
      case xnkElement:
      case xnkGroup:
        if (const TXPGBase* theirs = ASource.SlotElements()[f.Slot].get()) {
          std::unique_ptr<TXPGBase>& mine = SlotElements()[f.Slot];
          if (!mine) mine.reset(f.Class->New(FOwner));
          mine->Assign(*theirs);
        } else if (TXPGBase* mine = SlotElements()[f.Slot].get(); mine && (f.Flags & xffLazy)) {
          // The source's is absent because it was never used: it stands for
          // a new one, which the one here takes the values of.
          const std::unique_ptr<TXPGBase> fresh(f.Class->New(FOwner));
          mine->Assign(*fresh);
        }
        break;
      case xnkList:
        if (const TXPGBaseObjectList* theirs = ASource.SlotLists()[f.Slot].get()) {
          std::unique_ptr<TXPGBaseObjectList>& mine = SlotLists()[f.Slot];
          if (!mine) mine.reset(f.Class->NewList(FOwner));
          mine->Assign(*theirs);
        }
        break;
      case xnkValueList: {
        const TBaseXpgList& theirs = *ASource.SlotValueLists()[f.Slot];
        for (int32_t i = 0; i < theirs.Count(); ++i) ReadListValue(f, theirs.GetAsString(i));
        break;
      }
      case xnkRaw: SlotRaws()[f.Slot]->Assign(*ASource.SlotRaws()[f.Slot]); break;
      case xnkChoices: SlotChoices()[f.Slot]->Assign(*ASource.SlotChoices()[f.Slot]); break;
      default: break;
    }
  }
  if (ASource.FKept) {
    if (!FKept) FKept = std::make_unique<std::vector<TKept>>();
    for (const TKept& k : *ASource.FKept) {
      auto node = std::make_unique<TXPGAnyElement>();
      node->Assign(*k.Node);
      FKept->push_back({k.Field, k.Count, std::move(node)});
    }
  }
  if (ASource.FForeign && ASource.FForeign->Count() > 0) {
    if (!FForeign) FForeign = std::make_unique<TXPGForeignAttributes>();
    FForeign->Assign(*ASource.FForeign, ASource.FOwner != FOwner);
  } else if (FForeign) {
    FForeign->Clear();
  }
  FReadField = ASource.FReadField;
  FAssignedBits = ASource.FAssignedBits;
  FHeld = ASource.FHeld;
}

}  // namespace xls
