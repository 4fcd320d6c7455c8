#pragma once
// The one runtime of every generated schema object model: the element base
// TXPGBase, the element list TXPGBaseObjectList, the model reader TXPGReader,
// the pseudo-element above the document element TXPGRootBase and the
// document TXPGDocument. The generated classes (tools/xpggen) add only
// descriptor tables (XpgSchema.h) and typed one-line accessors; everything
// below works from the tables.
//
// Reading: each start tag asks the current element for the object of the
// child (HandleElement), each end tag returns to the parent and tells it
// (EndChild). A known child is found by the RS hash of its qualified name and
// confirmed by comparing the name; a child in the namespace of the document
// that holds it (xffDocPrefix: the parts of a shape, xdr: in a sheet drawing
// and cdr: in a chart's user shapes) is named by the document's prefix. A simple-typed child is stored in its
// parent at once. An element or attribute the class does not know is
// reported once to the document's collector ("Unknown Element %s",
// "Unknown Attribute %s") and skipped with everything inside it. An
// attribute of another namespace than its element's (a declared prefix other
// than the element's own) is no unknown one: the element keeps it
// (TXPGForeignAttributes) and writes it back after the attributes it models.
// Extension lists declared as raw children, schema wildcards and
// mc:AlternateContent blocks (as the model's profile says) are kept as raw
// XML (XpgAnyElement.h) and written back at the place they were read.
//
// Repeated choices (a path's segments, a shape's adjust handles) are held in
// one list of elements of several kinds in document order (TXPGChoiceList),
// written back in that order, each under its own name.
//
// Writing: CheckAssigned recomputes from the data which objects hold
// something; Write then writes the children in schema order, each value only
// when it differs from its default (or was read or set, for values that the
// class tracks by presence), required attributes always: one that nothing
// read or set is written as a valid value (its default, else 0, the empty
// text or the first enumeration text), reported as missing where that
// replaces what the element holds (the unset enumeration, a model's marker
// of "no value").
//
// Values whose text is no value of their type read as 0 (booleans as their
// default) and are reported ("Bad Value"); a negative text of an unsigned
// 32-bit value is held as its two's complement and reported.
//
// Hand-written behaviour: a generated class may derive from a hand-written
// subclass of TXPGBase and override the virtual operations; the generic
// behaviour stays available to it as HandleChild and the other protected
// members.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/EnumSet.h"
#include "platform/ScopeGuard.h"
#include "platform/Stream.h"
#include "workbook/core/XpgAdjustValues.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgElementPool.h"
#include "workbook/core/XpgInt64Lists.h"
#include "workbook/core/XpgReadXML.h"
#include "workbook/core/XpgSchema.h"
#include "workbook/core/XpgValues.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls {

// Flags of an element object: bit values 1, 2, 4, 8.
enum TXpgAssigned : uint8_t { xaElements, xaAttributes, xaContent, xaRead };
using TXpgAssigneds = TEnumSet<TXpgAssigned>;

class TXPGReader;
class TXPGBase;
class TXPGChoiceList;

// The hooks through which a model streams large repeated content through one
// reused element: a read event gets the element when it has ended; a write
// event fills it and sets AWriteElement to have it written, and is asked
// again until it leaves AWriteElement false (it is reset before every call).
using TXpgNotifyEvent = std::function<void(TXPGBase* ASender)>;
using TXpgWriteElementEvent = std::function<void(TXPGBase* ASender, bool& AWriteElement)>;

// Namespace declarations and attributes of the xml: and markup-compatibility
// namespaces: the model reads them as part of the markup, never as data, and
// reports none of them as unknown.
bool XpgIsInfrastructureName(std::u16string_view AName);

// The base of a model's document: the collector of unknown names and the
// prefix of the document's own namespace.
class TXPGDocBase {
public:
  TXPGDocBase();
  virtual ~TXPGDocBase();
  TXPGDocBase(const TXPGDocBase&) = delete;
  TXPGDocBase& operator=(const TXPGDocBase&) = delete;

  TXpgPErrors* Errors() const { return FErrors.get(); }

