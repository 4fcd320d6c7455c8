// The element runtime: reading. How an element finds the field of a child
// or an attribute, takes its values from their texts (converting and
// reporting what does not convert), and keeps or skips what it does not
// know.

#include "workbook/core/XpgBase.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "workbook/core/StrictNames.h"
#include "workbook/core/XpgBaseShared.h"

namespace xls {

namespace {

constexpr const std::array<bool, 256>& kPlainBytes = kXmlPlainBytes;

std::u16string_view Trimmed(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && IsSpaceChar(S[b])) ++b;
  while (e > b && IsSpaceChar(S[e - 1])) --e;
  return S.substr(b, e - b);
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

void ReportValue(TXpgPErrors* AErrors, bool AAttribute, std::u16string_view AName, std::u16string_view AText) {
  if (AErrors) AErrors->Error(AAttribute ? xemUnknownAttribute : xemUnknownElement, NameAndText(AName, AText), 0);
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

}  // namespace xls
