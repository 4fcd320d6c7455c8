#pragma once
// Shared by the tests of the VBA project holder.

#include <map>
#include <string>

#include "platform/CompoundFile.h"
#include "platform/Unicode.h"

namespace xls::test {

// Every stream below a storage, by its path ("VBA/dir"), with its bytes.
inline void CollectStreams(const TCompoundEntry& AStorage, const std::string& APath,
                           std::map<std::string, std::string>& AOut) {
  for (int32_t i = 0; i < AStorage.Count(); ++i) {
    const TCompoundEntry& child = *AStorage.Items(i);
    if (child.IsStream())
      AOut[APath + U8(child.Name())] = child.Data();
    else
      CollectStreams(child, APath + U8(child.Name()) + "/", AOut);
  }
}

inline std::map<std::string, std::string> Streams(const TCompoundEntry& AStorage) {
  std::map<std::string, std::string> out;
  CollectStreams(AStorage, "", out);
  return out;
}

}  // namespace xls::test