  // The prefix of the document's own namespace ("xdr" in a sheet drawing,
  // "cdr" in a chart's user shapes): the fields that a model shares between
  // such documents (xffDocPrefix) are read in that namespace and written
  // under it. A document starts with its model's prefix.
  const std::string& DocumentPrefix() const { return FDocumentPrefix; }
  void SetDocumentPrefix(std::string AValue) { FDocumentPrefix = std::move(AValue); }

private:
  std::unique_ptr<TXpgPErrors> FErrors;
  std::string FDocumentPrefix;
};

class TXPGBase {
public:
  TXPGBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc);
  virtual ~TXPGBase();
  TXPGBase(const TXPGBase&) = delete;
  TXPGBase& operator=(const TXPGBase&) = delete;

  // A new element of class T with its slot block in the same allocation,
  // taken from the element pool (XpgElementPool.h; the factories of the
  // descriptor tables make every element read this way); one made by new T
  // has its block apart. Both are freed by delete, which returns the memory
  // to where it came from.
  template <class T>
  static T* NewWithSlots(TXPGDocBase* AOwner);
  static void operator delete(TXPGBase* AElement, std::destroying_delete_t);
  // What frees the memory of a new T whose constructor failed (a delete
  // expression takes the one above).
  static void operator delete(void* APtr) { ::operator delete(APtr); }

  TXPGDocBase* Owner() const { return FOwner; }
  const TXpgClassDesc& Desc() const { return *FDesc; }
  // The child element kinds and the attributes the schema type declares.
  int32_t ElementCount() const { return static_cast<int32_t>(FDesc->Children.size()); }
  int32_t AttributeCount() const { return static_cast<int32_t>(FDesc->Attributes.size()); }
  TXpgAssigneds Assigneds() const { return TXpgAssigneds::FromBits(FAssignedBits); }
  void SetAssigneds(TXpgAssigneds AValue) { FAssignedBits = static_cast<uint8_t>(AValue.Bits()); }
  // Read from a file, and nothing recomputed the flags since.
  bool Available() const { return (FAssignedBits & AssignedBit(xaRead)) != 0; }
  bool Assigned() const { return FAssignedBits != 0; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t AValue) { FTag = AValue; }

  // Recomputes the flags of this element and everything below it from the
  // data; answers the number of items that hold data.
  virtual int32_t CheckAssigned();
  // The object that takes the child element the reader is on: a child
  // object, this element for a simple-typed child that it stored at once, or
  // nullptr after asking the reader to skip or keep the child.
  virtual TXPGBase* HandleElement(TXPGReader& AReader);
  // The attributes of the element's own start tag.
  virtual void AssignAttributes(TXpgXMLAttributeList& AAttributes);
  // A child element (of any kind) has ended.
  virtual void EndChild(TXPGReader& AReader);
  // Back to the state after construction.
  virtual void Clear();
  // The child elements in schema order (not the element's own tag).
  virtual void Write(TXpgWriteXML& AWriter);
  // Queues the attributes for the element's tag, in schema order, then
  // those of other namespaces in the order read.
  virtual void WriteAttributes(TXpgWriteXML& AWriter);
  // Copies ASource (an element of the same class) into this one: its
  // values and its attributes of other namespaces (in place of those held
  // here); its single children, each into the child held here (created
  // when absent; a child absent in ASource leaves the one here unchanged);
  // copies of the items of its lists, of its kept raw XML and alternate
  // content, appended to what this element holds (a choice group takes the
  // source's alternative in place of its own). Assigning an element to a
  // new one makes an element that writes the same. EXLSException for an
  // element of another class. Hand-written state is copied by overrides,
  // which call this first.
  virtual void Assign(const TXPGBase& ASource);

  // Elements kept raw that stood among the children where the schema has no
  // field for them (alternate content, unknown elements kept by a wildcard
  // of another field are not among them).
  int32_t KeptElementCount() const;
  TXPGAnyElement* KeptElement(int32_t AIndex) const;
  // Where kept element AIndex stood: after ACount items of child field
  // AField (the field read last before it; -1 before any child), so that
  // a walk in document order can put it among the items of that field.
  void KeptElementPlace(int32_t AIndex, int32_t& AField, int32_t& ACount) const;
  // Hands AVisit every element this one holds directly: its single children
  // and groups, the items of its lists and of its lists of choices, in field
  // order; then AVisitRaw every element it keeps as raw XML: its raw fields'
  // elements, then the kept ones above. One level only (a walk over a whole
  // tree keeps its own stack, so that no depth of nesting can exhaust the
  // call stack). An empty function is not called.
  void ForEachChild(const std::function<void(TXPGBase&)>& AVisit,
                    const std::function<void(TXPGAnyElement&)>& AVisitRaw) const;
  // The attributes of other namespaces than the element's own that it was
  // read with (nullptr when it has none).
  const TXPGForeignAttributes* ForeignAttributes() const {
    return FForeign && FForeign->Count() > 0 ? FForeign.get() : nullptr;
  }

