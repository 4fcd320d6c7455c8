#pragma once
// Small objects over the records of a chart's tree: each is bound to one
// record and reads or writes fields of that record's body in place, so
// that writing the tree writes the change. Objects with sub-objects bind
// those to the record's children.
//
// Every property of an unbound object raises "Property has no data.", and
// every field is checked against the body it is read from or written to: a
// record too short for the field raises EXLSException, never reads or
// writes past its body.
//
// Colours are palette indexes. A stored index above 64 reads as 64, the
// automatic colour; writing an index also stores that palette entry's RGB
// value in the record's RGB field, from the palette given with SetPalette
// (the default palette until one is).

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/EnumSet.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TGelFrame;

class TRecordObject {
public:
  TRecordObject() = default;
  virtual ~TRecordObject() = default;
  TRecordObject(const TRecordObject&) = delete;
  TRecordObject& operator=(const TRecordObject&) = delete;

  // Binds the object (and its sub-objects) to ARecord; nullptr unbinds.
  virtual void AssignRecord(TChartRecord* ARecord) { FRecord = ARecord; }
  bool Valid() const { return FRecord != nullptr; }
  TChartRecord* Rec() const { return FRecord; }

  // The palette colour indexes are written with (not owned; nullptr for
  // the default palette); objects with sub-objects pass it on.
  virtual void SetPalette(const TXc12Palette* APalette) { FPalette = APalette; }
  const TXc12Palette& Palette() const;

protected:
  // The bound record; EXLSException "Property has no data." when none is.
  TChartRecord& CheckedRecord() const;

  // Fields of the bound record's body, little-endian; each checks the
  // binding and that the body holds the field.
  uint8_t GetByte(size_t AAt) const;
  uint16_t GetWord(size_t AAt) const;
  uint32_t GetLong(size_t AAt) const;
  double GetDouble(size_t AAt) const;
  bool GetBit(size_t AAt, int ABit) const { return (GetWord(AAt) >> ABit) & 1u; }
  void SetByte(size_t AAt, uint8_t AValue);
  void SetWord(size_t AAt, uint16_t AValue);
  void SetLong(size_t AAt, uint32_t AValue);
  void SetDouble(size_t AAt, double AValue);
  void SetBit(size_t AAt, int ABit, bool AValue);
  // A colour index read capped at 64; written with the palette's RGB at
  // ARGBAt.
  TXc12IndexColor GetColor(size_t AIndexAt) const;
  void SetColor(size_t AIndexAt, size_t ARGBAt, TXc12IndexColor AValue);
  // Binds AObject to ARecord unless it is bound already: an object stands
  // for the first child of its kind.
  static void BindFirst(TRecordObject& AObject, TChartRecord& ARecord) {
    if (!AObject.Valid()) AObject.AssignRecord(&ARecord);
  }
  // EXLSException AMessage when AValue is outside ALow..AHigh.
  static void CheckRange(int64_t AValue, int64_t ALow, int64_t AHigh, const char* AMessage);

  // The field's bytes, checked as the accessors check them.
  uint8_t* Field(size_t AAt, size_t AWidth) const;

  TChartRecord* FRecord = nullptr;
  const TXc12Palette* FPalette = nullptr;
};

// The fields of a record that no object of its own stands for (the
// chart-group record of a style, a data point's pie slice).
class TRecordFields : public TRecordObject {
public:
  using TRecordObject::GetBit;
  using TRecordObject::GetByte;
  using TRecordObject::GetWord;
  using TRecordObject::SetBit;
  using TRecordObject::SetWord;
};

// The position of the first child of ARecord at or after AFrom whose id is
// not one of AIds: where a record that follows them in the chart grammar
// goes.
int32_t PositionAfter(const TChartRecord& ARecord, std::initializer_list<uint16_t> AIds, int32_t AFrom = 0);

