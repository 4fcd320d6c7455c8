/*
 * Holds XML that the model does not interpret, as trees of owned elements and as extra attributes
 * of modelled elements, and writes it back in order. Trees are freed, copied and written from
 * explicit work lists, so their depth costs heap and not call stack. Writing hands over the
 * attributes before the tag that takes them.
 */
#include "workbook/core/XpgAnyElement.h"

#include "platform/Exception.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls {

TXPGAnyElement::~TXPGAnyElement() {
  // Unlink the subtree first, so that freeing never recurses.
  std::vector<std::unique_ptr<TXPGAnyElement>> pending = std::move(FChilds);
  while (!pending.empty()) {
    std::unique_ptr<TXPGAnyElement> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChilds) pending.push_back(std::move(child));
    // The moved-from entries are null pointers that the vector still counts. Without the clear,
    // the destructor of node would take them up and dereference null.
    node->FChilds.clear();
  }
}

const std::u16string& TXPGAnyElement::AttributeName(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= AttributeCount()) RaiseListIndexError(AIndex);
  return FAttributes[static_cast<size_t>(AIndex)].first;
}

const std::u16string& TXPGAnyElement::AttributeValue(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= AttributeCount()) RaiseListIndexError(AIndex);
  return FAttributes[static_cast<size_t>(AIndex)].second;
}

// Names are not compared here: a repeated name is appended as a second entry, unlike in
// TXPGForeignAttributes::Set.
void TXPGAnyElement::AddAttribute(std::u16string AName, std::u16string AValue) {
  FAttributes.emplace_back(std::move(AName), std::move(AValue));
}

void TXPGAnyElement::SetAttributeValue(int32_t AIndex, std::u16string AValue) {
  if (AIndex < 0 || AIndex >= AttributeCount()) RaiseListIndexError(AIndex);
  FAttributes[static_cast<size_t>(AIndex)].second = std::move(AValue);
}

const std::u16string& TXPGAnyElement::AttributeByLocalName(std::u16string_view ALocal) const {
  // Static because the result is a reference, which must outlive the call.
  static const std::u16string kNone;
  for (const auto& [name, value] : FAttributes)
    if (XpgLocalName(name) == ALocal) return value;
  return kNone;
}

const TXPGAnyElement* TXPGAnyElement::ChildByLocalName(std::u16string_view ALocal) const {
  for (const auto& child : FChilds)
    if (child->LocalName() == ALocal) return child.get();
  return nullptr;
}

TXPGAnyElement* TXPGAnyElement::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FChilds[static_cast<size_t>(AIndex)].get();
}

// The parent owns the new child. The pointer stays valid while further children are added, since
// the vector moves only the owning pointers and not the elements.
TXPGAnyElement* TXPGAnyElement::Add(std::u16string AElementName, std::u16string AContent) {
  FChilds.push_back(std::make_unique<TXPGAnyElement>(std::move(AElementName), std::move(AContent)));
  return FChilds.back().get();
}

void TXPGAnyElement::Assign(const TXPGAnyElement& ASource) {
  if (&ASource == this) return;
  // ASource must not lie below this element, as the clear would free it before it is read.
  FChilds.clear();
  // Copied level by level from a work list, so that depth never recurses.
  std::vector<std::pair<TXPGAnyElement*, const TXPGAnyElement*>> pending{{this, &ASource}};
  while (!pending.empty()) {
    // The pair is copied out, because pop_back destroys the entry and the additions below may move
    // the list's storage.
    auto [to, from] = pending.back();
    pending.pop_back();
    to->FElementName = from->FElementName;
    to->FContent = from->FContent;
    to->FAttributes = from->FAttributes;
    // The work list is taken from its end, yet child order holds: every child is appended to its
    // parent here, before any of them is filled.
    for (const auto& child : from->FChilds) {
      to->FChilds.push_back(std::make_unique<TXPGAnyElement>());
      pending.emplace_back(to->FChilds.back().get(), child.get());
    }
  }
}