protected:
  // The generic reading, for overrides that add to it.
  TXPGBase* HandleChild(TXPGReader& AReader);
  void AssignKnownAttributes(TXpgXMLAttributeList& AAttributes);

  // Slot access for the generated accessors: values by slot, children by
  // their index in the class's Children table. Setting a value also marks
  // it present.
  const std::u16string& GetStr(uint16_t ASlot) const { return SlotStrings()[ASlot]; }
  void SetStr(uint16_t ASlot, std::u16string AValue);
  int64_t GetInt(uint16_t ASlot) const { return SlotScalars()[ASlot]; }
  void SetInt(uint16_t ASlot, int64_t AValue);
  double GetFloat(uint16_t ASlot) const { return XpgBitsFloat(SlotScalars()[ASlot]); }
  void SetFloat(uint16_t ASlot, double AValue) { SetInt(ASlot, XpgFloatBits(AValue)); }
  bool StrPresent(uint16_t ASlot) const { return FDesc->HasPresence && SlotPresent()[ASlot]; }
  bool IntPresent(uint16_t ASlot) const { return FDesc->HasPresence && SlotPresent()[FDesc->StringSlots + ASlot]; }
  // Attribute AIndex (in the class's Attributes table) takes the value of
  // the same attribute of ASource, an element of the same class, unset
  // when it is unset there. EXLSException for an element of another class.
  void CopyAttribute(const TXPGBase& ASource, int32_t AIndex);

  TXPGBase* ChildElement(uint16_t AField) const;
  // A child made only when used (xffLazy): the one held, made when absent.
  // Making it changes nothing that the element reads, counts or writes, so
  // a const element may make it (never while another thread uses it).
  TXPGBase* LazyChildElement(uint16_t AField) const;
  // An on-demand child: the one held (created when absent) or, with
  // AReplace, a new one in place of the one held.
  TXPGBase* CreateChildElement(uint16_t AField, bool AReplace);
  // An alternative of a choice group: the one held, or, when it is absent,
  // a new one after the group was cleared of the other alternatives.
  TXPGBase* CreateChoiceElement(uint16_t AField);
  // An on-demand child freed (nothing when it is absent).
  void FreeChildElement(uint16_t AField);
  TXPGBaseObjectList* ChildList(uint16_t AField) const;
  TXPGBaseObjectList* CreateChildList(uint16_t AField, bool AReplace);
  TBaseXpgList* ChildValueList(uint16_t AField) const;
  // A list-typed attribute by its value-list slot (handed out to be
  // changed, so the values no longer count as their defaults).
  TStringXpgList* AttributeList(uint16_t ASlot) const {
    FChanged = true;
    return static_cast<TStringXpgList*>(SlotValueLists()[ASlot].get());
  }
  TXPGAnyElements* ChildRaw(uint16_t AField) const;
  TXPGChoiceList* ChildChoices(uint16_t AField) const;

  // The generic writing of one child field (AField: index in the class's
  // Children table), for Write overrides that change the writing of others.
  void WriteField(TXpgWriteXML& AWriter, int32_t AField);
  // A child element as its parent writes it: nothing when it holds nothing
  // (unless AAlways), else its attributes and its children or an empty tag.
  static void WriteChildElement(TXpgWriteXML& AWriter, TXPGBase* AChild, std::u16string_view AName, bool AAlways);
  // The name child field AField is written under (the document's prefix
  // and its local name for a field of the document's namespace); ABuffer
  // holds a name built for the call.
  std::u16string_view WrittenName(const TXpgFieldDesc& AField, std::u16string& ABuffer) const;
  // The elements kept raw (alternate content) that were read after child
  // field AField (-1: before any child), for Write overrides that write
  // that field themselves.
  void WriteKeptAfter(TXpgWriteXML& AWriter, int32_t AField) const {
    if (FKept) WriteKept(AWriter, AField, 0, true);
  }
  // The attributes of other namespaces, for WriteAttributes overrides (the
  // generic one writes them after the modelled ones).
  void WriteForeignAttributes(TXpgWriteXML& AWriter) const {
    if (FForeign) FForeign->Write(AWriter);
  }

