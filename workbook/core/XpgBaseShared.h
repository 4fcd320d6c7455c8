#pragma once
// What the files of the element runtime (XpgBase*.cpp, XpgLists.cpp,
// XpgDocument.cpp) share and no one else needs. The helpers keep the
// internal linkage they had as the helpers of one file.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "workbook/core/XpgBase.h"

namespace xls {

namespace {

inline bool IsSpaceChar(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

inline bool IsBlank(std::u16string_view AText) {
  for (const char16_t c : AText)
    if (!IsSpaceChar(c)) return false;
  return true;
}

inline bool SameScalar(TXpgValueKind AKind, int64_t A, int64_t B) {
  if (AKind == xvkDouble || AKind == xvkDateTime) {
    const double a = XpgBitsFloat(A), b = XpgBitsFloat(B);
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;
  }
  return A == B;
}

// A name and the text it had, as the reports give them.
inline std::u16string NameAndText(std::u16string_view AName, std::u16string_view AText) {
  // A report quotes at most this much of a text (a bad value may be huge).
  constexpr size_t kQuoted = 64;
  std::u16string args(AName);
  args += u" \"";
  args += AText.substr(0, kQuoted);
  if (AText.size() > kQuoted) args += u"...";
  args += u"\"";
  return args;
}

// The prefix of the document's namespace for the elements of AOwner; an
// element without a document, or a document that names none, takes the
// model's own prefix.
inline std::string_view DocumentPrefixOf(const TXPGDocBase* AOwner, const TXpgModelDesc& AModel) {
  if (AOwner && !AOwner->DocumentPrefix().empty()) return AOwner->DocumentPrefix();
  return AModel.Prefix;
}

// The written name of a field of the document's namespace.
inline std::u16string DocumentName(std::string_view APrefix, std::u16string_view ALocal) {
  std::u16string name;
  if (!APrefix.empty()) {
    name.assign(APrefix.begin(), APrefix.end());  // prefixes are ASCII
    name += u':';
  }
  name += ALocal;
  return name;
}

// A list-typed attribute: its items are separated by runs of white space.
inline void SetListAttribute(TBaseXpgList& AList, std::u16string_view AText) {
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

}  // namespace

}  // namespace xls
