#pragma once
// Wide-string lists: a list of strings with objects, and the list of
// name=value strings.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// A list of strings, each with an object pointer that it does not own.
// Every change fires OnChange unless an update is open. Reading an entry
// that does not exist gives empty text (or 0); any other index outside the
// allowed range raises EListError "Index out of range".
class TXLSWideStringList {
public:
  virtual ~TXLSWideStringList() = default;

  int32_t Add(std::u16string AText) { return AddObject(std::move(AText), 0); }
  int32_t AddObject(std::u16string AText, intptr_t AObject);
  // AIndex 0..Count.
  void Insert(int32_t AIndex, std::u16string AText);
  void Delete(int32_t AIndex);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FStrings.size()); }
  // Exact, case-sensitive; -1 when absent.
  int32_t IndexOf(std::u16string_view AText) const;

  std::u16string GetStrings(int32_t AIndex) const;
  // AIndex Count appends.
  void SetStrings(int32_t AIndex, std::u16string AText);
  intptr_t GetObjects(int32_t AIndex) const;
  void SetObjects(int32_t AIndex, intptr_t AObject);
  std::u16string operator[](int32_t AIndex) const { return GetStrings(AIndex); }

  void BeginUpdate() { FIsUpdating = true; }
  // Ends the update and always fires OnChange.
  void EndUpdate();

  // Every string followed by CR LF.
  std::u16string Text() const;
  // Clears the list and adds one string per line; a line ends at CR, LF, VT,
  // FF, U+2028 or U+2029, and a CR or LF right after that is part of the end.
  void SetText(std::u16string_view AText);
  // All strings joined without separators.
  std::u16string Str() const;
  // Sorts by a comparison that orders two numbers by value and anything
  // else as case-sensitive text; each object moves with its string.
  void Sort();

  const std::function<void()>& OnChange() const { return FChangeEvent; }
  void SetOnChange(std::function<void()> AValue) { FChangeEvent = std::move(AValue); }

protected:
  void Changed();

private:
  struct TEntry {
    std::u16string Text;
    intptr_t Object = 0;
  };
  std::vector<TEntry> FStrings;
  std::function<void()> FChangeEvent;
  bool FIsUpdating = false;
};

// Strings of the form name=value (the separator is '=').
class TXLSValueWideStringList : public TXLSWideStringList {
public:
  char16_t SeparatorChar() const { return FSepChar; }

  // Adds the trimmed text after the first blank, or the whole text when the
  // blank is missing or first.
  void AddSkipFirstWord(std::u16string_view AText);
  // The trimmed text after the separator, or the whole string without one.
  std::u16string GetValue(int32_t AIndex) const;
  // The trimmed text before the separator, or the whole string without one.
  std::u16string GetValueName(int32_t AIndex) const;
  // Keeps the name and separator and replaces the rest; a string without a
  // separator gets the separator and the value appended.
  void SetValue(int32_t AIndex, std::u16string_view AValue);
  // Replaces the part before the separator, or the whole string.
  void SetValueName(int32_t AIndex, std::u16string_view AName);
  // Every string preceded by APrefix and a blank and followed by CR LF.
  std::u16string PrefixText(std::u16string_view APrefix) const;

private:
  char16_t FSepChar = u'=';
};

}  // namespace xls
