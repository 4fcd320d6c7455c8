#include "platform/Unicode.h"

namespace xls {

void AppendCodePoint(std::u16string& ATarget, uint32_t ACodePoint) {
  if (ACodePoint < 0x10000) {
    if (ACodePoint >= 0xD800 && ACodePoint <= 0xDFFF)
      ATarget.push_back(kReplacementChar);
    else
      ATarget.push_back(static_cast<char16_t>(ACodePoint));
  } else if (ACodePoint <= 0x10FFFF) {
    ACodePoint -= 0x10000;
    ATarget.push_back(static_cast<char16_t>(0xD800 + (ACodePoint >> 10)));
    ATarget.push_back(static_cast<char16_t>(0xDC00 + (ACodePoint & 0x3FF)));
  } else {
    ATarget.push_back(kReplacementChar);
  }
}

namespace {

// Decodes one sequence at AText[APos]. Returns the code point, or -1 for an
// ill-formed subpart; APos is advanced past what was consumed (at least one
// byte). The accepted ranges are those of the Unicode standard's table of
// well-formed byte sequences, which also fixes the maximal subparts.
int32_t DecodeUtf8(std::string_view AText, size_t& APos) {
  const auto b0 = static_cast<uint8_t>(AText[APos++]);
  if (b0 < 0x80) return b0;
  int need;
  uint32_t cp;
  uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1; cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2; cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3; cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 0; i < need; ++i) {
    if (APos >= AText.size()) return -1;
    const auto b = static_cast<uint8_t>(AText[APos]);
    const uint8_t l = i == 0 ? lo : 0x80, h = i == 0 ? hi : 0xBF;
    if (b < l || b > h) return -1;  // this byte starts the next sequence
    cp = (cp << 6) | (b & 0x3F);
    ++APos;
  }
  return static_cast<int32_t>(cp);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view AText) {
  std::u16string result;
  result.reserve(AText.size());
  size_t pos = 0;
  while (pos < AText.size()) {
    const auto b = static_cast<uint8_t>(AText[pos]);
    if (b < 0x80) {  // fast path for ASCII runs
      result.push_back(b);
      ++pos;
      continue;
    }
    const int32_t cp = DecodeUtf8(AText, pos);
    if (cp < 0)
      result.push_back(kReplacementChar);
    else
      AppendCodePoint(result, static_cast<uint32_t>(cp));
  }
  return result;
}

bool IsValidUtf8(std::string_view AText) {
  size_t pos = 0;
  while (pos < AText.size())
    if (DecodeUtf8(AText, pos) < 0) return false;
  return true;
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    uint32_t cp = AText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      result.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      result.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return result;
}

}  // namespace xls
