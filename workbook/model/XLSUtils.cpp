/*
 * Free-standing helpers for workbook code: checksums and password hashes, recognition of stream
 * formats, splitting and conversion of text, lengths and rounding, colours, and the shifting of
 * spans when rows or columns are deleted. They keep no state between calls; results come back as
 * return values or through reference parameters. Some of the splitting functions consume their
 * source, so a caller can call them repeatedly on what is left. Character positions are answered
 * counting from 1, with -1 for none.
 */
#include "workbook/model/XLSUtils.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/CodePage.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

// The rounding of the engine's Round: to nearest, ties to even.
double RoundEven(double AValue) { return std::nearbyint(AValue); }

// The range is checked before the cast because converting a double that does not fit the byte is
// undefined. Ties go to even: 2.5 gives 2 and 3.5 gives 4.
uint8_t RoundToByte(double AValue) {
  if (!(AValue > 0)) return 0;  // also NaN
  if (AValue >= 255) return 255;
  return static_cast<uint8_t>(RoundEven(AValue));
}

// Blanks around an amount: the space and control characters, and the
// no-break spaces with which locales separate an amount from its currency.
bool IsAmountBlank(char16_t c) { return c <= u' ' || c == u'\u00A0' || c == u'\u202F'; }

// The result is a view into the caller's text and lives no longer than that text.
std::u16string_view TrimAmount(std::u16string_view AText) {
  while (!AText.empty() && IsAmountBlank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && IsAmountBlank(AText.back())) AText.remove_suffix(1);
  return AText;
}

// Hoare partition with the middle element as pivot. The smaller part is
// sorted by recursion and the larger one by the loop, so the depth stays
// logarithmic whatever the data.
void QuickSortDoubles(double* A, int64_t ALo, int64_t AHi) {
  while (ALo < AHi) {
    int64_t i = ALo, j = AHi;
    // The strict comparisons stop both scans at a value equal to the pivot, so neither leaves the
    // range, and equal values are swapped and stepped over, so runs of duplicates still make
    // progress. With 3, 1, 2 the pivot is 1; the first pass leaves 1, 3, 2 with i = 1 and j = 0,
    // and the loop goes on with 3, 2.
    const double p = A[ALo + (AHi - ALo) / 2];
    do {
      while (A[i] < p) ++i;
      while (p < A[j]) --j;
      if (i <= j) {
        std::swap(A[i], A[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - ALo < AHi - i) {
      if (ALo < j) QuickSortDoubles(A, ALo, j);
      ALo = i;
    } else {
      if (i < AHi) QuickSortDoubles(A, i, AHi);
      AHi = j;
    }
  }
}

// One wrap by 1 is enough because the callers pass a hue between 0 and 1 shifted by at most a
// third. Around the circle the channel climbs from m1 to m2 in the first sixth, stays at m2 up to
// the half, falls back until two thirds and rests at m1.
double HueToChannel(double m1, double m2, double x) {
  if (x < 0) x += 1;
  if (x > 1) x -= 1;
  if (6 * x < 1) return m1 + (m2 - m1) * x * 6;
  if (2 * x < 1) return m2;
  if (3 * x < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - x) * 6;
  return m1;
}

// Hue, saturation and lightness each run over 0 to 255. H = 0, S = 255, L = 128 gives m2 = 1 and
// m1 = 1/255, hence 0xFF0101. Without saturation the lightness is copied into all three channels,
// so L = 0x80 gives 0x808080.
uint32_t HSLBytesToRGB(uint8_t H, uint8_t S, uint8_t L) {
  if (S == 0) return uint32_t(L) * 0x010101u;
  const double h = H / 255.0, s = S / 255.0, l = L / 255.0;
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  const uint32_t r = RoundToByte(HueToChannel(m1, m2, h + 1.0 / 3.0) * 255);
  const uint32_t g = RoundToByte(HueToChannel(m1, m2, h) * 255);
  const uint32_t b = RoundToByte(HueToChannel(m1, m2, h - 1.0 / 3.0) * 255);
  return (r << 16) | (g << 8) | b;
}

}  // namespace

// Answers the CRC register before the final inversion, so the text "123456789", whose standard
// CRC-32 is 0xCBF43926, gives 0x340BC6D9. Empty or null input gives the register's starting value.
uint32_t BufferCrc32(const void* ABuffer, int32_t ACount) {
  if (ACount <= 0 || ABuffer == nullptr) return 0xFFFFFFFFu;
  // zlib gives the standard CRC-32, which is the complement of our register.
  const uLong crc = crc32(0L, static_cast<const Bytef*>(ABuffer), static_cast<uInt>(ACount));
  return ~static_cast<uint32_t>(crc);
}

// Each byte is rotated left within 15 bits, the first by one place, the second by two and so on,
// then mixed in by xor. Bytes after the 15th count neither in the loop nor in the length, which
// also keeps the right shift from going negative. "A" gives 0x82, and with length 1 the result is
// 0xCEC8.
uint16_t PasswordHash16(std::string_view APassword) {
  const size_t n = std::min<size_t>(APassword.size(), 15);
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = static_cast<uint8_t>(APassword[i]);
    h ^= ((c << (i + 1)) + (c >> (14 - i))) & 0x7FFFu;
  }
  h ^= static_cast<uint32_t>(n) ^ 0xCE4Bu;
  return static_cast<uint16_t>(h);
}

// The hash works on bytes, so the limit of 15 applies to the Windows-1252 form of the text.
uint16_t PasswordHash16(std::u16string_view APassword) {
  return PasswordHash16(Utf16ToCodePage(kCodePageWindows1252, APassword));
}

// Compares from the stream's current position but leaves the stream at 0 whatever the outcome,
// which lets DetectStreamFormat try one signature after another. Signatures longer than the
// 16-byte buffer never match.
bool StreamHasSignature(TStream& AStream, const void* ASignature, int32_t ALength) {
  bool match = false;
  if (ALength >= 0 && ALength <= 16) {
    uint8_t buffer[16];
    int64_t got = 0;
    while (got < ALength) {
      // A read may deliver fewer bytes than asked for, so it is repeated until the signature's
      // length is reached or nothing more comes.
      const int64_t n = AStream.Read(buffer + got, ALength - got);
      if (n <= 0) break;
      got += n;
    }
    match = got == ALength && std::memcmp(buffer, ASignature, static_cast<size_t>(ALength)) == 0;
  }
  AStream.SetPosition(0);
  return match;
}

// Answers 1 for a compound file, 2 for a ZIP archive, 6 for RTF and 0 for anything else, including
// a stream too short for any signature.
int32_t DetectStreamFormat(TStream& AStream) {
  static constexpr uint8_t kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1};
  static constexpr uint8_t kZip[] = {0x50, 0x4B, 0x03, 0x04};
  static constexpr char kRtf[] = {'{', '\\', 'r', 't', 'f'};
  // "Starts with" means the first bytes, wherever the caller left the stream.
  AStream.SetPosition(0);
  if (StreamHasSignature(AStream, kCompoundFile, sizeof(kCompoundFile))) return 1;
  if (StreamHasSignature(AStream, kZip, sizeof(kZip))) return 2;
  if (StreamHasSignature(AStream, kRtf, sizeof(kRtf))) return 6;
  return 0;
}

