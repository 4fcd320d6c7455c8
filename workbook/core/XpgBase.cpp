#include "workbook/core/XpgBase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <unordered_set>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/StrictNames.h"

namespace xls {

namespace {

constexpr const std::array<bool, 256>& kPlainBytes = kXmlPlainBytes;

// The prefixes one value of markup compatibility may name that are looked
// at: a hostile value may name any number.
constexpr size_t kMaxListedPrefixes = 64;

bool IsSpaceChar(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsBlank(std::u16string_view AText) {
  for (const char16_t c : AText)
    if (!IsSpaceChar(c)) return false;
  return true;
}

std::u16string_view Trimmed(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsSpaceChar(S[b])) ++b;
  while (e > b && IsSpaceChar(S[e - 1])) --e;
  return S.substr(b, e - b);
}


std::u16string UInt64Text(uint64_t AValue) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + AValue % 10));
    AValue /= 10;
  } while (AValue != 0);
  return text;
}

// "true", "1", "t" / "false", "0", "f" in any case.
bool TryBool(std::u16string_view S, bool& AValue) {
  const std::u16string_view t = Trimmed(S);
  if (t.size() > 5) return false;
  const std::u16string lower = AsciiLowerCase(t);
  if (lower == u"true" || lower == u"1" || lower == u"t") {
    AValue = true;
    return true;
  }
  if (lower == u"false" || lower == u"0" || lower == u"f") {
    AValue = false;
    return true;
  }
  return false;
}

// A scalar from its text; false when the text is no value of the kind.
// AWrapped: the text is a negative number that an unsigned 32-bit value
// holds as its two's complement.
bool ParseScalar(TXpgValueKind AKind, std::u16string_view AText, int64_t& AValue, bool& AWrapped) {
  AWrapped = false;
  switch (AKind) {
    case xvkInt32: {
      int32_t v;
      if (!TryXmlStrToInt(AText, v)) return false;
      AValue = v;
      return true;
    }
    case xvkUInt32: {
      int64_t v;
      if (!XmlTryStrToInt64(AText, v) || v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) return false;
      AValue = static_cast<uint32_t>(v);  // a negative text wraps, as 32-bit conversions do
      AWrapped = v < 0;
      return true;
    }
    case xvkInt64: return XmlTryStrToInt64(AText, AValue);
    case xvkUInt64: {
      uint64_t v;
      if (!XmlTryStrToUInt64(AText, v)) return false;
      AValue = static_cast<int64_t>(v);
      return true;
    }
    case xvkBool: {
      bool v;
      if (!TryBool(AText, v)) return false;
      AValue = v ? 1 : 0;
      return true;
    }
    case xvkDouble: {
      double v;
      if (!TryXmlStrToFloat(AText, v)) return false;
      AValue = XpgFloatBits(v);
      return true;
    }
    case xvkDateTime: {
      TDateTime v = 0;
      if (!XmlTryParseDateTime(AText, v)) return false;
      AValue = XpgFloatBits(v);
      return true;
    }
    case xvkHex: {
      int32_t v;
      if (!TryXmlStrToInt(u"$" + std::u16string(Trimmed(AText)), v)) return false;
      AValue = static_cast<uint32_t>(v);
      return true;
    }
    default: return false;
  }
}

bool SameScalar(TXpgValueKind AKind, int64_t A, int64_t B) {
  if (AKind == xvkDouble || AKind == xvkDateTime) {
    const double a = XpgBitsFloat(A), b = XpgBitsFloat(B);
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
  }
  return A == B;
}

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

// A name and the text it had, as the reports give them.
std::u16string NameAndText(std::u16string_view AName, std::u16string_view AText) {
  // A report quotes at most this much of a text (a bad value may be huge).
  constexpr size_t kQuoted = 64;
  std::u16string args(AName);
  args += u" \"";
  args += AText.substr(0, kQuoted);
  if (AText.size() > kQuoted) args += u"...";
  args += u"\"";
  return args;
}

void ReportValue(TXpgPErrors* AErrors, bool AAttribute, std::u16string_view AName, std::u16string_view AText) {
  if (AErrors) AErrors->Error(AAttribute ? xemUnknownAttribute : xemUnknownElement, NameAndText(AName, AText), 0);
}

// The prefix of the document's namespace for the elements of AOwner; an
// element without a document, or a document that names none, takes the
// model's own prefix.
std::string_view DocumentPrefixOf(const TXPGDocBase* AOwner, const TXpgModelDesc& AModel) {
  if (AOwner && !AOwner->DocumentPrefix().empty()) return AOwner->DocumentPrefix();
  return AModel.Prefix;
}

// The written name of a field of the document's namespace.
std::u16string DocumentName(std::string_view APrefix, std::u16string_view ALocal) {
  std::u16string name;
  if (!APrefix.empty()) {
    name.assign(APrefix.begin(), APrefix.end());  // prefixes are ASCII
    name += u':';
  }
  name += ALocal;
  return name;
}

