#include "workbook/biff/BIFFByteReader.h"

#include <bit>
#include <string>

namespace xls {

namespace {

[[noreturn]] void RaiseShort(size_t ANeeded, size_t AAt, size_t ALeft) {
  throw EBIFFDataError("Record data too short: " + std::to_string(ANeeded) + " bytes needed at offset " +
                       std::to_string(AAt) + ", " + std::to_string(ALeft) + " left");
}

}  // namespace

// ---- TBIFFByteReader ---------------------------------------------------------

void TBIFFByteReader::Require(size_t ACount) const {
  if (ACount > Remaining()) RaiseShort(ACount, FPos, Remaining());
}

void TBIFFByteReader::Seek(size_t APosition) {
  if (APosition > FData.size()) RaiseShort(APosition - FPos, FPos, Remaining());
  FPos = APosition;
}

void TBIFFByteReader::Skip(size_t ACount) {
  Require(ACount);
  FPos += ACount;
}

uint8_t TBIFFByteReader::Byte() {
  Require(1);
  return FData[FPos++];
}

uint16_t TBIFFByteReader::Word() {
  Require(2);
  const auto v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
  FPos += 2;
  return v;
}

uint32_t TBIFFByteReader::LongWord() {
  Require(4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 4;
  return v;
}

double TBIFFByteReader::Double() {
  Require(8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 8;
  return std::bit_cast<double>(bits);
}

std::span<const uint8_t> TBIFFByteReader::Take(size_t ACount) {
  Require(ACount);
  const auto s = FData.subspan(FPos, ACount);
  FPos += ACount;
  return s;
}

}  // namespace xls
