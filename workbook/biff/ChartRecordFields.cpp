#include "workbook/biff/ChartRecordFields.h"

#include <cstdio>
#include <cstring>

#include "platform/Exception.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/DecodeBIFFFormula.h"

namespace xls {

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
  const std::vector<uint8_t>& d = ARecord.Data();
  return static_cast<uint16_t>(d[AAt] | d[AAt + 1] << 8);
}

void SetChartWord(TChartRecord& ARecord, size_t AAt, uint16_t AValue) {
  CheckChartField(ARecord, AAt, 2);
  ARecord.Data()[AAt] = static_cast<uint8_t>(AValue & 0xFF);
  ARecord.Data()[AAt + 1] = static_cast<uint8_t>(AValue >> 8);
}

int32_t ChartLong(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 4);
  const std::vector<uint8_t>& d = ARecord.Data();
  return static_cast<int32_t>(static_cast<uint32_t>(d[AAt]) | static_cast<uint32_t>(d[AAt + 1]) << 8 |
                              static_cast<uint32_t>(d[AAt + 2]) << 16 | static_cast<uint32_t>(d[AAt + 3]) << 24);
}

void SetChartLong(TChartRecord& ARecord, size_t AAt, int32_t AValue) {
  CheckChartField(ARecord, AAt, 4);
  const auto v = static_cast<uint32_t>(AValue);
  for (size_t i = 0; i < 4; ++i) ARecord.Data()[AAt + i] = static_cast<uint8_t>(v >> (8 * i));
}

double ChartDouble(const TChartRecord& ARecord, size_t AAt) {
  CheckChartField(ARecord, AAt, 8);
  uint64_t bits = 0;
  for (size_t i = 8; i-- > 0;) bits = (bits << 8) | ARecord.Data()[AAt + i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void SetChartDouble(TChartRecord& ARecord, size_t AAt, double AValue) {
  CheckChartField(ARecord, AAt, 8);
  uint64_t bits;
  std::memcpy(&bits, &AValue, sizeof bits);
  for (size_t i = 0; i < 8; ++i) ARecord.Data()[AAt + i] = static_cast<uint8_t>(bits >> (8 * i));
}

std::u16string SeriesText(const TChartRecord& ARecord) {
  std::u16string text;
  if (ARecord.Length() < 4) return text;
  const std::vector<uint8_t>& d = ARecord.Data();
  // The decoder stops at the body's end: a count beyond it raises.
  DecodeBIFFString(std::span<const uint8_t>(d).subspan(3), d[2], text);
  return text;
}

void SetSeriesText(TChartRecord& ARecord, std::u16string_view AText) {
  if (AText.size() > 255) throw EXLSException("A chart text holds at most 255 characters");
  ARecord.Resize(static_cast<int32_t>(4 + 2 * AText.size()) - static_cast<int32_t>(ARecord.Length()));
  std::vector<uint8_t>& d = ARecord.Data();
  d[0] = 0;
  d[1] = 0;
  d[2] = static_cast<uint8_t>(AText.size());
  d[3] = 1;
  for (size_t i = 0; i < AText.size(); ++i) {
    d[4 + 2 * i] = static_cast<uint8_t>(AText[i] & 0xFF);
    d[5 + 2 * i] = static_cast<uint8_t>(AText[i] >> 8);
  }
}

void ForEachChartAI(TChartRecord& ARecord, const std::function<void(TChartRecord&)>& AVisit) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    TChartRecord& r = ARecord.GetItems(i);
    if (r.RecId() == kRecAI) AVisit(r);
    ForEachChartAI(r, AVisit);
  }
}

void SetSheetOfReferences(TChartRecord& AAI, int32_t AXti) {
  const uint16_t length = ChartWord(AAI, 6);
  CheckChartField(AAI, 8, length);
  SetExtSheetIndex(std::span<uint8_t>(AAI.Data()).subspan(8, length), static_cast<uint16_t>(AXti));
}

}  // namespace xls
