/*
 * Moves the row and column records between byte reader, struct and record buffer through shared
 * layout helpers. The number passed to ReadLayout counts the leading fields a body must hold;
 * later ones may be missing.
 */
#include "workbook/biff/RowColumnRecords.h"

#include "workbook/biff/BIFFRecordLayout.h"

namespace xls {

void TRecROW::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 8); }

void TRecROW::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecCOLINFO::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 4); }

void TRecCOLINFO::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecDEFAULTROWHEIGHT::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 0); }

void TRecDEFAULTROWHEIGHT::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

// Four of the five fields, so 12 of the 14 bytes, are required.
void TRecDIMENSIONS8::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 4); }

void TRecDIMENSIONS8::ReadWords(TBIFFByteReader& AReader) {
  FirstRow = AReader.Word();
  LastRow = AReader.Word();
  FirstCol = AReader.Word();
  LastCol = AReader.Word();
}

void TRecDIMENSIONS8::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

}  // namespace xls
