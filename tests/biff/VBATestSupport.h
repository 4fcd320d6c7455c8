#pragma once
// Shared by the tests of the VBA project holder.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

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

// The modules tests/oracles/vba_modules.py (olefile with a decompressor and
// a dir walker of its own) reads from the project storage AStorage ("" for
// the root) of the compound file AFile, in dir order: name (UTF-8) and text
// (the code page's bytes, without the zeros that pad a raw last chunk).
inline std::vector<std::pair<std::string, std::string>> PythonVBAModules(const std::filesystem::path& AFile,
                                                                       const std::string& AStorage) {
  std::vector<std::string> args{AFile.string()};
  if (!AStorage.empty()) args.push_back(AStorage);
  const TCommandResult r = RunOracle("vba_modules.py", args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::pair<std::string, std::string>> modules;
  for (const std::string& line : SplitLines(r.Output)) {
    const auto cols = SplitTabs(line);
    if (cols.size() != 3) continue;
    std::string text;
    for (size_t i = 0; i + 1 < cols[2].size(); i += 2)
      text.push_back(static_cast<char>(std::stoi(cols[2].substr(i, 2), nullptr, 16)));
    while (!text.empty() && text.back() == 0) text.pop_back();
    modules.emplace_back(cols[0], std::move(text));
  }
  return modules;
}

}  // namespace xls::test
