#pragma once
// The plot area of a chart: its AXISPARENT record, with the chart-group
// style (CHARTFORMAT, whose first child, the chart-group record, decides
// the chart type), the axes and the frame.

#include <cstdint>
#include <memory>

#include "workbook/biff/chart/ChartDataPoint.h"
#include "workbook/biff/chart/ChartFormats.h"

namespace xls {

// A chart group: a CHARTFORMAT record with its chart-group record, legend,
// 3-D view and default data point. Properties of the chart-group record
// raise "Property has no data." when the CHARTFORMAT has no children.
class TChartStyle : public TRecordObject {
public:
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;
  virtual TXLSChartType GetChartType() const { return TXLSChartType::xctNone; }

  bool VaryColors() const { return GetBit(16, 0); }
  void SetVaryColors(bool AValue) { SetBit(16, 0, AValue); }
  TChartLegend& Legend() { return FLegend; }
  TChart3D& Chart3D() { return FChart3D; }
  TDataPoint& DefDatapoint() { return FDefDatapoint; }
  bool HasDefDataPoint() const { return FDefDatapoint.Valid(); }
  // True adds a default data point with the default formats; a default
  // point once there is not removed (false raises when there is one).
  void SetHasDefDataPoint(bool AValue);

protected:
  // The chart-group record.
  TRecordFields FGroup;

private:
  TChartLegend FLegend;
  TChart3D FChart3D;
  TDataPoint FDefDatapoint;
};

class TChartStyleBarColumn : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctColumn; }
  bool IsBar() const { return FGroup.GetBit(4, 0); }
  void SetIsBar(bool AValue) { FGroup.SetBit(4, 0, AValue); }
  bool Stacked() const { return FGroup.GetBit(4, 1); }
  void SetStacked(bool AValue) { FGroup.SetBit(4, 1, AValue); }
};

class TChartStyleLine : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctLine; }
  bool Stacked() const { return FGroup.GetBit(0, 0); }
  void SetStacked(bool AValue) { FGroup.SetBit(0, 0, AValue); }
  bool CategoryAsPercent() const { return FGroup.GetBit(0, 1); }
  void SetCategoryAsPercent(bool AValue) { FGroup.SetBit(0, 1, AValue); }
  bool Shadow() const { return FGroup.GetBit(0, 2); }
  void SetShadow(bool AValue) { FGroup.SetBit(0, 2, AValue); }
};

class TChartStylePie : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctPie; }
  int32_t Angle() const { return FGroup.GetWord(0); }
  // 0..360, else "Value out of range".
  void SetAngle(int32_t AValue);
  int32_t DonutHole() const { return FGroup.GetWord(2); }
  // 0..100, else "Value out of range".
  void SetDonutHole(int32_t AValue);
  bool Shadow() const { return FGroup.GetBit(4, 0); }
  void SetShadow(bool AValue) { FGroup.SetBit(4, 0, AValue); }
  bool LeaderLines() const { return FGroup.GetBit(4, 1); }
  void SetLeaderLines(bool AValue) { FGroup.SetBit(4, 1, AValue); }
};

class TChartStyleArea : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctArea; }
};

class TChartStyleScatter : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return IsBubble() ? TXLSChartType::xctBubble : TXLSChartType::xctScatter; }
  int32_t BubblePercent() const { return FGroup.GetWord(0); }
  // 0..100, else "Value out of range".
  void SetBubblePercent(int32_t AValue);
  bool BubbleIsArea() const { return FGroup.GetWord(2) == 1; }
  void SetBubbleIsArea(bool AValue) { FGroup.SetWord(2, AValue ? 1 : 2); }
  bool IsBubble() const { return FGroup.GetBit(4, 0); }
  void SetIsBubble(bool AValue) { FGroup.SetBit(4, 0, AValue); }
  bool NegativeBubble() const { return FGroup.GetBit(4, 1); }
  void SetNegativeBubble(bool AValue) { FGroup.SetBit(4, 1, AValue); }
  bool Shadow() const { return FGroup.GetBit(4, 2); }
  void SetShadow(bool AValue) { FGroup.SetBit(4, 2, AValue); }
};

class TChartStyleRadar : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctRadar; }
  bool AxisLabels() const { return FGroup.GetBit(0, 0); }
  void SetAxisLabels(bool AValue) { FGroup.SetBit(0, 0, AValue); }
  bool Shadow() const { return FGroup.GetBit(0, 1); }
  void SetShadow(bool AValue) { FGroup.SetBit(0, 1, AValue); }
};

class TChartStyleSurface : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctSurface; }
};

class TChartStyleRadarArea : public TChartStyleRadar {};

// Bar of pie and pie of pie.
class TChartStyleBopPop : public TChartStyle {
public:
  TXLSChartType GetChartType() const override { return TXLSChartType::xctPie; }
};

class TChartPlotArea : public TRecordObject {
public:
  // Binds the first CHARTFORMAT (its chart-group record selects the style:
  // "Chart style record is missing" without one, "Unknown chart style
  // %.4X" for an id that is none), the axes by type ("Unknown axis type
  // %d") and the frame.
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;

  // "Property has no data." when the plot area has no chart group.
  TChartStyle& ChartStyle() const;
  bool HasChartStyle() const { return FChartStyle != nullptr; }
  TCategoryAxis& CategoryAxis() { return FCategoryAxis; }
  TValueAxis& ValueAxis() { return FValueAxis; }
  TSerieAxis& SerieAxis() { return FSerieAxis; }
  TPaintFrame& Frame() { return FFrame; }

  TXLSChartType ChartType() const { return ChartStyle().GetChartType(); }
  // Replaces the chart group's records by the default ones of the type
  // (with a legend); the type it has already changes nothing; TXLSChartType::xctNone
  // raises "Invalid chart type".
  void SetChartType(TXLSChartType AValue);
  bool HasLegend() const { return ChartStyle().Legend().Valid(); }
  void SetHasLegend(bool AValue);
  bool Is3D() const { return ChartStyle().Chart3D().Valid(); }
  void SetIs3D(bool AValue);

private:
  std::unique_ptr<TChartStyle> FChartStyle;
  TCategoryAxis FCategoryAxis;
  TValueAxis FValueAxis;
  TSerieAxis FSerieAxis;
  TPaintFrame FFrame;
};

}  // namespace xls