// The position counts from 1: "b" in "abc" is at 2. Absence is -1, not 0.
int32_t FindCharPos(char16_t AChar, std::u16string_view AText) {
  const size_t at = AText.find(AChar);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at + 1);
}

int32_t FindCharPosBack(char16_t AChar, std::u16string_view AText) {
  const size_t at = AText.rfind(AChar);
  return at == std::u16string_view::npos ? -1 : static_cast<int32_t>(at + 1);
}

// "a;b;c" split at the semicolon gives the head "a" and leaves "b;c". Both "a" and "a;" leave an
// empty source, so the caller cannot tell whether a separator ended the text.
void SplitAtChar(char16_t AChar, std::u16string& ASource, std::u16string& AHead) {
  const size_t at = ASource.find(AChar);
  if (at == std::u16string::npos) {
    AHead = std::move(ASource);
    // A string moved from has an unspecified value, so it is emptied explicitly.
    ASource.clear();
  } else {
    AHead = ASource.substr(0, at);
    ASource.erase(0, at + 1);
  }
}

// AFound separates "a" from "a" followed by a line break, which otherwise give the same line and
// the same empty rest.
void SplitFirstLine(std::u16string& ASource, bool& AFound, std::u16string& ALine) {
  const size_t at = ASource.find_first_of(u"\r\n");
  AFound = at != std::u16string::npos;
  if (!AFound) {
    ALine = std::move(ASource);
    ASource.clear();
    return;
  }
  size_t rest = at + 1;
  // CR LF counts as one break; taken singly it would yield an extra empty line.
  if (ASource[at] == u'\r' && rest < ASource.size() && ASource[rest] == u'\n') ++rest;
  ALine = ASource.substr(0, at);
  ASource.erase(0, rest);
}