// The child field AField is the element the reader is on: by its hash,
// confirmed by its name; a field of the document's namespace by the
// document's prefix (the reader reports known namespaces under their usual
// prefixes, so this compares namespaces) and its local name.
bool FieldIsCurrent(const TXpgFieldDesc& AField, uint32_t AHash, const TXPGReader& AReader,
                    std::string_view ADocumentPrefix) {
  if (!(AField.Flags & xffDocPrefix)) return AField.Hash == AHash && AReader.QNameIs(AField.Name);
  if (XmlNameHashB(ADocumentPrefix, AField.Name) != AHash) return false;
  std::string name(ADocumentPrefix);
  if (!name.empty()) name += ':';
  name += AField.Name;
  return AReader.QNameIs(name);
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
  try {
    if (FSlots) CreateChildren();
  } catch (...) {
    FreeSlots();
    throw;
  }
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

// A list-typed attribute: its items are separated by runs of white space.
static void SetListAttribute(TBaseXpgList& AList, std::u16string_view AText) {
  auto& list = static_cast<TStringXpgList&>(AList);
  list.Clear();
  size_t i = 0;
  while (i < AText.size()) {
    while (i < AText.size() && IsSpaceChar(AText[i])) ++i;
    const size_t start = i;
    while (i < AText.size() && !IsSpaceChar(AText[i])) ++i;
    if (i > start) list.Add(std::u16string(AText.substr(start, i - start)));
  }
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

template <class F>
void TXPGBase::ForVisitedAttributes(F&& AVisit) const {
  const auto& attributes = FDesc->Attributes;
  if (!FDesc->TracksHeld) {
    for (const auto& f : attributes) AVisit(f);
    return;
  }
  uint64_t visit = VisitedFields();
  if (attributes.size() < 64) visit &= (uint64_t{1} << attributes.size()) - 1;
  for (; visit; visit &= visit - 1) AVisit(attributes[static_cast<size_t>(std::countr_zero(visit))]);
}

// A new element's defaults and the children its constructor makes, by its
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
// Reading

// The field of class ADesc itself (its groups not looked into) that is the
// element the reader is on.
static const TXpgFieldDesc* MatchOwnChild(const TXpgClassDesc& ADesc, uint32_t AHash, const TXPGReader& AReader,
                                          std::string_view ADocumentPrefix, int32_t& AField, int32_t& AChoice) {
  const auto& children = ADesc.Children;
  for (size_t i = 0; i < children.size(); ++i) {
    const TXpgFieldDesc& f = children[i];
    if (f.Node == xnkChoices) {
      for (uint16_t k = 0; k < f.ChoiceCount; ++k) {
        if (FieldIsCurrent(f.Choices[k], AHash, AReader, ADocumentPrefix)) {
          AField = static_cast<int32_t>(i);
          AChoice = k;
          return &f;
        }
      }
      continue;
    }
    if (f.Node != xnkGroup && FieldIsCurrent(f, AHash, AReader, ADocumentPrefix)) {
      AField = static_cast<int32_t>(i);
      return &f;
    }
  }
  return nullptr;
}

// Whether a group of class ADesc (or a group inside it) has a field for the
// element the reader is on: a group made only when used is made then.
static bool ClassHasChild(const TXpgClassDesc& ADesc, uint32_t AHash, const TXPGReader& AReader,
                          std::string_view ADocumentPrefix) {
  int32_t field, choice;
  if (MatchOwnChild(ADesc, AHash, AReader, ADocumentPrefix, field, choice)) return true;
  for (const auto& f : ADesc.Children)
    if (f.Node == xnkGroup && ClassHasChild(*f.Class, AHash, AReader, ADocumentPrefix)) return true;
  return false;
}

const TXpgFieldDesc* TXPGBase::FindChild(uint32_t AHash, TXPGReader& AReader, TXPGBase*& AHolder,
                                         int32_t& ATopField, int32_t& AChoice) {
  const auto& children = FDesc->Children;
  const std::string_view documentPrefix = DocumentPrefixOf(FOwner, *FDesc->Model);
  if (const TXpgFieldDesc* f = MatchOwnChild(*FDesc, AHash, AReader, documentPrefix, ATopField, AChoice)) {
    AHolder = this;
    return f;
  }
  // Names a class does not know are offered to its groups, in field order.
  for (size_t i = 0; i < children.size(); ++i) {
    const TXpgFieldDesc& f = children[i];
    if (f.Node != xnkGroup) continue;
    TXPGBase* group = SlotElements()[f.Slot].get();
    if (!group) {
      if (!ClassHasChild(*f.Class, AHash, AReader, documentPrefix)) continue;
      group = LazyChildElement(static_cast<uint16_t>(i));
    }
    int32_t inner;
    if (const TXpgFieldDesc* found = group->FindChild(AHash, AReader, AHolder, inner, AChoice)) {
      ATopField = static_cast<int32_t>(i);
      return found;
    }
  }
  return nullptr;
}

const TXpgFieldDesc* TXPGBase::FindAttribute(uint32_t AHash, const TXpgXMLAttributeList& AAttributes,
                                             int32_t AIndex) const {
  for (const auto& f : FDesc->Attributes)
    if (f.Hash == AHash && AAttributes.NameIs(AIndex, f.Name)) return &f;
  return nullptr;
}

void TXPGBase::NoteRead(int32_t AField) {
  FReadField = static_cast<int16_t>(AField);
}

TXPGBase* TXPGBase::HandleElement(TXPGReader& AReader) {
  return HandleChild(AReader);
}

TXPGBase* TXPGBase::HandleChild(TXPGReader& AReader) {
  TXPGBase* holder = this;
  int32_t top = -1, choice = -1;
  const TXpgFieldDesc* f = FindChild(AReader.QNameHashB(), AReader, holder, top, choice);
  if (!f) {
    for (size_t i = 0; i < FDesc->Children.size(); ++i) {
      const TXpgFieldDesc& w = FDesc->Children[i];
      if (w.Node == xnkRaw && w.Name == "*") {
        NoteRead(static_cast<int32_t>(i));
        AReader.CaptureElement(*SlotRaws()[w.Slot]->Add(std::u16string()));
        return nullptr;
      }
    }
    if (FDesc->Model->Profile.AltContent == xacKeepRaw && AReader.CmpTag(u"AlternateContent")) {
      Keep(AReader);
      return nullptr;
    }
    if (TXpgPErrors* errors = FOwner ? FOwner->Errors() : nullptr)
      errors->Error(xemUnknownElement, AReader.QName(), 0);
    if (FDesc->Model->Profile.KeepUnknown)
      Keep(AReader);
    else
      AReader.SkipElement();
    return nullptr;
  }
  NoteRead(top);
  switch (f->Node) {
    case xnkValue:
      if (!holder->ReadPlainValue(*f, AReader.RawText(), false)) holder->ReadValue(*f, AReader.Text(), false);
      return this;
    case xnkValueList: holder->ReadListValue(*f, AReader.Text()); return this;
    case xnkRaw: {
      TXPGAnyElement* node = holder->SlotRaws()[f->Slot]->Add(std::u16string());
      AReader.CaptureElement(*node);
      return nullptr;
    }
    case xnkList: {
      std::unique_ptr<TXPGBaseObjectList>& list = holder->SlotLists()[f->Slot];
      if (!list) list.reset(f->Class->NewList(FOwner));
      TXPGBase* item = list->AddItem();
      item->FAssignedBits = AssignedBit(xaRead);
      item->TakeContent(AReader);
      return item;
    }
    case xnkChoices: {
      TXPGBase* item = holder->SlotChoices()[f->Slot]->AddItem(choice);
      item->FAssignedBits = AssignedBit(xaRead);
      item->TakeContent(AReader);
      return item;
    }
    default: {
      std::unique_ptr<TXPGBase>& child = holder->SlotElements()[f->Slot];
      if (!child) child.reset(f->Class->New(FOwner));
      child->FAssignedBits = AssignedBit(xaRead);
      child->TakeContent(AReader);
      return child.get();
    }
  }
}

void TXPGBase::TakeContent(TXPGReader& AReader) {
  if (!(FDesc->Flags & xcfContent) || !AReader.HasText()) return;
  const std::u16string& text = AReader.Text();
  // In front of child elements, white space is layout, not content.
  if (!FDesc->Children.empty() && IsBlank(text)) return;
  FChanged = true;
  SlotStrings()[FDesc->StringSlots - 1] = text;
}

void TXPGBase::Keep(TXPGReader& AReader) {
  if (!FKept) FKept = std::make_unique<std::vector<TKept>>();
  int32_t count = 0;
  if (FReadField >= 0) {
    const TXpgFieldDesc& f = FDesc->Children[static_cast<size_t>(FReadField)];
    if (f.Node == xnkList && SlotLists()[f.Slot]) count = SlotLists()[f.Slot]->Count();
    if (f.Node == xnkChoices) count = SlotChoices()[f.Slot]->Count();
  }
  FKept->push_back({FReadField, count, std::make_unique<TXPGAnyElement>()});
  AReader.CaptureElement(*FKept->back().Node);
}

bool TXPGBase::ReadPlainValue(const TXpgFieldDesc& AField, std::string_view ARaw, bool AAttribute) {
  constexpr size_t kLongest = 64;
  const size_t n = ARaw.size();
  if (n > kLongest) return false;
  char16_t wide[kLongest];
  bool digits = n > 0 && n <= 9;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<uint8_t>(ARaw[i]);
    if (!kPlainBytes[c]) return false;
    wide[i] = c;
    digits &= static_cast<unsigned>(c - '0') < 10u;
  }
  if (AField.Node == xnkValue && AField.Kind == xvkString) {
    if (AAttribute && MaybeStrictName(ARaw)) return false;  // decoded, it reads as its transitional twin
    FChanged = true;
    MarkHeld(AField);
    if (FDesc->HasPresence) SlotPresent()[AField.Slot] = 1;
    SlotStrings()[AField.Slot].assign(wide, n);
    return true;
  }
  // Up to nine digits are a number of every integer kind.
  if (digits && AField.Node == xnkValue &&
      (AField.Kind == xvkInt32 || AField.Kind == xvkUInt32 || AField.Kind == xvkInt64 || AField.Kind == xvkUInt64)) {
    int64_t value = 0;
    for (size_t i = 0; i < n; ++i) value = value * 10 + (ARaw[i] - '0');
    FChanged = true;
    MarkHeld(AField);
    if (FDesc->HasPresence) SlotPresent()[FDesc->StringSlots + AField.Slot] = 1;
    SlotScalars()[AField.Slot] = value;
    return true;
  }
  ReadValue(AField, std::u16string_view(wide, n), AAttribute);
  return true;
}

void TXPGBase::ReadValue(const TXpgFieldDesc& AField, std::u16string_view AText, bool AAttribute) {
  FChanged = true;
  if (AField.Node == xnkValueList) {
    SetListAttribute(*SlotValueLists()[AField.Slot], AText);
    return;
  }
  MarkHeld(AField);
  if (FDesc->HasPresence) SlotPresent()[XpgInStringSlot(AField.Kind) ? AField.Slot : FDesc->StringSlots + AField.Slot] = 1;
  if (AField.Kind == xvkString) {
    SlotStrings()[AField.Slot] = AText;
    return;
  }
  if (AField.Kind == xvkAdjCoordinate || AField.Kind == xvkAdjAngle) {
    SlotStrings()[AField.Slot] = XpgAdjustText(AText, AField.Kind == xvkAdjAngle);
    return;
  }
  int64_t& slot = SlotScalars()[AField.Slot];
  if (AField.Kind == xvkEnum) {
    const TXpgModelProfile& profile = FDesc->Model->Profile;
    const int32_t ordinal = XpgFindEnumText(*AField.Enum, Trimmed(AText), profile.EnumIgnoreCase);
    if (ordinal >= 0) {
      slot = ordinal;
      return;
    }
    if (profile.EnumPolicy == xepRaise)
      throw EXLSException(u"Can not find enum \"" + std::u16string(AField.Enum->Prefix) + std::u16string(AText) +
                          u"\"");
    if (profile.EnumPolicy == xepFirstWarn) {
      slot = 0;  // held as read (the presence flag stays set), so that it is written back
    } else {
      slot = AField.Default;
      if (FDesc->HasPresence) SlotPresent()[FDesc->StringSlots + AField.Slot] = 0;
    }
    ReportValue(FOwner ? FOwner->Errors() : nullptr, AAttribute, AField.WName, AText);
    return;
  }
  int64_t value;
  bool wrapped;
  const bool converts = ParseScalar(AField.Kind, AText, value, wrapped);
  if (converts)
    slot = value;
  else  // a text that does not convert: booleans take their default, numbers 0
    slot = AField.Kind == xvkBool ? AField.Default : (AField.Kind == xvkDouble ? XpgFloatBits(0) : 0);
  // Either way the value read is not the text's: never without a report.
  if ((!converts || wrapped) && FOwner && FOwner->Errors())
    FOwner->Errors()->Error(xemBadValue, NameAndText(AField.WName, AText), 0);
}

void TXPGBase::ReadListValue(const TXpgFieldDesc& AField, const std::u16string& AText) {
  TBaseXpgList* list = SlotValueLists()[AField.Slot].get();
  bool ok = true;
  switch (AField.Kind) {
    case xvkString: static_cast<TStringXpgList*>(list)->Add(AText); break;
    case xvkUInt64: ok = static_cast<TUInt64XpgList*>(list)->TryAdd(AText); break;
    case xvkDateTime: static_cast<TTDateTimeXpgList*>(list)->Add(std::u16string_view(AText)); break;
    case xvkDouble: {
      double v;
      ok = TryXmlStrToFloat(AText, v);
      if (ok) static_cast<TExtendedXpgList*>(list)->Add(v);
      break;
    }
    case xvkBool: {
      bool v;
      ok = TryBool(AText, v);
      if (ok) static_cast<TBooleanXpgList*>(list)->Add(v);
      break;
    }
    case xvkUInt32: {
      int64_t v;
      bool wrapped;
      ok = ParseScalar(xvkUInt32, AText, v, wrapped);
      if (ok) static_cast<TLongwordXpgList*>(list)->Add(static_cast<uint32_t>(v));
      if (wrapped) ok = false;  // kept as the value wraps, and reported
      break;
    }
    default: ok = static_cast<TInt64XpgList*>(list)->TryAdd(AText); break;
  }
  if (!ok) ReportValue(FOwner ? FOwner->Errors() : nullptr, false, AField.WName, AText);
}

void TXPGBase::AssignAttributes(TXpgXMLAttributeList& AAttributes) {
  AssignKnownAttributes(AAttributes);
}

void TXPGBase::AssignKnownAttributes(TXpgXMLAttributeList& AAttributes) {
  for (int32_t i = 0; i < AAttributes.Count(); ++i) {
    if (const TXpgFieldDesc* f = FindAttribute(AAttributes.GetHashB(i), AAttributes, i)) {
      if (!AAttributes.HasRawValue(i) || !ReadPlainValue(*f, AAttributes.RawValue(i), true))
        ReadValue(*f, AAttributes.Values(i), true);
      continue;
    }
    const std::u16string& name = AAttributes.Attributes(i);
    if (XpgMayBeForeign(name)) {  // the reader settles whether it is (TXPGReader::SettleForeignAttributes)
      if (!FForeign) FForeign = std::make_unique<TXPGForeignAttributes>();
      if (FForeign->Set(name, AAttributes.Values(i))) continue;
    } else if (XpgIsInfrastructureName(name)) {
      continue;
    }
    if (TXpgPErrors* errors = FOwner ? FOwner->Errors() : nullptr) errors->Error(xemUnknownAttribute, name, 0);
  }
}

void TXPGBase::EndChild(TXPGReader& /*AReader*/) {}

// ---------------------------------------------------------------------------
// Assignment check

bool TXPGBase::ValueCounts(const TXpgFieldDesc& AField) const {
  if (AField.Node == xnkValueList) return SlotValueLists()[AField.Slot]->Count() > 0;
  if (AField.Flags & xffPresence)
    return FDesc->HasPresence && SlotPresent()[XpgInStringSlot(AField.Kind) ? AField.Slot : FDesc->StringSlots + AField.Slot];
  if (XpgInStringSlot(AField.Kind)) return SlotStrings()[AField.Slot] != AField.DefaultText;
  return !SameScalar(AField.Kind, SlotScalars()[AField.Slot], AField.Default);
}

int32_t TXPGBase::CheckAssigned() {
  FAssignedBits = 0;
  if (FDesc->Flags & xcfMarker) return 1;
  int32_t attributes = 0;
  bool requiredCounts = false;
  if (FDesc->Model->Profile.RequiredAlwaysCounts)
    for (const auto& f : FDesc->Attributes)
      if (f.Flags & xffRequired) requiredCounts = true;
  if (requiredCounts) {
    attributes = 1;
  } else {
    ForVisitedAttributes([&](const TXpgFieldDesc& f) {
      if (ValueCounts(f)) ++attributes;
    });
  }
  int32_t elements = 0;
  const uint64_t visited = VisitedFields();
  const size_t firstChildBit = FDesc->Attributes.size();
  for (size_t i = 0; i < FDesc->Children.size(); ++i) {
    const TXpgFieldDesc& f = FDesc->Children[i];
    switch (f.Node) {
      case xnkValue:  // a required element is written, and counts, whatever its value
        if (FDesc->TracksHeld && !((visited >> (firstChildBit + i)) & 1)) break;
        if ((f.Flags & xffRequired) || ValueCounts(f)) ++elements;
        break;
      case xnkElement:
      case xnkGroup:
        if (TXPGBase* child = SlotElements()[f.Slot].get()) {
          const int32_t held = child->CheckAssigned();
          // A child kept by presence counts even when it holds nothing.
          elements += (f.Flags & (xffPresence | xffRequired)) ? std::max(1, held) : held;
        } else if (f.Flags & xffRequired) {
          ++elements;  // written as an empty tag
        }
        break;
      case xnkList:
        if (TXPGBaseObjectList* list = SlotLists()[f.Slot].get()) elements += list->CheckAssigned();
        break;
      case xnkValueList: elements += SlotValueLists()[f.Slot]->Count(); break;
      case xnkRaw: elements += SlotRaws()[f.Slot]->Count(); break;
      case xnkChoices: elements += SlotChoices()[f.Slot]->CheckAssigned(); break;
    }
  }
  elements += KeptElementCount();
  if (FForeign && FForeign->Count() > 0) ++attributes;
  int32_t content = 0;
  if ((FDesc->Flags & xcfContent) && !SlotStrings()[FDesc->StringSlots - 1].empty()) {
    content = 1;
    FAssignedBits |= AssignedBit(xaContent);
  }
  if (attributes > 0) FAssignedBits |= AssignedBit(xaAttributes);
  if (elements > 0) FAssignedBits |= AssignedBit(xaElements);
  return attributes + elements + content;
}

// ---------------------------------------------------------------------------
// Writing

bool TXPGBase::ValueText(const TXpgFieldDesc& AField, std::u16string& AText) const {
  if (AField.Node == xnkValueList) {  // an empty list is not written, even where the schema requires it
    AText = SlotValueLists()[AField.Slot]->GetDelimitedText();
    return !AText.empty();
  }
  if (XpgInStringSlot(AField.Kind)) {
    AText = SlotStrings()[AField.Slot];
    return true;
  }
  return ScalarText(AField, SlotScalars()[AField.Slot], AText);
}

bool TXPGBase::ScalarText(const TXpgFieldDesc& AField, int64_t v, std::u16string& AText) {
  switch (AField.Kind) {
    case xvkInt32: AText = IntToText(static_cast<int32_t>(v)); return true;
    case xvkUInt32: AText = IntToText(static_cast<uint32_t>(v)); return true;
    case xvkInt64: AText = IntToText(v); return true;
    case xvkUInt64: AText = UInt64Text(static_cast<uint64_t>(v)); return true;
    case xvkBool: AText = XmlBoolToStr(v != 0); return true;
    case xvkDouble: AText = XmlFloatToStr(XpgBitsFloat(v)); return true;
    case xvkDateTime: AText = XmlDateTimeToStr(XpgBitsFloat(v)); return true;
    case xvkHex: AText = XmlIntToHex(static_cast<int32_t>(static_cast<uint32_t>(v)), AField.HexDigits); return true;
    case xvkEnum: {
      const std::u16string_view text = XpgEnumText(*AField.Enum, v);
      if (text.empty()) return false;  // unset, or no ordinal of the type
      AText.assign(text);
      return true;
    }
    default: return false;
  }
}

bool TXPGBase::RequiredUnset(const TXpgFieldDesc& AField) const {
  if (!(AField.Flags & xffRequired) || AField.Node != xnkValue || !FDesc->HasPresence) return false;
  if (XpgInStringSlot(AField.Kind)) return !SlotPresent()[AField.Slot] && SlotStrings()[AField.Slot] == AField.DefaultText;
  return !SlotPresent()[FDesc->StringSlots + AField.Slot] && SameScalar(AField.Kind, SlotScalars()[AField.Slot], AField.Default);
}

void TXPGBase::WriteMissing(TXpgWriteXML& AWriter, const TXpgFieldDesc& AField) const {
  // The description's default where it gives one, else the first value of
  // the type: 0, the empty text, the first enumeration text. The creation
  // value of the model (an "unset" marker, the unset enumeration) is no
  // value of the schema.
  std::u16string text;
  if (XpgInStringSlot(AField.Kind)) {
    if (AField.Flags & xffDefault)
      text = AField.DefaultText;
    else if (AField.Kind != xvkString)
      text = u"0";  // an adjust value: the number, not a guide
  } else {
    const bool floating = AField.Kind == xvkDouble || AField.Kind == xvkDateTime;
    const int64_t zero = floating ? XpgFloatBits(0) : 0;
    if (!(AField.Flags & xffDefault) || !ScalarText(AField, AField.Default, text)) ScalarText(AField, zero, text);
  }
  AWriter.AddAttribute(AField.WName, text);
  // Only a value that replaces what the element holds is reported: a
  // creation value that is itself that valid value is written as always.
  std::u16string held;
  if (ValueText(AField, held) && held == text) return;
  if (TXpgPErrors* errors = FOwner ? FOwner->Errors() : nullptr)
    errors->Error(xemMissingAttribute, NameAndText(AField.WName, text), 0);
}

void TXPGBase::WriteAttributes(TXpgWriteXML& AWriter) {
  std::u16string text;
  ForVisitedAttributes([&](const TXpgFieldDesc& f) {
    const bool required = (f.Flags & xffRequired) && f.Node == xnkValue;
    if (required && (RequiredUnset(f) || !ValueText(f, text)))
      WriteMissing(AWriter, f);
    else if ((required || ValueCounts(f)) && ValueText(f, text))
      AWriter.AddAttribute(f.WName, text);
  });
  WriteForeignAttributes(AWriter);
}

void TXPGBase::WriteValue(TXpgWriteXML& AWriter, const TXpgFieldDesc& AField) const {
  if (FDesc->TracksHeld && !(VisitedFields() & FieldBit(AField))) return;
  std::u16string text;
  if (((AField.Flags & xffRequired) || ValueCounts(AField)) && ValueText(AField, text))
    AWriter.SimpleTextTag(AField.WName, text);
}

void TXPGBase::WriteChildElement(TXpgWriteXML& AWriter, TXPGBase* AChild, std::u16string_view AName, bool AAlways) {
  if (!AChild) {
    if (AAlways) AWriter.SimpleTag(AName);  // the schema requires it: an empty tag
    return;
  }
  const bool marker = AChild->FDesc->Flags & xcfMarker;
  if (!marker && !AChild->Assigned() && !AAlways) return;
  AChild->WriteAttributes(AWriter);
  const bool content = (AChild->FAssignedBits & AssignedBit(xaContent)) != 0;
  if ((AChild->FAssignedBits & AssignedBit(xaElements)) != 0) {
    AWriter.BeginTag(AName);
    AChild->Write(AWriter);
    if (content) AWriter.SetText(AChild->SlotStrings()[AChild->FDesc->StringSlots - 1]);
    AWriter.EndTag();
  } else {
    if (content) AWriter.SetText(AChild->SlotStrings()[AChild->FDesc->StringSlots - 1]);
    AWriter.SimpleTag(AName);
  }
}

void TXPGBase::WriteKept(TXpgWriteXML& AWriter, int32_t AField, int32_t ACount, bool ARest) const {
  for (const auto& k : *FKept)
    if (k.Field == AField && (ARest ? (k.Count == 0 || k.Count >= ACount) : k.Count == ACount))
      k.Node->Write(AWriter);
}

std::u16string_view TXPGBase::WrittenName(const TXpgFieldDesc& AField, std::u16string& ABuffer) const {
  if (!(AField.Flags & xffDocPrefix)) return AField.WName;
  ABuffer = DocumentName(DocumentPrefixOf(FOwner, *FDesc->Model), AField.WName);
  return ABuffer;
}

void TXPGBase::WriteField(TXpgWriteXML& AWriter, int32_t AField) {
  const TXpgFieldDesc& f = FDesc->Children[static_cast<size_t>(AField)];
  std::u16string buffer;
  switch (f.Node) {
    case xnkValue: WriteValue(AWriter, f); break;
    case xnkElement: {
      TXPGBase* child = SlotElements()[f.Slot].get();
      if (!child && !(f.Flags & (xffAlways | xffRequired))) break;  // nothing to write
      // A required child never made is written as a new one writes, so
      // that what the schema requires inside it is there too.
      std::unique_ptr<TXPGBase> standIn;
      if (!child && (f.Flags & xffRequired)) {
        standIn.reset(f.Class->New(FOwner));
        standIn->CheckAssigned();
        child = standIn.get();
      }
      // Here a child is missing only when written always.
      WriteChildElement(AWriter, child, WrittenName(f, buffer), (f.Flags & (xffAlways | xffRequired | xffPresence)) != 0);
      break;
    }
    case xnkGroup:
      if (TXPGBase* group = SlotElements()[f.Slot].get()) group->Write(AWriter);  // absent: made only when used
      break;
    case xnkList: {
      TXPGBaseObjectList* list = SlotLists()[f.Slot].get();
      if (!list) break;
      const std::u16string_view name = WrittenName(f, buffer);
      for (int32_t i = 0; i < list->Count(); ++i) {
        if (i > 0 && FKept) WriteKept(AWriter, AField, i, false);
        WriteChildElement(AWriter, list->GetItems(i), name, true);
      }
      if (FKept) WriteKept(AWriter, AField, list->Count(), true);
      return;
    }
    case xnkChoices: {
      const TXPGChoiceList& choices = *SlotChoices()[f.Slot];
      for (int32_t i = 0; i < choices.Count(); ++i) {
        if (i > 0 && FKept) WriteKept(AWriter, AField, i, false);
        choices.WriteItem(AWriter, i);
      }
      if (FKept) WriteKept(AWriter, AField, choices.Count(), true);
      return;
    }
    case xnkValueList: SlotValueLists()[f.Slot]->WriteElements(AWriter, f.WName); break;
    case xnkRaw: SlotRaws()[f.Slot]->Write(AWriter); break;
  }
  if (FKept) WriteKept(AWriter, AField, 0, true);
}

void TXPGBase::Write(TXpgWriteXML& AWriter) {
  if (FKept) WriteKept(AWriter, -1, 0, true);
  for (size_t i = 0; i < FDesc->Children.size(); ++i) WriteField(AWriter, static_cast<int32_t>(i));
}

// ---------------------------------------------------------------------------
// TXPGBaseObjectList

TXPGBaseObjectList::TXPGBaseObjectList(TXPGDocBase* AOwner, const TXpgClassDesc& AItemDesc)
    : FOwner(AOwner), FItemDesc(&AItemDesc) {}

TXPGBaseObjectList::~TXPGBaseObjectList() = default;

TXPGBase* TXPGBaseObjectList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXPGBase* TXPGBaseObjectList::AddItem() {
  FItems.emplace_back(FItemDesc->New(FOwner));
  return FItems.back().get();
}

void TXPGBaseObjectList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

int32_t TXPGBaseObjectList::CheckAssigned() {
  int32_t sum = 0;
  for (const auto& item : FItems) sum += std::max(1, item->CheckAssigned());
  FAssigned = sum > 0;
  return sum;
}

void TXPGBaseObjectList::Write(TXpgWriteXML& AWriter, std::u16string_view AName) {
  for (const auto& item : FItems) TXPGBase::WriteChildElement(AWriter, item.get(), AName, true);
}

void TXPGBaseObjectList::Assign(const TXPGBaseObjectList& ASource) {
  if (&ASource == this) return;
  for (const auto& item : ASource.FItems) AddItem()->Assign(*item);
}

// ---------------------------------------------------------------------------
// TXPGChoiceList

TXPGChoiceList::TXPGChoiceList(TXPGDocBase* AOwner, const TXpgFieldDesc& AField) : FOwner(AOwner), FField(&AField) {}

TXPGChoiceList::~TXPGChoiceList() = default;

const TXpgFieldDesc& TXPGChoiceList::Alternative(int32_t AKind) const {
  if (AKind < 0 || AKind >= FField->ChoiceCount) RaiseListIndexError(AKind);
  return FField->Choices[AKind];
}

std::u16string TXPGChoiceList::KindName(int32_t AKind) const {
  const TXpgFieldDesc& a = Alternative(AKind);
  if (!(a.Flags & xffDocPrefix)) return std::u16string(a.WName);
  return DocumentName(DocumentPrefixOf(FOwner, *a.Class->Model), a.WName);
}

TXPGBase* TXPGChoiceList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].Element.get();
}