private:
  friend class TXPGReader;
  friend class TXPGBaseObjectList;
  friend class TXPGRootBase;
  friend class TXPGChoiceList;

  struct TKept {
    int32_t Field;  // the child field read last before it, -1 for none
    int32_t Count;  // items of that field (a list) at that time
    std::unique_ptr<TXPGAnyElement> Node;
  };

  void SetDefaults();
  void CreateChildren();
  // The field of the child the reader is on (for a choice, AChoice gets the
  // index of the alternative); nullptr when the class and its groups have none.
  // A group made only when used is made when the child is one of its own.
  const TXpgFieldDesc* FindChild(uint32_t AHash, TXPGReader& AReader, TXPGBase*& AHolder, int32_t& ATopField,
                                 int32_t& AChoice);
  const TXpgFieldDesc* FindAttribute(uint32_t AHash, const TXpgXMLAttributeList& AAttributes, int32_t AIndex) const;
  void ReadValue(const TXpgFieldDesc& AField, std::u16string_view AText, bool AAttribute);
  // ReadValue for a value as the file holds it, when it has nothing to
  // decode (short printable ASCII without '&', '<' and '_', which decoding
  // leaves as it is); false, with nothing read, otherwise.
  bool ReadPlainValue(const TXpgFieldDesc& AField, std::string_view ARaw, bool AAttribute);
  void ReadListValue(const TXpgFieldDesc& AField, const std::u16string& AText);
  void TakeContent(TXPGReader& AReader);
  void NoteRead(int32_t AField);
  void Keep(TXPGReader& AReader);
  bool ValueCounts(const TXpgFieldDesc& AField) const;
  // The bit of a value field of the class (TXpgClassDesc::TracksHeld).
  uint64_t FieldBit(const TXpgFieldDesc& AField) const;
  void MarkHeld(const TXpgFieldDesc& AField) {
    if (FDesc->TracksHeld) FHeld |= FieldBit(AField);
  }
  void MarkSlotHeld(size_t AValueSlot) {
    if (FDesc->HeldBits && FDesc->HeldBits[AValueSlot] < 64) FHeld |= uint64_t{1} << FDesc->HeldBits[AValueSlot];
  }
  // The fields counting and writing look at: those read or set and those
  // visited whatever was set; every field of a class that tracks nothing.
  uint64_t VisitedFields() const { return FDesc->TracksHeld ? FHeld | FDesc->AlwaysVisited : ~uint64_t{0}; }
  // Calls AVisit with each visited attribute, in schema order.
  template <class F>
  void ForVisitedAttributes(F&& AVisit) const;
  void WriteValue(TXpgWriteXML& AWriter, const TXpgFieldDesc& AField) const;
  bool ValueText(const TXpgFieldDesc& AField, std::u16string& AText) const;
  static bool ScalarText(const TXpgFieldDesc& AField, int64_t AValue, std::u16string& AText);
  // A required attribute that nothing read or set: it still holds its
  // creation value, which need not be a value of the schema.
  bool RequiredUnset(const TXpgFieldDesc& AField) const;
  // Writes such an attribute as a valid value, reported when that is not
  // what the element holds.
  void WriteMissing(TXpgWriteXML& AWriter, const TXpgFieldDesc& AField) const;
  void WriteKept(TXpgWriteXML& AWriter, int32_t AField, int32_t ACount, bool ARest) const;

  TXPGDocBase* FOwner;
  const TXpgClassDesc* FDesc;
  // The flags (TXpgAssigneds) as their bits: one byte beside the others
  // below, so that the element stays 64 bytes.
  static constexpr uint8_t AssignedBit(TXpgAssigned AFlag) { return static_cast<uint8_t>(1u << AFlag); }
  uint8_t FAssignedBits = 0;
  // A value changed since the defaults were set: Clear sets them again only
  // then (a streamed cell is cleared once per cell, and its formula and
  // inline-string children mostly hold nothing to reset).
  // The flags and the field index share 4 bytes (a model has many small
  // elements, and each has these).
  mutable bool FChanged : 1 = false;
  bool FSlotsInline : 1 = false;  // FSlots lies in the element's own allocation
  // The element pool's size class of the element's allocation (0: the
  // general allocator's).
  uint8_t FPoolClass : 6 = 0;
  // The child field read last (for the place of kept elements); a class has
  // far fewer than 32,767 children.
  int16_t FReadField = -1;
  int32_t FTag = 0;
  // The value fields read or set since the defaults were set, by their bits
  // in the class (TXpgClassDesc::TracksHeld): only these can differ from
  // their defaults or be present, so counting and writing skip the others.
  // (The element's allocation is rounded to 16 bytes: this costs none.)
  uint64_t FHeld = 0;
  // Every slot of the element in one block, laid out by the class's
  // descriptor: the strings, the scalars, the owning pointers of the single
  // elements and groups, lists, value lists, raw XML and lists of choices,
  // then one presence byte per value slot (strings, then scalars) when the
  // class tracks presence. One allocation per element instead of one per
  // kind of slot: a drawing is mostly small elements of few slots.
  static size_t SlotBlockSize(const TXpgClassDesc& ADesc);
  void FreeSlots();
  std::u16string* SlotStrings() const { return reinterpret_cast<std::u16string*>(FSlots); }
  int64_t* SlotScalars() const {
    return reinterpret_cast<int64_t*>(FSlots + FDesc->StringSlots * sizeof(std::u16string));
  }
  std::unique_ptr<TXPGBase>* SlotElements() const {
    return reinterpret_cast<std::unique_ptr<TXPGBase>*>(SlotScalars() + FDesc->ScalarSlots);
  }
  std::unique_ptr<TXPGBaseObjectList>* SlotLists() const {
    return reinterpret_cast<std::unique_ptr<TXPGBaseObjectList>*>(SlotElements() + FDesc->ElementSlots);
  }
  std::unique_ptr<TBaseXpgList>* SlotValueLists() const {
    return reinterpret_cast<std::unique_ptr<TBaseXpgList>*>(SlotLists() + FDesc->ListSlots);
  }
  std::unique_ptr<TXPGAnyElements>* SlotRaws() const {
    return reinterpret_cast<std::unique_ptr<TXPGAnyElements>*>(SlotValueLists() + FDesc->ValueListSlots);
  }
  std::unique_ptr<TXPGChoiceList>* SlotChoices() const {
    return reinterpret_cast<std::unique_ptr<TXPGChoiceList>*>(SlotRaws() + FDesc->RawSlots);
  }
  // nullptr when the class tracks no presence.
  uint8_t* SlotPresent() const {
    return FDesc->HasPresence ? reinterpret_cast<uint8_t*>(SlotChoices() + FDesc->ChoiceSlots) : nullptr;
  }

  std::byte* FSlots = nullptr;
  // The block NewWithSlots allocated for the element being constructed;
  // the base constructor takes it (and clears it) before anything else.
  struct TPendingSlots {
    const TXpgClassDesc* Desc;
    std::byte* Block;
    uint8_t PoolClass;
  };
  static thread_local TPendingSlots FPendingSlots;
  std::unique_ptr<std::vector<TKept>> FKept;
  std::unique_ptr<TXPGForeignAttributes> FForeign;
};

