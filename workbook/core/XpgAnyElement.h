#pragma once
// XML that a model keeps without modelling it: extension lists, blocks of
// alternate content and schema wildcards. Each kept element holds its
// qualified name, its attributes in document order, its text and its child
// elements, so that writing it gives back the same elements, attributes and
// texts (namespace prefixes as the reader reports them, which agree with the
// document element's declarations that the model writes back). Text that
// follows a child element is not seen by the reader and is not kept;
// white space between child elements is layout and is dropped.
//
// Trees of any depth are freed and written without recursion.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xls {

class TXpgWriteXML;

// A qualified name without its namespace prefix.
inline std::u16string_view XpgLocalName(std::u16string_view AName) {
  const size_t colon = AName.find(u':');
  return colon == std::u16string_view::npos ? AName : AName.substr(colon + 1);
}

// A qualified name's namespace prefix ("" for none).
inline std::u16string_view XpgPrefix(std::u16string_view AName) {
  const size_t colon = AName.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : AName.substr(0, colon);
}

// A prefixed attribute name that is neither a namespace declaration nor of
// the xml namespace: an attribute of another namespace than its element's
// if its prefix is declared and bound to another namespace
// (TXpgReadXML::ForeignAttribute decides).
inline bool XpgMayBeForeign(std::u16string_view AName) {
  const std::u16string_view prefix = XpgPrefix(AName);
  return !prefix.empty() && prefix != u"xmlns" && prefix != u"xml";
}

// Hands AUse each namespace prefix an attribute uses: its name's, and
// those that markup compatibility (Requires, Ignorable) names in its value,
// at most AMaxListed of these.
template <class F>
void XpgAttributePrefixes(std::u16string_view AName, std::u16string_view AValue, size_t AMaxListed, F&& AUse) {
  const std::u16string_view prefix = XpgPrefix(AName);
  if (!prefix.empty()) AUse(prefix);
  const std::u16string_view local = XpgLocalName(AName);
  if (local != u"Requires" && local != u"Ignorable") return;
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t at = 0, listed = 0;
  while (at < AValue.size() && listed < AMaxListed) {
    while (at < AValue.size() && blank(AValue[at])) ++at;
    const size_t start = at;
    while (at < AValue.size() && !blank(AValue[at])) ++at;
    if (at > start) {
      AUse(AValue.substr(start, at - start));
      ++listed;
    }
  }
}

class TXPGAnyElement {
public:
  TXPGAnyElement() = default;
  TXPGAnyElement(std::u16string AElementName, std::u16string AContent)
      : FElementName(std::move(AElementName)), FContent(std::move(AContent)) {}
  ~TXPGAnyElement();
  TXPGAnyElement(const TXPGAnyElement&) = delete;
  TXPGAnyElement& operator=(const TXPGAnyElement&) = delete;

  const std::u16string& ElementName() const { return FElementName; }
  void SetElementName(std::u16string AValue) { FElementName = std::move(AValue); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string AValue) { FContent = std::move(AValue); }

  int32_t AttributeCount() const { return static_cast<int32_t>(FAttributes.size()); }
  const std::u16string& AttributeName(int32_t AIndex) const;
  const std::u16string& AttributeValue(int32_t AIndex) const;
  void AddAttribute(std::u16string AName, std::u16string AValue);
  void SetAttributeValue(int32_t AIndex, std::u16string AValue);
  // Kept XML is looked into by local name, whatever prefix the file gave.
  std::u16string_view LocalName() const { return XpgLocalName(FElementName); }
  // The value of the first attribute of that local name ("" when none).
  const std::u16string& AttributeByLocalName(std::u16string_view ALocal) const;
  // The first child of that local name, nullptr when none.
  const TXPGAnyElement* ChildByLocalName(std::u16string_view ALocal) const;

  int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
  TXPGAnyElement* Items(int32_t AIndex) const;
  TXPGAnyElement* operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new last child.
  TXPGAnyElement* Add(std::u16string AElementName, std::u16string AContent = {});

  // The element with its attributes, text and children.
  void Write(TXpgWriteXML& AWriter) const;
  // This element becomes a copy of ASource with its whole subtree (in place
  // of what it held).
  void Assign(const TXPGAnyElement& ASource);

private:
  std::u16string FElementName;
  std::u16string FContent;
  std::vector<std::pair<std::u16string, std::u16string>> FAttributes;
  std::vector<std::unique_ptr<TXPGAnyElement>> FChilds;
};

// The attributes of other namespaces than its own (extension attributes,
// markup compatibility) that a modelled element carries: kept in the order
// read, one value per name, and written after the modelled attributes with
// the namespace declarations they need that the document element does not
// make. An element holds them only when it has some.
class TXPGForeignAttributes {
public:
  // More on one element are not kept (and reported by the reader): a file
  // holds a few, and each added name is compared with those kept.
  static constexpr int32_t kMaxCount = 512;

  int32_t Count() const { return static_cast<int32_t>(FAttributes.size()); }
  const std::u16string& Name(int32_t AIndex) const;
  const std::u16string& Value(int32_t AIndex) const;
  // The value of an attribute of that name, which is added when absent;
  // false, with nothing kept, when kMaxCount are kept already.
  bool Set(std::u16string_view AName, std::u16string_view AValue);
  // Keeps the attributes [0, ACount) and drops the rest.
  void Truncate(int32_t ACount);
  void Clear();
  // The declarations the element writes, then the attributes, queued for
  // its tag.
  void Write(TXpgWriteXML& AWriter) const;
  // Becomes a copy of ASource. AOtherDocument: the copy goes to another
  // document, whose document element need not declare what the source's
  // does, so the copy writes every declaration itself.
  void Assign(const TXPGForeignAttributes& ASource, bool AOtherDocument);

private:
  struct TDeclaration {
    std::u16string Prefix;
    std::u16string Uri;
    bool Written;  // the element writes it (else the document element does)
  };
  friend class TXPGReader;
  // The namespace of a prefix the attributes use; AWritten: the element
  // writes the declaration. Once per prefix.
  void Declare(std::u16string_view APrefix, std::u16string_view AUri, bool AWritten);

  std::vector<std::pair<std::u16string, std::u16string>> FAttributes;
  std::vector<TDeclaration> FDeclarations;
};

// An owning list of kept elements, written in order.
class TXPGAnyElements {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXPGAnyElement* Items(int32_t AIndex) const;
  TXPGAnyElement* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXPGAnyElement* Add(std::u16string AElementName, std::u16string AContent = {});
  void Clear() { FItems.clear(); }
  void Write(TXpgWriteXML& AWriter) const;
  // Appends a copy of every element of ASource.
  void Assign(const TXPGAnyElements& ASource);

private:
  std::vector<std::unique_ptr<TXPGAnyElement>> FItems;
};

}  // namespace xls
