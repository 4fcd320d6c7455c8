#pragma once
// A small in-memory XML tree for the parts that are kept or edited as a
// whole (VML drawings of comments, the theme, core properties, connections,
// encryption information). The document is a reader whose events build the
// nodes; it writes its tree back through the XML writer.
//
// Only the text right after a start tag becomes a node's content (text
// after a child element is dropped); a node with children is written
// without its content. Trees of any depth are freed, copied and written
// without recursion.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Stream.h"
#include "workbook/core/XpgReadXML.h"

namespace xls {

class TXpgWriteXML;

class TXpgDOMAttribute {
public:
  TXpgDOMAttribute() = default;
  TXpgDOMAttribute(std::u16string AName, std::u16string AValue) : FName(std::move(AName)), FValue(std::move(AValue)) {}

  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  const std::u16string& Value() const { return FValue; }
  void SetValue(std::u16string AValue) { FValue = std::move(AValue); }
  // The value as an integer, 0 when it is not one.
  int32_t AsInteger() const;
  // The value's characters cut to their low bytes, base64-decoded.
  std::string AsBase64() const;

private:
  std::u16string FName;
  std::u16string FValue;
};

// The attributes of a node in document order; names may repeat.
class TXpgDOMAttributes {
public:
  TXpgDOMAttributes() = default;
  TXpgDOMAttributes(const TXpgDOMAttributes&) = delete;
  TXpgDOMAttributes& operator=(const TXpgDOMAttributes&) = delete;

  // Integers as decimal, booleans as "1"/"0", floats as XmlFloatToStr.
  TXpgDOMAttribute* Add(std::u16string_view AName, std::u16string_view AValue);
  TXpgDOMAttribute* Add(std::u16string_view AName, const char16_t* AValue) {
    return Add(AName, std::u16string_view(AValue));
  }
  TXpgDOMAttribute* Add(std::u16string_view AName, int32_t AValue);
  TXpgDOMAttribute* Add(std::u16string_view AName, bool AValue);
  TXpgDOMAttribute* Add(std::u16string_view AName, double AValue);
  // Changes the first attribute of that name, or adds one.
  TXpgDOMAttribute* Update(std::u16string_view AName, std::u16string_view AValue);
  TXpgDOMAttribute* Update(std::u16string_view AName, const char16_t* AValue) {
    return Update(AName, std::u16string_view(AValue));
  }
  TXpgDOMAttribute* Update(std::u16string_view AName, int32_t AValue);
  TXpgDOMAttribute* Update(std::u16string_view AName, bool AValue);
  TXpgDOMAttribute* Update(std::u16string_view AName, double AValue);

  // The first attribute of that name, nullptr when absent.
  TXpgDOMAttribute* Find(std::u16string_view AName) const;
  std::u16string FindValue(std::u16string_view AName) const;
  std::u16string FindValueDef(std::u16string_view AName, std::u16string_view ADefault) const;
  int32_t FindValueInt(std::u16string_view AName) const { return FindValueIntDef(AName, 0); }
  int32_t FindValueIntDef(std::u16string_view AName, int32_t ADefault) const;
  double FindValueFloatDef(std::u16string_view AName, double ADefault) const;
  // The value read as hexadecimal digits ("#" + value through
  // XmlHexStrToIntDef).
  int32_t FindValueHexDef(std::u16string_view AName, int32_t ADefault) const;
  // "true" (any case) or "1"; false when absent.
  bool FindValueBool(std::u16string_view AName) const;
  // The value split at blanks: AMatchPrefix + one of the pieces is AValue.
  bool EqualValue(std::u16string_view AName, std::u16string_view AMatchPrefix, std::u16string_view AValue) const;
  // name="value" and a blank for each attribute (values as they are).
  std::u16string AsText() const;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXpgDOMAttribute* Items(int32_t AIndex) const;
  TXpgDOMAttribute* operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }
  // Replaces the attributes by copies of ASource's.
  void Assign(const TXpgDOMAttributes& ASource);
  std::unique_ptr<TXpgDOMAttributes> Clone() const;

private:
  std::vector<std::unique_ptr<TXpgDOMAttribute>> FItems;
};