// A list of elements of one class that owns its items.
class TXPGBaseObjectList {
public:
  TXPGBaseObjectList(TXPGDocBase* AOwner, const TXpgClassDesc& AItemDesc);
  virtual ~TXPGBaseObjectList();
  TXPGBaseObjectList(const TXPGBaseObjectList&) = delete;
  TXPGBaseObjectList& operator=(const TXPGBaseObjectList&) = delete;

  TXPGDocBase* Owner() const { return FOwner; }
  const TXpgClassDesc& ItemDesc() const { return *FItemDesc; }
  // The last CheckAssigned found items.
  bool Assigned() const { return FAssigned; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXPGBase* GetItems(int32_t AIndex) const;
  // A new last item with the list's owner.
  TXPGBase* AddItem();
  void Delete(int32_t AIndex);
  // Items AIndex1 and AIndex2 change places (written in the new order);
  // EListError when either is outside the list.
  void Exchange(int32_t AIndex1, int32_t AIndex2);
  void Clear() { FItems.clear(); }
  // The sum over the items; every item counts at least 1, since every item
  // is written.
  int32_t CheckAssigned();
  // Every item, also one that holds nothing (an empty tag).
  void Write(TXpgWriteXML& AWriter, std::u16string_view AName);
  // Appends a copy of every item of ASource (a list of the same class).
  void Assign(const TXPGBaseObjectList& ASource);

private:
  TXPGDocBase* FOwner;
  const TXpgClassDesc* FItemDesc;
  bool FAssigned = false;
  std::vector<std::unique_ptr<TXPGBase>> FItems;
};

// The items of a repeated choice of child elements (a path's segments, a
// shape's adjust handles): elements of several kinds in one list, in the
// order read or added. An item's kind is the index of its alternative in the
// choice (schema order); each item is written under its kind's name. Owns
// its items.
class TXPGChoiceList {
public:
  TXPGChoiceList(TXPGDocBase* AOwner, const TXpgFieldDesc& AField);
  ~TXPGChoiceList();
  TXPGChoiceList(const TXPGChoiceList&) = delete;
  TXPGChoiceList& operator=(const TXPGChoiceList&) = delete;

