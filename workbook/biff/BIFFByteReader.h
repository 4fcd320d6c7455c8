#pragma once
// The checked reader of a record body. Every read checks the length that
// remains: data too short for what it announces raises EBIFFDataError.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Exception.h"

namespace xls {

// Record data shorter than its fields or counts say.
class EBIFFDataError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// A checked little-endian reader over one record body.
class TBIFFByteReader {
public:
  explicit TBIFFByteReader(std::span<const uint8_t> AData) : FData(AData) {}

  size_t Position() const { return FPos; }
  size_t Size() const { return FData.size(); }
  size_t Remaining() const { return FData.size() - FPos; }
  // Raises EBIFFDataError unless ACount more bytes are there.
  void Require(size_t ACount) const;
  void Seek(size_t APosition);
  void Skip(size_t ACount);

  uint8_t Byte();
  uint16_t Word();
  uint32_t LongWord();
  int32_t Integer() { return static_cast<int32_t>(LongWord()); }
  double Double();
  // The next ACount bytes, without copying.
  std::span<const uint8_t> Take(size_t ACount);
  // The rest of the data.
  std::span<const uint8_t> Rest() const { return FData.subspan(FPos); }

private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

}  // namespace xls
