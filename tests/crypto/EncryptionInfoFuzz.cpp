// The encrypted container on arbitrary "EncryptionInfo" and
// "EncryptedPackage" streams: the input is a 16-bit little-endian length,
// that many bytes of "EncryptionInfo", and the rest as "EncryptedPackage".
// Any outcome but a result code, a clear exception or a decrypted package
// is a fault: no crash, no hang, no unbounded allocation. The password is
// the default one, so that each input costs one key derivation.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/CompoundFile.h"
#include "workbook/crypto/XLSEncryption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize < 2) return 0;
  const size_t infoSize = std::min<size_t>(AData[0] | (AData[1] << 8), ASize - 2);
  const char* bytes = reinterpret_cast<const char*>(AData);
  xls::TCompoundFile file;
  file.Root().CreateStream(u"EncryptionInfo")->SetData(std::string(bytes + 2, infoSize));
  file.Root().CreateStream(u"EncryptedPackage")->SetData(std::string(bytes + 2 + infoSize, ASize - 2 - infoSize));
  try {
    xls::TXLSEncryption crypto;
    crypto.SetPassword(xls::kXLSDefaultPassword);
    crypto.LoadFromCompoundFile(file);
  } catch (const xls::EXLSException&) {
  }
  return 0;
}
