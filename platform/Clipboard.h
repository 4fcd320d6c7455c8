#pragma once
// What a system clipboard offers, seen by the engine: a list of formats,
// each with a name, a numeric code and its data as bytes. The engine only
// reads it; where the data comes from (a desktop clipboard, files in a test)
// is the implementation's business.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// What a clipboard format holds, as far as pasting is concerned.
enum class TClipboardKind : uint8_t { Text, SYLK, BIFF8, BIFF12, Other };

// How the bytes of a text format are encoded.
enum class TClipboardTextEncoding : uint8_t { UTF16, UTF8, Ansi, Unknown };

// The standard codes of unnamed formats: 8-bit text, SYLK and UTF-16 text.
inline constexpr int32_t kClipboardCodeText = 1;
inline constexpr int32_t kClipboardCodeSYLK = 4;
inline constexpr int32_t kClipboardCodeUnicodeText = 13;

// The most bytes taken from one clipboard format; more is refused.
inline constexpr int64_t kClipboardMaxDataSize = int64_t{256} * 1024 * 1024;

// The kind of a format by its name and code. An unnamed format is text for
// codes 1 and 13 and SYLK for code 4. A named one is BIFF12 or BIFF8 when
// its name contains "BIFF12" or "BIFF8" in any letter case (desktop
// clipboards name them "Biff8" or give MIME types such as
// application/x-openoffice-biff-8;windows_formatname="Biff8"), text when
// it is a text/plain MIME type, SYLK for a SYLK MIME type; else Other.
TClipboardKind ClipboardKindOf(std::u16string_view AName, int32_t ACode);
// The encoding of a text format: UTF-16 for code 13 and a charset of
// utf-16; UTF-8 for a utf-8 charset; Ansi for code 1 and text/plain without
// a charset; Unknown for any other charset.
TClipboardTextEncoding ClipboardTextEncodingOf(std::u16string_view AName, int32_t ACode);
// The text of a text format's bytes, up to the first zero character.
// Raises EConvertError for an unknown encoding, UTF-8 that is not valid
// UTF-8, UTF-16 of an odd byte count and data beyond kClipboardMaxDataSize.
// Ansi text is read as Windows-1252.
std::u16string ClipboardBytesToText(std::string_view ABytes, TClipboardTextEncoding AEncoding);

class TClipboardSource {
public:
  virtual ~TClipboardSource() = default;
  // The formats in the order the clipboard offers them.
  virtual int32_t FormatCount() const = 0;
  // The registered name (empty for a standard format) and the numeric code
  // of format AIndex (0..FormatCount - 1; outside raises EListError).
  virtual std::u16string FormatName(int32_t AIndex) const = 0;
  virtual int32_t FormatCode(int32_t AIndex) const = 0;
  virtual TClipboardKind FormatKind(int32_t AIndex) const { return ClipboardKindOf(FormatName(AIndex), FormatCode(AIndex)); }
  // The bytes of format AIndex; more than kClipboardMaxDataSize raises.
  virtual std::string Data(int32_t AIndex) const = 0;
};

// A clipboard whose formats are given one by one: data held in memory or
// read from a file when asked for. Tests use it in place of a desktop
// clipboard.
class TListClipboardSource : public TClipboardSource {
public:
  void AddData(std::u16string AName, std::string ABytes, int32_t ACode = 0);
  void AddFile(std::u16string AName, std::string APath, int32_t ACode = 0);
  void Clear() { FItems.clear(); }

  int32_t FormatCount() const override { return static_cast<int32_t>(FItems.size()); }
  std::u16string FormatName(int32_t AIndex) const override { return Item(AIndex).Name; }
  int32_t FormatCode(int32_t AIndex) const override { return Item(AIndex).Code; }
  // A file that cannot be read raises EStreamError.
  std::string Data(int32_t AIndex) const override;

private:
  struct TItem {
    std::u16string Name;
    int32_t Code = 0;
    std::string Bytes;
    std::string Path;
    bool FromFile = false;
  };
  const TItem& Item(int32_t AIndex) const;
  std::vector<TItem> FItems;
};

}  // namespace xls