// ARest is a view into ARef, so it is valid only as long as the text behind ARef. On false, ASheet
// and ARest may hold partial results and must not be used.
bool SplitSheetReference(std::u16string_view ARef, std::u16string& ASheet, std::u16string_view& ARest) {
  size_t bang;
  ASheet.clear();
  if (!ARef.empty() && ARef.front() == u'\'') {
    size_t pos = 1;
    // A quoted name is read to its closing quote first, so that in 'A!B'!C1 the split falls at the
    // second exclamation mark.
    if (!ReadQuotedText(ARef, u'\'', pos, ASheet) || pos >= ARef.size() || ARef[pos] != u'!') return false;
    bang = pos;
  } else {
    bang = ARef.find(u'!');
    if (bang == std::u16string_view::npos) return false;
    ASheet = ARef.substr(0, bang);
    UnquoteText(ASheet);
  }
  ARest = ARef.substr(bang + 1);
  return !ASheet.empty();
}

// Tabs and other control characters are kept, unlike in TrimAmount.
std::u16string TrimSpaceCrLf(std::u16string_view AText) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; };
  while (!AText.empty() && blank(AText.front())) AText.remove_prefix(1);
  while (!AText.empty() && blank(AText.back())) AText.remove_suffix(1);
  return std::u16string(AText);
}

std::u16string IndentText(int32_t ALevel) {
  return ALevel > 0 ? std::u16string(static_cast<size_t>(ALevel) * 2, u' ') : std::u16string();
}

bool IsEightBitText(std::u16string_view AText) {
  return std::all_of(AText.begin(), AText.end(), [](char16_t c) { return c < 256; });
}

