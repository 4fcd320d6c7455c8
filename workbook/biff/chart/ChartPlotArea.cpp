/*
 * Binds a plot area's records to a chart style, three axes and a frame, and changes the chart
 * type, legend, 3-D view and default data point by editing the record tree. AssignRecord walks the
 * children and picks a style class from the first record of the first chart group; the style then
 * binds its own legend, 3-D view and default point. Setters that add a record insert it first and
 * bind it afterwards, while those that remove one unbind first. The palette is remembered because
 * the style object is replaced on rebinding and on a change of type.
 */
#include "workbook/biff/chart/ChartPlotArea.h"

#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

namespace {

// What may stand before a legend in a chart group: the chart-group record,
// the custom bar-of-pie record, the link, the series list and the 3-D view.
constexpr std::initializer_list<uint16_t> kBeforeLegend = {
    kRecBAR,       kRecLINE,     kRecPIE,       kRecAREA,          kRecSCATTER,         kRecRADAR,
    kRecSURFACE,   kRecRADARAREA, kRecBOPPOP,   kRecBOPPOPCUSTOM,  kRecCHARTFORMATLINK, kRecSERIESLIST,
    kRec3D};

// The templates are copied whole as record bodies, and sizeof gives the record its length, so
// adding or dropping a byte changes the record size.
constexpr uint8_t kLegendTemplate[] = {0x3C, 0x0E, 0x00, 0x00, 0xCE, 0x06, 0x00, 0x00, 0x50, 0x01,
                                       0x00, 0x00, 0x5E, 0x01, 0x00, 0x00, 0x03, 0x01, 0x1F, 0x00};
constexpr uint8_t k3DTemplate[] = {0x14, 0x00, 0x0F, 0x00, 0x1E, 0x00, 0x64, 0x00, 0x64, 0x00, 0x96, 0x00, 0x16, 0x00};
constexpr uint8_t kDataFormatTemplate[] = {0x00, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0x00, 0x00};

// The default tables hold no fonts of their own: the rows loaded here
// neither add nor name one.
void LoadDefaults(TChartRecord& ARecord, TDefaultRecordData AData) {
  TXc12Fonts unused;
  ARecord.ReadDefaultRecords(AData, unused);
}

// The record is created with exactly ALength bytes, which is what makes room for the copy. The
// cast limits a body to 65535 bytes.
TChartRecord& InsertWith(TChartRecord& AParent, int32_t AIndex, uint16_t AId, const uint8_t* ABody, size_t ALength) {
  TChartRecord& r = AParent.InsertRecord(AIndex, AId, static_cast<uint16_t>(ALength), false);
  std::memcpy(r.Data().data(), ABody, ALength);
  return r;
}

// A chart group's default data point: a DATAFORMAT whose series number is
// above 0xF000.
bool IsDefaultPoint(const TChartRecord& ARecord) {
  // The length test guards the word read at offset 4. Series number 0xFFFD counts as a default
  // point, while an ordinary one such as 3 does not.
  return ARecord.RecId() == kRecDATAFORMAT && ARecord.Length() >= 6 &&
         LoadLE16(&ARecord.Data()[4]) > 0xF000;
}

// The id is that of the first record in a chart group. An id without a style class gives nullptr,
// which the plot area's AssignRecord turns into an error.
std::unique_ptr<TChartStyle> NewStyle(uint16_t AGroupId) {
  switch (AGroupId) {
    case kRecBAR: return std::make_unique<TChartStyleBarColumn>();
    case kRecLINE: return std::make_unique<TChartStyleLine>();
    case kRecPIE: return std::make_unique<TChartStylePie>();
    case kRecAREA: return std::make_unique<TChartStyleArea>();
    case kRecSCATTER: return std::make_unique<TChartStyleScatter>();
    case kRecRADAR: return std::make_unique<TChartStyleRadar>();
    case kRecSURFACE: return std::make_unique<TChartStyleSurface>();
    case kRecRADARAREA: return std::make_unique<TChartStyleRadarArea>();
    case kRecBOPPOP: return std::make_unique<TChartStyleBopPop>();
    default: return nullptr;
  }
}

}  // namespace

// ---- TChartStyle -----------------------------------------------------------------------------

void TChartStyle::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  // All parts are released before the new group is looked at, so a null or childless record leaves
  // none of them on old records.
  FGroup.AssignRecord(nullptr);
  FLegend.AssignRecord(nullptr);
  FChart3D.AssignRecord(nullptr);
  FDefDatapoint.AssignRecord(nullptr);
  if (!ARecord || ARecord->Count() == 0) return;
  // Child 0 is taken as the chart-group record whatever its id, hence the loop starts at 1. The
  // caller has already chosen the style class from that id.
  FGroup.AssignRecord(&ARecord->GetItems(0));
  for (int32_t i = 1; i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    if (child.RecId() == kRecLEGEND)
      BindFirst(FLegend, child);
    else if (child.RecId() == kRec3D)
      BindFirst(FChart3D, child);
    else if (IsDefaultPoint(child))
      BindFirst(FDefDatapoint, child);
  }
}