enum TChartLineStyle : uint8_t {
  clsSolid, clsDash, clsDot, clsDashDot, clsDashDotDot, clsNone, clsDarkGray, clsMediumGray, clsLightGray
};
enum TChartMarkerStyle : uint8_t {
  cmsNone, cmsSquare, cmsDiamond, cmsTriangle, cmsX, cmsStar, cmsDowJones, cmsStandardDeviation, cmsCircle, cmsPlus
};
enum TTickType : uint8_t { ttInvisible, ttInside, ttOutside, ttCrossAxis };
enum TTickLablePos : uint8_t { tlpInvisible, tlpLowEnd, tlpHighEnd, tlpNextToAxis };
enum TCatSerAxisScalingOption : uint8_t { csasoCrossesMidCategory, csasoValueCrossesRight, csasoReverseCategories };
using TCatSerAxisScalingOptions = TEnumSet<TCatSerAxisScalingOption>;
enum TValueAxisScalingOption : uint8_t {
  vasoAutoMin, vasoAutoMax, vasoAutoMajor, vasoAutoMinor, vasoAutoCross, vasoLogScale, vasoReverse, vasoCategoryAxisCrossing
};
using TValueAxisScalingOptions = TEnumSet<TValueAxisScalingOption>;
enum TChart3DOption : uint8_t { c3doPerspectiveTrans, c3doClusterdCols, c3doAutoScaling, c3do2dWalls };
using TChart3DOptions = TEnumSet<TChart3DOption>;
// The values are those the LEGEND record stores.
enum TChartLegendType : uint8_t { cltBottom = 0, cltCorner = 1, cltTop = 2, cltRight = 3, cltLeft = 4, cltNotDocked = 7 };
enum TChartLegendSpacing : uint8_t { clsClose, clsMedium, clsOpen };
enum TGradientFillStyle : uint8_t {
  gfsHorizontal, gfsVertical, gfsDiagonalUp, gfsDiagonalDown, gfsFromCorner, gfsFromCenter
};
// Scoped: the cell types own the name xctNone.
enum class TXLSChartType : uint8_t {
  xctNone, xctArea, xctBubble, xctColumn, xctLine, xctPie, xctRadar, xctScatter, xctSurface
};

// LINEFORMAT.
class TLineFormat : public TRecordObject {
public:
  TXc12IndexColor LineColor() const { return GetColor(10); }
  void SetLineColor(TXc12IndexColor AValue) { SetColor(10, 0, AValue); }
  TChartLineStyle LineStyle() const { return static_cast<TChartLineStyle>(GetByte(4)); }
  void SetLineStyle(TChartLineStyle AValue) { SetWord(4, AValue); }
  bool Automatic() const { return GetBit(8, 0); }
  void SetAutomatic(bool AValue) { SetBit(8, 0, AValue); }
};

// AREAFORMAT.
class TAreaFormat : public TRecordObject {
public:
  TXc12IndexColor ForegroundColor() const { return GetColor(12); }
  void SetForegroundColor(TXc12IndexColor AValue) { SetColor(12, 0, AValue); }
  TXc12IndexColor BackgroundColor() const { return GetColor(14); }
  void SetBackgroundColor(TXc12IndexColor AValue) { SetColor(14, 4, AValue); }
  TXc12FillPattern Pattern() const { return static_cast<TXc12FillPattern>(GetByte(8)); }
  void SetPattern(TXc12FillPattern AValue) { SetWord(8, AValue); }
  bool Automatic() const { return GetBit(10, 0); }
  void SetAutomatic(bool AValue) { SetBit(10, 0, AValue); }
  bool SwapColorWhenNeg() const { return GetBit(10, 1); }
  void SetSwapColorWhenNeg(bool AValue) { SetBit(10, 1, AValue); }
};

