#pragma once
// The round trips the schema models' part tests and fuzz targets share: a
// document written, read again and written again must give the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace xls::test {

// ADoc (read) written to ADir/AName.1, that file read into a new document
// and written to ADir/AName.2: whether the two files are the same bytes.
template <class TDoc>
bool XpgSecondWriteSame(TDoc& ADoc, const std::filesystem::path& ADir, const std::string& AName) {
  const std::filesystem::path first = ADir / (AName + ".1"), second = ADir / (AName + ".2");
  ADoc.SaveToFile(first);
  TDoc reread;
  reread.LoadFromFile(first);
  reread.SaveToFile(second);
  TFileStream a(first, fmOpenRead), b(second, fmOpenRead);
  return a.ReadRest() == b.ReadRest();
}

// The body of a fuzz target of a part model: any input either raises the
// engine's exception when read, or is read, written, read and written
// again to the same bytes (abort otherwise, for the fuzzer to report).
template <class TDoc>
int XpgFuzzRoundTrip(const uint8_t* AData, size_t ASize) {
  TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  TDoc doc;
  try {
    doc.LoadFromStream(in);
  } catch (const EXLSException&) {
    return 0;
  }
  TMemoryStream out;
  doc.SaveToStream(out);
  out.SetPosition(0);
  TDoc again;
  again.LoadFromStream(out);
  TMemoryStream twice;
  again.SaveToStream(twice);
  if (std::string(twice.Bytes()) != std::string(out.Bytes())) std::abort();
  return 0;
}

}  // namespace xls::test