  TXPGDocBase* Owner() const { return FOwner; }
  // The last CheckAssigned found items.
  bool Assigned() const { return FAssigned; }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The number of alternatives, and the element name of one (with the
  // document's prefix for an alternative of the document's namespace).
  int32_t KindCount() const { return FField->ChoiceCount; }
  std::u16string KindName(int32_t AKind) const;
  // EListError outside the list.
  TXPGBase* GetItems(int32_t AIndex) const;
  int32_t Kind(int32_t AIndex) const;
  // The item if it is of that kind, else nullptr.
  TXPGBase* ItemOfKind(int32_t AIndex, int32_t AKind) const;
  // A new item of a kind (EListError for no kind of the choice) at the end,
  // or before the item at AIndex (0..Count, EListError outside).
  TXPGBase* AddItem(int32_t AKind);
  TXPGBase* InsertItem(int32_t AIndex, int32_t AKind);
  void Delete(int32_t AIndex);
  // Deletes every item whose element is one of AElements (in any order,
  // repeats and elements of other lists ignored) in one pass, the others
  // keeping their order; answers the number deleted. Taking out many items
  // one Delete at a time would move the rest of the list each time.
  int32_t DeleteElements(std::span<TXPGBase* const> AElements);
  void Clear() { FItems.clear(); }
  // As the lists: every item counts at least 1, since every item is written.
  int32_t CheckAssigned();
  // Every item under its kind's name, in list order.
  void WriteItem(TXpgWriteXML& AWriter, int32_t AIndex) const;
  void Write(TXpgWriteXML& AWriter) const;
  // Appends a copy of every item of ASource (the same choice).
  void Assign(const TXPGChoiceList& ASource);

private:
  struct TItem {
    int32_t Kind;
    std::unique_ptr<TXPGBase> Element;
  };
  const TXpgFieldDesc& Alternative(int32_t AKind) const;

  TXPGDocBase* FOwner;
  const TXpgFieldDesc* FField;
  bool FAssigned = false;
  std::vector<TItem> FItems;
};

// The typed face of a list; the generated TCT_<Type>XpgList names are these.
template <class T>
class TXpgListOf : public TXPGBaseObjectList {
public:
  explicit TXpgListOf(TXPGDocBase* AOwner) : TXPGBaseObjectList(AOwner, T::kDesc) {}
  T* Items(int32_t AIndex) const { return static_cast<T*>(GetItems(AIndex)); }
  T* operator[](int32_t AIndex) const { return Items(AIndex); }
  T* Add() { return static_cast<T*>(AddItem()); }
};

template <class T>
T* TXPGBase::NewWithSlots(TXPGDocBase* AOwner) {
  constexpr size_t kAlign = alignof(std::max_align_t);
  constexpr size_t kHead = (sizeof(T) + kAlign - 1) / kAlign * kAlign;
  static_assert(alignof(T) <= kAlign);
  uint8_t poolClass = 0;
  void* memory = TXpgElementPool::Allocate(kHead + SlotBlockSize(T::kDesc), poolClass);
  FPendingSlots = {&T::kDesc, static_cast<std::byte*>(memory) + kHead, poolClass};
  // Every element read is made here: the guard is an exit guard dismissed
  // once the element stands, which costs nothing on the way through. A
  // failure guard asks the runtime for the exceptions in flight when it is
  // made and when it ends; with the one of the constructor that was 4-5%
  // more instructions in reading or writing a drawing of many small
  // elements (bench_drawingml under callgrind).
  auto release = OnScopeExit([&] {
    FPendingSlots = {};
    TXpgElementPool::Free(memory, poolClass);
  });
  T* element = ::new (memory) T(AOwner);
  release.Dismiss();
  return element;
}

// The factories the descriptor tables point to.
template <class T>
TXPGBase* XpgNewElement(TXPGDocBase* AOwner) {
  return TXPGBase::NewWithSlots<T>(AOwner);
}
template <class T>
TXPGBaseObjectList* XpgNewList(TXPGDocBase* AOwner) {
  return new TXpgListOf<T>(AOwner);
}
// A hand-written list class (a TXpgListOf<T> with operations of its own).
template <class L>
TXPGBaseObjectList* XpgNewListOf(TXPGDocBase* AOwner) {
  return new L(AOwner);
}

// The pseudo-element above the document element: its children are the
// elements the schema allows as document element. It keeps the document
// element's attributes that the element's class does not model (namespace
// declarations above all) as ready attribute texts, and writes them back
// first, one to a line (CR LF between them).
class TXPGRootBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  TStringXpgList* RootAttributes() { return &FRootAttributes; }
  // Declares the namespace under APrefix ("" for the default one) on the
  // document element, unless that prefix is declared there already.
  void DeclareNamespace(std::u16string_view APrefix, std::u16string_view AUri);
  TXPGBase* HandleElement(TXPGReader& AReader) override;
  void Clear() override;
  // The generic copy; the source's namespace declarations and other
  // attributes of the document element join these, as a read adds them.
  void Assign(const TXPGBase& ASource) override;
  // The document elements that hold data; the primary one (as an empty
  // element) when none does, so that the part is never empty.
  void Write(TXpgWriteXML& AWriter) override;

protected:
  // Queues the kept attributes on AWriter for the document element.
  void QueueRootAttributes(TXpgWriteXML& AWriter) const;

private:
  TStringXpgList FRootAttributes;
};

// The model reader: a TXpgReadXML whose events drive the element objects.
class TXPGReader : public TXpgReadXML {
public:
  // Elements of the model nested deeper than this end the load with an
  // error (the model's recursive types would otherwise exhaust the stack).
  static constexpr int32_t kMaxModelDepth = 1000;

