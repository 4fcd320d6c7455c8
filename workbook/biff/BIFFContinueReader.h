#pragma once
// A checked reader over a record body and the bodies of the CONTINUE
// records that follow it, read as one run of bytes. Records that carry long
// strings (SST, STRING) are split into such pieces, and a string's
// characters then go on in the next piece after an option byte of its own,
// so a reader of strings asks where a piece ends (PieceLeft) and moves into
// the next one itself (NextPiece); the other reads cross pieces silently.
// Every read is bounded: reading beyond the last piece raises EXLSException
// with the text given at construction.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace xls {

// The pieces of such a run: each a view of its record's body, in the
// stream's own bytes where the stream lets it be read in place, else in a
// buffer of Owned (a decrypted body). The views stay valid while the stream
// and this object live and the stream is not released past them.
struct TBIFFRecordPieces {
  std::vector<std::span<const uint8_t>> Spans;
  std::vector<std::vector<uint8_t>> Owned;
};

class TBIFFContinueReader {
public:
  TBIFFContinueReader(const std::vector<std::span<const uint8_t>>& APieces, std::string AMissingText);

  uint8_t Byte();
  uint16_t Word();
  uint32_t LongWord();
  void Read(uint8_t* ABuffer, size_t ACount);
  void Skip(uint64_t ACount);
  // Bytes left in the current piece.
  size_t PieceLeft() const { return FPiece < FPieces.size() ? FPieces[FPiece].size() - FPos : 0; }
  // The next ACount bytes where they all lie in the current piece
  // (ACount <= PieceLeft()), consumed: a pointer into the piece.
  const uint8_t* Take(size_t ACount);
  // Moves to the start of the next piece that holds bytes; raises when
  // there is none.
  void NextPiece();
  // No byte is left in any piece.
  bool AtEnd() const;

private:
  // Makes the current piece one with bytes left; raises when there is none.
  void Need();

  const std::vector<std::span<const uint8_t>>& FPieces;
  std::string FMissingText;
  size_t FPiece = 0;
  size_t FPos = 0;
};

}  // namespace xls
