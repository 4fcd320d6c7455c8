/*
 * Reads and writes little-endian numbers at byte offsets inside chart record bodies; each accessor
 * has CheckChartField test its own width before it touches the bytes. The text setter instead
 * resizes the whole body to fit its text. The AI functions work together: a walk of the tree finds
 * the records, and for each one the length word gives the token range whose sheet index is then
 * patched in place.
 */
#include "workbook/biff/chart/ChartRecordFields.h"

#include <cstdio>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/DecodeBIFFFormula.h"

namespace xls {

// A field may end exactly where the body ends: in a 12-byte body a word at byte 10 passes (10 + 2
// = 12), one at byte 11 raises.
void CheckChartField(const TChartRecord& ARecord, size_t AAt, size_t ASize) {
  if (AAt + ASize <= ARecord.Length()) return;
  char text[128];
  std::snprintf(text, sizeof text, "Chart record %.4X of %zu bytes has no field of %zu bytes at byte %zu",
                ARecord.RecId(), ARecord.Length(), ASize, AAt);
  throw EXLSException(text);
}

uint8_t ChartByte(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 1);
  return ARecord.Data()[AAt];
}

void SetChartByte(TChartRecord& ARecord, size_t AAt, uint8_t AValue) {
  CheckChartField(ARecord, AAt, 1);
  ARecord.Data()[AAt] = AValue;
}

uint16_t ChartWord(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 2);
  return LoadLE16(ARecord.Data().data() + AAt);
}

void SetChartWord(TChartRecord& ARecord, size_t AAt, uint16_t AValue) {
  CheckChartField(ARecord, AAt, 2);
  StoreLE16(ARecord.Data().data() + AAt, AValue);
}

int32_t ChartLong(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 4);
  return LoadLEInt32(ARecord.Data().data() + AAt);
}

void SetChartLong(TChartRecord& ARecord, size_t AAt, int32_t AValue) {
  CheckChartField(ARecord, AAt, 4);
  StoreLE32(ARecord.Data().data() + AAt, static_cast<uint32_t>(AValue));
}

double ChartDouble(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 8);
  return LoadLEDouble(ARecord.Data().data() + AAt);
}

void SetChartDouble(TChartRecord& ARecord, size_t AAt, double AValue) {
  CheckChartField(ARecord, AAt, 8);
  StoreLEDouble(ARecord.Data().data() + AAt, AValue);
}

std::u16string SeriesText(const TChartRecord& ARecord) {
  std::u16string text;
  // A body under 4 bytes has no option byte, so it reads as empty instead of raising.
  if (ARecord.Length() < 4) return text;
  const std::vector<uint8_t>& d = ARecord.Data();
  // The decoder stops at the body's end: a count beyond it raises.
  DecodeBIFFString(std::span<const uint8_t>(d).subspan(3), d[2], text);
  return text;
}

void SetSeriesText(TChartRecord& ARecord, std::u16string_view AText) {
  if (AText.size() > 255) throw EXLSException("A chart text holds at most 255 characters");
  // Resize takes the change in length, not the new length: three characters for a 3-byte body give
  // 4 + 6 - 3 = 7 more bytes. The data is written only after it, at the new size.
  ARecord.Resize(static_cast<int32_t>(4 + 2 * AText.size()) - static_cast<int32_t>(ARecord.Length()));
  std::vector<uint8_t>& d = ARecord.Data();
  d[0] = 0;
  d[1] = 0;
  d[2] = static_cast<uint8_t>(AText.size());
  d[3] = 1;
  for (size_t i = 0; i < AText.size(); ++i) StoreLE16(&d[4 + 2 * i], AText[i]);
}

void ForEachChartAI(TChartRecord& ARecord, const std::function<void(TChartRecord&)>& AVisit) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    TChartRecord& r = ARecord.GetItems(i);
    if (r.RecId() == kRecAI) AVisit(r);
    ForEachChartAI(r, AVisit);
  }
}

void SetSheetOfReferences(TChartRecord& AAI, int32_t AXti) {
  // The length word comes from the record itself, so it is checked against the body before
  // subspan, which does not check it.
  const uint16_t length = ChartWord(AAI, 6);
  CheckChartField(AAI, 8, length);
  SetExtSheetIndex(std::span<uint8_t>(AAI.Data()).subspan(8, length), static_cast<uint16_t>(AXti));
}

}  // namespace xls