// MARKERFORMAT.
class TMarkerFormat : public TRecordObject {
public:
  TXc12IndexColor ForegroundColor() const { return GetColor(12); }
  void SetForegroundColor(TXc12IndexColor AValue) { SetColor(12, 0, AValue); }
  TXc12IndexColor BackgroundColor() const { return GetColor(14); }
  void SetBackgroundColor(TXc12IndexColor AValue) { SetColor(14, 4, AValue); }
  TChartMarkerStyle MarkerStyle() const { return static_cast<TChartMarkerStyle>(GetByte(8)); }
  // Also clears the option flags (automatic among them).
  void SetMarkerStyle(TChartMarkerStyle AValue);
  bool Automatic() const { return GetBit(10, 0); }
  void SetAutomatic(bool AValue) { SetBit(10, 0, AValue); }
  uint32_t Size() const { return GetLong(16); }
  void SetSize(uint32_t AValue) { SetLong(16, AValue); }
};

// A chart's TEXT record.
class TChartText : public TRecordObject {
public:
  TXc12IndexColor Color() const { return GetColor(26); }
  // Turns the automatic colour off.
  void SetColor(TXc12IndexColor AValue);
  // The font of the last FONTX child; nullptr without one.
  TXc12Font* Font() const;
};

// TICK.
class TTickFormat : public TRecordObject {
public:
  TTickType MajorTick() const { return static_cast<TTickType>(GetByte(0)); }
  void SetMajorTick(TTickType AValue) { SetByte(0, AValue); }
  TTickType MinorTick() const { return static_cast<TTickType>(GetByte(1)); }
  void SetMinorTick(TTickType AValue) { SetByte(1, AValue); }
  TTickLablePos LabelPosition() const { return static_cast<TTickLablePos>(GetByte(2)); }
  void SetLabelPosition(TTickLablePos AValue) { SetByte(2, AValue); }
  TXc12IndexColor LabelColor() const { return GetColor(26); }
  // Index 64 turns the automatic colour on, any other off.
  void SetLabelColor(TXc12IndexColor AValue);
  uint16_t TextRotation() const { return GetWord(28); }
  // A rotation other than 0 turns the automatic rotation off.
  void SetTextRotation(uint16_t AValue);
};

// CATSERRANGE.
class TCatSerAxisScaling : public TRecordObject {
public:
  uint16_t CrossingPoint() const { return GetWord(0); }
  void SetCrossingPoint(int32_t AValue) { SetPositive(0, AValue); }
  uint16_t LabelsFrequency() const { return GetWord(2); }
  void SetLabelsFrequency(int32_t AValue) { SetPositive(2, AValue); }
  uint16_t TickMarksFrequency() const { return GetWord(4); }
  void SetTickMarksFrequency(int32_t AValue) { SetPositive(4, AValue); }
  TCatSerAxisScalingOptions Options() const { return TCatSerAxisScalingOptions::FromBits(GetWord(6) & 0x07); }
  void SetOptions(TCatSerAxisScalingOptions AValue);

private:
  // "Value out of range" for 0 or less (and beyond a word).
  void SetPositive(size_t AAt, int32_t AValue);
};

// VALUERANGE. Setting one of the five values fixes it (clears its
// automatic option); only Options makes a value automatic again. Values
// that are not finite numbers are refused.
class TValueAxisScaling : public TRecordObject {
public:
  double MinValue() const { return GetDouble(0); }
  void SetMinValue(double AValue) { SetValue(0, AValue); }
  double MaxValue() const { return GetDouble(8); }
  void SetMaxValue(double AValue) { SetValue(1, AValue); }
  double MajorInc() const { return GetDouble(16); }
  void SetMajorInc(double AValue) { SetValue(2, AValue); }
  double MinorInc() const { return GetDouble(24); }
  void SetMinorInc(double AValue) { SetValue(3, AValue); }
  double CategoryAxisCrossing() const { return GetDouble(32); }
  void SetCategoryAxisCrossing(double AValue) { SetValue(4, AValue); }
  TValueAxisScalingOptions Options() const { return TValueAxisScalingOptions::FromBits(GetWord(40) & 0xFF); }
  void SetOptions(TValueAxisScalingOptions AValue);

private:
  // The value at 8 * AIndex, its automatic option bit AIndex.
  void SetValue(int AIndex, double AValue);
};

