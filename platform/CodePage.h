#pragma once
// 8-bit text in a Windows code page <-> UTF-16. Windows-1252 and Latin-1 go
// through tables of our own, and so do the few single-byte code pages that
// glibc's iconv lacks or converts otherwise than byte by byte (720, 1255,
// 1258, 10006, 10079, 10081); UTF-16LE and UTF-8 through the engine's own
// code; every other code page through glibc's iconv. BIFF files name their
// code page by its Windows number (CODEPAGE record).

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

constexpr uint16_t kCodePageLatin1 = 28591;
constexpr uint16_t kCodePageWindows1252 = 1252;
constexpr uint16_t kCodePageUtf8 = 65001;

// The iconv name of a Windows code page number (as the BIFF CODEPAGE record
// gives it: 367, 437, 850, 874, 932, 936, 949, 950, 1250-1258, 1361, 10000,
// 32768, 32769, ...); nullptr when the number is not known. For the code
// pages converted by our own tables it is their usual name, which glibc's
// iconv may not know.
const char* CodePageIconvName(uint16_t ACodePage);
// True when text in that code page can be converted on this machine.
bool CodePageSupported(uint16_t ACodePage);

// Decodes 8-bit text. Bytes the code page does not define become U+FFFD (in
// Windows-1252, the five unassigned bytes keep their C1 code points, as the
// platform conversion of Windows does); a character cut off by the end of the
// bytes (a lead byte without its trail byte, half a UTF-16 code unit) becomes
// one U+FFFD. An unknown code page raises EConvertError "Unknown code page <n>".
std::u16string CodePageToUtf16(uint16_t ACodePage, std::string_view ABytes);
// Encodes text; characters the code page lacks become "?", and *ALossy (when
// given) is set to whether that happened. Unknown code page: EConvertError.
std::string Utf16ToCodePage(uint16_t ACodePage, std::u16string_view AText, bool* ALossy = nullptr);

}  // namespace xls