  TXPGReader(TXpgPErrors* AErrors, TXPGBase* ARoot);

  TXPGBase* Current() const { return FStack.back().Obj; }
  TXpgPErrors* Errors() const { return FErrors; }
  // The document element has ended.
  bool EndOfDocument() const { return FEndOfDocument; }
  // Back to the root, as before a load.
  void Reset();

  // Called from HandleElement for the current start tag: skip the element
  // with its attributes and everything inside it, or keep it whole as raw
  // XML in ANode.
  void SkipElement();
  void CaptureElement(TXPGAnyElement& ANode);
  // The content of AElement, wherever it starts in the part, is offered to
  // AReader first (see TXpgRawContentReader); nullptr ends that.
  void SetRawContent(TXPGBase* AElement, TXpgRawContentReader* AReader) {
    FRawElement = AReader ? AElement : nullptr;
    FRawContent = AReader;
  }

  // Starts at the root unless ARestore resumes a load that a stop request
  // ended.
  int64_t LoadFromStream(TStream& AStream, bool ARestore = false) override;

protected:
  void BeginTag() override;
  void EndTag() override;

private:
  enum TFrameKind : uint8_t { fkElement, fkValue, fkAltContent, fkFallback };
  struct TFrame {
    TXPGBase* Obj;
    TFrameKind Kind;
  };

