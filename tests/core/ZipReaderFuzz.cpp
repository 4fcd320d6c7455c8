// The ZIP reader on arbitrary bytes: open them as an archive, list and read
// every entry, through the archive and through the access interface. Any
// outcome but a clear exception or correct data is a fault: no crash, no
// hang, no unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Stream.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/core/XLSZipArchiveIntf.h"

namespace {

void ReadEntry(xls::TXLSZipFile& AEntry) {
  std::vector<uint8_t> block(4096);
  AEntry.OpenRead();
  if (!AEntry.IsOpen()) return;
  while (AEntry.Read(block.data(), static_cast<int64_t>(block.size())) > 0) {
  }
  AEntry.Seek(0, xls::soBeginning);
  AEntry.Read(block.data(), 100);
  AEntry.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  xls::TPointerMemoryStream stream(AData, static_cast<int64_t>(ASize));
  try {
    xls::TXLSZipArchive zip;
    zip.OpenRead(stream);
    for (int32_t i = 0; i < zip.Count(); ++i) {
      xls::TXLSZipFile& entry = zip[i];
      (void)entry.Name();
      try {
        ReadEntry(entry);
      } catch (const xls::EXLSException&) {
      }
    }
  } catch (const xls::EXLSException&) {
  }
  try {
    xls::TXLSZipArchiveIntfXLS intf;
    intf.LoadFromStream(stream);
    if (intf.Count() > 0) {
      xls::TXLSZipArchive probe;
      probe.OpenRead(stream);
      auto member = intf.OpenStream(probe[0].Name());
      std::vector<uint8_t> block(4096);
      while (member->Read(block.data(), static_cast<int64_t>(block.size())) > 0) {
      }
    }
    intf.Close();
  } catch (const xls::EXLSException&) {
  }
  return 0;
}
