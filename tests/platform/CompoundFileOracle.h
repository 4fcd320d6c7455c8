#pragma once
// The independent reader the compound-file tests compare with: python3-olefile
// lists every entry of a file (type, size, CLSID, state bits, times, whether
// it lives in the mini stream) and extracts every stream's bytes, and checks
// the red-black rules of each storage's directory tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "support/TestSupport.h"

namespace xls::test {

struct TOracleEntry {
  int Type = 0;
  bool Mini = false;
  uint64_t Size = 0;
  std::string Clsid, DataFile, Path;
  uint32_t StateBits = 0;
  uint64_t CTime = 0, MTime = 0;
};

struct TOracleListing {
  std::string Error;
  int Warnings = 0;
  std::string Root;  // the ROOT line
  std::vector<TOracleEntry> Entries;
  std::string Tree;
};

// Runs olefile over the files; the stream bytes go to ADataDir.
std::vector<TOracleListing> ReadWithOlefile(const std::vector<std::filesystem::path>& AFiles,
                                            const std::filesystem::path& ADataDir, bool AStrict,
                                            bool ACheckTree = false);

std::string HexName(const std::u16string& AName);

// A CLSID as olefile prints it ('-' when all zero).
std::string ClsidText(const TClsid& A);

// Our tree in the oracle's terms: path -> entry.
void ListOurs(const TCompoundEntry& AStorage, const std::string& APrefix,
              std::map<std::string, const TCompoundEntry*>& AOut);

// "" when our tree holds exactly what olefile read, else the first difference.
std::string CompareWithOracle(const TCompoundFile& AFile, const TOracleListing& AListing);

}  // namespace xls::test