void TChartStyle::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  FLegend.SetPalette(APalette);
  FDefDatapoint.SetPalette(APalette);
}

void TChartStyle::SetHasDefDataPoint(bool AValue) {
  TChartRecord& r = CheckedRecord();
  if (AValue == HasDefDataPoint()) return;
  // Adding is the one change supported: asking for removal throws, but only when there is a point
  // to remove.
  if (!AValue) throw EXLSException("The default data point of a chart style can not be removed");
  // The default point follows the chart group's own records and precedes
  // the records of later versions (ids below 0x1000).
  int32_t at = 0;
  while (at < r.Count() && (r.GetItems(at).RecId() >= 0x1000 || r.GetItems(at).RecId() < 0x0800)) ++at;
  // Here at is the index of the first child with an id from 0x0800 to 0x0FFF, or Count() when
  // there is none. Children 0x1017, 0x1022 and 0x0850 give 2.
  TChartRecord& point = InsertWith(r, at, kRecDATAFORMAT, kDataFormatTemplate, sizeof kDataFormatTemplate);
  // The child records are loaded before the binding, so that AssignRecord sees the complete data
  // point.
  LoadDefaults(point, drdDataformat);
  FDefDatapoint.AssignRecord(&point);
}

// An unbound style is reported ahead of a bad value. The angle is the word at offset 0 of the
// chart-group record, the donut hole the word at offset 2.
void TChartStylePie::SetAngle(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 360, "Value out of range");
  FGroup.SetWord(0, static_cast<uint16_t>(AValue));
}

void TChartStylePie::SetDonutHole(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 100, "Value out of range");
  FGroup.SetWord(2, static_cast<uint16_t>(AValue));
}

// Uses offset 0 of the scatter group's record; the same offset holds the angle in a pie's, so the
// offsets mean something only within their own style class.
void TChartStyleScatter::SetBubblePercent(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 100, "Value out of range");
  FGroup.SetWord(0, static_cast<uint16_t>(AValue));
}

// ---- TChartPlotArea --------------------------------------------------------------------------

void TChartPlotArea::AssignRecord(TChartRecord* ARecord) {
  // Everything is unbound first, and FRecord is set again only as the last step. If a child is
  // rejected on the way, the plot area stays unbound and ChartStyle refuses to work.
  FRecord = nullptr;
  FChartStyle.reset();
  FCategoryAxis.AssignRecord(nullptr);
  FValueAxis.AssignRecord(nullptr);
  FSerieAxis.AssignRecord(nullptr);
  FFrame.AssignRecord(nullptr);
  if (!ARecord) return;
  // Bound only once every child has bound without error.
  std::unique_ptr<TChartStyle> style;
  TChartRecord* axes[3] = {nullptr, nullptr, nullptr};
  TChartRecord* frame = nullptr;
  char text[64];
  for (int32_t i = 0; i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    switch (child.RecId()) {
      case kRecCHARTFORMAT: {
        // Further chart groups (combination charts) are kept as they are.
        if (style) break;
        if (child.Count() == 0) throw EXLSException("Chart style record is missing");
        style = NewStyle(child.GetItems(0).RecId());
        if (!style) {
          std::snprintf(text, sizeof text, "Unknown chart style %.4X", child.GetItems(0).RecId());
          throw EXLSException(text);
        }
        // Set before the binding, so the style already has its palette when its parts are bound.
        style->SetPalette(FPalette);
        style->AssignRecord(&child);
        break;
      }
      case kRecAXIS: {
        if (child.Length() < 2) throw EXLSException("Chart record 101D holds no axis type");
        const uint16_t type = LoadLE16(&child.Data()[0]);
        // The type indexes axes[3], so this test also protects the array: 0 is the category axis,
        // 1 the value axis and 2 the series axis.
        if (type > 2) {
          std::snprintf(text, sizeof text, "Unknown axis type %d", type);
          throw EXLSException(text);
        }
        // The first axis of each type wins; a later one stays in the tree but is not bound.
        if (!axes[type]) axes[type] = &child;
        break;
      }
      case kRecFRAME:
        if (!frame) frame = &child;
        break;
      default: break;
    }
  }
  FCategoryAxis.AssignRecord(axes[0]);
  FValueAxis.AssignRecord(axes[1]);
  FSerieAxis.AssignRecord(axes[2]);
  FFrame.AssignRecord(frame);
  FChartStyle = std::move(style);
  FRecord = ARecord;
}

