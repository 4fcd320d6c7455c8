#pragma once
// The texts of a chart embedded in a sheet drawing (title, axis titles,
// data labels), each bound to its TEXT record and the POS, AI, OBJECTLINK
// and SERIESTEXT records below it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/chart/ChartRecordFields.h"

namespace xls {

class TDrwChart;

// What a label is attached to (the OBJECTLINK's linked object).
enum TChartLabelLink : uint8_t {
  cllChartTitle = 1,
  cllValueAxisTitle = 2,
  cllCategoryAxisTitle = 3,
  cllDataPoint = 4,
  cllSeriesAxisTitle = 7
};

class TChartLabel {
public:
  TChartLabel() = default;
  TChartLabel(const TChartLabel&) = delete;
  TChartLabel& operator=(const TChartLabel&) = delete;

  // Binds the label to a TEXT record and the records below it.
  void AssignRecord(TChartRecord* ARecord);
  TChartRecord* Rec() const { return FRecord; }

  // The POS offsets; "Property has no data" without a POS record.
  int32_t XOffset() const { return ChartLong(Checked(FRecPOS), 4); }
  void SetXOffset(int32_t AValue) { SetChartLong(Checked(FRecPOS), 4, AValue); }
  int32_t YOffset() const { return ChartLong(Checked(FRecPOS), 8); }
  void SetYOffset(int32_t AValue) { SetChartLong(Checked(FRecPOS), 8, AValue); }
  // The OBJECTLINK's series and point.
  int32_t SerieIndex() const { return ChartWord(Checked(FRecOBJECTLINK), 2); }
  void SetSerieIndex(int32_t AValue) { SetChartWord(Checked(FRecOBJECTLINK), 2, static_cast<uint16_t>(AValue)); }
  int32_t DataPointIndex() const { return ChartWord(Checked(FRecOBJECTLINK), 4); }
  void SetDataPointIndex(int32_t AValue) { SetChartWord(Checked(FRecOBJECTLINK), 4, static_cast<uint16_t>(AValue)); }
  // The SERIESTEXT's text; empty without one. Setting a text inserts the
  // SERIESTEXT after the AI when there is none ("Can not find insertion
  // point." without an AI), turns automatic text off and makes the AI a
  // literal; setting empty text removes the SERIESTEXT and turns
  // automatic text on.
  std::u16string Text() const;
  void SetText(std::u16string_view AValue);
  // Degrees; outside -360..360 raises "Invalid rotation.".
  int32_t Rotation() const;
  void SetRotation(int32_t AValue);

private:
  friend class TChartLabels;
  TChartRecord& Checked(TChartRecord* ARecord) const;

  TChartRecord* FRecord = nullptr;
  TChartRecord* FRecPOS = nullptr;
  TChartRecord* FRecAI = nullptr;
  TChartRecord* FRecOBJECTLINK = nullptr;
  TChartRecord* FRecSERIESTEXT = nullptr;
};

class TChartLabels {
public:
  explicit TChartLabels(TDrwChart* AOwner) : FOwner(AOwner) {}
  TChartLabels(const TChartLabels&) = delete;
  TChartLabels& operator=(const TChartLabels&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TChartLabel& Items(int32_t AIndex) const;
  TChartLabel& operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new label attached as ALink says: an axis title among the axis
  // titles of the CHART's AXISPARENT (EXLSException when the chart has
  // none; nothing is added then), any other among the CHART's own texts.
  TChartLabel& Add(TChartLabelLink ALink);
  // A label to be bound to a record read.
  TChartLabel& AddFromFile();
  // Removes the label's TEXT record from the tree, then the label.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }

private:
  TDrwChart* FOwner;
  std::vector<std::unique_ptr<TChartLabel>> FItems;
};

}  // namespace xls