// 3D (the 3-D view of a chart group).
class TChart3D : public TRecordObject {
public:
  uint16_t Rotation() const { return GetWord(0); }
  void SetRotation(int32_t AValue);
  int16_t Elevation() const { return static_cast<int16_t>(GetWord(2)); }
  void SetElevation(int32_t AValue);
  uint16_t Distance() const { return GetWord(4); }
  void SetDistance(int32_t AValue);
  uint16_t RelHeight() const { return GetWord(6); }
  void SetRelHeight(uint16_t AValue) { SetWord(6, AValue); }
  uint16_t RelDepth() const { return GetWord(8); }
  void SetRelDepth(uint16_t AValue) { SetWord(8, AValue); }
  uint16_t SeriesSpace() const { return GetWord(10); }
  void SetSeriesSpace(uint16_t AValue) { SetWord(10, AValue); }
  TChart3DOptions Options() const;
  void SetOptions(TChart3DOptions AValue);
};

// FRAME with its line and area formats and its fill effects (GELFRAME).
class TPaintFrame : public TRecordObject {
public:
  TPaintFrame();
  ~TPaintFrame() override;
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;

  TLineFormat& LineFormat() { return FLineFormat; }
  TAreaFormat& AreaFormat() { return FAreaFormat; }
  TGelFrame& FillEffects() { return *FFillEffects; }
  bool HasFillEffects() const;
  // True adds a GELFRAME after the formats with the default fill; false
  // removes it.
  void SetHasFillEffects(bool AValue);

  // Adds a FRAME with a LINEFORMAT and an AREAFORMAT (white fill, thin
  // automatic line) to AOwner at AIndex; the new FRAME.
  static TChartRecord& AddDefaultFrame(TChartRecord& AOwner, int32_t AIndex);

private:
  TLineFormat FLineFormat;
  TAreaFormat FAreaFormat;
  std::unique_ptr<TGelFrame> FFillEffects;
};

// LEGEND.
class TChartLegend : public TRecordObject {
public:
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;

  TChartLegendType LegendType() const { return static_cast<TChartLegendType>(GetByte(16)); }
  void SetLegendType(TChartLegendType AValue) { SetByte(16, AValue); }
  TChartLegendSpacing LegendSpacing() const { return static_cast<TChartLegendSpacing>(GetByte(17)); }
  void SetLegendSpacing(TChartLegendSpacing AValue) { SetByte(17, AValue); }
  bool Vertical() const { return GetBit(18, 4); }
  void SetVertical(bool AValue) { SetBit(18, 4, AValue); }

  TPaintFrame& Frame() { return FFrame; }
  bool HasFrame() const { return FFrame.Valid(); }
  // True adds a default frame after the legend's position and text; false
  // removes it.
  void SetHasFrame(bool AValue);

private:
  TPaintFrame FFrame;
};

// AXIS with its ticks.
class TChartAxis : public TRecordObject {
public:
  void AssignRecord(TChartRecord* ARecord) override;
  void SetPalette(const TXc12Palette* APalette) override;
  TTickFormat& Tick() { return FTick; }

protected:
  // Binds the child ARecord when it is a scaling record of the axis.
  virtual void AssignScaling(TChartRecord* ARecord) { (void)ARecord; }

private:
  TTickFormat FTick;
};

// A category or series axis: ticks and CATSERRANGE.
class TCategoryAxis : public TChartAxis {
public:
  TCatSerAxisScaling& CatSerAxisScaling() { return FScaling; }

protected:
  void AssignScaling(TChartRecord* ARecord) override;

private:
  TCatSerAxisScaling FScaling;
};

class TSerieAxis : public TCategoryAxis {};

// A value axis: ticks and VALUERANGE.
class TValueAxis : public TChartAxis {
public:
  TValueAxisScaling& ValueAxisScaling() { return FScaling; }

protected:
  void AssignScaling(TChartRecord* ARecord) override;

private:
  TValueAxisScaling FScaling;
};

}  // namespace xls
