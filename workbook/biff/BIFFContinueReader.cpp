#include "workbook/biff/BIFFContinueReader.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"

namespace xls {

TBIFFContinueReader::TBIFFContinueReader(const std::vector<std::span<const uint8_t>>& APieces,
                                         std::string AMissingText)
    : FPieces(APieces), FMissingText(std::move(AMissingText)) {}

const uint8_t* TBIFFContinueReader::Take(size_t ACount) {
  if (ACount > PieceLeft()) throw EXLSException(FMissingText);
  const uint8_t* at = FPieces[FPiece].data() + FPos;
  FPos += ACount;
  return at;
}

void TBIFFContinueReader::NextPiece() {
  do {
    if (FPiece + 1 >= FPieces.size()) throw EXLSException(FMissingText);
    ++FPiece;
    FPos = 0;
  } while (FPieces[FPiece].empty());
}

void TBIFFContinueReader::Need() {
  if (PieceLeft() == 0) NextPiece();
}

bool TBIFFContinueReader::AtEnd() const {
  if (PieceLeft() > 0) return false;
  for (size_t i = FPiece + 1; i < FPieces.size(); ++i)
    if (!FPieces[i].empty()) return false;
  return true;
}

uint8_t TBIFFContinueReader::Byte() {
  Need();
  return FPieces[FPiece][FPos++];
}

uint16_t TBIFFContinueReader::Word() {
  if (PieceLeft() >= 2) {
    const uint8_t* at = FPieces[FPiece].data() + FPos;
    FPos += 2;
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
  }
  const uint8_t lo = Byte();
  return static_cast<uint16_t>(lo | (Byte() << 8));
}

uint32_t TBIFFContinueReader::LongWord() {
  const uint32_t lo = Word();
  return lo | (static_cast<uint32_t>(Word()) << 16);
}

void TBIFFContinueReader::Read(uint8_t* ABuffer, size_t ACount) {
  while (ACount > 0) {
    Need();
    const size_t take = std::min(ACount, PieceLeft());
    std::memcpy(ABuffer, FPieces[FPiece].data() + FPos, take);
    FPos += take;
    ABuffer += take;
    ACount -= take;
  }
}

void TBIFFContinueReader::Skip(uint64_t ACount) {
  while (ACount > 0) {
    Need();
    const size_t take = static_cast<size_t>(std::min<uint64_t>(ACount, PieceLeft()));
    FPos += take;
    ACount -= take;
  }
}

}  // namespace xls
