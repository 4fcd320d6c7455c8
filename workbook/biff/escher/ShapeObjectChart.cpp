/*
 * Carries an embedded chart's substream as raw records or as a record tree. Read fills the raw
 * store and drops an older tree, ParseRawRecords turns the raw records into a tree and empties the
 * store, and NewRecord starts with an empty tree. Write takes the tree when there are font numbers
 * to go with it, else the raw records.
 */
#include "workbook/biff/escher/ShapeObjectChart.h"

#include <vector>

#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherDrawing.h"

namespace xls {

TShapeOutsideMsoChart::TShapeOutsideMsoChart(uint16_t AObjId, TEscherGroup* ADrawingGroup, TXc12Fonts* AFonts)
    : TShapeOutsideMso(AObjId, mstChart), FDrawingGroup(ADrawingGroup), FFonts(AFonts) {}

TShapeOutsideMsoChart::~TShapeOutsideMsoChart() = default;

void TShapeOutsideMsoChart::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeOutsideMsoChart*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  if (dest == this) return;
  dest->FRecords.Clear();
  FRecords.Assign(dest->FRecords);
  dest->FRecord.reset();
  if (FRecord) {
    std::unique_ptr<TChartRecord> copy = FRecord->Clone(nullptr);
    dest->FRecord.reset(static_cast<TChartRecordUpdate*>(copy.release()));
    dest->FRecord->SetOwner(dest);
  }
  dest->FFontNumbers = FFontNumbers;
}

void TShapeOutsideMsoChart::Read(TXLSStream& AStream) {
  // Collected locally, so a throw midway leaves the chart as it was.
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
    // Nested substreams count too: BOF BOF EOF EOF takes depth through 1, 2, 1, 0, and the loop
    // ends at the last EOF.
    if (IsBOFId(header.RecID)) ++depth;
    if (header.RecID == kRecEOF) --depth;
  } while (depth > 0);
  FRecords.Clear();
  records.Assign(FRecords);
  // An older tree must go, since Write would prefer it to the records just read.
  FRecord.reset();
  FDrawing.reset();
}

void TShapeOutsideMsoChart::Write(TXLSStream& AStream) {
  if (FRecord && FFontNumbers)
    FRecord->Write(AStream, *FFontNumbers);
  else
    FRecords.WriteAllRecs(AStream);
}

void TShapeOutsideMsoChart::ParseRawRecords(std::shared_ptr<const TBIFFFontNumbers> AFonts) {
  // AFonts must not be null. The raw records are cleared last, so a throw here keeps them.
  FRecord = TChartRecord::FromRecords(FRecords, this, *AFonts);
  FFontNumbers = std::move(AFonts);
  FRecords.Clear();
}

TChartRecordUpdate& TShapeOutsideMsoChart::NewRecord() {
  FRecords.Clear();
  FDrawing.reset();
  FRecord = TChartRecord::CreateRoot(this);
  return *FRecord;
}

void TShapeOutsideMsoChart::AddDrawing(std::unique_ptr<TEscherDrawing> ADrawing) { FDrawing = std::move(ADrawing); }

}  // namespace xls
