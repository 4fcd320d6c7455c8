// The element runtime: counting and writing. CheckAssigned works out from
// the data what an element holds; Write writes its children in schema
// order, its attributes, what it kept raw at the place it was read, and a
// required attribute that nothing set as a valid value.

#include "workbook/core/XpgBase.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/NumberText.h"
#include "workbook/core/XpgBaseShared.h"

namespace xls {

namespace {

std::u16string UInt64Text(uint64_t AValue) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + AValue % 10));
    AValue /= 10;
  } while (AValue != 0);
  return text;
}

}  // namespace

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

}  // namespace xls