int32_t TXPGChoiceList::Kind(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].Kind;
}

TXPGBase* TXPGChoiceList::ItemOfKind(int32_t AIndex, int32_t AKind) const {
  return Kind(AIndex) == AKind ? FItems[static_cast<size_t>(AIndex)].Element.get() : nullptr;
}

TXPGBase* TXPGChoiceList::AddItem(int32_t AKind) {
  return InsertItem(Count(), AKind);
}

TXPGBase* TXPGChoiceList::InsertItem(int32_t AIndex, int32_t AKind) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  const TXpgFieldDesc& a = Alternative(AKind);
  auto at = FItems.insert(FItems.begin() + AIndex, TItem{AKind, std::unique_ptr<TXPGBase>(a.Class->New(FOwner))});
  return at->Element.get();
}

void TXPGChoiceList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

int32_t TXPGChoiceList::DeleteElements(std::span<TXPGBase* const> AElements) {
  if (AElements.empty()) return 0;
  std::vector<const TXPGBase*> gone(AElements.begin(), AElements.end());
  std::sort(gone.begin(), gone.end(), std::less<>());
  const auto kept = std::remove_if(FItems.begin(), FItems.end(), [&](const TItem& AItem) {
    return std::binary_search(gone.begin(), gone.end(), AItem.Element.get(), std::less<>());
  });
  const auto deleted = static_cast<int32_t>(FItems.end() - kept);
  FItems.erase(kept, FItems.end());
  return deleted;
}

