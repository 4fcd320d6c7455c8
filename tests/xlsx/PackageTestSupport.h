#pragma once
// A package made in a test: its parts by name, zipped in the given order.

#include <string>
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/core/XLSZipArchive.h"

namespace xls::test {

using TPartList = std::vector<std::pair<std::string, std::string>>;

inline std::string ZipOf(const TPartList& AParts) {
  TMemoryStream out;
  TXLSZipArchive zip;
  zip.OpenWrite(out);
  for (const auto& [name, bytes] : AParts) {
    TMemoryStream data(bytes);
    zip.AddStream(Utf8ToUtf16(name), data);
  }
  zip.Close();
  out.SetPosition(0);
  return out.ReadRest();
}

}  // namespace xls::test
