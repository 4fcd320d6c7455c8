// The drawing group on arbitrary bytes taken as the body of MSODRAWINGGROUP
// (split into CONTINUE records as a writer would): read, and when it reads,
// written, read again, its pictures saved as files and made into the files
// of the workbook's picture store (or left out). Nothing may crash,
// hang or read outside the input; bad data raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/BIFFPictureBridge.h"
#include "workbook/biff/escher/EscherGroup.h"

namespace {

using namespace xls;

std::string Records(const uint8_t* AData, size_t ASize) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  w.WriteCONTINUE(kRecMSODRAWINGGROUP, AData, static_cast<int32_t>(ASize));
  return std::string(w.Memory());
}

void ReadGroup(const std::string& ARecords, TEscherGroup& AGroup) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ARecords);
  TBIFFHeader h;
  s.ReadHeader(h);
  s.BeginCONTINUERead();
  AGroup.LoadFromStream(s);
  s.EndCONTINUERead();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  TEscherGroup group;
  try {
    ReadGroup(Records(AData, ASize), group);
  } catch (const EXLSException&) {
    return 0;
  }
  // What reads is written and reads again.
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  group.WriteToStream(w);
  TEscherGroup again;
  ReadGroup(std::string(w.Memory()), again);
  for (int32_t i = 0; i < again.Pictures().Count(); ++i) {
    TMemoryStream file;
    again.GetMSOPicture(i).SaveToStream(file);
    TBIFFStorePicture stored;
    BIFFPictureForStore(again.GetMSOPicture(i), stored, nullptr, u"Picture");
  }
  return 0;
}
