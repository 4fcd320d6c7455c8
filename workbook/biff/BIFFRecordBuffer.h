#pragma once
// A growing byte buffer in which the BIFF writer assembles records: a
// record is begun with its id (the length is patched when it ends), its
// body appended in little-endian fields, and texts that may outgrow one
// record are split into CONTINUE records the way the format reads them
// back (each continuation starts with the option byte of the characters
// that follow).

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/LargeBuffer.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordIds.h"

namespace xls {

class TBIFFRecordBuffer {
public:
  static constexpr size_t kMaxBody = kMaxRecordSize97;

  size_t Size() const { return FBytes.size(); }
  bool Empty() const { return FBytes.empty(); }
  std::span<const uint8_t> Span() const {
    return {reinterpret_cast<const uint8_t*>(FBytes.data()), FBytes.size()};
  }
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(FBytes.data()); }
  // Hands the bytes over and leaves the buffer empty.
  std::string Release() { return std::move(FBytes); }
  void Clear() { FBytes.clear(); }
  // Drops everything from ASize on (a record begun at ASize, say).
  void Truncate(size_t ASize) {
    if (ASize < FBytes.size()) FBytes.resize(ASize);
  }
  void Reserve(size_t ACount) { ReserveLarge(FBytes, ACount); }

  void Put8(uint8_t AValue) { FBytes.push_back(static_cast<char>(AValue)); }
  void Put16(uint16_t AValue) { AppendLE16(FBytes, AValue); }
  void Put32(uint32_t AValue) { AppendLE32(FBytes, AValue); }
  void PutDouble(double AValue) { AppendLEDouble(FBytes, AValue); }
  void PutBytes(const void* AData, size_t ACount) {
    if (ACount) FBytes.append(static_cast<const char*>(AData), ACount);
  }
  void PutBytes(std::span<const uint8_t> AData) { PutBytes(AData.data(), AData.size()); }
  void PutZeros(size_t ACount) { FBytes.append(ACount, '\0'); }

  // True when every character fits in one byte (the compressed form).
  static bool IsCompressible(std::u16string_view AText) {
    for (char16_t c : AText)
      if (c > 0xFF) return false;
    return true;
  }
  // The characters of a text in the form AWide says (no count, no option byte).
  void PutChars(std::u16string_view AText, bool AWide) {
    if (AWide) {
      for (char16_t c : AText) Put16(c);
    } else {
      for (char16_t c : AText) Put8(static_cast<uint8_t>(c));
    }
  }
  // An option byte (0 compressed, 1 UTF-16) and the characters.
  void PutOptionChars(std::u16string_view AText) {
    const bool wide = !IsCompressible(AText);
    Put8(wide ? 1 : 0);
    PutChars(AText, wide);
  }

  // Begins a record (header with length 0); answers where it starts.
  size_t Begin(uint16_t AId) {
    const size_t at = FBytes.size();
    Put16(AId);
    Put16(0);
    return at;
  }
  // Patches the length of the record begun at AStart. A body above the
  // format's 8,224 bytes raises EXLSException.
  void End(size_t AStart);
  void Record(uint16_t AId, std::span<const uint8_t> ABody) {
    const size_t at = Begin(AId);
    PutBytes(ABody);
    End(at);
  }
  // A record whose body is one word.
  void WordRecord(uint16_t AId, uint16_t AValue) {
    Put16(AId);
    Put16(2);
    Put16(AValue);
  }
  // A record: AHead, the option byte and the text's characters, split
  // into CONTINUE records, each starting with the option byte, when they
  // do not fit; a UTF-16 character is never cut. The head must leave room
  // for the option byte.
  void TextRecord(uint16_t AId, std::span<const uint8_t> AHead, std::u16string_view AText, bool AWide);

  void Patch16(size_t APos, uint16_t AValue) { StoreLE16(&FBytes[APos], AValue); }
  void Patch32(size_t APos, uint32_t AValue) { StoreLE32(&FBytes[APos], AValue); }
  void Append(const TBIFFRecordBuffer& AOther) { PutBytes(AOther.Span()); }

private:
  std::string FBytes;
};

}  // namespace xls
