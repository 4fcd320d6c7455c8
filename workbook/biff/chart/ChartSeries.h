#pragma once
// The series of a chart embedded in a sheet drawing, bound to the SERIES
// records of its tree: each series reads and writes its references (values,
// categories, bubble sizes, name) in the formulas of its AI records, and
// lists its data points (the DATAFORMAT records among its children). A
// series or point made anew gets its records from the default tables,
// inserted where the chart's record grammar places them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/chart/ChartDataPoint.h"
#include "workbook/biff/chart/ChartRecordFields.h"

namespace xls {

class TDrwChart;
class TFormulaHandler;
class TXLSChartSerie;
class TXLSChartSeries;

// The shape of the bars of a 3-D chart's series (its default point's
// 3DDATAFORMAT).
enum TSerieItemGeomtery : uint8_t {
  sigDefault,
  sigCylinder,
  sigPyramid,
  sigChoppedPyramid,
  sigCone,
  sigChoppedCone,
  sigLast
};

// The data points of a series other than its default point.
class TDataPoints {
public:
  explicit TDataPoints(TXLSChartSerie* AOwner) : FOwner(AOwner) {}
  TDataPoints(const TDataPoints&) = delete;
  TDataPoints& operator=(const TDataPoints&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TDataPoint& Items(int32_t AIndex) const;
  TDataPoint& operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new point: a DATAFORMAT record (point 0, the series' index and
  // number) with the default formats, directly after the series' first
  // DATAFORMAT ("Can not find insertion point." when it has none).
  TDataPoint& Add();
  // A point to be bound to a record read.
  TDataPoint& AddFromFile();
  // Removes the point's DATAFORMAT record from the series, then the point.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }

private:
  TXLSChartSerie* FOwner;
  std::vector<std::unique_ptr<TDataPoint>> FItems;
};

class TXLSChartSerie {
public:
  TXLSChartSerie(TXLSChartSeries* ACollection, TFormulaHandler* AFormulaHandler);
  ~TXLSChartSerie();
  TXLSChartSerie(const TXLSChartSerie&) = delete;
  TXLSChartSerie& operator=(const TXLSChartSerie&) = delete;

  // Binds the series to its SERIES record: its AI records by their link,
  // its DATAFORMAT records as the default point (point index 0xFFFF) or
  // data points. A DATAFORMAT without children raises
  // "DATAFORMAT has no child records".
  void AssignRecord(TChartRecord* ARecord);
  TChartRecord* Rec() const { return FRecord; }
  // The palette of the chart's workbook; nullptr for the default one.
  const TXc12Palette* Palette() const;
  // The position among the chart's series.
  int32_t Index() const;

  // The references of the AI records as formula text; empty for none.
  // Setting encodes the text (a 3-D area becomes a reference-class area)
  // and makes the AI a reference (a literal when the text encodes to
  // nothing); setting Values also sets the series' value count to the
  // cells of the area. A series without the AI raises "Property has no data".
  std::u16string Values() const { return Formula(FiRecAI_Values); }
  void SetValues(std::u16string_view AValue);
  std::u16string Values2() const { return Formula(FiRecAI_Values2); }
  void SetValues2(std::u16string_view AValue) { SetFormula(FiRecAI_Values2, AValue); }
  std::u16string Category() const { return Formula(FiRecAI_Category); }
  void SetCategory(std::u16string_view AValue) { SetFormula(FiRecAI_Category, AValue); }
  // A literal name reads in double quotes ("" without its text), a
  // reference as its formula. A text in double quotes is stored as the
  // literal (the quotes taken off), any other text as a reference.
  std::u16string SerieName() const;
  void SetSerieName(std::u16string_view AValue);
  TDataPoints& DataPoints() { return FDataPoints; }
  TDataPoint& DefDataPoint() { return *FDefDatapoint; }
  // True when the default point has its own formats (more than two
  // records below its DATAFORMAT). Setting true adds the default formats;
  // setting false leaves the records as they are.
  bool HasDefDataPoint() const;
  void SetHasDefDataPoint(bool AValue);
  TSerieItemGeomtery Geomtery() const;
  // Nothing happens without a 3DDATAFORMAT record or for sigLast.
  void SetGeomtery(TSerieItemGeomtery AValue);
  // The values AI's formula tokens; empty without them.
  std::vector<uint8_t> GetValuesFmla() const;

private:
  friend class TDataPoints;
  friend class TXLSChartSeries;

  TChartRecord& CheckedRecord() const;
  // The AI record at the child position; "Property has no data" for -1.
  TChartRecord& AI(int32_t AIndex) const;
  std::u16string Formula(int32_t AIndex) const;
  void SetFormula(int32_t AIndex, std::u16string_view AValue);
  // Keeps the AI positions after a child was inserted (ADelta 1) or removed
  // (-1) at AAt.
  void ShiftAIPositions(int32_t AAt, int32_t ADelta);
  // Sets every DATAFORMAT's series index to AIndex; series numbers above
  // ARemoved drop by one (ARemoved < 0: none removed).
  void Renumber(int32_t AIndex, int32_t ARemoved);

  TXLSChartSeries* FCollection;
  TChartRecord* FRecord = nullptr;
  TFormulaHandler* FFormulaHandler;
  int32_t FiRecAI_Values = -1;
  int32_t FiRecAI_Values2 = -1;
  int32_t FiRecAI_Category = -1;
  int32_t FiRecAI_SerieName = -1;
  TChartRecord* PRecGeomtery = nullptr;
  std::unique_ptr<TDataPoint> FDefDatapoint;
  TDataPoints FDataPoints;
};

class TXLSChartSeries {
public:
  TXLSChartSeries(TDrwChart* AOwner, TFormulaHandler* AFormulaHandler)
      : FOwner(AOwner), FFormulaHandler(AFormulaHandler) {}
  TXLSChartSeries(const TXLSChartSeries&) = delete;
  TXLSChartSeries& operator=(const TXLSChartSeries&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  TXLSChartSerie& Items(int32_t AIndex) const;
  TXLSChartSerie& operator[](int32_t AIndex) const { return Items(AIndex); }
  // A new series after the chart's last SERIES record ("Can not find
  // insertion point for serie" without one), with its own series index and
  // number, its values on the chart's source sheet, and its value count.
  TXLSChartSerie& Add();
  // A series to be bound to a record read.
  TXLSChartSerie& AddFromFile();
  // Removes the series' SERIES record from the tree, then the series; the
  // later series take their new positions as series index and number.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }
  int32_t IndexOf(const TXLSChartSerie* ASerie) const;
  TDrwChart* Owner() const { return FOwner; }

private:
  TDrwChart* FOwner;
  TFormulaHandler* FFormulaHandler;
  std::vector<std::unique_ptr<TXLSChartSerie>> FItems;
};

}  // namespace xls
