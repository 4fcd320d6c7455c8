#pragma once
// The charts embedded in a sheet drawing, each a handle on its chart shape
// whose objects (series, labels, default texts, plot area, frame) are bound
// to the records of the shape's chart tree. Edits change the records in
// place: a chart edited is written from its tree at the next save, one left
// alone keeps its records as read. A new chart is a chart shape of the
// sheet's drawing holding the default chart: a column chart of one series.
//
// A chart kept as raw records (its substream could not be read into a
// tree) is not filed: it stays in the drawing only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/EnumSet.h"
#include "workbook/biff/chart/ChartFormats.h"
#include "workbook/biff/chart/ChartLabels.h"
#include "workbook/biff/chart/ChartPlotArea.h"
#include "workbook/biff/chart/ChartSeries.h"
#include "workbook/biff/escher/DrawingObjects.h"

namespace xls {

class TShapeOutsideMsoChart;

enum TChartSheetOption : uint8_t { csoOnlyVisibleCells, csoDoNotSize };
using TChartSheetOptions = TEnumSet<TChartSheetOption>;

enum TChartEmptyCells : uint8_t { cecNotPlotted, cecZero, cecInterpolated };

class TDrwChart : public TDrwAnchor {
public:
  TDrwChart(TDrwCollection* ACollection, int32_t AId);
  ~TDrwChart() override;

  // Binds the objects to the chart's tree (see the file comment). Errors:
  // "Can not find CHART record." for a chart without tree, "Excpected Chart
  // record missing: TEXT" for a DEFAULTTEXT without its TEXT, those of the
  // series' binding; nothing stays bound then.
  void Bind();

  // The root of the chart's tree.
  TChartRecord* Rec() const;
  // The CHART record; nullptr for a tree without BOF and CHART.
  TChartRecord* RecCHART() const { return Live(FRecCHART); }
  // The records the objects are bound among: the CHART record's children,
  // or the top-level records of a tree without it.
  TChartRecord& Container() const;

  // The objects; each raises EXLSException once the chart's shape left the
  // drawing (its records went with it).
  TChartText& DefaultTextA() { return Live(FDefaultTextA); }
  TChartText& DefaultTextB() { return Live(FDefaultTextB); }
  TXLSChartSeries& Series() { return Live(FSeries); }
  TChartPlotArea& PlotArea() { return Live(FPlotArea); }
  TChartLabels& Labels() { return Live(FLabels); }
  TPaintFrame& Frame() { return Live(FFrame); }

  // The SHTPROPS fields; without the record "Property has no data".
  TChartSheetOptions SheetOptions() const;
  void SetSheetOptions(TChartSheetOptions AValue);
  bool PlotVisibleCellsOnly() const;
  void SetPlotVisibleCellsOnly(bool AValue);
  TChartEmptyCells EmptyCells() const;
  void SetEmptyCells(TChartEmptyCells AValue);

  // Points every 3-D reference of the chart's AI records at the sheet
  // ASheetIndex (through its EXTERNSHEET entry, made when missing); the
  // fonts of the FONTX records get one more use.
  void SourceSheet(int32_t ASheetIndex);
  // The EXTERNSHEET entry a new series refers to: the one of the last
  // SourceSheet, else the one of the first series' 3-D values reference,
  // else the entry of the chart's own sheet.
  int32_t SourceXti();

  // The palette of the workbook, which colours set through the objects
  // store the RGB values of; nullptr for the default one.
  const TXc12Palette* Palette() const;
  // The style sheet's fonts, which new records' FBI fonts join.
  TXc12Fonts& Fonts() const;
  TShapeOutsideMsoChart& ChartObject() const;

private:
  friend class TDrwCharts;
  template <class T>
  T& Live(T& AObject) const {
    Shape();
    return AObject;
  }
  void Unbind();
  // The EXTERNSHEET entry of sheet ASheetIndex, made when missing.
  int32_t SelfXti(int32_t ASheetIndex) const;

  TChartRecord* FRecord = nullptr;
  TChartRecord* FRecCHART = nullptr;
  TChartRecord* FRecSHTPROPS = nullptr;
  TChartText FDefaultTextA;
  TChartText FDefaultTextB;
  TChartLabels FLabels;
  TXLSChartSeries FSeries;
  TChartPlotArea FPlotArea;
  TPaintFrame FFrame;
  int32_t FSourceXti = -1;
};

class TDrwCharts : public TDrwItems<TDrwChart> {
public:
  TDrwCharts(TSheet* AOwner, TEscherDrawing* ADrawing, TFormulaHandler* AFormulaHandler, TXc12Fonts* AFonts)
      : TDrwItems(AOwner, ADrawing, AFormulaHandler), FFonts(AFonts) {}

  // A new chart shape holding the default chart, its series on sheet
  // ASheetIndex (rows 1 to 10 of the first column).
  TDrwChart* Add(int32_t ASheetIndex);
  // A new chart shape with an empty tree (no records, nothing bound).
  TDrwChart* AddClean(int32_t ASheetIndex);
  // Files a chart shape read from a file whose chart has a tree; nullptr
  // (nothing filed) for a chart kept raw. Errors of the binding pass
  // through, leaving nothing filed.
  TDrwChart* AddFromFile(TShapeClientAnchor* AShape);
  TDrwChart& GetDrwChart(int32_t AIndex) const { return (*this)[AIndex]; }
  // Every chart's SourceSheet.
  void SourceSheet(int32_t ASheetIndex);
  TXc12Fonts* Fonts() const { return FFonts; }

protected:
  TShapeClientAnchor* NewShape() override;
  std::u16string_view NamePrefix(const TShapeClientAnchor*) const override { return u"Chart "; }

private:
  TDrwChart* NewChart(int32_t ASheetIndex, bool ADefaultRecords);

  TXc12Fonts* FFonts;
};

}  // namespace xls
