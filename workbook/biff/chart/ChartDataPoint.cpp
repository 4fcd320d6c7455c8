/*
 * Binds a data point to its DATAFORMAT record and edits its index, pie distance and label flags in
 * place in the record bodies. AssignRecord comes first, since it attaches the sub-objects to the
 * child records and the accessors raise until then. The two numeric setters test the range before
 * they write, so a refused value changes nothing.
 */
#include "workbook/biff/chart/ChartDataPoint.h"

namespace xls {

// Old bindings are dropped first because BindFirst skips an object that is already bound and would
// leave it on the previous record.
void TDataPoint::AssignRecord(TChartRecord* ARecord) {
  FRecord = nullptr;
  FLineFormat.AssignRecord(nullptr);
  FAreaFormat.AssignRecord(nullptr);
  FMarkerFormat.AssignRecord(nullptr);
  FRecPIEFORMAT.AssignRecord(nullptr);
  FRecATTACHEDLABEL.AssignRecord(nullptr);
  if (!ARecord) return;
  if (ARecord->Count() == 0) throw EXLSException("DATAFORMAT has no child records");
  FRecord = ARecord;
  for (int32_t i = 0; i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    switch (child.RecId()) {
      case kRecLINEFORMAT: BindFirst(FLineFormat, child); break;
      case kRecAREAFORMAT: BindFirst(FAreaFormat, child); break;
      case kRecMARKERFORMAT: BindFirst(FMarkerFormat, child); break;
      case kRecPIEFORMAT: BindFirst(FRecPIEFORMAT, child); break;
      case kRecATTACHEDLABEL: BindFirst(FRecATTACHEDLABEL, child); break;
      default: break;
    }
  }
}

void TDataPoint::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  FLineFormat.SetPalette(APalette);
  FAreaFormat.SetPalette(APalette);
  FMarkerFormat.SetPalette(APalette);
}

void TDataPoint::SetPointIndex(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 0xFFFF, "Point index out of range.");
  SetWord(0, static_cast<uint16_t>(AValue));
}

// Without a PIEFORMAT or an ATTACHEDLABEL their fields raise "Property
// has no data." as the point's own do.
int32_t TDataPoint::PieSliceDist() const {
  CheckedRecord();
  return FRecPIEFORMAT.GetWord(0);
}

// The read of the old distance comes before the range check, so a missing PIEFORMAT is reported
// ahead of a bad value.
void TDataPoint::SetPieSliceDist(int32_t AValue) {
  CheckedRecord();
  (void)FRecPIEFORMAT.GetWord(0);
  CheckRange(AValue, 0, 100, "Value out of range");
  FRecPIEFORMAT.SetWord(0, static_cast<uint16_t>(AValue));
}

TChartDataLabels TDataPoint::DataLablel() const {
  CheckedRecord();
  return TChartDataLabels::FromBits(FRecATTACHEDLABEL.GetByte(0) & 0x1F);
}

void TDataPoint::SetDataLablel(TChartDataLabels AValue) {
  CheckedRecord();
  // The whole word is replaced: cdlValue with cdlCategory stores 0x01 | 0x08 = 0x0009, and higher
  // flag bits become 0.
  FRecATTACHEDLABEL.SetWord(0, static_cast<uint16_t>(AValue.Bits()));
}

}  // namespace xls
