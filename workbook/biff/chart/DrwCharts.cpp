/*
 * Ties a chart on a sheet's drawing to its record tree and makes new charts with their default
 * records. ChartObject finds the chart object of the shape, Bind walks its tree and hands the
 * records to the member objects, and the option accessors then work on the SHTPROPS record found
 * there. NewChart keeps a fixed order: add the item, fill the records, point the formulas at the
 * sheet, set the font numbers, bind. The source sheet is kept as an EXTERNSHEET index in
 * FSourceXti, and SourceXti works one out while none is set.
 */
#include "workbook/biff/chart/DrwCharts.h"

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr uint16_t kShtPropsVisibleOnly = 0x0002;
constexpr uint16_t kShtPropsNoSize = 0x0004;

// Visits a record before its children; ARecord itself is not visited.
template <class TVisit>
void ForEachRecord(TChartRecord& ARecord, TVisit AVisit) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    AVisit(ARecord.GetItems(i));
    ForEachRecord(ARecord.GetItems(i), AVisit);
  }
}

}  // namespace

// ---- TDrwChart ----------------------------------------------------------------------------------

TDrwChart::TDrwChart(TDrwCollection* ACollection, int32_t AId)
    : TDrwAnchor(ACollection, AId), FLabels(this), FSeries(this, ACollection ? ACollection->FormulaHandler() : nullptr) {}

TDrwChart::~TDrwChart() = default;

TShapeOutsideMsoChart& TDrwChart::ChartObject() const {
  auto* chart = dynamic_cast<TShapeOutsideMsoChart*>(Shape().ShpInterface());
  if (!chart) throw EXLSException(u"The drawing object " + Name() + u" is no chart");
  return *chart;
}

TChartRecord* TDrwChart::Rec() const { return ChartObject().Record(); }

// Bind leaves FRecCHART empty for a tree that does not open with BOF; the root then serves as the
// container.
TChartRecord& TDrwChart::Container() const {
  if (Live(FRecCHART)) return *FRecCHART;
  TChartRecord* root = Rec();
  if (!root) throw EXLSException("Can not find CHART record.");
  return *root;
}

// The cast needs FCollection to be a TDrwCharts.
TXc12Fonts& TDrwChart::Fonts() const {
  TXc12Fonts* fonts = static_cast<TDrwCharts*>(FCollection)->Fonts();
  if (!fonts) throw EXLSException("The chart's sheet has no style sheet");
  return *fonts;
}

// Leaves FSourceXti alone, so a chart that is bound again still knows its source sheet.
void TDrwChart::Unbind() {
  FRecord = FRecCHART = FRecSHTPROPS = nullptr;
  FDefaultTextA.AssignRecord(nullptr);
  FDefaultTextB.AssignRecord(nullptr);
  FLabels.Clear();
  FSeries.Clear();
  FPlotArea.AssignRecord(nullptr);
  FFrame.AssignRecord(nullptr);
}

void TDrwChart::Bind() {
  Unbind();
  TChartRecord* root = Rec();
  if (!root) throw EXLSException("Can not find CHART record.");
  // If a record below raises, the objects bound so far are released again, so the chart does not
  // stay half bound.
  auto undo = OnScopeFailure([&] { Unbind(); });
  FRecord = root;
  TChartRecord* walk = root;
  // When BOF comes first, the series and the rest are children of the CHART record one level down.
  // Otherwise, or when no CHART is found, the root's own children are walked.
  if (root->Count() > 0 && root->GetItems(0).RecId() == kRecBOF) {
    const int32_t chart = root->FindRecord(kRecCHART);
    if (chart >= 0) {
      FRecCHART = &root->GetItems(chart);
      walk = FRecCHART;
    }
  }
  for (int32_t i = 0; i < walk->Count(); ++i) {
    TChartRecord& r = walk->GetItems(i);
    switch (r.RecId()) {
      case kRecSERIES: FSeries.AddFromFile().AssignRecord(&r); break;
      case kRecDEFAULTTEXT: {
        if (i + 1 >= walk->Count() || walk->GetItems(i + 1).RecId() != kRecTEXT)
          throw EXLSException("Excpected Chart record missing: TEXT");
        const uint16_t type = ChartWord(r, 0);
        if (type == 2) FDefaultTextA.AssignRecord(&walk->GetItems(i + 1));
        if (type == 3) FDefaultTextB.AssignRecord(&walk->GetItems(i + 1));
        // Steps over the TEXT that belongs to this DEFAULTTEXT; the kRecTEXT case would otherwise
        // add it as a label.
        ++i;
        break;
      }
      case kRecTEXT: FLabels.AddFromFile().AssignRecord(&r); break;
      case kRecFRAME: FFrame.AssignRecord(&r); break;
      case kRecAXISPARENT: FPlotArea.AssignRecord(&r); break;
      case kRecSHTPROPS: FRecSHTPROPS = &r; break;
      case kRecFONTX: ++i; break;
      default: break;
    }
  }
  // Done after the walk, so these objects get the palette whether or not a record was found for
  // them.
  for (TRecordObject* object : std::initializer_list<TRecordObject*>{&FDefaultTextA, &FDefaultTextB, &FPlotArea, &FFrame})
    object->SetPalette(Palette());
}