class TXpgDOMNode;
// Nodes found by FindAll; the list does not own them.
using TXpgDOMNodeList = std::vector<TXpgDOMNode*>;

class TXpgDOMNode {
public:
  explicit TXpgDOMNode(TXpgDOMNode* AParent) : FParent(AParent) {}
  TXpgDOMNode(const TXpgDOMNode&) = delete;
  TXpgDOMNode& operator=(const TXpgDOMNode&) = delete;
  virtual ~TXpgDOMNode();

  // The factory of new child nodes (a subclass may make its own class).
  virtual std::unique_ptr<TXpgDOMNode> CreateNode(TXpgDOMNode* AParent);

  TXpgDOMNode* Parent() const { return FParent; }
  const std::u16string& QName() const { return FQName; }
  void SetQName(std::u16string AValue) { FQName = std::move(AValue); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string AValue) { FContent = std::move(AValue); }
  TXpgDOMAttributes& Attributes() { return FAttributes; }
  const TXpgDOMAttributes& Attributes() const { return FAttributes; }

  // A new last child; with content as text, a boolean ("true"/"false") or a
  // float (XmlFloatToStr).
  TXpgDOMNode* AddChild(std::u16string_view AQName);
  TXpgDOMNode* AddChild(std::u16string_view AQName, std::u16string_view AContent);
  TXpgDOMNode* AddChild(std::u16string_view AQName, const char16_t* AContent) {
    return AddChild(AQName, std::u16string_view(AContent));
  }
  TXpgDOMNode* AddChild(std::u16string_view AQName, bool AContent);
  TXpgDOMNode* AddChild(std::u16string_view AQName, double AContent);
  // Appends an attribute; integers as decimal, booleans as "1"/"0".
  TXpgDOMAttribute* AddAttribute(std::u16string_view AQName, std::u16string_view AValue) {
    return FAttributes.Add(AQName, AValue);
  }
  TXpgDOMAttribute* AddAttribute(std::u16string_view AQName, const char16_t* AValue) {
    return FAttributes.Add(AQName, AValue);
  }
  TXpgDOMAttribute* AddAttribute(std::u16string_view AQName, int32_t AValue) { return FAttributes.Add(AQName, AValue); }
  TXpgDOMAttribute* AddAttribute(std::u16string_view AQName, bool AValue) { return FAttributes.Add(AQName, AValue); }
  // Appends ANode as last child and becomes its parent.
  TXpgDOMNode* Insert(std::unique_ptr<TXpgDOMNode> ANode);

  int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
  TXpgDOMNode* Items(int32_t AIndex) const;
  TXpgDOMNode* GetItems(int32_t AIndex) const { return Items(AIndex); }
  TXpgDOMNode* operator[](int32_t AIndex) const { return Items(AIndex); }
  // The position among the parent's children, -1 without parent.
  int32_t Index() const;
  TXpgDOMNode* NextSibling() const;
  TXpgDOMNode* PrevSibling() const;

  // Follows a '/'-separated path of qualified names, taking at each level
  // the first child of that name. Absent: nullptr, or with ARequired
  // "XML error: Can not find expected node \"%s\"" with the rest of the path.
  TXpgDOMNode* Find(std::u16string_view APathName, bool ARequired = false) const;
  // The first child named by the first name of ANames that has one; answers
  // that name's index (-1 and nullptr when none, or "Can not find expected
  // node" with ARequired).
  int32_t Find(std::initializer_list<std::u16string_view> ANames, TXpgDOMNode*& ANode, bool ARequired = false) const;
  // Every node the path reaches, all matching children at each level, in
  // document order.
  TXpgDOMNodeList FindAll(std::u16string_view APathName) const;
  // The first child whose attribute AAttribute (empty when absent) is AValue.
  TXpgDOMNode* FindChildWithAttrValue(std::u16string_view AAttribute, std::u16string_view AValue) const;
  std::u16string GetContent(std::u16string_view APathName) const;
  TXpgDOMNode* CheckChild(std::u16string_view AQName);
  TXpgDOMAttribute* CheckAttribute(std::u16string_view AName, std::u16string_view ADefaultValue);

