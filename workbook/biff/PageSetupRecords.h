#pragma once
// The fixed layouts of a sheet's page setup records (SETUP and the four
// margins): read through the bounded byte reader, written to a record
// buffer.

#include <cstddef>
#include <cstdint>

namespace xls {

class TBIFFByteReader;
class TBIFFRecordBuffer;

// SETUP, 34 bytes. A shorter record reads each field only while the bytes
// for it remain (the two margins together), so a field may be missing
// while a later one is there; Has() says which were read.
struct TRecSETUP {
  static constexpr size_t kSize = 34;
  enum TField : uint16_t {
    fPaperSize = 0x0001,
    fScale = 0x0002,
    fPageStart = 0x0004,
    fFitWidth = 0x0008,
    fFitHeight = 0x0010,
    fOptions = 0x0020,
    fResolution = 0x0040,
    fVertResolution = 0x0080,
    fMargins = 0x0100,
    fCopies = 0x0200,
  };
  uint16_t PaperSize = 0, Scale = 0, PageStart = 0, FitWidth = 0, FitHeight = 0, Options = 0;
  uint16_t Resolution = 0, VertResolution = 0;
  double HeaderMargin = 0;
  double FooterMargin = 0;
  uint16_t Copies = 0;
  uint16_t Present = 0;  // the fields read, as TField bits

  bool Has(TField AField) const { return (Present & AField) != 0; }
  void Read(TBIFFByteReader& AReader);
  // The whole body, to a record begun by the caller.
  void Put(TBIFFRecordBuffer& AOut) const;
};

// LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN: one margin in inches.
struct TRecMARGIN {
  double Value = 0;

  void Read(TBIFFByteReader& AReader);
  void Put(TBIFFRecordBuffer& AOut) const;
};

}  // namespace xls
