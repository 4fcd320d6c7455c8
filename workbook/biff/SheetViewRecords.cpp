#include "workbook/biff/SheetViewRecords.h"

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"

namespace xls {

void TRecWINDOW2_8::Read(TBIFFByteReader& AReader) {
  Options = AReader.Word();
  TopRow = AReader.Word();
  LeftCol = AReader.Word();
  if (AReader.Remaining() >= 4) HeaderColorIndex = AReader.Integer();
  if (AReader.Remaining() >= 2) ZoomPreview = AReader.Word();
  if (AReader.Remaining() >= 2) Zoom = AReader.Word();
  if (AReader.Remaining() >= 4) Reserved = AReader.Integer();
}

void TRecWINDOW2_8::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Options);
  AOut.Put16(TopRow);
  AOut.Put16(LeftCol);
  AOut.Put32(static_cast<uint32_t>(HeaderColorIndex));
  AOut.Put16(ZoomPreview);
  AOut.Put16(Zoom);
  AOut.Put32(static_cast<uint32_t>(Reserved));
}

void TRecSCL::Read(TBIFFByteReader& AReader) {
  Numerator = AReader.Word();
  Denominator = AReader.Word();
}

void TRecSCL::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Numerator);
  AOut.Put16(Denominator);
}

void TRecPANE::Read(TBIFFByteReader& AReader) {
  X = AReader.Word();
  Y = AReader.Word();
  TopRow = AReader.Word();
  LeftCol = AReader.Word();
  if (AReader.Remaining() >= 1) ActivePane = AReader.Byte();
  if (AReader.Remaining() >= 1) Reserved = AReader.Byte();
}

void TRecPANE::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(X);
  AOut.Put16(Y);
  AOut.Put16(TopRow);
  AOut.Put16(LeftCol);
  AOut.Put8(ActivePane);
  AOut.Put8(Reserved);
}

void TRecSELECTION::Read(TBIFFByteReader& AReader) {
  Pane = AReader.Byte();
  ActiveRow = AReader.Word();
  ActiveCol = AReader.Word();
  ActiveRef = AReader.Word();
  Count = AReader.Word();
}

void TRecSELECTION::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put8(Pane);
  AOut.Put16(ActiveRow);
  AOut.Put16(ActiveCol);
  AOut.Put16(ActiveRef);
  AOut.Put16(Count);
}

void TRecSELECTIONArea::Read(TBIFFByteReader& AReader) {
  Row1 = AReader.Word();
  Row2 = AReader.Word();
  Col1 = AReader.Byte();
  Col2 = AReader.Byte();
}

void TRecSELECTIONArea::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Row1);
  AOut.Put16(Row2);
  AOut.Put8(Col1);
  AOut.Put8(Col2);
}

}  // namespace xls