int32_t TXPGChoiceList::CheckAssigned() {
  int32_t sum = 0;
  for (const auto& item : FItems) sum += std::max(1, item.Element->CheckAssigned());
  FAssigned = sum > 0;
  return sum;
}

void TXPGChoiceList::WriteItem(TXpgWriteXML& AWriter, int32_t AIndex) const {
  const TItem& item = FItems[static_cast<size_t>(AIndex)];
  const TXpgFieldDesc& a = FField->Choices[item.Kind];
  if (a.Flags & xffDocPrefix)
    TXPGBase::WriteChildElement(AWriter, item.Element.get(), KindName(item.Kind), true);
  else
    TXPGBase::WriteChildElement(AWriter, item.Element.get(), a.WName, true);
}

void TXPGChoiceList::Write(TXpgWriteXML& AWriter) const {
  for (int32_t i = 0; i < Count(); ++i) WriteItem(AWriter, i);
}

void TXPGChoiceList::Assign(const TXPGChoiceList& ASource) {
  if (&ASource == this) return;
  for (const auto& item : ASource.FItems) AddItem(item.Kind)->Assign(*item.Element);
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

// ---------------------------------------------------------------------------
// TXPGRootBase

TXPGBase* TXPGRootBase::HandleElement(TXPGReader& AReader) {
  TXPGBase* holder = this;
  int32_t top = -1, choice = -1;
  const TXpgFieldDesc* f = FindChild(AReader.QNameHashB(), AReader, holder, top, choice);
  if (!f || f->Node != xnkElement) {
    if (TXpgPErrors* errors = Owner() ? Owner()->Errors() : nullptr)
      errors->Error(xemUnknownElement, AReader.QName(), 0);
    AReader.SkipElement();
    return nullptr;
  }
  std::unique_ptr<TXPGBase>& slot = SlotElements()[f->Slot];
  if (!slot) slot.reset(f->Class->New(Owner()));
  TXPGBase* element = slot.get();
  element->FAssignedBits = AssignedBit(xaRead);
  // What the element's class does not model is written back as it was read.
  TXpgXMLAttributeList& attributes = AReader.Attributes();
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    if (element->FindAttribute(attributes.GetHashB(i), attributes, i)) continue;
    std::u16string text = attributes.AsXmlText2(i);
    if (FRootAttributes.IndexOf(text) < 0) FRootAttributes.Add(std::move(text));
  }
  element->TakeContent(AReader);
  return element;
}