  void FillNode(TXPGAnyElement& ANode);
  // Kept XML is written away from the elements around it: the declarations
  // it uses that those elements made go with it. Each kept element, as it
  // is read (the last of FCapture), settles the namespaces of the prefixes
  // it uses while the declarations it was read under are in scope (an inner
  // one may change how an outer declaration's prefix is reported); the
  // outermost kept element is given those the written XML would lack when
  // it ends (DeclareInherited), or an element that cannot take its
  // declaration from there makes it itself.
  void SettleKeptPrefixes();
  void DeclareInherited(TXPGAnyElement& ANode);
  // Ends the declarations of the last kept element.
  void LeaveKeptElement();
  // Modelled elements are written under the usual prefixes, declared on the
  // document element: a known namespace an inner element declares goes there.
  void HoistDeclarations();
  void ReportAttributes();
  // The attributes of other namespaces that AElement took from its tag from
  // AFrom on: each needs a declaration in scope and a namespace other than
  // the element's, or it is reported as unknown and dropped; the
  // declarations the written element needs go with them.
  void SettleForeignAttributes(TXPGBase& AElement, int32_t AFrom);
  void ChildEnded();

  TXpgPErrors* FErrors;
  TXPGBase* FRoot;
  std::vector<TFrame> FStack;
  int32_t FSkipDepth = 0;
  std::vector<TXPGAnyElement*> FCapture;
  // What each prefix stands for where the kept XML being read is written:
  // the declarations of the kept elements open (undone by FKeptUndo from
  // the marks of FKeptMarks, one per element of FCapture), and those the
  // elements around it make (Given: the outermost kept element is to
  // declare it; else the document element is written with it).
  struct TKeptBinding {
    std::u16string Uri;
    bool Given = false;
    size_t Depth = 0;  // the kept element that declares it (1: the outermost); 0: from around
  };
  struct TKeptUndo {
    std::u16string Prefix;
    std::optional<TKeptBinding> Was;  // none: the prefix was not bound
  };
  std::unordered_map<std::u16string, TKeptBinding> FKeptScope;
  std::vector<TKeptUndo> FKeptUndo;
  std::vector<size_t> FKeptMarks;
  TXPGBase* FRawElement = nullptr;
  TXpgRawContentReader* FRawContent = nullptr;
  bool FHandled = false;  // the handler asked to skip or keep the current tag
  bool FEndOfDocument = false;
  bool FSuspended = false;
};

// A model's document: the root, the reader and the writer. The generated
// TXPGDoc<Name> classes add typed accessors.
class TXPGDocument : public TXPGDocBase {
public:
  explicit TXPGDocument(const TXpgClassDesc& ARootDesc);
  ~TXPGDocument() override;

  TXPGRootBase* RootElement() const { return FRoot.get(); }
  TXPGReader* Reader() const { return FReader.get(); }
  TXpgWriteXML* Writer() const { return FWriter.get(); }

  // Reads a part into the tree (adding to what it holds).
  int64_t LoadFromStream(TStream& AStream, bool ARestore = false);
  int64_t LoadFromFile(const std::filesystem::path& AFileName);
  // The declaration, then the tree after CheckAssigned.
  void SaveToStream(TStream& AStream);
  void SaveToFile(const std::filesystem::path& AFileName);

private:
  std::unique_ptr<TXPGRootBase> FRoot;
  std::unique_ptr<TXPGReader> FReader;
  std::unique_ptr<TXpgWriteXML> FWriter;
};

}  // namespace xls
