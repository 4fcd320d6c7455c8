#include "workbook/biff/CellFormatRecords.h"

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/BIFFRecordLayout.h"

namespace xls {

void TRecXF8::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 9); }

void TRecXF8::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecXF5::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 6); }

void TRecFONT::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 9); }

void TRecFONT::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecFORMAT::Read(TBIFFByteReader& AReader) { Index = AReader.Word(); }

void TRecFORMAT::Put(TBIFFRecordBuffer& AOut) const { AOut.Put16(Index); }

}  // namespace xls