// The bytes 0A and FF give "0A,FF"; null or empty input gives an empty text.
std::u16string BytesToHexText(const void* ABuffer, int32_t ACount) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  if (ABuffer == nullptr || ACount <= 0) return text;
  const auto* bytes = static_cast<const uint8_t*>(ABuffer);
  text.reserve(static_cast<size_t>(ACount) * 3);
  for (int32_t i = 0; i < ACount; ++i) {
    if (i > 0) text += u',';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// The result counts the terminating zero: a single U+00E9 gives 3. With a null target nothing is
// written and the size needed is answered, whatever ATargetSize says; a real target without room
// for even the zero gives 0.
int32_t UnicodeToUTF8Buffer(char* ATarget, int32_t ATargetSize, const char16_t* AText, int32_t ALength) {
  if (ATarget != nullptr && ATargetSize <= 0) return 0;
  int64_t written = 0;
  const int64_t room = ATarget != nullptr ? int64_t(ATargetSize) - 1 : std::numeric_limits<int64_t>::max();
  for (int32_t i = 0; AText != nullptr && i < ALength; ++i) {
    uint32_t cp = AText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < ALength && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
      // The pair D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its
      // partner becomes U+FFFD instead, as it has no valid UTF-8 form.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    uint8_t seq[4];
    int n;
    if (cp < 0x80) {
      seq[0] = static_cast<uint8_t>(cp);
      n = 1;
    } else if (cp < 0x800) {
      seq[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
      seq[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      seq[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
      seq[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      seq[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      seq[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
      seq[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      seq[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      seq[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
      n = 4;
    }
    if (written + n > room) break;  // never end inside a sequence
    if (ATarget != nullptr) std::memcpy(ATarget + written, seq, static_cast<size_t>(n));
    written += n;
  }
  if (ATarget != nullptr) ATarget[written] = 0;
  ++written;
  // Counted in 64 bits, since each unit can take three bytes and a long text may exceed what the
  // result can hold.
  return written > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(written);
}

std::string UnicodeToUTF8Text(std::u16string_view AText) { return Utf16ToUtf8(AText); }

double EmuToCm(int64_t AEmu) { return static_cast<double>(AEmu) / kEMUPerCm; }

int64_t CmToEmu(double ACm) {
  const double emu = RoundEven(ACm * kEMUPerCm);
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(emu)) return 0;
  // Absurd lengths saturate instead of overflowing.
  if (emu >= 9.2e18) return std::numeric_limits<int64_t>::max();
  // The bounds lie just inside plus and minus 2 to the 63rd, so what passes them fits the cast.
  if (emu <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(emu);
}

// Halves go away from zero, unlike in RoundEven: 1.125 to two decimals is scaled to 112.5, the
// doubled fraction truncates to 1, and the result is 1.13; -1.125 gives -1.13. A value whose
// scaling overflows comes back unchanged, as does one whose power of ten underflows to 0 and could
// not be divided by.
double RoundToDecimals(double AValue, int32_t ADecimals) {
  const double p = std::pow(10.0, ADecimals);
  const double scaled = AValue * p;
  if (!std::isfinite(scaled) || p == 0) return AValue;
  const double whole = std::trunc(scaled);
  return (whole + std::trunc((scaled - whole) * 2)) / p;
}

bool TryCurrencyStrToFloat(std::u16string_view AText, double& AValue, const TFormatSettings& ASettings) {
  std::u16string_view text = TrimAmount(AText);
  const std::u16string_view symbol = ASettings.CurrencyString;
  // Formats 0 and 2 put the symbol in front, all others behind. It must match exactly; the blanks
  // between it and the amount are trimmed afterwards.
  if (ASettings.CurrencyFormat == 0 || ASettings.CurrencyFormat == 2) {
    if (text.substr(0, symbol.size()) != symbol) return false;
    text.remove_prefix(symbol.size());
  } else {
    // The length is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the symbol.
    if (text.size() < symbol.size() || text.substr(text.size() - symbol.size()) != symbol) return false;
    text.remove_suffix(symbol.size());
  }
  double value = 0;
  if (!TryTextToFloat(TrimAmount(text), value, ASettings.DecimalSeparator)) return false;
  // AValue is assigned only on success, so a caller's default survives a failed parse.
  AValue = value;
  return true;
}

void SortDoubleArray(TDynDoubleArray& AValues) {
  if (AValues.size() < 2) return;
  QuickSortDoubles(AValues.data(), 0, static_cast<int64_t>(AValues.size()) - 1);
}

// NaN fails both comparisons and is returned as it is.
double ClampFloat(double AValue, double AMin, double AMax) {
  if (AValue < AMin) return AMin;
  if (AValue > AMax) return AMax;
  return AValue;
}

int32_t ClampInt(int32_t AValue, int32_t AMin, int32_t AMax) {
  if (AValue < AMin) return AMin;
  if (AValue > AMax) return AMax;
  return AValue;
}

// Swaps the red and blue bytes and drops the top one: 0x0000FF becomes 0xFF0000. The swap is its
// own inverse, so RGBToTColor uses it as well.
uint32_t TColorToRGB(uint32_t AColor) {
  return ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
}

uint32_t RGBToTColor(uint32_t AColor) { return TColorToRGB(AColor); }

uint32_t PackedHSLToRGB(uint32_t AHSL) {
  return HSLBytesToRGB(static_cast<uint8_t>(AHSL >> 16), static_cast<uint8_t>(AHSL >> 8),
                       static_cast<uint8_t>(AHSL));
}

// Factor 0 gives the first colour and 1 the second; halfway from black to white each channel is
// 127.5, which rounds to 128, so the result is 0x808080.
uint32_t BlendRGB(uint32_t AColor1, uint32_t AColor2, double AFactor) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double c1 = (AColor1 >> shift) & 0xFF, c2 = (AColor2 >> shift) & 0xFF;
    // A factor outside 0..1 must not spill into the neighbouring channel.
    result |= uint32_t(RoundToByte(c1 + (c2 - c1) * AFactor)) << shift;
  }
  return result;
}

// Positions A to B, both included and A not above B, are deleted. False means nothing of the span
// is left, and its bounds are then unchanged. A deletion wholly behind the span changes nothing
// and answers true.
bool AdjustSpanForDelete(int32_t& AFirst, int32_t& ALast, int32_t A, int32_t B) {
  const int32_t n = B - A + 1;
  if (B < AFirst) {  // wholly before the span
    AFirst -= n;
    ALast -= n;
  } else if (A <= AFirst && B < ALast) {  // covers the start of the span
    // For the span 5 to 10, deleting 4 to 6 leaves the old 7 to 10, which move up to 4 to 7.
    AFirst = A;
    ALast -= n;
  } else if (A <= AFirst) {  // covers the whole span
    return false;
  } else if (B <= ALast) {  // inside the span
    ALast -= n;
  } else if (A <= ALast) {  // covers the end of the span
    // For the span 5 to 10, deleting 9 to 12 leaves 5 to 8; subtracting n would also take off
    // positions beyond the span.
    ALast = A - 1;
  }
  return true;
}

}  // namespace xls
