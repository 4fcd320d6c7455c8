#pragma once
// One data point of a chart series, or the default point of a series or a
// chart style: a DATAFORMAT record with its line, area and marker formats,
// its pie slice (PIEFORMAT) and its data labels (ATTACHEDLABEL).

#include <cstdint>

#include "platform/EnumSet.h"
#include "workbook/biff/chart/ChartFormats.h"

namespace xls {

// The data labels a point shows, one bit each in this order.
enum TChartDataLabel : uint8_t { cdlValue, cdlValuePercent, cdlSmoothedLine, cdlCategory, cdlBubbleSize };
using TChartDataLabels = TEnumSet<TChartDataLabel>;

class TDataPoint : public TRecordObject {
public:
  // A DATAFORMAT without children raises "DATAFORMAT has no child records"
  // (and leaves the point unbound).
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;

  // The point's index in its series; 0xFFFF for a default point.
  int32_t PointIndex() const { return GetWord(0); }
  // "Point index out of range." below 0 or beyond a word.
  void SetPointIndex(int32_t AValue);
  // The distance of the pie slice from the centre, percent; without a
  // PIEFORMAT "Property has no data.", outside 0..100 "Value out of range".
  int32_t PieSliceDist() const;
  void SetPieSliceDist(int32_t AValue);
  // The data labels shown (the ATTACHEDLABEL flags); "Property has no
  // data." without an ATTACHEDLABEL.
  TChartDataLabels DataLablel() const;
  void SetDataLablel(TChartDataLabels AValue);

  TLineFormat& LineFormat() { return FLineFormat; }
  TAreaFormat& AreaFormat() { return FAreaFormat; }
  TMarkerFormat& MarkerFormat() { return FMarkerFormat; }

private:
  TLineFormat FLineFormat;
  TAreaFormat FAreaFormat;
  TMarkerFormat FMarkerFormat;
  TRecordFields FRecPIEFORMAT;
  TRecordFields FRecATTACHEDLABEL;
};

}  // namespace xls