void TXPGRootBase::DeclareNamespace(std::u16string_view APrefix, std::u16string_view AUri) {
  std::u16string name = APrefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(APrefix);
  const std::u16string lead = name + u"=";
  for (int32_t i = 0; i < FRootAttributes.Count(); ++i)
    if (FRootAttributes.Items(i).starts_with(lead)) return;
  // In the form a read gives, so that a part written, read and written
  // again comes out the same.
  FRootAttributes.Add(lead + u"\"" + XmlEscapeText(AUri, true) + u"\"");
}

void TXPGRootBase::Clear() {
  TXPGBase::Clear();
  FRootAttributes.Clear();
}

void TXPGRootBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for an element of another class
  // As a read adds them.
  const TStringXpgList& theirs = static_cast<const TXPGRootBase&>(ASource).FRootAttributes;
  for (int32_t i = 0; i < theirs.Count(); ++i)
    if (FRootAttributes.IndexOf(theirs.Items(i)) < 0) FRootAttributes.Add(theirs.Items(i));
}

void TXPGRootBase::QueueRootAttributes(TXpgWriteXML& AWriter) const {
  std::u16string attributes;
  for (int32_t i = 0; i < FRootAttributes.Count(); ++i) {
    attributes += i == 0 ? u" " : u"\r\n";
    attributes += FRootAttributes.Items(i);
  }
  AWriter.SetAttributes(attributes);
}