const TXc12Palette* TDrwChart::Palette() const {
  TSheet* sheet = FCollection ? FCollection->GetOwner() : nullptr;
  TXc12Manager* manager = sheet && sheet->Collection() ? sheet->Collection()->Manager() : nullptr;
  return manager ? &manager->Palette() : nullptr;
}

TChartSheetOptions TDrwChart::SheetOptions() const {
  if (!Live(FRecSHTPROPS)) throw EXLSException("Property has no data");
  const uint16_t flags = ChartWord(*FRecSHTPROPS, 0);
  TChartSheetOptions options;
  if (flags & kShtPropsVisibleOnly) options.Include(csoOnlyVisibleCells);
  if (flags & kShtPropsNoSize) options.Include(csoDoNotSize);
  return options;
}

void TDrwChart::SetSheetOptions(TChartSheetOptions AValue) {
  if (!Live(FRecSHTPROPS)) throw EXLSException("Property has no data");
  // Clears the two known bits and keeps the others: 0x000B with only csoDoNotSize wanted becomes
  // 0x0009, then 0x000D.
  uint16_t flags = ChartWord(*FRecSHTPROPS, 0) & ~(kShtPropsVisibleOnly | kShtPropsNoSize);
  if (AValue.Contains(csoOnlyVisibleCells)) flags |= kShtPropsVisibleOnly;
  if (AValue.Contains(csoDoNotSize)) flags |= kShtPropsNoSize;
  SetChartWord(*FRecSHTPROPS, 0, flags);
}

bool TDrwChart::PlotVisibleCellsOnly() const { return SheetOptions().Contains(csoOnlyVisibleCells); }

void TDrwChart::SetPlotVisibleCellsOnly(bool AValue) {
  // Reads the whole set and writes it back, so csoDoNotSize keeps its state.
  TChartSheetOptions options = SheetOptions();
  if (AValue)
    options.Include(csoOnlyVisibleCells);
  else
    options.Exclude(csoOnlyVisibleCells);
  SetSheetOptions(options);
}

TChartEmptyCells TDrwChart::EmptyCells() const {
  if (!Live(FRecSHTPROPS)) throw EXLSException("Property has no data");
  const uint8_t value = ChartByte(*FRecSHTPROPS, 2);
  // A byte above cecInterpolated reads as cecNotPlotted, so callers get only values of the enum.
  return value <= cecInterpolated ? static_cast<TChartEmptyCells>(value) : cecNotPlotted;
}

void TDrwChart::SetEmptyCells(TChartEmptyCells AValue) {
  if (!Live(FRecSHTPROPS)) throw EXLSException("Property has no data");
  SetChartByte(*FRecSHTPROPS, 2, AValue);
}

int32_t TDrwChart::SelfXti(int32_t ASheetIndex) const {
  TFormulaHandler* handler = FormulaHandler();
  const TSheet* sheet = FCollection->GetOwner();
  const TSheets* sheets = sheet ? sheet->Collection() : nullptr;
  if (!handler || !sheets) throw EXLSException("The chart's sheet belongs to no workbook");
  if (ASheetIndex < 0 || ASheetIndex >= sheets->Count())
    throw EXLSException("Sheet index out of range: " + std::to_string(ASheetIndex));
  // A self-reference made here counts every sheet of the workbook.
  return handler->ExternalNames().AddSelf(ASheetIndex, sheets->Count());
}

