#pragma once
// Small utilities shared by the whole data model: hashing, the password
// verifier, file signatures, text, number and colour helpers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"
#include "platform/QuotedText.h"
#include "platform/Stream.h"

namespace xls {

using TDynDoubleArray = std::vector<double>;
using TDynSingleArray = std::vector<float>;
using TDynStringArray = std::vector<std::u16string>;

// The table-driven CRC-32 of the number-format and style-name hashes, WITHOUT
// the final inversion: the bitwise complement of the standard CRC-32 ("abc"
// gives 0xCADBBE3D). A count of 0 or less gives 0xFFFFFFFF.
uint32_t BufferCrc32(const void* ABuffer, int32_t ACount);

// The 16-bit password verifier of the spreadsheet format, over the first 15
// bytes of the password in its 8-bit code page.
uint16_t PasswordHash16(std::string_view APassword);
// The same for a password given as text: converted to Windows-1252 first.
uint16_t PasswordHash16(std::u16string_view APassword);

// Compares the next ALength bytes of the stream with the signature (at most
// 16 bytes; a longer one never matches). The stream is left at position 0.
bool StreamHasSignature(TStream& AStream, const void* ASignature, int32_t ALength);
// What the stream starts with: 1 a compound file, 2 a ZIP package, 6 RTF
// text, 0 anything else. The stream is left at position 0.
int32_t DetectStreamFormat(TStream& AStream);

// 1-based position of the first / last AChar in AText; -1 when absent.
int32_t FindCharPos(char16_t AChar, std::u16string_view AText);
int32_t FindCharPosBack(char16_t AChar, std::u16string_view AText);
// AHead := the text before the first AChar, ASource := the text after it;
// without AChar the whole source moves to AHead and ASource becomes empty.
void SplitAtChar(char16_t AChar, std::u16string& ASource, std::u16string& AHead);
// ALine := the text up to the first CR or LF, ASource := the rest after that
// break (CR LF is one break). Without a break AFound is false and the whole
// text moves to ALine.
void SplitFirstLine(std::u16string& ASource, bool& AFound, std::u16string& ALine);
// Splits a reference that names its sheet ("Sheet1!$A$1:$B$2",
// "'Year''s end'!C3") into the sheet's name, unquoted, and the text after
// the '!'. False when the text names no sheet: no '!', an empty name, or a
// quoted name that no "'!" ends.
bool SplitSheetReference(std::u16string_view ARef, std::u16string& ASheet, std::u16string_view& ARest);
// Strips spaces, CR and LF (not tabs) from both ends.
std::u16string TrimSpaceCrLf(std::u16string_view AText);
// 2 * ALevel spaces.
std::u16string IndentText(int32_t ALevel);
// True when every character fits in 8 bits.
bool IsEightBitText(std::u16string_view AText);
// "0A,FF,00": each byte as two upper-case hex digits, comma separated.
std::u16string BytesToHexText(const void* ABuffer, int32_t ACount);

// Writes the UTF-8 form of the text and a zero byte; answers the bytes
// written including the zero. A full buffer ends before the character that
// does not fit, never inside one. Without a target (nullptr) it answers the
// size needed. Lone surrogates become U+FFFD.
int32_t UnicodeToUTF8Buffer(char* ATarget, int32_t ATargetSize, const char16_t* AText, int32_t ALength);
// The UTF-8 bytes of the text.
std::string UnicodeToUTF8Text(std::u16string_view AText);

// Lengths of drawings are kept in EMU (English metric units): so many to
// the inch, the point and the centimetre.
inline constexpr int64_t kEMUPerInch = 914400;
inline constexpr int64_t kEMUPerPoint = 12700;
inline constexpr int64_t kEMUPerCm = 360000;

double EmuToCm(int64_t AEmu);
int64_t CmToEmu(double ACm);

// Rounds to ADecimals decimals, halves away from zero.
double RoundToDecimals(double AValue, int32_t ADecimals);
// Reads an amount with the currency string of the settings where their
// currency format puts it (before or after the amount); false when the
// symbol is missing or the rest is not a number.
bool TryCurrencyStrToFloat(std::u16string_view AText, double& AValue, const TFormatSettings& ASettings);

// Sorts ascending in place.
void SortDoubleArray(TDynDoubleArray& AValues);

double ClampFloat(double AValue, double AMin, double AMax);
int32_t ClampInt(int32_t AValue, int32_t AMin, int32_t AMax);

// Screen colour order (0x00BBGGRR) to packed RGB (0x00RRGGBB) and back.
uint32_t TColorToRGB(uint32_t AColor);
uint32_t RGBToTColor(uint32_t AColor);
// Packed HSL (hue bits 16-23, saturation 8-15, luminance 0-7) to packed RGB.
uint32_t PackedHSLToRGB(uint32_t AHSL);
// Per channel AColor1 + (AColor2 - AColor1) * AFactor.
uint32_t BlendRGB(uint32_t AColor1, uint32_t AColor2, double AFactor);

// Adjusts the span of row or column indexes First..Last for the deletion of
// the indexes A..B (A <= B). Answers false, changing nothing, when the span is
// deleted whole; otherwise a span before the deletion stays, one after it
// moves back by the number deleted, and one that overlaps it shrinks.
bool AdjustSpanForDelete(int32_t& AFirst, int32_t& ALast, int32_t A, int32_t B);

}  // namespace xls
