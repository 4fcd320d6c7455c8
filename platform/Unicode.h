#pragma once
// UTF-8 <-> UTF-16 conversion at the edges of the engine.
//
// Defined behaviour on bad input, never an exception:
// - UTF-8 to UTF-16: every ill-formed sequence (stray continuation byte,
//   truncated sequence, overlong form, encoded surrogate, value above
//   U+10FFFF) becomes one U+FFFD per maximal ill-formed subpart, as the
//   Unicode standard recommends; code points above U+FFFF become surrogate
//   pairs.
// - UTF-16 to UTF-8: a lone surrogate becomes U+FFFD (EF BF BD); a valid pair
//   becomes one 4-byte sequence.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

constexpr char16_t kReplacementChar = u'\uFFFD';

std::u16string Utf8ToUtf16(std::string_view AText);
std::string Utf16ToUtf8(std::u16string_view AText);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view AText);

// Appends the UTF-16 form of one code point (U+0000..U+10FFFF; anything else
// appends U+FFFD).
void AppendCodePoint(std::u16string& ATarget, uint32_t ACodePoint);

// Shorthand for tests and literals in code: u"..." is preferred where possible.
inline std::u16string U16(std::string_view AUtf8) { return Utf8ToUtf16(AUtf8); }
inline std::string U8(std::u16string_view AText) { return Utf16ToUtf8(AText); }

}  // namespace xls
