#pragma once
// Byte builders of the Escher tests: hexadecimal text, Escher records, the
// bytes a stream writer produced, and drawing-group records read back.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherGroup.h"

namespace xls::test {

using Bytes = std::vector<uint8_t>;

// Bytes from hexadecimal digits; anything else between them is ignored.
inline Bytes Hex(std::string_view AText) {
  Bytes out;
  int nib = -1;
  for (char c : AText) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (nib < 0) {
      nib = v;
    } else {
      out.push_back(static_cast<uint8_t>(nib * 16 + v));
      nib = -1;
    }
  }
  return out;
}

inline Bytes Cat(std::initializer_list<Bytes> AParts) {
  Bytes out;
  for (const Bytes& p : AParts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline void PutLE(Bytes& AOut, uint64_t AValue, int ASize) {
  for (int i = 0; i < ASize; ++i) AOut.push_back(static_cast<uint8_t>(AValue >> (8 * i)));
}

inline Bytes Le32(uint32_t AValue) {
  Bytes b;
  PutLE(b, AValue, 4);
  return b;
}

// An Escher record: header (with the body's length) and body.
inline Bytes MSORec(uint16_t AVersion, uint16_t AInstance, uint16_t AFBT, const Bytes& ABody) {
  Bytes r;
  PutLE(r, static_cast<uint16_t>(AVersion | (AInstance << 4)), 2);
  PutLE(r, AFBT, 2);
  PutLE(r, ABody.size(), 4);
  r.insert(r.end(), ABody.begin(), ABody.end());
  return r;
}

// The bytes AWrite writes into a plain memory stream.
template <typename TWrite>
Bytes Written(TWrite AWrite) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  AWrite(w);
  const std::string_view m = w.Memory();
  return {m.begin(), m.end()};
}

// A DggContainer as the record stream carries it: an MSODRAWINGGROUP record
// and CONTINUE records.
inline Bytes RecordsOf(const Bytes& ADggRecord) {
  return Written([&](TXLSStream& s) {
    s.WriteCONTINUE(kRecMSODRAWINGGROUP, ADggRecord.data(), static_cast<int32_t>(ADggRecord.size()));
  });
}
inline Bytes GroupRecords(const Bytes& AContainerBody) { return RecordsOf(MSORec(0xF, 0, 0xF000, AContainerBody)); }

// Reads the group of the first record of ARecords, joining its CONTINUEs.
inline void ReadGroup(const Bytes& ARecords, TEscherGroup& AGroup) {
  TXLSStream s;
  s.OpenRawMemStreamRead(std::string_view(reinterpret_cast<const char*>(ARecords.data()), ARecords.size()));
  TBIFFHeader h;
  s.ReadHeader(h);
  s.BeginCONTINUERead();
  AGroup.LoadFromStream(s);
  s.EndCONTINUERead();
}

inline Bytes WriteGroup(TEscherGroup& AGroup) {
  return Written([&](TXLSStream& s) { AGroup.WriteToStream(s); });
}

// A drawing as the group sees it.
class TFakeDrawing : public TEscherDrawingLink {
 public:
  TFakeDrawing(uint16_t ADgId, std::vector<uint32_t> AIds) : FDgId(ADgId), FIds(std::move(AIds)) {}
  uint16_t DrawingId() const override { return FDgId; }
  void UsedShapeIds(std::vector<uint32_t>& AIds) const override { AIds.insert(AIds.end(), FIds.begin(), FIds.end()); }
  uint16_t FDgId;
  std::vector<uint32_t> FIds;
};

}  // namespace xls::test