void TXPGRootBase::Write(TXpgWriteXML& AWriter) {
  QueueRootAttributes(AWriter);
  const TXpgFieldDesc* primary = nullptr;
  bool written = false;
  for (const auto& f : Desc().Children) {
    if (f.Node != xnkElement) continue;
    if (f.Flags & xffPrimary) primary = &f;
    TXPGBase* element = SlotElements()[f.Slot].get();
    // A document element marked presence is written whenever it exists,
    // also when it holds nothing (an empty effect list is a value).
    if (element && (element->Assigned() || (f.Flags & xffPresence))) {
      WriteChildElement(AWriter, element, f.WName, (f.Flags & xffPresence) != 0);
      written = true;
    }
  }
  if (!written && primary) {
    std::unique_ptr<TXPGBase>& slot = SlotElements()[primary->Slot];
    if (!slot) slot.reset(primary->Class->New(Owner()));
    WriteChildElement(AWriter, slot.get(), primary->WName, true);
  }
}

bool XpgIsInfrastructureName(std::u16string_view AName) {
  return AName == u"xmlns" || AName.starts_with(u"xmlns:") || AName.starts_with(u"mc:") ||
         AName.starts_with(u"xml:");
}

// ---------------------------------------------------------------------------
// TXPGReader

TXPGReader::TXPGReader(TXpgPErrors* AErrors, TXPGBase* ARoot) : FErrors(AErrors), FRoot(ARoot) {
  if (FErrors) FErrors->SetNoDuplicates(true);
  Reset();
}

