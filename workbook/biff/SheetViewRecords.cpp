#include "workbook/biff/SheetViewRecords.h"

#include "workbook/biff/BIFFRecordLayout.h"

namespace xls {

void TRecWINDOW2_8::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 3); }

void TRecWINDOW2_8::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecSCL::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 2); }

void TRecSCL::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecPANE::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 4); }

void TRecPANE::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecSELECTION::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 5); }

void TRecSELECTION::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

void TRecSELECTIONArea::Read(TBIFFByteReader& AReader) { ReadLayout(*this, AReader, 4); }

void TRecSELECTIONArea::Put(TBIFFRecordBuffer& AOut) const { PutLayout(*this, AOut); }

}  // namespace xls
