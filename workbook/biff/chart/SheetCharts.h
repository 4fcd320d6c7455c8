#pragma once
// The chart sheets of a BIFF workbook. Each is kept as its substream read
// into a record tree (see ChartRecord.h) and written back from it, with the
// Escher drawing of the shapes drawn on it when it has one. A chart sheet
// whose substream the tree cannot hold, and every chart sheet of a file
// before BIFF8, stays as its raw records, written back as they are.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/chart/ChartRecord.h"

namespace xls {

class TBIFFFontNumbers;
class TEscherDrawing;
class TXLSStream;

class TSheetChart : public TChartRecordOwner {
public:
  TSheetChart();
  ~TSheetChart() override;

  // The sheet's name (BOUNDSHEET), its hidden state (0 visible, 1 hidden,
  // 2 very hidden) and its position among the file's sheets.
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  uint8_t Hidden() const { return FHidden; }
  void SetHidden(uint8_t AValue) { FHidden = AValue; }
  int32_t SheetIndex() const { return FSheetIndex; }
  void SetSheetIndex(int32_t AValue) { FSheetIndex = AValue; }

  // The substream as read, BOF to EOF; emptied once the tree holds it.
  TBaseRecordStorage& RawRecords() { return FRawRecords; }
  const TBaseRecordStorage& RawRecords() const { return FRawRecords; }
  // The record tree; nullptr while the chart is kept raw.
  TChartRecordUpdate* Record() const { return FRecord.get(); }
  // Reads the raw records into a tree with AFonts; on success the raw
  // records are let go. Errors pass through (EChartRecordError, errors of
  // the record stream) and leave the chart raw.
  void ParseRawRecords(const TBIFFFontNumbers& AFonts);
  // Keeps the drawing read from the chart's records.
  void AddDrawing(std::unique_ptr<TEscherDrawing> ADrawing);
  TEscherDrawing* Drawing() const { return FDrawing.get(); }
  TEscherDrawing* ChartDrawing() const override { return FDrawing.get(); }

  // Writes the chart: the tree, or the raw records.
  void SaveToStream(TXLSStream& AStream, const TBIFFFontNumbers& AFonts);

private:
  std::u16string FName = u"Chart";
  uint8_t FHidden = 0;
  int32_t FSheetIndex = 0;
  TBaseRecordStorage FRawRecords;
  std::unique_ptr<TChartRecordUpdate> FRecord;
  std::unique_ptr<TEscherDrawing> FDrawing;
};

class TSheetCharts {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TSheetChart& Items(int32_t AIndex) const;
  TSheetChart& Add();
  void Clear() { FItems.clear(); }
  // The position of the chart sheet with that name (exact comparison); -1
  // when there is none.
  int32_t Find(std::u16string_view AName) const;

private:
  std::vector<std::unique_ptr<TSheetChart>> FItems;
};

}  // namespace xls
