#include "workbook/biff/XLSWideStringList.h"

#include <algorithm>
#include "platform/Exception.h"
#include "platform/NumberText.h"

namespace xls {

namespace {

std::u16string_view TrimListBlanks(std::u16string_view AText) {
  while (!AText.empty() && AText.front() <= u' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() <= u' ') AText.remove_suffix(1);
  return AText;
}

[[noreturn]] void RaiseIndex() { throw EListError("Index out of range"); }

}  // namespace

// ---- TXLSWideStringList --------------------------------------------------------------

void TXLSWideStringList::Changed() {
  if (!FIsUpdating && FChangeEvent) FChangeEvent();
}

int32_t TXLSWideStringList::AddObject(std::u16string AText, intptr_t AObject) {
  FStrings.push_back({std::move(AText), AObject});
  Changed();
  return Count() - 1;
}

void TXLSWideStringList::Insert(int32_t AIndex, std::u16string AText) {
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings.insert(FStrings.begin() + AIndex, TEntry{std::move(AText), 0});
  Changed();
}

void TXLSWideStringList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  FStrings.erase(FStrings.begin() + AIndex);
  Changed();
}

void TXLSWideStringList::Clear() {
  FStrings.clear();
  Changed();
}

int32_t TXLSWideStringList::IndexOf(std::u16string_view AText) const {
  for (size_t i = 0; i < FStrings.size(); ++i)
    if (FStrings[i].Text == AText) return static_cast<int32_t>(i);
  return -1;
}

std::u16string TXLSWideStringList::GetStrings(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FStrings[static_cast<size_t>(AIndex)].Text : std::u16string();
}

void TXLSWideStringList::SetStrings(int32_t AIndex, std::u16string AText) {
  if (AIndex == Count()) {
    Add(std::move(AText));
    return;
  }
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings[static_cast<size_t>(AIndex)].Text = std::move(AText);
  Changed();
}

intptr_t TXLSWideStringList::GetObjects(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FStrings[static_cast<size_t>(AIndex)].Object : 0;
}

void TXLSWideStringList::SetObjects(int32_t AIndex, intptr_t AObject) {
  if (AIndex == Count()) {
    AddObject(std::u16string(), AObject);
    return;
  }
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings[static_cast<size_t>(AIndex)].Object = AObject;
  Changed();
}

void TXLSWideStringList::EndUpdate() {
  FIsUpdating = false;
  if (FChangeEvent) FChangeEvent();
}

std::u16string TXLSWideStringList::Text() const {
  std::u16string s;
  for (const auto& e : FStrings) {
    s += e.Text;
    s += u"\r\n";
  }
  return s;
}

void TXLSWideStringList::SetText(std::u16string_view AText) {
  const bool updating = FIsUpdating;
  FIsUpdating = true;
  FStrings.clear();
  auto isBreak = [](char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u2028' || c == u'\u2029';
  };
  size_t start = 0, i = 0;
  while (i < AText.size()) {
    if (!isBreak(AText[i])) {
      ++i;
      continue;
    }
    Add(std::u16string(AText.substr(start, i - start)));
    ++i;
    if (i < AText.size() && (AText[i] == u'\r' || AText[i] == u'\n')) ++i;
    start = i;
  }
  if (start < AText.size()) Add(std::u16string(AText.substr(start)));
  FIsUpdating = updating;
  Changed();
}

std::u16string TXLSWideStringList::Str() const {
  std::u16string s;
  for (const auto& e : FStrings) s += e.Text;
  return s;
}

void TXLSWideStringList::Sort() {
  // Numbers by value, anything else as text. The mixed order is not
  // transitive, so the sort below keeps every index inside the list
  // whatever the comparison answers.
  auto compare = [](const std::u16string& A, const std::u16string& B) {
    double a, b;
    if (TryTextToFloat(std::u16string_view(A), a) && TryTextToFloat(std::u16string_view(B), b))
      return a < b ? -1 : (a > b ? 1 : 0);
    return A.compare(B) < 0 ? -1 : (A == B ? 0 : 1);
  };
  std::function<void(int64_t, int64_t)> sort = [&](int64_t ALo, int64_t AHi) {
    while (ALo < AHi) {
      const std::u16string pivot = FStrings[static_cast<size_t>(ALo + (AHi - ALo) / 2)].Text;
      int64_t i = ALo, j = AHi;
      while (i <= j) {
        while (i < AHi && compare(FStrings[static_cast<size_t>(i)].Text, pivot) < 0) ++i;
        while (j > ALo && compare(pivot, FStrings[static_cast<size_t>(j)].Text) < 0) --j;
        if (i <= j) {
          std::swap(FStrings[static_cast<size_t>(i)], FStrings[static_cast<size_t>(j)]);
          ++i;
          --j;
        }
      }
      // Recurse into the smaller part, loop over the larger one.
      if (j - ALo < AHi - i) {
        if (ALo < j) sort(ALo, j);
        ALo = i;
      } else {
        if (i < AHi) sort(i, AHi);
        AHi = j;
      }
    }
  };
  if (Count() > 1) sort(0, Count() - 1);
  Changed();
}

// ---- TXLSValueWideStringList --------------------------------------------------------------

void TXLSValueWideStringList::AddSkipFirstWord(std::u16string_view AText) {
  const size_t blank = AText.find(u' ');
  if (blank == std::u16string_view::npos || blank == 0)
    Add(std::u16string(AText));
  else
    Add(std::u16string(TrimListBlanks(AText.substr(blank + 1))));
}

std::u16string TXLSValueWideStringList::GetValue(int32_t AIndex) const {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  return sep == std::u16string::npos ? s : std::u16string(TrimListBlanks(std::u16string_view(s).substr(sep + 1)));
}

std::u16string TXLSValueWideStringList::GetValueName(int32_t AIndex) const {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  return sep == std::u16string::npos ? s : std::u16string(TrimListBlanks(std::u16string_view(s).substr(0, sep)));
}

void TXLSValueWideStringList::SetValue(int32_t AIndex, std::u16string_view AValue) {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  std::u16string t = sep == std::u16string::npos ? s + FSepChar : s.substr(0, sep + 1);
  t += AValue;
  SetStrings(AIndex, std::move(t));
}

void TXLSValueWideStringList::SetValueName(int32_t AIndex, std::u16string_view AName) {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  std::u16string t(AName);
  if (sep != std::u16string::npos) t += s.substr(sep);
  SetStrings(AIndex, std::move(t));
}

std::u16string TXLSValueWideStringList::PrefixText(std::u16string_view APrefix) const {
  std::u16string s;
  for (int32_t i = 0; i < Count(); ++i) {
    s += APrefix;
    s += u' ';
    s += GetStrings(i);
    s += u"\r\n";
  }
  return s;
}

}  // namespace xls
