#include "workbook/biff/BIFFRecordBuffer.h"

#include <algorithm>
#include <string>

#include "platform/Exception.h"
#include "workbook/biff/BIFFRecordIds.h"

namespace xls {

void TBIFFRecordBuffer::End(size_t AStart) {
  const size_t body = FBytes.size() - AStart - 4;
  if (body > kMaxBody) {
    const uint16_t id = static_cast<uint16_t>(static_cast<uint8_t>(FBytes[AStart]) |
                                              (static_cast<uint8_t>(FBytes[AStart + 1]) << 8));
    throw EXLSException("Record " + std::to_string(id) + " is longer than a record can be (" + std::to_string(body) +
                        " bytes)");
  }
  Patch16(AStart + 2, static_cast<uint16_t>(body));
}

void TBIFFRecordBuffer::TextRecord(uint16_t AId, std::span<const uint8_t> AHead, std::u16string_view AText,
                                   bool AWide) {
  if (AHead.size() + 1 > kMaxBody) throw EXLSException("Record head too long");
  const size_t unit = AWide ? 2 : 1;
  size_t at = Begin(AId);
  PutBytes(AHead);
  size_t room = kMaxBody - AHead.size();
  size_t done = 0;
  for (;;) {
    Put8(AWide ? 1 : 0);
    const size_t count = std::min((room - 1) / unit, AText.size() - done);
    PutChars(AText.substr(done, count), AWide);
    done += count;
    End(at);
    if (done >= AText.size()) return;
    at = Begin(kRecCONTINUE);
    room = kMaxBody;
  }
}

}  // namespace xls
