#pragma once
// The object of an embedded chart: the chart substream that follows the
// shape's OBJ record (BOF .. its EOF, nested substreams included), kept as
// raw records and written back byte for byte.

#include <cstdint>

#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/ShapeObject.h"

namespace xls {

class TShapeOutsideMsoChart : public TShapeOutsideMso {
public:
  TShapeOutsideMsoChart(uint16_t AObjId, TEscherGroup* ADrawingGroup, TXc12Fonts* AFonts)
      : TShapeOutsideMso(AObjId, mstChart), FDrawingGroup(ADrawingGroup), FFonts(AFonts) {}

  // ADest must be a chart object ("Wrong type of shape in Assign"); it gets
  // a copy of the records.
  void Assign(TShapeOutsideMso& ADest) const override;
  // Reads from the BOF that must come next up to the EOF that closes it.
  // No BOF, or a stream ending before that EOF, raises EEscherError.
  void Read(TXLSStream& AStream) override;
  void Write(TXLSStream& AStream) override;

  TBaseRecordStorage& Records() { return FRecords; }
  const TBaseRecordStorage& Records() const { return FRecords; }
  TEscherGroup* DrawingGroup() const { return FDrawingGroup; }
  TXc12Fonts* Fonts() const { return FFonts; }

private:
  TBaseRecordStorage FRecords;
  TEscherGroup* FDrawingGroup = nullptr;
  TXc12Fonts* FFonts = nullptr;
};

}  // namespace xls