// Tries three sources in order: the index stored by NewChart or SourceSheet, the first series
// whose values formula begins with a 3-D reference, and the chart's own sheet. The last two are
// worked out on each call and not stored. Tokens starting 3B 02 00 give index 2: 0x3B & 0x1F is
// 0x1B, and the next two bytes are the index, low byte first.
int32_t TDrwChart::SourceXti() {
  if (FSourceXti >= 0) return FSourceXti;
  for (int32_t i = 0; i < FSeries.Count(); ++i) {
    const std::vector<uint8_t> tokens = FSeries[i].GetValuesFmla();
    // A 3-D reference or area first: its EXTERNSHEET index follows.
    if (tokens.size() >= 3 && tokens[0] >= 0x20 && ((tokens[0] & 0x1F) == 0x1A || (tokens[0] & 0x1F) == 0x1B))
      return tokens[1] | tokens[2] << 8;
  }
  const TSheet* sheet = FCollection->GetOwner();
  return SelfXti(sheet ? sheet->Index() : 0);
}

void TDrwChart::SourceSheet(int32_t ASheetIndex) {
  TChartRecord* root = Rec();
  if (!root) throw EXLSException("Can not find CHART record.");
  // Worked out before a formula is touched, so a sheet index out of range raises with the chart
  // unchanged.
  const int32_t xti = SelfXti(ASheetIndex);
  ForEachChartAI(*root, [&](TChartRecord& AAI) { SetSheetOfReferences(AAI, xti); });
  ForEachRecord(*root, [](TChartRecord& R) {
    if (R.RecId() == kRecFONTX && R.Font()) R.Font()->Use();
  });
  // Series added later get their sheet from this value through SourceXti.
  FSourceXti = xti;
}

// ---- TDrwCharts ---------------------------------------------------------------------------------

TShapeClientAnchor* TDrwCharts::NewShape() { return FDrawing->AddChart(); }

TDrwChart* TDrwCharts::NewChart(int32_t ASheetIndex, bool ADefaultRecords) {
  if (!FDrawing) throw EXLSException("The sheet has no drawing for a chart");
  const TSheets* sheets = FOwner ? FOwner->Collection() : nullptr;
  TBIFF5* workbook = sheets ? sheets->GetOwner() : nullptr;
  if (!workbook || !FFormulaHandler) throw EXLSException("The chart's sheet belongs to no workbook");
  if (ASheetIndex < 0 || ASheetIndex >= sheets->Count())
    throw EXLSException("Sheet index out of range: " + std::to_string(ASheetIndex));
  TDrwChart* chart = TDrwItems::Add();
  // The checks above run before anything is added. From here on a failure deletes the last item,
  // which is the new chart.
  auto undo = OnScopeFailure([&] { Delete(Count() - 1); });
  TShapeOutsideMsoChart& object = chart->ChartObject();
  TChartRecordUpdate& root = object.NewRecord();
  // Needed without default records too, because FSourceXti is set from it below.
  const int32_t xti = chart->SelfXti(ASheetIndex);
  if (ADefaultRecords) {
    root.ReadDefaultRecords(drdAll, chart->Fonts());
    // The table's series lies on EXTERNSHEET entry 0: this chart's on its sheet.
    ForEachChartAI(root, [&](TChartRecord& AAI) { SetSheetOfReferences(AAI, xti); });
  }
  // Written with the font numbers that know the fonts just added.
  object.SetFontNumbers(std::make_shared<const TBIFFFontNumbers>(*workbook));
  chart->FSourceXti = xti;
  // Without default records nothing was read into the tree, so the chart is returned unbound.
  if (ADefaultRecords) chart->Bind();
  return chart;
}

TDrwChart* TDrwCharts::Add(int32_t ASheetIndex) { return NewChart(ASheetIndex, true); }

TDrwChart* TDrwCharts::AddClean(int32_t ASheetIndex) { return NewChart(ASheetIndex, false); }

TDrwChart* TDrwCharts::AddFromFile(TShapeClientAnchor* AShape) {
  auto* object = AShape ? dynamic_cast<TShapeOutsideMsoChart*>(AShape->ShpInterface()) : nullptr;
  // A shape that is no chart, or a chart without records, gives nullptr and not an exception.
  if (!object || !object->Record()) return nullptr;
  TDrwChart* chart = TDrwItems::AddFromFile(AShape);
  // The handle goes; the chart stays in the drawing as read.
  auto undo = OnScopeFailure([&] { FItems.pop_back(); });
  chart->Bind();
  return chart;
}

// An exception from one chart ends the loop, with the charts before it already moved to the new
// sheet.
void TDrwCharts::SourceSheet(int32_t ASheetIndex) {
  for (int32_t i = 0; i < Count(); ++i) GetDrwChart(i).SourceSheet(ASheetIndex);
}

}  // namespace xls
