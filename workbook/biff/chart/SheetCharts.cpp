/*
 * Reads a chart sheet's stored records into a tree, writes the sheet from that tree or, while
 * there is none, from the records, and keeps the list of such sheets.
 */
#include "workbook/biff/chart/SheetCharts.h"

#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherDrawing.h"

namespace xls {

TSheetChart::TSheetChart() = default;
TSheetChart::~TSheetChart() = default;

void TSheetChart::ParseRawRecords(const TBIFFFontNumbers& AFonts) {
  // The records may be cleared only after this assignment: when FromRecords raises, they are still
  // what SaveToStream writes.
  FRecord = TChartRecord::FromRecords(FRawRecords, this, AFonts);
  FRawRecords.Clear();
}

void TSheetChart::AddDrawing(std::unique_ptr<TEscherDrawing> ADrawing) { FDrawing = std::move(ADrawing); }

void TSheetChart::SaveToStream(TXLSStream& AStream, const TBIFFFontNumbers& AFonts) {
  if (FRecord)
    FRecord->Write(AStream, AFonts);
  else
    FRawRecords.WriteAllRecs(AStream);
}

TSheetChart& TSheetCharts::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FItems[static_cast<size_t>(AIndex)];
}

// Each sheet is allocated on its own, so the reference stays valid when the list grows.
TSheetChart& TSheetCharts::Add() { return *FItems.emplace_back(std::make_unique<TSheetChart>()); }

int32_t TSheetCharts::Find(std::u16string_view AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name() == AName) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace xls