  void Delete(int32_t AIndex);
  int32_t DeleteChildAll(std::u16string_view AName);
  bool DeleteChildFirst(std::u16string_view AName);
  bool DeleteChildFirst(std::initializer_list<std::u16string_view> ANames);
  // Removes a child without freeing it.
  std::unique_ptr<TXpgDOMNode> Detach(int32_t AIndex);
  // Frees the children (content and attributes stay).
  void Clear();
  // Copies name, content and attributes, then appends deep copies of
  // ANode's children.
  void Assign(const TXpgDOMNode& ANode);
  // A deep copy made through CreateNode, with the same parent reference, not
  // inserted anywhere.
  std::unique_ptr<TXpgDOMNode> Clone() const;

  // Content "true"/"false" in any case, else false.
  bool AsBoolean() const;
  void SetAsBoolean(bool AValue);
  // Content converted ('.' decimals), 0 when it does not convert.
  int32_t AsInteger() const;
  void SetAsInteger(int32_t AValue);
  double AsFloat() const;
  void SetAsFloat(double AValue);
  // Reading raises "Not implemented: TryXmlStrToDateTime".
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime AValue);
  const std::u16string& AsString() const { return FContent; }
  void SetAsString(std::u16string AValue) { FContent = std::move(AValue); }

private:
  friend class TXpgSimpleDOM;
  // Appends deep copies of ASource's children.
  void CopyChildren(const TXpgDOMNode& ASource);
  void CopyOwnData(const TXpgDOMNode& ASource);

  TXpgDOMNode* FParent;
  std::u16string FQName;
  std::u16string FContent;
  TXpgDOMAttributes FAttributes;
  std::vector<std::unique_ptr<TXpgDOMNode>> FChilds;
};

class TXpgSimpleDOM : public TXpgReadXML {
public:
  TXpgSimpleDOM();
  ~TXpgSimpleDOM() override;

  // Clears the abort flag, the stack and the root's children.
  void Clear() override;
  // Clear, then read the stream into the tree (ARestore is not used).
  int64_t LoadFromStream(TStream& AStream, bool ARestore = false) override;
  // The lenient reading; an end tag closes the open element of its name
  // and those opened inside it, so that an element never closed (<br>)
  // does not take in what follows its parent.
  int64_t LoadFromStreamHtml(TStream& AStream) override;
  // The text is read as its UTF-8 bytes.
  int64_t LoadFromString(std::u16string_view AStr);
  // Loads the leading run of bytes 10, 13 and 32..126 (at most AMaxSize) and
  // answers its length: the XML text in front of other data.
  int32_t LoadFromBuffer(const void* ABuf, int32_t AMaxSize);
  bool Empty() const { return Root()->Count() == 0; }
  // The declaration and the root's first child with its subtree.
  void SaveToStream(TStream& AStream) const;
  void SaveToFile(const std::filesystem::path& AFileName) const;
  std::u16string SaveToString() const;

  // The node "__ROOT__"; the document element is its child. Made on first
  // use through CreateRoot, so that a subclass can supply its own node class.
  TXpgDOMNode* Root() const;

protected:
  virtual std::unique_ptr<TXpgDOMNode> CreateRoot();
  void BeginTag() override;
  void EndTag() override;

private:
  std::vector<TXpgDOMNode*> FStack;
  bool FLenient = false;
  mutable std::unique_ptr<TXpgDOMNode> FRoot;
};

}  // namespace xls