void TXPGAnyElement::Write(TXpgWriteXML& AWriter) const {
  struct TStep {
    const TXPGAnyElement* Node;
    size_t Next;  // the next child to write
  };
  std::vector<TStep> stack;
  const auto open = [&](const TXPGAnyElement* ANode) {
    for (const auto& a : ANode->FAttributes) AWriter.AddAttribute(a.first, a.second);
    // An element without children is written whole and never enters the stack, so EndTag is called
    // only for elements opened with BeginTag.
    if (ANode->FChilds.empty()) {
      AWriter.SetText(ANode->FContent);
      AWriter.SimpleTag(ANode->FElementName);
      return;
    }
    // The reader keeps only the text in front of the first child: it goes
    // back there.
    AWriter.BeginTag(ANode->FElementName, ANode->FContent);
    stack.push_back({ANode, 0});
  };
  open(this);
  while (!stack.empty()) {
    TStep& top = stack.back();
    if (top.Next < top.Node->FChilds.size()) {
      // Next is advanced before open runs, because open may push onto the stack and leave top
      // dangling; nothing may use top after this call. With children b and c, Next goes 0, 1, 2,
      // and then the tag is ended.
      open(top.Node->FChilds[top.Next++].get());
      continue;
    }
    AWriter.EndTag();
    stack.pop_back();
  }
}

TXPGAnyElement* TXPGAnyElements::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXPGAnyElement* TXPGAnyElements::Add(std::u16string AElementName, std::u16string AContent) {
  FItems.push_back(std::make_unique<TXPGAnyElement>(std::move(AElementName), std::move(AContent)));
  return FItems.back().get();
}

void TXPGAnyElements::Assign(const TXPGAnyElements& ASource) {
  // Appending to the list being iterated would invalidate the loop's iterators.
  if (&ASource == this) return;
  for (const auto& item : ASource.FItems) {
    FItems.push_back(std::make_unique<TXPGAnyElement>());
    FItems.back()->Assign(*item);
  }
}

void TXPGAnyElements::Write(TXpgWriteXML& AWriter) const {
  for (const auto& item : FItems) item->Write(AWriter);
}

// ---------------------------------------------------------------------------
// TXPGForeignAttributes

const std::u16string& TXPGForeignAttributes::Name(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FAttributes[static_cast<size_t>(AIndex)].first;
}

const std::u16string& TXPGForeignAttributes::Value(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FAttributes[static_cast<size_t>(AIndex)].second;
}

bool TXPGForeignAttributes::Set(std::u16string_view AName, std::u16string_view AValue) {
  // A name twice on one element is no XML: the later value stands.
  for (auto& [name, value] : FAttributes)
    if (name == AName) {
      value = AValue;
      return true;
    }
  // Checked after the search, so with 512 names kept an existing one can still take a new value;
  // only a new name is refused.
  if (Count() >= kMaxCount) return false;
  FAttributes.emplace_back(AName, AValue);
  return true;
}

// A negative count, or one not below Count(), changes nothing. The declarations stay, even those
// that only dropped attributes used.
void TXPGForeignAttributes::Truncate(int32_t ACount) {
  if (ACount >= 0 && ACount < Count()) FAttributes.resize(static_cast<size_t>(ACount));
}

void TXPGForeignAttributes::Clear() {
  FAttributes.clear();
  FDeclarations.clear();
}

// The first declaration of a prefix stands, the reverse of Set: a later call with another AUri or
// AWritten is ignored.
void TXPGForeignAttributes::Declare(std::u16string_view APrefix, std::u16string_view AUri, bool AWritten) {
  for (const TDeclaration& d : FDeclarations)
    if (d.Prefix == APrefix) return;
  FDeclarations.push_back({std::u16string(APrefix), std::u16string(AUri), AWritten});
}

void TXPGForeignAttributes::Write(TXpgWriteXML& AWriter) const {
  for (const TDeclaration& d : FDeclarations)
    if (d.Written) AWriter.AddAttribute(d.Prefix.empty() ? u"xmlns" : u"xmlns:" + d.Prefix, d.Uri);
  for (const auto& [name, value] : FAttributes) AWriter.AddAttribute(name, value);
}

void TXPGForeignAttributes::Assign(const TXPGForeignAttributes& ASource, bool AOtherDocument) {
  if (&ASource == this) return;
  FAttributes = ASource.FAttributes;
  FDeclarations = ASource.FDeclarations;
  if (AOtherDocument)
    for (TDeclaration& d : FDeclarations) d.Written = true;
}

}  // namespace xls
