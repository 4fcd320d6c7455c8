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