void TXPGReader::Reset() {
  FStack.clear();
  FStack.push_back({FRoot, fkElement});
  FSkipDepth = 0;
  FCapture.clear();
  FKeptScope.clear();
  FKeptUndo.clear();
  FKeptMarks.clear();
  FEndOfDocument = false;
  FSuspended = false;
}

int64_t TXPGReader::LoadFromStream(TStream& AStream, bool ARestore) {
  if (!(ARestore && FSuspended)) Reset();
  const auto reset = OnScopeFailure([this] { Reset(); });
  const int64_t result = TXpgReadXML::LoadFromStream(AStream, ARestore && FSuspended);
  FSuspended = FStack.size() > 1 || FSkipDepth > 0 || !FCapture.empty();
  return result;
}

void TXPGReader::SkipElement() {
  FSkipDepth = 1;
  FHandled = true;
}

void TXPGReader::FillNode(TXPGAnyElement& ANode) {
  ANode.SetElementName(QName());
  TXpgXMLAttributeList& attributes = Attributes();
  // A tag that binds a known namespace to its usual prefix and to another
  // has both declarations reported under the usual one: it is kept once.
  std::unordered_set<std::u16string_view> declared;
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    const std::u16string& name = attributes.Attributes(i);
    if (TagDeclares() && (name == u"xmlns" || XpgPrefix(name) == u"xmlns") && !declared.insert(name).second) continue;
    ANode.AddAttribute(name, attributes.Values(i));
  }
  if (HasText()) ANode.SetContent(Text());
}

void TXPGReader::SettleKeptPrefixes() {
  TXPGAnyElement& node = *FCapture.back();
  const size_t depth = FCapture.size();
  FKeptMarks.push_back(FKeptUndo.size());
  const auto bind = [&](std::u16string_view APrefix, const std::u16string& AUri) {
    std::u16string prefix(APrefix);
    const auto at = FKeptScope.find(prefix);
    FKeptUndo.push_back({prefix, at == FKeptScope.end() ? std::nullopt : std::optional<TKeptBinding>(at->second)});
    FKeptScope[std::move(prefix)] = {AUri, false, depth};
  };
  for (int32_t i = 0; i < node.AttributeCount(); ++i) {
    const std::u16string& name = node.AttributeName(i);
    if (name == u"xmlns")
      bind(std::u16string_view(), node.AttributeValue(i));
    else if (XpgPrefix(name) == u"xmlns")
      bind(XpgLocalName(name), node.AttributeValue(i));
  }
  std::vector<std::u16string> used{std::u16string(XpgPrefix(node.ElementName()))};
  for (int32_t i = 0; i < node.AttributeCount(); ++i)
    XpgAttributePrefixes(node.AttributeName(i), node.AttributeValue(i), kMaxListedPrefixes,
                         [&](std::u16string_view APrefix) { used.emplace_back(APrefix); });
  std::u16string uri;
  for (const std::u16string& prefix : used) {
    if (prefix == u"xml" || prefix == u"xmlns") continue;
    // Declared by an element around the kept XML, or by the document element
    // (written back with it); a prefix declared nowhere is written as read.
    const bool inner = InnerDeclaration(prefix, uri);
    bool documentElement = false;
    if (!inner && !NamespaceOf(prefix, uri, documentElement)) continue;
    const auto at = FKeptScope.find(prefix);
    if (at == FKeptScope.end()) {
      // Nothing in the written XML binds it between here and the
      // outermost kept element, which takes an inner declaration.
      FKeptScope.emplace(prefix, TKeptBinding{uri, inner, 0});
      continue;
    }
    if (at->second.Uri == uri || at->second.Depth == depth) continue;
    // What the written XML binds the prefix to here is not what it was read
    // under: the element declares it.
    node.AddAttribute(prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix, uri);
    bind(prefix, uri);
  }
}

void TXPGReader::DeclareInherited(TXPGAnyElement& ANode) {
  // The declarations go in the order the prefixes are met from the
  // outermost element down, its last child's subtree first.
  // They are added after the walk: adding one while ANode's own attributes
  // are walked would move the attributes under the walk.
  std::vector<std::pair<std::u16string, std::u16string>> declarations;
  std::vector<const TXPGAnyElement*> pending{&ANode};
  const auto use = [&](std::u16string_view APrefix) {
    const auto at = FKeptScope.find(std::u16string(APrefix));
    if (at == FKeptScope.end() || !at->second.Given) return;
    declarations.emplace_back(APrefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(APrefix),
                              at->second.Uri);
    at->second.Given = false;
  };
  while (!pending.empty()) {
    const TXPGAnyElement* node = pending.back();
    pending.pop_back();
    use(XpgPrefix(node->ElementName()));
    for (int32_t i = 0; i < node->AttributeCount(); ++i)
      XpgAttributePrefixes(node->AttributeName(i), node->AttributeValue(i), kMaxListedPrefixes, use);
    for (int32_t i = 0; i < node->Count(); ++i) pending.push_back(node->Items(i));
  }
  for (auto& [name, uri] : declarations) ANode.AddAttribute(std::move(name), std::move(uri));
}

void TXPGReader::LeaveKeptElement() {
  for (; FKeptUndo.size() > FKeptMarks.back(); FKeptUndo.pop_back()) {
    TKeptUndo& undo = FKeptUndo.back();
    if (undo.Was)
      FKeptScope[undo.Prefix] = std::move(*undo.Was);
    else
      FKeptScope.erase(undo.Prefix);
  }
  FKeptMarks.pop_back();
  if (FKeptMarks.empty()) FKeptScope.clear();
}

