#include "workbook/biff/RowColumnRecords.h"

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"

namespace xls {

void TRecROW::Read(TBIFFByteReader& AReader) {
  for (uint16_t* w : {&Row, &FirstCol, &LastCol, &Height, &Reserved1, &Reserved2, &Flags, &XF}) *w = AReader.Word();
}

void TRecROW::Put(TBIFFRecordBuffer& AOut) const {
  for (uint16_t w : {Row, FirstCol, LastCol, Height, Reserved1, Reserved2, Flags, XF}) AOut.Put16(w);
}

void TRecCOLINFO::Read(TBIFFByteReader& AReader) {
  First = AReader.Word();
  Last = AReader.Word();
  Width = AReader.Word();
  XF = AReader.Word();
  if (AReader.Remaining() >= 2) Options = AReader.Word();
  if (AReader.Remaining() >= 2) Reserved = AReader.Word();
}

void TRecCOLINFO::Put(TBIFFRecordBuffer& AOut) const {
  for (uint16_t w : {First, Last, Width, XF, Options, Reserved}) AOut.Put16(w);
}

void TRecDEFAULTROWHEIGHT::Read(TBIFFByteReader& AReader) {
  if (AReader.Remaining() >= 2) Options = AReader.Word();
  if (AReader.Remaining() >= 2) Height = AReader.Word();
}

void TRecDEFAULTROWHEIGHT::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Options);
  AOut.Put16(Height);
}

void TRecDIMENSIONS8::Read(TBIFFByteReader& AReader) {
  FirstRow = AReader.Integer();
  LastRow = AReader.Integer();
  FirstCol = AReader.Word();
  LastCol = AReader.Word();
  if (AReader.Remaining() >= 2) Reserved = AReader.Word();
}

void TRecDIMENSIONS8::ReadWords(TBIFFByteReader& AReader) {
  FirstRow = AReader.Word();
  LastRow = AReader.Word();
  FirstCol = AReader.Word();
  LastCol = AReader.Word();
}

void TRecDIMENSIONS8::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put32(static_cast<uint32_t>(FirstRow));
  AOut.Put32(static_cast<uint32_t>(LastRow));
  AOut.Put16(FirstCol);
  AOut.Put16(LastCol);
  AOut.Put16(Reserved);
}

}  // namespace xls
