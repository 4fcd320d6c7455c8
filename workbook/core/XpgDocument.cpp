// The document side of a model: the pseudo-element above the document
// element (TXPGRootBase), the model reader that drives the elements from
// the XML events (TXPGReader) and the document that holds both and the
// writer (TXPGDocument).

#include "workbook/core/XpgBase.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/XpgBaseShared.h"

namespace xls {

namespace {

// The prefixes one value of markup compatibility may name that are looked
// at: a hostile value may name any number.
constexpr size_t kMaxListedPrefixes = 64;

}  // namespace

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
