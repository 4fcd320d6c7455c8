#pragma once
// An ordered list of texts, each with an associated integer (the design's
// string list with its object slot, used for codes and small tags).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exception.h"

namespace xls {

class TStringList {
public:
  struct TItem {
    std::u16string Text;
    intptr_t Object = 0;
  };

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Add(std::u16string AText) { return AddObject(std::move(AText), 0); }
  int32_t AddObject(std::u16string AText, intptr_t AObject) {
    FItems.push_back({std::move(AText), AObject});
    return Count() - 1;
  }
  void Clear() { FItems.clear(); }
  void Delete(int32_t AIndex) {
    Check(AIndex);
    FItems.erase(FItems.begin() + AIndex);
  }
  const std::u16string& Strings(int32_t AIndex) const {
    Check(AIndex);
    return FItems[static_cast<size_t>(AIndex)].Text;
  }
  intptr_t Objects(int32_t AIndex) const {
    Check(AIndex);
    return FItems[static_cast<size_t>(AIndex)].Object;
  }
  const std::u16string& operator[](int32_t AIndex) const { return Strings(AIndex); }
  int32_t IndexOf(std::u16string_view AText) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].Text == AText) return static_cast<int32_t>(i);
    return -1;
  }
  // The lines joined with CR LF after each, as the design's Text property.
  std::u16string Text() const {
    std::u16string out;
    for (const auto& item : FItems) {
      out += item.Text;
      out += u"\r\n";
    }
    return out;
  }

private:
  void Check(int32_t AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  }
  std::vector<TItem> FItems;
};

}  // namespace xls
