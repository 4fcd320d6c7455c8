#include "workbook/biff/ShapeObjectChart.h"

#include <vector>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"

namespace xls {

void TShapeOutsideMsoChart::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeOutsideMsoChart*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  if (dest == this) return;
  dest->FRecords.Clear();
  FRecords.Assign(dest->FRecords);
}

void TShapeOutsideMsoChart::Read(TXLSStream& AStream) {
  TBaseRecordStorage records;
  std::vector<uint8_t> body;
  int64_t depth = 0;
  do {
    TBIFFHeader header;
    if (AStream.ReadHeader(header) < 4) {
      if (depth == 0) throw EEscherError("Excpected record missing: BOF");
      throw EEscherError("Chart substream ends before its EOF");
    }
    if (depth == 0 && !IsBOFId(header.RecID)) throw EEscherError("Excpected record missing: BOF");
    body.resize(header.Length);
    if (header.Length > 0) AStream.Read(body.data(), header.Length);
    records.AddRec(header, body.data());
    if (IsBOFId(header.RecID)) ++depth;
    if (header.RecID == kRecEOF) --depth;
  } while (depth > 0);
  FRecords.Clear();
  records.Assign(FRecords);
}

void TShapeOutsideMsoChart::Write(TXLSStream& AStream) { FRecords.WriteAllRecs(AStream); }

}  // namespace xls
