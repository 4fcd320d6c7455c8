/*
 * Converts text to 64-bit integers and back for the signed and unsigned value lists.
 * XmlTryStrToInt64 and XmlTryStrToUInt64 do the parsing: the text is trimmed, narrowed to bytes
 * and handed to std::from_chars, which must use it up to the end. The list methods differ in how
 * they answer a refused text: Add and SetAsString raise, TryAdd returns false, and
 * SetDelimitedText reports the piece and goes on with the next.
 */
#include "workbook/core/XpgInt64Lists.h"

#include <charconv>

#include "platform/Exception.h"
#include "platform/NumberText.h"

namespace xls {

namespace {

bool IsIntSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The trimmed text as ASCII bytes; false when it holds anything else.
bool AsciiDigits(std::u16string_view S, std::string& AOut) {
  size_t b = 0, e = S.size();
  while (b < e && IsIntSpace(S[b])) ++b;
  while (e > b && IsIntSpace(S[e - 1])) --e;
  // The largest uint64_t has 20 digits, so 40 leaves room for leading zeros. Refusing empty text
  // here lets both callers read the first byte without a check.
  if (b == e || e - b > 40) return false;
  AOut.clear();
  for (size_t i = b; i < e; ++i) {
    if (S[i] >= 0x80) return false;
    AOut.push_back(static_cast<char>(S[i]));
  }
  return true;
}

[[noreturn]] void RaiseNotInteger(std::u16string_view AText) {
  throw EConvertError(u"'" + std::u16string(AText) + u"' is not a valid integer value");
}

std::u16string UInt64ToText(uint64_t AValue) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
  return std::u16string(buf, r.ptr);
}

}  // namespace

bool XmlTryStrToInt64(std::u16string_view S, int64_t& AValue) {
  std::string t;
  if (!AsciiDigits(S, t)) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') {
    ++b;
    // std::from_chars takes a '-' but no '+', so the plus is stepped over by hand. Without the
    // digit test "+-5" would be read as -5.
    if (b == e || *b < '0' || *b > '9') return false;
  }
  int64_t v;
  const auto r = std::from_chars(b, e, v);
  // "12a" stops before the end and an overflow sets r.ec; in both cases AValue keeps its old
  // value.
  if (r.ec != std::errc() || r.ptr != e) return false;
  AValue = v;
  return true;
}

bool XmlTryStrToUInt64(std::u16string_view S, uint64_t& AValue) {
  std::string t;
  if (!AsciiDigits(S, t)) return false;
  const char* b = t.data();
  const char* e = b + t.size();
  if (*b == '+') ++b;
  // Refuses a lone "+" as well as "-5", since no sign may follow here.
  if (b == e || *b < '0' || *b > '9') return false;
  uint64_t v;
  const auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return false;
  AValue = v;
  return true;
}

int32_t TInt64XpgList::Add(std::u16string_view AText) {
  int64_t v;
  if (!XmlTryStrToInt64(AText, v)) RaiseNotInteger(AText);
  return Add(v);
}

bool TInt64XpgList::TryAdd(std::u16string_view AText) {
  int64_t v;
  if (!XmlTryStrToInt64(AText, v)) return false;
  Add(v);
  return true;
}

std::u16string TInt64XpgList::GetAsString(int32_t AIndex) const {
  return IntToText(GetItems(AIndex));
}

void TInt64XpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  int64_t v;
  if (!XmlTryStrToInt64(AValue, v)) RaiseNotInteger(AValue);
  SetItems(AIndex, v);
}

void TInt64XpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  for (const auto piece : SplitDelimited(AValue))
    if (!TryAdd(piece)) ReportError();
}

int32_t TUInt64XpgList::Add(std::u16string_view AText) {
  uint64_t v;
  if (!XmlTryStrToUInt64(AText, v)) RaiseNotInteger(AText);
  return Add(v);
}

bool TUInt64XpgList::TryAdd(std::u16string_view AText) {
  uint64_t v;
  if (!XmlTryStrToUInt64(AText, v)) return false;
  Add(v);
  return true;
}

std::u16string TUInt64XpgList::GetAsString(int32_t AIndex) const {
  return UInt64ToText(GetItems(AIndex));
}

void TUInt64XpgList::SetAsString(int32_t AIndex, const std::u16string& AValue) {
  uint64_t v;
  if (!XmlTryStrToUInt64(AValue, v)) RaiseNotInteger(AValue);
  SetItems(AIndex, v);
}

void TUInt64XpgList::SetDelimitedText(const std::u16string& AValue) {
  Clear();
  for (const auto piece : SplitDelimited(AValue))
    if (!TryAdd(piece)) ReportError();
}

}  // namespace xls
