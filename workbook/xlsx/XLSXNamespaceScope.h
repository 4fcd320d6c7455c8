#pragma once
// The namespaces in scope while a tree of kept XML (an extension list, a
// block of alternate content) is walked: which prefix means what at each
// element, and which attributes name relationships of the part.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook/core/XpgAnyElement.h"

namespace xls {

inline constexpr std::u16string_view kXLSXRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Namespace declarations (prefix, URI), looked up from the end: the
// innermost last.
using TXLSXNamespaces = std::vector<std::pair<std::u16string, std::u16string>>;

// Walks AElement and everything below it in document order, without
// recursion. AVisit(element, depth) sees in AScope the namespace
// declarations (prefix, URI) of the element itself and of those above it,
// the innermost last, after what AScope held on entry; depth is 0 for
// AElement. A visit answering false ends the walk, and so does the answer.
template <class TElement, class TVisit>
bool WalkInScope(TElement& AElement, TXLSXNamespaces& AScope, const TVisit& AVisit) {
  struct TFrame {
    TElement* Element;
    int32_t Next;
    size_t Declared;  // size of the scope before this element's own
  };
  std::vector<TFrame> stack;
  auto enter = [&](TElement& AItem) {
    stack.push_back({&AItem, 0, AScope.size()});
    for (int32_t i = 0; i < AItem.AttributeCount(); ++i)
      if (AItem.AttributeName(i).starts_with(u"xmlns:"))
        AScope.emplace_back(AItem.AttributeName(i).substr(6), AItem.AttributeValue(i));
    return AVisit(AItem, stack.size() - 1);
  };
  const size_t outer = AScope.size();
  bool going = enter(AElement);
  while (going && !stack.empty()) {
    TFrame& top = stack.back();
    if (top.Next >= top.Element->Count()) {
      AScope.resize(top.Declared);
      stack.pop_back();
      continue;
    }
    going = enter(*top.Element->Items(top.Next++));
  }
  AScope.resize(outer);
  return going;
}

// Whether the attribute AName of an element in AScope is of the
// relationships namespace; an undeclared "r" is taken for it (the writer
// declares it on the document element).
inline bool IsRelationshipAttribute(std::u16string_view AName, const TXLSXNamespaces& AScope) {
  const std::u16string_view prefix = XpgPrefix(AName);
  if (prefix.empty() || prefix == u"xmlns" || prefix == u"xml") return false;
  for (auto it = AScope.rbegin(); it != AScope.rend(); ++it)
    if (it->first == prefix) return it->second == kXLSXRelationshipsNamespace;
  return prefix == u"r";
}

}  // namespace xls
