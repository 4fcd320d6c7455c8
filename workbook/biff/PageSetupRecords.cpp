#include "workbook/biff/PageSetupRecords.h"

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"

namespace xls {

void TRecSETUP::Read(TBIFFByteReader& AReader) {
  Present = 0;
  const auto word = [&](uint16_t& AValue, TField AField) {
    if (AReader.Remaining() < 2) return;
    AValue = AReader.Word();
    Present |= AField;
  };
  word(PaperSize, fPaperSize);
  word(Scale, fScale);
  word(PageStart, fPageStart);
  word(FitWidth, fFitWidth);
  word(FitHeight, fFitHeight);
  word(Options, fOptions);
  word(Resolution, fResolution);
  word(VertResolution, fVertResolution);
  if (AReader.Remaining() >= 16) {
    HeaderMargin = AReader.Double();
    FooterMargin = AReader.Double();
    Present |= fMargins;
  }
  word(Copies, fCopies);
}

void TRecSETUP::Put(TBIFFRecordBuffer& AOut) const {
  for (uint16_t w : {PaperSize, Scale, PageStart, FitWidth, FitHeight, Options, Resolution, VertResolution})
    AOut.Put16(w);
  AOut.PutDouble(HeaderMargin);
  AOut.PutDouble(FooterMargin);
  AOut.Put16(Copies);
}

void TRecMARGIN::Read(TBIFFByteReader& AReader) { Value = AReader.Double(); }

void TRecMARGIN::Put(TBIFFRecordBuffer& AOut) const { AOut.PutDouble(Value); }

}  // namespace xls
