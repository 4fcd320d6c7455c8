#pragma once
// Byte helpers of the shape object tests: records built by hand, the bytes
// an object writes, and OBJ sub-records split the way the drawing reader
// keeps them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BiffFormulaTestSupport.h"
#include "EscherTestSupport.h"  // Cat
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/ShapeObject.h"

namespace xls::test {

inline void AppendWord(std::vector<uint8_t>& ABytes, uint16_t AValue) {
  ABytes.push_back(static_cast<uint8_t>(AValue));
  ABytes.push_back(static_cast<uint8_t>(AValue >> 8));
}

// A record: header and body.
inline std::vector<uint8_t> Rec(uint16_t AId, const std::vector<uint8_t>& ABody) {
  std::vector<uint8_t> r;
  AppendWord(r, AId);
  AppendWord(r, static_cast<uint16_t>(ABody.size()));
  r.insert(r.end(), ABody.begin(), ABody.end());
  return r;
}

// The bytes AWrite puts on a memory stream.
inline std::vector<uint8_t> Written(const std::function<void(TXLSStream&)>& AWrite) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  AWrite(s);
  const std::string_view m = s.Memory();
  return {m.begin(), m.end()};
}

inline void OpenRead(TXLSStream& AStream, const std::vector<uint8_t>& ABytes) {
  AStream.OpenRawMemStreamRead(std::string_view(reinterpret_cast<const char*>(ABytes.data()), ABytes.size()));
}

// The sub-records of an OBJ body as the drawing reader stores them: ftLbsData
// takes the rest of the record and, for list boxes and drop-downs, an end
// entry follows it; ftEnd ends the list.
inline void LoadOBJ(const std::vector<uint8_t>& ABody, TBaseRecordStorage& AOBJ) {
  AOBJ.Clear();
  size_t p = 0;
  uint16_t ot = 0;
  while (p + 4 <= ABody.size()) {
    const uint16_t ft = static_cast<uint16_t>(ABody[p] | (ABody[p + 1] << 8));
    const uint16_t cb = static_cast<uint16_t>(ABody[p + 2] | (ABody[p + 3] << 8));
    p += 4;
    if (ft == kFtLbsData) {
      AOBJ.AddRec({ft, static_cast<uint16_t>(ABody.size() - p)}, ABody.data() + p);
      if (ot == kObjListBox || ot == kObjDropDown) AOBJ.AddRec({0, 0}, nullptr);
      return;
    }
    if (ft == kFtEnd) {
      AOBJ.AddRec({0, 0}, nullptr);
      return;
    }
    if (p + cb > ABody.size()) return;
    if (ft == kFtCmo && cb >= 2) ot = static_cast<uint16_t>(ABody[p] | (ABody[p + 1] << 8));
    AOBJ.AddRec({ft, cb}, ABody.data() + p);
    p += cb;
  }
}

}  // namespace xls::test
