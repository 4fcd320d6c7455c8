#include "workbook/biff/ChartDataPoint.h"

namespace xls {

namespace {

// A word of a kept child record; "Property has no data." without the
// record or the word.
uint16_t ChildWord(const TChartRecord* ARecord, size_t AAt) {
  if (!ARecord || ARecord->Length() < AAt + 2) throw EXLSException("Property has no data.");
  return static_cast<uint16_t>(ARecord->Data()[AAt] | (ARecord->Data()[AAt + 1] << 8));
}

void SetChildWord(TChartRecord* ARecord, size_t AAt, uint16_t AValue) {
  if (!ARecord || ARecord->Length() < AAt + 2) throw EXLSException("Property has no data.");
  ARecord->Data()[AAt] = static_cast<uint8_t>(AValue);
  ARecord->Data()[AAt + 1] = static_cast<uint8_t>(AValue >> 8);
}

}  // namespace

void TDataPoint::AssignRecord(TChartRecord* ARecord) {
  FRecord = nullptr;
  FLineFormat.AssignRecord(nullptr);
  FAreaFormat.AssignRecord(nullptr);
  FMarkerFormat.AssignRecord(nullptr);
  FRecPIEFORMAT = nullptr;
  FRecATTACHEDLABEL = nullptr;
  if (!ARecord) return;
  if (ARecord->Count() == 0) throw EXLSException("DATAFORMAT has no child records");
  FRecord = ARecord;
  for (int32_t i = 0; i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    switch (child.RecId()) {
      case kChartLINEFORMAT:
        if (!FLineFormat.Valid()) FLineFormat.AssignRecord(&child);
        break;
      case kChartAREAFORMAT:
        if (!FAreaFormat.Valid()) FAreaFormat.AssignRecord(&child);
        break;
      case kChartMARKERFORMAT:
        if (!FMarkerFormat.Valid()) FMarkerFormat.AssignRecord(&child);
        break;
      case kChartPIEFORMAT:
        if (!FRecPIEFORMAT) FRecPIEFORMAT = &child;
        break;
      case kChartATTACHEDLABEL:
        if (!FRecATTACHEDLABEL) FRecATTACHEDLABEL = &child;
        break;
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

int32_t TDataPoint::PieSliceDist() const {
  CheckedRecord();
  return ChildWord(FRecPIEFORMAT, 0);
}

void TDataPoint::SetPieSliceDist(int32_t AValue) {
  CheckedRecord();
  ChildWord(FRecPIEFORMAT, 0);
  CheckRange(AValue, 0, 100, "Value out of range");
  SetChildWord(FRecPIEFORMAT, 0, static_cast<uint16_t>(AValue));
}

uint16_t TDataPoint::DataLablel() const {
  CheckedRecord();
  return static_cast<uint16_t>(ChildWord(FRecATTACHEDLABEL, 0) & 0xFF);
}

void TDataPoint::SetDataLablel(uint16_t AValue) {
  CheckedRecord();
  SetChildWord(FRecATTACHEDLABEL, 0, AValue);
}

}  // namespace xls
