#pragma once
// The object of an embedded chart: the chart substream that follows the
// shape's OBJ record (BOF .. its EOF). Read keeps it as raw records; once
// the workbook's fonts are known, ParseRawRecords reads them into a record
// tree (see ChartRecord.h), which is written back from then on. A chart
// whose substream the tree cannot hold stays raw and is written back byte
// for byte.

#include <cstdint>
#include <memory>

#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/biff/escher/ShapeObject.h"

namespace xls {

class TBIFFFontNumbers;

class TShapeOutsideMsoChart : public TShapeOutsideMso, public TChartRecordOwner {
public:
  TShapeOutsideMsoChart(uint16_t AObjId, TEscherGroup* ADrawingGroup, TXc12Fonts* AFonts);
  ~TShapeOutsideMsoChart() override;

  // ADest must be a chart object ("Wrong type of shape in Assign"); it gets
  // a copy of the records (of the tree, or the raw ones).
  void Assign(TShapeOutsideMso& ADest) const override;
  // Reads from the BOF that must come next up to the EOF that closes it.
  // No BOF, or a stream ending before that EOF, raises EEscherError.
  void Read(TXLSStream& AStream) override;
  // The tree when there is one (FBI and FONTX with the font numbers given
  // to ParseRawRecords), else the raw records.
  void Write(TXLSStream& AStream) override;

  // Reads the raw records into a tree with AFonts, which the chart keeps
  // for writing; on success the raw records are let go. Errors pass
  // through (EChartRecordError, errors of the record stream) and leave the
  // chart raw.
  void ParseRawRecords(std::shared_ptr<const TBIFFFontNumbers> AFonts);
  // An empty tree for a chart made anew, in place of any records; the
  // chart writes it with the font numbers given by SetFontNumbers.
  TChartRecordUpdate& NewRecord();
  void SetFontNumbers(std::shared_ptr<const TBIFFFontNumbers> AFonts) { FFontNumbers = std::move(AFonts); }
  // The substream as read; emptied once the tree holds it.
  TBaseRecordStorage& Records() { return FRecords; }
  const TBaseRecordStorage& Records() const { return FRecords; }
  // The record tree; nullptr while the chart is kept raw.
  TChartRecordUpdate* Record() const { return FRecord.get(); }
  // Keeps the drawing read from the chart's records.
  void AddDrawing(std::unique_ptr<TEscherDrawing> ADrawing);
  TEscherDrawing* ChartDrawing() const override { return FDrawing.get(); }
  TEscherGroup* DrawingGroup() const { return FDrawingGroup; }
  TXc12Fonts* Fonts() const { return FFonts; }

private:
  TBaseRecordStorage FRecords;
  std::unique_ptr<TChartRecordUpdate> FRecord;
  std::shared_ptr<const TBIFFFontNumbers> FFontNumbers;
  std::unique_ptr<TEscherDrawing> FDrawing;
  TEscherGroup* FDrawingGroup = nullptr;
  TXc12Fonts* FFonts = nullptr;
};

}  // namespace xls