void TXPGReader::HoistDeclarations() {
  auto* root = dynamic_cast<TXPGRootBase*>(FRoot);
  if (!root) return;
  TXpgXMLAttributeList& attributes = Attributes();
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    const std::u16string& name = attributes.Attributes(i);
    if (!name.starts_with(u"xmlns:")) continue;
    std::string_view usual;
    const std::u16string& uri = attributes.Values(i);
    const std::u16string_view prefix = std::u16string_view(name).substr(6);
    if (!KnownNamespacePrefix(uri, usual) || usual.size() != prefix.size() ||
        !std::equal(usual.begin(), usual.end(), prefix.begin()))
      continue;
    root->DeclareNamespace(prefix, uri);
  }
}

void TXPGReader::CaptureElement(TXPGAnyElement& ANode) {
  FillNode(ANode);
  FCapture.push_back(&ANode);
  SettleKeptPrefixes();
  FHandled = true;
}

void TXPGReader::ReportAttributes() {
  if (!FErrors) return;
  TXpgXMLAttributeList& attributes = Attributes();
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    const std::u16string& name = attributes.Attributes(i);
    if (!XpgIsInfrastructureName(name)) FErrors->Error(xemUnknownAttribute, name, 0);
  }
}

void TXPGReader::SettleForeignAttributes(TXPGBase& AElement, int32_t AFrom) {
  TXPGForeignAttributes& foreign = *AElement.FForeign;
  const std::u16string own = Namespace();
  // The document element's attributes that its class does not model are
  // kept by the root, with the declarations, and written back from there.
  const bool documentElement = FStack.size() <= 2;
  std::u16string uri;
  bool outer = false;
  int32_t kept = AFrom;
  for (int32_t i = AFrom; i < foreign.Count(); ++i) {
    if (!ForeignAttribute(foreign.Name(i), own)) {
      if (FErrors) FErrors->Error(xemUnknownAttribute, foreign.Name(i), 0);
      continue;
    }
    if (documentElement) continue;
    XpgAttributePrefixes(foreign.Name(i), foreign.Value(i), kMaxListedPrefixes, [&](std::u16string_view AUsed) {
      if (NamespaceOf(AUsed, uri, outer)) foreign.Declare(AUsed, uri, !outer);
    });
    auto& attributes = foreign.FAttributes;
    if (kept != i) attributes[static_cast<size_t>(kept)] = std::move(attributes[static_cast<size_t>(i)]);
    ++kept;
  }
  foreign.Truncate(kept);
}

void TXPGReader::BeginTag() {
  if (FSkipDepth > 0) {
    ++FSkipDepth;
    return;
  }
  if (!FCapture.empty()) {
    TXPGAnyElement* node = FCapture.back()->Add(std::u16string());
    FillNode(*node);
    FCapture.push_back(node);
    SettleKeptPrefixes();
    return;
  }
  const TFrame top = FStack.back();
  if (top.Kind == fkValue) {  // a simple-typed element has no children
    if (FErrors) FErrors->Error(xemUnknownElement, QName(), 0);
    FSkipDepth = 1;
    return;
  }
  if (top.Kind == fkAltContent) {  // the choices are dropped, the fallback is read in place
    if (CmpTag(u"Fallback"))
      FStack.push_back({top.Obj, fkFallback});
    else
      FSkipDepth = 1;
    return;
  }
  TXPGBase* current = top.Obj;
  if (current->Desc().Model->Profile.AltContent == xacFallback && CmpTag(u"AlternateContent")) {
    FStack.push_back({current, fkAltContent});
    return;
  }
  if (static_cast<int32_t>(FStack.size()) > kMaxModelDepth)
    throw EXLSException("XML error: schema elements nested deeper than " + std::to_string(kMaxModelDepth));
  FHandled = false;
  TXPGBase* next = current->HandleElement(*this);
  if (!next) {
    if (!FHandled) FSkipDepth = 1;
    return;
  }
  if (TagDeclares() && FStack.size() > 1) HoistDeclarations();
  if (next == current) {
    FStack.push_back({current, fkValue});
    ReportAttributes();
    return;
  }
  FStack.push_back({next, fkElement});
  if (Attributes().Count() > 0) {
    const int32_t kept = next->FForeign ? next->FForeign->Count() : 0;
    next->AssignAttributes(Attributes());
    if (next->FForeign && next->FForeign->Count() > kept) SettleForeignAttributes(*next, kept);
  }
  if (next == FRawElement) SetRawContentReader(FRawContent);
}

void TXPGReader::ChildEnded() {
  FStack.back().Obj->EndChild(*this);
}

void TXPGReader::EndTag() {
  if (FSkipDepth > 0) {
    if (--FSkipDepth == 0) ChildEnded();
    return;
  }
  if (!FCapture.empty()) {
    TXPGAnyElement* node = FCapture.back();
    if (node->Count() > 0 && IsBlank(node->Content())) node->SetContent(std::u16string());
    FCapture.pop_back();
    if (FCapture.empty()) DeclareInherited(*node);
    LeaveKeptElement();
    if (FCapture.empty()) ChildEnded();
    return;
  }
  if (FStack.size() <= 1) {
    FEndOfDocument = true;
    return;
  }
  const TFrameKind kind = FStack.back().Kind;
  FStack.pop_back();
  if (FStack.size() == 1) FEndOfDocument = true;
  if (kind == fkElement || kind == fkValue) ChildEnded();
}

// ---------------------------------------------------------------------------
// TXPGDocument

TXPGDocument::TXPGDocument(const TXpgClassDesc& ARootDesc) {
  SetDocumentPrefix(std::string(ARootDesc.Model->Prefix));
  FRoot.reset(static_cast<TXPGRootBase*>(ARootDesc.New(this)));
  FReader = std::make_unique<TXPGReader>(Errors(), FRoot.get());
  FWriter = std::make_unique<TXpgWriteXML>();
}

TXPGDocument::~TXPGDocument() = default;

int64_t TXPGDocument::LoadFromStream(TStream& AStream, bool ARestore) {
  return FReader->LoadFromStream(AStream, ARestore);
}

int64_t TXPGDocument::LoadFromFile(const std::filesystem::path& AFileName) {
  TFileStream stream(AFileName, fmOpenRead);
  return LoadFromStream(stream, false);
}

void TXPGDocument::SaveToStream(TStream& AStream) {
  // A fresh writer, so that nothing of an earlier failed save is left queued.
  FWriter = std::make_unique<TXpgWriteXML>();
  FWriter->SaveToStream(AStream);
  FRoot->CheckAssigned();
  FRoot->Write(*FWriter);
}

void TXPGDocument::SaveToFile(const std::filesystem::path& AFileName) {
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(AFileName);
}

}  // namespace xls