void TChartPlotArea::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  // There may be no style yet; one made later takes the palette from FPalette.
  if (FChartStyle) FChartStyle->SetPalette(APalette);
  FCategoryAxis.SetPalette(APalette);
  FValueAxis.SetPalette(APalette);
  FSerieAxis.SetPalette(APalette);
  FFrame.SetPalette(APalette);
}

// Fails in two cases: no record is bound, or the bound one has no chart group. The setters below
// call this first and rely on it for both checks.
TChartStyle& TChartPlotArea::ChartStyle() const {
  CheckedRecord();
  if (!FChartStyle) throw EXLSException("Property has no data.");
  return *FChartStyle;
}

void TChartPlotArea::SetChartType(TXLSChartType AValue) {
  // The default table is chosen before anything is removed, so an unsupported type throws with the
  // chart intact. Bubble and scatter share one table and are told apart at the end.
  TChartStyle& old = ChartStyle();
  TDefaultRecordData table;
  switch (AValue) {
    case TXLSChartType::xctArea: table = drdStyleArea; break;
    case TXLSChartType::xctBubble:
    case TXLSChartType::xctScatter: table = drdStyleScatter; break;
    case TXLSChartType::xctColumn: table = drdStyleBarColumn; break;
    case TXLSChartType::xctLine: table = drdStyleLine; break;
    case TXLSChartType::xctPie: table = drdStylePie; break;
    case TXLSChartType::xctRadar: table = drdStyleRadar; break;
    case TXLSChartType::xctSurface: table = drdStyleSurface; break;
    default: throw EXLSException("Invalid chart type");
  }
  if (old.GetChartType() == AValue) return;
  // Fetched before the reset, which destroys the object old refers to; the record itself belongs
  // to the tree and lives on.
  TChartRecord& format = *old.Rec();
  FChartStyle.reset();
  while (format.Count() > 0) format.RemoveRecord(format.GetItems(0).RecId());
  // Loaded into the emptied group, so child 0 is the new chart-group record that NewStyle needs.
  // The former legend, 3-D view and default point went with the old children, and references to
  // them must not be kept.
  LoadDefaults(format, table);
  FChartStyle = NewStyle(format.GetItems(0).RecId());
  FChartStyle->SetPalette(FPalette);
  FChartStyle->AssignRecord(&format);
  // These casts depend on the default table for the type starting with the matching group record,
  // BAR for a column and SCATTER for a bubble chart.
  if (AValue == TXLSChartType::xctColumn) static_cast<TChartStyleBarColumn&>(*FChartStyle).SetIsBar(false);
  if (AValue == TXLSChartType::xctBubble) static_cast<TChartStyleScatter&>(*FChartStyle).SetIsBubble(true);
}

void TChartPlotArea::SetHasLegend(bool AValue) {
  TChartStyle& style = ChartStyle();
  TChartRecord& format = *style.Rec();
  // Without this return, asking twice for a legend would insert a second LEGEND record.
  if (AValue == HasLegend()) return;
  if (AValue) {
    TChartRecord& legend =
        InsertWith(format, PositionAfter(format, kBeforeLegend), kRecLEGEND, kLegendTemplate, sizeof kLegendTemplate);
    LoadDefaults(legend, drdLegend);
    style.Legend().AssignRecord(&legend);
  } else {
    // Unbound before the record is removed, so the legend object is not left pointing at a deleted
    // record.
    style.Legend().AssignRecord(nullptr);
    format.RemoveRecord(kRecLEGEND);
  }
}

void TChartPlotArea::SetIs3D(bool AValue) {
  TChartStyle& style = ChartStyle();
  TChartRecord& format = *style.Rec();
  if (AValue == Is3D()) return;
  if (AValue) {
    // The next line reads child 1, so a group holding nothing but its chart-group record is
    // refused.
    if (format.Count() < 2) throw EXLSException("Invalid record");
    // Passes over the link when it comes second: BAR, CHARTFORMATLINK gives 2, while BAR, LEGEND
    // gives 1, straight behind the chart-group record.
    int32_t at = format.GetItems(1).RecId() == kRecCHARTFORMATLINK ? 2 : 1;
    // The 3-D view follows the series list.
    at = PositionAfter(format, {kRecSERIESLIST}, at);
    style.Chart3D().AssignRecord(&InsertWith(format, at, kRec3D, k3DTemplate, sizeof k3DTemplate));
  } else {
    style.Chart3D().AssignRecord(nullptr);
    format.RemoveRecord(kRec3D);
  }
}

}  // namespace xls
