#include "workbook/biff/CellFormatRecords.h"

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"

namespace xls {

void TRecXF8::Read(TBIFFByteReader& AReader) {
  Font = AReader.Word();
  Format = AReader.Word();
  TypeProt = AReader.Word();
  Align = AReader.Word();
  Indent = AReader.Word();
  BorderStyles = AReader.Word();
  BorderColors = AReader.Word();
  BorderColors2 = AReader.LongWord();
  FillColors = AReader.Word();
}

void TRecXF8::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Font);
  AOut.Put16(Format);
  AOut.Put16(TypeProt);
  AOut.Put16(Align);
  AOut.Put16(Indent);
  AOut.Put16(BorderStyles);
  AOut.Put16(BorderColors);
  AOut.Put32(BorderColors2);
  AOut.Put16(FillColors);
}

void TRecXF5::Read(TBIFFByteReader& AReader) {
  Font = AReader.Word();
  Format = AReader.Word();
  TypeProt = AReader.Word();
  Align = AReader.Word();
  Fill = AReader.LongWord();
  Borders = AReader.LongWord();
}

void TRecFONT::Read(TBIFFByteReader& AReader) {
  Height = AReader.Word();
  Options = AReader.Word();
  Color = AReader.Word();
  Weight = AReader.Word();
  Escapement = AReader.Word();
  Underline = AReader.Byte();
  Family = AReader.Byte();
  Charset = AReader.Byte();
  Reserved = AReader.Byte();
}

void TRecFONT::Put(TBIFFRecordBuffer& AOut) const {
  AOut.Put16(Height);
  AOut.Put16(Options);
  AOut.Put16(Color);
  AOut.Put16(Weight);
  AOut.Put16(Escapement);
  AOut.Put8(Underline);
  AOut.Put8(Family);
  AOut.Put8(Charset);
  AOut.Put8(Reserved);
}

void TRecFORMAT::Read(TBIFFByteReader& AReader) { Index = AReader.Word(); }

void TRecFORMAT::Put(TBIFFRecordBuffer& AOut) const { AOut.Put16(Index); }

}  // namespace xls
