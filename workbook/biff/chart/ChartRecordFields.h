#pragma once
// Fields of the records of a chart's tree, read and written in place with
// their bounds checked: a body too short for the field asked raises
// EXLSException naming the record and the field, so that a damaged chart
// never reads or writes past a body. Also the series text (SERIESTEXT) of
// series names and labels.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/chart/ChartRecord.h"

namespace xls {

// The AI link kinds (the first byte of an AI body).
enum TChartAILink : uint8_t { cailSeriesName, cailValues, cailCategory, cailBubbleSizes };

uint8_t ChartByte(const TChartRecord& ARecord, size_t AAt);
void SetChartByte(TChartRecord& ARecord, size_t AAt, uint8_t AValue);
uint16_t ChartWord(const TChartRecord& ARecord, size_t AAt);
void SetChartWord(TChartRecord& ARecord, size_t AAt, uint16_t AValue);
int32_t ChartLong(const TChartRecord& ARecord, size_t AAt);
void SetChartLong(TChartRecord& ARecord, size_t AAt, int32_t AValue);
double ChartDouble(const TChartRecord& ARecord, size_t AAt);
void SetChartDouble(TChartRecord& ARecord, size_t AAt, double AValue);
// EXLSException unless ARecord's body holds ASize bytes from AAt.
void CheckChartField(const TChartRecord& ARecord, size_t AAt, size_t ASize);

// The text of a SERIESTEXT record (character count at byte 2, option byte
// and characters from byte 3); empty for a body without text.
std::u16string SeriesText(const TChartRecord& ARecord);
// Stores AText as UTF-16 (body 4 + 2 x length bytes); a text longer than
// the 255 characters the count byte holds raises EXLSException.
void SetSeriesText(TChartRecord& ARecord, std::u16string_view AText);

// Calls AVisit for every AI record of the tree below ARecord.
void ForEachChartAI(TChartRecord& ARecord, const std::function<void(TChartRecord&)>& AVisit);

// Points every 3-D reference in the formula of an AI record (cell, area,
// and their deleted forms) at EXTERNSHEET entry AXti; a token the walk
// does not know raises EBIFFFormulaError.
void SetSheetOfReferences(TChartRecord& AAI, int32_t AXti);

}  // namespace xls
